// The chat against the real server: a transaction the assistant records
// reaches the backend once.
#include "signed_in_device.h"

#include "ai_test_fixture.h"
#include "data/services/ai/ai_keys.h"
#include "data/services/ai/gemini_service_provider.h"
#include "presentation/chat/chat_page.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "qml_test_support.h"
#include "test_main_support.h"

#include <QJsonArray>
#include <QQuickItem>

using QmlTestSupport::QmlScene;

namespace {
const QString password = QStringLiteral("rahasia-123456");
} // namespace

// One backend server runs for the whole class, while the fixture's AI servers start before each
// test and stop after it, so queued answers do not carry over.
class TestChatServer : public QObject, public AiTestFixture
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
    void init() { startServers(); }
    void cleanup() { stopServers(); }

    void chatTransactionReachesTheServerOnce()
    {
        const QString email = QStringLiteral("chat@example.com");
        QVERIFY(!m_server.createUser(email, password, QStringLiteral("Pengguna")).isEmpty());
        SignedInDevice d(m_server, email, password);
        AiKeys keys;
        keys.setMimoApiKey(kMimoKey);
        // The provider is given the address of keys, so keys is declared first and outlives it.
        GeminiServiceProvider ai(&keys, &m_nam, serverOptions(QStringLiteral("/v1")));
        d.app.setAiServiceProvider(&ai);
        TransactionNotifier *holder = d.sessions.transactions();
        WAIT_FOR_SERVER(holder->state().isData());
        // The answer is queued before the message is sent. The amount 35000 checked below comes
        // from this JSON, not from the test reading "35rb" itself.
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(
            R"({"type":"transaction","amount":35000,"isExpense":true,"category":"Makanan","note":"makan siang"})")));

        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator { ChatPage { objectName: "chatPage"; anchors.fill: parent } }
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        auto *ctl = qobject_cast<ChatPageController *>(
            QmlTestSupport::findItem(s.window()->contentItem(), QStringLiteral("chatPage"))
                ->property("controller")
                .value<QObject *>());
        QVERIFY(ctl);
        TestSupport::wait(ctl->runSend(QStringLiteral("makan siang 35rb")));
        // The emptiness check comes first because items[0] may be read only once the list holds a
        // transaction.
        WAIT_FOR_SERVER(!holder->state().items.isEmpty() && holder->state().items[0].isSynced);
        // The first upload is already confirmed here. The extra half second gives a repeated
        // upload time to arrive, since without it the count of 1 could pass before a duplicate
        // showed up.
        QmlScene::wait(500);
        const QList<QJsonObject> onServer = records(QStringLiteral("transactions_sync"));
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer[0].value(QStringLiteral("amount")).toDouble(), 35000.0);
        QCOMPARE(onServer[0].value(QStringLiteral("category")).toString(), QStringLiteral("Makanan"));
        QCOMPARE(onServer[0].value(QStringLiteral("note")).toString(), QStringLiteral("makan siang"));
        QCOMPARE(d.sessions.chatHistory()->messages().size(), 2);
        // ai is declared after d and so is destroyed before it; clearing the pointer keeps d.app
        // from holding a dead provider during its own teardown.
        d.app.setAiServiceProvider(nullptr);
    }
};

QTEST_MAIN(TestChatServer)
#include "test_chat_server.moc"
