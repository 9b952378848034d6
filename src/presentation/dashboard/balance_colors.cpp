/*
 * Chooses the card's role by the sign of the balance, then derives the text colours from the card
 * colour itself, so they fit whatever palette is passed in.
 */
#include "presentation/dashboard/balance_colors.h"

namespace BalanceColors {

TextColors textOn(const QColor &card)
{
    // A luminance of exactly 0.4 still gets white text.
    if (AppColorsExtension::relativeLuminance(card) > luminanceLimit) {
        QColor secondary = QColor::fromRgba(darkText);
        secondary.setAlphaF(0.65);
        return {QColor::fromRgba(darkText), secondary};
    }
    QColor secondary(Qt::white);
    secondary.setAlphaF(0.70);
    return {QColor(Qt::white), secondary};
}

Card forBalance(qint64 balance, const AppColorsExtension &colors)
{
    const bool surplus = balance >= 0;
    const QColor card = surplus ? colors.income : colors.expense;
    return {surplus, surplus ? QStringLiteral("income") : QStringLiteral("expense"), card, textOn(card)};
}

} // namespace BalanceColors
