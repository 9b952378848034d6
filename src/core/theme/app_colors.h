#pragma once

#include "core/theme/app_palette.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQmlIntegration>

// The eleven colour roles of the theme in force; every screen reads its
// colours from here. Immutable: a change of palette or mode builds a new one.
class AppColorsExtension
{
    Q_GADGET
    QML_VALUE_TYPE(appColors)
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor primaryDark MEMBER primaryDark CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor textPrimary MEMBER textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor expense MEMBER expense CONSTANT)
    Q_PROPERTY(QColor income MEMBER income CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)

public:
    QColor primary;          ///< brand colour: selection, primary buttons, focus edge
    QColor primaryDark;      ///< deeper brand colour: light-theme button fill
    QColor primaryContainer; ///< brand tint: avatar circles, panel tints
    QColor background;       ///< page background
    QColor surface;          ///< cards, sheets, dialogs, bars; window title bar
    QColor border;           ///< edges, dividers, field fills
    QColor textPrimary;      ///< main text and icons; title-bar text
    QColor textSecondary;    ///< secondary text, unselected icons
    QColor expense;          ///< expenses, errors, destructive actions
    QColor income;           ///< income and success
    QColor warning;          ///< warnings

    // Text and icons drawn on primary: near-black on a light primary, else white.
    QColor onPrimary() const;

    // Every role interpolated channel-wise towards `other` (0 = this, 1 = other).
    AppColorsExtension lerp(const AppColorsExtension &other, double t) const;
    // As above, but any value that is not a colour-role record leaves this unchanged.
    AppColorsExtension lerp(const QVariant &other, double t) const;

    // The fixed set of a palette in light or dark.
    static AppColorsExtension forPalette(AppPalette palette, bool dark);
    // What a view gets under a theme without colour roles: theme01 light.
    static AppColorsExtension fallback();
    // Relative luminance by the sRGB formula, 0..1.
    static double relativeLuminance(const QColor &color);

    bool operator==(const AppColorsExtension &o) const = default;
};
Q_DECLARE_METATYPE(AppColorsExtension)
