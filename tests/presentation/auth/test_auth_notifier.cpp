// The authentication holder against the real backend: restored logins,
// sign-ins, registration, reset mails, sign-out with pending rows, Google.

#include "fake_google_provider.h"
#include "auth_test_device.h"
#include "closed_port.h"
#include "fake_http_server.h"
#include "fault_proxy.h"
#include "pb_test_server.h"
#include "test_main_support.h"

#include "data/services/ai/ai_keys.h"
#include "presentation/auth/auth_controllers.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/connection_provider.h"

#include <QJsonArray>
#include <QMutex>
#include <QNetworkReply>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {
const QString kPassword = QStringLiteral("rahasia-123");

// Collects the holder's log lines.
QStringList *g_log = nullptr;
QtMessageHandler g_previous = nullptr;
void collect(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (g_log)
        g_log->append(msg);
    if (g_previous && type >= QtWarningMsg)
        g_previous(type, ctx, msg);
}

struct LogCapture
{
    QStringList lines;
    LogCapture()
    {
        g_log = &lines;
        g_previous = qInstallMessageHandler(collect);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(g_previous);
        g_log = nullptr;
    }
    bool has(const QString &line) const { return lines.contains(line); }
};

// A JWT whose "exp" is `exp` (seconds since 1970); the server would refuse it.
QString fakeToken(qint64 exp)
{
    auto b64 = [](const QByteArray &a) {
        return a.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(b64(R"({"alg":"HS256","typ":"JWT"})") + '.' +
                               b64(QByteArray(R"({"id":"x","type":"auth","exp":)") + QByteArray::number(exp) + "}") +
                               '.' + b64("sig"));
}
} // namespace

class TestAuthNotifier : public QObject
{
    Q_OBJECT
    std::unique_ptr<PbTestServer> m_server;
    std::unique_ptr<FakeHttpServer> m_google;
    QNetworkAccessManager m_browser;
    QTemporaryDir m_dir;
    int m_dbCount = 0;

    QString newDbPath() { return m_dir.filePath(QStringLiteral("db%1.sqlite").arg(++m_dbCount)); }

    // A device signed in through the backend client alone (a login saved by
    // an earlier run of the program).
    std::shared_ptr<MemorySecureStore> savedLogin(const QString &email)
    {
        auto store = std::make_shared<MemorySecureStore>();
        AuthTestDevice earlier(m_server->baseUrl(), store, newDbPath());
        TestSupport::wait(earlier.facade->login(email, kPassword));
        return store;
    }

    QList<QJsonObject> records(const QString &collection, const QString &userId)
    {
        const QString filter = QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("user = \"%1\"").arg(userId)));
        const QJsonObject answer = m_server->request(
            "GET", QStringLiteral("/api/collections/%1/records?perPage=500&filter=%2").arg(collection, filter), {},
            m_server->superuserToken());
        QList<QJsonObject> out;
        for (const QJsonValue &v : answer.value(QStringLiteral("items")).toArray())
            out.append(v.toObject());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        m_google = TestSupport::startFakeGoogle(QStringLiteral("g-7"), QStringLiteral("google.auth@example.com"),
                                                QStringLiteral("Google Auth"));
        QVERIFY(m_google);
        m_server = std::make_unique<PbTestServer>();
        TestSupport::configureForSignInTests(*m_server, *m_google);
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        for (const char *who : {"ani", "budi", "citra", "dedi", "eko", "fajar", "gita", "hana", "intan"})
            QVERIFY(!m_server
                         ->createUser(QString::fromLatin1(who) + QStringLiteral("@example.com"), kPassword,
                                      QString::fromLatin1(who))
                         .isEmpty());
        QVERIFY(!m_server->createUser(QStringLiteral("baru@example.com"), kPassword, QStringLiteral("Baru"), false)
                     .isEmpty());
    }
    void cleanupTestCase() { m_server.reset(); }

    // A saved, unexpired login is the user at once, before any request; the
    // check then replaces it by the same account read again, with the keys.
    void restoredLoginIsShownAtOnceThenReRead()
    {
        auto store = savedLogin(QStringLiteral("ani@example.com"));
        AuthTestDevice dev(m_server->baseUrl(), store, newDbPath());
        AuthNotifier *auth = dev.start();
        QVERIFY(auth->isSignedIn());
        QCOMPARE(auth->user()->email(), QStringLiteral("ani@example.com"));
        QCOMPARE(auth->geminiApiKey(), QString());
        QSignalSpy userChanged(auth, &AuthNotifier::userChanged);
        QSignalSpy idChanged(auth, &AuthNotifier::userIdChanged);
        dev.waitForCheck();
        QCOMPARE(userChanged.count(), 1); // a new object for the same account
        QCOMPARE(idChanged.count(), 0);   // the session owner keeps its holders
        QCOMPARE(auth->user()->email(), QStringLiteral("ani@example.com"));
        QCOMPARE(auth->geminiApiKey(), QStringLiteral("gem-key"));
        QCOMPARE(auth->mimoApiKey(), QStringLiteral("mimo-key"));
        QCOMPARE(auth->mimoBaseUrl(), QStringLiteral("http://mimo.local/v1"));
        QCOMPARE(auth->aiKeys()->geminiApiKey(), QStringLiteral("gem-key"));
        QVERIFY(store->entries().contains(QStringLiteral("pb_auth")));
    }

    // A login the server refuses (its password changed elsewhere: 401) signs
    // out, removes the saved login and empties the database but for rows not
    // yet synchronised.
    void refusedRestoreSignsOutKeepingPendingRows()
    {
        auto store = savedLogin(QStringLiteral("budi@example.com"));
        const QString userId = [&] {
            AuthTestDevice peek(m_server->baseUrl(), store, newDbPath());
            return peek.core->authStore()->userId();
        }();
        int status = 0;
        m_server->request("PATCH", QStringLiteral("/api/collections/users/records/") + userId,
                          {{QStringLiteral("password"), QStringLiteral("lain-sandi-99")},
                           {QStringLiteral("passwordConfirm"), QStringLiteral("lain-sandi-99")}},
                          m_server->superuserToken(), &status);
        QCOMPARE(status, 200);

        AuthTestDevice dev(m_server->baseUrl(), store, newDbPath());
        dev.insertTransaction(userId, true, QStringLiteral("abcdefghijklmno"));
        const qint64 pending = dev.insertTransaction(userId, false, QString(), QStringLiteral("Belum"));
        LogCapture log;
        AuthNotifier *auth = dev.start();
        QVERIFY(auth->isSignedIn());
        QSignalSpy idChanged(auth, &AuthNotifier::userIdChanged);
        dev.waitForCheck();
        QVERIFY(!auth->isSignedIn());
        QCOMPARE(idChanged.count(), 1);
        QVERIFY(!dev.core->isAuthenticated());
        TestSupport::wait(dev.core->flushPersistence());
        QVERIFY(!store->entries().contains(QStringLiteral("pb_auth")));
        const auto left = dev.rows(QStringLiteral("transactions"));
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().value(u"id").toLongLong(), pending);
        QVERIFY(log.has(QStringLiteral("Session expired or invalid. Logging out and clearing cache...")));
        QVERIFY(std::any_of(log.lines.begin(), log.lines.end(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("Check session error: ")); }));
    }

    // Without the server the stored user stays signed in, offline.
    void unreachableServerKeepsOfflineSession()
    {
        auto store = savedLogin(QStringLiteral("citra@example.com"));
        AuthTestDevice dev(TestSupport::deadAddress(), store, newDbPath());
        dev.insertTransaction(dev.core->authStore()->userId(), true, QStringLiteral("bbbbbbbbbbbbbbb"));
        LogCapture log;
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        QVERIFY(auth->isSignedIn());
        QCOMPARE(auth->user()->email(), QStringLiteral("citra@example.com"));
        QCOMPARE(auth->geminiApiKey(), QString());
        QCOMPARE(dev.rows(QStringLiteral("transactions")).size(), 1);
        QVERIFY(log.has(QStringLiteral("Network error during session check. Proceeding with offline cached session.")));
        QVERIFY(std::any_of(log.lines.begin(), log.lines.end(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("Check session error: ")); }));
    }

    // An expired saved login gives no user, sends nothing, and keeps the rows.
    void expiredLoginShowsLoginScreen()
    {
        auto store = std::make_shared<MemorySecureStore>();
        const QString saved =
            QStringLiteral(R"({"token":"%1","model":{"id":"u12345678901234","email":"lama@example.com"}})")
                .arg(fakeToken(QDateTime::currentSecsSinceEpoch() - 3600));
        TestSupport::wait(store->write(QStringLiteral("pb_auth"), saved));
        // The address answers nothing; a request would show as a failure line.
        AuthTestDevice dev(TestSupport::deadAddress(), store, newDbPath());
        dev.insertTransaction(QStringLiteral("u12345678901234"), true, QStringLiteral("ccccccccccccccc"));
        LogCapture log;
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        QVERIFY(!auth->isSignedIn());
        QCOMPARE(dev.rows(QStringLiteral("transactions")).size(), 1);
        QVERIFY(!std::any_of(log.lines.begin(), log.lines.end(),
                             [](const QString &l) { return l.startsWith(QStringLiteral("Check session error: ")); }));
    }

    // Password sign-in of a verified account with an empty backend account:
    // the database ends with only the default categories, the keys are read
    // and the user set, in that order.
    void passwordSignInOfVerifiedAccount()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        dev.insertTransaction(QStringLiteral("someoneelse0001"), true, QStringLiteral("ddddddddddddddd"));
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        QVERIFY(!auth->isSignedIn());
        QString keyAtUserChange;
        connect(auth, &AuthNotifier::userChanged, auth, [&] { keyAtUserChange = auth->geminiApiKey(); });
        QSignalSpy idChanged(auth, &AuthNotifier::userIdChanged);
        TestSupport::wait(auth->login(QStringLiteral("dedi@example.com"), kPassword));
        QVERIFY(auth->isSignedIn());
        QCOMPARE(auth->user()->email(), QStringLiteral("dedi@example.com"));
        QCOMPARE(auth->user()->name(), QStringLiteral("dedi"));
        QCOMPARE(auth->user()->avatarUrl(), QString());
        QCOMPARE(idChanged.count(), 1);
        QCOMPARE(keyAtUserChange, QStringLiteral("gem-key"));
        QCOMPARE(dev.rows(QStringLiteral("transactions")).size(), 0);
        const auto cats = dev.rows(QStringLiteral("categories"), QStringLiteral("user_id = ?"), {auth->userId()});
        QCOMPARE(cats.size(), 10);
    }

    // An unverified account: the sentence, no saved login, nothing local touched.
    void passwordSignInOfUnverifiedAccount()
    {
        auto store = std::make_shared<MemorySecureStore>();
        AuthTestDevice dev(m_server->baseUrl(), store, newDbPath());
        dev.insertTransaction(QStringLiteral("someoneelse0001"), true, QStringLiteral("eeeeeeeeeeeeeee"));
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        QString message;
        try {
            TestSupport::wait(auth->login(QStringLiteral("baru@example.com"), kPassword));
        } catch (const UserException &e) {
            message = e.message();
        }
        QCOMPARE(message, AuthNotifier::kUnverifiedMessage);
        QVERIFY(!auth->isSignedIn());
        QVERIFY(!dev.core->isAuthenticated());
        TestSupport::wait(dev.core->flushPersistence());
        QVERIFY(!store->entries().contains(QStringLiteral("pb_auth")));
        QCOMPARE(dev.rows(QStringLiteral("transactions")).size(), 1);
    }

    void wrongPasswordRaisesTheBackendError()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        int status = -1;
        try {
            TestSupport::wait(auth->login(QStringLiteral("dedi@example.com"), QStringLiteral("salah-sandi")));
        } catch (const ClientResponseError &e) {
            status = e.status();
        }
        QCOMPARE(status, 400);
        QVERIFY(!auth->isSignedIn());
    }

    // Registration creates the account and mails it, without signing in;
    // the reset request mails the reset link.
    void registrationAndResetRequest()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        QSignalSpy userChanged(auth, &AuthNotifier::userChanged);
        const QString email = QStringLiteral("daftar.auth@example.com");
        TestSupport::wait(auth->registerUser(QStringLiteral("Dewi"), email, kPassword));
        QVERIFY(!auth->isSignedIn());
        QCOMPARE(userChanged.count(), 0);
        QVERIFY(m_server->waitForOutput("kind=verification to=" + email.toUtf8(), 10000));
        TestSupport::wait(auth->requestPasswordReset(email));
        QVERIFY(m_server->waitForOutput("kind=password-reset to=" + email.toUtf8(), 10000));
        // A fresh account is unverified: its sign-in is refused with the sentence.
        QVERIFY_THROWS_EXCEPTION(UserException, TestSupport::wait(auth->login(email, kPassword)));
    }

    // Sign-out pushes the pending row, clears the login and the database.
    void logoutPushesPendingRows()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        TestSupport::wait(auth->login(QStringLiteral("eko@example.com"), kPassword));
        const QString userId = auth->userId();
        dev.insertTransaction(userId, false, QString(), QStringLiteral("Transportasi"));
        LogCapture log;
        TestSupport::wait(auth->logout());
        QVERIFY(!auth->isSignedIn());
        QVERIFY(!dev.core->isAuthenticated());
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 1);
        QCOMPARE(dev.rows(QStringLiteral("transactions")).size(), 0);
        QVERIFY(log.has(QStringLiteral("AuthNotifier: Syncing pending transactions before logout...")));
        QVERIFY(log.has(QStringLiteral("Local SQLite database cleared on logout")));
        QVERIFY(std::any_of(log.lines.begin(), log.lines.end(), [](const QString &l) {
            return l.startsWith(QStringLiteral("Google disconnect error: "));
        }));
    }

    // Rows whose push could not run at sign-out stay, and reach the server
    // after the same account signs in again.
    void unpushedRowsArePushedAtNextSignIn()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        TestSupport::wait(auth->login(QStringLiteral("fajar@example.com"), kPassword));
        const QString userId = auth->userId();
        dev.insertTransaction(userId, false, QString(), QStringLiteral("Hiburan"));
        // The login lapsed before sign-out, so its pushes send nothing.
        dev.core->logout();
        TestSupport::wait(auth->logout());
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 0);
        QCOMPARE(dev.rows(QStringLiteral("transactions"), QStringLiteral("is_synced = 0")).size(), 1);

        QSignalSpy pushed(auth, &AuthNotifier::pendingPushFinished);
        TestSupport::wait(auth->login(QStringLiteral("fajar@example.com"), kPassword));
        QVERIFY(pushed.count() > 0 || pushed.wait(15000));
        const auto onServer = records(QStringLiteral("transactions_sync"), userId);
        QCOMPARE(onServer.size(), 1);
        QCOMPARE(onServer.first().value(QStringLiteral("category")).toString(), QStringLiteral("Hiburan"));
    }

    // A sign-out while a push of deleted rows is still running (it outlived
    // the sign-out's wait): the push sends nothing once the login is gone, so
    // no delete is taken as done without reaching the server; the next
    // sign-in restores none of the deleted rows and its push deletes them.
    void logoutDuringPushUndoesNoDelete()
    {
        FaultProxy proxy(quint16(QUrl(m_server->baseUrl()).port()));
        QVERIFY(proxy.listen());
        AuthTestDevice dev(proxy.baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        auth->setLogoutPushLimit(100ms);
        dev.waitForCheck();
        TestSupport::wait(auth->login(QStringLiteral("hana@example.com"), kPassword));
        const QString userId = auth->userId();
        for (int i = 0; i < 4; ++i)
            dev.insertTransaction(userId, false);
        TestSupport::wait(dev.sync->syncPendingTransactions(userId));
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 4);

        // The reset marks every row deleted; its push starts, and its first
        // batch of deletes waits on the way to the server while the user
        // signs out.
        dev.backend->setBatchLimit(3);
        TestSupport::wait(dev.db->execute(QStringLiteral("UPDATE transactions SET is_deleted = 1, is_synced = 0")));
        proxy.holdNext("POST /api/batch");
        QCoro::Task<> push = dev.sync->syncPendingTransactions(userId);
        QVERIFY(QTest::qWaitFor([&] { return proxy.heldRequests() == 1; }, 10000));
        TestSupport::wait(auth->logout());
        QVERIFY(!dev.core->isAuthenticated());
        proxy.releaseHeld();
        TestSupport::wait(std::move(push));
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 1);

        QSignalSpy pushed(auth, &AuthNotifier::pendingPushFinished);
        TestSupport::wait(auth->login(QStringLiteral("hana@example.com"), kPassword));
        QVERIFY(pushed.count() > 0 || pushed.wait(15000));
        QCOMPARE(dev.rows(QStringLiteral("transactions"), QStringLiteral("is_deleted = 0")).size(), 0);
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 0);
    }

    // The password changed on another device while signed in here: a
    // remote delete finds the login refused and ends the session, as a
    // refused restored login does, keeping the deleted row marked. Signing
    // in with the new password brings the server's rows back and then sends
    // that delete, with no row stored twice.
    void refusedLoginEndsTheSession()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        TestSupport::wait(auth->login(QStringLiteral("intan@example.com"), kPassword));
        const QString userId = auth->userId();
        for (int i = 0; i < 3; ++i)
            dev.insertTransaction(userId, false);
        TestSupport::wait(dev.sync->syncPendingTransactions(userId));
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 3);
        const qint64 deleted = dev.rows(QStringLiteral("transactions")).first().value(u"id").toLongLong();

        const QString renewed = QStringLiteral("sandi-baru-98765");
        QVERIFY(m_server->setPassword(userId, renewed));
        TestSupport::wait(dev.db->execute(
            QStringLiteral("UPDATE transactions SET is_deleted = 1, is_synced = 0 WHERE id = ?"), {deleted}));
        TestSupport::wait(dev.sync->deleteTransactionFromCloud(deleted));
        QTRY_VERIFY_WITH_TIMEOUT(auth->user() == nullptr, 10000);
        QVERIFY(!dev.core->isAuthenticated());
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 3);
        const QList<SqlRow> kept = dev.rows(QStringLiteral("transactions"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().value(u"id").toLongLong(), deleted);

        QSignalSpy pushed(auth, &AuthNotifier::pendingPushFinished);
        TestSupport::wait(auth->login(QStringLiteral("intan@example.com"), renewed));
        QVERIFY(pushed.count() > 0 || pushed.wait(15000));
        QSet<QString> onServer;
        for (const QJsonObject &r : records(QStringLiteral("transactions_sync"), userId))
            onServer.insert(r.value(QStringLiteral("id")).toString());
        QCOMPARE(onServer.size(), 2);
        QSet<QString> local;
        const QList<SqlRow> live = dev.rows(QStringLiteral("transactions"));
        for (const SqlRow &row : live)
            local.insert(row.value(u"pb_id").toString());
        QCOMPARE(live.size(), 2);
        QCOMPARE(local, onServer);
    }

    // The password changed on another device while the window sits idle:
    // no write of this window meets the refusal, and realtime no longer
    // delivers to the old login without saying so. The connection monitor's
    // question at the heartbeat ends the session within a period, with the
    // notice of a refused push; the rows recorded offline stay pending and
    // reach the server once after signing in again. While the login holds,
    // the questions store nothing, and a server that cannot be reached
    // ends no session.
    void idleSessionEndsAtTheHeartbeat()
    {
        FaultProxy proxy(quint16(QUrl(m_server->baseUrl()).port()));
        QVERIFY(proxy.listen());
        AuthTestDevice dev(proxy.baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        const QString email = m_server->newUser(kPassword);
        TestSupport::wait(auth->login(email, kPassword));
        const QString userId = auth->userId();
        QVERIFY(!userId.isEmpty());
        for (int i = 0; i < 3; ++i)
            dev.insertTransaction(userId, false);
        int questions = 0;
        connect(&proxy, &FaultProxy::forwarded, this,
                [&](const QByteArray &head) { questions += head.startsWith("POST /api/files/token") ? 1 : 0; });
        QNetworkAccessManager probes;
        ConnectionNotifier monitor(dev.facade.get(), &probes, nullptr, ConnectionNotifier::Options{200ms, 2s});
        monitor.setLoginBackend(dev.backend.get());
        QSignalSpy probed(&monitor, &ConnectionNotifier::probed);
        QTRY_VERIFY_WITH_TIMEOUT(probed.count() >= 2, 5000);
        QVERIFY(auth->isSignedIn());

        const QString renewed = QStringLiteral("sandi-baru-98765");
        QTest::ignoreMessage(QtWarningMsg, "ConnectionNotifier: The login was refused: the server no longer takes "
                                           "the login's token");
        QVERIFY(m_server->setPassword(userId, renewed));
        probed.clear();
        questions = 0;
        QTRY_VERIFY_WITH_TIMEOUT(auth->user() == nullptr, 5000);
        // At most one question a heartbeat that reached the server.
        QVERIFY2(questions >= 1 && questions <= probed.count() + 1,
                 qPrintable(QStringLiteral("%1 questions, %2 probes").arg(questions).arg(probed.count())));
        QVERIFY(!dev.core->isAuthenticated());
        QCOMPARE(auth->takeSessionNotice(), QStringLiteral("Sesi tidak aktif. Silakan login ulang."));
        QCOMPARE(dev.rows(QStringLiteral("transactions"), QStringLiteral("is_synced = 0 AND pb_id IS NULL")).size(), 3);
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 0);

        QSignalSpy pushed(auth, &AuthNotifier::pendingPushFinished);
        TestSupport::wait(auth->login(email, renewed));
        QVERIFY(pushed.count() > 0 || pushed.wait(15000));
        QSet<QString> onServer;
        for (const QJsonObject &r : records(QStringLiteral("transactions_sync"), userId))
            onServer.insert(r.value(QStringLiteral("id")).toString());
        QCOMPARE(onServer.size(), 3);
        QSet<QString> local;
        for (const SqlRow &row : dev.rows(QStringLiteral("transactions"), QStringLiteral("is_synced = 1")))
            local.insert(row.value(u"pb_id").toString());
        QCOMPARE(local, onServer);
        QCOMPARE(records(QStringLiteral("transactions_sync"), userId).size(), 3);

        // The new login holds: the questions go on and store nothing.
        const qsizetype stored = dev.store->operations().size();
        questions = 0;
        QTRY_VERIFY_WITH_TIMEOUT(questions >= 3, 5000);
        QVERIFY(auth->isSignedIn());
        QCOMPARE(dev.store->operations().size(), stored);
        // The question's answer lost on its way (a gateway's 502), then the
        // server out of reach: the session stays.
        proxy.dropAnswers("POST /api/files/token");
        QTRY_VERIFY_WITH_TIMEOUT(proxy.droppedAnswers() >= 2, 5000);
        proxy.keepAnswers();
        QVERIFY(auth->isSignedIn());
        proxy.setRefusing(true);
        proxy.cutAll();
        probed.clear();
        QTRY_VERIFY_WITH_TIMEOUT(probed.count() >= 3, 5000);
        QVERIFY(!monitor.isOnline());
        QVERIFY(auth->isSignedIn());
        proxy.setRefusing(false);
        QTRY_VERIFY_WITH_TIMEOUT(monitor.isOnline(), 5000);
        QVERIFY(auth->isSignedIn());
    }

    // A check of the login whose refusal arrives after the same user signed
    // in again (with the new password) speaks of the old login only: the
    // new session stays.
    void refusalOfAnEarlierLoginKeepsTheNewSession()
    {
        FaultProxy proxy(quint16(QUrl(m_server->baseUrl()).port()));
        QVERIFY(proxy.listen());
        AuthTestDevice dev(proxy.baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        const QString email = m_server->newUser(kPassword);
        TestSupport::wait(auth->login(email, kPassword));
        const QString userId = auth->userId();
        QVERIFY(!userId.isEmpty());

        const QString renewed = QStringLiteral("sandi-baru-98765");
        QVERIFY(m_server->setPassword(userId, renewed));
        proxy.holdNext("POST /api/collections/users/auth-refresh");
        QCoro::Task<SyncBackend::LoginCheck> check = dev.backend->checkLogin();
        QVERIFY(QTest::qWaitFor([&] { return proxy.heldRequests() == 1; }, 10000));

        TestSupport::wait(auth->login(email, renewed));
        QCOMPARE(auth->userId(), userId);
        QSignalSpy refused(dev.backend.get(), &SyncBackend::loginRefused);
        QSignalSpy idChanged(auth, &AuthNotifier::userIdChanged);
        proxy.releaseHeld();
        QCOMPARE(TestSupport::wait(std::move(check)), SyncBackend::LoginCheck::Unknown);
        QTest::qWait(200);
        QCOMPARE(refused.count(), 0);
        QCOMPARE(idChanged.count(), 0);
        QVERIFY(auth->isSignedIn());
        QVERIFY(dev.core->isAuthenticated());
    }

    // A sign-out asked while the restored login is being checked wins: the
    // check's late answer does not sign the user back in.
    void logoutDuringCheckIsNotUndone()
    {
        auto store = savedLogin(QStringLiteral("gita@example.com"));
        AuthTestDevice dev(m_server->baseUrl(), store, newDbPath());
        AuthNotifier *auth = dev.start();
        QVERIFY(auth->isSignedIn());
        TestSupport::wait(auth->logout());
        dev.waitForCheck();
        QTest::qWait(200);
        QVERIFY(!auth->isSignedIn());
        QVERIFY(!dev.core->isAuthenticated());
    }

    // Google sign-in through the fake provider: no verified test.
    void googleSignIn()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        dev.facade->auth()->setUrlOpener([this](const QUrl &url) {
            QNetworkRequest req(url);
            req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            QNetworkReply *reply = m_browser.get(req);
            connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        });
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        TestSupport::wait(auth->loginWithGoogle());
        QVERIFY(auth->isSignedIn());
        QCOMPARE(auth->user()->email(), QStringLiteral("google.auth@example.com"));
        QCOMPARE(auth->mimoApiKey(), QStringLiteral("mimo-key"));
        QCOMPARE(dev.rows(QStringLiteral("categories")).size(), 10);
    }

    // The login screen goes away while its Google sign-in waits for the
    // browser: a consent given afterwards signs nobody in.
    void closedLoginScreenEndsItsGoogleSignIn()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        QUrl opened;
        dev.facade->auth()->setUrlOpener([&opened](const QUrl &url) {
            opened = url;
            return true;
        });
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        auto *screen = new LoginController;
        screen->setAuth(auth);
        screen->signInWithGoogle();
        QTRY_VERIFY_WITH_TIMEOUT(opened.isValid(), 5000);
        QVERIFY(screen->isLoading());
        delete screen;

        QNetworkRequest req(opened);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply *consent = m_browser.get(req);
        QTRY_VERIFY_WITH_TIMEOUT(consent->isFinished(), 5000);
        consent->deleteLater();
        QTest::qWait(500);
        QVERIFY(!auth->isSignedIn());
        QVERIFY(!dev.core->isAuthenticated());
    }

    // A new avatar file: uploaded as "avatar", the user re-read with its address.
    void updateAvatar()
    {
        AuthTestDevice dev(m_server->baseUrl(), std::make_shared<MemorySecureStore>(), newDbPath());
        AuthNotifier *auth = dev.start();
        dev.waitForCheck();
        TestSupport::wait(auth->updateAvatar(QStringLiteral("/nonexistent.png"))); // nobody signed in: nothing
        TestSupport::wait(auth->login(QStringLiteral("ani@example.com"), kPassword));
        const QString path = m_dir.filePath(QStringLiteral("me.png"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(path));
        QSignalSpy idChanged(auth, &AuthNotifier::userIdChanged);
        TestSupport::wait(auth->updateAvatar(path));
        QVERIFY(!auth->user()->avatar().isEmpty());
        QCOMPARE(auth->user()->avatarUrl(), m_server->baseUrl() + QStringLiteral("/api/files/users/") + auth->userId() +
                                                QLatin1Char('/') + auth->user()->avatar());
        QCOMPARE(idChanged.count(), 0);
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 TestSupport::wait(auth->updateAvatar(m_dir.filePath(QStringLiteral("missing.png")))));
    }
};

QTEST_MAIN(TestAuthNotifier)
#include "test_auth_notifier.moc"
