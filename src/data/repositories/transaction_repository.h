#pragma once

#include "domain/entities/transaction.h"

#include "data/repositories/record_rows.h"

#include <QDate>
#include <QList>

#include <qcoro/qcorotask.h>

class LocalDbService;

// A quick first look at a user's transactions, for the overview to draw
// before the whole list is read: the all-time totals and the newest rows.
struct TransactionOverview
{
    QList<Transaction> newest; ///< newest first: every row dated from `since` on, and at least `atLeast`
    qint64 totalIncome = 0;
    qint64 totalExpense = 0;
};

// The local rows of "transactions" as records. Holds no state; every
// operation raises its failure ("Database not initialized. Call init()
// first." before the database is open).
class TransactionRepository
{
public:
    explicit TransactionRepository(LocalDbService &db) : m_db(&db) {}

    // The user's live transactions, newest first.
    QCoro::Task<QList<Transaction>> getAllTransactions(QString userId) const;
    // The user's live rows among `ids` as they are now (none for a row gone,
    // marked deleted or another user's), in the order of `ids`.
    QCoro::Task<QList<RecordRows::StoredRow<Transaction>>> getTransactionsById(QString userId, QList<qint64> ids) const;
    // The totals of the user's live transactions and the newest of them:
    // every one whose local day is `since` or later (a little more may
    // come along), and never fewer than `atLeast` while there are more.
    QCoro::Task<TransactionOverview> getOverview(QString userId, QDate since, int atLeast) const;
    // Inserts the record and sets its `id`. `transaction` must outlive the call.
    QCoro::Task<> saveTransaction(Transaction &transaction) const;
    // Writes the record into its row (none when `id` is unset).
    QCoro::Task<> updateTransaction(Transaction transaction) const;
    // Marks the row deleted; the sync deletes its record, then the row.
    QCoro::Task<> deleteTransaction(qint64 id) const;
    /// Marks every live row of `userId` deleted and unsynchronised, in one
    /// SQLite transaction (all or none).
    QCoro::Task<> deleteAllTransactions(QString userId) const;
    // The user's live expenses in `category` over the local calendar month
    // of `day`, every stored date form read as its local day.
    QCoro::Task<qint64> monthExpenseSum(QString userId, QString category, QDate day) const;

private:
    LocalDbService *m_db;
};
