// The home tab in the real QML, offscreen, over real transaction, budget,
// goal and category holders on a temporary database, with the clock pinned
// in Asia/Jakarta (UTC+7). Rows are stored in all three date forms: local,
// UTC with "Z", and the backend's text with a blank. Nothing is written by
// the page. With FENVARO_SHOTS_DIR set it also saves pictures.
#include "core/clock.h"
#include "core/day_change.h"
#include "core/platform/preferences.h"
#include "presentation/dashboard/dashboard_controller.h"
#include "presentation/profile/category_management_page.h"
#include "presentation/savings_goals/savings_goals_page.h"
#include "presentation/app/app.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/holder_fixture.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/app/user_session.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/theme_attached.h"
#include "qml_test_support.h"
#include "screen_audit.h"
#include "screen_fixture.h"
#include "test_main_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJSValue>
#include <QQuickItem>
#include <QScopeGuard>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QThread>
#include <QWindow>

#include <limits>

using QmlTestSupport::findItem;
using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;
using namespace ScreenFixture;

namespace {
// The largest amount a row can hold; badInput() adds several of them to see where sums stop.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Rows are inserted under this id and the same id signs in, so the holders find them.
const QString kUser = QStringLiteral("u1");
// Saturday 22 March 2025, 10:00 in Jakarta: D is 10.
const QDateTime kNow(QDate(2025, 3, 22), QTime(10, 0), Qt::LocalTime);

// The page sits in a navigator because the cards' links push further pages and links() reads its
// `depth`. badInput() replaces the text "anchors.fill: parent }" in this string, so a change to
// that spelling would silently leave the logo source unset there.
const QByteArray kScene = R"(
import QtQuick
import Fenvaro
AppNavigator {
    DashboardPage { objectName: "dashboard"; anchors.fill: parent }
}
)";

// The holders of one signed-in user over a temporary database.
struct Dashboard : ScreenFixture::SignedInHolders
{
    // The colour is a qint64 because an opaque ARGB value such as 0xFF3366CC does not fit in a
    // signed 32-bit integer.
    void insertGoal(const QString &name, qint64 target, qint64 current, const QString &deadline,
                    const QString &icon = QStringLiteral("target"), qint64 color = 0xFF3366CC)
    {
        f.insertGoal(kUser, name, target, current, deadline, icon, color);
    }
    void insertCategory(const QString &name, const QString &icon, qint64 color)
    {
        f.insertCategory(kUser, name, true, icon, color);
    }
    // SQL cannot bind a table name as a parameter, so it is joined into the statement. Waiting for
    // the task makes sure the table is gone before the holders start to load.
    void dropTable(const QString &table) { TestSupport::wait(f.db->execute(QStringLiteral("DROP TABLE ") + table)); }

    // Signs the user in; `settle` waits for every holder's first load.
    void start(bool settle = true)
    {
        // Tests put their rows in before calling this, so that the first load already sees them.
        signIn(kUser);
        // loadingHolders() leaves here: it keeps the database busy on purpose and wants to look at
        // the page before the loads are done.
        if (!settle)
            return;
        // A QVERIFY in a helper returns from the helper alone. On a timeout the test is marked as
        // failed but its body still runs on.
        QVERIFY(QTest::qWaitFor([&] { return allLoaded(); }, 5000));
        QmlScene::wait(20); // the holder's figures
    }

    // The filled dashboard of most tests: seven transactions, three budgets, three goals.
    void fill()
    {
        // Newest first: 22nd local, 21st UTC, 20th in the backend's form, ...
        f.insertTransaction(kUser, 50000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-22T08:00:00.000"));
        // 21 Mar 20:00 UTC is 22 Mar 03:00 in Jakarta.
        f.insertTransaction(kUser, 25000, true, QStringLiteral("Transportasi"),
                            QStringLiteral("2025-03-21T20:00:00.000Z"));
        // 02:00 UTC is 09:00 in Jakarta, so this row stays on 20 March. What it tests is the blank
        // in place of the "T".
        f.insertTransaction(kUser, 5000000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-20 02:00:00.000Z"));
        // No category: the recent list has to fall back to the title "Transaksi".
        f.insertTransaction(kUser, 15000, true, QString(), QStringLiteral("2025-03-19T12:00:00.000"));
        // Belanja has no budget, so this amount counts in the balance but not in the budget card.
        f.insertTransaction(kUser, 30000, true, QStringLiteral("Belanja"), QStringLiteral("2025-03-18T12:00:00.000"));
        // 28 Feb 22:00 UTC is 05:00 on 1 March in Jakarta: this month.
        f.insertTransaction(kUser, 20000, true, QStringLiteral("Makanan"), QStringLiteral("2025-02-28T22:00:00.000Z"));
        // February both in UTC and in Jakarta. It enters the balance, which spans all months, and
        // must stay out of the month's budget figures: with it Makanan would stand at 169000 of
        // 100000.
        f.insertTransaction(kUser, 99000, true, QStringLiteral("Makanan"), QStringLiteral("2025-02-10T12:00:00.000"));
        f.insertBudget(kUser, QStringLiteral("Makanan"), 100000, 0.7);      // 70000 of 100000: pulses
        f.insertBudget(kUser, QStringLiteral("Transportasi"), 200000, 0.8); // 25000: 12 %
        // Nothing is spent here. It is the third budget, the one left behind the "Lihat 1 Anggaran
        // Lainnya" button.
        f.insertBudget(kUser, QStringLiteral("Hiburan"), 50000, 0.8);
        // The one category stored. Transportasi has a budget but no category row, which brings up
        // the fallback icon.
        insertCategory(QStringLiteral("Makanan"), QStringLiteral("utensils"), 0xFFEF4444);
        // Due next week, reached, overdue (the card shows overdue, then next week).
        insertGoal(QStringLiteral("Laptop"), 9000000, 3000000, QStringLiteral("2025-03-29T00:00:00.000"),
                   QStringLiteral("laptop"));
        // Already past its target at 1500000 of 1000000, so the card leaves it to the "more"
        // button although its deadline lies ahead.
        insertGoal(QStringLiteral("Dana Darurat"), 1000000, 1500000, QStringLiteral("2025-12-31T00:00:00.000"),
                   QStringLiteral("piggyBank"), 0xFF10B981);
        // 17:00 UTC on the 20th is midnight of 21 March in Jakarta. Reading the stored text
        // without converting it would show the wrong day.
        insertGoal(QStringLiteral("Liburan"), 2000000, 100000, QStringLiteral("2025-03-20T17:00:00.000Z"),
                   QStringLiteral("plane"));
    }
};

// Shown items of a name, in item-tree order.
QList<QQuickItem *> shownItems(QmlScene &s, const QString &name)
{
    return ScreenFixture::items(s, name, true);
}

std::unique_ptr<QmlScene> load(QSize size = QSize(390, 844))
{
    auto s = std::make_unique<QmlScene>(kScene, size);
    // A scene that failed to build is logged and still returned, since this helper cannot end the
    // test itself; filledDashboard() checks isValid() on its own.
    if (!s->isValid())
        qWarning().noquote() << s->errorString();
    QmlScene::wait(350); // entrance fades
    return s;
}

} // namespace

// Each test builds its own `Dashboard` first and the scene after it. Locals are destroyed in
// reverse order, so the page goes before the holders it reads. A `WarningRecorder` is likewise
// created before the scene, so that warnings raised while the page loads are caught too.
class TestDashboardPage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Preferences go to a file in the temporary directory, which is a member so that it lasts as
    // long as the tests. Light mode is the common starting point; tests that switch it set it
    // back.
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath(QStringLiteral("prefs.ini")), this);
        ScreenFixture::showMode(QStringLiteral("light"));
    }

    // Runs before each test and each data row, so the moved clock of crossingMidnight() does not
    // carry over into the next one.
    void init() { ScreenFixture::pinClock(kNow); }

    void cleanupTestCase() { ScreenFixture::pinClock({}); }

    // The filled home tab: seven transactions, three budgets and three goals.
    void filledDashboard()
    {
        Dashboard d;
        d.fill();
        d.start();
        WarningRecorder warnings;
        auto s = load(QSize(390, 2000));
        QVERIFY(s->isValid());

        // The balance counts all seven: 5000000 - 239000.
        QCOMPARE(text(*s, "balanceAmount"), QStringLiteral("Rp 4.761.000"));
        QCOMPARE(text(*s, "balanceIncome"), QStringLiteral("Rp 5.000.000"));
        // 50000 + 25000 + 15000 + 30000 + 20000 + 99000 = 239000, the February row included.
        QCOMPARE(text(*s, "balanceExpense"), QStringLiteral("Rp 239.000"));
        QCOMPARE(text(*s, "balanceBadge"), QStringLiteral("Surplus"));

        // Five of seven, newest first, dates as the local calendar reads them.
        const QList<QQuickItem *> rows = shownItems(*s, "recentRow");
        // The two oldest, the Makanan rows of 28 February UTC and of 10 February, fall off the
        // end.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(texts(rows, "recentRowTitle"),
                 (QStringList{"Makanan", "Transportasi", "Gaji", "Transaksi", "Belanja"}));
        // The second row is stored as 21 March 20:00 UTC, yet has to read as the 22nd.
        QCOMPARE(texts(rows, "recentRowDate"),
                 (QStringList{"22 Mar 2025", "22 Mar 2025", "20 Mar 2025", "19 Mar 2025", "18 Mar 2025"}));
        QCOMPARE(texts(rows, "recentRowAmount"),
                 (QStringList{"-Rp 50.000", "-Rp 25.000", "+Rp 5.000.000", "-Rp 15.000", "-Rp 30.000"}));
        QVERIFY(!shown(*s, "recentBusy"));
        QVERIFY(!shown(*s, "recentEmpty"));

        // S over the budgeted names this month (the UTC row of 1 March included): 70000 + 25000 of 350000.
        QCOMPARE(text(*s, "budgetTotalPercent"), QStringLiteral("27%"));
        // Belanja and the row without a category are March expenses too, but have no budget and
        // are not part of this sum.
        QCOMPARE(text(*s, "budgetSpent"), QStringLiteral("Rp 95.000"));
        QCOMPARE(text(*s, "budgetLimit"), QStringLiteral("dari limit Rp 350.000"));
        QCOMPARE(text(*s, "budgetDaysLeft"), QStringLiteral("Sisa 10 hari"));
        // 350000 - 95000 = 255000, over 10 days is 25500.
        QCOMPARE(text(*s, "budgetDailySafe"), QStringLiteral("Rp 25.500 / hari"));
        const QList<QQuickItem *> budgetRows = shownItems(*s, "budgetRow");
        QCOMPARE(texts(budgetRows, "budgetRowName"), (QStringList{"Makanan", "Transportasi"}));
        // 25000 of 200000 is 12.5 %, cut to 12 rather than rounded to 13.
        QCOMPARE(texts(budgetRows, "budgetRowPercent"), (QStringList{"70%", "12%"}));
        QCOMPARE(text(*s, "budgetMoreButton"), QStringLiteral("Lihat 1 Anggaran Lainnya"));
        // The category's own icon and colour; a budget without a category gets the circle in primary.
        QQuickItem *icon = findItem(budgetRows.at(0), "budgetRowIcon");
        QCOMPARE(icon->property("color").value<QColor>(), QColor::fromRgba(0xFFEF4444));
        QCOMPARE(icon->property("text").toString(), Icons::categoryGlyph(QStringLiteral("utensils")));
        QQuickItem *circle = findItem(budgetRows.at(1), "budgetRowIcon");
        QCOMPARE(circle->property("text").toString(), Icons::categoryGlyph(QStringLiteral("circle")));
        QCOMPARE(circle->property("color").value<QColor>(), ThemeRuntime::instance()->main()->colors().primary);
        // Makanan at 0.7 of its 0.7 threshold pulses; Transportasi is still.
        QVERIFY(findItem(budgetRows.at(0), "budgetRowBar")->property("animating").toBool());
        QVERIFY(!findItem(budgetRows.at(1), "budgetRowBar")->property("animating").toBool());

        // Overdue first (the UTC deadline is 21 March locally), then next week.
        const QList<QQuickItem *> goalRows = shownItems(*s, "goalRow");
        QCOMPARE(texts(goalRows, "goalRowName"), (QStringList{"Liburan", "Laptop"}));
        QCOMPARE(texts(goalRows, "goalRowStatus"),
                 (QStringList{"Tenggat terlampaui (21 Mar 2025)", "Tenggat: 29 Mar 2025 (7 hari lagi)"}));
        // 100000 of 2000000 is 5 %; 3000000 of 9000000 is 33.3 %, cut to 33.
        QCOMPARE(texts(goalRows, "goalRowPercent"), (QStringList{"5%", "33%"}));
        QCOMPARE(text(*s, "goalsMoreButton"), QStringLiteral("Lihat 1 Target Lainnya"));
        // Being overdue does not animate a goal's bar; badInput() shows that a reached goal does.
        QVERIFY(!findItem(goalRows.at(0), "goalRowBar")->property("animating").toBool());

        // Hidden, the tab runs no animation.
        QQuickItem *page = item(*s, "dashboard");
        // `animating` is read straight after the change, without waiting, so it has to follow the
        // page's visibility at once.
        page->setVisible(false);
        QVERIFY(!findItem(budgetRows.at(0), "budgetRowBar")->property("animating").toBool());
        page->setVisible(true);
        QVERIFY(findItem(budgetRows.at(0), "budgetRowBar")->property("animating").toBool());

        // Nor while its window is behind another one, hidden or minimised:
        // the window then draws no frame at all.
        QQuickItem *bar = findItem(budgetRows.at(0), "budgetRowBar");
        QQuickWindow *window = s->window();
        int frames = 0;
        connect(window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        // A second top-level window takes the activation away, which leaves the dashboard visible
        // but inactive.
        QWindow other;
        other.resize(100, 100);
        other.show();
        other.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!bar->property("animating").toBool());
        // Frames already under way may still be swapped after the bar stops. They are let through
        // first and the counter is then cleared, so the 400 ms that follow must bring none at all.
        QmlScene::wait(100);
        frames = 0;
        QmlScene::wait(400);
        QCOMPARE(frames, 0);
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(bar->property("animating").toBool());
        window->showMinimized();
        // Minimising is carried out by the window system and reported back later, hence the retry;
        // hide() below takes effect within the call.
        QTRY_VERIFY(!bar->property("animating").toBool());
        window->showNormal();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(bar->property("animating").toBool());
        window->hide();
        QVERIFY(!bar->property("animating").toBool());
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(bar->property("animating").toBool());

        // The page wrote nothing.
        QCOMPARE(d.f.rows(QStringLiteral("SELECT id FROM transactions WHERE is_synced = 0")).size(), 0);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Holders without rows: the empty states, a balance of 0 as a surplus.
    // A colour the user gave a goal or a category still reads on its card
    // in both themes: the glyphs stand out, the goal's percent reads as text.
    void userColoursReadOnTheCards_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("color");
        // Both palettes come from the code that offers the colours to the user, so a colour added
        // there is tested in both modes without a change here.
        for (const char *mode : {"light", "dark"}) {
            for (quint32 c : GoalRules::goalColors())
                QTest::addRow("%s, goal %s", mode, qPrintable(QColor::fromRgba(c).name()))
                    << QString::fromLatin1(mode) << "goal" << QColor::fromRgba(c);
            for (const QColor &c : CategoryManagementController::sheetColors())
                QTest::addRow("%s, category %s", mode, qPrintable(c.name()))
                    << QString::fromLatin1(mode) << "category" << c;
        }
    }
    void userColoursReadOnTheCards()
    {
        QFETCH(QString, mode);
        QFETCH(QString, kind);
        QFETCH(QColor, color);
        ScreenFixture::showMode(mode);
        // A failed check leaves the test early. The guard puts light mode back on that path as
        // well, before the next row runs.
        const auto restore = qScopeGuard([] { ScreenFixture::showMode(QStringLiteral("light")); });
        Dashboard d;
        if (kind == QStringLiteral("goal")) {
            d.insertGoal(QStringLiteral("Laptop"), 9000000, 3000000, QStringLiteral("2025-03-29T00:00:00.000"),
                         QStringLiteral("laptop"), color.rgba());
        } else {
            d.insertCategory(QStringLiteral("Kopi"), QStringLiteral("coffee"), color.rgba());
            // A category's icon shows on a budget's row, so a budget of the same name is needed to
            // bring the colour onto the page.
            d.f.insertBudget(kUser, QStringLiteral("Kopi"), 100000, 0.8);
        }
        d.start();
        auto s = load();
        // Read after showMode(), so it is the surface of the mode under test.
        const QColor surface = ThemeRuntime::instance()->main()->colors().surface;
        auto contrast = [&](const QString &name) {
            const QList<QQuickItem *> found = shownItems(*s, name);
            // A real contrast ratio is at least 1, so 0.0 for an item that was not found fails
            // both limits instead of passing by accident.
            return found.isEmpty() ? 0.0
                                   : AppTheme::contrastRatio(found.first()->property("color").value<QColor>(), surface);
        };
        if (kind == QStringLiteral("goal")) {
            QVERIFY2(contrast(QStringLiteral("goalRowIcon")) >= AppTheme::minMarkContrast,
                     qPrintable(QString::number(contrast(QStringLiteral("goalRowIcon")))));
            QVERIFY2(contrast(QStringLiteral("goalRowPercent")) >= AppTheme::minTextContrast,
                     qPrintable(QString::number(contrast(QStringLiteral("goalRowPercent")))));
        } else {
            QVERIFY2(contrast(QStringLiteral("budgetRowIcon")) >= AppTheme::minMarkContrast,
                     qPrintable(QString::number(contrast(QStringLiteral("budgetRowIcon")))));
        }
    }

    // Zero lies on the surplus side, which sets both the badge and the card's colour. deficit()
    // covers the other side with -500.
    void emptyHolders()
    {
        Dashboard d;
        d.start();
        WarningRecorder warnings;
        auto s = load();
        QCOMPARE(text(*s, "balanceAmount"), QStringLiteral("Rp 0"));
        QCOMPARE(text(*s, "balanceBadge"), QStringLiteral("Surplus"));
        QVERIFY(shown(*s, "recentEmpty"));
        QCOMPARE(text(*s, "recentEmpty"), QStringLiteral("Belum ada transaksi"));
        QVERIFY(shown(*s, "budgetEmpty"));
        QVERIFY(!shown(*s, "budgetSummary"));
        QVERIFY(!shown(*s, "budgetMoreButton"));
        QVERIFY(shown(*s, "goalsEmpty"));
        QVERIFY(!shown(*s, "goalsMoreButton"));
        QVERIFY(shownItems(*s, "recentRow").isEmpty());
        // The card colour of a surplus is income's.
        QQuickItem *card = item(*s, "balanceCard");
        QCOMPARE(card->property("cardColor").value<QColor>(), ThemeRuntime::instance()->main()->colors().income);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // While the database is busy every holder is loading: the busy dots, zeros.
    void loadingHolders()
    {
        // The job is started before the holders, so their queries have to wait behind it, and the
        // page is examined in that gap.
        Dashboard d;
        d.fill();
        auto job = [](DbConnection &) {
            // Longer than the 350 ms that load() waits, so the checks below still meet unfinished
            // loads.
            QThread::msleep(1200);
            return 0;
        };
        QCoro::Task<int> blocker = d.f.db->run(std::move(job));
        // Settling here would wait the blocking job out and leave no loading state to look at.
        d.start(false);
        auto s = load();
        // Guards the test's own premise: if the loads were already done, the checks on the busy
        // dots would say nothing.
        QVERIFY(d.sessions->transactions()->isLoading());
        QVERIFY(shown(*s, "recentBusy"));
        QVERIFY(!shown(*s, "recentEmpty"));
        QVERIFY(shown(*s, "budgetBusy"));
        QVERIFY(shown(*s, "goalsBusy"));
        QCOMPARE(text(*s, "balanceAmount"), QStringLiteral("Rp 0"));
        TestSupport::wait(std::move(blocker));
        // The loads run after the blocker has finished, so the rows arrive some time later,
        // without any action on the page.
        QTRY_COMPARE(shownItems(*s, "recentRow").size(), 5);
        QVERIFY(!shown(*s, "recentBusy"));
        QTRY_VERIFY(shown(*s, "budgetSummary"));
        QTRY_VERIFY(!shown(*s, "goalsBusy"));
    }

    // Failed loads: the cards' error texts; the recent list as empty and a zero balance.
    void failedLoads()
    {
        Dashboard d;
        d.fill();
        // Dropped after fill() and before start(), so each of the three holders meets the missing
        // table on its first load.
        d.dropTable(QStringLiteral("transactions"));
        d.dropTable(QStringLiteral("budgets"));
        d.dropTable(QStringLiteral("goals"));
        // Settling works here because a failed load also counts as finished; otherwise start()
        // would time out and fail the test.
        d.start();
        QVERIFY(d.sessions->budgets()->hasError());
        WarningRecorder warnings;
        auto s = load();
        QVERIFY(shown(*s, "recentEmpty"));
        QVERIFY(!shown(*s, "recentBusy"));
        QCOMPARE(text(*s, "balanceAmount"), QStringLiteral("Rp 0"));
        QCOMPARE(text(*s, "balanceBadge"), QStringLiteral("Surplus"));
        QVERIFY(shown(*s, "budgetError"));
        QCOMPARE(text(*s, "budgetError"),
                 QStringLiteral("Gagal memuat anggaran: ") + d.sessions->budgets()->errorText());
        // The card's text is compared with the prefix plus this string. Were it empty, the
        // comparison above would pass without any reason being shown.
        QVERIFY(!d.sessions->budgets()->errorText().isEmpty());
        QVERIFY(shown(*s, "goalsError"));
        QCOMPARE(text(*s, "goalsError"),
                 QStringLiteral("Gagal memuat target menabung: ") + d.sessions->goals()->errorText());
        QVERIFY(!shown(*s, "budgetSummary"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Amounts at the 64-bit limit, zero and negative limits and targets,
    // names that look like markup, a logo that cannot load.
    void badInput()
    {
        Dashboard d;
        d.f.insertTransaction(kUser, kMax, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-20T08:00:00.000"));
        // One hour before the row above. Adding 5 to kMax would wrap around, so the income has to
        // stay at kMax.
        d.f.insertTransaction(kUser, 5, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-20T07:00:00.000"));
        d.f.insertTransaction(kUser, kMax, true, QStringLiteral("<b>Kopi</b>"),
                              QStringLiteral("2025-03-19T08:00:00.000"));
        d.f.insertTransaction(kUser, kMax, true, QStringLiteral("<b>Kopi</b>"),
                              QStringLiteral("2025-03-18T08:00:00.000"));
        d.f.insertBudget(kUser, QStringLiteral("<b>Kopi</b>"), kMax, 0.8);
        d.f.insertBudget(kUser, QStringLiteral("Nol"), 0, 0.8);
        // Negative limits do enter the sum: kMax + 0 - 100 ends in 707 instead of 807, which is
        // the limit expected further down.
        d.f.insertBudget(kUser, QStringLiteral("Minus"), -100, 0.8);
        d.insertGoal(QStringLiteral("<i>Nol</i>"), 0, 0, QStringLiteral("2025-03-30T00:00:00.000"),
                     QStringLiteral("nope"));
        d.insertGoal(QStringLiteral("Minus"), -500, 0, QStringLiteral("2025-03-31T00:00:00.000"));
        d.insertGoal(QStringLiteral("Motor"), 1000, 1500, QStringLiteral("2025-03-25T00:00:00.000"));
        d.start();
        WarningRecorder warnings;
        // The resource named here does not exist, so the image fails to load and the fallback has
        // to step in. The scene is built directly because load() has no way to change the source
        // text.
        auto s = std::make_unique<QmlScene>(
            QByteArray(kScene).replace("anchors.fill: parent }",
                                       "anchors.fill: parent; logoSource: \"qrc:/Fenvaro/none.png\" }"),
            QSize(390, 2200));
        QVERIFY2(s->isValid(), qPrintable(s->errorString()));
        QmlScene::wait(350);

        // Sums stop at the limit: income max, expense max, balance 0.
        QCOMPARE(text(*s, "balanceIncome"), QStringLiteral("Rp 9.223.372.036.854.775.807"));
        QCOMPARE(text(*s, "balanceExpense"), QStringLiteral("Rp 9.223.372.036.854.775.807"));
        QCOMPARE(text(*s, "balanceAmount"), QStringLiteral("Rp 0"));
        const QList<QQuickItem *> rows = shownItems(*s, "recentRow");
        QCOMPARE(texts(rows, "recentRowAmount").first(), QStringLiteral("+Rp 9.223.372.036.854.775.807"));
        // Index 2, after the two Gaji rows of 20 March, is the newer of the two Kopi rows.
        QQuickItem *title = findItem(rows.at(2), "recentRowTitle");
        QCOMPARE(title->property("text").toString(), QStringLiteral("<b>Kopi</b>"));
        // The `text` property returns its source even when it is drawn as markup, so equality
        // alone proves little. The format is what keeps the tags visible as characters.
        QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));

        // S and L stop at the limit; the zero and negative limits give 0 %.
        QCOMPARE(text(*s, "budgetSpent"), QStringLiteral("Rp 9.223.372.036.854.775.807"));
        QCOMPARE(text(*s, "budgetLimit"), QStringLiteral("dari limit Rp 9.223.372.036.854.775.707"));
        // Spending stands at kMax and the limit at kMax - 100, so nothing is left to spread over
        // the days.
        QCOMPARE(text(*s, "budgetDailySafe"), QStringLiteral("Rp 0 / hari"));
        const QList<QQuickItem *> budgetRows = shownItems(*s, "budgetRow");
        // kMax of kMax is 100 %. The second row has a limit of 0 or below, and either gives 0 %.
        QCOMPARE(texts(budgetRows, "budgetRowPercent"), (QStringList{"100%", "0%"}));
        QCOMPARE(findItem(budgetRows.at(0), "budgetRowName")->property("textFormat").toInt(), int(Qt::PlainText));

        // One and a half times the target: 100 %, a full bar with the sweep. A
        // target of 0 is reached at 0 %, its bar empty.
        const QList<QQuickItem *> goalRows = shownItems(*s, "goalRow");
        QCOMPARE(texts(goalRows, "goalRowName"), (QStringList{"Motor", "<i>Nol</i>"}));
        QCOMPARE(texts(goalRows, "goalRowStatus"),
                 (QStringList{QStringLiteral("Target Tercapai! 🎉"), QStringLiteral("Target Tercapai! 🎉")}));
        QCOMPARE(texts(goalRows, "goalRowPercent"), (QStringList{"100%", "0%"}));
        QCOMPARE(findItem(goalRows.at(1), "goalRowName")->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(findItem(goalRows.at(0), "goalRowBar")->property("animating").toBool());
        // 1500 of 1000 would be 1.5; the bar's value is held at 1.0, as the percentage is held at
        // 100.
        QCOMPARE(findItem(goalRows.at(0), "goalRowBar")->property("value").toDouble(), 1.0);
        QCOMPARE(text(*s, "goalsMoreButton"), QStringLiteral("Lihat 1 Target Lainnya"));

        // The wallet glyph stands in for the logo.
        QTRY_VERIFY(shown(*s, "dashboardLogoFallback"));
        QVERIFY(!shown(*s, "dashboardLogo"));
        QCOMPARE(text(*s, "dashboardTitle"), QStringLiteral("Fenvaro"));
        // The missing picture is expected to be reported by Qt. A warning that does not name it
        // still fails the test.
        for (const QString &w : warnings.warnings())
            QVERIFY2(w.contains(QStringLiteral("none.png")), qPrintable(w));
    }

    // A negative balance: the expense-coloured card, "Defisit", a leading minus.
    void deficit()
    {
        Dashboard d;
        d.f.insertTransaction(kUser, 1000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-20T08:00:00.000"));
        d.f.insertTransaction(kUser, 1500, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-21T08:00:00.000"));
        d.start();
        auto s = load();
        // 1000 - 1500 = -500, with the sign in front of the currency and not between it and the
        // digits.
        QCOMPARE(text(*s, "balanceAmount"), QStringLiteral("-Rp 500"));
        QCOMPARE(text(*s, "balanceBadge"), QStringLiteral("Defisit"));
        QCOMPARE(item(*s, "balanceCard")->property("cardColor").value<QColor>(),
                 ThemeRuntime::instance()->main()->colors().expense);
    }

    // The layout changes between 720 and 721, so a comparison that is off by one shows up in the
    // two middle rows.
    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        QTest::addRow("390") << 390 << false;
        QTest::addRow("720 is one column") << 720 << false;
        QTest::addRow("721 is two columns") << 721 << true;
        QTest::addRow("1280") << 1280 << true;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, two);
        Dashboard d;
        d.fill();
        d.start();
        WarningRecorder warnings;
        auto s = load(QSize(width, 800));
        QCOMPARE(shown(*s, "dashboardTwoColumns"), two);
        QCOMPARE(shown(*s, "dashboardOneColumn"), !two);
        QCOMPARE(text(*s, "dashboardTitle"), two ? QStringLiteral("Dashboard Keuangan") : QStringLiteral("Fenvaro"));
        QCOMPARE(shown(*s, "dashboardLogo"), !two);
        // The rows' sizes follow the layout.
        QQuickItem *row = shownItems(*s, "recentRow").value(0);
        QVERIFY(row);
        QCOMPARE(findItem(row, "recentRowTitle")->property("size").toDouble(), two ? 14.0 : 16.0);
        QCOMPARE(findItem(row, "recentRowDate")->property("size").toDouble(), two ? 11.0 : 13.0);
        QCOMPARE(findItem(row, "recentRowAmount")->property("size").toDouble(), two ? 18.0 : 16.0);
        // At most 1200 wide, centred.
        QQuickItem *body = item(*s, "dashboardBody");
        QVERIFY(body->width() <= 1200);
        // Equal space on both sides means that twice the left edge plus the body's width is the
        // window's width. A body of 1200 in a window of 1280 starts at 40.
        QCOMPARE(body->x() * 2 + body->width(), double(width));
        // Two columns share the width 6 : 5.
        if (two) {
            QQuickItem *recent = item(*s, "recentTransactions");
            // 32 is the gap between the columns; the recent list gets 5 of the 11 parts of the
            // rest. With a body 1200 wide that is 1168 x 5 / 11, about 530.9, and the tolerance
            // takes up rounding.
            QVERIFY(qAbs(recent->width() - (body->width() - 32) * 5 / 11) < 1);
        }
        // The title starts on the cards' left edge, and the text of "Lihat Semua"
        // ends on the rows' right edge.
        QQuickItem *root = s->window()->contentItem();
        // The compared items have different parents, so their own x values cannot be set against
        // each other. Both edges are mapped into the window's content item first.
        const auto left = [root](QQuickItem *i) { return i->mapToItem(root, QPointF(0, 0)).x(); };
        const auto right = [root](QQuickItem *i) { return i->mapToItem(root, QPointF(i->width(), 0)).x(); };
        QQuickItem *titleRow = item(*s, "dashboardTitleRow");
        QQuickItem *link = item(*s, "viewAllLink");
        QVERIFY(titleRow && link);
        QCOMPARE(left(titleRow), left(item(*s, "balanceCard")));
        // The edge is measured on the label inside the link, since the link's own box may be wider
        // than the text that the eye lines up with the rows.
        QQuickItem *label = findItem(link, "buttonLabel");
        QVERIFY(label);
        QVERIFY2(qAbs(right(label) - right(row)) < 1,
                 qPrintable(QStringLiteral("%1 against %2").arg(right(label)).arg(right(row))));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // The balance card's two amounts are drawn at one size: the largest at
    // which both fit their halves.
    void subAmountsShareOneSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("income");
        QTest::addColumn<qint64>("expense");
        // Tells whether both amounts keep the full 15 pixels. One long amount is enough to make it
        // false for the pair.
        QTest::addColumn<bool>("full");
        QTest::addRow("both fit") << 390 << qint64(5000) << qint64(2500) << true;
        QTest::addRow("long income") << 390 << qint64(5000000000) << qint64(2500) << false;
        QTest::addRow("long expense") << 390 << qint64(2500) << qint64(5000000000) << false;
        QTest::addRow("room on the desktop") << 1280 << qint64(5000000000) << qint64(2500) << true;
    }
    void subAmountsShareOneSize()
    {
        QFETCH(int, width);
        QFETCH(qint64, income);
        QFETCH(qint64, expense);
        QFETCH(bool, full);
        Dashboard d;
        d.f.insertTransaction(kUser, income, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-20T08:00:00.000"));
        d.f.insertTransaction(kUser, expense, true, QStringLiteral("Makanan"),
                              QStringLiteral("2025-03-21T08:00:00.000"));
        d.start();
        auto s = load(QSize(width, 800));
        const auto drawnSize = [&](const char *name) {
            // `fontInfo` describes the font as drawn, after the text was shrunk to fit;
            // `font.pixelSize` would return the size asked for. The property reaches C++ as a
            // QJSValue, hence the conversion.
            return item(*s, name)->property("fontInfo").value<QJSValue>().property("pixelSize").toInt();
        };
        QCOMPARE(drawnSize("balanceIncome"), drawnSize("balanceExpense"));
        // Checks both directions: amounts that fit must not be shrunk, and those that do not fit
        // must be.
        QCOMPARE(drawnSize("balanceIncome") == 15, full);
        for (const char *name : {"balanceIncome", "balanceExpense"})
            QVERIFY2(!item(*s, name)->property("truncated").toBool(), name);
    }

    // With everyday figures and long category names every row keeps its
    // category and its amount whole, the amount beside the texts or under
    // them, nothing drawn over anything, and the balance card's halves
    // stand as a fresh build at that width stands them: also once the
    // window was narrowed to it from a wide desktop.
    void everydayFiguresFollowTheWidth_data()
    {
        // Where `builtAt` equals `width` the page is laid out once at its final size. Where they
        // differ it has to adapt an existing layout, which can leave old sizes behind.
        QTest::addColumn<int>("builtAt");
        QTest::addColumn<int>("width");
        for (int width : {260, 300, 390, 400, 1280})
            QTest::addRow("%d", width) << width << width;
        QTest::addRow("1280 narrowed to 400") << 1280 << 400;
        QTest::addRow("1280 narrowed to 260") << 1280 << 260;
        QTest::addRow("1280 narrowed to 721") << 1280 << 721;
    }
    void everydayFiguresFollowTheWidth()
    {
        QFETCH(int, builtAt);
        QFETCH(int, width);
        Dashboard d;
        d.f.insertTransaction(kUser, 18500000, false, QStringLiteral("Gaji"),
                              QStringLiteral("2025-03-01T09:00:00.000"));
        d.f.insertTransaction(kUser, 3339000, true, QStringLiteral("Belanja Bulanan"),
                              QStringLiteral("2025-03-22T08:00:00.000"));
        d.f.insertTransaction(kUser, 43000, true, QStringLiteral("Lainnya"), QStringLiteral("2025-03-17T12:00:00.000"));
        d.f.insertTransaction(kUser, 1250000, true, QStringLiteral("Kesehatan"),
                              QStringLiteral("2025-03-16T12:00:00.000"));
        d.start();
        auto s = load(QSize(builtAt, 800));
        if (builtAt != width) {
            s->window()->resize(width, 800);
            // Narrowing sets off several rounds of layout, so the scene is measured once it has
            // come to rest.
            QVERIFY(QmlTestSupport::waitUntilStill(s->window()));
        }
        const QList<QQuickItem *> rows = shownItems(*s, "recentRow");
        QCOMPARE(rows.size(), 4);
        for (QQuickItem *row : rows)
            for (const char *name : {"recentRowTitle", "recentRowAmount"}) {
                QQuickItem *t = findItem(row, name);
                QVERIFY2(!t->property("truncated").toBool(), qPrintable(t->property("text").toString()));
            }
        // The audit returns one line for each thing it objects to. Joined into the message, they
        // tell which items collide and not just that something did.
        const QStringList faults = ScreenAudit::faultLines(s->window(), QStringLiteral("dashboard"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        if (builtAt != width) {
            // A second scene over the same holders, built at the final width, serves as the
            // reference, so no positions have to be written down here.
            auto fresh = load(QSize(width, 800));
            QCOMPARE(item(*s, "balanceHalves")->property("columns"),
                     item(*fresh, "balanceHalves")->property("columns"));
            QCOMPARE(item(*s, "balanceExpense")->mapToScene(QPointF()),
                     item(*fresh, "balanceExpense")->mapToScene(QPointF()));
        }
    }

    // Crossing the breakpoint lays the cards out anew and fades them in again.
    void layoutSwitchRunsTheFadesAgain()
    {
        Dashboard d;
        d.fill();
        d.start();
        auto s = load(QSize(720, 800));
        // The switch may delete the old card or merely hide it. A QPointer turns null on deletion,
        // so both outcomes can be tested below without touching a dead object.
        QPointer<QQuickItem> first = item(*s, "balanceCard");
        QCOMPARE(first->opacity(), 1.0);
        // One pixel is enough to cross from one column to two.
        s->window()->resize(721, 800);
        QTRY_VERIFY(first.isNull() || !first->isVisible());
        QQuickItem *second = item(*s, "balanceCard");
        // The card is looked up again under the same name; being a different object proves that it
        // was built anew.
        QVERIFY(second && second != first);
        // Has to be read soon after the switch, while the fade is still running. A card that
        // appeared without a fade would already be at 1.0.
        QVERIFY(second->opacity() < 1.0);
        QTRY_COMPARE(second->opacity(), 1.0);
        QTRY_COMPARE(item(*s, "recentTransactions")->opacity(), 1.0);
    }

    // "Lihat Semua" asks for the history tab; the cards' links push their pages.
    void links()
    {
        Dashboard d;
        d.fill();
        d.start();
        auto s = load(QSize(1280, 2000));
        // The signal is declared in QML and has no C++ member to point to, so the spy takes it by
        // its text signature.
        QSignalSpy viewAll(item(*s, "dashboard"), SIGNAL(viewAll()));
        s->click(item(*s, "viewAllLink"));
        QCOMPARE(viewAll.size(), 1);

        // The two "more" buttons exist because fill() stores one budget and one goal beyond the
        // two that each card shows.
        const QList<std::pair<QString, QString>> links{{"budgetManageButton", "budgetPage"},
                                                       {"budgetMoreButton", "budgetPage"},
                                                       {"goalsManageButton", "savingsGoalsPage"},
                                                       {"goalsMoreButton", "savingsGoalsPage"}};
        for (const auto &[button, page] : links) {
            s->click(item(*s, button));
            QTRY_VERIFY2(shown(*s, page), qPrintable(button));
            // Depth counts the pages above the tab: 1 after the push, and back to 0 before the
            // next button is tried.
            QCOMPARE(s->root()->property("depth").toInt(), 1);
            QmlScene::wait(350); // the page's slide
            s->click(item(*s, "pageBackButton"));
            QTRY_COMPARE(s->root()->property("depth").toInt(), 0);
            // The way back slides too; clicking earlier could hit the page that is still leaving.
            QmlScene::wait(350);
        }
    }

    // On a wide window the bell's page keeps its notices at the profile
    // tab's width, centred, under the app bar's title.
    void noticesKeepTheTabWidth()
    {
        Dashboard d;
        d.start();
        // The notice is added before the scene is built, so the bell's page has a card to measure.
        d.sessions->notifications()->add(QStringLiteral("Transaksi Tersimpan"),
                                         QStringLiteral("Pengeluaran Rp 50.000 untuk Makanan dicatat."),
                                         NotificationType::success);
        auto s = load(QSize(1280, 800));
        s->click(item(*s, "dashboardBell"));
        QTRY_VERIFY(shown(*s, "notificationCard"));
        QmlScene::wait(400); // the page's slide
        QQuickItem *card = item(*s, "notificationCard");
        const QRectF rect =
            card->mapRectToItem(s->window()->contentItem(), QRectF(0, 0, card->width(), card->height()));
        // 1000 less 32 is 968, which leaves (1280 - 968) / 2 = 156 on each side.
        QCOMPARE(rect.width(), 1000.0 - 32);
        QCOMPARE(rect.left(), (1280 - rect.width()) / 2);
        QQuickItem *title = item(*s, "screenTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Notifikasi"));
        QCOMPARE(title->property("size").toDouble(), 17.0);
        QCOMPARE(title->property("weight").toInt(), int(QFont::Medium));
    }

    // The empty cards' buttons open the same pages.
    void emptyCardsLinkToTheirPages()
    {
        Dashboard d;
        d.start();
        auto s = load(QSize(1280, 1400));
        // Both cards are empty here, so these buttons stand where links() finds the manage and
        // "more" buttons.
        for (const auto &[button, page] : QList<std::pair<QString, QString>>{
                 {"budgetCreateButton", "budgetPage"}, {"goalsCreateButton", "savingsGoalsPage"}}) {
            s->click(item(*s, button));
            QTRY_VERIFY2(shown(*s, page), qPrintable(button));
            QmlScene::wait(350); // the page's slide
            s->click(item(*s, "pageBackButton"));
            QTRY_COMPARE(s->root()->property("depth").toInt(), 0);
            QmlScene::wait(350);
        }
    }

    // With the clock running into 1 April: the month's figures, D and a
    // goal's status line follow the day-change notice, nothing else.
    void crossingMidnight()
    {
        Dashboard d;
        f_midnightRows(d);
        const QDateTime base(QDate(2025, 3, 31), QTime(23, 59, 59), Qt::LocalTime);
        // The clock stands still one second before midnight, so the page can be built and checked
        // on 31 March however long that takes.
        Clock::setNowForTesting([base] { return base; });
        // init() pinned the clock to 22 March. The day tracker is told of the jump before the
        // holders start, so they load with 31 March as today.
        DayChange::instance()->check();
        d.start();
        auto s = load(QSize(390, 2000));
        QCOMPARE(text(*s, "budgetDaysLeft"), QStringLiteral("Sisa 1 hari"));
        QCOMPARE(text(*s, "budgetTotalPercent"), QStringLiteral("40%"));
        QCOMPARE(texts(shownItems(*s, "goalRow"), "goalRowStatus").value(0),
                 QStringLiteral("Tenggat: 01 Apr 2025 (1 hari lagi)"));

        QElapsedTimer running;
        running.start();
        // From now on time really passes from 23:59:59, so midnight comes after one second. The
        // started timer is captured by value and keeps its starting point in the copy.
        Clock::setNowForTesting([base, running] { return base.addMSecs(running.elapsed()); });
        DayChange::instance()->check(); // the timer, set again for the moved clock
        QTRY_COMPARE_WITH_TIMEOUT(text(*s, "budgetDaysLeft"), QStringLiteral("Sisa 30 hari"), 5000);
        // The March expense no longer counts in April: 40 % falls to 0 % while the budget itself
        // stays.
        QTRY_COMPARE(text(*s, "budgetTotalPercent"), QStringLiteral("0%"));
        QCOMPARE(texts(shownItems(*s, "goalRow"), "goalRowStatus").value(0), QStringLiteral("Tenggat HARI INI!"));
        // The transaction is still stored; it has just left the list of the current month.
        QCOMPARE(d.sessions->transactions()->figures().monthly.size(), 0);
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("width");
        // "palette": the filled page in a palette other than the first one.
        for (const char *kind : {"empty", "surplus", "deficit", "palette"})
            for (const char *mode : {"light", "dark"})
                for (int width : {1280, 390})
                    QTest::addRow("%s %s %d", kind, mode, width) << kind << mode << width;
    }
    void screenshots()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(int, width);
        // An ordinary test run has no output directory set, so each row ends here as skipped and
        // no files are written.
        const QString outDir = qEnvironmentVariable("FENVARO_SHOTS_DIR");
        if (outDir.isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        Dashboard d;
        if (kind != QStringLiteral("empty"))
            d.fill();
        // The filled balance of 4761000 less 6000000 is -1239000, enough to turn the card to its
        // deficit look.
        if (kind == QStringLiteral("deficit"))
            d.f.insertTransaction(kUser, 6000000, true, QStringLiteral("Tagihan"),
                                  QStringLiteral("2025-03-01T09:00:00.000"));
        d.start();
        // The palette and the mode are shared by the whole process, so both are set before the
        // scene is built and put back at the end of the test.
        PaletteNotifier::instance()->setPaletteIndex(kind == QStringLiteral("palette") ? 2 : 0);
        ScreenFixture::showMode(mode);
        auto s = load(ScreenFixture::sizeFor(width));
        QmlScene::wait(300);
        QDir().mkpath(outDir);
        QVERIFY(s->window()->grabWindow().save(
            QStringLiteral("%1/dashboard-%2-%3-%4.png").arg(outDir, kind, mode, QString::number(width))));
        // The rest of the page, scrolled to its end.
        QQuickItem *scroll = item(*s, "dashboardScroll");
        // Content shorter than the view would give a negative offset; qMax keeps the page at its
        // top in that case.
        scroll->setProperty("contentY", qMax(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        QmlScene::wait(100);
        QVERIFY(s->window()->grabWindow().save(
            QStringLiteral("%1/dashboard-%2-%3-%4-end.png").arg(outDir, kind, mode, QString::number(width))));
        // The bell's page: empty, then with notices of each kind.
        if (kind == QStringLiteral("empty") || kind == QStringLiteral("surplus")) {
            // The "empty" kind goes straight to the bell and pictures the page without notices.
            if (kind == QStringLiteral("surplus")) {
                d.sessions->notifications()->add(QStringLiteral("Transaksi Tersimpan"),
                                                 QStringLiteral("Pengeluaran Rp 50.000 untuk Makanan dicatat."),
                                                 NotificationType::success);
                d.sessions->notifications()->add(QStringLiteral("Peringatan Anggaran"),
                                                 QStringLiteral("Anggaran Makanan sudah terpakai 70%."),
                                                 NotificationType::warning);
                d.sessions->notifications()->add(QStringLiteral("Ringkasan Baru"),
                                                 QStringLiteral("Ringkasan mingguan sudah siap."),
                                                 NotificationType::info);
            }
            s->click(qobject_cast<QQuickItem *>(s->find(QStringLiteral("dashboardBell"))));
            QmlScene::wait(400);
            QVERIFY(s->window()->grabWindow().save(
                QStringLiteral("%1/notifications-%2-%3-%4.png").arg(outDir, kind, mode, QString::number(width))));
        }
        PaletteNotifier::instance()->setPaletteIndex(0);
        ScreenFixture::showMode(QStringLiteral("light"));
    }

private:
    // One March expense under a budget (40 %) and a goal due on 1 April.
    static void f_midnightRows(Dashboard &d)
    {
        d.f.insertTransaction(kUser, 40000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-31T12:00:00.000"));
        d.f.insertBudget(kUser, QStringLiteral("Makanan"), 100000, 0.8);
        // Due nine hours after midnight, and still "1 hari lagi" on the evening before: the status
        // counts calendar days, not hours.
        d.insertGoal(QStringLiteral("Sepeda"), 1000000, 0, QStringLiteral("2025-04-01T09:00:00.000"));
    }
};

// Unlike the budget figures, these tests open real windows and need a GUI application, which this
// macro sets up.
QTEST_MAIN(TestDashboardPage)
#include "test_dashboard_page.moc"
