/*
 * Feeds the home tab from the App instance. The totals are read from App on each call, so
 * totalsChanged only tells QML to read again, while the recent rows are cached in m_recent and
 * rebuilt by refreshRecent(). follow() binds to the current transaction holder, once at
 * construction and again whenever App replaces it. Without an App the totals are 0 and the list
 * stays loading.
 */
#include "presentation/dashboard/dashboard_controller.h"

#include "core/utils/currency_formatter.h"
#include "presentation/dashboard/balance_colors.h"
#include "domain/entities/date_text.h"
#include "presentation/app/app.h"
#include "presentation/providers/holder_follow.h"
#include "presentation/providers/transaction_provider.h"

// refreshRecent() shows the first look as if it were the finished list, so it must be able to fill
// all the recent rows.
static_assert(TransactionNotifier::firstLookRows >= DashboardController::recentCount);

DashboardController::DashboardController(QObject *parent) : QObject(parent)
{
    if (App *app = App::instance()) {
        connect(app, &App::transactionProviderChanged, this, &DashboardController::follow);
        connect(app, &App::totalsChanged, this, &DashboardController::totalsChanged);
    }
    follow();
}

void DashboardController::setWidth(double width)
{
    if (qFuzzyCompare(m_width, width))
        return;
    // Read before m_width changes, since twoColumns() is computed from it. Going from 700 to 730
    // emits both signals, from 730 to 800 only widthChanged.
    const bool wasTwo = twoColumns();
    m_width = width;
    Q_EMIT widthChanged();
    if (wasTwo != twoColumns())
        Q_EMIT twoColumnsChanged();
}

qint64 DashboardController::balance() const
{
    App *app = App::instance();
    return app ? app->totalBalanceProvider() : 0;
}

QString DashboardController::balanceText() const
{
    return CurrencyFormat::full(balance());
}

QString DashboardController::incomeText() const
{
    App *app = App::instance();
    return CurrencyFormat::full(app ? app->totalIncomeProvider() : 0);
}

QString DashboardController::expenseText() const
{
    App *app = App::instance();
    return CurrencyFormat::full(app ? app->totalExpenseProvider() : 0);
}

QColor DashboardController::mainTextOn(const QColor &card)
{
    return BalanceColors::textOn(card).main;
}

QColor DashboardController::secondaryTextOn(const QColor &card)
{
    return BalanceColors::textOn(card).secondary;
}

QVariantMap DashboardController::recentRow(const Transaction &t)
{
    const QString amount = CurrencyFormat::full(t.amount);
    // The sign comes from isExpense and is put in front of the formatted amount; a transaction
    // without a category gets a general title.
    return {
        {QStringLiteral("title"), t.category.isEmpty() ? QStringLiteral("Transaksi") : t.category},
        {QStringLiteral("dateText"), DateText::localDayText(t.date)},
        {QStringLiteral("amountText"), (t.isExpense ? QStringLiteral("-") : QStringLiteral("+")) + amount},
        {QStringLiteral("isExpense"), t.isExpense},
    };
}

QVariantList DashboardController::recentRows(const QList<Transaction> &list)
{
    QVariantList rows;
    const qsizetype n = qMin<qsizetype>(list.size(), recentCount);
    rows.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        rows.append(recentRow(list.at(i)));
    return rows;
}

void DashboardController::follow()
{
    App *app = App::instance();
    TransactionNotifier *holder = app ? app->transactionProvider() : nullptr;
    HolderFollow::follow(m_holder, holder, this, &DashboardController::refreshRecent);
    // Called directly, so the rows match the new holder without waiting for its next change.
    refreshRecent();
    Q_EMIT totalsChanged();
}

void DashboardController::refreshRecent()
{
    // No holder yet (nobody signed in) shows as loading, like a holder's first load.
    // The first look's rows stand in while the whole list loads.
    const bool loading = !m_holder || (m_holder->state().isLoading() && !m_holder->hasFirstLook());
    QVariantList rows = m_holder ? recentRows(m_holder->newestRows()) : QVariantList{};
    // An unchanged result emits nothing, which spares QML from rebuilding the list on holder
    // changes that don't touch these rows.
    if (loading == m_recentLoading && rows == m_recent)
        return;
    m_recentLoading = loading;
    m_recent = std::move(rows);
    Q_EMIT recentChanged();
}
