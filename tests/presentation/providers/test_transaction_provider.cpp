/*
 * Drives the transaction holder against a real SQLite database, with a fake sync engine and
 * realtime source from the fixture. A write shows in the list at once, goes to SQLite, then to a
 * push, and a reload replaces the optimistic row with the stored one. Tests start an operation as
 * a coroutine and check the state before waiting for it, or destroy the holder in between. The
 * clock is pinned for each test, since month and seven-day figures depend on it, and local time is
 * taken as UTC+7.
 */
#include "holder_fixture.h"

#include "core/clock.h"
#include "core/day_change.h"
#include "core/platform/haptics.h"
#include "domain/entities/date_text.h"
#include "presentation/providers/transaction_provider.h"
#include "test_main_support.h"

namespace {
const QString user = QStringLiteral("u1");

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The default date lies on the pinned day, so such an expense counts in the current month and in
// the last seven days.
Transaction expense(qint64 amount, const QString &category = QStringLiteral("Makanan"),
                    QDateTime date = local(2026, 3, 5, 12))
{
    return Transaction{.amount = amount, .isExpense = true, .category = category, .date = date};
}

// The holder gets raw pointers into the fixture, so the fixture must be declared first and
// destroyed last. Passing nullopt as id gives a holder with nobody signed in.
std::unique_ptr<TransactionNotifier> makeHolder(HolderFixture &f, std::optional<QString> id = user)
{
    auto holder =
        std::make_unique<TransactionNotifier>(f.db.get(), f.sync.get(), f.realtime.get(), &f.notifications, id);
    return holder;
}

// Waits until the first load or the reload after a write is over, so that later counts start from
// a quiet state. A failed check returns from this helper only, not from the test that called it.
void settle(TransactionNotifier &h)
{
    QVERIFY(QTest::qWaitFor([&] { return h.state().isData() && !h.isSaving(); }, 5000));
    QTest::qWait(20); // the push after the load and its reload
}
} // namespace

class TestTransactionProvider : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Pins "now" to 5 March 2026, 10:00 local, before each test function and each data row.
    void init()
    {
        Clock::setNowForTesting([] { return local(2026, 3, 5, 10); });
    }
    // Runs after a failed test too. The haptics handler set by a test captures a local variable by
    // reference, so it must be gone before the next test can trigger it.
    void cleanup()
    {
        Clock::setNowForTesting({});
        Haptics::setHandlerForTesting({});
    }

    void writesGoToSqliteThenPushThenReload()
    {
        HolderFixture f;
        f.insertTransaction(user, 1000, true, QStringLiteral("Makanan"), QStringLiteral("2026-03-01T08:00:00.000"));
        auto h = makeHolder(f);
        settle(*h);
        QCOMPARE(h->state().items.size(), 1);
        // The load pushes by itself, so the pushes of the later steps are counted from here.
        const int pushesAfterLoad = f.engine->pushes;
        QVERIFY(pushesAfterLoad >= 1);

        // Add: optimistic row first, then the stored row with its id.
        auto adding = h->addTransaction(expense(5000));
        // The add has already run up to its first wait when the call returns, so the saving flag
        // and the new row can be checked before the database has answered.
        QVERIFY(h->isSaving());
        QCOMPARE(h->state().items.size(), 2);
        // The row has no id until SQLite has given it one; that is how an optimistic row can be
        // told from a stored one.
        QVERIFY(!h->state().items.first().id);
        TestSupport::wait(std::move(adding));
        QVERIFY(!h->isSaving());
        QCOMPARE(h->state().items.size(), 2);
        QVERIFY(h->state().items.first().id);
        const qint64 newId = *h->state().items.first().id;
        auto stored = f.rows(QStringLiteral("SELECT * FROM transactions WHERE id = ?"), {newId});
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].value(u"user_id").toString(), user);
        QCOMPARE(stored[0].value(u"is_synced").toLongLong(), 0);
        // An add does not wait for its push, so this polls. The update below does wait, and its
        // count is exactly one higher when it returns.
        WAIT_UNTIL(f.engine->pushes > pushesAfterLoad);
        QCOMPARE(h->model()->rowCount(), 2);

        // Update: the row changes, a push is awaited, the list shows the row.
        Transaction changed = h->state().items.first();
        changed.amount = 7000;
        const int pushesBeforeUpdate = f.engine->pushes;
        TestSupport::wait(h->updateTransaction(changed));
        // Exact, not polled: the push must have run by the time the update returns.
        QCOMPARE(f.engine->pushes, pushesBeforeUpdate + 1);
        QCOMPARE(f.rows(QStringLiteral("SELECT amount FROM transactions WHERE id = ?"), {newId})[0]
                     .value(u"amount")
                     .toLongLong(),
                 7000);
        QCOMPARE(h->state().items.first().amount, 7000);

        // Delete: gone from the list; the row, without backend id, is marked
        // for the push all the same; remote delete asked.
        TestSupport::wait(h->deleteTransaction(newId));
        QCOMPARE(h->state().items.size(), 1);
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM transactions WHERE id = ? AND is_deleted = 1"), {newId}).size(),
                 1);
        // The remote delete runs after deleteTransaction has returned, so it is polled for.
        WAIT_UNTIL(f.engine->remoteDeletes.contains(newId));
    }

    // The optimistic add is one row put in front: the model hears of one
    // inserted row (no reset, no row-by-row diff), current figures take the
    // row at once, and a state copied before the add keeps its rows.
    void optimisticAddIsOneInsertedRow()
    {
        HolderFixture f;
        f.insertTransaction(user, 1000, true, QStringLiteral("Makanan"), QStringLiteral("2026-03-04T08:00:00.000"));
        // A February income counts in the totals but neither in this month's rows nor in the seven
        // days' expenses, so those sizes start at 1.
        f.insertTransaction(user, 4000, false, QStringLiteral("Gaji"), QStringLiteral("2026-02-01T08:00:00.000"));
        auto h = makeHolder(f);
        settle(*h);
        // Reading the figures first makes sure that the add meets figures that are already up to
        // date.
        QCOMPARE(h->figures().monthly.size(), 1);
        QCOMPARE(h->figures().last7DaysExpenses.size(), 1);
        QCOMPARE(h->monthlyModel()->rowCount(), 1);
        // The copy may share its rows with the holder's list until one of them changes; the add
        // must leave this copy with its two rows.
        const ListState<Transaction> before = h->state();
        QSignalSpy inserted(h->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(h->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(h->model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(h->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy states(h.get(), &TransactionNotifier::stateChanged);
        QSignalSpy monthlyInserted(h->monthlyModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy figures(h.get(), &TransactionNotifier::figuresChanged);

        // Not awaited yet: the checks up to the wait below see the optimistic step alone.
        auto adding = h->addTransaction(expense(250, QStringLiteral("Kopi"), local(2026, 3, 5, 9)));
        QCOMPARE(states.count(), 1);
        QCOMPARE(inserted.count(), 1);
        // Arguments 1 and 2 of rowsInserted are the first and last new row, so 0 and 0 mean a
        // single row at the top.
        QCOMPARE(inserted[0][1].toInt(), 0);
        QCOMPARE(inserted[0][2].toInt(), 0);
        QCOMPARE(removed.count() + reset.count() + changed.count(), 0);
        QCOMPARE(h->state().items.size(), 3);
        QCOMPARE(h->state().items[0].category, QStringLiteral("Kopi"));
        QCOMPARE(h->model()->rowCount(), 3);
        QCOMPARE(h->model()->get(0).value(QStringLiteral("category")).toString(), QStringLiteral("Kopi"));
        QCOMPARE(before.items.size(), 2);
        QCOMPARE(before.items[0].category, QStringLiteral("Makanan"));
        // Figures, already current, follow without a recount.
        QCOMPARE(figures.count(), 1);
        QCOMPARE(monthlyInserted.count(), 1);
        QCOMPARE(h->figures().monthly.size(), 2);
        QCOMPARE(h->monthlyModel()->rowCount(), 2);
        QCOMPARE(h->figures().last7DaysExpenses.size(), 2);
        // 1000 + 250 = 1250 spent, and 4000 - 1250 = 2750 left.
        QCOMPARE(h->totalExpense(), 1250);
        QCOMPARE(h->totalBalance(), 2750);

        TestSupport::wait(std::move(adding));
        settle(*h);
        // Still three rows after the reload: the stored row takes the place of the optimistic one
        // and is not added beside it.
        QCOMPARE(h->state().items.size(), 3);
        QVERIFY(h->state().items[0].id);
        QCOMPARE(h->model()->rowCount(), 3);
        QCOMPARE(h->figures().monthly.size(), 2);
        QCOMPARE(h->totalExpense(), 1250);

        // A row of another month goes only to the list and the totals.
        TestSupport::wait(h->addTransaction(Transaction{
            .amount = 10, .isExpense = false, .category = QStringLiteral("Gaji"), .date = local(2026, 1, 5, 9)}));
        settle(*h);
        QCOMPARE(h->state().items.size(), 4);
        QCOMPARE(h->figures().monthly.size(), 2);
        // 4000 + 10: the totals run over all months, while the January row leaves the month's list
        // at 2.
        QCOMPARE(h->totalIncome(), 4010);
    }

    void secondSaveIsRefusedWithTheLockMessage()
    {
        HolderFixture f;
        auto h = makeHolder(f);
        settle(*h);
        // Kept running without a wait, so the save lock is held while the loop tries an add and
        // then an update.
        auto first = h->addTransaction(expense(1000));
        for (bool update : {false, true}) {
            try {
                // The first row is the optimistic one and has no id yet; the refusal has to come
                // from the lock before the id matters.
                if (update)
                    TestSupport::wait(h->updateTransaction(h->state().items.first()));
                else
                    TestSupport::wait(h->addTransaction(expense(2000)));
                QFAIL("second save was not refused");
            } catch (const UserException &e) {
                QCOMPARE(e.message(), TransactionNotifier::lockMessage);
            }
        }
        TestSupport::wait(std::move(first));
        // The refused add must leave no trace: one row in SQLite, one in the list.
        QCOMPARE(f.rows(QStringLiteral("SELECT * FROM transactions")).size(), 1);
        QCOMPARE(h->state().items.size(), 1);
    }

    void deleteDuringSaveWaitsAndRuns()
    {
        HolderFixture f;
        // The last argument gives the row a backend id, as if it had been synced before.
        const qint64 old = f.insertTransaction(user, 1000, true, QStringLiteral("Makanan"),
                                               QStringLiteral("2026-03-01T08:00:00.000"), QStringLiteral("pbrec1"));
        auto h = makeHolder(f);
        settle(*h);
        auto adding = h->addTransaction(expense(5000));
        // Unlike a second save, a delete during a save is not refused; it waits for the add and
        // then runs.
        auto deleting = h->deleteTransaction(old);
        TestSupport::wait(std::move(adding));
        TestSupport::wait(std::move(deleting));
        QVERIFY(!h->isSaving());
        // A row with a backend record is marked deleted until the remote delete.
        const auto rows = f.rows(QStringLiteral("SELECT is_deleted FROM transactions WHERE id = ?"), {old});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"is_deleted").toLongLong(), 1);
        QCOMPARE(h->state().items.size(), 1);
        QCOMPARE(h->state().items.first().amount, 5000);
        WAIT_UNTIL(f.engine->remoteDeletes.contains(old));
    }

    // The holder goes (a change of user) while its add waits for the
    // database and a delete waits behind the add: the delete ends doing
    // nothing, and the add reports what SQLite holds. An expense is still at
    // its budget check, before its row is written: nothing is stored and the
    // session message comes; an income is writing its row: it is stored and
    // reported saved.
    void waitingDeleteEndsWithItsHolder_data()
    {
        QTest::addColumn<bool>("isExpense");
        QTest::addColumn<bool>("stored");
        QTest::addRow("gone during the budget check") << true << false;
        QTest::addRow("gone while the row is written") << false << true;
    }
    void waitingDeleteEndsWithItsHolder()
    {
        QFETCH(bool, isExpense);
        QFETCH(bool, stored);
        HolderFixture f;
        const qint64 old = f.insertTransaction(user, 1000, true, QStringLiteral("Makanan"),
                                               QStringLiteral("2026-03-01T08:00:00.000"), QStringLiteral("pbrec1"));
        auto h = makeHolder(f);
        settle(*h);
        Transaction added = expense(5000);
        added.isExpense = isExpense;
        // While this is held no database work can finish, so both calls are certain to be still
        // waiting when the holder is destroyed. It is taken after settle(), which needs the
        // database.
        DatabaseHold hold(f.db.get());
        auto adding = h->addTransaction(added);
        auto deleting = h->deleteTransaction(old);
        QVERIFY(h->isSaving());
        // Destroys the holder under both waiting coroutines. Once released, they must end without
        // touching it.
        h.reset();
        hold.release();
        // The time limit turns a delete that is never resumed into a failure instead of a hang.
        TestSupport::wait(std::move(deleting), std::chrono::seconds(5));
        QCOMPARE(TestSupport::failureOf(std::move(adding)),
                 stored ? QStringLiteral("<no failure>")
                        : QStringLiteral("Sesi tidak aktif. Silakan login ulang untuk menyimpan transaksi."));
        QCOMPARE(f.rows(QStringLiteral("SELECT id FROM transactions WHERE amount = 5000")).size(), stored ? 1 : 0);
        // The waiting delete must not have marked the row, so is_deleted stays 0 and no remote
        // delete is asked.
        QCOMPARE(f.rows(QStringLiteral("SELECT is_deleted FROM transactions WHERE id = ?"), {old})[0]
                     .value(u"is_deleted")
                     .toLongLong(),
                 0);
        QVERIFY(f.engine->remoteDeletes.isEmpty());
    }

    void failedPushIsRetriedOnceAfterThreeSeconds()
    {
        HolderFixture f;
        auto h = makeHolder(f);
        settle(*h);
        // Taken after settle(), so the pushes of the load are not mistaken for those of the add.
        const int before = f.engine->pushes;
        // Only the next push fails, so the retry succeeds.
        f.engine->failPushes = 1;
        TestSupport::wait(h->addTransaction(expense(1000)));
        WAIT_UNTIL(f.engine->pushes == before + 1);
        // 2.5 s is short of the 3 s delay, so a retry that came too early would show in the count.
        QTest::qWait(2500);
        QCOMPARE(f.engine->pushes, before + 1); // not before 3 s
        WAIT_UNTIL(f.engine->pushes == before + 2);
        // Longer than one more delay, so a second retry would be noticed.
        QTest::qWait(3500);
        QCOMPARE(f.engine->pushes, before + 2); // once only
        QCOMPARE(h->state().items.size(), 1);   // a failed push changes no state
    }

    void failedUpdateShowsWhatSqliteHolds()
    {
        HolderFixture f;
        f.insertTransaction(user, 1000, true, QStringLiteral("Makanan"), QStringLiteral("2026-03-01T08:00:00.000"));
        auto h = makeHolder(f);
        settle(*h);
        // A copy, so changing the amount does not touch the holder's own list.
        Transaction t = h->state().items.first();
        t.amount = 9999;
        // Make the write fail: a trigger that aborts every update.
        TestSupport::wait(f.db->execute(QStringLiteral(
            "CREATE TRIGGER no_update BEFORE UPDATE ON transactions BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        bool raised = false;
        try {
            TestSupport::wait(h->updateTransaction(t));
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(!h->isSaving());
        // The list goes back to the stored 1000; the refused 9999 must not stay on screen.
        QCOMPARE(h->state().items.first().amount, 1000);

        // The update trigger is still in place. A delete that marks the row is stopped by that
        // one, and a delete that removes it by this one, so it fails either way.
        TestSupport::wait(f.db->execute(QStringLiteral(
            "CREATE TRIGGER no_delete BEFORE DELETE ON transactions BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        raised = false;
        try {
            TestSupport::wait(h->deleteTransaction(*t.id));
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
        // The row comes back to the list, because SQLite still holds it.
        QCOMPARE(h->state().items.size(), 1);
    }

    void nobodySignedIn()
    {
        HolderFixture f;
        auto h = makeHolder(f, std::nullopt);
        // No settle() here: without a user there is nothing to load, so the state is empty data at
        // once.
        QVERIFY(h->state().isData());
        QVERIFY(h->state().items.isEmpty());
        try {
            TestSupport::wait(h->addTransaction(expense(1)));
            QFAIL("add without user");
        } catch (const UserException &e) {
            QCOMPARE(e.message(), QStringLiteral("Sesi tidak aktif. Silakan login ulang untuk menyimpan transaksi."));
        }
        try {
            // An update without a user is refused as well, but with the shorter session message.
            TestSupport::wait(h->updateTransaction(expense(1)));
            QFAIL("update without user");
        } catch (const UserException &e) {
            QCOMPARE(e.message(), QStringLiteral("Sesi tidak aktif. Silakan login ulang."));
        }
        // A delete without a user simply ends; an exception here would fail the test.
        TestSupport::wait(h->deleteTransaction(1));
    }

    void overspendingThroughAdd()
    {
        HolderFixture f;
        // The limit is 100 and the warning share 0.8, so the first line is at 80 and the second at
        // 100.
        f.insertBudget(user, QStringLiteral("Makanan"), 100, 0.8);
        f.insertTransaction(user, 70, true, QStringLiteral("Makanan"), QStringLiteral("2026-03-02T09:00:00.000"));
        // Earlier and later months do not count.
        f.insertTransaction(user, 500, true, QStringLiteral("Makanan"), QStringLiteral("2026-04-02T09:00:00.000"));
        // 16:59Z on 28 February is 23:59 local, the last minute before March, so its 500 must stay
        // out of the month's sum.
        f.insertTransaction(user, 500, true, QStringLiteral("Makanan"), QStringLiteral("2026-02-28T16:59:00.000Z"));
        int heavy = 0;
        // Counts heavy impacts only; other strengths add 0.
        Haptics::setHandlerForTesting([&](Haptics::Impact i) { heavy += i == Haptics::Impact::heavy; });
        auto h = makeHolder(f);
        settle(*h);

        auto first = TestSupport::wait(h->addTransaction(expense(15)));
        QVERIFY(first);
        // 70 + 15 = 85, which passes the line at 80 but not the limit.
        QCOMPARE(first->spent, 85);
        QCOMPARE(first->limit, 100);
        QCOMPARE(first->threshold, 0.8);
        QCOMPARE(f.notifications.notifications().size(), 1);
        QCOMPARE(f.notifications.notifications()[0].title, QStringLiteral("Anggaran Hampir Habis (80%!)"));
        QCOMPARE(
            f.notifications.notifications()[0].body,
            QStringLiteral("Pengeluaran Makanan bulan ini (Rp 85) telah mencapai 80% dari batas anggaran (Rp 100)."));
        QCOMPARE(f.notifications.notifications()[0].type, NotificationType::warning);
        QCOMPARE(heavy, 1);

        auto second = TestSupport::wait(h->addTransaction(expense(20)));
        QVERIFY(second);
        // 85 + 20 = 105 passes the limit, so the threshold is now 1.0 and the text speaks of
        // exceeding it.
        QCOMPARE(second->spent, 105);
        QCOMPARE(second->threshold, 1.0);
        // Index 0 is the newest notification: the second warning is now in front of the first.
        QCOMPARE(f.notifications.notifications()[0].body,
                 QStringLiteral("Pengeluaran Makanan bulan ini (Rp 105) telah melebihi batas anggaran (Rp 100)!"));

        // 106 is over the limit, but both lines were crossed before, so no warning is repeated.
        // The next two give none either: an income is not spending, and the other category has no
        // budget.
        QVERIFY(!TestSupport::wait(h->addTransaction(expense(1))));
        Transaction income{
            .amount = 1000, .isExpense = false, .category = QStringLiteral("Makanan"), .date = local(2026, 3, 5)};
        QVERIFY(!TestSupport::wait(h->addTransaction(income)));
        QVERIFY(!TestSupport::wait(h->addTransaction(expense(1000, QStringLiteral("Hiburan")))));
        QCOMPARE(f.notifications.notifications().size(), 2);
    }

    // Another account is shown by the time the warning is posted: the
    // warning still belongs to the user whose expense crossed the line.
    void budgetWarningBelongsToTheHoldersUser()
    {
        HolderFixture f;
        f.insertBudget(user, QStringLiteral("Makanan"), 100, 0.8);
        auto h = makeHolder(f);
        settle(*h);
        // The notification list now shows u2, while the holder still belongs to u1.
        f.notifications.setCurrentUser(QStringLiteral("u2"));
        // 90 of 100 crosses the line at 80, so a warning is returned and posted.
        QVERIFY(TestSupport::wait(h->addTransaction(expense(90))));
        QVERIFY(f.notifications.notifications().isEmpty());
        // Switching back shows the warning, so it was kept for u1 while u2 was shown.
        f.notifications.setCurrentUser(user);
        QCOMPARE(f.notifications.notifications().size(), 1);
        QCOMPARE(f.notifications.notifications()[0].title, QStringLiteral("Anggaran Hampir Habis (80%!)"));
    }

    void warningOnlyAfterTheRowIsStored()
    {
        HolderFixture f;
        f.insertBudget(user, QStringLiteral("Makanan"), 100, 0.8);
        auto h = makeHolder(f);
        settle(*h);
        // Set after settle(), so only the add meets it. An expense of 200 against a limit of 100
        // would warn if the row were stored.
        TestSupport::wait(f.db->execute(QStringLiteral(
            "CREATE TRIGGER no_insert BEFORE INSERT ON transactions BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        bool raised = false;
        try {
            TestSupport::wait(h->addTransaction(expense(200)));
        } catch (const std::exception &) {
            raised = true;
        }
        QVERIFY(raised);
        QVERIFY(f.notifications.notifications().isEmpty());
        QVERIFY(h->state().isData());
        QVERIFY(h->state().items.isEmpty()); // the optimistic row is gone again
    }

    // The session ends while the expense's budget is read, before the row is
    // written: the add fails, so no screen reports it as saved.
    void holderGoneBeforeTheRowIsWritten()
    {
        HolderFixture f;
        f.insertBudget(user, QStringLiteral("Makanan"), 100, 0.8);
        auto h = makeHolder(f);
        settle(*h);
        // Held, so the budget's read cannot end before the holder goes.
        DatabaseHold hold(f.db.get());
        // 90 of 100 would cross the warning line, so the empty notification list below proves that
        // no warning is posted for an unsaved expense.
        auto adding = h->addTransaction(expense(90));
        h.reset();
        hold.release();
        QCOMPARE(TestSupport::failureOf(std::move(adding)),
                 QStringLiteral("Sesi tidak aktif. Silakan login ulang untuk menyimpan transaksi."));
        QVERIFY(f.rows(QStringLiteral("SELECT * FROM transactions")).isEmpty());
        QVERIFY(f.notifications.notifications().isEmpty());
    }

    void figuresFollowTheHolderAndMidnight()
    {
        HolderFixture f;
        Clock::setNowForTesting([] { return local(2026, 3, 31, 23, 59); });
        // The day-change object is shared by the whole process, so it is first brought to 31
        // March; the later check then sees a real change of day.
        DayChange::instance()->check();
        f.insertTransaction(user, 100, true, QStringLiteral("Makanan"), QStringLiteral("2026-03-31T08:00:00.000"));
        f.insertTransaction(user, 300, false, QStringLiteral("Gaji"), QStringLiteral("2026-03-10T08:00:00.000"));
        auto h = makeHolder(f);
        settle(*h);
        QCOMPARE(h->figures().monthly.size(), 2);
        QCOMPARE(h->totalBalance(), 200);
        QCOMPARE(h->monthlyModel()->rowCount(), 2);
        Clock::setNowForTesting([] { return local(2026, 4, 1, 0, 0, 1); });
        // The spy is set up before the check, so that it also catches a signal sent during it.
        QSignalSpy spy(h.get(), &TransactionNotifier::figuresChanged);
        // The process's day-change notice reads the moved clock.
        DayChange::instance()->check();
        QVERIFY(spy.wait(1000));
        QCOMPARE(h->figures().monthly.size(), 0);
        QCOMPARE(h->monthlyModel()->rowCount(), 0);
        // On 1 April the seven days begin on 26 March, so the expense of 31 March still counts
        // although its month is over. The income is not an expense and stays out.
        QCOMPARE(h->figures().last7DaysExpenses.size(), 1);
        QCOMPARE(h->totalBalance(), 200);
    }

    // Before the whole list, the first load shows a first look whose
    // figures and newest rows are those the whole list then gives.
    void firstLookAgreesWithTheWholeList()
    {
        HolderFixture f;
        // The dates sit close to both borders. With 5 March as today the seven days begin on 27
        // February, just after the third date. The fourth and fifth are the last instant of
        // February and the first of March in local time.
        const QStringList dates = {"2026-01-10T08:00:00.000",  "2026-02-20T08:00:00.000",  "2026-02-26T23:30:00.000",
                                   "2026-02-28T16:59:59.999Z", "2026-02-28T17:00:00.000Z", "2026-03-01T09:00:00.000",
                                   "2026-03-02T09:00:00.000",  "2026-03-03 02:00:00.000Z", "2026-03-04T20:00:00.000",
                                   "2026-03-05T09:00:00.000"};
        for (int i = 0; i < dates.size(); ++i)
            f.insertTransaction(user, 1000 * (i + 1), i % 3 != 0, QStringLiteral("Makanan"), dates.at(i));
        // A snapshot of what a screen would show, with rows reduced to ids so that two looks can
        // be compared directly.
        struct Look
        {
            bool firstLook;
            QList<qint64> totals, monthly, last7, newest;
        };
        auto idsOf = [](const QList<Transaction> &list, qsizetype n) {
            QList<qint64> out;
            for (qsizetype i = 0; i < qMin(n, list.size()); ++i)
                out << list.at(i).id.value_or(-1);
            return out;
        };
        // The database waits until the test watches the holder: a read
        // the database thread ends at once would otherwise let the first
        // load run its course inside the holder's constructor.
        DatabaseHold hold(f.db.get());
        auto h = makeHolder(f);
        auto look = [&] {
            const TransactionFigures &fig = h->figures();
            return Look{h->hasFirstLook(),
                        {fig.totalIncome, fig.totalExpense, fig.totalBalance},
                        idsOf(fig.monthly, 100),
                        idsOf(fig.last7DaysExpenses, 100),
                        idsOf(h->newestRows(), TransactionNotifier::firstLookRows)};
        };
        QList<Look> seen;
        // Looks are taken only while the state is still loading, that is, before the whole list
        // has arrived.
        connect(h.get(), &TransactionNotifier::figuresChanged, this, [&] {
            if (h->state().isLoading())
                seen << look();
        });
        // Only now can the load proceed, with the connection above in place.
        hold.release();
        settle(*h);
        const auto first = std::find_if(seen.begin(), seen.end(), [](const Look &l) { return l.firstLook; });
        // Also guards the comparisons below, which read through this iterator.
        QVERIFY2(first != seen.end(), "no first look before the list");
        QVERIFY(!h->hasFirstLook());
        const Look whole = look();
        // Every third row from the first is an income: 1000 + 4000 + 7000 + 10000 = 22000. The
        // other six add up to 33000, which leaves -11000.
        QCOMPARE(whole.totals, (QList<qint64>{22000, 33000, -11000}));
        QCOMPARE(first->totals, whole.totals);
        QCOMPARE(first->monthly, whole.monthly);
        QCOMPARE(first->last7, whole.last7);
        QCOMPARE(first->newest, whole.newest);
    }

    void realtimeReloadIsTiedToTheHolder()
    {
        HolderFixture f;
        auto h = makeHolder(f);
        settle(*h);
        QVERIFY(f.realtime->onTransactionsChanged);
        // Written straight to SQLite, so the holder learns of the row only through the realtime
        // callback called next.
        f.insertTransaction(user, 100, true, QStringLiteral("Makanan"), QStringLiteral("2026-03-03T08:00:00.000"));
        f.realtime->onTransactionsChanged();
        WAIT_UNTIL(h->state().items.size() == 1);
        h->dispose();
        // Disposing has to clear the callback, or a later event would call into a holder that is
        // no longer in use.
        QVERIFY(!f.realtime->onTransactionsChanged);
    }
};

// Runs the tests on a QCoreApplication, which gives the coroutines, timers and signals an event
// loop without needing a display.
QTEST_GUILESS_MAIN(TestTransactionProvider)
#include "test_transaction_provider.moc"
