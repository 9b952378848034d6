#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;

/// One request as the fake server received it.
struct FakeHttpRequest
{
    QByteArray method;                    ///< "POST", "GET", ...
    QByteArray target;                    ///< path and query as sent ("/v1/chat/completions")
    QMap<QByteArray, QByteArray> headers; ///< names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

/// A canned answer.
struct FakeHttpResponse
{
    FakeHttpResponse() = default;
    FakeHttpResponse(int status, QByteArray body, QByteArray contentType = "application/json")
        : status(status),
          body(std::move(body)),
          contentType(std::move(contentType))
    {}

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";      ///< empty: no Content-Type header
    int delayMs = 0;                                  ///< wait this long before answering
    bool neverAnswer = false;                         ///< keep the connection open and silent
    QList<std::pair<QByteArray, QByteArray>> headers; ///< further response headers

    static FakeHttpResponse json(const QByteArray &body, int status = 200) { return FakeHttpResponse(status, body); }
};

// A small HTTP/1.1 server on a free loopback port that records every request
// and answers from a queue (or a handler), so clients can be tested against
// their real wire format. Each answer closes its connection.
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    /// Starts listening on 127.0.0.1; false when no port could be opened.
    bool listen();
    /// "http://127.0.0.1:<port>".
    QString baseUrl() const;

    /// Answers the next request with `response` (answers go out in queue order).
    void enqueue(const FakeHttpResponse &response);
    /// Answers every request the queue does not cover.
    void setHandler(std::function<FakeHttpResponse(const FakeHttpRequest &)> handler);

    /// Every complete request received so far, oldest first.
    const QList<FakeHttpRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const FakeHttpResponse &response);

    QTcpServer *m_server;
    QList<FakeHttpResponse> m_queue;
    std::function<FakeHttpResponse(const FakeHttpRequest &)> m_handler;
    QList<FakeHttpRequest> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};
