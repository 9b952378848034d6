/*
 * Builds a working client in one object, from database file to sync services, so a test can run
 * several against one server. Construction opens the database, then puts the client and the
 * inherited sync stack on top; signing in is a separate step. The helpers below run SQL as jobs on
 * the same database and block until the result is there, while the free function at the end reads
 * the server's side for comparison.
 */
#pragma once

#include "coro_wait.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/realtime_service.h"
#include "data/services/sync/pb_sync_backend.h"
#include "data/services/sync/sign_in_restore.h"
#include "pb_test_server.h"
#include "sync_stack.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

// One "device" of a sync test: its own database file, login and client, and
// the sync services over them.
struct SyncTestDevice : SyncStack<PbSyncBackend>
{
    // Declared before `dbPath`, whose initialiser already needs the directory. Its files go with
    // it, so a second device opened on this database must not outlive this one.
    QTemporaryDir dir;
    QNetworkAccessManager nam;
    AuthStore auth;
    std::unique_ptr<LocalDbService> db;
    std::unique_ptr<PbClient> client;
    QString userId;
    QString dbPath;

    /// With `dbFile`, the device opens that database instead of a new one:
    /// the application started again on the same device.
    explicit SyncTestDevice(const QString &baseUrl, const QString &dbFile = QString())
        : dbPath(dbFile.isEmpty() ? dir.filePath(QStringLiteral("device.db")) : dbFile)
    {
        db = std::make_unique<LocalDbService>(dbPath);
        TestSupport::wait(db->init());
        client = std::make_unique<PbClient>(QUrl(baseUrl), &auth, &nam);
        client->realtime()->setReconnectDelays({50, 100, 200});
        buildSync(db.get(), std::make_unique<PbSyncBackend>(client.get()));
    }
    // The base class is destroyed after these members, so the stack has to be taken down here,
    // while the client and database it points to still exist. The base's own call then finds null
    // pointers and does nothing.
    ~SyncTestDevice()
    {
        tearDownSync();
        client.reset();
        db.reset();
    }

    void signIn(const QString &email, const QString &password)
    {
        TestSupport::wait(client->collection(QStringLiteral("users")).authWithPassword(email, password));
        userId = auth.userId();
    }

    qint64 insert(const QString &table, const SqlRow &row)
    {
        auto job = [table, row](DbConnection &c) { return c.insert(table, row).lastInsertId; };
        return TestSupport::wait(db->run(std::move(job)));
    }
    // The arguments are taken by value because the coroutine may still be suspended after the
    // caller's strings are gone.
    QCoro::Task<> execAsync(QString sql, QVariantList args = {})
    {
        auto job = [sql, args](DbConnection &c) { c.execute(sql, args); };
        co_await db->run(std::move(job));
    }
    void exec(const QString &sql, const QVariantList &args = {}) { TestSupport::wait(execAsync(sql, args)); }
    QList<SqlRow> query(const QString &sql, const QVariantList &args = {})
    {
        auto job = [sql, args](DbConnection &c) { return c.query(sql, args); };
        return TestSupport::wait(db->run(std::move(job)));
    }
    QList<SqlRow> rows(const QString &table, const QString &where = QStringLiteral("1"), const QVariantList &args = {})
    {
        // Table and condition become part of the SQL text and only `args` are bound; the default
        // condition "1" holds for every row. The table needs an `id` column, for `count` as well.
        return query(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id").arg(table, where), args);
    }
    qint64 count(const QString &table, const QString &where = QStringLiteral("1"), const QVariantList &args = {})
    {
        return rows(table, where, args).size();
    }
};

// The server's records of a collection, read as the superuser.
inline QList<QJsonObject> serverRecords(PbTestServer &server, const QString &collection)
{
    QList<QJsonObject> all;
    // A full page means there may be more: with 2000 records, pages 1 and 2 are full and the empty
    // page 3 ends the loop. Sorting by id keeps the order the same between requests.
    for (int page = 1;; ++page) {
        const QJsonObject answer = server.request(
            "GET", QStringLiteral("/api/collections/%1/records?perPage=1000&sort=id&page=%2").arg(collection).arg(page),
            {}, server.superuserToken());
        const QJsonArray items = answer.value(QStringLiteral("items")).toArray();
        for (const QJsonValue &v : items)
            all.append(v.toObject());
        if (items.size() < 1000)
            break;
    }
    return all;
}
