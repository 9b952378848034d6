/*
 * Keeps one server-sent event stream open for a set of topics and passes its messages to the
 * listeners. Subscribing, unsubscribing and reconnecting are coroutines that take m_lock first;
 * under it connectLocked opens the stream and waits for PB_CONNECT, then postLocked sends the
 * topic set. Incoming bytes go through onReadyRead, which cuts them into events, to dispatch.
 * Drops, silence and a change of user end in scheduleReconnect, whose timer starts reconnectNow.
 * These paths, and disconnectAll, run without the lock, so m_streamGeneration tells callbacks and
 * waiting coroutines that their stream has been replaced.
 */
#include "data/services/pocketbase/realtime_service.h"

#include "core/async.h"
#include "core/logging.h"
#include "data/services/pocketbase/auth_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorosignal.h>

// Carries the internal hand-over from the stream's PB_CONNECT to the
// coroutine that opened it.
class RealtimeNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    // True once dispatch has stored a client id; false when the stream was closed or ended before
    // it got one. A connectLocked that is waiting wakes on either.
    void connectEnded(bool ok);
};

namespace Pb {

// The context object is the receiver of the queued resume calls; Qt drops calls still queued for
// it when it is destroyed.
SerialLock::SerialLock() : m_context(std::make_unique<QObject>()) {}

SerialLock::~SerialLock() = default;

// A free lock is taken right here and the coroutine goes on without suspending. Otherwise
// await_suspend puts it in the queue, and it holds the lock already when it is resumed.
bool SerialLock::Awaiter::await_ready() noexcept
{
    if (lock->m_locked)
        return false;
    lock->m_locked = true;
    return true;
}

void SerialLock::unlock()
{
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    // The lock passes straight to the next waiter; it is resumed from the
    // event loop so the releasing coroutine finishes unwinding first.
    const auto next = m_waiters.front();
    // m_locked stays true during the hand-over, so a coroutine that asks for the lock before the
    // queued resume runs joins the queue instead of overtaking.
    m_waiters.pop_front();
    QMetaObject::invokeMethod(
        m_context.get(), [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace Pb

RealtimeService::RealtimeService(PbClient *client, QObject *parent)
    : QObject(parent),
      m_client(client),
      m_notifier(new RealtimeNotifier(this))
{
    m_reconnectTimer.setSingleShot(true);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(defaultIdleTimeout);
    connect(&m_idleTimer, &QTimer::timeout, this, &RealtimeService::onStreamSilent);
    connect(&m_reconnectTimer, &QTimer::timeout, this,
            [this] { Async::detach(reconnectNow(), lcRealtime(), QStringLiteral("Realtime reconnect failed:")); });
    if (client && client->authStore())
        connect(client->authStore(), &AuthStore::changed, this, &RealtimeService::onAuthChanged);
}

RealtimeService::~RealtimeService()
{
    closeStream();
}

// A stream without a client id is still connecting: topics cannot be posted for it yet.
bool RealtimeService::isConnected() const
{
    return m_stream && !m_clientId.isEmpty();
}

void RealtimeService::setIdleTimeout(std::chrono::milliseconds timeout)
{
    m_idleTimer.setInterval(timeout);
    if (m_idleTimer.isActive())
        m_idleTimer.start();
}

std::optional<std::chrono::steady_clock::time_point> RealtimeService::lastHeard() const
{
    if (!isConnected())
        return std::nullopt;
    return m_lastHeard;
}

void RealtimeService::onStreamSilent()
{
    // The idle timer already runs while the stream is connecting; that phase is bounded by the
    // connect time-out in connectLocked instead.
    if (!isConnected())
        return;
    // The server sends nothing but events and closes an idle stream itself:
    // a stream silent this long is gone on its side, and its events with it.
    qCInfo(lcRealtime).noquote() << "Realtime: stream silent for" << m_idleTimer.interval() / 1000
                                 << "s, opening it again";
    // closeStream cuts the reply's signals, so onStreamFinished will not run for this stream. The
    // catch-up mark, the signal and the reconnect are therefore done here.
    closeStream();
    m_needsCatchUp = true;
    Q_EMIT disconnected();
    scheduleReconnect();
}

QString RealtimeService::currentAuthId() const
{
    if (!m_client || !m_client->authStore()->isValid())
        return QString();
    return m_client->authStore()->userId();
}

QString RealtimeService::topicWithOptions(const QString &topic, const QJsonObject &options)
{
    const QByteArray json = QJsonDocument(options).toJson(QJsonDocument::Compact);
    return topic + QStringLiteral("?options=") + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json)));
}

// Drops the stream and its parser state without taking the lock, and may be called when no stream
// is open. It neither emits disconnected nor plans a reconnect; callers that want these do them
// themselves.
void RealtimeService::closeStream()
{
    ++m_streamGeneration;
    m_idleTimer.stop();
    const bool wasConnecting = m_stream && m_clientId.isEmpty();
    if (m_stream) {
        // The member is cleared and the signals are cut before abort(), because abort() emits
        // finished, which would otherwise be handled as a drop by the server.
        QNetworkReply *stream = std::exchange(m_stream, nullptr);
        stream->disconnect(this);
        stream->abort();
        stream->deleteLater();
    }
    m_clientId.clear();
    m_buffer.clear();
    m_eventName.clear();
    m_eventId.clear();
    m_eventData.clear();
    m_eventHasData = false;
    // Wakes a connectLocked that still waits for PB_CONNECT, so it fails now and not at its
    // time-out. This comes last so that the coroutine finds the state already cleared.
    if (wasConnecting)
        Q_EMIT m_notifier->connectEnded(false);
}

// Opens a new stream in place of the current one and returns once it has a client id; the caller
// holds m_lock. It posts no topics, so postLocked or sendSubscriptions has to follow.
QCoro::Task<> RealtimeService::connectLocked()
{
    QPointer self(this);
    if (!m_client)
        throw ClientResponseError(0, {}, QStringLiteral("realtime: client closed"), true);
    closeStream();
    // Read after closeStream, which raises the number; a value taken earlier would make the new
    // stream's own callbacks look outdated.
    const quint64 generation = m_streamGeneration;
    m_lastStreamError.clear();

    QNetworkRequest request(PbClient::composeUrl(m_client->baseUrl(), QStringLiteral("/api/realtime"), {}));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Accept-Language", "en-US");
    request.setRawHeader("Cache-Control", "no-store");
    m_stream = m_client->network()->get(request);
    connect(m_stream, &QNetworkReply::readyRead, this, [this, generation] { onReadyRead(generation); });
    connect(m_stream, &QNetworkReply::finished, this, [this, generation] { onStreamFinished(generation); });
    m_idleTimer.start();

    const auto result = co_await qCoro(m_notifier, &RealtimeNotifier::connectEnded, m_connectTimeout);
    if (!self)
        throw ClientResponseError(0, {}, QStringLiteral("realtime: closed"), true);
    // An empty result means the wait timed out. The reply is still open then and has to be closed
    // here.
    if (!result) {
        closeStream();
        throw ClientResponseError(0, {}, QStringLiteral("realtime connection timeout: no PB_CONNECT"));
    }
    // Even after a true signal the stream may have been closed or replaced before this coroutine
    // went on, so the generation and the client id are checked again.
    if (!*result || generation != m_streamGeneration || m_clientId.isEmpty()) {
        throw ClientResponseError::unreachable(m_lastStreamError.isEmpty() ? QStringLiteral("realtime stream closed")
                                                                           : m_lastStreamError);
    }
    m_connectionAuthId = currentAuthId();
}

// Sends the complete set of topics rather than a difference, so one post serves for added and
// removed topics alike.
QCoro::Task<> RealtimeService::sendSubscriptions()
{
    QJsonObject body;
    body.insert(QStringLiteral("clientId"), m_clientId);
    body.insert(QStringLiteral("subscriptions"), QJsonArray::fromStringList(m_listeners.keys()));
    Pb::SendOptions options;
    options.body = body;
    co_await m_client->send("POST", QStringLiteral("/api/realtime"), options);
}

QCoro::Task<> RealtimeService::postLocked()
{
    QPointer self(this);
    if (!m_client)
        throw ClientResponseError(0, {}, QStringLiteral("realtime: client closed"), true);
    // Taken before the post, since the user may change while the answer is awaited.
    const QString authAtPost = currentAuthId();
    bool restart = false;
    try {
        co_await sendSubscriptions();
    } catch (const ClientResponseError &e) {
        // 404: the server forgot this client id; 403: the auth differs from
        // the connection's first post; 400: another IP. A new stream fixes all.
        if (e.status() != 400 && e.status() != 403 && e.status() != 404)
            throw;
        restart = true;
    }
    if (!self)
        co_return;
    // The restart happens after the handler because C++ does not allow co_await inside a catch
    // block. The second post is not retried: its failure goes to the caller.
    if (restart) {
        co_await connectLocked();
        if (!self)
            co_return;
        co_await sendSubscriptions();
        if (!self)
            co_return;
    }
    if (m_connectionAuthId.isEmpty())
        m_connectionAuthId = authAtPost;
}

// Runs after both the connect and the post have succeeded. The attempt count is reset here and not
// in connectLocked, so a stream that opens but whose post fails keeps moving to longer delays.
void RealtimeService::afterConnected()
{
    m_attempt = 0;
    Q_EMIT connected(m_clientId);
    if (m_needsCatchUp) {
        // Cleared before the signal, so a drop caused by a slot can set the mark again without it
        // being lost.
        m_needsCatchUp = false;
        qCInfo(lcRealtime) << "Realtime: reconnected";
        Q_EMIT reconnected();
    }
}

QCoro::Task<quint64> RealtimeService::subscribe(QString topic, Pb::RealtimeHandler handler)
{
    QPointer self(this);
    if (topic.isEmpty())
        throw ClientResponseError::refused(QStringLiteral("empty realtime topic"));
    auto guard = co_await m_lock.lock();
    if (!self)
        throw ClientResponseError(0, {}, QStringLiteral("realtime: closed"), true);
    // Must be read before the line that appends, since operator[] creates the topic's entry. A
    // further listener of a known topic on an open stream needs no post.
    const bool isNew = !m_listeners.contains(topic);
    const quint64 id = ++m_nextListenerId;
    // The listener is stored before the post because sendSubscriptions builds the topic set from
    // m_listeners.
    m_listeners[topic].append(Listener{id, std::move(handler)});
    bool failed = false;
    std::exception_ptr failure;
    try {
        if (!isConnected()) {
            co_await connectLocked();
            if (self)
                co_await postLocked();
            if (self)
                afterConnected();
        } else if (isNew) {
            co_await postLocked();
        }
    } catch (...) {
        // The exception is kept and thrown again below, after the listener has been taken out.
        failed = true;
        failure = std::current_exception();
    }
    if (!self)
        throw ClientResponseError(0, {}, QStringLiteral("realtime: closed"), true);
    if (failed) {
        // Only this call's listener goes; others on the same topic stay. With no listener left,
        // the stream and a planned reconnect have no purpose either.
        removeListenerById(id);
        if (m_listeners.isEmpty()) {
            closeStream();
            m_reconnectTimer.stop();
        }
        std::rethrow_exception(failure);
    }
    co_return id;
}

// Returns true only when the topic itself went away. With two listeners on a topic, removing the
// first gives false and removing the second gives true, so unsubscribeListener posts just once. An
// unknown id also gives false.
bool RealtimeService::removeListenerById(quint64 id)
{
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
        auto &list = it.value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).id == id) {
                list.removeAt(i);
                if (list.isEmpty()) {
                    m_listeners.erase(it);
                    return true; // the topic set changed
                }
                return false;
            }
        }
    }
    return false;
}

QCoro::Task<> RealtimeService::listenersRemovedLocked()
{
    // No topic left: the stream has nothing to carry.
    if (m_listeners.isEmpty()) {
        closeStream();
        m_reconnectTimer.stop();
        // Without listeners nobody has missed anything, so the next first subscription must not
        // report a reconnect.
        m_needsCatchUp = false;
        co_return;
    }
    if (isConnected())
        co_await postLocked();
}

QCoro::Task<> RealtimeService::unsubscribe(QString topic)
{
    QPointer self(this);
    auto guard = co_await m_lock.lock();
    if (!self || m_listeners.remove(topic) == 0)
        co_return;
    co_await listenersRemovedLocked();
}

QCoro::Task<> RealtimeService::unsubscribeByPrefix(QString prefix)
{
    QPointer self(this);
    auto guard = co_await m_lock.lock();
    if (!self)
        co_return;
    bool changed = false;
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        if (it.key().startsWith(prefix)) {
            it = m_listeners.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (!changed)
        co_return;
    co_await listenersRemovedLocked();
}

QCoro::Task<> RealtimeService::unsubscribeListener(quint64 id)
{
    QPointer self(this);
    auto guard = co_await m_lock.lock();
    if (!self || !removeListenerById(id))
        co_return;
    co_await listenersRemovedLocked();
}

// Does not wait for the lock, so it works at once even while a connect is under way; closeStream
// then makes that connect fail.
void RealtimeService::disconnectAll()
{
    m_listeners.clear();
    m_reconnectTimer.stop();
    m_needsCatchUp = false;
    closeStream();
}

void RealtimeService::scheduleReconnect(int delayMs)
{
    // A reconnect already planned is kept, so several reports of the same drop neither move the
    // timer nor use up a delay.
    if (!m_autoReconnect || m_listeners.isEmpty() || m_reconnectTimer.isActive())
        return;
    if (delayMs < 0) {
        // The index stops at the last entry: with the default seven delays, attempt 0 gives 200
        // ms, attempt 5 gives 1500, and attempt 9 reads entry 6, which is 2000. An explicit delay
        // of 0 or more leaves the attempt count alone.
        delayMs = m_delays.isEmpty() ? 2000 : m_delays.at(std::min<qsizetype>(m_attempt, m_delays.size() - 1));
        ++m_attempt;
    }
    m_reconnectTimer.start(delayMs);
}

QCoro::Task<> RealtimeService::reconnectNow()
{
    QPointer self(this);
    auto guard = co_await m_lock.lock();
    // Checked after the wait for the lock: meanwhile a subscribe may have connected, or the last
    // listener may have gone.
    if (!self || m_listeners.isEmpty() || isConnected())
        co_return;
    QString failure;
    try {
        co_await connectLocked();
        if (self)
            co_await postLocked();
    } catch (const std::exception &e) {
        failure = Errors::displayText(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        qCDebug(lcRealtime).noquote() << "Realtime: reconnect attempt failed:" << failure;
        // The stream opened but the topics were not accepted. Left open it would count as
        // connected, and the next attempt would return early without posting them.
        if (m_stream && !m_clientId.isEmpty())
            closeStream();
        scheduleReconnect();
        co_return;
    }
    afterConnected();
}

void RealtimeService::onAuthChanged()
{
    if (!m_followAuth || !m_stream)
        return;
    const QString now = currentAuthId();
    // The user id is compared, not the token, so refreshing the token of the same user leaves the
    // stream alone.
    if (now == m_connectionAuthId)
        return;
    // The server binds a connection to the auth of its first subscription
    // post; another user (or none) needs a new connection.
    closeStream();
    if (!m_listeners.isEmpty()) {
        m_needsCatchUp = true;
        // The explicit 0 starts the new connection from the event loop without using up a step of
        // the delays.
        scheduleReconnect(0);
    }
}

// Handles the end of a stream that was not closed by closeStream, and notes the reason in
// m_lastStreamError, which connectLocked puts into its exception.
void RealtimeService::onStreamFinished(quint64 generation)
{
    if (generation != m_streamGeneration || !m_stream)
        return;
    QNetworkReply *stream = std::exchange(m_stream, nullptr);
    const int status = stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        m_lastStreamError = QStringLiteral("realtime stream answered status %1").arg(status);
    else if (stream->error() != QNetworkReply::NoError)
        m_lastStreamError = QStringLiteral("realtime stream error %1").arg(int(stream->error()));
    else
        m_lastStreamError = QStringLiteral("realtime stream ended");
    stream->deleteLater();
    m_idleTimer.stop();
    // Read before the id is cleared. It tells a drop of a working stream, which needs a catch-up,
    // from a failed connect, which is reported to the waiting connectLocked.
    const bool wasConnected = !m_clientId.isEmpty();
    m_clientId.clear();
    m_buffer.clear();
    ++m_streamGeneration;
    if (wasConnected) {
        qCInfo(lcRealtime).noquote() << "Realtime: stream closed:" << m_lastStreamError;
        m_needsCatchUp = true;
        Q_EMIT disconnected();
    } else {
        Q_EMIT m_notifier->connectEnded(false);
    }
    scheduleReconnect();
}

// Splits the bytes into lines and gathers fields until an empty line ends the event. "event: t",
// "data: a", "data: b" and an empty line dispatch topic t with the data a and b joined by a line
// feed. Reads may end anywhere, so the fields and an unfinished last line are kept in members for
// the next call.
void RealtimeService::onReadyRead(quint64 generation)
{
    if (generation != m_streamGeneration || !m_stream)
        return;
    const QByteArray read = m_stream->readAll();
    if (!read.isEmpty()) {
        // Any bytes count as a sign of life, including comment lines and parts of an event.
        m_lastHeard = std::chrono::steady_clock::now();
        m_idleTimer.start();
    }
    m_buffer += read;
    qsizetype start = 0;
    while (true) {
        const qsizetype nl = m_buffer.indexOf('\n', start);
        if (nl < 0)
            break;
        QByteArray line = m_buffer.mid(start, nl - start);
        start = nl + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            if (m_eventHasData || !m_eventName.isEmpty()) {
                const QString name = m_eventName.isEmpty() ? QStringLiteral("message") : m_eventName;
                const QString id = m_eventId;
                const QString data = m_eventData;
                // Emptied before dispatch, which works on the copies, so the next event starts
                // fresh. m_eventId is not emptied: it holds until another id line or closeStream.
                m_eventName.clear();
                m_eventData.clear();
                m_eventHasData = false;
                dispatch(name, id, data);
                // A handler may have closed or replaced the stream.
                if (generation != m_streamGeneration)
                    return;
            }
            continue;
        }
        if (line.startsWith(':'))
            continue;
        const qsizetype colon = line.indexOf(':');
        const QByteArray field = colon < 0 ? line : line.left(colon);
        QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
        // Just one space after the colon belongs to the format; further spaces are part of the
        // value.
        if (value.startsWith(' '))
            value.remove(0, 1);
        if (field == "event") {
            m_eventName = QString::fromUtf8(value);
        } else if (field == "data") {
            if (m_eventHasData)
                m_eventData += u'\n';
            m_eventData += QString::fromUtf8(value);
            m_eventHasData = true;
        } else if (field == "id") {
            m_eventId = QString::fromUtf8(value);
        }
    }
    // Drops the lines that were handled and keeps the tail without a line feed, to be completed by
    // the next read.
    m_buffer.remove(0, start);
}

void RealtimeService::dispatch(const QString &event, const QString &id, const QString &data)
{
    // Data that is not a JSON object gives an empty payload; listeners of the topic are still
    // called, with an empty action and record.
    const QJsonObject payload = QJsonDocument::fromJson(data.toUtf8()).object();
    if (event == QStringLiteral("PB_CONNECT")) {
        // The event's id line comes first and the payload's clientId is the fallback. If both are
        // empty no signal is sent, and connectLocked runs into its time-out.
        m_clientId = !id.isEmpty() ? id : payload.value(QStringLiteral("clientId")).toString();
        if (!m_clientId.isEmpty())
            Q_EMIT m_notifier->connectEnded(true);
        return;
    }
    const auto it = m_listeners.constFind(event);
    if (it == m_listeners.constEnd())
        return;
    RealtimeEvent ev;
    ev.topic = event;
    ev.data = payload;
    ev.action = payload.value(QStringLiteral("action")).toString();
    ev.record = payload.value(QStringLiteral("record")).toObject();
    // A copy: a handler may unsubscribe while we iterate.
    const QList<Listener> listeners = it.value();
    QPointer self(this);
    for (const Listener &listener : listeners) {
        try {
            if (listener.handler)
                listener.handler(ev);
        } catch (const std::exception &e) {
            // A std::exception from one handler is logged, and the remaining handlers still get
            // the event.
            qCWarning(lcRealtime).noquote() << "Realtime: handler of" << event << "failed:" << Errors::displayText(e);
        }
        if (!self)
            return;
    }
}

#include "realtime_service.moc"
