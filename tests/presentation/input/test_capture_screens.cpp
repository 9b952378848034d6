// The capture screens in the real QML, offscreen, against real transaction,
// category and notification holders over a temporary database: the input
// hub in both hosts, the manual tab's save, the budget toast, the category
// picker and the edit page. With FENVARO_SHOTS_DIR set it also writes
// pictures of them in light and dark.
#include "../providers/holder_fixture.h"

#include "core/clock.h"
#include "core/platform/keyboard_inset.h"
#include "core/platform/preferences.h"
#include "domain/entities/text_limits.h"
#include "presentation/input/edit_transaction_page.h"
#include "presentation/input/widgets/draggable_input_sheet.h"
#include "presentation/input/widgets/manual_input_tab.h"
#include "presentation/app/app.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "core/platform/haptics.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/app/user_session.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/toast_controller.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

using QmlTestSupport::findItem;
using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;
using namespace ScreenFixture;

namespace {
// Owner of the rows the tests insert and the id they sign in with. The two must match, or the
// holders would not load the rows as this user's.
const QString user = QStringLiteral("u1");

// The root of each scene. The C++ side drives it by calling these functions by name, so a renamed
// function fails at run time and not when compiling. Each pick appends a name and a glyph to
// "picked" as two entries, so a list of two means one pick.
const QByteArray sceneQml = R"(
import QtQuick
import Fenvaro
AppNavigator {
    Rectangle { anchors.fill: parent; color: Theme.colors.background }
    readonly property bool hubOpen: InputHubNavigation.hubEntry !== null
    function openHub(desktop) { InputHubNavigation.openInputHub(desktop, 56) }
    function openEdit(map) { Navigator.push(Qt.resolvedUrl("qrc:/Fenvaro/presentation/input/EditTransactionPage.qml"), { "transaction": map }) }
    property var picked: []
    function openPicker(isExpense, selected) {
        InputHubNavigation.openCategoryPicker(isExpense, selected, function (name, glyph) { picked = picked.concat([name, glyph]) })
    }
    Component { id: later; Rectangle { objectName: "laterSheet"; implicitHeight: 200; color: "white" } }
    function openLater() { Navigator.openSheet(later, {}, null) }
}
)";

// Clicks the item named `name` once more as soon as the navigator entry that
// holds it has started to close, while the entry plays its exit.
class ClickWhileClosing
{
public:
    // Build it after the item is on screen and before the click that closes its entry, otherwise
    // the closed() signal is missed. The scene is held by reference and has to outlive this
    // object.
    ClickWhileClosing(QmlScene &s, const QString &name)
    {
        m_timer.setSingleShot(true);
        // With an interval of 0 the click waits for the next turn of the event loop. The handlers
        // of closed() have then finished, and the entry is already closing but still exists.
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &s, name] {
            // The item is looked up again when the timer fires, since it could be gone by then. In
            // that case "clicked" stays false, and the test that waits for it fails instead of
            // passing without a second click.
            if (QQuickItem *target = ScreenFixture::item(s, name)) {
                s.click(target);
                clicked = true;
            }
        });
        QQuickItem *entry = ScreenFixture::item(s, name);
        // Climbs from the item to the navigator entry that contains it. Items without the property
        // give an invalid QVariant, which reads as false, so the climb goes on until the entry or
        // the top is reached.
        while (entry && !entry->property("isNavEntry").toBool())
            entry = entry->parentItem();
        // The entry is known here only as a QQuickItem, so the signal is connected by its name.
        // The connection fails when there is no entry or it has no such signal, and "connected"
        // lets the test notice this before it relies on the click.
        connected = entry && QObject::connect(entry, SIGNAL(closed()), &m_timer, SLOT(start()));
    }
    bool connected = false;
    bool clicked = false;

private:
    QTimer m_timer;
};

// A note of numbered lines, a little longer than the server takes.
QString longNote()
{
    QString lines;
    // Whole lines are added until the text is at least 200 characters over the limit, so a field
    // that accepts the full text cannot pass as one that cuts it.
    for (int i = 1; lines.size() < TextLimits::noteLength + 200; ++i)
        lines += QStringLiteral("Baris catatan nomor %1 yang panjang\n").arg(i);
    return lines;
}

} // namespace

// Each test starts from its own database and signed-in user, opens a scene of a given width and
// acts on it with clicks, keys and drags. Results are read in three places: the items on screen,
// the controllers behind them and the rows in SQLite. Toast, keyboard inset, clock and haptics are
// shared by the process, so init() puts them back to a known state.
class TestCaptureScreens : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Owns the database fixture "f" and the session's holders. Replaced for each test, so pointers
    // taken from it must not be kept across tests.
    std::unique_ptr<ScreenFixture::SignedInHolders> m_user;
    QList<Haptics::Impact> m_haptics;
    // The clock handler reads this member at each call, so assigning to it moves the time for the
    // screens. At 12:30 the hour's category is Makanan, which the save and budget tests count on
    // when they pick no category.
    QDateTime m_now = QDateTime(QDate(2025, 3, 5), QTime(12, 30), Qt::LocalTime);

    std::unique_ptr<QmlScene> load(int width) { return ScreenFixture::openScene(sceneQml, width); }
    void openHub(QmlScene &s, bool desktop)
    {
        // Untyped parameters of QML functions are QVariants to C++, so the argument has to be
        // wrapped as one. The wait lets the hub's entry finish coming in, since clicks on a moving
        // page could miss.
        QMetaObject::invokeMethod(s.root(), "openHub", Q_ARG(QVariant, desktop));
        QmlScene::wait(400);
    }
    // Asks the session on each call, because init() creates a new one for every test.
    TransactionNotifier *transactions() { return m_user->sessions->transactions(); }
    // The keys are the endings of the object names, so "000" is one key and one tap, while "5",
    // "0" are two.
    void tapKeys(QmlScene &s, const QStringList &keys)
    {
        for (const QString &k : keys)
            s.click(item(s, QStringLiteral("numpadKey_") + k));
    }
    // Reads the table itself and not the holder's list, so it shows what was really stored. The
    // order by id makes index 0 the oldest row.
    QList<SqlRow> storedRows() { return m_user->f.rows(QStringLiteral("SELECT * FROM transactions ORDER BY id")); }

private Q_SLOTS:
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath("prefs.ini"), this);
        // Both handlers capture this object and stay installed for the whole run; the tests clear
        // m_haptics when they want to count pulses from a certain point.
        Haptics::setHandlerForTesting([this](Haptics::Impact i) { m_haptics << i; });
        Clock::setNowForTesting([this] { return m_now; });
    }

    // A fresh database with the user's categories, signed in.
    void init()
    {
        // The old holders and their database are destroyed before new ones are created. Without
        // this line make_unique would build the new set first, while the old one was still alive.
        m_user.reset();
        m_user = std::make_unique<ScreenFixture::SignedInHolders>();
        // The categories go in before the sign-in, because the sign-in starts the loading and
        // would otherwise read an empty table.
        m_user->f.insertEverydayCategories(user);
        m_user->signIn(user);
        // Loading is asynchronous. A scene opened earlier could show the fallback icon or an empty
        // picker.
        WAIT_UNTIL(m_user->sessions->categories()->state().isData() && transactions()->state().isData());
        m_haptics.clear();
        // The toast controller outlives a test, so a message left by the previous one would
        // satisfy the next test's check that a toast is visible.
        ToastController::instance()->dismiss();
        KeyboardInset::instance()->setBottom(0);
        m_now = QDateTime(QDate(2025, 3, 5), QTime(12, 30), Qt::LocalTime);
    }
    void cleanup() { m_user.reset(); }

    // The hub opens on "Manual" with the other tabs unbuilt; a tapped tab is
    // built once the slide ends, and a page that left the view starts afresh.
    void hubOpensOnManual_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addRow("dialog") << true;
        QTest::addRow("sheet") << false;
    }
    void hubOpensOnManual()
    {
        QFETCH(bool, desktop);
        // Created before the scene so that warnings raised while the QML loads are recorded too.
        WarningRecorder warnings;
        auto s = load(desktop ? 1280 : 390);
        openHub(*s, desktop);
        QCOMPARE(depth(*s), 1);
        QQuickItem *hub = item(*s, "inputHubPage");
        QVERIFY(hub);
        // The dialog has rounded corners of 24, while the phone page leaves its corners square
        // because the sheet around it is the visible surface.
        QCOMPARE(hub->property("radius").toDouble(), desktop ? 24.0 : 0.0);
        QVERIFY(item(*s, "manualInputTab"));
        QVERIFY(!item(*s, "aiTextTab"));
        QVERIFY(!item(*s, "scanReceiptTab"));
        if (!desktop) {
            QQuickItem *barrier = item(*s, "sheetBarrier");
            QVERIFY(barrier);
            QCOMPARE(barrier->property("label").toString(), QStringLiteral("Tutup catat transaksi"));
        }

        // Typed so that a kept page can be told from a rebuilt one: after leaving the tab and
        // coming back the amount has to read "0" again, not "7".
        tapKeys(*s, {"7"});
        QCOMPARE(object<ManualInputController>(*s, "manualInputController")->amountText(), QStringLiteral("7"));
        s->click(item(*s, "inputHubTab0"));
        // Much shorter than the slide, so the check below looks at the hub while it is still
        // moving.
        QmlScene::wait(60); // sliding: the AI page is still an empty box
        QVERIFY(!item(*s, "aiTextTab"));
        QTRY_VERIFY(item(*s, "aiTextTab"));
        QCOMPARE(item(*s, "aiTextGlyph")->property("codePoint").toInt(), int(Glyph::bot));
        QVERIFY(!item(*s, "scanReceiptTab"));     // passed through, never settled on
        QTRY_VERIFY(!item(*s, "manualInputTab")); // out of view: discarded
        s->click(item(*s, "inputHubTab2"));
        QTRY_VERIFY(item(*s, "manualInputTab"));
        QmlScene::wait(400);
        QCOMPARE(object<ManualInputController>(*s, "manualInputController")->amountText(), QStringLiteral("0"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Only the header drags the phone sheet; far enough closes the hub,
    // else it snaps back.
    void headerDragsTheSheet_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<bool>("closes");
        QTest::addRow("100 px slowly") << 100 << 40 << false;
        QTest::addRow("101 px slowly") << 101 << 40 << true;
        QTest::addRow("fast fling") << 40 << 2 << true;
        QTest::addRow("upward fling") << -60 << 2 << false;
    }
    void headerDragsTheSheet()
    {
        QFETCH(int, distance);
        QFETCH(int, stepMs);
        QFETCH(bool, closes);
        auto s = load(390);
        openHub(*s, false);
        QQuickItem *sheet = item(*s, "draggableInputSheet");
        QVERIFY(sheet);
        // 24 px under the sheet's top edge is inside the header, the part that accepts the drag.
        const QPoint start = sheet->mapToScene(QPointF(sheet->width() / 3, 24)).toPoint();
        QTest::mousePress(s->window(), Qt::LeftButton, {}, start);
        const int steps = 10;
        // The multiplication comes before the division, so integer rounding does not add up and
        // the last move lands on the exact distance. For 101 px the steps are 10, 20, 30 and so
        // on, ending at 101.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(s->window(), start + QPoint(0, distance * i / steps), stepMs);
        // Just the slow downward rows are compared in mid-drag: the sheet must follow the pointer
        // one to one from its rest position at 56. An upward drag leaves it at rest.
        if (distance > 0 && stepMs > 10)
            QTRY_COMPARE(sheet->mapToScene(QPointF(0, 0)).y(), 56.0 + distance);
        QTest::mouseRelease(s->window(), Qt::LeftButton, {}, start + QPoint(0, distance), stepMs);
        QmlScene::wait(500);
        QCOMPARE(depth(*s), closes ? 0 : 1);
        // The navigator's depth and the hub's own record of its entry must agree. If the record
        // outlived the closed sheet, the hub would still count as open.
        QCOMPARE(s->root()->property("hubOpen").toBool(), !closes);
        if (!closes) {
            QCOMPARE(sheet->mapToScene(QPointF(0, 0)).y(), 56.0);
            QCOMPARE(sheet->opacity(), 1.0);
        }
    }

    void sheetFadesAndIgnoresDragsWhileSnapping()
    {
        auto s = load(390);
        openHub(*s, false);
        QQuickItem *sheet = item(*s, "draggableInputSheet");
        auto *ctl = object<DraggableSheetController>(*s, "draggableSheetController");
        QVERIFY(ctl);
        // Drives the controller directly to get an exact offset, which simulated mouse moves might
        // not give. An offset of 56 lowers the opacity by 56 / 280 to 0.8 and puts the sheet's top
        // at 56 + 56 = 112.
        ctl->dragUpdate(56);
        QVERIFY(qAbs(sheet->opacity() - 0.8) < 1e-6);
        QCOMPARE(sheet->mapToScene(QPointF(0, 0)).y(), 112.0);
        QVERIFY(!ctl->dragEnd(0));
        // Read right after the release. The drag that follows must not push the sheet further down
        // than this while it returns.
        const double during = ctl->dragOffset();
        ctl->dragUpdate(200);
        QVERIFY(ctl->dragOffset() <= during);
        QTRY_COMPARE(sheet->mapToScene(QPointF(0, 0)).y(), 56.0);
        QCOMPARE(depth(*s), 1);

        // A drag on the tab page does not move the sheet.
        QQuickItem *amount = item(*s, "manualAmount");
        // Starts in the middle of the amount, well below the header, and moves 200 px, which would
        // be enough to close the sheet if the page passed the drag on.
        const QPoint start = amount->mapToScene(QPointF(amount->width() / 2, amount->height() / 2)).toPoint();
        QTest::mousePress(s->window(), Qt::LeftButton, {}, start);
        for (int dy = 20; dy <= 200; dy += 20)
            QTest::mouseMove(s->window(), start + QPoint(0, dy), 30);
        QTest::mouseRelease(s->window(), Qt::LeftButton, {}, start + QPoint(0, 200), 30);
        QmlScene::wait(400);
        QCOMPARE(ctl->dragOffset(), 0.0);
        QCOMPARE(depth(*s), 1);

        // The keyboard shrinks the sheet, never below 220.
        QQuickItem *surface = item(*s, "draggableInputSheetSurface");
        // The same heights as the rule gives for an 844 px screen: 844 - 56 = 788 without a
        // keyboard, 488 with one of 300, and the minimum of 220 for one of 700.
        QCOMPARE(surface->height(), 788.0);
        KeyboardInset::instance()->setBottom(300);
        QTRY_COMPARE(surface->height(), 488.0);
        KeyboardInset::instance()->setBottom(700);
        QTRY_COMPARE(surface->height(), 220.0);
        KeyboardInset::instance()->setBottom(0);
        QTRY_COMPARE(surface->height(), 788.0);
    }

    // The whole way: numpad, category, save; the row is in SQLite, the
    // notice and the toast are shown and the hub is closed.
    void numpadSaveStoresTheRow_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addRow("dialog") << true;
        QTest::addRow("sheet") << false;
    }
    void numpadSaveStoresTheRow()
    {
        QFETCH(bool, desktop);
        WarningRecorder warnings;
        auto s = load(desktop ? 1280 : 390);
        openHub(*s, desktop);
        auto *ctl = object<ManualInputController>(*s, "manualInputController");
        // Makanan comes from the hour rule at 12:30. The switch to income and back checks that the
        // visible chip and the controller change together.
        QCOMPARE(ctl->selectedCategory(), QStringLiteral("Makanan")); // 12:30
        s->click(item(*s, "typeIncome"));
        QCOMPARE(ctl->selectedCategory(), QStringLiteral("Gaji"));
        QCOMPARE(item(*s, "manualCategoryLabel")->property("text").toString(), QStringLiteral("Gaji"));
        QCOMPARE(ctl->chipColor(), QColor::fromRgba(0xFF10B981));
        QCOMPARE(ctl->chipGlyph(), int(Glyph::wallet));
        s->click(item(*s, "typeExpense"));
        QCOMPARE(ctl->selectedCategory(), QStringLiteral("Makanan"));

        // The picker opens above the hub as a sheet of its own. Picking a tile has to close that
        // sheet alone and leave the hub with the new category.
        s->click(item(*s, "manualCategoryChip"));
        QmlScene::wait(350);
        QVERIFY(item(*s, "categoryPickerSheet"));
        s->click(item(*s, "categoryTile_Transportasi"));
        QmlScene::wait(350);
        QVERIFY(!item(*s, "categoryPickerSheet"));
        QCOMPARE(ctl->selectedCategory(), QStringLiteral("Transportasi"));

        // The text goes through "5", "50" and "50000"; delete makes it "5000" and the last 0
        // brings back "50000".
        tapKeys(*s, {"5", "0", "000"});
        s->click(item(*s, "numpadDelete"));
        tapKeys(*s, {"0"});
        QCOMPARE(item(*s, "manualAmount")->property("text").toString(), QStringLiteral("Rp 50.000"));
        // The taps above pulse as well. After clearing, the one medium pulse expected below is
        // that of the save, and a second one would show that the second click had been accepted.
        m_haptics.clear();
        // A second click while the hub plays its exit stores nothing more.
        ClickWhileClosing again(*s, QStringLiteral("numpadSave"));
        QVERIFY(again.connected);
        s->click(item(*s, "numpadSave"));
        // Makes sure that the second click really took place. Without this the single stored row
        // would prove nothing about repeated clicks.
        QTRY_VERIFY(again.clicked);
        QTRY_VERIFY(!item(*s, "inputHubPage"));
        QCOMPARE(depth(*s), 0);
        QCOMPARE(m_haptics, QList<Haptics::Impact>{Haptics::Impact::medium});
        const QList<SqlRow> rows = storedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("amount")).toLongLong(), 50000);
        QCOMPARE(rows[0].value(QStringLiteral("category")).toString(), QStringLiteral("Transportasi"));
        QCOMPARE(rows[0].value(QStringLiteral("is_expense")).toLongLong(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("user_id")).toString(), user);
        // An entry without a note is stored as NULL and not as an empty string.
        QVERIFY(rows[0].value(QStringLiteral("note")).isNull());
        const QList<AppNotification> notices = m_user->sessions->notifications()->notifications();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.value(0).title, QStringLiteral("Pengeluaran Dicatat"));
        QCOMPARE(notices.value(0).body, QStringLiteral("-Rp 50.000 \u2022 Transportasi"));
        QCOMPARE(toastMessage(), QStringLiteral("Berhasil Disimpan"));
        QCOMPARE(toastType(), QStringLiteral("success"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // The tab closes its own hub: a confirmation sheet the layout opened
    // above it stays.
    void saveKeepsASheetAboveTheHub()
    {
        auto s = load(1280);
        openHub(*s, true);
        tapKeys(*s, {"9"});
        auto *ctl = object<ManualInputController>(*s, "manualInputController");
        // Puts another sheet on top of the hub, so that the entry to close is no longer the
        // topmost. Popping the top would remove the wrong one.
        QMetaObject::invokeMethod(s->root(), "openLater");
        QmlScene::wait(300);
        QCOMPARE(depth(*s), 2);
        // The save is started on the controller because the sheet covers the keypad. Awaiting the
        // task makes sure that the row is stored before the depth is read.
        TestSupport::wait(ctl->runSave());
        QmlScene::wait(400);
        QCOMPARE(depth(*s), 1);
        QVERIFY(item(*s, "laterSheet"));
        QVERIFY(!item(*s, "inputHubPage"));
        QCOMPARE(storedRows().size(), 1);
    }

    // Spending before the save is 700.000 of 1.000.000. Adding 150.000 gives 850.000 and passes
    // the mark of 800.000; adding 400.000 gives 1.100.000 and passes the limit. With a threshold
    // of 0.6 the mark of 600.000 was already behind, so nothing is crossed and the plain success
    // toast appears.
    void budgetCrossingShowsItsToast_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("type");
        QTest::addRow("warning") << 0.8 << "150000"
                                 << "Anggaran Makanan sudah mencapai 80%! (Rp 850.000 / Rp 1.000.000)"
                                 << "warning";
        QTest::addRow("0.29") << 0.29 << "150000"
                              << "Anggaran Makanan sudah mencapai 29%! (Rp 850.000 / Rp 1.000.000)"
                              << "warning";
        QTest::addRow("over the limit") << 0.8 << "400000"
                                        << "Anggaran Makanan MELAMPAUI BATAS! (Rp 1.100.000 / Rp 1.000.000)"
                                        << "error";
        QTest::addRow("no crossing") << 0.6 << "150000"
                                     << "Berhasil Disimpan"
                                     << "success";
    }
    void budgetCrossingShowsItsToast()
    {
        QFETCH(double, threshold);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(QString, type);
        // 70 % spent this month before the save.
        m_user->f.insertBudget(user, QStringLiteral("Makanan"), 1000000, threshold);
        // A threshold of 0.29 means 290.000, which 700.000 would already have passed. This row
        // starts at 100.000 instead.
        if (threshold < 0.5) // 0.29 is crossed from below: nothing spent before
            m_user->f.insertTransaction(user, 100000, true, QStringLiteral("Makanan"), "2025-03-02T10:00:00.000");
        else
            m_user->f.insertTransaction(user, 700000, true, QStringLiteral("Makanan"), "2025-03-02T10:00:00.000");
        // The fixture writes straight to the database, so the holder has to reload before it knows
        // of the earlier spending.
        TestSupport::wait(transactions()->loadTransactions());
        auto s = load(390);
        openHub(*s, false);
        // Replaces the row's amount so that the total is again 850.000, from 100.000 + 750.000,
        // and matches the message in the table.
        if (threshold < 0.5)
            amount = QStringLiteral("750000");
        for (const QChar ch : amount)
            tapKeys(*s, {QString(ch)});
        s->click(item(*s, "numpadSave"));
        QTRY_COMPARE(depth(*s), 0);
        QTRY_VERIFY(ToastController::instance()->isVisible());
        QCOMPARE(toastType(), type);
        QCOMPARE(toastMessage(), message);
        // The recorded expense gives one notice, and a crossed threshold or limit adds a second.
        QCOMPARE(m_user->sessions->notifications()->notifications().size(), type == "success" ? 1 : 2);
        // Guards first() on the next line, which must not be called on an empty list.
        QVERIFY(!m_user->sessions->notifications()->notifications().isEmpty());
        QCOMPARE(m_user->sessions->notifications()->notifications().first().title,
                 QStringLiteral("Pengeluaran Dicatat"));
    }

    void zeroNeverSaves_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addRow("0") << QStringList{"0"};
        // The "000" key is appended to the initial "0", so one tap shows four zeros. The text is
        // longer than "0", but its value is still zero and must be refused.
        QTest::addRow("0000") << QStringList{"000"};
    }
    void zeroNeverSaves()
    {
        QFETCH(QStringList, keys);
        auto s = load(390);
        openHub(*s, false);
        tapKeys(*s, keys);
        s->click(item(*s, "numpadSave"));
        // A fixed wait, because the test is about something that must not happen. A polling check
        // would succeed at once, before a wrong save had time to finish.
        QmlScene::wait(300);
        QCOMPARE(depth(*s), 1);
        QVERIFY(storedRows().isEmpty());
        QVERIFY(!ToastController::instance()->isVisible());
    }

    // A refused save shows why, keeps what was typed and stores nothing.
    void refusedSaveKeepsTheAmount_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::addRow("nobody signed in")
            << "signedOut"
            << "Gagal menyimpan: Sesi tidak aktif. Silakan login ulang untuk menyimpan transaksi.";
        QTest::addRow("another save running")
            << "busy"
            << "Gagal menyimpan: Sedang menyimpan transaksi lain. Coba lagi dalam beberapa detik.";
        QTest::addRow("failing database") << "database"
                                          << "Gagal menyimpan: ";
    }
    void refusedSaveKeepsTheAmount()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        if (cause == "signedOut")
            m_user->sessions->setUser(std::nullopt);
        // The trigger aborts every insert into the table, so the failure comes from SQLite itself
        // while the user is signed in and the rest works.
        if (cause == "database")
            TestSupport::wait(m_user->f.db->execute(QStringLiteral(
                "CREATE TRIGGER no_insert BEFORE INSERT ON transactions BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        auto s = load(390);
        openHub(*s, false);
        tapKeys(*s, {"2", "5", "000"});
        // Holds the competing save, and stays empty in the other rows. It lives outside the if so
        // that the task is still there to be awaited once the refusal has been seen.
        std::optional<QCoro::Task<std::optional<OverspendingResult>>> other;
        // A QCoro task starts running when the function is called, so the holder is already
        // occupied when the save key is clicked below.
        if (cause == "busy") // another screen's save holds the holder meanwhile
            other.emplace(transactions()->addTransaction(
                Transaction{.amount = 1, .isExpense = true, .category = QStringLiteral("Lainnya"), .date = m_now}));
        s->click(item(*s, "numpadSave"));
        QTRY_VERIFY(ToastController::instance()->isVisible());
        QCOMPARE(toastType(), QStringLiteral("error"));
        // Awaited only after the refusal has appeared; waiting before the click would free the
        // holder and the save would succeed. The task can only be moved, hence std::move.
        if (cause == "busy")
            TestSupport::wait(std::move(*other));
        QVERIFY2(toastMessage().startsWith(message), qPrintable(toastMessage()));
        // The text of the error is shown to the user without the technical prefix in front of it.
        QVERIFY(!toastMessage().contains(QStringLiteral("Exception: ")));
        QCOMPARE(depth(*s), 1);
        auto *ctl = object<ManualInputController>(*s, "manualInputController");
        // The typed amount stays and the saving flag is cleared, so the user can try again without
        // typing it anew.
        QCOMPARE(ctl->amountText(), QStringLiteral("25000"));
        QVERIFY(!ctl->isSaving());
        const QList<SqlRow> rows = storedRows();
        // In the busy case the one row is the other screen's with amount 1; a row of 25000 would
        // mean that the refused save went through after all.
        QCOMPARE(rows.size(), cause == "busy" ? 1 : 0); // only the other screen's row
        for (const SqlRow &r : rows)
            QCOMPARE(r.value(QStringLiteral("amount")).toLongLong(), 1);
    }

    // Once the row is stored the save is done, even when the list cannot be
    // read again afterwards: the hub closes, so no retry stores it twice.
    void storedRowEndsTheSaveDespiteALaterFailure()
    {
        // A row that cannot be read appears with every insert: the reload
        // after the store fails.
        TestSupport::wait(m_user->f.db->execute(QStringLiteral(
            "CREATE TRIGGER unreadable AFTER INSERT ON transactions WHEN NEW.category <> 'x' BEGIN "
            "INSERT INTO transactions (user_id, amount, is_expense, category, date, is_synced, is_deleted) "
            "VALUES (NEW.user_id, 1, 1, 'x', 'bukan tanggal', 1, 0); END")));
        auto s = load(390);
        openHub(*s, false);
        tapKeys(*s, {"4", "000"});
        s->click(item(*s, "numpadSave"));
        QTRY_COMPARE(depth(*s), 0);
        // The message is that of a normal save: the failed reload must not turn a stored row into
        // an error.
        QCOMPARE(toastMessage(), QStringLiteral("Berhasil Disimpan"));
        // Selects by amount because the trigger's row, with amount 1, is in the table as well.
        QCOMPARE(m_user->f.rows(QStringLiteral("SELECT id FROM transactions WHERE amount = 4000")).size(), 1);
    }

    // The widths on both sides of each limit, this time measured in a real window, to show that
    // the grid is given the window's width and applies the same rule as columnsFor.
    void pickerColumnsFollowTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("350") << 350 << 2;
        QTest::addRow("351") << 351 << 3;
        QTest::addRow("600") << 600 << 3;
        QTest::addRow("601") << 601 << 5;
    }
    void pickerColumnsFollowTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        auto s = load(width);
        QMetaObject::invokeMethod(s->root(), "openPicker", Q_ARG(QVariant, true),
                                  Q_ARG(QVariant, QStringLiteral("Makanan")));
        QmlScene::wait(350);
        QQuickItem *grid = item(*s, "categoryPickerGrid");
        QVERIFY(grid);
        QCOMPARE(grid->property("columns").toInt(), columns);
        // Square tiles, the selected one marked.
        QQuickItem *tile = item(*s, "categoryTile_Makanan");
        QCOMPARE(tile->width(), tile->height());
        // Both tiles contain a badge item, so its visibility is what tells the selected tile from
        // the others.
        QVERIFY(findItem(tile, "categoryTileBadge")->isVisible());
        QVERIFY(!findItem(item(*s, "categoryTile_Transportasi"), "categoryTileBadge")->isVisible());
        QVERIFY(!item(*s, "categoryTile_Gaji")); // expense list only
        // The sheet may take at most 70 % of the window's height. Half a pixel is allowed for
        // rounding.
        QVERIFY(item(*s, "categoryPickerSheet")->height() <= s->window()->height() * 0.7 + 0.5);
    }

    // Each opening ends once: a pick answers once, the close button and
    // "Kelola Kategori" answer nothing.
    void pickerOutcomes()
    {
        auto s = load(390);
        // Opens the picker for income with nothing selected. The three openings share one scene,
        // so "picked" keeps its content and shows whether a later outcome added to it.
        auto open = [&] {
            QMetaObject::invokeMethod(s->root(), "openPicker", Q_ARG(QVariant, false), Q_ARG(QVariant, QString()));
            QmlScene::wait(350);
        };
        open();
        QQuickItem *gaji = item(*s, "categoryTile_Gaji");
        s->click(gaji);
        // Clicks the tile's place in the scene right after the first tap, while the sheet is still
        // leaving. A second answer would append another name and glyph to the list.
        s->click(gaji->mapToScene(QPointF(gaji->width() / 2, gaji->height() / 2))); // a second tap while closing
        QmlScene::wait(350);
        QCOMPARE(s->root()->property("picked").toList(), (QVariantList{QStringLiteral("Gaji"), int(Glyph::wallet)}));
        QCOMPARE(depth(*s), 0);
        open();
        s->click(item(*s, "categoryPickerClose"));
        QmlScene::wait(350);
        QCOMPARE(depth(*s), 0);
        open();
        s->click(item(*s, "categoryPickerManage"));
        QmlScene::wait(400);
        // One entry remains: the picker has closed and the management page took its place, rather
        // than opening above it.
        QCOMPARE(depth(*s), 1);
        QVERIFY(item(*s, "categoryManagementPage"));
        QCOMPARE(s->root()->property("picked").toList().size(), 2);
    }

    // Categories that arrive after the hub opened give the chip its icon
    // and colour.
    void chipFollowsCategoriesLoadedLater()
    {
        // Signing out empties the categories before the hub opens. The hour rule still names
        // Makanan, but there is no category to take the look from, so the chip shows the plain
        // circle.
        m_user->sessions->setUser(std::nullopt);
        WAIT_UNTIL(m_user->sessions->categories()->state().isData());
        auto s = load(390);
        openHub(*s, false);
        auto *ctl = object<ManualInputController>(*s, "manualInputController");
        QCOMPARE(ctl->selectedCategory(), QStringLiteral("Makanan")); // 12:30
        QCOMPARE(ctl->chipGlyph(), int(Glyph::circle));
        m_user->sessions->setUser(user);
        // Waits for the category to be found by name and type, the condition for the chip's look,
        // and not merely for some data to arrive.
        WAIT_UNTIL(CategoryLookup::find(QStringLiteral("Makanan"), true).has_value());
        QCOMPARE(ctl->chipGlyph(), int(Glyph::utensils));
        QCOMPARE(ctl->chipColor(), QColor::fromRgba(0xFFF97316));
        // The role names a theme colour for the fallback. It must be empty once the category's own
        // colour applies.
        QCOMPARE(ctl->chipColorRole(), QString());
    }

    // Loading or failed: the empty text, then the grid once the list is there;
    // a name with markup is shown as it is.
    void pickerWhileLoadingAndPlainNames()
    {
        m_user->sessions->setUser(std::nullopt);
        WAIT_UNTIL(m_user->sessions->categories()->state().isData());
        auto s = load(390);
        QMetaObject::invokeMethod(s->root(), "openPicker", Q_ARG(QVariant, true), Q_ARG(QVariant, QString()));
        QmlScene::wait(350);
        QVERIFY(item(*s, "categoryPickerEmpty")->isVisible());
        QCOMPARE(item(*s, "categoryPickerEmpty")->property("text").toString(),
                 QStringLiteral("Tidak ada kategori tersedia"));
        // As rich text this name would lose its tags and try to load an image. The tile must show
        // the characters themselves.
        const QString markup = QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"><b>Kopi</b>");
        // Inserted before the user signs in again, so that the load started by the sign-in
        // contains it while the picker is already open.
        m_user->f.insertCategory(user, markup, true, QStringLiteral("coffee"), 0xFF795548);
        m_user->sessions->setUser(user);
        // The grid may not exist at the first tries, so the lookup is tested before the item is
        // used.
        QTRY_VERIFY(item(*s, "categoryPickerGrid") && item(*s, "categoryPickerGrid")->isVisible());
        QVERIFY(!item(*s, "categoryPickerEmpty")->isVisible());
        QQuickItem *name = findItem(item(*s, "categoryTile_" + markup), "categoryTileName");
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), markup);
        QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));
    }

    void edit_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addRow("desktop") << true;
        QTest::addRow("phone") << false;
    }
    // The edit page: its toggles, the fallback look and the save that keeps
    // the row's id, backend id and date.
    void edit()
    {
        QFETCH(bool, desktop);
        WarningRecorder warnings;
        // The row has a backend id and a date in UTC notation, two things a careless save could
        // drop or rewrite. The checks at the end compare both.
        const qint64 id =
            m_user->f.insertTransaction(user, 50000, true, QStringLiteral("Makanan"),
                                        QStringLiteral("2025-03-01T02:00:00.000Z"), QStringLiteral("pbrec000000001"));
        TestSupport::wait(transactions()->loadTransactions());
        // The date is read back as stored text and compared as text after the save, which also
        // catches a change of notation for the same moment.
        const QString storedDate = m_user->f.rows(QStringLiteral("SELECT date FROM transactions WHERE id = ?"), {id})[0]
                                       .value(QStringLiteral("date"))
                                       .toString();
        auto s = load(desktop ? 1280 : 390);
        QVariantMap map = transactions()->model()->get(0);
        QMetaObject::invokeMethod(s->root(), "openEdit", Q_ARG(QVariant, map));
        QmlScene::wait(400);
        auto *ctl = object<EditTransactionController>(*s, "editTransactionController");
        QVERIFY(ctl);
        QCOMPARE(item(*s, "editAmount")->property("text").toString(), QStringLiteral("Rp 50.000"));
        // The stored amount counts as typed text, so the key is appended: "50000" becomes "500005"
        // and is not replaced.
        tapKeys(*s, {"5"});
        QCOMPARE(ctl->amountText(), QStringLiteral("500005"));

        s->click(item(*s, "typeIncome"));
        // Makanan is no income category, so the page falls back to Lainnya. That name exists for
        // both types, and the colour and icon checked next belong to the income one.
        QCOMPARE(ctl->selectedCategory(), QStringLiteral("Lainnya"));
        QCOMPARE(ctl->categoryColor(), QColor::fromRgba(0xFF8B5CF6)); // the income "Lainnya"
        QCOMPARE(ctl->categoryGlyph(), int(Glyph::gift));
        s->click(item(*s, "typeExpense"));
        QCOMPARE(ctl->selectedCategory(), QStringLiteral("Lainnya")); // "Makanan" does not come back
        // A name that matches no category, as when the category of an old transaction is gone. The
        // look falls back to neutral, but the name stays and must be saved unchanged.
        ctl->pickCategory(QStringLiteral("Hilang"));
        QCOMPARE(ctl->categoryGlyph(), int(Glyph::circle));
        QCOMPARE(ctl->categoryColorRole(), QStringLiteral("textSecondary"));
        QCOMPARE(ctl->circleColorRole(), QStringLiteral("expense"));
        QCOMPARE(item(*s, "editCategoryName")->property("text").toString(), QStringLiteral("Hilang"));
        // The note stops at the length the server takes.
        item(*s, "editNoteField")->setProperty("text", QString(TextLimits::noteLength + 20, QLatin1Char('n')));
        QCOMPARE(ctl->note().size(), TextLimits::noteLength);

        // The keyboard hides the keypad; the app bar's save remains.
        KeyboardInset::instance()->setBottom(280);
        QTRY_VERIFY(!item(*s, "customNumpad")->isVisible());
        KeyboardInset::instance()->setBottom(0);
        QTRY_VERIFY(item(*s, "customNumpad")->isVisible());

        // Hovering the app bar's save names it.
        QQuickItem *save = item(*s, "editSaveButton");
        QObject *tip = ScreenFixture::toolTipOf(save);
        QVERIFY(tip);
        // The pointer has to be moved in the window, since the tooltip reacts to hovering and not
        // to a property set from outside.
        QTest::mouseMove(s->window(), save->mapToScene(QPointF(20, 20)).toPoint());
        QTRY_VERIFY(tip->property("visible").toBool());
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Simpan"));

        // Replaces the overlong note and has blanks at both ends, which the save must trim to
        // "makan siang".
        item(*s, "editNoteField")->setProperty("text", QStringLiteral("  makan siang  "));
        QSignalSpy saved(ctl, &EditTransactionController::saved);
        // A second click while the page slides away writes nothing more.
        ClickWhileClosing again(*s, QStringLiteral("editSaveButton"));
        QVERIFY(again.connected);
        s->click(item(*s, "editSaveButton"));
        QTRY_VERIFY(again.clicked);
        QTRY_VERIFY(!item(*s, "editSaveButton"));
        // One signal and one row show that the click during the exit was ignored; the signal count
        // would reveal a second write that left the same values.
        QCOMPARE(saved.count(), 1);
        QCOMPARE(toastMessage(), QStringLiteral("Transaksi berhasil diperbarui"));
        const QList<SqlRow> rows = storedRows();
        QCOMPARE(rows.size(), 1);
        // The id, backend id, date and owner are unchanged, so the existing row was updated and
        // not replaced by a new one.
        QCOMPARE(rows[0].value(QStringLiteral("id")).toLongLong(), id);
        QCOMPARE(rows[0].value(QStringLiteral("amount")).toLongLong(), 500005);
        QCOMPARE(rows[0].value(QStringLiteral("category")).toString(), QStringLiteral("Hilang"));
        QCOMPARE(rows[0].value(QStringLiteral("is_expense")).toLongLong(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("note")).toString(), QStringLiteral("makan siang"));
        QCOMPARE(rows[0].value(QStringLiteral("pb_id")).toString(), QStringLiteral("pbrec000000001"));
        QCOMPARE(rows[0].value(QStringLiteral("date")).toString(), storedDate);
        QCOMPARE(rows[0].value(QStringLiteral("user_id")).toString(), user);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void editLongNote_data()
    {
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("paste");
        QTest::addRow("desktop, pasted") << true << true;
        QTest::addRow("phone, pasted") << false << true;
        QTest::addRow("phone, typed after a long note") << false << false;
    }
    // A long note, pasted or typed at the end of one already near the limit,
    // stops at the length the server takes in the field itself, and the
    // field stays above the keypad: it scrolls inside, the caret in view.
    void editLongNote()
    {
        QFETCH(bool, desktop);
        QFETCH(bool, paste);
        m_user->f.insertTransaction(user, 50000, true, QStringLiteral("Makanan"),
                                    QStringLiteral("2025-03-01T09:00:00.000"));
        TestSupport::wait(transactions()->loadTransactions());
        auto s = load(desktop ? 1280 : 390);
        QMetaObject::invokeMethod(s->root(), "openEdit", Q_ARG(QVariant, transactions()->model()->get(0)));
        // Waits until the page has stopped moving, because the positions measured below are scene
        // coordinates.
        QVERIFY(settleEntries(*s));
        auto *ctl = object<EditTransactionController>(*s, "editTransactionController");
        QQuickItem *field = item(*s, "editNoteField");
        QQuickItem *box = item(*s, "editNoteBox");
        QQuickItem *numpad = item(*s, "customNumpad");
        QVERIFY(ctl && field && box && numpad);
        // Taken before the note goes in, to show later that the box has grown with the text,
        // though not down to the keypad.
        const qreal emptyHeight = box->height();
        const QString lines = longNote();
        s->click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        if (paste) {
            QGuiApplication::clipboard()->setText(lines);
            QTest::keySequence(s->window(), QKeySequence::Paste);
        } else {
            // Three characters below the limit. Of the six letters typed afterwards three fit and
            // three must be refused.
            ctl->setNote(lines.left(TextLimits::noteLength - 3));
            QMetaObject::invokeMethod(field, "forceActiveFocus");
            // Places the caret behind the text that was just set, so that the keys add at the end
            // and do not insert somewhere inside.
            field->setProperty("cursorPosition", field->property("length"));
            for (char c : QByteArray("abcdef"))
                QTest::keyClick(s->window(), c);
        }
        QmlScene::wait(100);
        const QString shown = field->property("text").toString();
        QCOMPARE(shown.size(), TextLimits::noteLength);
        // The controller must hold what the field shows. A cut made on one side alone would save a
        // note other than the visible one.
        QCOMPARE(ctl->note(), shown);
        // The beginning of the note is kept and the surplus at the end is dropped.
        QVERIFY(shown.startsWith(paste ? lines.left(100) : lines.left(TextLimits::noteLength - 3)));

        QVERIFY(numpad->isVisible());
        const QRectF boxRect = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        const qreal numpadTop = numpad->mapToScene(QPointF(0, 0)).y();
        QVERIFY2(
            boxRect.bottom() <= numpadTop,
            qPrintable(QStringLiteral("box ends at %1, keypad starts at %2").arg(boxRect.bottom()).arg(numpadTop)));
        QVERIFY(box->height() > emptyHeight);
        // The caret's rectangle is given in the field's coordinates. Both are mapped to the scene
        // because the field scrolls inside the box, and a caret outside the box would mean typing
        // out of sight.
        const QRectF caret = field->mapRectToScene(field->property("cursorRectangle").toRectF());
        QVERIFY2(boxRect.contains(caret), qPrintable(QStringLiteral("caret at %1").arg(caret.y())));
        QCOMPARE(storedRows().size(), 1);
    }

    void editRefusals()
    {
        const qint64 id = m_user->f.insertTransaction(user, 7, true, QStringLiteral("Makanan"),
                                                      QStringLiteral("2025-03-01T09:00:00.000"));
        TestSupport::wait(transactions()->loadTransactions());
        auto s = load(390);
        QMetaObject::invokeMethod(s->root(), "openEdit", Q_ARG(QVariant, transactions()->model()->get(0)));
        QmlScene::wait(400);
        auto *ctl = object<EditTransactionController>(*s, "editTransactionController");
        // Deleting the only digit of 7 leaves "0", which the page has to refuse with a message.
        s->click(item(*s, "numpadDelete"));
        QCOMPARE(ctl->amountText(), QStringLiteral("0"));
        s->click(item(*s, "numpadSave"));
        QTRY_COMPARE(toastMessage(), QStringLiteral("Nominal harus lebih dari 0"));
        QCOMPARE(toastType(), QStringLiteral("error"));
        QCOMPARE(depth(*s), 1);

        // A note of spaces is no note; a failing database keeps the page.
        tapKeys(*s, {"9"});
        ctl->setNote(QStringLiteral("   "));
        // From here updates fail in the database, while the row can still be read.
        TestSupport::wait(m_user->f.db->execute(QStringLiteral(
            "CREATE TRIGGER no_update BEFORE UPDATE ON transactions BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // Called and awaited directly, so the failure has been handled by the time the toast is
        // read and no polling is needed.
        TestSupport::wait(ctl->runSave());
        QVERIFY2(toastMessage().startsWith(QStringLiteral("Gagal menyimpan: ")), qPrintable(toastMessage()));
        QCOMPARE(depth(*s), 1);
        QCOMPARE(ctl->amountText(), QStringLiteral("9"));
        QCOMPARE(m_user->f.rows(QStringLiteral("SELECT amount FROM transactions WHERE id = ?"), {id})[0]
                     .value(QStringLiteral("amount"))
                     .toLongLong(),
                 7);
        // With the trigger gone the same page saves at the second try, which shows that a failed
        // save leaves it usable.
        TestSupport::wait(m_user->f.db->execute(QStringLiteral("DROP TRIGGER no_update")));
        TestSupport::wait(ctl->runSave());
        QTRY_COMPARE(depth(*s), 0);
        // The note of three blanks was trimmed to nothing and is stored as NULL.
        QVERIFY(m_user->f.rows(QStringLiteral("SELECT note FROM transactions WHERE id = ?"), {id})[0]
                    .value(QStringLiteral("note"))
                    .isNull());
    }

    // The desktop keyboard types on the keypad of the manual tab and of the
    // edit page as taps do, by the same rules and bound: a key is "5" (top
    // row), "kp5" (keypad), "bs", "ret", "enter" (keypad), "ctrl+5", or
    // "picker" (the category sheet opens above the tab), "field" (the note
    // field takes the focus) or "page" (the page takes it back), "press
    // field" (a press in the note field) or "press beside" (a press on the
    // amount card, beside the note).
    void keyboardTypesOnTheNumpad_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("shown"); // the amount display afterwards
        QTest::addColumn<qint64>("stored"); // the saved amount; -1 when nothing saved
        const QStringList nines(13, QStringLiteral("9"));
        QTest::addRow("manual top row") << "manual" << QStringList{"1", "2", "0"} << "Rp 120" << qint64(-1);
        QTest::addRow("manual keypad") << "manual" << QStringList{"kp4", "kp0", "kp0"} << "Rp 400" << qint64(-1);
        QTest::addRow("manual backspace") << "manual" << QStringList{"8", "7", "bs"} << "Rp 8" << qint64(-1);
        QTest::addRow("manual backspace to zero") << "manual" << QStringList{"8", "bs", "bs"} << "Rp 0" << qint64(-1);
        QTest::addRow("manual stops at twelve digits") << "manual" << nines << "Rp 999.999.999.999" << qint64(-1);
        QTest::addRow("manual shortcut keys type nothing")
            << "manual" << QStringList{"ctrl+5", "3"} << "Rp 3" << qint64(-1);
        // The page closes after a save, so the display column stays empty and the stored amount is
        // compared instead.
        QTest::addRow("manual return saves") << "manual" << QStringList{"2", "5", "ret"} << "" << qint64(25);
        QTest::addRow("manual keypad enter saves") << "manual" << QStringList{"kp9", "enter"} << "" << qint64(9);
        QTest::addRow("manual enter at zero saves nothing") << "manual" << QStringList{"ret"} << "Rp 0" << qint64(-1);
        // The 4 is typed before the picker opens. The keys after it must not reach the tab below,
        // so the display stays at "Rp 4" and Return saves nothing.
        QTest::addRow("manual sheet above takes the keys")
            << "manual" << QStringList{"4", "picker", "7", "bs", "ret"} << "Rp 4" << qint64(-1);
        // The text goes from "50000" to "500005", back to "50000" and "5000", and then to "50001".
        QTest::addRow("edit appends to the stored amount")
            << "edit" << QStringList{"kp5", "bs", "bs", "1"} << "Rp 50.001" << qint64(-1);
        QTest::addRow("edit return saves") << "edit" << QStringList{"bs", "ret"} << "" << qint64(5000);
        // The digits go into the note: 7, deleted, 7 again leaves "7" there, and the amount keeps
        // its stored value.
        QTest::addRow("edit note field keeps its digits")
            << "edit" << QStringList{"field", "7", "bs", "7"} << "Rp 50.000" << qint64(-1);
        QTest::addRow("edit page takes the keys back")
            << "edit" << QStringList{"field", "page", "7"} << "Rp 500.007" << qint64(-1);
        QTest::addRow("edit note pressed keeps its digits")
            << "edit" << QStringList{"press field", "7", "bs", "7"} << "Rp 50.000" << qint64(-1);
        // Return then saves the note as typed; it adds no line to it.
        QTest::addRow("edit press beside the note gives the keys back")
            << "edit" << QStringList{"press field", "7", "press beside", "bs", "ret"} << "" << qint64(5000);
    }
    void keyboardTypesOnTheNumpad()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, keys);
        QFETCH(QString, shown);
        QFETCH(qint64, stored);
        WarningRecorder warnings;
        const bool edit = host == QStringLiteral("edit");
        // Set for the edit page alone, where a row exists beforehand and is read again by its id
        // at the end.
        qint64 id = -1;
        if (edit) {
            id = m_user->f.insertTransaction(user, 50000, true, QStringLiteral("Makanan"),
                                             QStringLiteral("2025-03-01T09:00:00.000"));
            TestSupport::wait(transactions()->loadTransactions());
        }
        auto s = load(1280);
        if (edit) {
            QMetaObject::invokeMethod(s->root(), "openEdit", Q_ARG(QVariant, transactions()->model()->get(0)));
            QmlScene::wait(400);
        } else {
            openHub(*s, true);
        }
        const QString amount = edit ? QStringLiteral("editAmount") : QStringLiteral("manualAmount");
        QVERIFY(item(*s, amount));
        for (const QString &k : std::as_const(keys)) {
            if (k == QStringLiteral("picker")) {
                s->click(item(*s, "manualCategoryChip"));
                QmlScene::wait(350);
                QVERIFY(item(*s, "categoryPickerSheet"));
            } else if (k == QStringLiteral("field")) {
                item(*s, "editNoteField")->forceActiveFocus();
                QVERIFY(item(*s, "editNoteField")->hasActiveFocus());
            } else if (k == QStringLiteral("press field")) {
                s->click(item(*s, "editNoteField"));
                QVERIFY(item(*s, "editNoteField")->hasActiveFocus());
            } else if (k == QStringLiteral("press beside")) {
                // Clicks the amount, which takes no text itself. The press must take the focus
                // from the note, so that the following keys reach the keypad again.
                s->click(item(*s, "editAmount"));
            } else if (k == QStringLiteral("page")) {
                item(*s, "editTransactionPage")->forceActiveFocus(); // as a tap beside the field does
                QVERIFY(!item(*s, "editNoteField")->hasActiveFocus());
            } else {
                // The keypad's keys have the same codes as the top row and differ by the keypad
                // modifier. Its Enter has a code of its own and no "kp" in its name, hence the
                // separate test.
                const bool keypad = k.startsWith(QStringLiteral("kp")) || k == QStringLiteral("enter");
                Qt::KeyboardModifiers mods = keypad ? Qt::KeypadModifier : Qt::NoModifier;
                // Drops the "kp" so that the digit is left. "enter" keeps its name, since cutting
                // two letters would spoil the lookup below.
                QString key = keypad && k != QStringLiteral("enter") ? k.mid(2) : k;
                if (key.startsWith(QStringLiteral("ctrl+"))) {
                    mods |= Qt::ControlModifier;
                    key = key.mid(5);
                }
                // The digit keys have consecutive codes from Key_0, so "7" is Key_0 + 7. Anything
                // that is not a named key must therefore be a digit by now.
                const Qt::Key code = key == QStringLiteral("bs")      ? Qt::Key_Backspace
                                     : key == QStringLiteral("ret")   ? Qt::Key_Return
                                     : key == QStringLiteral("enter") ? Qt::Key_Enter
                                                                      : Qt::Key(Qt::Key_0 + key.toInt());
                QTest::keyClick(s->window(), code, mods);
            }
        }
        QmlScene::wait(50);
        if (stored < 0) {
            QCOMPARE(item(*s, amount)->property("text").toString(), shown);
            // With the picker open there are two entries, and both must still be there: Return
            // neither saved the tab nor closed anything.
            QCOMPARE(depth(*s), keys.contains(QStringLiteral("picker")) ? 2 : 1);
            if (edit)
                QCOMPARE(m_user->f.rows(QStringLiteral("SELECT amount FROM transactions WHERE id = ?"), {id})[0]
                             .value(QStringLiteral("amount"))
                             .toLongLong(),
                         50000);
            else
                QVERIFY(storedRows().isEmpty());
        } else {
            QTRY_COMPARE(depth(*s), 0);
            const QList<SqlRow> rows = storedRows();
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].value(QStringLiteral("amount")).toLongLong(), stored);
            // The note is exactly "7", so the Return that saved the page did not also add a line
            // break to it.
            if (keys.contains(QStringLiteral("press field")))
                QCOMPARE(rows[0].value(QStringLiteral("note")).toString(), QStringLiteral("7"));
        }
        // Applies to the rows in which the note kept the focus and the page stayed open. After a
        // save the field no longer exists.
        if ((keys.contains(QStringLiteral("field")) || keys.contains(QStringLiteral("press field"))) &&
            !keys.contains(QStringLiteral("page")) && stored < 0)
            QCOMPARE(item(*s, "editNoteField")->property("text").toString(), QStringLiteral("7"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void screenshots_data() { Screenshots::addModeAndWidthRows(); }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        // Pictures are made on request alone. The row is skipped before a scene is built, so an
        // ordinary run loses no time here.
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QString form = width > 800 ? "desktop" : "phone";
        const bool desktop = width > 800;
        // Once every sheet and page has come in; a toast only where the picture is of it.
        auto shot = [&](QmlScene &s, const QString &what, bool keepToast = false) {
            // Inside a lambda QVERIFY2 leaves the lambda and not the test. A picture that fails
            // marks the test as failed, and the remaining steps still run.
            QVERIFY2(pictureAtRest(s, QStringLiteral("capture-%1-%2-%3").arg(what, form, mode), keepToast),
                     qPrintable(what));
        };
        {
            auto s = load(width);
            openHub(*s, desktop);
            tapKeys(*s, {"5", "0", "000"});
            shot(*s, "hub");
            s->click(item(*s, "manualCategoryChip"));
            shot(*s, "picker");
            // Closes the picker without a choice, so the hub below is the same as before when the
            // income picture is taken.
            QMetaObject::invokeMethod(s->root(), "closeTop", Q_ARG(QVariant, QVariant()));
            QVERIFY(settleEntries(*s));
            s->click(item(*s, "typeIncome"));
            QCOMPARE(item(*s, "manualCategoryLabel")->property("text").toString(), QStringLiteral("Gaji"));
            shot(*s, "hub-income");
        }
        {
            // No categories loaded: the picker's empty text.
            m_user->sessions->setUser(std::nullopt);
            WAIT_UNTIL(m_user->sessions->categories()->state().isData());
            auto s = load(width);
            QMetaObject::invokeMethod(s->root(), "openPicker", Q_ARG(QVariant, true), Q_ARG(QVariant, QString()));
            QTRY_VERIFY(item(*s, "categoryPickerEmpty") && item(*s, "categoryPickerEmpty")->isVisible());
            shot(*s, "picker-empty");
            QMetaObject::invokeMethod(s->root(), "closeTop", Q_ARG(QVariant, QVariant()));
            QVERIFY(settleEntries(*s));
            // The steps below need a signed-in user with loaded categories, so the empty state
            // made for one picture is undone here.
            m_user->sessions->setUser(user);
            WAIT_UNTIL(m_user->sessions->categories()->state().isData() && transactions()->state().isData());
        }
        m_user->f.insertTransaction(user, 50000, true, QStringLiteral("Makanan"),
                                    QStringLiteral("2025-03-01T09:00:00.000"));
        TestSupport::wait(transactions()->loadTransactions());
        auto s = load(width);
        QVariantMap map = transactions()->model()->get(0);
        QMetaObject::invokeMethod(s->root(), "openEdit", Q_ARG(QVariant, map));
        shot(*s, "edit");
        // A long note pasted: cut at the limit, it scrolls inside its field above the keypad.
        s->click(item(*s, "editNoteField"));
        QGuiApplication::clipboard()->setText(longNote());
        QTest::keySequence(s->window(), QKeySequence::Paste);
        // The paste is complete when the field holds exactly the limit. A picture taken earlier
        // could show the field half filled.
        QTRY_COMPARE(item(*s, "editNoteField")->property("length").toInt(), int(TextLimits::noteLength));
        shot(*s, "edit-long-note");
        QMetaObject::invokeMethod(s->root(), "closeTop", Q_ARG(QVariant, QVariant()));
        QVERIFY(settleEntries(*s));
        // The budget toasts: a crossed threshold, then the limit passed.
        m_user->f.insertBudget(user, QStringLiteral("Makanan"), 1000000, 0.8);
        // With the 50.000 from the edit picture this makes 750.000 spent in March. The first save
        // of 200.000 brings 950.000 and crosses the mark of 800.000; the second brings 1.150.000
        // and passes the limit.
        m_user->f.insertTransaction(user, 700000, true, QStringLiteral("Makanan"),
                                    QStringLiteral("2025-03-02T10:00:00.000"));
        // Both the budget and the transaction were written past the holders, so each holder has to
        // read again before the saves can notice a crossing.
        TestSupport::wait(m_user->sessions->budgets()->loadBudgets());
        TestSupport::wait(transactions()->loadTransactions());
        // The order of the names follows the spending: the warning has to come first, because the
        // second save starts from the total left by the first.
        for (const char *what : {"budget-toast-warning", "budget-toast-over"}) {
            openHub(*s, desktop);
            tapKeys(*s, {"2", "0", "0", "000"});
            s->click(item(*s, "numpadSave"));
            QTRY_VERIFY(ToastController::instance()->isVisible());
            QmlScene::wait(400);
            shot(*s, QString::fromLatin1(what), true);
            // Cleared so that the wait for a visible toast in the next round is met by the new
            // toast and not by this one.
            ToastController::instance()->dismiss();
        }
    }
};

QTEST_MAIN(TestCaptureScreens)
#include "test_capture_screens.moc"
