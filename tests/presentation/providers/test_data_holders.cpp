/*
 * Exercises the budget, goal, category, chat history and session holders against the fixture's
 * SQLite database. A case builds its own fixture, constructs a holder, waits for the first load to
 * arrive through the event loop, then awaits a write. Afterwards it compares the holder's
 * in-memory list with the rows SQLite holds, or with the remote deletes the fixture's engine
 * recorded. Refusals are provoked with triggers, a dropped table or unreadable rows, so that list,
 * table and raised exception can be checked together. The session cases swap users and watch which
 * holders, realtime callbacks and notices survive the change.
 */
#include "holder_fixture.h"
#include "log_capture.h"

#include "core/clock.h"
#include "no_task_services.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/app/user_session.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "test_main_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
// Owner of the rows the cases expect to see. Rows stored under "u2" serve as the foreign data that
// must stay out of this user's lists.
const QString user = QStringLiteral("u1");

// Writes the goal straight into the table, past any holder, so it has to run before a GoalNotifier
// is built for the goal to be in that holder's first load. Returns the new row's id.
qint64 insertGoal(HolderFixture &f, const QString &owner, const QString &name, qint64 saved, const QVariant &pbId = {})
{
    // The target is 1000, so a goal saved at 400 stays below it even after the allocations of 50
    // and 100 made here. The row counts as synced and not deleted.
    const SqlRow row{{QStringLiteral("user_id"), owner},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("target_amount"), qint64(1000)},
                     {QStringLiteral("current_amount"), saved},
                     {QStringLiteral("deadline"), QStringLiteral("2026-12-31T00:00:00.000")},
                     {QStringLiteral("icon_name"), QStringLiteral("target")},
                     {QStringLiteral("color_value"), qint64(0xFF112233)},
                     {QStringLiteral("pb_id"), pbId},
                     {QStringLiteral("is_synced"), qint64(1)},
                     {QStringLiteral("is_deleted"), qint64(0)}};
    return TestSupport::wait(
        f.db->run([row](DbConnection &c) { return c.insert(QStringLiteral("goals"), row).lastInsertId; }));
}
} // namespace

// Fixtures are built inside the cases, but the clock and the chat receipts folder are shared by
// the whole process. The two chat cases therefore use different file names there, r1.jpg and
// r2.jpg.
class TestDataHolders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void init()
    {
        // Runs before each case and each data row. The stored date that allocateSavings() compares
        // depends on this fixed time.
        Clock::setNowForTesting([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 0)); });
    }
    // Qt Test calls this after failed cases too, so a time set within a case, such as the 10:01 in
    // chatHistory(), does not leak into the next one.
    void cleanup() { Clock::setNowForTesting({}); }

    void budgetWritesAndReloads()
    {
        HolderFixture f;
        BudgetNotifier b(f.db.get(), f.sync.get(), f.realtime.get(), user);
        // The first load is finished by the event loop, not by the constructor, so the case polls
        // for it before writing.
        WAIT_UNTIL(b.state().isData());
        TestSupport::wait(b.addBudget(QStringLiteral("Makanan"), 500000, QStringLiteral("monthly"), 0.8));
        // Same category and period with another amount: a merge or a replacement would leave one
        // item here instead of two.
        TestSupport::wait(b.addBudget(QStringLiteral("Makanan"), 100, QStringLiteral("monthly"), 0.5));
        QCOMPARE(b.state().items.size(), 2); // a second budget of a category is accepted
        // The id is optional on a Budget, and the update and delete below dereference it.
        QVERIFY(b.state().items[0].id);
        QCOMPARE(b.model()->rowCount(), 2);

        // Edits a copy. The holder's own item must change through updateBudget() alone.
        Budget changed = b.state().items[0];
        changed.amount = 750000;
        TestSupport::wait(b.updateBudget(changed));
        QCOMPARE(f.rows(QStringLiteral("SELECT amount, is_synced FROM budgets WHERE id = ?"), {*changed.id})[0]
                     .value(u"amount")
                     .toLongLong(),
                 750000);
        // The other budget holds 100, so finding 750000 at index 0 also shows that the update kept
        // the order of the list.
        QCOMPARE(b.state().items[0].amount, 750000);

        TestSupport::wait(b.deleteBudget(*changed.id));
        QCOMPARE(b.state().items.size(), 1);
        QVERIFY(f.engine->remoteDeletes.contains(*changed.id)); // awaited before the reload
    }

    void budgetInErrorRefusesWrites()
    {
        HolderFixture f;
        // Dropped before the holder exists, so that its very first load is what fails.
        TestSupport::wait(f.db->execute(QStringLiteral("DROP TABLE budgets")));
        BudgetNotifier b(f.db.get(), f.sync.get(), f.realtime.get(), user);
        WAIT_UNTIL(b.hasError());
        // The refusal is raised out of the awaited task. It has to be an AppException, not just
        // any exception.
        QVERIFY_THROWS_EXCEPTION(
            AppException, TestSupport::wait(b.addBudget(QStringLiteral("X"), 1, QStringLiteral("monthly"), 0.8)));
    }

    // A write that SQLite refuses logs its line, raises, and leaves the list
    // as SQLite holds it (the change it showed at once is gone again). A
    // delete marks its row deleted, so refusing updates refuses it too.
    void refusedWriteShowsWhatSqliteHolds_data()
    {
        // The middle part of a CREATE TRIGGER statement: when it fires and on which table.
        QTest::addColumn<QString>("trigger");
        // The start of the expected log line, up to the point where the error's own text follows.
        QTest::addColumn<QString>("line");
        // The row names are read back by the test to choose the operation, so a name changed here
        // must be changed there too. A name it does not know ends in the final branch, which
        // deletes the goal.
        QTest::addRow("add budget") << "BEFORE INSERT ON budgets"
                                    << "BudgetNotifier: Gagal menyimpan anggaran: ";
        QTest::addRow("update budget") << "BEFORE UPDATE ON budgets"
                                       << "BudgetNotifier: Gagal memperbarui anggaran: ";
        QTest::addRow("delete budget") << "BEFORE UPDATE ON budgets"
                                       << "BudgetNotifier: Gagal menghapus anggaran: ";
        QTest::addRow("add goal") << "BEFORE INSERT ON goals"
                                  << "GoalNotifier: Gagal menyimpan target menabung: ";
        QTest::addRow("update goal") << "BEFORE UPDATE ON goals"
                                     << "GoalNotifier: Gagal memperbarui target menabung: ";
        QTest::addRow("delete goal") << "BEFORE UPDATE ON goals"
                                     << "GoalNotifier: Gagal menghapus target menabung: ";
    }
    void refusedWriteShowsWhatSqliteHolds()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, line);
        HolderFixture f;
        // Both rows go in before the trigger is created, because a "BEFORE INSERT" trigger would
        // refuse them as well.
        f.insertBudget(user, QStringLiteral("Makanan"), 100, 0.8);
        insertGoal(f, user, QStringLiteral("Liburan"), 400);
        BudgetNotifier b(f.db.get(), f.sync.get(), f.realtime.get(), user);
        // Adding, updating and deleting goals works here without a transaction holder. The cases
        // that call allocateSavings() pass one.
        GoalNotifier g(f.db.get(), f.sync.get(), f.realtime.get(), nullptr, user);
        WAIT_UNTIL(b.state().isData() && g.state().isData());
        // ABORT undoes the statement and reports an error, so the table stays as it was. For the
        // first data row the text becomes "CREATE TRIGGER refuse BEFORE INSERT ON budgets BEGIN
        // SELECT RAISE(ABORT, 'refused'); END".
        const QString refuse = QStringLiteral("CREATE TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, 'refused'); END");
        TestSupport::wait(f.db->execute(refuse.arg(trigger)));
        // The copies get values unlike the stored ones, 999 against 100 and "Rumah" against
        // "Liburan", so a change left behind in a list would show.
        Budget budget = b.state().items[0];
        budget.amount = 999;
        Goal goal = g.state().items[0];
        goal.name = QStringLiteral("Rumah");

        // Capturing starts after the set-up, which keeps lines logged while loading out of the
        // count.
        LogCapture log;
        const QString op = QString::fromLatin1(QTest::currentDataTag());
        bool raised = false;
        try {
            if (op == u"add budget")
                TestSupport::wait(b.addBudget(QStringLiteral("Hiburan"), 50, QStringLiteral("monthly"), 0.5));
            else if (op == u"update budget")
                TestSupport::wait(b.updateBudget(budget));
            else if (op == u"delete budget")
                TestSupport::wait(b.deleteBudget(*budget.id));
            else if (op == u"add goal")
                TestSupport::wait(g.addGoal(QStringLiteral("Rumah"), 10, QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                            QStringLiteral("home"), 0xFF00FF00));
            else if (op == u"update goal")
                TestSupport::wait(g.updateGoal(goal));
            else
                TestSupport::wait(g.deleteGoal(*goal.id));
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
        // Exactly one line: the failure is neither swallowed nor logged twice on its way up.
        QCOMPARE(log.count(line), 1);
        // Both holders are checked whichever one was written to. A leftover change would show as
        // two items after an add, none after a delete, or the edited value after an update.
        QCOMPARE(b.state().items.size(), 1);
        QCOMPARE(b.state().items[0].amount, 100);
        QCOMPARE(g.state().items.size(), 1);
        QCOMPARE(g.state().items[0].name, QStringLiteral("Liburan"));
    }

    void goalWritesAndDeleteWithoutReload()
    {
        HolderFixture f;
        TransactionNotifier t(f.db.get(), f.sync.get(), nullptr, &f.notifications, user);
        GoalNotifier g(f.db.get(), f.sync.get(), f.realtime.get(), &t, user);
        WAIT_UNTIL(g.state().isData());
        TestSupport::wait(g.addGoal(QStringLiteral("Laptop"), 10000, QDateTime(QDate(2026, 12, 1), QTime(0, 0)),
                                    QStringLiteral("laptop"), 0xFF00FF00));
        QCOMPARE(g.state().items.size(), 1);
        // addGoal() takes a target, here 10000, but no saved amount, so a new goal starts at 0.
        QCOMPARE(g.state().items[0].currentAmount, 0);
        // Copied out before the delete, since the item it comes from leaves the list.
        const qint64 id = *g.state().items[0].id;
        // Attached after the add, so that only signals of the delete are counted.
        QSignalSpy spy(&g, &GoalNotifier::stateChanged);
        TestSupport::wait(g.deleteGoal(id));
        QCOMPARE(spy.count(), 1); // the removal only, no reload
        QVERIFY(g.state().items.isEmpty());
        // Polled, unlike the budget's remote delete, because deleteGoal() does not wait for this
        // one before it returns.
        WAIT_UNTIL(f.engine->remoteDeletes.contains(id));
    }

    void allocateSavings()
    {
        HolderFixture f;
        const qint64 goalId = insertGoal(f, user, QStringLiteral("Liburan"), 400);
        TransactionNotifier t(f.db.get(), f.sync.get(), nullptr, &f.notifications, user);
        GoalNotifier g(f.db.get(), f.sync.get(), f.realtime.get(), &t, user);
        // Both holders have to be loaded, as an allocation raises the goal in one and adds an
        // expense through the other.
        WAIT_UNTIL(g.state().isData() && t.state().isData());

        // 0 is the largest amount that must be refused, and -5 stands for the negative ones.
        for (qint64 bad : {0LL, -5LL}) {
            try {
                TestSupport::wait(g.allocateSavings(g.state().items[0], bad));
                // QFAIL raises no UserException, so the handler below cannot hide an accepted
                // amount.
                QFAIL("amount below 1 accepted");
            } catch (const UserException &e) {
                QCOMPARE(e.message(), QStringLiteral("Nominal tabungan harus lebih dari 0"));
            }
        }

        // 400 already saved plus 100 gives the 500 expected in the list.
        TestSupport::wait(g.allocateSavings(g.state().items[0], 100));
        QCOMPARE(g.state().items[0].currentAmount, 500);
        const auto rows = f.rows(QStringLiteral("SELECT * FROM transactions"));
        // A single row also proves that the refused amounts 0 and -5 left no expense behind.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"category").toString(), QStringLiteral("Investasi"));
        // The note is a fixed prefix followed by the goal's name.
        QCOMPARE(rows[0].value(u"note").toString(), QStringLiteral("Menabung target: Liburan"));
        QCOMPARE(rows[0].value(u"amount").toLongLong(), 100);
        QCOMPARE(rows[0].value(u"is_expense").toLongLong(), 1);
        // The date is the fixed clock's local time with milliseconds and no zone suffix.
        QCOMPARE(rows[0].value(u"date").toString(), QStringLiteral("2026-03-05T10:00:00.000"));

        // While a transaction is being saved: refused, and the goal keeps its amount.
        auto saving = t.addTransaction(
            Transaction{.amount = 1, .isExpense = true, .category = QStringLiteral("X"), .date = Clock::now()});
        // The task in "saving" has been started but not awaited, so the transaction holder is
        // still busy when the allocation asks for it.
        try {
            TestSupport::wait(g.allocateSavings(g.state().items[0], 50));
            QFAIL("allocation during a save");
        } catch (const UserException &e) {
            QCOMPARE(e.message(), TransactionNotifier::lockMessage);
        }
        // The pending save is finished here, before the holders it works on go out of scope.
        TestSupport::wait(std::move(saving));
        // A refused allocation that had already raised the goal would show 550 in the list or in
        // the row.
        QCOMPARE(g.state().items[0].currentAmount, 500);
        QCOMPARE(f.rows(QStringLiteral("SELECT current_amount FROM goals WHERE id = ?"), {goalId})[0]
                     .value(u"current_amount")
                     .toLongLong(),
                 500);
    }

    // A failing allocation puts the goal's amount back only when its
    // expense was not stored; a stored expense whose list reload failed
    // keeps the saving.
    void failedAllocationKeepsGoalAndExpenseTogether_data()
    {
        // A complete statement this time, as the two triggers differ in more than their event. The
        // second one inserts a row of category 'Rusak', which its own WHEN condition does not
        // match, so it does not fire on its own insert.
        QTest::addColumn<QString>("trigger");
        // Tells whether the expense survives the failure, and so which amount the goal must end
        // with.
        QTest::addColumn<bool>("expenseStored");
        // The insert itself is aborted, so no expense exists and the goal has to be back at 400.
        QTest::addRow("expense refused")
            << "CREATE TRIGGER spoil BEFORE INSERT ON transactions BEGIN SELECT RAISE(ABORT, 'refused'); END" << false;
        // A row the list cannot read appears with the expense, so the
        // reload after the insert fails.
        QTest::addRow("reload after the insert fails")
            << "CREATE TRIGGER spoil AFTER INSERT ON transactions WHEN NEW.category = 'Investasi' BEGIN "
               "INSERT INTO transactions (user_id, amount, is_expense, category, date) "
               "VALUES (NEW.user_id, 1, 1, 'Rusak', 'bukan tanggal'); END"
            << true;
    }
    void failedAllocationKeepsGoalAndExpenseTogether()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, expenseStored);
        HolderFixture f;
        const qint64 goalId = insertGoal(f, user, QStringLiteral("Liburan"), 400);
        TransactionNotifier t(f.db.get(), f.sync.get(), nullptr, &f.notifications, user);
        GoalNotifier g(f.db.get(), f.sync.get(), f.realtime.get(), &t, user);
        // The first loads must be over and no save may be running, or the allocation could fail
        // for a reason other than the trigger.
        WAIT_UNTIL(g.state().isData() && t.state().isData() && !t.isSaving());
        // Created only now, so that the failure falls within the allocation.
        TestSupport::wait(f.db->execute(trigger));

        QVERIFY_THROWS_EXCEPTION(std::exception, TestSupport::wait(g.allocateSavings(g.state().items[0], 50)));
        // 400 plus the 50 allocated is 450 when the expense was stored. Without the expense the
        // goal must read 400, or money would be saved that no transaction accounts for.
        const qint64 saved = expenseStored ? 450 : 400;
        // Filtered by category, because the second trigger adds an unreadable row of its own.
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM transactions WHERE category = 'Investasi'")).size(),
                 expenseStored ? 1 : 0);
        QCOMPARE(f.rows(QStringLiteral("SELECT current_amount FROM goals WHERE id = ?"), {goalId})[0]
                     .value(u"current_amount")
                     .toLongLong(),
                 saved);
        QCOMPARE(g.state().items[0].currentAmount, saved);
        // The failure has to release the saving state, otherwise later allocations would be
        // refused as if a save were still running.
        QVERIFY(!t.isSaving());
    }

    void categoriesFollowTheUser()
    {
        HolderFixture f;
        // Both users get the same defaults, so a list that mixed them would show 12 expense
        // categories instead of 6.
        TestSupport::wait(f.db->initializeDefaultCategories(user));
        TestSupport::wait(f.db->initializeDefaultCategories(QStringLiteral("u2")));
        CategoryNotifier c(f.db.get(), f.sync.get());
        // Without a user there is nothing to load yet, and the holder stays in its loading state
        // until setUser().
        QVERIFY(c.isLoading());
        c.setUser(user);
        WAIT_UNTIL(c.state().isData());
        QCOMPARE(c.expenseCategories().size(), 6);
        QCOMPARE(c.incomeCategories().size(), 4);
        QCOMPARE(c.expenseModel()->rowCount(), 6);

        TestSupport::wait(c.addCategory(QStringLiteral("Kopi"), true, QStringLiteral("coffee"), QColor(0xFF123456)));
        // A repeated name is accepted: 6 defaults plus 2 make the 8 below.
        TestSupport::wait(c.addCategory(QStringLiteral("Kopi"), true, QStringLiteral("coffee"), QColor(0xFF123456)));
        QCOMPARE(c.expenseCategories().size(), 8);
        // Relies on a new category being listed after the defaults.
        const Category added = c.expenseCategories().last();
        // The colour is kept as an unsigned 32-bit ARGB value in a 64-bit integer: 0xFF123456 is
        // 4279383126, which a signed 32-bit integer would turn negative.
        QCOMPARE(added.colorValue, qint64(0xFF123456));

        TestSupport::wait(c.deleteCategory(*added.id));
        // Only one of the two equal categories goes, so deletion works by id and not by name.
        QCOMPARE(c.expenseCategories().size(), 7);
        // The row stays in the table, marked as deleted and not synced, so that the deletion can
        // still be passed on.
        const auto row =
            f.rows(QStringLiteral("SELECT is_deleted, is_synced FROM categories WHERE id = ?"), {*added.id});
        QCOMPARE(row[0].value(u"is_deleted").toLongLong(), 1);
        QCOMPARE(row[0].value(u"is_synced").toLongLong(), 0);

        c.setUser(QStringLiteral("u2"));
        // The first user's list has 7 entries and this one has 6, so the wait cannot end on the
        // old list.
        WAIT_UNTIL(c.expenseCategories().size() == 6);
        c.setUser(std::nullopt);
        // Signing out gives an empty list at once, without a loading state in between.
        QVERIFY(c.state().isData() && c.state().items.isEmpty());
        // With no user set the add raises nothing and lists nothing.
        TestSupport::wait(c.addCategory(QStringLiteral("Y"), true, QStringLiteral("x"), QColor(Qt::red)));
        QVERIFY(c.state().items.isEmpty());
    }

    void chatHistory()
    {
        HolderFixture f;
        const QString folder = ChatHistoryNotifier::chatReceiptsFolder();
        QDir().mkpath(folder);
        // One picture lies in the chat's own folder and one outside it. That location decides
        // which of them clearHistory() may delete.
        const QString own = QDir(folder).filePath(QStringLiteral("r1.jpg"));
        const QString chosen = f.dir.filePath(QStringLiteral("mine.jpg"));
        // Both files really exist, otherwise the checks for their presence at the end would prove
        // nothing.
        for (const QString &p : {own, chosen}) {
            QFile file(p);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        TestSupport::wait(f.db->execute(QStringLiteral("INSERT INTO chat_messages (user_id, text, is_user, timestamp) "
                                                       "VALUES ('u2', 'other', 1, '2026-01-01T00:00:00.000')")));
        {
            ChatHistoryNotifier chat(f.db.get(), user);
            // The count is 0 before and after a correct load, so there is nothing to poll for. The
            // pause gives the other user's message time to show up if it were wrongly loaded.
            QTest::qWait(50);
            QCOMPARE(chat.count(), 0);
            const ChatMessage m1 = TestSupport::wait(chat.addMessage(QStringLiteral("halo"), true, own));
            QVERIFY(m1.id);
            // One minute later, so that the two messages have a clear order in time.
            Clock::setNowForTesting([] { return QDateTime(QDate(2026, 3, 5), QTime(10, 1)); });
            TestSupport::wait(chat.addMessage(QStringLiteral("jawab"), false, chosen));
            QCOMPARE(chat.count(), 2);
            QVERIFY(chat.messages()[0].id);
        }
        ChatHistoryNotifier again(f.db.get(), user);
        // The first holder has gone with its block, so these two messages must come from SQLite.
        WAIT_UNTIL(again.count() == 2);
        QCOMPARE(again.messages()[0].text, QStringLiteral("halo"));
        TestSupport::wait(again.clearHistory());
        QCOMPARE(again.count(), 0);
        // The chat's own copy goes with the history, while the picture outside the folder is left
        // alone.
        QVERIFY(!QFile::exists(own));
        QVERIFY(QFile::exists(chosen));
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM chat_messages")).size(), 1); // the other user's row

        ChatHistoryNotifier nobody(f.db.get(), std::nullopt);
        const ChatMessage lone = TestSupport::wait(nobody.addMessage(QStringLiteral("x"), true));
        // Without a user the message is handed back without an id and is not listed.
        QVERIFY(!lone.id);
        QCOMPARE(nobody.count(), 0);
    }

    // A history whose list never loaded (a row it cannot read) still takes
    // the chat's copies of its stored rows with it when cleared.
    void chatClearAfterAFailedLoad()
    {
        HolderFixture f;
        const QString folder = ChatHistoryNotifier::chatReceiptsFolder();
        QDir().mkpath(folder);
        const QString own = QDir(folder).filePath(QStringLiteral("r2.jpg"));
        {
            // The end of the block closes the file before clearHistory() has to remove it.
            QFile file(own);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
        // "is_user" holds no flag: the load fails on it.
        TestSupport::wait(
            f.db->execute(QStringLiteral("INSERT INTO chat_messages (user_id, text, is_user, timestamp, image_path) "
                                         "VALUES (?, 'struk', 'ya', '2026-01-01T00:00:00.000', ?)"),
                          QVariantList{user, own}));
        // Must be set before the holder is built, because the load starts there. Qt Test also
        // fails the case if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to load chat history from SQLite: "));
        ChatHistoryNotifier chat(f.db.get(), user);
        QTest::qWait(50);
        QCOMPARE(chat.count(), 0);
        // The list is empty, so the path of the picture has to come from the stored row and not
        // from messages().
        QCOMPARE(TestSupport::wait(chat.clearHistory()), std::nullopt);
        QVERIFY(f.rows(QStringLiteral("SELECT * FROM chat_messages")).isEmpty());
        QVERIFY(!QFile::exists(own));
    }

    // An unreadable database replaced at start-up: the first user to sign in
    // gets a notice naming the kept file; nobody else does, nor anyone when
    // nothing was replaced.
    void replacedDatabaseIsAnnounced()
    {
        HolderFixture f;
        // The counterpart: a session over a database that was not replaced must post no notice at
        // sign-in.
        UserSessionManager plain(UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()},
                                 std::make_unique<NoTaskServices>());
        plain.setUser(user);
        QVERIFY(plain.notifications()->notifications().isEmpty());
        WAIT_UNTIL(plain.transactions()->state().isData());

        const QString path = f.dir.filePath(QStringLiteral("broken.db"));
        {
            QFile broken(path);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            // 22 bytes repeated 100 times give 2200 bytes of text. An empty file would not do,
            // since SQLite opens that as a new database.
            broken.write(QByteArray("not a database at all\n").repeated(100));
        }
        LocalDbService db(path);
        // Announced before init(), which is where the warning is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Local database is unreadable")));
        TestSupport::wait(db.init());
        const QString kept = db.keptUnreadableFile();
        QVERIFY(QFileInfo::exists(kept));
        // Declared after the database it points to, and therefore destroyed before it.
        UserSessionManager sessions(UserDataServices{&db, f.sync.get(), f.realtime.get()},
                                    std::make_unique<NoTaskServices>());
        QVERIFY(sessions.notifications()->notifications().isEmpty()); // nobody signed in yet
        sessions.setUser(user);
        // Read straight after setUser() with no wait: the notice is posted during the call.
        const QList<AppNotification> notices = sessions.notifications()->notifications();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0].title, QStringLiteral("Database Lokal Diganti"));
        QVERIFY2(notices[0].body.contains(kept), qPrintable(notices[0].body));
        QCOMPARE(notices[0].type, NotificationType::warning);
        // The second user to sign in must not see it, as the notice belongs to the first.
        sessions.setUser(QStringLiteral("u2"));
        QVERIFY(sessions.notifications()->notifications().isEmpty());
        // Lets the load begun by setUser() finish while the database still exists.
        WAIT_UNTIL(sessions.transactions()->state().isData());
    }

    void sessionFollowsTheUser()
    {
        HolderFixture f;
        UserSessionManager sessions(UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()},
                                    std::make_unique<NoTaskServices>());
        // Both spies are attached before the first sign-in, so the counts below include it.
        QSignalSpy sessionSpy(&sessions, &UserSessionManager::sessionChanged);
        QSignalSpy budgetSpy(&sessions, &UserSessionManager::budgetsChanged);
        // The holders exist before anyone signs in, only without a user.
        QCOMPARE(sessions.transactions()->userId(), std::nullopt);

        sessions.setUser(user);
        QCOMPARE(sessionSpy.count(), 1);
        // Kept to compare identities later. Once the user changes, these pointers must no longer
        // be followed.
        TransactionNotifier *t1 = sessions.transactions();
        GoalNotifier *g1 = sessions.goals();
        BudgetNotifier *b1 = sessions.budgets();
        CategoryNotifier *categories = sessions.categories();
        QVERIFY(categories);
        QCOMPARE(t1->userId(), user);
        QVERIFY(f.realtime->onTransactionsChanged && f.realtime->onBudgetsChanged && f.realtime->onGoalsChanged);

        // The same account read again: a new budget holder only.
        sessions.setUser(user);
        QCOMPARE(sessionSpy.count(), 1);
        // One change from the sign-in and one from the repeated call, while sessionChanged stays
        // at 1.
        QCOMPARE(budgetSpy.count(), 2);
        QCOMPARE(sessions.transactions(), t1);
        QCOMPARE(sessions.goals(), g1);
        QVERIFY(sessions.budgets() != b1);
        QVERIFY(f.realtime->onBudgetsChanged); // the old holder's clearing did not undo the new one's

        // Another account: new holders; the old ones' disposal keeps the new callbacks.
        sessions.setUser(QStringLiteral("u2"));
        QCOMPARE(sessionSpy.count(), 2);
        QVERIFY(sessions.transactions() != t1);
        QCOMPARE(sessions.transactions()->userId(), QStringLiteral("u2"));
        QVERIFY(f.realtime->onTransactionsChanged && f.realtime->onBudgetsChanged && f.realtime->onGoalsChanged);
        QCOMPARE(sessions.categories(), categories); // made once, reloaded for each user

        // Proposals and notices stay with their owner.
        sessions.notifications()->add(QStringLiteral("u2 notice"), QStringLiteral("b"), NotificationType::warning);
        sessions.pendingTransactions()->add(
            PendingTransaction{QStringLiteral("p1"), Transaction{}, QStringLiteral("u2")});
        sessions.setUser(QStringLiteral("u3"));
        // The new user sees neither entry, yet both are back when "u2" returns: they were hidden,
        // not dropped.
        QVERIFY(sessions.notifications()->notifications().isEmpty());
        QCOMPARE(sessions.pendingTransactions()->count(), 0);
        sessions.setUser(QStringLiteral("u2"));
        QCOMPARE(sessions.notifications()->notifications().size(), 1);
        QCOMPARE(sessions.pendingTransactions()->count(), 1);

        sessions.setUser(std::nullopt);
        // Signing out must also take the callbacks off the realtime service, or they would outlive
        // their holders.
        QVERIFY(!f.realtime->onTransactionsChanged);
        QTest::qWait(20);
    }
};

// Creates a QCoreApplication, which gives the waits and tasks above their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestDataHolders)
#include "test_data_holders.moc"
