// The saved login in a real Secret Service. scripts/test.sh runs the tests
// inside scripts/with-keyring.sh, which starts a private D-Bus session with
// an unlocked gnome-keyring and sets FENVARO_KEYRING_SESSION.
#include "core/clock.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/secure_store.h"

#include "coro_wait.h"
#include "mock_network_access_manager.h"
#include "test_main_support.h"

#include <QUuid>
#include <QtTest>

class TestKeychainStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Runs before the skip check below, so the environment is set up whether or not a keyring
        // session exists. QSKIP in initTestCase skips the whole class, not just one test.
        TestSupport::initTestEnvironment();
        if (qEnvironmentVariableIsEmpty("FENVARO_KEYRING_SESSION"))
            QSKIP("No keyring session: run through scripts/with-keyring.sh (scripts/test.sh does) for this test.");
    }

    void savedLoginLivesInTheKeyring()
    {
        // A service name of its own, so a real user keyring is never touched.
        const QString service = QStringLiteral("FenvaroTest-") + QUuid::createUuid().toString(QUuid::Id128);
        // Both cores below share this one store, so the second can find what the first one wrote.
        auto store = std::make_shared<KeychainSecureStore>(service);
        try {
            // A throwaway write tells early whether the service works. SecureStoreUnavailable
            // becomes a skip, while another exception still fails the test.
            TestSupport::wait(store->write(QStringLiteral("probe"), QStringLiteral("x")));
        } catch (const SecureStoreUnavailable &e) {
            QSKIP(qPrintable(QStringLiteral("Secret Service unusable here: ") + e.message()));
        }
        TestSupport::wait(store->remove(QStringLiteral("probe")));

        MockNetworkAccessManager nam;
        const QString token = makeTestToken(QDateTime::currentSecsSinceEpoch() + 3600);
        {
            // The inner scope destroys the first core before the second is created, so the login
            // can reach the second one through the keyring alone.
            auto core =
                TestSupport::wait(PbCore::createPersistent(QUrl(QStringLiteral("http://127.0.0.1:8090")), store, &nam));
            QVERIFY(!core->isAuthenticated());
            core->authStore()->save(token, QJsonObject{{QStringLiteral("id"), QStringLiteral("abc123def456ghi")}});
            // save() is not awaited and its write may still be pending. Without this flush the
            // read below could run too early.
            TestSupport::wait(core->flushPersistence());
        }
        // The entry holds more than the bare token, hence contains() and not equality.
        const auto saved = TestSupport::wait(store->read(PbCore::kAuthKey));
        QVERIFY(saved && saved->contains(token));

        auto next =
            TestSupport::wait(PbCore::createPersistent(QUrl(QStringLiteral("http://127.0.0.1:8090")), store, &nam));
        QVERIFY(next->isAuthenticated());
        QCOMPARE(next->authStore()->userId(), QStringLiteral("abc123def456ghi"));
        next->logout();
        TestSupport::wait(next->flushPersistence());
        // An absent entry reads as an empty optional, which is what logout has to leave behind.
        QVERIFY(!TestSupport::wait(store->read(PbCore::kAuthKey)));
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "test_keychain_store.moc"
