// The application started over a large account (100,000 transactions over
// three years, 20 categories, 50 budgets, 20 goals) with its user's login
// saved, the backend unreachable, the real Main.qml offscreen. The history
// makes cards only for the rows around its view wherever it is scrolled to,
// and going from tab to tab rebuilds nothing: every tab page, card and
// history row is the same object afterwards, and the history's list is not
// reset.

#include "closed_port.h"
#include "app_run.h"
#include "large_fixture.h"
#include "qml_test_support.h"
#include "test_main_support.h"

#include "core/config/env_config.h"
#include "core/platform/preferences.h"
#include "core/utils/currency_formatter.h"
#include "presentation/history/history_page.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/theme_provider.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace LargeFixture = TestSupport::LargeFixture;

class TestLargeData : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_themePrefs;
    LargeFixture::Facts m_facts;
    std::unique_ptr<TestSupport::AppRun> m_run;
    std::unique_ptr<TestSupport::AppWindow> m_main;

    QQuickItem *find(const char *name) const { return m_main->find(name); }
    QObject *layout() const { return m_main->findObject("mainLayoutController"); }
    int currentTab() const { return layout()->property("currentIndex").toInt(); }
    QQuickItem *historyList() const { return find("historyList"); }

    // The history's cards alive now, in the order of their rows.
    QList<QQuickItem *> liveCards() const
    {
        QList<QQuickItem *> cards;
        const auto *content = historyList()->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (child->objectName().startsWith(QStringLiteral("transactionItemCard_")))
                cards << child;
        }
        std::sort(cards.begin(), cards.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->property("index").toInt() < b->property("index").toInt();
        });
        return cards;
    }

    // Every item below `root`, depth first.
    static void collect(QQuickItem *root, QList<QPointer<QQuickItem>> &into)
    {
        into << root;
        for (QQuickItem *child : root->childItems())
            collect(child, into);
    }

    void selectTab(int index)
    {
        if (m_main->window()->width() > 800) {
            m_main->click(qPrintable(QStringLiteral("sideBarTab%1").arg(index)));
        } else {
            const char *const nav[] = {"navDashboard", "navSummary", "navHistory", "navProfile"};
            m_main->click(nav[index]);
        }
        QTRY_COMPARE(currentTab(), index);
    }

    // Lets the window polish and draw one more frame.
    void nextFrame()
    {
        QSignalSpy swapped(m_main->window(), &QQuickWindow::frameSwapped);
        m_main->window()->update();
        QVERIFY(swapped.wait(5000));
    }

    // Frames until the history's cards stay the same over a few of them: the
    // list fills its cache band over later frames.
    void settleList()
    {
        QList<QQuickItem *> last = liveCards();
        int same = 0;
        for (int frame = 0; frame < 200 && same < 5; ++frame) {
            nextFrame();
            const QList<QQuickItem *> now = liveCards();
            same = now == last ? same + 1 : 0;
            last = now;
        }
        QCOMPARE(same, 5);
    }

    void resizeTo(const QSize &size)
    {
        m_main->window()->resize(size);
        QTRY_COMPARE(m_main->window()->contentItem()->size(), QSizeF(size));
        QTRY_COMPARE(find("mainLayoutPage")->property("desktop").toBool(), size.width() > 800);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        m_themePrefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("theme.ini")));
        ThemeNotifier::setInstance(new ThemeNotifier(m_themePrefs.get(), this));
        PaletteNotifier::setInstance(new PaletteNotifier(m_themePrefs.get(), this));
        NotificationSettingsNotifier::setInstance(new NotificationSettingsNotifier(m_themePrefs.get(), nullptr, this));
        // Nothing listens there: the restore check and the pushes fail at once.
        EnvConfig::loadFromText(QStringLiteral("POCKETBASE_URL=") + TestSupport::deadAddress());

        const QString db = m_dir.filePath(QStringLiteral("app.db"));
        m_facts = LargeFixture::build(db, QDateTime::currentDateTime().addSecs(-3600));
        QCOMPARE(m_facts.transactions, LargeFixture::transactionCount);
        m_run = std::make_unique<TestSupport::AppRun>(LargeFixture::savedLogin(), db,
                                                      m_dir.filePath(QStringLiteral("prefs.ini")));
        QVERIFY(m_run->auth()->isSignedIn());
        m_main = std::make_unique<TestSupport::AppWindow>(QSize(1280, 800));
        QVERIFY(m_main->window());
        QVERIFY(m_main->expose());
        // The dashboard with the account's figures.
        QTRY_VERIFY_WITH_TIMEOUT(find("balanceAmount"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(find("balanceAmount")->property("text").toString(),
                                  CurrencyFormat::full(m_facts.balance()), 30000);
    }

    void cleanupTestCase()
    {
        m_main.reset();
        m_run.reset();
        EnvConfig::resetForTesting();
    }

    // At the top, in the middle and at the end of 100,000 rows, in both
    // forms: the cards alive are the rows of the view and of its cache band,
    // a run of neighbours, and no more than fit in them.
    void historyMakesOnlyTheCardsItShows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("where");
        for (const QSize &size : {QSize(1280, 800), QSize(390, 844)}) {
            const QString form = size.width() > 800 ? QStringLiteral("desktop") : QStringLiteral("phone");
            for (const char *where : {"top", "middle", "end"})
                QTest::addRow("%s %s", qPrintable(form), where) << size << QString::fromLatin1(where);
        }
    }
    void historyMakesOnlyTheCardsItShows()
    {
        QFETCH(QSize, size);
        QFETCH(QString, where);
        resizeTo(size);
        selectTab(2);
        QQuickItem *list = historyList();
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), LargeFixture::transactionCount);
        if (where == QLatin1String("top"))
            QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        else if (where == QLatin1String("end"))
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
        else
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, LargeFixture::transactionCount / 2),
                                      Q_ARG(int, 0 /* ListView.Beginning */));
        settleList();
        QVERIFY(!liveCards().isEmpty());

        const QList<QQuickItem *> cards = liveCards();
        const qreal contentY = list->property("contentY").toReal();
        const qreal cache = list->property("cacheBuffer").toReal();
        const qreal spacing = list->property("spacing").toReal();
        qreal shortest = cards.first()->height();
        for (QQuickItem *card : cards)
            shortest = qMin(shortest, card->height());
        QVERIFY(shortest > 20);
        const qreal band = list->height() + 2 * cache;
        const int fit = int(std::ceil(band / (shortest + spacing))) + 2;
        QVERIFY2(cards.size() <= fit, qPrintable(QStringLiteral("%1 cards, %2 fit").arg(cards.size()).arg(fit)));
        // Every card lies in the view or its cache band, and they are neighbours.
        for (QQuickItem *card : cards) {
            QVERIFY2(card->y() + card->height() >= contentY - cache - spacing &&
                         card->y() <= contentY + list->height() + cache + spacing,
                     qPrintable(card->objectName()));
        }
        const int first = cards.first()->property("index").toInt();
        QCOMPARE(cards.last()->property("index").toInt(), first + int(cards.size()) - 1);
        if (where == QLatin1String("top"))
            QCOMPARE(first, 0);
        if (where == QLatin1String("end"))
            QCOMPARE(cards.last()->property("index").toInt(), LargeFixture::transactionCount - 1);
        if (where == QLatin1String("middle"))
            QVERIFY(first <= LargeFixture::transactionCount / 2 &&
                    cards.last()->property("index").toInt() >= LargeFixture::transactionCount / 2);
    }

    // With every tab seen once in a form, rounds of tab switches keep every
    // item any tab showed, the same objects, and add none; the history's
    // model is not reset and its list stays where it was.
    void tabSwitchesRebuildNothing_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addRow("desktop") << QSize(1280, 800);
        QTest::addRow("phone") << QSize(390, 844);
    }
    void tabSwitchesRebuildNothing()
    {
        QFETCH(QSize, size);
        resizeTo(size);
        for (int tab : {0, 1, 2, 3})
            selectTab(tab);
        selectTab(2);
        QQuickItem *list = historyList();
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 321), Q_ARG(int, 0 /* ListView.Beginning */));
        settleList();

        QQuickItem *body = find("mainTabBody");
        QVERIFY(body);
        // The items of the tab body as each tab shows, the history last.
        auto everyTab = [&] {
            QList<QPointer<QQuickItem>> items;
            for (int tab : {0, 1, 3, 2}) {
                selectTab(tab);
                if (tab == 2)
                    settleList();
                else
                    nextFrame();
                collect(body, items);
            }
            return items;
        };
        const QList<QPointer<QQuickItem>> before = everyTab();
        const QSet<QQuickItem *> beforeSet(before.begin(), before.end());
        const QList<QQuickItem *> cardsBefore = liveCards();
        QVERIFY(!cardsBefore.isEmpty());
        const qreal contentY = list->property("contentY").toReal();
        auto *history = qobject_cast<HistoryController *>(m_main->findObject("historyController"));
        QVERIFY(history);
        QSignalSpy resets(history->model(), &QAbstractItemModel::modelReset);
        QSignalSpy removals(history->model(), &QAbstractItemModel::rowsRemoved);

        for (int round = 0; round < 3; ++round) {
            for (int tab : {0, 2, 1, 3, 2})
                selectTab(tab);
        }
        const QList<QPointer<QQuickItem>> after = everyTab();

        for (const QPointer<QQuickItem> &item : before)
            QVERIFY2(item, "an item a tab showed was destroyed");
        for (const QPointer<QQuickItem> &item : after)
            QVERIFY2(beforeSet.contains(item), qPrintable(QStringLiteral("new item ") + item->objectName()));
        QCOMPARE(liveCards(), cardsBefore);
        QCOMPARE(list->property("contentY").toReal(), contentY);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removals.count(), 0);
        for (const char *page : {"main_tab_dashboard", "main_tab_summary", "main_tab_history", "main_tab_profile"})
            QVERIFY2(beforeSet.contains(find(page)), page);
    }
};

QTEST_MAIN(TestLargeData)
#include "test_large_data.moc"
