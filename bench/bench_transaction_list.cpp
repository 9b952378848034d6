// Lists one user's transactions through TransactionRepository and compares
// the time with a raw sqlite3 scan of the same query over the same file.
// Prints the details and, as its last line, "ratio <repository/raw>".

#include "large_fixture.h"

#include "core/clock.h"
#include "data/repositories/transaction_repository.h"
#include "data/services/local_db_service/local_db_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

constexpr int totalRows = 100000;
constexpr int users = 4;
// An odd count, so index rounds / 2 is the true middle of the sorted times: 15 / 2 gives 7, the
// eighth of 15.
constexpr int rounds = 15;
// The ratio means something only while this selects the same rows in the same order as the
// repository's listing; change the two together.
const char *const listSql =
    "SELECT * FROM transactions WHERE user_id = ? AND is_deleted = 0 ORDER BY date DESC, id DESC";

QCoro::Task<int> fill(LocalDbService &db)
{
    // The shared large fixture's rows, dealt out to the users in turn.
    auto job = [](DbConnection &c) {
        TestSupport::LargeFixture::TransactionShape shape;
        shape.count = totalRows;
        // Drops whatever users the shape starts with, so the rows belong to user0 to user3 alone.
        shape.users.clear();
        for (int u = 0; u < users; ++u)
            shape.users << QStringLiteral("user%1").arg(u);
        // A fixed newest date keeps the rows independent of the day the benchmark runs.
        shape.newest = QDateTime(QDate(2025, 12, 31), QTime(20, 0), Qt::LocalTime);
        return TestSupport::LargeFixture::insertTransactions(c, shape).transactions;
    };
    co_return co_await db.transaction(std::move(job));
}

// Steps the same statement with the raw C API, reading every column.
qint64 rawScan(sqlite3 *db, const char *user, qint64 &checksum)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, listSql, -1, &stmt, nullptr);
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must outlive the
    // statement; the caller passes a literal.
    sqlite3_bind_text(stmt, 1, user, -1, SQLITE_STATIC);
    qint64 rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int n = sqlite3_column_count(stmt);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(stmt, i);
                break;
            case SQLITE_TEXT:
                // Adds the byte length and the first byte: "Food" adds 4 + 70 = 74. An empty text
                // adds 0, as its first byte is the terminator.
                checksum += sqlite3_column_bytes(stmt, i) + (sqlite3_column_text(stmt, i))[0];
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    return rows;
}

QCoro::Task<> runBench(const QString &path)
{
    LocalDbService db(path);
    co_await db.init();
    QElapsedTimer timer;
    timer.start();
    const int filled = co_await fill(db);
    std::printf("filled %d transactions for %d users in %lld ms\n", filled, users, qint64(timer.elapsed()));

    sqlite3 *raw = nullptr;
    // Opened after the fill because a read-only open does not create a missing file.
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

    TransactionRepository repo(db);
    const QString user = QStringLiteral("user1");
    QList<qint64> repoTimes, rawTimes;
    qint64 listed = 0, scanned = 0, checksum = 0;
    // Both sides run in each round, so a slow spell of the machine tends to touch both. The
    // checksum is never reset and ends as the sum over all rounds.
    for (int r = 0; r < rounds; ++r) {
        timer.restart();
        // The time includes building the list, but not freeing it: the list lives until the round
        // ends, after both times are taken.
        const QList<Transaction> list = co_await repo.getAllTransactions(user);
        repoTimes.append(timer.nsecsElapsed());
        listed = list.size();

        timer.restart();
        scanned = rawScan(raw, "user1", checksum);
        rawTimes.append(timer.nsecsElapsed());
    }
    sqlite3_close(raw);

    std::sort(repoTimes.begin(), repoTimes.end());
    std::sort(rawTimes.begin(), rawTimes.end());
    const double repoMs = repoTimes.at(rounds / 2) / 1e6;
    const double rawMs = rawTimes.at(rounds / 2) / 1e6;
    std::printf("rows listed: repository %lld, raw %lld (checksum %lld)\n", listed, scanned, checksum);
    std::printf("median of %d rounds: repository %.2f ms, raw sqlite3 scan %.2f ms\n", rounds, repoMs, rawMs);
    std::printf("best: repository %.2f ms, raw %.2f ms\n", repoTimes.first() / 1e6, rawTimes.first() / 1e6);
    std::printf("ratio %.2f\n", repoMs / rawMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The same zone set-up as the application's start-up.
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    // Keep the database's own diagnostics out of the report.
    QLoggingCategory::setFilterRules(QStringLiteral("fenvaro.*=false"));
    QTemporaryDir dir;
    int rc = 0;
    try {
        // The coroutine holds its path by reference. The temporary string lives until this full
        // expression ends, and waitFor returns only once the coroutine is done. An exception
        // thrown inside comes out here.
        QCoro::waitFor(runBench(dir.filePath(QStringLiteral("bench.db"))));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        rc = 1;
    }
    return rc;
}
