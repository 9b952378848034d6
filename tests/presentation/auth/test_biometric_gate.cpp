// The biometric gate in its real QML over a stand-in of the device's
// biometric layer: when it opens at once, and the lock path (the prompt at
// once, a cancel, "Buka Kunci", a failing prompt, the unlock).
#include "core/platform/biometric_auth.h"
#include "core/platform/preferences.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "fake_http_server.h"
#include "log_capture.h"
#include "presentation/auth/biometric_gate_controller.h"
#include "presentation/app/app.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/theme_provider.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>

#include <qcoro/qcorotimer.h>

using QmlTestSupport::QmlScene;

namespace {
// Runs the real gate QML against a scripted biometric layer and checks what is visible, what the
// controller reports and how often the prompt was asked for. initTestCase() builds one signed-in
// session and installs the shared instances; init() then clears the stored flags and the script
// before each slot. A slot first writes the flag and the script and then loads a fresh scene,
// since the gate decides once it is loaded. It waits for isChecking() to end before it looks at
// the result.
const QString kUser = QStringLiteral("user-1");

const QByteArray sceneQml = R"(
import QtQuick
import Fenvaro
BiometricGate {
    child: Component { Rectangle { objectName: "mainStandIn"; color: "steelblue" } }
}
)";

// The device's biometric layer: availability as set, prompts answered from
// a queue (none: the prompt fails with an error; an empty queue cancels).
class FakeBiometrics : public BiometricAuth
{
public:
    bool canCheck = true;
    bool supported = true;
    // Fill the queue before the scene loads: a locked gate takes the first entry at once, without
    // a click.
    std::deque<std::optional<bool>> answers;
    int prompts = 0;
    QString reason;
    // All four start as false, so the check in lockPath() that they are true proves the gate
    // passed them itself.
    BiometricPromptOptions options{false, false, false, false};

    // How long the first availability question takes to answer.
    int answerDelayMs = 0;

    QCoro::Task<bool> canCheckBiometrics() override
    {
        // With no delay the answer is ready without a trip through the event loop; a delay
        // suspends the coroutine, and the gate stays in its checking state meanwhile.
        if (answerDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(answerDelayMs));
        co_return canCheck;
    }
    QCoro::Task<bool> isDeviceSupported() override { co_return supported; }
    QCoro::Task<bool> authenticate(QString why, BiometricPromptOptions o) override
    {
        // Counted before the answer is chosen, so a cancelled or failing prompt counts as well.
        ++prompts;
        reason = why;
        options = o;
        std::optional<bool> answer = false;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        // The exception is kept in the task and thrown again where the caller awaits it, which is
        // how a broken sensor reaches the gate.
        if (!answer)
            throw BiometricUnavailable(QStringLiteral("sensor error"));
        co_return *answer;
    }
};
} // namespace

class TestBiometricGate : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    FakeHttpServer m_backendServer;
    QNetworkAccessManager m_nam;
    // The core is declared before the service, which is built on its raw pointer: members are
    // destroyed in reverse order, so the service goes first.
    std::unique_ptr<PbCore> m_core;
    std::unique_ptr<PocketbaseService> m_backend;
    std::unique_ptr<App> m_app;
    std::unique_ptr<AuthNotifier> m_auth;
    std::unique_ptr<Preferences> m_prefs;
    FakeBiometrics m_biometrics;

    std::unique_ptr<QmlScene> load()
    {
        auto s = std::make_unique<QmlScene>(sceneQml);
        if (!s->isValid())
            qWarning().noquote() << s->errorString();
        return s;
    }
    static BiometricGateController *controller(QmlScene &s)
    {
        return s.root()->property("controller").value<BiometricGateController *>();
    }
    // A missing item and a hidden one both give false, so !shown() also holds for a part that was
    // never created.
    static bool shown(QmlScene &s, const char *name)
    {
        auto *i = qobject_cast<QQuickItem *>(s.find(QString::fromLatin1(name)));
        return i && i->isVisible();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QmlTestSupport::registerFonts();
        QVERIFY(m_dir.isValid());
        // The settings live in a temporary file, and the instance is set before the first scene
        // loads.
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        Preferences::setInstance(m_prefs.get());
        ThemeNotifier::setInstance(new ThemeNotifier(m_prefs.get(), this));
        PaletteNotifier::setInstance(new PaletteNotifier(m_prefs.get(), this));
        BiometricAuth::setInstance(&m_biometrics);

        QVERIFY(m_backendServer.listen());
        // The session check keeps the stored login.
        m_backendServer.setHandler([](const FakeHttpRequest &) { return FakeHttpResponse(503, "{}"); });
        m_core = PbCore::createInMemory(QUrl(m_backendServer.baseUrl()), &m_nam);
        // The login is stored before the notifier is created, so it starts out signed in as kUser;
        // the gate's flag is kept under that id.
        m_core->authStore()->save(
            TestSupport::longLivedToken(),
            QJsonObject{{"id", kUser}, {"email", "sari@example.com"}, {"name", "Sari"}, {"collectionName", "users"}});
        m_backend = std::make_unique<PocketbaseService>(m_core.get());
        m_app = std::make_unique<App>(nullptr);
        m_auth = std::make_unique<AuthNotifier>(m_backend.get(), nullptr, nullptr);
        m_app->setAuthProvider(m_auth.get());
        QVERIFY(m_auth->isSignedIn());
        QCOMPARE(m_auth->userId(), kUser);
    }
    void cleanupTestCase()
    {
        // Both instances are members of this object, so the global pointers are cleared before the
        // members go away.
        BiometricAuth::setInstance(nullptr);
        Preferences::setInstance(nullptr);
    }
    void init()
    {
        m_prefs->remove(BiometricGateController::preferenceKey(kUser));
        m_prefs->remove(BiometricGateController::preferenceKey(QStringLiteral("other-user")));
        // Assigned in place: the address given to setInstance() stays the same while counter,
        // script and options go back to their defaults.
        m_biometrics = FakeBiometrics{};
    }

    // The gate's one decision, from the user's flag and the device.
    void decision_data()
    {
        QTest::addColumn<QString>("flagOwner");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("locked");
        // An empty owner writes no preference, which separates a missing flag from one stored as
        // false.
        QTest::addRow("no flag") << "" << false << true << true << false;
        QTest::addRow("flag off") << "own" << false << true << true << false;
        QTest::addRow("another user's flag") << "other" << true << true << true << false;
        // The gate opens when neither question is answered yes, as a lock nobody could pass would
        // otherwise remain; one yes is enough to lock, as the next two rows show.
        QTest::addRow("flag on, no support at all") << "own" << true << false << false << false;
        QTest::addRow("flag on, biometrics") << "own" << true << true << false << true;
        QTest::addRow("flag on, device support only") << "own" << true << false << true << true;
    }
    void decision()
    {
        QFETCH(QString, flagOwner);
        QFETCH(bool, flag);
        QFETCH(bool, canCheck);
        QFETCH(bool, supported);
        QFETCH(bool, locked);
        if (!flagOwner.isEmpty())
            m_prefs->setBoolean(BiometricGateController::preferenceKey(flagOwner == "own" ? kUser : "other-user"),
                                flag);
        m_biometrics.canCheck = canCheck;
        m_biometrics.supported = supported;
        auto s = load();
        QVERIFY(s->isValid());
        BiometricGateController *ctl = controller(*s);
        QVERIFY(ctl);
        // The availability answers come through coroutines, so the lock state is read once
        // checking has ended.
        QTRY_VERIFY(!ctl->isChecking());
        QCOMPARE(ctl->isLocked(), locked);
        QCOMPARE(shown(*s, "lockScreen"), locked);
        QCOMPARE(shown(*s, "mainStandIn"), !locked);
        // A lock opens the prompt at once; an open gate never asks.
        QCOMPARE(m_biometrics.prompts, locked ? 1 : 0);
    }

    void lockPath()
    {
        m_prefs->setBoolean(BiometricGateController::preferenceKey(kUser), true);
        m_biometrics.answers = {false, std::nullopt, true}; // cancel, error, success
        auto s = load();
        QVERIFY(s->isValid());
        BiometricGateController *ctl = controller(*s);
        QTRY_VERIFY(!ctl->isChecking());

        // Locked, with the prompt already asked for; the cancel keeps the lock.
        QVERIFY(ctl->isLocked());
        QTRY_COMPARE(m_biometrics.prompts, 1);
        QCOMPARE(m_biometrics.reason, QStringLiteral("Pindai sidik jari atau wajah Anda untuk membuka Fenvaro."));
        QVERIFY(m_biometrics.options.biometricOnly && m_biometrics.options.stickyAuth &&
                m_biometrics.options.useErrorDialogs && m_biometrics.options.sensitiveTransaction);
        // Gives the cancel time to arrive; without the wait the checks below could pass before the
        // gate has handled it.
        QmlScene::wait(50);
        QVERIFY(shown(*s, "lockScreen"));
        QVERIFY(!shown(*s, "mainStandIn"));
        auto *button = qobject_cast<QQuickItem *>(s->find(QStringLiteral("unlockButton")));
        QVERIFY(button && button->isVisible() && button->isEnabled());
        QCOMPARE(button->property("text").toString(), QStringLiteral("Buka Kunci"));

        // "Buka Kunci": the prompt fails; the error is logged and the lock stays.
        {
            LogCapture log;
            // The expected warning is announced beforehand; Qt Test also fails the slot if it
            // never comes.
            QTest::ignoreMessage(QtWarningMsg, "Error biometric gate authentication: sensor error");
            s->click(button);
            QTRY_COMPARE(m_biometrics.prompts, 2);
            QmlScene::wait(50);
            QCOMPARE(log.count(QStringLiteral("Error biometric gate authentication: sensor error")), 1);
        }
        QVERIFY(!ctl->isAuthenticated());
        QVERIFY(shown(*s, "lockScreen"));
        QVERIFY(!shown(*s, "mainStandIn"));

        // Again: the prompt passes and the main layout shows.
        s->click(button);
        QTRY_VERIFY(ctl->isAuthenticated());
        QCOMPARE(m_biometrics.prompts, 3);
        QTRY_VERIFY(shown(*s, "mainStandIn"));
        QVERIFY(!shown(*s, "lockScreen"));
    }

    // Pictures of the busy screen while the device is asked and of the lock
    // screen once the first prompt was cancelled.
    void screenshots_data() { Screenshots::addModeAndWidthRows(); }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QString form = width > 800 ? QStringLiteral("desktop") : QStringLiteral("phone");
        m_prefs->setBoolean(BiometricGateController::preferenceKey(kUser), true);
        // Long enough for the window to come to rest while the gate is still checking, and well
        // under the 5 seconds allowed for the end of checking below.
        m_biometrics.answerDelayMs = 1500;
        // Built here and not through load(), which has no size argument.
        auto s = std::make_unique<QmlScene>(sceneQml, ScreenFixture::sizeFor(width));
        QVERIFY(s->isValid());
        BiometricGateController *ctl = controller(*s);
        QVERIFY(QmlTestSupport::waitUntilStill(s->window()));
        QVERIFY(ctl->isChecking());
        QVERIFY(
            Screenshots::save(s->window()->grabWindow(), QStringLiteral("biometric-checking-%1-%2").arg(form, mode)));
        QTRY_VERIFY_WITH_TIMEOUT(!ctl->isChecking(), 5000);
        // The script is empty, so this prompt counts as cancelled and the lock screen stays for
        // the picture.
        QTRY_COMPARE(m_biometrics.prompts, 1);
        QVERIFY(QmlTestSupport::waitUntilStill(s->window()));
        QVERIFY(shown(*s, "lockScreen"));
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("biometric-locked-%1-%2").arg(form, mode)));
        ScreenFixture::showMode(QStringLiteral("system"));
    }
};

QTEST_MAIN(TestBiometricGate)
#include "test_biometric_gate.moc"
