/*
 * Pins the widths at which PlatformLayout changes its answers, putting each row's width through
 * four static functions. The limits 600 and 800 are exclusive and 960 is inclusive, so rows sit on
 * each limit and close to it.
 */
#include <QtTest>

#include "core/layout/platform_layout.h"

class TestPlatformLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void breakpoints_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("authDesktop");
        QTest::addColumn<bool>("split");
        QTest::addColumn<double>("fabClearance");
        QTest::addRow("phone 390") << 390.0 << false << false << false << 80.0;
        QTest::addRow("exactly 600") << 600.0 << false << false << false << 80.0;
        // Fractions count: 600.5 is already past 600, so a width must not be cut to a whole number
        // before it is compared.
        QTest::addRow("just above 600") << 600.5 << false << true << false << 80.0;
        QTest::addRow("exactly 800") << 800.0 << false << true << false << 80.0;
        // The button clearance drops from 80 to 0 at the same point where the desktop layout
        // begins.
        QTest::addRow("a fraction above 800") << 800.25 << true << true << false << 0.0;
        QTest::addRow("959") << 959.0 << true << true << false << 0.0;
        QTest::addRow("exactly 960") << 960.0 << true << true << true << 0.0;
        QTest::addRow("desktop 1280") << 1280.0 << true << true << true << 0.0;
    }
    void breakpoints()
    {
        QFETCH(double, width);
        QFETCH(bool, desktop);
        QFETCH(bool, authDesktop);
        QFETCH(bool, split);
        QFETCH(double, fabClearance);
        QCOMPARE(PlatformLayout::isDesktopUi(width), desktop);
        QCOMPARE(PlatformLayout::isAuthDesktop(width), authDesktop);
        QCOMPARE(PlatformLayout::useAuthSplitPanel(width), split);
        QCOMPARE(PlatformLayout::mobileFabClearance(width), fabClearance);
    }
};

QTEST_APPLESS_MAIN(TestPlatformLayout)
#include "test_platform_layout.moc"
