/*
 * Sends requests to a PocketBase backend as coroutines and turns the answers into JSON values or a
 * ClientResponseError. Apart from the realtime calls, a RecordService method starts a free
 * coroutine that goes through PbClient::send, which waits in awaitReply and reads the result with
 * parseAnswer. Sign-in flows take an epoch from the AuthStore before they send, and takeAuthAnswer
 * gives it back, so that an answer overtaken by a logout or a newer sign-in is not saved. The
 * client may be destroyed during a wait, so it is checked again before it is used after one.
 */
#include "data/services/pocketbase/pb_client.h"

#include "core/logging.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/realtime_service.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <exception>
#include <memory>

// The flag is set before the signal goes out, so a slot that asks isCancelled() gets true. The
// signal is sent at most once; whoever connects after that hears nothing and has to ask the flag.
void Pb::CancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

namespace {

// What remains of a reply once it is deleted. These are plain values, so they can be handed to a
// worker thread. A status of 0 means that no HTTP status was received, and then `error` tells why.
struct RawAnswer
{
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    bool timedOut = false;
};

// Deletes through the event loop: the waiting coroutine is resumed from the reply's own finished
// signal, and deleting the sender directly at that point would pull it away under its running
// code.
struct LaterDeleter
{
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

// Waits for a reply; the time-out restarts with every byte of progress, so
// only a stalled transfer fails.
QCoro::Task<RawAnswer> awaitReply(QNetworkReply *reply, std::chrono::milliseconds timeout)
{
    std::unique_ptr<QNetworkReply, LaterDeleter> owner(reply);
    // abort() ends the reply with the same error as a cancel from elsewhere, so this flag is what
    // tells a time-out apart. It is shared because the lambda and the coroutine both hold it and
    // neither can rely on the reply's lifetime.
    auto timedOut = std::make_shared<bool>(false);
    // A child of the reply, so it cannot fire after the reply is gone.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setInterval(timeout);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    // With a timeout of 30 s, a download that brings some bytes every 20 s goes on for as long as
    // it needs, while 30 s of silence aborts it.
    auto restart = [timer](qint64, qint64) { timer->start(); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, restart);
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer, restart);
    timer->start();
    QPointer<QNetworkReply> guard(reply);
    if (!reply->isFinished())
        co_await reply;
    RawAnswer answer;
    // The reply was deleted by someone else during the wait. The owner has to let go of the
    // dangling pointer, and the status stays 0, so parseAnswer would report "request cancelled".
    if (!guard) {
        owner.release();
        answer.error = QNetworkReply::OperationCanceledError;
        co_return answer;
    }
    timer->stop();
    answer.timedOut = *timedOut;
    // Without a status the attribute is an invalid QVariant, which toInt() turns into 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.error = reply->error();
    // An aborted reply is closed already: it has no body to read.
    if (reply->isOpen())
        answer.body = reply->readAll();
    co_return answer;
}

// Our own wording, never Qt's error string: that one can hold the full URL.
QString networkFailureText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("connection closed by the server");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("host not found");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("secure connection failed");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("network unavailable");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("proxy failed");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return QStringLiteral("invalid backend address");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("redirect refused");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("request cancelled");
    default:
        return QStringLiteral("network error %1").arg(int(error));
    }
}

// Makes a name fit for a quoted header parameter: a quote would end the value early, and a line
// break would start another header. For example, a"b.png is sent as ab.png.
QString sanitizedHeaderValue(QString value)
{
    value.remove(u'"');
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

// Turns a finished transfer into a value or an exception. The order of the tests matters:
// transport failures come first, then the HTTP status, and only then the form of the body, so that
// an HTML error page with status 502 is reported as a 502 and not as broken JSON.
QJsonValue parseAnswer(const RawAnswer &answer)
{
    // The flag counts even when a status has arrived: a transfer that stalls after its headers has
    // no complete body to read.
    if (answer.timedOut || (answer.status == 0 && answer.error == QNetworkReply::TimeoutError))
        throw ClientResponseError::timeout();
    if (answer.status == 0)
        throw ClientResponseError::unreachable(networkFailureText(answer.error));
    QJsonParseError parseError{};
    const QJsonDocument doc =
        answer.body.trimmed().isEmpty() ? QJsonDocument() : QJsonDocument::fromJson(answer.body, &parseError);
    // A body that is not a JSON object, or has no message, still gives an error with the right
    // status, an empty or partial body and the general text.
    if (answer.status >= 400) {
        const QJsonObject body = doc.isObject() ? doc.object() : QJsonObject();
        QString message = body.value(QStringLiteral("message")).toString();
        if (message.isEmpty())
            message = QStringLiteral("Something went wrong.");
        throw ClientResponseError(answer.status, body, message);
    }
    // The request follows same-origin redirects by itself, so a 3xx that ends up here was not
    // followed and carries no result.
    if (answer.status >= 300)
        throw ClientResponseError(answer.status, {}, QStringLiteral("redirect refused"));
    // An empty answer, such as a 204, is a success without content. It is told apart here because
    // an empty text would otherwise count as a JSON error.
    if (answer.body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    if (parseError.error != QJsonParseError::NoError)
        throw ClientResponseError(answer.status, {}, QStringLiteral("the answer is not JSON"));
    if (doc.isObject())
        return doc.object();
    return doc.array();
}

// An answer this large (a page of a listing) is read off the interface
// thread, while the pages beside it travel and the interface goes on.
constexpr qsizetype parseElsewhereFrom = 64 * 1024;

// What parseAnswer gave, or what it raised, to be raised again on the
// caller's thread.
struct ParsedAnswer
{
    QJsonValue value;
    std::exception_ptr error;
};

ParsedAnswer parseElsewhere(const RawAnswer &answer)
{
    ParsedAnswer parsed;
    try {
        parsed.value = parseAnswer(answer);
    } catch (...) {
        // An exception_ptr keeps the exact type, so the caller of send catches the same
        // ClientResponseError whether the answer was parsed here or on its own thread.
        parsed.error = std::current_exception();
    }
    return parsed;
}

// The name is compared by hand because QHostAddress reads numeric addresses only and looks nothing
// up. Another host name gives a null address and therefore false, even if it would resolve to this
// machine.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Sets `key`=`value` in a raw (already encoded) query, keeping every other
// pair byte for byte (re-encoding could turn a "+" into something else).
QString replaceQueryParam(const QString &rawQuery, const QString &key, const QString &value)
{
    // Drops each pair of that name, duplicates included, and puts the new one last. With key
    // "state" and value "k 1", the query "a=1&state=x&b=c+d" becomes "a=1&b=c+d&state=k%201".
    QStringList kept;
    for (const QString &pair : rawQuery.split(u'&', Qt::SkipEmptyParts)) {
        const QString name = pair.section(u'=', 0, 0);
        // Only the name is decoded, and only for the comparison, so "st%61te" is recognised as
        // "state" while the pairs that stay are copied as they were.
        if (QUrl::fromPercentEncoding(name.toUtf8()) != key)
            kept << pair;
    }
    kept << QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' +
                QString::fromLatin1(QUrl::toPercentEncoding(value));
    return kept.join(u'&');
}

} // namespace

// ---------------------------------------------------------------- PbClient

PbClient::PbClient(QUrl baseUrl, AuthStore *authStore, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent),
      m_authStore(authStore),
      m_network(network)
{
    // Request paths start with a slash, so slashes at the end of the base would double it: "base/"
    // and "/api" must give "base/api".
    QString text = baseUrl.toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    m_baseUrl = QUrl(text);
    // Created after the base address is set, since the service is handed this client in its
    // constructor. As a child object it is deleted by ~QObject, after the body of ~PbClient has
    // run.
    m_realtime = new RealtimeService(this, this);
}

PbClient::~PbClient()
{
    // The requests still out end here as cancelled, so what awaits them
    // unwinds now: the network manager would delete them without a finish,
    // and their callers would stay suspended for ever.
    m_closed = true;
    // abort() emits finished at once, so suspended send() calls can resume inside the loop. A
    // QPointer to this client is still set during this destructor, which is why they also test
    // m_closed. Taking the list out first keeps the loop independent of the member.
    const QList<QPointer<QNetworkReply>> inFlight = std::exchange(m_inFlight, {});
    for (const QPointer<QNetworkReply> &reply : inFlight) {
        if (reply && !reply->isFinished())
            reply->abort();
    }
}

QString PbClient::buildUrl(const QString &path) const
{
    return composeUrl(m_baseUrl, path, {}).toString();
}

// Joins encoded bytes, so escapes already in the path are not decoded or encoded twice; the path
// must therefore arrive encoded. Keys and values of the query are encoded here: the value "a&b"
// travels as "a%26b" and cannot split into two pairs. An empty base gives an address that consists
// of the path and query alone, which sendBatch needs.
QUrl PbClient::composeUrl(const QUrl &base, const QString &path, const Pb::QueryParams &query)
{
    QByteArray text = base.toEncoded();
    while (text.endsWith('/'))
        text.chop(1);
    text += path.toUtf8();
    if (!query.isEmpty()) {
        QByteArrayList pairs;
        for (const auto &[key, value] : query)
            pairs << QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        text += '?' + pairs.join('&');
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

// Accepts exactly 15 characters out of a-z and 0-9 and throws before anything is sent otherwise.
// An id that passes cannot hold a slash, a dot or a question mark, so it cannot change which path
// is addressed. Some callers use it as a check only and drop the result.
QString PbClient::checkedId(const QString &id)
{
    bool ok = id.size() == 15;
    for (QChar c : id)
        ok = ok && ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'));
    if (!ok)
        throw ClientResponseError::refused(QStringLiteral("not a record id"));
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString PbClient::checkedCollection(const QString &name)
{
    bool ok = !name.isEmpty() && name.size() <= 255;
    // The limit of 128 is needed because isLetterOrNumber() also accepts letters outside ASCII,
    // such as "é". What passes is made of ASCII letters, digits and underscores and needs no
    // encoding in a path.
    for (QChar c : name)
        ok = ok && (c.isLetterOrNumber() && c.unicode() < 128 || c == u'_');
    if (!ok)
        throw ClientResponseError::refused(QStringLiteral("not a collection name"));
    return name;
}

// Sends one request and gives its parsed answer. The arguments are taken by value because a
// coroutine outlives the caller's expression, and references to temporaries would dangle after the
// first suspension. A ClientResponseError reports a closed client, a refused argument, a failed
// transfer or an HTTP error.
QCoro::Task<QJsonValue> PbClient::send(QByteArray method, QString path, Pb::SendOptions options)
{
    QPointer self(this);
    if (m_closed)
        throw ClientResponseError(0, {}, QStringLiteral("client closed"), true);
    if (!path.startsWith(u'/'))
        throw ClientResponseError::refused(QStringLiteral("request path must start with /"));
    QNetworkRequest request(composeUrl(m_baseUrl, path, options.query));
    // Redirects are followed within the same origin only, so the Authorization header set below
    // does not travel on to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", "en-US");
    // A login that is not valid adds no header, and the request goes out as an anonymous one.
    if (options.withAuth && m_authStore && m_authStore->isValid())
        request.setRawHeader("Authorization", m_authStore->token().toUtf8());
    // Set after the defaults, so a header given by the caller replaces a default of the same name.
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    if (!options.files.isEmpty()) {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        // With files the body travels as a multipart part named "@jsonPayload", which PocketBase
        // reads as JSON, so numbers, booleans and nested values keep their types. An empty object
        // or a body of another kind adds no part.
        if (options.body && options.body->isObject() && !options.body->toObject().isEmpty()) {
            QHttpPart json;
            json.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"@jsonPayload\""));
            json.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            json.setBody(QJsonDocument(options.body->toObject()).toJson(QJsonDocument::Compact));
            multi->append(json);
        }
        for (const Pb::FilePart &file : options.files) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"")
                               .arg(sanitizedHeaderValue(file.field), sanitizedHeaderValue(file.fileName)));
            part.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(file.contentType));
            if (!file.path.isEmpty()) {
                // The file is read while the upload runs, so the device has to live as long as the
                // multipart object, which owns it. On a failed open, deleting that object also
                // closes the files opened for earlier parts.
                auto *device = new QFile(file.path, multi);
                if (!device->open(QIODevice::ReadOnly)) {
                    delete multi;
                    throw ClientResponseError::refused(QStringLiteral("cannot read the file ") + file.fileName);
                }
                part.setBodyDevice(device);
            } else {
                part.setBody(file.data);
            }
            multi->append(part);
        }
        reply = m_network->sendCustomRequest(request, method, multi);
        // The multipart object must outlast the upload. The reply exists only now, and from here
        // on deleting the reply deletes the parts and their files too.
        multi->setParent(reply);
    } else if (options.body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // A body that is neither an array nor an object is sent as an empty object, because
        // toObject() gives that for other kinds.
        const QJsonValue &body = *options.body;
        const QByteArray data = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                               : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        if (method == "POST")
            reply = m_network->post(request, data);
        else
            reply = m_network->sendCustomRequest(request, method, data);
    } else if (method == "GET") {
        reply = m_network->get(request);
    } else if (method == "POST") {
        reply = m_network->post(request, QByteArray());
    } else {
        reply = m_network->sendCustomRequest(request, method);
    }

    // Registered before the wait, so that the destructor can find this reply and abort it.
    m_inFlight.append(QPointer<QNetworkReply>(reply));
    const RawAnswer answer = co_await awaitReply(reply, options.timeout);
    // `self` is null once the client is destroyed, and m_closed covers a resume from inside its
    // destructor. Members may be touched only after this test, and `self` has to be asked first.
    if (!self || m_closed)
        throw ClientResponseError(0, {}, QStringLiteral("client closed"), true);
    // Here `reply` serves as an address to compare and is not dereferenced, since awaitReply has
    // already scheduled its deletion. Entries whose reply is gone are cleared out as well.
    m_inFlight.removeIf([reply](const QPointer<QNetworkReply> &r) { return !r || r.data() == reply; });
    // The limit is 64 * 1024 = 65536 bytes: a body of 65535 bytes is parsed right here, one of
    // 65536 goes to the thread pool.
    if (answer.body.size() < parseElsewhereFrom)
        co_return parseAnswer(answer);
    // The worker gets its own copy of the answer and touches nothing of the client. This is a
    // second suspension, so the client has to be checked a second time.
    ParsedAnswer parsed = co_await QtConcurrent::run(parseElsewhere, answer);
    if (!self || m_closed)
        throw ClientResponseError(0, {}, QStringLiteral("client closed"), true);
    if (parsed.error)
        std::rethrow_exception(parsed.error);
    co_return std::move(parsed.value);
}

// Packs several record changes into one request and gives one result per request, in the same
// order. Names and ids are checked while the list is built, so one bad id throws before anything
// is sent.
QCoro::Task<QList<Pb::BatchResult>> PbClient::sendBatch(QList<Pb::BatchRequest> requests,
                                                        std::chrono::milliseconds timeout)
{
    QJsonArray list;
    for (const Pb::BatchRequest &r : requests) {
        QString path =
            QStringLiteral("/api/collections/") + checkedCollection(r.collection) + QStringLiteral("/records");
        QByteArray method;
        switch (r.kind) {
        case Pb::BatchRequest::Kind::Create:
            method = "POST";
            break;
        case Pb::BatchRequest::Kind::Upsert:
            // The server decides between update and create by the body's id.
            method = "PUT";
            // Called for its check only, since the id travels in the body. An upsert without an id
            // fails here, because the empty string does not have 15 characters.
            checkedId(r.body.value(QStringLiteral("id")).toString());
            break;
        case Pb::BatchRequest::Kind::Update:
            method = "PATCH";
            path += u'/' + checkedId(r.id);
            break;
        case Pb::BatchRequest::Kind::Delete:
            method = "DELETE";
            path += u'/' + checkedId(r.id);
            break;
        }
        // A create may leave out its id; one that is given has to have the proper form.
        if (r.kind == Pb::BatchRequest::Kind::Create && r.body.contains(QStringLiteral("id")))
            checkedId(r.body.value(QStringLiteral("id")).toString());
        // The sub-request's address is read by the server as a path with its
        // query, so it is composed with the same encoding as a real one.
        const QUrl url = composeUrl(QUrl(), path, r.query);
        QJsonObject item{{QStringLiteral("method"), QString::fromLatin1(method)},
                         {QStringLiteral("url"), QString::fromUtf8(url.toEncoded())}};
        if (r.kind != Pb::BatchRequest::Kind::Delete)
            item.insert(QStringLiteral("body"), r.body);
        list.append(item);
    }
    Pb::SendOptions options;
    options.body = QJsonObject{{QStringLiteral("requests"), list}};
    options.timeout = timeout;
    QPointer self(this);
    const QJsonValue answer = co_await send("POST", QStringLiteral("/api/batch"), options);
    if (!self)
        throw ClientResponseError(0, {}, QStringLiteral("client closed"), true);
    // An empty answer arrives as null and is turned down here too.
    if (!answer.isArray())
        throw ClientResponseError(0, {}, QStringLiteral("the batch answer is not a list"));
    const QJsonArray items = answer.toArray();
    // Results are matched to requests by position alone, so with a different count a status could
    // be read for the wrong record.
    if (items.size() != requests.size())
        throw ClientResponseError(0, {}, QStringLiteral("the batch answer does not match its requests"));
    QList<Pb::BatchResult> results;
    results.reserve(items.size());
    for (const QJsonValue &item : items) {
        const QJsonObject o = item.toObject();
        // A status that reports a failed item does not throw here; the caller has to look at each
        // one. An item without a status gives 0.
        results.append({o.value(QStringLiteral("status")).toInt(), o.value(QStringLiteral("body"))});
    }
    co_return results;
}

// The common end of the sign-in and refresh calls: it checks the answer and saves the login if
// `epoch` is still the current one. `cancel` may be null for flows that cannot be cancelled.
Pb::AuthResult PbClient::takeAuthAnswer(const QJsonValue &answer, quint64 epoch, const Pb::CancelToken *cancel)
{
    const QJsonObject root = answer.toObject();
    Pb::AuthResult result;
    result.token = root.value(QStringLiteral("token")).toString();
    result.record = root.value(QStringLiteral("record")).toObject();
    result.meta = root.value(QStringLiteral("meta")).toObject();
    // Both parts are needed for a login, so half an answer fails before the store is touched.
    if (result.token.isEmpty() || result.record.isEmpty())
        throw ClientResponseError(0, {}, QStringLiteral("invalid auth answer"));
    // A sign-in cancelled while its code was exchanged fails and saves nothing.
    if (cancel && cancel->isCancelled()) {
        qCInfo(lcPb) << "Auth answer after a cancel ignored";
        throw ClientResponseError(0, {}, QStringLiteral("Login Google dibatalkan"), true);
    }
    // An outdated answer is not saved but is still returned, so a result from here does not prove
    // that the store now holds this login.
    if (!m_authStore->saveIfCurrent(epoch, result.token, result.record))
        qCInfo(lcPb) << "Auth answer after a logout or a newer sign-in ignored";
    return result;
}

// ----------------------------------------------------------- RecordService

namespace {

// Turns list options into query pairs. Empty options are left out, so the server applies its own
// defaults, and the caller's extra pairs come last.
Pb::QueryParams listQuery(const Pb::ListOptions &o)
{
    Pb::QueryParams q;
    if (!o.filter.isEmpty())
        q.append({QStringLiteral("filter"), o.filter});
    if (!o.sort.isEmpty())
        q.append({QStringLiteral("sort"), o.sort});
    if (!o.fields.isEmpty())
        q.append({QStringLiteral("fields"), o.fields});
    if (!o.expand.isEmpty())
        q.append({QStringLiteral("expand"), o.expand});
    // Spares the server the count of all matches; the totals in its answer then say nothing about
    // the real number.
    if (o.skipTotal)
        q.append({QStringLiteral("skipTotal"), QStringLiteral("1")});
    q.append(o.extra);
    return q;
}

// Turns a destroyed client into an exception. The coroutines call it again after a wait and do not
// keep the raw pointer, which could dangle by then.
PbClient *requireClient(const QPointer<PbClient> &client)
{
    if (!client)
        throw ClientResponseError(0, {}, QStringLiteral("client closed"), true);
    return client.data();
}

QString collectionPath(const QString &collection)
{
    return QStringLiteral("/api/collections/") + PbClient::checkedCollection(collection);
}

QCoro::Task<Pb::ResultList> doGetList(QPointer<PbClient> client, QString collection, int page, int perPage,
                                      Pb::ListOptions options)
{
    Pb::SendOptions send;
    send.query = {{QStringLiteral("page"), QString::number(page)},
                  {QStringLiteral("perPage"), QString::number(perPage)}};
    send.query.append(listQuery(options));
    const QJsonValue answer =
        co_await requireClient(client)->send("GET", collectionPath(collection) + QStringLiteral("/records"), send);
    // Missing fields read as 0 or as an empty list, so an answer of another shape gives an empty
    // page and not an error.
    const QJsonObject root = answer.toObject();
    Pb::ResultList result;
    result.page = root.value(QStringLiteral("page")).toInt();
    result.perPage = root.value(QStringLiteral("perPage")).toInt();
    result.totalItems = root.value(QStringLiteral("totalItems")).toInt();
    result.totalPages = root.value(QStringLiteral("totalPages")).toInt();
    const QJsonArray items = root.value(QStringLiteral("items")).toArray();
    result.items.reserve(items.size());
    for (const QJsonValue &item : items)
        result.items.append(item.toObject());
    co_return result;
}

QCoro::Task<QList<QJsonObject>> doGetFullList(QPointer<PbClient> client, QString collection, Pb::ListOptions options,
                                              int batch)
{
    if (batch <= 0)
        batch = 1000;
    // The loop finds its end by a short page, so the total is not needed.
    options.skipTotal = true;
    // Pages are separate queries and need a fixed order between them; without one, a record could
    // appear on two pages or on none.
    if (options.sort.isEmpty())
        options.sort = QStringLiteral("id");
    QList<QJsonObject> all;
    for (int page = 1;; ++page) {
        const Pb::ResultList result = co_await doGetList(client, collection, page, batch, options);
        all.append(result.items);
        // The server clamps perPage silently: a full page by its own count
        // means there may be more.
        const int pageSize = result.perPage > 0 ? std::min(result.perPage, batch) : batch;
        // With batch 1000 and a server that clamps to 500, a page of 500 counts as full and the
        // loop goes on, while one of 320 ends it. If the last page is exactly full, one more
        // request brings an empty page and ends it.
        if (result.items.isEmpty() || result.items.size() < pageSize)
            break;
    }
    co_return all;
}

QCoro::Task<QJsonObject> doGetOne(QPointer<PbClient> client, QString collection, QString id, Pb::ListOptions options)
{
    Pb::SendOptions send;
    send.query = listQuery(options);
    const QString path = collectionPath(collection) + QStringLiteral("/records/") + PbClient::checkedId(id);
    co_return (co_await requireClient(client)->send("GET", path, send)).toObject();
}

QCoro::Task<QJsonObject> doGetFirst(QPointer<PbClient> client, QString collection, QString filter,
                                    Pb::ListOptions options)
{
    options.filter = filter;
    options.skipTotal = true;
    const Pb::ResultList list = co_await doGetList(client, collection, 1, 1, options);
    if (list.items.isEmpty()) {
        // An empty list is no error to the server, so a 404 is built here in the form of a server
        // error, and callers can treat a missing first match like any other missing record.
        QJsonObject body{{QStringLiteral("status"), 404},
                         {QStringLiteral("message"), QStringLiteral("The requested resource wasn't found.")},
                         {QStringLiteral("data"), QJsonObject()}};
        throw ClientResponseError(404, body, QStringLiteral("The requested resource wasn't found."));
    }
    co_return list.items.first();
}

QCoro::Task<QJsonObject> doCreate(QPointer<PbClient> client, QString collection, QJsonObject body,
                                  QList<Pb::FilePart> files)
{
    // Checked only if present; without an id the server assigns one.
    if (body.contains(QStringLiteral("id")))
        PbClient::checkedId(body.value(QStringLiteral("id")).toString());
    Pb::SendOptions send;
    send.body = body;
    send.files = files;
    co_return (
        co_await requireClient(client)->send("POST", collectionPath(collection) + QStringLiteral("/records"), send))
        .toObject();
}

QCoro::Task<QJsonObject> doUpdate(QPointer<PbClient> client, QString collection, QString id, QJsonObject body,
                                  QList<Pb::FilePart> files)
{
    const QString path = collectionPath(collection) + QStringLiteral("/records/") + PbClient::checkedId(id);
    Pb::SendOptions send;
    send.body = body;
    send.files = files;
    co_return (co_await requireClient(client)->send("PATCH", path, send)).toObject();
}

QCoro::Task<> doRemove(QPointer<PbClient> client, QString collection, QString id)
{
    // The id is checked while the path is built, so a bad or empty id is refused before a delete
    // request exists.
    const QString path = collectionPath(collection) + QStringLiteral("/records/") + PbClient::checkedId(id);
    co_await requireClient(client)->send("DELETE", path);
}

QCoro::Task<Pb::AuthResult> doAuthWithPassword(QPointer<PbClient> client, QString collection, QString identity,
                                               QString password)
{
    // A sign-in opens its own epoch: answers begun before it are dropped.
    const quint64 epoch = requireClient(client)->authStore()->beginSignIn();
    Pb::SendOptions send;
    send.body = QJsonObject{{QStringLiteral("identity"), identity}, {QStringLiteral("password"), password}};
    // A stale token must not travel with a new sign-in.
    send.withAuth = false;
    // The client is looked up again for the answer, because it may have been destroyed while the
    // request was out.
    const QJsonValue answer = co_await requireClient(client)->send(
        "POST", collectionPath(collection) + QStringLiteral("/auth-with-password"), send);
    co_return requireClient(client)->takeAuthAnswer(answer, epoch, nullptr);
}

QCoro::Task<Pb::AuthResult> doAuthRefresh(QPointer<PbClient> client, QString collection)
{
    // Reads the current epoch and does not open a new one, so a refresh does not invalidate a
    // sign-in under way, while a logout or sign-in that happens during the refresh makes its
    // answer outdated.
    const quint64 epoch = requireClient(client)->authStore()->epoch();
    const QJsonValue answer =
        co_await requireClient(client)->send("POST", collectionPath(collection) + QStringLiteral("/auth-refresh"));
    co_return requireClient(client)->takeAuthAnswer(answer, epoch, nullptr);
}

// Shared by the calls that only ask for a mail. `route` is appended to the collection path and has
// to begin with a slash.
QCoro::Task<> doEmailRequest(QPointer<PbClient> client, QString collection, QString route, QString email)
{
    Pb::SendOptions send;
    send.body = QJsonObject{{QStringLiteral("email"), email}};
    send.withAuth = false;
    co_await requireClient(client)->send("POST", collectionPath(collection) + route, send);
}

QCoro::Task<QJsonObject> doListAuthMethods(QPointer<PbClient> client, QString collection)
{
    Pb::SendOptions send;
    send.query = {{QStringLiteral("fields"), QStringLiteral("mfa,otp,password,oauth2")}};
    send.withAuth = false;
    co_return (
        co_await requireClient(client)->send("GET", collectionPath(collection) + QStringLiteral("/auth-methods"), send))
        .toObject();
}

// Exchanges the provider's code for a login. The epoch comes from the caller, so the time spent in
// the browser counts as part of the sign-in: a logout or password sign-in during it makes the
// answer outdated. Holding `cancel` as a shared pointer keeps the token alive until the answer is
// judged.
QCoro::Task<Pb::AuthResult> doAuthWithOAuth2Code(QPointer<PbClient> client, QString collection, QString provider,
                                                 QString code, QString codeVerifier, QString redirectUrl,
                                                 QJsonObject createData, quint64 epoch,
                                                 std::shared_ptr<Pb::CancelToken> cancel)
{
    Pb::SendOptions send;
    send.body = QJsonObject{{QStringLiteral("provider"), provider},
                            {QStringLiteral("code"), code},
                            {QStringLiteral("codeVerifier"), codeVerifier},
                            {QStringLiteral("redirectURL"), redirectUrl},
                            {QStringLiteral("createData"), createData}};
    send.withAuth = false;
    const QJsonValue answer = co_await requireClient(client)->send(
        "POST", collectionPath(collection) + QStringLiteral("/auth-with-oauth2"), send);
    co_return requireClient(client)->takeAuthAnswer(answer, epoch, cancel.get());
}

// The outcome of waiting for the provider's answer.
enum class OAuthOutcome { Result, ConnectionLost, Cancelled };

// Brings three sources together in one signal that a coroutine can await: the provider's answer, a
// lost connection and a cancel. The outcome travels as the int value of an OAuthOutcome.
class OAuthWaiter : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Filled before done() is emitted for a result; it stays empty if another outcome comes first.
    QJsonObject data;
Q_SIGNALS:
    void done(int outcome);
};

// Runs the browser sign-in: it fetches the provider's settings, opens a realtime connection, sends
// the browser to the provider, waits for the answer on that connection and exchanges the code. The
// cancel flag is asked again after the waits, because a cancel during one of them does not
// interrupt it before the waiter is connected.
QCoro::Task<Pb::AuthResult> doAuthWithOAuth2(QPointer<PbClient> client, QString collection, Pb::OAuth2Options options)
{
    const quint64 epoch = requireClient(client)->authStore()->beginSignIn();
    // A token is made if the caller gave none, so the code below needs no null checks.
    auto cancel = options.cancel ? options.cancel : std::make_shared<Pb::CancelToken>();
    auto cancelledError = [] { return ClientResponseError(0, {}, QStringLiteral("Login Google dibatalkan"), true); };
    if (cancel->isCancelled())
        throw cancelledError();

    const QJsonObject methods = co_await doListAuthMethods(client, collection);
    if (cancel->isCancelled())
        throw cancelledError();
    QJsonObject provider;
    for (const QJsonValue &p :
         methods.value(QStringLiteral("oauth2")).toObject().value(QStringLiteral("providers")).toArray()) {
        if (p.toObject().value(QStringLiteral("name")).toString() == options.provider) {
            provider = p.toObject();
            break;
        }
    }
    if (provider.isEmpty())
        throw ClientResponseError(0, {}, QStringLiteral("missing provider ") + options.provider);

    QUrl authUrl(provider.value(QStringLiteral("authURL")).toString());
    // The address comes from the server's answer and is opened by an external program, so only
    // https is accepted, or http to a loopback host, as with a locally run provider. A "file"
    // address, for example, is refused.
    const bool safeScheme = authUrl.scheme() == QStringLiteral("https") ||
                            (authUrl.scheme() == QStringLiteral("http") && isLoopbackHost(authUrl.host()));
    if (!authUrl.isValid() || !safeScheme)
        throw ClientResponseError(0, {}, QStringLiteral("unsafe OAuth2 authorisation address refused"));

    // A connection of its own: the browser's "state" names this connection,
    // so it must neither reconnect nor follow login changes.
    std::unique_ptr<RealtimeService> realtime(new RealtimeService(requireClient(client)));
    realtime->setAutoReconnect(false);
    realtime->setFollowAuthChanges(false);
    std::unique_ptr<OAuthWaiter> waiter(new OAuthWaiter);
    OAuthWaiter *w = waiter.get();
    Pb::RealtimeHandler onResult = [w](const RealtimeEvent &event) {
        w->data = event.data;
        Q_EMIT w->done(int(OAuthOutcome::Result));
    };
    // The subscription must stand before the browser opens: only then is the client id known and
    // somebody listening for the answer.
    co_await realtime->subscribe(QStringLiteral("@oauth2"), std::move(onResult));
    if (!client)
        throw ClientResponseError(0, {}, QStringLiteral("client closed"), true);
    QObject::connect(realtime.get(), &RealtimeService::disconnected, w,
                     [w] { Q_EMIT w->done(int(OAuthOutcome::ConnectionLost)); });
    QObject::connect(cancel.get(), &Pb::CancelToken::cancelled, w,
                     [w] { Q_EMIT w->done(int(OAuthOutcome::Cancelled)); });
    // A cancel during the subscription was emitted before the connect above and is lost as a
    // signal, so the flag is asked once more. Nothing suspends between the connect and this test,
    // so no gap is left.
    if (cancel->isCancelled())
        throw cancelledError();

    // Kept as a copy, since it is compared with the answer after the connection has been closed.
    const QString clientId = realtime->clientId();
    const QString redirectUrl = client->buildUrl(QStringLiteral("/api/oauth2-redirect"));
    // Replaces the parameter if the provider's address already has it and adds it otherwise; the
    // provider's remaining parameters stay untouched.
    QString query = replaceQueryParam(authUrl.query(QUrl::FullyEncoded), QStringLiteral("redirect_uri"), redirectUrl);
    query = replaceQueryParam(query, QStringLiteral("state"), clientId);
    // Scopes form one value separated by spaces: "email" and "profile" become
    // "scope=email%20profile".
    if (!options.scopes.isEmpty())
        query = replaceQueryParam(query, QStringLiteral("scope"), options.scopes.join(u' '));
    authUrl.setQuery(query, QUrl::StrictMode);

    try {
        if (options.urlCallback)
            options.urlCallback(authUrl);
    } catch (const std::exception &e) {
        // A failure to open the browser is turned into the error type of the other sign-in
        // failures, so callers have one type to handle. Leaving here also closes the realtime
        // connection through its unique_ptr.
        throw ClientResponseError(0, {}, Errors::displayText(e));
    }

    // Gives an empty optional when the time runs out, otherwise the first outcome that was
    // emitted.
    const auto outcome = co_await qCoro(w, &OAuthWaiter::done, options.timeout);
    const QJsonObject data = w->data;
    // Close the connection before anything else: a late answer must find
    // nobody listening.
    realtime.reset();
    if (!outcome)
        throw ClientResponseError(0, {}, QStringLiteral("Login Google dibatalkan: batas waktu habis"), true);
    // The flag is asked besides the outcome, because a cancel can follow right after a result; the
    // cancel then wins and the code is not exchanged.
    if (*outcome == int(OAuthOutcome::Cancelled) || cancel->isCancelled())
        throw cancelledError();
    if (*outcome == int(OAuthOutcome::ConnectionLost))
        throw ClientResponseError::unreachable(QStringLiteral("realtime connection interrupted"));
    if (!client)
        throw ClientResponseError(0, {}, QStringLiteral("client closed"), true);

    // An answer with another state does not belong to the sign-in started here, and its code must
    // not be exchanged.
    if (data.value(QStringLiteral("state")).toString() != clientId)
        throw ClientResponseError(0, {}, QStringLiteral("OAuth2 state does not match"));
    const QString error = data.value(QStringLiteral("error")).toString();
    // The text comes from outside and ends up in a message, so at most 200 characters of it are
    // kept.
    if (!error.isEmpty())
        throw ClientResponseError(0, {}, QStringLiteral("OAuth2 provider refused: ") + error.left(200));
    const QString code = data.value(QStringLiteral("code")).toString();
    if (code.isEmpty())
        throw ClientResponseError(0, {}, QStringLiteral("OAuth2 answer without code"));

    // OAuth2 requires the same redirect address here as in the browser step, and the verifier has
    // to be the one delivered with the authorisation address. The epoch is still that of the start
    // of this sign-in.
    co_return co_await doAuthWithOAuth2Code(client, collection, options.provider, code,
                                            provider.value(QStringLiteral("codeVerifier")).toString(), redirectUrl,
                                            options.createData, epoch, cancel);
}

} // namespace

RecordService::RecordService(PbClient *client, QString collection)
    : m_client(client),
      m_collection(std::move(collection))
{}

// Like the other methods here, this is not a coroutine: it passes copies of the members to a free
// one. A RecordService may therefore be a temporary that is gone before the request ends.
QCoro::Task<Pb::ResultList> RecordService::getList(int page, int perPage, Pb::ListOptions options) const
{
    return doGetList(m_client, m_collection, page, perPage, std::move(options));
}

QCoro::Task<QList<QJsonObject>> RecordService::getFullList(Pb::ListOptions options, int batch) const
{
    return doGetFullList(m_client, m_collection, std::move(options), batch);
}

QCoro::Task<QJsonObject> RecordService::getFirstListItem(QString filter, Pb::ListOptions options) const
{
    return doGetFirst(m_client, m_collection, std::move(filter), std::move(options));
}

QCoro::Task<QJsonObject> RecordService::getOne(QString id, Pb::ListOptions options) const
{
    return doGetOne(m_client, m_collection, std::move(id), std::move(options));
}

QCoro::Task<QJsonObject> RecordService::create(QJsonObject body, QList<Pb::FilePart> files) const
{
    return doCreate(m_client, m_collection, std::move(body), std::move(files));
}

QCoro::Task<QJsonObject> RecordService::update(QString id, QJsonObject body, QList<Pb::FilePart> files) const
{
    return doUpdate(m_client, m_collection, std::move(id), std::move(body), std::move(files));
}

QCoro::Task<> RecordService::remove(QString id) const
{
    return doRemove(m_client, m_collection, std::move(id));
}

QCoro::Task<Pb::AuthResult> RecordService::authWithPassword(QString identity, QString password) const
{
    return doAuthWithPassword(m_client, m_collection, std::move(identity), std::move(password));
}

QCoro::Task<Pb::AuthResult> RecordService::authRefresh() const
{
    return doAuthRefresh(m_client, m_collection);
}

QCoro::Task<> RecordService::requestVerification(QString email) const
{
    return doEmailRequest(m_client, m_collection, QStringLiteral("/request-verification"), std::move(email));
}

QCoro::Task<> RecordService::requestPasswordReset(QString email) const
{
    return doEmailRequest(m_client, m_collection, QStringLiteral("/request-password-reset"), std::move(email));
}

QCoro::Task<QJsonObject> RecordService::listAuthMethods() const
{
    return doListAuthMethods(m_client, m_collection);
}

QCoro::Task<Pb::AuthResult> RecordService::authWithOAuth2Code(QString provider, QString code, QString codeVerifier,
                                                              QString redirectUrl, QJsonObject createData,
                                                              quint64 epoch,
                                                              std::shared_ptr<Pb::CancelToken> cancel) const
{
    return doAuthWithOAuth2Code(m_client, m_collection, std::move(provider), std::move(code), std::move(codeVerifier),
                                std::move(redirectUrl), std::move(createData), epoch, std::move(cancel));
}

QCoro::Task<Pb::AuthResult> RecordService::authWithOAuth2(Pb::OAuth2Options options) const
{
    return doAuthWithOAuth2(m_client, m_collection, std::move(options));
}

QCoro::Task<quint64> RecordService::subscribe(QString topic, Pb::RealtimeHandler handler) const
{
    // A destroyed client or a bad collection name throws from the call itself, before there is a
    // task to await.
    PbClient *client = requireClient(m_client);
    return client->realtime()->subscribe(PbClient::checkedCollection(m_collection) + u'/' + topic, std::move(handler));
}

QCoro::Task<> RecordService::unsubscribe(QString topic) const
{
    PbClient *client = requireClient(m_client);
    // An empty topic ends the subscriptions of the whole collection. The slash at the end of the
    // prefix matters: without it, "users" would also match the topics of a collection called
    // "users_old".
    if (topic.isEmpty())
        return client->realtime()->unsubscribeByPrefix(PbClient::checkedCollection(m_collection) + u'/');
    return client->realtime()->unsubscribe(PbClient::checkedCollection(m_collection) + u'/' + topic);
}

#include "pb_client.moc"
