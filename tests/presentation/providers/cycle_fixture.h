#pragma once

#include "coro_wait.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/realtime_service.h"
#include "data/services/sync/pb_sync_backend.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "presentation/providers/sync_cycles.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The real backend client seen through a recorder: every record operation
// and subscription is written down as "<op> <collection>" in call order,
// where a push shows as "push" (its id lookup or its writes) and a pull as
// "pull" (a full listing).
class RecordingBackend : public SyncBackend
{
    Q_OBJECT
public:
    explicit RecordingBackend(SyncBackend *inner) : m_inner(inner)
    {
        connect(inner, &SyncBackend::realtimeReconnected, this, &SyncBackend::realtimeReconnected);
    }
    QStringList log;

    bool isLoginValid() const override { return m_inner->isLoginValid(); }
    QString loginUserId() const override { return m_inner->loginUserId(); }
    QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                      QString fields) override
    {
        note(fields.isEmpty() ? "pull" : "push", collection);
        co_return co_await m_inner->listPage(collection, page, perPage, filter, sort, fields);
    }
    QCoro::Task<QJsonObject> createRecord(QString collection, QJsonObject body) override
    {
        note("push", collection);
        co_return co_await m_inner->createRecord(collection, body);
    }
    QCoro::Task<QJsonObject> updateRecord(QString collection, QString id, QJsonObject body) override
    {
        note("push", collection);
        co_return co_await m_inner->updateRecord(collection, id, body);
    }
    QCoro::Task<> deleteRecord(QString collection, QString id) override
    {
        note("push", collection);
        co_await m_inner->deleteRecord(collection, id);
    }
    int batchLimit() const override { return m_inner->batchLimit(); }
    QCoro::Task<> writeBatch(QString collection, QList<RecordWrite> writes) override
    {
        note("push", collection);
        co_await m_inner->writeBatch(collection, std::move(writes));
    }
    QCoro::Task<> subscribe(QString collection, EventHandler handler) override
    {
        note("subscribe", collection);
        co_await m_inner->subscribe(collection, std::move(handler));
    }
    QCoro::Task<> unsubscribe(QString collection) override { co_await m_inner->unsubscribe(collection); }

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
    SyncBackend *m_inner;
};

// One device of the signed-in user with the cycle runner over it; counts
// the list reloads the cycles start.
struct CycleDevice
{
    QTemporaryDir dir;
    QNetworkAccessManager nam;
    AuthStore auth;
    std::unique_ptr<LocalDbService> db;
    std::unique_ptr<PbClient> client;
    std::unique_ptr<PbSyncBackend> backend;
    std::unique_ptr<RecordingBackend> recorder;
    std::unique_ptr<SyncEngine> engine;
    std::unique_ptr<SyncService> sync;
    std::unique_ptr<RealtimeSyncService> realtime;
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
        backend = std::make_unique<PbSyncBackend>(client.get());
        recorder = std::make_unique<RecordingBackend>(backend.get());
        engine = std::make_unique<SyncEngine>(db.get(), recorder.get());
        sync = std::make_unique<SyncService>(engine.get());
        realtime = std::make_unique<RealtimeSyncService>(db.get(), recorder.get(), sync.get());
        SyncCycles::Hooks hooks;
        hooks.currentUserId = [this] { return signedInAs; };
        hooks.reloadLists = [this] { ++reloads; };
        cycles = std::make_unique<SyncCycles>(sync.get(), realtime.get(), std::move(hooks));
    }
    ~CycleDevice()
    {
        cycles.reset();
        TestSupport::wait(realtime->unsubscribe());
        realtime.reset();
        sync.reset();
        engine.reset();
        recorder.reset();
        backend.reset();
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
