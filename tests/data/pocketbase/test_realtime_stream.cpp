/*
 * Drives the realtime client through a fake network manager, so each test decides what the stream
 * delivers and when. One test feeds a connect message and one event in several wire forms, then
 * checks both the handler's event and the subscription request. Another keeps the stream open but
 * silent, so that subscribing has to fail by timeout. The last checks topic text alone and needs
 * no client. In the stream tests, subscribing cannot finish before the connect message has
 * supplied the client id.
 */
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/realtime_service.h"

#include "coro_wait.h"
#include "mock_network_access_manager.h"
#include "test_main_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Stream parsing and subscription posts on a fake network: the server's own
// compact form is covered against the real server; here the other forms the
// event-stream format allows.
class TestRealtimeStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void parsesEventStreamForms_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        const QByteArray connect = "id:cid1\nevent:PB_CONNECT\ndata:{\"clientId\":\"cid1\"}\n\n";
        const QByteArray ev = "event:goals/*\ndata:{\"action\":\"create\",\"record\":{\"id\":\"r1\"}}\n\n";
        QTest::addRow("compact") << QList<QByteArray>{connect, ev};
        QTest::addRow("split inside lines")
            << QList<QByteArray>{connect.left(7), connect.mid(7), ev.left(13), ev.mid(13, 9), ev.mid(22)};
        // One optional space after the colon is not part of the value, a line starting with a
        // colon is ignored, and two data lines of one event are joined by a newline. That newline
        // falls between two JSON members, where it is plain whitespace.
        QTest::addRow("crlf and spaces") << QList<QByteArray>{
            "id: cid1\r\nevent: PB_CONNECT\r\ndata: {\"clientId\":\"cid1\"}\r\n\r\n",
            ": comment\r\nevent: goals/*\r\ndata: {\"action\":\"create\",\r\ndata: "
            "\"record\":{\"id\":\"r1\"}}\r\n\r\n"};
    }
    void parsesEventStreamForms()
    {
        QFETCH(QList<QByteArray>, chunks);
        MockNetworkAccessManager nam;
        AuthStore store;
        PbClient client(QUrl(QStringLiteral("http://127.0.0.1:8090")), &store, &nam);
        // Filled by the responder once the client opens its GET; the QPointer turns null if the
        // reply is destroyed.
        QPointer<MockReply> stream;
        nam.setResponder([&stream](const MockNetworkAccessManager::Recorded &rec, MockReply *reply) {
            if (rec.verb == "GET") {
                stream = reply;
                reply->startStream();
            } else {
                reply->respond(204, {});
            }
        });
        QList<RealtimeEvent> events;
        // Started but not waited for yet: the task can only end after the connect message, which
        // is pushed below, so waiting here would block.
        auto task = client.realtime()->subscribe(QStringLiteral("goals/*"),
                                                 [&events](const RealtimeEvent &e) { events.append(e); });
        QTRY_VERIFY(stream);
        for (const QByteArray &c : chunks)
            stream->pushData(c);
        TestSupport::wait(std::move(task));
        QCOMPARE(client.realtime()->clientId(), QStringLiteral("cid1"));
        // The event was pushed before the subscribe was waited for, so it is polled for instead of
        // being expected at once.
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events[0].action, QStringLiteral("create"));
        QCOMPARE(events[0].record.value(QStringLiteral("id")).toString(), QStringLiteral("r1"));
        // Request 0 is the GET that opened the stream; request 1 carries the client id learned
        // from it.
        const auto &post = nam.requests().at(1);
        QCOMPARE(post.verb, QByteArray("POST"));
        const QJsonObject body = QJsonDocument::fromJson(post.body).object();
        QCOMPARE(body.value(QStringLiteral("clientId")).toString(), QStringLiteral("cid1"));
        QCOMPARE(body.value(QStringLiteral("subscriptions")).toArray(), QJsonArray{QStringLiteral("goals/*")});
    }

    void connectTimeoutFailsSubscribe()
    {
        MockNetworkAccessManager nam;
        AuthStore store;
        PbClient client(QUrl(QStringLiteral("http://127.0.0.1:8090")), &store, &nam);
        MockNetworkAccessManager::Answer a;
        a.stream = true; // open, but never sends PB_CONNECT
        nam.enqueue(a);
        client.realtime()->setConnectTimeout(std::chrono::milliseconds(100));
        // Just one answer is queued, so a second connection attempt would have no prepared stream.
        client.realtime()->setAutoReconnect(false);
        try {
            TestSupport::wait(client.realtime()->subscribe(QStringLiteral("goals/*"), {}));
            QFAIL("subscribed without PB_CONNECT");
        } catch (const ClientResponseError &e) {
            // Status 0 stands for a failure without an HTTP status, as opposed to an error
            // answered by the server.
            QCOMPARE(e.status(), 0);
            QVERIFY(e.message().contains(QStringLiteral("timeout")));
        }
        QVERIFY(client.realtime()->topics().isEmpty()); // the failed listener is gone
    }

    void topicOptionsAreEncoded()
    {
        const QString t = RealtimeService::topicWithOptions(
            QStringLiteral("goals/*"),
            QJsonObject{{QStringLiteral("query"), QJsonObject{{QStringLiteral("filter"), QStringLiteral("a+b&c")}}}});
        QVERIFY(t.startsWith(QStringLiteral("goals/*?options=")));
        QVERIFY(!t.mid(16).contains(u'&') && !t.mid(16).contains(u'+'));
    }
};

QTEST_GUILESS_MAIN(TestRealtimeStream)
#include "test_realtime_stream.moc"
