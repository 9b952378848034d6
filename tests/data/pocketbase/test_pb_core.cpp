/*
 * Checks how a login outlives or does not outlive a PbCore, and how the shared core, the auth
 * service and the data service behave around it. Most tests let a core read from and write to a
 * SecureStore held in memory, wait with flushPersistence() for pending writes, and then look at
 * the store or build a second core on it. Others start the shared core through init() while the
 * store's read is held back, to fix what happens in between. The remaining ones cover
 * configuration, the online flag, and service calls that log a failure instead of throwing.
 */
#include "core/clock.h"
#include "core/config/env_config.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_auth_service.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pb_data_service.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/pocketbase/secure_store.h"

#include "log_capture.h"
#include "mock_network_access_manager.h"
#include "coro_wait.h"
#include "test_main_support.h"

#include <QJsonDocument>
#include <QtTest>

#include <qcoro/qcorosignal.h>

namespace {
const QString kId = QStringLiteral("abc123def456ghi");

// Text as it lies in the store: {"token":...,"model":{"id":...}}. The record is under "model"
// here, while the server's answers in this program's tests carry it under "record". Mixing up the
// two names would load a login without its user.
QString savedLogin(const QString &token)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("token"), token},
                                  {QStringLiteral("model"), QJsonObject{{QStringLiteral("id"), kId}}}})
            .toJson(QJsonDocument::Compact));
}
qint64 nowS()
{
    return QDateTime::currentSecsSinceEpoch();
}

// A keyring whose read answers only when the test lets it.
class SlowSecureStore : public MemorySecureStore
{
public:
    // Holds back reads alone; write() is inherited unchanged, so a test can fill the store before
    // anything waits. The timer is not started until release(), so an earlier read stays suspended
    // until then.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // Once released, a read must not wait: the single shot will not fire a second time, and
        // the coroutine would hang.
        if (!m_released)
            co_await qCoro(&m_gate, &QTimer::timeout);
        // The qualified name calls the base version. A plain read() would call this override
        // again.
        co_return co_await MemorySecureStore::read(key);
    }
    void release()
    {
        // The flag is set before the timer starts, so a read that begins after this call passes
        // straight through. A waiting read resumes only when the event loop next runs, not inside
        // release().
        m_released = true;
        m_gate.setSingleShot(true);
        m_gate.start(0);
    }

private:
    QTimer m_gate;
    bool m_released = false;
};
} // namespace

class TestPbCore : public QObject
{
    Q_OBJECT
    MockNetworkAccessManager *m_nam = nullptr;

    std::unique_ptr<PbCore> makeCore(std::shared_ptr<SecureStore> store)
    {
        // Returns when createPersistent has finished, which includes reading the saved login.
        // Tests may therefore check the login state right away.
        return TestSupport::wait(PbCore::createPersistent(QUrl(QStringLiteral("http://127.0.0.1:8090")), store, m_nam));
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    void init() { m_nam = new MockNetworkAccessManager(this); }
    void cleanup()
    {
        // The shared service and the configuration outlive a single test, so both are reset here.
        // The service goes before m_nam, because some tests hand that mock to init().
        PocketbaseService::resetForTesting();
        EnvConfig::resetForTesting();
        delete m_nam;
    }

    void tokenValidity_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("valid");
        // Expiry times are computed when the table is built, before the first row runs. The margin
        // of 60 seconds keeps this token valid until its turn comes.
        QTest::addRow("future exp") << makeTestToken(nowS() + 60) << true;
        QTest::addRow("past exp") << makeTestToken(nowS() - 1) << false;
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("two parts") << QStringLiteral("a.b") << false;
        QTest::addRow("payload not json") << QStringLiteral("a.bm90IGpzb24.c") << false;
        // Well formed in each respect but one: three parts and a JSON payload in unpadded
        // base64url, yet without "exp". A token that names no expiry counts as invalid, not as
        // lasting for good.
        QTest::addRow("no exp") << (QStringLiteral("a.") +
                                    QString::fromLatin1(
                                        QByteArray(R"({"id":"x"})")
                                            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                                    QStringLiteral(".c"))
                                << false;
    }
    void tokenValidity()
    {
        QFETCH(QString, token);
        QFETCH(bool, valid);
        QCOMPARE(AuthStore::isTokenValid(token), valid);
    }

    void savedLoginLoads_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<bool>("hasRecord");
        QTest::addRow("valid login") << savedLogin(makeTestToken(nowS() + 3600)) << true << true;
        // Loading and validity are separate: the record is still there, so the user is known,
        // while isAuthenticated() says no.
        QTest::addRow("expired login loads but is not valid")
            << savedLogin(makeTestToken(nowS() - 60)) << false << true;
        QTest::addRow("not json") << QStringLiteral("garbage{") << false << false;
        QTest::addRow("json array") << QStringLiteral("[1,2]") << false << false;
        QTest::addRow("empty text") << QString() << false << false;
        // An object is accepted even without "model" and leaves a record set. Text that is not a
        // JSON object leaves none.
        QTest::addRow("object without model") << QStringLiteral(R"({"token":"x"})") << false << true;
    }
    void savedLoginLoads()
    {
        QFETCH(QString, saved);
        QFETCH(bool, authenticated);
        QFETCH(bool, hasRecord);
        auto store = std::make_shared<MemorySecureStore>();
        // Must come before makeCore(), as the store is read while the core is being created.
        TestSupport::wait(store->write(PbCore::kAuthKey, saved));
        auto core = makeCore(store);
        QCOMPARE(core->isAuthenticated(), authenticated);
        QCOMPARE(bool(core->authStore()->record()), hasRecord);
    }

    void expiredLoginRefreshSendsNothing()
    {
        auto store = std::make_shared<MemorySecureStore>();
        TestSupport::wait(store->write(PbCore::kAuthKey, savedLogin(makeTestToken(nowS() - 60))));
        auto core = makeCore(store);
        PbAuthService auth(core.get());
        // An expired token cannot be renewed, so the call has to end quietly, without an exception
        // and without a request. No answer is queued for it.
        TestSupport::wait(auth.refreshAuth());
        QVERIFY(m_nam->requests().isEmpty());
    }

    void loginSurvivesRestartAndLogoutRemovesIt()
    {
        auto store = std::make_shared<MemorySecureStore>();
        {
            auto core = makeCore(store);
            PbAuthService auth(core.get());
            const QString token = makeTestToken(nowS() + 3600);
            // The login goes through the auth service, so this covers the whole way from the
            // server's answer to the entry in the store.
            m_nam->enqueueJson(200, QJsonObject{{QStringLiteral("token"), token},
                                                {QStringLiteral("record"), QJsonObject{{QStringLiteral("id"), kId}}}});
            TestSupport::wait(auth.login(QStringLiteral("a@b.co"), QStringLiteral("pw123456")));
            // login() returning does not mean that the store has been written. Without the flush
            // the next line might look too early.
            TestSupport::wait(core->flushPersistence());
            QVERIFY(store->entries().value(PbCore::kAuthKey).contains(token));
        }
        // The first core is gone by now, so this login can only come from the store. The third
        // core below shows the reverse: after logout nothing comes back.
        auto second = makeCore(store);
        QVERIFY(second->isAuthenticated());
        QCOMPARE(second->authStore()->userId(), kId);
        second->logout();
        TestSupport::wait(second->flushPersistence());
        QVERIFY(!store->entries().contains(PbCore::kAuthKey));
        auto third = makeCore(store);
        QVERIFY(!third->isAuthenticated());
    }

    void writesAndRemovalsKeepTheirOrder()
    {
        auto store = std::make_shared<MemorySecureStore>();
        auto core = makeCore(store);
        const QString token = makeTestToken(nowS() + 3600);
        // Four changes follow one another without waiting, and a single flush at the end covers
        // them. They must reach the store one by one in this order: a write that overtook the last
        // removal would leave a login behind after logout.
        core->authStore()->save(token, QJsonObject{{QStringLiteral("id"), kId}});
        core->logout();
        core->authStore()->save(token, QJsonObject{{QStringLiteral("id"), kId}});
        core->logout();
        TestSupport::wait(core->flushPersistence());
        QCOMPARE(store->operations(), (QStringList{"w:pb_auth", "r:pb_auth", "w:pb_auth", "r:pb_auth"}));
        QVERIFY(!store->entries().contains(PbCore::kAuthKey));
    }

    void noKeyringKeepsLoginInMemoryOnly()
    {
        auto store = std::make_shared<MemorySecureStore>();
        // Set before the core is created, so reading the saved login fails as well as the later
        // writes.
        store->setUnavailable(true);
        LogCapture log;
        // Lets the expected warning pass, and fails the test if it does not appear. It says
        // nothing about repeats, so LogCapture does the counting.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("memory only for this run")));
        auto core = makeCore(store);
        const QString token = makeTestToken(nowS() + 3600);
        core->authStore()->save(token, QJsonObject{{QStringLiteral("id"), kId}});
        core->logout();
        core->authStore()->save(token, QJsonObject{{QStringLiteral("id"), kId}});
        TestSupport::wait(core->flushPersistence());
        QCOMPARE(log.count(QStringLiteral("memory only for this run")), 1); // warned once, not per write
        // The last change was a save, so the login holds for this run although the store has
        // stayed empty.
        QVERIFY(core->isAuthenticated());
        QVERIFY(store->entries().isEmpty());
    }

    void fallbackInstanceIsMemoryOnly()
    {
        // With an empty configuration the fallback takes the default address checked below.
        EnvConfig::loadFromText(QString());
        QTest::ignoreMessage(QtInfoMsg, "PocketbaseService fallback instance created");
        // instance() before init() creates a core that keeps its login in memory only, and the
        // second call returns the same object.
        auto *facade = PocketbaseService::instance();
        QVERIFY(facade == PocketbaseService::instance()); // logged once
        QVERIFY(!facade->core()->isPersistent());
        QCOMPARE(facade->pb()->baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:8090")));
        // init after the fallback finds a core and does nothing.
        TestSupport::wait(PocketbaseService::init(std::make_shared<MemorySecureStore>(), m_nam));
        QVERIFY(!PocketbaseService::instance()->core()->isPersistent());
    }

    // Something asks for the core while start-up still reads the keyring:
    // it gets the persistent core, and the saved login lands in it.
    void coreAskedForDuringKeyringReadKeepsSavedLogin()
    {
        EnvConfig::loadFromText(QString());
        auto store = std::make_shared<SlowSecureStore>();
        TestSupport::wait(store->write(PbCore::kAuthKey, savedLogin(makeTestToken(nowS() + 3600))));
        // init() runs up to the held read and suspends there. By then the core has to exist
        // already, or the next line would create a memory-only one in its place.
        auto init = PocketbaseService::init(store, m_nam);
        PbCore *early = PbCore::instance();
        QVERIFY(early->isPersistent());
        // Order matters: without the release first, waiting for init() would not end.
        store->release();
        TestSupport::wait(std::move(init));
        // The same object as before, now with the saved login. A pointer taken during start-up
        // stays good, and the service uses that core too.
        QCOMPARE(PbCore::instance(), early);
        QVERIFY(early->isAuthenticated());
        QCOMPARE(early->authStore()->userId(), kId);
        QCOMPARE(PocketbaseService::instance()->core(), early);
    }

    // A sign-in that ends while the keyring is read is newer than the saved
    // login, which then stays unloaded.
    void signInDuringKeyringReadWins()
    {
        auto store = std::make_shared<SlowSecureStore>();
        // The saved token is still valid for an hour. It can thus be passed over only because a
        // newer login exists, not because it has expired.
        TestSupport::wait(store->write(PbCore::kAuthKey, savedLogin(makeTestToken(nowS() + 3600))));
        auto init = PbCore::init(store, m_nam);
        PbCore *core = PbCore::instance();
        const QString token = makeTestToken(nowS() + 7200);
        m_nam->enqueueJson(200, QJsonObject{{QStringLiteral("token"), token},
                                            {QStringLiteral("record"),
                                             QJsonObject{{QStringLiteral("id"), QStringLiteral("newer0000000000")}}}});
        // The sign-in has to finish completely before the read is released. The temporary service
        // lives until the end of this statement, which is long enough as wait() returns only when
        // the task is done.
        TestSupport::wait(PbAuthService(core).login(QStringLiteral("a@b.co"), QStringLiteral("pw123456")));
        store->release();
        TestSupport::wait(std::move(init));
        QCOMPARE(core->authStore()->token(), token);
        QCOMPARE(core->authStore()->userId(), QStringLiteral("newer0000000000"));
    }

    void baseUrlFromEnvironment_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("expected");
        // Blanks around the value are cut off, so the address is usable as it stands.
        QTest::addRow("configured") << "POCKETBASE_URL= https://pb.example.id "
                                    << "https://pb.example.id";
        QTest::addRow("missing gives dev fallback") << ""
                                                    << "http://127.0.0.1:8090";
        // A key that is present without a value is respected as an empty address. The development
        // address stands in only when the key is missing.
        QTest::addRow("present but empty stays empty") << "POCKETBASE_URL="
                                                       << "";
    }
    void baseUrlFromEnvironment()
    {
        QFETCH(QString, env);
        QFETCH(QString, expected);
        EnvConfig::loadFromText(env);
        QCOMPARE(PbCore::configuredBaseUrl().toString(), expected);
    }

    void onlineFlagTellsOnlyChanges()
    {
        auto core = PbCore::createInMemory(QUrl(QStringLiteral("http://127.0.0.1:8090")), m_nam);
        QSignalSpy spy(core->isOnline(), &OnlineFlag::valueChanged);
        QVERIFY(core->isOnline()->value());
        // The flag starts as true, so setting true again changes nothing and must not send a
        // signal. Of the two calls with false, just the first is a change, which gives a count of
        // 1.
        core->setOnline(true);
        QCOMPARE(spy.size(), 0);
        core->setOnline(false);
        core->setOnline(false);
        QCOMPARE(spy.size(), 1);
    }

    void appConfigFailuresGiveEmpty_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("error");
        QTest::addRow("not found") << 404 << QByteArray(R"({"message":"Not found."})") << 0;
        // HTTP success with the wrong JSON type is treated like a failure, since settings are
        // looked up by key.
        QTest::addRow("not an object") << 200 << QByteArray("[1,2]") << 0;
        QTest::addRow("unauthorised") << 401
                                      << QByteArray(
                                             R"({"message":"The request requires valid record authorization token."})")
                                      << 0;
        // Status 0 together with a network error stands for no HTTP answer at all.
        QTest::addRow("server down") << 0 << QByteArray() << int(QNetworkReply::ConnectionRefusedError);
    }
    void appConfigFailuresGiveEmpty()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, error);
        auto core = PbCore::createInMemory(QUrl(QStringLiteral("http://127.0.0.1:8090")), m_nam);
        MockNetworkAccessManager::Answer a;
        a.status = status;
        a.body = body;
        a.error = QNetworkReply::NetworkError(error);
        m_nam->enqueue(a);
        PbDataService data(core.get());
        // Each row must log exactly this kind of warning, as a missing one fails the test. The
        // caller gets an empty object and no exception, so the log is where the failure shows.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PB getAppConfig error: ")));
        QVERIFY(TestSupport::wait(data.getAppConfig()).isEmpty());
    }

    void appConfigKeepsValueTypes()
    {
        auto core = PbCore::createInMemory(QUrl(QStringLiteral("http://127.0.0.1:8090")), m_nam);
        m_nam->enqueueJson(200, QJsonObject{{QStringLiteral("gemini_api_key"), 5},
                                            {QStringLiteral("mimo_api_key"), QStringLiteral("k")}});
        PbDataService data(core.get());
        const QJsonObject config = TestSupport::wait(data.getAppConfig());
        // The number must come through as a number. Turning each value into text on the way would
        // hide from the caller that the key has the wrong type.
        QVERIFY(config.value(QStringLiteral("gemini_api_key")).isDouble());
        QCOMPARE(m_nam->requests().first().url.path(), QStringLiteral("/api/fenvaro/app-config"));
    }

    void registerSucceedsWhenMailFails()
    {
        auto core = PbCore::createInMemory(QUrl(QStringLiteral("http://127.0.0.1:8090")), m_nam);
        PbAuthService auth(core.get());
        // Two answers are used in order: creating the user succeeds, then the request for the
        // verification mail is refused. The account exists at that point, so the second failure is
        // logged and the new record is still returned.
        m_nam->enqueueJson(
            200, QJsonObject{{QStringLiteral("id"), kId}, {QStringLiteral("email"), QStringLiteral("a@b.co")}});
        m_nam->enqueueJson(400, QJsonObject{{QStringLiteral("message"), QStringLiteral("Failed.")}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Request verification email failed: ")));
        const QJsonObject rec = TestSupport::wait(
            auth.registerUser(QStringLiteral("a@b.co"), QStringLiteral("Ani"), QStringLiteral("pw123456")));
        QCOMPARE(rec.value(QStringLiteral("id")).toString(), kId);
        // Registering does not sign in: the answer holds a record but no token.
        QVERIFY(!core->isAuthenticated());
        const QJsonObject body = QJsonDocument::fromJson(m_nam->requests().at(0).body).object();
        // Compares the whole object, so a field added or left out fails the test as well. The one
        // password given is sent a second time as passwordConfirm.
        QCOMPARE(body, (QJsonObject{{"email", "a@b.co"},
                                    {"password", "pw123456"},
                                    {"passwordConfirm", "pw123456"},
                                    {"name", "Ani"},
                                    {"emailVisibility", true}}));
        QCOMPARE(m_nam->requests().at(1).url.path(), QStringLiteral("/api/collections/users/request-verification"));
    }

    void disconnectGoogleOnlyLogs()
    {
        auto core = PbCore::createInMemory(QUrl(QStringLiteral("http://127.0.0.1:8090")), m_nam);
        PbAuthService auth(core.get());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Google disconnect error: ")));
        // Completing without an exception is part of the check. The expected warning is the other
        // part, and the test fails if it is not logged.
        TestSupport::wait(auth.disconnectGoogle());
    }
};

// Provides a main() with a QCoreApplication and no GUI. That gives the coroutines, timers and
// mocked replies an event loop without needing a display.
QTEST_GUILESS_MAIN(TestPbCore)
#include "test_pb_core.moc"
