/*
 * Checks the theme, palette and daily reminder notifiers against real preference files in a
 * temporary folder and a fake notification platform. The pattern is to put a value into the store,
 * build a notifier on it, then compare its state; the setter tests also read back what was
 * written. Store and service are passed to the notifiers as raw pointers, so both have to outlive
 * them. The reminder notifier loads asynchronously and may ask for permission while loading, so
 * its stored value and the fake's answers are set before it is built.
 */
#include <QtTest>

#include "core/platform/preferences.h"
#include "coro_wait.h"
#include "data/services/notification/local_notification_service.h"
#include "fake_notification_platform.h"
#include "presentation/providers/theme_provider.h"
#include "test_main_support.h"

#include <QTemporaryDir>

namespace {
// The members initialise in declaration order and depend on it: path needs dir, prefs needs path,
// and service needs fake.
struct Fixture
{
    QTemporaryDir dir;
    QString path = dir.filePath("prefs.ini");
    std::unique_ptr<Preferences> prefs = std::make_unique<Preferences>(path);
    // Ownership passes to service through the unique_ptr below; this raw pointer stays so that
    // tests can set answers and read what was recorded. Nothing here may delete it.
    FakeNotificationPlatform *fake = new FakeNotificationPlatform;
    LocalNotificationService service{std::unique_ptr<NotificationPlatform>(fake)};

    // A fresh store on the same file, as after a restart.
    Preferences &reopen()
    {
        // The new store is built before the old one is destroyed. Any pointer taken earlier from
        // prefs.get() dangles afterwards, so notifiers on the old store must not be used again.
        prefs = std::make_unique<Preferences>(path);
        return *prefs;
    }
    std::unique_ptr<NotificationSettingsNotifier> reminder()
    {
        auto n = std::make_unique<NotificationSettingsNotifier>(prefs.get(), &service);
        // The load may already have ended by now, and its signal would then never reach the spy,
        // so the flag is tested first. The wait ends after 2 s at the latest.
        if (!n->isLoaded()) {
            QSignalSpy spy(n.get(), &NotificationSettingsNotifier::loaded);
            spy.wait(2000);
        }
        return n;
    }
};
} // namespace

class TestThemeProvider : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Names match exactly, case included; any other text in these rows falls back to system.
    // "DARK" therefore gives system, not dark.
    void storedThemeMode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("mode");
        QTest::addRow("light") << "light" << int(ThemeMode::light);
        QTest::addRow("dark") << "dark" << int(ThemeMode::dark);
        QTest::addRow("system") << "system" << int(ThemeMode::system);
        QTest::addRow("capitals") << "DARK" << int(ThemeMode::system);
        QTest::addRow("other text") << "sepia" << int(ThemeMode::system);
        QTest::addRow("empty") << "" << int(ThemeMode::system);
    }
    void storedThemeMode()
    {
        QFETCH(QString, stored);
        QFETCH(int, mode);
        Fixture f;
        // Stored before the notifier is built, because its state is compared straight after
        // construction, with no event loop turn between.
        f.prefs->setText("theme_mode", stored);
        ThemeNotifier n(f.prefs.get());
        QCOMPARE(int(n.state()), mode);
    }

    // The expected number is the zero-based enum value, so "theme04" gives 3. Text that is not an
    // exact name gives 0: "THEME02" does not become 1, nor "AppPalette.theme03" 2.
    void storedPalette_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("palette");
        QTest::addRow("theme01") << "theme01" << 0;
        QTest::addRow("theme04") << "theme04" << 3;
        QTest::addRow("theme06") << "theme06" << 5;
        QTest::addRow("text form") << "AppPalette.theme03" << 0;
        QTest::addRow("out of range") << "theme07" << 0;
        QTest::addRow("capitals") << "THEME02" << 0;
    }
    void storedPalette()
    {
        QFETCH(QString, stored);
        QFETCH(int, palette);
        Fixture f;
        f.prefs->setText("color_palette", stored);
        PaletteNotifier n(f.prefs.get());
        QCOMPARE(int(n.state()), palette);
    }

    void nothingStoredGivesDefaultsAndWritesNothing()
    {
        Fixture f;
        ThemeNotifier theme(f.prefs.get());
        PaletteNotifier palette(f.prefs.get());
        auto reminder = f.reminder();
        QCOMPARE(theme.state(), ThemeMode::system);
        QCOMPARE(palette.state(), AppPalette::theme01);
        QVERIFY(!reminder->dailyReminderEnabled());
        // Falling back to a default must leave the key absent, so "never chosen" stays distinct
        // from a chosen default.
        QVERIFY(!f.prefs->contains("theme_mode"));
        QVERIFY(!f.prefs->contains("color_palette"));
        QVERIFY(!f.prefs->contains("notification_daily_reminder_enabled"));
        // With no stored true, loading must not bring up a permission request.
        QCOMPARE(f.fake->permissionRequests, 0);
    }

    void settersPublishThenStore()
    {
        Fixture f;
        {
            // The inner block destroys both notifiers before reopen() replaces the store they
            // point to.
            ThemeNotifier theme(f.prefs.get());
            PaletteNotifier palette(f.prefs.get());
            QSignalSpy themeSpy(&theme, &ThemeNotifier::stateChanged);
            QSignalSpy paletteSpy(&palette, &PaletteNotifier::stateChanged);
            theme.setTheme(ThemeMode::dark);
            palette.setPalette(AppPalette::theme05);
            // Compared without waiting: signal and stored text must both be there when the setters
            // return.
            QCOMPARE(themeSpy.count(), 1);
            QCOMPARE(paletteSpy.count(), 1);
            QCOMPARE(f.prefs->text("theme_mode"), std::optional<QString>("dark"));
            QCOMPARE(f.prefs->text("color_palette"), std::optional<QString>("theme05"));
            theme.setThemeMode("light");
            QCOMPARE(theme.modeName(), QStringLiteral("light"));
        }
        Preferences &again = f.reopen();
        // The last write wins: dark was stored first, then light through the text setter.
        QCOMPARE(ThemeNotifier(&again).state(), ThemeMode::light);
        QCOMPARE(PaletteNotifier(&again).state(), AppPalette::theme05);
    }

    void failedWriteRaisesAfterTheStateChanged()
    {
        // No folder can be created under /proc, so the write fails whatever rights the test runs
        // with.
        Preferences broken(QStringLiteral("/proc/fenvaro-cannot-write/prefs.ini"));
        ThemeNotifier theme(&broken);
        QVERIFY_THROWS_EXCEPTION(AppException, theme.setTheme(ThemeMode::dark));
        // The new state stays although the write threw, which shows that it is set before storing
        // and is not rolled back.
        QCOMPARE(theme.state(), ThemeMode::dark);
    }

    void switchOnWithSecondPermission()
    {
        Fixture f;
        auto n = f.reminder();
        // The answers are used in order: the first request is refused and the second granted,
        // hence two requests and one schedule.
        f.fake->permissionAnswers = {false, true};
        QCOMPARE(TestSupport::wait(n->toggleDailyReminder(true)), true);
        QCOMPARE(f.fake->permissionRequests, 2);
        QCOMPARE(f.fake->scheduled.size(), 1);
        QVERIFY(n->dailyReminderEnabled());
        QCOMPARE(f.reopen().boolean("notification_daily_reminder_enabled"), std::optional<bool>(true));
    }

    void switchOnRefusedTwice()
    {
        Fixture f;
        auto n = f.reminder();
        f.fake->permissionAnswers = {false, false};
        QSignalSpy spy(n.get(), &NotificationSettingsNotifier::stateChanged);
        QCOMPARE(TestSupport::wait(n->toggleDailyReminder(true)), false);
        QCOMPARE(f.fake->permissionRequests, 2);
        QVERIFY(f.fake->scheduled.isEmpty());
        QVERIFY(!n->dailyReminderEnabled());
        // A refusal must not show the switch going on and off again, so no change signal is
        // allowed, and the key stays absent rather than false.
        QCOMPARE(spy.count(), 0);
        QVERIFY(!f.prefs->contains("notification_daily_reminder_enabled"));
    }

    void failingScheduleLogsAndKeepsState()
    {
        Fixture f;
        auto n = f.reminder();
        f.fake->permissionAnswers = {true};
        f.fake->failSchedule = true;
        // Has to be registered before the toggle. The test also fails if this exact warning never
        // comes.
        QTest::ignoreMessage(QtWarningMsg, "Error toggling daily reminder: schedule refused");
        // The platform's failure comes back as false, not as an exception.
        QCOMPARE(TestSupport::wait(n->toggleDailyReminder(true)), false);
        QVERIFY(!n->dailyReminderEnabled());
        QVERIFY(!f.prefs->contains("notification_daily_reminder_enabled"));
    }

    void switchOffCancelsAndStores()
    {
        Fixture f;
        f.prefs->setBoolean("notification_daily_reminder_enabled", true);
        // This answer is for the load: a stored true makes the notifier ask for permission as it
        // starts.
        f.fake->permissionAnswers = {true};
        auto n = f.reminder();
        QVERIFY(n->dailyReminderEnabled());
        QCOMPARE(TestSupport::wait(n->toggleDailyReminder(false)), true);
        QVERIFY(!n->dailyReminderEnabled());
        QVERIFY(f.fake->cancelled.contains(100));
        // Switching off stores an explicit false; the key is not removed.
        QCOMPARE(f.prefs->boolean("notification_daily_reminder_enabled"), std::optional<bool>(false));
    }

    void storedTrueWithPermissionReschedules()
    {
        Fixture f;
        f.prefs->setBoolean("notification_daily_reminder_enabled", true);
        f.fake->permissionAnswers = {true};
        auto n = f.reminder();
        QVERIFY(n->dailyReminderEnabled());
        // One schedule, made by the load itself, as no toggle is called here.
        QCOMPARE(f.fake->scheduled.size(), 1);
        QCOMPARE(f.prefs->boolean("notification_daily_reminder_enabled"), std::optional<bool>(true));
    }

    void storedTrueRefusedAtStartIsTurnedOff()
    {
        Fixture f;
        f.prefs->setBoolean("notification_daily_reminder_enabled", true);
        f.fake->permissionAnswers = {false};
        auto n = f.reminder();
        QVERIFY(!n->dailyReminderEnabled());
        QVERIFY(f.fake->scheduled.isEmpty());
        // Read through a fresh store, so the corrected value is known to have reached the file.
        QCOMPARE(f.reopen().boolean("notification_daily_reminder_enabled"), std::optional<bool>(false));
    }

    void desktopRefusesTheReminder()
    {
        Fixture f;
        f.prefs->setBoolean("notification_daily_reminder_enabled", true);
        // Built without a platform, in place of the fixture's service. It is declared before n so
        // that it outlives it.
        LocalNotificationService desktop;
        NotificationSettingsNotifier n(f.prefs.get(), &desktop);
        QTRY_VERIFY(n.isLoaded());
        QVERIFY(!n.dailyReminderEnabled());
        // The stored true is overwritten during the load, and a later toggle is refused too.
        QCOMPARE(f.prefs->boolean("notification_daily_reminder_enabled"), std::optional<bool>(false));
        QCOMPARE(TestSupport::wait(n.toggleDailyReminder(true)), false);
    }
};

QTEST_GUILESS_MAIN(TestThemeProvider)
#include "test_theme_provider.moc"
