// The budget, goal and category holders over a temporary database and the
// real backend server: what their writes leave on the server, the remote
// deletes, the reloads after another device's change, the saving into a
// goal, and a change of user on one device.
#include "coro_wait.h"
#include "core/clock.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/realtime_service.h"
#include "data/services/sync/pb_sync_backend.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "domain/entities/text_limits.h"
#include "no_task_services.h"
#include "pb_test_server.h"
#include "sync_test_device.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/app/user_session.h"
#include "test_main_support.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Shared by all accounts made here, so signing in needs nothing but the email.
const QString password = QStringLiteral("rahasia-123456");
// Upper limit of a wait in milliseconds. A wait ends as soon as its condition holds, so a long
// limit costs time only when a case fails.
constexpr int generous = 20000;

// One device of the shared sync fixture, with the in-app notices the
// holders post.
struct Device : SyncTestDevice
{
    // Handed to the transaction holders by address, so the cases declare the device before its
    // holders and it outlives them.
    NotificationNotifier notifications;

    using SyncTestDevice::SyncTestDevice;
    // Hides the base function of the same name in order to supply the shared password and to give
    // the notices an owner as well.
    QString signIn(const QString &email)
    {
        // Has to come first, because it sets the userId read on the next line.
        SyncTestDevice::signIn(email, password);
        notifications.setCurrentUser(userId);
        return userId;
    }
};

// Waits until `pred` holds (or fails the test).
#define WAIT_UNTIL(pred) QVERIFY(QTest::qWaitFor([&] { return bool(pred); }, generous))
} // namespace

// One server runs for the whole class and Qt Test runs the slots in the order they are declared.
// Cases that expect exactly one record in a whole collection depend on what earlier cases left
// there. From the over-long texts on, records stay behind, and later counts are made per user.
class TestDataHoldersServer : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

    // The server's records of a collection, read as the superuser.
    QList<QJsonObject> records(const QString &collection)
    {
        QList<QJsonObject> all;
        // Reads one page of up to 500 records, oldest first.
        const QJsonObject answer = m_server.request(
            "GET", QStringLiteral("/api/collections/%1/records?perPage=500&sort=created").arg(collection), {},
            m_server.superuserToken());
        // An answer without "items" yields an empty list, because the missing value converts to an
        // empty array.
        for (const QJsonValue &v : answer.value(QStringLiteral("items")).toArray())
            all.append(v.toObject());
        return all;
    }
    // Those of them that belong to `user` (other cases leave records of
    // their own users on the shared server).
    QList<QJsonObject> records(const QString &collection, const QString &user)
    {
        // Filtered here and not in the request, so the limit of 500 applies to the records of all
        // users together.
        QList<QJsonObject> own;
        for (const QJsonObject &r : records(collection))
            if (r.value(QStringLiteral("user")).toString() == user)
                own.append(r);
        return own;
    }
    // Gives an empty object when no record has the id. The cases use that to see that a record is
    // gone from the server.
    QJsonObject record(const QString &collection, const QString &id)
    {
        for (const QJsonObject &r : records(collection))
            if (r.value(QStringLiteral("id")).toString() == id)
                return r;
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // A failure in initTestCase() makes Qt Test skip the cases, so none of them runs without a
        // server.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }
    // Takes back the clock set by savingIntoAGoalReachesTheServer(), even if that case failed
    // midway. The other cases here set no time of their own.
    void cleanup() { Clock::setNowForTesting({}); }

    void budgetWritesReachTheServer()
    {
        Device d(m_server.baseUrl());
        // A fresh account on a fresh device: neither the list nor the server holds a budget of
        // this user yet.
        const QString uid = d.signIn(m_server.newUser(password));
        BudgetNotifier b(d.db.get(), d.sync.get(), d.realtime.get(), uid);
        WAIT_UNTIL(b.state().isData());

        TestSupport::wait(b.addBudget(QStringLiteral("Makanan"), 1500000, QStringLiteral("monthly"), 0.75));
        QCOMPARE(b.state().items.size(), 1);
        const Budget added = b.state().items[0];
        QVERIFY(added.id);
        QVERIFY(added.isSynced); // the reload shows the pushed row
        // The server's record id is optional on a Budget and is dereferenced below to fetch the
        // record.
        QVERIFY(added.pbId);
        QJsonObject onServer = record(QStringLiteral("budgets"), *added.pbId);
        QCOMPARE(onServer.value("user").toString(), uid);
        QCOMPARE(onServer.value("category").toString(), QStringLiteral("Makanan"));
        QCOMPARE(onServer.value("amount").toDouble(), 1500000.0);
        QCOMPARE(onServer.value("warning_threshold").toDouble(), 0.75);
        // The record also carries the id of the device's row. JSON numbers are read as doubles,
        // hence the conversion.
        QCOMPARE(onServer.value("local_id").toDouble(), double(*added.id));

        // The copy keeps the id and the server id of the stored budget, which lets the update find
        // the same row and record.
        Budget changed = added;
        changed.amount = 2000000;
        TestSupport::wait(b.updateBudget(changed));
        QCOMPARE(b.state().items[0].amount, 2000000);
        QVERIFY(b.state().items[0].isSynced);
        QCOMPARE(b.state().items[0].pbId, added.pbId); // the same record, not a second one
        // Counts the whole collection, so it would also notice a second record created under
        // another owner.
        QCOMPARE(records(QStringLiteral("budgets")).size(), 1);
        QCOMPARE(record(QStringLiteral("budgets"), *added.pbId).value("amount").toDouble(), 2000000.0);

        // The delete waits for the server, then reloads: both are done on return.
        QSignalSpy spy(&b, &BudgetNotifier::stateChanged);
        TestSupport::wait(b.deleteBudget(*added.id));
        QVERIFY(b.state().items.isEmpty());
        QCOMPARE(spy.count(), 2); // the removal, then the reload
        QVERIFY(record(QStringLiteral("budgets"), *added.pbId).isEmpty());
        // Once the server has confirmed, the row is removed for good. The marking used while a
        // delete is pending is gone as well.
        QCOMPARE(d.query(QStringLiteral("SELECT id FROM budgets")).size(), 0);
    }

    void goalWritesAndTheRemoteDeleteLeftRunning()
    {
        Device d(m_server.baseUrl());
        const QString uid = d.signIn(m_server.newUser(password));
        // This holder gets no realtime service, so it cannot subscribe to server changes that
        // would reload the goal list and disturb the signal count below.
        TransactionNotifier t(d.db.get(), d.sync.get(), nullptr, &d.notifications, uid);
        GoalNotifier g(d.db.get(), d.sync.get(), d.realtime.get(), &t, uid);
        WAIT_UNTIL(g.state().isData());

        const QDateTime deadline(QDate(2026, 12, 31), QTime(0, 0), Qt::LocalTime);
        TestSupport::wait(
            g.addGoal(QStringLiteral("Laptop"), 12000000, deadline, QStringLiteral("laptop"), 0xFF4CAF50));
        QCOMPARE(g.state().items.size(), 1);
        Goal goal = g.state().items[0];
        // addGoal() returns after the push, so the record can be read below without polling.
        QVERIFY(goal.isSynced);
        QVERIFY(goal.pbId);
        const QJsonObject onServer = record(QStringLiteral("goals"), *goal.pbId);
        QCOMPARE(onServer.value("user").toString(), uid);
        QCOMPARE(onServer.value("name").toString(), QStringLiteral("Laptop"));
        QCOMPARE(onServer.value("target_amount").toDouble(), 12000000.0);
        QCOMPARE(onServer.value("current_amount").toDouble(), 0.0);
        // 0xFF4CAF50 is 4283215696, above the range of a signed 32-bit integer. The value must
        // arrive positive and whole.
        QCOMPARE(onServer.value("color_value").toDouble(), double(0xFF4CAF50));

        goal.name = QStringLiteral("Laptop baru");
        TestSupport::wait(g.updateGoal(goal));
        // Read at once: updateGoal() also waits for the server before it returns.
        QCOMPARE(record(QStringLiteral("goals"), *goal.pbId).value("name").toString(), QStringLiteral("Laptop baru"));

        // The list drops the goal at once and is not reloaded; the server
        // delete runs afterwards and then removes the marked row.
        QSignalSpy spy(&g, &GoalNotifier::stateChanged);
        TestSupport::wait(g.deleteGoal(*goal.id));
        QVERIFY(g.state().items.isEmpty());
        // Polled, because deleteGoal() returns while the server delete is still running.
        WAIT_UNTIL(record(QStringLiteral("goals"), *goal.pbId).isEmpty());
        WAIT_UNTIL(d.query(QStringLiteral("SELECT id FROM goals")).isEmpty());
        // Checked last, after the background delete has finished, so that a late reload would be
        // counted too.
        QCOMPARE(spy.count(), 1);
    }

    void savingIntoAGoalReachesTheServer()
    {
        // The allocation dates its expense with this time, and the server's date is compared with
        // it below.
        Clock::setNowForTesting([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::LocalTime); });
        Device d(m_server.baseUrl());
        const QString uid = d.signIn(m_server.newUser(password));
        TransactionNotifier t(d.db.get(), d.sync.get(), nullptr, &d.notifications, uid);
        GoalNotifier g(d.db.get(), d.sync.get(), d.realtime.get(), &t, uid);
        // Both lists are needed: the allocation changes a goal and saves an expense through the
        // transaction holder.
        WAIT_UNTIL(g.state().isData() && t.state().isData());
        TestSupport::wait(g.addGoal(QStringLiteral("Liburan"), 5000000, QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                    QStringLiteral("plane"), 0xFF2196F3));
        Goal goal = g.state().items[0];
        // A new goal starts at 0, so the 400 is written by an update before the saving is tested.
        goal.currentAmount = 400;
        TestSupport::wait(g.updateGoal(goal));

        TestSupport::wait(g.allocateSavings(g.state().items[0], 100));
        QCOMPARE(g.state().items[0].currentAmount, 500);
        QVERIFY(g.state().items[0].isSynced);
        // 400 plus 100 is on the server as soon as allocateSavings() returns, whereas the expense
        // has to be waited for.
        QCOMPARE(record(QStringLiteral("goals"), *goal.pbId).value("current_amount").toDouble(), 500.0);

        // The expense is pushed by the transaction holder after its save.
        WAIT_UNTIL(records(QStringLiteral("transactions_sync")).size() == 1);
        // The wait above ended on exactly one record, so the first one is the expense.
        const QJsonObject expense = records(QStringLiteral("transactions_sync")).first();
        QCOMPARE(expense.value("user").toString(), uid);
        QCOMPARE(expense.value("amount").toDouble(), 100.0);
        QCOMPARE(expense.value("is_expense").toBool(), true);
        QCOMPARE(expense.value("category").toString(), QStringLiteral("Investasi"));
        QCOMPARE(expense.value("note").toString(), QStringLiteral("Menabung target: Liburan"));
        // 10:00 local time is sent as 03:00 UTC, so the case needs a local time zone of UTC+7.
        QCOMPARE(expense.value("date").toString(), QStringLiteral("2026-03-05 03:00:00.000Z"));

        // Refused while another transaction is being saved: neither the
        // local row nor the server record is raised.
        auto saving = t.addTransaction(
            Transaction{.amount = 1, .isExpense = true, .category = QStringLiteral("X"), .date = Clock::now()});
        // The task above was started but not awaited, so the transaction holder is still saving
        // when the allocation is tried.
        QVERIFY_THROWS_EXCEPTION(UserException, TestSupport::wait(g.allocateSavings(g.state().items[0], 50)));
        // Lets the save finish before the amounts are compared and before the holders go out of
        // scope.
        TestSupport::wait(std::move(saving));
        QCOMPARE(g.state().items[0].currentAmount, 500);
        // An increase made before the refusal would show here as 550.
        QCOMPARE(record(QStringLiteral("goals"), *goal.pbId).value("current_amount").toDouble(), 500.0);
    }

    void categoryWritesAndRemoteDelete()
    {
        Device d(m_server.baseUrl());
        const QString uid = d.signIn(m_server.newUser(password));
        CategoryNotifier c(d.db.get(), d.sync.get());
        // The category holder is built without a user and loads nothing until it is given one.
        c.setUser(uid);
        WAIT_UNTIL(c.state().isData());

        TestSupport::wait(c.addCategory(QStringLiteral("Kopi"), true, QStringLiteral("coffee"), QColor(0xFF795548)));
        // No default categories were set up for this account, so the new one is alone in the list.
        QCOMPARE(c.expenseCategories().size(), 1);
        const Category kopi = c.expenseCategories().first();
        // The push is started, not awaited.
        WAIT_UNTIL(records(QStringLiteral("categories")).size() == 1);
        // Safe to take the first record, since the wait above saw exactly one in the collection.
        const QJsonObject onServer = records(QStringLiteral("categories")).first();
        QCOMPARE(onServer.value("user").toString(), uid);
        QCOMPARE(onServer.value("name").toString(), QStringLiteral("Kopi"));
        QCOMPARE(onServer.value("is_expense").toBool(), true);
        QCOMPARE(onServer.value("color_value").toDouble(), double(0xFF795548));
        // The record can be on the server before the local row has noted its id. The delete below
        // is started only after that, so that it knows which record to remove.
        WAIT_UNTIL(
            !d.query(QStringLiteral("SELECT id FROM categories WHERE id = ? AND is_synced = 1 AND pb_id IS NOT NULL"),
                     {*kopi.id})
                 .isEmpty());

        // Gone from the list at once (the row kept, marked); the server
        // delete then removes record and row.
        TestSupport::wait(c.deleteCategory(*kopi.id));
        QVERIFY(c.expenseCategories().isEmpty());
        // The server delete is not awaited by deleteCategory(), so both the record and the marked
        // row are polled for.
        WAIT_UNTIL(records(QStringLiteral("categories")).isEmpty());
        WAIT_UNTIL(d.query(QStringLiteral("SELECT id FROM categories")).isEmpty());
    }

    // A text longer than the server takes, come in another way than its
    // editor (a model's answer, a receipt), is cut before it is stored, so
    // its row still reaches the server; a cut transaction text is told.
    void overLongTextsAreCutAndSync_data()
    {
        // Picks the branch that writes the text. For "note" and "category" it is also the name of
        // the server field.
        QTest::addColumn<QString>("kind");
        // The number of characters that must remain. The limits are converted to int to match the
        // column's type.
        QTest::addColumn<int>("limit");
        QTest::addRow("transaction note") << "note" << int(TextLimits::noteLength);
        QTest::addRow("transaction category") << "category" << int(TextLimits::categoryLength);
        QTest::addRow("budget category") << "budget" << int(TextLimits::categoryLength);
        QTest::addRow("goal name") << "goal" << int(TextLimits::goalNameLength);
        // Has no branch of its own by name: it is what the final else handles.
        QTest::addRow("category name") << "categoryName" << int(TextLimits::categoryNameLength);
    }
    void overLongTextsAreCutAndSync()
    {
        QFETCH(QString, kind);
        QFETCH(int, limit);
        QString overLong;
        // Adds 16 characters at a time until the text is more than 10 over the limit. With a limit
        // of 100, for example, it stops at 112.
        while (overLong.size() <= limit + 10)
            overLong += QStringLiteral("Belanja bulanan ");
        // The expected text is simply the first characters up to the limit, with no ellipsis
        // added.
        const QString cut = overLong.left(limit);
        Device d(m_server.baseUrl());
        const QString uid = d.signIn(m_server.newUser(password));
        TransactionNotifier t(d.db.get(), d.sync.get(), nullptr, &d.notifications, uid);
        // No realtime service for any of these holders: the case looks at the way from the device
        // to the server.
        BudgetNotifier b(d.db.get(), d.sync.get(), nullptr, uid);
        GoalNotifier g(d.db.get(), d.sync.get(), nullptr, &t, uid);
        CategoryNotifier c(d.db.get(), d.sync.get());
        c.setUser(uid);
        // All four are loaded even though a data row writes through only one of them, so no first
        // load is still running during the write.
        WAIT_UNTIL(t.state().isData() && b.state().isData() && g.state().isData() && c.state().isData());

        QString collection, field, table;
        if (kind == "note" || kind == "category") {
            // Starts with two short texts and replaces one, so the cut can be tied to the field
            // under test.
            Transaction tx{.amount = 1000,
                           .category = QStringLiteral("Makanan"),
                           .date = Clock::now(),
                           .note = QStringLiteral("kopi")};
            if (kind == "note")
                tx.note = overLong;
            else
                tx.category = overLong;
            TestSupport::wait(t.addTransaction(tx));
            // value(0) gives an empty Transaction if nothing was stored, so the comparison fails
            // instead of an index running out of range.
            const Transaction stored = t.state().items.value(0);
            QCOMPARE(kind == "note" ? stored.note.value_or(QString()) : stored.category, cut);
            // One notice for one cut text. The short text beside it must not cause another.
            QCOMPARE(d.notifications.notifications().size(), 1);
            QCOMPARE(d.notifications.notifications().first().title, QStringLiteral("Teks Dipotong"));
            collection = QStringLiteral("transactions_sync");
            // Works because both kinds are spelled like the fields of the server's collection.
            field = kind;
            table = QStringLiteral("transactions");
        } else if (kind == "budget") {
            TestSupport::wait(b.addBudget(overLong, 1000, QStringLiteral("monthly"), 0.8));
            QCOMPARE(b.state().items.value(0).category, cut);
            collection = table = QStringLiteral("budgets");
            field = QStringLiteral("category");
        } else if (kind == "goal") {
            TestSupport::wait(g.addGoal(overLong, 1000, QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                        QStringLiteral("target"), 0xFF2196F3));
            QCOMPARE(g.state().items.value(0).name, cut);
            collection = table = QStringLiteral("goals");
            field = QStringLiteral("name");
        } else {
            TestSupport::wait(c.addCategory(overLong, true, QStringLiteral("coffee"), QColor(0xFF795548)));
            // The list already shows the shortened name, so the cut happens before storing and not
            // on the way to the server.
            QCOMPARE(c.expenseCategories().value(0).name, cut);
            collection = table = QStringLiteral("categories");
            field = QStringLiteral("name");
        }
        // Counted per user, because each data row signs in a new account and leaves its record on
        // the server.
        WAIT_UNTIL(records(collection, uid).size() == 1);
        QCOMPARE(records(collection, uid).first().value(field).toString(), cut);
        // The server can have the record before the row is marked. The database is new, so an
        // empty result means that the one row written here is synced and knows its record.
        WAIT_UNTIL(
            d.query(QStringLiteral("SELECT id FROM %1 WHERE is_synced = 0 OR pb_id IS NULL").arg(table)).isEmpty());
    }

    // Another device's change reaches this device's holders through the
    // transaction holder's subscription and their reload callbacks.
    void realtimeChangesReloadTheHolders()
    {
        const QString email = m_server.newUser(password);
        // Two devices with a database each, signed in to the same account: what one writes can
        // reach the other only through the server.
        Device a(m_server.baseUrl()), b(m_server.baseUrl());
        const QString uid = a.signIn(email);
        b.signIn(email);

        // Of this device's holders it is the transaction holder that subscribes. The other two
        // leave their reload callbacks with the same realtime service.
        TransactionNotifier bt(b.db.get(), b.sync.get(), b.realtime.get(), &b.notifications, uid);
        BudgetNotifier bb(b.db.get(), b.sync.get(), b.realtime.get(), uid);
        GoalNotifier bg(b.db.get(), b.sync.get(), b.realtime.get(), &bt, uid);
        WAIT_UNTIL(bb.state().isData() && bg.state().isData());
        // The other device must not write before the subscription stands and its work is done, or
        // the change would not be delivered as a realtime event.
        WAIT_UNTIL(b.realtime->isSubscribed() && !b.realtime->isBusy());

        // The writing device has no realtime service in its holders, so it sends changes and does
        // not listen for any.
        BudgetNotifier ab(a.db.get(), a.sync.get(), nullptr, uid);
        TransactionNotifier at(a.db.get(), a.sync.get(), nullptr, &a.notifications, uid);
        GoalNotifier ag(a.db.get(), a.sync.get(), nullptr, &at, uid);
        WAIT_UNTIL(ab.state().isData() && ag.state().isData());
        TestSupport::wait(ab.addBudget(QStringLiteral("Transportasi"), 300000, QStringLiteral("monthly"), 0.8));
        TestSupport::wait(ag.addGoal(QStringLiteral("Motor"), 20000000, QDateTime(QDate(2027, 1, 1), QTime(0, 0)),
                                     QStringLiteral("target"), 0xFF000000));

        // Nothing on this device was called to reload. The items can appear only because the
        // events did it.
        WAIT_UNTIL(bb.state().items.size() == 1 && bg.state().items.size() == 1);
        QCOMPARE(bb.state().items[0].category, QStringLiteral("Transportasi"));
        // The model for the views has to follow the reloaded list as well.
        QCOMPARE(bb.model()->rowCount(), 1);
        QCOMPARE(bg.state().items[0].name, QStringLiteral("Motor"));

        // A remote delete on A leaves B's lists too.
        TestSupport::wait(ab.deleteBudget(*ab.state().items[0].id));
        WAIT_UNTIL(bb.state().items.isEmpty());
        // The goal stays, so the budget's removal did not empty the other list.
        QCOMPARE(bg.state().items.size(), 1);
        // Declared before the two other holders, this one would be destroyed after them. Disposing
        // of it here ends its work while they still exist.
        bt.dispose();
    }

    // One device signed in as one account, then another: the holders show
    // and write the second account's data, the first one's stays as it was.
    void changeOfUser()
    {
        const QString first = m_server.newUser(password), second = m_server.newUser(password);
        Device d(m_server.baseUrl());
        // Built before anyone signs in, and kept through all the changes of user below.
        UserSessionManager sessions(UserDataServices{d.db.get(), d.sync.get(), d.realtime.get()},
                                    std::make_unique<NoTaskServices>());
        // The device signs in before the session is told of the user, so that the holders' writes
        // go out under the matching account.
        const QString u1 = d.signIn(first);
        sessions.setUser(u1);
        WAIT_UNTIL(sessions.budgets()->state().isData() && sessions.goals()->state().isData() &&
                   sessions.categories()->state().isData());
        TestSupport::wait(
            sessions.budgets()->addBudget(QStringLiteral("Makanan"), 100000, QStringLiteral("monthly"), 0.8));
        TestSupport::wait(sessions.goals()->addGoal(QStringLiteral("Rumah"), 900000000,
                                                    QDateTime(QDate(2030, 1, 1), QTime(0, 0)), QStringLiteral("home"),
                                                    0xFF795548));
        TestSupport::wait(sessions.categories()->addCategory(QStringLiteral("Kopi"), true, QStringLiteral("coffee"),
                                                             QColor(0xFF795548)));
        // addCategory() does not wait for its push. It has to arrive before the account changes,
        // or it could run under the second user's sign-in.
        WAIT_UNTIL(records(QStringLiteral("categories"), u1).size() == 1);
        // Kept only to compare identities. After the next setUser() they must not be followed any
        // more.
        BudgetNotifier *oldBudgets = sessions.budgets();
        GoalNotifier *oldGoals = sessions.goals();

        const QString u2 = d.signIn(second);
        sessions.setUser(u2);
        QVERIFY(sessions.budgets() != oldBudgets);
        QVERIFY(sessions.goals() != oldGoals);
        WAIT_UNTIL(sessions.budgets()->state().isData() && sessions.goals()->state().isData());
        // The first user's rows are still in the same local database, so an empty list shows that
        // the holders read by owner.
        QVERIFY(sessions.budgets()->state().items.isEmpty());
        QVERIFY(sessions.goals()->state().items.isEmpty());
        // The category holder is the same object as before and is reloaded, so it may still show
        // the first user's list for a moment. Hence the wait for an empty one.
        WAIT_UNTIL(sessions.categories()->state().isData() && sessions.categories()->state().items.isEmpty());

        TestSupport::wait(
            sessions.budgets()->addBudget(QStringLiteral("Hiburan"), 50000, QStringLiteral("monthly"), 0.5));
        TestSupport::wait(sessions.goals()->addGoal(QStringLiteral("Sepeda"), 3000000,
                                                    QDateTime(QDate(2027, 1, 1), QTime(0, 0)), QStringLiteral("target"),
                                                    0xFF000000));
        QCOMPARE(sessions.budgets()->state().items.size(), 1);
        // The push was accepted while the second account was signed in. The comparison of owners
        // below shows under whom it was stored.
        QVERIFY(sessions.budgets()->state().items[0].isSynced);

        // Map a budget's category and a goal's name to the record's owner. The collections still
        // hold records of earlier cases, so this relies on the four names looked up below being
        // used by none of those.
        QHash<QString, QString> budgetOwner, goalOwner;
        for (const QJsonObject &r : records(QStringLiteral("budgets")))
            budgetOwner.insert(r.value("category").toString(), r.value("user").toString());
        for (const QJsonObject &r : records(QStringLiteral("goals")))
            goalOwner.insert(r.value("name").toString(), r.value("user").toString());
        // The first account's records keep their owner although the device has since written as
        // someone else.
        QCOMPARE(budgetOwner.value(QStringLiteral("Makanan")), u1);
        QCOMPARE(budgetOwner.value(QStringLiteral("Hiburan")), u2);
        QCOMPARE(goalOwner.value(QStringLiteral("Rumah")), u1);
        QCOMPARE(goalOwner.value(QStringLiteral("Sepeda")), u2);

        // Back to the first account: its rows are listed again, the second's are not.
        d.signIn(first);
        sessions.setUser(u1);
        // One item each, not two: the second account's budget and goal are in the same tables but
        // stay out of the list.
        WAIT_UNTIL(sessions.budgets()->state().items.size() == 1 && sessions.goals()->state().items.size() == 1);
        QCOMPARE(sessions.budgets()->state().items[0].category, QStringLiteral("Makanan"));
        QCOMPARE(sessions.goals()->state().items[0].name, QStringLiteral("Rumah"));
        // The category comes back as well, through the holder that was kept all along.
        WAIT_UNTIL(sessions.categories()->expenseCategories().size() == 1);
        sessions.setUser(std::nullopt);
        // Lets work still pending after the sign-out run while the session and the device exist.
        QTest::qWait(50);
    }
};

// A QCoreApplication is enough here: its event loop drives the network requests, the tasks and the
// waits, and no window is opened.
QTEST_GUILESS_MAIN(TestDataHoldersServer)
#include "test_data_holders_server.moc"
