/*
 * Exercises theming from the notifiers down to the colours that QML items read, along with the
 * title bar messages and the window-width layout flags. Changing the mode, palette or platform
 * brightness starts a fade in a ThemeSource, and the scenes read the resulting roles through the
 * attached Theme object. The notifiers, the runtime and the fake platform scheme are shared by the
 * whole run, so init puts them back to light, theme01 and a bright platform before each test.
 * Tests that compare final colours must first end the fade with finishFades, or wait for the
 * value.
 */
#include <QtTest>

#include "core/platform/preferences.h"
#include "core/platform/system_color_scheme.h"
#include "core/platform/window_theme.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "qml_test_support.h"
#include "test_main_support.h"

#include <QDirIterator>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>

using QmlTestSupport::QmlScene;

namespace {
// Stands in for the platform's brightness so a test can switch it at will. The value is stored
// before darkChanged is emitted, so a slot that calls isDark sees the new one. The signal goes out
// even when the value stays the same.
class FakeScheme : public SystemColorScheme
{
public:
    bool dark = false;
    bool isDark() const override { return dark; }
    void set(bool d)
    {
        dark = d;
        Q_EMIT darkChanged();
    }
};

// Reads a colour property as a 0xAARRGGBB number, which can be compared with hex literals. A
// misspelt property name yields an invalid QColor, which reads as opaque black rather than as an
// error. The object must not be null.
QRgb rgb(QObject *o, const char *prop)
{
    return o->property(prop).value<QColor>().rgba();
}
} // namespace

class TestThemeAttached : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owned by the test object through its QObject parent, and handed to both notifiers, so it has
    // to be created before them.
    Preferences *m_prefs = nullptr;
    FakeScheme m_scheme;

    // Jumps running fades to their last frame instead of waiting. Setting the current time to the
    // full duration applies the end value and stops the animation. Both the main and the light
    // source are covered, because a palette change can affect the forced light set too.
    void finishFades()
    {
        for (ThemeSource *s : {ThemeRuntime::instance()->main(), ThemeRuntime::instance()->light()}) {
            if (s->animation()->state() == QAbstractAnimation::Running)
                s->animation()->setCurrentTime(s->animation()->duration());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QmlTestSupport::registerFonts();
        // The settings live in a temporary directory, so a run neither reads nor overwrites the
        // user's own preferences.
        m_prefs = new Preferences(m_dir.filePath("prefs.ini"), this);
        Preferences::setInstance(m_prefs);
        SystemColorScheme::setInstance(&m_scheme);
        ThemeNotifier::setInstance(new ThemeNotifier(m_prefs, this));
        PaletteNotifier::setInstance(new PaletteNotifier(m_prefs, this));
        WindowThemeRunner::install();
    }

    // Qt Test calls this before each test function and again before each data row. The resets can
    // themselves start fades, so those are ended last; otherwise a test could begin with blended
    // colours.
    void init()
    {
        ThemeNotifier::instance()->setTheme(ThemeMode::light);
        PaletteNotifier::instance()->setPalette(AppPalette::theme01);
        m_scheme.set(false);
        finishFades();
    }

    // Follows one scene through a palette and mode change, then compares an item inside the forced
    // light subtree with the root. The onPrimary role is read both from Theme directly and through
    // Theme.colors, and the two routes must give the same value.
    void qmlReadsTheRolesAndAForcedLightSubtree()
    {
        QmlScene s(R"(
import QtQuick
import Fenvaro
Item {
    property color primary: Theme.colors.primary
    property color textOnPrimary: Theme.onPrimary
    property color gadgetOnPrimary: Theme.colors.onPrimary
    property bool dark: Theme.isDarkMode
    Item {
        objectName: "frame"
        Theme.forceLight: true
        Rectangle { objectName: "inner"; property color c: Theme.colors.surface; property bool dark: Theme.isDarkMode }
    }
    Component { id: late; Rectangle { property color c: Theme.colors.surface } }
    function makeLate(parentItem) { return late.createObject(parentItem) }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QCOMPARE(rgb(s.root(), "primary"), 0xFF6D5E0Fu);
        QCOMPARE(rgb(s.root(), "textOnPrimary"), 0xFFFFFFFFu);
        QCOMPARE(rgb(s.root(), "gadgetOnPrimary"), 0xFFFFFFFFu);

        PaletteNotifier::instance()->setPalette(AppPalette::theme03);
        ThemeNotifier::instance()->setTheme(ThemeMode::dark);
        // Without this the next reads would return a blend of the old and new colours instead of
        // the final theme03 dark values.
        finishFades();
        QCOMPARE(rgb(s.root(), "primary"), 0xFFDBB9F9u);
        QCOMPARE(rgb(s.root(), "textOnPrimary"), 0xFF121413u);
        QCOMPARE(rgb(s.root(), "gadgetOnPrimary"), 0xFF121413u);
        QVERIFY(s.root()->property("dark").toBool());
        // The forced subtree keeps the light set of the current palette.
        QObject *inner = s.find("inner");
        QCOMPARE(rgb(inner, "c"), 0xFFFFFFFFu);
        QVERIFY(!inner->property("dark").toBool());
        // An item created detached and placed later learns its place.
        QVariant lateItem;
        QVERIFY(QMetaObject::invokeMethod(s.root(), "makeLate", Q_RETURN_ARG(QVariant, lateItem),
                                          Q_ARG(QVariant, QVariant::fromValue(s.find("frame")))));
        // White is the light surface although dark mode is in force, so the new item took its
        // theme from the frame it was placed in.
        QCOMPARE(rgb(lateItem.value<QObject *>(), "c"), 0xFFFFFFFFu);
        // Lifting the override gives the subtree the theme in force again.
        qmlAttachedPropertiesObject<Theme>(s.find("frame"))->setProperty("forceLight", false);
        // The same binding on the existing item now gives the dark surface of theme03, without the
        // item being recreated.
        QCOMPARE(rgb(inner, "c"), 0xFF221E24u);
    }

    // The desktop sign-in frame is light whatever the mode; the dialogs and
    // toasts it opens on the root navigator take its light set while it
    // shows, and the mode's set again on the phone layout.
    void entriesAboveTheSignInFrameAreLight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("light");
        QTest::addRow("desktop frame") << 1280 << true;
        QTest::addRow("phone layout") << 390 << false;
    }
    // Opens a dialog and a toast above the sign-in shell in dark mode and compares both with one
    // colour set. Only the window width differs between the rows.
    void entriesAboveTheSignInFrameAreLight()
    {
        QFETCH(int, width);
        QFETCH(bool, light);
        ThemeNotifier::instance()->setTheme(ThemeMode::dark);
        finishFades();
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    AuthDesktopShell { anchors.fill: parent }
    Component { id: probe; Rectangle { objectName: "probe"; width: 200; height: 100; color: Theme.colors.surface } }
    function openProbe() { Navigator.openDialog(probe, {}, null) }
}
)",
                   QSize(width, 800));
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QVERIFY(QMetaObject::invokeMethod(s.root(), "openProbe"));
        ToastController::instance()->info(QStringLiteral("Tautan terkirim"));
        // The second argument asks for the dark set, hence the negation: the 1280 row has light =
        // true and passes false, while the 390 row passes true.
        const auto set = AppColorsExtension::forPalette(AppPalette::theme01, !light);
        QCOMPARE(rgb(s.find("probe"), "color"), set.surface.rgba());
        QCOMPARE(rgb(s.find("appToastCard"), "color"), set.primary.rgba());
        // The toast controller is shared by the whole run, so the toast is closed here rather than
        // left for the next row.
        ToastController::instance()->dismiss();
    }

    // A tooltip is drawn in the roles of the place it explains, dark or
    // light, also inside the forced light sign-in frame.
    void tooltipsTakeTheThemeOfTheirPlace_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("lightSet");
        QTest::addRow("light") << int(ThemeMode::light) << "plain" << true;
        QTest::addRow("dark") << int(ThemeMode::dark) << "plain" << false;
        QTest::addRow("dark, inside a forced light frame") << int(ThemeMode::dark) << "light" << true;
    }
    // Creates the tooltip as a child of the host named in the data row, so the host decides which
    // theme the tooltip resolves. With dark mode and the "light" host, the expected set is the
    // light one of theme03.
    void tooltipsTakeTheThemeOfTheirPlace()
    {
        QFETCH(int, mode);
        QFETCH(QString, host);
        QFETCH(bool, lightSet);
        ThemeNotifier::instance()->setTheme(ThemeMode(mode));
        PaletteNotifier::instance()->setPalette(AppPalette::theme03);
        finishFades();
        QmlScene s(R"(
import QtQuick
import Fenvaro
Item {
    Item { objectName: "plain"; x: 100; y: 100; width: 40; height: 40 }
    Item { objectName: "light"; x: 100; y: 200; width: 40; height: 40; Theme.forceLight: true }
    Component { id: tipOf; AppToolTip { text: "Buat wawasan baru"; visible: true } }
    function showTip(host) { return tipOf.createObject(host) }
}
)",
                   QSize(390, 400));
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QVariant tip;
        QVERIFY(QMetaObject::invokeMethod(s.root(), "showTip", Q_RETURN_ARG(QVariant, tip),
                                          Q_ARG(QVariant, QVariant::fromValue(s.find(host)))));
        // The tooltip's box may turn up only after the event loop has run, so this polls. The box
        // colour below is polled as well.
        QTRY_VERIFY(s.find("appToolTipBox"));
        const auto set = AppColorsExtension::forPalette(AppPalette::theme03, !lightSet);
        QTRY_COMPARE(rgb(s.find("appToolTipBox"), "color"), set.border.rgba());
        QCOMPARE(rgb(s.find("appToolTipText"), "color"), set.textPrimary.rgba());
    }

    // Every tooltip of the screens is that one: the Controls style's own
    // box, pale in both themes, is never declared.
    void everyTooltipIsTheApplications()
    {
        // Matches a declaration such as "ToolTip {" and attached use such as "ToolTip.text". The
        // lookbehind rejects a preceding letter, so "AppToolTip {" passes, while a qualified
        // "T.ToolTip {" is still caught because a dot is not a letter.
        static const QRegularExpression styleTip(QStringLiteral("(?<![A-Za-z])ToolTip\\s*(\\{|\\.)"));
        QStringList offenders;
        int files = 0;
        QDirIterator it(QStringLiteral(":/Fenvaro"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            ++files;
            // The application's own tooltip is exempt from the search, though it is still counted
            // in files.
            if (path.endsWith(QStringLiteral("/AppToolTip.qml")))
                continue;
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            if (QString::fromUtf8(f.readAll()).contains(styleTip))
                offenders << path;
        }
        // An empty or wrong resource path would give no offenders and pass, so at least one file
        // must have been seen.
        QVERIFY2(files > 0, "no QML found in the resources");
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
    }

    // Steps the fade by hand. No event loop runs between the checks, so the clock cannot move the
    // animation and exact comparison is possible.
    void switchingModeFadesOver200ms()
    {
        ThemeSource *main = ThemeRuntime::instance()->main();
        const auto light = AppColorsExtension::forPalette(AppPalette::theme01, false);
        const auto dark = AppColorsExtension::forPalette(AppPalette::theme01, true);
        QCOMPARE(main->colors(), light);
        ThemeNotifier::instance()->setTheme(ThemeMode::dark);
        QCOMPARE(main->animation()->duration(), 200);
        QCOMPARE(main->animation()->state(), QAbstractAnimation::Running);
        QVERIFY(main->isDark()); // brightness flips at once
        // Only the brightness flag jumps; the colours still stand at the start of the fade.
        QCOMPARE(main->colors(), light);
        main->animation()->setCurrentTime(100);
        // 100 of 200 ms is half way, and the colours must equal the plain 0.5 mix, so the fade has
        // to be linear at this point.
        QCOMPARE(main->colors(), light.lerp(dark, 0.5));
        main->animation()->setCurrentTime(200);
        QCOMPARE(main->colors(), dark);
    }

    // In system mode the fake scheme decides: it starts bright after init, and switching it to
    // dark must move the main source to the dark set with no further call to the notifier.
    void systemModeFollowsThePlatform()
    {
        ThemeSource *main = ThemeRuntime::instance()->main();
        ThemeNotifier::instance()->setTheme(ThemeMode::system);
        finishFades();
        QVERIFY(!main->isDark());
        m_scheme.set(true);
        finishFades();
        QVERIFY(main->isDark());
        QCOMPARE(main->colors(), AppColorsExtension::forPalette(AppPalette::theme01, true));
    }

    void titleBarSentOnModeAndPaletteNotOnBrightness()
    {
        ThemeRuntime::instance();
        ThemeNotifier::instance()->setTheme(ThemeMode::system);
        // Lets messages caused by the reset and the mode change go out first, so that they are not
        // counted after the baseline is taken.
        QTest::qWait(20);
        const int before = WindowThemeRunner::messageCount();
        m_scheme.set(true);
        // A message that should not come cannot be polled for, so the test waits a fixed time and
        // then checks that the count has not moved.
        QTest::qWait(20);
        QCOMPARE(WindowThemeRunner::messageCount(), before);
        PaletteNotifier::instance()->setPalette(AppPalette::theme04);
        // Exactly one message is expected for the palette change. It carries the dark background,
        // since the mode is still system and the platform was switched to dark above.
        QTRY_COMPARE(WindowThemeRunner::messageCount(), before + 1);
        QCOMPARE(WindowThemeRunner::lastMessage()->background, 0xFF261D20u);
        QVERIFY(WindowThemeRunner::lastMessage()->isDark);
        ThemeNotifier::instance()->setTheme(ThemeMode::light);
        // The mode change adds one more message, now with the light colours of theme04.
        QTRY_COMPARE(WindowThemeRunner::messageCount(), before + 2);
        QCOMPARE(WindowThemeRunner::lastMessage()->background, 0xFFFFFFFFu);
        QCOMPARE(WindowThemeRunner::lastMessage()->foreground, 0xFF22191Cu);
    }

    // Resizes one live window through three widths to show that the layout flags are re-evaluated.
    // 390 and 800 are not desktop and 1280 is, so the switch lies above 800 and no higher than
    // 1280.
    void platformLayoutFollowsTheWindow()
    {
        QmlScene s(R"(
import QtQuick
import Fenvaro
Item {
    property bool desktop: PlatformLayout.isDesktopUi
    property real clearance: PlatformLayout.mobileFabClearance
    property bool split: PlatformLayout.useAuthSplitPanel
}
)",
                   QSize(390, 800));
        QVERIFY(!s.root()->property("desktop").toBool());
        QCOMPARE(s.root()->property("clearance").toDouble(), 80.0);
        s.window()->resize(1280, 800);
        QTRY_VERIFY(s.root()->property("desktop").toBool());
        // Read without polling, so the clearance must already have dropped from 80 to 0 by the
        // time the desktop flag is seen as true.
        QCOMPARE(s.root()->property("clearance").toDouble(), 0.0);
        QVERIFY(s.root()->property("split").toBool());
        s.window()->resize(800, 800);
        QTRY_VERIFY(!s.root()->property("desktop").toBool());
    }
};

QTEST_MAIN(TestThemeAttached)
#include "test_theme_attached.moc"
