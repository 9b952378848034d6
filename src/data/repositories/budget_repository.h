#pragma once

#include "domain/entities/budget.h"

#include "data/repositories/record_rows.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class LocalDbService;

// The local rows of "budgets" as records. Holds no state; every operation
// raises its failure.
class BudgetRepository
{
public:
    explicit BudgetRepository(LocalDbService &db) : m_db(&db) {}

    // The user's live budgets, in the table's order.
    QCoro::Task<QList<Budget>> getAllBudgets(QString userId) const;
    // The user's live rows among `ids` as they are now (none for a row gone,
    // marked deleted or another user's), in the order of `ids`.
    QCoro::Task<QList<RecordRows::StoredRow<Budget>>> getBudgetsById(QString userId, QList<qint64> ids) const;
    // The user's live budget of a category (name compared exactly), or none.
    QCoro::Task<std::optional<Budget>> getBudgetByCategory(QString userId, QString category) const;
    // Inserts the record and sets its `id`. `budget` must outlive the call.
    QCoro::Task<> saveBudget(Budget &budget) const;
    // Writes the record into its row (none when `id` is unset).
    QCoro::Task<> updateBudget(Budget budget) const;
    // Marks the row deleted; the sync deletes its record, then the row.
    QCoro::Task<> deleteBudget(qint64 id) const;

private:
    LocalDbService *m_db;
};
