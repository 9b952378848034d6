/*
 * Checks the goal status functions with data-driven Qt tests: saved amounts against a target, the
 * deadline line of a goal, the order of goal cards and the icon lookup. Table slots ending in
 * _data feed the slot of the same name one row at a time, and the goals are built by small
 * helpers. Day-based checks pass the current day in as an argument, so results do not depend on
 * the date of the run. They do depend on the process time zone, which one test swaps for its own
 * duration.
 */
#include <QtTest>

#include "presentation/dashboard/goal_status.h"

#include <limits>

using GoalStatus::Line;

// QFETCH and addColumn store values through the meta-type system, so these types must be declared
// before a table uses them.
Q_DECLARE_METATYPE(GoalStatus::Line)
Q_DECLARE_METATYPE(Goal)
Q_DECLARE_METATYPE(ThemeColor)

namespace QTest {
// QTest calls this to print both colours when a comparison fails. The specialization has to be
// visible before the first comparison of a ThemeColor.
template <> inline char *toString(const ThemeColor &c)
{
    // An empty role marks a fixed colour. HexArgb keeps the alpha in the message, so two colours
    // that differ in alpha alone print differently.
    const QString name = c.role.isEmpty() ? c.fixed.name(QColor::HexArgb) : c.role;
    // The qPrintable buffer dies with this statement, and QTest releases the result with delete[],
    // hence the qstrdup copy.
    return qstrdup(qPrintable(QStringLiteral("%1 at %2").arg(name).arg(c.opacity)));
}
} // namespace QTest

namespace {
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// From here on doubles can no longer hold every integer: 2^53 + 1 rounds back to 2^53.
constexpr qint64 k2p53 = qint64(1) << 53;

// The pinned day of these tests (the zone is Asia/Jakarta, UTC+7).
const QDate kToday(2025, 3, 10);

// Qt::LocalTime follows the zone of the process, so the instant meant by the result depends on the
// TZ in force.
QDateTime local(const QDate &d, QTime t = QTime(0, 0))
{
    return QDateTime(d, t, Qt::LocalTime);
}

// The default target of 1000 matters to the deadline tables, which set just the current amount:
// 1500 there means reached.
Goal goal(const QDateTime &deadline, qint64 current = 0, qint64 target = 1000, const QString &name = QString())
{
    Goal g;
    g.name = name;
    g.deadline = deadline;
    g.currentAmount = current;
    g.targetAmount = target;
    // Opaque, and distinct from the green of a reached goal, so amounts() can tell which one
    // accentColor returned.
    g.colorValue = 0xFF3366CC;
    return g;
}

// Restores the zone of the other tests when it goes.
struct ZoneScope
{
    // Member initializers run before the constructor body, so the old zone is read before TZ is
    // overwritten.
    QByteArray saved = qgetenv("TZ");
    explicit ZoneScope(const char *zone)
    {
        qputenv("TZ", zone);
        // Makes the C library reread TZ; changing the variable alone need not affect conversions.
        tzset();
    }
    // Also runs when a failed QCOMPARE returns early from the test, so later tests do not inherit
    // the zone.
    ~ZoneScope()
    {
        qputenv("TZ", saved);
        tzset();
    }
};
} // namespace

class TestGoalStatus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void amounts_data()
    {
        // Column names must match the QFETCH and QTEST names, and each row must stream the exact
        // column types in this order, hence the qint64 casts.
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("reached");
        QTest::addRow("nothing saved") << qint64(0) << qint64(1000) << 0 << 0.0 << false;
        // Percent drops the fraction: 1000 of 3000 is 33.3..., shown as 33.
        QTest::addRow("a third") << qint64(1000) << qint64(3000) << 33 << 1.0 / 3 << false;
        // 0.29 x 100 is 28.999... in doubles.
        QTest::addRow("29 of 100") << qint64(29) << qint64(100) << 29 << 0.29 << false;
        QTest::addRow("just below") << qint64(999) << qint64(1000) << 99 << 0.999 << false;
        QTest::addRow("exactly reached") << qint64(1000) << qint64(1000) << 100 << 1.0 << true;
        // Percent stops at 100 while progress goes on to 1.5.
        QTest::addRow("one and a half") << qint64(1500) << qint64(1000) << 100 << 1.5 << true;
        // A target of zero or less counts as reached, yet percent and progress stay 0, so no
        // division by the target may take place.
        QTest::addRow("target 0") << qint64(0) << qint64(0) << 0 << 0.0 << true;
        QTest::addRow("negative target") << qint64(0) << qint64(-500) << 0 << 0.0 << true;
        // Percent is held at 0, but progress keeps its sign: -200 / 1000 is -0.2.
        QTest::addRow("negative saved") << qint64(-200) << qint64(1000) << 0 << -0.2 << false;
        // As doubles 2^53 / (2^53 + 1) is 1.0.
        QTest::addRow("one short at 2^53") << k2p53 << k2p53 + 1 << 99 << 1.0 << false;
        // Multiplying this amount by 100 in qint64 would overflow, so percent needs another route
        // to 100.
        QTest::addRow("int64 max reached") << kMax << kMax << 100 << 1.0 << true;
        // Progress rounds to 1.0 here, so neither percent nor reached may be derived from it.
        QTest::addRow("one short of int64 max") << kMax - 1 << kMax << 99 << 1.0 << false;
    }
    void amounts()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, target);
        const Goal g = goal(local(kToday), current, target);
        QTEST(GoalStatus::percent(g), "percent");
        QTEST(GoalStatus::progress(g), "progress");
        QTEST(GoalStatus::reached(g), "reached");
        QCOMPARE(GoalStatus::accentColor(g).rgba(), GoalStatus::reached(g) ? StatusColors::green : QRgb(0xFF3366CC));
    }

    void statusLine_data()
    {
        QTest::addColumn<QDateTime>("deadline");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<Line>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<ThemeColor>("color");
        QTest::addColumn<bool>("bold");
        const ThemeColor secondary = ThemeColor::ofRole("textSecondary", 0.7);
        const ThemeColor amber = ThemeColor::ofFixed(StatusColors::amber);
        const ThemeColor expense = ThemeColor::ofRole("expense");
        QTest::addRow("today") << local(kToday) << qint64(0) << qint64(0) << Line::dueToday << "Tenggat HARI INI!"
                               << amber << true;
        QTest::addRow("today, late evening") << local(kToday, QTime(23, 59)) << qint64(0) << qint64(0) << Line::dueToday
                                             << "Tenggat HARI INI!" << amber << true;
        QTest::addRow("tomorrow") << local(kToday.addDays(1)) << qint64(0) << qint64(1) << Line::upcoming
                                  << "Tenggat: 11 Mar 2025 (1 hari lagi)" << secondary << true;
        QTest::addRow("7 days") << local(kToday.addDays(7)) << qint64(0) << qint64(7) << Line::upcoming
                                << "Tenggat: 17 Mar 2025 (7 hari lagi)" << secondary << true;
        // Bold ends between 7 and 8 days; kind and colour stay the same.
        QTest::addRow("8 days") << local(kToday.addDays(8)) << qint64(0) << qint64(8) << Line::upcoming
                                << "Tenggat: 18 Mar 2025 (8 hari lagi)" << secondary << false;
        QTest::addRow("across a year") << local(QDate(2026, 1, 2)) << qint64(0) << qint64(298) << Line::upcoming
                                       << "Tenggat: 02 Jan 2026 (298 hari lagi)" << secondary << false;
        QTest::addRow("yesterday, late evening")
            << local(kToday.addDays(-1), QTime(23, 59)) << qint64(0) << qint64(-1) << Line::overdue
            << "Tenggat terlampaui (09 Mar 2025)" << expense << true;
        // 18:00 UTC on the 9th is 01:00 on the 10th here: due today, not overdue.
        QTest::addRow("UTC deadline on today's local day")
            << QDateTime(QDate(2025, 3, 9), QTime(18, 0), Qt::UTC) << qint64(0) << qint64(0) << Line::dueToday
            << "Tenggat HARI INI!" << amber << true;
        // 20:00 UTC on the 10th is 03:00 on the 11th here, so one day is left.
        QTest::addRow("UTC deadline on tomorrow's local day")
            << QDateTime(QDate(2025, 3, 10), QTime(20, 0), Qt::UTC) << qint64(0) << qint64(1) << Line::upcoming
            << "Tenggat: 11 Mar 2025 (1 hari lagi)" << secondary << true;
        // Reaching the target changes the line but not the count: daysLeft still gives -30.
        QTest::addRow("reached wins over overdue")
            << local(kToday.addDays(-30)) << qint64(1500) << qint64(-30) << Line::reached << "Target Tercapai! 🎉"
            << ThemeColor::ofFixed(StatusColors::green) << true;
    }
    void statusLine()
    {
        QFETCH(QDateTime, deadline);
        QFETCH(qint64, current);
        const Goal g = goal(deadline, current);
        QTEST(GoalStatus::daysLeft(g, kToday), "days");
        const GoalStatus::StatusLine line = GoalStatus::statusLine(g, kToday);
        QTEST(line.kind, "kind");
        QTEST(line.text, "text");
        QTEST(line.color, "color");
        QTEST(line.bold, "bold");
    }

    // Days are calendar days: the 23-hour day of a summer-time change still counts as one.
    void daysLeftAcrossSummerTime()
    {
        // Must come before the local() calls below, which would otherwise use the previous zone.
        ZoneScope zone("Europe/Berlin");
        const QDate changeDay(2025, 3, 30);
        const Goal g = goal(local(changeDay.addDays(1)));
        QCOMPARE(local(changeDay).secsTo(g.deadline), 23 * 3600); // the zone really changed
        // Dividing the 82800 seconds by 86400 would give 0 whole days.
        QCOMPARE(GoalStatus::daysLeft(g, changeDay), qint64(1));
        QCOMPARE(GoalStatus::statusLine(g, changeDay).kind, Line::upcoming);
    }

    void statusColoursResolve()
    {
        AppColorsExtension colors = AppColorsExtension::fallback();
        const QColor expense = ThemeColor::ofRole("expense").resolve(colors);
        QCOMPARE(expense, colors.expense);
        const QColor secondary = ThemeColor::ofRole("textSecondary", 0.7).resolve(colors);
        QCOMPARE(secondary.rgb(), colors.textSecondary.rgb());
        // Opacity scales the role's own alpha, so 0.7 of it is compared in whole percent to absorb
        // the rounding of stored alpha.
        QCOMPARE(qRound(secondary.alphaF() * 100), qRound(colors.textSecondary.alphaF() * 70));
        QCOMPARE(ThemeColor::ofFixed(StatusColors::amber).resolve(colors).rgba(), StatusColors::amber);
        // An unknown role gives an invalid colour, not a substitute.
        QVERIFY(!ThemeColor::ofRole("noSuchRole").resolve(colors).isValid());
    }

    void cardOrder_data()
    {
        QTest::addColumn<QList<Goal>>("goals");
        // The expected order holds indices into the input list: {2, 1, 0} puts the third goal
        // first.
        QTest::addColumn<QList<qsizetype>>("order");
        const Goal nextWeek = goal(local(kToday.addDays(7)), 0, 1000, "week");
        const Goal todayMorning = goal(local(kToday, QTime(9, 0)), 0, 1000, "today");
        const Goal todayEvening = goal(local(kToday, QTime(21, 0)), 0, 1000, "today late");
        const Goal yesterdayNoon = goal(local(kToday.addDays(-1), QTime(12, 0)), 0, 1000, "yesterday");
        // 20:00 UTC on the 9th is 03:00 on the 10th here.
        const Goal utcToday = goal(QDateTime(QDate(2025, 3, 9), QTime(20, 0), Qt::UTC), 0, 1000, "utc");
        QTest::addRow("none") << QList<Goal>{} << QList<qsizetype>{};
        QTest::addRow("overdue, today, next week")
            << QList<Goal>{nextWeek, todayMorning, yesterdayNoon} << QList<qsizetype>{2, 1, 0};
        // Counting hours, yesterday noon would tie with today 09:00.
        QTest::addRow("yesterday noon before today")
            << QList<Goal>{todayMorning, yesterdayNoon} << QList<qsizetype>{1, 0};
        // The sort must be stable: 21:00 at index 0 stays ahead of 09:00 at index 2, since both
        // are 0 days away.
        QTest::addRow("same day keeps the list's order")
            << QList<Goal>{todayEvening, nextWeek, todayMorning} << QList<qsizetype>{0, 2, 1};
        // The days left are 7, 0, 0 and -1, which gives 3, then 1 and 2 in list order, then 0.
        QTest::addRow("a UTC deadline on today's local day ties with today")
            << QList<Goal>{nextWeek, todayEvening, utcToday, yesterdayNoon} << QList<qsizetype>{3, 1, 2, 0};
    }
    void cardOrder()
    {
        QFETCH(QList<Goal>, goals);
        QTEST(GoalStatus::cardOrder(goals, kToday), "order");
    }

    void goalIcons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<uint>("codePoint");
        QTest::addRow("target") << "target" << 62760u;
        QTest::addRow("piggyBank") << "piggyBank" << 62540u;
        QTest::addRow("trophy") << "trophy" << 62798u;
        QTest::addRow("star") << "star" << 62720u;
        QTest::addRow("heart") << "heart" << 62292u;
        QTest::addRow("laptop") << "laptop" << 62338u;
        QTest::addRow("car") << "car" << 61925u;
        QTest::addRow("home") << "home" << 62302u;
        // Keys without an icon, including the empty one, fall back to the code point of "target".
        QTest::addRow("unknown") << "wallet" << 62760u;
        QTest::addRow("keys compare exactly") << "Trophy" << 62760u;
        QTest::addRow("empty") << "" << 62760u;
    }
    void goalIcons()
    {
        QFETCH(QString, key);
        QFETCH(uint, codePoint);
        QCOMPARE(uint(GoalStatus::iconCodePoint(key)), codePoint);
        // fromUcs4 reads through a pointer, so the code point needs a variable of its own.
        const char32_t cp = codePoint;
        QCOMPARE(GoalStatus::iconGlyph(key), QString::fromUcs4(&cp, 1));
    }

    // Compares the whole list, so adding, removing or moving an icon fails here even if lookup by
    // key still works.
    void goalIconsInFormOrder()
    {
        QStringList keys;
        for (const GoalStatus::GoalIcon &icon : GoalStatus::goalIcons())
            keys << icon.key;
        QCOMPARE(keys, QStringList({"target", "piggyBank", "trophy", "star", "heart", "laptop", "car", "home"}));
    }
};

// Starts a QCoreApplication, enough for QColor, so no display is needed. The moc include below
// supplies the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_GUILESS_MAIN(TestGoalStatus)
#include "test_goal_status.moc"
