#include "data/services/sync/sync_values.h"

#include "core/clock.h"
#include "test_main_support.h"

#include <QJsonDocument>
#include <QtTest>

class TestSyncValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void cleanup() { Clock::setNowForTesting({}); }

    void backendTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("expected");
        // Tests run in Asia/Jakarta (UTC+7).
        QTest::addRow("local to utc") << QDateTime(QDate(2025, 3, 5), QTime(14, 30), Qt::LocalTime)
                                      << "2025-03-05T07:30:00.000Z";
        QTest::addRow("crosses midnight")
            << QDateTime(QDate(2025, 1, 1), QTime(3, 0, 0, 7), Qt::LocalTime) << "2024-12-31T20:00:00.007Z";
        QTest::addRow("utc stays") << QDateTime(QDate(2025, 3, 5), QTime(14, 30, 1, 250), Qt::UTC)
                                   << "2025-03-05T14:30:01.250Z";
    }
    void backendTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, expected);
        QCOMPARE(SyncValues::toBackendTime(time), expected);
    }

    void transactionRowDate_data()
    {
        QTest::addColumn<QString>("downloaded");
        QTest::addColumn<QString>("expected");
        QTest::addRow("backend form with blank") << "2025-03-05 07:30:00.000Z"
                                                 << "2025-03-05T07:30:00.000Z";
        QTest::addRow("offset to utc") << "2025-03-05T14:30:00+07:00"
                                       << "2025-03-05T07:30:00.000Z";
        QTest::addRow("offset without colon") << "2025-03-05T02:30:00.5-0500"
                                              << "2025-03-05T07:30:00.500Z";
        QTest::addRow("no zone stays local") << "2025-03-05T14:30:00.123"
                                             << "2025-03-05T14:30:00.123";
        QTest::addRow("date alone") << "2025-03-05"
                                    << "2025-03-05T00:00:00.000";
        QTest::addRow("empty gives now") << ""
                                         << "2025-06-01T09:15:00.000";
        QTest::addRow("garbage gives now") << "kemarin"
                                           << "2025-06-01T09:15:00.000";
        QTest::addRow("invalid day gives now") << "2025-02-30T10:00:00Z"
                                               << "2025-06-01T09:15:00.000";
    }
    void transactionRowDate()
    {
        QFETCH(QString, downloaded);
        QFETCH(QString, expected);
        Clock::setNowForTesting([] { return QDateTime(QDate(2025, 6, 1), QTime(9, 15), Qt::LocalTime); });
        QCOMPARE(SyncValues::transactionRowDate(downloaded), expected);
    }

    void readers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<qint64>("asInteger");
        QTest::addColumn<bool>("asFlag");
        QTest::addRow("missing") << QByteArray("{}") << "" << qint64(0) << false;
        QTest::addRow("null") << QByteArray(R"({"v":null})") << "" << qint64(0) << false;
        QTest::addRow("text") << QByteArray(R"({"v":"kopi"})") << "kopi" << qint64(0) << false;
        QTest::addRow("number as text") << QByteArray(R"({"v":"42"})") << "42" << qint64(42) << false;
        QTest::addRow("colour") << QByteArray(R"({"v":4288585374})") << "4288585374" << qint64(4288585374) << true;
        QTest::addRow("flag") << QByteArray(R"({"v":true})") << "true" << qint64(1) << true;
    }
    void readers()
    {
        QFETCH(QByteArray, json);
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        QTEST(SyncValues::text(o, "v"), "asText");
        QTEST(SyncValues::integer(o, "v"), "asInteger");
        QTEST(SyncValues::flag(o, "v"), "asFlag");
    }

    void ownRecordId_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("table");
        QTest::addColumn<qint64>("localId");
        QTest::addColumn<bool>("same");
        QTest::addRow("same row") << "devicea"
                                  << "useraaaaaaaaaaa"
                                  << "transactions" << qint64(5) << true;
        QTest::addRow("device differs") << "deviceb"
                                        << "useraaaaaaaaaaa"
                                        << "transactions" << qint64(5) << false;
        QTest::addRow("user differs") << "devicea"
                                      << "userbbbbbbbbbbb"
                                      << "transactions" << qint64(5) << false;
        QTest::addRow("table differs") << "devicea"
                                       << "useraaaaaaaaaaa"
                                       << "budgets" << qint64(5) << false;
        QTest::addRow("row differs") << "devicea"
                                     << "useraaaaaaaaaaa"
                                     << "transactions" << qint64(6) << false;
        // The parts are kept apart: moving text between them gives another id.
        QTest::addRow("parts shifted") << "deviceauser"
                                       << "aaaaaaaaaaa"
                                       << "transactions" << qint64(5) << false;
    }
    void ownRecordId()
    {
        QFETCH(QString, device);
        QFETCH(QString, user);
        QFETCH(QString, table);
        QFETCH(qint64, localId);
        QFETCH(bool, same);
        const QString base = SyncValues::ownRecordId("devicea", "useraaaaaaaaaaa", "transactions", 5);
        const QString id = SyncValues::ownRecordId(device, user, table, localId);
        QVERIFY(SyncValues::isRecordId(id));
        QCOMPARE(id == base, same);
    }

    void newDeviceId()
    {
        const QString a = SyncValues::newDeviceId();
        QCOMPARE(a.size(), 32);
        QVERIFY(a != SyncValues::newDeviceId());
    }
};

QTEST_GUILESS_MAIN(TestSyncValues)
#include "test_sync_values.moc"
