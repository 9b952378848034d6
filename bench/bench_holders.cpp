// The transaction holder over 100,000 stored rows: from addTransaction to
// the optimistic list and to the reloaded list, and from a realtime change
// to the reloaded list (the 500 ms debounce left out), beside the raw
// repository read of the same rows, and one copy of the whole list; then
// what the interface thread spends when the space of the replaced lists goes
// back to the system at rest, beside that hand-back run on it.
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
#include <cstdio>
#include <exception>

#include <malloc.h>

namespace {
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

    // The space of the replaced lists goes back to the system once the
    // reloads rest: what the interface thread spends on it (handing it to a
    // worker), beside the hand-back itself run on this thread, each right
    // after a reload of the whole list.
    const auto reload = [&] {
        bool reloaded = false;
        auto conn = QObject::connect(&holder, &TransactionNotifier::stateChanged, [&] { reloaded = true; });
        realtime.onTransactionsChanged();
        while (!reloaded)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(conn);
    };
    QList<double> handedOver, trimsHere;
    for (int i = 0; i < rounds; ++i) {
        reload();
        QElapsedTimer t;
        t.start();
        LargeBlocks::giveBackNow();
        handedOver.append(t.nsecsElapsed() / 1e6);
        settle(LargeBlocks::restDelayMs + 500);
        reload();
        t.restart();
        malloc_trim(0);
        trimsHere.append(t.nsecsElapsed() / 1e6);
        settle(LargeBlocks::restDelayMs + 500);
    }

    const double rawMs = median(raw);
    const double addMs = median(added) - median(optimistic);
    std::printf("rows %d\n", rows + rounds);
    std::printf("raw repository read ms %.2f\n", rawMs);
    std::printf("add to optimistic state ms %.3f (aim 16)\n", median(optimistic));
    std::printf("add to reloaded state ms %.2f\n", median(added));
    std::printf("realtime change to reloaded list ms %.2f\n", median(realtimeReload));
    std::printf("whole list copy ms %.2f\n", median(copies));
    std::printf("hand-back of free space after a reload, run on this thread ms %.2f\n", median(trimsHere));
    std::printf("hand-back at rest, interface thread's part ms %.3f\n", median(handedOver));
    std::printf("reload after add / raw %.2f\n", addMs / rawMs);
    std::printf("realtime reload / raw %.2f\n", median(realtimeReload) / rawMs);
    std::printf("ratio %.2f\n", std::max(addMs, median(realtimeReload)) / rawMs);
    return 0;
}
