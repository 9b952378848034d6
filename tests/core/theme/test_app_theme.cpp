/*
 * Checks the app's colour sets, the helpers that pick readable colours from them, and the title
 * bar message built from the same sets. Qt Test calls a function that has a partner ending in
 * _data once per row. The first tests work on plain colour values; the title bar tests also use
 * state held outside the test object, namely the system colour scheme and the handler that
 * receives messages. For those, the handler is put in place or removed before a send, and the
 * event loop must run before the outcome can be checked.
 */
#include <QtTest>
#include "core/errors.h"

#include "core/platform/method_channel.h"
#include "core/platform/system_color_scheme.h"
#include "core/platform/window_theme.h"
#include "core/theme/app_theme.h"
#include "presentation/dashboard/status_colors.h"
#include "presentation/profile/category_management_page.h"
#include "presentation/savings_goals/savings_goals_page.h"
#include "test_main_support.h"

namespace {
// Answers isDark() from a plain flag, so a row decides what the platform reports and the machine's
// own setting plays no part.
class FakeScheme : public SystemColorScheme
{
public:
    bool dark = false;
    bool isDark() const override { return dark; }
};
} // namespace

class TestAppTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void lightThemeCarriesItsPalette()
    {
        const ThemeData theme = AppTheme::lightTheme(AppPalette::theme03);
        QVERIFY(!AppTheme::isDarkMode(theme));
        QCOMPARE(AppTheme::colors(theme).primary.rgba(), 0xFF6F528Au);
        QVERIFY(AppTheme::isDarkMode(AppTheme::darkTheme(AppPalette::theme03)));
        QCOMPARE(AppTheme::colors(AppTheme::darkTheme(AppPalette::theme03)).primary.rgba(), 0xFFDBB9F9u);
    }

    void themeWithoutRolesFallsBackToTheme01Light()
    {
        // The empty optional means the theme carries no colours. colors() then returns theme01's
        // light set although the flag beside it is true, so the fallback does not follow that
        // flag.
        const ThemeData bare{true, std::nullopt};
        const AppColorsExtension c = AppTheme::colors(bare);
        QCOMPARE(c, AppColorsExtension::forPalette(AppPalette::theme01, false));
        QCOMPARE(c.primary.rgba(), 0xFF6D5E0Fu);
        QCOMPARE(c.background.rgba(), 0xFFFFF9EEu);
    }

    void onPrimary_data()
    {
        QTest::addColumn<int>("palette");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("expected");
        // onPrimary() casts p back to a palette, so the palette values must run from 0 to count -
        // 1 without gaps.
        for (int p = 0; p < AppPalettes::count; ++p) {
            QTest::addRow("theme0%d light", p + 1) << p << false << QRgb(0xFFFFFFFF);
            QTest::addRow("theme0%d dark", p + 1) << p << true << QRgb(0xFF121413);
        }
    }
    void onPrimary()
    {
        QFETCH(int, palette);
        QFETCH(bool, dark);
        QFETCH(QRgb, expected);
        QCOMPARE(AppColorsExtension::forPalette(AppPalette(palette), dark).onPrimary().rgba(), expected);
    }

    // Every text and glyph that sits on a coloured fill, or in a brand or
    // status colour, against what lies under it: 4.5:1 for text under 18 px,
    // 3:1 for larger text and for glyphs.
    void readablePairs_data()
    {
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<double>("minimum");
        // Lays a translucent tint over an opaque base, channel by channel. On a light set the
        // surface is white, 255, so theme03's red of 0x6F (111) at 0.1 gives 255 - 14.4 = 240.6.
        // Contrast is measured against this mixed colour because that is what lies under the text.
        auto over = [](const QColor &base, const QColor &tint, double a) {
            return QColor::fromRgbF(float(base.redF() + (tint.redF() - base.redF()) * a),
                                    float(base.greenF() + (tint.greenF() - base.greenF()) * a),
                                    float(base.blueF() + (tint.blueF() - base.blueF()) * a));
        };
        for (int p = 0; p < AppPalettes::count; ++p) {
            for (bool dark : {false, true}) {
                const auto c = AppColorsExtension::forPalette(AppPalette(p), dark);
                const QByteArray set = QByteArray("theme0") + QByteArray::number(p + 1) + (dark ? " dark" : " light");
                // Puts the set in front of the row name, as in "theme02 dark: info toast", so a
                // failure tells which set it came from.
                auto row = [&](const char *what, const QColor &fg, const QColor &bg, double min) {
                    QTest::newRow((set + ": " + what).constData()) << fg << bg << min;
                };
                // onFill() is given only the fill and returns the colour to write on it; the row
                // asks whether that choice reaches the minimum.
                row("success toast", AppTheme::onFill(c.income), c.income, 4.5);
                row("error toast", AppTheme::onFill(c.expense), c.expense, 4.5);
                row("info toast", AppTheme::onFill(c.primary), c.primary, 4.5);
                row("warning toast", AppTheme::onFill(c.warning), c.warning, 4.5);
                row("chosen dropdown item", AppTheme::brandText(c, dark), over(c.surface, c.primary, 0.1), 4.5);
                row("about page name", AppTheme::brandText(c, dark), c.background, 3.0);
                row("history chip Semua", AppTheme::onFill(c.primary), c.primary, 4.5);
                row("history chip Keluar", AppTheme::onFill(c.expense), c.expense, 4.5);
                row("history chip Masuk", AppTheme::onFill(c.income), c.income, 4.5);
                // This pair uses the set's own onPrimary() and not onFill(), so the other rows on
                // the primary colour do not cover it.
                row("category buttons", c.onPrimary(), c.primary, 4.5);
                row("bell badge count", AppTheme::onFill(c.expense), c.expense, 4.5);
                row("delete band glyph", AppTheme::onFill(c.expense), c.expense, 3.0);
                const QColor amber = QColor::fromRgba(StatusColors::amber);
                // legibleOn() adapts a colour to one background, so its second argument must be
                // the background that the row measures against.
                row("budget near status", AppTheme::legibleOn(amber, c.surface), c.surface, 4.5);
                row("tooltip text", c.textPrimary, c.border, 4.5);
                // The colours a user gives a goal or a category, as their
                // glyphs and figures are drawn on a card.
                for (quint32 goal : GoalRules::goalColors()) {
                    const QColor g = QColor::fromRgba(goal);
                    const QByteArray hex = g.name().toLatin1();
                    // One colour gives two rows: markOn() for the icon, held to 3:1, and
                    // legibleOn() for the figure, held to 4.5:1. The hex value in the name shows
                    // which colour failed.
                    row(("goal icon " + hex).constData(), AppTheme::markOn(g, c.surface), c.surface, 3.0);
                    row(("goal percent " + hex).constData(), AppTheme::legibleOn(g, c.surface), c.surface, 4.5);
                }
                for (const QColor &cat : CategoryManagementController::sheetColors()) {
                    const QByteArray hex = cat.name().toLatin1();
                    row(("category icon " + hex).constData(), AppTheme::markOn(cat, c.surface), c.surface, 3.0);
                    row(("category share " + hex).constData(), AppTheme::legibleOn(cat, c.surface), c.surface, 4.5);
                }
                row("category charts inactive page dot", AppTheme::markOn(c.border, c.surface), c.surface, 3.0);
            }
        }
    }
    void readablePairs()
    {
        QFETCH(QColor, foreground);
        QFETCH(QColor, background);
        QFETCH(double, minimum);
        const double ratio = AppTheme::contrastRatio(foreground, background);
        // A ratio equal to the minimum passes. The message has two decimals, so 4.496 fails
        // against 4.5 and yet prints as 4.50:1.
        if (ratio < minimum)
            QFAIL(qPrintable(QStringLiteral("%1 on %2: %3:1")
                                 .arg(foreground.name(), background.name(), QString::number(ratio, 'f', 2))));
    }

    void legibleColourKeptWhereItReads()
    {
        // White stays on the light sets' primary; amber stays on a dark surface.
        QCOMPARE(AppTheme::onFill(QColor::fromRgba(0xFF6D5E0F)).rgba(), 0xFFFFFFFFu);
        const QColor amber = QColor::fromRgba(StatusColors::amber);
        QCOMPARE(AppTheme::legibleOn(amber, QColor::fromRgba(0xFF222017)), amber);
        // The top of the WCAG scale: white has luminance 1 and black 0, so (1 + 0.05) / (0 + 0.05)
        // = 21.
        QCOMPARE(AppTheme::contrastRatio(Qt::white, Qt::black), 21.0);
    }

    void setsAreConstantAndComplete()
    {
        for (int p = 0; p < AppPalettes::count; ++p) {
            const auto light = AppColorsExtension::forPalette(AppPalette(p), false);
            const auto dark = AppColorsExtension::forPalette(AppPalette(p), true);
            // The light surface and the two expense colours are shared by all sets, so one fixed
            // value serves every pass of the loop.
            QCOMPARE(light.surface.rgba(), 0xFFFFFFFFu);
            QCOMPARE(light.expense.rgba(), 0xFFBA1A1Au);
            QCOMPARE(dark.expense.rgba(), 0xFFFFB4ABu);
            QCOMPARE(AppColorsExtension::forPalette(AppPalette(p), true), dark);
        }
        // One full row checked role by role, to catch a shifted column.
        const auto t02d = AppColorsExtension::forPalette(AppPalette::theme02, true);
        const QList<QRgb> got{t02d.primary.rgba(),     t02d.primaryDark.rgba(),   t02d.primaryContainer.rgba(),
                              t02d.background.rgba(),  t02d.surface.rgba(),       t02d.border.rgba(),
                              t02d.textPrimary.rgba(), t02d.textSecondary.rgba(), t02d.expense.rgba(),
                              t02d.income.rgba(),      t02d.warning.rgba()};
        // Listed in the order of got, role for role. The ninth value, 0xFFFFB4AB, is the expense
        // colour that the loop above expects of every dark set.
        const QList<QRgb> want{0xFFFCB975, 0xFF4A2800, 0xFF693C00, 0xFF19120C, 0xFF261E18, 0xFF302822,
                               0xFFEFE0D5, 0xFFD5C3B5, 0xFFFFB4AB, 0xFFC0CC9A, 0xFFFFB85C};
        QCOMPARE(got, want);
    }

    void lerpMidpoint()
    {
        const auto light = AppColorsExtension::forPalette(AppPalette::theme01, false);
        const auto dark = AppColorsExtension::forPalette(AppPalette::theme01, true);
        const QColor mid = light.lerp(dark, 0.5).primary;
        // FF6D5E0F to FFDBC66E: (0x6D+0xDB)/2 = 0xA4, (0x5E+0xC6)/2 = 0x92, (0x0F+0x6E)/2 = 0x3E.8
        QCOMPARE(mid.red(), 0xA4);
        QCOMPARE(mid.green(), 0x92);
        // Blue falls on 62.5, which can be rounded either way, so 62 to 64 is accepted.
        QVERIFY(qAbs(mid.blue() - 0x3F) <= 1);
        QCOMPARE(mid.alpha(), 0xFF);
        QCOMPARE(light.lerp(dark, 0.0), light);
        QCOMPARE(light.lerp(dark, 1.0), dark);
    }

    void lerpTowardsAnotherKindIsUnchanged()
    {
        const auto light = AppColorsExtension::forPalette(AppPalette::theme05, false);
        // A variant that holds another type, or nothing, gives no colours to blend towards, so the
        // set comes back as it was even at 0.5. One that does hold colours is blended as usual.
        QCOMPARE(light.lerp(QVariant(QStringLiteral("not colours")), 0.5), light);
        QCOMPARE(light.lerp(QVariant(), 0.5), light);
        const auto dark = AppColorsExtension::forPalette(AppPalette::theme05, true);
        QCOMPARE(light.lerp(QVariant::fromValue(dark), 1.0), dark);
    }

    void paletteNames()
    {
        QCOMPARE(AppPalettes::name(AppPalette::theme04), QStringLiteral("theme04"));
        QCOMPARE(AppPalettes::toText(AppPalette::theme02), QStringLiteral("AppPalette.theme02"));
        QCOMPARE(AppPalettes::fromName(QStringLiteral("theme06")), std::optional(AppPalette::theme06));
        // Lookup by name is exact, case included, and a miss gives an empty optional.
        QCOMPARE(AppPalettes::fromName(QStringLiteral("theme07")), std::nullopt);
        QCOMPARE(AppPalettes::fromName(QStringLiteral("THEME01")), std::nullopt);
        QCOMPARE(AppPalettes::displayName(AppPalette::theme03), QStringLiteral("Orchid Purple"));
        // Lookup by index has no empty result: 9 comes back as theme01.
        QCOMPARE(AppPalettes::fromIndex(9), AppPalette::theme01);
    }

    void titleBarMessage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("platformDark");
        // The colours are ARGB values in decimal: 4280424732 is 0xFF22191C and 4280687904 is
        // 0xFF261D20. With full alpha they exceed 2147483647, the top of a signed 32-bit int,
        // hence qint64.
        QTest::addColumn<qint64>("background");
        QTest::addColumn<qint64>("foreground");
        QTest::addColumn<bool>("isDark");
        QTest::addRow("light") << int(ThemeMode::light) << false << qint64(4294967295) << qint64(4280424732) << false;
        QTest::addRow("dark") << int(ThemeMode::dark) << false << qint64(4280687904) << qint64(4293910498) << true;
        // The system mode follows the platform flag, while the light and dark rows keep their
        // colours against the opposite flag.
        QTest::addRow("system on dark platform")
            << int(ThemeMode::system) << true << qint64(4280687904) << qint64(4293910498) << true;
        QTest::addRow("light on dark platform")
            << int(ThemeMode::light) << true << qint64(4294967295) << qint64(4280424732) << false;
        QTest::addRow("system on light platform")
            << int(ThemeMode::system) << false << qint64(4294967295) << qint64(4280424732) << false;
    }
    void titleBarMessage()
    {
        QFETCH(int, mode);
        QFETCH(bool, platformDark);
        QFETCH(qint64, background);
        QFETCH(qint64, foreground);
        QFETCH(bool, isDark);
        FakeScheme scheme;
        scheme.dark = platformDark;
        // Must come before applyFromPalette(), whose result depends on the platform's brightness
        // when the mode is system.
        SystemColorScheme::setInstance(&scheme);
        WindowThemeRunner::install();
        // Comparing with the count from before the send keeps messages of earlier rows out of the
        // result.
        const int before = WindowThemeRunner::messageCount();
        WindowsWindowTheme::applyFromPalette(AppPalette::theme04, ThemeMode(mode));
        // The send returns at once; the runner answers on the event loop.
        QCOMPARE(WindowThemeRunner::messageCount(), before);
        // Runs the event loop until the message is counted or the time limit passes. Reading
        // lastMessage() sooner could give an older message or none.
        QTRY_COMPARE(WindowThemeRunner::messageCount(), before + 1);
        const auto m = WindowThemeRunner::lastMessage();
        QVERIFY(m.has_value());
        QCOMPARE(qint64(m->background), background);
        QCOMPARE(qint64(m->foreground), foreground);
        QCOMPARE(m->isDark, isDark);
        WindowThemeRunner::uninstall();
        SystemColorScheme::setInstance(nullptr);
    }

    void titleBarIntegersAboveSigned32Bit()
    {
        const QVariantMap map =
            WindowsWindowTheme::message(QColor::fromRgba(0xFFFFFFFF), QColor::fromRgba(0xFF22191C), false);
        // The type is checked first because toLongLong() would also convert from other number
        // types. In a signed 32-bit int 0xFFFFFFFF would be -1, not 4294967295.
        QCOMPARE(map.value("background").metaType(), QMetaType::fromType<qint64>());
        QCOMPARE(map.value("background").toLongLong(), 4294967295LL);
        QCOMPARE(map.value("foreground").toLongLong(), 4280424732LL);
        QCOMPARE(map.value("isDark").toBool(), false);
    }

    void sendWithoutRunnerLogsOneLinePerSend()
    {
        WindowThemeRunner::uninstall();
        // Each ignoreMessage() accounts for one matching line, and Qt Test fails the function if
        // an announced line never appears. Hence two calls for two sends, both made before the
        // sends.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^WindowsWindowTheme: MissingPluginException.*setTheme.*fenvaro/window_theme"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^WindowsWindowTheme: MissingPluginException"));
        WindowsWindowTheme::apply(Qt::white, Qt::black, false);
        WindowsWindowTheme::apply(Qt::white, Qt::black, false);
        // Lets the event loop deliver the answers; otherwise the function could end before the
        // warnings are logged.
        QTest::qWait(20);
    }

    void failingRunnerLogsItsError()
    {
        // The handler throws on each call. The error must end up as a log line behind the sender's
        // prefix and not reach the caller of apply().
        MethodChannel::setHandler(QString::fromLatin1(WindowsWindowTheme::channelName),
                                  [](const QString &, const QVariant &) -> QVariant {
                                      throw AppException(QStringLiteral("PlatformException(boom)"));
                                  });
        QTest::ignoreMessage(QtWarningMsg, "WindowsWindowTheme: PlatformException(boom)");
        WindowsWindowTheme::apply(Qt::white, Qt::black, true);
        QTest::qWait(20);
        // Replaces the throwing handler, so that it does not stay on the channel after this test.
        MethodChannel::setHandler(QString::fromLatin1(WindowsWindowTheme::channelName), {});
    }
};

// A QCoreApplication is enough here: the tests need an event loop but no windows or fonts.
QTEST_GUILESS_MAIN(TestAppTheme)
#include "test_app_theme.moc"
