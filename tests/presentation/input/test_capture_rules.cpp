// The capture screens' rules without QML: typing on the keypad, the amount's
// font steps, the category of the hour, the budget toast's texts, the phone
// sheet's height and drag, the hub's tabs and the picker's columns.
#include "core/clock.h"
#include "presentation/input/input_hub_page.h"
#include "presentation/input/widgets/budget_warning_toast.h"
#include "presentation/providers/budget_check.h"
#include "presentation/input/widgets/category_picker_sheet.h"
#include "presentation/input/widgets/custom_numpad.h"
#include "presentation/input/widgets/draggable_input_sheet.h"
#include "presentation/input/widgets/manual_input_tab.h"
#include "core/platform/haptics.h"
#include "test_main_support.h"

#include <QSignalSpy>
#include <QtTest>

// Calls the controllers and static rule functions directly, without a scene, mostly through tables
// that put a row on either side of each limit. The controllers are built fresh inside the tests.
// The clock and the haptics handler are shared by the whole process, so a test that replaces one
// has to have it restored.
class TestCaptureRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Runs after each test and each data row, also after a failed one, so the fixed time of
    // hourRule() does not leak into the tests that follow.
    void cleanup() { Clock::setNowForTesting({}); }

    // The rows separate two limits. The length before the tap decides whether a key is taken, and
    // 12 characters refuse it. The text can still reach 14, because "000" is accepted at 11
    // characters and adds three at once.
    void typing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("after");
        QTest::addRow("0 then 5") << "0"
                                  << "5"
                                  << "5";
        QTest::addRow("0 then 0 stays") << "0"
                                        << "0"
                                        << "0";
        // A single digit replaces the lone "0", but "000" is appended to it. The text becomes
        // "0000", whose value is still 0.
        QTest::addRow("0 then 000 appends") << "0"
                                            << "000"
                                            << "0000";
        // Replacement applies to exactly "0". After "0000" the 5 is appended, and value() later
        // reads "00005" as 5.
        QTest::addRow("leading zeros then 5") << "0000"
                                              << "5"
                                              << "00005";
        QTest::addRow("appended") << "50000"
                                  << "5"
                                  << "500005";
        QTest::addRow("11 characters take 000") << "12345678901"
                                                << "000"
                                                << "12345678901000";
        QTest::addRow("11 characters take a digit") << "12345678901"
                                                    << "2"
                                                    << "123456789012";
        QTest::addRow("12 characters refuse a digit") << "123456789012"
                                                      << "3"
                                                      << "123456789012";
        // The "000" key is refused as a whole and is not shortened to the zeros that might still
        // fit.
        QTest::addRow("12 characters refuse 000") << "123456789012"
                                                  << "000"
                                                  << "123456789012";
        QTest::addRow("14 characters refuse") << "12345678901000"
                                              << "1"
                                              << "12345678901000";
    }
    void typing()
    {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(QString, after);
        QCOMPARE(AmountEntry::tap(before, key), after);
    }

    void deleting_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addRow("0 stays") << "0"
                                 << "0";
        QTest::addRow("one digit to 0") << "7"
                                        << "0";
        QTest::addRow("two digits") << "75"
                                    << "7";
        QTest::addRow("leading zeros kept") << "00005"
                                            << "0000";
        // Deleting leaves at least "0", even from empty text, so the display has a number to show
        // and the next digit has a "0" to replace.
        QTest::addRow("empty to 0") << ""
                                    << "0";
    }
    void deleting()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(AmountEntry::deleteLast(before), after);
    }

    void amountValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");
        QTest::addRow("zero") << "0" << qint64(0);
        QTest::addRow("four zeros") << "0000" << qint64(0);
        QTest::addRow("leading zeros") << "00005" << qint64(5);
        QTest::addRow("14 digits") << "99999999999000" << qint64(99999999999000);
        // Text that cannot be read counts as 0, the same value as an amount not yet entered.
        QTest::addRow("unreadable") << "" << qint64(0);
    }
    void amountValue()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(AmountEntry::value(text), value);
    }

    // The size depends on the length of the formatted text, given in brackets in the row names,
    // and not on the number of digits. "Rp 1.000" has 8 characters and keeps 44, "Rp 10.000" has 9
    // and drops to 36. The seventh digit brings a second separator, so the length jumps from 10 to
    // 12 and the size to 30.
    void fontSteps_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("size");
        QTest::addRow("Rp 0") << "0" << 44;
        QTest::addRow("Rp 1.000 (8)") << "1000" << 44;
        QTest::addRow("Rp 10.000 (9)") << "10000" << 36;
        QTest::addRow("Rp 100.000 (10)") << "100000" << 36;
        QTest::addRow("Rp 1.000.000 (12)") << "1000000" << 30;
        QTest::addRow("Rp 100.000.000 (14)") << "100000000" << 30;
        QTest::addRow("Rp 1.000.000.000 (16)") << "1000000000" << 24;
    }
    void fontSteps()
    {
        QFETCH(QString, amount);
        QFETCH(int, size);
        ManualInputController c;
        // The amount is typed and not set, so the size is measured on a text that came about
        // through the keypad rules. The first digit replaces the initial "0".
        for (const QChar ch : amount)
            c.tapKey(QString(ch));
        QCOMPARE(c.amountFontSize(), size);
    }

    // The windows include their first minute and exclude their last hour mark: 07:00 to 08:59 is
    // Transportasi, 11:00 to 13:59 and 17:00 to 19:59 are Makanan, and the other times tested give
    // Lainnya.
    void hourRule_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("category");
        QTest::addRow("06:59") << QTime(6, 59) << "Lainnya";
        QTest::addRow("07:00") << QTime(7, 0) << "Transportasi";
        QTest::addRow("08:59") << QTime(8, 59) << "Transportasi";
        QTest::addRow("09:00") << QTime(9, 0) << "Lainnya";
        QTest::addRow("10:59") << QTime(10, 59) << "Lainnya";
        QTest::addRow("11:00") << QTime(11, 0) << "Makanan";
        QTest::addRow("13:59") << QTime(13, 59) << "Makanan";
        QTest::addRow("14:00") << QTime(14, 0) << "Lainnya";
        QTest::addRow("16:59") << QTime(16, 59) << "Lainnya";
        QTest::addRow("17:00") << QTime(17, 0) << "Makanan";
        QTest::addRow("19:59") << QTime(19, 59) << "Makanan";
        QTest::addRow("20:00") << QTime(20, 0) << "Lainnya";
        QTest::addRow("00:00") << QTime(0, 0) << "Lainnya";
    }
    void hourRule()
    {
        QFETCH(QTime, time);
        QFETCH(QString, category);
        const QDateTime at(QDate(2025, 3, 5), time, Qt::LocalTime);
        // The time must be fixed before the controller exists, because it picks the category while
        // it is being set up. The lambda holds a copy of the time, since it stays installed until
        // cleanup(), after this function's locals are gone.
        Clock::setNowForTesting([at] { return at; });
        ManualInputController c; // the tab opens on the hour's category
        QCOMPARE(c.selectedCategory(), category);
        c.selectType(false);
        QCOMPARE(c.selectedCategory(), QStringLiteral("Gaji"));
        // A category picked by hand for income must not survive the switch back to expense; the
        // hour's category is chosen anew there.
        c.pickCategory(QStringLiteral("Bonus"));
        c.selectType(true); // the expense segment runs the rule again
        QCOMPARE(c.selectedCategory(), category);
        // Lainnya is the fallback and not a real choice, so the chip shows the prompt "Pilih
        // Kategori" in its place.
        QCOMPARE(c.chipLabel(), category == QStringLiteral("Lainnya") ? QStringLiteral("Pilih Kategori") : category);
    }

    void toastTexts_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("type");
        QTest::addRow("default 0.8") << 0.8 << "Anggaran Makanan sudah mencapai 80%! (Rp 850.000 / Rp 1.000.000)"
                                     << int(ToastController::ToastType::warning);
        // In binary floating point 0.29 * 100 comes out just under 29, so cutting off the fraction
        // would print 28%.
        QTest::addRow("0.29 is 29, not 28")
            << 0.29 << "Anggaran Makanan sudah mencapai 29%! (Rp 850.000 / Rp 1.000.000)"
            << int(ToastController::ToastType::warning);
        QTest::addRow("0.95") << 0.95 << "Anggaran Makanan sudah mencapai 95%! (Rp 850.000 / Rp 1.000.000)"
                              << int(ToastController::ToastType::warning);
        // The threshold in the result selects the text, not the two amounts: 850.000 is below
        // 1.000.000 here, yet a threshold of 1.0 gives the over-limit message and the error type.
        QTest::addRow("over the limit") << 1.0 << "Anggaran Makanan MELAMPAUI BATAS! (Rp 850.000 / Rp 1.000.000)"
                                        << int(ToastController::ToastType::error);
    }
    void toastTexts()
    {
        QFETCH(double, threshold);
        QFETCH(QString, message);
        QFETCH(int, type);
        const BudgetWarningToast::Toast t =
            BudgetWarningToast::of(QStringLiteral("Makanan"), OverspendingResult{850000, 1000000, threshold});
        QCOMPARE(t.message, message);
        QCOMPARE(int(t.type), type);
    }

    // The toast names the percentage of the holder's own in-app warning.
    void toastAgreesWithTheHolder_data()
    {
        QTest::addColumn<double>("threshold");
        // 0.57 is another value whose product with 100 falls just short of the whole number. The
        // %g format turns the threshold into the row's name.
        for (double t : {0.29, 0.57, 0.8, 0.85, 0.9, 0.95})
            QTest::addRow("%g", t) << t;
    }
    void toastAgreesWithTheHolder()
    {
        QFETCH(double, threshold);
        Budget b;
        b.category = QStringLiteral("Makanan");
        b.amount = 1000000;
        b.warningThreshold = threshold;
        const std::optional<BudgetCrossing> crossing =
            BudgetCheck::evaluate(0, qint64(threshold * 1000000) + 1, b, b.category);
        QVERIFY(crossing);
        const QString toast = BudgetWarningToast::of(b.category, crossing->result).message;
        // Takes the number between the first "(" and the "%" after it, so a title containing
        // "(29%" gives "29". A change in the title's wording around these two characters breaks
        // this test.
        const QString percent = crossing->title.section(QLatin1Char('('), 1).section(QLatin1Char('%'), 0, 0);
        QVERIFY2(toast.contains(QStringLiteral("mencapai %1%!").arg(percent)),
                 qPrintable(toast + " / " + crossing->title));
    }

    // The room is the screen less the 56 px gap, and the keyboard is taken from it: 844 - 56 - 300
    // = 488. A result under 220 is raised to 220, as long as the room is that large. A screen of
    // 200 has room for 144 and gets all of it, and one of 40 gets 0, not -16.
    void sheetHeight_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("keyboard");
        QTest::addColumn<double>("height");
        QTest::addRow("no keyboard") << 844.0 << 0.0 << 788.0;
        QTest::addRow("keyboard") << 844.0 << 300.0 << 488.0;
        QTest::addRow("never below 220") << 844.0 << 700.0 << 220.0;
        QTest::addRow("exactly 220 of room") << 276.0 << 100.0 << 220.0;
        QTest::addRow("less than 220 of room: all of it") << 200.0 << 0.0 << 144.0;
        QTest::addRow("no room") << 40.0 << 0.0 << 0.0;
    }
    void sheetHeight()
    {
        QFETCH(double, screen);
        QFETCH(double, keyboard);
        QFETCH(double, height);
        QCOMPARE(DraggableSheetController::heightFor(screen, 56, keyboard), height);
    }

    // While the route closes, the last height stays: a keyboard closing
    // during the exit does not make the sheet jump.
    void sheetKeepsItsHeightWhileClosing()
    {
        DraggableSheetController c;
        QCOMPARE(c.sheetHeight(844, 56, 300, false), 488.0);
        // The last argument says that the route is closing. With the keyboard gone the computed
        // height would be 788, but the cached 488 is returned. The next call with false computes
        // again and gives 788.
        QCOMPARE(c.sheetHeight(844, 56, 0, true), 488.0);
        QCOMPARE(c.sheetHeight(844, 56, 0, false), 788.0);
        DraggableSheetController fresh; // nothing cached yet: computed
        QCOMPARE(fresh.sheetHeight(844, 56, 0, true), 788.0);
    }

    // Either condition closes the sheet: a drag of more than 100 px, or a release faster than 650
    // px/s downwards. Both limits are exclusive, so 100 px and 650 px/s still snap back, and an
    // upward fling does not close whatever its speed.
    void release_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("duringSnapBack");
        QTest::addRow("100 px slow snaps back") << 100.0 << 0.0 << false << false;
        QTest::addRow("101 px closes") << 101.0 << 0.0 << true << false;
        QTest::addRow("fast fling after a short drag") << 20.0 << 651.0 << true << false;
        QTest::addRow("650 px/s is not fast") << 20.0 << 650.0 << false << false;
        QTest::addRow("upward fling") << 20.0 << -2000.0 << false << false;
        QTest::addRow("fling during the snap-back") << 20.0 << 651.0 << true << true;
        QTest::addRow("slow release during the snap-back") << 20.0 << 0.0 << false << true;
    }
    void release()
    {
        QFETCH(double, distance);
        QFETCH(double, velocity);
        QFETCH(bool, closes);
        QFETCH(bool, duringSnapBack);
        DraggableSheetController c;
        QSignalSpy close(&c, &DraggableSheetController::closeRequested);
        c.dragUpdate(distance);
        QCOMPARE(c.dragOffset(), distance);
        // A first slow release starts the snap-back, and the release under test then arrives while
        // it runs. A fast fling still closes at that moment.
        if (duringSnapBack) {
            QVERIFY(!c.dragEnd(0));
            QVERIFY(c.isSnapping());
        }
        QCOMPARE(c.dragEnd(velocity), closes);
        QCOMPARE(close.size(), closes ? 1 : 0);
        // The return to rest is animated, so the offset and the snapping flag are polled until
        // they settle.
        if (!closes) {
            QVERIFY(c.isSnapping());
            QTRY_COMPARE(c.dragOffset(), 0.0);
            QTRY_VERIFY(!c.isSnapping());
        }
    }

    // The opacity falls by offset / 280: 56 px give 1 - 0.2 = 0.8 and 98 px give 1 - 0.35 = 0.65.
    // From there it stays at 0.65, as the 200 px row shows.
    void fade_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("opacity");
        QTest::addRow("rest") << 0.0 << 1.0;
        QTest::addRow("56 px") << 56.0 << 0.8;
        QTest::addRow("98 px") << 98.0 << 0.65;
        QTest::addRow("200 px") << 200.0 << 0.65;
    }
    void fade()
    {
        QFETCH(double, offset);
        QFETCH(double, opacity);
        DraggableSheetController c;
        c.dragUpdate(offset);
        QVERIFY(qAbs(c.sheetOpacity() - opacity) < 1e-9);
    }

    void dragNeverGoesAboveRestAndIgnoresTheSnapBack()
    {
        DraggableSheetController c;
        c.dragUpdate(-40);
        QCOMPARE(c.dragOffset(), 0.0);
        // Updates are increments and not positions, so 60 and then -20 leave 40. The earlier -40
        // was clamped at 0 and leaves no debt that the next drag would have to make up.
        c.dragUpdate(60);
        c.dragUpdate(-20);
        QCOMPARE(c.dragOffset(), 40.0);
        QVERIFY(!c.dragEnd(0));
        QVERIFY(c.isSnapping());
        const double during = c.dragOffset();
        c.dragUpdate(300); // a drag while snapping back does not move it
        // The animation may or may not have advanced since the value was read, so the check allows
        // a smaller offset and only rules out movement away from rest.
        QVERIFY(c.dragOffset() <= during);
        QTRY_COMPARE(c.dragOffset(), 0.0);
        c.dragUpdate(30); // after the snap-back drags count again
        QCOMPARE(c.dragOffset(), 30.0);
    }

    // Two steps change a tab: selectTab() starts the slide, and settled() ends it and marks the
    // tab as visited. Content is built for visited tabs, so a tab that merely slides past costs
    // nothing.
    void hubTabsAreBuiltOnceSettled()
    {
        InputHubController h;
        QCOMPARE(h.currentIndex(), 2);
        QCOMPARE(h.visited(), QVariantList{2});
        h.selectTab(0); // sliding: not built yet
        QVERIFY(h.isChanging());
        QVERIFY(!h.isVisited(0));
        h.settled(0);
        QVERIFY(!h.isChanging());
        QVERIFY(h.isVisited(0));
        QVERIFY(!h.isVisited(1)); // passed through, never settled on
        h.settled(1);             // a swipe
        // The list keeps the order in which the tabs were settled on, beginning with the initial
        // tab 2.
        QCOMPARE(h.visited(), (QVariantList{2, 0, 1}));
        // An index outside the tabs is ignored and the current tab stays.
        h.selectTab(7);
        QCOMPARE(h.currentIndex(), 1);
    }

    // The limits belong to the narrower layout: up to and including 350 gives two columns, up to
    // and including 600 gives three, and anything wider tested here gives five.
    void pickerColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("350") << 350.0 << 2;
        QTest::addRow("351") << 351.0 << 3;
        QTest::addRow("600") << 600.0 << 3;
        QTest::addRow("601") << 601.0 << 5;
        QTest::addRow("1280") << 1280.0 << 5;
    }
    void pickerColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(CategoryPickerController::columnsFor(width), columns);
    }

    void pickerEndsOnce()
    {
        CategoryPickerController c;
        // The first finish() wins and later ones return false. A caller can use the result to
        // answer once even if a second tap arrives.
        QVERIFY(c.finish());
        QVERIFY(!c.finish());
        QVERIFY(c.isFinished());
    }

    void numpadPulses()
    {
        QList<Haptics::Impact> pulses;
        Haptics::setHandlerForTesting([&](Haptics::Impact i) { pulses << i; });
        CustomNumpadController c;
        c.keyPulse();
        c.savePulse();
        // The handler refers to the local list, so it must be removed before the function ends. It
        // is removed ahead of the comparison because a failing QCOMPARE returns at once and would
        // leave it installed.
        Haptics::setHandlerForTesting({});
        QCOMPARE(pulses, (QList<Haptics::Impact>{Haptics::Impact::light, Haptics::Impact::medium}));
    }
};

QTEST_MAIN(TestCaptureRules)
#include "test_capture_rules.moc"
