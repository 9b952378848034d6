// Push 10,000 transactions to a local backend, next to a peer pushing the
// same rows (the official JavaScript SDK with its batch API, from SQLite
// through better-sqlite3); then pull them into an empty second database and
// compare the pull with merely downloading the pages and with the peer's
// pull. Also prints the server's CPU time over our pushes and the peer's,
// which other load on the machine sways less than the wall time. Prints
// `push ratio <our push / peer push>` on its own line; the last line is
// `ratio <our pull / peer pull>`.
#include "bench_server.h"
#include "sync_test_device.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QProcess>

#include <algorithm>
#include <cstdio>

#ifndef BENCH_PEER_DIR
#error "BENCH_PEER_DIR must name the folder of the peer script"
#endif

namespace {
using BenchServer::serverCpuMs;

constexpr int recordCount = 10000;
constexpr int rounds = 3;
const QString password = QStringLiteral("rahasia-123456");
const QString email = QStringLiteral("bench@example.com");

double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The peer's batch size: the most the server takes in one batch.
constexpr int peerBatchSize = 500;

double peerPush(const QString &dir, const QString &baseUrl, const QString &peerEmail, const QString &dbPath)
{
    QFile::remove(dbPath);
    QProcess node;
    node.setWorkingDirectory(dir);
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral("node"), {QStringLiteral("push.js"), baseUrl, peerEmail, password, dbPath,
                                        QString::number(recordCount), QString::number(peerBatchSize)});
    if (!node.waitForFinished(600000) || node.exitCode() != 0)
        return -1;
    const QJsonObject answer = QJsonDocument::fromJson(node.readAllStandardOutput().trimmed()).object();
    if (answer.value(QStringLiteral("records")).toInt() != recordCount)
        return -1;
    return answer.value(QStringLiteral("ms")).toDouble();
}

// Our push of the rows of a new device of `userEmail`; -1 when rows stay
// pending.
double ourPush(PbTestServer &server, const QString &userEmail)
{
    SyncTestDevice a(server.baseUrl());
    a.signIn(userEmail, password);
    BenchServer::fillPendingRows(a, recordCount);
    QElapsedTimer timer;
    timer.start();
    TestSupport::wait(a.sync->syncPendingTransactions(a.userId), std::chrono::minutes(30));
    const double ms = elapsedMs(timer);
    if (a.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 1 AND pb_id IS NOT NULL")) != recordCount)
        return -1;
    return ms;
}

double peerPull(const QString &dir, const QString &baseUrl, const QString &dbPath)
{
    QFile::remove(dbPath);
    QProcess node;
    node.setWorkingDirectory(dir);
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral("node"), {QStringLiteral("pull.js"), baseUrl, email, password, dbPath});
    if (!node.waitForFinished(300000) || node.exitCode() != 0)
        return -1;
    const QJsonObject answer = QJsonDocument::fromJson(node.readAllStandardOutput().trimmed()).object();
    if (answer.value(QStringLiteral("records")).toInt() != recordCount)
        return -1;
    return answer.value(QStringLiteral("ms")).toDouble();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("fenvaro.*.info=false\nfenvaro.*.debug=false"));
    PbTestServer server;
    if (!BenchServer::start(server))
        return 1;
    if (server.createUser(email, password).isEmpty()) {
        std::fprintf(stderr, "could not create the user\n");
        return 1;
    }

    const QString peerDir = QStringLiteral(BENCH_PEER_DIR);
    if (!BenchServer::peerModulesReady(peerDir)) {
        std::fprintf(stderr, "npm ci failed in %s\n", qPrintable(peerDir));
        return 1;
    }
    QTemporaryDir peerTmp;

    // Each round pushes into new accounts, ours and the peer's taking turns
    // to go first; the first account's records are the ones pulled below.
    double pushMs = 1e18, peerPushMs = 1e18;
    // The server's CPU time over all rounds, which other load on the
    // machine sways less than the wall time.
    double pushCpuMs = 0, peerPushCpuMs = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString ourEmail = round == 0 ? email : QStringLiteral("push%1@example.com").arg(round);
        const QString peerEmail = QStringLiteral("peer%1@example.com").arg(round);
        if (server.createUser(peerEmail, password).isEmpty() ||
            (round > 0 && server.createUser(ourEmail, password).isEmpty())) {
            std::fprintf(stderr, "could not create the push users\n");
            return 1;
        }
        double ours = -1, peer = -1;
        for (int turn = 0; turn < 2; ++turn) {
            const double cpu0 = serverCpuMs();
            const bool oursNow = (turn == 0) == (round % 2 == 0);
            if (oursNow)
                ours = ourPush(server, ourEmail);
            else
                peer = peerPush(peerDir, server.baseUrl(), peerEmail, peerTmp.filePath(QStringLiteral("push.db")));
            (oursNow ? pushCpuMs : peerPushCpuMs) += serverCpuMs() - cpu0;
        }
        if (ours < 0) {
            std::fprintf(stderr, "push left rows pending\n");
            return 1;
        }
        if (peer < 0) {
            std::fprintf(stderr, "peer push failed\n");
            return 1;
        }
        pushMs = std::min(pushMs, ours);
        peerPushMs = std::min(peerPushMs, peer);
    }

    QElapsedTimer timer;
    double pullMs = 1e18, downloadMs = 1e18, peerMs = 1e18;
    for (int round = 0; round < rounds; ++round) {
        SyncTestDevice b(server.baseUrl());
        b.signIn(email, password);
        timer.restart();
        TestSupport::wait(b.engine->downloadAll(b.sync->transactionConfig()));
        downloadMs = std::min(downloadMs, elapsedMs(timer));

        timer.restart();
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        const double ms = elapsedMs(timer);
        if (b.count(QStringLiteral("transactions")) != recordCount) {
            std::fprintf(stderr, "pull brought %lld rows\n", b.count(QStringLiteral("transactions")));
            return 1;
        }
        pullMs = std::min(pullMs, ms);

        const double peer = peerPull(peerDir, server.baseUrl(), peerTmp.filePath(QStringLiteral("peer.db")));
        if (peer < 0) {
            std::fprintf(stderr, "peer pull failed\n");
            return 1;
        }
        peerMs = std::min(peerMs, peer);
    }

    std::printf("push %d transactions: %.1f ms (best of %d)\n", recordCount, pushMs, rounds);
    std::printf("peer push (pocketbase JS SDK batches of %d + better-sqlite3): %.1f ms\n", peerBatchSize, peerPushMs);
    if (serverCpuMs() >= 0)
        std::printf("server CPU of the pushes (%d rounds): ours %.0f ms, peer %.0f ms, ours / peer %.3f\n", rounds,
                    pushCpuMs, peerPushCpuMs, pushCpuMs / peerPushCpuMs);
    std::printf("push ratio %.3f\n", pushMs / peerPushMs);
    std::printf("pull into empty database: %.1f ms (best of %d)\n", pullMs, rounds);
    std::printf("download of the pages alone: %.1f ms; pull / download %.2f\n", downloadMs, pullMs / downloadMs);
    std::printf("peer pull (pocketbase JS SDK + better-sqlite3): %.1f ms\n", peerMs);
    std::printf("ratio %.3f\n", pullMs / peerMs);
    return 0;
}
