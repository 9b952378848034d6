/*
 * Answers network requests from the test's script instead of the network. createRequest() records
 * the request, builds a MockReply and lets the responder or the first queued answer drive it.
 * Whole answers, failures and stream starts run from zero-delay timers, so the caller holds the
 * reply and can connect to it before a signal comes. Every ending passes through finishNow(),
 * whose m_done flag makes later timers, chunks and aborts do nothing. makeTestToken() is
 * independent of this and just builds a token text.
 */
#include "mock_network_access_manager.h"

#include <QJsonDocument>
#include <QTimer>

MockReply::MockReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
    : QNetworkReply(parent)
{
    setOperation(op);
    setRequest(request);
    setUrl(request.url());
    // The reply must be open for reading or readAll() yields nothing. Unbuffered keeps m_buffer
    // the one store of body bytes, so bytesAvailable() doesn't count them twice.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

void MockReply::respond(int status, const QByteArray &body, const QList<std::pair<QByteArray, QByteArray>> &headers)
{
    // With the reply as context, deleting it first cancels the call. The arguments are captured by
    // value because the caller's may be gone by then.
    QTimer::singleShot(0, this, [this, status, body, headers] {
        if (m_done)
            return;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        for (const auto &[name, value] : headers)
            setRawHeader(name, value);
        if (status >= 400)
            setError(status == 404 ? ContentNotFoundError : UnknownContentError, QStringLiteral("mock status"));
        Q_EMIT metaDataChanged();
        // The buffer is filled before readyRead, as a directly connected slot reads at once.
        m_buffer += body;
        Q_EMIT downloadProgress(body.size(), body.size());
        if (!body.isEmpty())
            Q_EMIT readyRead();
        finishNow();
    });
}

void MockReply::fail(QNetworkReply::NetworkError error)
{
    QTimer::singleShot(0, this, [this, error] {
        if (m_done)
            return;
        setError(error, QStringLiteral("mock network failure"));
        Q_EMIT errorOccurred(error);
        finishNow();
    });
}

void MockReply::startStream()
{
    QTimer::singleShot(0, this, [this] {
        if (m_done)
            return;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        setRawHeader("Content-Type", "text/event-stream");
        Q_EMIT metaDataChanged();
    });
}

void MockReply::pushData(const QByteArray &data)
{
    if (m_done)
        return;
    m_buffer += data;
    Q_EMIT downloadProgress(data.size(), -1);
    Q_EMIT readyRead();
}

void MockReply::finishStream()
{
    if (!m_done)
        finishNow();
}

void MockReply::abort()
{
    if (m_done)
        return;
    // As Qt's own replies do: an aborted reply is closed before it finishes.
    close();
    setError(OperationCanceledError, QStringLiteral("aborted"));
    Q_EMIT errorOccurred(OperationCanceledError);
    finishNow();
}

void MockReply::finishNow()
{
    // Set before finished() is emitted, so a slot that calls abort() gets an immediate return and
    // readData() already reports the end.
    m_done = true;
    setFinished(true);
    Q_EMIT finished();
}

qint64 MockReply::bytesAvailable() const
{
    return m_buffer.size() + QIODevice::bytesAvailable();
}

qint64 MockReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, m_buffer.size());
    // An empty buffer means "nothing yet" (0) while the reply is open and end of data (-1) once it
    // is done. Bytes left over at the finish are still handed out first.
    if (n == 0)
        return m_done ? -1 : 0;
    memcpy(data, m_buffer.constData(), size_t(n));
    m_buffer.remove(0, n);
    return n;
}

void MockNetworkAccessManager::enqueueJson(int status, const QJsonObject &body)
{
    Answer a;
    a.status = status;
    a.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    a.headers = {{"Content-Type", "application/json"}};
    enqueue(a);
}

void MockNetworkAccessManager::enqueueEmpty(int status)
{
    Answer a;
    a.status = status;
    enqueue(a);
}

QNetworkReply *MockNetworkAccessManager::createRequest(Operation op, const QNetworkRequest &request,
                                                       QIODevice *outgoingData)
{
    Recorded rec;
    switch (op) {
    case GetOperation:
        rec.verb = "GET";
        break;
    case PostOperation:
        rec.verb = "POST";
        break;
    case PutOperation:
        rec.verb = "PUT";
        break;
    case DeleteOperation:
        rec.verb = "DELETE";
        break;
    case HeadOperation:
        rec.verb = "HEAD";
        break;
    // PATCH, for one, arrives here as a custom operation, with its verb in the request attribute.
    default:
        rec.verb = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
        break;
    }
    rec.url = request.url();
    rec.request = request;
    if (outgoingData)
        rec.body = outgoingData->readAll();
    auto *reply = new MockReply(op, request, this);
    rec.reply = reply;
    // Recorded before the responder runs, so requests() already contains this request when the
    // responder looks.
    m_requests.append(rec);
    if (m_responder) {
        m_responder(rec, reply);
        return reply;
    }
    if (m_queue.isEmpty()) {
        reply->respond(599, R"({"message":"unexpected request in test"})");
        return reply;
    }
    // The order of the checks decides when flags are combined: hang wins over stream, and stream
    // over error. A network error in turn hides the status and body.
    const Answer a = m_queue.takeFirst();
    if (a.hang)
        return reply;
    if (a.stream)
        reply->startStream();
    else if (a.error != QNetworkReply::NoError)
        reply->fail(a.error);
    else
        reply->respond(a.status, a.body, a.headers);
    return reply;
}

QString makeTestToken(qint64 expSeconds, const QString &userId)
{
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})")
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    QJsonObject payload{{QStringLiteral("id"), userId},
                        {QStringLiteral("type"), QStringLiteral("auth")},
                        {QStringLiteral("exp"), double(expSeconds)}};
    const QByteArray body = QJsonDocument(payload)
                                .toJson(QJsonDocument::Compact)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The third part is fixed text, so nothing here computes a signature over the header and
    // payload.
    return QString::fromLatin1(header + '.' + body + ".c2lnbmF0dXJl");
}
