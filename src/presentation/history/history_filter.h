#pragma once

#include "domain/entities/category.h"
#include "domain/entities/transaction.h"

#include <QList>
#include <QString>

#include <optional>

// The history tab's rules: which transactions its three filters keep and
// which category pills it offers.
namespace HistoryFilter {

enum Type { allTypes = 0, expensesOnly = 1, incomesOnly = 2 };

struct Criteria
{
    int type = allTypes;             ///< 0 all, 1 expenses only, 2 incomes only
    std::optional<QString> category; ///< an exact category name, or none
    QString query;                   ///< the search text as typed (not trimmed)

    /// A filter narrows the list: a type, a category or any query (spaces too).
    bool active() const { return type != allTypes || category.has_value() || !query.isEmpty(); }
};

// The lower-cased texts a query is matched against, made once per list
// change so that a keystroke lowers nothing but the query. A list holds a
// few dozen category names and mostly notes already in lower case: those
// are the rows' own texts, so a row costs two numbers here, not two texts.
class SearchTexts
{
public:
    SearchTexts() = default;
    explicit SearchTexts(const QList<Transaction> &list);

    // One query over these texts: each category name is looked at once,
    // not once per row.
    class Query
    {
    public:
        /// Whether the note or the category of `t`, row `row` of the list
        /// the texts were made from, holds the query.
        bool matches(const Transaction &t, qsizetype row) const;

    private:
        friend class SearchTexts;
        const SearchTexts *m_texts = nullptr;
        QString m_lowered;
        QList<bool> m_categoryHolds; ///< per name of m_categories
    };
    /// `lowered` is the query lower-cased and not empty.
    Query query(const QString &lowered) const;

private:
    QList<QString> m_categories; ///< each lower-cased category name once
    QList<quint32> m_categoryOf; ///< per row: its name's place in m_categories
    QList<QString> m_notes;      ///< lower-cased notes that differ from the row's own
    QList<qint32> m_noteOf;      ///< per row: its place in m_notes, or -1 for its own note
};

/// The positions in `list` of the transactions that pass, in its order.
/// `texts` were made from `list`.
QList<int> filter(const QList<Transaction> &list, const SearchTexts &texts, const Criteria &c);
/// What filter() keeps of the rows at `candidates` (ascending positions in `list`).
QList<int> filterWithin(const QList<Transaction> &list, const SearchTexts &texts, const Criteria &c,
                        const QList<int> &candidates);
/// Whether `next` keeps no row that `previous` left out: the same type and
/// category, and a query that holds the previous one (typing on), so the
/// rows `previous` kept are the only candidates.
bool narrows(const Criteria &previous, const Criteria &next);

/// The category pills for a type filter: the expense (or income) categories
/// as stored for 1 (or 2); for 0 all of them, the first of each name only.
QList<Category> pills(const QList<Category> &categories, int type);

} // namespace HistoryFilter
