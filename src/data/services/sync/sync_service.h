#pragma once

#include "data/services/sync/entity_sync_config.h"
#include "data/services/sync/sync_lock.h"
#include "domain/entities/sql_row.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class SyncEngine;

// The one door to the sync engine: one entry point per kind and operation.
// Pushes, single pushes and remote deletes run one at a time, in the order
// they were asked for, under one lock; pulls and downloads bypass it. A push
// of many batches lets the callers that queued meanwhile run between two of
// its batches, then goes on.
class SyncService : public QObject
{
    Q_OBJECT
public:
    explicit SyncService(SyncEngine *engine, QObject *parent = nullptr);
    ~SyncService() override;

    /// The process-wide service (the first one made).
    static SyncService *instance();

    /// Pushes pending transactions (locked); raises what the engine raises.
    QCoro::Task<> syncPendingTransactions(QString userId);
    QCoro::Task<> syncPendingBudgets(QString userId);
    QCoro::Task<> syncPendingGoals(QString userId);
    QCoro::Task<> syncPendingCategories(QString userId);

    /// Pulls and merges (not locked); never raises.
    QCoro::Task<> pullTransactions(QString userId);
    QCoro::Task<> pullBudgets(QString userId);
    QCoro::Task<> pullGoals(QString userId);
    QCoro::Task<> pullCategories(QString userId);

    /// Pushes one entity (locked) and gives it back with its backend id and
    /// synchronised flag as stored.
    QCoro::Task<Budget> syncBudget(Budget budget);
    QCoro::Task<Goal> syncGoal(Goal goal);
    QCoro::Task<SyncableCategory> syncCategory(SyncableCategory category);

    /// Deletes the row's backend record, then the row (locked).
    QCoro::Task<> deleteTransactionFromCloud(qint64 localId);
    QCoro::Task<> deleteBudgetFromCloud(qint64 localId);
    QCoro::Task<> deleteGoalFromCloud(qint64 localId);
    QCoro::Task<> deleteCategoryFromCloud(qint64 localId);

    /// The signed-in user's records as download maps (not locked); empty when
    /// signed out or on failure.
    QCoro::Task<QList<SqlRow>> downloadFromCloud();
    QCoro::Task<QList<SqlRow>> downloadBudgetsFromCloud();
    QCoro::Task<QList<SqlRow>> downloadGoalsFromCloud();
    QCoro::Task<QList<SqlRow>> downloadCategoriesFromCloud();

    /// Ends the running pushes, single pushes and remote deletes before
    /// their next request (see SyncEngine::stopPushes); the rows they did not
    /// reach stay pending.
    void stopPushes();

    SyncEngine *engine() const { return m_engine; }
    const TransactionSyncConfig &transactionConfig() const { return m_transactions; }
    const BudgetSyncConfig &budgetConfig() const { return m_budgets; }
    const GoalSyncConfig &goalConfig() const { return m_goals; }
    const CategorySyncConfig &categoryConfig() const { return m_categories; }
    /// The lock of the push entry points (for tests and diagnostics).
    const SyncLock &lock() const { return m_lock; }

private:
    QCoro::Task<> lockedPending(QString userId, const EntitySyncConfigBase &config);
    QCoro::Task<> lockedDelete(qint64 localId, const EntitySyncConfigBase &config);
    /// Lets the callers waiting for the lock run, then has it back (awaited
    /// by the push that holds it).
    QCoro::Task<> handOverLock();

    SyncEngine *m_engine;
    TransactionSyncConfig m_transactions;
    BudgetSyncConfig m_budgets;
    GoalSyncConfig m_goals;
    CategorySyncConfig m_categories;
    SyncLock m_lock;
};
