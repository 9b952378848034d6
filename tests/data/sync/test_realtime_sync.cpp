// Realtime events between two devices of one user on the real server, and
// the sign-in restore of a new device.
#include "sync_test_device.h"

#include "data/services/sync/realtime_rows.h"
#include "fault_proxy.h"
#include "test_main_support.h"

#include <QSignalSpy>

#include <qcoro/qcorotimer.h>

#include <vector>

namespace {
const QString password = QStringLiteral("rahasia-123456");
// Milliseconds. The polling macros return as soon as their condition holds, so the full 20 seconds
// pass only when a test fails.
constexpr int generous = 20000;

// A row in column form, ready to insert. The id, the backend id and the sync mark keep the
// defaults of Transaction, and the date is the current moment.
SqlRow txRow(const QString &user, qint64 amount, const QString &category)
{
    return Transaction{.userId = user, .amount = amount, .category = category, .date = QDateTime::currentDateTime()}
        .toSqliteMap();
}
// A backend whose subscribes and unsubscribes take a while, counting the
// handlers each collection holds.
class SlowBackend : public SyncBackend
{
public:
    // Raised by a finished subscribe and cleared by a finished unsubscribe. A value of 2 means
    // that a second set of handlers was added without removing the first.
    QHash<QString, int> handlers;

    bool isLoginValid() const override { return true; }
    QString loginUserId() const override { return QStringLiteral("user00000000001"); }
    QCoro::Task<RecordPage> listPage(QString, int, int, QString, QString, QString) override { co_return RecordPage{}; }
    QCoro::Task<QJsonObject> createRecord(QString, QJsonObject) override { co_return QJsonObject{}; }
    QCoro::Task<QJsonObject> updateRecord(QString, QString, QJsonObject) override { co_return QJsonObject{}; }
    QCoro::Task<> deleteRecord(QString, QString) override { co_return; }
    // Waits before it counts, leaving a gap in which an overlapping call could slip in. Without
    // the pause, calls that are not queued would go unnoticed.
    QCoro::Task<> subscribe(QString collection, EventHandler) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        ++handlers[collection];
    }
    // Removes whatever the collection holds at the end of the wait, so an unsubscribe that
    // finishes late would also wipe out the handlers of a newer subscribe.
    QCoro::Task<> unsubscribe(QString collection) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        handlers.remove(collection);
    }
};
} // namespace

class TestRealtimeSync : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

private Q_SLOTS:
    // One server serves all tests. Those that sign in create their own account, which keeps their
    // records apart. If the start fails here, Qt Test skips the remaining tests.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // Subscribes and unsubscribes asked for without waiting, as the holders
    // and the sync cycles ask for them, run in the order asked: one set of
    // handlers per collection, and the last call decides the state.
    void overlappingCallsRunInOrder_data()
    {
        QTest::addColumn<QStringList>("calls");  // a user id subscribes, "-" unsubscribes
        QTest::addColumn<QString>("subscribed"); // empty: ends unsubscribed
        QTest::addRow("two subscribes of one user") << QStringList{"u1", "u1"} << "u1";
        QTest::addRow("subscribe, then unsubscribe") << QStringList{"u1", "-"} << "";
        QTest::addRow("subscribe, unsubscribe, subscribe") << QStringList{"u1", "-", "u1"} << "u1";
        QTest::addRow("subscribes of two users") << QStringList{"u1", "u2"} << "u2";
        QTest::addRow("unsubscribe between two users") << QStringList{"u1", "-", "u2", "u2"} << "u2";
    }
    void overlappingCallsRunInOrder()
    {
        QFETCH(QStringList, calls);
        QFETCH(QString, subscribed);
        SlowBackend backend;
        // Database and sync service are null: this backend delivers no events, so only the
        // subscription handling is exercised.
        RealtimeSyncService service(nullptr, &backend, nullptr);
        // QCoro tasks start running when they are called, so every call has begun before the first
        // is waited for. A std::vector holds them because tasks can be moved but not copied.
        std::vector<QCoro::Task<>> running;
        for (const QString &call : calls)
            running.push_back(call == "-" ? service.unsubscribe() : service.subscribe(call));
        for (auto &task : running)
            TestSupport::wait(std::move(task));
        QVERIFY(!service.isBusy());
        QCOMPARE(service.isSubscribed(), !subscribed.isEmpty());
        QCOMPARE(service.subscribedUserId().value_or(QString()), subscribed);
        // For u1, "-", u2, u2 the outcome is one handler per collection: the switch of user drops
        // the old set and the repeated subscribe adds none. When the last call unsubscribes, the
        // count is 0.
        const int expected = subscribed.isEmpty() ? 0 : 1;
        for (const QString collection : {"transactions_sync", "budgets", "goals"})
            QCOMPARE(backend.handlers.value(collection), expected);
    }

    void changeOnOneDeviceReachesTheOther()
    {
        const QString email = m_server.newUser(password);
        // Two devices with separate local data but one account, so a record pushed by one concerns
        // the other.
        SyncTestDevice a(m_server.baseUrl()), b(m_server.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);
        int reloads = 0, goalReloads = 0;
        b.realtime->onTransactionsChanged = [&] { ++reloads; };
        b.realtime->onGoalsChanged = [&] { ++goalReloads; };
        // Subscribed before anything is pushed, so that the first insert reaches B as an event. B
        // never pulls in this test.
        TestSupport::wait(b.realtime->subscribe(b.userId));
        QVERIFY(b.realtime->isSubscribed());

        const qint64 id = a.insert("transactions", txRow(a.userId, 12345, "Makanan"));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QTRY_VERIFY_WITH_TIMEOUT(reloads >= 1, generous);
        QCOMPARE(b.count("transactions", "amount = 12345 AND is_synced = 1"), 1);
        // The row keeps the id it has on A; B does not number it anew.
        QCOMPARE(b.rows("transactions").first().value(u"id").toLongLong(), id);

        // A change of a field outside amount and category arrives too.
        a.exec("UPDATE transactions SET note = 'kopi susu', is_expense = 0, is_synced = 0");
        // Cleared before the push, so the wait below needs a reload reported after this point.
        reloads = 0;
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QTRY_VERIFY_WITH_TIMEOUT(reloads >= 1, generous);
        QCOMPARE(b.count("transactions", "note = 'kopi susu' AND is_expense = 0"), 1);

        // Events of two kinds in one burst reload both lists.
        reloads = 0;
        // Leaves the transaction pending, so that both pushes below have something to send, one
        // right after the other.
        a.exec("UPDATE transactions SET amount = 1, is_synced = 0");
        a.insert("goals", Goal{.userId = a.userId,
                               .name = "Motor",
                               .targetAmount = 9,
                               .deadline = QDateTime::currentDateTime(),
                               .colorValue = 1}
                              .toSqliteMap());
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        TestSupport::wait(a.sync->syncPendingGoals(a.userId));
        QTRY_VERIFY_WITH_TIMEOUT(reloads >= 1 && goalReloads >= 1, generous);

        // A deletion removes the row.
        a.exec("UPDATE transactions SET is_deleted = 1, is_synced = 0");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        // Counted without a condition on is_deleted: the row must be gone from B's table, not just
        // marked.
        QTRY_VERIFY_WITH_TIMEOUT(b.count("transactions") == 0, generous);
        TestSupport::wait(b.realtime->unsubscribe());
        QVERIFY(!b.realtime->isSubscribed());
    }

    void echoOfOwnPushChangesNothing()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        int reloads = 0;
        a.realtime->onTransactionsChanged = [&] { ++reloads; };
        TestSupport::wait(a.realtime->subscribe(a.userId));
        // Attached before the first push, so no event caused by it can be missed.
        QSignalSpy handled(a.realtime.get(), &RealtimeSyncService::eventHandled);
        a.insert("transactions", txRow(a.userId, 500, "Belanja"));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        // A second push after the first, so the echoes cover both a created and an updated record;
        // hence at least two events below.
        a.exec("UPDATE transactions SET amount = 600, is_synced = 0");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QTRY_VERIFY_WITH_TIMEOUT(handled.size() >= 2, generous);
        // The second signal argument tells whether the event changed anything the lists show. For
        // an echo it must be false, since the row already holds those values.
        for (const auto &args : handled)
            QCOMPARE(args.at(1).toBool(), false);
        QCOMPARE(a.count("transactions"), 1);
        QCOMPARE(a.count("transactions", "amount = 600 AND is_synced = 1"), 1);
        QCOMPARE(reloads, 0);
    }

    void pendingLocalEditSurvivesOlderEvent()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl()), b(m_server.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);
        a.insert("transactions", txRow(a.userId, 100, "Makanan"));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        // Gives B the record in its synced state, so that the edit below changes a row already
        // linked to the backend.
        TestSupport::wait(b.sync->pullTransactions(b.userId));
        TestSupport::wait(b.realtime->subscribe(b.userId));
        QSignalSpy handled(b.realtime.get(), &RealtimeSyncService::eventHandled);
        // Made before A pushes its change and left unpushed. The event carrying 101 then meets a
        // row with an unconfirmed edit, and B has to keep its 999 as well as the pending mark.
        b.exec("UPDATE transactions SET amount = 999, is_synced = 0");
        a.exec("UPDATE transactions SET amount = 101, is_synced = 0");
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        QTRY_VERIFY_WITH_TIMEOUT(handled.size() >= 1, generous);
        QCOMPARE(handled.first().at(1).toBool(), false);
        QCOMPARE(b.count("transactions", "amount = 999 AND is_synced = 0"), 1);
    }

    void eventsOfOtherUsersAndMalformedEventsAreSkipped()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        int reloads = 0;
        // Events are handed in directly below, without a subscription, because the server would
        // not produce malformed ones.
        a.realtime->onBudgetsChanged = [&] { ++reloads; };
        QSignalSpy handled(a.realtime.get(), &RealtimeSyncService::eventHandled);
        using Kind = RealtimeSyncService::Kind;
        const QJsonObject other{{"id", "ooooooooooooooo"}, {"user", "someoneelse0000"}, {"category", "X"}};
        a.realtime->receiveEvent(Kind::Budgets, "create", other, a.userId);
        // Has to be registered before the event that logs it. The test also fails if the warning
        // never appears.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("RealtimeSync: Error handling budgets event: .*category"));
        // The category is a number where text is expected; the event must be reported and dropped,
        // not stored with a converted value.
        const QJsonObject wrongType{{"id", "ggggggggggggggg"}, {"user", a.userId}, {"category", 7}};
        a.realtime->receiveEvent(Kind::Budgets, "update", wrongType, a.userId);
        // Sent last, to show that the two events dropped before it do not stop the handling of
        // later ones.
        const QJsonObject good{{"id", "hhhhhhhhhhhhhhh"}, {"user", a.userId},       {"category", "Makanan"},
                               {"amount", 100000},        {"warning_threshold", 0}, {"local_id", 40}};
        a.realtime->receiveEvent(Kind::Budgets, "create", good, a.userId);
        // Dropped events are signalled as handled too, which gives three signals but only one
        // reload.
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 3, generous);
        QTRY_COMPARE_WITH_TIMEOUT(reloads, 1, generous);
        const Budget budget = Budget::fromSqliteMap(a.rows("budgets").first());
        // The record's local_id becomes the id of the new row.
        QCOMPARE(budget.id.value_or(0), 40);
        // The threshold arrives as 0 and comes out as 0.8; the period is missing from the record
        // and comes out as monthly.
        QCOMPARE(budget.warningThreshold, 0.8);
        QCOMPARE(budget.period, QString("monthly"));
        QCOMPARE(a.count("budgets"), 1);
    }

    // A delete event removes its row, unless the row has unconfirmed local
    // changes; only the removal of a row the lists show asks for a reload
    // (a reset's own deletions come back as events of rows marked deleted).
    void deleteEventReloadsOnlyForAShownRow_data()
    {
        // A value of 0 means a pending local change, 1 a confirmed row. Together with the deleted
        // column it sets the state the event finds.
        QTest::addColumn<int>("synced"); // -1: no row holds the record
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("reload");
        QTest::addRow("shown row") << 1 << 0 << true << true;
        QTest::addRow("row marked deleted") << 0 << 1 << true << false;
        QTest::addRow("row with a local edit") << 0 << 0 << false << false;
        QTest::addRow("no row") << -1 << 0 << false << false;
    }
    void deleteEventReloadsOnlyForAShownRow()
    {
        QFETCH(int, synced);
        QFETCH(int, deleted);
        QFETCH(bool, removed);
        QFETCH(bool, reload);
        // No sign-in is needed: rows and event are made by hand for a fixed user id.
        SyncTestDevice a(m_server.baseUrl());
        const QString user = QStringLiteral("user00000000001");
        const QString pb = QStringLiteral("ppppppppppppppp");
        // A row of another record, which stays in every case.
        a.insert("transactions", txRow(user, 1, "Gaji"));
        if (synced >= 0) {
            // Linked to the backend id that the event names, so this is the row the deletion has
            // to find.
            SqlRow row = txRow(user, 2, "Makanan");
            row.insert("pb_id", pb);
            row.insert("is_synced", synced);
            row.insert("is_deleted", deleted);
            a.insert("transactions", row);
        }
        int reloads = 0;
        a.realtime->onTransactionsChanged = [&] { ++reloads; };
        QSignalSpy handled(a.realtime.get(), &RealtimeSyncService::eventHandled);
        // The event carries just the record id and its user, so the row has to be found by backend
        // id and not by local_id.
        a.realtime->receiveEvent(RealtimeSyncService::Kind::Transactions, "delete", {{"id", pb}, {"user", user}}, user);
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, generous);
        QCOMPARE(handled.first().at(1).toBool(), reload);
        // One row is left only if it existed and was to be kept: the case with a local edit
        // expects 1, the case without a row expects 0.
        QCOMPARE(a.count("transactions", "pb_id = ?", {pb}), synced >= 0 && !removed ? 1 : 0);
        QCOMPARE(a.count("transactions", "amount = 1"), 1);
        // The reload may come later than the handled signal, so it is waited for separately.
        if (reload)
            QTRY_COMPARE_WITH_TIMEOUT(reloads, 1, generous);
    }

    void cutStreamReconnectsAndCatchesUp()
    {
        const QString email = m_server.newUser(password);
        FaultProxy proxy(QUrl(m_server.baseUrl()).port());
        QVERIFY(proxy.listen());
        // Only B goes through the proxy. A reaches the server directly and can still push while B
        // is cut off.
        SyncTestDevice a(m_server.baseUrl()), b(proxy.baseUrl());
        a.signIn(email, password);
        b.signIn(email, password);
        int reloads = 0;
        b.realtime->onTransactionsChanged = [&] { ++reloads; };
        TestSupport::wait(b.realtime->subscribe(b.userId));
        // Attached after the first subscribe, so that the signal waited for below belongs to the
        // reconnect.
        QSignalSpy caughtUp(b.realtime.get(), &RealtimeSyncService::caughtUp);

        // Changes made while the stream is down are never sent as events.
        proxy.setRefusing(true);
        // New connections are already refused at this point. Cutting first would let B come back
        // before A's push and receive the change as an ordinary event. The check also makes sure
        // there was an open connection to cut.
        QVERIFY(proxy.cutAll() >= 1);
        a.insert("transactions", txRow(a.userId, 777, "Tagihan"));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        // The stream tried to come back while the way was closed.
        QTRY_VERIFY_WITH_TIMEOUT(proxy.refusedConnections() >= 1, generous);
        // Opened only after one refused attempt, so the recovery has to come from a further try.
        proxy.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(caughtUp.size() >= 1, generous);
        // The record was pushed while B had no stream, so it can only have come from the catch-up
        // after reconnecting.
        QCOMPARE(b.count("transactions", "amount = 777"), 1);
        QVERIFY(reloads >= 1);

        // And the new stream delivers events again.
        a.insert("transactions", txRow(a.userId, 888, "Tagihan"));
        TestSupport::wait(a.sync->syncPendingTransactions(a.userId));
        // Polls the table itself rather than the reload counter, which the catch-up has already
        // raised.
        QTRY_VERIFY_WITH_TIMEOUT(b.count("transactions", "amount = 888") == 1, generous);
    }

    void restoreFillsEveryTableForANewDevice()
    {
        const QString email = m_server.newUser(password);
        SyncTestDevice a(m_server.baseUrl());
        a.signIn(email, password);
        a.insert("transactions", txRow(a.userId, 1, "Makanan"));
        a.insert("transactions", txRow(a.userId, 2, "Gaji"));
        a.insert(
            "budgets",
            Budget{.userId = a.userId, .category = "Makanan", .amount = 10, .warningThreshold = 0.5}.toSqliteMap());
        a.insert("goals", Goal{.userId = a.userId,
                               .name = "Rumah",
                               .targetAmount = 100,
                               .deadline = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::LocalTime),
                               .colorValue = 5}
                              .toSqliteMap());
        a.exec("INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, is_synced, is_deleted) "
               "VALUES (?, 'Kopi', 1, 'coffee', 1, 0, 0)",
               {a.userId});
        // All four kinds are pushed through pointers to member functions of the same signature.
        // Each push is waited for, so the server holds everything before the new device signs in.
        for (auto push : {&SyncService::syncPendingTransactions, &SyncService::syncPendingBudgets,
                          &SyncService::syncPendingGoals, &SyncService::syncPendingCategories})
            TestSupport::wait((a.sync.get()->*push)(a.userId));

        SyncTestDevice c(m_server.baseUrl());
        c.signIn(email, password);
        // A pending row of the new device is kept and keeps its id.
        const qint64 kept = c.insert("transactions", txRow(c.userId, 55, "Lainnya"));
        // Runs with the pending row in place. Both devices number their rows on their own, so a
        // restored record can bring an id that this row already uses; the pending row must not
        // lose it.
        SignInRestore restore(c.db.get(), c.sync.get());
        TestSupport::wait(restore.restoreAll(c.userId));
        // Two restored rows plus the pending one. The next two checks tell them apart by sync mark
        // and backend id.
        QCOMPARE(c.count("transactions"), 3);
        QCOMPARE(c.count("transactions", "id = ? AND amount = 55 AND is_synced = 0", {kept}), 1);
        QCOMPARE(c.count("transactions", "is_synced = 1 AND pb_id IS NOT NULL"), 2);
        // The chosen threshold of 0.5 has to come through the server unchanged.
        QCOMPARE(Budget::fromSqliteMap(c.rows("budgets").first()).warningThreshold, 0.5);
        const SqlRow goal = c.rows("goals").first();
        // The deadline of 09:00 local time is 02:00 UTC at seven hours ahead. The restored row
        // holds that UTC form, with a space between date and time.
        QCOMPARE(goal.value(u"deadline").toString(), QString("2026-01-01 02:00:00.000Z"));
        QCOMPARE(c.count("categories", "name = 'Kopi' AND is_synced = 1"), 1);
        // With categories restored, no default of that kind is made again.
        TestSupport::wait(c.db->initializeDefaultCategories(c.userId));
        // The restored 'Kopi' is still the only expense category after the defaults have been
        // asked for.
        QCOMPARE(c.count("categories", "is_expense = 1"), 1);
    }
};

QTEST_GUILESS_MAIN(TestRealtimeSync)
#include "test_realtime_sync.moc"
