// The history tab in the real QML, offscreen, against real transaction and
// category holders over a temporary database: the search and the reset, the
// empty view, a card's tap and its swipe delete (confirmed, cancelled,
// behind a running save, failing), and 100,000 rows. With FENVARO_SHOTS_DIR
// set it also writes pictures of it in light and dark.
#include "../providers/holder_fixture.h"

#include "core/clock.h"
#include "core/platform/preferences.h"
#include "no_task_services.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/history/history_page.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "qml_test_support.h"
#include "screen_audit.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QQuickItem>
#include <QScopeGuard>

#include <functional>
#include <memory>
#include <semaphore>

using QmlTestSupport::findItem;
using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;
using namespace ScreenFixture;

namespace {
// Owner of the rows and the id signed in with; both must be the same user for the page to list
// what init() inserts.
const QString user = QStringLiteral("u1");

// AppNavigator is the root so that a tap on a card has somewhere to open the edit page. The
// Rectangle's anchors end in a semicolon and the HistoryPage's in a brace:
// everydayCardsKeepTheirFiguresWhole() replaces the text "anchors.fill: parent }" and must hit the
// page alone.
const QByteArray sceneQml = R"(
import QtQuick
import Fenvaro
AppNavigator {
    Rectangle { anchors.fill: parent; color: Theme.colors.background }
    HistoryPage { objectName: "historyPage"; anchors.fill: parent }
}
)";
} // namespace

// Each test runs between init(), which makes a database with four known rows and signs in, and
// cleanup(), which drops it. Tests act through real mouse and key events on the scene and then
// check three places: the QML items, the toast and the table itself. What follows an event is
// polled with the QTRY macros where it may come late, and compared directly where it has to be
// there already.
class TestHistoryPage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Replaced for every test and every data row, so no test sees rows another one wrote. A scene
    // has to be gone before this is reset or replaced, which holds because the tests keep their
    // scenes in local variables.
    std::unique_ptr<ScreenFixture::SignedInHolders> m_user;
    // The clock handed to the app in initTestCase() and the date of the transactions tests add, so
    // nothing depends on the day the test runs.
    QDateTime m_now = QDateTime(QDate(2025, 3, 5), QTime(12, 30), Qt::LocalTime);

    std::unique_ptr<QmlScene> load(int width = 390) { return ScreenFixture::openScene(sceneQml, width, 50); }
    // For what the tests read or set without a control on the page: the type and category filters,
    // and a query set in one go instead of key by key.
    static HistoryController *controller(QmlScene &s)
    {
        return qobject_cast<HistoryController *>(s.find(QStringLiteral("historyController")));
    }
    qint64 insertNoted(qint64 amount, bool expense, const QString &category, const QString &date, const QString &note)
    {
        // The fixture's insert takes no note, so the note is written by a second statement. Both
        // go straight to the table: once signed in, a test must call reload() before the page can
        // show the row.
        const qint64 id = m_user->f.insertTransaction(user, amount, expense, category, date);
        TestSupport::wait(
            m_user->f.db->execute(QStringLiteral("UPDATE transactions SET note = ? WHERE id = ?"), {note, id}));
        return id;
    }
    // Asked of the current sessions on each call and never kept, so it stays right after a test
    // replaces m_user.
    TransactionNotifier *transactions() { return m_user->sessions->transactions(); }
    void reload() { TestSupport::wait(transactions()->loadTransactions()); }
    // Drags the card from near its right end towards the start and lets go.
    void swipeLeft(QmlScene &s, QQuickItem *card)
    {
        // The start is mapped to the scene once, before the card moves; mapping it again during
        // the drag would add the card's own shift to the pointer's path.
        const QPointF start = card->mapToScene(QPointF(card->width() - 20, card->height() / 2));
        QTest::mousePress(s.window(), Qt::LeftButton, {}, start.toPoint());
        // Twelve small moves, 16 ms apart, make a drag out of what would otherwise be a press and
        // a release. On a card 360 wide the pointer travels 288 in steps of 24.
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(s.window(), (start - QPointF(card->width() * 0.8 * i / 12, 0)).toPoint(), 16);
        // The release is at the point of the last move, since i = 12 gives the full 0.8 of the
        // width, so letting go adds no further movement.
        QTest::mouseRelease(s.window(), Qt::LeftButton, {}, (start - QPointF(card->width() * 0.8, 0)).toPoint(), 16);
        QmlScene::wait(400);
    }
    // The keys go to the window and from there to the item with the focus, so the search field
    // must have been clicked before. Only Latin-1 characters survive the conversion.
    static void typeText(QmlScene &s, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(s.window(), c.toLatin1());
    }
    // Gives 1 while the row is live and 0 once it is either flagged as deleted or really gone, so
    // the tests hold for both ways of deleting.
    qint64 storedCount(qint64 id)
    {
        return m_user->f.rows(QStringLiteral("SELECT id FROM transactions WHERE id = ? AND is_deleted = 0"), {id})
            .size();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The preferences go into the temporary folder, so a run neither reads nor changes the
        // settings of whoever starts it.
        ScreenFixture::setUpScreens(m_dir.filePath("prefs.ini"), this);
        // Reads m_now at each call through the captured test object, which outlives all the tests.
        Clock::setNowForTesting([this] { return m_now; });
    }
    void init()
    {
        // The ids follow the order of insertion into a new database, and the tests rely on them: 1
        // is Makanan, 2 Transportasi, 3 Gaji, 4 Tagihan. A row added in between would shift the
        // card names they look up.
        m_user = std::make_unique<ScreenFixture::SignedInHolders>();
        m_user->f.insertEverydayCategories(user);
        insertNoted(50000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-04T12:00:00.000"),
                    QStringLiteral("Nasi goreng spesial pedas manis"));
        insertNoted(20000, true, QStringLiteral("Transportasi"), QStringLiteral("2025-03-03T08:00:00.000"),
                    QStringLiteral("ojek ke kantor"));
        // The one date written in UTC, by its trailing Z. At nine in the morning it falls on 1
        // March in every zone from UTC-9 to UTC+14, so the date checked on the card does not hang
        // on the machine's zone.
        insertNoted(7500000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000Z"),
                    QStringLiteral("gaji maret"));
        insertNoted(15000, true, QStringLiteral("Tagihan"), QStringLiteral("2025-02-28T20:00:00.000"),
                    QStringLiteral("kopi susu"));
        // Signing in comes after the inserts, so that the first load already finds the rows and no
        // test has to reload for them.
        m_user->signIn(user);
        WAIT_UNTIL(m_user->sessions->categories()->state().isData() && transactions()->state().isData());
        // The toast controller is a single instance that outlives the test, and a message left by
        // the previous one would upset the checks that no toast is shown.
        ToastController::instance()->dismiss();
    }
    void cleanup() { m_user.reset(); }

    // With everyday figures and long category names every card keeps its
    // category and its amount whole, nothing drawn over anything, wherever
    // the page stands: a phone's width, or a desktop window whose page is
    // narrowed by the chat panel (the amount's limit follows the window).
    void everydayCardsKeepTheirFiguresWhole_data()
    {
        // Window and page have separate widths, because the page can be much narrower than the
        // window around it.
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("page");
        for (int width : {260, 300, 390, 400})
            QTest::addRow("%d", width) << width << width;
        QTest::addRow("960 with the chat open") << 960 << 260;
        QTest::addRow("1280") << 1280 << 1020;
    }
    void everydayCardsKeepTheirFiguresWhole()
    {
        QFETCH(int, window);
        QFETCH(int, page);
        // A long category name together with an amount in the millions: the pair that competes
        // hardest for the width of one card.
        m_user->f.insertCategory(user, QStringLiteral("Belanja Bulanan"), true, QStringLiteral("shopping"), 0xFF8B5CF6);
        insertNoted(3339000, true, QStringLiteral("Belanja Bulanan"), QStringLiteral("2025-03-05T08:00:00.000"),
                    QStringLiteral("Belanja bulanan di pasar dekat rumah"));
        insertNoted(43000, true, QStringLiteral("Lainnya"), QStringLiteral("2025-03-05T07:00:00.000"),
                    QStringLiteral("Nasi padang"));
        reload();
        // Gives the page a fixed width inside the wider window. The replaced text occurs once in
        // the scene, in the HistoryPage line.
        auto s = ScreenFixture::openScene(
            QByteArray(sceneQml).replace("anchors.fill: parent }",
                                         "width: " + QByteArray::number(page) + "; height: parent.height }"),
            window, 50);
        // Measuring waits for the picture to come to rest; items still moving could be reported as
        // overlapping.
        QVERIFY(QmlTestSupport::waitUntilStill(s->window()));
        // The cards are children of the list's content item, which may hold other items too, hence
        // the test on the name and the visibility below.
        const QList<QQuickItem *> cards = ScreenFixture::items(*s, QStringLiteral("historyList"), true)
                                              .value(0)
                                              ->property("contentItem")
                                              .value<QQuickItem *>()
                                              ->childItems();
        int checked = 0;
        for (QQuickItem *card : cards) {
            if (!card->objectName().startsWith(QStringLiteral("transactionItemCard_")) || !card->isVisible())
                continue;
            for (const char *name : {"transactionCardTitle", "transactionCardAmount"}) {
                // Qt sets a Text's truncated property when it had to elide or cut the string, so
                // this catches a shortened figure that the text property would still give in full.
                QQuickItem *t = findItem(card, name);
                QVERIFY2(!t->property("truncated").toBool(), qPrintable(t->property("text").toString()));
            }
            ++checked;
        }
        // Keeps the loop from passing with nothing checked. Six rows are stored, but cards outside
        // the view need not exist, so the bound is lower than that.
        QVERIFY(checked >= 4);
        const QStringList faults = ScreenAudit::faultLines(s->window(), QStringLiteral("history"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Typing narrows the list and the count; the clear button and "Reset
    // filter" empty the field; the card shows its look and shortened note.
    void typingNarrowsAndResetEmpties()
    {
        // Created before the scene so that warnings from loading the QML count as well as those
        // from the clicks.
        WarningRecorder warnings;
        auto s = load();
        QQuickItem *list = item(*s, "historyList");
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 4);
        QVERIFY(!item(*s, "historyCountLine")->isVisible());
        QQuickItem *card = item(*s, "transactionItemCard_1");
        QVERIFY(card);
        // The stored note has five words; the card shows the first three and an ellipsis.
        QCOMPARE(findItem(card, "transactionCardNote")->property("text").toString(),
                 QStringLiteral("Nasi goreng spesial..."));
        QCOMPARE(findItem(card, "transactionCardAmount")->property("text").toString(), QStringLiteral("-Rp 50.000"));
        QCOMPARE(findItem(card, "transactionCardDate")->property("text").toString(), QStringLiteral("04 Mar 2025"));
        QCOMPARE(findItem(item(*s, "transactionItemCard_3"), "transactionCardDate")->property("text").toString(),
                 QStringLiteral("01 Mar 2025"));

        QQuickItem *field = item(*s, "historySearchField");
        s->click(field);
        typeText(*s, "KOPI");
        // Row 4 has the category Tagihan and the note "kopi susu", so this one hit shows that
        // notes are searched and that capitals do not matter.
        QTRY_COMPARE(list->property("count").toInt(), 1);
        QVERIFY(item(*s, "historyCountLine")->isVisible());
        QCOMPARE(item(*s, "historyCountText")->property("text").toString(), QStringLiteral("1 transaksi ditemukan"));
        QVERIFY(item(*s, "transactionItemCard_4"));

        s->click(item(*s, "historySearchClear"));
        QCOMPARE(field->property("text").toString(), QString());
        // Compared without polling: by the time the click returns, the emptied field must already
        // show all rows.
        QCOMPARE(list->property("count").toInt(), 4);

        s->click(item(*s, "historyTypeChip1"));
        // The field is not clicked again, so this also needs the focus to have stayed in it
        // through the clear button and the chip.
        typeText(*s, "an");
        QTRY_COMPARE(list->property("count").toInt(), 3); // "Makanan", "kantor", "Tagihan"
        // The count of 3 would be the same without the chip, as neither "Gaji" nor "gaji maret"
        // contains "an". The missing pill is what shows that the choice of expenses took effect.
        QVERIFY(!item(*s, "historyPill_Gaji"));
        s->click(item(*s, "historyResetFilter"));
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(controller(*s)->typeFilter(), 0);
        QCOMPARE(list->property("count").toInt(), 4);
        QVERIFY(!item(*s, "historyCountLine")->isVisible());
        QVERIFY(item(*s, "historyPill_Gaji"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // The empty view: "Hapus semua filter" only while a filter is active.
    void emptyView()
    {
        auto s = load();
        s->click(item(*s, "historySearchField"));
        typeText(*s, "tidak ada");
        QTRY_VERIFY(item(*s, "historyEmpty")->isVisible());
        QVERIFY(item(*s, "historyClearAll")->isVisible());
        s->click(item(*s, "historyClearAll"));
        QCOMPARE(item(*s, "historySearchField")->property("text").toString(), QString());
        QVERIFY(!item(*s, "historyEmpty")->isVisible());

        // Empties the table behind the holder's back, hence the reload. The view is now empty
        // without any filter, so there is nothing to clear and no count to show.
        TestSupport::wait(m_user->f.db->execute(QStringLiteral("DELETE FROM transactions")));
        reload();
        QTRY_VERIFY(item(*s, "historyEmpty")->isVisible());
        QVERIFY(!item(*s, "historyClearAll")->isVisible());
        QVERIFY(!item(*s, "historyCountLine")->isVisible());
    }

    // A tap opens the edit page with the row.
    void tapOpensTheEditPage()
    {
        auto s = load();
        s->click(item(*s, "transactionItemCard_2"));
        QTRY_VERIFY(item(*s, "editTransactionPage"));
        // The edit page receives the row as a map, where localId is the id in the table.
        const QVariantMap map = item(*s, "editTransactionPage")->property("transaction").toMap();
        QCOMPARE(map.value("localId").toLongLong(), 2);
        QCOMPARE(map.value("category").toString(), QStringLiteral("Transportasi"));
    }

    // Swipe, then confirm or cancel the dialog.
    void swipeDelete_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addRow("confirmed") << true;
        QTest::addRow("cancelled") << false;
    }
    void swipeDelete()
    {
        QFETCH(bool, confirm);
        auto s = load();
        // The pointer is used again only after a cancel; after a confirmed delete the delegate
        // goes away.
        QQuickItem *card = item(*s, "transactionItemCard_2");
        swipeLeft(*s, card);
        QTRY_VERIFY(item(*s, "confirmAccept"));
        QCOMPARE(item(*s, "confirmTitle")->property("text").toString(), QStringLiteral("Hapus Transaksi?"));
        s->click(item(*s, confirm ? "confirmAccept" : "confirmCancel"));
        if (confirm) {
            QTRY_VERIFY(!item(*s, "transactionItemCard_2"));
            QTRY_COMPARE(toastMessage(), QStringLiteral("Transaksi dihapus"));
            QTRY_COMPARE(storedCount(2), 0);
            QCOMPARE(item(*s, "historyList")->property("count").toInt(), 3);
        } else {
            // A position of 0 means the card is fully closed again; polled because it slides back.
            QTRY_COMPARE(card->property("swipe").value<QObject *>()->property("position").toDouble(), 0.0);
            QCOMPARE(storedCount(2), 1);
            QCOMPARE(item(*s, "historyList")->property("count").toInt(), 4);
            QVERIFY(!ToastController::instance()->isVisible());
        }
    }

    // A delete confirmed while a save runs waits for it, then deletes.
    void deleteDuringASaveWaits()
    {
        auto s = load();
        Transaction t{.amount = 1000, .isExpense = true, .category = QStringLiteral("Makanan"), .date = m_now};
        auto adding = transactions()->addTransaction(t);
        // The add runs up to its first wait before the call returns, so the saving state is
        // visible at once.
        QVERIFY(transactions()->isSaving());
        swipeLeft(*s, item(*s, "transactionItemCard_1"));
        QTRY_VERIFY(item(*s, "confirmAccept"));
        s->click(item(*s, "confirmAccept"));
        // The add has to finish first; the toast, the stored row and the list are then polled for
        // the delete that follows it.
        TestSupport::wait(std::move(adding));
        QTRY_COMPARE(toastMessage(), QStringLiteral("Transaksi dihapus"));
        QTRY_COMPARE(storedCount(1), 0);
        QTRY_COMPARE(item(*s, "historyList")->property("count").toInt(), 4); // one added, one gone
        // The removed card's delegate goes on a later pass of the event loop.
        QTRY_VERIFY(!item(*s, "transactionItemCard_1"));
    }

    // The row of an add still being stored has no id yet: a confirmed swipe
    // delete of it deletes nothing and the card slides back.
    void swipeDeleteOfARowStillBeingStored()
    {
        WarningRecorder warnings;
        auto s = load();
        // The database thread waits for the test, so the add stays pending.
        auto gate = std::make_shared<std::binary_semaphore>(0);
        // Blocks on the database thread until the gate opens; work queued later, such as the add
        // below, waits behind it. The gate is shared, so it lives as long as any of its users.
        auto holdTheDatabase = [gate](DbConnection &) { gate->acquire(); };
        QCoro::Task<> held = m_user->f.db->run(std::move(holdTheDatabase));
        // Opens the gate if a check fails and returns early; otherwise the database thread would
        // stay blocked for good.
        auto release = qScopeGuard([gate] { gate->release(); });
        Transaction t{.amount = 1000, .isExpense = true, .category = QStringLiteral("Makanan"), .date = m_now};
        auto adding = transactions()->addTransaction(t);
        // The fifth row is listed while its insert is still waiting, so the list does not depend
        // on the store being done.
        QTRY_COMPARE(item(*s, "historyList")->property("count").toInt(), 5);
        // Its card: the one whose name carries no number.
        const QString prefix = QStringLiteral("transactionItemCard_");
        // Searches depth first from the given item. It is a std::function because a lambda held in
        // an auto variable could not name itself to recurse.
        std::function<QQuickItem *(QQuickItem *)> pendingCard = [&](QQuickItem *at) -> QQuickItem * {
            bool numbered = false;
            // For "transactionItemCard_4" the rest is "4" and converts. An empty or non-numeric
            // rest does not, which marks the pending card. Other items fail to convert too and are
            // ruled out by the prefix.
            at->objectName().mid(prefix.size()).toLongLong(&numbered);
            if (at->objectName().startsWith(prefix) && !numbered)
                return at;
            for (QQuickItem *child : at->childItems()) {
                if (QQuickItem *found = pendingCard(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem *card = nullptr;
        // Searched again on each poll, since the delegate may be made later than the row is
        // counted.
        QTRY_VERIFY((card = pendingCard(s->window()->contentItem())) != nullptr);
        swipeLeft(*s, card);
        QTRY_VERIFY(item(*s, "confirmAccept"));
        s->click(item(*s, "confirmAccept"));
        QTRY_COMPARE(card->property("swipe").value<QObject *>()->property("position").toDouble(), 0.0);
        // No toast at all: the refused delete reports neither success nor failure.
        QVERIFY(!ToastController::instance()->isVisible());
        // The guard is dismissed before the release by hand, because a binary semaphore must not
        // be released while its count is already 1.
        release.dismiss();
        gate->release();
        TestSupport::wait(std::move(held));
        TestSupport::wait(std::move(adding));
        // Four rows from init() and the added one: once the add is stored, the earlier
        // confirmation must not come into effect after all.
        QCOMPARE(m_user->f.rows(QStringLiteral("SELECT id FROM transactions WHERE is_deleted = 0")).size(), 5);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // A failing delete shows the error and the row comes back.
    void failingDeleteBringsTheRowBack()
    {
        auto s = load();
        // Both triggers are needed so that the delete fails whether it removes the row or only
        // flags it. "BEFORE DELETE" gives a trigger named refuse_delete. They are created after
        // init(), whose notes are written by updates.
        for (const char *when : {"BEFORE DELETE", "BEFORE UPDATE"}) {
            const QString sql = QStringLiteral(
                "CREATE TRIGGER refuse_%1 %2 ON transactions BEGIN SELECT RAISE(ABORT, 'disk gone'); END");
            TestSupport::wait(m_user->f.db->execute(
                sql.arg(QString::fromLatin1(when).split(' ').last().toLower(), QString::fromLatin1(when))));
        }
        swipeLeft(*s, item(*s, "transactionItemCard_2"));
        QTRY_VERIFY(item(*s, "confirmAccept"));
        s->click(item(*s, "confirmAccept"));
        QTRY_VERIFY(toastMessage().startsWith(QStringLiteral("Gagal menghapus: ")));
        // The trigger's own message must reach the user, which also shows that this trigger caused
        // the failure and not something else.
        QVERIFY(toastMessage().contains(QStringLiteral("disk gone")));
        QTRY_VERIFY(item(*s, "transactionItemCard_2"));
        QCOMPARE(storedCount(2), 1);
        QCOMPARE(item(*s, "historyList")->property("count").toInt(), 4);
    }

    // 100,000 rows: the list makes only the cards it shows; a keystroke
    // narrows them.
    void hundredThousandRowsMakeFewCards()
    {
        // All inserts run in one transaction, so there is a single commit rather than one for each
        // row, and the wait gets a longer limit of 120 seconds.
        auto bulk = [](DbConnection &c) {
            for (int i = 0; i < 100000; ++i) {
                const SqlRow row{
                    {QStringLiteral("user_id"), user},
                    {QStringLiteral("amount"), qint64(1000 + i)},
                    {QStringLiteral("is_expense"), qint64(i % 3 ? 1 : 0)},
                    {QStringLiteral("category"), i % 2 ? QStringLiteral("Makanan") : QStringLiteral("Gaji")},
                    {QStringLiteral("date"), QStringLiteral("2024-01-01T10:00:00.000")},
                    {QStringLiteral("note"), QStringLiteral("catatan %1").arg(i)},
                    {QStringLiteral("is_synced"), qint64(1)},
                    {QStringLiteral("is_deleted"), qint64(0)}};
                c.insert(QStringLiteral("transactions"), row);
            }
            return 0;
        };
        TestSupport::wait(m_user->f.db->transaction(std::move(bulk)), std::chrono::seconds(120));
        reload();
        auto s = load();
        QQuickItem *list = item(*s, "historyList");
        QCOMPARE(list->property("count").toInt(), 100004);
        // Counts the delegates that exist, not the rows; each name that matches adds 1 as a bool.
        auto cards = [&] {
            int n = 0;
            const QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
            for (QQuickItem *child : content->childItems())
                n += child->objectName().startsWith(QStringLiteral("transactionItemCard_"));
            return n;
        };
        // The lower bound guards against counting in the wrong item, where 0 would pass as "few".
        QVERIFY2(cards() > 0 && cards() < 40, qPrintable(QString::number(cards())));
        // Set on the controller, so the count can be compared right away. The word in front of the
        // number matters: "9999" alone would also match 19999.
        controller(*s)->setSearchQuery(QStringLiteral("catatan 9999"));
        QCOMPARE(list->property("count").toInt(), 11); // 9999 and 99990..99999
        QVERIFY(cards() <= 11);
    }

    void screenshots_data() { Screenshots::addModeAndWidthRows(); }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        // Without a folder for the pictures the test is skipped, not failed.
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QString form = width > 800 ? "desktop" : "phone";
        auto s = load(width);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("history-all-%1-%2").arg(form, mode)));
        s->click(item(*s, "historyTypeChip1"));
        QmlScene::wait(300);
        // On the phone the pill lies past the right edge: the row is scrolled to it first.
        QQuickItem *row = item(*s, "historyChipRow");
        QQuickItem *pill = item(*s, "historyPill_Makanan");
        QVERIFY(row && pill);
        // The pill's place within the scrolled content, which does not change with the current
        // scroll position.
        const qreal pillX = pill->mapToItem(row->property("contentItem").value<QQuickItem *>(), QPointF()).x();
        // The furthest the row can scroll, 0 when all pills fit. With content 700 wide in a row of
        // 390 it is 310: a pill at 200 scrolls to 184, one at 500 stops at 310.
        const qreal maxX = qMax(0.0, row->property("contentWidth").toReal() - row->width());
        row->setProperty("contentX", qBound(0.0, pillX - 16, maxX));
        QmlScene::wait(100);
        s->click(pill);
        QmlScene::wait(300);
        // Makes sure the click really hit the pill before the picture is taken.
        QCOMPARE(controller(*s)->categoryFilter(), QStringLiteral("Makanan"));
        s->click(item(*s, "historySearchField"));
        typeText(*s, "nasi");
        QmlScene::wait(300);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("history-filtered-%1-%2").arg(form, mode)));
        // Added to what is already in the field, so the query becomes "nasixyz", which no row
        // contains.
        typeText(*s, "xyz");
        QmlScene::wait(300);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("history-empty-%1-%2").arg(form, mode)));
        s->click(item(*s, "historyClearAll"));
        QmlScene::wait(300);
        QQuickItem *card = item(*s, "transactionItemCard_2");
        const QPointF start = card->mapToScene(QPointF(card->width() - 20, card->height() / 2));
        // Not swipeLeft(), which lets go at the end: the button stays down here so that the
        // picture catches the card in mid-swipe, 120 pixels along.
        QTest::mousePress(s->window(), Qt::LeftButton, {}, start.toPoint());
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(s->window(), (start - QPointF(20.0 * i, 0)).toPoint(), 16);
        QmlScene::wait(200);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("history-swiping-%1-%2").arg(form, mode)));
        QTest::mouseRelease(s->window(), Qt::LeftButton, {}, (start - QPointF(120, 0)).toPoint());
        QmlScene::wait(300);
    }

    // The list's other states: loading, failed, a user without any
    // transaction, and the question after a swipe.
    void screenshotsOfStates_data() { Screenshots::addModeAndWidthRows(); }
    void screenshotsOfStates()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QString form = width > 800 ? "desktop" : "phone";
        // A failed check in here returns from the lambda only: the test is marked as failed but
        // still goes on to the other states.
        auto shot = [&](QmlScene &s, const char *state) {
            QVERIFY2(ScreenFixture::pictureAtRest(
                         s, QStringLiteral("history-%1-%2-%3").arg(QLatin1String(state), form, mode)),
                     state);
        };
        {
            // The order matters: the dialog needs a row to swipe, the empty view needs the table
            // without rows, and the failure needs the table gone. The block ends the scene before
            // m_user is replaced.
            auto s = load(width);
            swipeLeft(*s, item(*s, "transactionItemCard_2"));
            QTRY_VERIFY(item(*s, "confirmAccept"));
            QCOMPARE(item(*s, "confirmTitle")->property("text").toString(), QStringLiteral("Hapus Transaksi?"));
            shot(*s, "delete-dialog");
            s->click(item(*s, "confirmCancel"));
            QVERIFY(ScreenFixture::settleEntries(*s, 0));

            TestSupport::wait(m_user->f.db->execute(QStringLiteral("DELETE FROM transactions")));
            reload();
            QTRY_VERIFY(item(*s, "historyEmpty")->isVisible());
            shot(*s, "none");

            // Without its table the next load fails, which brings up the error view.
            TestSupport::wait(m_user->f.db->execute(QStringLiteral("DROP TABLE transactions")));
            reload();
            QTRY_VERIFY(item(*s, "historyError")->isVisible());
            shot(*s, "failed");
        }
        // A new sign-in whose lists wait for the database.
        m_user = std::make_unique<ScreenFixture::SignedInHolders>();
        // Taken before signing in; otherwise the lists could be loaded before the scene is there
        // to show them as busy.
        DatabaseHold hold(m_user->f.db.get());
        m_user->signIn(user);
        auto s = load(width);
        QVERIFY(item(*s, "historyBusy")->isVisible());
        shot(*s, "loading");
        // Once the database may go on, the busy view must disappear, which shows that it was the
        // wait and not a stuck state.
        hold.release();
        QTRY_VERIFY(!item(*s, "historyBusy")->isVisible());
    }
};

QTEST_MAIN(TestHistoryPage)
#include "test_history_page.moc"
