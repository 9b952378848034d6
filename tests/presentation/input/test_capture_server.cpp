// The capture screens against the real server: an edited transaction keeps
// its one record, and a confirmed proposal is stored there exactly once.
#include "screen_fixture.h"
#include "signed_in_device.h"

#include "presentation/input/widgets/transaction_confirmation_sheet.h"

#include "presentation/input/edit_transaction_page.h"
#include "presentation/app/app.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/app/user_session.h"
#include "qml_test_support.h"
#include "test_main_support.h"

#include <QJsonArray>
#include <QQuickItem>

using QmlTestSupport::QmlScene;
using ScreenFixture::findObject;

namespace {
// Runs the capture controllers against one PbTestServer that serves the whole class, and checks
// the outcome twice: in the records read back from the server and in the signed-in device's own
// rows. Each test creates an account, signs a device in and waits for the transaction holder's
// first data before it adds, edits or confirms something. A save passes from the controller to the
// holder, into the local table and then by synchronisation to the server, so the server checks
// follow waits on the synced state.
const QString password = QStringLiteral("rahasia-123456");
} // namespace

// QtTest runs the slots in the order they are declared, and the server keeps its records from one
// to the next. The edit test expects a collection of size 1, so it has to stay ahead of the
// proposal test, which filters by user instead.
class TestCaptureServer : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

    QList<QJsonObject> records(const QString &collection) { return serverRecords(m_server, collection); }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QmlTestSupport::registerFonts();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    }

    void editingASyncedTransactionKeepsOneRecord()
    {
        const QString email = QStringLiteral("editor@example.com");
        QVERIFY(!m_server.createUser(email, password, QStringLiteral("Pengguna")).isEmpty());
        SignedInDevice d(m_server, email, password);
        TransactionNotifier *holder = d.sessions.transactions();
        // The checks below index the holder's list, so the first load has to be in before the
        // transaction is added.
        WAIT_FOR_SERVER(holder->state().isData());
        TestSupport::wait(
            holder->addTransaction(Transaction{.amount = 50000,
                                               .isExpense = true,
                                               .category = QStringLiteral("Makanan"),
                                               .date = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::LocalTime)}));
        // The synced flag alone is not enough: the next statement dereferences the optional pbId,
        // so the wait also requires the id to be there.
        WAIT_FOR_SERVER(!holder->state().items.isEmpty() && holder->state().items[0].pbId &&
                        holder->state().items[0].isSynced);
        const QString pbId = *holder->state().items[0].pbId;
        // The starting count: one record exists before the edit, so a second one found later can
        // only come from the edit.
        QCOMPARE(records(QStringLiteral("transactions_sync")).size(), 1);

        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    function openEdit(map) { Navigator.push(Qt.resolvedUrl("qrc:/Fenvaro/presentation/input/EditTransactionPage.qml"), { "transaction": map }) }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QMetaObject::invokeMethod(s.root(), "openEdit", Q_ARG(QVariant, holder->model()->get(0)));
        // Gives the push time to build the page; the controller looked up next exists only as part
        // of it.
        QmlScene::wait(400);
        auto *ctl = qobject_cast<EditTransactionController *>(
            findObject(s.window()->contentItem(), QStringLiteral("editTransactionController")));
        QVERIFY(ctl);
        // The key is appended to the amount the page opened with: 50000 followed by 0 gives
        // 500000, the value expected on the server.
        ctl->tapKey(QStringLiteral("0"));
        ctl->pickCategory(QStringLiteral("Transportasi"));
        ctl->setNote(QStringLiteral("ojek"));
        TestSupport::wait(ctl->runSave());
        // Depth 0 means the edit page has left the navigator. It is polled because closing may go
        // on after runSave has finished.
        QTRY_COMPARE(s.root()->property("depth").toInt(), 0);

        const QList<QJsonObject> onServer = records(QStringLiteral("transactions_sync"));
        QCOMPARE(onServer.size(), 1);
        // An equal id shows that the record was updated in place; a delete followed by a new
        // record would also leave a count of 1.
        QCOMPARE(onServer[0].value(QStringLiteral("id")).toString(), pbId);
        QCOMPARE(onServer[0].value(QStringLiteral("amount")).toDouble(), 500000.0);
        QCOMPARE(onServer[0].value(QStringLiteral("category")).toString(), QStringLiteral("Transportasi"));
        QCOMPARE(onServer[0].value(QStringLiteral("note")).toString(), QStringLiteral("ojek"));
        QVERIFY(holder->state().items[0].isSynced);
        QCOMPARE(holder->state().items[0].pbId, std::optional<QString>(pbId));
    }

    // "Simpan" on a proposal stores one row, and the server gets one record
    // of it, also when the holder's step after the store failed: the sheet
    // still closes as saved, and neither the failure nor a second tap on the
    // closing sheet stores it again.
    void confirmedProposalReachesTheServerOnce_data()
    {
        // An empty trigger stands for the undisturbed case. The other row's WHEN clause leaves out
        // the category 'x' that the trigger itself writes, so one stored proposal brings exactly
        // one unreadable row.
        QTest::addColumn<QString>("trigger");
        QTest::addRow("clean save") << QString();
        // A row that cannot be read appears with the proposal's insert, so
        // the list reload after the store fails.
        QTest::addRow("reload after the store fails")
            << QStringLiteral("CREATE TRIGGER unreadable AFTER INSERT ON transactions WHEN NEW.category <> 'x' BEGIN "
                              "INSERT INTO transactions (user_id, amount, is_expense, category, date, is_synced, "
                              "is_deleted) VALUES (NEW.user_id, 1, 1, 'x', 'bukan tanggal', 1, 0); END");
    }
    void confirmedProposalReachesTheServerOnce()
    {
        QFETCH(QString, trigger);
        // The server outlives the data rows, so each needs an address of its own: "clean save"
        // begins with c and gets 1, the other row gets 2.
        const QString email = QStringLiteral("proposal-%1@example.com").arg(QTest::currentDataTag()[0] == 'c' ? 1 : 2);
        QVERIFY(!m_server.createUser(email, password, QStringLiteral("Pengguna")).isEmpty());
        SignedInDevice d(m_server, email, password);
        TransactionNotifier *holder = d.sessions.transactions();
        WAIT_FOR_SERVER(holder->state().isData() && !holder->isSaving());
        // Installed after the first load has settled, so that the failure falls on the reload that
        // follows the proposal's insert.
        if (!trigger.isEmpty())
            d.device.exec(trigger);

        // The controller runs without its sheet; the saved signal stands for the sheet closing
        // with success.
        TransactionConfirmationController sheet;
        QSignalSpy saved(&sheet, &TransactionConfirmationController::saved);
        sheet.setTransaction(QVariantMap{{QStringLiteral("amountText"), QStringLiteral("75000")},
                                         {QStringLiteral("isExpense"), true},
                                         {QStringLiteral("category"), QStringLiteral("Makanan")},
                                         {QStringLiteral("date"), QDateTime(QDate(2025, 3, 5), QTime(12, 30))},
                                         {QStringLiteral("note"), QStringLiteral("nasi goreng")}});
        // A QCoro task starts running when it is called, so the first save is already under way
        // when the second call is made. Both tasks are kept and awaited afterwards.
        QCoro::Task<> first = sheet.runSave();
        QCoro::Task<> second = sheet.runSave(); // a second tap while it saves
        TestSupport::wait(std::move(first));
        TestSupport::wait(std::move(second));
        QCOMPARE(saved.size(), 1);
        QVERIFY(sheet.isSaving()); // stored: nothing more is saved from this sheet
        QCOMPARE(d.device.count(QStringLiteral("transactions"), QStringLiteral("amount = 75000")), 1);
        if (!trigger.isEmpty()) {
            // The unreadable row also stops the push; once it is gone the
            // next round carries the stored proposal.
            d.device.exec(QStringLiteral("DROP TRIGGER unreadable"));
            // With the trigger already dropped, no later insert can bring the 'x' row back after
            // this delete.
            d.device.exec(QStringLiteral("DELETE FROM transactions WHERE category = 'x'"));
            TestSupport::wait(d.device.sync->syncPendingTransactions(d.device.userId));
        }

        // Narrows the collection to this device's user, because records of the earlier accounts
        // are still on the server.
        const auto ours = [this, &d] {
            QList<QJsonObject> found;
            for (const QJsonObject &r : records(QStringLiteral("transactions_sync")))
                if (r.value(QStringLiteral("user")).toString() == d.device.userId)
                    found.append(r);
            return found;
        };
        // The record can reach the server before the local row is marked as synced. Waiting for
        // both keeps the extra round below from starting with a row that is still pending.
        WAIT_FOR_SERVER(ours().size() == 1 && d.device.count(QStringLiteral("transactions"),
                                                             QStringLiteral("amount = 75000 AND is_synced = 1")) == 1);
        // Another full round changes nothing on the server.
        TestSupport::wait(d.device.sync->syncPendingTransactions(d.device.userId));
        // The pull could add the server's record as a second local row if it were not matched to
        // the stored one; the last count of 75000 rows would then be 2.
        TestSupport::wait(d.device.sync->pullTransactions(d.device.userId));
        const QList<QJsonObject> onServer = ours();
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer[0].value(QStringLiteral("category")).toString(), QStringLiteral("Makanan"));
        QCOMPARE(onServer[0].value(QStringLiteral("note")).toString(), QStringLiteral("nasi goreng"));
        QCOMPARE(d.device.count(QStringLiteral("transactions"), QStringLiteral("amount = 75000")), 1);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc code has to be included here for the
// slots to be found.
QTEST_MAIN(TestCaptureServer)
#include "test_capture_server.moc"
