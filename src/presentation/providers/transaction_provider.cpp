#include "presentation/providers/transaction_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/day_change.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/currency_formatter.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_service.h"
#include "domain/entities/date_text.h"
#include "presentation/providers/haptics.h"
#include "presentation/providers/notification_provider.h"

#include <qcoro/qcorosignal.h>

#include <cmath>
#include <limits>

namespace SafeSum {
qint64 add(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}
qint64 sub(qint64 a, qint64 b)
{
    qint64 r;
    if (__builtin_sub_overflow(a, b, &r))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return r;
}
} // namespace SafeSum

namespace {

// The calendar day of a stored date in the local zone. Rows written here
// are local already (no conversion, which is also the fast path over a
// long list); rows merged from the backend are UTC and are converted.
QDate localDate(const QDateTime &dt)
{
    if (!dt.isValid())
        return {};
    if (dt.timeSpec() == Qt::LocalTime)
        return dt.date();
    return dt.toLocalTime().date();
}

QString errorTextOf(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return Errors::displayText(ex);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// A push retried once after a failure; any failure of it is only logged.
QCoro::Task<> retryPush(QPointer<SyncService> sync, QString userId)
{
    if (!sync)
        co_return;
    try {
        co_await sync->syncPendingTransactions(userId);
    } catch (const std::exception &e) {
        qCDebug(lcSync).noquote() << "TransactionNotifier: retry push gagal: " + Errors::displayText(e);
    }
}

} // namespace

TransactionFigures TransactionFigures::compute(const QList<Transaction> &list, const QDateTime &now)
{
    TransactionFigures f;
    const QDate today = now.date();
    for (const Transaction &t : list) {
        const Placement p = placementOf(t, today);
        if (p.monthly)
            f.monthly.append(t);
        if (p.last7Days)
            f.last7DaysExpenses.append(t);
        f.addToTotals(t);
    }
    return f;
}

TransactionFigures::Placement TransactionFigures::placementOf(const Transaction &t, const QDate &today)
{
    const QDate d = localDate(t.date);
    if (!d.isValid())
        return {};
    return {d.year() == today.year() && d.month() == today.month(), t.isExpense && d >= today.addDays(-6)};
}

void TransactionFigures::addToTotals(const Transaction &t)
{
    if (t.isExpense)
        totalExpense = SafeSum::add(totalExpense, t.amount);
    else
        totalIncome = SafeSum::add(totalIncome, t.amount);
    totalBalance = SafeSum::sub(totalIncome, totalExpense);
}

TransactionNotifier::TransactionNotifier(LocalDbService *db, SyncService *sync, RealtimeSyncService *realtime,
                                         NotificationNotifier *notifications, std::optional<QString> userId,
                                         QObject *parent)
    : QObject(parent), m_db(db), m_repository(*db), m_budgets(*db), m_sync(sync), m_realtime(realtime),
      m_notifications(notifications), m_userId(std::move(userId))
{
    m_figuresTimer.setSingleShot(true);
    m_figuresTimer.setInterval(0);
    connect(&m_figuresTimer, &QTimer::timeout, this, [this] {
        figures();
        Q_EMIT figuresChanged();
    });
    connect(DayChange::instance(), &DayChange::dayChanged, this, &TransactionNotifier::refreshForNewDay);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(retryDelayMs);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] {
        if (m_userId)
            Async::detach(retryPush(m_sync, *m_userId));
    });
    Async::detach(loadTransactions(), lcApp(), QStringLiteral("TransactionNotifier: load:"));

    if (m_userId && m_realtime) {
        QPointer self(this);
        m_realtime->onTransactionsChanged = [self] {
            if (!self)
                return;
            qCInfo(lcRealtime).noquote() << "TransactionNotifier: Reload dipicu oleh event realtime dari cloud";
            Async::detach(self->loadTransactions());
        };
        // The service orders it after the previous holder's unsubscribe.
        Async::detach(m_realtime->subscribe(*m_userId), lcRealtime(),
                      QStringLiteral("TransactionNotifier: subscribe:"));
    }
}

TransactionNotifier::~TransactionNotifier()
{
    dispose();
}

void TransactionNotifier::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_retryTimer.stop();
    disconnect(DayChange::instance(), nullptr, this, nullptr);
    if (m_realtime) {
        m_realtime->onTransactionsChanged = nullptr;
        Async::detach(m_realtime->unsubscribe(), lcRealtime(),
                      QStringLiteral("TransactionNotifier: unsubscribe:"));
    }
}

void TransactionNotifier::setState(ListState<Transaction> state)
{
    m_state = std::move(state);
    m_model.setItems(m_state.items);
    Q_EMIT stateChanged();
    scheduleFigures();
}

void TransactionNotifier::publishPrepended(const Transaction &transaction)
{
    // The new state is the old list with one row in front. The rows are
    // moved, not copied, and the model is told of one inserted row, so
    // this costs the same over ten rows or a hundred thousand.
    QList<Transaction> list = m_state.isData() ? std::move(m_state.items) : QList<Transaction>{};
    m_state = ListState<Transaction>::loading();
    m_model.prependTo(list, transaction);
    m_state = ListState<Transaction>::data(std::move(list));
    Q_EMIT stateChanged();

    // Figures that are current take the row the same way; otherwise they
    // are recomputed once, as after any other change.
    if (m_figuresDirty || Clock::now().date() != m_figuresDay) {
        scheduleFigures();
        return;
    }
    const TransactionFigures::Placement p = TransactionFigures::placementOf(transaction, m_figuresDay);
    if (p.monthly)
        m_monthlyModel.prependTo(m_figures.monthly, transaction);
    if (p.last7Days)
        m_last7Model.prependTo(m_figures.last7DaysExpenses, transaction);
    m_figures.addToTotals(transaction);
    Q_EMIT figuresChanged();
}

void TransactionNotifier::setReloaded(QList<Transaction> list)
{
    // A list read from SQLite has no room before its first row; make some
    // now, while the list is still ours alone, so the next optimistic add
    // puts its row in front without moving the others.
    if (!list.isEmpty()) {
        list.prepend(Transaction{});
        list.removeFirst();
    }
    setState(ListState<Transaction>::data(std::move(list)));
}

void TransactionNotifier::setSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    m_isSaving = saving;
    Q_EMIT savingChanged();
}

const TransactionFigures &TransactionNotifier::figures()
{
    if (m_figuresDirty) {
        m_figuresDirty = false;
        const QDateTime now = Clock::now();
        m_figuresDay = now.date();
        m_figures = TransactionFigures::compute(m_state.isData() ? m_state.items : QList<Transaction>{}, now);
        m_monthlyModel.setItems(m_figures.monthly);
        m_last7Model.setItems(m_figures.last7DaysExpenses);
    }
    return m_figures;
}

ListModelBase *TransactionNotifier::monthlyModel()
{
    figures();
    return &m_monthlyModel;
}

ListModelBase *TransactionNotifier::last7DaysModel()
{
    figures();
    return &m_last7Model;
}

void TransactionNotifier::scheduleFigures()
{
    // Derived figures are computed once per turn of the event loop, after
    // the list itself has reached the screen.
    m_figuresDirty = true;
    if (!m_figuresTimer.isActive())
        m_figuresTimer.start();
}

void TransactionNotifier::refreshForNewDay()
{
    scheduleFigures();
}

QCoro::Task<> TransactionNotifier::loadTransactions()
{
    QPointer self(this);
    if (!m_userId) {
        setState(ListState<Transaction>::data({}));
        co_return;
    }
    if (m_isSaving) {
        qCInfo(lcApp).noquote() << "TransactionNotifier: loadTransactions ditunda — sedang menyimpan";
        co_return;
    }
    if (!m_state.isData())
        setState(ListState<Transaction>::loading());
    const QString uid = *m_userId;
    try {
        QList<Transaction> list = co_await m_repository.getAllTransactions(uid);
        if (!self)
            co_return;
        // A write that began meanwhile reloads itself when it ends; this
        // older read must not cover its optimistic list.
        if (m_isSaving)
            co_return;
        setReloaded(std::move(list));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        setState(ListState<Transaction>::failed(Errors::displayText(e)));
        co_return;
    }
    Async::detach(syncPending());
}

QCoro::Task<> TransactionNotifier::syncPending()
{
    if (!m_userId || !m_sync)
        co_return;
    QPointer self(this);
    const QString uid = *m_userId;
    SyncService *sync = m_sync.data();
    try {
        co_await sync->syncPendingTransactions(uid);
        if (!self || m_isSaving)
            co_return;
        QList<Transaction> list = co_await m_repository.getAllTransactions(uid);
        if (!self || m_isSaving)
            co_return;
        setReloaded(std::move(list));
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcSync).noquote() << "TransactionNotifier: _syncPending gagal, retry dalam 3s: " + Errors::displayText(e);
        m_retryTimer.start();
    }
}

QCoro::Task<> TransactionNotifier::reloadAfterFailure(QString firstError)
{
    QPointer self(this);
    const QString uid = m_userId.value_or(QString());
    try {
        QList<Transaction> list = co_await m_repository.getAllTransactions(uid);
        if (!self)
            co_return;
        setReloaded(std::move(list));
    } catch (...) {
        if (!self)
            co_return;
        setState(ListState<Transaction>::failed(firstError));
    }
}

std::optional<BudgetCrossing> TransactionNotifier::evaluateBudget(qint64 spentBefore, qint64 amount,
                                                                  const Budget &budget, const QString &category)
{
    const qint64 limit = budget.amount;
    if (limit < 1)
        return std::nullopt;
    const qint64 after = SafeSum::add(spentBefore, amount);
    const QString spentText = CurrencyFormat::full(after);
    const QString limitText = CurrencyFormat::full(limit);
    if (after >= limit && spentBefore < limit) {
        return BudgetCrossing{
            OverspendingResult{after, limit, 1.0}, QStringLiteral("Anggaran Melampaui Batas (100%!)"),
            QStringLiteral("Pengeluaran %1 bulan ini (%2) telah melebihi batas anggaran (%3)!")
                .arg(category, spentText, limitText)};
    }
    const double w = budget.warningThreshold;
    if (!std::isfinite(w) || std::abs(w) > 1e9)
        return std::nullopt;
    // The threshold in millionths, so the comparisons and the percentage are
    // exact integer arithmetic (100 x 0.29 is 28.999... in doubles).
    const qint64 w6 = std::llround(w * 1e6);
    const __int128 line = __int128(w6) * limit;
    if (__int128(after) * 1000000 >= line && __int128(spentBefore) * 1000000 < line) {
        const QString percent = QString::number(w6 / 10000);
        return BudgetCrossing{
            OverspendingResult{after, limit, w}, QStringLiteral("Anggaran Hampir Habis (%1%!)").arg(percent),
            QStringLiteral("Pengeluaran %1 bulan ini (%2) telah mencapai %3% dari batas anggaran (%4).")
                .arg(category, spentText, percent, limitText)};
    }
    return std::nullopt;
}

QCoro::Task<qint64> TransactionNotifier::monthExpenseSum(LocalDbService *db, QString userId, QString category,
                                                         QDateTime now)
{
    const QDate monthStart(now.date().year(), now.date().month(), 1);
    const QDate nextMonth = monthStart.addMonths(1);
    // Every stored form begins with "yyyy-MM-dd", so a text window a
    // couple of days wider than the month narrows the rows; the exact test
    // is made on the parsed instant in the local calendar.
    const QString from = monthStart.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = nextMonth.addDays(2).toString(QStringLiteral("yyyy-MM-dd"));
    auto job = [userId, category, from, to, monthStart, nextMonth](DbConnection &c) {
        qint64 sum = 0;
        c.forEach(QStringLiteral("SELECT date, amount FROM transactions WHERE user_id = ? AND category = ? "
                                 "AND is_expense = 1 AND is_deleted = 0 AND date >= ? AND date < ?"),
                  {userId, category, from, to}, [&](const DbRowView &row) {
                      const QDate d = localDate(DateText::tryParse(row.text(0)));
                      if (d.isValid() && d >= monthStart && d < nextMonth)
                          sum = SafeSum::add(sum, row.integer(1));
                  });
        return sum;
    };
    co_return co_await db->run(std::move(job));
}

QCoro::Task<std::optional<BudgetCrossing>> TransactionNotifier::checkBudget(const Transaction &transaction)
{
    const QString uid = *m_userId;
    const QString category = transaction.category;
    const qint64 amount = transaction.amount;
    LocalDbService *db = m_db;
    const BudgetRepository budgets = m_budgets;
    try {
        const std::optional<Budget> budget = co_await budgets.getBudgetByCategory(uid, category);
        if (!budget)
            co_return std::nullopt;
        const qint64 spent = co_await monthExpenseSum(db, uid, category, Clock::now());
        std::optional<BudgetCrossing> crossing = evaluateBudget(spent, amount, *budget, category);
        co_return crossing;
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "TransactionNotifier: Gagal cek budget overspending: " + Errors::displayText(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<OverspendingResult>> TransactionNotifier::addTransaction(Transaction transaction)
{
    if (!m_userId)
        throw UserException(QStringLiteral("Sesi tidak aktif. Silakan login ulang untuk menyimpan transaksi."));
    if (m_isSaving)
        throw UserException(lockMessage);
    QPointer self(this);
    const QString uid = *m_userId;
    setSaving(true);
    transaction.userId = uid;
    publishPrepended(transaction);
    transaction.isSynced = false;

    std::optional<BudgetCrossing> crossing;
    if (transaction.isExpense) {
        crossing = co_await checkBudget(transaction);
        if (!self)
            co_return std::nullopt;
    }

    std::exception_ptr failure;
    bool stored = false;
    try {
        co_await m_repository.saveTransaction(transaction);
        if (!self)
            co_return std::nullopt;
        stored = true;
        // Warn only about an expense that is really stored, and file the
        // warning under this holder's user: whoever is signed in by now may
        // be someone else.
        if (crossing) {
            if (m_notifications)
                m_notifications->addFor(uid, crossing->title, crossing->body, NotificationType::warning);
            Haptics::impact(Haptics::Impact::heavy);
        }
        Async::detach(syncPending());
        QList<Transaction> list = co_await m_repository.getAllTransactions(uid);
        if (!self)
            co_return std::nullopt;
        setReloaded(std::move(list));
        setSaving(false);
        if (crossing)
            co_return crossing->result;
        co_return std::nullopt;
    } catch (const std::exception &e) {
        failure = std::current_exception();
        if (self)
            qCWarning(lcApp).noquote() << "TransactionNotifier: addTransaction gagal: " + Errors::displayText(e);
    }
    if (self) {
        co_await reloadAfterFailure(errorTextOf(failure));
        if (self)
            setSaving(false);
    }
    // The caller must be able to tell a stored row from none: an allocation
    // undoes its goal's raise only when no expense was stored.
    if (stored)
        throw TransactionStoredError(errorTextOf(failure));
    std::rethrow_exception(failure);
}

QCoro::Task<> TransactionNotifier::updateTransaction(Transaction transaction)
{
    if (!m_userId)
        throw UserException(QStringLiteral("Sesi tidak aktif. Silakan login ulang."));
    if (m_isSaving)
        throw UserException(lockMessage);
    QPointer self(this);
    const QString uid = *m_userId;
    setSaving(true);
    {
        QList<Transaction> optimistic = m_state.valueOrEmpty();
        for (Transaction &t : optimistic) {
            if (t.id == transaction.id)
                t = transaction;
        }
        setState(ListState<Transaction>::data(std::move(optimistic)));
    }
    transaction.isSynced = false;
    std::exception_ptr failure;
    try {
        co_await m_repository.updateTransaction(transaction);
        if (!self)
            co_return;
        co_await syncPending();
        if (!self)
            co_return;
        QList<Transaction> list = co_await m_repository.getAllTransactions(uid);
        if (!self)
            co_return;
        setReloaded(std::move(list));
        setSaving(false);
        co_return;
    } catch (const std::exception &e) {
        failure = std::current_exception();
        if (self)
            qCWarning(lcApp).noquote() << "TransactionNotifier: updateTransaction gagal: " + Errors::displayText(e);
    }
    // The list must not show a change that was not stored.
    if (self) {
        co_await reloadAfterFailure(errorTextOf(failure));
        if (self)
            setSaving(false);
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> TransactionNotifier::deleteTransaction(qint64 id)
{
    if (!m_userId)
        co_return;
    QPointer self(this);
    // A delete asked during a save runs once the save has ended, rather
    // than being dropped while the screen reports it done.
    while (m_isSaving) {
        qCInfo(lcApp).noquote() << "TransactionNotifier: deleteTransaction menunggu — operasi sebelumnya masih berjalan";
        // Woken by the end of the save or by the end of the holder: a
        // signal of a destroyed sender never comes, and the delete would
        // wait for ever.
        QTimer wake;
        wake.setSingleShot(true);
        connect(this, &TransactionNotifier::savingChanged, &wake, [&wake] { wake.start(0); });
        connect(this, &QObject::destroyed, &wake, [&wake] { wake.start(0); });
        co_await qCoro(&wake, &QTimer::timeout);
        if (!self)
            co_return;
    }
    setSaving(true);
    {
        QList<Transaction> optimistic = m_state.valueOrEmpty();
        optimistic.removeIf([id](const Transaction &t) { return t.id == id; });
        setState(ListState<Transaction>::data(std::move(optimistic)));
    }
    std::exception_ptr failure;
    try {
        co_await m_repository.deleteTransaction(id);
        if (!self)
            co_return;
        if (m_sync)
            Async::detach(m_sync->deleteTransactionFromCloud(id), lcSync(),
                          QStringLiteral("TransactionNotifier: remote delete:"));
        setSaving(false);
        co_return;
    } catch (const std::exception &e) {
        failure = std::current_exception();
        if (self)
            qCWarning(lcApp).noquote() << "TransactionNotifier: deleteTransaction gagal: " + Errors::displayText(e);
    }
    if (self) {
        co_await reloadAfterFailure(errorTextOf(failure));
        if (self)
            setSaving(false);
    }
    std::rethrow_exception(failure);
}
