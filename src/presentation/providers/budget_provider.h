#pragma once

#include "data/repositories/budget_repository.h"
#include "presentation/providers/entity_models.h"
#include "presentation/providers/holder_write.h"
#include "presentation/providers/list_state.h"
#include "presentation/providers/row_reconcile.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

class LocalDbService;
class RealtimeSyncService;
class SyncService;

// `budgetProvider`: the signed-in user's live monthly budgets, in the
// table's order. Each write changes the list at once, writes SQLite,
// pushes (or deletes remotely), and reloads.
class BudgetNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.budgetProvider")
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(ListModelBase *items READ model CONSTANT)
public:
    /// A holder of `userId`'s budgets (none: nobody signed in); starts the
    /// load and, with a user, sets the realtime reload callback. `realtime` may be null.
    BudgetNotifier(LocalDbService *db, SyncService *sync, RealtimeSyncService *realtime, std::optional<QString> userId,
                   QObject *parent = nullptr);
    ~BudgetNotifier() override;

    /// Reads the live rows into the state. Never raises.
    QCoro::Task<> loadBudgets();
    /// Adds a budget of the user. Raises storage failures (after a reload).
    QCoro::Task<> addBudget(QString category, qint64 amount, QString period, double warningThreshold);
    /// Writes a changed budget (matched by local id).
    QCoro::Task<> updateBudget(Budget budget);
    /// Deletes a budget, waits for its remote delete, then reloads.
    QCoro::Task<> deleteBudget(qint64 id);
    /// Clears the realtime reload callback.
    void dispose();

    const ListState<Budget> &state() const { return m_state; }
    std::optional<QString> userId() const { return m_userId; }
    bool isLoading() const { return m_state.isLoading(); }
    bool hasError() const { return m_state.isError(); }
    QString errorText() const { return m_state.error; }
    BudgetListModel *model() { return &m_model; }

Q_SIGNALS:
    void stateChanged();

private:
    void setState(ListState<Budget> state);
    // Brings the list in line with the rows written since the last look.
    QCoro::Task<> followChanges();
    // This holder as the write path sees it.
    HolderWrite::Target<Budget> writeTarget();

    BudgetRepository m_repository;
    QPointer<SyncService> m_sync;
    QPointer<RealtimeSyncService> m_realtime;
    std::optional<QString> m_userId;
    bool m_disposed = false;
    RowReconcile::ListFollower m_follower;
    ListState<Budget> m_state;
    RowReconcile::Places<Budget, RowReconcile::TableOrder<Budget>> m_places;
    BudgetListModel m_model;
};
