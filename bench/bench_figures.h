#pragma once

// What the figure benchmarks share: the moment they measure at, the expense
// each round adds in front of the list, and the median of a run's timings.

#include "domain/entities/transaction.h"

#include <QDateTime>
#include <QList>

#include <algorithm>

namespace BenchFigures {

/// The moment the benchmarks measure at: late in a month, mid-morning.
inline QDateTime now()
{
    return QDateTime(QDate(2025, 3, 22), QTime(10, 0), Qt::LocalTime);
}

/// The expense a round adds, in front of the list as the holder puts it.
inline Transaction addedExpense(qint64 id, const QString &category, const QDateTime &date)
{
    return Transaction{.id = id,
                       .userId = QStringLiteral("u1"),
                       .amount = 25000,
                       .isExpense = true,
                       .category = category,
                       .date = date};
}

/// The median of timings in nanoseconds, in milliseconds.
inline double medianMs(QList<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns.at(ns.size() / 2) / 1e6;
}

} // namespace BenchFigures
