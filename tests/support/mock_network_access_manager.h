#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <functional>
#include <utility>

// A reply answered from the test: a whole answer on the next event-loop
// turn, a network failure, no answer at all (until aborted), or a stream the
// test feeds piece by piece (server-sent events).
class MockReply : public QNetworkReply
{
    Q_OBJECT
public:
    MockReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent);

    /// Sends status, headers and body, then finishes (queued).
    void respond(int status, const QByteArray &body, const QList<std::pair<QByteArray, QByteArray>> &headers = {});
    /// Fails with a network error and no status (queued).
    void fail(QNetworkReply::NetworkError error);
    /// Starts a 200 stream that stays open.
    void startStream();
    /// Appends bytes to an open stream.
    void pushData(const QByteArray &data);
    /// Ends the stream normally.
    void finishStream();

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void finishNow();
    QByteArray m_buffer;
    bool m_done = false;
};

// Records every request and answers each from a queue (or a responder
// function). A request with nothing queued gets status 599.
class MockNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        bool hang = false;   // never answers (until aborted)
        bool stream = false; // an open 200 stream fed through the reply
    };
    struct Recorded
    {
        QByteArray verb;
        QUrl url;
        QNetworkRequest request;
        QByteArray body;
        QPointer<MockReply> reply;
        QByteArray header(const QByteArray &name) const { return request.rawHeader(name); }
        bool hasHeader(const QByteArray &name) const { return request.hasRawHeader(name); }
    };

    using QNetworkAccessManager::QNetworkAccessManager;

    /// Queues an answer for the next request.
    void enqueue(Answer answer) { m_queue.append(std::move(answer)); }
    /// Queues a JSON answer.
    void enqueueJson(int status, const QJsonObject &body);
    /// Queues an empty answer (204 and the like).
    void enqueueEmpty(int status = 204);
    /// Answers every request through `responder` instead of the queue (the
    /// responder may also leave the reply unanswered and keep it).
    void setResponder(std::function<void(const Recorded &, MockReply *)> responder)
    {
        m_responder = std::move(responder);
    }

    /// Every request so far, in order.
    const QList<Recorded> &requests() const { return m_requests; }
    /// Number of queued answers not yet used.
    int pending() const { return int(m_queue.size()); }
    /// Forgets the recorded requests.
    void clearRequests() { m_requests.clear(); }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    QList<Answer> m_queue;
    QList<Recorded> m_requests;
    std::function<void(const Recorded &, MockReply *)> m_responder;
};

/// A JWT-shaped token (unsigned) whose "exp" is `expSeconds` since 1970.
QString makeTestToken(qint64 expSeconds, const QString &userId = QStringLiteral("u12345678901234"));
