/*
 * Reads the time through one replaceable function, so that now, today and nowMs follow the same
 * clock.
 */
#include "core/clock.h"

#include <QFile>

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::now()
{
    if (source())
        return source()();
    return QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

qint64 Clock::nowMs()
{
    return now().toMSecsSinceEpoch();
}

void Clock::setNowForTesting(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

void Clock::pinSystemZone()
{
#if defined(Q_OS_LINUX)
    // A TZ that is already set wins; the leading colon makes glibc read the rest as a file name.
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}
