#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QUrl>

#include "core/clock.h"
#include "core/large_blocks.h"
#include "core/logging.h"
#include "core/platform/window_theme.h"
#include "core/theme/fonts.h"
#include "data/services/receipt/receipt_text_recognizer.h"
#include "presentation/app/app.h"
#include "presentation/app/app_startup.h"

#include <qcoro/qcorotask.h>

Q_IMPORT_QML_PLUGIN(FenvaroPlugin)

namespace {
// Runs the start-up steps to their end before the root view is built; the
// event loop turns meanwhile so keyring and database answers can arrive.
void runStartup(App *app, AppServices *services)
{
    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await AppStartup::run(app, services, {});
        } catch (const std::exception &e) {
            qCCritical(lcApp).noquote() << QStringLiteral("Start-up failed: ") + QString::fromUtf8(e.what());
        }
        done = true;
        loop.quit();
    };
    auto task = runner();
    if (!done)
        loop.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    LargeBlocks::configure();
    Clock::pinSystemZone();
    // The interface binding comes first: every later step may need it.
    // A QApplication, not a QGuiApplication: the open and save dialogs of
    // the image picker and the export are widgets.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fenvaro"));
    QApplication::setOrganizationName(QStringLiteral("Fenvaro"));
    QApplication::setApplicationVersion(QStringLiteral(FENVARO_VERSION));
    // The one locale of the application; money asks for id_ID explicitly.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Desktop windows are edge to edge already; there is no system UI mode to ask for.

    // The desktop end of the title-bar channel, before anything sends on it.
    WindowThemeRunner::install();
    // Text recognition of pictures: here the receipt reader's, which this build lacks.
    ReceiptTextRecognizer textRecognizer;
    TextRecognizer::setProcessInstance(&textRecognizer);

    App app(nullptr);
    AppServices services;
    // The engine (declared after the holders it binds to) goes first at exit.
    QQmlApplicationEngine engine;
    // The module lives at qrc:/Fenvaro; files in its subfolders find it
    // through this import path.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &application, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    const QUrl mainUrl(QStringLiteral("qrc:/Fenvaro/Main.qml"));
    {
        // Main.qml's types (imports, plugins, compiled files) load on the
        // engine's loader thread while the start-up waits for the keyring
        // and the database; the root view is created only after it.
        QQmlComponent types(&engine, mainUrl, QQmlComponent::Asynchronous);
        runStartup(&app, &services);
    }
    QApplication::setFont(QFont(Fonts::textFamily()));
    engine.load(mainUrl);
    AppStartup::noteFramesOf(qobject_cast<QQuickWindow *>(engine.rootObjects().value(0)));
    return application.exec();
}
