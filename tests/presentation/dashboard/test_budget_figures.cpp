/*
 * Checks the integer money arithmetic behind the dashboard's budget card: the truncated
 * percentage, the band and its colour, the days left in a month, the amount that may be spent a
 * day, the warning threshold, and the summary that joins them. The `_data` slots fill tables by
 * column name, and the slot of the same base name fetches each row and compares. The small
 * functions are tried first on their edges, then `compute` is run over whole lists, so a failure
 * in `summary` alone points at the joining. Many rows sit where doubles or 64-bit products would
 * give another answer.
 */
#include <QtTest>

#include "presentation/dashboard/budget_figures.h"
#include "presentation/dashboard/status_colors.h"

#include <limits>

using BudgetFigures::Band;

// Test columns travel as QVariant. Declaring the element type also makes a QList of it a metatype,
// which is what the `budgets` and `monthly` columns of summary_data() hold.
Q_DECLARE_METATYPE(Budget)
Q_DECLARE_METATYPE(Transaction)

namespace {
// Sums and percentages are expected to stop at this value instead of wrapping to a negative
// number.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// From here on doubles skip odd integers: 2^53 + 1 rounds to 2^53. Amounts around it show whether
// a figure went through floating point.
constexpr qint64 k2p53 = qint64(1) << 53;

// Fields not set here keep the defaults of `Budget`. The default threshold equals the lower edge
// of the `near` band, so a row at 0.8 is expected to change band and pulse together.
Budget budget(const QString &category, qint64 amount, double threshold = 0.8)
{
    Budget b;
    b.category = category;
    b.amount = amount;
    b.warningThreshold = threshold;
    return b;
}

// The fixed date lies in March 2025, the month of each summary row that has transactions.
// Designated initialisers must follow the declaration order of `Transaction`; reordering its
// fields stops this from compiling.
Transaction spend(const QString &category, qint64 amount, bool expense = true)
{
    return Transaction{.amount = amount,
                       .isExpense = expense,
                       .category = category,
                       .date = QDateTime(QDate(2025, 3, 5), QTime(12, 0))};
}

// One row's expected figures: spent, percent, band, pulses.
struct Row
{
    // A row carries no limit: summary() takes it from the budget at the same index.
    qint64 spent;
    qint64 percent;
    Band band;
    bool pulses;
};
} // namespace

// The macro specialises a Qt template and so must stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(Row)
Q_DECLARE_METATYPE(BudgetFigures::Band)

class TestBudgetFigures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The percentage is cut to an integer, while the band follows the exact ratio: `near` starts
    // at 0.8 and `over` at 1.0, both edges included. The rows just below each edge keep the two
    // rules apart.
    void percentAndBand_data()
    {
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<Band>("band");
        QTest::addRow("nothing spent") << qint64(0) << qint64(1000) << qint64(0) << Band::safe;
        // 0.29 x 100 is 28.999... in doubles.
        QTest::addRow("29 of 100") << qint64(29) << qint64(100) << qint64(29) << Band::safe;
        // 1 x 100 / 3 is 33.33, cut to 33.
        QTest::addRow("a third") << qint64(1) << qint64(3) << qint64(33) << Band::safe;
        // 79.9 % is cut to 79. Rounding would show 80 % beside a band that is still `safe`.
        QTest::addRow("just below 0.8") << qint64(799) << qint64(1000) << qint64(79) << Band::safe;
        QTest::addRow("0.8") << qint64(80) << qint64(100) << qint64(80) << Band::near;
        // r = 0.8 exactly, yet the two amounts as doubles give a ratio below 0.8.
        QTest::addRow("0.8 above 2^53") << qint64(7205759403792796) << qint64(9007199254740995) << qint64(80)
                                        << Band::near;
        // 99.9 % is cut to 99, so 100 does not appear before the limit is really reached.
        QTest::addRow("just below 1") << qint64(999) << qint64(1000) << qint64(99) << Band::near;
        // As doubles 2^53 / (2^53 + 1) is 1.0.
        QTest::addRow("one below the limit at 2^53") << k2p53 << k2p53 + 1 << qint64(99) << Band::near;
        QTest::addRow("1.0") << qint64(100) << qint64(100) << qint64(100) << Band::over;
        QTest::addRow("over the limit") << qint64(1999) << qint64(1000) << qint64(199) << Band::over;
        // Without a positive limit there is no ratio to form: 0 % and `safe`, whatever was spent,
        // and no division by zero.
        QTest::addRow("zero limit") << qint64(500) << qint64(0) << qint64(0) << Band::safe;
        QTest::addRow("negative limit") << qint64(500) << qint64(-100) << qint64(0) << Band::safe;
        // -5 x 100 / 1000 is -0.5. Cutting toward zero gives 0, where rounding down would give -1.
        QTest::addRow("negative spent truncates toward zero") << qint64(-5) << qint64(1000) << qint64(0) << Band::safe;
        // kMax x 100 does not fit in 64 bits, so a plain qint64 product would overflow before the
        // division could bring it back to 100.
        QTest::addRow("int64 max of int64 max") << kMax << kMax << qint64(100) << Band::over;
        // Here the result itself, kMax x 100, is too large, so it stays at kMax; the band is still
        // `over`.
        QTest::addRow("percent beyond 64 bits stops") << kMax << qint64(1) << kMax << Band::over;
    }
    void percentAndBand()
    {
        QFETCH(qint64, spent);
        QFETCH(qint64, limit);
        QFETCH(qint64, percent);
        QFETCH(Band, band);
        // `of` derives percent, band and colour from the two amounts alone. The colour is compared
        // through bandColor(), whose actual values bandColors() pins.
        const BudgetFigures::Use use = BudgetFigures::Use::of(spent, limit);
        QCOMPARE(use.percent, percent);
        QCOMPARE(use.band, band);
        QCOMPARE(use.color, BudgetFigures::bandColor(band));
    }

    // Two steps: each band maps to its shared constant, then the constants are held to literal
    // ARGB values. Without the second half, a changed constant would pass unnoticed, since both
    // sides of the first would move together.
    void bandColors()
    {
        QCOMPARE(BudgetFigures::bandColor(Band::safe).rgba(), StatusColors::green);
        QCOMPARE(BudgetFigures::bandColor(Band::near).rgba(), StatusColors::amber);
        QCOMPARE(BudgetFigures::bandColor(Band::over).rgba(), StatusColors::red);
        QCOMPARE(StatusColors::green, QRgb(0xFF10B981));
        QCOMPARE(StatusColors::amber, QRgb(0xFFF59E0B));
        QCOMPARE(StatusColors::red, QRgb(0xFFF43F5E));
    }

    // Today counts as a day left: on 22 March that is 31 - 22 + 1 = 10, and the last day of a
    // month gives 1, which keeps it usable as a divisor.
    void daysLeft_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addRow("first of a 31-day month") << QDate(2025, 3, 1) << 31;
        QTest::addRow("mid month") << QDate(2025, 3, 22) << 10;
        QTest::addRow("last day") << QDate(2025, 3, 31) << 1;
        QTest::addRow("30-day month's last day") << QDate(2025, 4, 30) << 1;
        QTest::addRow("February 28th, common year") << QDate(2025, 2, 28) << 1;
        // 2024 has a 29 February, so 29 - 28 + 1 = 2; the same date in 2025 gives 1.
        QTest::addRow("February 28th, leap year") << QDate(2024, 2, 28) << 2;
        QTest::addRow("leap day") << QDate(2024, 2, 29) << 1;
        QTest::addRow("December 1st") << QDate(2025, 12, 1) << 31;
        QTest::addRow("December 31st") << QDate(2025, 12, 31) << 1;
        // A default QDate is invalid. It yields 0, the same day count that dailySafe_data() covers
        // with its "no days" row.
        QTest::addRow("invalid date") << QDate() << 0;
    }
    void daysLeft()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QCOMPARE(BudgetFigures::daysLeftInMonth(today), days);
    }

    // The daily amount is (limit - spent) / days, cut to an integer and not below 0.
    void dailySafe_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("daily");
        // 900 - 101 = 799, and 799 / 10 is cut to 79, so ten such days do not exceed what is left.
        QTest::addRow("799 over 10 days") << qint64(900) << qint64(101) << 10 << qint64(79);
        // 1000 / 22 is 45.45, cut to 45.
        QTest::addRow("nothing spent") << qint64(1000) << qint64(0) << 22 << qint64(45);
        QTest::addRow("last day gets the rest") << qint64(900) << qint64(101) << 1 << qint64(799);
        QTest::addRow("nothing left") << qint64(900) << qint64(900) << 10 << qint64(0);
        // The remainder is -100; the answer is 0 and not -10 a day.
        QTest::addRow("over the limit") << qint64(900) << qint64(1000) << 10 << qint64(0);
        // Zero days must not reach the division, although 900 is left.
        QTest::addRow("no days") << qint64(900) << qint64(0) << 0 << qint64(0);
        QTest::addRow("int64 max, one day") << kMax << qint64(0) << 1 << kMax;
        // L - S would pass 64 bits; it stops at the limit.
        QTest::addRow("negative spending at int64 max") << kMax << qint64(-10) << 1 << kMax;
        // Any step through a double would return 2^53, one less than expected.
        QTest::addRow("2^53 + 1 over one day") << k2p53 + 1 << qint64(0) << 1 << k2p53 + 1;
    }
    void dailySafe()
    {
        QFETCH(qint64, limit);
        QFETCH(qint64, spent);
        QFETCH(int, days);
        QFETCH(qint64, daily);
        QCOMPARE(BudgetFigures::dailySafeAmount(limit, spent, days), daily);
    }

    // Reaching the threshold includes equality, and each budget brings its own threshold, apart
    // from the fixed band edges.
    void threshold_data()
    {
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("pulses");
        QTest::addRow("below") << qint64(79) << qint64(100) << 0.8 << false;
        QTest::addRow("equal counts") << qint64(80) << qint64(100) << 0.8 << true;
        // 57 / 100 in doubles rounds to the same value as the literal 0.57, so equal counts have
        // to count as reached.
        QTest::addRow("stored 0.57") << qint64(57) << qint64(100) << 0.57 << true;
        // A slider stop: 0.5 + 3 x 0.05 is 0.65000000000000002 in doubles.
        QTest::addRow("slider stop 0.65") << qint64(65) << qint64(100) << 0.5 + 3 * 0.05 << true;
        QTest::addRow("over the limit") << qint64(150) << qint64(100) << 0.95 << true;
        QTest::addRow("int64 max") << kMax << kMax << 0.95 << true;
        // As with the percentage, a limit of 0 has no ratio, so nothing is reached even with 100
        // spent.
        QTest::addRow("zero limit") << qint64(100) << qint64(0) << 0.8 << false;
        // Comparisons with NaN are false, so the pulse must stay off; a test written as "not
        // below" would turn it on.
        QTest::addRow("not a number") << qint64(100) << qint64(100) << std::numeric_limits<double>::quiet_NaN()
                                      << false;
    }
    void threshold()
    {
        QFETCH(qint64, spent);
        QFETCH(qint64, limit);
        QFETCH(double, threshold);
        QFETCH(bool, pulses);
        QCOMPARE(BudgetFigures::reachesThreshold(spent, limit, threshold), pulses);
    }

    // The columns from `limit` to `daily` describe the total over all budgets; `rows` holds one
    // entry for each budget, in the order of the input list.
    void summary_data()
    {
        QTest::addColumn<QList<Budget>>("budgets");
        QTest::addColumn<QList<Transaction>>("monthly");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("spent");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<Band>("band");
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("daily");
        QTest::addColumn<QList<Row>>("rows");

        const QDate mid(2025, 3, 22); // 10 days left
        QTest::addRow("no budgets") << QList<Budget>{} << QList<Transaction>{spend("Makan", 500)} << mid << qint64(0)
                                    << qint64(0) << qint64(0) << Band::safe << 10 << qint64(0) << QList<Row>{};
        // Makan is 300 + 100 = 400 of 1000 and Transport 200 of 500, both 40 %. The total is 600
        // of 1500, also 40 %, and 900 / 10 leaves 90 a day.
        QTest::addRow("several") << QList<Budget>{budget("Makan", 1000), budget("Transport", 500)}
                                 << QList<Transaction>{spend("Makan", 300), spend("Transport", 200),
                                                       spend("Makan", 100)}
                                 << mid << qint64(1500) << qint64(600) << qint64(40) << Band::safe << 10 << qint64(90)
                                 << QList<Row>{{400, 40, Band::safe, false}, {200, 40, Band::safe, false}};
        // The 300 shows in both rows but enters the total once: 300 of 1500 is 20 %, and 1200 / 10
        // is 120. The second row, 300 of 500, pulses at its own 0.5 threshold while its band is
        // still `safe` at 60 %.
        QTest::addRow("two budgets of one category")
            << QList<Budget>{budget("Makan", 1000), budget("Makan", 500, 0.5)}
            << QList<Transaction>{spend("Makan", 300)} << mid << qint64(1500) << qint64(300) << qint64(20) << Band::safe
            << 10 << qint64(120) << QList<Row>{{300, 30, Band::safe, false}, {300, 60, Band::safe, true}};
        // Of the three transactions just the 100 counts: the 5000 is income in a budgeted
        // category, and Hiburan has no budget.
        QTest::addRow("income and unbudgeted spending count nothing")
            << QList<Budget>{budget("Makan", 1000)}
            << QList<Transaction>{spend("Makan", 5000, false), spend("Hiburan", 700), spend("Makan", 100)} << mid
            << qint64(1000) << qint64(100) << qint64(10) << Band::safe << 10 << qint64(90)
            << QList<Row>{{100, 10, Band::safe, false}};
        // Neither letter case nor a trailing blank is forgiven, so both amounts stay out and 1000
        // / 10 gives 100 a day.
        QTest::addRow("names compare exactly")
            << QList<Budget>{budget("Makan", 1000)} << QList<Transaction>{spend("makan", 400), spend("Makan ", 1)}
            << mid << qint64(1000) << qint64(0) << qint64(0) << Band::safe << 10 << qint64(100)
            << QList<Row>{{0, 0, Band::safe, false}};
        QTest::addRow("29 of 100") << QList<Budget>{budget("Makan", 100)} << QList<Transaction>{spend("Makan", 29)}
                                   << mid << qint64(100) << qint64(29) << qint64(29) << Band::safe << 10 << qint64(7)
                                   << QList<Row>{{29, 29, Band::safe, false}};
        QTest::addRow("at 0.8") << QList<Budget>{budget("Makan", 100)} << QList<Transaction>{spend("Makan", 80)} << mid
                                << qint64(100) << qint64(80) << qint64(80) << Band::near << 10 << qint64(2)
                                << QList<Row>{{80, 80, Band::near, true}};
        QTest::addRow("at 1.0") << QList<Budget>{budget("Makan", 100)} << QList<Transaction>{spend("Makan", 100)} << mid
                                << qint64(100) << qint64(100) << qint64(100) << Band::over << 10 << qint64(0)
                                << QList<Row>{{100, 100, Band::over, true}};
        QTest::addRow("over the limit") << QList<Budget>{budget("Makan", 100)}
                                        << QList<Transaction>{spend("Makan", 250)} << mid << qint64(100) << qint64(250)
                                        << qint64(250) << Band::over << 10 << qint64(0)
                                        << QList<Row>{{250, 250, Band::over, true}};
        // The budget without a limit still adds its spending to the total: 300 of 1000 is 30 %,
        // and 700 / 10 is 70. Its own row stays at 0 % without a pulse.
        QTest::addRow("a zero limit") << QList<Budget>{budget("Makan", 0), budget("Transport", 1000)}
                                      << QList<Transaction>{spend("Makan", 300)} << mid << qint64(1000) << qint64(300)
                                      << qint64(30) << Band::safe << 10 << qint64(70)
                                      << QList<Row>{{300, 0, Band::safe, false}, {0, 0, Band::safe, false}};
        QTest::addRow("last day of the month")
            << QList<Budget>{budget("Makan", 900)} << QList<Transaction>{spend("Makan", 101)} << QDate(2025, 3, 31)
            << qint64(900) << qint64(101) << qint64(11) << Band::safe << 1 << qint64(799)
            << QList<Row>{{101, 11, Band::safe, false}};
        QTest::addRow("December") << QList<Budget>{budget("Makan", 3100)} << QList<Transaction>{} << QDate(2025, 12, 1)
                                  << qint64(3100) << qint64(0) << qint64(0) << Band::safe << 31 << qint64(100)
                                  << QList<Row>{{0, 0, Band::safe, false}};
        // Both the limits and the spending would pass 64 bits. Held at kMax they give 100 % and
        // nothing left a day, while Transport's own 1 of kMax is cut to 0 %.
        QTest::addRow("sums stop at the 64-bit limit")
            << QList<Budget>{budget("Makan", kMax), budget("Transport", kMax)}
            << QList<Transaction>{spend("Makan", kMax), spend("Makan", kMax), spend("Transport", 1)} << mid << kMax
            << kMax << qint64(100) << Band::over << 10 << qint64(0)
            << QList<Row>{{kMax, 100, Band::over, true}, {1, 0, Band::safe, false}};
    }
    // QTEST compares with the named column of the current row, which is why the total's figures
    // are not fetched above.
    void summary()
    {
        QFETCH(QList<Budget>, budgets);
        QFETCH(QList<Transaction>, monthly);
        QFETCH(QDate, today);
        QFETCH(QList<Row>, rows);
        const BudgetFigures::Summary s = BudgetFigures::compute(budgets, monthly, today);
        QTEST(s.total.limit, "limit");
        QTEST(s.total.spent, "spent");
        QTEST(s.total.percent, "percent");
        QTEST(s.total.band, "band");
        QTEST(s.daysLeft, "days");
        QTEST(s.dailySafe, "daily");
        // A failed QCOMPARE leaves the function, so the loop below does not index past the end of
        // `s.rows`.
        QCOMPARE(s.rows.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(s.rows[i].use.spent, rows[i].spent);
            // Matching by index also checks that the rows keep the order of the budgets, with the
            // limit passed through unchanged.
            QCOMPARE(s.rows[i].use.limit, budgets[i].amount);
            QCOMPARE(s.rows[i].use.percent, rows[i].percent);
            QCOMPARE(s.rows[i].use.band, rows[i].band);
            QCOMPARE(s.rows[i].pulses, rows[i].pulses);
        }
    }
};

// No windows are opened, so a core application is enough. The moc include has to follow because a
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestBudgetFigures)
#include "test_budget_figures.moc"
