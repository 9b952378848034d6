/*
 * Keeps goals in the local database through jobs run by m_db, with the row-by-id work left to the
 * RecordRows helpers. A goal gets its id from the insert, and that id is what later updates,
 * deletes and re-reads use. Reads see live rows only, so a goal drops out of them once its delete
 * job has run.
 */
#include "data/repositories/goal_repository.h"

#include "data/repositories/record_rows.h"
#include "data/services/local_db_service/local_db_service.h"

QCoro::Task<QList<Goal>> GoalRepository::getAllGoals(QString userId) const
{
    auto job = [userId](DbConnection &db) {
        QList<Goal> list;
        RecordRows::select(db, QStringLiteral("goals"), QStringLiteral("user_id = ? AND is_deleted = 0"), {userId},
                           [&](const SqlRow &row) { list.append(Goal::fromSqliteMap(row)); });
        return list;
    };
    co_return co_await m_db->run(std::move(job));
}

QCoro::Task<> GoalRepository::saveGoal(Goal &goal) const
{
    const SqlRow row = goal.toSqliteMap();
    auto job = [row](DbConnection &db) { return db.insert(QStringLiteral("goals"), row); };
    const ExecResult result = co_await m_db->run(std::move(job));
    goal.id = result.lastInsertId;
}

QCoro::Task<> GoalRepository::updateGoal(Goal goal) const
{
    if (!goal.id)
        co_return;
    const SqlRow row = goal.toSqliteMap();
    const qint64 id = *goal.id;
    auto job = [row, id](DbConnection &db) { RecordRows::updateById(db, QStringLiteral("goals"), row, id); };
    co_await m_db->run(std::move(job));
}

QCoro::Task<> GoalRepository::deleteGoal(qint64 id) const
{
    // Deleting twice just sets the same marks again.
    auto job = [id](DbConnection &db) { RecordRows::deleteById(db, QStringLiteral("goals"), id); };
    co_await m_db->run(std::move(job));
}

QCoro::Task<QList<RecordRows::StoredRow<Goal>>> GoalRepository::getGoalsById(QString userId, QList<qint64> ids) const
{
    // One query runs per id: for ids 7 and 9 with 9 deleted, the result has two entries, the
    // second without a record. A repeated id is read and listed again.
    auto job = [userId, ids](DbConnection &db) {
        return RecordRows::storedRows<Goal>(db, QStringLiteral("goals"), ids, userId, &Goal::fromSqliteMap);
    };
    co_return co_await m_db->run(std::move(job));
}
