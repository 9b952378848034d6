// The application as a user meets it: the real start-up, the real Main.qml
// window offscreen and the real backend server (with its mail log instead
// of a mail server). The protected store is an in-memory one shared between
// runs, standing for the keyring; a "restart" tears the whole application
// context down and builds it again over the same store, database and
// preferences file.

#include "app_run.h"
#include "coro_wait.h"
#include "pb_test_server.h"
#include "qml_test_support.h"
#include "screenshots.h"
#include "test_main_support.h"

#include "core/config/env_config.h"
#include "core/platform/preferences.h"
#include "core/platform/window_theme.h"
#include "data/services/notification/local_notification_service.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/pocketbase/secure_store.h"
#include "data/services/sync/sync_service.h"
#include "presentation/app/app_startup.h"
#include "presentation/auth/biometric_gate_controller.h"
#include "presentation/app/app.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using QmlTestSupport::findItem;
using TestSupport::AppDevice;
using TestSupport::AppRun;
using TestSupport::AppWindow;
using TestSupport::mainLayoutShown;
using TestSupport::startApp;

namespace {
const QString kPassword = QStringLiteral("rahasia-123");
} // namespace

class TestAuthFlow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<PbTestServer> m_server;
    std::unique_ptr<Preferences> m_themePrefs;
    TestSupport::AppDevices m_devices{m_dir};

    static QObject *gateController(AppWindow &w)
    {
        QObject *gate = w.find("biometricGate");
        return gate ? gate->property("controller").value<QObject *>() : nullptr;
    }
    static int currentTab(AppWindow &w)
    {
        QObject *c = w.findObject("mainLayoutController");
        return c ? c->property("currentIndex").toInt() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        // The theme holders are made once for the process and keep their
        // store; here they get one that outlives every run.
        m_themePrefs = TestSupport::installThemeHolders(m_dir.filePath(QStringLiteral("theme.ini")), this);

        m_server = std::make_unique<PbTestServer>();
        m_server->setServeArgs({QStringLiteral("--dev-mail-log"), QStringLiteral("--demo-account")});
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        EnvConfig::loadFromText(QStringLiteral("POCKETBASE_URL=") + m_server->baseUrl());
    }
    void cleanupTestCase()
    {
        m_server.reset();
        EnvConfig::resetForTesting();
    }
    void init() { ToastController::instance()->dismiss(); }

    // The gate switches only when a user appears or disappears: a new user
    // object for the same account keeps the biometric gate and the main
    // layout with their state; a sign-out shows the login screen at once and
    // the next sign-in builds a new main layout on its first tab. The lock
    // the user switched on cannot be checked on this desktop, so the gate
    // opens all the same.
    void gateFollowsTheUserOnly()
    {
        const QString email = QStringLiteral("gita.gate@example.com");
        const QString id = m_server->createUser(email, kPassword, QStringLiteral("Gita"));
        QVERIFY(!id.isEmpty());
        const AppDevice d = m_devices.next();
        auto run = startApp(d);
        Preferences::instance()->setBoolean(BiometricGateController::preferenceKey(id), true);

        AppWindow w(QSize(390, 844));
        QVERIFY(w.expose());
        QCOMPARE(w.gateView(), QStringLiteral("loginPage"));

        TestSupport::wait(run->auth()->login(email, kPassword));
        QCOMPARE(w.gateView(), QStringLiteral("biometricGate"));
        QObject *ctl = gateController(w);
        QVERIFY(ctl);
        QTRY_VERIFY(!ctl->property("checking").toBool());
        QVERIFY(!ctl->property("locked").toBool());
        QTRY_VERIFY(mainLayoutShown(w));

        QPointer<QQuickItem> gate = w.find("biometricGate");
        QPointer<QQuickItem> main = w.find("mainLayoutPage");
        QMetaObject::invokeMethod(w.findObject("mainLayoutController"), "goToTab", Q_ARG(int, 2));
        QCOMPARE(currentTab(w), 2);
        main->setProperty("probe", 42); // stands for the layout's own state

        // A new avatar: a new user object for the same account.
        const QString path = m_dir.filePath(QStringLiteral("avatar.png"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QVERIFY(img.save(path));
        QPointer<AppUser> before = run->auth()->user();
        QSignalSpy replaced(run->auth(), &AuthNotifier::userChanged);
        TestSupport::wait(run->auth()->updateAvatar(path));
        QVERIFY(replaced.count() >= 1);
        QVERIFY(run->auth()->user() != before.data());
        QVERIFY(!run->auth()->user()->avatar().isEmpty());
        QTest::qWait(100);
        QCOMPARE(w.find("biometricGate"), gate.data());
        QCOMPARE(w.find("mainLayoutPage"), main.data());
        QCOMPARE(main->property("probe").toInt(), 42);
        QCOMPARE(currentTab(w), 2);

        // Sign-out: the login screen the moment the user is gone, long
        // before the pushes of the sign-out have ended.
        QString viewWhenGone;
        connect(run->auth(), &AuthNotifier::userChanged, this, [&] {
            if (!run->auth()->user())
                viewWhenGone = w.gateView();
        });
        TestSupport::wait(run->auth()->logout());
        QCOMPARE(viewWhenGone, QStringLiteral("loginPage"));
        QCOMPARE(w.gateView(), QStringLiteral("loginPage"));
        QTRY_VERIFY(gate.isNull());
        QTRY_VERIFY(main.isNull());
        disconnect(run->auth(), &AuthNotifier::userChanged, this, nullptr);

        // Signing in again builds everything anew, on the first tab.
        TestSupport::wait(run->auth()->login(email, kPassword));
        QCOMPARE(w.gateView(), QStringLiteral("biometricGate"));
        QTRY_VERIFY(mainLayoutShown(w));
        QVERIFY(!w.find("mainLayoutPage")->property("probe").isValid());
        QCOMPARE(currentTab(w), 0);
        TestSupport::wait(run->auth()->logout());
    }

    // A sign-out closes every page, dialog and sheet of the main layout at
    // once (each answers nothing), so nothing of the previous user stays
    // above the login screen and the login screen is usable at once.
    void signOutClosesEveryEntry()
    {
        const QString email = QStringLiteral("sinta.keluar@example.com");
        QVERIFY(!m_server->createUser(email, kPassword, QStringLiteral("Sinta")).isEmpty());
        auto run = startApp(m_devices.next());
        AppWindow w(QSize(1280, 800));
        QVERIFY(w.expose());
        TestSupport::wait(run->auth()->login(email, kPassword));
        QTRY_VERIFY(mainLayoutShown(w));

        QQuickItem *main = w.find("mainLayoutPage");
        QQmlExpression open(qmlContext(main), main, QStringLiteral(R"(
            (function () {
                var answers = []
                var note = function (kind) { return function (r) { answers.push(kind + ":" + (r === undefined ? "none" : r)) } }
                Navigator.push("qrc:/Fenvaro/presentation/notification/NotificationPage.qml", {}, note("page"))
                InputHubNavigation.openInputHub(true, 56)
                Navigator.openSheet("qrc:/Fenvaro/presentation/widgets/BusyDots.qml", {}, note("sheet"))
                AppConfirmDialog.show({ title: "Hapus?", message: "x", confirmLabel: "Hapus", icon: 0xF546 }, note("dialog"))
                return answers
            })()
        )"));
        QJSValue answers = open.evaluate().value<QJSValue>();
        QVERIFY2(!open.hasError(), qPrintable(open.error().toString()));
        QQmlExpression depth(qmlContext(main), main, QStringLiteral("Navigator.depth"));
        QCOMPARE(depth.evaluate().toInt(), 4);

        QQmlExpression depthAfter(qmlContext(w.gate()), w.gate(), QStringLiteral("Navigator.depth"));
        int depthWhenGone = -1;
        connect(run->auth(), &AuthNotifier::userChanged, this, [&] {
            if (!run->auth()->user())
                depthWhenGone = depthAfter.evaluate().toInt();
        });
        TestSupport::wait(run->auth()->logout());
        disconnect(run->auth(), &AuthNotifier::userChanged, this, nullptr);
        QCOMPARE(depthWhenGone, 0);
        QCOMPARE(answers.toVariant().toStringList(), (QStringList{"dialog:none", "sheet:none", "page:none"}));
        QTRY_VERIFY(!w.find("inputHubPage"));
        QTRY_VERIFY(w.find("loginPage") && w.find("loginPage")->isEnabled());
    }

    // A login restored at start shows the main layout at once; the check
    // of that login then replaces the user object, and the gate keeps its
    // objects across it.
    void restoredLoginKeepsTheGateThroughItsCheck()
    {
        const QString email = QStringLiteral("hadi.restore@example.com");
        QVERIFY(!m_server->createUser(email, kPassword, QStringLiteral("Hadi")).isEmpty());
        const AppDevice d = m_devices.next();
        {
            auto first = startApp(d);
            TestSupport::wait(first->auth()->login(email, kPassword));
        }
        auto run = startApp(d);
        QVERIFY(run->auth()->isSignedIn());
        // The check needs two answers of the server; none can have arrived
        // before the window is built, as no event has been handled yet.
        QVERIFY(!run->auth()->isSessionChecked());
        QSignalSpy replaced(run->auth(), &AuthNotifier::userChanged);
        AppWindow w(QSize(1280, 800));
        QCOMPARE(w.gateView(), QStringLiteral("biometricGate"));
        QPointer<QQuickItem> gate = w.find("biometricGate");
        QVERIFY(w.expose());
        QTRY_VERIFY(mainLayoutShown(w));
        QPointer<QQuickItem> main = w.find("mainLayoutPage");
        QMetaObject::invokeMethod(w.findObject("mainLayoutController"), "goToTab", Q_ARG(int, 1));

        QSignalSpy checked(run->auth(), &AuthNotifier::sessionCheckFinished);
        if (!run->auth()->isSessionChecked())
            QVERIFY(checked.wait(20000));
        QVERIFY(replaced.count() >= 1);
        QVERIFY(run->auth()->isSignedIn());
        QCOMPARE(run->auth()->user()->email(), email);
        QTest::qWait(100);
        QCOMPARE(w.find("biometricGate"), gate.data());
        QCOMPARE(w.find("mainLayoutPage"), main.data());
        QCOMPARE(currentTab(w), 1);
        TestSupport::wait(run->auth()->logout());
    }

    // The password changed on another device while signed in here. The
    // first action whose push the server refuses ends the session: an
    // expense whose create is refused, or a delete whose record the old
    // token can no longer see. The login screen then says why, and the
    // toast of the action that revealed it ("Transaksi dihapus") is not
    // left over it.
    void refusedLoginEndsTheSessionWithItsNotice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addRow("an expense added") << "add";
        QTest::addRow("a transaction deleted") << "delete";
    }
    void refusedLoginEndsTheSessionWithItsNotice()
    {
        QFETCH(QString, action);
        const QString email = QStringLiteral("rina.%1@example.com").arg(action);
        const QString id = m_server->createUser(email, kPassword, QStringLiteral("Rina"));
        QVERIFY(!id.isEmpty());
        auto run = startApp(m_devices.next());
        AppWindow w(QSize(1280, 800));
        QVERIFY(w.expose());
        TestSupport::wait(run->auth()->login(email, kPassword));
        QTRY_VERIFY(mainLayoutShown(w));
        QPointer<TransactionNotifier> holder = run->app->transactionProvider();
        QVERIFY(holder);
        const auto expense = [&](qint64 amount) {
            return Transaction{.userId = id,
                               .amount = amount,
                               .isExpense = true,
                               .category = QStringLiteral("Makanan"),
                               .date = QDateTime::currentDateTime()};
        };
        TestSupport::wait(holder->addTransaction(expense(25000)));
        run->settle();
        QTRY_VERIFY(!holder->state().items.isEmpty() && holder->state().items.first().pbId);
        const qint64 stored = *holder->state().items.first().id;
        QObject *history = nullptr;
        if (action == QStringLiteral("delete")) {
            QMetaObject::invokeMethod(w.findObject("mainLayoutController"), "goToTab", Q_ARG(int, 2));
            QTRY_VERIFY((history = w.findObject("historyController")));
        }
        ToastController::instance()->dismiss();

        const QString renewed = QStringLiteral("sandi-baru-98765");
        QVERIFY(m_server->setPassword(id, renewed));
        // The login screen comes with the session's end; the toast shown then
        // is the one it opens with.
        bool gone = false;
        QString toastWhenGone;
        connect(run->auth(), &AuthNotifier::userChanged, this, [&] {
            if (!gone && !run->auth()->user()) {
                gone = true;
                toastWhenGone = TestSupport::shownToast();
            }
        });
        if (action == QStringLiteral("add"))
            TestSupport::wait(holder->addTransaction(expense(40000)));
        else
            QMetaObject::invokeMethod(history, "deleteTransaction", Q_ARG(qint64, stored));

        QTRY_VERIFY_WITH_TIMEOUT(gone, 15000);
        disconnect(run->auth(), &AuthNotifier::userChanged, this, nullptr);
        QCOMPARE(w.gateView(), QStringLiteral("loginPage"));
        QCOMPARE(toastWhenGone, QStringLiteral("Sesi tidak aktif. Silakan login ulang."));
        QCOMPARE(ToastController::instance()->type(), QStringLiteral("error"));
        // Nothing of the action shows after it.
        QTest::qWait(500);
        QCOMPARE(TestSupport::shownToast(), QStringLiteral("Sesi tidak aktif. Silakan login ulang."));
        if (!Screenshots::folder().isEmpty()) {
            QVERIFY(QmlTestSupport::waitUntilStill(w.window()));
            QVERIFY(Screenshots::save(w.window()->grabWindow(), QStringLiteral("login-session-ended-") + action));
        }
        // The notice is told once: the next login screen has none.
        ToastController::instance()->dismiss();
        TestSupport::wait(run->auth()->login(email, renewed));
        QTRY_VERIFY(mainLayoutShown(w));
        TestSupport::wait(run->auth()->logout());
        QCOMPARE(w.gateView(), QStringLiteral("loginPage"));
        QTest::qWait(100);
        QCOMPARE(TestSupport::shownToast(), QString());
    }

    // The demo account the run command prints signs in through the login
    // form as a new user would type it.
    void printedDemoAccountSignsInThroughTheForm()
    {
        QVERIFY(m_server->waitForOutput("Demo account created"));
        static const QRegularExpression printed(QStringLiteral("Demo account created: e-mail (\\S+) password (\\S+)"));
        const QRegularExpressionMatch m = printed.match(QString::fromUtf8(m_server->output()));
        QVERIFY2(m.hasMatch(), m_server->output().constData());
        const QString email = m.captured(1);
        const AppDevice d = m_devices.next();
        auto run = startApp(d);
        AppWindow w(QSize(390, 844));
        QVERIFY(w.expose());
        QCOMPARE(w.gateView(), QStringLiteral("loginPage"));
        TestSupport::signInThroughTheForm(w, email, m.captured(2));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(run->auth()->user()->email(), email);
        QCOMPARE(run->auth()->user()->name(), QStringLiteral("Demo"));
        QCOMPARE(TestSupport::shownToast(), QString());
        run->settle(); // the first synchronisation's pushes end before the sign-out
        TestSupport::wait(run->auth()->logout());
    }

    // Register on the registration page, verify through the link of the
    // server's mail log, sign in on the login page, be restored at the next
    // start, sign out. In the phone and the desktop window.
    void wholeAccountFlow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("desktopLayout");
        QTest::addRow("phone") << QSize(390, 844) << false;
        QTest::addRow("desktop") << QSize(1280, 800) << true;
    }
    void wholeAccountFlow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, desktopLayout);
        const QString email = QStringLiteral("alur-%1@example.com").arg(QString::fromLatin1(QTest::currentDataTag()));
        const AppDevice d = m_devices.next();
        {
            auto run = startApp(d);
            AppWindow w(size);
            QVERIFY(w.expose());
            QCOMPARE(w.gateView(), QStringLiteral("loginPage"));

            // Registration.
            w.click("registerLink");
            QTRY_VERIFY(w.find("registerPage"));
            QTest::qWait(400); // the page's entrance
            w.type("nameInput", QStringLiteral("Dewi Lestari"), "registerPage");
            w.type("emailInput", email, "registerPage");
            w.type("passwordInput", kPassword, "registerPage");
            w.type("confirmInput", kPassword, "registerPage");
            w.click("registerButton", "registerPage");
            QTRY_VERIFY_WITH_TIMEOUT(w.find("registeredDialog"), 10000);
            QCOMPARE(TestSupport::shownToast(), QString());
            QVERIFY(!run->auth()->isSignedIn());
            QTest::qWait(400); // the dialog's entrance
            w.click("dialogPrimary", "registeredDialog");
            QTRY_VERIFY(!w.find("registerPage"));

            // Signing in before the address is confirmed opens the dialog
            // about the verification instead.
            w.type("emailInput", email, "loginPage");
            w.type("passwordInput", kPassword, "loginPage");
            w.click("loginButton", "loginPage");
            QTRY_VERIFY_WITH_TIMEOUT(w.find("verifyDialog"), 10000);
            QVERIFY(!run->auth()->isSignedIn());
            QTest::qWait(400);
            w.click("dialogSecondary", "verifyDialog");
            QTRY_VERIFY(!w.find("verifyDialog"));

            // The verification link of the mail the server logged.
            const QString token = m_server->waitForMailToken(QStringLiteral("verification"), email);
            QVERIFY2(!token.isEmpty(), m_server->output().right(2000).constData());
            int status = 0;
            m_server->request("POST", QStringLiteral("/api/collections/users/confirm-verification"), {{"token", token}},
                              {}, &status);
            QCOMPARE(status, 204);

            // Sign-in on the login page: the gate, not the page, moves on.
            w.click("loginButton", "loginPage");
            QTRY_COMPARE_WITH_TIMEOUT(w.gateView(), QStringLiteral("biometricGate"), 15000);
            QTRY_VERIFY(mainLayoutShown(w));
            QCOMPARE(run->auth()->user()->email(), email);
            QCOMPARE(run->auth()->user()->name(), QStringLiteral("Dewi Lestari"));
            QCOMPARE(w.find("mainSideBar")->isVisible(), desktopLayout);
            QCOMPARE(currentTab(w), 0);
            QCOMPARE(TestSupport::shownToast(), QString());
        }
        QVERIFY(d.store->entries().contains(PbCore::kAuthKey));

        // The next start restores the login: the main layout without a sign-in.
        auto run = startApp(d);
        QVERIFY(run->auth()->isSignedIn());
        AppWindow w(size);
        QVERIFY(w.expose());
        QCOMPARE(w.gateView(), QStringLiteral("biometricGate"));
        QTRY_VERIFY(mainLayoutShown(w));
        QSignalSpy checked(run->auth(), &AuthNotifier::sessionCheckFinished);
        if (!run->auth()->isSessionChecked())
            QVERIFY(checked.wait(20000));
        QVERIFY(run->auth()->isSignedIn());
        QCOMPARE(run->auth()->user()->email(), email);
        QCOMPARE(w.gateView(), QStringLiteral("biometricGate"));

        // Sign-out: the login page, and the saved login is gone.
        TestSupport::wait(run->auth()->logout());
        QCOMPARE(w.gateView(), QStringLiteral("loginPage"));
        QTRY_VERIFY(w.find("loginPage") && w.find("loginPage")->isVisible());
        TestSupport::wait(PbCore::instance()->flushPersistence());
        QVERIFY(!d.store->entries().contains(PbCore::kAuthKey));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestAuthFlow flow;
    return QTest::qExec(&flow, argc, argv);
}
#include "test_auth_flow.moc"
