#include "fault_proxy.h"

#include <QHostAddress>

FaultProxy::FaultProxy(quint16 upstreamPort, QObject *parent) : QObject(parent), m_upstreamPort(upstreamPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::onNewConnection);
}

FaultProxy::~FaultProxy()
{
    cutAll();
}

bool FaultProxy::listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FaultProxy::port() const
{
    return m_server.serverPort();
}

QString FaultProxy::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FaultProxy::dropNextAnswer(const QByteArray &prefix)
{
    m_dropPrefixes.append(prefix);
}

void FaultProxy::cutAll()
{
    const QList<Link *> links = m_links;
    for (Link *link : links)
        closeLink(link);
}

void FaultProxy::closeLink(Link *link)
{
    if (!m_links.removeOne(link))
        return;
    if (link->client) {
        link->client->disconnect(this);
        link->client->abort();
        link->client->deleteLater();
    }
    if (link->upstream) {
        link->upstream->disconnect(this);
        link->upstream->abort();
        link->upstream->deleteLater();
    }
    delete link;
}

void FaultProxy::onNewConnection()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        if (m_refusing) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto *link = new Link;
        link->client = client;
        link->upstream = new QTcpSocket(this);
        m_links.append(link);

        connect(link->upstream, &QTcpSocket::connected, this, [link] {
            if (link->upstream && !link->pendingToUpstream.isEmpty())
                link->upstream->write(std::exchange(link->pendingToUpstream, {}));
        });
        connect(client, &QTcpSocket::readyRead, this, [this, link] {
            if (!link->client)
                return;
            const QByteArray data = link->client->readAll();
            const qsizetype before = link->seen.size();
            link->seen += data;
            // Only a request line that ends in the new bytes counts: the
            // earlier requests of a kept-alive connection are done.
            const auto startsLine = [link, before](const QByteArray &prefix) {
                const qsizetype at = link->seen.indexOf(prefix, std::max<qsizetype>(0, before - prefix.size() + 1));
                return at >= 0 && (at == 0 || link->seen.at(at - 1) == '\n');
            };
            for (qsizetype i = 0; i < m_dropPrefixes.size(); ++i) {
                if (startsLine(m_dropPrefixes.at(i))) {
                    link->dropAnswer = true;
                    m_dropPrefixes.removeAt(i);
                    break;
                }
            }
            if (!m_dropAlways.isEmpty() && startsLine(m_dropAlways))
                link->dropAnswer = true;
            if (link->seen.size() > 65536)
                link->seen = link->seen.right(4096);
            if (link->upstream && link->upstream->state() == QAbstractSocket::ConnectedState)
                link->upstream->write(data);
            else
                link->pendingToUpstream += data;
            Q_EMIT forwarded(data);
        });
        connect(link->upstream, &QTcpSocket::readyRead, this, [this, link] {
            if (!link->upstream)
                return;
            const QByteArray data = link->upstream->readAll();
            if (link->dropAnswer) {
                // The server has done the work; the client hears only that
                // the way to it failed, an answer Qt does not send again.
                ++m_dropped;
                link->upstream->disconnect(this);
                link->upstream->abort();
                link->upstream->deleteLater();
                if (link->client) {
                    link->client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Type: application/json\r\n"
                                        "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
                    link->client->disconnectFromHost();
                } else {
                    closeLink(link);
                }
                return;
            }
            if (link->client)
                link->client->write(data);
        });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { closeLink(link); });
        connect(link->upstream, &QTcpSocket::disconnected, this, [this, link] {
            // Let the last bytes reach the client first.
            if (link->client)
                link->client->flush();
            closeLink(link);
        });
        connect(link->upstream, &QTcpSocket::errorOccurred, this, [this, link] { closeLink(link); });
        link->upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }
}
