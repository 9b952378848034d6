// Ordering of the push entry points under the sync service's one lock, with
// fake engine actions that end only when the test opens their gate; a push
// handing the lock over halfway; and the realtime service's ordering lock at
// its teardown.
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_lock.h"
#include "data/services/sync/sync_service.h"
#include "test_main_support.h"

#include <QtTest>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace {

// Checks which callers run, wait and resume when pushes, single writes, remote deletes and pulls
// meet on one sync service, by comparing an ordered log. The fake engine writes "start" and "end"
// for its actions and holds each one until the test opens the gate of that name. runOp starts a
// service call and records how it ended, settle lets resumed coroutines run on, and the log then
// shows what a single gate released. The last tests use the same engine to look at a caller's time
// limit, and a gated backend to look at the realtime service's teardown.
class FakeEngine : public SyncEngine
{
    Q_OBJECT
public:
    FakeEngine() : SyncEngine(nullptr, nullptr) {}

    // One list for starts, ends and gate openings, so that a test sees not only the order of the
    // actions but also which gate had to open before each step.
    QStringList log;
    // Gates never shut again: an action that starts after its gate was opened runs through without
    // waiting.
    QSet<QString> opened;
    // Holds action names as they appear in the log, so the second half of a push ("push:goals
    // again") would fail only if listed under that name.
    QSet<QString> failing;
    /// Pushes that hand the lock over once halfway, then go on as
    /// "<name> again".
    QSet<QString> pausing;

    void open(const QString &name)
    {
        log.append("open " + name);
        // The name goes in before the signal, because a woken action looks it up here and would
        // otherwise go back to waiting.
        opened.insert(name);
        Q_EMIT gateOpened();
    }

    QCoro::Task<> syncPending(QString, const EntitySyncConfigBase &config, PushPause pause) override
    {
        // Built before the first wait, so the config reference is not read once the coroutine has
        // been suspended.
        const QString name = "push:" + config.tableName();
        co_await act(name);
        if (pausing.contains(name)) {
            // The first half's action has ended by now, but the push itself has not: it continues
            // only when the pause returns, and its second half then needs a gate of its own.
            co_await pause();
            co_await act(name + " again");
        }
    }
    QCoro::Task<> deleteFromCloud(qint64, const EntitySyncConfigBase &config) override
    {
        co_await act("delete:" + config.tableName());
    }
    QCoro::Task<> pullAndMerge(QString, const EntitySyncConfigBase &config) override
    {
        co_await act("pull:" + config.tableName());
    }

Q_SIGNALS:
    void gateOpened();

protected:
    QCoro::Task<SingleOutcome> syncSingleRow(qint64, std::optional<QString>, QJsonObject, SqlRow,
                                             const EntitySyncConfigBase &config) override
    {
        co_await act("single:" + config.tableName());
        co_return SingleOutcome{QString::fromUtf8("abcdefghijklmno"), true};
    }

private:
    QCoro::Task<> act(QString name)
    {
        log.append("start " + name);
        // The signal carries no name and wakes whatever waits on it, so each action checks again
        // for its own gate. With a push and a pull both started, opening "pull:transactions"
        // leaves the push waiting here.
        while (!opened.contains(name))
            co_await qCoro(this, &FakeEngine::gateOpened);
        // Written before the throw, so a failing action leaves the same log as a successful one,
        // and only the caller's outcome tells them apart.
        log.append("end " + name);
        if (failing.contains(name))
            throw std::runtime_error("fake failure");
    }
};

// A backend whose subscriptions open at once and whose unsubscribes end only
// when the test opens the gate.
class GatedRealtimeBackend : public SyncBackend
{
    Q_OBJECT
public:
    // Counts unsubscribes that were begun, whether or not they have ended.
    int unsubscribing = 0;
    bool isLoginValid() const override { return true; }
    QString loginUserId() const override { return QString::fromUtf8("user0000000000a"); }
    QCoro::Task<RecordPage> listPage(QString, int, int, QString, QString, QString) override { co_return RecordPage{}; }
    QCoro::Task<QJsonObject> createRecord(QString, QJsonObject body) override { co_return body; }
    QCoro::Task<QJsonObject> updateRecord(QString, QString, QJsonObject body) override { co_return body; }
    QCoro::Task<> deleteRecord(QString, QString) override { co_return; }
    QCoro::Task<> subscribe(QString, EventHandler) override { co_return; }
    QCoro::Task<> unsubscribe(QString) override
    {
        ++unsubscribing;
        // Unlike the engine's gates, this one remembers nothing: an unsubscribe begun after the
        // signal waits for the next one.
        co_await qCoro(this, &GatedRealtimeBackend::gateOpened);
    }
Q_SIGNALS:
    void gateOpened();
};

// Maps a name of the test table to a service call. The names match those the fake engine logs
// ("push:" plus the table name), so one string serves as operation, gate and log entry. The
// reference to op stays valid because runOp keeps the string in its own frame while it awaits
// this.
QCoro::Task<> dispatch(SyncService &s, const QString &op)
{
    const QString user = QString::fromUtf8("user0000000000a");
    if (op == u"push:transactions")
        co_await s.syncPendingTransactions(user);
    else if (op == u"push:budgets")
        co_await s.syncPendingBudgets(user);
    else if (op == u"push:goals")
        co_await s.syncPendingGoals(user);
    else if (op == u"push:categories")
        co_await s.syncPendingCategories(user);
    else if (op == u"pull:transactions")
        co_await s.pullTransactions(user);
    else if (op == u"pull:budgets")
        co_await s.pullBudgets(user);
    else if (op == u"single:budgets") {
        // The fake engine looks only at the table name of the config, so these values do not show
        // in the log.
        Budget budget{.id = 1, .category = QString::fromUtf8("Makanan"), .amount = 10};
        co_await s.syncBudget(budget);
    } else if (op == u"single:goals") {
        Goal goal{.id = 1, .name = QString::fromUtf8("Liburan")};
        co_await s.syncGoal(goal);
    } else if (op == u"single:categories") {
        SyncableCategory category{.localId = 1};
        co_await s.syncCategory(category);
    } else if (op == u"delete:transactions")
        co_await s.deleteTransactionFromCloud(1);
    else if (op == u"delete:categories")
        co_await s.deleteCategoryFromCloud(1);
    else
        throw std::logic_error("unknown op");
}

// Turns the end of a call into an entry under its name and lets no std::exception out, so one
// failing call does not break off the test. The op is taken by value because the coroutine
// outlives the caller's string. Names must differ within a test, or a later entry would replace an
// earlier one.
QCoro::Task<> runOp(SyncService &s, QString op, QHash<QString, QString> *outcomes)
{
    try {
        co_await dispatch(s, op);
        outcomes->insert(op, QString::fromUtf8("ok"));
    } catch (const std::exception &) {
        outcomes->insert(op, QString::fromUtf8("failed"));
    }
}

// Runs a fixed number of passes because a resumed coroutine may queue further events, for instance
// when one caller's end lets the next one start. It does not block for events still to come, so a
// timer that is not yet due needs QTRY_VERIFY instead.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

// Each test, and each row of the ordering table, builds its own engine or backend and service, so
// no lock state or open gate carries over.
class TestSyncLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void ordering_data()
    {
        QTest::addColumn<QStringList>("ops");       // started in this order, all at once
        QTest::addColumn<QStringList>("openOrder"); // gates opened one by one
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("expected");  // the engine's log
        QTest::addColumn<QStringList>("failedOps"); // callers that received a failure
        QTest::addColumn<QStringList>("pausing");   // pushes handing the lock over halfway

        // "start push:budgets" stands after the first push's end but before its own gate opens: it
        // was the lock that held it back, not the gate.
        QTest::addRow("two pushes run one after the other")
            << QStringList{"push:transactions", "push:budgets"} << QStringList{"push:transactions", "push:budgets"}
            << QStringList{}
            << QStringList{"start push:transactions", "open push:transactions", "end push:transactions",
                           "start push:budgets",      "open push:budgets",      "end push:budgets"}
            << QStringList{} << QStringList{};
        // The log equals the previous row's; the difference lies in the outcomes, "failed" for the
        // first push and "ok" for the second.
        QTest::addRow("a failing push releases the lock, only its caller fails")
            << QStringList{"push:transactions", "push:budgets"} << QStringList{"push:transactions", "push:budgets"}
            << QStringList{"push:transactions"}
            << QStringList{"start push:transactions", "open push:transactions", "end push:transactions",
                           "start push:budgets",      "open push:budgets",      "end push:budgets"}
            << QStringList{"push:transactions"} << QStringList{};
        // Both starts come before any gate opens, and the pull ends while the push is still
        // running, so the pull does not wait for the lock.
        QTest::addRow("a pull runs beside a push")
            << QStringList{"push:transactions", "pull:transactions"}
            << QStringList{"pull:transactions", "push:transactions"} << QStringList{}
            << QStringList{"start push:transactions", "start pull:transactions", "open pull:transactions",
                           "end pull:transactions",   "open push:transactions",  "end push:transactions"}
            << QStringList{} << QStringList{};
        // The waiters' gates open first and yield only "open" lines. Once the push ends, both run
        // through without a further gate, still one after the other.
        QTest::addRow("single push and remote delete of other kinds wait for a push")
            << QStringList{"push:transactions", "single:goals", "delete:categories"}
            << QStringList{"single:goals", "delete:categories", "push:transactions"} << QStringList{}
            << QStringList{"start push:transactions", "open single:goals",       "open delete:categories",
                           "open push:transactions",  "end push:transactions",   "start single:goals",
                           "end single:goals",        "start delete:categories", "end delete:categories"}
            << QStringList{} << QStringList{};
        // The failure sits in the middle of the queue, to show that the callers behind it still
        // get their turns.
        QTest::addRow("waiters resume in the order they began to wait")
            << QStringList{"push:goals", "delete:transactions", "single:budgets", "push:categories"}
            << QStringList{"push:goals", "delete:transactions", "single:budgets", "push:categories"}
            << QStringList{"delete:transactions"}
            << QStringList{"start push:goals",          "open push:goals",          "end push:goals",
                           "start delete:transactions", "open delete:transactions", "end delete:transactions",
                           "start single:budgets",      "open single:budgets",      "end single:budgets",
                           "start push:categories",     "open push:categories",     "end push:categories"}
            << QStringList{"delete:transactions"} << QStringList{};
        // Both waiters end before "start push:transactions again", so the push gets its turn back
        // after the callers that were already queued, not after the first of them.
        QTest::addRow("a push handing over lets the waiting callers run in order, then goes on")
            << QStringList{"push:transactions", "single:budgets", "delete:categories"}
            << QStringList{"push:transactions", "single:budgets", "delete:categories", "push:transactions again"}
            << QStringList{} << QStringList{"start push:transactions",      "open push:transactions",
                                            "end push:transactions",        "start single:budgets",
                                            "open single:budgets",          "end single:budgets",
                                            "start delete:categories",      "open delete:categories",
                                            "end delete:categories",        "start push:transactions again",
                                            "open push:transactions again", "end push:transactions again"}
            << QStringList{} << QStringList{"push:transactions"};
        // "start push:transactions again" follows with no gate opened in between: an empty queue
        // must not leave the push waiting for a turn nobody will pass on.
        QTest::addRow("a push handing over with nobody waiting goes straight on")
            << QStringList{"push:transactions"} << QStringList{"push:transactions", "push:transactions again"}
            << QStringList{} << QStringList{"start push:transactions",      "open push:transactions",
                                            "end push:transactions",        "start push:transactions again",
                                            "open push:transactions again", "end push:transactions again"}
            << QStringList{} << QStringList{"push:transactions"};
        // If the failing delete kept the lock, the push would never log its second start.
        QTest::addRow("a caller failing during the hand-over gives the lock back")
            << QStringList{"push:transactions", "delete:categories"}
            << QStringList{"push:transactions", "delete:categories", "push:transactions again"}
            << QStringList{"delete:categories"}
            << QStringList{"start push:transactions",       "open push:transactions",
                           "end push:transactions",         "start delete:categories",
                           "open delete:categories",        "end delete:categories",
                           "start push:transactions again", "open push:transactions again",
                           "end push:transactions again"}
            << QStringList{"delete:categories"} << QStringList{"push:transactions"};
    }

    void ordering()
    {
        QFETCH(QStringList, ops);
        QFETCH(QStringList, openOrder);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, failedOps);
        QFETCH(QStringList, pausing);

        // Declared before the service, which works through a pointer to it, so that it is
        // destroyed after the service.
        FakeEngine engine;
        SyncService service(&engine);
        engine.failing = QSet<QString>(failing.begin(), failing.end());
        engine.pausing = QSet<QString>(pausing.begin(), pausing.end());
        QHash<QString, QString> outcomes;
        std::vector<QCoro::Task<>> tasks;
        // QCoro tasks run at once up to their first suspension, so the first operation reaches the
        // lock first and the others queue in list order.
        for (const QString &op : ops)
            tasks.push_back(runOp(service, op, &outcomes));
        settle();
        for (const QString &gate : openOrder) {
            engine.open(gate);
            // Without this the gates would open in a row, and the log could not show which of them
            // let an action go on.
            settle();
        }
        QCOMPARE(engine.log, expected);
        // A call still waiting has no entry, so a lost waiter shows here even if the log looked
        // right.
        QCOMPARE(outcomes.size(), ops.size());
        for (const QString &op : ops)
            QCOMPARE(outcomes.value(op), failedOps.contains(op) ? QString("failed") : QString("ok"));
        QVERIFY(!service.lock().isLocked());
    }

    // A caller that arrives while a push has handed the lock over queues
    // behind the push, which has its turn back first.
    void callerArrivingDuringHandOverWaitsForThePush()
    {
        FakeEngine engine;
        SyncService service(&engine);
        engine.pausing.insert("push:transactions");
        QHash<QString, QString> outcomes;
        auto push = runOp(service, "push:transactions", &outcomes);
        auto waiting = runOp(service, "single:budgets", &outcomes);
        engine.open("push:transactions");
        settle();
        // Makes sure the hand-over is under way, with the budget holding the turn and the push
        // waiting to resume, before the late caller arrives.
        QCOMPARE(engine.log.last(), QString("start single:budgets"));
        auto late = runOp(service, "push:goals", &outcomes);
        engine.open("push:goals"); // it would run at once if it could
        settle();
        engine.open("single:budgets");
        settle();
        engine.open("push:transactions again");
        settle();
        // "open push:goals" has no start before it, and the start comes only after the push's
        // second half: the late caller did not slip into the hand-over.
        QCOMPARE(engine.log,
                 (QStringList{"start push:transactions", "open push:transactions", "end push:transactions",
                              "start single:budgets", "open push:goals", "open single:budgets", "end single:budgets",
                              "start push:transactions again", "open push:transactions again",
                              "end push:transactions again", "start push:goals", "end push:goals"}));
        QCOMPARE(outcomes.size(), 3);
        QVERIFY(!service.lock().isLocked());
    }

    // A caller that gives up waiting (the sign-out's limit) leaves the action
    // running, and the action keeps the lock until it ends.
    void callerGivingUpDoesNotStopTheAction()
    {
        FakeEngine engine;
        SyncService service(&engine);
        bool inTime = true;
        bool finished = false;
        // The lambda's coroutine reads its captures through the closure object, so the closure
        // must be a named variable that lives until the task has ended.
        auto limited = [&]() -> QCoro::Task<> {
            // The gate of this push stays shut, so the 20 ms run out and the wait gives false.
            inTime = co_await SyncWait::waitAtMost(service.syncPendingTransactions("user0000000000a"),
                                                   std::chrono::milliseconds(20));
            finished = true;
        };
        auto limitedTask = limited();
        QHash<QString, QString> outcomes;
        auto next = runOp(service, "push:budgets", &outcomes);
        // Turns the event loop until the time limit has passed, which settle would not wait for.
        QTRY_VERIFY(finished);
        QVERIFY(!inTime);
        settle();
        // No "end" for the abandoned push and no "start" for the next one: the first still runs
        // and still holds its turn.
        QCOMPARE(engine.log, QStringList{"start push:transactions"});
        QVERIFY(service.lock().isLocked());
        engine.open("push:budgets");
        settle();
        QCOMPARE(engine.log.last(), QString("open push:budgets")); // still waiting behind the first
        engine.open("push:transactions");
        settle();
        // The abandoned push ends normally once its gate opens, and only then does the second push
        // start, passing straight through its open gate.
        QCOMPARE(engine.log, (QStringList{"start push:transactions", "open push:budgets", "open push:transactions",
                                          "end push:transactions", "start push:budgets", "end push:budgets"}));
        QCOMPARE(outcomes.value("push:budgets"), QString("ok"));
    }

    // The realtime service torn down (as at exit) while an unsubscribe runs
    // and further calls wait for their turn: the waiting calls end at once,
    // without the event loop, which may not turn again; the running one ends
    // with its request.
    void realtimeTeardownEndsTheWaitingCalls()
    {
        // Outlives the realtime service on purpose: the running unsubscribe is still waiting on
        // this object's signal after the service is gone.
        GatedRealtimeBackend backend;
        auto realtime = std::make_unique<RealtimeSyncService>(nullptr, &backend, nullptr);
        const QString user = QString::fromUtf8("user0000000000a");
        // Indexed by call: 0 the first subscribe, 1 the running unsubscribe, 2 the waiting one, 3
        // the waiting subscribe.
        QList<bool> ended(4, false);
        // The flag is set only if the task ends without an exception, so the waiting calls must
        // return normally at teardown, not throw.
        auto call = [&](int i, QCoro::Task<> task) -> QCoro::Task<> {
            co_await std::move(task);
            ended[i] = true;
        };
        auto subscribed = call(0, realtime->subscribe(user));
        QTRY_VERIFY(realtime->isSubscribed());
        auto running = call(1, realtime->unsubscribe());
        auto waiting = call(2, realtime->unsubscribe());
        auto resubscribe = call(3, realtime->subscribe(user));
        // Two unsubscribes were called but one reached the backend; the second is held by the
        // service's ordering.
        QCOMPARE(backend.unsubscribing, 1);
        QVERIFY(!ended[1] && !ended[2] && !ended[3]);

        realtime.reset();
        // Checked straight after the reset with no event processing in between, so the waiting
        // calls must have been resumed within the destructor.
        QVERIFY(ended[2]);
        QVERIFY(ended[3]);
        QVERIFY(!ended[1]);
        Q_EMIT backend.gateOpened();
        QTRY_VERIFY(ended[1]);
        // Still 1: the waiting unsubscribe ended without sending a request of its own.
        QCOMPARE(backend.unsubscribing, 1);
    }

    // A failure of the abandoned action reaches nobody and frees the lock.
    void waitAtMostRaisesAFailureInTime()
    {
        FakeEngine engine;
        SyncService service(&engine);
        engine.failing.insert("push:goals");
        // Opened beforehand, so the action fails without waiting for a gate, well inside the five
        // seconds.
        engine.open("push:goals");
        bool raised = false;
        // The exception has to pass through waitAtMost to the awaiting caller; a swallowed failure
        // would leave raised false and the check below would time out.
        auto run = [&]() -> QCoro::Task<> {
            try {
                co_await SyncWait::waitAtMost(service.syncPendingGoals("user0000000000a"), std::chrono::seconds(5));
            } catch (const std::exception &) {
                raised = true;
            }
        };
        auto t = run();
        QTRY_VERIFY(raised);
        QVERIFY(!service.lock().isLocked());
    }
};

// Provides a QCoreApplication without a GUI, which the event processing in settle and the QTRY
// checks need.
QTEST_GUILESS_MAIN(TestSyncLock)
#include "test_sync_lock.moc"
