// The edit page against the real server: editing a synchronised
// transaction updates its one record instead of making a second.
#include "sync_test_device.h"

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

namespace {
// Edits one synchronised transaction through the real edit page and compares the server's record
// before and after. The test builds its own session stack: a SyncTestDevice supplies database,
// sync and realtime, a UserSessionManager puts the holders on top, and App is given that manager
// so that the page can reach them. The transaction goes out through the holder, comes back with a
// server id, is handed to the page as a map and is saved by the page's controller.
const QString password = QStringLiteral("rahasia-123456");

// Fills the task services the session manager asks for, in a test that starts no task. The
// co_return after each throw makes the method a coroutine, so the exception travels in the
// returned task and surfaces when that is awaited, not at the call.
class NoTaskServices : public BackgroundTaskServices
{
public:
    QCoro::Task<Transaction> parseReceiptImage(QString) override
    {
        throw AppException(QStringLiteral("x"));
        co_return {};
    }
    QCoro::Task<Transaction> parseReceiptText(QString) override
    {
        throw AppException(QStringLiteral("x"));
        co_return {};
    }
    QCoro::Task<Transaction> parseTextToTransaction(QString) override
    {
        throw AppException(QStringLiteral("x"));
        co_return {};
    }
    QCoro::Task<ReceiptScanResult> scanReceipt(QString) override
    {
        throw AppException(QStringLiteral("x"));
        co_return {};
    }
    Transaction buildTransactionFromParse(const ReceiptParse &) override { return {}; }
};

// Searches depth first through the visual tree and compares names among the plain QObject children
// of each item. A controller is no visual item and so does not appear in childItems(). The
// starting item's own name is not compared; null gives null.
QObject *findObject(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    for (QObject *child : from->children())
        if (child->objectName() == name)
            return child;
    for (QQuickItem *child : from->childItems())
        if (QObject *found = findObject(child, name))
            return found;
    return nullptr;
}

// A macro and not a function, because QVERIFY returns from the function it stands in: a timeout
// after 20 seconds has to end the test itself.
#define WAIT_UNTIL(pred) QVERIFY(QTest::qWaitFor([&] { return bool(pred); }, 20000))
} // namespace

class TestEditTransactionServer : public QObject
{
    Q_OBJECT
    PbTestServer m_server;

    // Reads as superuser, so the records of other users are included as well. One page of at most
    // 500 is fetched, which is ample for the single record expected here.
    QList<QJsonObject> records(const QString &collection)
    {
        QList<QJsonObject> all;
        const QJsonObject answer =
            m_server.request("GET", QStringLiteral("/api/collections/%1/records?perPage=500").arg(collection), {},
                             m_server.superuserToken());
        for (const QJsonValue &v : answer.value(QStringLiteral("items")).toArray())
            all.append(v.toObject());
        return all;
    }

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
        SyncTestDevice d(m_server.baseUrl());
        d.signIn(email, password);
        App app(nullptr);
        // Takes bare pointers to the device's parts, so d has to outlive it. Being declared later,
        // sessions is destroyed first.
        UserSessionManager sessions(UserDataServices{d.db.get(), d.sync.get(), d.realtime.get()},
                                    std::make_unique<NoTaskServices>());
        sessions.setUser(d.userId);
        app.setUserSessions(&sessions);
        TransactionNotifier *holder = sessions.transactions();
        WAIT_UNTIL(holder->state().isData());
        TestSupport::wait(
            holder->addTransaction(Transaction{.amount = 50000,
                                               .isExpense = true,
                                               .category = QStringLiteral("Makanan"),
                                               .date = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::LocalTime)}));
        // Both conditions are needed: pbId is dereferenced right after, and the edit has to start
        // from a row that is already synced.
        WAIT_UNTIL(!holder->state().items.isEmpty() && holder->state().items[0].pbId &&
                   holder->state().items[0].isSynced);
        const QString pbId = *holder->state().items[0].pbId;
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
        QmlScene::wait(400);
        auto *ctl = qobject_cast<EditTransactionController *>(
            findObject(s.window()->contentItem(), QStringLiteral("editTransactionController")));
        QVERIFY(ctl);
        // Appends a digit to the amount shown: 50000 becomes 500000.
        ctl->tapKey(QStringLiteral("0"));
        ctl->pickCategory(QStringLiteral("Transportasi"));
        ctl->setNote(QStringLiteral("ojek"));
        TestSupport::wait(ctl->runSave());
        QTRY_COMPARE(s.root()->property("depth").toInt(), 0);

        const QList<QJsonObject> onServer = records(QStringLiteral("transactions_sync"));
        QCOMPARE(onServer.size(), 1);
        // The count alone would also be 1 after a delete and a new record; the unchanged id shows
        // an update.
        QCOMPARE(onServer[0].value(QStringLiteral("id")).toString(), pbId);
        QCOMPARE(onServer[0].value(QStringLiteral("amount")).toDouble(), 500000.0);
        QCOMPARE(onServer[0].value(QStringLiteral("category")).toString(), QStringLiteral("Transportasi"));
        QCOMPARE(onServer[0].value(QStringLiteral("note")).toString(), QStringLiteral("ojek"));
        QVERIFY(holder->state().items[0].isSynced);
        QCOMPARE(holder->state().items[0].pbId, std::optional<QString>(pbId));
        // sessions is declared after app and so destroyed before it; app has to let go of the
        // pointer first.
        app.setUserSessions(nullptr);
    }
};

QTEST_MAIN(TestEditTransactionServer)
#include "test_edit_transaction_server.moc"
