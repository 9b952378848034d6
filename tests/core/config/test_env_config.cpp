/*
 * Feeds .env text, files and an environment variable to EnvConfig and compares what get() then
 * answers. The parsing rules sit in a table that goes through loadFromText(), while the later
 * tests load real paths in temporary directories through loadFile() and loadDefault(). EnvConfig
 * holds its values in static state, so each test relies on the reset in cleanup() to start with
 * nothing loaded.
 */
#include "core/config/env_config.h"

#include "test_main_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestEnvConfig : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // QtTest calls this after every data row as well as every plain test, so a key set by one row
    // cannot answer for a missing key in the next.
    void cleanup() { EnvConfig::resetForTesting(); }

    void get_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Must stay equal to the default that get() passes below: rows expecting it prove that the
        // key was not found.
        const QString fb = QStringLiteral("FALLBACK");
        QTest::addRow("present empty gives empty, not fallback") << "POCKETBASE_URL=\n"
                                                                 << "POCKETBASE_URL"
                                                                 << "";
        QTest::addRow("spaces around the value are trimmed") << "POCKETBASE_URL=   http://x:1   \n"
                                                             << "POCKETBASE_URL"
                                                             << "http://x:1";
        QTest::addRow("missing key gives fallback") << "OTHER=1\n"
                                                    << "POCKETBASE_URL" << fb;
        QTest::addRow("double quotes removed") << "MIMO_API_KEY=\"abc def\""
                                               << "MIMO_API_KEY"
                                               << "abc def";
        // Inside quotes a # belongs to the value; in the next row, unquoted and after a space, it
        // starts a comment. That row also keeps the // of the address.
        QTest::addRow("single quotes removed") << "MIMO_API_KEY='a#b'"
                                               << "MIMO_API_KEY"
                                               << "a#b";
        QTest::addRow("trailing comment dropped") << "MIMO_BASE_URL=http://m/v1 # local"
                                                  << "MIMO_BASE_URL"
                                                  << "http://m/v1";
        QTest::addRow("comment line ignored") << "# POCKETBASE_URL=http://no\n"
                                              << "POCKETBASE_URL" << fb;
        QTest::addRow("export prefix") << "export A=1"
                                       << "A"
                                       << "1";
        // Reads the second key, so a carriage return left on either line would show, as a wrong
        // key or as "2\r".
        QTest::addRow("crlf line ends") << "A=1\r\nB=2\r\n"
                                        << "B"
                                        << "2";
        // Only the first equals sign separates: key A, value x=y.
        QTest::addRow("equals inside value kept") << "A=x=y"
                                                  << "A"
                                                  << "x=y";
        QTest::addRow("later line wins") << "A=1\nA=2"
                                         << "A"
                                         << "2";
    }
    void get()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        EnvConfig::loadFromText(text);
        QCOMPARE(EnvConfig::get(key, QStringLiteral("FALLBACK")), expected);
    }

    void notLoadedGivesFallback()
    {
        // Holds although get() has loaded text many times before, because cleanup() ran in
        // between.
        QVERIFY(!EnvConfig::isLoaded());
        QCOMPARE(EnvConfig::get(QStringLiteral("A"), QStringLiteral("fb")), QStringLiteral("fb"));
        QCOMPARE(EnvConfig::get(QStringLiteral("A")), QString());
    }

    void missingFileGivesEmptyEnvironmentSilently()
    {
        QTemporaryDir dir;
        // Has to come before the load: from here to the end of this test any warning is a failure,
        // which is what makes "silently" checkable.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        EnvConfig::loadFile(dir.filePath(QStringLiteral("nope.env")));
        // Loaded means that a load was attempted, not that a file was found.
        QVERIFY(EnvConfig::isLoaded());
        QCOMPARE(EnvConfig::get(QStringLiteral("A"), QStringLiteral("fb")), QStringLiteral("fb"));
    }

    void unreadableFileWarnsAndGivesEmptyEnvironment()
    {
        QTemporaryDir dir;
        // A folder in place of the file exists but cannot be read as one.
        const QString path = dir.filePath(QStringLiteral(".env"));
        QVERIFY(QDir().mkpath(path));
        // Registered before the load, and the test fails if the message never comes. The pattern
        // stops at the colon, leaving the rest of the message open.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Warning: Could not load .env file: ")));
        EnvConfig::loadFile(path);
        QVERIFY(EnvConfig::isLoaded());
        QCOMPARE(EnvConfig::get(QStringLiteral("A"), QStringLiteral("fb")), QStringLiteral("fb"));
    }

    void fileIsReadAtRunTime()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("test.env"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("POCKETBASE_URL=http://10.0.0.2:8090\n");
        f.close();
        qputenv("FENVARO_ENV_FILE", path.toLocal8Bit());
        // The path named by the variable comes first in the search. value(0) gives an empty string
        // for an empty list, so that case fails the comparison instead of asserting.
        QCOMPARE(EnvConfig::searchPaths().value(0), path);
        EnvConfig::loadDefault();
        // Unset before the last comparison, since a failing QCOMPARE returns at once and would
        // leave the variable set for the process.
        qunsetenv("FENVARO_ENV_FILE");
        QCOMPARE(EnvConfig::get(QStringLiteral("POCKETBASE_URL")), QStringLiteral("http://10.0.0.2:8090"));
    }
};

QTEST_GUILESS_MAIN(TestEnvConfig)
#include "test_env_config.moc"
