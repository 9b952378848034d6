// Resetting every transaction of a user with 100,000 stored rows: the
// holder's bulk reset from the call to the published empty list (the local
// part; the push it starts runs against a backend with no login and is left
// out), beside one plain DELETE of the same rows in the same run. The list
// must be published once; the local part must stay under 3 s.
//
// Then the server part, on the real backend. First the reset as the
// program runs it over a slow network: a proxy holds every batch request
// 600 ms, and the holder is subscribed to the realtime service as a
// signed-in session wires it (its reloads and the pushes they ask for),
// beside the same reset without realtime. Prints the list requests of each
// and `realtime ratio <with realtime / without>` (aim 1.1): the reset's own
// delete events must not make pushes that list the records left.
//
// Then the requests the reset of 1,000 synchronised rows sends, in batches
// and one by one, and the whole reset of 10,000 synchronised rows (until
// nothing is left locally or on the server) beside a peer
// (bench/peer/reset.js: the official PocketBase JavaScript SDK's batch API
// over better-sqlite3) resetting as many rows of its own. Prints `server
// ratio <ours / peer>` on its own line, next to the server's CPU time over
// both resets, which other load on the machine sways less than the wall
// time; skipped, with a line saying why, when node is missing or the
// peer's modules cannot be installed (they are installed when missing).
// The last line is `ratio <local part / plain delete>`.
#include "bench_server.h"
#include "core/clock.h"
#include "coro_wait.h"
#include "large_fixture.h"
#include "offline_backend.h"
#include "sync_test_device.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "fault_proxy.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

#ifndef BENCH_PEER_DIR
#error "BENCH_PEER_DIR must name the folder of the peer scripts"
#endif

namespace {
constexpr int rows = 100000;
constexpr int rounds = 3;
// The server part: rows of the timed reset, rows of the request count.
constexpr int serverRows = 10000;
constexpr int countedRows = 1000;
// The reset over a slow network: rows, and how long each batch is held.
constexpr int heldRows = 5000;
constexpr int heldMs = 600;
const QString password = QStringLiteral("rahasia-123456");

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

void fill(LocalDbService &db, const QString &user)
{
    auto job = [user](DbConnection &c) {
        c.execute(QStringLiteral("DELETE FROM transactions"));
        TestSupport::LargeFixture::TransactionShape shape;
        shape.count = rows;
        shape.users = {user};
        shape.newest = QDateTime(QDate(2025, 12, 31), QTime(20, 0), Qt::LocalTime);
        TestSupport::LargeFixture::insertTransactions(c, shape);
    };
    TestSupport::wait(db.transaction(std::move(job)));
}
void waitQuiet(const SyncService &sync)
{
    while (sync.lock().isLocked() || sync.lock().waiting() > 0)
        settle(1);
}

// Fills a device's table with `count` rows and pushes them.
bool fillSynced(SyncTestDevice &device, int count)
{
    BenchServer::fillPendingRows(device, count);
    TestSupport::wait(device.sync->syncPendingTransactions(device.userId), std::chrono::minutes(10));
    return device.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 1")) == count;
}

qsizetype recordsOf(PbTestServer &server, const QString &userId)
{
    qsizetype n = 0;
    for (const QJsonObject &r : serverRecords(server, QStringLiteral("transactions_sync")))
        n += r.value(QStringLiteral("user")).toString() == userId;
    return n;
}

struct ServerReset
{
    double ms = -1;   ///< from the reset's call until its push has ended
    double cpuMs = 0; ///< the server's CPU time meanwhile
    int requests = 0; ///< requests the push sent
};

// The holder's reset of a new account's `count` synchronised rows, with the
// push it starts; ms -1 when anything is left locally or on the server.
ServerReset ourServerReset(PbTestServer &server, int count, int batchLimit)
{
    ServerReset result;
    const QString email = server.newUser(password);
    SyncTestDevice device(server.baseUrl());
    device.signIn(email, password);
    device.backend->setBatchLimit(batchLimit);
    if (!fillSynced(device, count))
        return result;
    NotificationNotifier notifications;
    TransactionNotifier holder(device.db.get(), device.sync.get(), nullptr, &notifications, device.userId);
    while (!holder.state().isData())
        settle(10);
    waitQuiet(*device.sync);
    int requests = 0;
    QObject::connect(&device.nam, &QNetworkAccessManager::finished, [&requests] { ++requests; });
    const double cpu0 = BenchServer::serverCpuMs();
    QElapsedTimer t;
    t.start();
    TestSupport::wait(holder.resetAllTransactions());
    waitQuiet(*device.sync);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    result.cpuMs = BenchServer::serverCpuMs() - cpu0;
    result.requests = requests;
    if (device.count(QStringLiteral("transactions")) == 0 && recordsOf(server, device.userId) == 0)
        result.ms = ms;
    return result;
}

struct HeldReset
{
    double ms = -1;   ///< from the reset's call until its push has ended
    int listings = 0; ///< record list requests, also of pushes after it
};

// The holder's reset of a new account's `count` synchronised rows through a
// proxy that holds every batch request `heldMs`; with `withRealtime`, the
// holder is subscribed to the device's realtime service. ms -1 when anything
// is left locally or on the server.
HeldReset heldReset(PbTestServer &server, int count, bool withRealtime)
{
    HeldReset result;
    FaultProxy proxy(QUrl(server.baseUrl()).port());
    if (!proxy.listen())
        return result;
    const QString email = server.newUser(password);
    SyncTestDevice device(proxy.baseUrl());
    device.signIn(email, password);
    if (!fillSynced(device, count))
        return result;
    NotificationNotifier notifications;
    TransactionNotifier holder(device.db.get(), device.sync.get(), withRealtime ? device.realtime.get() : nullptr,
                               &notifications, device.userId);
    while (!holder.state().isData() || (withRealtime && !device.realtime->isSubscribed()))
        settle(10);
    waitQuiet(*device.sync);

    const QByteArray batch = "POST /api/batch";
    QObject::connect(&proxy, &FaultProxy::forwarded, &proxy, [&proxy, batch](const QByteArray &head) {
        if (!head.startsWith(batch))
            return;
        proxy.holdNext(batch);
        QTimer::singleShot(heldMs, &proxy, &FaultProxy::releaseHeld);
    });
    proxy.holdNext(batch);
    int listings = 0;
    QObject::connect(&device.nam, &QNetworkAccessManager::finished, [&listings](QNetworkReply *reply) {
        if (reply->operation() == QNetworkAccessManager::GetOperation &&
            reply->url().path() == QStringLiteral("/api/collections/transactions_sync/records"))
            ++listings;
    });
    QElapsedTimer t;
    t.start();
    TestSupport::wait(holder.resetAllTransactions());
    waitQuiet(*device.sync);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // The last batch's events may still ask for a push once their burst ends.
    settle(1500);
    waitQuiet(*device.sync);
    result.listings = listings;
    if (proxy.heldRequests() >= count / PbSyncBackend::defaultBatchLimit &&
        device.count(QStringLiteral("transactions")) == 0 && recordsOf(server, device.userId) == 0)
        result.ms = ms;
    return result;
}

// The held resets with realtime and without; false when one failed.
bool heldPart(PbTestServer &server)
{
    const HeldReset without = heldReset(server, heldRows, false);
    const HeldReset with = heldReset(server, heldRows, true);
    if (without.ms < 0 || with.ms < 0) {
        std::fprintf(stderr, "the held reset of %d rows left rows or records\n", heldRows);
        return false;
    }
    std::printf("reset of %d synchronised rows, every batch held %d ms: without realtime %.1f ms, %d list requests\n",
                heldRows, heldMs, without.ms, without.listings);
    std::printf("reset of %d synchronised rows, every batch held %d ms: with realtime %.1f ms, %d list requests\n",
                heldRows, heldMs, with.ms, with.listings);
    std::printf("realtime ratio %.3f (aim 1.1)\n", with.ms / without.ms);
    return true;
}

// Why the peer cannot run, or nothing when it can.
std::optional<QString> peerMissing(const QString &dir)
{
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
        return QStringLiteral("node is not installed");
    if (!BenchServer::peerModulesReady(dir))
        return QStringLiteral("the peer's modules could not be installed (npm ci in %1)").arg(dir);
    return std::nullopt;
}

// The peer's batch size: the same as ours.
constexpr int peerBatchSize = PbSyncBackend::defaultBatchLimit;

ServerReset peerServerReset(PbTestServer &server, const QString &dir, const QString &dbPath)
{
    ServerReset result;
    const QString email = server.newUser(password);
    QFile::remove(dbPath);
    QProcess node;
    node.setWorkingDirectory(dir);
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral("node"), {QStringLiteral("reset.js"), server.baseUrl(), email, password, dbPath,
                                        QString::number(serverRows), QString::number(peerBatchSize)});
    // The server's CPU time is read between the peer's set-up and its reset.
    const QDeadlineTimer setUp(std::chrono::minutes(10));
    while (!node.canReadLine() && node.state() != QProcess::NotRunning && !setUp.hasExpired())
        node.waitForReadyRead(1000);
    if (node.readLine().trimmed() != "ready")
        return result;
    const double cpu0 = BenchServer::serverCpuMs();
    node.write("go\n");
    node.closeWriteChannel();
    if (!node.waitForFinished(600000) || node.exitCode() != 0)
        return result;
    result.cpuMs = BenchServer::serverCpuMs() - cpu0;
    const QJsonObject answer = QJsonDocument::fromJson(node.readAllStandardOutput().trimmed()).object();
    const QString userId = answer.value(QStringLiteral("user")).toString();
    if (answer.value(QStringLiteral("records")).toInt() != serverRows || userId.isEmpty() ||
        recordsOf(server, userId) != 0)
        return result;
    result.ms = answer.value(QStringLiteral("ms")).toDouble();
    return result;
}

// The server part; false when it failed (a skip is no failure).
bool serverPart()
{
    PbTestServer server;
    if (!BenchServer::start(server))
        return false;
    if (!heldPart(server))
        return false;
    const QString peerDir = QStringLiteral(BENCH_PEER_DIR);
    if (const std::optional<QString> why = peerMissing(peerDir)) {
        std::printf("server part skipped: %s\n", qPrintable(*why));
        return true;
    }

    const ServerReset batched = ourServerReset(server, countedRows, PbSyncBackend::defaultBatchLimit);
    const ServerReset single = ourServerReset(server, countedRows, 0);
    if (batched.ms < 0 || single.ms < 0) {
        std::fprintf(stderr, "the reset of %d rows left rows or records\n", countedRows);
        return false;
    }
    std::printf("reset of %d synchronised rows: %d requests in batches (%.1f ms), %d one by one (%.1f ms)\n",
                countedRows, batched.requests, batched.ms, single.requests, single.ms);

    // Ours and the peer take turns to go first.
    QTemporaryDir peerTmp;
    double oursMs = 1e18, peerMs = 1e18;
    double oursCpuMs = 0, peerCpuMs = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == (round % 2 == 0)) {
                const ServerReset ours = ourServerReset(server, serverRows, PbSyncBackend::defaultBatchLimit);
                if (ours.ms < 0) {
                    std::fprintf(stderr, "the reset of %d rows left rows or records\n", serverRows);
                    return false;
                }
                oursMs = std::min(oursMs, ours.ms);
                oursCpuMs += ours.cpuMs;
            } else {
                const ServerReset peer = peerServerReset(server, peerDir, peerTmp.filePath(QStringLiteral("reset.db")));
                if (peer.ms < 0) {
                    std::fprintf(stderr, "the peer's reset failed\n");
                    return false;
                }
                peerMs = std::min(peerMs, peer.ms);
                peerCpuMs += peer.cpuMs;
            }
        }
    }
    std::printf("reset of %d synchronised rows on the server: %.1f ms (best of %d)\n", serverRows, oursMs, rounds);
    std::printf("peer reset (pocketbase JS SDK batches of %d + better-sqlite3): %.1f ms\n", peerBatchSize, peerMs);
    if (BenchServer::serverCpuMs() >= 0)
        std::printf("server CPU of the resets (%d rounds): ours %.0f ms, peer %.0f ms, ours / peer %.3f\n", rounds,
                    oursCpuMs, peerCpuMs, oursCpuMs / peerCpuMs);
    std::printf("server ratio %.3f\n", oursMs / peerMs);
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString user = QStringLiteral("bench-user");

    QTemporaryDir dir;
    LocalDbService db(dir.filePath(QStringLiteral("bench.db")));
    TestSupport::wait(db.init());
    OfflineBackend backend;
    SyncEngine engine(&db, &backend);
    SyncService sync(&engine);
    NotificationNotifier notifications;

    QList<double> reset, plain;
    int updates = 0;
    for (int r = 0; r < rounds; ++r) {
        fill(db, user);
        {
            TransactionNotifier holder(&db, &sync, nullptr, &notifications, user);
            while (!holder.state().isData())
                settle(10);
            settle(200);
            int published = 0;
            QObject::connect(&holder, &TransactionNotifier::stateChanged, [&] { ++published; });
            QElapsedTimer t;
            t.start();
            TestSupport::wait(holder.resetAllTransactions());
            reset.append(t.nsecsElapsed() / 1e6);
            updates = std::max(updates, published);
            if (!holder.state().items.isEmpty()) {
                std::printf("reset left %lld rows in the list\n", qint64(holder.state().items.size()));
                return 1;
            }
            settle(300); // the push it started gives up (no login)
        }
        fill(db, user);
        QElapsedTimer t;
        t.start();
        auto job = [user](DbConnection &c) {
            c.execute(QStringLiteral("DELETE FROM transactions WHERE user_id = ?"), {user});
        };
        TestSupport::wait(db.transaction(std::move(job)));
        plain.append(t.nsecsElapsed() / 1e6);
    }

    const double resetMs = median(reset);
    const double plainMs = median(plain);
    std::printf("rows %d\n", rows);
    std::printf("bulk reset, local part ms %.2f (limit 3000)\n", resetMs);
    std::printf("list updates during the reset %d (aim 1)\n", updates);
    std::printf("plain delete of the same rows ms %.2f\n", plainMs);
    QLoggingCategory::setFilterRules(QStringLiteral("fenvaro.*.info=false\nfenvaro.*.debug=false"));
    const bool serverOk = serverPart();
    std::printf("ratio %.2f\n", resetMs / plainMs);
    return resetMs < 3000 && updates == 1 && serverOk ? 0 : 1;
}
