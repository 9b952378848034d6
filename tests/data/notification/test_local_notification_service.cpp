/*
 * Exercises how the notification service works out reminder times, ids and texts, and how it
 * drives a platform object underneath. The pure calculations are called as static functions on
 * tables of rows, while the stateful tests build a service around a fake platform, run its calls
 * through TestSupport::wait and then read what the fake recorded. Time comes from Clock, which
 * tests pin where the result depends on it. Log output is part of the checked behaviour, so
 * message expectations are set up before the call that produces them.
 */
#include <QtTest>

#include "core/clock.h"
#include "coro_wait.h"
#include "data/services/notification/local_notification_service.h"
#include "fake_notification_platform.h"
#include "log_capture.h"
#include "test_main_support.h"

namespace {
// Builds a zoned time from fixed-width text: the first 10 characters are the date, index 10 is the
// separator and is skipped, and the rest is the time with milliseconds. The result is wall-clock
// time in the given zone, not UTC.
QDateTime at(const char *iso, const char *zone)
{
    const QTimeZone tz(zone);
    return QDateTime(QDate::fromString(QString::fromLatin1(iso).left(10), Qt::ISODate),
                     QTime::fromString(QString::fromLatin1(iso).mid(11), Qt::ISODateWithMs), tz);
}

// The service takes ownership of the fake through the unique_ptr, and the raw pointer is kept only
// to inspect it. `fake` has to stay declared before `service`, because members are initialised in
// declaration order and the second uses the first.
struct Service
{
    FakeNotificationPlatform *fake = new FakeNotificationPlatform;
    LocalNotificationService service{std::unique_ptr<NotificationPlatform>(fake)};
};
} // namespace

// Qt Test runs the private slots and pairs each test with the slot of the same name plus _data.
// Column names and types there must match the QFETCH lines.
class TestLocalNotificationService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Runs after every test and every data row, even one that failed early, so a pinned clock
    // can't leak into the next.
    void cleanup() { Clock::setNowForTesting({}); }

    void nextSevenPm_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("expected");
        QTest::addRow("18:59 today") << "Asia/Jakarta"
                                     << "2025-03-10T18:59:00.000"
                                     << "2025-03-10T19:00:00.000";
        // The boundary is inclusive: at exactly 19:00 the answer is still today, and one second
        // later it moves to tomorrow.
        QTest::addRow("exactly 19:00 today") << "Asia/Jakarta"
                                             << "2025-03-10T19:00:00.000"
                                             << "2025-03-10T19:00:00.000";
        QTest::addRow("19:00:01 tomorrow") << "Asia/Jakarta"
                                           << "2025-03-10T19:00:01.000"
                                           << "2025-03-11T19:00:00.000";
        QTest::addRow("just after midnight") << "Asia/Jakarta"
                                             << "2025-03-11T00:00:01.000"
                                             << "2025-03-11T19:00:00.000";
        QTest::addRow("end of month") << "Asia/Jakarta"
                                      << "2025-01-31T21:30:00.000"
                                      << "2025-02-01T19:00:00.000";
        QTest::addRow("end of year") << "Asia/Jakarta"
                                     << "2025-12-31T23:59:59.999"
                                     << "2026-01-01T19:00:00.000";
        QTest::addRow("leap day") << "Asia/Jakarta"
                                  << "2024-02-28T20:00:00.000"
                                  << "2024-02-29T19:00:00.000";
        // Clocks go forward on the night of 30/31 March 2024 in Berlin.
        QTest::addRow("into summer time") << "Europe/Berlin"
                                          << "2024-03-30T20:00:00.000"
                                          << "2024-03-31T19:00:00.000";
        // Clocks go back on the night of 26/27 October 2024.
        QTest::addRow("out of summer time") << "Europe/Berlin"
                                            << "2024-10-26T19:30:00.000"
                                            << "2024-10-27T19:00:00.000";
    }
    void nextSevenPm()
    {
        QFETCH(QString, zone);
        QFETCH(QString, now);
        QFETCH(QString, expected);
        // Kept in a named variable because at() and QTimeZone both read from it in the lines
        // below.
        const QByteArray z = zone.toLatin1();
        const QDateTime next = LocalNotificationService::nextInstanceOfSevenPM(at(now.toLatin1(), z), QTimeZone(z));
        const QDateTime want = at(expected.toLatin1(), z);
        // QDateTime equality compares instants, which is what catches an error around a clock
        // change. From 19:00 on 30 March 2024 to 19:00 on the 31st in Berlin is 23 hours, so
        // adding a flat 24 would land on 20:00; in October the gap is 25 hours.
        QCOMPARE(next, want);
        QCOMPARE(next.toTimeZone(QTimeZone(z)).time(), QTime(19, 0));
    }

    void nowInAnotherZoneIsConverted()
    {
        // 12:30 UTC is 19:30 in Jakarta: past today's reminder.
        const QDateTime nowUtc(QDate(2025, 3, 10), QTime(12, 30), QTimeZone::utc());
        // Comparing the UTC time directly would see 12:30 as before 19:00 and wrongly choose 10
        // March.
        const QDateTime next = LocalNotificationService::nextInstanceOfSevenPM(nowUtc, QTimeZone("Asia/Jakarta"));
        QCOMPARE(next, at("2025-03-11T19:00:00.000", "Asia/Jakarta"));
    }

    // An id is the time in seconds, wrapped at 2147483648 to fit a non-negative int, with the
    // daily reminder's id 100 stepped over.
    void warningIds_data()
    {
        QTest::addColumn<qint64>("secs");
        QTest::addColumn<int>("id");
        QTest::addRow("2025") << qint64(1741600000) << 1741600000;
        QTest::addRow("last second before 2038") << qint64(2147483647) << 2147483647;
        QTest::addRow("first second of 2038 wrap") << qint64(2147483648) << 0;
        QTest::addRow("2040") << qint64(2208988800) << int(2208988800LL - 2147483648LL);
        // 2147483748 wraps to 100, which belongs to the reminder, so the id becomes 101.
        QTest::addRow("would equal the reminder") << qint64(2147483648LL + 100) << 101;
        QTest::addRow("100 seconds after 1970") << qint64(100) << 101;
    }
    void warningIds()
    {
        QFETCH(qint64, secs);
        QFETCH(int, id);
        const int got =
            LocalNotificationService::budgetWarningId(QDateTime::fromSecsSinceEpoch(secs, QTimeZone::utc()));
        QCOMPARE(got, id);
        // These two hold for any row, whatever its expected id: never negative, never the
        // reminder's.
        QVERIFY(got >= 0);
        QVERIFY(got != LocalNotificationService::dailyReminderId);
    }

    void budgetWarningTexts()
    {
        const QString warn = QString::fromUtf8("\u26A0\uFE0F ");
        // The flag picks the wording: true means the limit is exceeded, false that 80% of it is
        // reached. Only titles carry the warning prefix.
        QCOMPARE(LocalNotificationService::budgetWarningTitle("Makanan", true),
                 warn + "Anggaran Makanan Melebihi Batas!");
        QCOMPARE(LocalNotificationService::budgetWarningBody("Makanan", true),
                 QStringLiteral("Pengeluaran untuk Makanan telah melampaui batas anggaranmu!"));
        QCOMPARE(LocalNotificationService::budgetWarningTitle("Makanan", false), warn + "Peringatan Anggaran Makanan");
        QCOMPARE(LocalNotificationService::budgetWarningBody("Makanan", false),
                 QStringLiteral("Pengeluaran untuk Makanan telah mencapai 80% dari batas anggaranmu!"));
    }

    void showBudgetWarningHandsItToThePlatform()
    {
        Service s;
        // Pinning the clock makes the id predictable and puts both warnings in the same second.
        Clock::setNowForTesting([] { return QDateTime::fromSecsSinceEpoch(1741600000, QTimeZone::utc()); });
        TestSupport::wait(s.service.showBudgetWarning("Makanan", true));
        TestSupport::wait(s.service.showBudgetWarning("Makanan", false));
        QCOMPARE(s.fake->shown.size(), 2);
        // Two warnings within the same second share their id.
        QCOMPARE(s.fake->shown[0].id, 1741600000);
        QCOMPARE(s.fake->shown[1].id, 1741600000);
        QCOMPARE(s.fake->shown[0].channelId, QStringLiteral("budget_alerts_channel_v2"));
        QCOMPARE(s.fake->shown[0].payload, QString());
        // A refusal by the platform must reach the caller as an AppException.
        s.fake->failShow = true;
        QVERIFY_THROWS_EXCEPTION(AppException, TestSupport::wait(s.service.showBudgetWarning("X", true)));
    }

    void initZone_data()
    {
        QTest::addColumn<QString>("systemZone");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("logsFallback");
        QTest::addRow("known zone") << "Europe/Berlin" << QByteArray("Europe/Berlin") << false;
        // Valid zones that the list of available ids leaves out.
        QTest::addRow("Etc/UTC") << "Etc/UTC" << QByteArray("Etc/UTC") << false;
        QTest::addRow("UTC") << "UTC" << QByteArray("UTC") << false;
        // Gives the same zone as the fallback, so only the absence of the warning shows that the
        // system's answer was used.
        QTest::addRow("Asia/Jakarta") << "Asia/Jakarta" << QByteArray("Asia/Jakarta") << false;
        QTest::addRow("unreadable") << "" << QByteArray("Asia/Jakarta") << true;
        QTest::addRow("unknown to the database") << "Mars/Olympus" << QByteArray("Asia/Jakarta") << true;
    }
    void initZone()
    {
        QFETCH(QString, systemZone);
        QFETCH(QByteArray, expected);
        QFETCH(bool, logsFallback);
        Service s;
        s.fake->zoneName = systemZone;
        LogCapture log;
        // An expected message that never arrives fails the test, so it is registered only for rows
        // that fall back.
        if (logsFallback)
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(
                    "^LocalNotificationService: Failed to get local timezone, falling back to Asia/Jakarta: "));
        TestSupport::wait(s.service.init());
        QCOMPARE(s.service.localZone().id(), expected);
        QCOMPARE(log.count(QStringLiteral("Failed to get local timezone")), logsFallback ? 1 : 0);
        // The platform is initialised once on either path; a failed zone lookup doesn't stop
        // init().
        QCOMPARE(s.fake->initialized, 1);
    }

    void reminderIsScheduledAtSevenInTheLocalZone()
    {
        Service s;
        s.fake->zoneName = "";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("falling back to Asia/Jakarta"));
        // init() has to come before scheduling, since it settles the zone that 19:00 is taken in.
        TestSupport::wait(s.service.init());
        Clock::setNowForTesting([] { return at("2025-03-10T20:15:00.000", "Asia/Jakarta"); });
        TestSupport::wait(s.service.scheduleDailyReminder());
        // The old reminder is cancelled under its fixed id before the new one is scheduled, so
        // rescheduling doesn't pile up duplicates.
        QCOMPARE(s.fake->cancelled, QList<int>{100});
        QCOMPARE(s.fake->scheduled.size(), 1);
        QCOMPARE(s.fake->scheduled[0].id, 100);
        QCOMPARE(s.fake->scheduled[0].channelId, QStringLiteral("daily_reminder_channel_v2"));
        QCOMPARE(s.fake->scheduled[0].at, at("2025-03-11T19:00:00.000", "Asia/Jakarta"));
    }

    void refusedScheduleRaisesWithoutSuccessLine()
    {
        Service s;
        s.fake->failSchedule = true;
        LogCapture log;
        QVERIFY_THROWS_EXCEPTION(AppException, TestSupport::wait(s.service.scheduleDailyReminder()));
        QCOMPARE(s.fake->cancelled, QList<int>{100}); // the cancel ran first
        // After a refusal the fake holds no reminder, and the log must not claim one was
        // scheduled.
        QVERIFY(s.fake->scheduled.isEmpty());
        QCOMPARE(log.count(QStringLiteral("LocalNotificationService: Daily reminder cancelled")), 1);
        QCOMPARE(log.count(QStringLiteral("LocalNotificationService: Daily reminder scheduled at ")), 0);
    }

    void tapOnlyLogs()
    {
        // init() is not called here, so tap handling must already work once the service is
        // constructed.
        Service s;
        QTest::ignoreMessage(QtInfoMsg, "LocalNotificationService: Notification tapped: abc");
        s.fake->tap("abc");
        QVERIFY(s.fake->shown.isEmpty());
    }

    void desktopPlatformRefusesAsDescribed()
    {
        LocalNotificationService service; // the desktop platform
        // Lack of permission is reported as false, whereas scheduling throws; cancelling and
        // init() simply complete.
        QCOMPARE(TestSupport::wait(service.requestPermissions()), false);
        QVERIFY_THROWS_EXCEPTION(AppException, TestSupport::wait(service.scheduleDailyReminder()));
        TestSupport::wait(service.cancelDailyReminder());
        TestSupport::wait(service.init());
        // The zone depends on the machine running the test, so only its validity is checked.
        QVERIFY(service.localZone().isValid());
    }
};

// Runs without a GUI application, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLocalNotificationService)
#include "test_local_notification_service.moc"
