#pragma once

#include "data/services/pocketbase/pb_client.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <optional>

class QNetworkReply;

/// One realtime message: the topic it came on (exactly as subscribed), the
/// record event's action and record, and the whole data object.
struct RealtimeEvent
{
    QString topic;
    QString action;
    QJsonObject record;
    QJsonObject data;
};

namespace Pb {
// Awaitable lock that hands over in the order of waiting; it keeps the
// connect, subscription posts and reconnects of one connection in sequence.
class SerialLock
{
public:
    class Guard
    {
    public:
        explicit Guard(SerialLock *lock) : m_lock(lock) {}
        Guard(Guard &&other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard()
        {
            if (m_lock)
                m_lock->unlock();
        }

    private:
        SerialLock *m_lock;
    };
    struct Awaiter
    {
        SerialLock *lock;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle) { lock->m_waiters.push_back(handle); }
        Guard await_resume() noexcept { return Guard(lock); }
    };
    SerialLock();
    ~SerialLock();
    /// Awaits the lock.
    Awaiter lock() { return Awaiter{this}; }

private:
    void unlock();
    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
    std::unique_ptr<QObject> m_context;
};
} // namespace Pb

class RealtimeNotifier;

// Realtime subscriptions over PocketBase's server-sent events. The stream is
// opened with the first topic and closed with the last. After it drops (the
// server ends it after 5 idle minutes, and any stream after 30; a stream
// that stays silent past that has lost its server side without a word, and
// is dropped here after the idle time-out) it is opened
// again after 200, 300, 500, 1000, 1200, 1500, then every 2000 ms, and the
// whole topic set is posted again with the current token; `reconnected`
// then tells listeners to catch up on events lost in the gap. A login of
// another user (or a logout) starts a new connection.
class RealtimeService : public QObject
{
    Q_OBJECT
public:
    explicit RealtimeService(PbClient *client, QObject *parent = nullptr);
    ~RealtimeService() override;

    /// Adds a listener of `topic` ("collection/*", "collection/ID", "@oauth2")
    /// and completes once the server confirmed the topic set (or at once
    /// when the topic was already subscribed). On failure the listener is
    /// removed again and ClientResponseError is thrown. Gives the listener id.
    QCoro::Task<quint64> subscribe(QString topic, Pb::RealtimeHandler handler);
    /// Removes every listener of `topic`; closes the stream when none remain.
    QCoro::Task<> unsubscribe(QString topic);
    /// Removes every listener of every topic starting with `prefix`.
    QCoro::Task<> unsubscribeByPrefix(QString prefix);
    /// Removes one listener.
    QCoro::Task<> unsubscribeListener(quint64 id);
    /// Drops every listener and closes the stream at once.
    void disconnectAll();

    /// Whether the stream is open and has its client id.
    bool isConnected() const;
    /// The client id of the open stream, or empty.
    QString clientId() const { return m_clientId; }
    /// The subscribed topics.
    QStringList topics() const { return m_listeners.keys(); }

    /// Whether a dropped stream is opened again (default true).
    void setAutoReconnect(bool enabled) { m_autoReconnect = enabled; }
    /// Whether a change of the signed-in user restarts the stream (default true).
    void setFollowAuthChanges(bool enabled) { m_followAuth = enabled; }
    /// Reconnect delays in ms; the last repeats (tests shorten them).
    void setReconnectDelays(QList<int> delays) { m_delays = std::move(delays); }
    /// Longest wait for the server's PB_CONNECT (default 15 s).
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
    /// The server closes a stream idle for 5 minutes itself.
    static constexpr std::chrono::milliseconds defaultIdleTimeout{std::chrono::seconds(320)};
    /// Longest silence of an open stream before it counts as dropped and is
    /// opened again (default defaultIdleTimeout; tests shorten it).
    void setIdleTimeout(std::chrono::milliseconds timeout);
    /// When the open stream last showed that it is alive: when it got its
    /// client id, or any bytes since. None while no stream is open.
    std::optional<std::chrono::steady_clock::time_point> lastHeard() const;

    /// `topic` with per-topic options ({"query": {...}, "headers": {...}}),
    /// percent-encoded as the server expects.
    static QString topicWithOptions(const QString &topic, const QJsonObject &options);

Q_SIGNALS:
    /// A stream got its client id and the topic set was posted.
    void connected(const QString &clientId);
    /// A stream was opened again after a drop; events of the gap are lost, so
    /// listeners should pull what they missed.
    void reconnected();
    /// The open stream dropped (by the server, the network or a time-out).
    void disconnected();

private:
    struct Listener
    {
        quint64 id;
        Pb::RealtimeHandler handler;
    };

    QCoro::Task<> connectLocked();
    QCoro::Task<> postLocked();
    // After listeners were removed (lock held): close the stream when none
    // is left, else post the remaining topics.
    QCoro::Task<> listenersRemovedLocked();
    QCoro::Task<> sendSubscriptions();
    QCoro::Task<> reconnectNow();
    void scheduleReconnect(int delayMs = -1);
    void closeStream();
    /// The open stream stayed silent past the idle time-out.
    void onStreamSilent();
    void onReadyRead(quint64 generation);
    void onStreamFinished(quint64 generation);
    void dispatch(const QString &event, const QString &id, const QString &data);
    void onAuthChanged();
    QString currentAuthId() const;
    void afterConnected();
    bool removeListenerById(quint64 id);

    QPointer<PbClient> m_client;
    RealtimeNotifier *m_notifier;
    QMap<QString, QList<Listener>> m_listeners;
    quint64 m_nextListenerId = 0;
    Pb::SerialLock m_lock;

    QNetworkReply *m_stream = nullptr;
    quint64 m_streamGeneration = 0;
    QByteArray m_buffer;
    QString m_eventName;
    QString m_eventId;
    QString m_eventData;
    bool m_eventHasData = false;
    QString m_clientId;
    QString m_lastStreamError;
    QString m_connectionAuthId;

    bool m_autoReconnect = true;
    bool m_followAuth = true;
    bool m_needsCatchUp = false;
    QList<int> m_delays{200, 300, 500, 1000, 1200, 1500, 2000};
    int m_attempt = 0;
    QTimer m_reconnectTimer;
    std::chrono::milliseconds m_connectTimeout = std::chrono::seconds(15);
    QTimer m_idleTimer;
    std::chrono::steady_clock::time_point m_lastHeard;
};
