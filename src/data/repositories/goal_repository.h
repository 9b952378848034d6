#pragma once

#include "domain/entities/goal.h"

#include "data/repositories/record_rows.h"

#include <QList>

#include <qcoro/qcorotask.h>

class LocalDbService;

// The local rows of "goals" as records. Holds no state; every operation
// raises its failure.
class GoalRepository
{
public:
    explicit GoalRepository(LocalDbService &db) : m_db(&db) {}

    // The user's live goals, in the table's order.
    QCoro::Task<QList<Goal>> getAllGoals(QString userId) const;
    // The user's live rows among `ids` as they are now (none for a row gone,
    // marked deleted or another user's), in the order of `ids`.
    QCoro::Task<QList<RecordRows::StoredRow<Goal>>> getGoalsById(QString userId, QList<qint64> ids) const;
    // Inserts the record and sets its `id`. `goal` must outlive the call.
    QCoro::Task<> saveGoal(Goal &goal) const;
    // Writes the record into its row (none when `id` is unset).
    QCoro::Task<> updateGoal(Goal goal) const;
    // Marks the row deleted; the sync deletes its record, then the row.
    QCoro::Task<> deleteGoal(qint64 id) const;

private:
    LocalDbService *m_db;
};
