#pragma once

#include "coro_wait.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/realtime_service.h"
#include "data/services/sync/pb_sync_backend.h"
#include "forwarding_backend.h"
#include "presentation/providers/sync_cycles.h"
#include "sync_stack.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The real backend client seen through a recorder: every record operation
// and subscription is written down as "<op> <collection>" in call order,
// where a push shows as "push" (its id lookup or its writes) and a pull as
// "pull" (a listing of the user's records).
class RecordingBackend : public ForwardingBackend
{
    Q_OBJECT
public:
    explicit RecordingBackend(std::unique_ptr<SyncBackend> inner)
        : ForwardingBackend(inner.get()),
          m_inner(std::move(inner))
    {}
    QStringList log;

    QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                     QString fields) override
    {
        note(fields.isEmpty() || fields.contains(QStringLiteral("updated")) ? "pull" : "push", collection);
        co_return co_await ForwardingBackend::listPage(collection, page, perPage, filter, sort, fields);
    }
    QCoro::Task<RecordPage> listKeyPage(QString collection, int perPage, QString filter, QString fields) override
    {
        // A push looks records up by their ids alone; a pull lists the
        // user's.
        const bool lookup = filter.contains(QStringLiteral("id=")) && !filter.contains(QStringLiteral("user"));
        note(lookup ? "push" : "pull", collection);
        co_return co_await ForwardingBackend::listKeyPage(collection, perPage, filter, fields);
    }
    QCoro::Task<QJsonObject> createRecord(QString collection, QJsonObject body) override
    {
        note("push", collection);
        co_return co_await ForwardingBackend::createRecord(collection, body);
    }
    QCoro::Task<QJsonObject> updateRecord(QString collection, QString id, QJsonObject body) override
    {
        note("push", collection);
        co_return co_await ForwardingBackend::updateRecord(collection, id, body);
    }
    QCoro::Task<> deleteRecord(QString collection, QString id) override
    {
        note("push", collection);
        co_await ForwardingBackend::deleteRecord(collection, id);
    }
    QCoro::Task<> writeBatch(QString collection, QList<RecordWrite> writes) override
    {
        note("push", collection);
        co_await ForwardingBackend::writeBatch(collection, std::move(writes));
    }
    QCoro::Task<> subscribe(QString collection, EventHandler handler) override
    {
        note("subscribe", collection);
        co_await ForwardingBackend::subscribe(collection, std::move(handler));
    }

    // The log with repeats of one entry folded together.
    QStringList folded() const
    {
        QStringList out;
        for (const QString &e : log)
            if (out.isEmpty() || out.last() != e)
                out << e;
        return out;
    }

private:
    void note(const char *op, const QString &collection) { log << QString::fromLatin1(op) + u' ' + collection; }
    std::unique_ptr<SyncBackend> m_inner;
};

// One device of the signed-in user with the cycle runner over it; counts
// the list reloads the cycles start.
struct CycleDevice : SyncStack<RecordingBackend>
{
    QTemporaryDir dir;
    QNetworkAccessManager nam;
    AuthStore auth;
    std::unique_ptr<LocalDbService> db;
    std::unique_ptr<PbClient> client;
    RecordingBackend *recorder = nullptr; // the stack's backend
    std::unique_ptr<SyncCycles> cycles;
    QString userId;
    QString signedInAs; // what the cycles see as the signed-in user
    int reloads = 0;

    explicit CycleDevice(const QString &baseUrl, bool openDatabase = true)
    {
        db = std::make_unique<LocalDbService>(dir.filePath(QStringLiteral("device.db")));
        if (openDatabase)
            TestSupport::wait(db->init());
        client = std::make_unique<PbClient>(QUrl(baseUrl), &auth, &nam);
        client->realtime()->setReconnectDelays({50, 100, 200});
        buildSync(db.get(), std::make_unique<RecordingBackend>(std::make_unique<PbSyncBackend>(client.get())));
        recorder = backend.get();
        SyncCycles::Hooks hooks;
        hooks.currentUserId = [this] { return signedInAs; };
        hooks.reloadLists = [this] { ++reloads; };
        cycles = std::make_unique<SyncCycles>(sync.get(), realtime.get(), std::move(hooks));
    }
    ~CycleDevice()
    {
        cycles.reset();
        TestSupport::wait(realtime->unsubscribe());
        tearDownSync();
        client.reset();
        db.reset();
    }

    void signIn(const QString &email, const QString &password)
    {
        TestSupport::wait(client->collection(QStringLiteral("users")).authWithPassword(email, password));
        userId = auth.userId();
        signedInAs = userId;
    }
};
