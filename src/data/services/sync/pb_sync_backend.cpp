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

QCoro::Task<SyncBackend::LoginCheck> PbSyncBackend::checkLogin()
{
    const QString userId = loginUserId();
    if (userId.isEmpty())
        co_return LoginCheck::Unknown;
    QPointer self(this);
    int status = -1;
    try {
        // The refresh keeps the login's epoch: an answer arriving after a
        // sign-out or a newer sign-in is not stored.
        const Pb::AuthResult answer = co_await require(m_client).collection(QStringLiteral("users")).authRefresh();
        co_return answer.record.value(QStringLiteral("id")).toString() == userId ? LoginCheck::Accepted
                                                                                 : LoginCheck::Unknown;
    } catch (const ClientResponseError &e) {
        status = e.status();
    } catch (const std::exception &) {
        co_return LoginCheck::Unknown;
    }
    // 401: the token is no longer taken; 403: it is taken, but not for a
    // user of this collection.
    if (status != 401 && status != 403)
        co_return LoginCheck::Unknown;
    if (self)
        Q_EMIT loginRefused(userId);
    co_return LoginCheck::Refused;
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

QCoro::Task<> PbSyncBackend::subscribe(QString collection, EventHandler handler)
{
    Pb::RealtimeHandler forward = [handler](const RealtimeEvent &event) { handler(event.action, event.record); };
    co_await require(m_client).collection(collection).subscribe(QString::fromUtf8("*"), std::move(forward));
}

QCoro::Task<> PbSyncBackend::unsubscribe(QString collection)
{
    co_await require(m_client).collection(collection).unsubscribe(QString::fromUtf8("*"));
}
