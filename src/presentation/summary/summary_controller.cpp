/*
 * Turns the month's transactions and the last seven days' expenses into cashflow and trend
 * figures, and hands them to QML as ready text and lists. Each data trigger ends in recompute(): a
 * replaced provider arrives through follow(), while changed totals and a new day call it directly.
 * The text and list getters only format the stored structs, so they are as fresh as the last
 * recompute(), and one changed() signal covers them.
 */
#include "presentation/summary/summary_controller.h"

#include "core/clock.h"
#include "core/day_change.h"
#include "core/utils/currency_formatter.h"
#include "presentation/app/app.h"
#include "presentation/providers/transaction_provider.h"

SummaryController::SummaryController(QObject *parent) : QObject(parent)
{
    if (App *app = App::instance()) {
        connect(app, &App::transactionProviderChanged, this, &SummaryController::follow);
        connect(app, &App::totalsChanged, this, &SummaryController::recompute);
    }
    connect(DayChange::instance(), &DayChange::dayChanged, this, &SummaryController::recompute);
    follow();
}

void SummaryController::setWidth(double width)
{
    // The comparison is relative, so against the initial 0 only another 0 counts as equal.
    if (qFuzzyCompare(m_width, width))
        return;
    // Read before m_width changes, because twoColumns() derives from it: 700 to 720 emits only
    // widthChanged(), 720 to 721 emits both signals.
    const bool wasTwo = twoColumns();
    m_width = width;
    Q_EMIT widthChanged();
    if (wasTwo != twoColumns())
        Q_EMIT twoColumnsChanged();
}

void SummaryController::follow()
{
    App *app = App::instance();
    // The QPointer becomes null when the holder is destroyed, so recompute() can test it later.
    m_holder = app ? app->transactionProvider() : nullptr;
    recompute();
}

void SummaryController::recompute()
{
    // A list that is loading or failed has no figures: the cards show zeros.
    QList<Transaction> monthly;
    QList<Transaction> week;
    if (m_holder && m_holder->state().isData()) {
        const TransactionFigures &f = m_holder->figures();
        monthly = f.monthly;
        week = f.last7DaysExpenses;
    }
    m_cashflow = SummaryFigures::cashflow(monthly);
    // An empty week still yields seven dated points, so the chart keeps its weekdays and axis.
    m_trend = SummaryFigures::trend(week, Clock::now());
    Q_EMIT changed();
}

QString SummaryController::incomeText() const
{
    return CurrencyFormat::full(m_cashflow.income);
}

QString SummaryController::expenseText() const
{
    return CurrencyFormat::full(m_cashflow.expense);
}

QString SummaryController::netText() const
{
    return SummaryFigures::netText(m_cashflow.net);
}

QString SummaryController::trendTotalText() const
{
    return CurrencyFormat::full(m_trend.total);
}

QString SummaryController::trendAverageText() const
{
    return CurrencyFormat::full(m_trend.average);
}

QVariantList SummaryController::trendPoints() const
{
    QVariantList out;
    for (double p : m_trend.points)
        out.append(p);
    return out;
}

QStringList SummaryController::trendPointTexts() const
{
    QStringList out;
    for (qint64 s : m_trend.sums)
        out.append(CurrencyFormat::full(s));
    return out;
}

QVariantList SummaryController::trendGrid() const
{
    QVariantList out;
    for (double g : m_trend.gridValues)
        out.append(g);
    return out;
}

QVariantList SummaryController::trendAxisLabels() const
{
    QVariantList out;
    for (const SummaryFigures::AxisLabel &l : m_trend.axisLabels)
        out.append(QVariantMap{{QStringLiteral("value"), l.value}, {QStringLiteral("text"), l.text}});
    return out;
}
