/*
 * Runs SQL for budgets as jobs handed to m_db, each job holding its own copies of the arguments
 * because the coroutine is suspended while it waits. Reads filter by user and build Budget objects
 * inside the job, so no row view leaves it. Writes turn the entity into a row map first; updates
 * and deletes then find their row by id alone.
 */
#include "data/repositories/budget_repository.h"

#include "data/repositories/record_rows.h"
#include "data/services/local_db_service/local_db_service.h"

QCoro::Task<QList<Budget>> BudgetRepository::getAllBudgets(QString userId) const
{
    auto job = [userId](DbConnection &db) {
        QList<Budget> list;
        RecordRows::select(db, QStringLiteral("budgets"), QStringLiteral("user_id = ? AND is_deleted = 0"), {userId},
                           [&](const SqlRow &row) { list.append(Budget::fromSqliteMap(row)); });
        return list;
    };
    co_return co_await m_db->run(std::move(job));
}

QCoro::Task<std::optional<Budget>> BudgetRepository::getBudgetByCategory(QString userId, QString category) const
{
    auto job = [userId, category](DbConnection &db) {
        std::optional<Budget> found;
        // With no match the callback does not run and the result stays empty. Should two live rows
        // share a category, LIMIT 1 without an order leaves the choice to SQLite.
        RecordRows::select(
            db, QStringLiteral("budgets"), QStringLiteral("user_id = ? AND category = ? AND is_deleted = 0"),
            {userId, category}, [&](const SqlRow &row) { found = Budget::fromSqliteMap(row); },
            QStringLiteral("LIMIT 1"));
        return found;
    };
    co_return co_await m_db->run(std::move(job));
}

QCoro::Task<> BudgetRepository::saveBudget(Budget &budget) const
{
    const SqlRow row = budget.toSqliteMap();
    auto job = [row](DbConnection &db) { return db.insert(QStringLiteral("budgets"), row); };
    const ExecResult result = co_await m_db->run(std::move(job));
    // Reached only when the insert did not throw, so a failed save leaves the old id.
    budget.id = result.lastInsertId;
}

QCoro::Task<> BudgetRepository::updateBudget(Budget budget) const
{
    // Must come before the id is dereferenced below; the caller gets no error.
    if (!budget.id)
        co_return;
    const SqlRow row = budget.toSqliteMap();
    const qint64 id = *budget.id;
    auto job = [row, id](DbConnection &db) { RecordRows::updateById(db, QStringLiteral("budgets"), row, id); };
    co_await m_db->run(std::move(job));
}

QCoro::Task<> BudgetRepository::deleteBudget(qint64 id) const
{
    auto job = [id](DbConnection &db) { RecordRows::deleteById(db, QStringLiteral("budgets"), id); };
    co_await m_db->run(std::move(job));
}

QCoro::Task<QList<RecordRows::StoredRow<Budget>>> BudgetRepository::getBudgetsById(QString userId,
                                                                                   QList<qint64> ids) const
{
    auto job = [userId, ids](DbConnection &db) {
        return RecordRows::storedRows<Budget>(db, QStringLiteral("budgets"), ids, userId, &Budget::fromSqliteMap);
    };
    co_return co_await m_db->run(std::move(job));
}
