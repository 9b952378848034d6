// The cards with the largest money figures, in the real QML offscreen over
// real holders on a temporary database, filled with amounts at the bound
// every amount field takes (99.999.999.999.999) and sums just above it: at
// phone and desktop widths every text of a card shows whole inside the card
// (or inside its page, on the two-page view, which clips each page) and
// every item of a layout inside it, also when the figures grow under the
// open page. With FENVARO_SHOTS_DIR set it
// also saves a picture of each card.
#include "core/utils/amount_limit.h"
#include "core/utils/currency_formatter.h"
#include "presentation/input/widgets/budget_warning_toast.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/summary/widgets/category_charts_controller.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_parts.h"

#include <QQuickItem>

#include <functional>

using QmlTestSupport::QmlScene;
using namespace ScreenFixture;

namespace {
constexpr qint64 kBound = AmountLimit::max;
const QString kUser = QStringLiteral("u1");
// Saturday 22 March 2025, 10:00 in Jakarta.
const QDateTime kNow(QDate(2025, 3, 22), QTime(10, 0), Qt::LocalTime);

const QByteArray kScene = R"(
import QtQuick
import Fenvaro
AppNavigator {
    Component { id: summary; SummaryPage {} }
    Component { id: dashboard; DashboardPage {} }
    Component { id: goals; SavingsGoalsPage {} }
    Component { id: budgets; BudgetPage {} }
    Component { id: history; HistoryPage {} }
    function openHub() { InputHubNavigation.openInputHub(width > 800, 56) }
    function openEdit(map) { Navigator.push(Qt.resolvedUrl("qrc:/Fenvaro/presentation/input/EditTransactionPage.qml"), { "transaction": map }) }
    function openConfirmation(map) { InputHubNavigation.showTransactionConfirmation(map, null) }
    function openAddress(address) { Navigator.push(Qt.resolvedUrl(address), {}) }
    function showPage(page) {
        Navigator.push(page === "summary" ? summary : page === "dashboard" ? dashboard : page === "budget" ? budgets
                       : page === "history" ? history : goals, {})
    }
}
)";

// One user's holders with the figures at the bound; `live` starts them
// small, and grow() then raises them to the bound under the open page, as a
// change from another device does.
struct BoundFigures : ScreenFixture::SignedInHolders
{
    struct Raise
    {
        QString table;
        QString column;
        qint64 id;
        qint64 value;
    };
    bool live = false;
    QList<Raise> raises;

    qint64 amount(const QString &table, const QString &column, qint64 value, const std::function<qint64(qint64)> &put)
    {
        const qint64 id = put(live ? 1000 : value);
        if (live)
            raises.append({table, column, id, value});
        return id;
    }
    void fill()
    {
        const QString tx = QStringLiteral("transactions");
        const QString col = QStringLiteral("amount");
        auto transaction = [&](qint64 value, bool expense, const QString &category, const QString &date) {
            amount(tx, col, value, [&](qint64 v) { return f.insertTransaction(kUser, v, expense, category, date); });
        };
        // This month: two incomes at the bound; this week an expense at the
        // bound and one that lifts the week's total just above it.
        transaction(kBound, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000"));
        transaction(kBound, false, QStringLiteral("Bonus"), QStringLiteral("2025-03-02T09:00:00.000"));
        transaction(kBound, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-22T08:00:00.000"));
        transaction(1538990, true, QStringLiteral("Transportasi"), QStringLiteral("2025-03-21T08:00:00.000"));
        for (const char *category : {"Makanan", "Transportasi"}) {
            amount(QStringLiteral("budgets"), col, kBound,
                   [&](qint64 v) { return f.insertBudget(kUser, QString::fromLatin1(category), v, 0.8); });
        }
        f.insertCategory(kUser, QStringLiteral("Makanan"), true, QStringLiteral("utensils"), 0xFFEF4444);
        f.insertCategory(kUser, QStringLiteral("Transportasi"), true, QStringLiteral("car"), 0xFF3B82F6);
        // A goal at the bound, 99 % saved, due first; a small one after it.
        const qint64 goal =
            f.insertGoal(kUser, QStringLiteral("Rumah"), live ? 1000 : kBound, live ? 990 : 99'000'000'000'000,
                         QStringLiteral("2025-04-30T00:00:00.000"), QStringLiteral("home"), 0xFF3B82F6);
        if (live) {
            raises.append({QStringLiteral("goals"), QStringLiteral("target_amount"), goal, kBound});
            raises.append({QStringLiteral("goals"), QStringLiteral("current_amount"), goal, 99'000'000'000'000});
        }
        f.insertGoal(kUser, QStringLiteral("Sepeda"), 1000000, 0, QStringLiteral("2025-06-30T00:00:00.000"),
                     QStringLiteral("star"), 0xFF10B981);
    }
    void start()
    {
        signIn(kUser);
        QVERIFY(QTest::qWaitFor([&] { return allLoaded(); }, 5000));
        QmlScene::wait(20);
    }
    // The figures rise to the bound and every holder reloads.
    void grow()
    {
        for (const Raise &r : std::as_const(raises))
            TestSupport::wait(
                f.db->execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE id = %4")
                                  .arg(r.table, r.column, QString::number(r.value), QString::number(r.id))));
        TestSupport::wait(sessions->transactions()->loadTransactions());
        TestSupport::wait(sessions->budgets()->loadBudgets());
        TestSupport::wait(sessions->goals()->loadGoals());
    }
};

// The pages of the two-page view: what is drawn on one must stay on it.
bool isPage(const QQuickItem *i)
{
    return i->objectName() == QStringLiteral("categoryPiePage") || i->objectName() == QStringLiteral("categoryBarPage");
}

// What a layout holds lies inside it: a layout that missed a change of
// its items' sizes leaves them where the old sizes put them.
void collectMisplaced(QQuickItem *from, QStringList &out)
{
    if (!from->isVisible())
        return;
    if (from->inherits("QQuickLayout")) {
        const QRectF inside = QRectF(0, 0, from->width(), from->height()).adjusted(-0.5, -0.5, 0.5, 0.5);
        for (QQuickItem *child : from->childItems()) {
            const QRectF r(child->x(), child->y(), child->width(), child->height());
            if (child->isVisible() && !child->inherits("QQuickRepeater") && !inside.contains(r))
                out.append(QStringLiteral("%1 in a %2 is placed at (%3, %4, %5 x %6), outside it (%7 x %8)")
                               .arg(QString::fromLatin1(child->metaObject()->className()),
                                    QString::fromLatin1(from->metaObject()->className()))
                               .arg(r.x())
                               .arg(r.y())
                               .arg(r.width())
                               .arg(r.height())
                               .arg(from->width())
                               .arg(from->height()));
        }
    }
    for (QQuickItem *child : from->childItems())
        collectMisplaced(child, out);
}

void collectTexts(QQuickItem *from, QList<QQuickItem *> &out)
{
    if (!from->isVisible() || from->opacity() == 0)
        return;
    if (from->inherits("QQuickText") && !from->property("text").toString().isEmpty())
        out.append(from);
    for (QQuickItem *child : from->childItems())
        collectTexts(child, out);
}

// What is wrong with how `text` shows in `card`: cut with an ellipsis, wider
// than its own box, or drawn outside its page or the card. Empty when it
// shows whole.
QString misfit(QQuickItem *text, QQuickItem *card)
{
    const QString name = QStringLiteral("%1 \"%2\"").arg(text->objectName(), text->property("text").toString());
    if (text->property("truncated").toBool())
        return name + QStringLiteral(" is cut with an ellipsis");
    const double content = text->property("contentWidth").toDouble();
    if (content > text->width() + 0.5)
        return name + QStringLiteral(" needs %1 px of its %2").arg(content).arg(text->width());
    QQuickItem *bounds = card;
    for (QQuickItem *a = text->parentItem(); a && a != card; a = a->parentItem()) {
        if (isPage(a)) {
            if (!a->clip())
                return a->objectName() + QStringLiteral(" does not clip what it holds");
            bounds = a;
            break;
        }
    }
    const QRectF drawn = text->mapRectToItem(bounds, text->boundingRect());
    const QRectF inside = QRectF(0, 0, bounds->width(), bounds->height()).adjusted(-0.5, -0.5, 0.5, 0.5);
    if (!inside.contains(drawn))
        return name + QStringLiteral(" is drawn at (%1, %2, %3 x %4), outside %5 (%6 x %7)")
                          .arg(drawn.x())
                          .arg(drawn.y())
                          .arg(drawn.width())
                          .arg(drawn.height())
                          .arg(bounds->objectName())
                          .arg(bounds->width())
                          .arg(bounds->height());
    return QString();
}

struct Card
{
    const char *row;
    const char *page;
    const char *item;            // an objectName; one ending in "_" names every item it begins
    int chartPage;               // the two-page view's page to show; -1 when the card has none
    int index;                   // which of the items so named
    const char *hover = nullptr; // an item of the card the pointer rests on, as for a tooltip
    const char *typed = nullptr; // keypad keys tapped once the card shows, parted by spaces
    bool grows = true;           // whether the card follows figures that grow under it
    const char *press = nullptr; // an item of the page clicked first, which opens the card
};

// Clears the keypad's amount, then types the largest it takes.
const char *const kTypeLargest = "del del del del del del del del del del del del del del "
                                 "9 9 9 9 9 9 9 9 9 9 9 000";
const Card kCards[] = {
    {"trend card", "summary", "expenseTrendChart", -1, 0},
    {"category charts pie page", "summary", "categoryChartsCard", 0, 0},
    {"category charts bar page", "summary", "categoryChartsCard", 1, 0},
    {"cashflow card", "summary", "cashflowCard", -1, 0},
    {"goals header", "goals", "goalsSummaryCard", -1, 0},
    {"goal row", "goals", "goalsPageRow", -1, 0},
    {"balance card", "dashboard", "balanceCard", -1, 0},
    {"budget progress card", "dashboard", "budgetProgressCard", -1, 0},
    {"savings goals card", "dashboard", "savingsGoalsCard", -1, 0},
    {"category bar tooltip", "summary", "categoryChartsCard", 1, 0, "categoryBar"},
    {"recent transaction row", "dashboard", "recentRow", -1, 0},
    {"budget page summary card", "budget", "budgetSummaryCard", -1, 0},
    {"budget page row", "budget", "budgetPageRow", -1, 0},
    {"history row", "history", "transactionItemCard_", -1, 0},
    {"manual tab amount", "manual", "manualInputTab", -1, 0, nullptr, kTypeLargest},
    {"edit page amount", "edit", "editTransactionPage", -1, 0, nullptr, kTypeLargest},
    {"confirmation sheet", "confirmation", "transactionConfirmationSheet", -1, 0, nullptr, nullptr, false},
    {"allocation sheet", "goals", "allocateForm", -1, 0, nullptr, nullptr, true, "goalsPageSaveButton"},
    {"export page summary", "export", "exportSummary", -1, 0},
    {"notification row", "notifications", "notificationCard", -1, 0, nullptr, nullptr, false},
    {"budget warning toast", "toast", "appToastCard", -1, 0, nullptr, nullptr, false},
};

// The visible items under `from` named `name`, or whose name begins with
// it when it ends in "_", in tree order.
void collectNamed(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
{
    if (!from->isVisible())
        return;
    const QString own = from->objectName();
    if (name.endsWith(QLatin1Char('_')) ? own.startsWith(name) : own == name)
        out.append(from);
    for (QQuickItem *child : from->childItems())
        collectNamed(child, name, out);
}

// The card in the open page, the two-page view on the asked page.
QQuickItem *showCard(QmlScene &s, const Card &card)
{
    if (card.press) {
        QQuickItem *opener = item(s, QString::fromLatin1(card.press));
        if (!opener)
            return nullptr;
        s.click(opener);
        settleEntries(s, 350);
    }
    QList<QQuickItem *> found;
    collectNamed(s.window()->contentItem(), QString::fromLatin1(card.item), found);
    if (found.size() <= card.index)
        return nullptr;
    if (card.chartPage >= 0) {
        auto *charts = findObject(found.at(card.index), QStringLiteral("categoryChartsController"));
        if (!charts)
            return nullptr;
        const QList<QQuickItem *> dots = items(found.at(card.index), QStringLiteral("categoryPageDot"), true);
        if (dots.size() != 2)
            return nullptr;
        s.click(dots.at(card.chartPage));
        QmlScene::wait(750); // the move to the page, then the dots' change
        if (charts->property("currentPage").toInt() != card.chartPage)
            return nullptr;
    }
    if (card.typed) {
        const QStringList keys = QString::fromLatin1(card.typed).split(QLatin1Char(' '));
        for (const QString &key : keys) {
            QQuickItem *k = item(s, key == QStringLiteral("del") ? QStringLiteral("numpadDelete")
                                                                 : QStringLiteral("numpadKey_") + key);
            if (!k)
                return nullptr;
            s.click(k);
        }
        QmlScene::wait(50);
    }
    if (card.hover) {
        const QList<QQuickItem *> under = items(found.at(card.index), QString::fromLatin1(card.hover), true);
        if (under.isEmpty())
            return nullptr;
        QTest::mouseMove(s.window(), under.first()->mapToScene(under.first()->boundingRect().center()).toPoint());
        QmlScene::wait(50);
    }
    return found.at(card.index);
}

// The page `page` opened at `width`; the edit page and the confirmation
// sheet over the week's expense at the bound.
std::unique_ptr<QmlScene> openPage(BoundFigures &w, const char *page, int width)
{
    // Tall enough that every card lies in view.
    auto s = std::make_unique<QmlScene>(kScene, QSize(width, 3000));
    if (!s->isValid()) {
        qWarning().noquote() << s->errorString();
        return s;
    }
    const QString name = QString::fromLatin1(page);
    auto *model = w.sessions->transactions()->model();
    if (name == QStringLiteral("manual"))
        QMetaObject::invokeMethod(s->root(), "openHub");
    else if (name == QStringLiteral("edit"))
        QMetaObject::invokeMethod(s->root(), "openEdit", Q_ARG(QVariant, model->get(0)));
    else if (name == QStringLiteral("confirmation"))
        QMetaObject::invokeMethod(s->root(), "openConfirmation", Q_ARG(QVariant, model->get(0)));
    else if (name == QStringLiteral("export"))
        QMetaObject::invokeMethod(
            s->root(), "openAddress",
            Q_ARG(QVariant, QStringLiteral("qrc:/Fenvaro/presentation/profile/ExportDataPage.qml")));
    else if (name == QStringLiteral("notifications")) {
        w.sessions->notifications()->add(QStringLiteral("Pengeluaran Dicatat"),
                                         QStringLiteral("-") + CurrencyFormat::full(kBound) +
                                             QStringLiteral(" \u2022 Makanan"),
                                         NotificationType::success);
        QMetaObject::invokeMethod(
            s->root(), "openAddress",
            Q_ARG(QVariant, QStringLiteral("qrc:/Fenvaro/presentation/notification/NotificationPage.qml")));
    } else if (name == QStringLiteral("toast")) {
        BudgetWarningToast::show(QStringLiteral("Makanan"), OverspendingResult{kBound, kBound, 1.0});
    } else
        QMetaObject::invokeMethod(s->root(), "showPage", Q_ARG(QVariant, name));
    settleEntries(*s, 750); // the push and the cards' staggered entrance
    return s;
}

// The card in its page at `width`, over `w`'s figures, which grow to the
// bound under the open page when `w.live`; nullptr when it cannot be shown.
QQuickItem *openCard(BoundFigures &w, std::unique_ptr<QmlScene> &s, const Card &c, int width)
{
    w.fill();
    w.start();
    if (QTest::currentTestFailed())
        return nullptr;
    s = openPage(w, c.page, width);
    if (!s->isValid())
        return nullptr;
    if (w.live) {
        w.grow();
        QmlScene::wait(300); // the charts' move to their new shape
    }
    return showCard(*s, c);
}

// Every width the tab body takes: from a window on half a screen with the
// chat panel open up to a wide desktop, phones between; the test's parts.
QList<int> widths()
{
    QList<int> out;
    for (const QString &part : TestParts::declared())
        out.append(part.toInt());
    return out;
}

// Rows of every card at each width and mode; with `growing` (and in mode
// "grown") only the cards that follow figures growing under them. A run with
// FENVARO_TEST_PART set to a width keeps that width's rows alone, so that the
// widths run side by side.
void addCardRows(const QList<int> &widths, const QStringList &modes, bool growing = false)
{
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("mode");
    const QStringList parts = TestParts::running();
    for (int c = 0; c < int(std::size(kCards)); ++c)
        for (int width : widths)
            for (const QString &mode : modes)
                if (parts.contains(QString::number(width)) &&
                    (kCards[c].grows || (!growing && mode != QStringLiteral("grown"))))
                    QTest::addRow("%s %d %s", kCards[c].row, width, qPrintable(mode)) << c << width << mode;
}
} // namespace

class TestBoundFigures : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath(QStringLiteral("prefs.ini")), this);
        ScreenFixture::showMode(QStringLiteral("light"));
    }
    void init() { ScreenFixture::pinClock(kNow); }
    void cleanupTestCase() { ScreenFixture::pinClock({}); }

    // Every text of the card shows whole, with the figures at the bound when
    // the page opens ("open") and after they grew to it under the open page
    // ("grown"), where a line laid out for the smaller figures must make
    // room for the larger ones.
    void figuresFit_data() { addCardRows(widths(), {QStringLiteral("open"), QStringLiteral("grown")}); }
    void figuresFit()
    {
        QFETCH(int, card);
        QFETCH(int, width);
        QFETCH(QString, mode);
        const Card &c = kCards[card];
        BoundFigures w;
        w.live = mode == QStringLiteral("grown");
        std::unique_ptr<QmlScene> s;
        QQuickItem *item = openCard(w, s, c, width);
        QVERIFY2(item, c.item);
        QList<QQuickItem *> texts;
        collectTexts(item, texts);
        QVERIFY(!texts.isEmpty());
        QStringList wrong;
        for (QQuickItem *t : std::as_const(texts)) {
            const QString why = misfit(t, item);
            if (!why.isEmpty())
                wrong.append(why);
        }
        collectMisplaced(item, wrong);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        // The figures are the bound's: the fill reached the card.
        bool atBound = false;
        for (QQuickItem *t : std::as_const(texts)) {
            const QString shown = t->property("text").toString();
            atBound = atBound || shown.contains(QStringLiteral("99.999.99")) ||
                      shown.contains(QStringLiteral("100.000.00")) || shown.contains(QStringLiteral("100000000"));
        }
        QVERIFY2(atBound, "no figure at the bound on the card");
    }

    // A picture of each card at the bound, light and dark, at every width,
    // and at the narrowest and a phone's width after the figures grew to it
    // under the open page.
    void screenshots_data() { addCardRows(widths(), {QStringLiteral("light"), QStringLiteral("dark")}); }
    void screenshots() { picture(false); }
    void liveScreenshots_data() { addCardRows({260, 390}, {QStringLiteral("light"), QStringLiteral("dark")}, true); }
    void liveScreenshots() { picture(true); }

private:
    void picture(bool live)
    {
        if (!QTest::currentDataTag())
            QSKIP("no picture at this part's width");
        QFETCH(int, card);
        QFETCH(int, width);
        QFETCH(QString, mode);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        const Card &c = kCards[card];
        ScreenFixture::showMode(mode);
        BoundFigures w;
        w.live = live;
        std::unique_ptr<QmlScene> s;
        QQuickItem *item = openCard(w, s, c, width);
        QVERIFY2(item, c.item);
        if (!c.hover) {
            QTest::mouseMove(s->window(), QPoint(-1, -1));
            QmlScene::wait(50);
        }
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).adjusted(-12, -12, 12, 12);
        const QImage shot = s->window()->grabWindow().copy(r.toAlignedRect());
        QString name = QString::fromLatin1(c.row).replace(QLatin1Char(' '), QLatin1Char('-'));
        QString file = QStringLiteral("bound-%1-%2-%3").arg(name, mode).arg(width);
        if (live)
            file += QStringLiteral("-after-change");
        QVERIFY(Screenshots::save(shot, file));
        ScreenFixture::showMode(QStringLiteral("light"));
    }
};

QTEST_MAIN(TestBoundFigures)
#include "test_bound_figures.moc"
