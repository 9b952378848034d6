// The synchronisation cycles against the real server: the order of their
// steps, the failure rule of each, one cycle at a time, and the catch-up
// after an outage (server stopped and started again).
#include "cycle_fixture.h"

#include "data/services/local_db_service/db_connection.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "domain/entities/budget.h"
#include "domain/entities/goal.h"
#include "domain/entities/transaction.h"
#include "fault_proxy.h"
#include "pb_test_server.h"
#include "presentation/providers/connection_provider.h"
#include "test_main_support.h"

#include <QSignalSpy>
#include <QtTest>

using Origin = SyncCycles::Origin;
using Origins = SyncCycles::Origins;

namespace {
const QString password = QStringLiteral("rahasia-123456");

qint64 insertRow(CycleDevice &d, const QString &table, const SqlRow &row)
{
    auto job = [table, row](DbConnection &c) { return c.insert(table, row).lastInsertId; };
    return TestSupport::wait(d.db->run(std::move(job)));
}

qint64 count(CycleDevice &d, const QString &table, const QString &where)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(table, where);
    auto job = [sql](DbConnection &c) { return c.query(sql, {}); };
    const QList<SqlRow> rows = TestSupport::wait(d.db->run(std::move(job)));
    return rows.isEmpty() ? -1 : rows.first().value(u"n").toLongLong();
}

// One unsynchronised row in each of the four tables.
void addPendingRows(CycleDevice &d)
{
    const QDateTime when(QDate(2025, 3, 5), QTime(14, 30), Qt::LocalTime);
    insertRow(d, "transactions",
              Transaction{.userId = d.userId, .amount = 50000, .isExpense = true, .category = "Makanan", .date = when}
                  .toSqliteMap());
    insertRow(d, "budgets", Budget{.userId = d.userId, .category = "Makanan", .amount = 1000000}.toSqliteMap());
    insertRow(d, "goals",
              Goal{.userId = d.userId,
                   .name = "Liburan",
                   .targetAmount = 5000000,
                   .deadline = QDateTime(QDate(2025, 12, 31), QTime(0, 0), Qt::LocalTime),
                   .iconName = "plane",
                   .colorValue = 0xFF9E9E9E}
                  .toSqliteMap());
    auto job = [uid = d.userId](DbConnection &c) {
        c.execute("INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, is_synced, is_deleted) "
                  "VALUES (?, 'Kopi', 1, 'coffee', ?, 0, 0)",
                  {uid, qint64(0xFF2196F3)});
    };
    TestSupport::wait(d.db->run(std::move(job)));
}

void waitIdle(SyncCycles *cycles)
{
    QTRY_VERIFY_WITH_TIMEOUT(!cycles->isRunning(), 30000);
}

const QStringList subscribes{"subscribe transactions_sync", "subscribe budgets", "subscribe goals"};
const QStringList pushes3{"push transactions_sync", "push budgets", "push goals"};
const QStringList pulls3{"pull transactions_sync", "pull budgets", "pull goals"};
} // namespace

class TestSyncCycles : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

    // A transaction record made by another device of the user.
    void serverTransaction(const QString &userId, qint64 amount)
    {
        int status = 0;
        m_server.request("POST", "/api/collections/transactions_sync/records",
                         {{"user", userId},
                          {"amount", amount},
                          {"is_expense", true},
                          {"category", "Hadiah"},
                          {"date", "2025-03-01 08:00:00.000Z"},
                          {"local_id", 7}},
                         m_server.superuserToken(), &status);
        QCOMPARE(status, 200);
    }

    // A device of a new user whose requests pass `proxy`, subscribed.
    std::unique_ptr<CycleDevice> subscribedDevice(FaultProxy &proxy)
    {
        auto device = std::make_unique<CycleDevice>(proxy.baseUrl());
        device->signIn(m_server.newUser(password), password);
        TestSupport::wait(device->realtime->subscribe(device->userId));
        return device;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void cycleRunsItsStepsInOrder_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("categoriesPushed");
        const QStringList full = pushes3 + QStringList{"push categories"} + pulls3 + QStringList{"pull categories"};
        QTest::addRow("after the first frame") << int(Origin::Initial) << full << true;
        QTest::addRow("back in the foreground") << int(Origin::Resume) << subscribes + full << true;
        QTest::addRow("after an outage, no categories")
            << int(Origin::Reconnect) << subscribes + pushes3 + pulls3 << false;
    }
    void cycleRunsItsStepsInOrder()
    {
        QFETCH(int, origin);
        QFETCH(QStringList, expected);
        QFETCH(bool, categoriesPushed);
        CycleDevice d(m_server.baseUrl());
        d.signIn(m_server.newUser(password), password);
        addPendingRows(d);
        serverTransaction(d.userId, 75000);

        QSignalSpy finished(d.cycles.get(), &SyncCycles::cycleFinished);
        d.cycles->request(Origin(origin));
        waitIdle(d.cycles.get());

        QCOMPARE(d.recorder->folded(), expected);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), true);
        QCOMPARE(d.reloads, 1);
        QCOMPARE(count(d, "transactions", "is_synced = 0"), 0);
        QCOMPARE(count(d, "transactions", "amount = 75000"), 1); // pulled
        QCOMPARE(count(d, "categories", "is_synced = 1"), categoriesPushed ? 1 : 0);
    }

    void failingStepEndsTheCycle_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("reloads");
        QTest::addRow("first frame: no reload")
            << int(Origin::Initial) << "MainLayout: Initial sync failed: Database not initialized. Call init() first."
            << 0;
        QTest::addRow("foreground: reloads anyway")
            << int(Origin::Resume) << "MainLayout: Error sync saat resume: Database not initialized. Call init() first."
            << 1;
        QTest::addRow("catch-up: no reload")
            << int(Origin::Reconnect)
            << "ConnectionNotifier: Error sync after reconnect: Database not initialized. Call init() first." << 0;
    }
    void failingStepEndsTheCycle()
    {
        QFETCH(int, origin);
        QFETCH(QString, line);
        QFETCH(int, reloads);
        // A local database that failed to open makes the first push raise.
        CycleDevice d(m_server.baseUrl(), /*openDatabase=*/false);
        d.signIn(m_server.newUser(password), password);
        QSignalSpy finished(d.cycles.get(), &SyncCycles::cycleFinished);
        QSignalSpy steps(d.cycles.get(), &SyncCycles::stepStarted);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        d.cycles->request(Origin(origin));
        waitIdle(d.cycles.get());

        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(d.reloads, reloads);
        // Nothing after the failing push ran.
        for (const QList<QVariant> &s : steps) {
            const auto step = s.at(0).value<SyncCycles::Step>();
            QVERIFY(step == SyncCycles::Step::Subscribe || step == SyncCycles::Step::PushTransactions ||
                    step == SyncCycles::Step::Reload);
        }
        QVERIFY(!d.recorder->log.join(u',').contains("pull"));
    }

    void overlappingRequestsRunOneAfterAnother()
    {
        CycleDevice d(m_server.baseUrl());
        d.signIn(m_server.newUser(password), password);
        addPendingRows(d);
        // Steps must never come from two cycles at once.
        int open = 0;
        bool overlapped = false;
        Origins current;
        connect(d.cycles.get(), &SyncCycles::stepStarted, this, [&](SyncCycles::Step, Origins o) {
            if (open == 0) {
                open = 1;
                current = o;
            } else if (o != current) {
                overlapped = true;
            }
        });
        connect(d.cycles.get(), &SyncCycles::cycleFinished, this, [&] { open = 0; });
        QSignalSpy finished(d.cycles.get(), &SyncCycles::cycleFinished);

        d.cycles->request(Origin::Resume);
        d.cycles->request(Origin::Reconnect); // both arrive while the first runs:
        d.cycles->request(Origin::Initial);   // they merge into one waiting cycle
        QCOMPARE(d.cycles->queuedOrigins(), Origins(Origin::Reconnect | Origin::Initial));
        waitIdle(d.cycles.get());

        QVERIFY(!overlapped);
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.at(0).at(0).value<Origins>(), Origins(Origin::Resume));
        QCOMPARE(finished.at(1).at(0).value<Origins>(), Origins(Origin::Reconnect | Origin::Initial));
        // The merged cycle keeps the steps of both: it subscribes (catch-up)
        // and carries the categories (first frame).
        QCOMPARE(SyncCycles::stepsFor(Origin::Reconnect | Origin::Initial).first(), SyncCycles::Step::Subscribe);
        QVERIFY(SyncCycles::stepsFor(Origin::Reconnect | Origin::Initial).contains(SyncCycles::Step::PullCategories));
        QCOMPARE(d.reloads, 2);
    }

    void queuedCycleIsDroppedWhenTheUserChanges_data()
    {
        QTest::addColumn<QString>("nextUser");
        QTest::addColumn<bool>("toldOfTheChange");
        QTest::addRow("sign-out, told") << QString() << true;
        QTest::addRow("other user, told") << QStringLiteral("someone-else") << true;
        QTest::addRow("other user, seen at the start") << QStringLiteral("someone-else") << false;
    }
    void queuedCycleIsDroppedWhenTheUserChanges()
    {
        QFETCH(QString, nextUser);
        QFETCH(bool, toldOfTheChange);
        CycleDevice d(m_server.baseUrl());
        d.signIn(m_server.newUser(password), password);
        QSignalSpy finished(d.cycles.get(), &SyncCycles::cycleFinished);
        d.cycles->request(Origin::Initial);
        d.cycles->request(Origin::Resume);
        QVERIFY(d.cycles->hasQueued());
        d.signedInAs = nextUser;
        if (toldOfTheChange)
            d.cycles->dropQueued();
        waitIdle(d.cycles.get());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(0).value<Origins>(), Origins(Origin::Initial));
    }

    void nothingRunsWithoutASignedInUser()
    {
        CycleDevice d(m_server.baseUrl());
        d.signedInAs.clear();
        d.cycles->request(Origin::Resume);
        QVERIFY(!d.cycles->isRunning());
        QVERIFY(d.recorder->log.isEmpty());
        QCOMPARE(d.reloads, 0);
    }

    void leavingTheLayoutSkipsReloadsAndItsWaitingCycle()
    {
        CycleDevice d(m_server.baseUrl());
        d.signIn(m_server.newUser(password), password);
        auto *layout = new QObject;
        QSignalSpy finished(d.cycles.get(), &SyncCycles::cycleFinished);
        d.cycles->request(Origin::Initial, layout);
        d.cycles->request(Origin::Resume, layout);
        delete layout; // the user signed out while the cycle ran
        waitIdle(d.cycles.get());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(d.reloads, 0);
    }

    void catchUpAfterAnOutage()
    {
        FaultProxy proxy(quint16(QUrl(m_server.baseUrl()).port()));
        QVERIFY(proxy.listen());
        CycleDevice d(proxy.baseUrl());
        d.signIn(m_server.newUser(password), password);

        QNetworkAccessManager probeNam;
        std::unique_ptr<PbCore> core = PbCore::createInMemory(QUrl(proxy.baseUrl()), &probeNam);
        PocketbaseService backend(core.get());
        ConnectionNotifier::Options options;
        options.period = std::chrono::milliseconds(150);
        options.timeout = std::chrono::milliseconds(1000);
        QSignalSpy finished(d.cycles.get(), &SyncCycles::cycleFinished);
        ConnectionNotifier monitor(&backend, &probeNam, d.cycles.get(), options);
        QSignalSpy states(&monitor, &ConnectionNotifier::stateChanged);
        QSignalSpy probes(&monitor, &ConnectionNotifier::probed);
        QTRY_VERIFY(probes.size() >= 2);
        QVERIFY(monitor.isOnline());
        QCOMPARE(states.size(), 0); // reachable from the start: no change, no catch-up

        m_server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.isOnline(), 5000);
        QVERIFY(!backend.isOnlineNotifier()->value());
        // Written while offline; the catch-up pushes it.
        insertRow(d, "transactions",
                  Transaction{.userId = d.userId,
                              .amount = 12000,
                              .isExpense = true,
                              .category = "Transportasi",
                              .date = QDateTime::currentDateTime()}
                      .toSqliteMap());
        d.recorder->log.clear();

        QTest::ignoreMessage(QtInfoMsg,
                             "ConnectionNotifier: Kembali online \u2014 re-subscribe realtime & sync pending");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        proxy.setUpstreamPort(quint16(QUrl(m_server.baseUrl()).port()));
        QTRY_VERIFY_WITH_TIMEOUT(monitor.isOnline(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
        waitIdle(d.cycles.get());

        QCOMPARE(states.size(), 2); // one change to offline, one back
        // Only the transactions have a pending row: the pushes of budgets
        // and goals send no request.
        QCOMPARE(d.recorder->folded(), subscribes + QStringList{"push transactions_sync"} + pulls3);
        QCOMPARE(count(d, "transactions", "is_synced = 0"), 0);
        QCOMPARE(d.reloads, 1);
        QVERIFY(d.realtime->isSubscribed());
        // Later probes while online start no further catch-up.
        const int before = probes.size();
        QTRY_VERIFY(probes.size() >= before + 2);
        QCOMPARE(finished.size(), 1);
    }

    // One outage gives one catch-up: the realtime stream coming back and the
    // connection monitor finding the server again pull once between them,
    // whichever comes first; the changes made meanwhile arrive.
    void outageCatchesUpOnce_data()
    {
        QTest::addColumn<bool>("monitorFirst");
        QTest::addRow("monitor first, stream back while its cycle waits") << true;
        QTest::addRow("stream first, monitor later") << false;
    }
    void outageCatchesUpOnce()
    {
        QFETCH(bool, monitorFirst);
        FaultProxy proxy(quint16(QUrl(m_server.baseUrl()).port()));
        QVERIFY(proxy.listen());
        const std::unique_ptr<CycleDevice> device = subscribedDevice(proxy);
        CycleDevice &d = *device;
        QVERIFY(d.realtime->isLive());
        // A history read once; then one pull that downloads a record (the
        // version its row holds forgotten here) as a measure of what a
        // catch-up reads.
        QSignalSpy handled(d.realtime.get(), &RealtimeSyncService::eventHandled);
        serverTransaction(d.userId, 1111);
        QTRY_COMPARE(handled.size(), 1);
        TestSupport::wait(d.sync->pullTransactions(d.userId));
        TestSupport::wait(d.db->run([](DbConnection &c) { c.execute("DELETE FROM sync_row_stamps"); }));
        d.recorder->log.clear();
        TestSupport::wait(d.sync->pullTransactions(d.userId));
        const int onePull = int(d.recorder->log.count("pull transactions_sync"));
        QVERIFY(onePull > 0);

        QSignalSpy finished(d.cycles.get(), &SyncCycles::cycleFinished);
        // As the connection monitor notes it.
        d.cycles->outageBegan(std::chrono::steady_clock::now());
        proxy.setRefusing(true);
        proxy.cutAll();
        QTRY_VERIFY(!d.client->realtime()->isConnected());
        // Made while this device was cut off: its event is lost.
        serverTransaction(d.userId, 4321);
        d.recorder->log.clear();
        proxy.setRefusing(false);
        if (monitorFirst) {
            d.cycles->request(Origin::Reconnect);
            QTRY_VERIFY_WITH_TIMEOUT(d.client->realtime()->isConnected(), 10000);
            waitIdle(d.cycles.get());
            QCOMPARE(finished.size(), 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
            waitIdle(d.cycles.get());
            d.cycles->request(Origin::Reconnect);
            waitIdle(d.cycles.get());
            QCOMPARE(finished.size(), 2);
        }
        QCOMPARE(int(d.recorder->log.count("pull transactions_sync")), onePull);
        QCOMPARE(count(d, "transactions", "amount = 4321"), 1);
        QVERIFY(d.realtime->isLive());
    }

    // A stream whose server side went away without a word (a laptop's
    // sleep, a change of network) stays open and silent here. The catch-up
    // after an outage does not trust it, as it has not shown itself alive
    // since the outage began: it pulls. A stream silent past the idle
    // time-out is opened again, and its own catch-up pulls what its events
    // would have brought.
    void silentStreamIsNotTrusted_data()
    {
        QTest::addColumn<bool>("idleTimeout");
        QTest::addRow("the outage's catch-up pulls") << false;
        QTest::addRow("the idle time-out opens the stream again") << true;
    }
    void silentStreamIsNotTrusted()
    {
        QFETCH(bool, idleTimeout);
        FaultProxy proxy(quint16(QUrl(m_server.baseUrl()).port()));
        QVERIFY(proxy.listen());
        const std::unique_ptr<CycleDevice> device = subscribedDevice(proxy);
        CycleDevice &d = *device;
        QVERIFY(d.realtime->isLive());
        // An earlier cycle pulled with the stream up.
        d.cycles->request(Origin::Realtime);
        waitIdle(d.cycles.get());

        const quint64 reconnections = d.realtime->reconnections();
        QCOMPARE(proxy.silence("GET /api/realtime"), 1);
        if (idleTimeout)
            d.client->realtime()->setIdleTimeout(std::chrono::milliseconds(1500));
        else
            d.cycles->outageBegan(std::chrono::steady_clock::now());
        // Its event is lost on the silent stream.
        serverTransaction(d.userId, 4321);
        if (idleTimeout) {
            QTRY_VERIFY_WITH_TIMEOUT(d.realtime->reconnections() > reconnections, 10000);
            // The new stream stays open while it is quiet.
            d.client->realtime()->setIdleTimeout(RealtimeService::defaultIdleTimeout);
        } else {
            d.cycles->request(Origin::Reconnect);
        }
        QTRY_COMPARE_WITH_TIMEOUT(count(d, "transactions", "amount = 4321"), 1, 10000);
        waitIdle(d.cycles.get());
        QVERIFY(d.realtime->isLive());
    }
};

QTEST_GUILESS_MAIN(TestSyncCycles)
#include "test_sync_cycles.moc"
