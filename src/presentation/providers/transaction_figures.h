#pragma once

#include "domain/entities/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QList>

// The figures the overview screens read, derived from the list.
struct TransactionFigures
{
    QList<Transaction> monthly;           ///< this local month's transactions, list order
    QList<Transaction> last7DaysExpenses; ///< expenses from local midnight six days ago on
    qint64 totalIncome = 0;
    qint64 totalExpense = 0;
    qint64 totalBalance = 0;

    // Every date form (local, UTC) is read in the local calendar of `now`.
    static TransactionFigures compute(const QList<Transaction> &list, const QDateTime &now);

    // Which derived lists a transaction belongs to on the local day `today`.
    struct Placement
    {
        bool monthly = false;
        bool last7Days = false;
    };
    static Placement placementOf(const Transaction &t, const QDate &today);
    // Counts `t` in the totals and the balance.
    void addToTotals(const Transaction &t);
    // Takes `t` out of them again; false (nothing changed) when a total
    // stands at a limit, where the sums stopped and cannot be undone.
    bool removeFromTotals(const Transaction &t);
};
