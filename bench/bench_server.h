#pragma once

// What the benchmarks over the real backend share: its start, the CPU time
// of the server they run (which other load on the machine sways less than
// the wall time), the Node.js peer's modules and its runs, and the rows
// both sides push.

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "fault_proxy.h"
#include "sync_test_device.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace BenchServer {

// CPU time, user and system, of the server process (the child of this one
// running "serve") in ms; -1 when it is not found.
inline double serverCpuMs()
{
    static QString statPath;
    if (statPath.isEmpty()) {
        const QString me = QString::number(getpid());
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!cmd.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (f.size() > 1 && f.at(1) == me.toLatin1() && cmd.readAll().replace('\0', ' ').contains("serve --http"))
                statPath = stat.fileName();
        }
    }
    QFile stat(statPath);
    if (statPath.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name and state.
    return (f.value(11).toDouble() + f.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Starts the real backend: the one built beside the benchmarks unless
// FENVARO_SERVER_BIN names another; says why on standard error when it does
// not start.
inline bool start(PbTestServer &server)
{
    if (qEnvironmentVariableIsEmpty("FENVARO_SERVER_BIN"))
        qputenv("FENVARO_SERVER_BIN", FENVARO_SERVER_BIN_DEFAULT);
    if (server.start())
        return true;
    std::fprintf(stderr, "server did not start: %s\n", qPrintable(server.errorString()));
    return false;
}

// Whether the Node.js peer's modules (bench/peer) are installed, with the
// native part of better-sqlite3 built; installs them with `npm ci` (as the
// set-up does) when they are not.
inline bool peerModulesReady(const QString &dir)
{
    const auto installed = [&dir] {
        return QFile::exists(dir + QStringLiteral("/node_modules/pocketbase")) &&
               QFile::exists(dir + QStringLiteral("/node_modules/better-sqlite3/build/Release/better_sqlite3.node"));
    };
    if (installed())
        return true;
    QStringList args{QStringLiteral("ci"), QStringLiteral("--no-audit"), QStringLiteral("--no-fund")};
    // node-gyp builds against the installed Node.js headers rather than
    // fetching them.
    if (QFile::exists(QStringLiteral("/usr/include/node/node.h")))
        args << QStringLiteral("--nodedir=/usr");
    QProcess npm;
    npm.setWorkingDirectory(dir);
    npm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    npm.start(QStringLiteral("npm"), args);
    return npm.waitForFinished(600000) && npm.exitCode() == 0 && installed();
}

// Fills a device's table with the benchmarks' `count` pending rows, the same
// rows the Node.js peers write: 08:00 on 1 January 2025, then every ten
// minutes.
inline void fillPendingRows(SyncTestDevice &device, int count)
{
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0), Qt::LocalTime);
    auto fill = [user = device.userId, base, count](DbConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < count; ++i) {
                Transaction t{.userId = user,
                              .amount = 1000 + i,
                              .isExpense = i % 3 != 0,
                              .category = i % 2 ? QStringLiteral("Makanan") : QStringLiteral("Transportasi"),
                              .date = base.addSecs(qint64(i) * 600),
                              .note =
                                  i % 5 ? std::optional<QString>() : std::optional<QString>(QStringLiteral("catatan"))};
                c.insert(QStringLiteral("transactions"), t.toSqliteMap());
            }
        });
    };
    TestSupport::wait(device.db->run(std::move(fill)));
}

// Runs a peer script with the event loop turning, so that the proxy in this
// process passes its requests on.
inline QJsonObject runPeer(const QString &dir, const QStringList &args, int timeoutMs)
{
    QProcess node;
    node.setWorkingDirectory(dir);
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&node, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&node, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    node.start(QStringLiteral("node"), args);
    loop.exec();
    if (node.state() != QProcess::NotRunning) {
        node.kill();
        node.waitForFinished();
        return {};
    }
    if (node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(node.readAllStandardOutput().trimmed()).object();
}

// Turns the event loop for `ms`.
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Quiets the program's logging, starts the backend, readies the peer's
// modules in `peerDir` and puts a counting proxy before the server; none,
// said on standard error, when one of them fails.
inline std::unique_ptr<FaultProxy> startBehindProxy(PbTestServer &server, const QString &peerDir)
{
    // The program's own progress lines stay out of the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("fenvaro.*.info=false\nfenvaro.*.debug=false"));
    if (!start(server))
        return nullptr;
    if (!peerModulesReady(peerDir)) {
        std::fprintf(stderr, "npm ci failed in %s\n", qPrintable(peerDir));
        return nullptr;
    }
    auto proxy = std::make_unique<FaultProxy>(quint16(QUrl(server.baseUrl()).port()));
    if (!proxy->listen()) {
        std::fprintf(stderr, "proxy did not listen\n");
        return nullptr;
    }
    return proxy;
}

} // namespace BenchServer
