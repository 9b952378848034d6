// The application's own Main.qml window on a real X server without a window
// manager (run-under-xvfb.sh gives each run a private Xvfb). Resized from
// outside, as a user, a tiling tool or xdotool does, the window takes the
// new size at once, switches its layout across the breakpoints and draws
// every pixel of the new area: the check reads the X server's own pixels,
// not a render of the scene. With FENVARO_SHOTS_DIR set it saves them.
// Hidden and shown again, it drives the desktop foreground notice.

#include "app_run.h"
#include "coro_wait.h"
#include "pb_test_server.h"
#include "qml_test_support.h"
#include "screenshots.h"
#include "test_main_support.h"

#include "core/config/env_config.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/preferences.h"
#include "data/services/pocketbase/secure_store.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/theme_provider.h"

#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestDesktopWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_themePrefs;
    PbTestServer m_server;
    std::unique_ptr<TestSupport::AppRun> m_run;
    std::unique_ptr<TestSupport::AppWindow> m_main;
    QPointer<QQuickWindow> m_window;

    QQuickItem *find(const char *name) const
    {
        return m_window ? QmlTestSupport::findItem(m_window->contentItem(), QString::fromLatin1(name)) : nullptr;
    }
    // What the X server shows of the window, pixel for pixel.
    QImage serverPixels() const { return QGuiApplication::primaryScreen()->grabWindow(m_window->winId()).toImage(); }
    // Pixels the program left undrawn (X fills a grown window with black).
    static int undrawn(const QImage &img)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                n += (line[x] & 0xFFFFFF) == 0 ? 1 : 0;
        }
        return n;
    }

    // Resizes the window as a window manager would, through the X server.
    void resizeFromOutside(QSize size)
    {
        const int rc = QProcess::execute(QStringLiteral("xdotool"),
                                         {QStringLiteral("windowsize"), QString::number(m_window->winId()),
                                          QString::number(size.width()), QString::number(size.height())});
        QCOMPARE(rc, 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), size, 5000);
        QCOMPARE(m_window->contentItem()->size(), QSizeF(size));
    }
    // The X server's pixels: the whole new area is drawn.
    void expectAllDrawn(QSize size, const QString &shotName)
    {
        QImage img;
        QTRY_VERIFY_WITH_TIMEOUT((img = serverPixels(), img.size() == size && undrawn(img) == 0), 5000);
        if (Screenshots::folder().isEmpty())
            return;
        // The picture shows the window at rest, its entrances and fades ended.
        QVERIFY(QmlTestSupport::waitUntilStill(m_window));
        QVERIFY(Screenshots::save(serverPixels(), shotName));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsSet("FENVARO_NO_XVFB"))
            QSKIP("Xvfb or xdotool is not installed");
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs the xcb platform: run through tests/support/run-under-xvfb.sh");
        TestSupport::initTestEnvironment();
        QmlTestSupport::registerFonts();
        QVERIFY(m_dir.isValid());
        m_themePrefs = TestSupport::installThemeHolders(m_dir.filePath(QStringLiteral("theme.ini")), this);
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        EnvConfig::loadFromText(QStringLiteral("POCKETBASE_URL=") + m_server.baseUrl());

        m_run = std::make_unique<TestSupport::AppRun>(std::make_shared<MemorySecureStore>(),
                                                      m_dir.filePath(QStringLiteral("app.db")),
                                                      m_dir.filePath(QStringLiteral("prefs.ini")));
        // The chat sends through the model-service provider that start-up made.
        QVERIFY(m_run->app->aiServiceProvider());
        QCOMPARE(m_run->app->aiServiceProvider(), m_run->services->ai.get());

        m_main = std::make_unique<TestSupport::AppWindow>(QSize(1280, 800));
        m_window = m_main->window();
        QVERIFY(m_window);
        QVERIFY(m_main->expose());
        QCOMPARE(m_window->size(), QSize(1280, 800));
        QVERIFY(find("authShell"));
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_run.reset();
        EnvConfig::resetForTesting();
    }

    // One window, resized from outside row after row: phone, the single
    // sign-in column, the split frame, and back to the phone.
    void outsideResizeSwitchesTheLayoutAndDrawsTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("desktopFrame");
        QTest::addColumn<bool>("split");
        QTest::addRow("390x844 phone") << QSize(390, 844) << false << false;
        QTest::addRow("700x900 one column") << QSize(700, 900) << true << false;
        QTest::addRow("1280x800 split") << QSize(1280, 800) << true << true;
        QTest::addRow("601x640 one column") << QSize(601, 640) << true << false;
        QTest::addRow("390x844 phone again") << QSize(390, 844) << false << false;
    }
    void outsideResizeSwitchesTheLayoutAndDrawsTheWindow()
    {
        QFETCH(QSize, size);
        QFETCH(bool, desktopFrame);
        QFETCH(bool, split);
        resizeFromOutside(size);
        if (QTest::currentTestFailed())
            return;

        QQuickItem *shell = find("authShell");
        QVERIFY(shell);
        QCOMPARE(shell->size(), QSizeF(size));
        QCOMPARE(shell->property("desktop").toBool(), desktopFrame);
        QCOMPARE(shell->property("split").toBool(), split);
        QCOMPARE(find("authBrandPanel")->isVisible(), split);
        QQuickItem *box = find("authFormBox");
        const QRectF boxInWindow = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        QVERIFY2(boxInWindow.right() <= size.width(), qPrintable(QString::number(boxInWindow.right())));

        expectAllDrawn(size, QStringLiteral("window-resize-%1x%2").arg(size.width()).arg(size.height()));
    }

    // Signed in, the main layout follows the same outside resizes: the
    // phone form below the breakpoint, the side bar above it, every pixel
    // drawn each time.
    void signedInLayoutFollowsOutsideResizes()
    {
        const QString email = QStringLiteral("jendela@example.com");
        const QString password = QStringLiteral("rahasia-123");
        QVERIFY(!m_server.createUser(email, password, QStringLiteral("Jendela")).isEmpty());
        TestSupport::wait(m_run->auth()->login(email, password));
        QTRY_VERIFY_WITH_TIMEOUT(find("mainLayoutPage") && find("mainLayoutPage")->isVisible(), 10000);
        struct Step
        {
            QSize size;
            bool desktop;
        };
        for (const Step &step :
             {Step{QSize(1280, 800), true}, Step{QSize(390, 844), false}, Step{QSize(1280, 800), true}}) {
            resizeFromOutside(step.size);
            if (QTest::currentTestFailed())
                return;
            QTRY_COMPARE(find("mainSideBar")->isVisible(), step.desktop);
            QCOMPARE(find("mainBottomNavBar")->isVisible(), !step.desktop);
            QCOMPARE(find("mainLayoutPage")->size(), QSizeF(step.size));
            expectAllDrawn(step.size,
                           QStringLiteral("window-main-%1x%2").arg(step.size.width()).arg(step.size.height()));
            if (QTest::currentTestFailed())
                return;
        }
        TestSupport::wait(m_run->auth()->logout());
    }

    // The notice is made after the window, while the application is already
    // in the foreground: the first trip to the background and the return
    // from it are both told.
    void lifecycleToldOfTheFirstReturn()
    {
        m_window->requestActivate();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::applicationState(), Qt::ApplicationActive, 5000);
        DesktopAppLifecycle lifecycle;
        QCOMPARE(lifecycle.state(), AppLifecycle::State::Resumed);
        QSignalSpy changes(&lifecycle, &AppLifecycle::stateChanged);

        m_window->hide(); // the only window gone: the background
        QTRY_COMPARE_WITH_TIMEOUT(lifecycle.state(), AppLifecycle::State::Paused, 5000);
        m_window->show();
        m_window->requestActivate();
        QTRY_COMPARE_WITH_TIMEOUT(lifecycle.state(), AppLifecycle::State::Resumed, 5000);
        // Shown before it is activated again, the window may pass through
        // "inactive" on the way: what counts is one background, then one return.
        QList<AppLifecycle::State> seen;
        for (const auto &change : changes)
            seen << change.at(0).value<AppLifecycle::State>();
        QCOMPARE(seen.first(), AppLifecycle::State::Paused);
        QCOMPARE(seen.last(), AppLifecycle::State::Resumed);
        QCOMPARE(seen.count(AppLifecycle::State::Resumed), 1);
    }
};

QTEST_MAIN(TestDesktopWindow)
#include "test_desktop_window.moc"
