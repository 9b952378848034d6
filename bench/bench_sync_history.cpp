// What the synchronisation costs over a long history, at 10,000 and
// 100,000 transactions already on the local backend (seeded through its
// batch API by the JavaScript peer), with a counting proxy between our
// client and the server:
// - one save (a new row pushed) and one edit (a changed row pushed, which
//   the edit page waits for): requests, bytes downloaded and time, beside
//   one create of the official JavaScript SDK;
// - a sign-in: the restore, then the first synchronisation cycle, with the
//   bytes downloaded over both against one copy of the records (what the
//   SDK's full listing downloads);
// - a start with a kept login (its first cycle) and the catch-up after a
//   3-second outage (the realtime stream's own and the connection monitor's
//   cycle, asked for when the server answers again).
// Each figure with a bound prints a `... ratio` line: the save and the edit
// against the SDK's create (bound 10), the copies from sign-in to the end
// of the first cycle (bound 1.2), the restore of 100,000 against the SDK's
// pull of the same records into SQLite (bound 0.8) and against the restore
// of 10,000 (bound 12). The last line is `ratio <value>`: the largest of
// those figures over its bound, so a value up to 1 means every bound is met.
//
// The history is written in one burst right before the first save and the
// sign-in, as a reset's re-upload or the first push of a large offline book
// writes it: a pull that looked again at what changed shortly before the
// newest change it saw would download much of it again.
#include "bench_server.h"
#include "fault_proxy.h"
#include "presentation/providers/sync_cycles.h"
#include "sync_test_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#ifndef BENCH_PEER_DIR
#error "BENCH_PEER_DIR must name the folder of the peer script"
#endif

namespace {
using BenchServer::spin;
const QString password = QStringLiteral("rahasia-123456");
constexpr int peerBatchSize = 500;
// From this size on the restore is bound to 0.8 of the peer's pull.
constexpr int restoreBoundFrom = 100000;

double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

int saveRounds()
{
    const int n = qEnvironmentVariableIntValue("BENCH_SAVE_ROUNDS");
    return n > 0 ? n : 3;
}

// Turns the event loop until the cycles are idle and the proxy has passed
// no request for `quietMs`.
void waitQuiet(SyncCycles &cycles, FaultProxy &proxy, int quietMs)
{
    int last = -1;
    int quietFor = 0;
    while (quietFor < quietMs || cycles.isRunning()) {
        spin(50);
        const int now = proxy.requests();
        quietFor = (now == last && !cycles.isRunning()) ? quietFor + 50 : 0;
        last = now;
    }
}

void runCycle(SyncCycles &cycles, SyncCycles::Origin origin)
{
    QEventLoop loop;
    QObject::connect(&cycles, &SyncCycles::idle, &loop, &QEventLoop::quit);
    cycles.request(origin);
    if (cycles.isRunning())
        loop.exec();
}

struct Traffic
{
    int requests = 0;
    qint64 bytes = 0;
    double ms = 0;
};

Traffic taken(FaultProxy &proxy, const QElapsedTimer &timer)
{
    return Traffic{proxy.requests(), proxy.bytesToClient(), elapsedMs(timer)};
}

Traffic median(QList<Traffic> all)
{
    std::sort(all.begin(), all.end(), [](const Traffic &a, const Traffic &b) { return a.ms < b.ms; });
    return all.at(all.size() / 2);
}

struct SizeFigures
{
    int records = 0;
    double peerCreateMs = 0;
    Traffic save, edit;
    qint64 oneCopy = 0;
    double peerPullMs = 0;
    Traffic signIn; ///< from the sign-in to the end of the first cycle
    double restoreMs = 0;
    Traffic start, catchUp;
};

SyncCycles::Hooks hooksOf(SyncTestDevice &device)
{
    SyncCycles::Hooks hooks;
    hooks.currentUserId = [&device] { return device.userId; };
    hooks.reloadLists = [] {};
    return hooks;
}

bool measure(PbTestServer &server, FaultProxy &proxy, const QString &peerDir, int records, SizeFigures &f)
{
    f.records = records;
    const QString email = QStringLiteral("history%1@example.com").arg(records);
    if (server.createUser(email, password).isEmpty()) {
        std::fprintf(stderr, "could not create the user\n");
        return false;
    }
    QTemporaryDir tmp;
    QElapsedTimer timer;
    timer.start();
    const QJsonObject seeded = BenchServer::runPeer(peerDir,
                                                    {QStringLiteral("push.js"), server.baseUrl(), email, password,
                                                     tmp.filePath(QStringLiteral("seed.db")), QString::number(records),
                                                     QString::number(peerBatchSize)},
                                                    3600000);
    if (seeded.value(QStringLiteral("records")).toInt() != records) {
        std::fprintf(stderr, "seeding failed\n");
        return false;
    }
    std::printf("%d: seeded through the batch API in %.1f s\n", records, elapsedMs(timer) / 1000);
    std::fflush(stdout);

    const QJsonObject created = BenchServer::runPeer(
        peerDir, {QStringLiteral("create.js"), proxy.baseUrl(), email, password, QStringLiteral("5")}, 120000);
    f.peerCreateMs = created.value(QStringLiteral("ms")).toDouble(-1);
    if (f.peerCreateMs <= 0) {
        std::fprintf(stderr, "peer create failed\n");
        return false;
    }

    {
        // A device of this user that holds the history already: the save
        // and the edit of one expense.
        SyncTestDevice a(proxy.baseUrl());
        a.signIn(email, password);
        QList<Traffic> saves, edits;
        for (int round = 0; round < saveRounds(); ++round) {
            // Local ids past the seeded ones, which the peer's pull keeps.
            const Transaction t{.id = records + 100 + round,
                                .userId = a.userId,
                                .amount = 25000 + round,
                                .isExpense = true,
                                .category = QStringLiteral("Makanan"),
                                .date = QDateTime::currentDateTime()};
            const qint64 id = a.insert(QStringLiteral("transactions"), t.toSqliteMap());
            proxy.resetCounts();
            timer.restart();
            TestSupport::wait(a.sync->syncPendingTransactions(a.userId), std::chrono::minutes(30));
            saves.append(taken(proxy, timer));
            if (a.count(QStringLiteral("transactions"),
                        QStringLiteral("id = ? AND is_synced = 1 AND pb_id IS NOT NULL"), {id}) != 1) {
                std::fprintf(stderr, "the save did not reach the server\n");
                return false;
            }
            a.exec(QStringLiteral("UPDATE transactions SET amount = amount + 1000, is_synced = 0 WHERE id = ?"), {id});
            proxy.resetCounts();
            timer.restart();
            TestSupport::wait(a.sync->syncPendingTransactions(a.userId), std::chrono::minutes(30));
            edits.append(taken(proxy, timer));
            if (a.count(QStringLiteral("transactions"), QStringLiteral("id = ? AND is_synced = 1"), {id}) != 1) {
                std::fprintf(stderr, "the edit did not reach the server\n");
                return false;
            }
        }
        f.save = median(saves);
        f.edit = median(edits);
    }
    const int onServer = records + 5 + saveRounds();

    // One copy of the records: what the SDK's full listing downloads.
    proxy.resetCounts();
    const QJsonObject pulled = BenchServer::runPeer(
        peerDir, {QStringLiteral("pull.js"), proxy.baseUrl(), email, password, tmp.filePath(QStringLiteral("peer.db"))},
        3600000);
    f.oneCopy = proxy.bytesToClient();
    f.peerPullMs = pulled.value(QStringLiteral("ms")).toDouble(-1);
    if (pulled.value(QStringLiteral("records")).toInt() != onServer) {
        std::fprintf(stderr, "peer pull failed\n");
        return false;
    }

    const QString dbFile = tmp.filePath(QStringLiteral("device.db"));
    {
        // A sign-in on a new device: the restore, then the first cycle.
        SyncTestDevice b(proxy.baseUrl(), dbFile);
        SignInRestore restore(b.db.get(), b.sync.get());
        SyncCycles cycles(b.sync.get(), b.realtime.get(), hooksOf(b));
        proxy.resetCounts();
        timer.restart();
        b.signIn(email, password);
        QElapsedTimer restoring;
        restoring.start();
        TestSupport::wait(restore.restoreAll(b.userId), std::chrono::minutes(60));
        f.restoreMs = elapsedMs(restoring);
        runCycle(cycles, SyncCycles::Origin::Initial);
        f.signIn = taken(proxy, timer);
        if (b.count(QStringLiteral("transactions")) != onServer) {
            std::fprintf(stderr, "the sign-in brought %lld rows\n", b.count(QStringLiteral("transactions")));
            return false;
        }
    }
    {
        // The application started again with its login kept, then an outage.
        SyncTestDevice c(proxy.baseUrl(), dbFile);
        c.signIn(email, password);
        SyncCycles cycles(c.sync.get(), c.realtime.get(), hooksOf(c));
        proxy.resetCounts();
        timer.restart();
        runCycle(cycles, SyncCycles::Origin::Initial);
        f.start = taken(proxy, timer);

        TestSupport::wait(c.realtime->subscribe(c.userId));
        waitQuiet(cycles, proxy, 500);
        // As the connection monitor notes it.
        cycles.outageBegan(std::chrono::steady_clock::now());
        proxy.setRefusing(true);
        proxy.cutAll();
        spin(3000);
        proxy.resetCounts();
        timer.restart();
        proxy.setRefusing(false);
        // The connection monitor's probe answers again at once; the realtime
        // stream comes back on its own.
        cycles.request(SyncCycles::Origin::Reconnect);
        waitQuiet(cycles, proxy, 2000);
        f.catchUp = taken(proxy, timer);
        f.catchUp.ms -= 2000;
        if (c.count(QStringLiteral("transactions")) != onServer) {
            std::fprintf(stderr, "the catch-up left %lld rows\n", c.count(QStringLiteral("transactions")));
            return false;
        }
    }
    return true;
}

void print(const SizeFigures &f, double &worst)
{
    const int n = f.records;
    const auto kb = [](qint64 bytes) { return double(bytes) / 1024.0; };
    std::printf("%d: peer create (pocketbase JS SDK, median of 5): %.1f ms\n", n, f.peerCreateMs);
    std::printf("%d: save: %d requests, %.1f KB, %.1f ms (median of %d)\n", n, f.save.requests, kb(f.save.bytes),
                f.save.ms, saveRounds());
    std::printf("%d: save ratio %.3f\n", n, f.save.ms / f.peerCreateMs);
    std::printf("%d: edit: %d requests, %.1f KB, %.1f ms\n", n, f.edit.requests, kb(f.edit.bytes), f.edit.ms);
    std::printf("%d: edit ratio %.3f\n", n, f.edit.ms / f.peerCreateMs);
    std::printf("%d: one copy (the peer's full listing): %.0f KB in %.1f ms\n", n, kb(f.oneCopy), f.peerPullMs);
    std::printf("%d: sign-in: %d requests, %.0f KB, restore done %.1f s, first cycle done %.1f s\n", n,
                f.signIn.requests, kb(f.signIn.bytes), f.restoreMs / 1000, f.signIn.ms / 1000);
    std::printf("%d: restore ratio %.3f\n", n, f.restoreMs / f.peerPullMs);
    if (n >= restoreBoundFrom)
        worst = std::max(worst, f.restoreMs / f.peerPullMs / 0.8);
    const double copies = double(f.signIn.bytes) / double(f.oneCopy);
    std::printf("%d: copies ratio %.3f\n", n, copies);
    std::printf("%d: start with a kept login: %d requests, %.0f KB, %.1f s\n", n, f.start.requests, kb(f.start.bytes),
                f.start.ms / 1000);
    std::printf("%d: start copies ratio %.3f\n", n, double(f.start.bytes) / double(f.oneCopy));
    std::printf("%d: catch-up after a 3-s outage: %d requests, %.0f KB, %.1f s\n", n, f.catchUp.requests,
                kb(f.catchUp.bytes), f.catchUp.ms / 1000);
    std::printf("%d: catch-up copies ratio %.3f\n", n, double(f.catchUp.bytes) / double(f.oneCopy));
    worst = std::max({worst, f.save.ms / f.peerCreateMs / 10, f.edit.ms / f.peerCreateMs / 10, copies / 1.2});
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PbTestServer server;
    const QString peerDir = QStringLiteral(BENCH_PEER_DIR);
    const std::unique_ptr<FaultProxy> started = BenchServer::startBehindProxy(server, peerDir);
    if (!started)
        return 1;
    FaultProxy &proxy = *started;

    QList<int> sizes{10000, 100000};
    if (const int only = qEnvironmentVariableIntValue("BENCH_HISTORY_ONLY"); only > 0)
        sizes = {only};
    QList<SizeFigures> figures;
    for (const int n : sizes) {
        SizeFigures f;
        if (!measure(server, proxy, peerDir, n, f))
            return 1;
        figures.append(f);
    }
    double worst = 0;
    for (const SizeFigures &f : figures)
        print(f, worst);
    if (figures.size() == 2) {
        const double scale = figures.at(1).restoreMs / figures.at(0).restoreMs;
        std::printf("restore of %d against %d: %.2f times (bound 12)\n", figures.at(1).records, figures.at(0).records,
                    scale);
        std::printf("restore scale ratio %.3f\n", scale);
        worst = std::max(worst, scale / 12);
    }
    std::printf("ratio %.3f\n", worst);
    return 0;
}
