/*
 * Prepares the budget card's texts and rows from the budget, transaction and category holders.
 * follow() picks up the holders in force and ends in recompute(), which rebuilds the state,
 * summary and rows together and then emits changed(). The text getters only format m_summary, so
 * they are current once recompute() has run. Category names and icons are decoration: the figures
 * come from BudgetFigures::compute() alone.
 */
#include "presentation/dashboard/widgets/budget_progress_card_controller.h"

#include "core/clock.h"
#include "core/utils/currency_formatter.h"
#include "presentation/app/app.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/budget_sources.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/holder_follow.h"
#include "presentation/providers/transaction_provider.h"

BudgetProgressCardController::BudgetProgressCardController(QObject *parent) : QObject(parent)
{
    BudgetSources::connect(this, &BudgetProgressCardController::follow, &BudgetProgressCardController::recompute);
    follow();
}

QString BudgetProgressCardController::percentText() const
{
    return QString::number(m_summary.total.percent) + QLatin1Char('%');
}

QString BudgetProgressCardController::spentText() const
{
    return CurrencyFormat::full(m_summary.total.spent);
}

QString BudgetProgressCardController::limitText() const
{
    return QStringLiteral("dari limit ") + CurrencyFormat::full(m_summary.total.limit);
}

QString BudgetProgressCardController::dailySafeText() const
{
    return CurrencyFormat::full(m_summary.dailySafe) + QStringLiteral(" / hari");
}

QString BudgetProgressCardController::daysLeftText() const
{
    return QStringLiteral("Sisa %1 hari").arg(m_summary.daysLeft);
}

QString BudgetProgressCardController::moreText() const
{
    return QStringLiteral("Lihat %1 Anggaran Lainnya").arg(m_moreCount);
}

QVariantMap BudgetProgressCardController::row(const Budget &budget, const BudgetFigures::BudgetUse &use,
                                              const QList<Category> &expenseCategories)
{
    // These defaults stay when no expense category bears the budget's name, for instance while the
    // categories are still loading.
    QString iconKey = QStringLiteral("circle");
    QColor iconColor; // none: the theme's primary
    for (const Category &c : expenseCategories) {
        if (c.name == budget.category) {
            iconKey = c.iconName;
            iconColor = c.color();
            break;
        }
    }
    // The bar is held within 0 to 1 while the percentage is not: 150 spent of 100 reads 150%
    // beside a full bar.
    return {
        {QStringLiteral("category"), budget.category},
        {QStringLiteral("iconKey"), iconKey},
        {QStringLiteral("iconColor"), iconColor},
        {QStringLiteral("percentText"), QString::number(use.use.percent) + QLatin1Char('%')},
        {QStringLiteral("color"), use.use.color},
        {QStringLiteral("bar"), qBound(0.0, use.use.ratio, 1.0)},
        {QStringLiteral("pulses"), use.pulses},
        {QStringLiteral("spentText"), CurrencyFormat::full(use.use.spent)},
        {QStringLiteral("limitText"), QStringLiteral("dari ") + CurrencyFormat::full(budget.amount)},
    };
}

void BudgetProgressCardController::follow()
{
    App *app = App::instance();
    BudgetNotifier *budgets = app ? app->budgetProvider() : nullptr;
    TransactionNotifier *transactions = app ? app->transactionProvider() : nullptr;
    CategoryNotifier *categories = app ? app->categoryProvider() : nullptr;
    HolderFollow::follow(m_budgets, budgets, this, &BudgetProgressCardController::recompute);
    // Only the pointer is kept here; this method connects none of the transaction holder's
    // signals.
    m_transactions = transactions;
    if (categories != m_categories) {
        // The old holder is cut off before the pointer moves on, so its late first load can't
        // trigger a redraw.
        if (m_categories)
            disconnect(m_categories, nullptr, this, nullptr);
        m_categories = categories;
        // Only the first load counts: later changes of the categories alone
        // leave the card as it is, but a card drawn before they arrived
        // would otherwise keep plain circles.
        if (categories && categories->isLoading()) {
            connect(categories, &CategoryNotifier::stateChanged, this, [this] {
                if (m_categories && !m_categories->isLoading()) {
                    // The connection removes itself before the redraw, which is what limits it to
                    // the first finished load. Changes that arrive while still loading leave it in
                    // place.
                    disconnect(m_categories, nullptr, this, nullptr);
                    recompute();
                }
            });
        }
    }
    recompute();
}

void BudgetProgressCardController::recompute()
{
    // Everything is reset first, so a loading or failed state shows no rows or sums from the
    // previous data.
    m_rows.clear();
    m_moreCount = 0;
    m_summary = {};
    m_state = HolderFollow::screenState(m_budgets, QStringLiteral("Gagal memuat anggaran: "), m_errorText, true);
    if (m_state == QLatin1String("data")) {
        const QList<Budget> &budgets = m_budgets->state().items;
        // Without a transaction holder the budgets still appear, with nothing spent.
        const QList<Transaction> monthly = m_transactions ? m_transactions->figures().monthly : QList<Transaction>{};
        m_summary = BudgetFigures::compute(budgets, monthly, Clock::today());
        const QList<Category> categories = m_categories ? m_categories->expenseCategories() : QList<Category>{};
        // Both lists share the index, because compute() appends one row per budget in the same
        // order. The summary covers all the budgets, although only the first shownRows get a row.
        for (qsizetype i = 0; i < budgets.size() && i < shownRows; ++i)
            m_rows.append(row(budgets.at(i), m_summary.rows.at(i), categories));
        // Held at 0 when there are fewer budgets than shownRows.
        m_moreCount = int(qMax<qsizetype>(0, budgets.size() - shownRows));
    }
    // Emitted for every state, since loading and errors change the card too.
    Q_EMIT changed();
}
