#pragma once

#include "core/theme/app_colors.h"

#include <QObject>
#include <QString>

#include <optional>

// The user's choice between following the system, light and dark.
namespace ThemeModeNs {
Q_NAMESPACE
enum class ThemeMode { system, light, dark };
Q_ENUM_NS(ThemeMode)
} // namespace ThemeModeNs
using ThemeModeNs::ThemeMode;

namespace ThemeModes {
// "system", "light" or "dark".
QString name(ThemeMode mode);
// "light" and "dark" exactly; any other text (capitals included) is system.
ThemeMode fromName(const QString &text);
// Whether the dark set applies: dark mode, or system mode on a dark platform.
bool resolvesDark(ThemeMode mode, bool platformDark);
} // namespace ThemeModes

// A built theme: its brightness and the colour roles it carries, if any.
struct ThemeData
{
    bool isDark = false;                         ///< brightness of the theme
    std::optional<AppColorsExtension> extension; ///< the colour roles it carries
};

// Builds the light and dark themes of a palette and answers the lookups that
// every view uses, plus the fixed measures the controls share.
namespace AppTheme {
ThemeData lightTheme(AppPalette palette);
ThemeData darkTheme(AppPalette palette);
// The roles of a theme; theme01 light when the theme carries none.
AppColorsExtension colors(const ThemeData &theme);
// Whether the theme's colour scheme is dark.
bool isDarkMode(const ThemeData &theme);

// Fill and label colour of elevated and floating buttons.
QColor buttonFill(const AppColorsExtension &c, bool dark);
QColor buttonText(bool dark);
// Fill of input fields: border at half opacity in light, opaque in dark.
QColor inputFill(const AppColorsExtension &c, bool dark);

// Contrast ratio of two opaque colours by relative luminance, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);
// Text and glyphs drawn on a coloured fill (a toast, a chosen chip, the
// delete band): white where white reads on it as small text, else FF121413.
QColor onFill(const QColor &fill);
// The brand colour of a title or chosen entry on the page's own colours:
// primaryDark in the light theme, primary in the dark one.
QColor brandText(const AppColorsExtension &c, bool dark);
// `color` itself where it reads on `background` as small text; otherwise the
// nearest shade of it, deeper on a light background and lighter on a dark
// one, that does.
QColor legibleOn(const QColor &color, const QColor &background);
// The same for a mark that is no text (a page dot): `color` where it stands
// out from `background` by minMarkContrast, else the nearest shade that does.
QColor markOn(const QColor &color, const QColor &background);
// What small text needs against its background.
inline constexpr double minTextContrast = 4.5;
// What a glyph or a mark needs against its background.
inline constexpr double minMarkContrast = 3.0;

inline constexpr int cardRadius = 24;
inline constexpr int buttonRadius = 16;
inline constexpr int fabRadius = 20;
inline constexpr int inputRadius = 16;
inline constexpr int themeFadeMs = 200;
} // namespace AppTheme
