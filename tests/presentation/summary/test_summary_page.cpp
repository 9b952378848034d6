// The summary tab in the real QML, offscreen, over real transaction and
// category holders on a temporary database and a real insight holder with
// the model services as local fake servers; the clock is pinned in
// Asia/Jakarta. With FENVARO_SHOTS_DIR set it also saves pictures.
#include "ai_test_fixture.h"
#include "core/theme/app_theme.h"
#include "core/platform/preferences.h"
#include "data/services/ai/ai_keys.h"
#include "data/services/ai/gemini_service_provider.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/providers/ai_insight_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/holder_fixture.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/summary/summary_controller.h"
#include "presentation/summary/widgets/category_charts_controller.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/theme_attached.h"
#include "no_task_services.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QQuickItem>

using QmlTestSupport::findItem;
using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;

namespace {
// Drives the summary page with mouse and window changes and reads back what it shows. A test
// builds a World of database, session and app, writes its rows, starts the session, installs the
// insight holder and then loads the scene. Items are found by objectName, and their text, colour
// and position are compared with values worked out from the rows. The test object holds what
// outlives a World: init() and cleanup() renew the servers and the model service around a test,
// while the theme is set once, so a test that changes it puts it back to light.
const QString kUser = QStringLiteral("u1");
// init() pins the clock to this same moment. The dates written into the rows and the expected
// texts are laid out around it, so moving it means moving them too.
const QDateTime kNow(QDate(2025, 3, 22), QTime(10, 0), Qt::LocalTime);

const QByteArray kScene = R"(
import QtQuick
import Fenvaro
AppNavigator {
    SummaryPage { objectName: "summary"; anchors.fill: parent }
}
)";

// Walks the item tree depth first, so matches come out in the order of the children; tests pair
// them with data by index and rely on that. isVisible() is false below a hidden parent but stays
// true for an item that merely lies outside the view.
void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
{
    if (!from)
        return;
    if (from->objectName() == name && from->isVisible())
        out.append(from);
    for (QQuickItem *child : from->childItems())
        collect(child, name, out);
}

// Jumps the theme animations to their end. Without it a colour read soon after setThemeMode could
// be a mix of the old and the new theme, so it has to follow a change of mode.
void settleTheme()
{
    for (ThemeSource *src : {ThemeRuntime::instance()->main(), ThemeRuntime::instance()->light()})
        src->animation()->setCurrentTime(src->animation()->duration());
}
} // namespace

// QObject has to be the first base, as moc demands. AiTestFixture adds the fake model servers that
// the insight tests fill with answers.
class TestSummaryPage : public QObject, public AiTestFixture
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Members are destroyed in reverse order: the sessions first, then the app, then the fixture
    // whose database, sync and realtime objects the sessions point to. A test declares its World
    // before its scene, so the page is gone before the data it shows.
    struct World
    {
        HolderFixture f;
        App app{nullptr};
        std::unique_ptr<UserSessionManager> sessions;
        // Runs before the members are destroyed, so the app lets go of the session manager while
        // it still exists.
        ~World() { app.setUserSessions(nullptr); }
        void insertCategory(const QString &name, bool expense, const QString &icon, qint64 color)
        {
            f.insertCategory(kUser, name, expense, icon, color);
        }
        // March gets 5,000,000 of income and 500,000 + 300,000 + 200,000 of expenses; the February
        // row lies outside both the month and the week. By local date 22 March holds 800,000 and
        // 18 March 200,000. Makanan and Gaji have a stored category, Transportasi and the nameless
        // row do not.
        void fill()
        {
            f.insertTransaction(kUser, 5000000, false, QStringLiteral("Gaji"),
                                QStringLiteral("2025-03-01T09:00:00.000"));
            f.insertTransaction(kUser, 500000, true, QStringLiteral("Makanan"),
                                QStringLiteral("2025-03-22T08:00:00.000"));
            // 21 Mar 20:00 UTC is 22 Mar 03:00 in Jakarta.
            f.insertTransaction(kUser, 300000, true, QStringLiteral("Transportasi"),
                                QStringLiteral("2025-03-21T20:00:00.000Z"));
            f.insertTransaction(kUser, 200000, true, QString(), QStringLiteral("2025-03-18T12:00:00.000"));
            f.insertTransaction(kUser, 90000, true, QStringLiteral("Makanan"),
                                QStringLiteral("2025-02-10T12:00:00.000"));
            insertCategory(QStringLiteral("Makanan"), true, QStringLiteral("utensils"), 0xFFEF4444);
            insertCategory(QStringLiteral("Gaji"), false, QStringLiteral("wallet"), 0xFF10B981);
        }
        // Rows meant for the first load must be in the database before this call. It waits up to
        // five seconds for both holders to finish loading, then lets the event loop run for
        // another 20 ms.
        void start()
        {
            sessions = std::make_unique<UserSessionManager>(
                UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()}, std::make_unique<NoTaskServices>());
            sessions->setUser(kUser);
            app.setUserSessions(sessions.get());
            QVERIFY(QTest::qWaitFor(
                [&] { return !sessions->transactions()->isLoading() && !sessions->categories()->isLoading(); }, 5000));
            QmlScene::wait(20);
        }
    };

    std::unique_ptr<AiKeys> m_keys;
    std::unique_ptr<GeminiServiceProvider> m_ai;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<AiInsightNotifier> m_insight;

    // The preferences file is named after the test function, so one test does not read what
    // another stored; the data rows of one function share a file. The app gets a plain pointer:
    // the holder belongs to the test object and lives until cleanup(), when the World is already
    // gone.
    void installInsight(World &w, const QString &prefsFile = QString())
    {
        m_prefs = std::make_unique<Preferences>(
            prefsFile.isEmpty() ? m_dir.filePath(QStringLiteral("p-%1.ini").arg(QTest::currentTestFunction()))
                                : prefsFile);
        m_insight = std::make_unique<AiInsightNotifier>(kUser, m_prefs.get(), m_ai.get());
        w.app.setAiInsightProvider(m_insight.get());
    }

    static QQuickItem *item(QmlScene &s, const QString &name) { return findItem(s.window()->contentItem(), name); }
    static QList<QQuickItem *> shownItems(QmlScene &s, const QString &name)
    {
        QList<QQuickItem *> out;
        collect(s.window()->contentItem(), name, out);
        return out;
    }
    // A missing item gives a text with its name, so the comparison fails with a readable message
    // instead of a null access.
    static QString text(QmlScene &s, const QString &name)
    {
        QQuickItem *i = item(s, name);
        return i ? i->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    static QStringList texts(QmlScene &s, const QString &name)
    {
        QStringList out;
        for (QQuickItem *i : shownItems(s, name))
            out.append(i->property("text").toString());
        return out;
    }
    // An invalid scene is reported but still returned, so a test can check isValid() itself. A
    // height of 3000, which many tests pass, puts the whole page into the window, so its items can
    // be reached with the mouse without scrolling.
    static std::unique_ptr<QmlScene> load(QSize size = QSize(390, 844))
    {
        auto s = std::make_unique<QmlScene>(kScene, size);
        if (!s->isValid())
            qWarning().noquote() << s->errorString();
        QmlScene::wait(700); // the staggered entrance
        return s;
    }
    static QPointF centreOf(QQuickItem *i) { return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)); }
    static CategoryChartsController *charts(QmlScene &s)
    {
        QQuickItem *card = item(s, QStringLiteral("categoryChartsCard"));
        return card ? card->findChild<CategoryChartsController *>() : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QmlTestSupport::registerFonts();
        // The preferences and both notifiers have the test object as their parent and live as long
        // as it does, because setInstance makes them the shared instances for the scenes of later
        // tests too.
        auto *prefs = new Preferences(m_dir.filePath(QStringLiteral("theme.ini")), this);
        ThemeNotifier::setInstance(new ThemeNotifier(prefs, this));
        PaletteNotifier::setInstance(new PaletteNotifier(prefs, this));
        ThemeNotifier::instance()->setThemeMode(QStringLiteral("light"));
        settleTheme();
    }
    // The clock is pinned before a holder exists, so none is built with the real date. Fresh keys
    // and a fresh service for each test, set up after the servers have started, keep one test's
    // requests apart from the next one's.
    void init()
    {
        ScreenFixture::pinClock(kNow);
        startServers();
        m_keys = std::make_unique<AiKeys>();
        m_keys->setKeys(kGeminiKey, kMimoKey, QString());
        m_ai = std::make_unique<GeminiServiceProvider>(m_keys.get(), &m_nam, serverOptions(QStringLiteral("/v1")));
    }
    // Goes from user to used: the insight holder first, as it points to the service and the
    // preferences, then the service before its keys, and the servers last.
    void cleanup()
    {
        m_insight.reset();
        m_ai.reset();
        m_keys.reset();
        m_prefs.reset();
        stopServers();
    }
    void cleanupTestCase() { ScreenFixture::pinClock({}); }

    // The month's figures on the four cards, as the phone shows them.
    void filledPage()
    {
        World w;
        w.fill();
        w.start();
        installInsight(w);
        // Set up before the scene, so that warnings raised while the page is being built count
        // too; the check at the end accepts none.
        WarningRecorder warnings;
        auto s = load(QSize(390, 3000));
        QVERIFY(s->isValid());
        QCOMPARE(text(*s, "screenTitle"), QStringLiteral("Ringkasan & Wawasan"));
        QCOMPARE(text(*s, "cashflowIncome"), QStringLiteral("Rp 5.000.000"));
        QCOMPARE(text(*s, "cashflowExpense"), QStringLiteral("Rp 1.000.000"));
        QCOMPARE(text(*s, "cashflowNet"), QStringLiteral("+Rp 4.000.000"));
        QCOMPARE(item(*s, "cashflowNet")->property("color").value<QColor>(),
                 ThemeRuntime::instance()->main()->colors().income);
        QCOMPARE(text(*s, "trendTotal"), QStringLiteral("Rp 1.000.000"));
        QCOMPARE(text(*s, "trendAverage"), QStringLiteral("Rp 142.857"));
        QCOMPARE(texts(*s, "trendWeekday"), (QStringList{"Min", "Sen", "Sel", "Rab", "Kam", "Jum", "Sab"}));
        // The largest day is 22 March with 500,000 + 300,000 = 800,000. Its thirds are 266,667 and
        // 533,333, and the top of the axis is 1.25 times 800,000, written as 1jt.
        QCOMPARE(texts(*s, "trendAxisLabel"), (QStringList{"", "267rb", "533rb", "800rb", "1jt"}));
        // Three expense categories: "" is "Lainnya"; the largest in the centre.
        QCOMPARE(texts(*s, "categoryRowName"), (QStringList{"Makanan", "Transportasi", "Lainnya"}));
        QCOMPARE(texts(*s, "categoryRowShare"), (QStringList{"50%", "30%", "20%"}));
        QCOMPARE(texts(*s, "categoryChipName"), (QStringList{"Makanan", "Transportasi", "Lainnya"}));
        QCOMPARE(text(*s, "pieCentreName"), QStringLiteral("Makanan"));
        QCOMPARE(text(*s, "pieCentreShare"), QStringLiteral("50.0%"));
        QCOMPARE(texts(*s, "categoryBarLabel"), (QStringList{"Rp 500rb", "Rp 300rb", "Rp 200rb"}));
        QCOMPARE(text(*s, "categoryPageBadge"), QStringLiteral("1/2"));
        QCOMPARE(text(*s, "categoryPageTitle"), QStringLiteral("Proporsi Persentase"));
        // The placeholder in italics, the control enabled.
        QCOMPARE(text(*s, "aiInsightText"), AiInsightNotifier::placeholderText);
        QVERIFY(item(*s, "aiInsightText")->property("font").value<QFont>().italic());
        QVERIFY(item(*s, "aiInsightRefresh")->property("enabledControl").toBool());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void emptyPage()
    {
        World w;
        w.start();
        installInsight(w);
        auto s = load(QSize(390, 3000));
        QCOMPARE(text(*s, "cashflowIncome"), QStringLiteral("Rp 0"));
        QCOMPARE(text(*s, "cashflowNet"), QStringLiteral("+Rp 0"));
        QCOMPARE(text(*s, "trendTotal"), QStringLiteral("Rp 0"));
        QCOMPARE(texts(*s, "trendAxisLabel"), (QStringList{"", "33rb", "67rb", "100rb", "125rb"}));
        // The empty state twice: the page area and under the type switch; no title, badge or dots.
        // (The bar page's own empty state waits off the view, beside the pie page.)
        QStringList inView;
        for (QQuickItem *i : shownItems(*s, "categoryEmptyText")) {
            // The pages lie side by side, so the left edge tells whether an item is in the view:
            // from 0 up to, but not including, the window's width.
            const double x = i->mapToScene(QPointF(0, 0)).x();
            if (x >= 0 && x < s->window()->width())
                inView.append(i->property("text").toString());
        }
        QCOMPARE(inView, (QStringList{"Belum ada pengeluaran bulan ini", "Belum ada pengeluaran bulan ini"}));
        QVERIFY(shownItems(*s, "categoryPageBadge").isEmpty());
        QVERIFY(shownItems(*s, "categoryPageDot").isEmpty());
    }

    // Through the holder: the week starts at local midnight six days ago,
    // that instant included (also held in UTC), and the total is the seven
    // days' sum, so a row dated after today counts in neither figure.
    void weekEdges()
    {
        World w;
        w.f.insertTransaction(kUser, 70000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-16T00:00:00.000"));
        // 15 Mar 17:00 UTC is 16 Mar 00:00 in Jakarta.
        w.f.insertTransaction(kUser, 5000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-15T17:00:00.000Z"));
        // One millisecond before the week begins, so this row is left out: 70,000 + 5,000 =
        // 75,000, and a seventh of that is 10,714.
        w.f.insertTransaction(kUser, 10000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-15T23:59:59.999"));
        w.f.insertTransaction(kUser, 900000, true, QStringLiteral("Makanan"),
                              QStringLiteral("2025-03-23T08:00:00.000"));
        w.start();
        installInsight(w);
        auto s = load();
        QCOMPARE(text(*s, "trendTotal"), QStringLiteral("Rp 75.000"));
        QCOMPARE(text(*s, "trendAverage"), QStringLiteral("Rp 10.714"));
        // The texts of the single days show that both early rows fell on the first day and were
        // not merely added to the total.
        auto *summary = item(*s, "summary")->findChild<SummaryController *>();
        QVERIFY(summary);
        QCOMPARE(summary->trendPointTexts(),
                 (QStringList{"Rp 75.000", "Rp 0", "Rp 0", "Rp 0", "Rp 0", "Rp 0", "Rp 0"}));
    }

    // The data or the size changes under the open tab: every left label
    // stands at its value's height, on its grid line, and every weekday
    // under its day's point.
    void trendLabelsFollowAChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("before"); // today's expenses when the tab opens
        QTest::addColumn<QStringList>("labels");
        // Today ends at 25,000 in the first three rows: thirds of 8,333 and 16,667 and a top of
        // 31,250. The wider case adds 25,000 to the 1,000 already there, so its labels come from
        // 26,000.
        const QStringList after{"", "8rb", "17rb", "25rb", "31rb"};
        QTest::addRow("first expense of a new user") << "add" << qint64(0) << after;
        QTest::addRow("an add with the tab open") << "add" << qint64(1000) << after;
        QTest::addRow("a change from another device") << "reload" << qint64(1000) << after;
        QTest::addRow("a wider window, then an add")
            << "wider" << qint64(1000) << QStringList{"", "9rb", "17rb", "26rb", "33rb"};
    }
    void trendLabelsFollowAChange()
    {
        QFETCH(QString, change);
        QFETCH(qint64, before);
        QFETCH(QStringList, labels);
        World w;
        if (before > 0)
            w.f.insertTransaction(kUser, before, true, QStringLiteral("Makanan"),
                                  QStringLiteral("2025-03-22T08:00:00.000"));
        w.start();
        installInsight(w);
        auto s = load(QSize(390, 3000));
        // Adds through the holder and waits for it to finish. The reload case goes the other way
        // round: it writes to the database behind the holder's back and then has it load again,
        // like a change that arrives from elsewhere.
        auto add = [&](qint64 amount) {
            Transaction t{.amount = amount, .isExpense = true, .category = QStringLiteral("Makanan"), .date = kNow};
            TestSupport::wait(w.sessions->transactions()->addTransaction(t));
        };
        // The resize comes first and gets time to take effect, so the add meets a plot that
        // already has its new size.
        if (change == QStringLiteral("wider")) {
            s->window()->resize(700, 3000);
            QmlScene::wait(50);
            add(25000);
        } else if (change == QStringLiteral("add")) {
            add(25000 - before);
        } else {
            w.f.insertTransaction(kUser, 24000, true, QStringLiteral("Makanan"),
                                  QStringLiteral("2025-03-22T09:00:00.000"));
            TestSupport::wait(w.sessions->transactions()->loadTransactions());
        }
        QmlScene::wait(300); // past the chart's move to its new shape
        QCOMPARE(texts(*s, "trendAxisLabel"), labels);
        QQuickItem *plot = item(*s, "trendPlot");
        auto *summary = item(*s, "summary")->findChild<SummaryController *>();
        const QVariantList values = summary->trendAxisLabels();
        const QList<QQuickItem *> left = shownItems(*s, "trendAxisLabel");
        QCOMPARE(left.size(), values.size());
        for (int i = 0; i < left.size(); ++i) {
            // yFor and xFor answer in the plot's own coordinates, hence the mapping to the scene
            // before comparing. Both sides are rounded to whole pixels, since a centred label may
            // sit a fraction off.
            double y = 0;
            QMetaObject::invokeMethod(plot, "yFor", Q_RETURN_ARG(double, y),
                                      Q_ARG(double, values.at(i).toMap().value(QStringLiteral("value")).toDouble()));
            QCOMPARE(qRound(centreOf(left.at(i)).y()), qRound(plot->mapToScene(QPointF(0, y)).y()));
        }
        const QList<QQuickItem *> days = shownItems(*s, "trendWeekday");
        QCOMPARE(days.size(), 7);
        for (int i = 0; i < days.size(); ++i) {
            double x = 0;
            QMetaObject::invokeMethod(plot, "xFor", Q_RETURN_ARG(double, x), Q_ARG(int, i));
            QCOMPARE(qRound(centreOf(days.at(i)).x()), qRound(plot->mapToScene(QPointF(x, 0)).x()));
        }
    }

    // Sections without a category take the palette of the shown type by
    // their place; a compact centre amount shows its full text on hover.
    void pieColoursAndCentre()
    {
        World w;
        const QStringList expenses{"Makanan", "Transportasi", "Belanja", "Hiburan", "Sewa"};
        // Amounts fall from 500,000 to 100,000, so the order of the names is the order of the
        // sections. 10 March lies in the month but before the last seven days; the pie covers the
        // month and takes it.
        for (int i = 0; i < expenses.size(); ++i)
            w.f.insertTransaction(kUser, 500000 - 100000 * i, true, expenses.at(i),
                                  QStringLiteral("2025-03-10T09:00:00.000"));
        w.f.insertTransaction(kUser, 2500000000, false, QStringLiteral("Gaji"),
                              QStringLiteral("2025-03-01T09:00:00.000"));
        w.f.insertTransaction(kUser, 1000, false, QStringLiteral("Bonus"), QStringLiteral("2025-03-02T09:00:00.000"));
        w.insertCategory(QStringLiteral("Makanan"), true, QStringLiteral("utensils"), 0xFFEF4444);
        // Same name, other type: no match for the income entry.
        w.insertCategory(QStringLiteral("Gaji"), true, QStringLiteral("wallet"), 0xFF123456);
        w.start();
        installInsight(w);
        auto s = load(QSize(390, 3000));
        const AppColorsExtension c = ThemeRuntime::instance()->main()->colors();
        auto faded = [](QColor x) {
            x.setAlphaF(0.7f);
            return x;
        };
        // Colours are compared as 8-bit QRgb values. A QColor keeps 16 bits per channel, where an
        // alpha set as a fraction could differ from the same alpha that came another way.
        auto pieColours = [&] {
            QList<QRgb> out;
            for (const QVariant &v : item(*s, "categoryPie")->property("colors").toList())
                out.append(v.value<QColor>().rgba());
            return out;
        };
        // Makanan has its category's colour. The other four have no category and take slots 1 to 4
        // by place; slot 3 is the expense colour at 70% opacity and slot 4 the same colour in
        // full.
        QCOMPARE(pieColours(), (QList<QRgb>{0xFFEF4444, c.warning.rgba(), c.primary.rgba(), faded(c.expense).rgba(),
                                            c.expense.rgba()}));
        QObject *tip = item(*s, "categoryChartsCard")->findChild<QObject *>(QStringLiteral("pieCentreTooltip"));
        QVERIFY(tip);
        QQuickItem *amount = item(*s, "pieCentreAmount");
        // 500,000 is written in full already, so hovering must not open the tooltip.
        QTest::mouseMove(s->window(), centreOf(amount).toPoint());
        QmlScene::wait(50);
        QCOMPARE(amount->property("text").toString(), QStringLiteral("Rp 500.000"));
        QVERIFY(!tip->property("visible").toBool());

        // The pointer leaves the amount before the type changes. Later it comes back by way of a
        // point 30 pixels below, so that the hover starts anew on the compact text.
        QTest::mouseMove(s->window(), QPoint(1, 1));
        s->click(item(*s, "categoryTypeIncome"));
        // The stored Gaji category is of the expense type, so the income entry takes slot 0 of the
        // income palette and Bonus slot 1.
        QCOMPARE(pieColours(), (QList<QRgb>{c.income.rgba(), c.primary.rgba()}));
        QCOMPARE(amount->property("text").toString(), QStringLiteral("Rp 2,5 Miliar"));
        QmlScene::wait(50);
        QTest::mouseMove(s->window(), centreOf(amount).toPoint() + QPoint(0, 30));
        QmlScene::wait(50);
        QTest::mouseMove(s->window(), centreOf(amount).toPoint());
        QmlScene::wait(50);
        QVERIFY(tip->property("visible").toBool());
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Rp 2.500.000.000"));
    }

    // Deficit: no "+", the expense colour and the alert glyph.
    void deficitNet()
    {
        World w;
        w.f.insertTransaction(kUser, 1000000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000"));
        w.f.insertTransaction(kUser, 1250000, true, QStringLiteral("Sewa"), QStringLiteral("2025-03-02T09:00:00.000"));
        w.start();
        installInsight(w);
        auto s = load();
        QCOMPARE(text(*s, "cashflowNet"), QStringLiteral("-Rp 250.000"));
        QCOMPARE(item(*s, "cashflowNet")->property("color").value<QColor>(),
                 ThemeRuntime::instance()->main()->colors().expense);
        QCOMPARE(text(*s, "cashflowNetIcon"), Icons::glyph(int(Glyph::alertCircle)));
    }

    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        QTest::addColumn<int>("bottomRoom");
        // The layout changes between 720 and 721, so both sides of the edge are tested. The room
        // below the cards has a limit of its own: it is 96 at both of these widths and 16 at 1280.
        QTest::addRow("720 one column") << 720 << false << 96;
        QTest::addRow("721 two columns") << 721 << true << 96;
        QTest::addRow("desktop") << 1280 << true << 16;
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(bool, two);
        QFETCH(int, bottomRoom);
        World w;
        w.start();
        installInsight(w);
        auto s = load(QSize(width, 800));
        QCOMPARE(item(*s, "summaryTwoColumns") != nullptr, two);
        QCOMPARE(item(*s, "summaryOneColumn") != nullptr, !two);
        QQuickItem *scroll = item(*s, "summaryScroll");
        QQuickItem *body = item(*s, "summaryBody");
        QCOMPARE(scroll->property("contentHeight").toDouble(), body->y() + body->height() + bottomRoom);
        QVERIFY(body->width() <= 1200);
        // Crossing the breakpoint lays the cards out anew and runs their entrance again.
        s->window()->resize(two ? 700 : 900, 800);
        // Time enough for the new layout but well inside the entrance, so the opacity is still
        // below 1; the 700 ms further down let it finish.
        QmlScene::wait(50);
        QCOMPARE(item(*s, "summaryTwoColumns") != nullptr, !two);
        // Looked up after the resize, because the layout from before it no longer exists. The
        // entrance fades a wrapper two levels above the card, not the card itself.
        QQuickItem *card = item(*s, "aiInsightsCard");
        QVERIFY(card->parentItem()->parentItem()->opacity() < 1);
        QmlScene::wait(700);
        QCOMPARE(card->parentItem()->parentItem()->opacity(), 1.0);
    }

    // A chip selects; a touch outside the sections keeps the choice; the type switch clears it.
    void selection()
    {
        World w;
        w.fill();
        w.start();
        installInsight(w);
        auto s = load(QSize(390, 3000));
        const QList<QQuickItem *> chips = shownItems(*s, "categoryChip");
        QCOMPARE(chips.size(), 3);
        s->click(chips.at(1));
        QCOMPARE(charts(*s)->selectedKey(), QStringLiteral("Transportasi"));
        QCOMPARE(text(*s, "pieCentreName"), QStringLiteral("Transportasi"));
        // The pie's hole: outside every section.
        QQuickItem *pie = item(*s, "categoryPie");
        QTest::mouseClick(s->window(), Qt::LeftButton, {}, centreOf(pie).toPoint());
        QmlScene::wait(50);
        QCOMPARE(charts(*s)->selectedKey(), QStringLiteral("Transportasi"));
        // A section: the top of the ring belongs to the first entry.
        const QPointF top = pie->mapToScene(QPointF(pie->width() / 2 + 3, pie->height() / 2 - 72));
        // The point lies 72 pixels above the centre, within the ring, and 3 pixels to the right,
        // off the exact vertical.
        QTest::mouseClick(s->window(), Qt::LeftButton, {}, top.toPoint());
        QmlScene::wait(50);
        QCOMPARE(charts(*s)->selectedKey(), QStringLiteral("Makanan"));
        s->click(item(*s, "categoryTypeIncome"));
        QCOMPARE(charts(*s)->selectedKey(), QString());
        QVERIFY(!charts(*s)->showExpense());
        QCOMPARE(text(*s, "pieCentreName"), QStringLiteral("Gaji"));
        QCOMPARE(charts(*s)->currentPage(), 0);
    }

    // Hovering near a point shows its day's sum; the bar tooltip its total.
    void hoverTooltips()
    {
        World w;
        w.fill();
        w.start();
        installInsight(w);
        auto s = load(QSize(390, 3000));
        QQuickItem *plot = item(*s, "trendPlot");
        QVERIFY(!item(*s, "trendTooltip")->isVisible());
        double x = 0, y = 0;
        // Index 6 is today, whose expenses add up to 800,000, so x and y give the last drawn
        // point.
        QMetaObject::invokeMethod(plot, "xFor", Q_RETURN_ARG(double, x), Q_ARG(int, 6));
        QMetaObject::invokeMethod(plot, "yFor", Q_RETURN_ARG(double, y), Q_ARG(double, 800000.0));
        // 4 pixels off on both axes is about 5.7 away, inside the reach of 10; the later move, 30
        // off on both, is about 42 away.
        QTest::mouseMove(s->window(), plot->mapToScene(QPointF(x - 4, y + 4)).toPoint());
        QmlScene::wait(50);
        QVERIFY(item(*s, "trendTooltip")->isVisible());
        QCOMPARE(text(*s, "trendTooltipText"), QStringLiteral("Rp 800.000"));
        // Farther than 10 pixels: gone.
        QTest::mouseMove(s->window(), plot->mapToScene(QPointF(x - 30, y + 30)).toPoint());
        QmlScene::wait(50);
        QVERIFY(!item(*s, "trendTooltip")->isVisible());
    }

    // A dot moves to its page; a swipe settles on the other one.
    void pagesAndDots()
    {
        World w;
        w.fill();
        w.start();
        installInsight(w);
        auto s = load(QSize(390, 3000));
        QList<QQuickItem *> dots = shownItems(*s, "categoryPageDot");
        QCOMPARE(dots.size(), 2);
        // 16 is the width of the current page's dot. After the click the other dot has to grow to
        // it, which takes time, hence the QTRY_COMPARE further down.
        QCOMPARE(dots.at(0)->width(), 16.0);
        QQuickItem *card = item(*s, "categoryChartsCard");
        const double cardTop = card->mapToScene(QPointF(0, 0)).y();
        const double cardHeight = card->height();
        s->click(dots.at(1));
        QmlScene::wait(450);
        // The bar page has no chips, so the card is shorter; it stays where it is.
        QVERIFY(card->height() < cardHeight);
        QCOMPARE(card->mapToScene(QPointF(0, 0)).y(), cardTop);
        QCOMPARE(charts(*s)->currentPage(), 1);
        QCOMPARE(text(*s, "categoryPageBadge"), QStringLiteral("2/2"));
        QCOMPARE(text(*s, "categoryPageTitle"), QStringLiteral("Perbandingan Nominal"));
        QVERIFY(shownItems(*s, "categoryChip").isEmpty());
        QTRY_COMPARE(dots.at(1)->width(), 16.0);
        // The dot of the other page stands out from the card in both themes.
        for (const char *mode : {"dark", "light"}) {
            // The bar page is open, so the dot at index 0 is now the inactive one. Light comes
            // last in the list, which leaves the usual theme for the tests that follow.
            ThemeNotifier::instance()->setThemeMode(QString::fromLatin1(mode));
            settleTheme();
            QmlScene::wait(400); // the dot's own colour change
            const QColor surface = ThemeRuntime::instance()->main()->colors().surface;
            QVERIFY2(AppTheme::contrastRatio(dots.at(0)->property("color").value<QColor>(), surface) >=
                         AppTheme::minMarkContrast,
                     mode);
        }
        // Hover over a bar: its total.
        QList<QQuickItem *> bars = shownItems(*s, "categoryBarFill");
        QCOMPARE(bars.size(), 3);
        QTest::mouseMove(s->window(), centreOf(bars.at(0)).toPoint());
        QmlScene::wait(50);
        QCOMPARE(text(*s, "categoryBarTooltipText"), QStringLiteral("Rp 500.000"));
        // Swipe right, back to the pie.
        QQuickItem *pages = item(*s, "categoryPages");
        const QPointF from = centreOf(pages);
        QTest::mousePress(s->window(), Qt::LeftButton, {}, from.toPoint());
        // Ten moves of 25 pixels, 16 ms apart, make a drag that the view can follow, not one jump;
        // the button is let go at the last position.
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(s->window(), (from + QPointF(25 * i, 0)).toPoint(), 16);
        }
        QTest::mouseRelease(s->window(), Qt::LeftButton, {}, (from + QPointF(250, 0)).toPoint(), 16);
        QVERIFY(QTest::qWaitFor([&] { return charts(*s)->currentPage() == 0; }, 3000));
        QVERIFY(!shownItems(*s, "categoryChip").isEmpty());
    }

    // The insight card's states: loading disables the control; an answer shows upright.
    void insightCard()
    {
        World w;
        w.fill();
        w.start();
        installInsight(w);
        // The 400 ms delay keeps the request open while the busy state is checked. With an instant
        // answer the card could be back to normal before the 30 ms wait is over.
        FakeHttpResponse slow = FakeHttpResponse::json(mimoAnswer(QStringLiteral("Ketuk ikon refresh di kanan atas.")));
        slow.delayMs = 400;
        m_mimo->enqueue(slow);
        auto s = load(QSize(390, 3000));
        // Hovering the control shows its tooltip.
        QQuickItem *refresh = item(*s, "aiInsightRefresh");
        QObject *tip = ScreenFixture::toolTipOf(refresh);
        QVERIFY(tip);
        QVERIFY(!tip->property("visible").toBool());
        QTest::mouseMove(s->window(), centreOf(refresh).toPoint());
        QmlScene::wait(50);
        QVERIFY(tip->property("visible").toBool());
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Buat wawasan baru"));
        s->click(refresh);
        QmlScene::wait(30);
        QVERIFY(item(*s, "aiInsightBusy")->isVisible());
        QVERIFY(!item(*s, "aiInsightRefresh")->property("enabledControl").toBool());
        s->click(item(*s, "aiInsightRefresh")); // disabled: nothing
        QVERIFY(QTest::qWaitFor([&] { return !m_insight->isGenerating(); }, 5000));
        QmlScene::wait(30);
        // One request in total shows that the click made while the control was disabled sent
        // nothing.
        QCOMPARE(m_mimo->requests().size(), 1);
        QCOMPARE(text(*s, "aiInsightText"), QStringLiteral("Ketuk ikon refresh di kanan atas."));
        QVERIFY(!item(*s, "aiInsightText")->property("font").value<QFont>().italic());
        QVERIFY(!item(*s, "aiInsightBusy")->isVisible());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("width");
        for (const char *kind : {"data", "empty", "bars", "loading", "error"})
            for (const char *mode : {"light", "dark"})
                for (int width : {390, 1280})
                    QTest::addRow("%s %s %d", kind, mode, width)
                        << QString::fromLatin1(kind) << QString::fromLatin1(mode) << width;
    }
    void screenshots()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        World w;
        if (kind != QStringLiteral("empty"))
            w.fill();
        w.start();
        if (kind == QStringLiteral("error")) {
            // A path that leads through a plain file cannot be created, so these preferences have
            // nowhere to be written. With both servers answering 500 as well, the refresh gets no
            // answer from a model.
            const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
            QFile f(blocker);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            installInsight(w, blocker + QStringLiteral("/p.ini"));
            m_mimo->setHandler([](const FakeHttpRequest &) { return FakeHttpResponse{500, "x", "text/plain"}; });
            m_gemini->setHandler([](const FakeHttpRequest &) { return FakeHttpResponse{500, "{}"}; });
            TestSupport::wait(m_insight->refreshFromUser());
        } else {
            installInsight(w);
        }
        if (kind == QStringLiteral("loading")) {
            // The handler copies the response, since it outlives this block. refresh() is not
            // waited for, because with no answer coming the wait would not end while the picture
            // is due.
            FakeHttpResponse never;
            never.neverAnswer = true;
            m_mimo->setHandler([never](const FakeHttpRequest &) { return never; });
            m_insight->refresh();
        }
        ThemeNotifier::instance()->setThemeMode(mode);
        settleTheme();
        auto s = load(QSize(width, width > 800 ? 800 : 844));
        QQuickItem *scroll = item(*s, "summaryScroll");
        if (kind == QStringLiteral("bars")) {
            // The dots lie low on the page, so it scrolls to the end for the click and back to the
            // top for the first picture.
            scroll->setProperty("contentY", scroll->property("contentHeight").toDouble() - scroll->height());
            QmlScene::wait(50);
            s->click(shownItems(*s, "categoryPageDot").at(1));
            QmlScene::wait(400);
            scroll->setProperty("contentY", 0.0);
            QmlScene::wait(50);
        }
        const QString name = QStringLiteral("summary-%1-%2-%3").arg(kind, mode, QString::number(width));
        QVERIFY(Screenshots::save(s->window()->grabWindow(), name));
        // The second picture shows the end of the page; qMax keeps the offset at 0 when the
        // content is shorter than the view.
        scroll->setProperty("contentY", qMax(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        QmlScene::wait(100);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), name + QStringLiteral("-end")));
        // The loading case still has a request open; it is ended here, before the World is
        // destroyed.
        m_insight->disposeGeneration();
        ThemeNotifier::instance()->setThemeMode(QStringLiteral("light"));
        settleTheme();
    }

    // The trend chart after its data changed under the open tab: a new
    // user's first expense, an add, a change from another device.
    void screenshotsAfterLiveChanges_data() { Screenshots::addModeAndWidthRows(); }
    void screenshotsAfterLiveChanges()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ThemeNotifier::instance()->setThemeMode(mode);
        settleTheme();
        World w;
        w.start();
        installInsight(w);
        auto s = load(QSize(width, width > 800 ? 800 : 844));
        // The chart in view.
        QQuickItem *scroll = item(*s, "summaryScroll");
        // Measured before the page has been scrolled, so the distance can serve as the scroll
        // offset. Subtracting 16 leaves a little space above the chart, and qBound keeps the
        // offset within the scroll range.
        const double chartTop = item(*s, "expenseTrendChart")->mapToItem(scroll, QPointF(0, 0)).y();
        scroll->setProperty(
            "contentY", qBound(0.0, chartTop - 16, scroll->property("contentHeight").toDouble() - scroll->height()));
        auto shot = [&](const QString &change) {
            QmlScene::wait(300);
            QVERIFY(Screenshots::save(s->window()->grabWindow(),
                                      QStringLiteral("summary-live-%1-%2-%3").arg(change, mode).arg(width)));
        };
        auto add = [&](qint64 amount, const QString &category) {
            Transaction t{.amount = amount, .isExpense = true, .category = category, .date = kNow};
            TestSupport::wait(w.sessions->transactions()->addTransaction(t));
        };
        // Today goes from 0 to 25,000 and then to 149,000, and the last row puts 1,350,000 on 19
        // March, so the axis has a new range in each of the three pictures.
        add(25000, QStringLiteral("Makanan"));
        shot(QStringLiteral("first-expense"));
        add(124000, QStringLiteral("Transportasi"));
        shot(QStringLiteral("add-open"));
        w.f.insertTransaction(kUser, 1350000, true, QStringLiteral("Belanja"),
                              QStringLiteral("2025-03-19T09:00:00.000"));
        TestSupport::wait(w.sessions->transactions()->loadTransactions());
        shot(QStringLiteral("realtime"));
        ThemeNotifier::instance()->setThemeMode(QStringLiteral("light"));
        settleTheme();
    }
};

// The scenes open windows, so a GUI application is needed here, not a core one.
QTEST_MAIN(TestSummaryPage)
#include "test_summary_page.moc"
