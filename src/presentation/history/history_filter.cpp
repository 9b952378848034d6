/*
 * Decides which transactions the history keeps and which category pills it offers. SearchTexts
 * lowers the list's texts once; a Query then tests each stored category name once, and matches()
 * looks up a row's answer by number before it searches the note. filter() walks the whole list and
 * filterWithin() only the given positions, both through passes(), so they judge a row alike. Rows
 * are known by position alone, so the list, its texts and the candidates must belong together.
 */
#include "presentation/history/history_filter.h"

#include <QHash>
#include <QSet>

namespace HistoryFilter {

SearchTexts::SearchTexts(const QList<Transaction> &list)
{
    m_categoryOf.reserve(list.size());
    m_noteOf.reserve(list.size());
    QHash<QString, quint32> places;
    for (const Transaction &t : list) {
        auto place = places.constFind(t.category);
        // Places go by the name as stored: "Food" and "food" get two places with the same lowered
        // text, which leaves the matches unchanged.
        if (place == places.cend()) {
            place = places.insert(t.category, quint32(m_categories.size()));
            m_categories.append(t.category.toLower());
        }
        m_categoryOf.append(*place);
        qint32 note = -1;
        if (t.note) {
            QString lowered = t.note->toLower();
            // "Kopi" is stored as "kopi"; a note that lowering leaves as it is keeps -1, and
            // matches() searches the transaction's own text.
            if (lowered != *t.note) {
                note = qint32(m_notes.size());
                m_notes.append(std::move(lowered));
            }
        }
        m_noteOf.append(note);
    }
}

SearchTexts::Query SearchTexts::query(const QString &lowered) const
{
    Query q;
    // The query points back to these texts, so it must not be used once they are gone or rebuilt.
    q.m_texts = this;
    q.m_lowered = lowered;
    q.m_categoryHolds.reserve(m_categories.size());
    for (const QString &name : m_categories)
        q.m_categoryHolds.append(name.contains(lowered));
    return q;
}

bool SearchTexts::Query::matches(const Transaction &t, qsizetype row) const
{
    if (m_categoryHolds.at(m_texts->m_categoryOf.at(row)))
        return true;
    const qint32 note = m_texts->m_noteOf.at(row);
    if (note >= 0)
        return m_texts->m_notes.at(note).contains(m_lowered);
    return t.note && t.note->contains(m_lowered);
}

namespace {
// Whether `t`, row `row` of its list, passes `c`; `query` is c's query
// over the list's texts, or none when c has no query.
bool passes(const Transaction &t, qsizetype row, const Criteria &c, const std::optional<SearchTexts::Query> &query)
{
    if (c.type == expensesOnly && !t.isExpense)
        return false;
    if (c.type == incomesOnly && t.isExpense)
        return false;
    if (c.category && t.category != *c.category)
        return false;
    return !query || query->matches(t, row);
}

std::optional<SearchTexts::Query> queryOf(const SearchTexts &texts, const Criteria &c)
{
    if (c.query.isEmpty())
        return std::nullopt;
    return texts.query(c.query.toLower());
}
} // namespace

QList<int> filter(const QList<Transaction> &list, const SearchTexts &texts, const Criteria &c)
{
    const std::optional<SearchTexts::Query> query = queryOf(texts, c);
    QList<int> rows;
    rows.reserve(list.size());
    for (int i = 0; i < list.size(); ++i)
        if (passes(list.at(i), i, c, query))
            rows.append(i);
    return rows;
}

QList<int> filterWithin(const QList<Transaction> &list, const SearchTexts &texts, const Criteria &c,
                        const QList<int> &candidates)
{
    const std::optional<SearchTexts::Query> query = queryOf(texts, c);
    QList<int> rows;
    rows.reserve(candidates.size());
    for (int i : candidates)
        if (passes(list.at(i), i, c, query))
            rows.append(i);
    return rows;
}

bool narrows(const Criteria &previous, const Criteria &next)
{
    // Going from "k" to "ko" narrows, as a text with "ko" also has "k"; going back does not.
    // Choosing a category where none was set gives false too, which costs a full pass but loses no
    // row.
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
    // The category filter compares names alone, so a second pill of the same name would select the
    // same rows.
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
