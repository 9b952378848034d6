/*
 * Turns raw socket bytes into recorded requests and scripted answers. Each connection collects its
 * bytes in its own buffer until the headers and body are complete; then the request is stored, an
 * answer is picked, and the reply is written and the connection closed. All of it is driven by
 * socket signals, so the owning thread must run its event loop for a client to get an answer.
 */
#include "fake_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

FakeHttpServer::FakeHttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer() = default;

bool FakeHttpServer::listen()
{
    // Port 0 lets the system choose a free port, so baseUrl() is meaningful only after this
    // succeeds.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

void FakeHttpServer::enqueue(const FakeHttpResponse &response)
{
    m_queue.append(response);
}

void FakeHttpServer::setHandler(std::function<FakeHttpResponse(const FakeHttpRequest &)> handler)
{
    m_handler = std::move(handler);
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A request may arrive in several pieces, so each call looks at everything gathered so far and
    // returns until the blank line ending the headers is there.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    FakeHttpRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A missing header reads as 0, meaning no body. With the headers ending at index 40 and a
    // length of 5, the request is complete at 40 + 4 + 5 = 49 bytes.
    const qsizetype length = request.header("content-length").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return; // wait for the rest of the body
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();

    // Recorded before the answer is chosen, so a handler that looks at requests() already finds
    // this one last.
    m_requests.append(request);
    FakeHttpResponse response;
    if (!m_queue.isEmpty())
        response = m_queue.takeFirst();
    else if (m_handler)
        response = m_handler(request);
    else
        response = {500, "{\"error\":\"no canned answer\"}"};
    // The answer is already chosen here, so a response queued by a slot of this signal serves a
    // later request.
    Q_EMIT requestReceived();

    if (response.neverAnswer)
        return;
    if (response.delayMs > 0) {
        // The socket is the timer's context: if the client hangs up during the delay, the socket
        // is deleted and the pending answer is dropped with it.
        QTimer::singleShot(response.delayMs, socket, [this, socket, response] { respond(socket, response); });
        return;
    }
    respond(socket, response);
}

void FakeHttpServer::respond(QTcpSocket *socket, const FakeHttpResponse &response)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    // Closes only after the pending bytes are written; the disconnected signal then removes the
    // buffer and frees the socket.
    socket->disconnectFromHost();
}
