#pragma once

// The whole application as a test starts it: the real start-up over a given
// protected store, database and preferences file, and the real Main.qml
// window offscreen. A "restart" destroys the run and builds another over the
// same files.

#include "core/platform/preferences.h"
#include "data/services/pocketbase/secure_store.h"
#include "presentation/app/app.h"
#include "presentation/app/app_startup.h"

#include <QPointF>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class AuthNotifier;

namespace TestSupport {

// One program run: the application object and the start-up's services,
// torn down in main's order. The saved login reaches the store before the
// backend client goes, as it would at a normal exit.
struct AppRun
{
    std::unique_ptr<App> app;
    std::unique_ptr<AppServices> services;

    AppRun(std::shared_ptr<SecureStore> store, const QString &dbPath, const QString &prefsPath);
    ~AppRun();
    AppRun(const AppRun &) = delete;
    AppRun &operator=(const AppRun &) = delete;

    AuthNotifier *auth() const;
    /// Waits until no push has held the sync lock for a while: the pushes a
    /// sign-in starts run on without being awaited.
    void settle() const;
};

// The application's own Main.qml window, as main loads it.
class AppWindow
{
public:
    explicit AppWindow(QSize size);
    /// As main builds it: Main.qml's types start loading, `startUp` runs
    /// (the start-up sequence) meanwhile, then the window is created.
    AppWindow(QSize size, const std::function<void()> &startUp);
    ~AppWindow();

    /// Shows the window and lets it draw its first frames.
    bool expose();
    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine *engine() { return &m_engine; }
    QObject *gate() const { return find("authGate"); }
    /// A non-visual object (a controller) anywhere in the window.
    QObject *findObject(const char *name) const;
    /// The view the sign-in gate shows now ("loginPage" or "biometricGate").
    QString gateView() const;
    /// The first item with this name, optionally below the item `scopeName`.
    QQuickItem *find(const char *name, const char *scopeName = nullptr) const;
    /// Clicks the middle of a visible item; fails the test when there is none.
    void click(const char *name, const char *scopeName = nullptr);
    /// Focuses an input, clears it and types `text` key by key (Latin-1).
    void type(const char *inputName, const QString &text, const char *scopeName = nullptr);

    /// Clicks a point of the window (scene coordinates).
    void clickAt(QPointF scenePos);
    /// Drags an item from near its right end most of its width to the left and lets go.
    void swipeLeft(const char *name, const char *scopeName = nullptr);
    /// Turns the mouse wheel over the list or page holding the item until it
    /// lies wholly inside it; fails the test when it never gets there.
    void scrollIntoView(const char *name, const char *scopeName = nullptr);
    /// Waits until an item of that name is visible (a page or sheet has opened).
    bool waitForItem(const char *name, int timeoutMs = 5000) const;

private:
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
};

/// The message of the toast shown now, or "".
QString shownToast();

// One device's own files: its protected store, database and preferences file.
struct AppDevice
{
    std::shared_ptr<MemorySecureStore> store;
    QString db;
    QString prefs;
};

// Hands out the files of a new device below a folder, one device a call.
class AppDevices
{
public:
    explicit AppDevices(const QTemporaryDir &dir) : m_dir(dir) {}
    AppDevice next();

private:
    const QTemporaryDir &m_dir;
    int m_n = 0;
};

/// Starts the application over the device's files. Pushes at sign-out are
/// cut short to keep tests quick; nothing waits on them.
std::unique_ptr<AppRun> startApp(const AppDevice &device);

/// The main layout is on screen behind an open gate.
bool mainLayoutShown(const AppWindow &w);

/// Fills and sends the login form as the user would; ends with the main
/// layout shown (the test fails where it never is).
void signInThroughTheForm(AppWindow &w, const QString &email, const QString &password);

/// Makes the theme, palette and notification-settings holders over a
/// preferences file at `path` and returns that file's store. The holders
/// live for the process and keep the store they were made with, so it must
/// outlive every run.
std::unique_ptr<Preferences> installThemeHolders(const QString &path, QObject *parent);

} // namespace TestSupport
