#include "core/theme/app_theme.h"

namespace ThemeModes {

QString name(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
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

} // namespace AppTheme
