/*
 * Runs the transaction, budget and goal repositories against real database files, a new one for
 * each test function and data row. Rows go in through the repositories where saving is part of the
 * check, and through plain SQL where a particular stored form or state is needed. Saving writes
 * the new id back into the object passed in, and the later update, delete and compare steps depend
 * on that. Expectations about dates assume a local clock seven hours ahead of UTC.
 */
#include "data/local_db_service/db_test_util.h"
#include "data/repositories/budget_repository.h"
#include "data/repositories/goal_repository.h"
#include "data/repositories/transaction_repository.h"
#include "date_form_rows.h"
#include "test_main_support.h"

#include <QtTest>

using namespace DbTest;

namespace {

// A day of March 2025 in local time, at noon unless an hour is given: local(5) is 5 March 12:00.
QDateTime local(int d, int h = 12)
{
    return QDateTime(QDate(2025, 3, d), QTime(h, 0), Qt::LocalTime);
}

// An expense without id or backend id, so saving it has to assign the id.
Transaction tx(const QString &user, const QDateTime &date, qint64 amount = 1000)
{
    return Transaction{.userId = user, .amount = amount, .isExpense = true, .category = "Makanan", .date = date};
}

// Keeps the order of the list, which the ordering checks compare. A row without an id shows up as
// 0 instead of raising.
QList<qint64> ids(const QList<Transaction> &list)
{
    QList<qint64> out;
    for (const Transaction &t : list)
        out.append(t.id.value_or(0));
    return out;
}

} // namespace

class TestRepositories : public QObject
{
    Q_OBJECT
private:
    // Declared before m_db and therefore destroyed after it: the database is let go before its
    // directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<LocalDbService> m_db;
    // Never reset, so no two tests share a file: the first opens db1.db, the next db2.db.
    int m_n = 0;

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
    }
    // Qt Test calls this before every test function and every data row, so ids and counts start
    // afresh each time. The checks for id 1 and for whole-table counts rely on it.
    void init()
    {
        m_db = std::make_unique<LocalDbService>(m_dir.filePath(QStringLiteral("db%1.db").arg(++m_n)));
        await(m_db->init());
    }
    void cleanup() { m_db.reset(); }

    void listsOnlyLiveRowsOfTheUser()
    {
        TransactionRepository repo(*m_db);
        // An empty table gives an empty list, not an error.
        QVERIFY(await(repo.getAllTransactions("u1")).isEmpty());
        Transaction mine = tx("u1", local(1));
        Transaction other = tx("u2", local(2));
        Transaction gone = tx("u1", local(3));
        // Saving accepts a row already marked deleted; it is the list that has to leave it out.
        gone.isDeleted = true;
        await(repo.saveTransaction(mine));
        await(repo.saveTransaction(other));
        await(repo.saveTransaction(gone));
        const QList<Transaction> list = await(repo.getAllTransactions("u1"));
        // Dereferencing the id is valid only because saveTransaction has filled it in.
        QCOMPARE(ids(list), QList<qint64>{*mine.id});
        QCOMPARE(list.first().amount, 1000);
        QCOMPARE(list.first().date, local(1));
    }

    void newestFirst()
    {
        TransactionRepository repo(*m_db);
        Transaction a = tx("u1", local(5));
        Transaction b = tx("u1", local(5)); // same instant: higher id first
        Transaction c = tx("u1", local(6));
        // 6 March 06:00 UTC is 13:00 in Jakarta: later than c (12:00 local)
        // although "2025-03-06T06:00:00.000Z" sorts lower as text.
        Transaction d = tx("u1", QDateTime(QDate(2025, 3, 6), QTime(6, 0), Qt::UTC));
        // 6 March 04:00 UTC is 11:00 local: earlier than c.
        Transaction e = tx("u1", QDateTime(QDate(2025, 3, 6), QTime(4, 0), Qt::UTC));
        // The ids follow this order, 1 for a up to 5 for e, so the expected list reads 4, 3, 5, 2,
        // 1: 13:00, 12:00, 11:00, then the two equal instants by falling id. Neither sorting by id
        // nor sorting by stored text gives that order.
        for (Transaction *t : {&a, &b, &c, &d, &e})
            await(repo.saveTransaction(*t));
        QCOMPARE(ids(await(repo.getAllTransactions("u1"))), (QList<qint64>{*d.id, *c.id, *e.id, *b.id, *a.id}));
    }

    void save()
    {
        TransactionRepository repo(*m_db);
        Transaction t = tx("u1", local(1));
        await(repo.saveTransaction(t));
        QCOMPARE(t.id, std::optional<qint64>(1));
        Transaction chosen = tx("u1", local(2));
        // An id set by the caller is kept, not replaced by the next free number.
        chosen.id = 40;
        await(repo.saveTransaction(chosen));
        QCOMPARE(chosen.id, std::optional<qint64>(40));
        QCOMPARE(scalar(*m_db, "SELECT COUNT(*) FROM transactions WHERE id = 40").toInt(), 1);

        Transaction taken = tx("u1", local(3));
        taken.id = 40;
        // A taken id raises the database's error; the save must not overwrite the row that holds
        // it.
        QVERIFY(errorOf(repo.saveTransaction(taken)).contains("UNIQUE"));
        Transaction noOwner = tx("u1", local(3));
        noOwner.userId.reset();
        QVERIFY(errorOf(repo.saveTransaction(noOwner)).contains("NOT NULL"));

        // An empty backend id is stored as no value, so any number of
        // unpushed rows fit the UNIQUE column.
        Transaction e1 = tx("u1", local(4));
        e1.pbId = "";
        // Copied before e1 is saved, while it still has no id. A later copy would carry e1's id
        // and fail on that instead of testing the backend id.
        Transaction e2 = e1;
        await(repo.saveTransaction(e1));
        await(repo.saveTransaction(e2));
        // The four are t, chosen, e1 and e2. The two saves that failed left no row behind.
        QCOMPARE(scalar(*m_db, "SELECT COUNT(*) FROM transactions WHERE pb_id IS NULL").toInt(), 4);
    }

    void update()
    {
        TransactionRepository repo(*m_db);
        Transaction t = tx("u1", local(1));
        await(repo.saveTransaction(t));
        t.amount = 2500;
        t.note = "ganti";
        t.isSynced = true;
        t.pbId = "pb1";
        await(repo.updateTransaction(t));
        const Transaction back = await(repo.getAllTransactions("u1")).first();
        QCOMPARE(back.amount, 2500);
        QCOMPARE(back.note, std::optional<QString>("ganti"));
        QCOMPARE(back.pbId, std::optional<QString>("pb1"));

        // No id: nothing changes, nothing raised.
        Transaction loose = t;
        loose.id.reset();
        loose.amount = 1;
        await(repo.updateTransaction(loose));
        // The table holds a single row, so the query needs no condition; 2500 shows that the
        // amount of 1 was not written.
        QCOMPARE(scalar(*m_db, "SELECT amount FROM transactions").toInt(), 2500);
    }

    // A copy made before the sync linked the row must not unlink it, and an
    // edit must not bring back a row deleted meanwhile.
    void updateKeepsBackendIdAndDeletion_data()
    {
        QTest::addColumn<QVariant>("stalePbId"); // invalid = none
        QTest::addRow("no backend id") << QVariant();
        QTest::addRow("empty backend id") << QVariant(QString(""));
    }
    void updateKeepsBackendIdAndDeletion()
    {
        QFETCH(QVariant, stalePbId);
        TransactionRepository repo(*m_db);
        Transaction t = tx("u1", local(1));
        await(repo.saveTransaction(t));
        // Taken while the row has no backend id; it plays the caller that still holds the old
        // state.
        Transaction stale = t;
        // Plain SQL stands in for the sync linking the row behind the caller's back.
        exec(*m_db, "UPDATE transactions SET pb_id = 'pbX', is_synced = 1 WHERE id = ?", {*t.id});
        // An invalid variant becomes an absent value, while an empty text stays a present but
        // empty one; neither may erase pbX.
        stale.pbId = stalePbId.isValid() ? std::optional<QString>(stalePbId.toString()) : std::nullopt;
        stale.amount = 7000;
        await(repo.updateTransaction(stale));
        const SqlRow row = rows(*m_db, "SELECT * FROM transactions").first();
        QCOMPARE(row.value(u"pb_id").toString(), "pbX");
        QCOMPARE(row.value(u"amount").toInt(), 7000);
        // The row was marked as synced a moment ago. The edit has to clear the mark, or it would
        // not count as a pending change.
        QCOMPARE(row.value(u"is_synced").toInt(), 0);

        await(repo.deleteTransaction(*t.id));
        stale.amount = 9000;
        // The stale copy does not know about the deletion. Its update has to be ignored as a
        // whole: the amount stays 7000 rather than 9000, and the row stays deleted and pending.
        await(repo.updateTransaction(stale));
        const SqlRow after = rows(*m_db, "SELECT * FROM transactions").first();
        QCOMPARE(after.value(u"is_deleted").toInt(), 1);
        QCOMPARE(after.value(u"is_synced").toInt(), 0);
        QCOMPARE(after.value(u"amount").toInt(), 7000);
        QVERIFY(await(repo.getAllTransactions("u1")).isEmpty());
    }

    void deleteRule_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("pbId");
        // A row without backend id is marked as well: a push whose answer
        // was lost can have made its record.
        for (const char *table : {"transactions", "budgets", "goals"}) {
            // Three tables with three states of the backend id each give nine rows, all expecting
            // the same outcome.
            QTest::addRow("%s without backend id", table) << table << QVariant();
            QTest::addRow("%s empty backend id", table) << table << QVariant(QString(""));
            QTest::addRow("%s with backend id", table) << table << QVariant(QString("pb9"));
        }
    }
    void deleteRule()
    {
        QFETCH(QString, table);
        QFETCH(QVariant, pbId);
        TransactionRepository transactions(*m_db);
        BudgetRepository budgets(*m_db);
        GoalRepository goals(*m_db);
        // Set by whichever branch saves a row, so the steps after it can work on any of the three
        // tables.
        qint64 id = 0;
        if (table == "transactions") {
            Transaction t = tx("u1", local(1));
            await(transactions.saveTransaction(t));
            id = *t.id;
        } else if (table == "budgets") {
            Budget b{.userId = "u1", .category = "Makanan", .amount = 5};
            await(budgets.saveBudget(b));
            id = *b.id;
        } else {
            Goal g{.userId = "u1", .name = "Laptop", .targetAmount = 5, .deadline = local(30)};
            await(goals.saveGoal(g));
            id = *g.id;
        }
        // Written straight so that the empty text reaches the column.
        exec(*m_db, QStringLiteral("UPDATE %1 SET pb_id = ?, is_synced = 1 WHERE id = ?").arg(table), {pbId, id});

        // An id without a row changes nothing.
        if (table == "transactions")
            await(transactions.deleteTransaction(id + 100));
        else if (table == "budgets")
            await(budgets.deleteBudget(id + 100));
        else
            await(goals.deleteGoal(id + 100));
        QCOMPARE(scalar(*m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);

        if (table == "transactions")
            await(transactions.deleteTransaction(id));
        else if (table == "budgets")
            await(budgets.deleteBudget(id));
        else
            await(goals.deleteGoal(id));
        // Read by plain SQL, since the repository lists hide deleted rows. The row has to remain,
        // marked deleted, and its sync mark, set to 1 above, has to be back at 0 so that the
        // deletion is still pending.
        const QList<SqlRow> left = rows(*m_db, QStringLiteral("SELECT * FROM %1").arg(table));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().value(u"is_deleted").toInt(), 1);
        QCOMPARE(left.first().value(u"is_synced").toInt(), 0);
    }

    void monthExpenseSumReadsEveryDateForm_data() { DateFormRows::addMarch2026(); }
    void monthExpenseSumReadsEveryDateForm()
    {
        QFETCH(QString, date);
        QFETCH(bool, counts);
        const QString insert = "INSERT INTO transactions (user_id, amount, is_expense, category, date, is_synced, "
                               "is_deleted) VALUES (?, ?, ?, 'Makanan', ?, 1, 0)";
        // The row under test, with the date text taken from the data row. Its 40 is the only
        // amount that may be counted.
        exec(*m_db, insert, {"u1", 40, 1, date});
        // This row and the next lie within March 2026 but belong to another user and to income.
        // Either one leaking in would add 1000 to the result.
        exec(*m_db, insert, {"other", 1000, 1, "2026-03-05T00:00:00.000"});
        exec(*m_db, insert, {"u1", 1000, 0, "2026-03-05T00:00:00.000"});
        TransactionRepository repo(*m_db);
        // Any day names the month: 15 March asks for the whole of March 2026.
        QCOMPARE(await(repo.monthExpenseSum("u1", "Makanan", QDate(2026, 3, 15))), counts ? 40 : 0);
    }

    // The first look: the all-time totals, every row from `since` on (read
    // in the local calendar, whatever the stored form), and when those are
    // too few the newest rows; always in the list's own order.
    void overviewHoldsTheTotalsAndTheNewestRows_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QDate>("since");
        QTest::addColumn<int>("atLeast");
        // The user has four live rows from 1 March on, with amounts 50, 60, 70 and 80. All four
        // are due although only two are asked for; asking for five also brings in the 40 of 28
        // February.
        QTest::addRow("rows lately") << "u1" << QDate(2026, 3, 1) << 2;
        QTest::addRow("fewer lately than wanted") << "u1" << QDate(2026, 3, 1) << 5;
        // No row is dated April, so the three newest have to fill in: 80, 60, then 70, which
        // shares its instant with 50 but has the higher id.
        QTest::addRow("nothing lately") << "u1" << QDate(2026, 4, 1) << 3;
        QTest::addRow("more wanted than stored") << "u1" << QDate(2026, 4, 1) << 50;
        // A user without rows must give zero totals and an empty list.
        QTest::addRow("no rows at all") << "u9" << QDate(2026, 3, 1) << 5;
    }
    void overviewHoldsTheTotalsAndTheNewestRows()
    {
        QFETCH(QString, user);
        QFETCH(QDate, since);
        QFETCH(int, atLeast);
        const QString insert = "INSERT INTO transactions (user_id, amount, is_expense, category, date, is_synced, "
                               "is_deleted) VALUES (?, ?, ?, 'Makanan', ?, 1, ?)";
        exec(*m_db, insert, {"u1", 100, 0, "2026-01-10T08:00:00.000", 0});
        exec(*m_db, insert, {"u1", 40, 1, "2026-02-28T16:59:59.999Z", 0}); // 28 February, local
        exec(*m_db, insert, {"u1", 50, 1, "2026-02-28T17:00:00.000Z", 0}); // 1 March, local
        exec(*m_db, insert, {"u1", 60, 1, "2026-02-28 17:30:00.000Z", 0}); // 1 March, local
        exec(*m_db, insert, {"u1", 70, 0, "2026-03-01T00:00:00.000", 0});
        exec(*m_db, insert, {"u1", 80, 1, "2026-03-20T12:00:00.000", 0});
        // Marked deleted, and the next row belongs to another user. Their amounts of 1000 would
        // stand out in the totals, which for u1 are 170 income and 230 expense.
        exec(*m_db, insert, {"u1", 1000, 1, "2026-03-21T12:00:00.000", 1});
        exec(*m_db, insert, {"u2", 1000, 1, "2026-03-22T12:00:00.000", 0});
        TransactionRepository repo(*m_db);
        // The full list is the reference: totals, order and membership of the overview are all
        // derived from it.
        const QList<Transaction> list = await(repo.getAllTransactions(user));
        const TransactionOverview overview = await(repo.getOverview(user, since, atLeast));

        qint64 income = 0, expense = 0;
        for (const Transaction &t : list)
            (t.isExpense ? expense : income) += t.amount;
        QCOMPARE(overview.totalIncome, income);
        QCOMPARE(overview.totalExpense, expense);
        const QList<qint64> all = ids(list), newest = ids(overview.newest);
        // Limits the request to what exists: 50 wanted with six rows stored means six.
        const qsizetype wanted = qMin<qsizetype>(atLeast, all.size());
        // Has to come before the next comparison, because first(wanted) requires at least that
        // many elements.
        QVERIFY2(newest.size() >= wanted, qPrintable(QString::number(newest.size())));
        QCOMPARE(newest.first(wanted), all.first(wanted));
        // Rows since the given day must be present even beyond the wanted number. The day is taken
        // in local time, so 17:00 UTC on 28 February counts as 1 March.
        for (const Transaction &t : list) {
            if (t.date.toLocalTime().date() >= since)
                QVERIFY2(newest.contains(*t.id), qPrintable(QString::number(t.amount)));
        }
        // Positions in the full list must rise strictly, which also rules out a row held twice.
        for (qsizetype i = 1; i < overview.newest.size(); ++i)
            QVERIFY(all.indexOf(newest.at(i - 1)) < all.indexOf(newest.at(i)));
    }

    void budgets()
    {
        BudgetRepository repo(*m_db);
        Budget food{.userId = "u1", .category = "Makanan", .amount = 500000, .warningThreshold = 0.7};
        Budget other{.userId = "u2", .category = "Makanan", .amount = 1};
        // Saved as deleted, so neither the list nor the lookup by category may return it.
        Budget removed{.userId = "u1", .category = "Hiburan", .amount = 1, .isDeleted = true};
        await(repo.saveBudget(food));
        await(repo.saveBudget(other));
        await(repo.saveBudget(removed));
        const QList<Budget> all = await(repo.getAllBudgets("u1"));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().warningThreshold, 0.7);

        QCOMPARE(await(repo.getBudgetByCategory("u1", "Makanan"))->amount, 500000);
        // The category has to match in letter case too. The lookups after it cover a deleted
        // budget and a user without any; each gives an empty result, not an error.
        QVERIFY(!await(repo.getBudgetByCategory("u1", "makanan")));
        QVERIFY(!await(repo.getBudgetByCategory("u1", "Hiburan")));
        QVERIFY(!await(repo.getBudgetByCategory("u3", "Makanan")));

        // Works on the object saved above, whose id tells the update which row to change.
        food.amount = 750000;
        await(repo.updateBudget(food));
        QCOMPARE(await(repo.getBudgetByCategory("u1", "Makanan"))->amount, 750000);
    }

    void goals()
    {
        GoalRepository repo(*m_db);
        Goal g{.userId = "u1",
               .name = "Laptop",
               .targetAmount = 9000000,
               .deadline = local(31, 0),
               .colorValue = 0xFF4CAF50};
        await(repo.saveGoal(g));
        g.currentAmount = 250000;
        await(repo.updateGoal(g));
        const QList<Goal> all = await(repo.getAllGoals("u1"));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().currentAmount, 250000);
        // Local midnight of 31 March is 17:00 UTC on 30 March, so a zone lost while storing would
        // move the deadline to another time or day.
        QCOMPARE(all.first().deadline, local(31, 0));
        // This value is above 2147483647, so it comes back intact only if no step narrows it to a
        // signed 32-bit number.
        QCOMPARE(all.first().colorValue, 0xFF4CAF50);
        QVERIFY(await(repo.getAllGoals("u2")).isEmpty());
    }

    // One row with an unreadable date makes the whole read fail; it is not skipped silently. The
    // row is written by plain SQL because a Transaction holds a date value, not arbitrary text.
    void unreadableRowFailsTheList()
    {
        TransactionRepository repo(*m_db);
        exec(*m_db, "INSERT INTO transactions (user_id, amount, is_expense, category, date) VALUES ('u1', 1, 1, 'A', "
                    "'kemarin')");
        QVERIFY(errorOf(repo.getAllTransactions("u1")).startsWith("Invalid date format"));
    }

    void closedDatabaseRaises()
    {
        // Never initialised, and separate from the open database in m_db. Constructing the service
        // and the repositories raises nothing; the error comes from the calls, with the same text
        // for reads and writes.
        LocalDbService closed(m_dir.filePath("closed.db"));
        const QString notOpen = "Database not initialized. Call init() first.";
        TransactionRepository transactions(closed);
        BudgetRepository budgets(closed);
        GoalRepository goals(closed);
        Transaction t = tx("u1", local(1));
        QCOMPARE(errorOf(transactions.getAllTransactions("u1")), notOpen);
        QCOMPARE(errorOf(transactions.saveTransaction(t)), notOpen);
        QCOMPARE(errorOf(transactions.deleteTransaction(1)), notOpen);
        QCOMPARE(errorOf(budgets.getBudgetByCategory("u1", "A")), notOpen);
        QCOMPARE(errorOf(goals.getAllGoals("u1")), notOpen);
    }
};

QTEST_GUILESS_MAIN(TestRepositories)
#include "test_repositories.moc"
