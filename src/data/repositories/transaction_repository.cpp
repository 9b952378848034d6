#include "data/repositories/transaction_repository.h"

#include "core/utils/safe_sum.h"
#include "data/repositories/record_rows.h"
#include "data/services/local_db_service/local_db_service.h"

#include "domain/entities/date_text.h"
#include "domain/entities/entity_columns.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

// Reads the list's rows straight from the statement. The list is the one
// path that reads thousands of rows at once, and a row map per row (a value
// list of ten QVariants) costs about as much as SQLite's own work. A row
// holding anything but the expected kinds of value goes through the row map,
// so its errors stay exactly those of Transaction::fromSqliteMap.
class TransactionListReader
{
public:
    void append(const DbRowView &view, QList<Transaction> &list)
    {
        if (!m_resolved)
            resolve(view);
        if (!m_direct || !readDirect(view, list))
            list.append(Transaction::fromSqliteMap(RecordRows::rowOf(view, m_columns)));
    }

private:
    enum Column { Id, UserId, Amount, IsExpense, Category, Date, Note, PbId, IsSynced, IsDeleted, ColumnCount };

    void resolve(const DbRowView &view)
    {
        m_resolved = true;
        const QStringList &names = EntityColumns::transactionColumns();
        Q_ASSERT(names.size() == ColumnCount);
        m_index.fill(-1);
        const int count = view.columnCount();
        for (int i = 0; i < count; ++i) {
            const qsizetype c = names.indexOf(view.columnName(i));
            if (c >= 0 && m_index[c] < 0)
                m_index[c] = i;
        }
        // A missing column reads as null; the row map handles that case.
        m_direct = std::none_of(m_index.begin(), m_index.end(), [](int i) { return i < 0; });
    }

    bool readDirect(const DbRowView &view, QList<Transaction> &list)
    {
        const auto intOrNull = [&](int c) { return view.isInteger(m_index[c]) || view.isNull(m_index[c]); };
        const auto textOrNull = [&](int c) { return view.isText(m_index[c]) || view.isNull(m_index[c]); };
        const auto integer = [&](int c) { return view.isInteger(m_index[c]); };
        const auto text = [&](int c) { return view.isText(m_index[c]); };
        if (!intOrNull(Id) || !textOrNull(UserId) || !integer(Amount) || !integer(IsExpense) || !text(Category) ||
            !text(Date) || !textOrNull(Note) || !textOrNull(PbId) || !integer(IsSynced) || !integer(IsDeleted))
            return false;
        const auto optionalText = [&](int c) -> std::optional<QString> {
            if (view.isNull(m_index[c]))
                return std::nullopt;
            return view.text(m_index[c]);
        };
        Transaction &t = list.emplaceBack();
        if (!view.isNull(m_index[Id]))
            t.id = view.integer(m_index[Id]);
        if (!view.isNull(m_index[UserId]))
            t.userId = repeatedText(view, UserId);
        t.amount = view.integer(m_index[Amount]);
        t.isExpense = view.integer(m_index[IsExpense]) == 1;
        t.category = repeatedText(view, Category);
        try {
            t.date = parseDate(view, m_index[Date]);
        } catch (...) {
            list.removeLast();
            throw;
        }
        t.note = optionalText(Note);
        t.pbId = optionalText(PbId);
        t.isSynced = view.integer(m_index[IsSynced]) == 1;
        t.isDeleted = view.integer(m_index[IsDeleted]) == 1;
        return true;
    }

    // Stored dates are short ASCII texts: read them from a stack copy
    // instead of a new QString per row.
    static QDateTime parseDate(const DbRowView &view, int i)
    {
        const QByteArrayView bytes = view.utf8(i);
        char16_t buffer[64];
        if (bytes.size() <= qsizetype(std::size(buffer))) {
            bool ascii = true;
            for (qsizetype k = 0; k < bytes.size() && ascii; ++k) {
                const auto ch = uchar(bytes[k]);
                ascii = ch < 0x80;
                buffer[k] = ch;
            }
            if (ascii)
                return DateText::parse(QStringView(buffer, bytes.size()));
        }
        return DateText::parse(view.text(i));
    }

    // The owner and the category repeat over thousands of rows with a few
    // dozen distinct texts: each text is made once and shared by its rows.
    QString repeatedText(const DbRowView &view, Column c)
    {
        constexpr qsizetype kept = 64;
        const QByteArrayView bytes = view.utf8(m_index[c]);
        QList<std::pair<QByteArray, QString>> &seen = c == UserId ? m_users : m_categories;
        for (const auto &[utf8, text] : std::as_const(seen)) {
            if (QByteArrayView(utf8) == bytes)
                return text;
        }
        QString text = view.text(m_index[c]);
        if (seen.size() < kept)
            seen.append({bytes.toByteArray(), text});
        return text;
    }

    std::array<int, ColumnCount> m_index{};
    bool m_resolved = false;
    bool m_direct = false;
    QStringList m_columns;
    QList<std::pair<QByteArray, QString>> m_users;
    QList<std::pair<QByteArray, QString>> m_categories;
};

// Puts the list newest first, by instant and then id, exactly as a stable
// sort by Transaction::compareNewestFirst would. Each row's instant is
// worked out once: for a local date that takes a time-zone look-up, which
// the comparisons would otherwise repeat for every pair.
void sortNewestFirst(QList<Transaction> &list)
{
    struct Key
    {
        qint64 msecs;
        qint64 id;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(list.size()));
    for (const Transaction &t : std::as_const(list))
        keys.push_back({t.date.toMSecsSinceEpoch(), t.id.value_or(0)});
    const auto newer = [&](size_t a, size_t b) {
        if (keys[a].msecs != keys[b].msecs)
            return keys[a].msecs > keys[b].msecs;
        return keys[a].id > keys[b].id;
    };
    // Rows written in one form come back from SQLite already in order.
    bool sorted = true;
    for (size_t i = 1; i < keys.size() && sorted; ++i)
        sorted = !newer(i, i - 1);
    if (sorted)
        return;
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), newer);
    QList<Transaction> result;
    result.reserve(list.size());
    for (size_t i : order)
        result.append(std::move(list[qsizetype(i)]));
    list = std::move(result);
}

} // namespace

QCoro::Task<QList<Transaction>> TransactionRepository::getAllTransactions(QString userId) const
{
    auto job = [userId](DbConnection &db) {
        QList<Transaction> list;
        TransactionListReader reader;
        db.forEach(QStringLiteral("SELECT * FROM transactions WHERE user_id = ? AND is_deleted = 0 "
                                  "ORDER BY date DESC, id DESC"),
                   {userId}, [&](const DbRowView &view) { reader.append(view, list); });
        // The text order is wrong between local dates (no zone mark) and UTC
        // dates from the backend ("Z"); order again by instant.
        sortNewestFirst(list);
        return list;
    };
    co_return co_await m_db->run(std::move(job));
}

QCoro::Task<TransactionOverview> TransactionRepository::getOverview(QString userId, QDate since, int atLeast) const
{
    // Every stored form begins with "yyyy-MM-dd": a text bound two days
    // early keeps every row of a local day from `since` on, whatever zone
    // its date was written in.
    const QString from = since.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    // "+user_id" keeps the planner off the user index: the sums read every
    // row straight from the table, and the recent rows come from the date
    // index alone rather than from all of the user's rows sorted.
    auto job = [userId, from, atLeast](DbConnection &db) {
        TransactionOverview overview;
        db.forEach(QStringLiteral("SELECT is_expense, amount FROM transactions WHERE +user_id = ? AND is_deleted = 0"),
                   {userId}, [&](const DbRowView &row) {
                       if (row.integer(0) != 0)
                           overview.totalExpense = SafeSum::add(overview.totalExpense, row.integer(1));
                       else
                           overview.totalIncome = SafeSum::add(overview.totalIncome, row.integer(1));
                   });
        TransactionListReader reader;
        db.forEach(QStringLiteral("SELECT * FROM transactions WHERE +user_id = ? AND is_deleted = 0 AND date >= ? "
                                  "ORDER BY date DESC, id DESC"),
                   {userId, from}, [&](const DbRowView &view) { reader.append(view, overview.newest); });
        if (overview.newest.size() < atLeast) {
            // Too few lately: the newest rows by text, with room for the
            // few hours a zone mark can move one.
            overview.newest.clear();
            TransactionListReader older;
            db.forEach(QStringLiteral("SELECT * FROM transactions WHERE +user_id = ? AND is_deleted = 0 "
                                      "ORDER BY date DESC, id DESC LIMIT ?"),
                       {userId, qint64(atLeast) + 50},
                       [&](const DbRowView &view) { older.append(view, overview.newest); });
        }
        sortNewestFirst(overview.newest);
        return overview;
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

QCoro::Task<> TransactionRepository::deleteAllTransactions(QString userId) const
{
    auto job = [userId](DbConnection &db) {
        db.execute(QStringLiteral("UPDATE transactions SET is_deleted = 1, is_synced = 0 "
                                  "WHERE user_id = ? AND is_deleted = 0"),
                   {userId});
    };
    co_await m_db->transaction(std::move(job));
}

QCoro::Task<> TransactionRepository::deleteTransaction(qint64 id) const
{
    auto job = [id](DbConnection &db) { RecordRows::deleteById(db, QStringLiteral("transactions"), id); };
    co_await m_db->run(std::move(job));
}

QCoro::Task<qint64> TransactionRepository::monthExpenseSum(QString userId, QString category, QDate day) const
{
    const QDate monthStart(day.year(), day.month(), 1);
    const QDate nextMonth = monthStart.addMonths(1);
    // Every stored form begins with "yyyy-MM-dd", so a text window a
    // couple of days wider than the month narrows the rows; the exact test
    // is made on the parsed instant in the local calendar.
    const QString from = monthStart.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = nextMonth.addDays(2).toString(QStringLiteral("yyyy-MM-dd"));
    auto job = [userId, category, from, to, monthStart, nextMonth](DbConnection &db) {
        qint64 sum = 0;
        db.forEach(QStringLiteral("SELECT date, amount FROM transactions WHERE user_id = ? AND category = ? "
                                  "AND is_expense = 1 AND is_deleted = 0 AND date >= ? AND date < ?"),
                   {userId, category, from, to}, [&](const DbRowView &row) {
                       const QDate d = DateText::localDay(DateText::tryParse(row.text(0)));
                       if (d.isValid() && d >= monthStart && d < nextMonth)
                           sum = SafeSum::add(sum, row.integer(1));
                   });
        return sum;
    };
    co_return co_await m_db->run(std::move(job));
}

QCoro::Task<QList<RecordRows::StoredRow<Transaction>>>
TransactionRepository::getTransactionsById(QString userId, QList<qint64> ids) const
{
    auto job = [userId, ids](DbConnection &db) {
        return RecordRows::storedRows<Transaction>(db, QStringLiteral("transactions"), ids, userId,
                                                   &Transaction::fromSqliteMap);
    };
    co_return co_await m_db->run(std::move(job));
}
