/*
 * Builds the lists and totals in one pass, using the same placement and totalling steps that
 * callers can apply to a single changed row.
 */
#include "presentation/providers/transaction_figures.h"

#include "core/utils/safe_sum.h"
#include "domain/entities/date_text.h"

#include <limits>

TransactionFigures TransactionFigures::compute(const QList<Transaction> &list, const QDateTime &now)
{
    TransactionFigures f;
    const QDate today = now.date();
    for (const Transaction &t : list) {
        const Placement p = placementOf(t, today);
        if (p.monthly)
            f.monthly.append(t);
        if (p.last7Days)
            f.last7DaysExpenses.append(t);
        f.addToTotals(t);
    }
    return f;
}

TransactionFigures::Placement TransactionFigures::placementOf(const Transaction &t, const QDate &today)
{
    const QDate d = DateText::localDay(t.date);
    // A row without a valid day joins neither list, yet compute still counts it in the totals.
    if (!d.isValid())
        return {};
    // Today is one of the seven days: on 10 March the window opens on 4 March. It has no upper
    // bound, so a later-dated expense passes too.
    return {d.year() == today.year() && d.month() == today.month(), t.isExpense && d >= today.addDays(-6)};
}

void TransactionFigures::addToTotals(const Transaction &t)
{
    if (t.isExpense)
        totalExpense = SafeSum::add(totalExpense, t.amount);
    else
        totalIncome = SafeSum::add(totalIncome, t.amount);
    totalBalance = SafeSum::sub(totalIncome, totalExpense);
}

bool TransactionFigures::removeFromTotals(const Transaction &t)
{
    constexpr qint64 top = std::numeric_limits<qint64>::max();
    constexpr qint64 bottom = std::numeric_limits<qint64>::min();
    // Both totals are tested before either changes; the balance needs no test, being rebuilt from
    // them below.
    if (totalIncome == top || totalIncome == bottom || totalExpense == top || totalExpense == bottom)
        return false;
    if (t.isExpense)
        totalExpense = SafeSum::sub(totalExpense, t.amount);
    else
        totalIncome = SafeSum::sub(totalIncome, t.amount);
    totalBalance = SafeSum::sub(totalIncome, totalExpense);
    return true;
}
