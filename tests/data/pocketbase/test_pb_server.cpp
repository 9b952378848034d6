// Backend client and accounts against the real server of server/.
#include "fake_google_provider.h"
#include "core/clock.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_auth_service.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pb_data_service.h"
#include "data/services/pocketbase/pb_filter.h"
#include "data/services/pocketbase/realtime_service.h"
#include "data/services/pocketbase/secure_store.h"

#include "coro_wait.h"
#include "fake_http_server.h"
#include "pb_test_server.h"
#include "test_main_support.h"

#include <QJsonArray>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
const QString kPassword = QStringLiteral("rahasia-123");

// Forwards loopback connections to the server, so a test can cut every open
// connection (as the server does at its idle or maximum time-out).
class CuttingProxy : public QObject
{
public:
    // Pairs each accepted socket with an outgoing one to the target and copies bytes both ways.
    // All of it runs on signals, so the proxy works only while the test's event loop is spinning.
    explicit CuttingProxy(quint16 target) : m_target(target)
    {
        // No port is given, so the system picks a free one; baseUrl() reports it.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *in = m_server.nextPendingConnection()) {
                // The outgoing socket is a child of the incoming one, so deleting "in" also
                // removes "out" and its connections.
                auto *out = new QTcpSocket(in);
                out->connectToHost(QHostAddress::LocalHost, m_target);
                connect(in, &QTcpSocket::readyRead, out, [in, out] { out->write(in->readAll()); });
                // Passes on request bytes that are already waiting on "in" when the outgoing
                // connection comes up, since no further readyRead need follow for them.
                connect(out, &QTcpSocket::connected, out, [in, out] { out->write(in->readAll()); });
                connect(out, &QTcpSocket::readyRead, in, [in, out] { in->write(out->readAll()); });
                // A close by the server is passed on to the client. disconnectFromHost still sends
                // buffered bytes first, so the tail of an answer is not lost.
                connect(out, &QTcpSocket::disconnected, in, [in] { in->disconnectFromHost(); });
                connect(in, &QTcpSocket::disconnected, in, [in] { in->deleteLater(); });
                m_open.append(in);
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Aborts rather than closes, so the client sees the connection drop at once. The disconnected
    // handlers only schedule deletion and leave the list alone, which keeps the loop valid.
    void cutAll()
    {
        for (const auto &s : std::as_const(m_open))
            if (s)
                s->abort();
        m_open.clear();
    }

private:
    QTcpServer m_server;
    quint16 m_target;
    // Sockets delete themselves after disconnecting, so the list holds QPointers that turn null,
    // and cutAll() skips those.
    QList<QPointer<QTcpSocket>> m_open;
};

int countOf(const QByteArray &haystack, const QByteArray &needle)
{
    int n = 0;
    // The search resumes one byte after each hit, so overlapping matches count too: "aa" occurs
    // twice in "aaa", at 0 and 1.
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1))
        ++n;
    return n;
}
} // namespace

class TestPbServer : public QObject
{
    Q_OBJECT
    std::unique_ptr<PbTestServer> m_server;
    std::unique_ptr<FakeHttpServer> m_google;
    QNetworkAccessManager m_nam;
    // Plays the user's browser. It is a separate manager from the one the clients use, so cookies
    // and connections are not shared between the two sides.
    QNetworkAccessManager m_browser;

    // Builds a client and waits until its saved login has been read. The default store is created
    // anew on each call, so a plain core() starts signed out; passing the same store to two calls
    // imitates a program restart. A non-empty base sends the traffic through a proxy, relay or
    // fake server instead of the real one.
    std::unique_ptr<PbCore> core(std::shared_ptr<SecureStore> store = std::make_shared<MemorySecureStore>(),
                                 const QString &base = QString())
    {
        return TestSupport::wait(
            PbCore::createPersistent(QUrl(base.isEmpty() ? m_server->baseUrl() : base), store, &m_nam));
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // The fake provider has to run first, because the server's sign-in settings are made from
        // it, and those settings are in place before the server starts.
        m_google = TestSupport::startFakeGoogle(QStringLiteral("g-1"), QStringLiteral("google.user@example.com"),
                                                QStringLiteral("Google User"));
        QVERIFY(m_google);
        m_server = std::make_unique<PbTestServer>();
        TestSupport::configureForSignInTests(*m_server, *m_google);
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        QVERIFY(!m_server->createUser(QStringLiteral("ani@example.com"), kPassword, QStringLiteral("Ani")).isEmpty());
        QVERIFY(!m_server->createUser(QStringLiteral("budi@example.com"), kPassword, QStringLiteral("Budi")).isEmpty());
        // The last argument leaves this account unverified, which the "unverified account" row of
        // passwordSignIn relies on. The three accounts are shared by the tests below.
        QVERIFY(!m_server->createUser(QStringLiteral("baru@example.com"), kPassword, QStringLiteral("Baru"), false)
                     .isEmpty());
    }
    void cleanupTestCase() { m_server.reset(); }

    void passwordSignIn_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("verified");
        QTest::addRow("right password") << "ani@example.com" << kPassword << 200 << true;
        // In the rows with status 400 the verified column is not used, since a refused sign-in
        // returns no record.
        QTest::addRow("wrong password") << "ani@example.com"
                                        << "salah-sekali" << 400 << false;
        QTest::addRow("unknown account") << "nobody@example.com" << kPassword << 400 << false;
        // The server lets an unverified account sign in; the record says so
        // and the authentication holder refuses it.
        QTest::addRow("unverified account") << "baru@example.com" << kPassword << 200 << false;
    }
    void passwordSignIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(bool, verified);
        auto c = core();
        PbAuthService auth(c.get());
        try {
            const QJsonObject record = TestSupport::wait(auth.login(email, password));
            // Reached only when login returned a record, so a row that expects 400 fails here if
            // the server accepts it.
            QCOMPARE(status, 200);
            QVERIFY(c->isAuthenticated());
            QCOMPARE(record.value(QStringLiteral("email")).toString(), email);
            QCOMPARE(record.value(QStringLiteral("verified")).toBool(), verified);
            QCOMPARE(c->authStore()->userId(), record.value(QStringLiteral("id")).toString());
        } catch (const ClientResponseError &e) {
            QCOMPARE(e.status(), status);
            QVERIFY(!c->isAuthenticated());
            // The error text must not repeat the password that was typed.
            QVERIFY(!e.message().contains(password));
        }
    }

    void unreachableServer()
    {
        // A port that nobody listens on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        // Listening reserved a free port and closing gives it back, so the address is well formed
        // but a connection to it is refused.
        probe.close();
        auto c = core(std::make_shared<MemorySecureStore>(), url);
        PbAuthService auth(c.get());
        try {
            TestSupport::wait(auth.login(QStringLiteral("ani@example.com"), kPassword));
            QFAIL("signed in without a server");
        } catch (const ClientResponseError &e) {
            // Status 0 means that no HTTP answer came. The message then tells the causes apart:
            // "connection" here, "timeout" in silentServerTimesOut.
            QCOMPARE(e.status(), 0);
            QVERIFY2(e.message().toLower().contains(QStringLiteral("connection")), qPrintable(e.message()));
        }
    }

    void silentServerTimesOut()
    {
        FakeHttpServer silent;
        QVERIFY(silent.listen());
        FakeHttpResponse never;
        // The connection is accepted and the request read, but no answer follows, so only the
        // client's own time limit can end the call.
        never.neverAnswer = true;
        silent.enqueue(never);
        auto c = core(std::make_shared<MemorySecureStore>(), silent.baseUrl());
        Pb::SendOptions o;
        // Set per request through SendOptions, which is why this test calls send() directly
        // instead of login(). Half a second keeps the test short.
        o.timeout = 500ms;
        o.body = QJsonObject{{QStringLiteral("identity"), QStringLiteral("a@b.co")}};
        try {
            TestSupport::wait(c->pb()->send("POST", QStringLiteral("/api/collections/users/auth-with-password"), o));
            QFAIL("no time-out");
        } catch (const ClientResponseError &e) {
            QCOMPARE(e.status(), 0);
            QVERIFY2(e.message().contains(QStringLiteral("timeout")), qPrintable(e.message()));
        }
    }

    void registrationAndMails()
    {
        auto c = core();
        PbAuthService auth(c.get());
        const QString email = QStringLiteral("daftar@example.com");
        const QJsonObject record = TestSupport::wait(auth.registerUser(email, QStringLiteral("Dewi"), kPassword));
        QVERIFY(!record.value(QStringLiteral("id")).toString().isEmpty());
        QCOMPARE(record.value(QStringLiteral("name")).toString(), QStringLiteral("Dewi"));
        QVERIFY(!c->isAuthenticated()); // registration does not sign in
        // The address is part of the searched text, so mails to other accounts do not affect the
        // count below.
        const QByteArray mailLine = "kind=verification to=" + email.toUtf8();
        QVERIFY(m_server->waitForOutput(mailLine, 10000));

        // A second mail of one kind within 2 minutes is dropped by the server.
        // The server notes a sent mail only after writing it to the log, so a
        // request sent at once could still slip through under load.
        QTest::qWait(300);
        // This call is expected to succeed although the server drops the mail, so the drop shows
        // only in the server's output.
        TestSupport::wait(c->pb()->collection(QStringLiteral("users")).requestVerification(email));
        TestSupport::wait(auth.requestPasswordReset(email));
        QVERIFY(m_server->waitForOutput("kind=password-reset to=" + email.toUtf8(), 10000));
        // The password-reset mail was requested after the repeated verification and has already
        // been logged, so a second verification mail would have had its chance to appear. It also
        // shows that the limit applies to each kind separately.
        QCOMPARE(countOf(m_server->output(), mailLine), 1);

        // A duplicate address reads as "email" + "unique" for the sign-up page.
        try {
            TestSupport::wait(auth.registerUser(email, QStringLiteral("Dewi"), kPassword));
            QFAIL("duplicate accepted");
        } catch (const ClientResponseError &e) {
            QCOMPARE(e.status(), 400);
            QVERIFY2(e.message().contains(QStringLiteral("email")) && e.message().contains(QStringLiteral("unique")),
                     qPrintable(e.message()));
        }
    }

    // Three clients in turn share one store: the first saves a login, the second restores it and
    // logs out, and the third must find nothing.
    void refreshRestoreAndLogout()
    {
        auto store = std::make_shared<MemorySecureStore>();
        QString firstToken;
        {
            auto c = core(store);
            PbAuthService auth(c.get());
            TestSupport::wait(auth.login(QStringLiteral("ani@example.com"), kPassword));
            firstToken = c->authStore()->token();
            QTest::qWait(1100); // a new token needs another "exp" second
            TestSupport::wait(auth.refreshAuth());
            QVERIFY(c->authStore()->token() != firstToken);
            QCOMPARE(c->authStore()->record()->value(QStringLiteral("email")).toString(),
                     QStringLiteral("ani@example.com"));
            // Saving runs in the background, so it has to finish before this client goes away and
            // the next one reads the store.
            TestSupport::wait(c->flushPersistence());
        }
        // A new client (the next program start) finds the saved login.
        auto again = core(store);
        QVERIFY(again->isAuthenticated());
        PbAuthService auth(again.get());
        // Being authenticated so far rests on the stored token alone; the refresh shows that the
        // server still accepts it.
        TestSupport::wait(auth.refreshAuth());
        QVERIFY(again->isAuthenticated());
        again->logout();
        // Without this wait the third client could read the store before the logout has reached
        // it.
        TestSupport::wait(again->flushPersistence());
        auto third = core(store);
        QVERIFY(!third->isAuthenticated());
        QVERIFY(!third->authStore()->record());
    }

    void appConfiguration()
    {
        auto c = core();
        PbDataService data(c.get());
        // Must be registered before the call. QtTest also fails the test if the message does not
        // appear, so this checks that the 401 is logged while the caller just gets an empty
        // object.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PB getAppConfig error: ClientResponseError 401")));
        QVERIFY(TestSupport::wait(data.getAppConfig()).isEmpty()); // not signed in: nothing
        PbAuthService auth(c.get());
        TestSupport::wait(auth.login(QStringLiteral("ani@example.com"), kPassword));
        // The same data service is used again after the login, so it has to take the new token
        // from the shared core.
        const QJsonObject config = TestSupport::wait(data.getAppConfig());
        QCOMPARE(config.value(QStringLiteral("gemini_api_key")).toString(), QStringLiteral("gem-key"));
        QCOMPARE(config.value(QStringLiteral("mimo_api_key")).toString(), QStringLiteral("mimo-key"));
        QCOMPARE(config.value(QStringLiteral("mimo_base_url")).toString(), QStringLiteral("http://mimo.local/v1"));
    }

    void realtimeOwnRecordsAndReconnect()
    {
        // Only the first client goes through the proxy, so cutting it leaves the second client and
        // the server untouched.
        CuttingProxy proxy(QUrl(m_server->baseUrl()).port());
        auto ani = core(std::make_shared<MemorySecureStore>(), proxy.baseUrl());
        TestSupport::wait(PbAuthService(ani.get()).login(QStringLiteral("ani@example.com"), kPassword));
        auto budi = core();
        TestSupport::wait(PbAuthService(budi.get()).login(QStringLiteral("budi@example.com"), kPassword));

        RealtimeService *rt = ani->pb()->realtime();
        // Short delays in milliseconds, so the reconnect below fits well within its time limit.
        rt->setReconnectDelays({50, 100});
        QList<RealtimeEvent> events;
        TestSupport::wait(ani->pb()
                              ->collection(QStringLiteral("transactions_sync"))
                              .subscribe(QStringLiteral("*"), [&events](const RealtimeEvent &e) { events.append(e); }));
        // Waiting for subscribe() must be enough to have the stream open, or the changes made next
        // could be missed.
        QVERIFY(rt->isConnected());

        auto mine = ani->pb()->collection(QStringLiteral("transactions_sync"));
        const QString aniId = ani->authStore()->userId();
        const QJsonObject created = TestSupport::wait(mine.create(
            {{"user", aniId}, {"local_id", 1}, {"amount", 50000}, {"is_expense", true}, {"category", "Makanan"}}));
        const QString id = created.value(QStringLiteral("id")).toString();
        TestSupport::wait(mine.update(id, {{"amount", 60000}}));
        // Another user's record never reaches this client.
        TestSupport::wait(budi->pb()
                              ->collection(QStringLiteral("transactions_sync"))
                              .create({{"user", budi->authStore()->userId()}, {"local_id", 1}, {"amount", 1}}));
        TestSupport::wait(mine.remove(id));
        // Events arrive separately from the answers to the requests. The other user's create lies
        // between the update and the delete, so if it leaked, it would take index 2 and the
        // "delete" check would fail, even if the size were seen as 3 for a moment.
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, 5000);
        QCOMPARE(events[0].action, QStringLiteral("create"));
        QCOMPARE(events[1].action, QStringLiteral("update"));
        QCOMPARE(events[1].record.value(QStringLiteral("amount")).toInt(), 60000);
        QCOMPARE(events[2].action, QStringLiteral("delete"));
        for (const auto &e : events)
            QCOMPARE(e.record.value(QStringLiteral("user")).toString(), aniId);

        // The stream drops: the client reconnects, posts its topics again
        // with the token, reports it, and events flow again.
        QSignalSpy reconnected(rt, &RealtimeService::reconnected);
        QSignalSpy disconnected(rt, &RealtimeService::disconnected);
        // This cuts the event stream and any idle request connections alike; later calls open new
        // ones through the same proxy.
        proxy.cutAll();
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(reconnected.size(), 1, 10000);
        // Drops the three earlier events, so the next one counted must have come over the new
        // stream.
        events.clear();
        TestSupport::wait(mine.create({{"user", aniId}, {"local_id", 2}, {"amount", 7000}}));
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, 5000);
        QCOMPARE(events[0].record.value(QStringLiteral("local_id")).toInt(), 2);

        // Removing the last subscription also closes the stream, since no topic is left to listen
        // for.
        TestSupport::wait(mine.unsubscribe());
        QVERIFY(!rt->isConnected());
    }

    void hostileFilterValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("quote breakout") << "\" || user != \"";
        QTest::addRow("single quotes") << "' || '1'='1";
        QTest::addRow("backslashes") << "a\\\\\" || id != \"";
        QTest::addRow("trailing backslash") << "Makanan\\";
        QTest::addRow("line break and comment") << "x\" // \n || id != \"";
        QTest::addRow("tab") << "a\tb";
    }
    void hostileFilterValues()
    {
        // Each value is stored as a category and must be found exactly by an
        // equality filter built from it: an escaping fault would either break
        // the expression (400) or match other records.
        QFETCH(QString, value);
        auto c = core();
        TestSupport::wait(PbAuthService(c.get()).login(QStringLiteral("budi@example.com"), kPassword));
        auto coll = c->pb()->collection(QStringLiteral("transactions_sync"));
        const QString uid = c->authStore()->userId();
        const QJsonObject rec = TestSupport::wait(coll.create({{"user", uid}, {"local_id", 900}, {"category", value}}));
        // A second record of the same user with another category. A filter whose category part had
        // lost its effect would return two records instead of one.
        TestSupport::wait(coll.create({{"user", uid}, {"local_id", 901}, {"category", "decoy"}}));
        Pb::ListOptions o;
        // The user id is bound as an Id and so has its shape checked, while the category is free
        // text and gets escaped.
        o.filter = PbFilter::build(QStringLiteral("user = {:u} && category = {:c}"),
                                   {{QStringLiteral("u"), PbFilter::Id{uid}}, {QStringLiteral("c"), value}});
        const auto found = TestSupport::wait(coll.getFullList(o));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().value(QStringLiteral("id")).toString(), rec.value(QStringLiteral("id")).toString());
        QCOMPARE(found.first().value(QStringLiteral("category")).toString(), value);
        // Removes what this user can list, including the decoy, so that the next row starts
        // without leftovers under the same local ids.
        for (const auto &r : TestSupport::wait(coll.getFullList()))
            TestSupport::wait(coll.remove(r.value(QStringLiteral("id")).toString()));
    }

    void googleSignInEndToEnd()
    {
        auto c = core();
        PbAuthService auth(c.get());
        // The browser double follows the address as a browser would.
        auth.setUrlOpener([this](const QUrl &url) {
            QNetworkRequest req(url);
            // Redirects must be followed, because the provider hands its code over by redirecting
            // back to the server.
            req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            QNetworkReply *reply = m_browser.get(req);
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        });
        const QJsonObject record = TestSupport::wait(auth.loginWithGoogle());
        QCOMPARE(record.value(QStringLiteral("email")).toString(), QStringLiteral("google.user@example.com"));
        QVERIFY(c->isAuthenticated());
        QCOMPARE(c->authStore()->userId(), record.value(QStringLiteral("id")).toString());
    }

    void googleSignInEndsWithoutAnswer_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addRow("cancelled") << true;
        QTest::addRow("timed out") << false;
    }
    void googleSignInEndsWithoutAnswer()
    {
        QFETCH(bool, cancel);
        auto c = core();
        PbAuthService auth(c.get());
        // Applies to both rows. The cancel comes after 500 ms, well ahead of this limit.
        auth.setGoogleTimeout(1500ms);
        QUrl opened;
        // Records the address without visiting it, so the provider never gets to answer during the
        // sign-in.
        auth.setUrlOpener([&opened](const QUrl &url) {
            opened = url;
            return true;
        });
        if (cancel)
            QTimer::singleShot(500, &auth, [&auth] { auth.cancelGoogleSignIn(); });
        try {
            TestSupport::wait(auth.loginWithGoogle());
            QFAIL("signed in without the browser");
        } catch (const ClientResponseError &e) {
            // A time-out is reported with the same word as a cancel.
            QVERIFY2(e.message().contains(QStringLiteral("dibatalkan")), qPrintable(e.message()));
        }
        QVERIFY(!c->isAuthenticated());
        const QUrlQuery q(opened);
        // The address is percent-encoded inside the query, so it is fully decoded before the
        // comparison.
        QCOMPARE(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
                 m_server->baseUrl() + QStringLiteral("/api/oauth2-redirect"));
        QCOMPARE(q.queryItemValue(QStringLiteral("state")).size(), 40); // the realtime client id

        // A late answer for that state finds no listener and signs nobody in.
        QNetworkReply *late = m_browser.get(QNetworkRequest(opened));
        QTRY_VERIFY_WITH_TIMEOUT(late->isFinished(), 5000);
        late->deleteLater();
        // Something that must not happen gives no signal to wait for, so the event loop runs a
        // little longer to let a wrong sign-in show itself.
        QTest::qWait(200);
        QVERIFY(!c->isAuthenticated());
    }

    // A Google sign-in begun before a password sign-in never replaces it:
    // neither while its consent page is open nor while its code is being
    // exchanged. A cancel during the exchange (the login screen going away)
    // fails it and saves nothing.
    void googleAnswerAfterNewerSignInIsNotSaved_data()
    {
        QTest::addColumn<bool>("duringExchange");
        QTest::addColumn<bool>("passwordSignIn");
        // A cancel while the page is open is not listed, because googleSignInEndsWithoutAnswer
        // covers it.
        QTest::addRow("password sign-in while the consent page is open") << false << true;
        QTest::addRow("password sign-in during the code exchange") << true << true;
        QTest::addRow("cancel during the code exchange") << true << false;
    }
    void googleAnswerAfterNewerSignInIsNotSaved()
    {
        QFETCH(bool, duringExchange);
        QFETCH(bool, passwordSignIn);
        auto c = core();
        PbAuthService auth(c.get());
        QUrl opened;
        auth.setUrlOpener([&opened](const QUrl &url) {
            opened = url;
            return true;
        });
        // The sign-in is started but not awaited yet, so the newer step can run in between. The
        // address reaching the opener shows that it now waits for the browser.
        auto google = auth.loginWithGoogle();
        QTRY_VERIFY_WITH_TIMEOUT(opened.isValid(), 5000);

        // The password sign-in is awaited to its end, so the newer login is in place before the
        // older attempt gets its result.
        auto newerStep = [&] {
            if (passwordSignIn)
                TestSupport::wait(auth.login(QStringLiteral("budi@example.com"), kPassword));
            else
                auth.cancelGoogleSignIn();
        };
        if (duringExchange) {
            // The browser comes back with a code; the provider then holds the
            // server's token request long enough for the newer step to finish.
            const QUrlQuery q(opened);
            // Builds by hand the address the provider would redirect to. The state is copied from
            // the opened page, because it ties the code to this very attempt.
            QUrl back(q.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            back.setQuery(QStringLiteral("code=fake-code&state=") + q.queryItemValue(QStringLiteral("state")));
            FakeHttpResponse slowToken =
                FakeHttpResponse::json(R"({"access_token":"fake-access","token_type":"Bearer","expires_in":3600})");
            // Has to outlast the newer step. If that took longer, the exchange would end first and
            // the test would no longer cover the overlap.
            slowToken.delayMs = 4000;
            // Clears earlier requests so that first() below is the one caused by this redirect.
            // The slow answer must be queued before the redirect is sent.
            m_google->clearRequests();
            m_google->enqueue(slowToken);
            QNetworkReply *redirect = m_browser.get(QNetworkRequest(back));
            connect(redirect, &QNetworkReply::finished, redirect, &QObject::deleteLater);
            // The token request reaching the provider proves that the exchange has begun and is
            // now held up, so the newer step really falls inside it.
            QTRY_VERIFY_WITH_TIMEOUT(!m_google->requests().isEmpty(), 5000);
            QCOMPARE(QUrl(QString::fromUtf8(m_google->requests().first().target)).path(), QStringLiteral("/token"));
            newerStep();
        } else {
            // Here the order is turned round: the newer step is complete before the browser opens
            // the consent page, so the provider's answer comes too late.
            newerStep();
            QNetworkRequest req(opened);
            req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            QNetworkReply *reply = m_browser.get(req);
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        }
        try {
            // The older attempt must end with an error and not hang, even though a newer login
            // succeeded meanwhile.
            TestSupport::wait(std::move(google));
            QFAIL("the older Google sign-in succeeded");
        } catch (const ClientResponseError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("dibatalkan")), qPrintable(e.message()));
        }
        QTest::qWait(200);
        if (passwordSignIn) {
            QVERIFY(c->isAuthenticated());
            // The sign-in that finished first in time but began last is the one that stays, so the
            // record must be the password account and not the Google one.
            QCOMPARE(c->authStore()->record()->value(QStringLiteral("email")).toString(),
                     QStringLiteral("budi@example.com"));
        } else {
            QVERIFY(!c->isAuthenticated());
            QVERIFY(!c->authStore()->record());
        }
        // Lets pending saves finish before the client is destroyed at the end of the row.
        TestSupport::wait(c->flushPersistence());
    }

    // A token refresh whose answer arrives after a newer password sign-in
    // must not bring the older login back.
    void refreshBegunBeforeSignInIsNotSaved()
    {
        // A relay to the server that holds back the refresh's answer.
        FakeHttpServer relay;
        QVERIFY(relay.listen());
        // Passes method, target, body and token to the real server and returns its status and
        // body, so the client gets genuine answers.
        relay.setHandler([this](const FakeHttpRequest &req) {
            int status = 0;
            const QByteArray body = m_server->requestRaw(req.method, QString::fromUtf8(req.target), req.body,
                                                         QString::fromUtf8(req.header("Authorization")), &status);
            FakeHttpResponse r(status, body);
            // Only the answer is held back. The server has already handled the refresh by then, so
            // a valid token for the older account is on its way while the newer login takes place.
            if (req.target.contains("/auth-refresh"))
                r.delayMs = 1500;
            return r;
        });
        auto c = core(std::make_shared<MemorySecureStore>(), relay.baseUrl());
        PbAuthService auth(c.get());
        TestSupport::wait(auth.login(QStringLiteral("ani@example.com"), kPassword));
        auto refresh = auth.refreshAuth();
        // The first request is the login and the second the refresh. Waiting for it makes sure the
        // refresh left with the older token before the account changes.
        QTRY_VERIFY_WITH_TIMEOUT(relay.requests().size() == 2, 5000);
        QVERIFY(relay.requests().last().target.contains("/auth-refresh"));
        TestSupport::wait(auth.login(QStringLiteral("budi@example.com"), kPassword));
        const QString budiToken = c->authStore()->token();
        // An overtaken refresh ends without an exception; its result is just not saved.
        TestSupport::wait(std::move(refresh));
        QCOMPARE(c->authStore()->record()->value(QStringLiteral("email")).toString(),
                 QStringLiteral("budi@example.com"));
        // The token is compared as well as the record, since the older token next to the newer
        // record would pass the email check alone.
        QCOMPARE(c->authStore()->token(), budiToken);
        TestSupport::wait(c->flushPersistence());
    }

    void browserThatCannotOpenFailsSignIn()
    {
        auto c = core();
        PbAuthService auth(c.get());
        // Reports that no browser could be started, so the sign-in must fail at once instead of
        // waiting for its time limit.
        auth.setUrlOpener([](const QUrl &) { return false; });
        try {
            TestSupport::wait(auth.loginWithGoogle());
            QFAIL("no failure");
        } catch (const ClientResponseError &e) {
            QCOMPARE(e.status(), 0);
            QVERIFY(e.message().contains(QStringLiteral("Gagal membuka browser untuk login: ")));
        }
    }
};

// No window is needed, but the sockets, timers and waits above depend on the event loop of a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestPbServer)
#include "test_pb_server.moc"
