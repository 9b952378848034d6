#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QString>

// The three status colours, the same in every palette and brightness.
namespace StatusColors {
inline constexpr QRgb green = 0xFF10B981;
inline constexpr QRgb amber = 0xFFF59E0B;
inline constexpr QRgb red = 0xFFF43F5E;
} // namespace StatusColors

// A colour as a rule names it: a role of the theme in force, or a fixed
// value; either at an opacity. QML resolves a role with `Theme.colors[role]`.
struct ThemeColor
{
    QString role;         ///< a role of AppColorsExtension ("expense", ...); empty for a fixed colour
    QColor fixed;         ///< the fixed colour when `role` is empty
    double opacity = 1.0; ///< applied on top of the colour's own alpha

    static ThemeColor ofRole(const QString &role, double opacity = 1.0) { return {role, QColor(), opacity}; }
    static ThemeColor ofFixed(QRgb argb, double opacity = 1.0) { return {QString(), QColor::fromRgba(argb), opacity}; }

    /// The colour against `colors`; an unknown role gives an invalid colour.
    QColor resolve(const AppColorsExtension &colors) const;

    bool operator==(const ThemeColor &o) const = default;
};
