#pragma once

// The width rules every screen asks; the logical width of the window, never
// the platform, decides which form a screen takes.
namespace PlatformLayout {
inline constexpr double desktopMinWidth = 800;     // desktop layout strictly above
inline constexpr double authDesktopMinWidth = 600; // sign-in frame strictly above
inline constexpr double authSplitMinWidth = 960;   // split panel from this width on

constexpr bool isDesktopUi(double width)
{
    return width > desktopMinWidth;
}
constexpr bool isAuthDesktop(double width)
{
    return width > authDesktopMinWidth;
}
constexpr bool useAuthSplitPanel(double width)
{
    return isAuthDesktop(width) && width >= authSplitMinWidth;
}
// Room a scrolling page keeps at its end for the phone form's floating buttons.
constexpr double mobileFabClearance(double width)
{
    return isDesktopUi(width) ? 0 : 80;
}
} // namespace PlatformLayout
