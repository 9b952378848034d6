/*
 * Turns the budgets and this month's transactions into the rows and totals a page shows, and
 * carries that page's adds, changes and deletes back to the budget holder. follow() binds the
 * holders of the running App, and recompute() rebuilds every row and the summary from them before
 * it emits changed(). The form controller keeps its own draft state, and its validate() returns a
 * map whose values fit saveBudget(). Writes run as detached coroutines that look the budget up by
 * local id at the moment of writing. The BudgetRules functions hold no state, and both controllers
 * use them, so form and save judge an amount alike.
 */
#include "presentation/budget/budget_page.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/amount_limit.h"
#include "core/utils/currency_formatter.h"
#include "presentation/app/app.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/budget_sources.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/holder_follow.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/thousands_separator_formatter.h"
#include "presentation/widgets/toast_controller.h"

#include <cmath>

namespace BudgetRules {

Status status(qint64 spent, qint64 limit, double threshold)
{
    // Over is tested first because a spent-out budget normally reaches its warning threshold too
    // and would otherwise read as near. With a limit of 100 and a threshold of 0.8, spending 79 is
    // safe, 80 is near and 100 is over.
    if (BudgetFigures::band(spent, limit) == BudgetFigures::Band::over)
        return Status::over;
    if (BudgetFigures::reachesThreshold(spent, limit, threshold))
        return Status::near;
    return Status::safe;
}

QString statusKey(Status s)
{
    // The switch has no default, so a compiler can warn when a new Status lacks a case. The safe
    // case breaks out to the final return, which also gives the function a value on every path.
    switch (s) {
    case Status::over:
        return QStringLiteral("over");
    case Status::near:
        return QStringLiteral("near");
    case Status::safe:
        break;
    }
    return QStringLiteral("safe");
}

QString statusText(Status s)
{
    switch (s) {
    case Status::over:
        return QStringLiteral("Melebihi Limit!");
    case Status::near:
        return QStringLiteral("Mendekati Limit");
    case Status::safe:
        break;
    }
    return QStringLiteral("Aman");
}

std::optional<qint64> parseAmount(const QString &text)
{
    QString digits = text.trimmed();
    // Dots are taken as grouping marks wherever they stand, never as a decimal point: "1.500.000"
    // becomes 1500000, and "1.5" becomes 15.
    digits.remove(u'.');
    if (digits.isEmpty())
        return std::nullopt;
    // toLongLong alone would also take a leading "+", so the characters are checked first. A "-"
    // passes only in front and only with something after it; "-5" therefore parses to -5, and
    // callers that need a positive amount must test for that themselves.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const QChar c = digits.at(i);
        if (!(c >= u'0' && c <= u'9') && !(i == 0 && c == u'-' && digits.size() > 1))
            return std::nullopt;
    }
    bool ok = false;
    // Text with too many digits for 64 bits clears ok, and AmountLimit then narrows the range
    // further.
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || !AmountLimit::holds(value))
        return std::nullopt;
    return value;
}

QString amountError(const QString &text)
{
    // A blank field gets its own message. Text such as "..." is not blank, but parses to nothing
    // and so gets the second message, as do "0" and "-5".
    if (text.trimmed().isEmpty())
        return QStringLiteral("Masukkan nominal anggaran");
    const std::optional<qint64> value = parseAmount(text);
    if (!value || *value < 1)
        return QStringLiteral("Nominal harus berupa angka valid > 0");
    return {};
}

QString thresholdText(double threshold)
{
    return QString::number(BudgetFigures::thresholdPercent(threshold).value_or(0)) + QLatin1Char('%');
}

double snapThreshold(double value)
{
    // NaN and the infinities have no nearest stop, so they fall back to 0.8, the form's own
    // starting threshold.
    if (!std::isfinite(value))
        return 0.8;
    // Clamping first keeps the stop number within 0 to 9. For 0.83 the distance 0.33 divided by
    // 0.05 is 6.6, which rounds to stop 7 and gives 0.85; 0.2 is clamped to 0.5 and gives stop 0.
    const double stops = std::round((qBound(0.5, value, 0.95) - 0.5) / 0.05);
    return 0.5 + stops * 0.05;
}

} // namespace BudgetRules

namespace {
const QString kNoSession = QStringLiteral("Sesi tidak aktif. Silakan login ulang.");
const QString kBudgetGone = QStringLiteral("Anggaran tidak ditemukan");
} // namespace

BudgetPageController::BudgetPageController(QObject *parent) : HolderPageController(parent)
{
    // The direct follow() call is what fills the page at the start, since it binds the holders and
    // computes the first figures before the constructor returns.
    BudgetSources::connect(this, &BudgetPageController::follow, &BudgetPageController::recompute);
    follow();
}

QString BudgetPageController::dailySafeText() const
{
    return CurrencyFormat::full(m_summary.dailySafe);
}

QString BudgetPageController::daysLeftText() const
{
    return QStringLiteral("%1 hari lagi").arg(m_summary.daysLeft);
}

QString BudgetPageController::spentText() const
{
    return QStringLiteral("Terpakai: ") + CurrencyFormat::full(m_summary.total.spent);
}

QString BudgetPageController::percentText() const
{
    // The last percent sign stays literal because no digit follows it: a percent of 85 gives "
    // (85%)", with its own leading space.
    return QStringLiteral(" (%1%)").arg(m_summary.total.percent);
}

QString BudgetPageController::limitText() const
{
    return QStringLiteral("Limit: ") + CurrencyFormat::full(m_summary.total.limit);
}

QVariantMap BudgetPageController::row(const Budget &budget, const BudgetFigures::BudgetUse &use,
                                      const QList<Category> &expenseCategories)
{
    // Budgets refer to their category by name, so the icon is found by comparing names, and the
    // first match wins. A renamed or deleted category leaves the tag glyph.
    int glyph = int(Glyph::tag); // no category of that name
    for (const Category &c : expenseCategories) {
        if (c.name == budget.category) {
            glyph = int(CategoryIcons::codePoint(c.iconName));
            break;
        }
    }
    const BudgetRules::Status s = BudgetRules::status(use.use.spent, use.use.limit, budget.warningThreshold);
    // The bar is clamped to 0..1 while the percent text is not, so a ratio of 1.4 fills the bar
    // and the text can still tell the overrun. A budget without an id gets localId 0, which
    // saveBudget() reads as a new budget.
    return {
        {QStringLiteral("localId"), budget.id.value_or(0)},
        {QStringLiteral("category"), budget.category},
        {QStringLiteral("glyph"), glyph},
        {QStringLiteral("status"), BudgetRules::statusKey(s)},
        {QStringLiteral("statusText"), BudgetRules::statusText(s)},
        {QStringLiteral("statusBold"), use.pulses},
        {QStringLiteral("bar"), qBound(0.0, use.use.ratio, 1.0)},
        {QStringLiteral("spentText"),
         QStringLiteral("Terpakai: %1 (%2%)").arg(CurrencyFormat::full(use.use.spent)).arg(use.use.percent)},
        {QStringLiteral("limitText"), QStringLiteral("Limit: ") + CurrencyFormat::full(budget.amount)},
        {QStringLiteral("outlineWidth"), use.pulses ? 1.5 : 1.0},
    };
}

// Rebinds to the holders the App has now; without an App they are all null. Budgets and categories
// are bound together with recompute(), whereas the transactions holder is merely remembered here
// for recompute() to read.
void BudgetPageController::follow()
{
    App *app = App::instance();
    BudgetNotifier *budgets = app ? app->budgetProvider() : nullptr;
    CategoryNotifier *categories = app ? app->categoryProvider() : nullptr;
    HolderFollow::follow(m_budgets, budgets, this, &BudgetPageController::recompute);
    m_transactions = app ? app->transactionProvider() : nullptr;
    HolderFollow::follow(m_categories, categories, this, &BudgetPageController::recompute);
    recompute();
}

void BudgetPageController::recompute()
{
    // Rows and summary are emptied before the state is known, so a loading or failed holder leaves
    // no old figures behind. The days left are set separately because they are shown without any
    // budgets as well.
    m_rows.clear();
    m_summary = {};
    m_summary.daysLeft = BudgetFigures::daysLeftInMonth(Clock::today());
    m_state = HolderFollow::screenState(m_budgets, QStringLiteral("Gagal memuat anggaran: "), m_errorText);
    if (m_state == QLatin1String("data")) {
        const QList<Budget> &budgets = m_budgets->state().items;
        // Without a transactions holder the list is empty, and the budgets then count as unspent.
        const QList<Transaction> monthly = m_transactions ? m_transactions->figures().monthly : QList<Transaction>{};
        m_summary = BudgetFigures::compute(budgets, monthly, Clock::today());
        const QList<Category> categories = m_categories ? m_categories->expenseCategories() : QList<Category>{};
        // Relies on compute() returning one use per budget in the same order, since rows are
        // paired with budgets by index.
        for (qsizetype i = 0; i < budgets.size(); ++i)
            m_rows.append(row(budgets.at(i), m_summary.rows.at(i), categories));
    }
    Q_EMIT changed();
}

void BudgetPageController::saveBudget(qint64 localId, const QString &category, const QString &amount, double threshold,
                                      const QString &period)
{
    // The amount arrives as text, so it is parsed and checked again here whatever the form has
    // done; a failure shows the toast and nothing is written.
    const std::optional<qint64> value = BudgetRules::parseAmount(amount);
    if (!value || *value < 1) {
        ToastController::instance()->error(QStringLiteral("Gagal menyimpan: Nominal tidak valid"));
        return;
    }
    Async::detach(runSave(localId, category, *value, threshold, period), lcUi(), QStringLiteral("BudgetPage: "));
}

void BudgetPageController::deleteBudget(qint64 localId)
{
    Async::detach(runDelete(localId), lcUi(), QStringLiteral("BudgetPage: "));
}

// Category and period are taken by value because the coroutine may go on after the caller's
// strings are gone. The holder is looked up when the write runs, and an id below 1 means add.
QCoro::Task<> BudgetPageController::runSave(qint64 localId, QString category, qint64 amount, double threshold,
                                            QString period)
{
    const bool isNew = localId < 1;
    // The captures live in this closure, not in the frame of the coroutine it starts, so the
    // closure has to outlive that task. It is moved into saveOnce() for that reason.
    auto write = [=]() -> QCoro::Task<> {
        App *app = App::instance();
        QPointer<BudgetNotifier> holder = app ? app->budgetProvider() : nullptr;
        if (!holder)
            throw UserException(kNoSession);
        if (isNew) {
            co_await holder->addBudget(category, amount, period, threshold);
            co_return;
        }
        // The entry as the holder holds it now (a realtime change that
        // arrived meanwhile stays), with the form's four fields.
        std::optional<Budget> budget = HolderFollow::findById(holder, localId);
        if (!budget)
            throw UserException(kBudgetGone);
        budget->category = category;
        budget->amount = amount;
        budget->warningThreshold = threshold;
        budget->period = period;
        co_await holder->updateBudget(*budget);
    };
    const QString done =
        isNew ? QStringLiteral("Anggaran berhasil ditambahkan") : QStringLiteral("Anggaran berhasil diperbarui");
    QCoro::Task<> saving = saveOnce(QStringLiteral("BudgetPage"), done, std::move(write));
    co_await std::move(saving);
}

// Unlike the save, this fixes the holder before the write starts. If that holder is destroyed
// first, the guarded pointer is null and the write ends with the session message.
QCoro::Task<> BudgetPageController::runDelete(qint64 localId)
{
    App *app = App::instance();
    QPointer<BudgetNotifier> holder = app ? app->budgetProvider() : nullptr;
    auto write = [holder, localId]() -> QCoro::Task<> {
        if (!holder)
            throw UserException(kNoSession);
        if (!HolderFollow::findById(holder, localId))
            throw UserException(kBudgetGone);
        co_await holder->deleteBudget(localId);
    };
    QCoro::Task<> deleting =
        runWrite(QStringLiteral("Gagal menghapus: "), QStringLiteral("Anggaran dihapus"), std::move(write));
    co_await std::move(deleting);
}

BudgetFormController::BudgetFormController(QObject *parent) : QObject(parent) {}

void BudgetFormController::setBudgetId(qint64 id)
{
    // The id stays even when no such budget is found. isNew() then answers true, but validate()
    // still hands over the id, so saving reports a missing budget instead of adding one.
    m_budgetId = id;
    App *app = App::instance();
    setBudget(HolderFollow::findById(app ? app->budgetProvider() : nullptr, id));
}

void BudgetFormController::setBudget(const std::optional<Budget> &budget)
{
    m_budget = budget;
    if (budget && budget->id)
        m_budgetId = *budget->id;
    m_category = budget ? budget->category : QString();
    // The old icon must not stay beside a new category; 0 holds until lookupCategoryInfo() or
    // pickCategory() sets one.
    m_glyph = 0;
    m_threshold = budget ? budget->warningThreshold : 0.8;
    m_period = budget ? budget->period : QStringLiteral("monthly");
    m_amountError.clear();
    // Signals go out after every field is set, so a reader woken by the first one already sees the
    // whole new state.
    Q_EMIT loaded();
    Q_EMIT categoryChanged();
    Q_EMIT thresholdChanged();
    Q_EMIT periodChanged();
    Q_EMIT amountErrorChanged();
}

QString BudgetFormController::initialAmount() const
{
    return m_budget ? ThousandsSeparatorInputFormatter::group(m_budget->amount) : QString();
}

void BudgetFormController::setWarningThreshold(double value)
{
    // Exact comparison works for slider moves because each stop is computed by the same formula:
    // 0.81 and 0.82 both snap to stop 6, give the identical double, and the second emits nothing.
    if (value == m_threshold)
        return;
    m_threshold = value;
    Q_EMIT thresholdChanged();
}

void BudgetFormController::setPeriod(const QString &period)
{
    if (period.isEmpty() || period == m_period)
        return;
    m_period = period;
    Q_EMIT periodChanged();
}

QVariantList BudgetFormController::periodItems() const
{
    auto item = [](const QString &value, const QString &label) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
    };
    return {item(QStringLiteral("monthly"), QStringLiteral("Bulanan")),
            item(QStringLiteral("weekly"), QStringLiteral("Mingguan")),
            item(QStringLiteral("daily"), QStringLiteral("Harian"))};
}

void BudgetFormController::lookupCategoryInfo()
{
    if (m_category.isEmpty())
        return;
    App *app = App::instance();
    CategoryNotifier *categories = app ? app->categoryProvider() : nullptr;
    if (!categories)
        return;
    // Without a match the glyph is left as it was and no signal is emitted.
    for (const Category &c : categories->expenseCategories()) {
        if (c.name == m_category) {
            m_glyph = int(CategoryIcons::codePoint(c.iconName));
            Q_EMIT categoryChanged();
            return;
        }
    }
}

void BudgetFormController::pickCategory(const QString &name, int glyph)
{
    m_category = name;
    m_glyph = glyph;
    Q_EMIT categoryChanged();
}

QVariantMap BudgetFormController::validate(const QString &amountText)
{
    if (m_category.isEmpty()) {
        ToastController::instance()->error(QStringLiteral("Pilih kategori terlebih dahulu"));
        return {};
    }
    // Runs after the category check, so a missing category leaves the earlier amount message
    // standing.
    setAmountError(BudgetRules::amountError(amountText));
    if (!m_amountError.isEmpty())
        return {};
    // An empty message means parseAmount() gave a value of at least 1, which is why it can be
    // dereferenced here. "1.500.000" is handed over as "1500000", a form saveBudget() parses
    // again.
    return {
        {QStringLiteral("budgetId"), m_budgetId},
        {QStringLiteral("category"), m_category},
        {QStringLiteral("amount"), QString::number(*BudgetRules::parseAmount(amountText))},
        {QStringLiteral("threshold"), m_threshold},
        {QStringLiteral("period"), m_period},
    };
}

void BudgetFormController::setAmountError(const QString &error)
{
    if (m_amountError == error)
        return;
    m_amountError = error;
    Q_EMIT amountErrorChanged();
}
