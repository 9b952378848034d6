/*
 * Gives tests a temporary database with sync services over an offline backend, helpers that seed
 * it and a way to stall its thread. Building the fixture opens the database, puts the sync stack
 * on it and then sets user u1; the stack is taken down before the database. The insert helpers run
 * as database jobs and bypass the holders, so a test normally seeds its rows before a holder
 * loads. Pushes and remote deletes end in an engine that records them and can be told to fail.
 */
#pragma once

#include "coro_wait.h"
#include "offline_backend.h"
#include "data/services/local_db_service/local_db_service.h"
#include "presentation/providers/notification_provider.h"
#include "sync_stack.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <semaphore>

// Counts pushes and remote deletes; fails the next `failPushes` pushes.
class RecordingEngine : public SyncEngine
{
public:
    using SyncEngine::SyncEngine;
    // Counts every call, including one that then fails.
    int pushes = 0;
    // Counts down with each failure: set to 2, the first two pushes throw and the third succeeds.
    int failPushes = 0;
    // Local row ids in the order of the calls; a repeated delete shows up twice.
    QList<qint64> remoteDeletes;

    QCoro::Task<> syncPending(QString userId, const EntitySyncConfigBase &config, PushPause) override
    {
        Q_UNUSED(userId);
        Q_UNUSED(config);
        ++pushes;
        if (failPushes > 0) {
            --failPushes;
            // Thrown inside a coroutine, so it is kept in the task and reaches the caller where
            // the task is awaited.
            throw AppException(QStringLiteral("push failed"));
        }
        co_return;
    }
    // Leaves both push counters alone, so failPushes does not make a delete fail.
    QCoro::Task<> deleteFromCloud(qint64 localId, const EntitySyncConfigBase &config) override
    {
        Q_UNUSED(config);
        remoteDeletes.append(localId);
        co_return;
    }
};

// Keeps the database thread busy from construction until release() or the
// end of the scope: every job queued meanwhile waits, so the holders that
// start loading stay loading and a write waits at its first step that
// reaches SQLite.
class DatabaseHold
{
public:
    // The semaphore starts at 0, so the job blocks in acquire() until release() adds the one
    // permit.
    explicit DatabaseHold(LocalDbService *db) : m_gate(std::make_shared<std::binary_semaphore>(0))
    {
        // The job shares ownership of the gate, which therefore lives as long as either side still
        // uses it.
        auto hold = [gate = m_gate](DbConnection &) { gate->acquire(); };
        m_job.emplace(db->run(std::move(hold)));
    }
    // A job left blocked would hold up the database thread and everything that waits for it, so
    // leaving the scope opens the gate too.
    ~DatabaseHold() { release(); }
    DatabaseHold(const DatabaseHold &) = delete;
    DatabaseHold &operator=(const DatabaseHold &) = delete;
    void release()
    {
        // An empty m_job means already released, which lets a test call this early and the
        // destructor call it again.
        if (!m_job)
            return;
        // Has to come before the wait: the job ends only after it gets the permit, so the other
        // order would never return.
        m_gate->release();
        TestSupport::wait(std::move(*m_job));
        m_job.reset();
    }

private:
    std::shared_ptr<std::binary_semaphore> m_gate;
    std::optional<QCoro::Task<>> m_job;
};

// A temporary database with the sync services over an offline backend.
struct HolderFixture : SyncStack<OfflineBackend, RecordingEngine>
{
    // Declared before db, so the folder is removed after the database object is gone.
    QTemporaryDir dir;
    std::unique_ptr<LocalDbService> db;
    NotificationNotifier notifications;

    HolderFixture()
    {
        db = std::make_unique<LocalDbService>(dir.filePath(QStringLiteral("holders.db")));
        // Waited for, so that the sync services are built on an opened database.
        TestSupport::wait(db->init());
        buildSync(db.get(), std::make_unique<OfflineBackend>());
        notifications.setCurrentUser(QStringLiteral("u1"));
    }
    // db is a member here while the stack is a base class, which is destroyed later. Without this
    // call the services would outlive the database they point to.
    ~HolderFixture() { tearDownSync(); }

    // Returns the new local row id. The row counts as already synced, so it is not waiting to be
    // pushed; without a pbId that column is stored as NULL.
    qint64 insertTransaction(const QString &user, qint64 amount, bool expense, const QString &category,
                             const QString &dateText, const QVariant &pbId = {})
    {
        const SqlRow row{{QStringLiteral("user_id"), user},
                         {QStringLiteral("amount"), amount},
                         {QStringLiteral("is_expense"), qint64(expense ? 1 : 0)},
                         {QStringLiteral("category"), category},
                         {QStringLiteral("date"), dateText},
                         {QStringLiteral("pb_id"), pbId},
                         {QStringLiteral("is_synced"), qint64(1)},
                         {QStringLiteral("is_deleted"), qint64(0)}};
        // The job takes its own copy of the row, because it runs on the database thread.
        return TestSupport::wait(
            db->run([row](DbConnection &c) { return c.insert(QStringLiteral("transactions"), row).lastInsertId; }));
    }
    // The period is fixed to monthly; the threshold is a share such as 0.8 and is stored
    // unchanged.
    qint64 insertBudget(const QString &user, const QString &category, qint64 amount, double threshold)
    {
        const SqlRow row{{QStringLiteral("user_id"), user},
                         {QStringLiteral("category"), category},
                         {QStringLiteral("amount"), amount},
                         {QStringLiteral("period"), QStringLiteral("monthly")},
                         {QStringLiteral("warning_threshold"), threshold},
                         {QStringLiteral("is_synced"), qint64(1)},
                         {QStringLiteral("is_deleted"), qint64(0)}};
        return TestSupport::wait(
            db->run([row](DbConnection &c) { return c.insert(QStringLiteral("budgets"), row).lastInsertId; }));
    }
    qint64 insertCategory(const QString &user, const QString &name, bool expense, const QString &icon, qint64 color)
    {
        const SqlRow row{{QStringLiteral("user_id"), user},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("is_expense"), qint64(expense ? 1 : 0)},
                         {QStringLiteral("icon_name"), icon},
                         {QStringLiteral("color_value"), color},
                         {QStringLiteral("is_synced"), qint64(1)},
                         {QStringLiteral("is_deleted"), qint64(0)}};
        return TestSupport::wait(
            db->run([row](DbConnection &c) { return c.insert(QStringLiteral("categories"), row).lastInsertId; }));
    }
    // The categories the screens pick from: three for expenses (one of them
    // "Lainnya") and two for incomes (again one "Lainnya").
    void insertEverydayCategories(const QString &user)
    {
        insertCategory(user, QStringLiteral("Makanan"), true, QStringLiteral("utensils"), 0xFFF97316);
        insertCategory(user, QStringLiteral("Transportasi"), true, QStringLiteral("car"), 0xFF3B82F6);
        // The name appears again among the incomes below; the two rows differ by is_expense, so a
        // lookup by name alone is ambiguous.
        insertCategory(user, QStringLiteral("Lainnya"), true, QStringLiteral("circle"), 0xFF64748B);
        insertCategory(user, QStringLiteral("Gaji"), false, QStringLiteral("wallet"), 0xFF10B981);
        insertCategory(user, QStringLiteral("Lainnya"), false, QStringLiteral("gift"), 0xFF8B5CF6);
    }
    qint64 insertGoal(const QString &user, const QString &name, qint64 target, qint64 current, const QString &deadline,
                      const QString &icon, qint64 color)
    {
        const SqlRow row{{QStringLiteral("user_id"), user},         {QStringLiteral("name"), name},
                         {QStringLiteral("target_amount"), target}, {QStringLiteral("current_amount"), current},
                         {QStringLiteral("deadline"), deadline},    {QStringLiteral("icon_name"), icon},
                         {QStringLiteral("color_value"), color},    {QStringLiteral("is_synced"), qint64(1)},
                         {QStringLiteral("is_deleted"), qint64(0)}};
        return TestSupport::wait(
            db->run([row](DbConnection &c) { return c.insert(QStringLiteral("goals"), row).lastInsertId; }));
    }
    // Arguments fill the placeholders in order. Reads the tables directly, so it shows what is
    // stored and not what a holder has in its list.
    QList<SqlRow> rows(const QString &sql, const QVariantList &args = {})
    {
        return TestSupport::wait(db->query(sql, args));
    }
};

// Waits until `pred` holds (or fails the test after 5 s).
#define WAIT_UNTIL(pred) QVERIFY(QTest::qWaitFor([&] { return bool(pred); }, 5000))
