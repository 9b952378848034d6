/*
 * Brings up the process-wide services in one coroutine and takes them down again in the opposite
 * order. Before any window exists, environment variables, device nodes and a renderer name lead to
 * a choice between Qt's default scene graph and the software one. Later services are given raw
 * pointers to earlier ones, so AppServices owns them all and the order of construction is also the
 * order of dependency. App receives borrowed pointers along the way, and the destructor withdraws
 * them before their targets are freed. A last helper ties window events to the handing back of
 * free memory.
 */
#include "presentation/app/app_startup.h"

#include "core/config/env_config.h"
#include "core/errors.h"
#include "core/large_blocks.h"
#include "core/logging.h"
#include "core/platform/google_sign_out.h"
#include "core/platform/preferences.h"
#include "core/theme/fonts.h"
#include "data/services/ai/gemini_service_provider.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/notification/local_notification_service.h"
#include "data/services/pocketbase/pb_auth_service.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/pocketbase/secure_store.h"
#include "data/services/sync/pb_sync_backend.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/providers/ai_insight_provider.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/background_task_provider.h"

#include <QDir>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include <dxgi.h>
#endif

// Defined here because the header only forward-declares the services, and unique_ptr needs the
// complete type wherever it may delete one.
AppServices::AppServices() = default;

// The members are reset by hand because App and the static instances must drop their pointers
// between the steps. After this body they are all null, so their automatic destruction has nothing
// left to do. If App is already gone, the steps that clear its pointers are skipped.
AppServices::~AppServices()
{
    // The user's holders go first: they watch the auth holder and use the
    // sync services and the database below.
    if (App *app = App::instance()) {
        app->setUserSessions(nullptr);
        app->setServices(nullptr, nullptr, nullptr);
    }
    sessions.reset();
    // The comparison spares a holder that someone else installed in App, such as a test's: only a
    // pointer to the object about to be freed is cleared. The same check guards the provider and
    // the auth holder below.
    if (App *app = App::instance(); app && app->aiInsightProvider() == insight.get())
        app->setAiInsightProvider(nullptr);
    insight.reset();
    if (App *app = App::instance(); app && app->aiServiceProvider() == ai.get())
        app->setAiServiceProvider(nullptr);
    // The provider was built on the network manager and on the auth holder's aiKeys(), so it goes
    // before both.
    ai.reset();
    aiNetwork.reset();
    if (App *app = App::instance(); app && app->authProvider() == auth.get())
        app->setAuthProvider(nullptr);
    auth.reset();
    // Users go before what they use: realtime was given sync, the backend and the database, sync
    // was given the engine, and the engine was given the backend and the database.
    realtime.reset();
    sync.reset();
    syncEngine.reset();
    syncBackend.reset();
    if (LocalNotificationService::instance() == notifications.get())
        LocalNotificationService::setInstance(nullptr);
    notifications.reset();
    database.reset();
    if (Preferences::instance() == preferences.get())
        Preferences::setInstance(nullptr);
    preferences.reset();
}

AppStartup::RendererProbe AppStartup::rendererProbeFor(const QString &kernelType)
{
    if (kernelType == QLatin1String("winnt"))
        return RendererProbe::Direct3DAdapter;
    if (kernelType == QLatin1String("darwin"))
        return RendererProbe::None;
    // A name that is neither of the two, even an empty one, ends at the OpenGL probe.
    return RendererProbe::OpenGl;
}

AppStartup::SceneGraph AppStartup::sceneGraphFor(bool graphicsDevice, const QString &rendererName,
                                                 const QString &quickBackend, const QString &rhiBackend)
{
    // Checked first, so a request holds even on a machine without a graphics device.
    if (!quickBackend.isEmpty() || !rhiBackend.isEmpty())
        return SceneGraph::Default;
    if (!graphicsDevice)
        return SceneGraph::Software;
    // Mesa's rasterisers, Direct3D's WARP adapter and Windows' OpenGL 1.1.
    for (const char *rasteriser :
         {"llvmpipe", "softpipe", "swrast", "software rasterizer", "microsoft basic render driver", "gdi generic"}) {
        // A substring search that ignores case, since drivers put details around the name:
        // "llvmpipe (LLVM, 256 bits)" gives Software. An empty name matches none of them, so a
        // machine with a device whose renderer could not be read keeps Qt's default.
        if (rendererName.contains(QLatin1String(rasteriser), Qt::CaseInsensitive))
            return SceneGraph::Software;
    }
    return SceneGraph::Default;
}

QString AppStartup::sceneGraphLogLine(SceneGraph choice, const QString &rendererName, const QString &quickBackend,
                                      const QString &rhiBackend)
{
    QString line = choice == SceneGraph::Software ? QStringLiteral("Scene graph: software")
                                                  : QStringLiteral("Scene graph: Qt's default");
    // Both requests can appear in one line: "software" and "opengl" give "Scene graph: Qt's
    // default, as QT_QUICK_BACKEND=software asks, as QSG_RHI_BACKEND=opengl asks".
    if (!quickBackend.isEmpty())
        line += QStringLiteral(", as QT_QUICK_BACKEND=%1 asks").arg(quickBackend);
    if (!rhiBackend.isEmpty())
        line += QStringLiteral(", as QSG_RHI_BACKEND=%1 asks").arg(rhiBackend);
    // The renderer is mentioned only when no backend was asked for, because only then does it bear
    // on the choice. A machine without a device logs "Scene graph: software (no renderer named)".
    if (quickBackend.isEmpty() && rhiBackend.isEmpty())
        line += rendererName.isEmpty() ? QStringLiteral(" (no renderer named)")
                                       : QStringLiteral(" (renderer \"%1\")").arg(rendererName);
    return line;
}

namespace {
// Whether the machine has a device a graphics processor answers on: a DRM
// render node, or the device of a driver that makes none. Elsewhere than
// on Linux there is no telling, so there is one.
bool hasGraphicsDevice()
{
#if defined(Q_OS_LINUX)
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are neither regular files nor directories, so QDir lists them only with the
    // System filter. A missing /dev/dri gives an empty list too, and the search goes on below.
    if (!dri.entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty())
        return true;
    // The digit in the pattern matches a card such as nvidia0 but not a control node such as
    // nvidiactl.
    return !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("nvidia[0-9]*")}, QDir::System).isEmpty();
#else
    return true;
#endif
}

QString openGlRenderer()
{
    // An offscreen surface and an OpenGL context need a QGuiApplication. With no application
    // object, or a plain QCoreApplication, the cast gives null and the name stays empty.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    QString renderer;
    if (context.create() && context.makeCurrent(&surface)) {
        // glGetString needs a current context and returns memory it does not hand over, so the
        // name is copied into a QString before doneCurrent(). A failed create() or makeCurrent()
        // leaves it empty.
        if (const GLubyte *name = context.functions()->glGetString(GL_RENDERER))
            renderer = QString::fromLatin1(reinterpret_cast<const char *>(name));
        context.doneCurrent();
    }
    return renderer;
}

// The adapter Direct3D draws on unless told otherwise: the first one.
QString direct3DAdapter()
{
#ifdef Q_OS_WIN
    IDXGIFactory1 *factory = nullptr;
    if (FAILED(CreateDXGIFactory1(__uuidof(IDXGIFactory1), reinterpret_cast<void **>(&factory))))
        return {};
    QString name;
    IDXGIAdapter1 *adapter = nullptr;
    // The call fails when there is no adapter at index 0, and the name stays empty. On success it
    // hands over a reference, which is released even when GetDesc1 fails; the factory follows.
    if (SUCCEEDED(factory->EnumAdapters1(0, &adapter))) {
        DXGI_ADAPTER_DESC1 desc{};
        if (SUCCEEDED(adapter->GetDesc1(&desc)))
            name = QString::fromWCharArray(desc.Description);
        adapter->Release();
    }
    factory->Release();
    return name;
#else
    return {};
#endif
}

QString rendererName(AppStartup::RendererProbe probe)
{
    switch (probe) {
    case AppStartup::RendererProbe::OpenGl:
        return openGlRenderer();
    case AppStartup::RendererProbe::Direct3DAdapter:
        return direct3DAdapter();
    case AppStartup::RendererProbe::None:
        break;
    }
    return {};
}
} // namespace

AppStartup::SceneGraph AppStartup::chooseSceneGraph()
{
    // QMLSCENE_DEVICE is the older name Qt still reads.
    QString quickBackend = qEnvironmentVariable("QT_QUICK_BACKEND");
    if (quickBackend.isEmpty())
        quickBackend = qEnvironmentVariable("QMLSCENE_DEVICE");
    const QString rhiBackend = qEnvironmentVariable("QSG_RHI_BACKEND");
    // The user's own choice needs no look at the machine.
    const bool asked = !quickBackend.isEmpty() || !rhiBackend.isEmpty();
    const bool device = asked || hasGraphicsDevice();
    // A request or a missing device already settles the choice, so the probe, which may load a
    // driver, is skipped then. Without a device the empty name still ends in Software.
    const QString renderer = !asked && device ? rendererName(rendererProbeFor(QSysInfo::kernelType())) : QString();
    const SceneGraph choice = sceneGraphFor(device, renderer, quickBackend, rhiBackend);
    // Qt heeds this call only before the first window's scene graph starts. For Default nothing is
    // set, so Qt reads its environment variables itself.
    if (choice == SceneGraph::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(lcApp).noquote() << sceneGraphLogLine(choice, renderer, quickBackend, rhiBackend);
    return choice;
}

// Both pointers are used again after suspensions, so their objects must outlive the task; the
// options are taken by value and live in the coroutine frame. With a null `app` the services are
// still made and only their installation is skipped.
QCoro::Task<> AppStartup::run(App *app, AppServices *services, Options options)
{
    // Before the first window, which the root view makes.
    chooseSceneGraph();

    // The text font ships inside the program; nothing is fetched at run time.
    Fonts::registerAll();

    if (options.loadEnv)
        EnvConfig::loadDefault();

    services->preferences = options.preferencesPath.isEmpty() ? std::make_unique<Preferences>()
                                                              : std::make_unique<Preferences>(options.preferencesPath);
    Preferences::setInstance(services->preferences.get());

    std::shared_ptr<SecureStore> store = options.protectedStore;
    if (!store)
        store = std::make_shared<KeychainSecureStore>();
    // No handler surrounds this step: unlike the database and notification steps, an exception
    // here ends start-up and reaches whoever awaits run().
    co_await PocketbaseService::init(store);
    // There is no device Google account on this desktop: its sign-out layer
    // fails, and the account service logs that at every logout.
    PocketbaseService::instance()->auth()->setGoogleSignOut(&GoogleSignOut::signOut);

    services->database = std::make_unique<LocalDbService>(options.databasePath);
    try {
        // The service object stays in place when init() throws, so everything built below still
        // gets a non-null pointer, though to a database whose init() did not finish.
        co_await services->database->init();
    } catch (const std::exception &e) {
        // C++ keeps no stack trace to print; the error says where it failed.
        qCCritical(lcDb).noquote() << QStringLiteral("LocalDbService init failed: ") + Errors::displayText(e) +
                                          QStringLiteral("\n") + QStringLiteral("(LocalDbService::init)");
    }

    services->notifications = std::make_unique<LocalNotificationService>();
    LocalNotificationService::setInstance(services->notifications.get());
    try {
        co_await services->notifications->init();
    } catch (const std::exception &e) {
        qCCritical(lcNotify).noquote() << QStringLiteral("LocalNotificationService init failed: ") +
                                              Errors::displayText(e) + QStringLiteral("\n") +
                                              QStringLiteral("(LocalNotificationService::init)");
    }

    services->syncBackend = std::make_unique<PbSyncBackend>(PbCore::instance()->pb());
    services->syncEngine = std::make_unique<SyncEngine>(services->database.get(), services->syncBackend.get());
    services->sync = std::make_unique<SyncService>(services->syncEngine.get());
    services->realtime = std::make_unique<RealtimeSyncService>(services->database.get(), services->syncBackend.get(),
                                                               services->sync.get());
    if (app)
        app->setServices(PocketbaseService::instance(), services->sync.get(), services->realtime.get());

    services->auth =
        std::make_unique<AuthNotifier>(PocketbaseService::instance(), services->database.get(), services->sync.get());
    if (app)
        app->setAuthProvider(services->auth.get());

    // The model services read their keys from the auth holder (in memory
    // only) and fall back to ".env" for the MiMo settings.
    services->aiNetwork = std::make_unique<QNetworkAccessManager>();
    AiHttpClientOptions aiOptions;
    // Captures nothing, so it stays valid after this coroutine has ended, and it looks a setting
    // up at each call instead of copying it here.
    aiOptions.env = [](const QString &key, const QString &fallback) { return EnvConfig::get(key, fallback); };
    services->ai = std::make_unique<GeminiServiceProvider>(services->auth->aiKeys(), services->aiNetwork.get(),
                                                           std::move(aiOptions));

    // One insight holder for the process; it follows the signed-in id only.
    services->insight =
        std::make_unique<AiInsightNotifier>(services->auth->userId(), services->preferences.get(), services->ai.get());
    // The constructor took the id of the moment and this connection passes on later changes.
    // Nothing suspends between the two, so the event loop cannot bring a change in the gap.
    QObject::connect(services->auth.get(), &AuthNotifier::userIdChanged, services->insight.get(),
                     &AiInsightNotifier::setUserId);
    if (app)
        app->setAiInsightProvider(services->insight.get());
    if (app)
        app->setAiServiceProvider(services->ai.get());

    services->sessions = std::make_unique<UserSessionManager>(
        UserDataServices{services->database.get(), services->sync.get(), services->realtime.get()},
        std::make_unique<ProviderTaskServices>(services->ai.get()));
    // attach() applies the current login at once. When App gets the manager just below, the
    // session already belongs to the signed-in user, if there is one, and QML is not first handed
    // signed-out holders.
    services->sessions->attach(services->auth.get());
    if (app)
        app->setUserSessions(services->sessions.get());
}

// The frame handler runs directly on the emitting thread, so noting a frame does not wait for the
// window's own event loop. The window is also the context object, so the connections end with it.
void AppStartup::noteFramesOf(QQuickWindow *window)
{
    if (!window)
        return;
    // Emitted on the render thread.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [] { LargeBlocks::noteFrame(); }, Qt::DirectConnection);
    // A window put behind another, hidden, minimised or brought back has
    // drawn and freed; once it rests, that goes back to the system.
    QObject::connect(window, &QWindow::activeChanged, window, [] { LargeBlocks::giveBackAtRest(); });
    QObject::connect(window, &QWindow::visibilityChanged, window, [] { LargeBlocks::giveBackAtRest(); });
}
