#include <QApplication>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QUrl>

#include "core/logging.h"

Q_IMPORT_QML_PLUGIN(FenvaroPlugin)

int main(int argc, char *argv[])
{
    // Qt Charts' QML types need a QApplication, not a QGuiApplication.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fenvaro"));
    QApplication::setOrganizationName(QStringLiteral("Fenvaro"));
    QApplication::setApplicationVersion(QStringLiteral(FENVARO_VERSION));

    for (const char *file : {"PlusJakartaSans_400Regular.ttf", "PlusJakartaSans_500Medium.ttf",
                             "PlusJakartaSans_600SemiBold.ttf", "PlusJakartaSans_700Bold.ttf",
                             "PlusJakartaSans_800ExtraBold.ttf", "lucide.ttf"}) {
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file)) < 0)
            qCWarning(lcApp) << "Could not load font" << file;
    }
    QFont font(QStringLiteral("Plus Jakarta Sans"));
    QApplication::setFont(font);

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Fenvaro/Main.qml")));
    return app.exec();
}
