// The dashboard's figures after one added transaction, over 100,000
// transactions, 50 budgets and 20 goals: the holder's figures (the month's
// list and the totals, computed at once instead of after its debounce), the
// budget figures, the budget page's rows of all 50 budgets, the goals card's
// order and rows, and the five newest rows.
// Compared with one plain pass over the same rows in the same run (sums and
// the month test, nothing kept). Prints the details and, as its last line,
// "ratio <dashboard/plain>".

#include "bench_figures.h"

#include "core/clock.h"
#include "presentation/budget/budget_page.h"
#include "presentation/dashboard/budget_figures.h"
#include "presentation/dashboard/dashboard_controller.h"
#include "presentation/dashboard/widgets/savings_goals_card_controller.h"
#include "presentation/providers/transaction_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int totalRows = 100000;
constexpr int budgetCount = 50;
constexpr int goalCount = 20;
constexpr int rounds = 21;

struct Data
{
    QList<Transaction> list; ///< newest first, as the holder keeps it
    QList<Budget> budgets;
    QList<Goal> goals;
    QList<Category> categories; ///< the expense categories, for the rows' icons
};

Data makeData(const QDateTime &now)
{
    QRandomGenerator rng(42);
    Data d;
    QStringList categories;
    for (int i = 0; i < budgetCount + 10; ++i)
        categories << QStringLiteral("Kategori %1").arg(i);
    d.list.reserve(totalRows);
    // Three years back from now; every tenth row is held in UTC, as rows merged from the backend are.
    for (int i = 0; i < totalRows; ++i) {
        const qint64 back = qint64(i) * (3LL * 365 * 24 * 3600) / totalRows;
        QDateTime date = now.addSecs(-back);
        if (i % 10 == 0)
            date = date.toUTC();
        d.list.append(Transaction{.id = totalRows - i,
                                  .userId = QStringLiteral("u1"),
                                  .amount = qint64(rng.bounded(1000, 5000000)),
                                  .isExpense = i % 5 != 0,
                                  .category = categories.at(int(rng.bounded(categories.size()))),
                                  .date = date});
    }
    for (int i = 0; i < categories.size(); ++i) {
        Category c;
        c.id = i + 1;
        c.name = categories.at(i);
        c.iconName = QStringLiteral("utensils");
        c.isExpense = true;
        d.categories.append(c);
    }
    for (int i = 0; i < budgetCount; ++i)
        d.budgets.append(
            Budget{.id = i + 1, .category = categories.at(i), .amount = 10000000, .warningThreshold = 0.8});
    for (int i = 0; i < goalCount; ++i) {
        Goal g;
        g.id = i + 1;
        g.name = QStringLiteral("Target %1").arg(i);
        g.targetAmount = 10000000;
        g.currentAmount = qint64(rng.bounded(0, 12000000));
        g.deadline = now.addDays(qint64(rng.bounded(-30, 400)));
        d.goals.append(g);
    }
    return d;
}

// Everything the dashboard shows, anew for `list`.
qint64 dashboardPass(const QList<Transaction> &list, const Data &d, const QDateTime &now)
{
    const TransactionFigures figures = TransactionFigures::compute(list, now);
    const BudgetFigures::Summary budgets = BudgetFigures::compute(d.budgets, figures.monthly, now.date());
    QVariantList budgetRows;
    for (qsizetype i = 0; i < d.budgets.size(); ++i)
        budgetRows.append(BudgetPageController::row(d.budgets.at(i), budgets.rows.at(i), d.categories));
    const QVariantList goalRows = SavingsGoalsCardController::cardRows(d.goals, now.date());
    const QVariantList recent = DashboardController::recentRows(list);
    return figures.totalBalance + budgets.total.spent + budgetRows.size() + goalRows.size() + recent.size();
}

// One plain pass: the sums and this month's expense sum, nothing kept.
qint64 plainPass(const QList<Transaction> &list, const QDate &today)
{
    qint64 income = 0, expense = 0, month = 0;
    for (const Transaction &t : list) {
        if (t.isExpense)
            expense += t.amount;
        else
            income += t.amount;
        const QDate day = t.date.timeSpec() == Qt::LocalTime ? t.date.date() : t.date.toLocalTime().date();
        if (t.isExpense && day.year() == today.year() && day.month() == today.month())
            month += t.amount;
    }
    return income - expense + month;
}

} // namespace

int main(int argc, char **argv)
{
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    const QDateTime now = BenchFigures::now();
    Data d = makeData(now);

    QList<qint64> dashboardTimes, plainTimes;
    qint64 check = 0;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        // One added transaction, in front as the holder puts it.
        d.list.prepend(BenchFigures::addedExpense(totalRows + 1 + r, d.budgets.first().category, now));
        timer.start();
        check += dashboardPass(d.list, d, now);
        dashboardTimes.append(timer.nsecsElapsed());

        timer.start();
        check += plainPass(d.list, now.date());
        plainTimes.append(timer.nsecsElapsed());
    }
    const double dashboardMs = BenchFigures::medianMs(dashboardTimes);
    const double plainMs = BenchFigures::medianMs(plainTimes);
    std::printf("%d transactions, %d budgets, %d goals (checksum %lld)\n", int(d.list.size()), budgetCount, goalCount,
                check);
    std::printf("median of %d rounds after one added transaction: dashboard %.2f ms, plain pass %.2f ms\n", rounds,
                dashboardMs, plainMs);
    std::printf("under one frame (16 ms): %s\n", dashboardMs < 16 ? "yes" : "no");
    std::printf("ratio %.2f\n", dashboardMs / plainMs);
    std::fflush(stdout);
    return 0;
}
