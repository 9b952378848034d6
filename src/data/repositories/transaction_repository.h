#pragma once

#include "domain/entities/transaction.h"

#include <QList>

#include <qcoro/qcorotask.h>

class LocalDbService;

// The local rows of "transactions" as records. Holds no state; every
// operation raises its failure ("Database not initialized. Call init()
// first." before the database is open).
class TransactionRepository
{
public:
    explicit TransactionRepository(LocalDbService &db) : m_db(&db) {}

    // The user's live transactions, newest first.
    QCoro::Task<QList<Transaction>> getAllTransactions(QString userId) const;
    // Inserts the record and sets its `id`. `transaction` must outlive the call.
    QCoro::Task<> saveTransaction(Transaction &transaction) const;
    // Writes the record into its row (none when `id` is unset).
    QCoro::Task<> updateTransaction(Transaction transaction) const;
    // Marks the row deleted; the sync deletes its record, then the row.
    QCoro::Task<> deleteTransaction(qint64 id) const;

private:
    LocalDbService *m_db;
};
