// The export page in the real QML, offscreen, against real holders over a
// temporary database and the fake share layer: the chips, the summary, the
// written file, a same-day second export, a folder that cannot be made,
// nothing selected, and a page closed during an export. With
// FENVARO_SHOTS_DIR set it also writes pictures of it in light and dark.
#include "../providers/holder_fixture.h"

#include "core/clock.h"
#include "core/platform/preferences.h"
#include "date_picker_driver.h"
#include "fake_share_sheet.h"
#include "no_task_services.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/profile/export_data_page.h"
#include "presentation/profile/export_files.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QQuickItem>
#include <QStandardPaths>

using QmlTestSupport::findItem;
using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;
using namespace ScreenFixture;

namespace {
// The id the rows are stored under and the one init signs in with; the two have to match for the
// page to see the rows.
const QString user = QStringLiteral("u1");

// The page is pushed by openExport rather than placed at the root, so it sits on a navigator and
// its back button has something to return to. That is what lets a test close it while an export is
// pending.
const QByteArray sceneQml = R"(
import QtQuick
import Fenvaro
AppNavigator {
    Rectangle { anchors.fill: parent; color: Theme.colors.background }
    function openExport() { Navigator.push(Qt.resolvedUrl("qrc:/Fenvaro/presentation/profile/ExportDataPage.qml"), {}) }
}
)";
} // namespace

// Each test gets freshly signed-in holders from init, opens the page with open, drives it by
// clicks on named items or through its controller, and reads the outcome from the page's texts,
// the toast and the calls recorded by m_share. The temporary folder, the share fake and the toast
// controller outlive a single test, so init puts them back to a known state. The scene is a local
// of each test and is therefore gone before cleanup drops the holders.
class TestExportPage : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Built anew in init and dropped in cleanup, so no row, selection or session carries over from
    // one test to the next.
    std::unique_ptr<ScreenFixture::SignedInHolders> m_user;
    // Registered once as the share sheet for the whole run. Its recorded calls, failure text and
    // hold flag persist until init resets them.
    FakeShareSheet m_share;
    // The fixed "now" of every test. It yields the 20250305 in the file names, the month behind
    // THIS_MONTH and the picker's last date a year later. It is given in local time, so the day is
    // the same in whatever zone the tests run.
    QDateTime m_now = QDateTime(QDate(2025, 3, 5), QTime(12, 30), Qt::LocalTime);

    // Opens the page at phone width unless told otherwise and gives the push time to finish before
    // looking for the controller. The caller owns the scene; letting it go closes the page.
    std::unique_ptr<QmlScene> open(int width = 390)
    {
        auto s = ScreenFixture::openScene(sceneQml, width);
        QMetaObject::invokeMethod(s->root(), "openExport");
        QmlScene::wait(400);
        // Exports are sent to the temporary folder before a test can click the button; otherwise
        // they would land in the real cache folder.
        if (auto *c = controller(*s))
            c->setFolder(m_dir.filePath(QStringLiteral("exports")));
        return s;
    }
    // Finds the controller by object name within the scene. The result is null when the page is
    // not there, which is why tests check it or look it up again after a change.
    static ExportDataController *controller(QmlScene &s)
    {
        return qobject_cast<ExportDataController *>(s.find(QStringLiteral("exportDataController")));
    }
    // Icon and colour are the same for every category, since these tests tell categories apart by
    // name and kind only.
    qint64 insertCategory(const QString &name, bool expense)
    {
        return m_user->f.insertCategory(user, name, expense, QStringLiteral("circle"), 0xFF64748B);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath("prefs.ini"), this);
        // The lambda reads m_now at each call, so the clock follows the member rather than a copy
        // taken here.
        Clock::setNowForTesting([this] { return m_now; });
        ShareSheet::setInstance(&m_share);
    }
    // The registered pointer refers to a member of this object, so it is withdrawn before that
    // member is destroyed.
    void cleanupTestCase() { ShareSheet::setInstance(nullptr); }
    // Stores the rows first and signs in afterwards, so the first load already contains them. The
    // two expenses add up to 170000 and the single income is 7500000, the numbers the summary is
    // checked against.
    void init()
    {
        m_user = std::make_unique<ScreenFixture::SignedInHolders>();
        insertCategory(QStringLiteral("Makanan"), true);
        insertCategory(QStringLiteral("Tagihan"), true);
        insertCategory(QStringLiteral("Gaji"), false);
        m_user->f.insertTransaction(user, 50000, true, QStringLiteral("Makanan"),
                                    QStringLiteral("2025-03-04T12:00:00.000"));
        m_user->f.insertTransaction(user, 120000, true, QStringLiteral("Tagihan"),
                                    QStringLiteral("2025-03-03T08:00:00.000"));
        // The one date given in UTC: 20:00 on 28 February is already 1 March in zones from UTC+4
        // on. The ranges whose counts are checked start on 3 March or later, so this row stays
        // outside them in every zone.
        m_user->f.insertTransaction(user, 7500000, false, QStringLiteral("Gaji"),
                                    QStringLiteral("2025-02-28T20:00:00.000Z"));
        m_user->signIn(user);
        // Both lists have to be loaded before a page opens, or the chips and the summary could be
        // read while still incomplete.
        WAIT_UNTIL(m_user->sessions->categories()->state().isData() &&
                   m_user->sessions->transactions()->state().isData());
        ToastController::instance()->dismiss();
        m_share.calls.clear();
        m_share.failWith.clear();
        m_share.hold = false;
        // Removing the folder lets a test take its mere existence as proof that something was
        // written.
        QDir(m_dir.filePath(QStringLiteral("exports"))).removeRecursively();
    }
    void cleanup() { m_user.reset(); }

    // Every category is a chip, all ticked; the summary follows the choices;
    // the file holds the rows, is private, and a second export replaces it.
    void exportWritesAndShares()
    {
        // Created before the page opens, so warnings raised while the QML loads are counted too.
        WarningRecorder warnings;
        auto s = open();
        ExportDataController *c = controller(*s);
        QVERIFY(c);
        // The two expense categories are expected ahead of the income one.
        QCOMPARE(c->categoryOptions(), (QStringList{"Makanan", "Tagihan", "Gaji"}));
        QCOMPARE(item(*s, "exportSummaryCount")->property("text").toString(), QStringLiteral("3 transaksi"));
        QCOMPARE(item(*s, "exportSummaryExpense")->property("text").toString(), QStringLiteral("Rp 170.000"));
        // Unticking Gaji takes out the 7500000 row: the count goes from 3 to 2 and the income to
        // zero.
        s->click(item(*s, "exportCategoryChip_Gaji"));
        QCOMPARE(item(*s, "exportSummaryCount")->property("text").toString(), QStringLiteral("2 transaksi"));
        QCOMPARE(item(*s, "exportSummaryIncome")->property("text").toString(), QStringLiteral("Rp 0"));

        s->click(item(*s, "exportButton"));
        // The call is recorded while the export is still running, so the end of the export is
        // awaited separately before the file's removal is checked.
        QTRY_COMPARE(m_share.calls.size(), 1);
        QTRY_VERIFY(!c->isExporting());
        // A copy, because later exports append to the list and may move its elements, while this
        // call's path is compared again further down.
        const FakeShareSheet::Call call = m_share.calls.first();
        QCOMPARE(QFileInfo(call.path).fileName(), QStringLiteral("fenvaro_ekspor_20250305.csv"));
        QCOMPARE(call.subject, QStringLiteral("Ekspor Data Fenvaro (CSV)"));
        QCOMPARE(call.text, QStringLiteral("Data keuangan dari aplikasi Fenvaro terfilter."));
        // The content comes from the call record, since the file itself is removed afterwards.
        // Rows run from newest to oldest, times are cut to minutes, and a missing note leaves an
        // empty last field after the comma.
        QCOMPARE(call.content, QByteArray("Tanggal,Tipe,Kategori,Nominal,Catatan\n"
                                          "2025-03-04 12:00,Pengeluaran,Makanan,50000,\n"
                                          "2025-03-03 08:00,Pengeluaran,Tagihan,120000,\n"));
        // Qt reports the owner's and the current user's rights as separate flags. Both are
        // expected, and no group or other flag may be set.
        QCOMPARE(call.permissions,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        // Once the dialog has its copy, ours is gone.
        QVERIFY(!QFileInfo::exists(call.path));

        // Gaji is still unticked, so only the Makanan row of 50000 remains. The path must equal
        // the first one: a second export on the same day reuses the name instead of adding a
        // numbered file.
        s->click(item(*s, "exportCategoryChip_Tagihan"));
        s->click(item(*s, "exportButton"));
        QTRY_COMPARE(m_share.calls.size(), 2);
        QCOMPARE(m_share.calls.at(1).path, call.path);
        QCOMPARE(m_share.calls.at(1).content,
                 QByteArray("Tanggal,Tipe,Kategori,Nominal,Catatan\n2025-03-04 12:00,Pengeluaran,Makanan,50000,\n"));
        QTRY_VERIFY(!c->isExporting());
        QVERIFY(QDir(QFileInfo(call.path).path()).entryList(QDir::Files).isEmpty());
        // A successful export is silent; only failures and an empty selection bring up a toast in
        // these tests.
        QVERIFY(!ToastController::instance()->isVisible());

        s->click(item(*s, "exportFormatJSON"));
        s->click(item(*s, "exportButton"));
        QTRY_COMPARE(m_share.calls.size(), 3);
        QVERIFY(m_share.calls.at(2).path.endsWith(QStringLiteral("fenvaro_ekspor_20250305.json")));
        // Only the start is compared: a list of objects indented by two spaces, the first being
        // the Makanan row, which got id 1 as the first transaction in the fresh database.
        QVERIFY(m_share.calls.at(2).content.startsWith("[\n  {\n    \"id\": 1,"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // A desktop window shows the whole form, its button included, without
    // scrolling, also with the custom range's box; its title has the app
    // bar's type.
    void desktopShowsTheButtonWithoutScrolling_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addRow("all time") << "ALL";
        QTest::addRow("custom range") << "CUSTOM";
    }
    // Measures where the button ends within the window while the form is still at its top, once
    // for the plain form and once with the taller custom range.
    void desktopShowsTheButtonWithoutScrolling()
    {
        QFETCH(QString, period);
        auto s = open(1280);
        controller(*s)->setPeriod(period);
        if (period == QStringLiteral("CUSTOM"))
            controller(*s)->setCustomRange(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-05"));
        // Changing the period alters the form's height, so the layout gets a moment to settle
        // before anything is measured.
        QmlScene::wait(50);
        QQuickItem *button = item(*s, "exportButton");
        QVERIFY(button);
        QCOMPARE(item(*s, "exportScroll")->property("contentY").toDouble(), 0.0);
        // The button's own coordinates are relative to its parent; mapped to the window's content
        // they can be compared with a height in the window.
        const QRectF rect =
            button->mapRectToItem(s->window()->contentItem(), QRectF(0, 0, button->width(), button->height()));
        QVERIFY2(rect.bottom() <= 800, qPrintable(QString::number(rect.bottom())));
        QQuickItem *title = item(*s, "screenTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Ekspor Lanjutan"));
        QCOMPARE(title->property("size").toDouble(), 17.0);
        QCOMPARE(title->property("weight").toInt(), int(QFont::Medium));
    }

    // Nothing selected: the info toast and no file.
    void nothingSelectedWritesNothing()
    {
        auto s = open();
        // The chips are named after their category, so the controller's own list of options
        // reaches each of them. One click each unticks them all.
        for (const QString &name : controller(*s)->categoryOptions())
            s->click(item(*s, "exportCategoryChip_" + name));
        QCOMPARE(controller(*s)->count(), 0);
        s->click(item(*s, "exportButton"));
        QTRY_COMPARE(toastMessage(), QStringLiteral("Tidak ada transaksi yang cocok dengan filter"));
        QCOMPARE(ToastController::instance()->type(), QStringLiteral("info"));
        QVERIFY(m_share.calls.isEmpty());
        // init removed the folder, so its absence shows that the export stopped before preparing a
        // place for the file.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("exports"))));
    }

    // A folder that cannot be made, or a failing share: the error toast, and
    // the button works again.
    void failuresShowTheErrorAndFreeTheButton_data()
    {
        QTest::addColumn<bool>("blockFolder");
        QTest::addRow("folder cannot be made") << true;
        QTest::addRow("share fails") << false;
    }
    // Both rows make the export fail at a different stage, check the toast and the button, then
    // remove the cause and export again on the same page.
    void failuresShowTheErrorAndFreeTheButton()
    {
        QFETCH(bool, blockFolder);
        auto s = open();
        ExportDataController *c = controller(*s);
        if (blockFolder) {
            // A plain file stands where a parent folder would be needed, so blocker/exports cannot
            // be created whatever rights the test runs with.
            QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            c->setFolder(blocker.fileName() + QStringLiteral("/exports"));
        } else {
            m_share.failWith = QStringLiteral("share refused");
        }
        s->click(item(*s, "exportButton"));
        // Both failures share this prefix; the part after it is checked separately for each case
        // below.
        QTRY_VERIFY(toastMessage().startsWith(QStringLiteral("Gagal mengekspor: ")));
        QVERIFY(!c->isExporting());
        QCOMPARE(item(*s, "exportButtonText")->property("text").toString(), QStringLiteral("Ekspor & Bagikan"));
        if (blockFolder) // the system's reason is logged, not shown
            QCOMPARE(toastMessage(), QStringLiteral("Gagal mengekspor: Folder ekspor tidak dapat dipakai"));
        if (!blockFolder) {
            QCOMPARE(toastMessage(), QStringLiteral("Gagal mengekspor: share refused"));
            // The file had been written and handed over before the share failed, so it has to be
            // removed on the failure path as well.
            QVERIFY(!QFileInfo::exists(m_share.calls.last().path));
        }
        m_share.failWith.clear();
        c->setFolder(m_dir.filePath(QStringLiteral("exports")));
        // A refused share has already been recorded as a call while a blocked folder has not, so
        // the expected total is 2 in one case and 1 in the other.
        const int before = int(m_share.calls.size());
        s->click(item(*s, "exportButton"));
        QTRY_COMPARE(m_share.calls.size(), before + 1);
    }

    // The exports still on disk go with the sign-out; the folder is this
    // user's cache, not the data folder.
    void signOutClearsTheExportFolder()
    {
        // The default folder is used here, not the temporary one, because it is the one the
        // sign-out clears. No page is opened.
        const QString folder = ExportFiles::defaultFolder();
        // The added slash keeps a sibling folder whose name merely begins like the cache folder
        // from matching.
        QVERIFY(folder.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + '/'));
        const QString left = ExportFiles::write(folder, QStringLiteral("fenvaro_ekspor_20250304.csv"), "x\n");
        QVERIFY(QFileInfo::exists(left));
        // Setting no user is the sign-out. The check follows without waiting, so the folder must
        // be cleared before this call returns.
        m_user->sessions->setUser(std::nullopt);
        QVERIFY(!QFileInfo::exists(left));
    }

    // The page closed while the share is open: no toast when it ends.
    void pageClosedDuringAnExportShowsNothing()
    {
        auto s = open();
        // hold keeps the share pending until release, and failWith makes it end in an error, the
        // outcome that would bring up a toast if the page were still open.
        m_share.hold = true;
        m_share.failWith = QStringLiteral("late");
        s->click(item(*s, "exportButton"));
        QTRY_COMPARE(m_share.calls.size(), 1);
        QCOMPARE(item(*s, "exportButtonText")->property("text").toString(), QStringLiteral("Memproses Ekspor..."));
        s->click(item(*s, "exportBackButton"));
        // The controller has to be destroyed before the share is released; otherwise the test
        // would only cover an open page.
        QTRY_VERIFY(!s->find(QStringLiteral("exportDataController")));
        m_share.release();
        // A toast that must not appear cannot be polled for, so a late one is given time to show
        // up first.
        QmlScene::wait(100);
        QVERIFY(!ToastController::instance()->isVisible());
    }

    // A row of an open menu takes its tap alone: the control drawn under it
    // (the type dropdown under "Bulan Ini") stays as it was.
    void dropdownChoiceTapsNothingBelow()
    {
        auto s = open();
        QQuickItem *period = item(*s, "exportPeriodDropdown");
        QQuickItem *type = item(*s, "exportTypeDropdown");
        s->click(period);
        QTRY_VERIFY(period->property("open").toBool());
        QmlScene::wait(300); // the menu has opened in full
        QQuickItem *row = nullptr;
        // The menu's rows are looked up by their text, walking the item tree below the menu. A
        // std::function is used because the lambda has to call itself.
        std::function<void(QQuickItem *)> find = [&](QQuickItem *at) {
            if (at->property("text").toString() == QStringLiteral("Bulan Ini") && at->isVisible())
                row = at;
            for (QQuickItem *child : at->childItems())
                find(child);
        };
        find(item(*s, "dropdownMenu"));
        QVERIFY(row);
        const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
        // Checks the premise of the test: the point about to be tapped lies inside the type
        // dropdown. If the layout changed, the final check would otherwise pass without proving
        // anything.
        QVERIFY(type->mapRectToScene(QRectF(0, 0, type->width(), type->height())).contains(at));
        s->click(at);
        QTRY_COMPARE(controller(*s)->period(), QStringLiteral("THIS_MONTH"));
        QTRY_VERIFY(!period->property("open").toBool());
        // Leaves time for a menu wrongly opened by the same tap to become noticeable.
        QmlScene::wait(300);
        QVERIFY(!type->property("open").toBool());
    }

    // The custom range: the picker opens light with its bounds; a chosen
    // range shows as text and filters by local days.
    void customRange()
    {
        // Dark mode is set before the page opens, to show that the picker keeps its light scheme
        // independently of the theme.
        ThemeNotifier::instance()->setThemeMode(QStringLiteral("dark"));
        auto s = open();
        ExportDataController *c = controller(*s);
        c->setPeriod(QStringLiteral("CUSTOM"));
        QCOMPARE(item(*s, "exportCustomRangeText")->property("text").toString(),
                 QStringLiteral("Pilih rentang tanggal kustom"));
        // Both ends count as part of the range: with 3 March as start and end, the Tagihan row at
        // 08:00 that day is the one that matches.
        c->setCustomRange(QStringLiteral("2025-03-03"), QStringLiteral("2025-03-03"));
        QCOMPARE(item(*s, "exportCustomRangeText")->property("text").toString(),
                 QStringLiteral("03/03/2025 - 03/03/2025"));
        QCOMPARE(c->count(), 1);
        QmlScene::wait(200); // the box is laid out
        s->click(item(*s, "exportCustomRange"));
        QmlScene::wait(400);
        // Recognises the picker by two properties that have to occur on the same item. The search
        // starts at the window's content, so it also finds a picker shown outside the page.
        std::function<QQuickItem *(QQuickItem *)> findPicker = [&](QQuickItem *from) -> QQuickItem * {
            if (from->property("rangeMode").isValid() && from->property("lightScheme").isValid())
                return from;
            for (QQuickItem *child : from->childItems())
                if (QQuickItem *found = findPicker(child))
                    return found;
            return nullptr;
        };
        QQuickItem *picker = findPicker(s->window()->contentItem());
        QVERIFY(picker);
        QVERIFY(picker->property("lightScheme").toBool());
        QCOMPARE(picker->property("firstDate").toString(), QStringLiteral("2020-01-01"));
        // One year after the fixed clock's day, so future dates can be picked.
        QCOMPARE(picker->property("lastDate").toString(), QStringLiteral("2026-03-05"));
        QCOMPARE(picker->property("initialDate").toString(), QStringLiteral("2025-03-03"));
        // The theme is shared by the whole run, so it is put back for the tests that follow.
        ThemeNotifier::instance()->setThemeMode(QStringLiteral("light"));
    }

    // The range through the picker, in the zone the program runs in: it
    // opens on the chosen range, a range confirmed as it opens stays, and
    // the days tapped are the range's local days.
    void customRangeThroughThePicker_data()
    {
        QTest::addColumn<int>("first"); // days of March 2025 tapped; 0 taps none
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("count");
        // The counts follow from the rows of init: 3 and 4 March hold one expense each, so the
        // untouched range gives 2. 3 March alone gives 1, and 4 to 5 March gives 1 because nothing
        // is stored on the 5th.
        QTest::addRow("confirmed as it opens") << 0 << 0 << "03/03/2025 - 04/03/2025" << 2;
        QTest::addRow("one day") << 3 << 3 << "03/03/2025 - 03/03/2025" << 1;
        QTest::addRow("two days") << 4 << 5 << "04/03/2025 - 05/03/2025" << 1;
    }
    void customRangeThroughThePicker()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, shown);
        QFETCH(int, count);
        auto s = open();
        ExportDataController *c = controller(*s);
        c->setPeriod(QStringLiteral("CUSTOM"));
        c->setCustomRange(QStringLiteral("2025-03-03"), QStringLiteral("2025-03-04"));
        QmlScene::wait(200); // the box is laid out
        s->click(item(*s, "exportCustomRange"));
        QmlScene::wait(400);
        DateSelection *selection = DatePickerDriver::selection(*s);
        QVERIFY(selection);
        // The picker must take over the exact days. A conversion through UTC on the way would
        // shift them by one in some zones.
        QCOMPARE(selection->start(), QDate(2025, 3, 3));
        QCOMPARE(selection->end(), QDate(2025, 3, 4));
        // The first tap starts a new range and the second ends it; the same day tapped twice gives
        // a range of one day.
        if (first) {
            QVERIFY(DatePickerDriver::tapDay(*s, first));
            QVERIFY(DatePickerDriver::tapDay(*s, last));
        }
        QVERIFY(DatePickerDriver::confirm(*s));
        QmlScene::wait(400);
        // No grid left means the picker has closed, so the text and count below are the page's
        // state after confirming.
        QVERIFY(!DatePickerDriver::grid(*s));
        QCOMPARE(item(*s, "exportCustomRangeText")->property("text").toString(), shown);
        QCOMPARE(c->count(), count);
    }

    void screenshots_data() { Screenshots::addModeAndWidthRows(); }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        // Skipped before a scene is opened, so a normal run spends no time on pictures.
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        // The mode is set before the page is created, so the picture shows no change of theme
        // halfway through.
        ScreenFixture::showMode(mode);
        const QString form = width > 800 ? "desktop" : "phone";
        auto s = open(width);
        controller(*s)->setPeriod(QStringLiteral("CUSTOM"));
        controller(*s)->setCustomRange(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-05"));
        QmlScene::wait(300);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("export-%1-%2").arg(form, mode)));
        // The second picture is taken with the picker lying over the same page and range.
        s->click(item(*s, "exportCustomRange"));
        QmlScene::wait(500);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("export-picker-%1-%2").arg(form, mode)));
    }

    // Both dropdowns open, and the button while an export runs.
    void screenshotsOfStates_data() { Screenshots::addModeAndWidthRows(); }
    void screenshotsOfStates()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QString form = width > 800 ? "desktop" : "phone";
        auto s = open(width);
        // Puts the state ahead of form and mode in the name, so the pictures of one state sort
        // together.
        auto shot = [&](const char *state) {
            QVERIFY2(ScreenFixture::pictureAtRest(
                         *s, QStringLiteral("export-%1-%2-%3").arg(QLatin1String(state), form, mode)),
                     state);
        };
        for (const char *name : {"exportPeriodDropdown", "exportTypeDropdown"}) {
            QQuickItem *dropdown = item(*s, name);
            QVERIFY(dropdown);
            s->click(dropdown);
            QTRY_VERIFY(dropdown->property("open").toBool());
            shot(QByteArray(name).endsWith("PeriodDropdown") ? "period-open" : "type-open");
            // Closes the menu through its own function instead of a tap, which could land on a row
            // and change the choice.
            QMetaObject::invokeMethod(dropdown, "toggleMenu");
            QTRY_VERIFY(!dropdown->property("open").toBool());
        }
        // With the share held back the page stays in its exporting state for as long as the
        // picture takes.
        m_share.hold = true;
        QQuickItem *scroll = item(*s, "exportScroll");
        // Scrolls to the end so the button can be clicked on a phone. When the content is shorter
        // than the view the difference is negative, and qMax keeps the position at 0.
        scroll->setProperty("contentY", qMax(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
        s->click(item(*s, "exportButton"));
        QTRY_COMPARE(m_share.calls.size(), 1);
        QCOMPARE(item(*s, "exportButtonText")->property("text").toString(), QStringLiteral("Memproses Ekspor..."));
        shot("exporting");
        // The held export is finished while the page and the holders still exist, so nothing is
        // pending when the test ends.
        m_share.release();
        QTRY_VERIFY(!controller(*s)->isExporting());
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// here after the class.
QTEST_MAIN(TestExportPage)
#include "test_export_page.moc"
