#include "presentation/providers/transaction_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/day_change.h"
#include "core/errors.h"
#include "core/large_blocks.h"
#include "core/logging.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/local_db_service/row_watch.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_service.h"
#include "core/platform/haptics.h"
#include "core/utils/safe_sum.h"
#include "domain/entities/date_text.h"
#include "domain/entities/text_limits.h"
#include "presentation/providers/holder_write.h"
#include "presentation/providers/notification_provider.h"

#include <qcoro/qcorosignal.h>

namespace {

const QString kNoSessionToSave = QStringLiteral("Sesi tidak aktif. Silakan login ulang untuk menyimpan transaksi.");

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

// Cuts what the backend would refuse (a model's long note, a made-up
// category) and tells `uid` so, before anything is shown or stored.
void fitTexts(Transaction &transaction, NotificationNotifier *notifications, const QString &uid)
{
    const std::optional<QString> cut = TextLimits::fit(transaction);
    if (!cut)
        return;
    qCWarning(lcApp).noquote() << "TransactionNotifier: " + *cut;
    if (notifications)
        notifications->addFor(uid, QStringLiteral("Teks Dipotong"), *cut, NotificationType::warning);
}

} // namespace

TransactionNotifier::TransactionNotifier(LocalDbService *db, SyncService *sync, RealtimeSyncService *realtime,
                                         NotificationNotifier *notifications, std::optional<QString> userId,
                                         QObject *parent)
    : QObject(parent),
      m_repository(*db),
      m_budgets(*db),
      m_sync(sync),
      m_realtime(realtime),
      m_notifications(notifications),
      m_userId(std::move(userId)),
      m_follower(db->watchRows(QStringLiteral("transactions")))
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
        Async::detach(m_realtime->unsubscribe(), lcRealtime(), QStringLiteral("TransactionNotifier: unsubscribe:"));
    }
}

void TransactionNotifier::setState(ListState<Transaction> state)
{
    m_state = std::move(state);
    if (!m_state.isLoading())
        dropFirstLook();
    if (!m_state.isData())
        m_follower.forget();
    m_places.rebuild(m_state.items);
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
    dropFirstLook();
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

namespace {
// How many rows a reloaded list has room for in front of its first.
constexpr int frontRoom = 32;
} // namespace

void TransactionNotifier::setReloaded(QList<Transaction> list)
{
    // A list read from SQLite has no room before its first row; make room
    // for a few rows now, while the list is still ours alone, so the next
    // optimistic adds put their rows in front without moving the others.
    // (A plain prepend would double the list's size in memory.)
    if (!list.isEmpty()) {
        QList<Transaction> roomy;
        roomy.reserve(list.size() + frontRoom);
        roomy.resize(frontRoom);
        roomy.append(std::move(list));
        // Removing leading rows leaves their room in front.
        roomy.remove(0, frontRoom);
        list = std::move(roomy);
    }
    setState(ListState<Transaction>::data(std::move(list)));
    // The list it replaced is free space in the allocator now.
    LargeBlocks::giveBackAtRest();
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
        if (m_state.isData())
            m_figures = TransactionFigures::compute(m_state.items, now);
        else
            m_figures = m_firstLook.value_or(TransactionFigures{});
        m_monthlyModel.setItems(m_figures.monthly);
        m_last7Model.setItems(m_figures.last7DaysExpenses);
    }
    return m_figures;
}

const QList<Transaction> &TransactionNotifier::newestRows() const
{
    return m_state.isData() ? m_state.items : m_firstLookRows;
}

void TransactionNotifier::dropFirstLook()
{
    m_firstLook.reset();
    m_firstLookRows.clear();
}

QCoro::Task<> TransactionNotifier::readFirstLook(QString userId)
{
    QPointer self(this);
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    // The figures need this month and the last seven days.
    const QDate since = qMin(QDate(today.year(), today.month(), 1), today.addDays(-6));
    try {
        TransactionOverview overview = co_await m_repository.getOverview(userId, since, firstLookRows);
        // A write, or the whole list, may have come first.
        if (!self || !m_state.isLoading())
            co_return;
        TransactionFigures figures = TransactionFigures::compute(overview.newest, now);
        figures.totalIncome = overview.totalIncome;
        figures.totalExpense = overview.totalExpense;
        figures.totalBalance = SafeSum::sub(overview.totalIncome, overview.totalExpense);
        m_firstLook = std::move(figures);
        m_firstLookRows = std::move(overview.newest);
    } catch (const std::exception &e) {
        // The whole list follows, and reports its own failure.
        if (self)
            qCInfo(lcApp).noquote() << "TransactionNotifier: first look failed: " + Errors::displayText(e);
        co_return;
    }
    m_figuresDirty = true;
    Q_EMIT stateChanged();
    Q_EMIT figuresChanged();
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
    // The first load shows the totals and the newest rows first: on a long
    // history they come long before the whole list.
    if (m_state.isLoading() && !m_firstLookRead) {
        m_firstLookRead = true;
        co_await readFirstLook(uid);
        if (!self || m_isSaving)
            co_return;
    }
    try {
        co_await followChanges({}, false);
        if (!self)
            co_return;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        setState(ListState<Transaction>::failed(Errors::displayText(e)));
        co_return;
    }
    Async::detach(syncPending());
}

QCoro::Task<> TransactionNotifier::followChanges(QList<qint64> also, bool bySave)
{
    if (!m_userId)
        co_return;
    const QString uid = *m_userId;
    const TransactionRepository repository = m_repository;
    RowReconcile::FollowTarget<Transaction> target{
        .holder = this,
        .listed = m_state.isData(),
        .deferred = [this] { return m_isSaving; },
        .readAll = [repository, uid] { return repository.getAllTransactions(uid); },
        .readIds = [repository, uid](QList<qint64> ids) { return repository.getTransactionsById(uid, ids); },
        .showWhole = [this](QList<Transaction> list) { setReloaded(std::move(list)); },
        .applyRow = [this](const RecordRows::StoredRow<Transaction> &row) { return applyRow(row.id, row.record); },
        .changed = [this] { Q_EMIT stateChanged(); },
    };
    QCoro::Task<> looking = m_follower.follow(std::move(target), std::move(also), bySave);
    co_await std::move(looking);
}

int TransactionNotifier::optimisticRow() const
{
    // The add puts its row first; nothing moves it while the add runs.
    const QList<Transaction> &list = m_state.items;
    for (int i = 0; i < list.size() && i < 4; ++i) {
        if (!list.at(i).id)
            return i;
    }
    return -1;
}

bool TransactionNotifier::applyRow(qint64 id, const std::optional<Transaction> &now, int at)
{
    const RowReconcile::Step<Transaction> step = RowReconcile::apply(m_state.items, m_model, m_places, id, now, at);
    if (step.changed)
        followFigures(step);
    return step.changed;
}

void TransactionNotifier::followFigures(const RowReconcile::Step<Transaction> &step)
{
    // Figures that are current take the change row by row; otherwise they
    // are recomputed once, as after any other change.
    if (m_figuresDirty || Clock::now().date() != m_figuresDay) {
        scheduleFigures();
        return;
    }
    if (step.before && !m_figures.removeFromTotals(*step.before)) {
        scheduleFigures();
        return;
    }
    if (step.after)
        m_figures.addToTotals(*step.after);
    // The row as each derived list holds it: the one it held before (an
    // optimistic row has no id yet), else the new one.
    const std::optional<qint64> key = step.before ? step.before->id : step.after->id;
    const auto follow = [&](QList<Transaction> &list, TransactionListModel &model, bool belongs) {
        const std::optional<Transaction> now = belongs ? step.after : std::nullopt;
        RowReconcile::applyToShort<Transaction, TransactionRows, RowReconcile::NewestFirst>(list, model, key, now);
    };
    const TransactionFigures::Placement after =
        step.after ? TransactionFigures::placementOf(*step.after, m_figuresDay) : TransactionFigures::Placement{};
    follow(m_figures.monthly, m_monthlyModel, after.monthly);
    follow(m_figures.last7DaysExpenses, m_last7Model, after.last7Days);
    Q_EMIT figuresChanged();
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
        // The rows the push linked or marked synchronised.
        co_await followChanges({}, false);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcSync).noquote() << "TransactionNotifier: _syncPending gagal, retry dalam 3s: " +
                                           Errors::displayText(e);
        m_retryTimer.start();
    }
}

QCoro::Task<> TransactionNotifier::reloadAfterFailure(QString firstError, QList<qint64> ids)
{
    QPointer self(this);
    try {
        co_await followChanges(std::move(ids), true);
    } catch (...) {
        if (!self)
            co_return;
        setState(ListState<Transaction>::failed(firstError));
    }
}

QCoro::Task<> TransactionNotifier::endFailedWrite(QString line, std::exception_ptr failure, QList<qint64> ids)
{
    QPointer self(this);
    // The rows the write touched are read again, so the list shows what
    // SQLite holds of them.
    const HolderWrite::Call reload = [this, failure, ids] { return reloadAfterFailure(errorTextOf(failure), ids); };
    co_await HolderWrite::recover(self, line, failure, reload);
    if (self)
        setSaving(false);
}

QCoro::Task<std::optional<BudgetCrossing>> TransactionNotifier::checkBudget(const Transaction &transaction)
{
    const QString uid = *m_userId;
    const QString category = transaction.category;
    const qint64 amount = transaction.amount;
    const TransactionRepository transactions = m_repository;
    const BudgetRepository budgets = m_budgets;
    try {
        const std::optional<Budget> budget = co_await budgets.getBudgetByCategory(uid, category);
        if (!budget)
            co_return std::nullopt;
        const qint64 spent = co_await transactions.monthExpenseSum(uid, category, Clock::now().date());
        std::optional<BudgetCrossing> crossing = BudgetCheck::evaluate(spent, amount, *budget, category);
        co_return crossing;
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "TransactionNotifier: Gagal cek budget overspending: " + Errors::displayText(e);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<OverspendingResult>> TransactionNotifier::addTransaction(Transaction transaction)
{
    if (!m_userId)
        throw UserException(kNoSessionToSave);
    if (m_isSaving)
        throw UserException(lockMessage);
    QPointer self(this);
    const QString uid = *m_userId;
    setSaving(true);
    transaction.userId = uid;
    fitTexts(transaction, m_notifications, uid);
    publishPrepended(transaction);
    transaction.isSynced = false;

    std::optional<BudgetCrossing> crossing;
    if (transaction.isExpense) {
        crossing = co_await checkBudget(transaction);
        // The session ended before the row was written: nothing is stored,
        // and the screen must not report a save.
        if (!self)
            throw UserException(kNoSessionToSave);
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
        // The optimistic row is the stored row now, where the list's order
        // puts it.
        if (applyRow(*transaction.id, transaction, optimisticRow()))
            Q_EMIT stateChanged();
        // The push reads the pending rows first; the list then follows
        // what else was written while the add ran.
        Async::detach(syncPending());
        co_await followChanges({}, true);
        if (!self)
            co_return std::nullopt;
        setSaving(false);
        if (crossing)
            co_return crossing->result;
        co_return std::nullopt;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (self) {
        // A row that was not stored leaves the list.
        QList<qint64> touched;
        if (stored && transaction.id)
            touched.append(*transaction.id);
        else if (const int at = optimisticRow(); at >= 0 && applyRow(0, std::nullopt, at))
            Q_EMIT stateChanged();
        co_await endFailedWrite(QStringLiteral("TransactionNotifier: addTransaction gagal: "), failure, touched);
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
    fitTexts(transaction, m_notifications, uid);
    QList<qint64> touched;
    if (transaction.id) {
        touched.append(*transaction.id);
        // Only a row the list shows is replaced.
        if (m_places.locate(m_state.items, *transaction.id) >= 0 && applyRow(*transaction.id, transaction))
            Q_EMIT stateChanged();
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
        // The row as stored and pushed, and what else changed meanwhile.
        co_await followChanges(touched, true);
        if (!self)
            co_return;
        setSaving(false);
        co_return;
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // The list must not show a change that was not stored.
    if (self)
        co_await endFailedWrite(QStringLiteral("TransactionNotifier: updateTransaction gagal: "), failure, touched);
    std::rethrow_exception(failure);
}

QCoro::Task<bool> TransactionNotifier::waitForSave()
{
    QPointer self(this);
    while (m_isSaving) {
        qCInfo(lcApp).noquote()
            << "TransactionNotifier: deleteTransaction menunggu — operasi sebelumnya masih berjalan";
        // Woken by the end of the save or by the end of the holder: a
        // signal of a destroyed sender never comes, and the delete would
        // wait for ever.
        QTimer wake;
        wake.setSingleShot(true);
        connect(this, &TransactionNotifier::savingChanged, &wake, [&wake] { wake.start(0); });
        connect(this, &QObject::destroyed, &wake, [&wake] { wake.start(0); });
        co_await qCoro(&wake, &QTimer::timeout);
        if (!self)
            co_return false;
    }
    co_return true;
}

QCoro::Task<> TransactionNotifier::resetAllTransactions()
{
    if (!m_userId)
        co_return;
    QPointer self(this);
    const bool ready = co_await waitForSave();
    if (!ready || !self)
        co_return;
    setSaving(true);
    const QString uid = *m_userId;
    try {
        co_await m_repository.deleteAllTransactions(uid);
    } catch (const std::exception &e) {
        qCWarning(lcApp).noquote() << "TransactionNotifier: resetAllTransactions gagal: " + Errors::displayText(e);
        if (self)
            setSaving(false);
        throw;
    }
    if (!self)
        co_return;
    setState(ListState<Transaction>::data({}));
    setSaving(false);
    // The marked rows go to the server under the sync lock; each stays
    // marked until its record is confirmed gone.
    Async::detach(syncPending());
}

QCoro::Task<> TransactionNotifier::deleteTransaction(qint64 id)
{
    if (!m_userId)
        co_return;
    QPointer self(this);
    // A delete asked during a save runs once the save has ended, rather
    // than being dropped while the screen reports it done.
    const bool ready = co_await waitForSave();
    if (!ready || !self)
        co_return;
    setSaving(true);
    if (applyRow(id, std::nullopt))
        Q_EMIT stateChanged();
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
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (self) {
        const QList<qint64> touched{id};
        co_await endFailedWrite(QStringLiteral("TransactionNotifier: deleteTransaction gagal: "), failure, touched);
    }
    std::rethrow_exception(failure);
}
