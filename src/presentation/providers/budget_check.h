#pragma once

#include "domain/entities/budget.h"

#include <QString>

#include <optional>

// The answer of an expense that crossed a budget line.
struct OverspendingResult
{
    qint64 spent = 0;      ///< the month's spending in the category, the new expense included
    qint64 limit = 0;      ///< the budget's amount
    double threshold = 0;  ///< the crossed warning threshold, or 1.0 for the limit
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

/// Whether an expense of `amount` in `category` takes the month's spending
/// from `spentBefore` over the budget's limit or its warning threshold; the
/// limit wins when both are crossed at once. None for a budget below 1.
std::optional<BudgetCrossing> evaluate(qint64 spentBefore, qint64 amount, const Budget &budget,
                                       const QString &category);

} // namespace BudgetCheck
