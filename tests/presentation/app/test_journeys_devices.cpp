// The application end to end across its history, its exports, its
// preferences and its devices: the real start-up, the real Main.qml window
// offscreen driven by clicks and typing, the real backend server (behind a
// loopback proxy that keeps its address when the server is started again).
// Each device has its own protected store, database and preferences file.
// Only one application can run in a test process, so where two devices must
// run at once the other one is the sync stack of a second device over its
// own database and login.

#include "app_run.h"
#include "coro_wait.h"
#include "fake_share_sheet.h"
#include "fault_proxy.h"
#include "journey_step.h"
#include "pb_test_server.h"
#include "sync_test_device.h"
#include "test_main_support.h"

#include "core/config/env_config.h"
#include "core/platform/preferences.h"
#include "core/platform/share_sheet.h"
#include "core/theme/app_theme.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/pocketbase/secure_store.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_service.h"
#include "domain/entities/transaction.h"
#include "presentation/app/app.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/connection_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using TestSupport::AppDevice;
using TestSupport::AppRun;
using TestSupport::AppWindow;
using TestSupport::mainLayoutShown;
using TestSupport::shownToast;
using TestSupport::startApp;

// A step made of several checks of its own ends the journey when it failed.
#define JOURNEY_DO(call)                                                                                               \
    do {                                                                                                               \
        call;                                                                                                          \
        if (QTest::currentTestFailed())                                                                                \
            return;                                                                                                    \
    } while (false)

namespace {
// newUser() creates every account with this password and the sign-in form types it, as does the
// second device's login, so the value has to stay the same in all three uses.
const QString kPassword = QStringLiteral("rahasia-123");
// goToTab() and recordOnTheKeypad() click inside "mainSideBar", so the window size must be one at
// which the main layout shows its side bar.
const QSize kDesktop(1280, 800);

// The numbers are used twice by goToTab(): as the suffix of the "sideBarTab" object name and as
// the expected currentIndex. Reordering the tabs in the layout means changing them here.
enum Tab { Dashboard = 0, Summary = 1, History = 2, Profile = 3 };

// A seeded row: what the server holds before the user signs in.
struct Seed
{
    // Sent as "local_id" only. The id a row gets in this device's SQLite may differ, so the tests
    // look it up with localIdOfNote() and don't compare it with this one.
    qint64 localId;
    // Whole rupiah and positive for income too; the direction is carried by the expense flag
    // alone.
    qint64 amount;
    bool expense;
    QString category;
    QString date; // UTC, as the server stores it
    QString note;
};
} // namespace

// The server, the proxy and the theme holders are shared by all the journeys, while each journey
// makes its own user and takes its own device. That is why counts on the server are made per user
// and why init() clears what the shared objects remember.
class TestJourneysDevices : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<PbTestServer> m_server;
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<Preferences> m_themePrefs;
    // A member rather than a local because ShareSheet keeps a pointer to it from initTestCase() to
    // cleanupTestCase().
    FakeShareSheet m_share;
    // Takes a reference to m_dir, so it has to stay declared after it: members are built in order
    // of declaration and destroyed in reverse.
    TestSupport::AppDevices m_devices{m_dir};

    // --- what the user sees ---
    static int currentTab(AppWindow &w)
    {
        QObject *c = w.findObject("mainLayoutController");
        // -1 matches no Tab, so a QTRY_COMPARE on a layout that isn't there yet goes on waiting
        // instead of taking it for the dashboard (0).
        return c ? c->property("currentIndex").toInt() : -1;
    }
    static void goToTab(AppWindow &w, Tab tab)
    {
        // History gives "sideBarTab2". The name is held in a local because constData() is valid
        // only while the array lives.
        const QByteArray name = "sideBarTab" + QByteArray::number(int(tab));
        w.click(name.constData(), "mainSideBar");
        // A failed comparison returns from this helper only, not from the test that called it.
        // Callers therefore wrap the helper in JOURNEY_DO.
        QTRY_COMPARE(currentTab(w), int(tab));
        QTest::qWait(300); // the tab's entrance
    }
    static void signInThroughTheForm(AppWindow &w, const QString &email)
    {
        TestSupport::signInThroughTheForm(w, email, kPassword);
    }
    static int historyCount(AppWindow &w)
    {
        QQuickItem *list = w.find("historyList");
        // Reads the list's own count instead of counting the cards found in the scene. Without a
        // list the result is -1, which keeps "not there" apart from an empty history.
        return list ? list->property("count").toInt() : -1;
    }
    static QString text(AppWindow &w, const char *name, const char *scope = nullptr)
    {
        QQuickItem *i = w.find(name, scope);
        return i ? i->property("text").toString() : QStringLiteral("<none>");
    }
    static void tapKeys(AppWindow &w, const QStringList &keys)
    {
        // One entry is one key, and "000" is a key of its own: {"2", "5", "000"} takes three
        // clicks and enters 25000.
        for (const QString &k : keys) {
            const QByteArray name = "numpadKey_" + k.toLatin1();
            w.click(name.constData());
        }
    }
    // The new-transaction button, the manual tab, the category and the amount
    // on the keypad, save: the toast of a stored row, the hub closed.
    static void recordOnTheKeypad(AppWindow &w, const QString &category, const QStringList &keys,
                                  const QString &shownAmount)
    {
        w.click("sideBarNewTransaction", "mainSideBar");
        QVERIFY(w.waitForItem("inputHubPage"));
        // waitForItem() has only shown that the page exists. The pauses in these helpers let an
        // item finish moving before it is clicked at its place.
        QTest::qWait(400); // the dialog's entrance
        w.click("inputHubTab2", "inputHubPage");
        QVERIFY(w.waitForItem("manualCategoryChip"));
        QTest::qWait(300);
        w.click("manualCategoryChip");
        QVERIFY(w.waitForItem("categoryPickerSheet"));
        QTest::qWait(350);
        const QByteArray tile = "categoryTile_" + category.toUtf8();
        w.click(tile.constData(), "categoryPickerSheet");
        // The sheet lies over the form, so it has to be gone before the label is read and the
        // keypad clicked.
        QTRY_VERIFY(!w.find("categoryPickerSheet"));
        QCOMPARE(text(w, "manualCategoryLabel"), category);
        tapKeys(w, keys);
        // Checked before saving, so a lost key press is reported here as a wrong amount and not
        // later as a wrong row.
        QCOMPARE(text(w, "manualAmount"), shownAmount);
        w.click("numpadSave");
        QTRY_COMPARE(shownToast(), QStringLiteral("Berhasil Disimpan"));
        // The toast alone isn't proof when two rows are recorded in a row, since both show the
        // same text. The closing of the hub belongs to this save.
        QTRY_VERIFY(!w.find("inputHubPage"));
    }
    // The dashboard's budget card, its page and its form: a monthly budget
    // for a category.
    static void addBudgetThroughItsPage(AppWindow &w, const QString &category, const QString &amount)
    {
        JOURNEY_DO(goToTab(w, Dashboard));
        // The card can lie below the visible part of the dashboard, and a click has to land on
        // something inside the window.
        w.scrollIntoView("budgetCreateButton", "main_tab_dashboard");
        w.click("budgetCreateButton", "main_tab_dashboard");
        QVERIFY(w.waitForItem("budgetAddButton"));
        QTest::qWait(400);
        w.click("budgetAddButton", "budgetPage");
        QVERIFY(w.waitForItem("budgetForm"));
        QTest::qWait(500);
        w.click("budgetCategoryField", "budgetForm");
        QVERIFY(w.waitForItem("categoryPickerSheet"));
        QTest::qWait(350);
        const QByteArray tile = "categoryTile_" + category.toUtf8();
        w.click(tile.constData(), "categoryPickerSheet");
        QTRY_VERIFY(!w.find("categoryPickerSheet"));
        QCOMPARE(text(w, "budgetCategoryName", "budgetForm"), category);
        QQuickItem *input = w.find("budgetAmountInput", "budgetForm");
        QVERIFY(input);
        // The digits are sent to the window and not to the input, and the window hands them to
        // whichever item has the focus. Without this they would miss the field.
        input->forceActiveFocus();
        for (QChar c : amount)
            QTest::keyClick(w.window(), c.toLatin1());
        w.click("budgetSaveButton", "budgetForm");
        QTRY_COMPARE(shownToast(), QStringLiteral("Anggaran berhasil ditambahkan"));
        QTRY_VERIFY(!w.find("budgetForm"));
        // The form closes back onto the budget page, not the dashboard. The page is left as well
        // so that the next step starts from the plain layout.
        w.click("pageBackButton", "budgetPage");
        QTRY_VERIFY(!w.find("budgetPage"));
    }
    // The profile tab's sign-out, confirmed in its dialog.
    static void signOutThroughTheProfile(AppWindow &w)
    {
        JOURNEY_DO(goToTab(w, Profile));
        w.scrollIntoView("logoutButton", "main_tab_profile");
        w.click("logoutButton", "main_tab_profile");
        QVERIFY(w.waitForItem("confirmAccept"));
        // "confirmAccept" is also the button of the delete dialog in the history, so the title is
        // what proves that this is the sign-out question.
        QCOMPARE(text(w, "confirmTitle"), QStringLiteral("Keluar Akun?"));
        QTest::qWait(300);
        w.click("confirmAccept");
        // Ten seconds instead of the five QTRY_COMPARE allows by default. Only the gate's view is
        // awaited here; a caller that needs the local tables emptied waits for that itself.
        QTRY_COMPARE_WITH_TIMEOUT(w.gateView(), QStringLiteral("loginPage"), 10000);
    }

    // --- what SQLite holds ---
    static QList<SqlRow> sql(AppRun &run, const QString &query, const QVariantList &args = {})
    {
        // Runs the query on the application's own database object and waits for the coroutine to
        // end, so callers can use the rows at once.
        return TestSupport::wait(run.services->database->query(query, args));
    }
    static QList<SqlRow> liveTransactions(AppRun &run)
    {
        // Leaves out rows marked as deleted. The order by id makes an index such as rows[0] mean
        // the same row in repeated calls.
        return sql(run, QStringLiteral("SELECT * FROM transactions WHERE is_deleted = 0 ORDER BY id"));
    }
    static qint64 localIdOfNote(AppRun &run, const QString &note)
    {
        // There is no filter on is_deleted, so a row only marked as deleted is still found.
        const QList<SqlRow> r = sql(run, QStringLiteral("SELECT id FROM transactions WHERE note = ?"), {note});
        // Both no match and several matches give -1. A test for an id above 0 therefore also
        // proves that the note is stored once.
        return r.size() == 1 ? r[0].value(QStringLiteral("id")).toLongLong() : -1;
    }

    // --- what the server holds ---
    QList<QJsonObject> serverRows(const QString &collection, const QString &userId)
    {
        QList<QJsonObject> mine;
        // serverRecords() returns the records of the whole collection, and the journeys share one
        // server. Without the filter by user, rows of earlier journeys would be counted too.
        for (const QJsonObject &r : serverRecords(*m_server, collection))
            if (r.value(QStringLiteral("user")).toString() == userId)
                mine.append(r);
        return mine;
    }
    QString userIdOf(const QString &email)
    {
        // The filter is an expression with an equals sign and quotes in it, so it is
        // percent-encoded (= becomes %3D, a quote %22) to stay one query value.
        const QJsonObject answer = m_server->request(
            "GET",
            QStringLiteral("/api/collections/users/records?filter=") +
                QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("email=\"%1\"").arg(email))),
            {}, m_server->superuserToken());
        // If nobody matches, first() on the empty array gives an undefined value and the chain
        // ends in an empty string. The journeys with a seeded history check for that before going
        // on.
        return answer.value(QStringLiteral("items"))
            .toArray()
            .first()
            .toObject()
            .value(QStringLiteral("id"))
            .toString();
    }
    // A new user on the server with its id; the address to sign in with.
    QString newUser(QString &uid)
    {
        const QString email = m_server->newUser(kPassword);
        // The id comes back through the parameter because the rows on the server are owned by id,
        // while the sign-in form needs the address.
        uid = userIdOf(email);
        return email;
    }
    // Rows another device of the user pushed before this one signs in.
    void seedOnTheServer(const QString &userId, const QList<Seed> &seeds)
    {
        for (const Seed &s : seeds) {
            // Starts at 0, so a request that never sets a status fails the comparison below
            // instead of passing unnoticed.
            int status = 0;
            m_server->request("POST", QStringLiteral("/api/collections/transactions_sync/records"),
                              {{"user", userId},
                               {"amount", s.amount},
                               {"is_expense", s.expense},
                               {"category", s.category},
                               {"date", s.date},
                               {"note", s.note},
                               {"local_id", s.localId}},
                              m_server->superuserToken(), &status);
            // PocketBase answers a created record with 200, not 201.
            QCOMPARE(status, 200);
        }
    }
    static QList<Seed> historySeeds()
    {
        // Counts and sums in the tests rest on these rows: five expenses and one income, three of
        // them "Makanan", newest first. The expenses come to 270000, or 245000 without the 25000
        // of "Transportasi". A changed row means new expected values in the history and export
        // journeys.
        return {{1, 45000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-04 05:00:00.000Z"),
                 QStringLiteral("nasi padang siang")},
                {2, 18000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-03 01:00:00.000Z"),
                 QStringLiteral("kopi pagi")},
                {3, 25000, true, QStringLiteral("Transportasi"), QStringLiteral("2025-03-02 23:30:00.000Z"),
                 QStringLiteral("ojek ke kantor")},
                {4, 150000, true, QStringLiteral("Tagihan"), QStringLiteral("2025-03-01 03:00:00.000Z"),
                 QStringLiteral("pulsa dan kuota")},
                {5, 8000000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01 02:00:00.000Z"),
                 QStringLiteral("gaji maret")},
                {6, 32000, true, QStringLiteral("Makanan"), QStringLiteral("2025-02-27 12:00:00.000Z"),
                 QStringLiteral("martabak malam")}};
    }
    // A user with the history above on the server (a first device's
    // pushes); the address to sign in with.
    QString userWithHistory(QString &uid)
    {
        const QString email = newUser(uid);
        // The user has to exist first, because each row carries the user's id.
        seedOnTheServer(uid, historySeeds());
        return email;
    }
    // Signs in through the form as that user; ends once the history has
    // arrived and the pushes the sign-in started have settled.
    static void signInWithTheHistory(AppWindow &w, AppRun &run, const QString &email)
    {
        JOURNEY_DO(signInThroughTheForm(w, email));
        // The rows arrive some time after the main layout appears, so the local table is polled
        // until all six are there.
        QTRY_COMPARE(liveTransactions(run).size(), qsizetype(historySeeds().size()));
        // Without this a push still under way could change sync flags or server counts while the
        // first step of a journey is checking them.
        run.settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before the preferences, the server and any application are made, so that all of
        // them start in the test environment.
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
        // The theme holders live for the process and keep their store: the
        // preferences file of the device that changes the theme, so the
        // application's own store reads what they wrote.
        m_themePrefs = TestSupport::installThemeHolders(m_dir.filePath(QStringLiteral("prefs-theme.ini")), this);
        // Has to be in place before any export, so that the shared file is recorded in m_share and
        // no real share sheet is called.
        ShareSheet::setInstance(&m_share);

        m_server = std::make_unique<PbTestServer>();
        m_server->setServeArgs({QStringLiteral("--dev-mail-log")});
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
        // The proxy needs the port the server really listens on, which is read from its address
        // after start() has succeeded.
        m_proxy = std::make_unique<FaultProxy>(quint16(QUrl(m_server->baseUrl()).port()));
        QVERIFY(m_proxy->listen());
        // The application is given the proxy's address. The offline journey can then bring the
        // server back on another port while the configured address stays valid.
        EnvConfig::loadFromText(QStringLiteral("POCKETBASE_URL=") + m_proxy->baseUrl());
    }
    void cleanupTestCase()
    {
        // Cleared while m_share still exists, so ShareSheet isn't left with a pointer to a
        // destroyed member.
        ShareSheet::setInstance(nullptr);
        // The proxy goes before the server it forwards to.
        m_proxy.reset();
        m_server.reset();
        EnvConfig::resetForTesting();
    }
    void init()
    {
        // Qt Test runs init() before each journey. The toast controller lives for the process, so
        // a toast left by the journey before could satisfy a wait for the same text.
        ToastController::instance()->dismiss();
        // The export journey compares the total number of calls (1, then 2), which only works when
        // the list starts empty.
        m_share.calls.clear();
        m_share.failWith.clear();
    }

    // History: the search and a category narrow the list; one row edited on
    // its page, another swiped away. The history is seeded on the server (a
    // first device's pushes) before the user signs in here.
    void historyFilterEditAndSwipeDelete()
    {
        QString uid;
        const QString email = userWithHistory(uid);
        QVERIFY(!uid.isEmpty());
        // A device not used before has an empty database, so the six rows seen later can only have
        // come from the server.
        auto run = startApp(m_devices.next());
        // Declared after the run, so the window is destroyed first and its items never outlive the
        // services they use.
        AppWindow w(kDesktop);
        QVERIFY(w.expose());
        {
            JourneyStep step("7 history", "sign in with a history", w.window(), m_server.get());
            JOURNEY_DO(signInWithTheHistory(w, *run, email));
            JOURNEY_DO(goToTab(w, History));
            QTRY_COMPARE(historyCount(w), 6);
        }
        {
            JourneyStep step("7 history", "filter by query and category", w.window(), m_server.get());
            w.click("historySearchField", "historyBody");
            // Typed in capitals although the note is "kopi pagi", so the step also proves that the
            // search ignores case. No other seeded note or category contains "pagi".
            w.type("historySearchField", QStringLiteral("PAGI"), "historyBody");
            QTRY_COMPARE(historyCount(w), 1);
            QCOMPARE(text(w, "historyCountText"), QStringLiteral("1 transaksi ditemukan"));
            // Cards are named after the local id, which is looked up in SQLite because the seed's
            // number need not be the same.
            const QByteArray kopi = "transactionItemCard_" + QByteArray::number(localIdOfNote(*run, "kopi pagi"));
            QVERIFY(w.find(kopi.constData(), "main_tab_history"));
            w.click("historySearchClear");
            QTRY_COMPARE(historyCount(w), 6);

            // Expenses only: the salary drops out and five of the six rows stay.
            w.click("historyTypeChip1");
            QTRY_COMPARE(historyCount(w), 5);
            // The category pills follow the chosen type. "Gaji" has only the income row, so its
            // pill has to disappear with it.
            QVERIFY(!w.find("historyPill_Gaji"));
            // Adds to the type filter and doesn't replace it. All three "Makanan" rows are
            // expenses, so three remain.
            w.click("historyPill_Makanan");
            QTRY_COMPARE(historyCount(w), 3);
            w.type("historySearchField", QStringLiteral("ma"), "historyBody");
            // "martabak malam" and "nasi padang siang" (in "Makanan"); the
            // search reaches the category name too, so "kopi pagi" stays.
            QTRY_COMPARE(historyCount(w), 3);
            // "mal" occurs in "martabak malam" but not in "Makanan", so the category name no
            // longer keeps the other two. The result also needs type() to replace the old text:
            // "mamal" would match nothing.
            w.type("historySearchField", QStringLiteral("mal"), "historyBody");
            QTRY_COMPARE(historyCount(w), 1);
            QCOMPARE(text(w, "historyCountText"), QStringLiteral("1 transaksi ditemukan"));
            // One click has to undo the type, the category and the search together; if any of them
            // stayed, fewer than six rows would show.
            w.click("historyResetFilter");
            QTRY_COMPARE(historyCount(w), 6);
            QCOMPARE(text(w, "historySearchField", "historyBody"), QString());
        }
        // Looked up before the edit, because the note is about to change and the old text would
        // then give -1. The card name built from it is used again after the swipe-delete.
        const qint64 editedId = localIdOfNote(*run, QStringLiteral("ojek ke kantor"));
        const QByteArray editedCard = "transactionItemCard_" + QByteArray::number(editedId);
        {
            JourneyStep step("7 history", "edit one row", w.window(), m_server.get());
            QVERIFY(editedId > 0);
            w.click(editedCard.constData(), "main_tab_history");
            QVERIFY(w.waitForItem("editTransactionPage"));
            QTest::qWait(400); // the page's entrance
            QCOMPARE(text(w, "editAmount", "editTransactionPage"), QStringLiteral("Rp 25.000"));
            QCOMPARE(text(w, "editCategoryName", "editTransactionPage"), QStringLiteral("Transportasi"));
            // The keypad removes one digit per click, so the five digits of 25000 need five
            // clicks: 2500, 250, 25, 2, nothing.
            for (int i = 0; i < 5; ++i)
                w.click("numpadDelete", "editTransactionPage");
            tapKeys(w, {"3", "0", "000"});
            QCOMPARE(text(w, "editAmount", "editTransactionPage"), QStringLiteral("Rp 30.000"));
            w.click("editNoteField", "editTransactionPage");
            w.type("editNoteField", QStringLiteral("ojek hujan"), "editTransactionPage");
            w.click("editSaveButton", "editTransactionPage");
            QTRY_COMPARE(shownToast(), QStringLiteral("Transaksi berhasil diperbarui"));
            QTRY_VERIFY(!w.find("editTransactionPage"));
            QTRY_COMPARE(text(w, "transactionCardNote", editedCard.constData()), QStringLiteral("ojek hujan"));
            // The card shows an expense with a minus sign, though the stored amount below is a
            // positive 30000.
            QCOMPARE(text(w, "transactionCardAmount", editedCard.constData()), QStringLiteral("-Rp 30.000"));

            const QList<SqlRow> row = sql(*run, QStringLiteral("SELECT * FROM transactions WHERE id = ?"), {editedId});
            QCOMPARE(row.size(), 1);
            QCOMPARE(row[0].value(QStringLiteral("amount")).toLongLong(), 30000);
            QCOMPARE(row[0].value(QStringLiteral("note")).toString(), QStringLiteral("ojek hujan"));
            QCOMPARE(row[0].value(QStringLiteral("category")).toString(), QStringLiteral("Transportasi"));
            // The edit is stored locally first and pushed afterwards. Reading the server before no
            // row is pending could still find the old 25000.
            QTRY_COMPARE(sql(*run, QStringLiteral("SELECT id FROM transactions WHERE is_synced = 0")).size(), 0);
            // value(0) on an empty result gives an empty row instead of an index error, so a
            // missing row ends in the check for an empty pb_id.
            const QString pbId = sql(*run, QStringLiteral("SELECT pb_id FROM transactions WHERE id = ?"), {editedId})
                                     .value(0)
                                     .value(QStringLiteral("pb_id"))
                                     .toString();
            QVERIFY(!pbId.isEmpty());
            const QJsonObject record =
                m_server->request("GET", QStringLiteral("/api/collections/transactions_sync/records/") + pbId, {},
                                  m_server->superuserToken());
            QCOMPARE(record.value(QStringLiteral("amount")).toInteger(), 30000);
            QCOMPARE(record.value(QStringLiteral("note")).toString(), QStringLiteral("ojek hujan"));
            // Still six: the edit changed the existing record. A push that created a new one would
            // make it seven.
            QCOMPARE(serverRows(QStringLiteral("transactions_sync"), uid).size(), 6);
        }
        {
            JourneyStep step("7 history", "swipe-delete another row", w.window(), m_server.get());
            // A different row from the edited one, so the last check of this step can tell whether
            // the delete touched its neighbour.
            const qint64 goneId = localIdOfNote(*run, QStringLiteral("pulsa dan kuota"));
            const QByteArray goneCard = "transactionItemCard_" + QByteArray::number(goneId);
            QVERIFY(goneId > 0);
            w.swipeLeft(goneCard.constData(), "main_tab_history");
            QVERIFY(w.waitForItem("confirmAccept"));
            // The swipe alone deletes nothing; it opens this question. The title shows that it is
            // the delete dialog and not another one with the same button.
            QCOMPARE(text(w, "confirmTitle"), QStringLiteral("Hapus Transaksi?"));
            QTest::qWait(300);
            w.click("confirmAccept");
            QTRY_COMPARE(shownToast(), QStringLiteral("Transaksi dihapus"));
            QTRY_VERIFY(!w.find(goneCard.constData(), "main_tab_history"));
            QCOMPARE(historyCount(w), 5);
            // The query doesn't look at is_deleted, so it waits until the row has left the table.
            // A row only marked as deleted would still be found.
            QTRY_COMPARE(sql(*run, QStringLiteral("SELECT id FROM transactions WHERE id = ?"), {goneId}).size(), 0);
            QTRY_COMPARE(serverRows(QStringLiteral("transactions_sync"), uid).size(), 5);
            // Five records could also mean that the wrong one was removed, so the notes are
            // checked as well as the count.
            for (const QJsonObject &r : serverRows(QStringLiteral("transactions_sync"), uid))
                QVERIFY(r.value(QStringLiteral("note")).toString() != QStringLiteral("pulsa dan kuota"));
            // The edited row is untouched by the delete.
            QCOMPARE(text(w, "transactionCardNote", editedCard.constData()), QStringLiteral("ojek hujan"));
        }
        // Lets started work end while the window and the services still exist; both are destroyed
        // when the function returns.
        run->settle();
    }

    // Export: CSV and JSON through the share layer hold exactly the rows of
    // the chosen filter; with every category unticked nothing is written and
    // nothing stored is lost. The history is seeded on the server.
    void exportHoldsTheFilteredRows()
    {
        QString uid;
        const QString email = userWithHistory(uid);
        QVERIFY(!uid.isEmpty());
        auto run = startApp(m_devices.next());
        AppWindow w(kDesktop);
        QVERIFY(w.expose());
        {
            JourneyStep step("8 export", "open the export page", w.window(), m_server.get());
            JOURNEY_DO(signInWithTheHistory(w, *run, email));
            JOURNEY_DO(goToTab(w, Profile));
            w.scrollIntoView("menuExport", "main_tab_profile");
            w.click("menuExport", "main_tab_profile");
            QVERIFY(w.waitForItem("exportDataPage"));
            QTest::qWait(400);
            // The page opens with every type and category selected, so the count starts at all six
            // rows.
            QCOMPARE(text(w, "exportSummaryCount"), QStringLiteral("6 transaksi"));
        }
        // Expenses only, without "Transportasi": the three "Makanan" rows
        // and the bill, newest first.
        const QByteArray csvExpected = "Tanggal,Tipe,Kategori,Nominal,Catatan\n"
                                       "2025-03-04 12:00,Pengeluaran,Makanan,45000,nasi padang siang\n"
                                       "2025-03-03 08:00,Pengeluaran,Makanan,18000,kopi pagi\n"
                                       "2025-03-01 10:00,Pengeluaran,Tagihan,150000,pulsa dan kuota\n"
                                       "2025-02-27 19:00,Pengeluaran,Makanan,32000,martabak malam\n";
        {
            JourneyStep step("8 export", "filter and export CSV", w.window(), m_server.get());
            w.scrollIntoView("exportTypeDropdown", "exportDataPage");
            w.click("exportTypeDropdown", "exportDataPage");
            QVERIFY(w.waitForItem("dropdownMenu"));
            QTest::qWait(300);
            QQuickItem *menu = w.find("dropdownMenu");
            // The third option, "Pengeluaran Saja".
            w.clickAt(menu->mapToScene(QPointF(menu->width() / 2, 6 + 48 * 2 + 24)));
            QTRY_VERIFY(!w.find("dropdownMenu"));
            QCOMPARE(text(w, "dropdownLabel", "exportTypeDropdown"), QStringLiteral("Pengeluaran Saja"));
            w.scrollIntoView("exportCategoryChip_Transportasi", "exportDataPage");
            // All the chips start ticked, so this click takes "Transportasi" out of the selection.
            w.click("exportCategoryChip_Transportasi", "exportDataPage");
            w.scrollIntoView("exportButton", "exportDataPage");
            // Six rows less the salary (by type) and the ride (by category) leave four.
            QCOMPARE(text(w, "exportSummaryCount"), QStringLiteral("4 transaksi"));
            // 45000 + 18000 + 150000 + 32000 = 245000.
            QCOMPARE(text(w, "exportSummaryExpense"), QStringLiteral("Rp 245.000"));
            QCOMPARE(text(w, "exportSummaryIncome"), QStringLiteral("Rp 0"));
            w.click("exportButton", "exportDataPage");
            QTRY_COMPARE(m_share.calls.size(), 1);
            const FakeShareSheet::Call call = m_share.calls.first();
            const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
            // Only the file name is compared; the folder depends on the device.
            QCOMPARE(QFileInfo(call.path).fileName(), QStringLiteral("fenvaro_ekspor_%1.csv").arg(day));
            QCOMPARE(call.subject, QStringLiteral("Ekspor Data Fenvaro (CSV)"));
            // The whole content is compared, so header, order and line ends count too. Times are
            // local and seven hours ahead of the seeds: 05:00 UTC becomes 12:00, and 12:00 UTC
            // becomes 19:00.
            QCOMPARE(call.content, csvExpected);
            // The button has its normal label again once the export is over. The next step clicks
            // the same button, so it waits for that first.
            QTRY_COMPARE(text(w, "exportButtonText"), QStringLiteral("Ekspor & Bagikan"));
        }
        {
            JourneyStep step("8 export", "export JSON", w.window(), m_server.get());
            w.scrollIntoView("exportFormatJSON", "exportDataPage");
            w.click("exportFormatJSON", "exportDataPage");
            w.scrollIntoView("exportButton", "exportDataPage");
            w.click("exportButton", "exportDataPage");
            // The list keeps the CSV call, so the second export brings it to two and its own call
            // is at index 1.
            QTRY_COMPARE(m_share.calls.size(), 2);
            const FakeShareSheet::Call call = m_share.calls.at(1);
            QVERIFY(call.path.endsWith(QStringLiteral(".json")));
            QCOMPARE(call.subject, QStringLiteral("Ekspor Data Fenvaro (JSON)"));
            QJsonParseError error{};
            const QJsonArray rows = QJsonDocument::fromJson(call.content, &error).array();
            // Text that can't be parsed would give an empty array and skip the loop below, so the
            // parse error is checked on its own.
            QCOMPARE(error.error, QJsonParseError::NoError);
            QStringList notes;
            for (const QJsonValue &v : rows) {
                const QJsonObject o = v.toObject();
                notes << o.value(QStringLiteral("note")).toString();
                // The exported id is the row's local one in this device's database, not the
                // server's.
                QCOMPARE(o.value(QStringLiteral("id")).toInteger(),
                         localIdOfNote(*run, o.value(QStringLiteral("note")).toString()));
                QCOMPARE(o.value(QStringLiteral("type")).toString(), QStringLiteral("expense"));
            }
            // The same rows in the same order as the CSV: changing the format keeps the filter
            // chosen before.
            QCOMPARE(notes, (QStringList{"nasi padang siang", "kopi pagi", "pulsa dan kuota", "martabak malam"}));
        }
        {
            JourneyStep step("8 export", "nothing selected", w.window(), m_server.get());
            // The controller is only asked which chips are ticked; the changes themselves are made
            // by clicking.
            QObject *ctl = w.findObject("exportDataController");
            QVERIFY(ctl);
            for (const QString &name : ctl->property("categoryOptions").toStringList()) {
                // Read again in each round, since each click changes it. "Transportasi" was
                // unticked earlier, and a second click would tick it again.
                if (!ctl->property("selectedCategories").toStringList().contains(name))
                    continue;
                const QByteArray chip = "exportCategoryChip_" + name.toUtf8();
                w.scrollIntoView(chip.constData(), "exportDataPage");
                w.click(chip.constData(), "exportDataPage");
            }
            w.scrollIntoView("exportButton", "exportDataPage");
            QCOMPARE(text(w, "exportSummaryCount"), QStringLiteral("0 transaksi"));
            w.click("exportButton", "exportDataPage");
            QTRY_COMPARE(shownToast(), QStringLiteral("Tidak ada transaksi yang cocok dengan filter"));
            QCOMPARE(ToastController::instance()->type(), QStringLiteral("info"));
            // A call that must not happen can't be waited for, so a short pause gives a wrong
            // third share the time to show up before the count is compared.
            QTest::qWait(200);
            QCOMPARE(m_share.calls.size(), 2);
            QCOMPARE(liveTransactions(*run).size(), 6);
            QCOMPARE(serverRows(QStringLiteral("transactions_sync"), uid).size(), 6);
        }
        run->settle();
    }

    // Theme and palette chosen on the profile tab are in force again after
    // the application starts over the same preferences file.
    void themeAndPaletteSurviveARestart()
    {
        AppDevice d = m_devices.next();
        // Replaces the device's own preferences path with the file m_themePrefs writes to. With
        // any other file, the second start wouldn't see the choice made on screen.
        d.prefs = m_dir.filePath(QStringLiteral("prefs-theme.ini"));
        const QString email = m_server->newUser(kPassword);
        // Stands for the second swatch, "paletteEntry_1": the entries are numbered from 0.
        const AppPalette chosen = AppPalette::theme02;
        {
            // The block ends the first run before the file is read and before the second start, as
            // only one application can exist at a time.
            auto run = startApp(d);
            AppWindow w(kDesktop);
            QVERIFY(w.expose());
            JourneyStep step("9 theme", "choose dark and a palette", w.window(), m_server.get());
            JOURNEY_DO(signInThroughTheForm(w, email));
            JOURNEY_DO(goToTab(w, Profile));
            w.scrollIntoView("themeSegment_dark", "main_tab_profile");
            w.click("themeSegment_dark", "main_tab_profile");
            QTRY_VERIFY(ThemeRuntime::instance()->main()->isDark());
            w.scrollIntoView("paletteEntry_1", "main_tab_profile");
            w.click("paletteEntry_1", "main_tab_profile");
            // Choosing one entry has to deselect the other, so both are checked.
            QTRY_VERIFY(w.find("paletteEntry_1")->property("selected").toBool());
            QVERIFY(!w.find("paletteEntry_0")->property("selected").toBool());
            // The fade ends on the dark set of the chosen palette.
            QTRY_VERIFY(ThemeRuntime::instance()->main()->colors() == AppTheme::colors(AppTheme::darkTheme(chosen)));
            run->settle();
        }
        {
            // Read as plain bytes and not through Preferences, so a value held only in memory
            // can't pass for a saved one.
            QFile file(d.prefs);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray written = file.readAll();
            QVERIFY2(written.contains("theme_mode=s:dark") && written.contains("color_palette=s:theme02"),
                     written.constData());
        }
        {
            // The file as the next start finds it, read by holders made
            // over it afresh as a new process makes them.
            auto run = startApp(d);
            // The same device keeps its protected store, so the session is restored and the
            // sign-in form isn't needed.
            QVERIFY(run->auth()->isSignedIn());
            // The process-wide holders would still say dark even if nothing had been saved. Only
            // new notifiers show what the store returns.
            ThemeNotifier freshTheme(run->services->preferences.get());
            PaletteNotifier freshPalette(run->services->preferences.get());
            AppWindow w(kDesktop);
            QVERIFY(w.expose());
            JourneyStep step("9 theme", "restart over the same preferences", w.window(), m_server.get());
            QCOMPARE(freshTheme.state(), ThemeMode::dark);
            QCOMPARE(freshPalette.state(), chosen);
            QTRY_VERIFY(mainLayoutShown(w));
            QVERIFY(ThemeRuntime::instance()->main()->isDark());
            QVERIFY(ThemeRuntime::instance()->main()->colors() == AppTheme::colors(AppTheme::darkTheme(chosen)));
            JOURNEY_DO(goToTab(w, Profile));
            w.scrollIntoView("paletteEntry_1", "main_tab_profile");
            QVERIFY(w.find("paletteEntry_1")->property("selected").toBool());

            // Back to the light default for the journeys after this one.
            w.scrollIntoView("themeSegment_light", "main_tab_profile");
            // The holders outlive this journey, so without these clicks the later ones would run
            // in the dark theme.
            w.click("themeSegment_light", "main_tab_profile");
            w.scrollIntoView("paletteEntry_0", "main_tab_profile");
            w.click("paletteEntry_0", "main_tab_profile");
            QTRY_VERIFY(!ThemeRuntime::instance()->main()->isDark());
            // A notifier made for this one check reads the store again, which proves that the
            // return to light was saved too.
            QCOMPARE(ThemeNotifier(run->services->preferences.get()).state(), ThemeMode::light);
            run->settle();
        }
    }

    // Sign out on one device, sign in on a second: the transactions, the
    // budget and the categories come back once each; then a change on either
    // device reaches the other through realtime. The data is recorded
    // through the first device's screens.
    void secondDeviceRestoresAndFollows()
    {
        QString uid;
        const QString email = newUser(uid);
        const AppDevice first = m_devices.next();
        {
            auto run = startApp(first);
            AppWindow w(kDesktop);
            QVERIFY(w.expose());
            {
                JourneyStep step("10 devices", "record on the first device", w.window(), m_server.get());
                JOURNEY_DO(signInThroughTheForm(w, email));
                JOURNEY_DO(recordOnTheKeypad(w, QStringLiteral("Transportasi"), {"2", "5", "000"},
                                             QStringLiteral("Rp 25.000")));
                JOURNEY_DO(
                    recordOnTheKeypad(w, QStringLiteral("Hiburan"), {"7", "5", "000"}, QStringLiteral("Rp 75.000")));
                // The budget is for a category without any recorded row, so it can't be confused
                // with the two transactions when it is restored.
                JOURNEY_DO(addBudgetThroughItsPage(w, QStringLiteral("Makanan"), QStringLiteral("500000")));
                QTRY_COMPARE(serverRows(QStringLiteral("transactions_sync"), uid).size(), 2);
                QTRY_COMPARE(serverRows(QStringLiteral("budgets"), uid).size(), 1);
                // The server's count can be right before the local flags are written, so both are
                // awaited.
                QTRY_COMPARE(sql(*run, QStringLiteral("SELECT id FROM transactions WHERE is_synced = 0")).size(), 0);
            }
            {
                JourneyStep step("10 devices", "sign out", w.window(), m_server.get());
                // Signing out empties the local tables, so all pushes have to be finished by then;
                // the server is where the second device gets the data from.
                run->settle();
                JOURNEY_DO(signOutThroughTheProfile(w));
                // The login page may appear before the clearing has finished, hence the retry. The
                // two queries after it have no is_deleted filter, so the rows must really be gone.
                QTRY_COMPARE(liveTransactions(*run).size(), 0);
                QCOMPARE(sql(*run, QStringLiteral("SELECT id FROM categories")).size(), 0);
                QCOMPARE(sql(*run, QStringLiteral("SELECT id FROM budgets")).size(), 0);
                // Clearing the device must not count as deleting: the user's two rows stay on the
                // server.
                QCOMPARE(serverRows(QStringLiteral("transactions_sync"), uid).size(), 2);
            }
            run->settle();
        }
        // Taken after the first device is done. A second device that pushed its default categories
        // again would raise this number.
        const QList<QJsonObject> categoriesBefore = serverRows(QStringLiteral("categories"), uid);

        const AppDevice second = m_devices.next();
        auto run = startApp(second);
        AppWindow w(kDesktop);
        QVERIFY(w.expose());
        {
            JourneyStep step("10 devices", "sign in on the second device", w.window(), m_server.get());
            JOURNEY_DO(signInThroughTheForm(w, email));
            JOURNEY_DO(goToTab(w, History));
            QTRY_COMPARE(historyCount(w), 2);
            run->settle();
            const QList<SqlRow> rows = liveTransactions(*run);
            QCOMPARE(rows.size(), 2);
            // A multimap keeps repeated entries and ignores the order of arrival, so a row
            // restored twice would make the comparison fail.
            QMultiMap<QString, qint64> byCategory;
            for (const SqlRow &r : rows) {
                byCategory.insert(r.value(QStringLiteral("category")).toString(),
                                  r.value(QStringLiteral("amount")).toLongLong());
                // A restored row has to count as synced and know its server id. Otherwise the next
                // push would treat it as a new row and store it twice.
                QCOMPARE(r.value(QStringLiteral("is_synced")).toLongLong(), 1);
                QVERIFY(!r.value(QStringLiteral("pb_id")).toString().isEmpty());
            }
            QCOMPARE(byCategory, (QMultiMap<QString, qint64>{{"Transportasi", 25000}, {"Hiburan", 75000}}));
            const QList<SqlRow> budgets = sql(*run, QStringLiteral("SELECT * FROM budgets WHERE is_deleted = 0"));
            QCOMPARE(budgets.size(), 1);
            QCOMPARE(budgets[0].value(QStringLiteral("category")).toString(), QStringLiteral("Makanan"));
            QCOMPARE(budgets[0].value(QStringLiteral("amount")).toLongLong(), 500000);
            QCOMPARE(serverRows(QStringLiteral("budgets"), uid).size(), 1);
            // Each default category once, here and on the server.
            const QList<SqlRow> categories =
                sql(*run, QStringLiteral("SELECT name, is_expense, COUNT(*) AS n FROM categories WHERE is_deleted = 0 "
                                         "GROUP BY name, is_expense"));
            // Ten pairs of name and type. Grouping hides duplicates from this number, which is why
            // the loop below checks the count inside each group.
            QCOMPARE(categories.size(), 10);
            for (const SqlRow &c : categories)
                QVERIFY2(c.value(QStringLiteral("n")).toLongLong() == 1,
                         qPrintable(c.value(QStringLiteral("name")).toString()));
            QCOMPARE(serverRows(QStringLiteral("transactions_sync"), uid).size(), 2);
            QTRY_COMPARE(sql(*run, QStringLiteral("SELECT id FROM categories WHERE is_synced = 0")).size(), 0);
            run->settle();
            // The same number as the first device left behind, checked after settle() so that a
            // late push would be included.
            QCOMPARE(serverRows(QStringLiteral("categories"), uid).size(), categoriesBefore.size());
        }

        // The first device again, started while this one runs: its own
        // database, login and realtime subscription.
        SyncTestDevice other(m_proxy->baseUrl());
        other.signIn(email, kPassword);
        // The subscription reports changes made after it began, so the two existing rows have to
        // be pulled first.
        TestSupport::wait(other.sync->pullTransactions(uid));
        QCOMPARE(other.count(QStringLiteral("transactions")), 2);
        TestSupport::wait(other.realtime->subscribe(uid));
        QVERIFY(other.realtime->isSubscribed());
        {
            JourneyStep step("10 devices", "a change here reaches the other device", w.window(), m_server.get());
            JOURNEY_DO(recordOnTheKeypad(w, QStringLiteral("Belanja"), {"1", "2", "000"}, QStringLiteral("Rp 12.000")));
            // Nothing is pulled on the other device in this step, so the row can only arrive
            // through realtime. "Belanja" is in neither of the first two rows, which makes the
            // match certain.
            QTRY_COMPARE_WITH_TIMEOUT(other.count(QStringLiteral("transactions"), QStringLiteral("category = ?"),
                                                  {QStringLiteral("Belanja")}),
                                      1, 10000);
            // Two pulled rows plus this one; a fourth would mean that an event was stored twice.
            QCOMPARE(other.count(QStringLiteral("transactions")), 3);
            QTRY_COMPARE(serverRows(QStringLiteral("transactions_sync"), uid).size(), 3);
        }
        {
            JourneyStep step("10 devices", "a change there reaches this device", w.window(), m_server.get());
            Transaction t{.userId = uid,
                          .amount = 64000,
                          .isExpense = true,
                          .category = QStringLiteral("Makanan"),
                          .date = QDateTime::currentDateTime(),
                          .note = QStringLiteral("makan malam keluarga")};
            // Written straight into the other device's database, with no screen involved. It
            // reaches the server only through the push on the next line.
            other.insert(QStringLiteral("transactions"), t.toSqliteMap());
            TestSupport::wait(other.sync->syncPendingTransactions(uid));
            // Two restored, one recorded here and one from the other device. The history tab has
            // stayed open, so the list must grow without a reload by the user.
            QTRY_COMPARE_WITH_TIMEOUT(historyCount(w), 4, 10000);
            // Above 0 means exactly one row with this note, so it also rules out a duplicate.
            QTRY_COMPARE(localIdOfNote(*run, QStringLiteral("makan malam keluarga")) > 0, true);
            QCOMPARE(liveTransactions(*run).size(), 4);
            QCOMPARE(serverRows(QStringLiteral("transactions_sync"), uid).size(), 4);
            const QByteArray card = "transactionItemCard_" +
                                    QByteArray::number(localIdOfNote(*run, QStringLiteral("makan malam keluarga")));
            QTRY_VERIFY(w.find(card.constData(), "main_tab_history"));
            QCOMPARE(text(w, "transactionCardAmount", card.constData()), QStringLiteral("-Rp 64.000"));
        }
        // Ended while both the other device and the server still exist, before the last work of
        // the application is awaited.
        TestSupport::wait(other.realtime->unsubscribe());
        run->settle();
    }

    // The server stopped: a row recorded stays local and the indicator
    // shows offline; the server back: online again and the row on the
    // server once.
    void offlineRowReachesTheServerOnce()
    {
        QString uid;
        const QString email = newUser(uid);
        auto run = startApp(m_devices.next());
        // A short heartbeat instead of the 30-second one.
        QNetworkAccessManager probeNetwork;
        ConnectionNotifier::Options options;
        // With a probe each 200 ms and a timeout of one second, a change of state shows well
        // within the ten seconds the waits below allow.
        options.period = std::chrono::milliseconds(200);
        options.timeout = std::chrono::milliseconds(1000);
        ConnectionNotifier monitor(PocketbaseService::instance(), &probeNetwork, App::instance()->syncCycles(),
                                   options);
        // Set before the window is created, so that the indicator is built on this monitor.
        App::instance()->setConnectionProvider(&monitor);
        AppWindow w(kDesktop);
        QVERIFY(w.expose());
        // A missing indicator counts as offline, which alone would let the offline check pass. The
        // tooltip checked after it is empty in that case and gives it away.
        auto indicatorOnline = [&] {
            QQuickItem *i = w.find("syncStatusIndicator", "main_tab_profile");
            return i ? i->property("online").toBool() : false;
        };
        auto indicatorText = [&] {
            QQuickItem *i = w.find("syncStatusIndicator", "main_tab_profile");
            return i ? i->property("tooltipText").toString() : QString();
        };
        {
            JourneyStep step("11 offline", "signed in and online", w.window(), m_server.get());
            JOURNEY_DO(signInThroughTheForm(w, email));
            JOURNEY_DO(goToTab(w, Profile));
            QTRY_VERIFY(indicatorOnline());
            QCOMPARE(indicatorText(), QStringLiteral("Tersambung ke Cloud (Daring)"));
            run->settle();
        }
        {
            JourneyStep step("11 offline", "server stopped: the row stays local", w.window(), m_server.get());
            // Only the server stops. The proxy keeps listening, so the application's address stays
            // the same and its requests fail behind it.
            m_server->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!indicatorOnline(), 10000);
            QCOMPARE(indicatorText(), QStringLiteral("Mode Luring (Offline)"));
            // The helper also waits for the success toast, so this proves that saving doesn't
            // depend on the server.
            JOURNEY_DO(recordOnTheKeypad(w, QStringLiteral("Makanan"), {"4", "2", "000"}, QStringLiteral("Rp 42.000")));
            const QList<SqlRow> rows = liveTransactions(*run);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows[0].value(QStringLiteral("amount")).toLongLong(), 42000);
            // Gives push attempts the time to fail. The row is read again afterwards, because the
            // check is about its state after those attempts.
            run->settle();
            const QList<SqlRow> after = liveTransactions(*run);
            QCOMPARE(after[0].value(QStringLiteral("is_synced")).toLongLong(), 0);
            // An empty pb_id means that the row was never accepted by the server, so the later
            // push has to create it.
            QVERIFY(after[0].value(QStringLiteral("pb_id")).toString().isEmpty());
            QVERIFY(!indicatorOnline());
        }
        {
            JourneyStep step("11 offline", "server started: online and the row once", w.window(), m_server.get());
            QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
            // The server may come back on another port, while the proxy still points at the old
            // one. Until this call the application can't reach it.
            m_proxy->setUpstreamPort(quint16(QUrl(m_server->baseUrl()).port()));
            QTRY_VERIFY_WITH_TIMEOUT(indicatorOnline(), 10000);
            QCOMPARE(indicatorText(), QStringLiteral("Tersambung ke Cloud (Daring)"));
            // Nothing is clicked here: the return of the connection has to start the push by
            // itself, which is why this wait is longer than the one for the indicator.
            QTRY_COMPARE_WITH_TIMEOUT(
                sql(*run, QStringLiteral("SELECT id FROM transactions WHERE is_synced = 1")).size(), 1, 15000);
            // Without this, a second push still on its way would come too late to be seen in the
            // count of one.
            run->settle();
            const QList<QJsonObject> records = serverRows(QStringLiteral("transactions_sync"), uid);
            QCOMPARE(records.size(), 1);
            QCOMPARE(records[0].value(QStringLiteral("amount")).toInteger(), 42000);
            // The local row has to be linked to the very record on the server. With equal ids, a
            // later edit changes that record and doesn't add another.
            QCOMPARE(records[0].value(QStringLiteral("id")).toString(),
                     liveTransactions(*run).value(0).value(QStringLiteral("pb_id")).toString());
        }
        run->settle();
    }
};

int main(int argc, char **argv)
{
    // Made before the test object and destroyed after it, since the journeys need a running
    // application object for windows, events and network.
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestJourneysDevices journeys;
    // Returns the number of failed tests, so the process ends with 0 only when all the journeys
    // passed.
    return QTest::qExec(&journeys, argc, argv);
}
#include "test_journeys_devices.moc"
