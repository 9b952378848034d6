#pragma once

#include "domain/entities/budget.h"

#include <QString>

#include <optional>

// The answer of an expense that crossed a budget line.
struct OverspendingResult
{
    qint64 spent = 0;     ///< the month's spending in the category, the new expense included
    qint64 limit = 0;     ///< the budget's amount
    double threshold = 0; ///< the crossed warning threshold, or 1.0 for the limit
};

// The budget check's verdict with the in-app warning it posts.
struct BudgetCrossing
{
    OverspendingResult result;
    QString title;
    QString body;
};

// The rule of the budget check made before a new expense is stored.
namespace BudgetCheck {

/// A warning threshold in millionths (0.29 is 290000), so comparisons and
/// percentages are exact integers; none for a value that is not finite or
/// beyond any sensible ratio.
std::optional<qint64> thresholdMillionths(double threshold);

/// The whole percentage a threshold names in the warnings (0.29 is 29).
std::optional<qint64> thresholdPercent(double threshold);

/// Whether an expense of `amount` in `category` takes the month's spending
/// from `spentBefore` over the budget's limit or its warning threshold; the
/// limit wins when both are crossed at once. None for a budget below 1.
std::optional<BudgetCrossing> evaluate(qint64 spentBefore, qint64 amount, const Budget &budget,
                                       const QString &category);

} // namespace BudgetCheck
