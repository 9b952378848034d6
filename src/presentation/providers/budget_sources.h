#pragma once

#include "core/day_change.h"
#include "presentation/app/app.h"

// What a budget view's figures come from: the budget holder, this month's
// transactions and the expense categories the application hands out, and
// the day.
namespace BudgetSources {

// `follow` runs when the application hands out other budget or transaction
// holders (another user's included), `recompute` when this month's list
// changes or a new day begins.
template <typename View> void connect(View *view, void (View::*follow)(), void (View::*recompute)())
{
    if (App *app = App::instance()) {
        QObject::connect(app, &App::budgetProviderChanged, view, follow);
        QObject::connect(app, &App::transactionProviderChanged, view, follow);
        QObject::connect(app, &App::userHoldersChanged, view, follow);
        // This month's list changes with the figures.
        QObject::connect(app, &App::totalsChanged, view, recompute);
    }
    QObject::connect(DayChange::instance(), &DayChange::dayChanged, view, recompute);
}

} // namespace BudgetSources
