#include "data/repositories/transaction_repository.h"

#include "data/repositories/record_rows.h"
#include "data/services/local_db_service/local_db_service.h"

#include <algorithm>

QCoro::Task<QList<Transaction>> TransactionRepository::getAllTransactions(QString userId) const
{
    // Lambdas are named before they are awaited: GCC 12 destroys the
    // captures of a lambda temporary inside a co_await expression twice.
    auto job = [userId](DbConnection &db) {
        QList<Transaction> list;
        RecordRows::select(
            db, QStringLiteral("transactions"), QStringLiteral("user_id = ? AND is_deleted = 0"), {userId},
            [&](const SqlRow &row) { list.append(Transaction::fromSqliteMap(row)); },
            QStringLiteral("ORDER BY date DESC, id DESC"));
        // The text order is wrong between local dates (no zone mark) and UTC
        // dates from the backend ("Z"); order again by instant. Rows written
        // in one form come back already in order, so check before sorting.
        const auto newer = [](const Transaction &a, const Transaction &b) {
            return Transaction::compareNewestFirst(a, b) < 0;
        };
        if (!std::is_sorted(list.cbegin(), list.cend(), newer))
            std::stable_sort(list.begin(), list.end(), newer);
        return list;
    };
    co_return co_await m_db->run(std::move(job));
}

QCoro::Task<> TransactionRepository::saveTransaction(Transaction &transaction) const
{
    const SqlRow row = transaction.toSqliteMap();
    auto job = [row](DbConnection &db) { return db.insert(QStringLiteral("transactions"), row); };
    const ExecResult result = co_await m_db->run(std::move(job));
    transaction.id = result.lastInsertId;
}

QCoro::Task<> TransactionRepository::updateTransaction(Transaction transaction) const
{
    if (!transaction.id)
        co_return;
    const SqlRow row = transaction.toSqliteMap();
    const qint64 id = *transaction.id;
    auto job = [row, id](DbConnection &db) { RecordRows::updateById(db, QStringLiteral("transactions"), row, id); };
    co_await m_db->run(std::move(job));
}

QCoro::Task<> TransactionRepository::deleteTransaction(qint64 id) const
{
    auto job = [id](DbConnection &db) { RecordRows::deleteById(db, QStringLiteral("transactions"), id); };
    co_await m_db->run(std::move(job));
}
