#include "app_run.h"

#include "coro_wait.h"
#include "qml_test_support.h"

#include "core/platform/window_theme.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/sync/sync_service.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QDeadlineTimer>
#include <QtTest>

namespace TestSupport {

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

void AppRun::settle() const
{
    if (!services || !services->sync)
        return;
    const SyncLock &lock = services->sync->lock();
    QDeadlineTimer deadline(20000);
    int quietFor = 0;
    while (quietFor < 400 && !deadline.hasExpired()) {
        QTest::qWait(50);
        quietFor = (lock.isLocked() || lock.waiting() > 0) ? 0 : quietFor + 50;
    }
}

AppWindow::AppWindow(QSize size)
{
    QmlTestSupport::registerFonts();
    WindowThemeRunner::install();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_engine.load(QUrl(QStringLiteral("qrc:/Fenvaro/Main.qml")));
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().value(0));
    if (m_window)
        m_window->resize(size);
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

QString AppWindow::gateView() const
{
    QObject *g = gate();
    QObject *current = g ? g->property("current").value<QObject *>() : nullptr;
    return current ? current->objectName() : QString();
}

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

QString shownToast()
{
    return ToastController::instance()->isVisible() ? ToastController::instance()->message() : QString();
}

} // namespace TestSupport
