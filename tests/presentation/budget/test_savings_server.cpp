// A saving through the goals page against the real server: the raised goal
// and its "Investasi" expense both reach the backend; a refused saving
// changes neither.
#include "signed_in_device.h"

#include "presentation/providers/goal_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/savings_goals/savings_goals_page.h"
#include "presentation/widgets/toast_controller.h"
#include <QQuickItem>
#include "test_main_support.h"

#include <QJsonArray>

namespace {
// Used twice with the same value: to create the account on the server and to sign the device in.
const QString password = QStringLiteral("rahasia-123456");
} // namespace

// One server serves the class. The test signs a device in, acts through the page's controller and
// the device's holders, then compares what the holders show with the records the server has.
class TestSavingsServer : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

    // Reads the server's side, not the device's state, so a change that was made locally but not
    // yet sent does not show here.
    QList<QJsonObject> records(const QString &collection) { return serverRecords(m_server, collection); }
    // Filters by category, so the salary and the food expense that the test also sends are not
    // counted as savings.
    QList<QJsonObject> savingsExpenses()
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : records(QStringLiteral("transactions_sync")))
            if (r.value(QStringLiteral("category")).toString() == GoalNotifier::savingsCategory)
                out.append(r);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // A failed check in initTestCase makes Qt Test skip the test functions, so none runs
        // against a server that did not start.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    // First a saving that must reach both collections, then one that is refused because the
    // transaction holder is busy; the second part compares against the figures the first one left.
    void savingReachesTheServerAndARefusalDoesNot()
    {
        const QString email = QStringLiteral("penabung@example.com");
        QVERIFY(!m_server.createUser(email, password, QStringLiteral("Penabung")).isEmpty());
        SignedInDevice d(m_server, email, password);
        TransactionNotifier *transactions = d.sessions.transactions();
        GoalNotifier *goals = d.sessions.goals();
        WAIT_FOR_SERVER(transactions->state().isData() && goals->state().isData());
        // An income of 1,000,000 comes first, so that there is cash for the 300,000 to be saved.
        TestSupport::wait(transactions->addTransaction(Transaction{.amount = 1000000,
                                                                   .isExpense = false,
                                                                   .category = QStringLiteral("Gaji"),
                                                                   .date = QDateTime::currentDateTime()}));
        TestSupport::wait(goals->addGoal(QStringLiteral("Laptop"), 5000000, QDateTime::currentDateTime().addDays(30),
                                         QStringLiteral("laptop"), 0xFF3B82F6));
        // The goal must have its server id and be marked synced before it is raised, so the later
        // check sees an update of a record the server already has.
        WAIT_FOR_SERVER(!goals->state().items.isEmpty() && goals->state().items[0].pbId &&
                        goals->state().items[0].isSynced);
        const qint64 id = *goals->state().items[0].id;

        SavingsGoalsPageController page;
        TestSupport::wait(page.runAllocate(id, 300000));
        QCOMPARE(ToastController::instance()->message(),
                 QStringLiteral("Berhasil menabung Rp 300.000 untuk Laptop! \U0001F389"));
        // Goal and expense are separate records and may arrive in either order, so both are
        // awaited together. While no goal has arrived, value(0) gives an empty object, which reads
        // as 0.
        WAIT_FOR_SERVER(records(QStringLiteral("goals")).value(0).value(QStringLiteral("current_amount")).toDouble() ==
                            300000.0 &&
                        savingsExpenses().size() == 1);
        QCOMPARE(savingsExpenses()[0].value(QStringLiteral("amount")).toDouble(), 300000.0);
        QCOMPARE(savingsExpenses()[0].value(QStringLiteral("note")).toString(),
                 QStringLiteral("Menabung target: Laptop"));

        // Refused while the transaction holder saves: nothing changes, here or there.
        QCoro::Task<std::optional<OverspendingResult>> other =
            transactions->addTransaction(Transaction{.amount = 1000,
                                                     .isExpense = true,
                                                     .category = QStringLiteral("Makanan"),
                                                     .date = QDateTime::currentDateTime()});
        // The task above was started but not awaited, so its save still holds the lock when this
        // saving asks for it.
        TestSupport::wait(page.runAllocate(id, 100000));
        QCOMPARE(ToastController::instance()->message(),
                 QStringLiteral("Gagal menabung: ") + TransactionNotifier::lockMessage);
        // Lets the food expense finish before the figures are compared; a task can be moved but
        // not copied.
        TestSupport::wait(std::move(other));
        // A change that must not happen cannot be waited for, so a wrong update gets half a second
        // to reach the server.
        QTest::qWait(500);
        // Still 300,000: a saving that had slipped through would show 400,000.
        QCOMPARE(goals->state().items[0].currentAmount, qint64(300000));
        QCOMPARE(records(QStringLiteral("goals")).value(0).value(QStringLiteral("current_amount")).toDouble(),
                 300000.0);
        QCOMPARE(savingsExpenses().size(), 1);
    }
};

QTEST_MAIN(TestSavingsServer)
#include "test_savings_server.moc"
