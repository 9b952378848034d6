/*
 * Relays bytes between a client socket and an upstream socket, paired in a heap-allocated Link,
 * and injects faults at request boundaries. onNewConnection builds the pair, onClientData cuts the
 * client's bytes into heads and bodies, startRequest matches each head against the faults asked
 * for, and toUpstream writes or queues the bytes. Answers come back unparsed through the upstream
 * readyRead handler. closeLink is the one place that deletes a Link, and it takes it out of
 * m_links first, so a pointer still found in m_links is valid. Everything runs from socket signals
 * without locks, so the proxy needs its thread's event loop.
 */
#include "fault_proxy.h"

#include <QHostAddress>

#include <limits>

namespace {
// The length of the body that follows a request head. A chunked body is not
// framed: the rest of that connection then passes on unread.
qint64 bodyLength(const QByteArray &head)
{
    qint64 length = 0;
    const QList<QByteArray> lines = head.split('\n');
    // Starts at 1 to skip the request line, whose target could hold a colon. Splitting at the line
    // feed leaves a carriage return that trimmed() removes, so "Content-Length: 12" gives 12.
    // Without either header, or with a number that does not parse, the length is 0.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            return std::numeric_limits<qint64>::max();
    }
    return length;
}
} // namespace

FaultProxy::FaultProxy(quint16 upstreamPort, QObject *parent) : QObject(parent), m_upstreamPort(upstreamPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::onNewConnection);
}

FaultProxy::~FaultProxy()
{
    // closeLink removes from m_links, so the loop walks a copy. The same holds in cutAll.
    const QList<Link *> links = m_links;
    for (Link *link : links)
        closeLink(link);
}

bool FaultProxy::listen()
{
    // Port 0 lets the system pick a free port, so port() and baseUrl() are meaningful only after
    // this has succeeded.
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

void FaultProxy::holdNext(const QByteArray &prefix)
{
    m_holdPrefixes.append(prefix);
}

void FaultProxy::releaseHeld()
{
    const QList<Link *> links = m_links;
    for (Link *link : links) {
        if (!link->holding)
            continue;
        // Cleared even when the upstream is not connected yet: the connected handler then finds
        // holding false and writes the queue itself.
        link->holding = false;
        if (link->upstream && link->upstream->state() == QAbstractSocket::ConnectedState &&
            !link->pendingToUpstream.isEmpty())
            link->upstream->write(std::exchange(link->pendingToUpstream, {}));
    }
}

int FaultProxy::cutAll()
{
    const QList<Link *> links = m_links;
    for (Link *link : links)
        closeLink(link);
    m_cut += int(links.size());
    return int(links.size());
}

int FaultProxy::silence(const QByteArray &prefix)
{
    int silenced = 0;
    for (Link *link : std::as_const(m_links)) {
        if (!link->lastHead.startsWith(prefix) || !link->upstream)
            continue;
        // The pointer is cleared and the signals are disconnected before abort(), whose
        // disconnected signal would otherwise run closeLink and end the client's connection too.
        // What the client sends later piles up in pendingToUpstream.
        QTcpSocket *upstream = link->upstream;
        link->upstream = nullptr;
        upstream->disconnect(this);
        upstream->abort();
        upstream->deleteLater();
        ++silenced;
    }
    return silenced;
}

void FaultProxy::closeLink(Link *link)
{
    // Makes a second call for the same link harmless: the pointer is only compared here, not
    // followed, so it may already be deleted.
    if (!m_links.removeOne(link))
        return;
    if (link->client) {
        // Disconnected before abort(), which emits disconnected at once and would re-enter
        // closeLink. The sockets go through deleteLater because this often runs inside a signal of
        // one of them.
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

void FaultProxy::toUpstream(Link *link, const QByteArray &data)
{
    // Bytes keep their order because the queue is emptied on connecting and on release, so a
    // direct write cannot overtake queued bytes.
    if (!link->holding && link->upstream && link->upstream->state() == QAbstractSocket::ConnectedState)
        link->upstream->write(data);
    else
        link->pendingToUpstream += data;
}

void FaultProxy::startRequest(Link *link, const QByteArray &head)
{
    link->lastHead = head;
    // One request uses up one matching entry, so the same prefix added twice affects two requests.
    // The flag stays on the link until the answer arrives.
    for (qsizetype i = 0; i < m_dropPrefixes.size(); ++i) {
        if (head.startsWith(m_dropPrefixes.at(i))) {
            link->dropAnswer = true;
            m_dropPrefixes.removeAt(i);
            break;
        }
    }
    // The isEmpty test matters because every head starts with an empty prefix, so all answers
    // would be dropped after keepAnswers.
    if (!m_dropAlways.isEmpty() && head.startsWith(m_dropAlways))
        link->dropAnswer = true;
    // Runs before the head is passed to toUpstream, so the held request's own head is queued as
    // well.
    for (qsizetype i = 0; i < m_holdPrefixes.size(); ++i) {
        if (head.startsWith(m_holdPrefixes.at(i))) {
            link->holding = true;
            ++m_held;
            m_holdPrefixes.removeAt(i);
            break;
        }
    }
}

void FaultProxy::onClientData(Link *link)
{
    QPointer<QTcpSocket> client = link->client;
    if (!client)
        return;
    QByteArray data = client->readAll();
    // One read may hold part of a request or several. With a head announcing 2 body bytes, then
    // "{}" and a second head, the first pass takes the head, the next the 2 bytes, and the third
    // starts the second request.
    while (!data.isEmpty()) {
        if (link->bodyLeft > 0) {
            const qint64 n = std::min<qint64>(link->bodyLeft, data.size());
            toUpstream(link, data.left(n));
            data.remove(0, n);
            link->bodyLeft -= n;
            continue;
        }
        // Joined with what earlier reads left, since the blank line ending a head may itself be
        // split between two reads. An incomplete head stays in link->head for the next readyRead.
        link->head += std::exchange(data, {});
        const qsizetype end = link->head.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QByteArray head = link->head.left(end + 4);
        data = link->head.mid(end + 4);
        link->head.clear();
        startRequest(link, head);
        toUpstream(link, head);
        link->bodyLeft = bodyLength(head);
        ++m_requests;
        // The link's state is complete before this signal, because a slot may call cutAll, silence
        // or releaseHeld directly.
        Q_EMIT forwarded(head);
        // A slot may have cut the connection.
        if (!client || !m_links.contains(link))
            return;
    }
}

void FaultProxy::onNewConnection()
{
    // One newConnection signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        if (m_refusing) {
            ++m_refused;
            client->abort();
            client->deleteLater();
            continue;
        }
        auto *link = new Link;
        link->client = client;
        link->upstream = new QTcpSocket(this);
        m_links.append(link);

        // Client bytes may arrive before the upstream is connected; they wait in pendingToUpstream
        // until this handler, or releaseHeld for a held link, writes them.
        connect(link->upstream, &QTcpSocket::connected, this, [link] {
            if (link->upstream && !link->holding && !link->pendingToUpstream.isEmpty())
                link->upstream->write(std::exchange(link->pendingToUpstream, {}));
        });
        connect(client, &QTcpSocket::readyRead, this, [this, link] { onClientData(link); });
        connect(link->upstream, &QTcpSocket::readyRead, this, [this, link] {
            if (!link->upstream)
                return;
            const QByteArray data = link->upstream->readAll();
            // The first bytes of the answer are enough to trigger the drop; the rest is never
            // read.
            if (link->dropAnswer) {
                // The server has done the work; the client hears only that
                // the way to it failed, an answer Qt does not send again.
                ++m_dropped;
                // Without this, abort() would run closeLink and delete the link that the next
                // lines still use.
                link->upstream->disconnect(this);
                link->upstream->abort();
                link->upstream->deleteLater();
                if (link->client) {
                    link->client->write("HTTP/1.1 502 Bad Gateway\r\nContent-Type: application/json\r\n"
                                        "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
                    // Closes once the written bytes are sent; the client's disconnected signal
                    // then runs closeLink.
                    link->client->disconnectFromHost();
                } else {
                    closeLink(link);
                }
                return;
            }
            if (link->client) {
                m_toClient += data.size();
                link->client->write(data);
            }
        });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { closeLink(link); });
        connect(link->upstream, &QTcpSocket::disconnected, this, [this, link] {
            // Let the last bytes reach the client first.
            if (link->client)
                link->client->flush();
            closeLink(link);
        });
        // Also covers an upstream port where nothing listens, when the socket never gets as far as
        // connected.
        connect(link->upstream, &QTcpSocket::errorOccurred, this, [this, link] { closeLink(link); });
        link->upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
    }
}
