/*
 * Builds the client, database and sync services of one device in its constructor, and the
 * authentication holder on top of them in start(). Until start() has run, auth is null, so
 * waitForCheck() must come after it. Two devices made one after the other over the same store act
 * as a restart of the program. The row helpers go straight to the database, so a test can prepare
 * or read local state without the sync services taking part.
 */
#pragma once

#include "coro_wait.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_auth_service.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/pocketbase/secure_store.h"
#include "data/services/sync/pb_sync_backend.h"
#include "presentation/providers/auth_provider.h"
#include "sync_stack.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// One program run against a backend: its protected store (shared between
// runs to stand for one keyring), database file, client, sync services and
// the authentication holder.
struct AuthTestDevice : SyncStack<PbSyncBackend>
{
    std::shared_ptr<MemorySecureStore> store;
    QString dbPath;
    // Declared before core, which is given its address, so it is destroyed later.
    QNetworkAccessManager nam;
    std::unique_ptr<PbCore> core;
    std::unique_ptr<PocketbaseService> facade;
    std::unique_ptr<LocalDbService> db;
    std::unique_ptr<AuthNotifier> auth;

    AuthTestDevice(const QString &baseUrl, std::shared_ptr<MemorySecureStore> sharedStore, const QString &databasePath,
                   bool openDb = true)
        : store(std::move(sharedStore)),
          dbPath(databasePath)
    {
        core = TestSupport::wait(PbCore::createPersistent(QUrl(baseUrl), store, &nam));
        facade = std::make_unique<PocketbaseService>(core.get());
        db = std::make_unique<LocalDbService>(dbPath);
        if (openDb)
            TestSupport::wait(db->init());
        buildSync(db.get(), std::make_unique<PbSyncBackend>(core->pb()), WithoutRealtime);
    }
    ~AuthTestDevice()
    {
        // The holder has raw pointers to the facade, the database and the sync services, so it
        // goes first.
        auth.reset();
        // The sync services sit in the base class, which is destroyed after this struct's own
        // members; without this call they would outlive the database and client they use.
        tearDownSync();
        // Lets pending writes of the login reach the store before another device reads it.
        if (core)
            TestSupport::wait(core->flushPersistence());
        facade.reset();
        db.reset();
        core.reset();
    }

    // Makes the holder (this is the program's start with the saved login).
    AuthNotifier *start()
    {
        auth = std::make_unique<AuthNotifier>(facade.get(), db.get(), sync.get());
        // Each start makes a new holder with this limit, so a test that needs another sets it
        // afterwards.
        auth->setLogoutPushLimit(std::chrono::milliseconds(1500));
        return auth.get();
    }
    // Waits for the check of the restored login to end.
    void waitForCheck()
    {
        QSignalSpy done(auth.get(), &AuthNotifier::sessionCheckFinished);
        // If the check has already ended, no further signal would come and the wait would fail
        // after 20 seconds.
        if (!auth->isSessionChecked())
            QVERIFY(done.wait(20000));
    }

    qint64 insertTransaction(const QString &userId, bool synced, const QString &pbId = QString(),
                             const QString &category = QStringLiteral("Makanan"))
    {
        SqlRow row{{QStringLiteral("user_id"), userId},
                   {QStringLiteral("amount"), 15000},
                   {QStringLiteral("is_expense"), 1},
                   {QStringLiteral("category"), category},
                   {QStringLiteral("date"), QStringLiteral("2025-01-10T12:00:00")},
                   {QStringLiteral("note"), QStringLiteral("kopi")},
                   {QStringLiteral("is_synced"), synced ? 1 : 0},
                   {QStringLiteral("is_deleted"), 0}};
        // Left out when empty, so the row matches "pb_id IS NULL".
        if (!pbId.isEmpty())
            row.insert(QStringLiteral("pb_id"), pbId);
        auto job = [row](DbConnection &c) { return c.insert(QStringLiteral("transactions"), row).lastInsertId; };
        return TestSupport::wait(db->run(std::move(job)));
    }
    QList<SqlRow> rows(const QString &table, const QString &where = QStringLiteral("1"), const QVariantList &args = {})
    {
        // The condition goes in as text and its values through args: "is_synced = 0" gives "...
        // WHERE is_synced = 0 ORDER BY id", lowest id first.
        return TestSupport::wait(
            db->query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id").arg(table, where), args));
    }
};
