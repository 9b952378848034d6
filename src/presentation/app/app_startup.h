#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class AiInsightNotifier;
class App;
class AuthNotifier;
class GeminiServiceProvider;
class QNetworkAccessManager;
class UserSessionManager;
class LocalDbService;
class LocalNotificationService;
class PbSyncBackend;
class Preferences;
class QQuickWindow;
class RealtimeSyncService;
class SecureStore;
class SyncEngine;
class SyncService;

// The process-wide services, made in the fixed start-up order and kept
// until exit. Destroyed in the reverse order.
struct AppServices
{
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<LocalDbService> database;
    std::unique_ptr<LocalNotificationService> notifications;
    std::unique_ptr<PbSyncBackend> syncBackend;
    std::unique_ptr<SyncEngine> syncEngine;
    std::unique_ptr<SyncService> sync;
    std::unique_ptr<RealtimeSyncService> realtime;
    std::unique_ptr<AuthNotifier> auth;
    std::unique_ptr<QNetworkAccessManager> aiNetwork;
    std::unique_ptr<GeminiServiceProvider> ai;
    std::unique_ptr<AiInsightNotifier> insight;
    std::unique_ptr<UserSessionManager> sessions;

    AppServices();
    ~AppServices();
};

// Start-up before the root view, strictly in order: the scene graph, fonts, ".env", the
// preferences and the backend client with its saved login, the local
// database, local notifications; then the sync services, the
// authentication holder, the model services, the AI insight holder (which
// lives for the process and follows the signed-in user) and the owner of
// the user's data holders, installed on `app`.
namespace AppStartup {
struct Options
{
    /// Protected storage of the saved login (the system keyring when null).
    std::shared_ptr<SecureStore> protectedStore;
    /// The database file ("" = the default file).
    QString databasePath;
    /// The preferences file ("" = the application's settings).
    QString preferencesPath;
    /// Load ".env" from its usual places (tests load their own).
    bool loadEnv = true;
};

/// What Qt Quick draws with.
enum class SceneGraph {
    /// Qt's own choice, or the one its environment variables ask for.
    Default,
    /// Qt Quick's software renderer, which redraws only what changed.
    Software,
};

/// Where the name of the machine's renderer is read before any window.
enum class RendererProbe {
    /// The OpenGL renderer's name, from a context made for the purpose (Linux
    /// and the other systems where Qt Quick draws with OpenGL).
    OpenGl,
    /// The description of the first Direct3D adapter, Direct3D's default
    /// (Windows, where Qt Quick draws with Direct3D and an OpenGL driver
    /// would be loaded for nothing).
    Direct3DAdapter,
    /// Nothing is asked (macOS, where Qt Quick draws with Metal on the
    /// machine's own graphics processor).
    None,
};

/// The probe for a system of `kernelType`, as QSysInfo::kernelType() names it
/// ("linux", "winnt", "darwin", "freebsd", …).
RendererProbe rendererProbeFor(const QString &kernelType);

/// The scene graph for a machine with or without a graphics device
/// (`graphicsDevice`: a render node or a graphics card device under /dev)
/// whose renderer is called `rendererName` (the OpenGL renderer or the
/// Direct3D adapter, as rendererProbeFor says; "" when none was asked or
/// could be read), with QT_QUICK_BACKEND and QSG_RHI_BACKEND set to
/// `quickBackend` and `rhiBackend` ("" when unset): software where the
/// renderer can only be a software rasteriser (no graphics device, Mesa's
/// llvmpipe, softpipe or swrast, the "Microsoft Basic Render Driver" of
/// Direct3D or the "GDI Generic" OpenGL of Windows), since that draws every
/// frame of the whole window with the processor; Qt's choice where the user
/// asked for a backend or a graphics processor answers.
SceneGraph sceneGraphFor(bool graphicsDevice, const QString &rendererName, const QString &quickBackend,
                         const QString &rhiBackend);

/// The one log line that says what was chosen and why.
QString sceneGraphLogLine(SceneGraph choice, const QString &rendererName, const QString &quickBackend,
                          const QString &rhiBackend);

/// Makes that choice for this process from its environment, its devices
/// and, where there is a graphics device, its renderer's name (asking an
/// OpenGL renderer loads the OpenGL driver, which a software rasteriser's
/// makes tens of megabytes), and logs it once. Call once the application
/// object exists and before any window is made; run() calls it first.
SceneGraph chooseSceneGraph();

/// Runs the steps; failures of the database and notification steps are
/// logged and start-up goes on. The scene graph is chosen first.
QCoro::Task<> run(App *app, AppServices *services, Options options);

/// Notes every frame `window` draws, so that handing free memory back to the
/// system at rest waits for a pause in its drawing, and asks for that
/// hand-back whenever the window changes state. Call once, for the root
/// window, when the root view is created.
void noteFramesOf(QQuickWindow *window);
} // namespace AppStartup
