// The summary tab's figures as plain functions of the rows and "now": the
// cashflow, the seven-day buckets and axis, the category entries and their
// shares, the bar labels and the rule-based insight text.
#include "core/utils/currency_formatter.h"
#include "presentation/providers/ai_insight_provider.h"
#include "presentation/summary/summary_figures.h"
#include "presentation/summary/widgets/category_charts_controller.h"

#include <QtTest>

#include <limits>

using namespace SummaryFigures;

namespace {
// Feeds hand-made transactions and a fixed "now" into the summary functions and compares the sums,
// texts and labels that come back with values written out by hand. Where a slot has a partner
// ending in _data, the partner fills a table and the slot runs once for each row of it. Buckets
// and months are decided by local dates, so the expected values hold for the zone the tests run
// in. Two slots drive CategoryChartsController instead, which keeps its selection and type between
// calls, so the order of setData, select and setShowExpense matters there.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Saturday 22 March 2025, 10:00 local (the tests run in Asia/Jakarta).
const QDateTime kNow(QDate(2025, 3, 22), QTime(10, 0), Qt::LocalTime);

// Noon is the default hour, far from both midnights, so a row whose time does not matter cannot
// slip onto a neighbouring date. Rows about day edges pass the hour and minute themselves.
QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Fields not named here keep the defaults of Transaction. With an amount and a date alone the row
// is an expense in "Makanan"; an income row has to pass false, as in tx(1000000, kNow, "Gaji",
// false).
Transaction tx(qint64 amount, const QDateTime &date, const QString &category = QStringLiteral("Makanan"),
               bool expense = true)
{
    return Transaction{.amount = amount, .isExpense = expense, .category = category, .date = date};
}

using Rows = QList<Transaction>;
using Sums = QList<qint64>;

Sums sumsOf(const Trend &t)
{
    return Sums(t.sums.begin(), t.sums.end());
}

QStringList labelTexts(const Trend &t)
{
    QStringList out;
    for (const AxisLabel &l : t.axisLabels)
        out.append(l.text);
    return out;
}

// Sets the process's zone for one test and restores it after.
class ZoneScope
{
public:
    // The old value is read before the new one is written. tzset() makes the C library read TZ
    // again; without it local times could go on being computed in the former zone.
    explicit ZoneScope(const QByteArray &zone) : m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Also runs when a failed QCOMPARE returns early from the test, so later tests get their own
    // zone back.
    ~ZoneScope()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};
} // namespace

Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Sums)

class TestSummaryFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cashflow_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        QTest::addColumn<QString>("net");
        QTest::addColumn<bool>("negative");
        QTest::addRow("no transactions") << Rows{} << "Rp 0"
                                         << "Rp 0"
                                         << "+Rp 0" << false;
        QTest::addRow("deficit") << Rows{tx(1000000, kNow, "Gaji", false), tx(1250000, kNow)} << "Rp 1.000.000"
                                 << "Rp 1.250.000"
                                 << "-Rp 250.000" << true;
        QTest::addRow("even") << Rows{tx(700000, kNow, "Gaji", false), tx(700000, kNow)} << "Rp 700.000"
                              << "Rp 700.000"
                              << "+Rp 0" << false;
        QTest::addRow("surplus") << Rows{tx(900000, kNow, "Gaji", false), tx(100000, kNow)} << "Rp 900.000"
                                 << "Rp 100.000"
                                 << "+Rp 800.000" << false;
        // Adding two incomes of the largest qint64 would overflow. The expected income stays at
        // that largest value and the net is taken from it: kMax - 1, still positive.
        QTest::addRow("sums stop at the limit")
            << Rows{tx(kMax, kNow, "Gaji", false), tx(kMax, kNow, "Bonus", false), tx(1, kNow)}
            << CurrencyFormat::full(kMax) << "Rp 1"
            << "+" + CurrencyFormat::full(kMax - 1) << false;
    }
    void cashflow()
    {
        QFETCH(Rows, rows);
        // The qualified name is needed: inside this slot a bare cashflow would find the slot
        // itself and not the function under test. The trend and entries slots have the same need.
        const Cashflow c = SummaryFigures::cashflow(rows);
        QTEST(CurrencyFormat::full(c.income), "income");
        QTEST(CurrencyFormat::full(c.expense), "expense");
        QTEST(netText(c.net), "net");
        QTEST(c.negative(), "negative");
    }

    // With kNow on 22 March, index 0 of the sums is 16 March and index 6 is 22 March. The average
    // divides by seven even when six days are empty. The room does not follow the length of the
    // text: "33,3jt" is longer than "1,5M", yet its row expects 48 against 52.
    void trend_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Sums>("sums");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("room");
        // With nothing to draw the range falls back to 100,000: its thirds, 33,333 and 66,667,
        // round to 33rb and 67rb, and the top is 1.25 times 100,000. The label at zero is empty.
        const QStringList emptyLabels{"", "33rb", "67rb", "100rb", "125rb"};
        QTest::addRow("no expenses") << Rows{} << Sums{0, 0, 0, 0, 0, 0, 0} << "Rp 0"
                                     << "Rp 0" << emptyLabels << 45;
        // Both rows fall on 20 March, index 4, and add up to 300,000. A seventh of that is
        // 42,857.14, shown as 42.857; the labels rise by a third, 100,000, and end at 300,000 *
        // 1.25 = 375,000.
        QTest::addRow("one day of 300000")
            << Rows{tx(100000, local(2025, 3, 20, 9)), tx(200000, local(2025, 3, 20, 21))}
            << Sums{0, 0, 0, 0, 300000, 0, 0} << "Rp 300.000"
            << "Rp 42.857" << QStringList{"", "100rb", "200rb", "300rb", "375rb"} << 45;
        // 20:00 UTC on the 21st is 03:00 on the 22nd in Jakarta.
        QTest::addRow("UTC row on its local day")
            << Rows{tx(50000, QDateTime(QDate(2025, 3, 21), QTime(20, 0), Qt::UTC))} << Sums{0, 0, 0, 0, 0, 0, 50000}
            << "Rp 50.000"
            << "Rp 7.143" << QStringList{"", "17rb", "33rb", "50rb", "63rb"} << 45;
        // Stamped at local midnight six days ago: the first day's, and in the total.
        QTest::addRow("midnight six days ago counts on day 0")
            << Rows{tx(70000, local(2025, 3, 16, 0, 0)), tx(10000, local(2025, 3, 15, 23, 59))}
            << Sums{70000, 0, 0, 0, 0, 0, 0} << "Rp 70.000"
            << "Rp 10.000" << QStringList{"", "23rb", "47rb", "70rb", "88rb"} << 45;
        // After today: in no bucket and not in the figures, which match the drawn points.
        QTest::addRow("future-dated row counts nowhere")
            << Rows{tx(100000, local(2025, 3, 22, 8)), tx(900000, local(2025, 3, 23, 8))}
            << Sums{0, 0, 0, 0, 0, 0, 100000} << "Rp 100.000"
            << "Rp 14.286" << QStringList{"", "33rb", "67rb", "100rb", "125rb"} << 45;
        // A third of 1,500 million is 500jt; from 1,000 million on the unit changes to M, giving
        // 1M, 1,5M and, for the top of 1,875 million, 1,9M after rounding.
        QTest::addRow("milliard week") << Rows{tx(1500000000, local(2025, 3, 19))} << Sums{0, 0, 0, 1500000000, 0, 0, 0}
                                       << "Rp 1.500.000.000"
                                       << "Rp 214.285.714" << QStringList{"", "500jt", "1M", "1,5M", "1,9M"} << 52;
        QTest::addRow("hundred million week")
            << Rows{tx(100000000, local(2025, 3, 19))} << Sums{0, 0, 0, 100000000, 0, 0, 0} << "Rp 100.000.000"
            << "Rp 14.285.714" << QStringList{"", "33,3jt", "66,7jt", "100jt", "125jt"} << 48;
        // A negative day draws as 0 (the empty range) while the figures keep the real sum.
        QTest::addRow("negative day") << Rows{tx(-5000, local(2025, 3, 21))} << Sums{0, 0, 0, 0, 0, -5000, 0}
                                      << "-Rp 5.000"
                                      << "-Rp 714" << emptyLabels << 45;
    }
    void trend()
    {
        QFETCH(Rows, rows);
        QFETCH(Sums, sums);
        const Trend t = SummaryFigures::trend(rows, kNow);
        QCOMPARE(sumsOf(t), sums);
        QTEST(CurrencyFormat::full(t.total), "total");
        QTEST(CurrencyFormat::full(t.average), "average");
        QTEST(labelTexts(t), "labels");
        QTEST(t.labelRoom, "room");
        // The total is the seven buckets' sum; the points never go below 0.
        qint64 sum = 0;
        for (int i = 0; i < trendDays; ++i) {
            sum += t.sums[i];
            // std::max needs the explicit qint64, since the literal 0 is an int and the two
            // argument types would not agree. A day of -5000 gives a point of 0 here, while sum
            // still takes the -5000.
            QCOMPARE(t.points[i], double(std::max<qint64>(t.sums[i], 0)));
        }
        QCOMPARE(t.total, sum);
        // Grid at the multiples of maxY / 3 inside the range; the top is maxY * 1.25.
        QCOMPARE(t.gridValues.size(), 3);
        QCOMPARE(t.gridValues.at(2), t.maxY);
        QCOMPARE(t.topY, t.maxY * 1.25);
        QCOMPARE(t.axisLabels.last().value, t.topY);
    }

    void trendWeekdays()
    {
        const Trend t = SummaryFigures::trend({}, kNow);
        QCOMPARE(t.weekdays, (QStringList{"Min", "Sen", "Sel", "Rab", "Kam", "Jum", "Sab"}));
        QCOMPARE(t.days.front(), QDate(2025, 3, 16));
        QCOMPARE(t.days.back(), QDate(2025, 3, 22));
    }

    // Across the spring change in Berlin one of the seven days has 23 hours:
    // the days are calendar dates, so a row just after midnight six days ago
    // and one just before midnight yesterday land on their own dates.
    void trendAcrossSummerTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("today");
        // Berlin skips an hour on 30 March 2025, which is yesterday in this row. Counting in
        // blocks of 24 hours would put today's 00:10 row 143 h 10 min after the first midnight, in
        // bucket 5 and not 6.
        QTest::addRow("spring forward") << QByteArray("Europe/Berlin") << QDate(2025, 3, 31);
        // Here 26 October has 25 hours. Yesterday's 23:30 row lies 144 h 30 min after the first
        // midnight, so blocks of 24 hours would push it from bucket 5 into bucket 6.
        QTest::addRow("fall back") << QByteArray("Europe/Berlin") << QDate(2025, 10, 28);
    }
    void trendAcrossSummerTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, today);
        // Must stand before the local times below, so that they are taken in the row's zone. It
        // lives to the end of the slot and covers the call to trend as well.
        ZoneScope scope(zone);
        const QDateTime now(today, QTime(10, 0), Qt::LocalTime);
        const QDate first = today.addDays(-6);
        const Rows rows{tx(1000, QDateTime(first, QTime(0, 30), Qt::LocalTime)),
                        tx(2000, QDateTime(today.addDays(-1), QTime(23, 30), Qt::LocalTime)),
                        tx(4000, QDateTime(today, QTime(0, 10), Qt::LocalTime))};
        const Trend t = SummaryFigures::trend(rows, now);
        QCOMPARE(t.days.front(), first);
        QCOMPARE(sumsOf(t), (Sums{1000, 0, 0, 0, 0, 2000, 4000}));
        QCOMPARE(t.weekdays.last(), weekdayShort(today));
    }

    // Entries are expected largest first. The list rounds a share to whole percent, the pie to one
    // decimal. Bar labels use a dot as the decimal mark, as in "Rp 1.5jt", and amounts below a
    // thousand are written out.
    void entries_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("expense");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<Sums>("totals");
        QTest::addColumn<QStringList>("listShares");
        QTest::addColumn<QString>("pieShare"); // of the first entry
        QTest::addColumn<QStringList>("barLabels");
        QTest::addRow("none") << Rows{} << true << QStringList{} << Sums{} << QStringList{} << "" << QStringList{};
        QTest::addRow("three categories")
            << Rows{tx(200000, kNow, "Hiburan"), tx(500000, kNow, "Makanan"), tx(300000, kNow, "Transportasi"),
                    tx(999, kNow, "Gaji", false)}
            << true << QStringList{"Makanan", "Transportasi", "Hiburan"} << Sums{500000, 300000, 200000}
            << QStringList{"50%", "30%", "20%"} << "50.0%" << QStringList{"Rp 500rb", "Rp 300rb", "Rp 200rb"};
        // 1000 without a name and 400 under "Lainnya" make one entry of 1400. Of the 4400 in
        // total, Belanja's 3000 is 68.18%, hence 68% in the list and 68.2% in the pie.
        QTest::addRow("empty name joins Lainnya")
            << Rows{tx(1000, kNow, ""), tx(400, kNow, "Lainnya"), tx(3000, kNow, "Belanja")} << true
            << QStringList{"Belanja", "Lainnya"} << Sums{3000, 1400} << QStringList{"68%", "32%"} << "68.2%"
            << QStringList{"Rp 3rb", "Rp 1rb"};
        // Equal totals keep the order in which their names first appear in the rows, so a change
        // to the sorting has to stay stable.
        QTest::addRow("ties keep first-seen order")
            << Rows{tx(100, kNow, "B"), tx(100, kNow, "A"), tx(100, kNow, "C")} << true << QStringList{"B", "A", "C"}
            << Sums{100, 100, 100} << QStringList{"33%", "33%", "33%"} << "33.3%"
            << QStringList{"Rp 100", "Rp 100", "Rp 100"};
        QTest::addRow("millions and income only")
            << Rows{tx(1500000, kNow, "Gaji", false), tx(500, kNow, "Makanan")} << false << QStringList{"Gaji"}
            << Sums{1500000} << QStringList{"100%"} << "100.0%" << QStringList{"Rp 1.5jt"};
        // Shares are rounded one by one against the total of 210: 60 / 210 = 28.57% becomes 29%.
        // The six texts add up to 101%, and nothing evens that out.
        QTest::addRow("six categories") << Rows{tx(60, kNow, "F"), tx(50, kNow, "E"), tx(40, kNow, "D"),
                                                tx(30, kNow, "C"), tx(20, kNow, "B"), tx(10, kNow, "A")}
                                        << true << QStringList{"F", "E", "D", "C", "B", "A"}
                                        << Sums{60, 50, 40, 30, 20, 10}
                                        << QStringList{"29%", "24%", "19%", "14%", "10%", "5%"} << "28.6%"
                                        << QStringList{"Rp 60", "Rp 50", "Rp 40", "Rp 30", "Rp 20", "Rp 10"};
        // A negative grand total has no shares.
        QTest::addRow("negative total") << Rows{tx(-5000, kNow, "Koreksi")} << true << QStringList{"Koreksi"}
                                        << Sums{-5000} << QStringList{"0%"} << "0.0%" << QStringList{"Rp -5000"};
        // kMax / 2 + 1 is 2^62, so the two rows of A make 2^63, one more than a qint64 holds, and
        // the sum stops at kMax. The grand total stops there too, which is why both entries show
        // 100%.
        QTest::addRow("near the 64-bit limit")
            << Rows{tx(kMax / 2 + 1, kNow, "A"), tx(kMax / 2 + 1, kNow, "A"), tx(kMax, kNow, "B")} << true
            << QStringList{"A", "B"} << Sums{kMax, kMax} << QStringList{"100%", "100%"} << "100.0%"
            << QStringList{"Rp 9223372036854.8jt", "Rp 9223372036854.8jt"};
    }
    void entries()
    {
        QFETCH(Rows, rows);
        QFETCH(bool, expense);
        QFETCH(QStringList, names);
        QFETCH(Sums, totals);
        QFETCH(QStringList, listShares);
        QFETCH(QStringList, barLabels);
        const QList<Entry> e = SummaryFigures::entries(rows, expense);
        const qint64 grand = grandTotal(e);
        QStringList gotNames, gotShares, gotBars;
        Sums gotTotals;
        for (const Entry &x : e) {
            gotNames.append(x.name);
            gotTotals.append(x.total);
            gotShares.append(listShareText(share(x.total, grand)));
            gotBars.append(barLabel(x.total));
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotTotals, totals);
        QCOMPARE(gotShares, listShares);
        QCOMPARE(gotBars, barLabels);
        // first() needs an element, so the row without entries skips this check and its empty pie
        // share is not compared.
        if (!e.isEmpty())
            QTEST(pieShareText(share(e.first().total, grand)), "pieShare");
        // With no selection the centre takes index 0, the largest, because the entries are sorted;
        // an empty list gives -1.
        QCOMPARE(centreIndex(e, std::nullopt), e.isEmpty() ? -1 : 0);
    }

    // The card's rows: the category of the same name and type, else the
    // fallback (circle, no colour, a slot of the pie's palette); drawn values
    // never below 0; a stale selection marks nothing and centres the largest.
    void cardRows()
    {
        CategoryChartsController c;
        const QList<Category> categories{
            Category{.name = "Makanan", .isExpense = true, .iconName = "utensils", .colorValue = 0xFFEF4444},
            Category{.name = "Gaji", .isExpense = false, .iconName = "wallet", .colorValue = 0xFF10B981},
            // Same name, other type: no match for an expense.
            Category{.name = "Bonus", .isExpense = false, .iconName = "gift", .colorValue = 0xFF123456}};
        c.setData({tx(300000, kNow, "Makanan"), tx(200000, kNow, "Bonus"), tx(-100000, kNow, "Koreksi"),
                   tx(2500000000, kNow, "Gaji", false)},
                  categories);
        // This list is a copy taken now, so after select or setData the test has to ask entries()
        // again.
        const QVariantList rows = c.entries();
        QCOMPARE(rows.size(), 3);
        const QVariantMap food = rows.at(0).toMap(), bonus = rows.at(1).toMap(), fix = rows.at(2).toMap();
        QVERIFY(food.value("hasCategory").toBool());
        QCOMPARE(food.value("color").value<QColor>(), QColor::fromRgba(0xFFEF4444));
        QCOMPARE(food.value("iconKey").toString(), QStringLiteral("utensils"));
        QVERIFY(!bonus.value("hasCategory").toBool());
        QCOMPARE(bonus.value("iconKey").toString(), QStringLiteral("circle"));
        // Bonus is the second entry and takes slot 1. The slot follows the place among the
        // entries, not a count of those without a category, which would give 0.
        QCOMPARE(bonus.value("fallbackSlot").toInt(), 1);
        QCOMPARE(fix.value("value").toDouble(), 0.0);
        QCOMPARE(fix.value("totalText").toString(), QStringLiteral("-Rp 100.000"));
        QCOMPARE(c.centre().value("name").toString(), QStringLiteral("Makanan"));
        // The negative entry lowers the base: 300,000 + 200,000 - 100,000 = 400,000, and 300,000
        // of that is 75.0%.
        QCOMPARE(c.centre().value("shareText").toString(), QStringLiteral("75.0%"));
        // No choice yet: the largest entry is the selected one (its section enlarged, its chip marked).
        QVERIFY(food.value("selected").toBool());
        QVERIFY(!bonus.value("selected").toBool());
        QVERIFY(c.centre().value("fullText").toString().isEmpty());

        c.select(QStringLiteral("Bonus"));
        QCOMPARE(c.centre().value("name").toString(), QStringLiteral("Bonus"));
        QVERIFY(c.entries().at(1).toMap().value("selected").toBool());
        // New data without "Bonus": the choice stays, marks nothing, the centre is the largest.
        c.setData({tx(100000, kNow, "Makanan")}, categories);
        QCOMPARE(c.selectedKey(), QStringLiteral("Bonus"));
        QVERIFY(!c.entries().at(0).toMap().value("selected").toBool());
        QCOMPARE(c.centre().value("name").toString(), QStringLiteral("Makanan"));

        // The type switch clears the selection; the income centre is compact with the full text.
        c.setData({tx(300000, kNow, "Makanan"), tx(2500000000, kNow, "Gaji", false)}, categories);
        c.setShowExpense(false);
        QCOMPARE(c.selectedKey(), QString());
        QCOMPARE(c.centre().value("text").toString(), QStringLiteral("Rp 2,5 Miliar"));
        QCOMPARE(c.centre().value("fullText").toString(), QStringLiteral("Rp 2.500.000.000"));
        QCOMPARE(c.barMax(), 2500000000.0);
        // Without categories every entry falls back.
        c.setData({tx(1, kNow, "Makanan")}, {});
        c.setShowExpense(true);
        QVERIFY(!c.entries().at(0).toMap().value("hasCategory").toBool());
    }

    // Six categories: the pie and the chips take all six, the bars and the list the four largest.
    void topFourOfSix()
    {
        CategoryChartsController c;
        Rows rows;
        for (int i = 0; i < 6; ++i)
            rows.append(tx(60 - 10 * i, kNow, QString(QChar(u'A' + i))));
        c.setData(rows, {});
        QCOMPARE(c.entries().size(), 6);
        QStringList top;
        for (const QVariant &row : c.topEntries())
            top.append(row.toMap().value("name").toString());
        QCOMPARE(top, (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(c.barMax(), 60.0);
    }

    void localInsight_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("text");
        // February's 999,000 and the income stay out: 400,000 + 200,000 + 650,000 = 1,250,000.
        // Food is matched inside the category name without regard to case and makes 600,000, above
        // the limit. Transportasi is larger but is not what the warning names.
        QTest::addRow("food warning, mixed case")
            << Rows{tx(400000, kNow, "Makanan"), tx(200000, local(2025, 3, 2), "Jajan MAKANAN ringan"),
                    tx(650000, kNow, "Transportasi"), tx(999000, local(2025, 2, 27), "Makanan"),
                    tx(5000000, kNow, "Gaji", false)}
            << "Pengeluaran bulan ini mencapai Rp 1250K. Hati-hati, kamu cukup boros di Makanan (Rp 600K). "
               "Kurangi jajan di luar ya!";
        // The warning needs more than 500,000 of food. The total of 501,500 is shown in thousands
        // and rounds up to 502K.
        QTest::addRow("food exactly 500000 is healthy")
            << Rows{tx(500000, kNow, "makanan"), tx(1500, kNow, "Belanja")}
            << "Pengeluaran bulan ini mencapai Rp 502K. Polamu cukup sehat sejauh ini. Lanjutkan menabung!";
        QTest::addRow("income only") << Rows{tx(5000000, kNow, "Gaji", false)}
                                     << "Keuangan bulan ini belum ada pengeluaran. Pertahankan!";
        // 28 Feb 22:00 UTC is 1 March 05:00 in Jakarta: this month.
        QTest::addRow("UTC row on its local month")
            << Rows{tx(1500, QDateTime(QDate(2025, 2, 28), QTime(22, 0), Qt::UTC), "Belanja")}
            << "Pengeluaran bulan ini mencapai Rp 2K. Polamu cukup sehat sejauh ini. Lanjutkan menabung!";
    }
    void localInsight()
    {
        QFETCH(Rows, rows);
        QTEST(AiInsightNotifier::localInsight(rows, kNow), "text");
    }
};

// A core application is enough, as no window is opened. The moc include below is needed because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestSummaryFigures)
#include "test_summary_figures.moc"
