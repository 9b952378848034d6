/*
 * Starts the whole program inside a test process and drives its real QML window with synthetic
 * mouse, wheel and key events. A device record supplies the secure store and file paths, startup
 * runs to completion on them, and a window then loads the main QML on top of the services. Items
 * are looked up by object name, and nearly every input helper goes through that one lookup.
 * Services and notifiers are also reached through process-wide instances, so teardown has to clear
 * what the next run would otherwise inherit.
 */
#include "app_run.h"

#include "coro_wait.h"
#include "qml_test_support.h"
#include "sync_stack.h"

#include "core/platform/window_theme.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/sync/sync_service.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QDeadlineTimer>
#include <QQmlComponent>
#include <QWheelEvent>
#include <QtTest>

namespace TestSupport {

// Blocks until the startup coroutine is done, so callers get a started app and the local options
// outlive their use.
AppRun::AppRun(std::shared_ptr<SecureStore> store, const QString &dbPath, const QString &prefsPath)
{
    app = std::make_unique<App>(nullptr);
    services = std::make_unique<AppServices>();
    AppStartup::Options options;
    options.protectedStore = std::move(store);
    options.databasePath = dbPath;
    options.preferencesPath = prefsPath;
    options.loadEnv = false;
    wait(AppStartup::run(app.get(), services.get(), options));
}

AppRun::~AppRun()
{
    // Unawaited pushes would resume into the torn-down services. In the
    // program the event loop has ended before anything is destroyed.
    settle();
    // The services go before the app they were started with. Pending persistence is flushed after
    // that, while the PocketBase core can still be reached, and the service is reset last.
    services.reset();
    app.reset();
    if (PbCore::instance())
        wait(PbCore::instance()->flushPersistence());
    PocketbaseService::resetForTesting();
}

AuthNotifier *AppRun::auth() const
{
    return services->auth.get();
}

// Returns at once when startup left no sync service, so the destructor can call it after a partial
// start.
void AppRun::settle() const
{
    if (!services || !services->sync)
        return;
    waitForSyncQuiet(services->sync->lock(), 400, 50, 20000);
}

// An empty function means no start-up work, so the QML loads at once.
AppWindow::AppWindow(QSize size) : AppWindow(size, {}) {}

AppWindow::AppWindow(QSize size, const std::function<void()> &startUp)
{
    QmlTestSupport::registerFonts();
    WindowThemeRunner::install();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    const QUrl url(QStringLiteral("qrc:/Fenvaro/Main.qml"));
    if (startUp) {
        // As in main: the types load on the engine's loader thread meanwhile.
        QQmlComponent types(&m_engine, url, QQmlComponent::Asynchronous);
        startUp();
    }
    // A qrc URL loads synchronously, so the root object can be read on the next line. After a
    // failed load the list is empty, value(0) gives null, and the lookups below return null or
    // empty.
    m_engine.load(url);
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
    if (m_window)
        m_window->resize(size);
    AppStartup::noteFramesOf(m_window);
}

AppWindow::~AppWindow() = default;

bool AppWindow::expose()
{
    return m_window && QTest::qWaitForWindowExposed(m_window);
}

QObject *AppWindow::findObject(const char *name) const
{
    return m_window ? m_window->findChild<QObject *>(QString::fromLatin1(name)) : nullptr;
}

// Yields an empty string while the gate or its current view is missing, which lets callers poll it
// during loading.
QString AppWindow::gateView() const
{
    QObject *g = gate();
    QObject *current = g ? g->property("current").value<QObject *>() : nullptr;
    return current ? current->objectName() : QString();
}

// A named scope that isn't found gives null instead of a match from elsewhere in the window.
// findChild follows QObject parents, which can differ from the visual tree, hence the second
// search. Visibility is not checked here.
QQuickItem *AppWindow::find(const char *name, const char *scopeName) const
{
    if (!m_window)
        return nullptr;
    QQuickItem *scope = m_window->contentItem();
    if (scopeName) {
        scope = QmlTestSupport::findItem(scope, QString::fromLatin1(scopeName));
        if (!scope)
            return nullptr;
    }
    if (auto *i = scope->findChild<QQuickItem *>(QString::fromLatin1(name)))
        return i;
    return QmlTestSupport::findItem(scope, QString::fromLatin1(name));
}

// Clicks the item's centre in scene coordinates: a 100x40 item at (20, 300) is hit at (70, 320). A
// failed check returns from this helper only, and the calling test runs on.
void AppWindow::click(const char *name, const char *scopeName)
{
    // Columns place their children at the next polish.
    QTest::qWait(50);
    QQuickItem *i = find(name, scopeName);
    QVERIFY2(i, name);
    QVERIFY2(i->isVisible(), name);
    const QPointF c = i->mapToScene(QPointF(i->width() / 2, i->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, c.toPoint());
}

// Keys go to the window, which hands them to the focused item, so focus comes first. Characters
// outside Latin-1 become 0 and can't be typed; the last comparison also catches input the field
// refused.
void AppWindow::type(const char *inputName, const QString &text, const char *scopeName)
{
    QQuickItem *input = find(inputName, scopeName);
    QVERIFY2(input, inputName);
    input->forceActiveFocus();
    input->setProperty("text", QString());
    for (QChar ch : text)
        QTest::keyClick(m_window, char(ch.toLatin1()));
    QCOMPARE(input->property("text").toString(), text);
}

void AppWindow::clickAt(QPointF scenePos)
{
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, scenePos.toPoint());
}

// Drags from 20 pixels inside the right edge over 80% of the width, in small moves so that drag
// handlers see a gradual motion. At width 300 it runs from x 280 to 40 in 12 moves of 20.
void AppWindow::swipeLeft(const char *name, const char *scopeName)
{
    QTest::qWait(50);
    QQuickItem *i = find(name, scopeName);
    QVERIFY2(i && i->isVisible(), name);
    const QPointF start = i->mapToScene(QPointF(i->width() - 20, i->height() / 2));
    const QPointF end = start - QPointF(i->width() * 0.8, 0);
    QTest::mousePress(m_window, Qt::LeftButton, {}, start.toPoint());
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(m_window, (start + (end - start) * step / 12.0).toPoint(), 16);
    QTest::mouseRelease(m_window, Qt::LeftButton, {}, end.toPoint(), 16);
}

void AppWindow::scrollIntoView(const char *name, const char *scopeName)
{
    QTest::qWait(50);
    QQuickItem *i = find(name, scopeName);
    QVERIFY2(i, name);
    const QRectF window(QPointF(0, 0), QSizeF(m_window->size()));
    // Only the vertical extent counts, with half a pixel of slack for rounding. An item taller
    // than the box can never pass.
    auto inside = [&](const QRectF &box) {
        const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
        return r.top() >= box.top() - 0.5 && r.bottom() <= box.bottom() + 0.5;
    };
    // The innermost list first, then the pages around it. The wheel turns
    // over the middle of the view, else near its left edge (a control in the
    // middle may take the wheel for itself).
    for (QQuickItem *view = i->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        const QRectF box = view->mapRectToScene(QRectF(0, 0, view->width(), view->height())).intersected(window);
        for (const QPointF at : {box.center(), QPointF(box.left() + 8, box.center().y())}) {
            for (int turn = 0; turn < 80 && !inside(box); ++turn) {
                const QRectF r = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
                // One wheel notch: positive moves the content down to reveal an item above the
                // box, negative reveals one below.
                const int delta = r.top() < box.top() ? 120 : -120;
                const qreal before = view->property("contentY").toReal();
                QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(m_window, &wheel);
                QTest::qWait(40);
                // qFuzzyCompare is relative and unreliable near zero, hence the added 1. An
                // unmoved view ends the turns at this point only; the next point, then the outer
                // lists, still get their try.
                if (qFuzzyCompare(before + 1, view->property("contentY").toReal() + 1)) {
                    QTest::qWait(200); // the wheel's flick may still be under way
                    if (qFuzzyCompare(before + 1, view->property("contentY").toReal() + 1))
                        break;
                }
            }
        }
    }
    QTest::qWait(300); // the flick comes to rest
    QVERIFY2(inside(window), qPrintable(QStringLiteral("%1 never scrolled into view").arg(QString::fromLatin1(name))));
}

// Looks before each pause, but a timeout of 0 has already expired and returns false without
// looking.
bool AppWindow::waitForItem(const char *name, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (QQuickItem *i = find(name); i && i->isVisible())
            return true;
        QTest::qWait(20);
    }
    return false;
}

QString shownToast()
{
    return ToastController::instance()->isVisible() ? ToastController::instance()->message() : QString();
}

// Every call gives a new store and new file names, such as app2.db with prefs2.ini. Starting again
// with the same device reuses its store and files, as a restart would.
AppDevice AppDevices::next()
{
    ++m_n;
    return {std::make_shared<MemorySecureStore>(), m_dir.filePath(QStringLiteral("app%1.db").arg(m_n)),
            m_dir.filePath(QStringLiteral("prefs%1.ini").arg(m_n))};
}

std::unique_ptr<AppRun> startApp(const AppDevice &device)
{
    auto run = std::make_unique<AppRun>(device.store, device.db, device.prefs);
    run->auth()->setLogoutPushLimit(std::chrono::milliseconds(1500));
    return run;
}

// A missing lock screen counts as unlocked, while a missing gate or controller counts as not
// shown.
bool mainLayoutShown(const AppWindow &w)
{
    QQuickItem *gate = w.find("biometricGate");
    QObject *ctl = gate ? gate->property("controller").value<QObject *>() : nullptr;
    QQuickItem *main = w.find("mainLayoutPage");
    QQuickItem *lock = w.find("lockScreen");
    return main && main->isVisible() && ctl && ctl->property("showChild").toBool() && !(lock && lock->isVisible());
}

void signInThroughTheForm(AppWindow &w, const QString &email, const QString &password)
{
    QTRY_COMPARE(w.gateView(), QStringLiteral("loginPage"));
    QTest::qWait(600); // the form's entrance
    w.type("emailInput", email, "loginPage");
    w.type("passwordInput", password, "loginPage");
    w.click("loginButton", "loginPage");
    QTRY_COMPARE_WITH_TIMEOUT(w.gateView(), QStringLiteral("biometricGate"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(mainLayoutShown(w), 10000);
}

// The notifiers get a raw pointer to the preferences and the caller gets the ownership, so keep
// the result for as long as they are in use.
std::unique_ptr<Preferences> installThemeHolders(const QString &path, QObject *parent)
{
    auto prefs = std::make_unique<Preferences>(path);
    ThemeNotifier::setInstance(new ThemeNotifier(prefs.get(), parent));
    PaletteNotifier::setInstance(new PaletteNotifier(prefs.get(), parent));
    NotificationSettingsNotifier::setInstance(new NotificationSettingsNotifier(prefs.get(), nullptr, parent));
    return prefs;
}

} // namespace TestSupport
