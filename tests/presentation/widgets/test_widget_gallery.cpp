/*
 * Renders the widget gallery in each mode and width, opens its overlays one after another and
 * fails on any QML warning. Pictures are saved only when a screenshot folder is set; without one
 * the same steps still run as a smoke test. Each overlay must be closed before the next opens, or
 * it would show in later pictures.
 */
#include <QtTest>

#include "core/platform/preferences.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>

using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;

class TestWidgetGallery : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { ScreenFixture::setUpScreens(m_dir.filePath("prefs.ini"), this); }

    void render_data() { Screenshots::addModeAndWidthRows(); }
    void render()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        ThemeNotifier::instance()->setThemeMode(mode);
        // An unset variable reads as 0, which selects palette 0.
        const int palette = qEnvironmentVariableIntValue("FENVARO_SHOTS_PALETTE");
        PaletteNotifier::instance()->setPaletteIndex(palette);
        ScreenFixture::settleTheme();

        QFile file(QStringLiteral(FENVARO_GALLERY_QML));
        QVERIFY(file.open(QIODevice::ReadOnly));
        WarningRecorder warnings;
        QmlScene s(file.readAll(), ScreenFixture::sizeFor(width));
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));

        // A QVERIFY in here leaves only the lambda: a failed save is recorded, but render() goes
        // on to the next picture.
        auto shoot = [&](const QString &name) {
            QmlScene::wait(450);
            if (!Screenshots::folder().isEmpty()) {
                const QString file = QStringLiteral("%1_%2_%3").arg(name, mode).arg(width);
                QVERIFY(Screenshots::save(s.window()->grabWindow(), file));
            }
        };
        shoot("controls");
        for (const char *what :
             {"dropdown", "toast", "toastError", "confirm", "sheet", "datePicker", "dateRange", "pageOverDialog"}) {
            QVERIFY(QMetaObject::invokeMethod(s.root(), "show", Q_ARG(QVariant, QString::fromLatin1(what))));
            shoot(QString::fromLatin1(what));
            // Close whatever is open before the next picture.
            ToastController::instance()->dismiss();
            // One picture may stack several entries, so closing repeats until none is left.
            while (s.root()->property("depth").toInt() > 0)
                QVERIFY(QMetaObject::invokeMethod(s.root(), "closeTop", Q_ARG(QVariant, QVariant())));
            // The dropdown is closed through its own open state, apart from the depth loop.
            if (QObject *dd = s.find("galleryDropdown"); dd && dd->property("open").toBool())
                QMetaObject::invokeMethod(dd, "toggleMenu");
            QmlScene::wait(300);
        }
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }
};

QTEST_MAIN(TestWidgetGallery)
#include "test_widget_gallery.moc"
