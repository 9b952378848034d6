#include "core/day_change.h"

#include "core/clock.h"

DayChange *DayChange::instance()
{
    static DayChange *notice = new DayChange;
    return notice;
}

DayChange::DayChange() : m_today(Clock::today())
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DayChange::check);
    arm();
}

void DayChange::check()
{
    const QDate now = Clock::today();
    arm();
    if (now == m_today)
        return;
    m_today = now;
    Q_EMIT dayChanged(now);
}

void DayChange::arm()
{
    const QDateTime now = Clock::now();
    const QDateTime next = now.date().addDays(1).startOfDay();
    // A little after midnight, so the new day is surely "today"; never
    // sooner than a second, so a clock held still does not spin.
    const qint64 ms = now.msecsTo(next) + 200;
    m_timer.start(int(qBound<qint64>(1000, ms, 24LL * 3600 * 1000 + 1000)));
}
