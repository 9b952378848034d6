#pragma once

#include "core/theme/app_theme.h"

#include <QColor>
#include <QVariantMap>

#include <optional>

// Keeps the native window's title bar in the theme's colours by sending
// "setTheme" on the channel "fenvaro/window_theme".
namespace WindowsWindowTheme {
inline constexpr auto channelName = "fenvaro/window_theme";
// Chooses the palette's set for the mode (system follows `platformDark`) and sends it.
void applyFromPalette(AppPalette palette, ThemeMode mode, bool platformDark);
// As above with the platform's current brightness.
void applyFromPalette(AppPalette palette, ThemeMode mode);
// Sends one "setTheme" and returns at once; a failed send writes one log line.
void apply(const QColor &background, const QColor &foreground, bool isDark);
// The argument map of "setTheme": ARGB values as unsigned 32-bit numbers.
QVariantMap message(const QColor &background, const QColor &foreground, bool isDark);
} // namespace WindowsWindowTheme

// The receiving end on this desktop. No native runner colours a title bar
// here, so this records the last "setTheme", applies what the window system
// allows and answers success.
class WindowThemeRunner
{
public:
    struct Message
    {
        quint32 background = 0;
        quint32 foreground = 0;
        bool isDark = false;
    };
    // Registers the handler of "fenvaro/window_theme".
    static void install();
    static void uninstall();
    // The last message received, if any.
    static std::optional<Message> lastMessage();
    static int messageCount();
};
