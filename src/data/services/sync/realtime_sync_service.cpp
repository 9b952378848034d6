/*
 * Turns the backend's record events into database writes and debounced list reloads. receiveEvent
 * filters and queues events; a single drain takes them off one by one, handleEvent builds and
 * applies the row, and an event that changed something starts the debounce that ends in the
 * holders' callbacks. Subscribing and unsubscribing take turns on a shared lock, and a stream that
 * returns after a drop triggers a catch-up by pulls. Coroutines that go on using the service after
 * a wait first check a QPointer to it, because it may have been destroyed meanwhile.
 */
#include "data/services/sync/realtime_sync_service.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/entity_sync_config.h"
#include "data/services/sync/realtime_rows.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "data/services/sync/sync_values.h"

#include <qcoro/qcorosignal.h>

namespace {
// Services made while this is set leave it alone; once its owner is destroyed it stays null until
// another service is constructed.
RealtimeSyncService *s_instance = nullptr;

using Kind = RealtimeSyncService::Kind;

// The descriptions of the kinds; stateless, so one of each serves every service.
const TransactionSyncConfig transactionConfig;
const BudgetSyncConfig budgetConfig;
const GoalSyncConfig goalConfig;

// Everything the service knows of a kind. The table's order is the order of
// subscribing, reloading and catching up.
struct KindEntry
{
    Kind kind;
    // The table and the collection.
    const EntitySyncConfigBase &config;
    // The row an event record of the kind becomes.
    SqlRow (*row)(const QJsonObject &record, const QString &userId);
    // The holder's reload.
    std::function<void()> RealtimeSyncService::*callback;
    // The pull that brings the events missed while disconnected.
    QCoro::Task<> (SyncService::*pull)(QString userId);
};

const KindEntry kinds[] = {
    {Kind::Transactions, transactionConfig, &RealtimeRows::transactionRow, &RealtimeSyncService::onTransactionsChanged,
     &SyncService::pullTransactions},
    {Kind::Budgets, budgetConfig, &RealtimeRows::budgetRow, &RealtimeSyncService::onBudgetsChanged,
     &SyncService::pullBudgets},
    {Kind::Goals, goalConfig, &RealtimeRows::goalRow, &RealtimeSyncService::onGoalsChanged, &SyncService::pullGoals},
};

const KindEntry &entryOf(Kind kind)
{
    for (const KindEntry &entry : kinds) {
        if (entry.kind == kind)
            return entry;
    }
    // Reaching this is undefined behaviour, so a new Kind needs its row in the table above before
    // it is used.
    Q_UNREACHABLE();
}
} // namespace

RealtimeSyncService::RealtimeSyncService(LocalDbService *db, SyncBackend *backend, SyncService *sync, QObject *parent)
    : QObject(parent),
      m_db(db),
      m_backend(backend),
      m_sync(sync)
{
    if (!s_instance)
        s_instance = this;
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &RealtimeSyncService::fireReloads);
    if (backend) {
        // The count and streamBack come before the subscription check, so a return of the stream
        // is reported even with nothing subscribed. Only the catch-up needs open subscriptions.
        connect(backend, &SyncBackend::realtimeReconnected, this, [this] {
            ++m_reconnections;
            Q_EMIT streamBack();
            if (!m_subscribed)
                return;
            // With a handler set, catchUp does not run here, and neither does its caughtUp signal.
            if (m_catchUpHandler)
                m_catchUpHandler();
            else
                Async::detach(catchUp(), lcRealtime(), QString::fromUtf8("RealtimeSync: catch-up failed:"));
        });
    }
}

RealtimeSyncService::~RealtimeSyncService()
{
    if (s_instance == this)
        s_instance = nullptr;
    // The subscribes and unsubscribes still waiting for their turn end now:
    // their turn would come from the event loop, which may not turn again
    // (at exit), and each would stay suspended with what it holds.
    m_order->abandon();
}

RealtimeSyncService *RealtimeSyncService::instance()
{
    return s_instance;
}

QString RealtimeSyncService::tableOf(Kind kind)
{
    return entryOf(kind).config.tableName();
}

QString RealtimeSyncService::collectionOf(Kind kind)
{
    return entryOf(kind).config.collectionName();
}

bool RealtimeSyncService::isLive() const
{
    return m_subscribed && m_backend && m_backend->realtimeConnected();
}

bool RealtimeSyncService::heardSince(std::chrono::steady_clock::time_point since) const
{
    if (!isLive())
        return false;
    // A stream with no heard time counts as silent; a time exactly equal to `since` counts as
    // heard.
    const auto heard = m_backend->realtimeHeardAt();
    return heard && *heard >= since;
}

QCoro::Task<> RealtimeSyncService::waitForStream(std::chrono::milliseconds limit)
{
    if (!m_subscribed || !m_backend || m_backend->realtimeConnected())
        co_return;
    // Resumes on the signal or when the limit runs out, without telling which; a caller that needs
    // to know asks isLive afterwards.
    co_await qCoro(this, &RealtimeSyncService::streamBack, limit);
}

QCoro::Task<> RealtimeSyncService::subscribe(QString userId)
{
    QPointer self(this);
    const std::shared_ptr<SyncLock> order = m_order;
    auto turn = co_await order->acquire();
    // Both tests are needed: a QPointer is cleared only in the QObject destructor, so a wait ended
    // by abandon() inside this class's destructor can still see a non-null self.
    if (!self || order->abandoned())
        co_return;
    co_await subscribeNow(std::move(userId));
}

QCoro::Task<> RealtimeSyncService::unsubscribe()
{
    QPointer self(this);
    const std::shared_ptr<SyncLock> order = m_order;
    auto turn = co_await order->acquire();
    if (!self || order->abandoned())
        co_return;
    co_await unsubscribeNow();
}

// Expects the caller to hold the turn on m_order.
QCoro::Task<> RealtimeSyncService::subscribeNow(QString userId)
{
    if (m_subscribed && m_userId == userId)
        co_return;
    QPointer self(this);
    // Calls the inner function, as unsubscribe() would wait for the turn this call is already
    // holding.
    co_await unsubscribeNow();
    if (!self || !m_backend || !m_backend->isLoginValid())
        co_return;
    try {
        for (const KindEntry &entry : kinds) {
            const Kind kind = entry.kind;
            // The handler may outlive the service, hence the QPointer. It carries its own copy of
            // the user id because m_userId is set only after the loop, while events can arrive as
            // soon as the first collection is open.
            SyncBackend::EventHandler handler = [self, kind, userId](const QString &action, const QJsonObject &record) {
                if (self)
                    self->receiveEvent(kind, action, record, userId);
            };
            co_await m_backend->subscribe(entry.config.collectionName(), std::move(handler));
            if (!self)
                co_return;
        }
        // Set only once every collection has been accepted; until then isLive is false and a
        // reconnection starts no catch-up.
        m_subscribed = true;
        m_userId = userId;
        qCInfo(lcRealtime).noquote() << "RealtimeSync: ✅ Subscribed for user " + userId;
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcRealtime).noquote() << "RealtimeSync: ❌ Subscribe failed: " + Errors::displayText(e);
        m_subscribed = false;
    }
}

QCoro::Task<> RealtimeSyncService::unsubscribeNow()
{
    if (!m_subscribed)
        co_return;
    QPointer self(this);
    try {
        for (const KindEntry &entry : kinds) {
            if (!m_backend)
                break;
            co_await m_backend->unsubscribe(entry.config.collectionName());
            if (!self)
                co_return;
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcRealtime).noquote() << "RealtimeSync: Unsubscribe error: " + Errors::displayText(e);
    }
    // Also reached after an error or when the backend is gone, so the local state is reset even if
    // the server confirmed nothing.
    m_subscribed = false;
    m_userId.reset();
    m_debounce.stop();
    m_reloadKinds.clear();
    // Events still queued belong to the closed subscription.
    m_queue.clear();
}

void RealtimeSyncService::receiveEvent(Kind kind, const QString &action, const QJsonObject &record,
                                       const QString &userId)
{
    // Dropped events are still reported, with `changed` false.
    if (record.isEmpty() || SyncValues::text(record, QString::fromUtf8("user")) != userId) {
        Q_EMIT eventHandled(kind, false);
        return;
    }
    m_queue.push_back(Event{kind, action, record, userId});
    // A running drain picks the new event up in its loop; a second one would break the arrival
    // order. The task runs at once up to its first wait, so m_draining is already set when the
    // next event comes.
    if (!m_draining)
        Async::detach(drain(), lcRealtime(), QString::fromUtf8("RealtimeSync: event queue failed:"));
}

QCoro::Task<> RealtimeSyncService::drain()
{
    // One event at a time, in arrival order: a later event of a record must
    // never be overtaken by an earlier one still waiting on the database.
    QPointer self(this);
    m_draining = true;
    while (!m_queue.empty()) {
        // Taken out before the wait, because the queue may grow or be cleared by an unsubscribe
        // while the event is being applied.
        Event event = std::move(m_queue.front());
        m_queue.pop_front();
        const Kind kind = event.kind;
        const bool changed = co_await handleEvent(std::move(event));
        if (!self)
            co_return;
        if (changed)
            scheduleReload(kind);
        Q_EMIT eventHandled(kind, changed);
    }
    m_draining = false;
}

QCoro::Task<bool> RealtimeSyncService::handleEvent(Event event)
{
    const KindEntry &entry = entryOf(event.kind);
    const QString table = entry.config.tableName();
    QPointer self(this);
    try {
        // Caught below like other failures: logged, and the event counts as unchanged.
        if (!m_db || !m_db->isOpen())
            throw DatabaseNotInitialized();
        if (SyncValues::text(event.record, QString::fromUtf8("id")).isEmpty())
            co_return false;
        SqlRow built;
        // For a delete the row stays empty, so an odd field type in its record cannot raise here.
        if (event.action == QStringLiteral("create") || event.action == QStringLiteral("update"))
            built = entry.row(event.record, event.userId);
        QString device;
        if (m_sync && m_sync->engine())
            device = co_await m_sync->engine()->deviceId();
        if (!self)
            co_return false;
        // The job runs on the database thread, so it captures copies and nothing of the service.
        auto applyEvent = [table, action = event.action, record = event.record, built, userId = event.userId,
                           device](DbConnection &c) {
            return RealtimeRows::apply(c, table, action, record, built, userId, device);
        };
        const bool changed = co_await m_db->run(std::move(applyEvent));
        co_return changed;
    } catch (const std::exception &e) {
        qCWarning(lcRealtime).noquote() << "RealtimeSync: Error handling " + table +
                                               " event: " + Errors::displayText(e);
    }
    co_return false;
}

void RealtimeSyncService::scheduleReload(Kind kind)
{
    // Every kind that had an event is reloaded once when the burst ends.
    m_reloadKinds.insert(kind);
    // Starting again restarts the timer: events applied at 0, 300 and 600 ms give one round of
    // reloads at 1100 ms.
    m_debounce.start();
}

void RealtimeSyncService::fireReloads()
{
    // Emptied before the callbacks run, so a kind scheduled during one of them waits for the next
    // round instead of being lost.
    const QSet<Kind> due = std::exchange(m_reloadKinds, {});
    for (const KindEntry &entry : kinds) {
        if (due.contains(entry.kind))
            callback(entry.kind);
    }
}

void RealtimeSyncService::callback(Kind kind)
{
    // Read when called: a holder that cleared its callback is not called.
    const std::function<void()> cb = this->*entryOf(kind).callback;
    // cb is a copy, so a holder that clears its callback during the call does not destroy the
    // function being run.
    if (cb)
        cb();
}

QCoro::Task<> RealtimeSyncService::catchUp()
{
    // Events sent while the stream was down are lost: pull what they would
    // have brought, then reload the lists once.
    if (m_catchingUp || !m_sync || !m_userId)
        co_return;
    QPointer self(this);
    m_catchingUp = true;
    const QString userId = *m_userId;
    // A pointer of its own, since m_sync cannot be read once the service is gone.
    QPointer<SyncService> sync = m_sync;
    for (const KindEntry &entry : kinds) {
        if (!self || !sync)
            break;
        co_await (sync.data()->*entry.pull)(userId);
    }
    if (!self)
        co_return;
    m_catchingUp = false;
    // An unsubscribe or a change of user during the pulls makes the reloads pointless; caughtUp is
    // emitted all the same.
    if (m_subscribed && m_userId == userId) {
        for (const KindEntry &entry : kinds)
            callback(entry.kind);
    }
    Q_EMIT caughtUp();
}
