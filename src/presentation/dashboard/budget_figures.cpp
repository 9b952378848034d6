/*
 * Turns budgets and a month's transactions into the figures of the budget card. compute() first
 * sums expenses per category, then builds one row per budget and the total through Use::of(),
 * which applies band(), ratio() and percent() to the same pair of amounts. The daily amount comes
 * last, because it needs both final sums. Products are taken in 128 bits and sums go through
 * SafeSum.
 */
#include "presentation/dashboard/budget_figures.h"

#include "presentation/providers/budget_check.h"

#include "core/utils/safe_sum.h"
#include "presentation/dashboard/status_colors.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace BudgetFigures {

namespace {
// Clamps to the nearest 64-bit limit, where a plain cast would wrap and could flip the sign.
qint64 saturate(__int128 v)
{
    if (v > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (v < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}
} // namespace

Band band(qint64 spent, qint64 limit)
{
    if (limit < 1)
        return Band::safe;
    // Tested before the 80 % rule, which overspending would also meet. With a limit of 10,
    // spending 7 is safe (35 < 40), 8 is near (40 >= 40) and 10 is over.
    if (spent >= limit)
        return Band::over;
    // r >= 0.8 is 5S >= 4L; 128 bits hold both products.
    if (__int128(spent) * 5 >= __int128(limit) * 4)
        return Band::near;
    return Band::safe;
}

QColor bandColor(Band b)
{
    switch (b) {
    case Band::safe:
        return QColor::fromRgba(StatusColors::green);
    case Band::near:
        return QColor::fromRgba(StatusColors::amber);
    case Band::over:
        break;
    }
    return QColor::fromRgba(StatusColors::red);
}

double ratio(qint64 spent, qint64 limit)
{
    return limit < 1 ? 0.0 : double(spent) / double(limit);
}

qint64 percent(qint64 spent, qint64 limit)
{
    if (limit < 1)
        return 0;
    // 128-bit division truncates toward zero; the quotient can pass 64 bits only for absurd spending.
    return saturate(__int128(spent) * 100 / limit);
}

int daysLeftInMonth(const QDate &today)
{
    if (!today.isValid())
        return 0;
    return today.daysInMonth() - today.day() + 1;
}

qint64 dailySafeAmount(qint64 limit, qint64 spent, int daysLeft)
{
    const qint64 left = SafeSum::sub(limit, spent);
    // An overspent budget gives 0, not a negative allowance. With 100000 as limit, 30000 spent and
    // 7 days left, the result is 70000 / 7 = 10000.
    if (daysLeft < 1 || left < 1)
        return 0;
    return left / daysLeft;
}

std::optional<qint64> thresholdMillionths(double threshold)
{
    return BudgetCheck::thresholdMillionths(threshold);
}

std::optional<qint64> thresholdPercent(double threshold)
{
    return BudgetCheck::thresholdPercent(threshold);
}

bool reachesThreshold(qint64 spent, qint64 limit, double threshold)
{
    const std::optional<qint64> w6 = thresholdMillionths(threshold);
    if (!w6)
        return false;
    if (limit < 1)
        return *w6 <= 0; // the ratio of a limit below 1 is 0
    // Cross-multiplied to avoid a rounded ratio: 57 of 100 against 0.57 compares 57000000 with
    // 570000 x 100, which is equal and so counts as reached.
    return __int128(spent) * 1000000 >= __int128(*w6) * limit;
}

QHash<QString, qint64> expenseByCategory(const QList<Transaction> &monthly)
{
    QHash<QString, qint64> sums;
    for (const Transaction &t : monthly) {
        if (!t.isExpense)
            continue;
        // The hash inserts 0 for a category not met before, so the first amount needs no special
        // case.
        qint64 &sum = sums[t.category];
        sum = SafeSum::add(sum, t.amount);
    }
    return sums;
}

Use Use::of(qint64 spent, qint64 limit)
{
    const Band b = BudgetFigures::band(spent, limit);
    return Use{spent, limit, BudgetFigures::ratio(spent, limit), BudgetFigures::percent(spent, limit), b, bandColor(b)};
}

Summary compute(const QList<Budget> &budgets, const QList<Transaction> &monthly, const QDate &today)
{
    const QHash<QString, qint64> byCategory = expenseByCategory(monthly);
    qint64 limit = 0;
    qint64 spent = 0;
    QSet<QString> counted;
    Summary s;
    s.rows.reserve(budgets.size());
    for (const Budget &b : budgets) {
        limit = SafeSum::add(limit, b.amount);
        const qint64 own = byCategory.value(b.category);
        // A second budget of a category adds its limit, not the category's spending again.
        if (!counted.contains(b.category)) {
            // Two budgets of 100 and 50 for one category with 60 spent total 60 of 150, while each
            // row shows the full 60.
            counted.insert(b.category);
            spent = SafeSum::add(spent, own);
        }
        s.rows.append(BudgetUse{Use::of(own, b.amount), reachesThreshold(own, b.amount, b.warningThreshold)});
    }
    s.total = Use::of(spent, limit);
    s.daysLeft = daysLeftInMonth(today);
    s.dailySafe = dailySafeAmount(limit, spent, s.daysLeft);
    return s;
}

} // namespace BudgetFigures
