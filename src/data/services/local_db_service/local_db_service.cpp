#include "data/services/local_db_service/local_db_service.h"

#include "core/large_blocks.h"
#include "core/logging.h"
#include "core/platform/private_folder.h"
#include "data/services/local_db_service/chat_receipts.h"
#include "data/services/local_db_service/local_db_schema.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>
#include <QWaitCondition>

#include <sqlite3.h>

#include <chrono>
#include <deque>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// The database thread: a plain job queue, drained in order. The connection
// is made, used and closed on this thread only.
class LocalDbThread : public QThread
{
public:
    using Job = std::function<void(DbConnection *)>;

    void post(Job job)
    {
        QMutexLocker lock(&m_mutex);
        m_jobs.push_back(std::move(job));
        m_wake.wakeOne();
    }

    void stop()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_stopping = true;
            m_wake.wakeOne();
        }
        wait();
    }

    // Only from jobs, on this thread.
    std::unique_ptr<DbConnection> connection;

protected:
    void run() override
    {
        for (;;) {
            Job job;
            bool copyBack = false;
            {
                QMutexLocker lock(&m_mutex);
                while (m_jobs.empty() && !m_stopping) {
                    // The log is copied back once no job came for a while:
                    // not between the parts of a long write, which would
                    // wait for it.
                    if (connection && connection->logPages() >= checkpointPages) {
                        if (!m_wake.wait(&m_mutex, QDeadlineTimer(idleBeforeCheckpoint)) && m_jobs.empty() &&
                            !m_stopping) {
                            copyBack = true;
                            break;
                        }
                    } else {
                        m_wake.wait(&m_mutex);
                    }
                }
                // Jobs queued before the stop still run, so no caller is
                // left waiting on a promise that never finishes.
                if (!copyBack) {
                    if (m_jobs.empty())
                        break;
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                }
            }
            if (!copyBack) {
                job(connection.get());
                // Under a steady stream of jobs the log is bounded all the same.
                copyBack = connection && connection->logPages() >= longestLog;
            }
            if (copyBack)
                copyBackLog();
        }
        connection.reset();
    }

private:
    // SQLite's own threshold (1000 pages of 4 KiB); the bound under load is
    // 64 MiB.
    static constexpr int checkpointPages = 1000;
    static constexpr int longestLog = 16384;
    static constexpr std::chrono::milliseconds idleBeforeCheckpoint{200};

    void copyBackLog()
    {
        try {
            connection->checkpoint();
        } catch (const std::exception &e) {
            qCWarning(lcDb).noquote() << "Could not copy the log back into the local database: " +
                                             QString::fromUtf8(e.what());
        }
    }

    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
};

namespace {

LocalDbService *s_instance = nullptr;

struct DefaultCategory
{
    const char *name;
    bool isExpense;
    const char *iconName;
    quint32 color;
};

constexpr DefaultCategory defaultCategories[] = {
    {"Makanan", true, "coffee", 0xFF2196F3},      {"Transportasi", true, "car", 0xFFFF9800},
    {"Belanja", true, "shoppingBag", 0xFFF44336}, {"Hiburan", true, "gamepad2", 0xFF4CAF50},
    {"Tagihan", true, "receipt", 0xFF9C27B0},     {"Lainnya", true, "circle", 0xFF9E9E9E},
    {"Gaji", false, "wallet", 0xFF4CAF50},        {"Investasi", false, "trendingUp", 0xFF2196F3},
    {"Hadiah", false, "gift", 0xFFFF9800},        {"Lainnya", false, "circle", 0xFF9E9E9E},
};

bool isCorruptionCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The user's data is readable by this user alone: the file is made 0600
// before SQLite opens it (SQLite would make it 0644, and its journals take
// the file's mode), and an existing file of ours is narrowed to 0600. A link
// is not followed. Failures are only logged; SQLite's own open decides.
void makeFilePrivate(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        qCWarning(lcDb).noquote() << "Could not make the local database file private: " +
                                         QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat st
    {};
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0)
        qCWarning(lcDb).noquote() << "Could not narrow the local database file to 0600: " +
                                         QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

// Opens the file and brings it to the current schema; a file SQLite can read
// only in part fails here rather than at the first screen.
std::unique_ptr<DbConnection> openAndMigrate(const QString &path)
{
    makeFilePrivate(path);
    auto db = std::make_unique<DbConnection>(path);
    db->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    LocalDbSchema::migrate(*db);
    LocalDbSchema::ensureSyncIndexes(*db);
    if (!db->useWriteAheadLog())
        qCInfo(lcDb).noquote() << "Local database keeps the rollback journal: no write-ahead log here";
    return db;
}

// Moves an unreadable file (and the journal files beside it, which belong to
// it) to a dated name; returns the new name of the main file.
QString moveAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target))
        throw DatabaseException(QStringLiteral("Could not move the unreadable database aside to %1").arg(target));
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = path + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::rename(side, target + QLatin1String(suffix)))
            QFile::remove(side);
    }
    return target;
}

} // namespace

LocalDbService::LocalDbService(QString databasePath, QObject *parent)
    : QObject(parent),
      m_path(databasePath.isEmpty() ? defaultDatabasePath() : std::move(databasePath)),
      m_thread(std::make_unique<LocalDbThread>())
{
    m_thread->setObjectName(QStringLiteral("LocalDbThread"));
    m_thread->start();
    // The whole transaction list is read here: what its old copies freed
    // goes back with the hand-backs at rest.
    m_listThread = LargeBlocks::addListThread(
        [thread = m_thread.get()](std::function<void()> f) { thread->post([f](DbConnection *) { f(); }); });
    if (!s_instance)
        s_instance = this;
}

LocalDbService::~LocalDbService()
{
    LargeBlocks::removeListThread(m_listThread);
    m_thread->stop();
    if (s_instance == this)
        s_instance = nullptr;
}

LocalDbService *LocalDbService::instance()
{
    // Made on first use when main made none; lives until the process ends.
    if (!s_instance)
        new LocalDbService();
    return s_instance;
}

QString LocalDbService::defaultDatabasePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("fenvaro_local.db"));
}

void LocalDbService::post(std::function<void(DbConnection *)> job)
{
    m_thread->post(std::move(job));
}

void LocalDbService::openOnDbThread()
{
    // Runs on the database thread.
    if (m_thread->connection)
        return;
    try {
        // The user's data: its folder is this user's alone, also one an
        // older version made open to others. A folder that cannot be had so
        // (a link, another owner) is still used, as before; the log says why.
        const QString folder = QFileInfo(m_path).absolutePath();
        QString refused;
        if (PrivateFolder::ensureOwn(folder, &refused).isEmpty())
            qCWarning(lcDb).noquote() << "Local database folder " + folder + " is not private: " + refused;
        std::unique_ptr<DbConnection> db;
        try {
            db = openAndMigrate(m_path);
        } catch (const DatabaseException &e) {
            if (!isCorruptionCode(e.code()))
                throw;
            const QString aside = moveAside(m_path);
            qCWarning(lcDb).noquote() << "Local database is unreadable (" + e.message() + "); moved it to " + aside +
                                             " and created a new one; rows not yet synchronised are only there";
            db = openAndMigrate(m_path);
            m_keptUnreadable = aside;
        }
        m_watches->attach(db->handle());
        m_thread->connection = std::move(db);
        m_open.store(true);
        qCInfo(lcDb).noquote() << "SQLite Local Database initialized successfully";
    } catch (const std::exception &e) {
        qCWarning(lcDb).noquote() << "Failed to initialize SQLite Database: " + QString::fromUtf8(e.what());
        throw;
    }
}

QCoro::Task<> LocalDbService::init()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    post([this, promise](DbConnection *) {
        promise->start();
        try {
            openOnDbThread();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_await future;
}

namespace {

// Rows that still carry work for the sync (a pending change or deletion,
// or a row never pushed) are what offline use produced; clearing keeps
// them so that signing out or in never loses them.
const QString synchronisedRowCondition =
    QStringLiteral("is_deleted <> 1 AND is_synced = 1 AND pb_id IS NOT NULL AND pb_id <> ''");

const char *const syncedTables[] = {"transactions", "categories", "budgets", "goals"};

} // namespace

QCoro::Task<> LocalDbService::clearAll()
{
    try {
        auto job = [](DbConnection &db) {
            db.execute(QStringLiteral("DELETE FROM transactions WHERE ") + synchronisedRowCondition);
            QStringList pictures = ChatReceipts::deleteRows(db);
            for (const char *table : syncedTables) {
                if (qstrcmp(table, "transactions") == 0)
                    continue;
                db.execute(QStringLiteral("DELETE FROM %1 WHERE ").arg(QLatin1String(table)) +
                           synchronisedRowCondition);
            }
            return pictures;
        };
        const QStringList pictures = co_await transaction(std::move(job));
        // The chat's copies go with their rows, once the rows are gone for good.
        ChatReceipts::removeCopies(pictures);
        qCInfo(lcDb).noquote() << "All local SQLite tables cleared successfully";
    } catch (const std::exception &e) {
        qCWarning(lcDb).noquote() << "Failed to clear SQLite tables: " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<> LocalDbService::clearUserCache(QString userId)
{
    try {
        auto job = [userId](DbConnection &db) {
            const QVariantList args{userId};
            db.execute(QStringLiteral("DELETE FROM transactions WHERE user_id = ? AND ") + synchronisedRowCondition,
                       args);
            QStringList pictures = ChatReceipts::deleteRows(db, QStringLiteral("user_id = ?"), args);
            for (const char *table : syncedTables) {
                if (qstrcmp(table, "transactions") == 0)
                    continue;
                db.execute(QStringLiteral("DELETE FROM %1 WHERE user_id = ? AND ").arg(QLatin1String(table)) +
                               synchronisedRowCondition,
                           args);
            }
            return pictures;
        };
        const QStringList pictures = co_await transaction(std::move(job));
        ChatReceipts::removeCopies(pictures);
        qCInfo(lcDb).noquote() << "SQLite cache for user " + userId + " cleared successfully";
    } catch (const std::exception &e) {
        qCWarning(lcDb).noquote() << "Failed to clear SQLite user cache: " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<> LocalDbService::initializeDefaultCategories(QString userId)
{
    struct Outcome
    {
        bool expenseExisted = false;
        bool incomeExisted = false;
    };
    try {
        // Counting and inserting in one transaction on the one database
        // thread: two overlapping calls cannot both see an empty table.
        auto job = [userId](DbConnection &db) {
            const QVariantList args{userId};
            const qint64 expenses = db.scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE user_id = ? AND "
                                                             "is_expense = 1 AND is_deleted = 0"),
                                              args)
                                        .toLongLong();
            const qint64 incomes = db.scalar(QStringLiteral("SELECT COUNT(*) FROM categories WHERE user_id = ? AND "
                                                            "is_expense = 0 AND is_deleted = 0"),
                                             args)
                                       .toLongLong();
            Outcome o{expenses > 0, incomes > 0};
            if (o.expenseExisted && o.incomeExisted)
                return o;
            for (const DefaultCategory &c : defaultCategories) {
                if ((c.isExpense && o.expenseExisted) || (!c.isExpense && o.incomeExisted))
                    continue;
                db.execute(QStringLiteral("INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, "
                                          "is_synced, is_deleted) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                           {userId, QString::fromUtf8(c.name), qint64(c.isExpense ? 1 : 0),
                            QString::fromLatin1(c.iconName), qint64(c.color)});
            }
            return o;
        };
        const Outcome outcome = co_await transaction(std::move(job));
        if (outcome.expenseExisted && outcome.incomeExisted)
            co_return;
        const auto word = [](bool existed) { return existed ? QStringLiteral("exists") : QStringLiteral("created"); };
        qCInfo(lcDb).noquote() << "Default categories initialized for user " + userId +
                                      " (expense: " + word(outcome.expenseExisted) +
                                      ", income: " + word(outcome.incomeExisted) + ")";
    } catch (const std::exception &e) {
        qCWarning(lcDb).noquote() << "Failed to initialize default categories: " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<QList<SqlRow>> LocalDbService::query(QString sql, QVariantList args)
{
    auto job = [sql, args](DbConnection &db) { return db.query(sql, args); };
    co_return co_await run(std::move(job));
}

QCoro::Task<ExecResult> LocalDbService::execute(QString sql, QVariantList args)
{
    auto job = [sql, args](DbConnection &db) { return db.execute(sql, args); };
    co_return co_await run(std::move(job));
}
