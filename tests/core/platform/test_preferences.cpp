/*
 * Checks that the preferences store keeps typed values in its file, tells absent or differently
 * typed values from real ones, forgets removed keys and raises when it cannot write. Where
 * persistence matters, a second store on the same path reads back what the first one wrote.
 */
#include <QtTest>
#include "core/errors.h"

#include "core/platform/preferences.h"
#include "test_main_support.h"

#include <QTemporaryDir>

class TestPreferences : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void valuesSurviveANewStore()
    {
        QTemporaryDir dir;
        // The inner block destroys the writing store before the reading one opens the file.
        const QString path = dir.filePath("prefs.ini");
        {
            Preferences p(path);
            p.setText("theme_mode", "dark");
            // Milliseconds since the epoch need 64 bits: this value is far above 2147483647.
            p.setInteger("ai_insight_timestamp_u1", 1735689600000LL);
            p.setBoolean("notification_daily_reminder_enabled", true);
            p.setText("pb_auth", "{\"token\":\"x\",\"model\":{}}");
            p.setText("empty", "");
        }
        Preferences p(path);
        QCOMPARE(p.text("theme_mode"), std::optional<QString>("dark"));
        QCOMPARE(p.integer("ai_insight_timestamp_u1"), std::optional<qint64>(1735689600000LL));
        QCOMPARE(p.boolean("notification_daily_reminder_enabled"), std::optional<bool>(true));
        QCOMPARE(p.text("pb_auth"), std::optional<QString>("{\"token\":\"x\",\"model\":{}}"));
        // An empty text is a stored value, not an absent one.
        QCOMPARE(p.text("empty"), std::optional<QString>(""));
    }

    void absentAndMistypedValuesAreNone()
    {
        QTemporaryDir dir;
        Preferences p(dir.filePath("prefs.ini"));
        QCOMPARE(p.text("missing"), std::nullopt);
        QCOMPARE(p.boolean("missing"), std::nullopt);
        QVERIFY(!p.contains("missing"));
        p.setText("t", "true");
        p.setBoolean("b", false);
        p.setInteger("i", 7);
        // No conversion between types: the text "true" is not read as a boolean, nor the integer 7
        // as text.
        QCOMPARE(p.boolean("t"), std::nullopt);
        QCOMPARE(p.integer("t"), std::nullopt);
        QCOMPARE(p.text("b"), std::nullopt);
        QCOMPARE(p.boolean("b"), std::optional<bool>(false));
        QCOMPARE(p.text("i"), std::nullopt);
    }

    void removeForgetsTheKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        Preferences p(path);
        p.setText("use_biometric_u1", "x");
        p.remove("use_biometric_u1");
        QVERIFY(!p.contains("use_biometric_u1"));
        // A fresh store reads the file while the first is still open, so the removal must already
        // have been written.
        QCOMPARE(Preferences(path).text("use_biometric_u1"), std::nullopt);
        p.remove("never_there"); // no error
    }

    void defaultStoreStaysInTestFolders()
    {
        Preferences p;
        p.setText("probe", "1");
        QVERIFY(p.contains("probe"));
        p.remove("probe");
    }

    void unwritableFileRaises()
    {
        // Folders cannot be created under /proc. Opening the store must not raise; the write does,
        // at once.
        Preferences p(QStringLiteral("/proc/fenvaro-cannot-write/prefs.ini"));
        QVERIFY_THROWS_EXCEPTION(AppException, p.setText("k", "v"));
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "test_preferences.moc"
