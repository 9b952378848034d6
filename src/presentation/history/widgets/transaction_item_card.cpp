/*
 * Turns a stored transaction and the category list into the display values of one history row,
 * through free functions that share no state.
 */
#include "presentation/history/widgets/transaction_item_card.h"

#include "core/utils/currency_formatter.h"
#include "presentation/widgets/icons.h"

#include <QRegularExpression>

namespace TransactionCard {

Look look(const Transaction &t, const QList<Category> &categories)
{
    for (const Category &c : categories) {
        // The type must match too, so an income never takes the look of an expense category with
        // the same name.
        if (c.name == t.category && c.isExpense == t.isExpense)
            return {int(CategoryIcons::codePoint(c.iconName)), c.color(), {}};
    }
    if (t.isExpense)
        return {int(Glyph::arrowUpRight), {}, QStringLiteral("expense")};
    return {int(Glyph::arrowDownToLine), {}, QStringLiteral("income")};
}

QString title(const Transaction &t)
{
    return t.category.isEmpty() ? QStringLiteral("Transaksi") : t.category;
}

QString amountText(const Transaction &t)
{
    return (t.isExpense ? QStringLiteral("-") : QStringLiteral("+")) + CurrencyFormat::full(t.amount);
}

QString truncateNote(const QString &note)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Skipping empty parts keeps outer blanks from counting as words: " a b c " has three and
    // stays unchanged, while "a b c d" becomes "a b c...".
    const QStringList words = note.split(blanks, Qt::SkipEmptyParts);
    if (words.size() > 3)
        return words.mid(0, 3).join(QLatin1Char(' ')) + QStringLiteral("...");
    return note;
}

} // namespace TransactionCard
