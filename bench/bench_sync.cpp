// Push 10,000 transactions to a local backend, then pull them into an empty
// second database; compare the pull with merely downloading the pages and
// with a peer (the official JavaScript SDK writing into SQLite through
// better-sqlite3). The last line is `ratio <our pull / peer pull>`.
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
constexpr int recordCount = 10000;
constexpr int rounds = 3;
const QString password = QStringLiteral("rahasia-123456");
const QString email = QStringLiteral("bench@example.com");

double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

bool ensurePeerModules(const QString &dir)
{
    if (QFile::exists(dir + QStringLiteral("/node_modules/better-sqlite3")) &&
        QFile::exists(dir + QStringLiteral("/node_modules/pocketbase")))
        return true;
    QProcess npm;
    npm.setWorkingDirectory(dir);
    npm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    npm.start(QStringLiteral("npm"), {QStringLiteral("ci"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund")});
    return npm.waitForFinished(600000) && npm.exitCode() == 0;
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
    if (qEnvironmentVariableIsEmpty("FENVARO_SERVER_BIN"))
        qputenv("FENVARO_SERVER_BIN", FENVARO_SERVER_BIN_DEFAULT);

    PbTestServer server;
    if (!server.start()) {
        std::fprintf(stderr, "server did not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    if (server.createUser(email, password).isEmpty()) {
        std::fprintf(stderr, "could not create the user\n");
        return 1;
    }

    SyncTestDevice a(server.baseUrl());
    a.signIn(email, password);
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0), Qt::LocalTime);
    auto fill = [user = a.userId, base](DbConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < recordCount; ++i) {
                Transaction t{.userId = user, .amount = 1000 + i, .isExpense = i % 3 != 0,
                              .category = i % 2 ? QStringLiteral("Makanan") : QStringLiteral("Transportasi"),
                              .date = base.addSecs(qint64(i) * 600),
                              .note = i % 5 ? std::optional<QString>() : std::optional<QString>(QStringLiteral("catatan"))};
                c.insert(QStringLiteral("transactions"), t.toSqliteMap());
            }
        });
    };
    TestSupport::wait(a.db->run(std::move(fill)));

    QElapsedTimer timer;
    timer.start();
    TestSupport::wait(a.sync->syncPendingTransactions(a.userId), std::chrono::minutes(30));
    const double pushMs = elapsedMs(timer);
    if (a.count(QStringLiteral("transactions"), QStringLiteral("is_synced = 1 AND pb_id IS NOT NULL")) != recordCount) {
        std::fprintf(stderr, "push left rows pending\n");
        return 1;
    }

    double pullMs = 1e18, downloadMs = 1e18, peerMs = 1e18;
    const QString peerDir = QStringLiteral(BENCH_PEER_DIR);
    if (!ensurePeerModules(peerDir)) {
        std::fprintf(stderr, "npm ci failed in %s\n", qPrintable(peerDir));
        return 1;
    }
    QTemporaryDir peerTmp;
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

    std::printf("push %d transactions: %.1f ms\n", recordCount, pushMs);
    std::printf("pull into empty database: %.1f ms (best of %d)\n", pullMs, rounds);
    std::printf("download of the pages alone: %.1f ms; pull / download %.2f\n", downloadMs, pullMs / downloadMs);
    std::printf("peer pull (pocketbase JS SDK + better-sqlite3): %.1f ms\n", peerMs);
    std::printf("ratio %.3f\n", pullMs / peerMs);
    return 0;
}
