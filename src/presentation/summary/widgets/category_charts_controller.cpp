/*
 * Keeps the category card's page, type and selection, and builds the rows, bar scale and centre
 * that QML reads. Data flows one way: follow() picks up the current providers, reload() takes
 * their rows and categories, setData() reduces the rows to totals per type, and rebuild() derives
 * what is displayed. A new type or selection enters at rebuild() and works from the stored totals,
 * while a page change only emits its own signal.
 */
#include "presentation/summary/widgets/category_charts_controller.h"

#include "core/utils/currency_formatter.h"
#include "presentation/app/app.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/transaction_provider.h"

#include <algorithm>

CategoryChartsController::CategoryChartsController(QObject *parent) : QObject(parent)
{
    if (App *app = App::instance()) {
        connect(app, &App::transactionProviderChanged, this, &CategoryChartsController::follow);
        connect(app, &App::userHoldersChanged, this, &CategoryChartsController::follow);
        connect(app, &App::totalsChanged, this, &CategoryChartsController::reload);
    }
    follow();
}

void CategoryChartsController::follow()
{
    App *app = App::instance();
    // The transaction holder gets no connection here; new figures are noticed through
    // App::totalsChanged.
    m_transactions = app ? app->transactionProvider() : nullptr;
    CategoryNotifier *categories = app ? app->categoryProvider() : nullptr;
    // This also runs when only the transaction provider was replaced. Connecting the same notifier
    // again would run reload() twice for each state change.
    if (categories != m_categories) {
        // A destroyed notifier has cleared this pointer and Qt has dropped its connections, so
        // only a living one needs disconnecting.
        if (m_categories)
            disconnect(m_categories, nullptr, this, nullptr);
        m_categories = categories;
        if (categories)
            connect(categories, &CategoryNotifier::stateChanged, this, &CategoryChartsController::reload);
    }
    reload();
}

void CategoryChartsController::reload()
{
    QList<Transaction> monthly;
    if (m_transactions && m_transactions->state().isData())
        monthly = m_transactions->figures().monthly;
    const QList<Category> categories = m_categories ? m_categories->state().valueOrEmpty() : QList<Category>{};
    setData(monthly, categories);
}

void CategoryChartsController::setData(const QList<Transaction> &transactions, const QList<Category> &categories)
{
    m_byType = SummaryFigures::entriesByType(transactions);
    m_categoryList = categories;
    rebuild();
}

void CategoryChartsController::setCurrentPage(int page)
{
    // Clamping comes before the comparison, so a request for page 5 while on page 1 changes
    // nothing and emits nothing.
    page = std::clamp(page, 0, pageCount - 1);
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    Q_EMIT currentPageChanged();
}

void CategoryChartsController::setShowExpense(bool expense)
{
    if (expense == m_showExpense)
        return;
    m_showExpense = expense;
    // Cleared before rebuild(), which would otherwise look for the old type's name among the new
    // type's entries.
    m_selected.reset();
    rebuild();
}

void CategoryChartsController::select(const QString &name)
{
    // An unset selection equals no string, so picking the entry that is marked by default still
    // stores its name. The mark then stays with that name even when another entry grows larger.
    if (m_selected == name)
        return;
    m_selected = name;
    rebuild();
}

void CategoryChartsController::selectIndex(int index)
{
    // The name is passed as a reference into m_entries, which rebuild() replaces. That works
    // because select() copies it into m_selected first and does not read it afterwards.
    if (index >= 0 && index < m_entries.size())
        select(m_entries.at(index).name);
}

QString CategoryChartsController::emptyText() const
{
    return m_showExpense ? QStringLiteral("Belum ada pengeluaran bulan ini")
                         : QStringLiteral("Belum ada pemasukan bulan ini");
}

QString CategoryChartsController::pageTitle() const
{
    return m_currentPage == 0 ? QStringLiteral("Proporsi Persentase") : QStringLiteral("Perbandingan Nominal");
}

QString CategoryChartsController::badgeText() const
{
    return QString::number(m_currentPage + 1) + QStringLiteral("/2");
}

void CategoryChartsController::rebuild()
{
    using namespace SummaryFigures;
    m_entries = m_byType.of(m_showExpense);
    const qint64 grand = grandTotal(m_entries);
    m_rows.clear();
    m_rows.reserve(m_entries.size());
    // Without a choice the largest entry counts as chosen; a choice that
    // names no entry marks nothing.
    const std::optional<QString> marked =
        m_selected ? m_selected : (m_entries.isEmpty() ? std::nullopt : std::optional(m_entries.first().name));
    qint64 largest = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        const std::optional<Category> category = categoryOf(e.name, m_showExpense, m_categoryList);
        // The text shows this ratio as it is, while the "share" value is clamped for drawing: a
        // ratio of 1.5 reads "150%" but is handed over as 1.
        const double part = share(e.total, grand);
        const qint64 drawn = std::max<qint64>(e.total, 0);
        // Only the entries that topEntries() returns set the bar scale.
        if (i < topCount)
            largest = std::max(largest, drawn);
        // Row i describes entry i; the centre below reads its icon and colour by that shared
        // index.
        m_rows.append(QVariantMap{
            {QStringLiteral("name"), e.name},
            {QStringLiteral("totalText"), CurrencyFormat::full(e.total)},
            {QStringLiteral("value"), double(drawn)},
            {QStringLiteral("hasCategory"), bool(category)},
            {QStringLiteral("color"), category ? category->color() : QColor()},
            {QStringLiteral("iconKey"), category ? category->iconName : QStringLiteral("circle")},
            {QStringLiteral("fallbackSlot"), fallbackSlot(i)},
            {QStringLiteral("selected"), marked == e.name},
            {QStringLiteral("shareText"), listShareText(part)},
            {QStringLiteral("share"), std::clamp(part, 0.0, 1.0)},
            {QStringLiteral("barLabel"), barLabel(e.total)},
            {QStringLiteral("barValue"), double(drawn)},
        });
    }
    m_barMax = largest > 0 ? double(largest) : emptyBarMax;

    // Cleared first, so that an empty month does not keep the previous centre.
    m_centre.clear();
    const int c = centreIndex(m_entries, m_selected);
    if (c >= 0) {
        const Entry &e = m_entries.at(c);
        const QVariantMap row = m_rows.at(c).toMap();
        // fullText is filled only when this form differs from the full one, so an empty fullText
        // means the centre already shows the whole amount.
        const QString text = CurrencyFormat::chartCenter(e.total);
        const QString full = CurrencyFormat::full(e.total);
        m_centre = {
            {QStringLiteral("name"), e.name},
            {QStringLiteral("iconKey"), row.value(QStringLiteral("iconKey"))},
            {QStringLiteral("color"), row.value(QStringLiteral("color"))},
            {QStringLiteral("text"), text},
            {QStringLiteral("fullText"), text != full ? full : QString()},
            {QStringLiteral("shareText"), pieShareText(share(e.total, grand))},
        };
    }
    Q_EMIT changed();
}
