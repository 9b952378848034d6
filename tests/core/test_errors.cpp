/*
 * Checks that the text shown for an exception is its message without leading "Exception: "
 * prefixes.
 */
#include <QtTest>

#include "core/errors.h"

class TestErrors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void displayText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::addRow("plain") << "Gagal"
                               << "Gagal";
        QTest::addRow("prefixed") << "Exception: Gagal"
                                  << "Gagal";
        // Both prefixes must go: removing just one would leave "Exception: Gagal" on the screen.
        QTest::addRow("nested") << "Exception: Exception: Gagal"
                                << "Gagal";
    }
    void displayText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(Errors::displayText(UserException(message)), shown);
    }
};

QTEST_GUILESS_MAIN(TestErrors)
#include "test_errors.moc"
