/*
 * Routes each sync request for transactions, budgets, goals and categories to one shared engine,
 * pairing it with that kind's config member. Pushes and remote deletes first await m_lock in a
 * coroutine whose guard spans the engine call, while pulls and downloads return the engine's task
 * directly and so can overlap a running push.
 */
#include "data/services/sync/sync_service.h"

#include "data/services/sync/sync_engine.h"

namespace {
SyncService *s_instance = nullptr;
}

SyncService::SyncService(SyncEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    if (!s_instance)
        s_instance = this;
}

SyncService::~SyncService()
{
    // Only the registered service clears the pointer. A second service still alive is not
    // promoted, so instance() then gives null until another is constructed.
    if (s_instance == this)
        s_instance = nullptr;
}

SyncService *SyncService::instance()
{
    return s_instance;
}

void SyncService::stopPushes()
{
    // Takes no lock: waiting for it would mean waiting for the very push that is to be stopped.
    m_engine->stopPushes();
}

// userId is taken by value because the coroutine outlives the call; config stays a reference, so
// it must be a member of this service, as the callers below pass.
QCoro::Task<> SyncService::lockedPending(QString userId, const EntitySyncConfigBase &config)
{
    auto guard = co_await m_lock.acquire();
    // A long push lets the callers queued meanwhile run between its batches
    // (a new expense need not wait for a whole reset to reach the server).
    QPointer self(this);
    SyncEngine::PushPause pause = [self]() -> QCoro::Task<> {
        // The lambda is no coroutine itself, so this throws straight from the call, before any
        // task exists.
        if (!self)
            throw PushStopped();
        return self->handOverLock();
    };
    co_await m_engine->syncPending(userId, config, std::move(pause));
}

QCoro::Task<> SyncService::handOverLock()
{
    // With A holding and B, C queued, the queue becomes B, C, A: B runs, then C, and C's release
    // resumes A. A caller arriving meanwhile lands behind A. A's guard is untouched and still
    // releases once, at the end of its push.
    co_await m_lock.handOver();
}

QCoro::Task<> SyncService::lockedDelete(qint64 localId, const EntitySyncConfigBase &config)
{
    auto guard = co_await m_lock.acquire();
    co_await m_engine->deleteFromCloud(localId, config);
}

QCoro::Task<> SyncService::syncPendingTransactions(QString userId)
{
    return lockedPending(std::move(userId), m_transactions);
}
QCoro::Task<> SyncService::syncPendingBudgets(QString userId)
{
    return lockedPending(std::move(userId), m_budgets);
}
QCoro::Task<> SyncService::syncPendingGoals(QString userId)
{
    return lockedPending(std::move(userId), m_goals);
}
QCoro::Task<> SyncService::syncPendingCategories(QString userId)
{
    return lockedPending(std::move(userId), m_categories);
}

QCoro::Task<> SyncService::pullTransactions(QString userId)
{
    return m_engine->pullAndMerge(std::move(userId), m_transactions);
}
QCoro::Task<> SyncService::pullBudgets(QString userId)
{
    return m_engine->pullAndMerge(std::move(userId), m_budgets);
}
QCoro::Task<> SyncService::pullGoals(QString userId)
{
    return m_engine->pullAndMerge(std::move(userId), m_goals);
}
QCoro::Task<> SyncService::pullCategories(QString userId)
{
    return m_engine->pullAndMerge(std::move(userId), m_categories);
}

QCoro::Task<Budget> SyncService::syncBudget(Budget budget)
{
    auto guard = co_await m_lock.acquire();
    // The result is ready before the guard goes, so the next waiter starts only after this push
    // has ended.
    co_return co_await m_engine->syncSingle(std::move(budget), m_budgets);
}
QCoro::Task<Goal> SyncService::syncGoal(Goal goal)
{
    auto guard = co_await m_lock.acquire();
    co_return co_await m_engine->syncSingle(std::move(goal), m_goals);
}
QCoro::Task<SyncableCategory> SyncService::syncCategory(SyncableCategory category)
{
    auto guard = co_await m_lock.acquire();
    co_return co_await m_engine->syncSingle(std::move(category), m_categories);
}

QCoro::Task<> SyncService::deleteTransactionFromCloud(qint64 localId)
{
    return lockedDelete(localId, m_transactions);
}
QCoro::Task<> SyncService::deleteBudgetFromCloud(qint64 localId)
{
    return lockedDelete(localId, m_budgets);
}
QCoro::Task<> SyncService::deleteGoalFromCloud(qint64 localId)
{
    return lockedDelete(localId, m_goals);
}
QCoro::Task<> SyncService::deleteCategoryFromCloud(qint64 localId)
{
    return lockedDelete(localId, m_categories);
}

QCoro::Task<QList<SqlRow>> SyncService::downloadFromCloud()
{
    return m_engine->downloadFromCloud(m_transactions);
}
QCoro::Task<QList<SqlRow>> SyncService::downloadBudgetsFromCloud()
{
    return m_engine->downloadFromCloud(m_budgets);
}
QCoro::Task<QList<SqlRow>> SyncService::downloadGoalsFromCloud()
{
    return m_engine->downloadFromCloud(m_goals);
}
QCoro::Task<QList<SqlRow>> SyncService::downloadCategoriesFromCloud()
{
    return m_engine->downloadFromCloud(m_categories);
}
