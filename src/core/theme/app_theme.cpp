/*
 * Turns a palette and a mode into theme data and derives the colours that controls and text are
 * drawn with. A theme pairs a brightness flag with the set that forPalette returns. The contrast
 * functions rest on relativeLuminance: onFill chooses between two fixed colours, while legibleOn
 * and markOn share one search with different minimums.
 */
#include "core/theme/app_theme.h"

#include <algorithm>
#include <cmath>

namespace ThemeModes {

QString name(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enum.
        break;
    }
    return QStringLiteral("system");
}

ThemeMode fromName(const QString &text)
{
    if (text == QStringLiteral("light"))
        return ThemeMode::light;
    if (text == QStringLiteral("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

bool resolvesDark(ThemeMode mode, bool platformDark)
{
    return mode == ThemeMode::dark || (mode == ThemeMode::system && platformDark);
}

} // namespace ThemeModes

namespace AppTheme {

ThemeData lightTheme(AppPalette palette)
{
    return ThemeData{false, AppColorsExtension::forPalette(palette, false)};
}

ThemeData darkTheme(AppPalette palette)
{
    return ThemeData{true, AppColorsExtension::forPalette(palette, true)};
}

AppColorsExtension colors(const ThemeData &theme)
{
    // value_or evaluates its argument first, so the fallback is built even when the theme carries
    // roles.
    return theme.extension.value_or(AppColorsExtension::fallback());
}

bool isDarkMode(const ThemeData &theme)
{
    return theme.isDark;
}

QColor buttonFill(const AppColorsExtension &c, bool dark)
{
    return dark ? c.primary : c.primaryDark;
}

QColor buttonText(bool dark)
{
    return dark ? QColor::fromRgba(0xFF121413) : QColor(Qt::white);
}

QColor inputFill(const AppColorsExtension &c, bool dark)
{
    QColor f = c.border;
    if (!dark)
        f.setAlphaF(0.5);
    return f;
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = AppColorsExtension::relativeLuminance(a);
    const double lb = AppColorsExtension::relativeLuminance(b);
    // The 0.05 terms keep the divisor above zero; white on black gives 1.05 / 0.05 = 21. Taking
    // max and min makes the argument order irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor onFill(const QColor &fill)
{
    const QColor white(Qt::white);
    return contrastRatio(white, fill) >= minTextContrast ? white : QColor::fromRgba(0xFF121413);
}

QColor brandText(const AppColorsExtension &c, bool dark)
{
    return dark ? c.primary : c.primaryDark;
}

namespace {
// `color`, or the nearest shade of it that reaches `minimum` against
// `background`: mixed towards black or white in small steps, so the hue stays.
QColor contrastingShade(const QColor &color, const QColor &background, double minimum)
{
    if (contrastRatio(color, background) >= minimum)
        return color;
    // Black and white contrast equally with a background of luminance about 0.179, at roughly
    // 4.58. Splitting at 0.18 therefore picks an end that can reach both minimums used here.
    const bool lightBackground = AppColorsExtension::relativeLuminance(background) > 0.18;
    const QColor end = lightBackground ? QColor(Qt::black) : QColor(Qt::white);
    QColor shade = color;
    // Each step mixes from the original colour, not from the last shade, so t grows evenly by
    // 0.05. Step 20 is the end colour itself, which bounds the search.
    for (int step = 1; step <= 20 && contrastRatio(shade, background) < minimum; ++step) {
        const double t = step / 20.0;
        auto ch = [t](int from, int to) { return int(std::lround(from + (to - from) * t)); };
        shade = QColor(ch(color.red(), end.red()), ch(color.green(), end.green()), ch(color.blue(), end.blue()));
    }
    return shade;
}
} // namespace

QColor legibleOn(const QColor &color, const QColor &background)
{
    return contrastingShade(color, background, minTextContrast);
}

QColor markOn(const QColor &color, const QColor &background)
{
    return contrastingShade(color, background, minMarkContrast);
}

} // namespace AppTheme
