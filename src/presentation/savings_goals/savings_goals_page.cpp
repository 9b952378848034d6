/*
 * Backs the savings goals page together with its goal form and saving sheet. The page controller
 * follows the current goal holder and rebuilds rows and totals from its state, while the form and
 * sheet controllers check typed text and hand back plain values. Those values have the formats
 * that saveGoal and allocate take: digit text for amounts, ISO text for the deadline. The page
 * parses them again, then detaches a coroutine that looks an existing goal up by id in the holder
 * before writing, so the write starts from the stored goal and not from the form's copy.
 */
#include "presentation/savings_goals/savings_goals_page.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/day_change.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/currency_formatter.h"
#include "core/utils/safe_sum.h"
#include "domain/entities/date_text.h"
#include "presentation/app/app.h"
#include "presentation/budget/budget_page.h"
#include "presentation/dashboard/budget_figures.h"
#include "presentation/dashboard/goal_status.h"
#include "presentation/dashboard/widgets/savings_goals_card_controller.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/holder_follow.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/date_selection.h"
#include "presentation/widgets/thousands_separator_formatter.h"
#include "presentation/widgets/toast_controller.h"

#include <QColor>
#include <QLocale>

namespace GoalRules {

qint64 remaining(qint64 target, qint64 saved)
{
    if (target <= 0)
        return 0;
    // A negative saved amount would make the subtraction exceed the target and, for a large one,
    // overflow, so it is answered first. Past this point both numbers are positive. With a target
    // of 500, saved -20 gives 500, saved 200 gives 300 and saved 700 gives 0.
    if (saved <= 0)
        return target; // target - saved >= target: limited to the target
    return saved >= target ? 0 : target - saved;
}

QString nameError(const QString &name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Masukkan nama target menabung") : QString();
}

QString amountError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Masukkan nominal target");
    const std::optional<qint64> value = BudgetRules::parseAmount(text);
    // Text that does not parse and text that parses to 0 share one message.
    if (!value || *value < 1)
        return QStringLiteral("Nominal harus berupa angka > 0");
    return {};
}

QString allocationError(const QString &text, qint64 cashBalance, qint64 remainingAmount)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Masukkan nominal tabungan");
    const std::optional<qint64> value = BudgetRules::parseAmount(text);
    if (!value || *value <= 0)
        return QStringLiteral("Nominal harus > 0");
    // Cash is compared before the remaining amount, which decides the message when both limits are
    // passed. With cash 50 and 30 remaining, 60 gets the cash message, 40 gets the remaining one
    // and 30 is accepted. A zero or negative balance refuses every amount that reaches this check.
    if (*value > cashBalance)
        return QStringLiteral("Nominal melebihi saldo kas (") + CurrencyFormat::full(cashBalance) + QLatin1Char(')');
    if (*value > remainingAmount)
        return QStringLiteral("Maksimal ") + CurrencyFormat::full(remainingAmount) + QStringLiteral(" (sisa target)");
    return {};
}

QString deadlineText(const QDateTime &deadline)
{
    const QDate day = DateText::localDay(deadline);
    if (!day.isValid())
        return {};
    // The locale is fixed, so the month names do not change with the system language.
    return QLocale(QLocale::Indonesian, QLocale::Indonesia).toString(day, QStringLiteral("dd MMMM yyyy"));
}

const QList<quint32> &goalColors()
{
    // Values are ARGB with full alpha, which puts them above the signed 32-bit range: 0xFF6D5E0F
    // is 4285357583. They are therefore kept unsigned here, stored as qint64 and passed to QML as
    // double. The order matters, since the first entry is a new goal's default.
    static const QList<quint32> colors{0xFF6D5E0F, 0xFF37693D, 0xFF855318, 0xFF6F528A,
                                       0xFF8B4A62, 0xFF10B981, 0xFF3B82F6, 0xFFEF4444};
    return colors;
}

} // namespace GoalRules

namespace {
// Looked up at each use instead of being cached, so a replaced holder is picked up by the next
// action. Null means there is no app or no holder, which the write coroutines report as an
// inactive session.
GoalNotifier *goalHolder()
{
    App *app = App::instance();
    return app ? app->goalProvider() : nullptr;
}

const QString kNoSession = QStringLiteral("Sesi tidak aktif. Silakan login ulang.");
const QString kGoalGone = QStringLiteral("Target tidak ditemukan");
} // namespace

SavingsGoalsPageController::SavingsGoalsPageController(QObject *parent) : HolderPageController(parent)
{
    if (App *app = App::instance()) {
        connect(app, &App::goalProviderChanged, this, &SavingsGoalsPageController::follow);
        // Only the signal is passed on: cashBalance reads the app on each call, and neither rows
        // nor goal totals depend on the transaction totals.
        connect(app, &App::totalsChanged, this, &SavingsGoalsPageController::changed);
    }
    // Rows are built for a given day, so they have to be rebuilt when the date changes even though
    // no goal did.
    connect(DayChange::instance(), &DayChange::dayChanged, this, &SavingsGoalsPageController::recompute);
    follow();
}

QString SavingsGoalsPageController::totalSavedText() const
{
    return CurrencyFormat::full(m_totalSaved);
}

qint64 SavingsGoalsPageController::summaryPercent() const
{
    return BudgetFigures::percent(m_totalSaved, m_totalTarget);
}

QString SavingsGoalsPageController::collectedText() const
{
    return QStringLiteral("Terkumpul (%1%)").arg(summaryPercent());
}

QString SavingsGoalsPageController::totalTargetText() const
{
    return QStringLiteral("Target: ") + CurrencyFormat::full(m_totalTarget);
}

double SavingsGoalsPageController::summaryBar() const
{
    // The bar is limited although the percent text is not: 150 saved of 100 draws a full bar
    // beside "Terkumpul (150%)".
    return qBound(0.0, BudgetFigures::ratio(m_totalSaved, m_totalTarget), 1.0);
}

qint64 SavingsGoalsPageController::cashBalance() const
{
    App *app = App::instance();
    return app ? app->totalBalanceProvider() : 0;
}

QVariantMap SavingsGoalsPageController::row(const Goal &goal, const QDate &today)
{
    QVariantMap r = SavingsGoalsCardController::row(goal, today);
    // A goal without an id gets 0. Since saveGoal takes ids below 1 as a request for a new goal, 0
    // must never stand for a stored one.
    r.insert(QStringLiteral("localId"), goal.id.value_or(0));
    r.insert(QStringLiteral("savedText"),
             QStringLiteral("%1 (%2%)").arg(CurrencyFormat::full(goal.currentAmount)).arg(GoalStatus::percent(goal)));
    r.insert(QStringLiteral("canSave"), goal.currentAmount < goal.targetAmount);
    return r;
}

void SavingsGoalsPageController::follow()
{
    HolderFollow::follow(m_goals, goalHolder(), this, &SavingsGoalsPageController::recompute);
    // Called directly so that the page shows the present holder's state, or the lack of a holder,
    // without waiting for a signal from it.
    recompute();
}

void SavingsGoalsPageController::recompute()
{
    // Rows and totals are emptied before the state is known, so a loading or failed list does not
    // leave earlier goals and sums on screen.
    m_rows.clear();
    m_totalSaved = 0;
    m_totalTarget = 0;
    m_state = HolderFollow::screenState(m_goals, QStringLiteral("Gagal memuat target menabung: "), m_errorText);
    // Only this state may read m_goals, which can be null in the others. The day is taken once, so
    // all rows of one pass are judged against the same date even around midnight.
    if (m_state == QLatin1String("data")) {
        const QDate today = Clock::today();
        for (const Goal &g : m_goals->state().items) {
            m_totalSaved = SafeSum::add(m_totalSaved, g.currentAmount);
            m_totalTarget = SafeSum::add(m_totalTarget, g.targetAmount);
            m_rows.append(row(g, today));
        }
    }
    Q_EMIT changed();
}

void SavingsGoalsPageController::saveGoal(qint64 localId, const QString &name, const QString &amount,
                                          const QString &deadline, const QString &iconName, double colorValue)
{
    const std::optional<qint64> value = BudgetRules::parseAmount(amount);
    const QDateTime when = QDateTime::fromString(deadline, Qt::ISODateWithMs);
    // Checked before any coroutine starts, so bad input gives one toast and no write. The deadline
    // has to be ISO text as produced by GoalFormController::validate.
    if (!value || *value < 1 || !when.isValid()) {
        ToastController::instance()->error(QStringLiteral("Gagal menyimpan: Data target tidak valid"));
        return;
    }
    // The coroutine takes its arguments by value because it is detached and may resume after the
    // caller's strings are gone. Converting the colour back from double is exact, as 32-bit values
    // lie far below 2^53.
    Async::detach(runSave(localId, name, *value, when, iconName, qint64(colorValue)), lcUi(),
                  QStringLiteral("SavingsGoalsPage: "));
}

void SavingsGoalsPageController::deleteGoal(qint64 localId)
{
    Async::detach(runDelete(localId), lcUi(), QStringLiteral("SavingsGoalsPage: "));
}

void SavingsGoalsPageController::allocate(qint64 localId, const QString &amount)
{
    const std::optional<qint64> value = BudgetRules::parseAmount(amount);
    if (!value) {
        ToastController::instance()->error(QStringLiteral("Gagal menabung: Nominal tidak valid"));
        return;
    }
    Async::detach(runAllocate(localId, *value), lcUi(), QStringLiteral("SavingsGoalsPage: "));
}

QCoro::Task<> SavingsGoalsPageController::runSave(qint64 localId, QString name, qint64 amount, QDateTime deadline,
                                                  QString iconName, qint64 colorValue)
{
    const bool isNew = localId < 1;
    // Captures by copy, so the write does not depend on runSave's parameters. The holder is
    // fetched inside, when the write actually runs.
    auto write = [=]() -> QCoro::Task<> {
        QPointer<GoalNotifier> holder = goalHolder();
        if (!holder)
            throw UserException(kNoSession);
        // A new goal has to leave here: its id is below 1, and the lookup further down is meant
        // for stored goals.
        if (isNew) {
            co_await holder->addGoal(name, amount, deadline, iconName, colorValue);
            co_return;
        }
        // The goal as stored now: its saved amount and backend id stay as
        // they are, whatever changed while the form was open.
        std::optional<Goal> goal = HolderFollow::findById(holder, localId);
        // A goal deleted while the form was open ends in an error; it is not created again.
        if (!goal)
            throw UserException(kGoalGone);
        // The whole goal is handed to updateGoal, but just these five fields come from the form. A
        // field added to the form must be assigned here as well, or editing would silently keep
        // its old value.
        goal->name = name;
        goal->targetAmount = amount;
        goal->deadline = deadline;
        goal->iconName = iconName;
        goal->colorValue = colorValue;
        co_await holder->updateGoal(*goal);
    };
    const QString done = isNew ? QStringLiteral("Target menabung berhasil dibuat!")
                               : QStringLiteral("Target menabung berhasil diperbarui");
    QCoro::Task<> saving = saveOnce(QStringLiteral("SavingsGoalsPage"), done, std::move(write));
    co_await std::move(saving);
}

QCoro::Task<> SavingsGoalsPageController::runDelete(qint64 localId)
{
    // Unlike in runSave, the holder is taken before the write. The QPointer becomes null if that
    // holder is destroyed in between, and the write then reports an inactive session.
    QPointer<GoalNotifier> holder = goalHolder();
    auto write = [holder, localId]() -> QCoro::Task<> {
        if (!holder)
            throw UserException(kNoSession);
        // Without this check a goal that is already gone would go on to deleteGoal instead of
        // giving the "not found" message.
        if (!HolderFollow::findById(holder, localId))
            throw UserException(kGoalGone);
        co_await holder->deleteGoal(localId);
    };
    QCoro::Task<> deleting =
        runWrite(QStringLiteral("Gagal menghapus: "), QStringLiteral("Target menabung dihapus"), std::move(write));
    co_await std::move(deleting);
}

QCoro::Task<> SavingsGoalsPageController::runAllocate(qint64 localId, qint64 amount)
{
    // The page may be destroyed while the write is awaited. Between the await and the check of
    // this pointer, only locals may be used.
    QPointer self(this);
    QPointer<GoalNotifier> holder = goalHolder();
    QString name;
    std::optional<QString> failure;
    try {
        if (!holder)
            throw UserException(kNoSession);
        // The holder's entry now, not the one the sheet opened with.
        std::optional<Goal> goal = HolderFollow::findById(holder, localId);
        if (!goal)
            throw UserException(kGoalGone);
        // Copied out because the success toast needs the name after the goal has left scope. It
        // stays empty when an earlier step throws, but then the failure text is set.
        name = goal->name;
        co_await holder->allocateSavings(*goal, amount);
    } catch (const TransactionStoredError &e) {
        // The goal's raise and its expense are stored; only a list could not
        // be read again. The saving stands: an error here would invite a
        // retry that saves the amount twice.
        qCWarning(lcUi).noquote() << QStringLiteral("SavingsGoalsPage: tabungan tersimpan, tetapi langkah berikutnya "
                                                    "gagal: ") +
                                         Errors::displayText(e);
    } catch (const std::exception &e) {
        failure = Errors::displayText(e);
    }
    // The order matters: isShown is a member call and may run only once the page is known to
    // exist. After a TransactionStoredError failure is still empty, so the user sees the success
    // text.
    if (self && isShown())
        ToastController::instance()->outcome(failure, QStringLiteral("Gagal menabung: "),
                                             QStringLiteral("Berhasil menabung ") + CurrencyFormat::full(amount) +
                                                 QStringLiteral(" untuk ") + name + QStringLiteral("! \U0001F389"));
}

GoalFormController::GoalFormController(QObject *parent) : QObject(parent)
{
    // Gives the form a new goal's defaults at once, so it is usable even if no goal id is ever
    // set.
    setGoal(std::nullopt);
}

void GoalFormController::setGoalId(qint64 id)
{
    // An id for which no goal is found leaves the form in its new-goal state, because setGoal
    // reads an empty value that way.
    setGoal(HolderFollow::findById(goalHolder(), id));
}

void GoalFormController::setGoal(const std::optional<Goal> &goal)
{
    m_goal = goal;
    // 2592000 seconds are 30 days of 86400. This default keeps a time of day, whereas a picked
    // date starts at local midnight.
    m_deadline = goal ? goal->deadline : Clock::now().addSecs(2592000);
    m_iconName = goal ? goal->iconName : QStringLiteral("target");
    m_colorValue = goal ? goal->colorValue : qint64(GoalRules::goalColors().first());
    m_nameError.clear();
    m_amountError.clear();
    // Signals follow only after all fields are set, so a handler of one signal that reads another
    // property does not meet the previous goal's value.
    Q_EMIT loaded();
    Q_EMIT deadlineChanged();
    Q_EMIT iconChanged();
    Q_EMIT colorChanged();
    Q_EMIT errorsChanged();
}

QString GoalFormController::initialAmount() const
{
    return m_goal ? ThousandsSeparatorInputFormatter::group(m_goal->targetAmount) : QString();
}

void GoalFormController::setIconName(const QString &key)
{
    // Without this check, a two-way binding that writes the same key back would raise the signal
    // again.
    if (key == m_iconName)
        return;
    m_iconName = key;
    Q_EMIT iconChanged();
}

void GoalFormController::setColorValueNumber(double value)
{
    const qint64 v = qint64(value);
    // Compared after the conversion, so the test is between whole numbers and not between doubles.
    if (v == m_colorValue)
        return;
    m_colorValue = v;
    Q_EMIT colorChanged();
}

QVariantList GoalFormController::icons() const
{
    QVariantList out;
    for (const GoalStatus::GoalIcon &i : GoalStatus::goalIcons())
        out.append(QVariantMap{{QStringLiteral("key"), i.key}, {QStringLiteral("codePoint"), int(i.codePoint)}});
    return out;
}

QVariantList GoalFormController::colors() const
{
    QVariantList out;
    for (quint32 c : GoalRules::goalColors())
        out.append(QVariantMap{{QStringLiteral("value"), double(c)}, {QStringLiteral("color"), QColor::fromRgba(c)}});
    return out;
}

QVariantMap GoalFormController::pickerArgs() const
{
    const QDateTime now = Clock::now();
    const QDateTime first = now.addSecs(-86400);
    const QDateTime last = now.addSecs(315360000);
    // A deadline picked for today is midnight and thus already before now; falling back to now
    // still gives today. One 4000 days ahead is cut to the last day, 3650 days from now, so the
    // initial date stays within the picker's range.
    QDateTime initial = m_deadline.isValid() && m_deadline >= now ? m_deadline : now;
    if (initial > last)
        initial = last;
    const auto day = [](const QDateTime &t) { return DateSelection::dayText(DateText::localDay(t)); };
    return {{QStringLiteral("firstDate"), day(first)},
            {QStringLiteral("lastDate"), day(last)},
            {QStringLiteral("initialDate"), day(initial)}};
}

void GoalFormController::pickDate(const QString &day)
{
    const QDate picked = DateSelection::dayOf(day);
    // Text that is not a day leaves the earlier deadline in place.
    if (!picked.isValid())
        return;
    m_deadline = picked.startOfDay();
    Q_EMIT deadlineChanged();
}

QVariantMap GoalFormController::validate(const QString &name, const QString &amountText)
{
    m_nameError = GoalRules::nameError(name);
    m_amountError = GoalRules::amountError(amountText);
    // Both fields are checked before this signal, so both messages can show together. It is also
    // sent on success, which clears messages from an earlier attempt.
    Q_EMIT errorsChanged();
    if (!m_nameError.isEmpty() || !m_amountError.isEmpty())
        return {};
    // The amount can be dereferenced because amountError has just parsed the same text and found
    // at least 1. A goalId of 0, as a new goal has, makes saveGoal create instead of update.
    return {
        {QStringLiteral("goalId"), goalId()},
        {QStringLiteral("name"), name.trimmed()},
        {QStringLiteral("amount"), QString::number(*BudgetRules::parseAmount(amountText))},
        {QStringLiteral("deadline"), m_deadline.toString(Qt::ISODateWithMs)},
        {QStringLiteral("iconName"), m_iconName},
        {QStringLiteral("colorValue"), double(m_colorValue)},
    };
}

AllocateSavingsController::AllocateSavingsController(QObject *parent) : QObject(parent) {}

void AllocateSavingsController::setGoalId(qint64 id)
{
    // A missing goal is replaced by a default one, so the other methods read m_goal without a null
    // check.
    setGoal(HolderFollow::findById(goalHolder(), id).value_or(Goal{}));
}

void AllocateSavingsController::setGoal(const Goal &goal)
{
    m_goal = goal;
    Q_EMIT loaded();
}

void AllocateSavingsController::setCashBalanceText(const QString &digits)
{
    // A sum of amounts, not one: it may lie beyond what a field takes.
    bool ok = false;
    // A minus sign is accepted, so "-5000" arrives as a negative balance and cashNegative turns
    // true. Text that is no number or exceeds qint64 counts as 0, and validate then refuses every
    // amount.
    const qint64 cash = digits.trimmed().toLongLong(&ok);
    setCashBalance(ok ? cash : 0);
}

void AllocateSavingsController::setCashBalance(qint64 cash)
{
    m_cash = cash;
    Q_EMIT loaded();
}

QString AllocateSavingsController::title() const
{
    // Reached means nothing remains, which also holds for a target of 0 or less.
    return reached() ? QStringLiteral("Target Tercapai! \U0001F389") : QStringLiteral("Tabung untuk ") + m_goal.name;
}

QString AllocateSavingsController::reachedText() const
{
    return QStringLiteral("Goal \"") + m_goal.name +
           QStringLiteral("\" sudah tercapai!\nTidak bisa menambahkan tabungan lagi.");
}

QString AllocateSavingsController::cashText() const
{
    return CurrencyFormat::full(m_cash);
}

QString AllocateSavingsController::remainingText() const
{
    return CurrencyFormat::full(remaining());
}

QString AllocateSavingsController::validate(const QString &amountText)
{
    const QString error = GoalRules::allocationError(amountText, m_cash, remaining());
    // The signal goes out only when the message differs, including when it becomes empty. With
    // cash 50000 and 20000 remaining, 30000 sets the "Maksimal" message and returns empty text,
    // while 20000 clears it and returns "20000". An accepted amount is at least 1, so empty text
    // can only mean refusal.
    if (error != m_amountError) {
        m_amountError = error;
        Q_EMIT amountErrorChanged();
    }
    return error.isEmpty() ? QString::number(*BudgetRules::parseAmount(amountText)) : QString();
}
