// The transaction holder over 100,000 stored rows: from addTransaction to
// the optimistic list and to the reloaded list, and from a realtime change
// to the reloaded list (the 500 ms debounce left out), beside the raw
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
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
    QList<double> raw, optimistic, added, realtimeReload;
    // The database runs one job at a time in call order: a trivial job
    // waits out the reads the holder still has queued (the reload after a
    // push), so no timing below includes another one's work.
    const auto drain = [&db] {
        settle(100);
        TestSupport::wait(db.query(QStringLiteral("SELECT 1")));
    };
    for (int i = 0; i < rounds; ++i) {
        drain();
        QElapsedTimer t;
        t.start();
        const QList<Transaction> list = TestSupport::wait(repository.getAllTransactions(user));
        raw.append(t.nsecsElapsed() / 1e6);
        Q_UNUSED(list);

        Transaction tx{.amount = 2500,
                       .isExpense = false,
                       .category = QStringLiteral("Gaji"),
                       .date = QDateTime::currentDateTime()};
        t.restart();
        auto adding = holder.addTransaction(tx);
        optimistic.append(t.nsecsElapsed() / 1e6); // the optimistic list is published before the first wait
        TestSupport::wait(std::move(adding));
        added.append(t.nsecsElapsed() / 1e6);
        drain();

        // A realtime change: the callback the debounce would fire, to the reloaded list.
        bool reloaded = false;
        auto conn = QObject::connect(&holder, &TransactionNotifier::stateChanged, [&] { reloaded = true; });
        t.restart();
        realtime.onTransactionsChanged();
        while (!reloaded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        realtimeReload.append(t.nsecsElapsed() / 1e6);
        QObject::disconnect(conn);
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
    const double addMs = median(added) - median(optimistic);
    std::printf("rows %d\n", rows + rounds);
    std::printf("raw repository read ms %.2f\n", rawMs);
    std::printf("add to optimistic state ms %.3f (aim 16)\n", median(optimistic));
    std::printf("add to reloaded state ms %.2f\n", median(added));
    std::printf("realtime change to reloaded list ms %.2f\n", median(realtimeReload));
    std::printf("whole list copy ms %.2f\n", median(copies));
    std::printf("interface thread's worst allocation after a reload ms %.3f (highest of %d rounds %.3f), of those "
                "that slept ms %.3f (highest %.3f)\n",
                median(worstAlone), trimRounds, highest(worstAlone), median(sleptAlone), highest(sleptAlone));
    std::printf("the same while malloc_trim runs on another thread ms %.3f (highest %.3f), of those that slept ms %.3f "
                "(highest %.3f); the trim %.2f ms\n",
                median(worstBesideTrim), highest(worstBesideTrim), median(sleptBesideTrim), highest(sleptBesideTrim),
                median(trimMs));
    std::printf("reload after add / raw %.2f\n", addMs / rawMs);
    std::printf("realtime reload / raw %.2f\n", median(realtimeReload) / rawMs);
    std::printf("ratio %.2f\n", std::max(addMs, median(realtimeReload)) / rawMs);
    return 0;
}
