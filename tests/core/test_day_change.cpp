#include <QtTest>

#include "core/clock.h"
#include "core/day_change.h"
#include "test_main_support.h"

class TestDayChange : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void cleanup() { Clock::setNowForTesting({}); }

    // On the eve of a day whose midnight a daylight-saving change skips
    // (America/Santiago, 8 September 2024: the day starts at 01:00), the
    // notice still sleeps until the new day instead of reading the clock
    // again every second.
    void sleepsUntilTheNextDayStarts()
    {
        int readings = 0;
        const QDateTime eve(QDate(2024, 9, 7), QTime(12, 0), Qt::LocalTime);
        Clock::setNowForTesting([&readings, eve] {
            ++readings;
            return eve;
        });
        DayChange::instance()->check();
        QCOMPARE(DayChange::instance()->today(), QDate(2024, 9, 7));
        readings = 0;
        QTest::qWait(1500);
        QCOMPARE(readings, 0);
    }
};

QTEST_GUILESS_MAIN(TestDayChange)
#include "test_day_change.moc"
