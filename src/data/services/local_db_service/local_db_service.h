#pragma once

#include "core/errors.h"
#include "data/services/local_db_service/db_connection.h"
#include "data/services/local_db_service/row_watch.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class LocalDbThread;

// The one local SQLite database. Owns a database thread holding the single
// connection; every call returns a task whose statements run there, one job
// at a time in call order, and resumes on the caller's thread. The interface
// thread never waits on SQLite.
class LocalDbService : public QObject
{
    Q_OBJECT
public:
    // A service over `databasePath`; empty means the default file. The first
    // service made becomes instance().
    explicit LocalDbService(QString databasePath = QString(), QObject *parent = nullptr);
    ~LocalDbService() override;

    // The process-wide service (the one main made; made on first use otherwise).
    static LocalDbService *instance();
    // "fenvaro_local.db" in the application data folder.
    static QString defaultDatabasePath();

    // The file this service opens.
    QString databasePath() const { return m_path; }
    // True once init() has succeeded.
    bool isOpen() const { return m_open.load(); }
    // Where init() kept an unreadable file it replaced with a new database
    // (its rows not yet synchronised are only there now); empty when it
    // replaced none. Read after init() has finished.
    QString keptUnreadableFile() const { return m_keptUnreadable; }

    // Opens, creates or upgrades the file to the current schema; nothing when
    // already open. A file SQLite calls not a database or corrupt is moved
    // aside and a fresh one made. Raises any other failure.
    QCoro::Task<> init();

    // Removes every synchronised row of the four synced tables and every chat
    // message with the chat's own copies of its pictures; rows not yet
    // synchronised stay. Never raises.
    QCoro::Task<> clearAll();
    // The same for one user's rows. Never raises.
    QCoro::Task<> clearUserCache(QString userId);
    // Gives the user the default expense and income categories of each kind
    // that has no live category. Never raises.
    QCoro::Task<> initializeDefaultCategories(QString userId);

    // All rows of a query. Raises DatabaseNotInitialized before init().
    QCoro::Task<QList<SqlRow>> query(QString sql, QVariantList args = {});
    // One write statement. Raises DatabaseNotInitialized before init().
    QCoro::Task<ExecResult> execute(QString sql, QVariantList args = {});

    // Runs `job(DbConnection&)` on the database thread and gives its result;
    // its exceptions reach the awaiting caller. Raises DatabaseNotInitialized
    // before init(). `job` must not touch objects of the caller's thread.
    //
    // A job is built in a local, named by what it does where a function has
    // several, and the local is awaited:
    //   auto readPending = [id](DbConnection &db) { ... };
    //   co_await m_db->run(std::move(readPending));
    // GCC 12.2 destroys a capturing lambda or a braced temporary written
    // inside a co_await expression twice, freeing what it holds twice. This
    // holds at every await of the program, not only here: a job, an event
    // handler, an options struct or a header list is built in a named local
    // first, and the local is awaited.
    template <typename Job> auto run(Job job) -> QCoro::Task<std::invoke_result_t<Job &, DbConnection &>>;
    // As run(), inside one BEGIN IMMEDIATE transaction that rolls back when
    // `job` raises.
    template <typename Job> auto transaction(Job job) -> QCoro::Task<std::invoke_result_t<Job &, DbConnection &>>;
    // As transaction(), for writes that can be made again from elsewhere
    // (records downloaded from the server): its commit does not wait for
    // the disk, and a power cut may undo it whole (DbConnection::Durability).
    template <typename Job>
    auto redoableTransaction(Job job) -> QCoro::Task<std::invoke_result_t<Job &, DbConnection &>>;

    // A watch of the rows written into `table` from now on, by any job.
    std::shared_ptr<RowWatch> watchRows(const QString &table) { return m_watches->watch(table); }

private:
    // Queues a job; it gets the open connection or null before init().
    void post(std::function<void(DbConnection *)> job);
    void openOnDbThread();

    template <typename R, typename Job>
    static void runJob(QPromise<R> &promise, Job &job, DbConnection *db,
                       std::optional<DbConnection::Durability> inTransaction);
    // Queues `job`, run alone or inside a transaction of that durability.
    template <typename Job>
    auto enqueue(Job job, std::optional<DbConnection::Durability> inTransaction)
        -> QFuture<std::invoke_result_t<Job &, DbConnection &>>;

    QString m_path;
    QString m_keptUnreadable; // written on the database thread before init() finishes
    std::atomic<bool> m_open{false};
    // Outlives the thread and its connection, which report to it.
    std::unique_ptr<RowWatches> m_watches = std::make_unique<RowWatches>();
    std::unique_ptr<LocalDbThread> m_thread;
    int m_listThread = 0;
};

template <typename R, typename Job>
void LocalDbService::runJob(QPromise<R> &promise, Job &job, DbConnection *db,
                            std::optional<DbConnection::Durability> inTransaction)
{
    promise.start();
    try {
        if (!db)
            throw DatabaseNotInitialized();
        if constexpr (std::is_void_v<R>) {
            if (inTransaction)
                db->transaction([&] { job(*db); }, *inTransaction);
            else
                job(*db);
        } else {
            if (inTransaction) {
                std::optional<R> result;
                db->transaction([&] { result.emplace(job(*db)); }, *inTransaction);
                promise.addResult(std::move(*result));
            } else {
                promise.addResult(job(*db));
            }
        }
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

template <typename Job>
auto LocalDbService::enqueue(Job job, std::optional<DbConnection::Durability> inTransaction)
    -> QFuture<std::invoke_result_t<Job &, DbConnection &>>
{
    using R = std::invoke_result_t<Job &, DbConnection &>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    post([promise, job = std::move(job), inTransaction](DbConnection *db) mutable {
        runJob<R>(*promise, job, db, inTransaction);
    });
    return future;
}

template <typename Job> auto LocalDbService::run(Job job) -> QCoro::Task<std::invoke_result_t<Job &, DbConnection &>>
{
    co_return co_await enqueue(std::move(job), std::nullopt);
}

template <typename Job>
auto LocalDbService::transaction(Job job) -> QCoro::Task<std::invoke_result_t<Job &, DbConnection &>>
{
    co_return co_await enqueue(std::move(job), DbConnection::Durability::Synced);
}

template <typename Job>
auto LocalDbService::redoableTransaction(Job job) -> QCoro::Task<std::invoke_result_t<Job &, DbConnection &>>
{
    co_return co_await enqueue(std::move(job), DbConnection::Durability::Redoable);
}
