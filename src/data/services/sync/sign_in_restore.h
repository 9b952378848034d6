#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class EntitySyncConfigBase;
class LocalDbService;
class SyncService;

// Refills the local tables from the backend at sign-in, after the database
// was emptied and before the signed-in user is set. Each step downloads one
// collection and writes it in one database transaction; every failure is
// logged and swallowed, so a sign-in never fails because of it. Run the steps
// in the order transactions, budgets, goals, categories, and the categories
// step before the default categories are created. A step does nothing (and
// logs) when the backend login belongs to another user than the one given.
class SignInRestore : public QObject
{
    Q_OBJECT
public:
    SignInRestore(LocalDbService *db, SyncService *sync, QObject *parent = nullptr);

    /// Removes the user's rows from every table (rows not yet synchronised
    /// stay), then restores the transactions. Never raises.
    QCoro::Task<> restoreTransactions(QString userId);
    /// Restores the budgets. Never raises.
    QCoro::Task<> restoreBudgets(QString userId);
    /// Restores the goals. Never raises.
    QCoro::Task<> restoreGoals(QString userId);
    /// Restores the categories, so that defaults are made only for a kind
    /// that has none on the server either. Never raises.
    QCoro::Task<> restoreCategories(QString userId);
    /// The four steps in their order.
    QCoro::Task<> restoreAll(QString userId);

private:
    QCoro::Task<> restoreStep(QString userId, const EntitySyncConfigBase *config, QString word);

    LocalDbService *m_db;
    QPointer<SyncService> m_sync;
};
