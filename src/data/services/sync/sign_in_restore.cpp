#include "data/services/sync/sign_in_restore.h"

#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/download_writer.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "data/services/sync/sync_store.h"

namespace {
// Whether the login may fill `userId`'s tables: it is that user's, or there
// is none (the downloads are then empty). A newer sign-in holds the login
// otherwise: its records must not land under this user.
bool loginAllows(const SyncService *sync, const QString &userId, const QString &word)
{
    const SyncEngine *engine = sync ? sync->engine() : nullptr;
    const QString login = engine && engine->backend() ? engine->backend()->loginUserId() : QString();
    if (login.isEmpty() || login == userId)
        return true;
    qCWarning(lcAuth).noquote() << QString::fromUtf8("Restore of ") + word +
                                       QString::fromUtf8(" skipped: the login belongs to another user");
    return false;
}
} // namespace

SignInRestore::SignInRestore(LocalDbService *db, SyncService *sync, QObject *parent)
    : QObject(parent),
      m_db(db),
      m_sync(sync)
{}

QCoro::Task<> SignInRestore::restoreStep(QString userId, const EntitySyncConfigBase *config, QString word)
{
    if (!loginAllows(m_sync, userId, word))
        co_return;
    QPointer self(this);
    // `config` belongs to the sync service; the step and its database job
    // keep a copy of their own, as the job may still be queued when that
    // service is gone.
    const std::shared_ptr<const EntitySyncConfigBase> owned = config->clone();
    bool failed = false;
    QString error;
    try {
        // Taken before the download: a row that realtime writes while it
        // runs may hold a newer version than the one read.
        SyncStore::Stamps before;
        if (m_db && m_db->isOpen()) {
            auto readStamps = [table = owned->tableName(), userId](DbConnection &c) {
                return SyncStore::rowStamps(c, table, userId);
            };
            before = co_await m_db->run(std::move(readStamps));
            if (!self || !m_sync)
                co_return;
        }
        // Each part is written while the next travels.
        auto restorePart = [owned, userId, before = std::move(before)](DbConnection &c, const DownloadResult &part) {
            SyncStore::MergeResult done;
            done.written = SyncStore::restore(c, *owned, userId, part.maps, &part.stamps, &before);
            return done;
        };
        const auto writer = std::make_shared<DownloadWriter>(m_db, std::move(restorePart));
        DownloadSink parts = writer->sink();
        co_await m_sync->engine()->downloadAll(*owned, QString(), std::move(parts));
        if (!self)
            co_return;
        co_await writer->finish();
        if (!self || writer->received() == 0)
            co_return;
        const int count = writer->result().written;
        qCInfo(lcAuth).noquote() << QString::fromUtf8("Restored %1 %2 from cloud into SQLite").arg(count).arg(word);
    } catch (const std::exception &e) {
        failed = true;
        error = Errors::displayText(e);
    }
    if (failed)
        qCWarning(lcAuth).noquote() << QString::fromUtf8("Failed to restore ") + word +
                                           QString::fromUtf8(" from cloud on login: ") + error;
}

QCoro::Task<> SignInRestore::restoreTransactions(QString userId)
{
    if (!loginAllows(m_sync, userId, QString::fromUtf8("transactions")))
        co_return;
    QPointer self(this);
    // Logs its own failure and never raises.
    if (m_db)
        co_await m_db->clearUserCache(userId);
    if (!self || !m_sync)
        co_return;
    co_await restoreStep(userId, &m_sync->transactionConfig(), QString::fromUtf8("transactions"));
}

QCoro::Task<> SignInRestore::restoreBudgets(QString userId)
{
    if (!m_sync)
        co_return;
    co_await restoreStep(userId, &m_sync->budgetConfig(), QString::fromUtf8("budgets"));
}

QCoro::Task<> SignInRestore::restoreGoals(QString userId)
{
    if (!m_sync)
        co_return;
    co_await restoreStep(userId, &m_sync->goalConfig(), QString::fromUtf8("goals"));
}

QCoro::Task<> SignInRestore::restoreCategories(QString userId)
{
    if (!m_sync)
        co_return;
    co_await restoreStep(userId, &m_sync->categoryConfig(), QString::fromUtf8("categories"));
}

QCoro::Task<> SignInRestore::restoreAll(QString userId)
{
    QPointer self(this);
    co_await restoreTransactions(userId);
    if (self)
        co_await restoreBudgets(userId);
    if (self)
        co_await restoreGoals(userId);
    if (self)
        co_await restoreCategories(userId);
}
