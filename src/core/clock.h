#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <functional>

// The one source of "now" for the whole program, so tests can fix time.
class Clock
{
public:
    static QDateTime now();
    static QDate today();
    static qint64 nowMs();
    // Without TZ, glibc checks /etc/localtime on every local-time
    // conversion; naming the file once spares that (a zone change of the
    // system then shows at the next start). Called first thing at start-up.
    static void pinSystemZone();
    // Tests pin the time; an empty function restores the system clock.
    static void setNowForTesting(std::function<QDateTime()> source);
};
