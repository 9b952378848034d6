#pragma once

// What the benchmarks over the real backend share: the CPU time of the
// server they run, which other load on the machine sways less than the wall
// time.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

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

} // namespace BenchServer
