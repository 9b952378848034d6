#pragma once

// A user with years of data: 100,000 transactions over three years back from
// a given moment, 20 categories, 50 budgets and 20 goals, all synchronised
// (each row has its backend id), written in one database transaction through
// prepared inserts. Benchmarks and tests over large data build it once per
// run and start the application over it with the user's saved login.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class DbConnection;
class LocalDbService;
class MemorySecureStore;

namespace TestSupport::LargeFixture {

inline constexpr int transactionCount = 100000;
inline constexpr int categoryCount = 20;
inline constexpr int budgetCount = 50;
inline constexpr int goalCount = 20;

/// The fixture's user, the one the saved login names.
QString userId();

/// How the transactions are laid out.
struct TransactionShape
{
    int count = transactionCount;
    /// The owners, in turn row by row (row i belongs to users[i % size]).
    QStringList users{userId()};
    /// The newest row's date; the rows go back evenly over three years.
    QDateTime newest;
    /// Every tenth row is held in UTC, as rows merged from the backend are.
    bool someInUtc = true;
    /// Every third row carries a note of a few words and its row number.
    bool notes = true;
    /// Rows carry a backend id and count as synchronised; else they wait for a push.
    bool synced = true;
    /// The fixed seed of the amounts and categories.
    quint32 seed = 42;
};

/// What was written, for checks against the screens.
struct Facts
{
    int transactions = 0;
    qint64 income = 0;
    qint64 expense = 0;
    QDateTime newest;
    QDateTime oldest;
    qint64 balance() const { return income - expense; }
};

/// The category names, expense ones first (15 expense, 5 income).
QStringList expenseCategories();
QStringList incomeCategories();

/// Writes the transactions with `c` (inside the caller's database job).
Facts insertTransactions(DbConnection &c, const TransactionShape &shape);

/// Writes the whole fixture for userId() into an open database, in one
/// transaction on its thread, and waits for it.
Facts fill(LocalDbService &db, const QDateTime &newest);

/// Creates (or replaces) the database file at `path` and fills it.
Facts build(const QString &path, const QDateTime &newest);

/// A protected store holding the saved, unexpired login of userId(), as a
/// sign-in of an earlier run leaves it.
std::shared_ptr<MemorySecureStore> savedLogin();

} // namespace TestSupport::LargeFixture
