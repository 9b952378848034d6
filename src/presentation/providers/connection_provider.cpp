#include "presentation/providers/connection_provider.h"

#include "core/async.h"
#include "core/logging.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/sync/sync_backend.h"
#include "presentation/providers/sync_cycles.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <array>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace {
// Awaits the end of a reply, or the destruction of the reply or of `owner`.
// A reply deleted with its network manager never says it finished, and a
// destroyed owner must not leave the wait behind; both resume it at once, as
// they may come at exit, when no event loop runs any more. The reply's end
// resumes it through the event loop, as QCoro's own waits do.
class ReplyEnd
{
public:
    ReplyEnd(QNetworkReply *reply, QObject *owner) : m_reply(reply), m_owner(owner) {}
    ReplyEnd(ReplyEnd &&) = default; // moved into the frame before the wait starts
    ~ReplyEnd()
    {
        for (const QMetaObject::Connection &c : m_connections)
            QObject::disconnect(c);
    }

    bool await_ready() const noexcept { return m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // The first of the three resumes; a queued "finished" already posted
        // still arrives after the disconnect, and then does nothing.
        auto woken = std::make_shared<bool>(false);
        auto wake = [woken, waiting] {
            if (!std::exchange(*woken, true))
                waiting.resume();
        };
        m_connections = {
            QObject::connect(m_reply, &QNetworkReply::finished, m_reply, wake, Qt::QueuedConnection),
            QObject::connect(m_reply, &QObject::destroyed, wake),
            QObject::connect(m_owner, &QObject::destroyed, wake),
        };
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply *m_reply;
    QObject *m_owner;
    std::array<QMetaObject::Connection, 3> m_connections;
};
} // namespace

ConnectionNotifier::ConnectionNotifier(PocketbaseService *backend, QNetworkAccessManager *network, SyncCycles *cycles,
                                       Options options, QObject *parent)
    : QObject(parent),
      m_backend(backend),
      m_network(network),
      m_cycles(cycles),
      m_options(options)
{
    m_wasOffline = false;
    if (backend) {
        OnlineFlag *flag = backend->isOnlineNotifier();
        m_online = flag->value();
        connect(flag, &OnlineFlag::valueChanged, this, &ConnectionNotifier::onNotifierChange);
    }
    m_heartbeat.setInterval(m_options.period);
    connect(&m_heartbeat, &QTimer::timeout, this,
            [this] { Async::detach(checkConnection(), lcPb(), QStringLiteral("ConnectionNotifier:")); });
    // The first probe goes out at once; later ones do not wait for earlier ones.
    Async::detach(checkConnection(), lcPb(), QStringLiteral("ConnectionNotifier:"));
    m_heartbeat.start();
}

ConnectionNotifier::~ConnectionNotifier() = default;

QUrl ConnectionNotifier::healthUrl() const
{
    if (!m_backend)
        return {};
    QUrl url = m_backend->pb()->baseUrl();
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/health"));
    url.setQuery(QString());
    return url;
}

QCoro::Task<> ConnectionNotifier::checkConnection()
{
    QPointer self(this);
    QNetworkAccessManager *network = m_network;
    if (!network || !m_backend)
        co_return;
    QNetworkRequest request(healthUrl());
    QPointer<QNetworkReply> reply = network->get(request);
    // The time-out aborts the request, which then ends like any other. (A
    // wait with its own time-out can be resumed by the time-out while the
    // reply's queued "finished" is still on its way into the ended wait.)
    bool timedOut = false;
    if (!reply->isFinished()) {
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, reply, [reply = reply.data(), &timedOut] {
            timedOut = true;
            reply->abort();
        });
        deadline.start(m_options.timeout);
        co_await ReplyEnd(reply, this);
    }
    if (!reply)
        co_return; // gone with its network manager: no answer
    reply->deleteLater();
    if (!self) {
        reply->abort(); // the monitor went first: its request ends with it
        co_return;
    }
    bool reachable = false;
    if (!timedOut && reply->error() == QNetworkReply::NoError)
        reachable = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    if (reachable)
        m_lastReachable = std::chrono::steady_clock::now();
    if (m_backend)
        m_backend->setOnline(reachable);
    Q_EMIT probed(reachable);
    if (reachable && self)
        co_await checkLogin();
}

QCoro::Task<> ConnectionNotifier::checkLogin()
{
    QPointer self(this);
    QPointer<SyncBackend> login = m_login;
    if (!login || m_checkingLogin || login->loginUserId().isEmpty())
        co_return;
    // Realtime goes on delivering nothing to a login the server dropped, and
    // says nothing of it: only a question tells. An answer that is not a
    // clear refusal (an outage, a time-out) leaves the session as it is.
    m_checkingLogin = true;
    QString cause;
    const SyncBackend::LoginCheck check = co_await login->probeLogin(&cause);
    if (!self)
        co_return;
    m_checkingLogin = false;
    if (check == SyncBackend::LoginCheck::Refused)
        qCWarning(lcSync).noquote() << QStringLiteral("ConnectionNotifier: The login was refused: ") + cause;
}

void ConnectionNotifier::onNotifierChange(bool online)
{
    const bool wasOffline = m_wasOffline;
    if (m_online != online) {
        m_online = online;
        Q_EMIT stateChanged(online);
    }
    if (!online && !wasOffline && m_cycles) {
        // The outage may have begun right after the last probe that
        // reached the backend.
        m_cycles->outageBegan(m_lastReachable.value_or(std::chrono::steady_clock::now()));
    }
    if (online && wasOffline) {
        qCInfo(lcSync).noquote() << QString::fromUtf8(
            "ConnectionNotifier: Kembali online \u2014 re-subscribe realtime & sync pending");
        if (m_cycles)
            m_cycles->request(SyncCycles::Origin::Reconnect);
    }
    m_wasOffline = !online;
}
