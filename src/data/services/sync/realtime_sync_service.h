#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include "data/services/sync/sync_lock.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class LocalDbService;
class SyncBackend;
class SyncService;

// Listens to the backend's record events of transactions, budgets and goals
// while a user is signed in, applies the signed-in user's events to SQLite one
// at a time in arrival order, and asks the holders of the changed kinds to
// reload through one 500 ms debounce.
class RealtimeSyncService : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Transactions, Budgets, Goals };
    Q_ENUM(Kind)

    /// Quiet time after the last applied event before the reloads.
    static constexpr int debounceMs = 500;

    RealtimeSyncService(LocalDbService *db, SyncBackend *backend, SyncService *sync, QObject *parent = nullptr);
    ~RealtimeSyncService() override;

    /// The process-wide service (the first one made).
    static RealtimeSyncService *instance();

    /// Reload of the transaction list; set and cleared by its holder.
    std::function<void()> onTransactionsChanged;
    /// Reload of the budget list; set and cleared by its holder.
    std::function<void()> onBudgetsChanged;
    /// Reload of the goal list; set and cleared by its holder.
    std::function<void()> onGoalsChanged;

    /// Whether the three subscriptions are open.
    bool isSubscribed() const { return m_subscribed; }
    /// The user whose subscriptions are open.
    std::optional<QString> subscribedUserId() const { return m_userId; }

    /// Opens the subscriptions for `userId` (nothing when already open for
    /// that user). Completes when open or when it gave up; never raises.
    /// Subscribes and unsubscribes run one after another in the order they
    /// were asked for, whoever asks: a subscribe while another is under way
    /// waits for it (and then finds it in place), and an unsubscribe asked
    /// after a subscribe closes what that subscribe opened.
    QCoro::Task<> subscribe(QString userId);
    /// Closes the subscriptions and cancels a pending reload; never raises.
    /// Ordered with the subscribes as above.
    QCoro::Task<> unsubscribe();
    /// True while a subscribe or unsubscribe runs or waits for its turn.
    bool isBusy() const { return m_order->isLocked(); }

    /// Queues one event of `kind` for `userId` as the backend sent it; events
    /// of other users are dropped. (The subscriptions call this.)
    void receiveEvent(Kind kind, const QString &action, const QJsonObject &record, const QString &userId);

    /// Who catches up after the stream came back from a drop. Unset, the
    /// service pulls the three kinds itself; set (by the synchronisation
    /// cycles), it asks that instead, so that an outage gives one catch-up.
    void setCatchUpHandler(std::function<void()> handler) { m_catchUpHandler = std::move(handler); }
    /// How many times the stream came back after a drop.
    quint64 reconnections() const { return m_reconnections; }
    /// Whether the subscriptions are open and their stream is up now: no
    /// event is lost from here on while the count of reconnections stays.
    bool isLive() const;
    /// Whether the open subscriptions' stream has shown itself alive at or
    /// after `since` (it opened then, or brought anything since).
    bool heardSince(std::chrono::steady_clock::time_point since) const;
    /// Waits until the stream of the open subscriptions is back, at most
    /// `limit`; at once when it is up or nothing is subscribed. Never raises.
    QCoro::Task<> waitForStream(std::chrono::milliseconds limit);

    /// The local table of a kind.
    static QString tableOf(Kind kind);
    /// The backend collection of a kind.
    static QString collectionOf(Kind kind);

Q_SIGNALS:
    /// An event was handled (applied, found equal, dropped as pending, or
    /// failed); `changed` says whether it wrote or will reload.
    void eventHandled(RealtimeSyncService::Kind kind, bool changed);
    /// The catch-up after a reconnection finished.
    void caughtUp();
    /// The stream came back after a drop (before the catch-up is asked for).
    void streamBack();

private:
    struct Event
    {
        Kind kind;
        QString action;
        QJsonObject record;
        QString userId;
    };

    QCoro::Task<> subscribeNow(QString userId);
    QCoro::Task<> unsubscribeNow();
    QCoro::Task<> drain();
    QCoro::Task<bool> handleEvent(Event event);
    QCoro::Task<> catchUp();
    void scheduleReload(Kind kind);
    void fireReloads();
    void callback(Kind kind);

    LocalDbService *m_db;
    QPointer<SyncBackend> m_backend;
    QPointer<SyncService> m_sync;
    // Shared with the calls that hold or wait for it, so a call that ends
    // after the service is gone still releases a live lock.
    std::shared_ptr<SyncLock> m_order = std::make_shared<SyncLock>();
    bool m_subscribed = false;
    std::optional<QString> m_userId;
    std::deque<Event> m_queue;
    bool m_draining = false;
    QTimer m_debounce;
    QSet<Kind> m_reloadKinds;
    bool m_catchingUp = false;
    std::function<void()> m_catchUpHandler;
    quint64 m_reconnections = 0;
};
