#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QString>

// The balance card's colours: the card in `income` for a balance of 0 or
// more, else in `expense`; its text dark on a light card and white on a dark
// one, by the card colour's relative luminance.
namespace BalanceColors {

inline constexpr QRgb darkText = 0xFF1E2120;
inline constexpr double luminanceLimit = 0.4; ///< above it the text is dark

struct TextColors
{
    QColor main;
    QColor secondary;
};

/// The text colours on a card of `card`: the dark grey and it at 65 % when the
/// luminance is above 0.4, else white and white at 70 %.
TextColors textOn(const QColor &card);

struct Card
{
    bool surplus = true; ///< the balance is 0 or more
    QString role;        ///< "income" or "expense"
    QColor color;        ///< that role's colour
    TextColors text;
};

/// The balance card for `balance` in the colours `colors`.
Card forBalance(qint64 balance, const AppColorsExtension &colors);

} // namespace BalanceColors
