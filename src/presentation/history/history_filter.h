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
// change so that a keystroke lowers nothing but the query.
struct Searchable
{
    QString note;     ///< lower-cased note; empty without one
    QString category; ///< lower-cased category name
};

Searchable searchable(const Transaction &t);
QList<Searchable> searchables(const QList<Transaction> &list);

/// Whether `t` passes `c`; `loweredQuery` is `c.query` lower-cased.
bool passes(const Transaction &t, const Searchable &s, const Criteria &c, const QString &loweredQuery);
/// The positions in `list` of the transactions that pass, in its order.
/// `texts` holds searchable() of every row of `list`.
QList<int> filter(const QList<Transaction> &list, const QList<Searchable> &texts, const Criteria &c);
/// What filter() keeps of the rows at `candidates` (ascending positions in `list`).
QList<int> filterWithin(const QList<Transaction> &list, const QList<Searchable> &texts, const Criteria &c,
                        const QList<int> &candidates);
/// Whether `next` keeps no row that `previous` left out: the same type and
/// category, and a query that holds the previous one (typing on), so the
/// rows `previous` kept are the only candidates.
bool narrows(const Criteria &previous, const Criteria &next);

/// The category pills for a type filter: the expense (or income) categories
/// as stored for 1 (or 2); for 0 all of them, the first of each name only.
QList<Category> pills(const QList<Category> &categories, int type);

} // namespace HistoryFilter
