#pragma once

#include "domain/entities/budget.h"
#include "domain/entities/transaction.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// This month's use of the budgets, all together and one by one. Every figure
// is an exact integer (a ratio of 29 to 100 is 29 %, never 28.999...); sums
// stop at the 64-bit limit instead of wrapping. The period of a budget is not
// read: every figure is for the calendar month of `today`.
namespace BudgetFigures {

// The usage bands by the ratio r = spent / limit.
enum class Band {
    safe, ///< r < 0.8: green
    near, ///< 0.8 <= r < 1: amber
    over, ///< r >= 1: red
};

/// The band of `spent` against `limit`; a limit below 1 counts as r = 0 (safe).
Band band(qint64 spent, qint64 limit);
/// The fixed colour of a band.
QColor bandColor(Band band);
/// spent / limit as a real, for a bar; 0 when `limit` < 1; not capped.
double ratio(qint64 spent, qint64 limit);
/// 100 x spent / limit truncated toward zero; 0 when `limit` < 1; may exceed 100.
qint64 percent(qint64 spent, qint64 limit);
/// The days of the month left, today included: 1 on the last day; 0 for an invalid date.
int daysLeftInMonth(const QDate &today);
/// (limit - spent) / daysLeft rounded down, or 0 when nothing is left or `daysLeft` < 1.
qint64 dailySafeAmount(qint64 limit, qint64 spent, int daysLeft);
/// The warning threshold in whole millionths, as the budget check reads it
/// (0.57 is 570000); none for a value that is not finite or absurdly large.
std::optional<qint64> thresholdMillionths(double threshold);
/// The whole percentage a warning names for `threshold` (0.29 is 29, 0.8 is
/// 80), cut from the millionths; none where thresholdMillionths has none.
std::optional<qint64> thresholdPercent(double threshold);
/// Whether spent / limit is at least `threshold` (equal counts), compared in millionths.
bool reachesThreshold(qint64 spent, qint64 limit, double threshold);

/// The expense sum of each category name (exact names) over `monthly`.
QHash<QString, qint64> expenseByCategory(const QList<Transaction> &monthly);

// The use of one limit: a single budget's, or all of them together.
struct Use
{
    qint64 spent = 0;
    qint64 limit = 0;
    double ratio = 0;   ///< for the bar, not capped
    qint64 percent = 0; ///< truncated, may exceed 100
    Band band = Band::safe;
    QColor color; ///< the band's colour

    static Use of(qint64 spent, qint64 limit);
};

// One budget's row.
struct BudgetUse
{
    Use use;             ///< the budget's own category's spending against its amount
    bool pulses = false; ///< the ratio has reached the budget's warning threshold
};

// Everything the budget card and page show.
struct Summary
{
    Use total;             ///< S over the budgeted names against L, the sum of the limits
    int daysLeft = 0;      ///< D
    qint64 dailySafe = 0;  ///< what may still be spent per day
    QList<BudgetUse> rows; ///< one per budget, in the budgets' order
};

/// The figures of `budgets` over this month's transactions `monthly` on the local day `today`.
/// A transaction counts once in S however many budgets name its category.
Summary compute(const QList<Budget> &budgets, const QList<Transaction> &monthly, const QDate &today);

} // namespace BudgetFigures
