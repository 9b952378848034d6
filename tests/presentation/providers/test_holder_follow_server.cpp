// The four holders of the user's data (transactions, budgets, goals,
// categories) over a temporary database and the real backend server, each
// sequence of changes a mix of the holders' own writes, changes made on the
// server by another device (realtime events), rows written beside the
// holders and then pushed, pulls, failed writes and a change of user: once
// the changes settle, every holder's list, and its list model, equal a
// whole read of its table.
#include "coro_wait.h"
#include "data/repositories/budget_repository.h"
#include "data/repositories/goal_repository.h"
#include "data/repositories/transaction_repository.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_service.h"
#include "no_task_services.h"
#include "pb_test_server.h"
#include "presentation/app/user_session.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/entity_models.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "sync_test_device.h"
#include "test_main_support.h"

#include <QColor>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
// One password serves both accounts a sequence creates, so SwitchUser can sign in the second
// knowing only its email.
const QString password = QStringLiteral("rahasia-123456");
// Upper bound in milliseconds for each wait on the stream or on the lists. qWaitFor returns as
// soon as its condition holds, so only a failing run spends the whole 20 seconds.
constexpr int generous = 20000;
// The holders refuse to store these (a trigger of the test's database).
const QString refused = QStringLiteral("Ditolak");

// What a sequence does, step by step.
enum class Op {
    AddTx,          // the holder adds an expense
    EditTx,         // the holder changes a listed transaction's amount
    MoveTx,         // the holder moves a listed transaction to another date
    DeleteTx,       // the holder deletes a listed transaction
    FailedAddTx,    // an add that SQLite refuses
    FailedEditTx,   // an edit that SQLite refuses
    RemoteTx,       // another device creates a transaction (realtime event)
    RemoteTxEdit,   // another device changes one of ours
    RemoteTxDelete, // another device deletes one of ours
    WrittenBeside,  // rows written into the table beside the holders, then a load and its push
    Pull,           // records made while the realtime stream was closed, then a pull and the loads
    ManyRows,       // more rows than a look reads one by one, then a load
    AddBudget,
    EditBudget,
    DeleteBudget,
    RemoteBudget, // another device creates a budget
    AddGoal,
    EditGoal,
    DeleteGoal,
    RemoteGoalEdit, // another device changes one of our goals
    AddCategory,
    DeleteCategory,
    SwitchUser, // another account signs in while an add and a budget's add run
};
using Ops = QList<Op>;

// Builds the failure text from ids alone, for example "shown [3,1], stored [3,2,1]" when row 2 is
// missing from the list. If both sides print the same ids, the rows differ in some other field.
QString describe(const QList<qint64> &shown, const QList<qint64> &stored)
{
    const auto text = [](const QList<qint64> &ids) {
        QStringList parts;
        for (const qint64 id : ids)
            parts.append(QString::number(id));
        return parts.join(QLatin1Char(','));
    };
    return QStringLiteral("shown [%1], stored [%2]").arg(text(shown), text(stored));
}

template <typename T> QList<qint64> idsOf(const QList<T> &list)
{
    QList<qint64> ids;
    // A row without an id appears as -1, so the result keeps one entry per row and positions still
    // line up with the source list.
    for (const T &item : list)
        ids.append(item.id.value_or(-1));
    return ids;
}

// Order counts as well as content: the same rows in another order are unequal unless `same`
// accepts each pair by position. Two empty lists are equal.
template <typename T, typename Same> bool sameRows(const QList<T> &a, const QList<T> &b, Same same)
{
    // The sizes must match before the loop, which indexes `b` with positions taken from `a` and
    // would run past the end of a shorter `b`.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!same(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// Whether `shown` and the model over it are `stored`, row for row.
template <typename T, typename Same>
bool sameList(const QList<T> &shown, const QList<T> &modelRows, const QList<T> &stored, Same same)
{
    // Both the holder's list and the model's rows are held against the stored rows, so a model
    // that missed an insert, a move or a removal fails even when the holder's own list is right.
    return sameRows(shown, stored, same) && sameRows(modelRows, stored, same);
}
} // namespace

// QtTest carries the `ops` column as a QVariant, which needs the type declared to the meta-object
// system. The macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Ops)

class TestHolderFollowServer : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

    struct Account
    {
        QString email;
        QString id;
    };

    // One device with the holders of the signed-in user.
    struct Phone : SyncTestDevice
    {
        NotificationNotifier notifications;
        std::unique_ptr<UserSessionManager> sessions;
        // Tasks that SwitchUser starts without waiting for them. Their handles are kept here so
        // they outlive the step; adding a transaction returns a result of its own type, hence a
        // second vector for the plain tasks.
        std::vector<QCoro::Task<std::optional<OverspendingResult>>> runningAdds;
        std::vector<QCoro::Task<>> runningWrites;
        // Raised once per step before use, so the first step sees 1. It goes into amounts, names
        // and dates to keep the rows of different steps apart, and it goes on counting across a
        // change of user.
        int serial = 0;

        using SyncTestDevice::SyncTestDevice;
        // The session manager was given raw pointers to the base device's database, sync and
        // realtime services, so it must go before them. Resetting it in the destructor body also
        // ends it before the task vectors, which are declared after it and would otherwise be
        // destroyed first.
        ~Phone() { sessions.reset(); }
        TransactionNotifier *transactions() const { return sessions->transactions(); }
        BudgetNotifier *budgets() const { return sessions->budgets(); }
        GoalNotifier *goals() const { return sessions->goals(); }
        CategoryNotifier *categories() const { return sessions->categories(); }
    };

    // Creates a record as the superuser, which plays the part of another device; the owner is
    // whatever the body's `user` field says. An answer without an id gives an empty string, and
    // the callers verify that the result is not empty.
    QString serverRecord(const QString &collection, const QJsonObject &body)
    {
        int status = 0;
        const QJsonObject made = m_server.request("POST", QStringLiteral("/api/collections/%1/records").arg(collection),
                                                  body, m_server.superuserToken(), &status);
        return made.value(QStringLiteral("id")).toString();
    }
    // Sends just the fields to be changed, so the rest of the record stays as it was. The id must
    // be the backend's own, taken from a row's pbId, not the local table's id.
    void serverChange(const QString &collection, const QString &id, const QJsonObject &body)
    {
        m_server.request("PATCH", QStringLiteral("/api/collections/%1/records/%2").arg(collection, id), body,
                         m_server.superuserToken());
    }
    void serverDelete(const QString &collection, const QString &id)
    {
        m_server.request("DELETE", QStringLiteral("/api/collections/%1/records/%2").arg(collection, id), {},
                         m_server.superuserToken());
    }
    // The date is fixed and in UTC, while the holder's own adds use the current time, so a record
    // from here sorts and counts apart from them. The amount goes through double because JSON
    // numbers are doubles in Qt.
    QJsonObject remoteTransaction(const QString &user, qint64 amount)
    {
        return QJsonObject{{QStringLiteral("user"), user},
                           {QStringLiteral("amount"), double(amount)},
                           {QStringLiteral("is_expense"), true},
                           {QStringLiteral("category"), QStringLiteral("Transportasi")},
                           {QStringLiteral("date"), QStringLiteral("2025-02-03 10:00:00.000Z")},
                           {QStringLiteral("note"), QStringLiteral("dari perangkat lain")}};
    }

    // No user is set here, unlike in the rows written beside the holders, which must carry the
    // user id themselves because no holder handles them.
    static Transaction expense(qint64 amount, const QDateTime &date)
    {
        return Transaction{.amount = amount, .isExpense = true, .category = QStringLiteral("Makanan"), .date = date};
    }
    // The first stored row of a list; with `linked`, the first that has a backend record.
    template <typename T> static std::optional<T> pick(const QList<T> &list, bool linked)
    {
        for (const T &item : list) {
            // The check for pbId is compiled only for types that have such a member. For a type
            // without one, `linked` has no effect and the first row with a local id is taken.
            if constexpr (requires { item.pbId; }) {
                if (linked && !item.pbId)
                    continue;
            }
            if (item.id)
                return item;
        }
        // Reached for an empty list or when no row qualifies. The callers verify the result before
        // they dereference it.
        return std::nullopt;
    }

    // Remote steps call this first: a change made on the server before the subscription stands
    // would bring no realtime event. A failed QVERIFY returns from this helper alone; the test's
    // loop notices it through currentTestFailed().
    void waitForStream(Phone &p)
    {
        QVERIFY(QTest::qWaitFor([&] { return p.realtime->isSubscribed() && !p.realtime->isBusy(); }, generous));
    }

    // Carries out one step. The holder's own writes are waited for, but a remote step ends with
    // the server's answer, so its event may arrive during expectSettled() or a later step. Edits
    // and deletions need a fitting row in the list, so the order of a sequence matters.
    void run(Phone &p, Op op, const Account &second)
    {
        // A copy, because signing in during SwitchUser changes the device's user id while this
        // step is still running.
        const QString uid = p.userId;
        TransactionNotifier *t = p.transactions();
        const int n = ++p.serial;
        switch (op) {
        case Op::AddTx:
            TestSupport::wait(t->addTransaction(expense(1000 + n, QDateTime::currentDateTime())));
            break;
        case Op::EditTx:
        case Op::MoveTx: {
            std::optional<Transaction> row = pick(t->state().items, false);
            QVERIFY(row);
            if (op == Op::EditTx)
                row->amount += 7;
            else
                row->date = QDateTime(QDate(2024, 5, 1 + n % 27), QTime(9, 30));
            TestSupport::wait(t->updateTransaction(*row));
            break;
        }
        // The deletion goes by the local id, which pick() guarantees to be set.
        case Op::DeleteTx: {
            const std::optional<Transaction> row = pick(t->state().items, false);
            QVERIFY(row);
            TestSupport::wait(t->deleteTransaction(*row->id));
            break;
        }
        case Op::FailedAddTx: {
            // The amount and date are ordinary, so the category alone makes the trigger refuse the
            // row. The exception has to come out of the awaited task, and afterwards the list must
            // not show the row.
            Transaction tx = expense(5000 + n, QDateTime::currentDateTime());
            tx.category = refused;
            QVERIFY_THROWS_EXCEPTION(std::exception, TestSupport::wait(t->addTransaction(tx)));
            break;
        }
        case Op::FailedEditTx: {
            std::optional<Transaction> row = pick(t->state().items, false);
            QVERIFY(row);
            row->category = refused;
            // The changed date would give the row another place in the list, so a holder that kept
            // the refused edit would differ from the table in position as well as in category.
            // Only the local copy is changed here, not the holder's state.
            row->date = QDateTime(QDate(2023, 1, 1), QTime(8, 0));
            QVERIFY_THROWS_EXCEPTION(std::exception, TestSupport::wait(t->updateTransaction(*row)));
            break;
        }
        case Op::RemoteTx:
            waitForStream(p);
            QVERIFY(!serverRecord(QStringLiteral("transactions_sync"), remoteTransaction(uid, 20000 + n)).isEmpty());
            break;
        case Op::RemoteTxEdit: {
            waitForStream(p);
            // A linked row is needed, since the server knows the record by its pbId and not by the
            // local id.
            const std::optional<Transaction> row = pick(t->state().items, true);
            QVERIFY(row);
            serverChange(QStringLiteral("transactions_sync"), *row->pbId,
                         QJsonObject{{QStringLiteral("amount"), double(row->amount + 11)}});
            break;
        }
        case Op::RemoteTxDelete: {
            waitForStream(p);
            const std::optional<Transaction> row = pick(t->state().items, true);
            QVERIFY(row);
            serverDelete(QStringLiteral("transactions_sync"), *row->pbId);
            break;
        }
        case Op::WrittenBeside:
            // Two incomes go straight into the table with no pbId, and the holder learns of them
            // through the load that follows. As the second step of a sequence, n is 2, giving
            // amounts 320 and 321 on 10 and 11 January 2025.
            for (int i = 0; i < 2; ++i)
                p.insert(QStringLiteral("transactions"),
                         Transaction{.userId = uid,
                                     .amount = 300 + n * 10 + i,
                                     .isExpense = false,
                                     .category = QStringLiteral("Gaji"),
                                     .date = QDateTime(QDate(2025, 1, 10 + i), QTime(12, 0))}
                             .toSqliteMap());
            TestSupport::wait(t->loadTransactions());
            break;
        case Op::Pull: {
            waitForStream(p);
            // The stream is closed before the records are made, so that they reach the device by
            // the pull and not as events. As the third step, n is 3: the transaction's amount is
            // 40003 and the goal is named "Liburan 3".
            TestSupport::wait(p.realtime->unsubscribe());
            QVERIFY(!serverRecord(QStringLiteral("transactions_sync"), remoteTransaction(uid, 40000 + n)).isEmpty());
            QVERIFY(!serverRecord(QStringLiteral("goals"),
                                  QJsonObject{{QStringLiteral("user"), uid},
                                              {QStringLiteral("name"), QStringLiteral("Liburan %1").arg(n)},
                                              {QStringLiteral("target_amount"), 500000.0},
                                              {QStringLiteral("current_amount"), 0.0},
                                              {QStringLiteral("icon_name"), QStringLiteral("plane")}})
                         .isEmpty());
            TestSupport::wait(p.sync->pullTransactions(uid));
            TestSupport::wait(p.sync->pullGoals(uid));
            // The loads follow both pulls, so they read the table after the pulled records have
            // been handled.
            TestSupport::wait(t->loadTransactions());
            TestSupport::wait(p.goals()->loadGoals());
            // The stream is opened again for later steps, whose remote changes wait for a
            // subscription.
            TestSupport::wait(p.realtime->subscribe(uid));
            break;
        }
        case Op::ManyRows: {
            // Marked as synced and given made-up backend ids, the rows count as already sent,
            // unlike those of WrittenBeside. Ids such as "beside2x0" combine step and index, so
            // they never repeat within a sequence. The dates lie an hour apart: with n at 2, the
            // 520 rows run from 1 January 2022 00:00:02 to 22 January 15:00:02.
            auto fill = [uid, n](DbConnection &c) {
                for (int i = 0; i < 520; ++i)
                    c.insert(
                        QStringLiteral("transactions"),
                        Transaction{.userId = uid,
                                    .amount = 10 + i,
                                    .isExpense = true,
                                    .isSynced = true,
                                    .category = QStringLiteral("Makanan"),
                                    .date = QDateTime(QDate(2022, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 3600 + n),
                                    .pbId = QStringLiteral("beside%1x%2").arg(n).arg(i)}
                            .toSqliteMap());
            };
            // All the inserts share one database transaction, so they become visible together
            // instead of in 520 separate writes.
            TestSupport::wait(p.db->transaction(std::move(fill)));
            TestSupport::wait(t->loadTransactions());
            break;
        }
        case Op::AddBudget:
            // The step number is part of the category, so two budgets added in one sequence never
            // share a category.
            TestSupport::wait(p.budgets()->addBudget(QStringLiteral("Kategori %1").arg(n), 100000 + n,
                                                     QStringLiteral("monthly"), 0.8));
            break;
        case Op::EditBudget: {
            std::optional<Budget> b = pick(p.budgets()->state().items, false);
            QVERIFY(b);
            b->amount += 5;
            TestSupport::wait(p.budgets()->updateBudget(*b));
            break;
        }
        case Op::DeleteBudget: {
            const std::optional<Budget> b = pick(p.budgets()->state().items, false);
            QVERIFY(b);
            TestSupport::wait(p.budgets()->deleteBudget(*b->id));
            break;
        }
        case Op::RemoteBudget:
            waitForStream(p);
            QVERIFY(!serverRecord(QStringLiteral("budgets"),
                                  QJsonObject{{QStringLiteral("user"), uid},
                                              {QStringLiteral("category"), QStringLiteral("Jauh %1").arg(n)},
                                              {QStringLiteral("amount"), 250000.0},
                                              {QStringLiteral("period"), QStringLiteral("monthly")},
                                              {QStringLiteral("warning_threshold"), 0.9}})
                         .isEmpty());
            break;
        case Op::AddGoal:
            TestSupport::wait(p.goals()->addGoal(QStringLiteral("Target %1").arg(n), 900000 + n,
                                                 QDateTime(QDate(2027, 1, 1), QTime(0, 0)), QStringLiteral("target"),
                                                 0xFF4CAF50));
            break;
        case Op::EditGoal: {
            std::optional<Goal> g = pick(p.goals()->state().items, false);
            QVERIFY(g);
            g->targetAmount += 3;
            TestSupport::wait(p.goals()->updateGoal(*g));
            break;
        }
        case Op::DeleteGoal: {
            const std::optional<Goal> g = pick(p.goals()->state().items, false);
            QVERIFY(g);
            TestSupport::wait(p.goals()->deleteGoal(*g->id));
            break;
        }
        case Op::RemoteGoalEdit: {
            waitForStream(p);
            // Takes a goal that already has a backend record. The new amount is worked out from
            // the row as listed, so the server's value is sure to differ from the one shown.
            const std::optional<Goal> g = pick(p.goals()->state().items, true);
            QVERIFY(g);
            serverChange(QStringLiteral("goals"), *g->pbId,
                         QJsonObject{{QStringLiteral("current_amount"), double(g->currentAmount + 1000)}});
            break;
        }
        case Op::AddCategory:
            // The flag alternates with the step number, so two adds in a row give one category of
            // each kind: steps 11 and 12 add "Kopi 11" with false and "Kopi 12" with true.
            TestSupport::wait(p.categories()->addCategory(QStringLiteral("Kopi %1").arg(n), n % 2 == 0,
                                                          QStringLiteral("coffee"), QColor(0xFF795548)));
            break;
        case Op::DeleteCategory: {
            const std::optional<Category> c = pick(p.categories()->state().items, false);
            QVERIFY(c);
            TestSupport::wait(p.categories()->deleteCategory(*c->id));
            break;
        }
        case Op::SwitchUser:
            // The first account's writes are under way when the second signs in.
            p.runningAdds.push_back(t->addTransaction(expense(777, QDateTime::currentDateTime())));
            p.runningWrites.push_back(
                p.budgets()->addBudget(QStringLiteral("Sebelum ganti"), 1000, QStringLiteral("monthly"), 0.5));
            p.runningWrites.push_back(p.categories()->addCategory(QStringLiteral("Sebelum ganti"), true,
                                                                  QStringLiteral("coffee"), QColor(0xFF795548)));
            // QCoro tasks start running when they are called, so the three writes above have begun
            // by now and may still be suspended. They belong to the first account and must not
            // surface in the second's lists.
            p.signIn(second.email, password);
            p.notifications.setCurrentUser(p.userId);
            // From here on the holders serve the new user, and `t` may no longer be the current
            // holder. expectSettled() therefore asks the device for its holders afresh.
            p.sessions->setUser(p.userId);
            break;
        }
    }

    // Waits until every holder shows what its table holds for the signed-in user.
    void expectSettled(Phone &p)
    {
        const QString uid = p.userId;
        // The repositories read the same database without going through the holders, which gives
        // an independent view of what is stored.
        TransactionRepository transactions(*p.db);
        BudgetRepository budgets(*p.db);
        GoalRepository goals(*p.db);
        // Keeps the last difference found. If time runs out while a holder is still loading or
        // saving, the text may be from an earlier try or still be empty.
        QString mismatch;
        // Tried again and again until it holds. Each try reads the tables anew, because writes and
        // realtime events may change them between tries.
        const auto settled = [&] {
            TransactionNotifier *t = p.transactions();
            // The null check comes first because everything after it dereferences a holder. While
            // a save is running or a list is still loading, a difference means nothing yet, so
            // nothing is compared.
            if (!t || t->isSaving() || !t->state().isData() || !p.budgets()->state().isData() ||
                !p.goals()->state().isData() || !p.categories()->state().isData())
                return false;
            const QList<Transaction> storedTx = TestSupport::wait(transactions.getAllTransactions(uid));
            if (!sameList(t->state().items, t->model()->items(), storedTx, sameTransaction)) {
                mismatch = QStringLiteral("transactions: ") + describe(idsOf(t->state().items), idsOf(storedTx));
                return false;
            }
            const QList<Budget> storedBudgets = TestSupport::wait(budgets.getAllBudgets(uid));
            if (!sameList(p.budgets()->state().items, p.budgets()->model()->items(), storedBudgets, sameBudget)) {
                mismatch =
                    QStringLiteral("budgets: ") + describe(idsOf(p.budgets()->state().items), idsOf(storedBudgets));
                return false;
            }
            const QList<Goal> storedGoals = TestSupport::wait(goals.getAllGoals(uid));
            if (!sameList(p.goals()->state().items, p.goals()->model()->items(), storedGoals, sameGoal)) {
                mismatch = QStringLiteral("goals: ") + describe(idsOf(p.goals()->state().items), idsOf(storedGoals));
                return false;
            }
            // Categories are read with plain SQL. Rows flagged is_deleted remain in the table but
            // must not be listed, so the query leaves them out.
            QList<Category> storedCategories;
            for (const SqlRow &row : p.query(QStringLiteral("SELECT * FROM categories WHERE user_id = ? AND "
                                                            "is_deleted = 0"),
                                             {uid}))
                storedCategories.append(Category::fromSqliteMap(row));
            CategoryNotifier *c = p.categories();
            // The expense and income models are compared with the holder's own partial lists, not
            // with the table; the full list has just been matched to the stored rows in the same
            // condition.
            if (!sameList(c->state().items, c->model()->items(), storedCategories, sameCategory) ||
                !sameRows(c->expenseCategories(), c->expenseModel()->items(), sameCategory) ||
                !sameRows(c->incomeCategories(), c->incomeModel()->items(), sameCategory)) {
                mismatch = QStringLiteral("categories: ") + describe(idsOf(c->state().items), idsOf(storedCategories));
                return false;
            }
            // The derived figures follow the list.
            const TransactionFigures whole = TransactionFigures::compute(storedTx, QDateTime::currentDateTime());
            const TransactionFigures &shown = t->figures();
            if (shown.totalIncome != whole.totalIncome || shown.totalExpense != whole.totalExpense ||
                idsOf(shown.monthly) != idsOf(whole.monthly) ||
                idsOf(shown.last7DaysExpenses) != idsOf(whole.last7DaysExpenses)) {
                mismatch = QStringLiteral("figures");
                return false;
            }
            return true;
        };
        QVERIFY2(QTest::qWaitFor(settled, generous), qPrintable(mismatch));
    }

private Q_SLOTS:
    // One server process serves all the sequences. If it does not start, QtTest runs none of them.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        qRegisterMetaType<Ops>();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // Each row is a sequence for the test below. A step that changes or deletes needs a row made
    // by an earlier one, and the remote edits and deletions need one that already has a backend
    // record.
    void listsEqualTheTablesOnceChangesSettle_data()
    {
        QTest::addColumn<Ops>("ops");
        using O = Op;
        // Two own adds and one remote make three transactions, and the two deletions at the end
        // leave one, so the lists are still not empty when the sequence ends.
        QTest::newRow("own writes, then another device's") << Ops{
            O::AddTx, O::AddTx, O::EditTx, O::MoveTx, O::RemoteTx, O::RemoteTxEdit, O::DeleteTx, O::RemoteTxDelete};
        QTest::newRow("failed writes among others")
            << Ops{O::AddTx, O::FailedAddTx, O::RemoteTx, O::FailedEditTx, O::EditTx, O::AddBudget, O::EditBudget};
        QTest::newRow("rows written beside the holder, pushed")
            << Ops{O::AddTx, O::WrittenBeside, O::EditTx, O::WrittenBeside, O::MoveTx};
        QTest::newRow("a pull after the stream was closed")
            << Ops{O::AddTx, O::AddGoal, O::Pull, O::EditGoal, O::MoveTx};
        // The bulk rows come before a remote change and two own edits, so the ordinary paths are
        // also tried on a list of more than 500 rows.
        QTest::newRow("more rows than a look reads one by one")
            << Ops{O::AddTx, O::ManyRows, O::RemoteTx, O::EditTx, O::MoveTx};
        QTest::newRow("budgets, goals and categories")
            << Ops{O::AddBudget,   O::AddBudget,   O::EditBudget,     O::RemoteBudget,   O::DeleteBudget,
                   O::AddGoal,     O::AddGoal,     O::EditGoal,       O::RemoteGoalEdit, O::DeleteGoal,
                   O::AddCategory, O::AddCategory, O::DeleteCategory, O::AddTx};
        // After the switch the second account has no transactions of its own, so AddTx has to come
        // before EditTx. The step number goes on: that add is step 6, with amount 1006, and the
        // remote record after it is made for the second user with amount 20007.
        QTest::newRow("another account signs in during writes")
            << Ops{O::AddTx, O::AddBudget, O::AddCategory, O::RemoteTx, O::SwitchUser,
                   O::AddTx, O::RemoteTx,  O::EditTx,      O::AddGoal,  O::EditGoal};
    }
    // Drives one sequence on a fresh device and checks the lists after each step, not just at the
    // end, so a failure points to the step that caused it.
    void listsEqualTheTablesOnceChangesSettle()
    {
        QFETCH(Ops, ops);
        // Both accounts are new for each sequence, so records left on the shared server by an
        // earlier one belong to other users.
        const Account first{m_server.newUser(password), {}};
        const Account second{m_server.newUser(password), {}};
        Phone p(m_server.baseUrl());
        p.signIn(first.email, password);
        p.notifications.setCurrentUser(p.userId);
        // RAISE(ABORT) makes SQLite undo the statement and report an error, so the refusal comes
        // from the database itself and the holder meets it as a failed write.
        p.exec(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON transactions WHEN NEW.category = '%1' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(refused));
        // An update needs a trigger of its own. It looks at the new category, so a row stored
        // earlier under an ordinary category is refused once an edit gives it this one.
        p.exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON transactions WHEN NEW.category = '%1' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(refused));
        // Created after the triggers, so the holders' first writes already meet them. The services
        // are passed as raw pointers and stay owned by the device.
        p.sessions = std::make_unique<UserSessionManager>(UserDataServices{p.db.get(), p.sync.get(), p.realtime.get()},
                                                          std::make_unique<NoTaskServices>());
        p.sessions->setUser(p.userId);
        // The first lists must be loaded and equal to the tables before any step runs; otherwise a
        // fault in loading would be blamed on step 1.
        expectSettled(p);
        for (int step = 0; step < ops.size(); ++step) {
            run(p, ops.at(step), second);
            // QVERIFY leaves only the function it stands in, so a failure inside run() comes back
            // here like a normal return and has to be asked for.
            if (QTest::currentTestFailed())
                return;
            expectSettled(p);
            if (QTest::currentTestFailed()) {
                // The loop counts from 0, while the message counts steps from 1, as they are read
                // in the sequence.
                qWarning("after step %d of the sequence", step + 1);
                return;
            }
        }
        // Nothing of the first account reached the second's lists.
        for (const Transaction &t : p.transactions()->state().items)
            QCOMPARE(t.userId, std::optional<QString>(p.userId));
        // A category's user id is compared as a plain string, while a transaction's is optional
        // and is compared with a wrapped value.
        for (const Category &c : p.categories()->state().items)
            QCOMPARE(c.userId, p.userId);
        // Signs out while the device is still whole. The short wait then runs the event loop, so
        // work that signing out has queued can finish before `p` is destroyed.
        p.sessions->setUser(std::nullopt);
        QTest::qWait(50);
    }
};

// Runs under QCoreApplication, without a display. QColor and the list models need no GUI
// application.
QTEST_GUILESS_MAIN(TestHolderFollowServer)
#include "test_holder_follow_server.moc"
