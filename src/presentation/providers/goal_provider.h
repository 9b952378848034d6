#pragma once

#include "data/repositories/goal_repository.h"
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
class TransactionNotifier;

// `goalProvider`: the signed-in user's live savings goals, in the table's
// order, and the saving of money into a goal (recorded as an expense in
// "Investasi" through the transaction holder).
class GoalNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.goalProvider")
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(ListModelBase *items READ model CONSTANT)
public:
    static inline const QString savingsCategory = QStringLiteral("Investasi");

    /// A holder of `userId`'s goals; `transactions` records the savings
    /// expenses. `realtime` may be null.
    GoalNotifier(LocalDbService *db, SyncService *sync, RealtimeSyncService *realtime,
                 TransactionNotifier *transactions, std::optional<QString> userId, QObject *parent = nullptr);
    ~GoalNotifier() override;

    /// Reads the live rows into the state. Never raises.
    QCoro::Task<> loadGoals();
    /// Adds a goal with nothing saved yet. Raises storage failures (after a reload).
    QCoro::Task<> addGoal(QString name, qint64 targetAmount, QDateTime deadline, QString iconName, qint64 colorValue);
    /// Writes a changed goal (matched by local id).
    QCoro::Task<> updateGoal(Goal goal);
    /// Deletes a goal; its remote delete runs afterwards, no reload.
    QCoro::Task<> deleteGoal(qint64 id);
    /// Saves `amount` into `goal`: raises its saved amount and records the
    /// same amount as an expense, both or neither. Raises
    /// "Nominal tabungan harus lebih dari 0" and the transaction holder's refusals.
    QCoro::Task<> allocateSavings(Goal goal, qint64 amount);
    /// Clears the realtime reload callback.
    void dispose();

    const ListState<Goal> &state() const { return m_state; }
    std::optional<QString> userId() const { return m_userId; }
    bool isLoading() const { return m_state.isLoading(); }
    bool hasError() const { return m_state.isError(); }
    QString errorText() const { return m_state.error; }
    GoalListModel *model() { return &m_model; }

Q_SIGNALS:
    void stateChanged();

private:
    void setState(ListState<Goal> state);
    // Brings the list in line with the rows written since the last look.
    QCoro::Task<> followChanges();
    // This holder as the write path sees it.
    HolderWrite::Target<Goal> writeTarget();

    GoalRepository m_repository;
    QPointer<SyncService> m_sync;
    QPointer<RealtimeSyncService> m_realtime;
    QPointer<TransactionNotifier> m_transactions;
    std::optional<QString> m_userId;
    bool m_disposed = false;
    RowReconcile::ListFollower m_follower;
    ListState<Goal> m_state;
    RowReconcile::Places<Goal, RowReconcile::TableOrder<Goal>> m_places;
    GoalListModel m_model;
};
