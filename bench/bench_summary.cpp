// The summary tab's figures after one added transaction, over 100,000
// transactions of which 10,000 fall in this month: the holder's derived
// lists taken the way the holder takes an added row (the month's list and
// the seven-day expenses, the totals), then everything the tab's controllers
// compute from them: the cashflow, the seven-day buckets with their axis,
// the category entries with their shares, rows, bar labels and pie centre,
// and the inputs of the rule-based insight text (the month's expense sum and
// its food part).
// Compared with one plain pass over the month's rows in the same run (the
// sums of the amounts by type, nothing kept). Prints the details and, as its
// last line, "ratio <summary/plain>".

#include "bench_figures.h"

#include "core/clock.h"
#include "core/utils/currency_formatter.h"
#include "presentation/providers/ai_insight_provider.h"
#include "presentation/providers/entity_models.h"
#include "presentation/providers/transaction_figures.h"
#include "presentation/summary/summary_figures.h"
#include "presentation/summary/widgets/category_charts_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int totalRows = 100000;
constexpr int monthRows = 10000;
constexpr int rounds = 201;

struct Data
{
    QList<Transaction> list; ///< newest first, as the holder keeps it
    QList<Category> categories;
};

Data makeData(const QDateTime &now)
{
    QRandomGenerator rng(42);
    Data d;
    const QStringList expenseNames{QStringLiteral("Makanan"),
                                   QStringLiteral("Transportasi"),
                                   QStringLiteral("Belanja"),
                                   QStringLiteral("Hiburan"),
                                   QStringLiteral("Tagihan"),
                                   QStringLiteral("Kesehatan"),
                                   QStringLiteral("Pendidikan"),
                                   QStringLiteral("Makanan Ringan"),
                                   QStringLiteral("Sewa"),
                                   QStringLiteral("Lainnya"),
                                   QString()};
    const QStringList incomeNames{QStringLiteral("Gaji"), QStringLiteral("Bonus"), QStringLiteral("Investasi")};
    // The first month's rows spread over this month up to now, the rest over
    // the three years before it; every tenth row is held in UTC, as rows
    // merged from the backend are.
    const QDateTime monthStart(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0), Qt::LocalTime);
    const qint64 monthSpan = monthStart.secsTo(now);
    d.list.reserve(totalRows + rounds);
    for (int i = 0; i < totalRows; ++i) {
        QDateTime date =
            i < monthRows
                ? now.addSecs(-(qint64(i) * monthSpan / monthRows))
                : monthStart.addSecs(-1 - qint64(i - monthRows) * (3LL * 365 * 24 * 3600) / (totalRows - monthRows));
        if (i % 10 == 0)
            date = date.toUTC();
        const bool expense = i % 5 != 0;
        const QStringList &names = expense ? expenseNames : incomeNames;
        // Each row read from SQLite has a name of its own, not a shared one.
        const QString &name = names.at(int(rng.bounded(names.size())));
        d.list.append(Transaction{.id = totalRows - i,
                                  .userId = QStringLiteral("u1"),
                                  .amount = qint64(rng.bounded(1000, 5000000)),
                                  .isExpense = expense,
                                  .category = QString(name.constData(), name.size()),
                                  .date = date});
    }
    for (int i = 0; i < expenseNames.size() - 1; ++i)
        d.categories.append(Category{.id = i + 1,
                                     .name = expenseNames.at(i),
                                     .isExpense = true,
                                     .iconName = QStringLiteral("utensils"),
                                     .colorValue = 0xFFEF4444});
    for (int i = 0; i < incomeNames.size(); ++i)
        d.categories.append(Category{.id = 100 + i,
                                     .name = incomeNames.at(i),
                                     .isExpense = false,
                                     .iconName = QStringLiteral("wallet"),
                                     .colorValue = 0xFF10B981});
    return d;
}

// The holder's derived figures, kept the way the holder keeps them: the two
// lists are held by their models, an added row is put in front of each.
struct Holder
{
    TransactionFigures figures;
    TransactionListModel monthlyModel;
    TransactionListModel last7Model;

    void compute(const QList<Transaction> &list, const QDateTime &now)
    {
        figures = TransactionFigures::compute(list, now);
        monthlyModel.setItems(figures.monthly);
        last7Model.setItems(figures.last7DaysExpenses);
    }
    void add(const Transaction &t, const QDate &today)
    {
        const TransactionFigures::Placement p = TransactionFigures::placementOf(t, today);
        if (p.monthly)
            monthlyModel.prependTo(figures.monthly, t);
        if (p.last7Days)
            last7Model.prependTo(figures.last7DaysExpenses, t);
        figures.addToTotals(t);
    }
};

// The time of each part of the last pass, in nanoseconds.
struct Parts
{
    QList<qint64> cashflow, trend, charts, insight;
};

// What the summary tab computes after the holder's figures changed.
qint64 summaryPass(const TransactionFigures &f, const QList<Category> &categories, CategoryChartsController &charts,
                   const QDateTime &now, Parts *parts = nullptr)
{
    QElapsedTimer t;
    t.start();
    const SummaryFigures::Cashflow cash = SummaryFigures::cashflow(f.monthly);
    const QString netText = SummaryFigures::netText(cash.net);
    const qint64 t1 = t.nsecsElapsed();
    const SummaryFigures::Trend trend = SummaryFigures::trend(f.last7DaysExpenses, now);
    const qint64 t2 = t.nsecsElapsed();
    charts.setData(f.monthly, categories);
    const qint64 t3 = t.nsecsElapsed();
    // The rule-based text reads this month's expenses only.
    const QString insight = AiInsightNotifier::localInsight(f.monthly, now);
    const qint64 t4 = t.nsecsElapsed();
    if (parts) {
        parts->cashflow.append(t1);
        parts->trend.append(t2 - t1);
        parts->charts.append(t3 - t2);
        parts->insight.append(t4 - t3);
    }
    return cash.net + netText.size() + trend.total + charts.entries().size() + charts.centre().size() + insight.size();
}

// One plain pass over the month's rows: the sums by type, nothing kept.
qint64 plainPass(const QList<Transaction> &monthly)
{
    qint64 income = 0, expense = 0;
    for (const Transaction &t : monthly) {
        if (t.isExpense)
            expense += t.amount;
        else
            income += t.amount;
    }
    return income - expense;
}

} // namespace

int main(int argc, char **argv)
{
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    const QDateTime now = BenchFigures::now();
    Clock::setNowForTesting([now] { return now; });
    Data d = makeData(now);

    Holder holder;
    holder.compute(d.list, now);
    CategoryChartsController charts;
    qint64 check = summaryPass(holder.figures, d.categories, charts, now);

    QList<qint64> summaryTimes, plainTimes, holderTimes;
    Parts parts;
    QElapsedTimer timer;
    for (int r = 0; r < rounds; ++r) {
        // One added expense, in front as the holder puts it.
        const Transaction added = BenchFigures::addedExpense(totalRows + 1 + r, QStringLiteral("Makanan"), now);
        d.list.prepend(added);
        timer.start();
        holder.add(added, now.date());
        holderTimes.append(timer.nsecsElapsed());
        check += summaryPass(holder.figures, d.categories, charts, now, &parts);
        summaryTimes.append(timer.nsecsElapsed());

        timer.start();
        check += plainPass(holder.figures.monthly);
        plainTimes.append(timer.nsecsElapsed());
    }
    const double summaryMs = BenchFigures::medianMs(summaryTimes);
    const double plainMs = BenchFigures::medianMs(plainTimes);
    std::printf("%d transactions, %d this month, %d of the last seven days' expenses (checksum %lld)\n",
                int(d.list.size()), int(holder.figures.monthly.size()), int(holder.figures.last7DaysExpenses.size()),
                check);
    std::printf("parts: holder %.3f, cashflow %.3f, trend %.3f, category card %.3f, insight inputs %.3f ms\n",
                BenchFigures::medianMs(holderTimes), BenchFigures::medianMs(parts.cashflow),
                BenchFigures::medianMs(parts.trend), BenchFigures::medianMs(parts.charts),
                BenchFigures::medianMs(parts.insight));
    std::printf("under one frame (16 ms): %s\n", summaryMs < 16 ? "yes" : "no");
    std::printf("median of %d rounds after one added transaction: summary %.3f ms, plain pass %.3f ms\n", rounds,
                summaryMs, plainMs);
    std::printf("ratio %.2f\n", summaryMs / plainMs);
    std::fflush(stdout);
    return 0;
}
