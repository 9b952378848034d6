// The transaction holder over 100,000 stored rows: from an add, an edit, a
// delete and a realtime change (the 500 ms debounce left out; also a burst
// of them) to the list it publishes, beside the one row's write and the raw
// repository read of the same rows, and one copy of the whole list; then
// the interface thread's slowest allocation after a reload, beside the same
// while the allocator's free pages go back to the system on another thread.
#include "allocation_run.h"
#include "core/clock.h"
#include "core/large_blocks.h"
#include "coro_wait.h"
#include "large_fixture.h"
#include "offline_backend.h"
#include "data/repositories/transaction_repository.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/local_db_service/row_watch.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iterator>
#include <thread>

#include <malloc.h>
#include <sys/resource.h>
#include <pthread.h>
#include <time.h>

namespace {
using namespace BenchAllocations;

void settle(int ms = 50)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double highest(const QList<double> &v)
{
    return *std::max_element(v.begin(), v.end());
}

AllocationRun allocateBesideTrim()
{
    std::atomic<int> phase{0}; // 1 trimming, 2 done
    double trimMs = 0;
    std::thread worker([&] {
        phase = 1;
        QElapsedTimer t;
        t.start();
        malloc_trim(0);
        trimMs = t.nsecsElapsed() / 1e6;
        phase = 2;
    });
    while (phase.load() == 0) {}
    AllocationRun run = allocateWhile([&] { return phase.load() == 1; });
    worker.join();
    run.trimMs = trimMs;
    return run;
}
} // namespace

int main(int argc, char **argv)
{
    // The same allocator and zone set-up as the application's start-up.
    LargeBlocks::configure();
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    constexpr int rows = 100000;
    constexpr int rounds = 5;
    const QString user = QStringLiteral("bench-user");

    QTemporaryDir dir;
    LocalDbService db(dir.filePath(QStringLiteral("bench.db")));
    TestSupport::wait(db.init());
    auto fill = [user](DbConnection &c) {
        TestSupport::LargeFixture::TransactionShape shape;
        shape.count = rows;
        shape.users = {user};
        shape.newest = QDateTime(QDate(2025, 12, 31), QTime(20, 0), Qt::LocalTime);
        TestSupport::LargeFixture::insertTransactions(c, shape);
    };
    TestSupport::wait(db.transaction(std::move(fill)));

    OfflineBackend backend;
    SyncEngine engine(&db, &backend);
    SyncService sync(&engine);
    RealtimeSyncService realtime(&db, &backend, &sync);
    NotificationNotifier notifications;
    TransactionNotifier holder(&db, &sync, &realtime, &notifications, user);
    while (!holder.state().isData())
        settle(10);
    settle(200);

    TransactionRepository repository(db);
    // The database runs one job at a time in call order: a trivial job
    // waits out the work the holder still has queued (the push after a
    // write), so no timing below includes another one's work.
    const auto drain = [&db] {
        settle(100);
        TestSupport::wait(db.query(QStringLiteral("SELECT 1")));
    };
    // A change measured from its call to the list it publishes: the wall
    // time and the interface thread's own CPU time over it (the database
    // thread's work is the rest of the wall time).
    struct Timing
    {
        double wallMs = 0;
        double uiCpuMs = 0;
        double dbCpuMs = 0;
    };
    const auto cpuMs = [](clockid_t clock) {
        timespec ts{};
        clock_gettime(clock, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    const auto threadCpuMs = [&] { return cpuMs(CLOCK_THREAD_CPUTIME_ID); };
    // The database thread's CPU time: its work without the waits for the
    // disk, which a commit spends mostly in.
    auto dbClockOf = [](DbConnection &) {
        clockid_t clock{};
        pthread_getcpuclockid(pthread_self(), &clock);
        return clock;
    };
    const clockid_t dbClock = TestSupport::wait(db.run(std::move(dbClockOf)));
    const auto dbCpuMs = [&] { return cpuMs(dbClock); };
    // One repository write: its wall and database thread time.
    const auto written = [&](const std::function<void()> &write) {
        QElapsedTimer t;
        const double db0 = dbCpuMs();
        t.start();
        write();
        return Timing{t.nsecsElapsed() / 1e6, 0, dbCpuMs() - db0};
    };
    const auto timed = [&](const std::function<void()> &change, const std::function<bool()> &published) {
        bool seen = false;
        const auto check = [&] { seen = seen || published(); };
        auto conn = QObject::connect(&holder, &TransactionNotifier::stateChanged, check);
        auto saving = QObject::connect(&holder, &TransactionNotifier::savingChanged, check);
        QElapsedTimer t;
        const double cpu0 = threadCpuMs();
        const double db0 = dbCpuMs();
        t.start();
        change();
        while (!seen)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Timing timing{t.nsecsElapsed() / 1e6, threadCpuMs() - cpu0, dbCpuMs() - db0};
        QObject::disconnect(conn);
        QObject::disconnect(saving);
        return timing;
    };
    const auto rowOf = [&holder](qint64 id) -> std::optional<Transaction> {
        for (const Transaction &t : holder.state().items) {
            if (t.id == id)
                return t;
        }
        return std::nullopt;
    };
    const auto pbIdOf = [&db](qint64 id) {
        const QList<SqlRow> rows =
            TestSupport::wait(db.query(QStringLiteral("SELECT pb_id FROM transactions WHERE id = ?"), {id}));
        return rows.value(0).value(QStringLiteral("pb_id")).toString();
    };
    // A realtime update of the row with `id` to `amount` (another device
    // changed its amount), applied to SQLite.
    const auto realtimeUpdate = [&](qint64 id, qint64 amount) {
        const Transaction now = *rowOf(id);
        const QString date = now.date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('Z');
        QJsonObject record{{QStringLiteral("id"), pbIdOf(id)},
                           {QStringLiteral("user"), user},
                           {QStringLiteral("amount"), double(amount)},
                           {QStringLiteral("is_expense"), now.isExpense},
                           {QStringLiteral("category"), now.category},
                           {QStringLiteral("date"), date},
                           {QStringLiteral("note"), now.note.value_or(QString())},
                           {QStringLiteral("local_id"), double(id)}};
        bool handled = false;
        auto conn = QObject::connect(&realtime, &RealtimeSyncService::eventHandled, [&] { handled = true; });
        realtime.receiveEvent(RealtimeSyncService::Kind::Transactions, QStringLiteral("update"), record, user);
        while (!handled)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(conn);
    };

    QList<double> raw, optimistic;
    QList<Timing> inserts, updates, deletes, adds, edits, removals, events, bursts;
    constexpr int burst = 10;
    for (int i = 0; i < rounds; ++i) {
        drain();
        QElapsedTimer t;
        t.start();
        const QList<Transaction> list = TestSupport::wait(repository.getAllTransactions(user));
        raw.append(t.nsecsElapsed() / 1e6);
        Q_UNUSED(list);

        // Each kind of one row's write alone, as the repository makes it,
        // on a row dated before the history (the holder follows these too,
        // with the next change).
        Transaction alone{.userId = user,
                          .amount = 1000,
                          .isExpense = false,
                          .category = QStringLiteral("Gaji"),
                          .date = QDateTime(QDate(2019, 1, 1), QTime(9, 0), Qt::LocalTime)};
        drain();
        inserts.append(written([&] { TestSupport::wait(repository.saveTransaction(alone)); }));
        alone.amount += 1;
        drain();
        updates.append(written([&] { TestSupport::wait(repository.updateTransaction(alone)); }));
        drain();
        deletes.append(written([&] { TestSupport::wait(repository.deleteTransaction(*alone.id)); }));

        const qint64 addedAmount = 2500 + i;
        Transaction tx{.amount = addedAmount,
                       .isExpense = false,
                       .category = QStringLiteral("Gaji"),
                       .date = QDateTime::currentDateTime()};
        drain();
        std::optional<QCoro::Task<std::optional<OverspendingResult>>> adding;
        const Timing add = timed(
            [&] {
            t.restart();
            adding.emplace(holder.addTransaction(tx));
            optimistic.append(t.nsecsElapsed() / 1e6); // published before the first wait
            },
            [&] {
            const QList<Transaction> &items = holder.state().items;
            return !items.isEmpty() && items.first().id && items.first().amount == addedAmount;
        });
        adds.append(add);
        TestSupport::wait(std::move(*adding));
        const qint64 addedId = *holder.state().items.first().id;

        // An edit of a row in the middle of the list.
        drain();
        const qint64 middle = *holder.state().items.at(holder.state().items.size() / 2).id;
        Transaction edited = *rowOf(middle);
        edited.amount += 1;
        std::optional<QCoro::Task<>> editing;
        const Timing edit =
            timed([&] { editing.emplace(holder.updateTransaction(edited)); }, [&] { return !holder.isSaving(); });
        TestSupport::wait(std::move(*editing));
        edits.append(edit);

        // A delete of the added row.
        drain();
        std::optional<QCoro::Task<>> deleting;
        const Timing del =
            timed([&] { deleting.emplace(holder.deleteTransaction(addedId)); }, [&] { return !holder.isSaving(); });
        TestSupport::wait(std::move(*deleting));
        removals.append(del);

        // A realtime update from another device: applied to SQLite, then
        // from the callback the debounce would fire to the published list.
        drain();
        // (The row keeps its place: the checks read it there, not by a
        // walk of the list that would count as the holder's time.)
        const int otherAt = int(holder.state().items.size() / 3);
        const qint64 other = *holder.state().items.at(otherAt).id;
        realtimeUpdate(other, 7000 + i);
        const auto holds = [&holder](int at, qint64 id, qint64 amount) {
            const QList<Transaction> &items = holder.state().items;
            return at < items.size() && items.at(at).id == id && items.at(at).amount == amount;
        };
        const Timing rt =
            timed([&] { realtime.onTransactionsChanged(); }, [&] { return holds(otherAt, other, 7000 + i); });
        events.append(rt);

        // A burst of events, coalesced into one look.
        drain();
        QList<qint64> ids;
        for (int k = 0; k < burst; ++k) {
            ids.append(*holder.state().items.at(100 + k * 997).id);
            realtimeUpdate(ids.last(), 9000 + k + i * burst);
        }
        const int lastAt = 100 + (burst - 1) * 997;
        const Timing b = timed([&] { realtime.onTransactionsChanged(); },
                               [&] { return holds(lastAt, ids.last(), 9000 + burst - 1 + i * burst); });
        bursts.append(b);
    }

    // A copy of the whole list, as every optimistic add makes one of the
    // reloaded list (a block of many megabytes) on the interface thread.
    QList<double> copies;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        QList<Transaction> copy = holder.state().items;
        copy.detach();
        copies.append(t.nsecsElapsed() / 1e6);
    }

    // The interface thread's allocations once a reload of the whole list has
    // freed the list it replaced: their worst latency with nothing beside
    // them (a window that draws, as the hand-back at rest waits for a pause
    // in the frames), beside the same while the allocator's free pages go
    // back to the system on another thread (malloc_trim, which holds each
    // arena's lock while it trims it: what a hand-back does to a drawing
    // window's allocations). Each round goes on allocating for a moment after
    // its reload first, as the interface thread does, so the freed list's
    // consolidation is behind it in both.
    const auto reload = [&] {
        // A change of many rows (a pull's): the next look reads the whole list.
        auto touchMany = [](DbConnection &c) {
            c.execute(QStringLiteral("UPDATE transactions SET amount = amount WHERE id <= ?"),
                      {qint64(RowWatch::manyRows + 1)});
        };
        TestSupport::wait(db.run(std::move(touchMany)));
        bool reloaded = false;
        auto conn = QObject::connect(&holder, &TransactionNotifier::stateChanged, [&] { reloaded = true; });
        realtime.onTransactionsChanged();
        while (!reloaded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(conn);
        allocateFor(20);
    };
    constexpr int trimRounds = 15;
    QList<double> worstAlone, sleptAlone, worstBesideTrim, sleptBesideTrim, trimMs;
    for (int i = 0; i < trimRounds; ++i) {
        reload();
        const AllocationRun trimmed = allocateBesideTrim();
        worstBesideTrim.append(trimmed.worstMs);
        sleptBesideTrim.append(trimmed.worstSleptMs);
        trimMs.append(trimmed.trimMs);
        settle(200);
        reload();
        const AllocationRun alone = allocateFor(trimmed.trimMs);
        worstAlone.append(alone.worstMs);
        sleptAlone.append(alone.worstSleptMs);
        settle(200);
    }

    const double rawMs = median(raw);
    std::printf("rows %d\n", rows + 3 * rounds);
    std::printf("raw repository read ms %.2f\n", rawMs);
    std::printf("add to optimistic state ms %.3f (aim 16)\n", median(optimistic));
    std::printf("whole list copy ms %.2f\n", median(copies));
    std::printf("interface thread's worst allocation after a reload ms %.3f (highest of %d rounds %.3f), of those "
                "that slept ms %.3f (highest %.3f)\n",
                median(worstAlone), trimRounds, highest(worstAlone), median(sleptAlone), highest(sleptAlone));
    std::printf("the same while malloc_trim runs on another thread ms %.3f (highest %.3f), of those that slept ms %.3f "
                "(highest %.3f); the trim %.2f ms\n",
                median(worstBesideTrim), highest(worstBesideTrim), median(sleptBesideTrim), highest(sleptBesideTrim),
                median(trimMs));
    // Each change from its call to its published list, beside the one
    // row's write it makes: wall time, and the time each thread worked. The
    // database thread's time beyond that of the write alone (its reads of
    // the changed rows, the holder's own cost there) is bound to 2 ms, the
    // interface thread's to 1 ms; a burst of events at most `burst` times
    // that. The wall time holds the commit's wait for the disk.
    double worst = 0;
    const auto medianOf = [](const QList<Timing> &all, double Timing::*field) {
        QList<double> v;
        for (const Timing &t : all)
            v.append(t.*field);
        return median(v);
    };
    const auto change = [&](const char *what, const QList<Timing> &timings, const QList<Timing> &writes, double times) {
        const double wall = medianOf(timings, &Timing::wallMs);
        const double ui = medianOf(timings, &Timing::uiCpuMs);
        const double dbMs = medianOf(timings, &Timing::dbCpuMs);
        const double writeWall = writes.isEmpty() ? 0 : medianOf(writes, &Timing::wallMs);
        const double writeDb = writes.isEmpty() ? 0 : medianOf(writes, &Timing::dbCpuMs);
        const double beyond = std::max(0.0, dbMs - writeDb);
        std::printf("one change to published list, %s: ms %.3f, database thread ms %.3f, interface thread ms %.3f; "
                    "the row's write ms %.3f, database thread ms %.3f; database thread beyond the write ms %.3f; "
                    "ratio %.2f\n",
                    what, wall, dbMs, ui, writeWall, writeDb, beyond,
                    std::max(beyond / (2.0 * times), ui / (1.0 * times)));
        worst = std::max({worst, beyond / (2.0 * times), ui / (1.0 * times)});
    };
    change("add", adds, inserts, 1);
    change("edit", edits, updates, 1);
    change("delete", removals, deletes, 1);
    change("realtime event", events, {}, 1);
    change("burst of 10 realtime events", bursts, {}, burst);
    std::printf("raw read / one change, realtime event %.1f\n",
                rawMs / std::max(1e-3, medianOf(events, &Timing::wallMs)));
    std::printf("ratio %.2f\n", worst);
    return 0;
}
