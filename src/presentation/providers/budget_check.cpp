/*
 * Decides whether a new expense moves a month's spending across a budget line and, if so, builds
 * the Indonesian warning for it. evaluate compares the totals before and after the expense, so a
 * line already passed raises no second warning. Both the line and the percentage shown derive from
 * the threshold in millionths. Nothing is stored here.
 */
#include "presentation/providers/budget_check.h"

#include "core/utils/currency_formatter.h"
#include "core/utils/safe_sum.h"

#include <cmath>

namespace BudgetCheck {

std::optional<qint64> thresholdMillionths(double threshold)
{
    // The 1e9 bound keeps the product at or below 1e15, well inside what llround can return.
    if (!std::isfinite(threshold) || std::abs(threshold) > 1e9)
        return std::nullopt;
    return std::llround(threshold * 1e6);
}

std::optional<qint64> thresholdPercent(double threshold)
{
    const std::optional<qint64> w6 = thresholdMillionths(threshold);
    if (!w6)
        return std::nullopt;
    // Integer division drops the fraction: 0.295 gives 295000 and then 29.
    return *w6 / 10000;
}

std::optional<BudgetCrossing> evaluate(qint64 spentBefore, qint64 amount, const Budget &budget, const QString &category)
{
    const qint64 limit = budget.amount;
    if (limit < 1)
        return std::nullopt;
    const qint64 after = SafeSum::add(spentBefore, amount);
    const QString spentText = CurrencyFormat::full(after);
    const QString limitText = CurrencyFormat::full(limit);
    if (after >= limit && spentBefore < limit) {
        return BudgetCrossing{OverspendingResult{after, limit, 1.0}, QStringLiteral("Anggaran Melampaui Batas (100%!)"),
                              QStringLiteral("Pengeluaran %1 bulan ini (%2) telah melebihi batas anggaran (%3)!")
                                  .arg(category, spentText, limitText)};
    }
    const double w = budget.warningThreshold;
    // In millionths, so the comparisons and the percentage are exact integer
    // arithmetic (100 x 0.29 is 28.999... in doubles).
    const std::optional<qint64> w6 = thresholdMillionths(w);
    if (!w6)
        return std::nullopt;
    // Both sides are scaled by a million, which could overflow 64 bits. With limit 1000 and
    // threshold 0.8 the line is 800000000, so going from 700 to 800 crosses it.
    const __int128 line = __int128(*w6) * limit;
    if (__int128(after) * 1000000 >= line && __int128(spentBefore) * 1000000 < line) {
        const QString percent = QString::number(*w6 / 10000);
        return BudgetCrossing{
            OverspendingResult{after, limit, w}, QStringLiteral("Anggaran Hampir Habis (%1%!)").arg(percent),
            QStringLiteral("Pengeluaran %1 bulan ini (%2) telah mencapai %3% dari batas anggaran (%4).")
                .arg(category, spentText, percent, limitText)};
    }
    return std::nullopt;
}

} // namespace BudgetCheck
