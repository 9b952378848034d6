#include "data/services/sync/realtime_sync_service.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/realtime_rows.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "data/services/sync/sync_values.h"

namespace {
RealtimeSyncService *s_instance = nullptr;

constexpr RealtimeSyncService::Kind allKinds[] = {RealtimeSyncService::Kind::Transactions,
                                                  RealtimeSyncService::Kind::Budgets,
                                                  RealtimeSyncService::Kind::Goals};
} // namespace

RealtimeSyncService::RealtimeSyncService(LocalDbService *db, SyncBackend *backend, SyncService *sync,
                                         QObject *parent)
    : QObject(parent), m_db(db), m_backend(backend), m_sync(sync)
{
    if (!s_instance)
        s_instance = this;
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &RealtimeSyncService::fireReloads);
    if (backend) {
        connect(backend, &SyncBackend::realtimeReconnected, this, [this] {
            if (m_subscribed)
                Async::detach(catchUp(), lcRealtime(), QString::fromUtf8("RealtimeSync: catch-up failed:"));
        });
    }
}

RealtimeSyncService::~RealtimeSyncService()
{
    if (s_instance == this)
        s_instance = nullptr;
}

RealtimeSyncService *RealtimeSyncService::instance()
{
    return s_instance;
}

QString RealtimeSyncService::tableOf(Kind kind)
{
    switch (kind) {
    case Kind::Transactions:
        return QString::fromUtf8("transactions");
    case Kind::Budgets:
        return QString::fromUtf8("budgets");
    case Kind::Goals:
        return QString::fromUtf8("goals");
    }
    return QString();
}

QString RealtimeSyncService::collectionOf(Kind kind)
{
    switch (kind) {
    case Kind::Transactions:
        return QString::fromUtf8("transactions_sync");
    case Kind::Budgets:
        return QString::fromUtf8("budgets");
    case Kind::Goals:
        return QString::fromUtf8("goals");
    }
    return QString();
}

QCoro::Task<> RealtimeSyncService::subscribe(QString userId)
{
    QPointer self(this);
    const std::shared_ptr<SyncLock> order = m_order;
    auto turn = co_await order->acquire();
    if (!self)
        co_return;
    co_await subscribeNow(std::move(userId));
}

QCoro::Task<> RealtimeSyncService::unsubscribe()
{
    QPointer self(this);
    const std::shared_ptr<SyncLock> order = m_order;
    auto turn = co_await order->acquire();
    if (!self)
        co_return;
    co_await unsubscribeNow();
}

QCoro::Task<> RealtimeSyncService::subscribeNow(QString userId)
{
    if (m_subscribed && m_userId == userId)
        co_return;
    QPointer self(this);
    co_await unsubscribeNow();
    if (!self || !m_backend || !m_backend->isLoginValid())
        co_return;
    try {
        for (Kind kind : allKinds) {
            // Named, not a temporary inside co_await: GCC 12 destroys such
            // lambda temporaries twice.
            SyncBackend::EventHandler handler = [self, kind, userId](const QString &action,
                                                                     const QJsonObject &record) {
                if (self)
                    self->receiveEvent(kind, action, record, userId);
            };
            co_await m_backend->subscribe(collectionOf(kind), std::move(handler));
            if (!self)
                co_return;
        }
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
        for (Kind kind : allKinds) {
            if (!m_backend)
                break;
            co_await m_backend->unsubscribe(collectionOf(kind));
            if (!self)
                co_return;
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        qCWarning(lcRealtime).noquote() << "RealtimeSync: Unsubscribe error: " + Errors::displayText(e);
    }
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
    if (record.isEmpty() || SyncValues::text(record, QString::fromUtf8("user")) != userId) {
        Q_EMIT eventHandled(kind, false);
        return;
    }
    m_queue.push_back(Event{kind, action, record, userId});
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
    const QString table = tableOf(event.kind);
    QPointer self(this);
    try {
        if (!m_db || !m_db->isOpen())
            throw DatabaseNotInitialized();
        if (SyncValues::text(event.record, QString::fromUtf8("id")).isEmpty())
            co_return false;
        SqlRow built;
        if (event.action == QLatin1String("create") || event.action == QLatin1String("update")) {
            switch (event.kind) {
            case Kind::Transactions:
                built = RealtimeRows::transactionRow(event.record, event.userId);
                break;
            case Kind::Budgets:
                built = RealtimeRows::budgetRow(event.record, event.userId);
                break;
            case Kind::Goals:
                built = RealtimeRows::goalRow(event.record, event.userId);
                break;
            }
        }
        QString device;
        if (m_sync && m_sync->engine())
            device = co_await m_sync->engine()->deviceId();
        if (!self)
            co_return false;
        auto job1 = [table, action = event.action, record = event.record, built, userId = event.userId,
             device](DbConnection &c) { return RealtimeRows::apply(c, table, action, record, built, userId, device); };
        const bool changed = co_await m_db->run(std::move(job1));
        co_return changed;
    } catch (const std::exception &e) {
        qCWarning(lcRealtime).noquote() << "RealtimeSync: Error handling " + table + " event: " + Errors::displayText(e);
    }
    co_return false;
}

void RealtimeSyncService::scheduleReload(Kind kind)
{
    // Every kind that had an event is reloaded once when the burst ends.
    m_reloadKinds.insert(kind);
    m_debounce.start();
}

void RealtimeSyncService::fireReloads()
{
    const QSet<Kind> kinds = std::exchange(m_reloadKinds, {});
    for (Kind kind : allKinds) {
        if (kinds.contains(kind))
            callback(kind);
    }
}

void RealtimeSyncService::callback(Kind kind)
{
    // Read when called: a holder that cleared its callback is not called.
    std::function<void()> cb;
    switch (kind) {
    case Kind::Transactions:
        cb = onTransactionsChanged;
        break;
    case Kind::Budgets:
        cb = onBudgetsChanged;
        break;
    case Kind::Goals:
        cb = onGoalsChanged;
        break;
    }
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
    QPointer<SyncService> sync = m_sync;
    co_await sync->pullTransactions(userId);
    if (self && sync)
        co_await sync->pullBudgets(userId);
    if (self && sync)
        co_await sync->pullGoals(userId);
    if (!self)
        co_return;
    m_catchingUp = false;
    if (m_subscribed && m_userId == userId) {
        for (Kind kind : allKinds)
            callback(kind);
    }
    Q_EMIT caughtUp();
}
