/*
 * Shortens entity texts to the limits the backend accepts and words the notice that tells the user
 * about it. Each fit() passes its fields through fitField(), which cuts in place and collects
 * labels, and then notice() turns the labels into one sentence. overflow() changes nothing itself:
 * it only works out which range an editor should remove.
 */
#include "domain/entities/text_limits.h"

#include "domain/entities/budget.h"
#include "domain/entities/category.h"
#include "domain/entities/goal.h"
#include "domain/entities/transaction.h"

#include <QStringList>

namespace TextLimits {

namespace {

// Cuts one field and, when it was too long, names it in `cutFields`.
void fitField(QString &text, qsizetype limit, const QString &label, QStringList &cutFields)
{
    if (text.size() <= limit)
        return;
    text = cut(text, limit);
    cutFields.append(QStringLiteral("%1 (maks %2 karakter)").arg(label).arg(limit));
}

// For a long category and note the list part reads "kategori (maks 100 karakter), catatan (maks
// 5000 karakter)".
std::optional<QString> notice(const QStringList &cutFields)
{
    if (cutFields.isEmpty())
        return std::nullopt;
    return QStringLiteral("Teks yang terlalu panjang dipotong agar dapat disinkronkan: ") +
           cutFields.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace

QString cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    // A negative limit counts as 0 and gives an empty text.
    qsizetype n = qMax<qsizetype>(limit, 0);
    // An emoji takes two units: with limit 5 and its first half at index 4, n drops to 4 and the
    // whole emoji goes.
    if (n > 0 && text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

Range overflow(const QString &text, qsizetype cursor, qsizetype limit)
{
    const qsizetype surplus = text.size() - qMax<qsizetype>(limit, 0);
    if (surplus <= 0)
        return {};
    // With 55 units, limit 50 and the caret at 20, the surplus is 5 and the range {15, 20}. With
    // the caret at 3 there are not 5 units before it, so the last five go: {50, 55}.
    qsizetype end = qBound<qsizetype>(0, cursor, text.size());
    if (end < surplus)
        end = text.size();
    qsizetype start = end - surplus;
    // Never leave half of a pair behind on either side.
    if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
        --start;
    // Widening either edge removes a unit more than the surplus, so the result may end up shorter
    // than the limit but not longer.
    if (end < text.size() && text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
        ++end;
    return {start, end};
}

std::optional<QString> fit(Transaction &transaction)
{
    QStringList cutFields;
    fitField(transaction.category, categoryLength, QStringLiteral("kategori"), cutFields);
    // An absent note stays absent and is not turned into an empty text.
    if (transaction.note)
        fitField(*transaction.note, noteLength, QStringLiteral("catatan"), cutFields);
    return notice(cutFields);
}

std::optional<QString> fit(Budget &budget)
{
    QStringList cutFields;
    fitField(budget.category, categoryLength, QStringLiteral("kategori"), cutFields);
    fitField(budget.period, keyLength, QStringLiteral("periode"), cutFields);
    return notice(cutFields);
}

std::optional<QString> fit(Goal &goal)
{
    QStringList cutFields;
    fitField(goal.name, goalNameLength, QStringLiteral("nama target"), cutFields);
    fitField(goal.iconName, keyLength, QStringLiteral("ikon"), cutFields);
    return notice(cutFields);
}

std::optional<QString> fit(Category &category)
{
    QStringList cutFields;
    fitField(category.name, categoryNameLength, QStringLiteral("nama kategori"), cutFields);
    fitField(category.iconName, keyLength, QStringLiteral("ikon"), cutFields);
    return notice(cutFields);
}

} // namespace TextLimits
