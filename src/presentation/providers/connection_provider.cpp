#include "presentation/providers/connection_provider.h"

#include "core/async.h"
#include "core/logging.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "presentation/providers/sync_cycles.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorosignal.h>

#include <optional>
#include <tuple>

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
    QNetworkReply *reply = network->get(request);
    // The time-out aborts the request, which then ends like any other. (A
    // wait with its own time-out can be resumed by the time-out while the
    // reply's queued "finished" is still on its way into the ended wait.)
    bool timedOut = false;
    if (!reply->isFinished()) {
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, reply, [reply, &timedOut] {
            timedOut = true;
            reply->abort();
        });
        deadline.start(m_options.timeout);
        co_await qCoro(reply, &QNetworkReply::finished);
    }
    bool reachable = false;
    if (!timedOut && reply->error() == QNetworkReply::NoError)
        reachable = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    reply->deleteLater();
    if (!self)
        co_return;
    if (m_backend)
        m_backend->setOnline(reachable);
    Q_EMIT probed(reachable);
}

void ConnectionNotifier::onNotifierChange(bool online)
{
    const bool wasOffline = m_wasOffline;
    if (m_online != online) {
        m_online = online;
        Q_EMIT stateChanged(online);
    }
    if (online && wasOffline) {
        qCInfo(lcSync).noquote() << QString::fromUtf8(
            "ConnectionNotifier: Kembali online \u2014 re-subscribe realtime & sync pending");
        if (m_cycles)
            m_cycles->request(SyncCycles::Origin::Reconnect);
    }
    m_wasOffline = !online;
}
