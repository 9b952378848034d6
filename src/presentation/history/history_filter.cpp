#include "presentation/history/history_filter.h"

#include <QHash>
#include <QSet>

namespace HistoryFilter {

Searchable searchable(const Transaction &t)
{
    return {t.note ? t.note->toLower() : QString(), t.category.toLower()};
}

QList<Searchable> searchables(const QList<Transaction> &list)
{
    QList<Searchable> texts;
    texts.reserve(list.size());
    // A user has a few dozen category names over any number of rows: each
    // is lower-cased once and its text shared by the rows.
    QHash<QString, QString> loweredCategories;
    for (const Transaction &t : list) {
        auto lowered = loweredCategories.constFind(t.category);
        if (lowered == loweredCategories.cend())
            lowered = loweredCategories.insert(t.category, t.category.toLower());
        texts.append({t.note ? t.note->toLower() : QString(), *lowered});
    }
    return texts;
}

bool passes(const Transaction &t, const Searchable &s, const Criteria &c, const QString &loweredQuery)
{
    if (c.type == expensesOnly && !t.isExpense)
        return false;
    if (c.type == incomesOnly && t.isExpense)
        return false;
    if (c.category && t.category != *c.category)
        return false;
    if (!loweredQuery.isEmpty() && !s.note.contains(loweredQuery) && !s.category.contains(loweredQuery))
        return false;
    return true;
}

QList<int> filter(const QList<Transaction> &list, const QList<Searchable> &texts, const Criteria &c)
{
    const QString lowered = c.query.toLower();
    QList<int> rows;
    rows.reserve(list.size());
    for (int i = 0; i < list.size(); ++i)
        if (passes(list.at(i), texts.at(i), c, lowered))
            rows.append(i);
    return rows;
}

QList<int> filterWithin(const QList<Transaction> &list, const QList<Searchable> &texts, const Criteria &c,
                        const QList<int> &candidates)
{
    const QString lowered = c.query.toLower();
    QList<int> rows;
    rows.reserve(candidates.size());
    for (int i : candidates)
        if (passes(list.at(i), texts.at(i), c, lowered))
            rows.append(i);
    return rows;
}

bool narrows(const Criteria &previous, const Criteria &next)
{
    return previous.type == next.type && previous.category == next.category &&
           next.query.toLower().contains(previous.query.toLower());
}

QList<Category> pills(const QList<Category> &categories, int type)
{
    QList<Category> out;
    if (type == expensesOnly || type == incomesOnly) {
        const bool expense = type == expensesOnly;
        for (const Category &c : categories)
            if (c.isExpense == expense)
                out.append(c);
        return out;
    }
    QSet<QString> seen;
    for (const Category &c : categories) {
        if (seen.contains(c.name))
            continue;
        seen.insert(c.name);
        out.append(c);
    }
    return out;
}

} // namespace HistoryFilter
