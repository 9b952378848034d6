#include "data/services/sync/pb_sync_backend.h"

#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/realtime_service.h"

namespace {
PbClient &require(const QPointer<PbClient> &client)
{
    if (!client)
        throw ClientResponseError::refused(QString::fromUtf8("backend client is gone"));
    return *client;
}

// The server's error object: {"status", "message", "data"}, its status that
// of the answer.
bool isServerError(const QJsonObject &body, int status)
{
    const QJsonValue code = body.value(QString::fromUtf8("status"));
    return code.isDouble() && code.toInt() == status && body.value(QString::fromUtf8("message")).isString() &&
           body.value(QString::fromUtf8("data")).isObject();
}
} // namespace

PbSyncBackend::PbSyncBackend(PbClient *client, QObject *parent) : SyncBackend(parent), m_client(client)
{
    if (client && client->realtime())
        connect(client->realtime(), &RealtimeService::reconnected, this, &SyncBackend::realtimeReconnected);
}

bool PbSyncBackend::isLoginValid() const
{
    return m_client && m_client->authStore() && m_client->authStore()->isValid();
}

QString PbSyncBackend::loginUserId() const
{
    if (!isLoginValid() || !m_client->authStore()->record())
        return QString();
    return m_client->authStore()->userId();
}

quint64 PbSyncBackend::loginEpoch() const
{
    return m_client && m_client->authStore() ? m_client->authStore()->epoch() : 0;
}

QCoro::Task<RecordPage> PbSyncBackend::listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                                QString fields)
{
    Pb::ListOptions options;
    options.filter = filter;
    options.sort = sort;
    options.fields = fields;
    const Pb::ResultList list = co_await require(m_client).collection(collection).getList(page, perPage, options);
    RecordPage result;
    result.items = list.items;
    result.page = list.page;
    result.perPage = list.perPage;
    result.totalItems = list.totalItems;
    result.totalPages = list.totalPages;
    co_return result;
}

QCoro::Task<RecordPage> PbSyncBackend::listKeyPage(QString collection, int perPage, QString filter, QString fields)
{
    Pb::ListOptions options;
    options.filter = filter;
    options.sort = QString::fromUtf8("id");
    options.fields = fields;
    // Counting every match would cost the server a pass over all of them on
    // each page.
    options.skipTotal = true;
    const Pb::ResultList list = co_await require(m_client).collection(collection).getList(1, perPage, options);
    RecordPage result;
    result.items = list.items;
    result.page = 1;
    result.perPage = list.perPage;
    co_return result;
}

QCoro::Task<QJsonObject> PbSyncBackend::createRecord(QString collection, QJsonObject body)
{
    co_return co_await require(m_client).collection(collection).create(body);
}

QCoro::Task<QJsonObject> PbSyncBackend::updateRecord(QString collection, QString id, QJsonObject body)
{
    co_return co_await require(m_client).collection(collection).update(id, body);
}

QCoro::Task<> PbSyncBackend::deleteRecord(QString collection, QString id)
{
    co_await require(m_client).collection(collection).remove(id);
}

QCoro::Task<SyncBackend::LoginCheck> PbSyncBackend::checkLogin(QString *cause)
{
    co_return co_await askLogin(LoginQuestion::Renew, cause);
}

QCoro::Task<SyncBackend::LoginCheck> PbSyncBackend::probeLogin(QString *cause)
{
    co_return co_await askLogin(LoginQuestion::Probe, cause);
}

QCoro::Task<SyncBackend::LoginCheck> PbSyncBackend::askLogin(LoginQuestion question, QString *cause)
{
    // The frame keeps `unasked` alive as long as `cause` may point to it.
    QString unasked;
    if (!cause)
        cause = &unasked;
    const QString userId = loginUserId();
    if (userId.isEmpty()) {
        *cause = QString::fromUtf8("there is no login to check");
        co_return LoginCheck::Unknown;
    }
    // The answer speaks of the login this request went under: after a
    // sign-out or a newer sign-in (also of the same user) it says nothing.
    const quint64 epoch = m_client->authStore()->epoch();
    QPointer self(this);
    const auto sameLogin = [&] {
        return self && m_client && m_client->authStore() && m_client->authStore()->epoch() == epoch;
    };
    int status = -1;
    QJsonObject body;
    try {
        QString notAccepted;
        if (question == LoginQuestion::Renew) {
            // The refresh keeps the login's epoch: an answer arriving after
            // a sign-out or a newer sign-in is not stored.
            const Pb::AuthResult answer = co_await require(m_client).collection(QStringLiteral("users")).authRefresh();
            if (answer.record.value(QStringLiteral("id")).toString() != userId)
                notAccepted = QString::fromUtf8("the server answered for another user");
            // The records' rules serve verified accounts only: an unverified
            // one lists nothing and finds nothing, whatever the server holds.
            else if (answer.record.value(QStringLiteral("verified")).toBool() != true)
                notAccepted = QString::fromUtf8("the server takes the login, but its account is not verified");
        } else {
            // The server answers a token it no longer takes (its password
            // changed, for one) with its own 401, and gives a file token to
            // any login it takes; that token is thrown away, and nothing is
            // renewed or stored.
            co_await require(m_client).send(QByteArrayLiteral("POST"), QStringLiteral("/api/files/token"));
        }
        if (!sameLogin()) {
            *cause = QString::fromUtf8("the login changed while it was checked");
            co_return LoginCheck::Unknown;
        }
        if (!notAccepted.isEmpty()) {
            *cause = notAccepted;
            co_return LoginCheck::Unknown;
        }
        co_return LoginCheck::Accepted;
    } catch (const ClientResponseError &e) {
        status = e.status();
        body = e.response();
        *cause = QString::fromUtf8("the server could not be asked: ") + e.message();
    } catch (const std::exception &e) {
        *cause = QString::fromUtf8("the server could not be asked: ") + QString::fromUtf8(e.what());
        co_return LoginCheck::Unknown;
    }
    if (!sameLogin()) {
        *cause = QString::fromUtf8("the login changed while it was checked");
        co_return LoginCheck::Unknown;
    }
    co_return refusal(status, body, userId, cause);
}

SyncBackend::LoginCheck PbSyncBackend::refusal(int status, const QJsonObject &body, const QString &userId,
                                               QString *cause)
{
    // 401: the token is no longer taken; 403: it is taken, but not for a
    // user of this collection. Only when the server itself says so: a proxy
    // or a captive portal between answers such codes with a body of its own.
    if (status != 401 && status != 403)
        return LoginCheck::Unknown;
    if (!isServerError(body, status)) {
        *cause = QString::fromUtf8("an answer ") + QString::number(status) + QString::fromUtf8(" not the server's own");
        return LoginCheck::Unknown;
    }
    *cause = status == 401 ? QString::fromUtf8("the server no longer takes the login's token")
                           : QString::fromUtf8("the server takes the login's token, but not for a user");
    Q_EMIT loginRefused(userId);
    return LoginCheck::Refused;
}

QCoro::Task<> PbSyncBackend::writeBatch(QString collection, QList<RecordWrite> writes)
{
    QList<Pb::BatchRequest> requests;
    requests.reserve(writes.size());
    // The answers are not narrowed with "fields": the server then encodes
    // each record once more to pick the field, which costs it more than the
    // larger answer costs us.
    for (RecordWrite &w : writes) {
        Pb::BatchRequest r;
        switch (w.kind) {
        case RecordWrite::Kind::Upsert:
            r.kind = Pb::BatchRequest::Kind::Upsert;
            break;
        case RecordWrite::Kind::Create:
            r.kind = Pb::BatchRequest::Kind::Create;
            break;
        case RecordWrite::Kind::Update:
            r.kind = Pb::BatchRequest::Kind::Update;
            break;
        case RecordWrite::Kind::Delete:
            r.kind = Pb::BatchRequest::Kind::Delete;
            break;
        }
        r.collection = collection;
        r.id = w.recordId;
        r.body = std::move(w.body);
        requests.append(std::move(r));
    }
    const QList<Pb::BatchResult> results = co_await require(m_client).sendBatch(std::move(requests));
    for (const Pb::BatchResult &r : results) {
        // The server answers the whole batch with an error when one request
        // fails; a failed entry in a successful answer is not expected, but
        // it must not pass for stored.
        if (r.status < 200 || r.status > 299)
            throw ClientResponseError(r.status, r.body.toObject(), QString::fromUtf8("batch request failed"));
    }
}

bool PbSyncBackend::realtimeConnected() const
{
    return m_client && m_client->realtime() && m_client->realtime()->isConnected();
}

std::optional<std::chrono::steady_clock::time_point> PbSyncBackend::realtimeHeardAt() const
{
    if (!m_client || !m_client->realtime())
        return std::nullopt;
    return m_client->realtime()->lastHeard();
}

QCoro::Task<> PbSyncBackend::subscribe(QString collection, EventHandler handler)
{
    Pb::RealtimeHandler forward = [handler](const RealtimeEvent &event) { handler(event.action, event.record); };
    co_await require(m_client).collection(collection).subscribe(QString::fromUtf8("*"), std::move(forward));
}

QCoro::Task<> PbSyncBackend::unsubscribe(QString collection)
{
    co_await require(m_client).collection(collection).unsubscribe(QString::fromUtf8("*"));
}
