// The chat against the real server: a transaction the assistant records
// reaches the backend once.
#include "sync_test_device.h"

#include "ai_test_fixture.h"
#include "data/services/ai/ai_keys.h"
#include "data/services/ai/gemini_service_provider.h"
#include "no_task_services.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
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
#define WAIT_UNTIL(pred) QVERIFY(QTest::qWaitFor([&] { return bool(pred); }, 20000))
} // namespace

class TestChatServer : public QObject, public AiTestFixture
{
    Q_OBJECT
    PbTestServer m_server;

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
    void init() { startServers(); }
    void cleanup() { stopServers(); }

    void chatTransactionReachesTheServerOnce()
    {
        const QString email = QStringLiteral("chat@example.com");
        QVERIFY(!m_server.createUser(email, password, QStringLiteral("Pengguna")).isEmpty());
        SyncTestDevice d(m_server.baseUrl());
        d.signIn(email, password);
        App app(nullptr);
        UserSessionManager sessions(UserDataServices{d.db.get(), d.sync.get(), d.realtime.get()},
                                    std::make_unique<NoTaskServices>());
        sessions.setUser(d.userId);
        app.setUserSessions(&sessions);
        AiKeys keys;
        keys.setMimoApiKey(kMimoKey);
        GeminiServiceProvider ai(&keys, &m_nam, serverOptions(QStringLiteral("/v1")));
        app.setAiServiceProvider(&ai);
        TransactionNotifier *holder = sessions.transactions();
        WAIT_UNTIL(holder->state().isData());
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
        WAIT_UNTIL(!holder->state().items.isEmpty() && holder->state().items[0].isSynced);
        QmlScene::wait(500);
        const QList<QJsonObject> onServer = records(QStringLiteral("transactions_sync"));
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer[0].value(QStringLiteral("amount")).toDouble(), 35000.0);
        QCOMPARE(onServer[0].value(QStringLiteral("category")).toString(), QStringLiteral("Makanan"));
        QCOMPARE(onServer[0].value(QStringLiteral("note")).toString(), QStringLiteral("makan siang"));
        QCOMPARE(sessions.chatHistory()->messages().size(), 2);
        app.setAiServiceProvider(nullptr);
        app.setUserSessions(nullptr);
    }
};

QTEST_MAIN(TestChatServer)
#include "test_chat_server.moc"
