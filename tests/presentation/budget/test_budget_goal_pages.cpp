// The budget page, the goals page and their sheets in the real QML,
// offscreen, over real transaction, budget, goal and category holders on a
// temporary database, with the clock pinned in Asia/Jakarta (UTC+7). Only
// the haptics are a fake. With FENVARO_SHOTS_DIR set it also saves pictures.
#include "core/platform/haptics.h"
#include "core/platform/preferences.h"
#include "no_task_services.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/budget/budget_page.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/holder_fixture.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/savings_goals/savings_goals_page.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "date_picker_driver.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QQuickItem>

using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;
using namespace ScreenFixture;

namespace {
// Drives the budget and goals pages as a user would and compares what they show with what the
// holders and the database then contain. A slot with stored data fills a Pages object, calls
// start() to sign in and load the rows, opens a page in a new scene and works on its items by
// object name. Saves run as coroutines over a database thread, so results are awaited with
// WAIT_UNTIL or TestSupport::wait(), and fixed waits let sheets finish their entrance before a
// click. The pinned clock and the toast are shared between slots and reset in init().
const QString kUser = QStringLiteral("u1");
// Saturday 22 March 2025, 10:00 in Jakarta: 10 days left in the month.
const QDateTime kNow(QDate(2025, 3, 22), QTime(10, 0), Qt::LocalTime);

// The navigator starts with nothing pushed, so depth() counts 1 for an open page and 2 for a page
// under a sheet or dialog. open() calls the two functions by name, so a renamed one shows up at
// run time and not when compiling.
const QByteArray kScene = R"(
import QtQuick
import Fenvaro
AppNavigator {
    Component { id: budgets; BudgetPage {} }
    Component { id: goals; SavingsGoalsPage {} }
    function openBudgets() { Navigator.push(budgets, {}) }
    function openGoals() { Navigator.push(goals, {}) }
}
)";

// The holders of one signed-in user over a temporary database.
struct Pages : ScreenFixture::SignedInHolders
{
    // The colour is a 32-bit ARGB value held in a wider integer: with its alpha of FF it would
    // come out negative in a signed 32-bit one.
    qint64 insertGoal(const QString &name, qint64 target, qint64 current, const QString &deadline,
                      const QString &icon = QStringLiteral("target"), qint64 color = 0xFF3B82F6)
    {
        return f.insertGoal(kUser, name, target, current, deadline, icon, color);
    }
    void insertCategory(const QString &name, const QString &icon, qint64 color)
    {
        f.insertCategory(kUser, name, true, icon, color);
    }

    void start()
    {
        // Signing in sets off the loads, so rows have to be inserted before start(); a test that
        // adds a goal later calls loadGoals() itself. allLoaded() is polled for up to 5 seconds
        // because the reads finish on another thread.
        signIn(kUser);
        QVERIFY(QTest::qWaitFor([&] { return allLoaded(); }, 5000));
        QmlScene::wait(20);
    }
    BudgetNotifier *budgets() { return sessions->budgets(); }
    GoalNotifier *goals() { return sessions->goals(); }

    // One budget in each status, and a budget whose category is gone.
    void fillBudgets()
    {
        // The five expenses add up to 60000 + 80000 + 150000 + 57000 + 5000 = 352000 against five
        // limits of 100000 each, the sums budgetPageRows() expects in its summary. Changing one
        // amount here changes a row and the summary there.
        f.insertTransaction(kUser, 60000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-10T12:00:00.000"));
        f.insertTransaction(kUser, 80000, true, QStringLiteral("Transportasi"),
                            QStringLiteral("2025-03-11T12:00:00.000"));
        f.insertTransaction(kUser, 150000, true, QStringLiteral("Hiburan"), QStringLiteral("2025-03-12T12:00:00.000"));
        f.insertTransaction(kUser, 57000, true, QStringLiteral("Belanja"), QStringLiteral("2025-03-13T12:00:00.000"));
        f.insertTransaction(kUser, 5000, true, QStringLiteral("Pendidikan"), QStringLiteral("2025-03-14T12:00:00.000"));
        f.insertBudget(kUser, QStringLiteral("Makanan"), 100000, 0.5);      // 0.6 of a 0.5 line: near
        f.insertBudget(kUser, QStringLiteral("Transportasi"), 100000, 0.8); // exactly the line: near
        f.insertBudget(kUser, QStringLiteral("Hiburan"), 100000, 0.8);      // 150 %: over
        // 57000 / 100000 gives the same double as 0.57, so the row sits exactly on its line. The
        // displayed share is the trap: 0.57 * 100 is 56.99999999999999 in double arithmetic, and
        // cutting that off would show 56 % instead of the expected 57 %.
        f.insertBudget(kUser, QStringLiteral("Belanja"), 100000, 0.57);     // 57 of a 0.57 line: near
        f.insertBudget(kUser, QStringLiteral("Pendidikan"), 100000, 0.8);   // 5 %: safe, no such category
        // No category is stored for Pendidikan, which is what makes its row fall back to the
        // placeholder icon.
        insertCategory(QStringLiteral("Makanan"), QStringLiteral("utensils"), 0xFFEF4444);
        insertCategory(QStringLiteral("Hiburan"), QStringLiteral("gamepad2"), 0xFF3B82F6);
        insertCategory(QStringLiteral("Transportasi"), QStringLiteral("bus"), 0xFF10B981);
        insertCategory(QStringLiteral("Belanja"), QStringLiteral("shoppingBag"), 0xFFF59E0B);
    }
    // Three goals, one reached, and an income to save from.
    void fillGoals()
    {
        // With the clock at 22 March the three goals cover a deadline a week ahead, a goal past
        // its target and a deadline one day gone. Together they hold 4500000 of 12000000.
        f.insertTransaction(kUser, 10000000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000"));
        insertGoal(QStringLiteral("Laptop"), 9000000, 3000000, QStringLiteral("2025-03-29T00:00:00.000"),
                   QStringLiteral("laptop"));
        insertGoal(QStringLiteral("Dana Darurat"), 1000000, 1500000, QStringLiteral("2025-12-31T00:00:00.000"),
                   QStringLiteral("piggyBank"), 0xFF10B981);
        insertGoal(QStringLiteral("Liburan"), 2000000, 0, QStringLiteral("2025-03-21T00:00:00.000"),
                   QStringLiteral("plane"), 0xFF8B4A62);
    }
    // The budgets and goals the pictures show, with a fourth goal small
    // enough to save towards; returns that goal's id.
    qint64 fillForPictures()
    {
        fillBudgets();
        fillGoals();
        // Sepatu still lacks 600000. The cash is 10000000 of income less the 352000 spent on
        // budgets, 9648000, so a saving for it is possible and the form view is shown instead of
        // the reached one.
        return insertGoal(QStringLiteral("Sepatu"), 1000000, 400000, QStringLiteral("2025-03-22T00:00:00.000"),
                          QStringLiteral("star"), 0xFF6F528A);
    }
};

QList<QQuickItem *> shownItems(QmlScene &s, const QString &name)
{
    return ScreenFixture::items(s, name, true);
}

template <typename T> T *controllerOf(QQuickItem *holder)
{
    // Gives null for a missing holder as well as for a controller of another type, so a test can
    // check one pointer instead of each step. The property is read as a QObject first because its
    // declared type need not be T.
    return holder ? qobject_cast<T *>(holder->property("controller").value<QObject *>()) : nullptr;
}

std::unique_ptr<QmlScene> open(const char *which, QSize size = QSize(390, 844))
{
    auto s = std::make_unique<QmlScene>(kScene, size);
    // A scene that failed to load is handed back unopened; the caller's isValid() check can then
    // report the failure, with the QML error already in the log.
    if (!s->isValid()) {
        qWarning().noquote() << s->errorString();
        return s;
    }
    QMetaObject::invokeMethod(s->root(), which);
    QmlScene::wait(450); // the push and the entrance fades
    return s;
}

// Types into the focused field, one key at a time.
void type(QmlScene &s, const QString &keys)
{
    // The pause after each key lets the field reformat its text before the next one arrives, as
    // grouping happens while typing. toLatin1() limits the keys to Latin-1 characters.
    for (QChar c : keys) {
        QTest::keyClick(s.window(), c.toLatin1());
        QmlScene::wait(1);
    }
}
} // namespace

// One preference file and one haptics log serve the whole class, while a slot that needs stored
// data makes its own Pages and so its own database. Scenes are declared after the Pages they show,
// which destroys them first, while the holders are still alive.
class TestBudgetGoalPages : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QList<Haptics::Impact> m_haptics;

private Q_SLOTS:
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath(QStringLiteral("prefs.ini")), this);
        ScreenFixture::showMode(QStringLiteral("light"));
    }
    void init()
    {
        ScreenFixture::pinClock(kNow);
        // A toast left by the slot before could satisfy a wait for a text or break a check that
        // none is shown.
        ToastController::instance()->dismiss();
        m_haptics.clear();
        // The handler captures this object, so cleanupTestCase() has to take it out before the
        // object is destroyed.
        Haptics::setHandlerForTesting([this](Haptics::Impact i) { m_haptics.append(i); });
    }
    void cleanupTestCase()
    {
        ScreenFixture::pinClock({});
        Haptics::setHandlerForTesting({});
    }

    // Every status on the page, its outline and icon, and the summary.
    void budgetPageRows()
    {
        Pages p;
        p.fillBudgets();
        p.start();
        // Recording starts before the scene is built, so warnings raised while loading count too;
        // the last check of the slot expects none.
        WarningRecorder warnings;
        // At 2000 pixels high the window has room for the five rows, which are then compared as
        // full lists.
        auto s = open("openBudgets", QSize(390, 2000));
        QVERIFY(s->isValid());
        QVERIFY(!item(*s, "budgetPageBusy")->isVisible());
        QVERIFY(!item(*s, "budgetPageEmpty")->isVisible());
        const QList<QQuickItem *> rows = shownItems(*s, "budgetPageRow");
        QCOMPARE(rows.size(), 5);
        QCOMPARE(texts(rows, "budgetPageRowName"),
                 (QStringList{"Makanan", "Transportasi", "Hiburan", "Belanja", "Pendidikan"}));
        // Each status compares the spent share with the budget's own line: 0.6 against 0.5, 0.8
        // against 0.8 and 0.57 against 0.57 are near, 1.5 is over, 0.05 against 0.8 is safe.
        // Equality belongs to near, so a strict comparison would turn two rows to Aman.
        QCOMPARE(texts(rows, "budgetPageRowStatus"),
                 (QStringList{"Mendekati Limit", "Mendekati Limit", "Melebihi Limit!", "Mendekati Limit", "Aman"}));
        QCOMPARE(texts(rows, "budgetPageRowSpent"),
                 (QStringList{"Terpakai: Rp 60.000 (60%)", "Terpakai: Rp 80.000 (80%)", "Terpakai: Rp 150.000 (150%)",
                              "Terpakai: Rp 57.000 (57%)", "Terpakai: Rp 5.000 (5%)"}));
        QCOMPARE(text(rows.at(0), "budgetPageRowLimit"), QStringLiteral("Limit: Rp 100.000"));
        // At the line: a bold status and a 1.5-pixel amber outline; safe: 1 pixel of border.
        QCOMPARE(rows.at(1)->property("border").value<QObject *>()->property("width").toDouble(), 1.5);
        QCOMPARE(rows.at(4)->property("border").value<QObject *>()->property("width").toDouble(), 1.0);
        QCOMPARE(QmlTestSupport::findItem(rows.at(1), "budgetPageRowStatus")->property("font").value<QFont>().weight(),
                 QFont::Bold);
        QCOMPARE(QmlTestSupport::findItem(rows.at(4), "budgetPageRowStatus")->property("font").value<QFont>().weight(),
                 QFont::Normal);
        // The status text in amber where amber reads; on the light surface a deeper shade of it.
        const QColor amber = QColor::fromRgba(0xFFF59E0B);
        const auto colors = ThemeRuntime::instance()->main()->colors();
        // The expected colour is computed with the theme's own function instead of a fixed value,
        // so a change of the surface colour does not break the check.
        QCOMPARE(QmlTestSupport::findItem(rows.at(1), "budgetPageRowStatus")->property("color").value<QColor>(),
                 AppTheme::legibleOn(amber, colors.surface));
        QCOMPARE(QmlTestSupport::findItem(rows.at(2), "budgetPageRowStatus")->property("color").value<QColor>(),
                 colors.expense);
        // The icons in the status colour; a category that is gone shows the placeholder.
        QQuickItem *icon = QmlTestSupport::findItem(rows.at(0), "budgetPageRowIcon");
        QCOMPARE(icon->property("text").toString(), Icons::categoryGlyph(QStringLiteral("utensils")));
        QCOMPARE(icon->property("color").value<QColor>(), amber);
        QCOMPARE(text(rows.at(4), "budgetPageRowIcon"), Icons::glyph(int(Glyph::tag)));
        // S = 352000 of 500000, 70 %; (500000 - 352000) / 10 days.
        QCOMPARE(text(s->window()->contentItem(), "budgetPageSpent"), QStringLiteral("Terpakai: Rp 352.000 (70%)"));
        QCOMPARE(text(s->window()->contentItem(), "budgetPageLimit"), QStringLiteral("Limit: Rp 500.000"));
        QCOMPARE(text(s->window()->contentItem(), "budgetPageDailySafe"), QStringLiteral("Rp 14.800"));
        // Both ends count: 22 to 31 March are 10 days with today among them. A count that left
        // today out would give 9 and a daily amount of about 16444 instead of 14800.
        QCOMPARE(text(s->window()->contentItem(), "budgetPageDaysLeft"), QStringLiteral("10 hari lagi"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void budgetPageEmptyLoadingAndError()
    {
        Pages p;
        p.start();
        auto s = open("openBudgets");
        QVERIFY(item(*s, "budgetPageEmpty")->isVisible());
        QCOMPARE(text(s->window()->contentItem(), "budgetPageDailySafe"), QStringLiteral("Rp 0"));
        // With no budgets the limit is 0, and the share must come out as 0 % although there is
        // nothing to divide by.
        QCOMPARE(text(s->window()->contentItem(), "budgetPageSpent"), QStringLiteral("Terpakai: Rp 0 (0%)"));
        QCOMPARE(text(s->window()->contentItem(), "budgetPageLimit"), QStringLiteral("Limit: Rp 0"));
        QCOMPARE(text(s->window()->contentItem(), "budgetPageDaysLeft"), QStringLiteral("10 hari lagi"));
        QVERIFY(shownItems(*s, "budgetPageRow").isEmpty());
        // A failed load: the message in place of the body; the button stays.
        TestSupport::wait(p.f.db->execute(QStringLiteral("DROP TABLE budgets")));
        // The table is gone but the page stays open, so the reload fails under a page that showed
        // a body before.
        TestSupport::wait(p.budgets()->loadBudgets());
        QmlScene::wait(20);
        QVERIFY(item(*s, "budgetPageError")->isVisible());
        // Just the start of the text is compared, because the cause of the failure follows it.
        QVERIFY(
            text(s->window()->contentItem(), "budgetPageError").startsWith(QStringLiteral("Gagal memuat anggaran: ")));
        QVERIFY(!item(*s, "budgetPageScroll")->isVisible());
        QVERIFY(item(*s, "budgetAddButton")->isVisible());
    }

    // The form checks only on save, in order: the category first (its toast
    // only), then the amount.
    void budgetFormValidation_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("error");
        QTest::addRow("no category, no amount") << ""
                                                << ""
                                                << "Pilih kategori terlebih dahulu"
                                                << "";
        // The bad amount leaves no error behind, which shows that the check stops at the missing
        // category.
        QTest::addRow("no category, bad amount") << ""
                                                 << "abc"
                                                 << "Pilih kategori terlebih dahulu"
                                                 << "";
        QTest::addRow("blank") << "Makanan"
                               << "  "
                               << ""
                               << "Masukkan nominal anggaran";
        QTest::addRow("zero") << "Makanan"
                              << "0"
                              << ""
                              << "Nominal harus berupa angka valid > 0";
        QTest::addRow("letters") << "Makanan"
                                 << "abc"
                                 << ""
                                 << "Nominal harus berupa angka valid > 0";
        // Dots are accepted as grouping, as the valid row shows, but the currency prefix is not
        // stripped.
        QTest::addRow("a pasted text") << "Makanan"
                                       << "Rp 25.000"
                                       << ""
                                       << "Nominal harus berupa angka valid > 0";
        QTest::addRow("valid") << "Makanan"
                               << "25.000"
                               << ""
                               << "";
    }
    void budgetFormValidation()
    {
        QFETCH(QString, category);
        QFETCH(QString, amount);
        QFETCH(QString, toast);
        QFETCH(QString, error);
        // The controller works without QML, so these rows need neither a scene nor a database.
        BudgetFormController form;
        if (!category.isEmpty())
            form.pickCategory(category, int(Glyph::utensils));
        const QVariantMap result = form.validate(amount);
        QCOMPARE(shownToast(), toast);
        QCOMPARE(form.amountError(), error);
        // An empty map is the sign of refusal: it goes with either a toast or a field error, and a
        // filled map with neither.
        QCOMPARE(result.isEmpty(), !(toast.isEmpty() && error.isEmpty()));
        if (!result.isEmpty()) {
            // The amount comes back as bare digits, 25.000 as 25000, together with the form's
            // starting threshold and period, since this slot sets neither.
            QCOMPARE(result.value("amount").toString(), QStringLiteral("25000"));
            QCOMPARE(result.value("threshold").toDouble(), 0.8);
            QCOMPARE(result.value("period").toString(), QStringLiteral("monthly"));
        }
    }

    // Add through the sheet: typed digits are grouped, the sheet closes
    // before the holder stores, then the toast.
    void addBudgetThroughTheSheet()
    {
        Pages p;
        p.insertCategory(QStringLiteral("Makanan"), QStringLiteral("utensils"), 0xFFEF4444);
        p.start();
        auto s = open("openBudgets");
        s->click(item(*s, "budgetAddButton"));
        // Waits out the sheet's entrance, so that the items are at rest when the click aims at
        // them.
        QmlScene::wait(700);
        QQuickItem *form = item(*s, "budgetForm");
        QVERIFY(form);
        auto *ctl = controllerOf<BudgetFormController>(form);
        QVERIFY(ctl);
        QCOMPARE(ctl->thresholdText(), QStringLiteral("80%"));
        QCOMPARE(text(form, "budgetCategoryName"), QStringLiteral("Pilih Kategori"));
        // The save without a category: only the toast.
        s->click(item(*s, "budgetSaveButton"));
        QCOMPARE(shownToast(), QStringLiteral("Pilih kategori terlebih dahulu"));
        QVERIFY(!item(*s, "budgetAmountInputError")->isVisible());
        ctl->pickCategory(QStringLiteral("Makanan"), int(Glyph::utensils));
        QQuickItem *input = item(*s, "budgetAmountInput");
        input->forceActiveFocus();
        QStringList seen;
        // The text is noted after each key, since grouping must happen while typing: the dot
        // appears with the fourth digit and not at the save.
        for (QChar c : QStringLiteral("1500")) {
            type(*s, QString(c));
            seen << input->property("text").toString();
        }
        QCOMPARE(seen, (QStringList{"1", "15", "150", "1.500"}));
        // Letters, blanks and a comma are dropped as they come.
        type(*s, QStringLiteral("a ,0"));
        // Of the four keys just the 0 counts, which turns 1.500 into 15.000. The cursor has to
        // stand at 6, the end of the new text, even though the dot moved; otherwise the next digit
        // would land inside the number.
        QCOMPARE(input->property("text").toString(), QStringLiteral("15.000"));
        QCOMPARE(input->property("cursorPosition").toInt(), 6);
        // 0.93 becomes 95 %, so a moved threshold snaps to a step; a loaded one does not, as
        // editBudget() shows with 57 %.
        ctl->moveThreshold(0.93);
        QCOMPARE(ctl->thresholdText(), QStringLiteral("95%"));
        s->click(item(*s, "budgetSaveButton"));
        WAIT_UNTIL(depth(*s) == 1); // the sheet closed
        WAIT_UNTIL(shownToast() == QStringLiteral("Anggaran berhasil ditambahkan"));
        // The toast comes after the store, so the holder is read without a further wait; the
        // grouped 15.000 has become the number 15000.
        const QList<Budget> stored = p.budgets()->state().items;
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].category, QStringLiteral("Makanan"));
        QCOMPARE(stored[0].amount, qint64(15000));
        QCOMPARE(stored[0].warningThreshold, 0.95);
        WAIT_UNTIL(shownItems(*s, "budgetPageRow").size() == 1);
    }

    // An edit opens on the holder's values, looks the icon up after the first
    // frame, and writes the holder's current entry with the four fields.
    void editBudget()
    {
        Pages p;
        p.insertCategory(QStringLiteral("Makanan"), QStringLiteral("utensils"), 0xFFEF4444);
        // 0.57 is an uneven threshold that has to come through the edit unchanged.
        const qint64 id = p.f.insertBudget(kUser, QStringLiteral("Makanan"), 1500000, 0.57);
        p.start();
        auto s = open("openBudgets");
        auto *page = controllerOf<BudgetPageController>(item(*s, "budgetPage"));
        // Opens the form through the page's QML method with the row id; an id of 0 opens it for a
        // new entry.
        QVERIFY(QMetaObject::invokeMethod(item(*s, "budgetPage"), "showAddEditBudgetDialog", Q_ARG(QVariant, id)));
        QQuickItem *form = item(*s, "budgetForm");
        QVERIFY(form);
        auto *ctl = controllerOf<BudgetFormController>(form);
        QCOMPARE(item(*s, "budgetAmountInput")->property("text").toString(), QStringLiteral("1.500.000"));
        QCOMPARE(ctl->thresholdText(), QStringLiteral("57%"));
        QCOMPARE(text(form, "budgetSaveButton"), QStringLiteral("Simpan"));
        QCOMPARE(ctl->categoryGlyph(), 0); // looked up after the first frame
        QmlScene::wait(50);
        QCOMPARE(ctl->categoryGlyph(), int(CategoryIcons::codePoint(QStringLiteral("utensils"))));

        // A row id that is gone: nothing is written, the error toast names why.
        TestSupport::wait(page->runSave(id + 99, QStringLiteral("Makanan"), 1, 0.8, QStringLiteral("monthly")));
        QCOMPARE(shownToast(), QStringLiteral("Gagal menyimpan: Anggaran tidak ditemukan"));

        QVariantMap result = ctl->validate(QStringLiteral("2.000.000"));
        result.insert(QStringLiteral("period"), QStringLiteral("weekly"));
        // runSave() is awaited directly, so the toast and the table can be checked without
        // polling.
        TestSupport::wait(page->runSave(id, result.value("category").toString(), 2000000,
                                        result.value("threshold").toDouble(), QStringLiteral("weekly")));
        QCOMPARE(shownToast(), QStringLiteral("Anggaran berhasil diperbarui"));
        const QList<SqlRow> rows =
            p.f.rows(QStringLiteral("SELECT amount, period, warning_threshold, is_deleted FROM budgets"));
        // One row shows that the edit changed the entry in place and added none. The threshold is
        // still 0.57, as validate() gave it back unsnapped.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"amount").toLongLong(), qint64(2000000));
        QCOMPARE(rows[0].value(u"period").toString(), QStringLiteral("weekly"));
        QCOMPARE(rows[0].value(u"warning_threshold").toDouble(), 0.57);
    }

    // Delete through the menu and the dialog; a dismissal deletes nothing.
    void deleteBudget()
    {
        Pages p;
        p.f.insertBudget(kUser, QStringLiteral("Makanan"), 100000, 0.8);
        p.start();
        auto s = open("openBudgets");
        QQuickItem *menu = item(*s, "budgetPageRowMenu");
        s->click(menu);
        QmlScene::wait(50);
        QVERIFY(item(*s, "rowActionMenu"));
        QVERIFY(item(*s, "rowAction_edit"));
        s->click(item(*s, "rowAction_delete"));
        QmlScene::wait(300);
        QCOMPARE(text(s->window()->contentItem(), "confirmTitle"), QStringLiteral("Hapus Anggaran?"));
        QCOMPARE(text(s->window()->contentItem(), "confirmMessage"),
                 QStringLiteral("Apakah Anda yakin ingin menghapus anggaran kategori \"Makanan\"?"));
        // Dismissing stands for leaving the dialog without an answer, which must count as a no.
        QMetaObject::invokeMethod(s->root(), "dismissTop");
        QmlScene::wait(300);
        QCOMPARE(p.budgets()->state().items.size(), 1);
        QCOMPARE(shownToast(), QString());

        // The row survived the dismissal, so the same menu item pointer is still good for the
        // second round.
        s->click(menu);
        QmlScene::wait(50);
        s->click(item(*s, "rowAction_delete"));
        QmlScene::wait(300);
        s->click(item(*s, "confirmAccept"));
        WAIT_UNTIL(shownToast() == QStringLiteral("Anggaran dihapus"));
        QVERIFY(p.budgets()->state().items.isEmpty());
        WAIT_UNTIL(item(*s, "budgetPageEmpty")->isVisible());
    }

    // A form saved while the page still stores an earlier budget or goal
    // stays open with what was typed and its button busy; once the first is
    // stored it saves as well.
    void secondSaveWaitsForTheFirst_data()
    {
        QTest::addColumn<bool>("goal");
        QTest::addRow("budget") << false;
        QTest::addRow("goal") << true;
    }
    void secondSaveWaitsForTheFirst()
    {
        QFETCH(bool, goal);
        Pages p;
        p.insertCategory(QStringLiteral("Makanan"), QStringLiteral("utensils"), 0xFFEF4444);
        p.insertCategory(QStringLiteral("Transportasi"), QStringLiteral("bus"), 0xFF10B981);
        p.start();
        auto s = open(goal ? "openGoals" : "openBudgets");
        QQuickItem *pageItem = item(*s, goal ? "savingsGoalsPage" : "budgetPage");
        // Held as a plain QObject because the two pages have different controller classes; the
        // saving property is read by name on either.
        QObject *page = pageItem->property("controller").value<QObject *>();
        QVERIFY(page);
        // The first save, suspended on the database thread from here on.
        if (goal)
            qobject_cast<SavingsGoalsPageController *>(page)->saveGoal(
                0, QStringLiteral("Laptop"), QStringLiteral("5000000"), kNow.addDays(30).toString(Qt::ISODateWithMs),
                QStringLiteral("target"), double(0xFF6D5E0F));
        else
            qobject_cast<BudgetPageController *>(page)->saveBudget(
                0, QStringLiteral("Makanan"), QStringLiteral("50000"), 0.8, QStringLiteral("monthly"));
        // True as soon as the call returns: the flag is set before the save first suspends. If it
        // came later, a form opened right after would not know that a save is running.
        QVERIFY(page->property("saving").toBool());
        QVERIFY(QMetaObject::invokeMethod(pageItem, goal ? "showAddEditGoalDialog" : "showAddEditBudgetDialog",
                                          Q_ARG(QVariant, 0)));
        QQuickItem *form = item(*s, goal ? "goalForm" : "budgetForm");
        QVERIFY(form);
        if (goal) {
            item(*s, "goalNameInput")->setProperty("text", QStringLiteral("Liburan"));
            item(*s, "goalAmountInput")->setProperty("text", QStringLiteral("2.000.000"));
        } else {
            controllerOf<BudgetFormController>(form)->pickCategory(QStringLiteral("Transportasi"), int(Glyph::bus));
            item(*s, "budgetAmountInput")->setProperty("text", QStringLiteral("20.000"));
        }
        QQuickItem *button = item(*s, goal ? "goalSaveButton" : "budgetSaveButton");
        QVERIFY(button->property("busy").toBool());
        // The save is invoked on the form itself and not by a click, so the form's own check is
        // tested and not just a busy button. It must leave the sheet where it is: depth 2 is the
        // page and the form.
        QMetaObject::invokeMethod(form, "save");
        QCOMPARE(depth(*s), 2);
        // The wait ends with the first save; the button has to follow without the form being
        // reopened.
        WAIT_UNTIL(!page->property("saving").toBool());
        QVERIFY(!button->property("busy").toBool());
        QmlScene::wait(400); // the sheet's entrance
        // Finishing the first save must not close the sheet that belongs to the second.
        QVERIFY(item(*s, goal ? "goalForm" : "budgetForm"));
        s->click(button);
        WAIT_UNTIL(depth(*s) == 1);
        WAIT_UNTIL(!page->property("saving").toBool());
        if (goal) {
            // Two rows mean that the held-back save was not queued and carried out as an extra
            // one. The ids rise with each insert, so the second row is the one from the form.
            const QList<SqlRow> rows = p.f.rows(QStringLiteral("SELECT name, target_amount FROM goals ORDER BY id"));
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[1].value(u"name").toString(), QStringLiteral("Liburan"));
            QCOMPARE(rows[1].value(u"target_amount").toLongLong(), qint64(2000000));
        } else {
            const QList<SqlRow> rows = p.f.rows(QStringLiteral("SELECT category, amount FROM budgets ORDER BY id"));
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[1].value(u"category").toString(), QStringLiteral("Transportasi"));
            QCOMPARE(rows[1].value(u"amount").toLongLong(), qint64(20000));
        }
    }

    // The page closed while its save runs: the budget is stored, no toast, no crash.
    void pageClosedDuringSave()
    {
        Pages p;
        p.start();
        auto s = open("openBudgets");
        QQuickItem *pageItem = item(*s, "budgetPage");
        auto *page = controllerOf<BudgetPageController>(pageItem);
        page->saveBudget(0, QStringLiteral("Makanan"), QStringLiteral("50000"), 0.8, QStringLiteral("monthly"));
        // The page is closed right after the save starts, before anything is waited for. The
        // holder belongs to the session and not to the page, so it can finish the insert.
        QMetaObject::invokeMethod(pageItem, "back");
        QmlScene::wait(500);
        QCOMPARE(depth(*s), 0);
        WAIT_UNTIL(p.budgets()->state().items.size() == 1);
        // A late toast would need a moment to show up, so its absence is checked after a further
        // pause.
        QmlScene::wait(100);
        QCOMPARE(shownToast(), QString());
    }

    void goalsPageRows()
    {
        Pages p;
        p.fillGoals();
        p.start();
        WarningRecorder warnings;
        auto s = open("openGoals", QSize(390, 2000));
        QVERIFY(s->isValid());
        const QList<QQuickItem *> rows = shownItems(*s, "goalsPageRow");
        // The holder's order, no sorting.
        QCOMPARE(texts(rows, "goalsPageRowName"), (QStringList{"Laptop", "Dana Darurat", "Liburan"}));
        // 29 March less 22 March is 7 days. The reached goal drops its deadline for the success
        // text, and 21 March counts as passed one day later.
        QCOMPARE(texts(rows, "goalsPageRowStatus"),
                 (QStringList{"Tenggat: 29 Mar 2025 (7 hari lagi)", QStringLiteral("Target Tercapai! \U0001F389"),
                              "Tenggat terlampaui (21 Mar 2025)"}));
        // 3000000 of 9000000 is 33.3 % and shows as 33. 1500000 of 1000000 would be 150 %, but a
        // goal's share stops at 100, unlike a budget's, which may read 150 %.
        QCOMPARE(texts(rows, "goalsPageRowSaved"),
                 (QStringList{"Rp 3.000.000 (33%)", "Rp 1.500.000 (100%)", "Rp 0 (0%)"}));
        QCOMPARE(text(rows.at(0), "goalsPageRowTarget"), QStringLiteral("Target: Rp 9.000.000"));
        // "Tabung Sekarang" only below the target.
        QList<bool> saveShown;
        for (QQuickItem *r : rows)
            saveShown << QmlTestSupport::findItem(r, "goalsPageSaveButton")->isVisible();
        QCOMPARE(saveShown, (QList<bool>{true, false, true}));
        QVERIFY(QmlTestSupport::findItem(rows.at(1), "goalsPageRowBar")->property("animating").toBool());
        // 4500000 of 12000000 is 37.5 %: 37.
        QCOMPARE(text(s->window()->contentItem(), "goalsTotalSaved"), QStringLiteral("Rp 4.500.000"));
        // The share comes from the sums and not from the rows' shares, whose mean of 33, 100 and 0
        // would be 44. The surplus of Dana Darurat counts in full.
        QCOMPARE(text(s->window()->contentItem(), "goalsCollected"), QStringLiteral("Terkumpul (37%)"));
        QCOMPARE(text(s->window()->contentItem(), "goalsTotalTarget"), QStringLiteral("Target: Rp 12.000.000"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void goalsPageEmpty()
    {
        Pages p;
        p.start();
        auto s = open("openGoals");
        QVERIFY(item(*s, "goalsPageEmpty")->isVisible());
        QCOMPARE(text(s->window()->contentItem(), "goalsTotalSaved"), QStringLiteral("Rp 0"));
        // No goals make a total target of 0, which must read as 0 % and not fail on the division.
        QCOMPARE(text(s->window()->contentItem(), "goalsCollected"), QStringLiteral("Terkumpul (0%)"));
        QCOMPARE(text(s->window()->contentItem(), "goalsTotalTarget"), QStringLiteral("Target: Rp 0"));
        QVERIFY(item(*s, "goalsAddButton")->isVisible());
    }

    // The summing-up card's figures change under the open page and still fit
    // their line at once: the first goal made through the sheet, a goal
    // another device added (the holder reloads), an edit to a larger target.
    void summaryFitsAfterALiveChange_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("collected");
        QTest::addRow("first goal through the sheet") << "sheet"
                                                      << "Target: Rp 23.000.000"
                                                      << "Terkumpul (0%)";
        QTest::addRow("goal from another device") << "reload"
                                                  << "Target: Rp 23.000.000"
                                                  << "Terkumpul (10%)";
        QTest::addRow("edit to a larger target") << "edit"
                                                 << "Target: Rp 230.000.000"
                                                 << "Terkumpul (0%)";
    }
    void summaryFitsAfterALiveChange()
    {
        QFETCH(QString, change);
        QFETCH(QString, target);
        QFETCH(QString, collected);
        Pages p;
        // The edit row starts from a target of 1000, so the label grows from Rp 1.000 to Rp
        // 230.000.000 under the open page. The other two rows start without a goal and from Rp 0.
        const qint64 small = change == QStringLiteral("edit") ? p.insertGoal(QStringLiteral("Sepeda"), 1000, 0,
                                                                             QStringLiteral("2025-05-01T00:00:00.000"))
                                                              : 0;
        p.start();
        auto s = open("openGoals");
        QQuickItem *page = item(*s, "savingsGoalsPage");
        if (change == QStringLiteral("sheet")) {
            s->click(item(*s, "goalsAddButton"));
            QmlScene::wait(700);
            item(*s, "goalNameInput")->setProperty("text", QStringLiteral("Rumah"));
            item(*s, "goalAmountInput")->forceActiveFocus();
            type(*s, QStringLiteral("23000000"));
            s->click(item(*s, "goalSaveButton"));
            WAIT_UNTIL(shownToast() == QStringLiteral("Target menabung berhasil dibuat!"));
        } else if (change == QStringLiteral("reload")) {
            // Written straight to the table, as a change from another device would be, and made
            // visible by the reload. 2300000 of 23000000 is the 10 % expected.
            p.insertGoal(QStringLiteral("Rumah"), 23000000, 2300000, QStringLiteral("2025-12-31T00:00:00.000"));
            TestSupport::wait(p.goals()->loadGoals());
        } else {
            QVERIFY(QMetaObject::invokeMethod(page, "showAddEditGoalDialog", Q_ARG(QVariant, small)));
            QmlScene::wait(700);
            item(*s, "goalAmountInput")->setProperty("text", QStringLiteral("230.000.000"));
            s->click(item(*s, "goalSaveButton"));
            WAIT_UNTIL(shownToast() == QStringLiteral("Target menabung berhasil diperbarui"));
        }
        // After a moment for the layout the labels must fit: one that kept the width of its
        // former, shorter text would report itself as truncated.
        QmlScene::wait(50);
        for (const char *name : {"goalsTotalTarget", "goalsCollected", "goalsTotalSaved"})
            QVERIFY2(!item(*s, name)->property("truncated").toBool(), name);
        QCOMPARE(text(s->window()->contentItem(), "goalsTotalTarget"), target);
        QCOMPARE(text(s->window()->contentItem(), "goalsCollected"), collected);
    }

    // Create through the sheet: both messages at once, then a trimmed name,
    // the default deadline 30 days on at this time of day, the first colour.
    void createGoalThroughTheSheet()
    {
        Pages p;
        p.start();
        auto s = open("openGoals");
        s->click(item(*s, "goalsAddButton"));
        QmlScene::wait(700);
        QQuickItem *form = item(*s, "goalForm");
        QVERIFY(form);
        auto *ctl = controllerOf<GoalFormController>(form);
        // 30 days from 22 March: 9 are left in March, which makes it 21 April.
        QCOMPARE(ctl->deadlineText(), QStringLiteral("21 April 2025"));
        QCOMPARE(depth(*s), 2);
        // Nothing is filled in, and both fields must complain in one go, unlike the budget form,
        // which stops at its first problem.
        s->click(item(*s, "goalSaveButton"));
        QCOMPARE(ctl->nameError(), QStringLiteral("Masukkan nama target menabung"));
        QCOMPARE(ctl->amountError(), QStringLiteral("Masukkan nominal target"));
        QVERIFY(item(*s, "goalNameInputError")->isVisible());
        QVERIFY(item(*s, "goalAmountInputError")->isVisible());
        QCOMPARE(depth(*s), 2);
        // Set as a property, blanks included, because the trimming at the save is what counts; the
        // amount is typed so that the grouping runs.
        item(*s, "goalNameInput")->setProperty("text", QStringLiteral("  Laptop Baru  "));
        item(*s, "goalAmountInput")->forceActiveFocus();
        type(*s, QStringLiteral("5000000"));
        QCOMPARE(item(*s, "goalAmountInput")->property("text").toString(), QStringLiteral("5.000.000"));
        s->click(item(*s, "goalIcon_laptop"));
        s->click(item(*s, "goalSaveButton"));
        WAIT_UNTIL(depth(*s) == 1);
        WAIT_UNTIL(shownToast() == QStringLiteral("Target menabung berhasil dibuat!"));
        const QList<Goal> goals = p.goals()->state().items;
        QCOMPARE(goals.size(), 1);
        QCOMPARE(goals[0].name, QStringLiteral("Laptop Baru"));
        QCOMPARE(goals[0].targetAmount, qint64(5000000));
        QCOMPARE(goals[0].iconName, QStringLiteral("laptop"));
        // No colour was picked, so the goal carries the form's starting one.
        QCOMPARE(goals[0].colorValue, qint64(0xFF6D5E0F));
        // 2592000 seconds are 30 days of 86400, so the deadline keeps the time 10:00 and is not
        // moved to midnight.
        QCOMPARE(goals[0].deadline, kNow.addSecs(2592000));
    }

    // The picker's days: yesterday to now + 3650 days, opening on the
    // deadline, on today for an overdue goal, on the last day beyond it.
    void goalDatePicker_data()
    {
        QTest::addColumn<QDateTime>("deadline");
        QTest::addColumn<QDateTime>("opensOn");
        QTest::addRow("ahead") << kNow.addDays(40) << kNow.addDays(40);
        QTest::addRow("overdue") << kNow.addDays(-3) << kNow;
        // 315360000 seconds are 3650 days. A deadline 5000 days ahead lies past the last day on
        // offer, so the opening day is held back to the end of the range.
        QTest::addRow("beyond the last day") << kNow.addDays(5000) << kNow.addSecs(315360000);
    }
    void goalDatePicker()
    {
        QFETCH(QDateTime, deadline);
        QFETCH(QDateTime, opensOn);
        GoalFormController form;
        form.setGoal(Goal{.id = 1, .name = QStringLiteral("x"), .targetAmount = 5, .deadline = deadline});
        const QVariantMap args = form.pickerArgs();
        // The arguments are dates as text, so just the day is compared and the 10:00 of the clock
        // drops out.
        const auto day = [](const QDateTime &t) { return t.date().toString(Qt::ISODate); };
        QCOMPARE(args.value("firstDate").toString(), day(kNow.addSecs(-86400)));
        QCOMPARE(args.value("lastDate").toString(), day(kNow.addSecs(315360000)));
        QCOMPARE(args.value("initialDate").toString(), day(opensOn));
        form.pickDate(QStringLiteral("2025-06-02"));
        // A picked day becomes its local midnight; the time of day of the former deadline is not
        // carried over.
        QCOMPARE(form.deadline(), QDateTime(QDate(2025, 6, 2), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(form.deadlineText(), QStringLiteral("02 Juni 2025"));
    }

    // Through the sheet and the picker, in the zone the program runs in:
    // the picker opens on the deadline's day (today for an overdue goal), a
    // deadline confirmed as it opens stays, and the day stored is the day
    // tapped, at its local start (midnight, unless the zone skips it).
    void goalDeadlineThroughThePicker_data()
    {
        QTest::addColumn<QString>("deadline"); // as stored
        QTest::addColumn<QDate>("opensOn");
        QTest::addColumn<int>("tap"); // a day of the shown month; 0 taps none
        QTest::addColumn<QDate>("picked");
        QTest::addRow("confirmed as it opens")
            << "2025-05-01T00:00:00.000" << QDate(2025, 5, 1) << 0 << QDate(2025, 5, 1);
        QTest::addRow("another day") << "2025-05-01T00:00:00.000" << QDate(2025, 5, 1) << 20 << QDate(2025, 5, 20);
        // The range starts at yesterday, 21 March, so the tap on 21 is taken. In the row after it
        // the tap on 20 changes nothing, and the picker's opening day, 22 March, is stored in
        // place of the overdue 19.
        QTest::addRow("overdue, yesterday is offered")
            << "2025-03-19T00:00:00.000" << QDate(2025, 3, 22) << 21 << QDate(2025, 3, 21);
        QTest::addRow("overdue, the day before is not")
            << "2025-03-19T00:00:00.000" << QDate(2025, 3, 22) << 20 << QDate(2025, 3, 22);
        // America/Santiago skips this midnight: the day starts at 01:00.
        QTest::addRow("a day without midnight")
            << "2025-09-01T00:00:00.000" << QDate(2025, 9, 1) << 7 << QDate(2025, 9, 7);
    }
    void goalDeadlineThroughThePicker()
    {
        QFETCH(QString, deadline);
        QFETCH(QDate, opensOn);
        QFETCH(int, tap);
        QFETCH(QDate, picked);
        Pages p;
        const qint64 id = p.insertGoal(QStringLiteral("Laptop"), 5000000, 0, deadline, QStringLiteral("laptop"));
        p.start();
        auto s = open("openGoals");
        QVERIFY(QMetaObject::invokeMethod(item(*s, "savingsGoalsPage"), "showAddEditGoalDialog", Q_ARG(QVariant, id)));
        QmlScene::wait(300);
        QQuickItem *form = item(*s, "goalForm");
        auto *ctl = controllerOf<GoalFormController>(form);
        QVERIFY(ctl);
        QVERIFY(QMetaObject::invokeMethod(form, "selectDate"));
        QmlScene::wait(350);
        DateSelection *selection = DatePickerDriver::selection(*s);
        QVERIFY(selection);
        QCOMPARE(selection->start(), opensOn);
        if (tap)
            QVERIFY(DatePickerDriver::tapDay(*s, tap));
        QVERIFY(DatePickerDriver::confirm(*s));
        QmlScene::wait(350);
        // The picker must be gone, or the click on the save button below could hit it.
        QVERIFY(!DatePickerDriver::grid(*s));
        // startOfDay() gives the first moment the day has, which is 01:00 where the zone skips
        // midnight; a fixed QTime(0, 0) would not exist there.
        QCOMPARE(ctl->deadline(), picked.startOfDay());
        s->click(item(*s, "goalSaveButton"));
        WAIT_UNTIL(shownToast() == QStringLiteral("Target menabung berhasil diperbarui"));
        const QList<Goal> goals = p.goals()->state().items;
        QCOMPARE(goals.size(), 1);
        QCOMPARE(goals[0].deadline.toLocalTime(), picked.startOfDay());
    }

    // An edit writes the goal as stored now: a saving that arrived while
    // the sheet was open stays; only the five form fields change.
    void editGoalKeepsARealtimeChange()
    {
        Pages p;
        const qint64 id = p.insertGoal(QStringLiteral("Laptop"), 5000000, 1000000,
                                       QStringLiteral("2025-05-01T00:00:00.000"), QStringLiteral("laptop"), 0xFF37693D);
        p.start();
        auto s = open("openGoals");
        QVERIFY(QMetaObject::invokeMethod(item(*s, "savingsGoalsPage"), "showAddEditGoalDialog", Q_ARG(QVariant, id)));
        QmlScene::wait(300);
        QQuickItem *form = item(*s, "goalForm");
        auto *ctl = controllerOf<GoalFormController>(form);
        // The form shows what was loaded before the change below, so these values are the old
        // state of the goal.
        QCOMPARE(item(*s, "goalAmountInput")->property("text").toString(), QStringLiteral("5.000.000"));
        QCOMPARE(item(*s, "goalNameInput")->property("text").toString(), QStringLiteral("Laptop"));
        QCOMPARE(ctl->deadlineText(), QStringLiteral("01 Mei 2025"));
        QCOMPARE(ctl->iconName(), QStringLiteral("laptop"));
        QCOMPARE(ctl->colorValue(), qint64(0xFF37693D));
        QCOMPARE(text(form, "goalSaveButton"), QStringLiteral("Simpan"));
        // Meanwhile another device saved into it and the holder reloaded.
        TestSupport::wait(p.f.db->execute(
            QStringLiteral("UPDATE goals SET current_amount = 2500000, pb_id = 'remote1' WHERE id = %1").arg(id)));
        // The reload replaces the holder's goal while the form still shows the values it opened
        // with.
        TestSupport::wait(p.goals()->loadGoals());
        item(*s, "goalNameInput")->setProperty("text", QStringLiteral("Laptop Kerja"));
        s->click(item(*s, "goalSaveButton"));
        WAIT_UNTIL(shownToast() == QStringLiteral("Target menabung berhasil diperbarui"));
        const QList<SqlRow> rows =
            p.f.rows(QStringLiteral("SELECT name, target_amount, current_amount, pb_id, icon_name FROM goals"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"name").toString(), QStringLiteral("Laptop Kerja"));
        QCOMPARE(rows[0].value(u"target_amount").toLongLong(), qint64(5000000));
        // Had the goal been written back as it was when the sheet opened, this would be 1000000
        // again and pb_id would lose its value, so the other device's saving would be gone. The
        // five form fields come from the sheet, these two from the row as it stands now.
        QCOMPARE(rows[0].value(u"current_amount").toLongLong(), qint64(2500000));
        QCOMPARE(rows[0].value(u"pb_id").toString(), QStringLiteral("remote1"));
        QCOMPARE(rows[0].value(u"icon_name").toString(), QStringLiteral("laptop"));
    }

    void deleteGoal()
    {
        Pages p;
        p.insertGoal(QStringLiteral("Laptop"), 5000000, 0, QStringLiteral("2025-05-01T00:00:00.000"));
        p.start();
        auto s = open("openGoals");
        s->click(item(*s, "goalsPageRowMenu"));
        QmlScene::wait(50);
        // "Hapus" lies over the row's "Tabung Sekarang": the tap is the menu's alone.
        QQuickItem *choice = item(*s, "rowAction_delete");
        QQuickItem *saveButton = item(*s, "goalsPageSaveButton");
        // Both items are mapped to scene coordinates to prove that the menu entry's centre lies on
        // the button. Without that overlap the slot would pass without testing that the tap stays
        // in the menu.
        const QRectF under = saveButton->mapRectToScene(QRectF(0, 0, saveButton->width(), saveButton->height()));
        QVERIFY(under.contains(choice->mapToScene(QPointF(choice->width() / 2, choice->height() / 2))));
        s->click(choice);
        QmlScene::wait(300);
        QCOMPARE(depth(*s), 2); // the page and the dialog, no saving sheet
        QCOMPARE(text(s->window()->contentItem(), "confirmTitle"), QStringLiteral("Hapus Target?"));
        QCOMPARE(text(s->window()->contentItem(), "confirmMessage"),
                 QStringLiteral("Apakah Anda yakin ingin menghapus target menabung \"Laptop\"?"));
        QMetaObject::invokeMethod(s->root(), "closeTop", Q_ARG(QVariant, false)); // "Batal"
        QmlScene::wait(300);
        // The list is read after the wait, so a delete wrongly started by Batal would show.
        QCOMPARE(p.goals()->state().items.size(), 1);
        s->click(item(*s, "goalsPageRowMenu"));
        QmlScene::wait(50);
        s->click(item(*s, "rowAction_delete"));
        QmlScene::wait(300);
        s->click(item(*s, "confirmAccept"));
        WAIT_UNTIL(shownToast() == QStringLiteral("Target menabung dihapus"));
        QVERIFY(p.goals()->state().items.isEmpty());
    }

    // Income 1,000,000; saving 300,000 then 200,000 leaves 500,000 of cash
    // (each saving counted once, as its expense), and the sheet accepts
    // exactly that much.
    void cashBalanceCountsEachSavingOnce()
    {
        Pages p;
        p.f.insertTransaction(kUser, 1000000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000"));
        const qint64 id = p.insertGoal(QStringLiteral("Laptop"), 9000000, 0, QStringLiteral("2025-05-01T00:00:00.000"));
        p.start();
        auto s = open("openGoals");
        auto *page = controllerOf<SavingsGoalsPageController>(item(*s, "savingsGoalsPage"));
        QCOMPARE(page->cashBalance(), qint64(1000000));
        TestSupport::wait(page->runAllocate(id, 300000));
        QCOMPARE(shownToast(), QStringLiteral("Berhasil menabung Rp 300.000 untuk Laptop! \U0001F389"));
        TestSupport::wait(page->runAllocate(id, 200000));
        // 1000000 - 300000 - 200000 = 500000. Taking off the goal's 500000 a second time would
        // leave 0. The balance follows the transaction list, which may be refreshed after the call
        // returns, hence the wait.
        WAIT_UNTIL(page->cashBalance() == 500000);
        QCOMPARE(p.goals()->state().items[0].currentAmount, qint64(500000));
        // One medium impact for each saving that went through; refusedSavingChangesNothing()
        // expects none.
        QCOMPARE(m_haptics.count(Haptics::Impact::medium), 2);
        // The expenses are how a saving lowers the balance: one row for each, in a fixed category
        // and with the goal's name in the note.
        const QList<SqlRow> expenses = p.f.rows(
            QStringLiteral("SELECT amount, category, note FROM transactions WHERE is_expense = 1 ORDER BY id"));
        QCOMPARE(expenses.size(), 2);
        QCOMPARE(expenses[1].value(u"category").toString(), QStringLiteral("Investasi"));
        QCOMPARE(expenses[1].value(u"note").toString(), QStringLiteral("Menabung target: Laptop"));

        s->click(item(*s, "goalsPageSaveButton"));
        QmlScene::wait(700);
        QQuickItem *form = item(*s, "allocateForm");
        QVERIFY(form);
        auto *sheet = controllerOf<AllocateSavingsController>(form);
        QCOMPARE(text(form, "allocateCash"), QStringLiteral("Rp 500.000"));
        QCOMPARE(text(form, "allocateRemaining"), QStringLiteral("Rp 8.500.000"));
        QVERIFY(item(*s, "allocateAmountInput")->hasActiveFocus());
        // One rupiah over the balance is refused: validate() returns an empty string and leaves
        // the reason in amountError(). The 500000 typed afterwards equals the balance and passes,
        // so the limit itself is allowed.
        QCOMPARE(sheet->validate(QStringLiteral("500.001")), QString());
        QCOMPARE(sheet->amountError(), QStringLiteral("Nominal melebihi saldo kas (Rp 500.000)"));
        // No click is needed first, because the field was checked to have the focus.
        type(*s, QStringLiteral("500000"));
        s->click(item(*s, "allocateConfirmButton"));
        WAIT_UNTIL(depth(*s) == 1);
        WAIT_UNTIL(page->cashBalance() == 0);
        QCOMPARE(p.goals()->state().items[0].currentAmount, qint64(1000000));
    }

    // The sheet of a reached goal shows a filled green disc with a check.
    void allocationReachedBadge()
    {
        Pages p;
        // Saved and target are both 1000, so nothing remains; equality is enough for reached.
        const qint64 id = p.insertGoal(QStringLiteral("Laptop"), 1000, 1000, QStringLiteral("2025-05-01T00:00:00.000"));
        p.start();
        auto s = open("openGoals");
        QMetaObject::invokeMethod(item(*s, "savingsGoalsPage"), "showAllocateSavingsDialog", Q_ARG(QVariant, id));
        QmlScene::wait(700);
        QQuickItem *badge = item(*s, "allocateReachedBadge");
        QVERIFY(badge && badge->isVisible());
        QCOMPARE(badge->property("color").value<QColor>(), QColor::fromRgba(0xFF10B981));
        QCOMPARE(badge->property("radius").toDouble(), badge->width() / 2);
        QCOMPARE(item(*s, "allocateReachedCheck")->property("codePoint").toInt(), int(Glyph::check));
    }

    // A saving refused while the transaction holder saves changes nothing:
    // the goal, the expenses and the balance stay, and the page says why.
    void refusedSavingChangesNothing()
    {
        Pages p;
        p.f.insertTransaction(kUser, 1000000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000"));
        const qint64 id =
            p.insertGoal(QStringLiteral("Laptop"), 9000000, 100000, QStringLiteral("2025-05-01T00:00:00.000"));
        p.start();
        auto s = open("openGoals");
        auto *page = controllerOf<SavingsGoalsPageController>(item(*s, "savingsGoalsPage"));
        // Started but not awaited, so the holder is in the middle of a save when the goals page
        // tries its own. The task is kept in a variable to be awaited further down.
        QCoro::Task<std::optional<OverspendingResult>> other = p.transactions()->addTransaction(
            Transaction{.amount = 1000, .isExpense = true, .category = QStringLiteral("Makanan"), .date = kNow});
        // Without this check the refusal below could come from another cause.
        QVERIFY(p.transactions()->isSaving());
        TestSupport::wait(page->runAllocate(id, 50000));
        QCOMPARE(shownToast(), QStringLiteral("Gagal menabung: ") + TransactionNotifier::lockMessage);
        TestSupport::wait(std::move(other));
        WAIT_UNTIL(!p.transactions()->isSaving());
        QmlScene::wait(50);
        QCOMPARE(p.goals()->state().items[0].currentAmount, qint64(100000));
        // The table is read as well as the holder, since a goal raised in the database but not yet
        // in memory would otherwise go unseen.
        QCOMPARE(p.f.rows(QStringLiteral("SELECT current_amount FROM goals"))[0].value(u"current_amount").toLongLong(),
                 qint64(100000));
        QCOMPARE(p.f.rows(QStringLiteral("SELECT id FROM transactions WHERE category = 'Investasi'")).size(), 0);
        // The other entry is stored by now, so the balance is 1000000 - 1000 = 999000; the refused
        // 50000 appears nowhere.
        QCOMPARE(page->cashBalance(), qint64(999000));
        QVERIFY(m_haptics.isEmpty());
        // A goal deleted meanwhile: nothing written, a short reason.
        TestSupport::wait(page->runAllocate(id + 50, 1000));
        QCOMPARE(shownToast(), QStringLiteral("Gagal menabung: Target tidak ditemukan"));
    }

    // The raised goal and its expense are stored, but the transaction list
    // cannot be read again afterwards: the saving stands and is reported as
    // done, so no retry saves it twice.
    void storedSavingWithAFailedReloadIsDone()
    {
        Pages p;
        p.f.insertTransaction(kUser, 1000000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-01T09:00:00.000"));
        const qint64 id =
            p.insertGoal(QStringLiteral("Laptop"), 9000000, 100000, QStringLiteral("2025-05-01T00:00:00.000"));
        p.start();
        auto s = open("openGoals");
        auto *page = controllerOf<SavingsGoalsPageController>(item(*s, "savingsGoalsPage"));
        // A row that cannot be read appears with the expense's insert.
        TestSupport::wait(p.f.db->execute(QStringLiteral(
            "CREATE TRIGGER unreadable AFTER INSERT ON transactions WHEN NEW.category <> 'x' BEGIN "
            "INSERT INTO transactions (user_id, amount, is_expense, category, date, is_synced, is_deleted) "
            "VALUES (NEW.user_id, 1, 1, 'x', 'bukan tanggal', 1, 0); END")));
        // The expense's insert fires the trigger, which adds a row whose date is no date. That row
        // has the category 'x', so the WHEN clause keeps it from firing the trigger again. Reading
        // the list afterwards then fails, though goal and expense are stored.
        TestSupport::wait(page->runAllocate(id, 50000));
        QCOMPARE(shownToast(), QStringLiteral("Berhasil menabung Rp 50.000 untuk Laptop! \U0001F389"));
        // The type is compared too, since a success text in an error toast would still invite a
        // second try.
        QCOMPARE(toastType(), QStringLiteral("success"));
        QCOMPARE(p.f.rows(QStringLiteral("SELECT current_amount FROM goals"))[0].value(u"current_amount").toLongLong(),
                 qint64(150000));
        // One expense matches the one raise from 100000 to 150000, so neither is missing or
        // doubled.
        QCOMPARE(p.f.rows(QStringLiteral("SELECT id FROM transactions WHERE category = 'Investasi'")).size(), 1);
    }

    // The reached view for a goal that needs nothing more (a target of 0 or
    // below included); the form view's negative cash in the expense colour.
    void allocationViews_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<qint64>("saved");
        QTest::addColumn<bool>("reached");
        // Reached means that target less saved is 0 or below: 1000 - 1000 = 0, 0 - 0 = 0 and -5 -
        // 0 = -5, while 1000 - 400 leaves 600.
        QTest::addRow("saved equals target") << qint64(1000) << qint64(1000) << true;
        QTest::addRow("target 0") << qint64(0) << qint64(0) << true;
        QTest::addRow("negative target") << qint64(-5) << qint64(0) << true;
        QTest::addRow("needs 600") << qint64(1000) << qint64(400) << false;
    }
    void allocationViews()
    {
        QFETCH(qint64, target);
        QFETCH(qint64, saved);
        QFETCH(bool, reached);
        AllocateSavingsController sheet;
        sheet.setGoal(Goal{.id = 1, .name = QStringLiteral("Laptop"), .targetAmount = target, .currentAmount = saved});
        // The cash is negative in each row; it matters just to the form view, where a saving of 1
        // is already too much.
        sheet.setCashBalance(-2500);
        QCOMPARE(sheet.reached(), reached);
        if (reached) {
            QCOMPARE(sheet.title(), QStringLiteral("Target Tercapai! \U0001F389"));
            QCOMPARE(sheet.reachedText(),
                     QStringLiteral("Goal \"Laptop\" sudah tercapai!\nTidak bisa menambahkan tabungan lagi."));
        } else {
            QCOMPARE(sheet.title(), QStringLiteral("Tabung untuk Laptop"));
            QCOMPARE(sheet.remainingText(), QStringLiteral("Rp 600"));
            QVERIFY(sheet.cashNegative());
            QCOMPARE(sheet.validate(QStringLiteral("1")), QString());
            // The prefix alone is compared; how the negative amount is written is left open.
            QVERIFY(sheet.amountError().startsWith(QStringLiteral("Nominal melebihi saldo kas (")));
        }
    }

    void screenshots_data() { Screenshots::addModeAndWidthRows(); }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        // Wider than 800 is the desktop picture, 800 high; narrower ones use the phone height of
        // 844.
        const QSize size(width, width > 800 ? 800 : 844);
        const QString suffix = QStringLiteral("-%1-%2").arg(mode).arg(width);
        // A failing QVERIFY2 returns from the lambda and not from the slot: the failure is
        // recorded and the following pictures are still taken.
        auto shot = [&](QmlScene &s, const QString &name) {
            QVERIFY2(ScreenFixture::pictureAtRest(s, name + suffix), qPrintable(name));
        };
        {
            Pages p;
            p.start();
            auto s = open("openBudgets", size);
            shot(*s, QStringLiteral("budget-page-empty"));
            // A second scene over the same holders; the first stays open until the block ends.
            auto g = open("openGoals", size);
            shot(*g, QStringLiteral("goals-page-empty"));
        }
        {
            Pages p;
            const qint64 small = p.fillForPictures();
            p.start();
            auto s = open("openBudgets", size);
            shot(*s, QStringLiteral("budget-page-filled"));
            // Opened with the id of the first budget, Makanan, whose category exists and gives the
            // form an icon.
            QMetaObject::invokeMethod(item(*s, "budgetPage"), "showAddEditBudgetDialog",
                                      Q_ARG(QVariant, p.budgets()->state().items[0].id.value()));
            shot(*s, QStringLiteral("budget-form"));
            auto g = open("openGoals", size);
            shot(*g, QStringLiteral("goals-page-filled"));
            QQuickItem *goalsPage = item(*g, "savingsGoalsPage");
            QMetaObject::invokeMethod(goalsPage, "showAddEditGoalDialog", Q_ARG(QVariant, small));
            shot(*g, QStringLiteral("goal-form"));
            // The form is closed before the next sheet opens, or the two would be stacked in the
            // picture.
            QMetaObject::invokeMethod(g->root(), "dismissTop");
            QmlScene::wait(300);
            QMetaObject::invokeMethod(goalsPage, "showAllocateSavingsDialog", Q_ARG(QVariant, small));
            shot(*g, QStringLiteral("allocate-form"));
            QMetaObject::invokeMethod(g->root(), "dismissTop");
            QmlScene::wait(300);
            // The second goal is Dana Darurat with 1500000 of 1000000, so the same method shows
            // the reached view instead of the form.
            QMetaObject::invokeMethod(goalsPage, "showAllocateSavingsDialog",
                                      Q_ARG(QVariant, p.goals()->state().items[1].id.value()));
            shot(*g, QStringLiteral("allocate-reached"));
        }
        {
            // Changes under the open page: the user's first goal through the
            // sheet, then a goal another device added.
            Pages p;
            p.start();
            auto g = open("openGoals", size);
            g->click(item(*g, "goalsAddButton"));
            QmlScene::wait(700);
            item(*g, "goalNameInput")->setProperty("text", QStringLiteral("Rumah"));
            // Set in grouped form because no key is typed here; the save accepts the dots.
            item(*g, "goalAmountInput")->setProperty("text", QStringLiteral("23.000.000"));
            g->click(item(*g, "goalSaveButton"));
            WAIT_UNTIL(shownToast() == QStringLiteral("Target menabung berhasil dibuat!"));
            shot(*g, QStringLiteral("goals-page-live-first-goal"));
            // The second goal makes the totals longer under the open page: 45000000 saved of
            // 23000000 + 180000000 = 203000000.
            p.insertGoal(QStringLiteral("Motor Listrik"), 180000000, 45000000,
                         QStringLiteral("2026-06-30T00:00:00.000"), QStringLiteral("car"), 0xFF3B82F6);
            TestSupport::wait(p.goals()->loadGoals());
            shot(*g, QStringLiteral("goals-page-live-realtime"));
        }
        // initTestCase() chose light for the class, so the mode is put back for whatever slot runs
        // next.
        ScreenFixture::showMode(QStringLiteral("light"));
    }

    // The states in between: loading and failed lists, the row menu, the
    // delete dialogs, the new forms, the deadline picker and the forms'
    // messages after a save that did not pass.
    void screenshotsOfStates_data() { Screenshots::addModeAndWidthRows(); }
    void screenshotsOfStates()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QSize size = ScreenFixture::sizeFor(width);
        const QString suffix = QStringLiteral("-%1-%2").arg(mode).arg(width);
        // A picture once every entry has come in; only the toast of this state may show.
        auto shot = [&](QmlScene &s, const QString &name, bool keepToast = false) {
            QVERIFY2(ScreenFixture::pictureAtRest(s, name + suffix, keepToast), qPrintable(name));
        };
        {
            // Loading: the database answers no read until the hold ends.
            Pages p;
            // The hold is in place before signing in, and start() is not used, because it would
            // wait for loads that cannot end while the hold lasts.
            DatabaseHold hold(p.f.db.get());
            p.signIn(kUser);
            auto s = open("openBudgets", size);
            QVERIFY(item(*s, "budgetPageBusy")->isVisible());
            shot(*s, QStringLiteral("budget-page-loading"));
            auto g = open("openGoals", size);
            QVERIFY(item(*g, "goalsPageBusy")->isVisible());
            shot(*g, QStringLiteral("goals-page-loading"));
            // Released before the Pages goes away, and the loads are waited for, so that no read
            // is left running on a database that is about to be destroyed.
            hold.release();
            QVERIFY(QTest::qWaitFor([&] { return p.allLoaded(); }, 5000));
        }
        {
            Pages p;
            // The lists load once while the tables exist; dropping them afterwards makes the
            // explicit reloads fail.
            p.start();
            TestSupport::wait(p.f.db->execute(QStringLiteral("DROP TABLE budgets")));
            TestSupport::wait(p.f.db->execute(QStringLiteral("DROP TABLE goals")));
            TestSupport::wait(p.budgets()->loadBudgets());
            TestSupport::wait(p.goals()->loadGoals());
            auto s = open("openBudgets", size);
            QVERIFY(item(*s, "budgetPageError")->isVisible());
            shot(*s, QStringLiteral("budget-page-failed"));
            auto g = open("openGoals", size);
            QVERIFY(item(*g, "goalsPageError")->isVisible());
            shot(*g, QStringLiteral("goals-page-failed"));
        }
        // Shared by the two blocks below, which change nothing in it: the dialogs are dismissed
        // and the saves are refused.
        Pages p;
        const qint64 small = p.fillForPictures();
        p.start();
        {
            auto s = open("openBudgets", size);
            s->click(item(*s, "budgetPageRowMenu"));
            QVERIFY(item(*s, "rowActionMenu"));
            shot(*s, QStringLiteral("budget-row-menu"));
            s->click(item(*s, "rowAction_delete"));
            QCOMPARE(text(*s, "confirmTitle"), QStringLiteral("Hapus Anggaran?"));
            shot(*s, QStringLiteral("budget-delete-dialog"));
            QMetaObject::invokeMethod(s->root(), "dismissTop");
            // The dialog must be off the stack before the form opens over the page; settling is
            // waited for instead of a fixed time.
            QVERIFY(ScreenFixture::settleEntries(*s, 0));

            QMetaObject::invokeMethod(item(*s, "budgetPage"), "showAddEditBudgetDialog", Q_ARG(QVariant, 0));
            shot(*s, QStringLiteral("budget-form-new"));
            s->click(item(*s, "budgetSaveButton"));
            QCOMPARE(shownToast(), QStringLiteral("Pilih kategori terlebih dahulu"));
            // The toast is the state to show here, so it is kept; other pictures leave the
            // argument at false.
            shot(*s, QStringLiteral("budget-form-no-category"), true);
            controllerOf<BudgetFormController>(item(*s, "budgetForm"))
                ->pickCategory(QStringLiteral("Makanan"), int(Glyph::utensils));
            // With a category chosen the check reaches the amount, and 0 gives the field's own
            // message.
            item(*s, "budgetAmountInput")->setProperty("text", QStringLiteral("0"));
            s->click(item(*s, "budgetSaveButton"));
            QVERIFY(item(*s, "budgetAmountInputError")->isVisible());
            shot(*s, QStringLiteral("budget-form-invalid"));
        }
        {
            auto g = open("openGoals", size);
            QQuickItem *goalsPage = item(*g, "savingsGoalsPage");
            g->click(item(*g, "goalsPageRowMenu"));
            QVERIFY(item(*g, "rowActionMenu"));
            shot(*g, QStringLiteral("goals-row-menu"));
            g->click(item(*g, "rowAction_delete"));
            QCOMPARE(text(*g, "confirmTitle"), QStringLiteral("Hapus Target?"));
            shot(*g, QStringLiteral("goals-delete-dialog"));
            QMetaObject::invokeMethod(g->root(), "dismissTop");
            QVERIFY(ScreenFixture::settleEntries(*g, 0));

            QMetaObject::invokeMethod(goalsPage, "showAddEditGoalDialog", Q_ARG(QVariant, 0));
            shot(*g, QStringLiteral("goal-form-new"));
            QVERIFY(QMetaObject::invokeMethod(item(*g, "goalForm"), "selectDate"));
            QVERIFY(ScreenFixture::settleEntries(*g, 0));
            QVERIFY(DatePickerDriver::grid(*g));
            shot(*g, QStringLiteral("goal-form-deadline-picker"));
            QMetaObject::invokeMethod(g->root(), "dismissTop");
            QVERIFY(ScreenFixture::settleEntries(*g, 0));
            QVERIFY(!DatePickerDriver::grid(*g));
            // Three blanks are trimmed to an empty name, and the amount was never filled, so both
            // messages appear.
            item(*g, "goalNameInput")->setProperty("text", QStringLiteral("   "));
            g->click(item(*g, "goalSaveButton"));
            QVERIFY(item(*g, "goalNameInputError")->isVisible());
            QVERIFY(item(*g, "goalAmountInputError")->isVisible());
            shot(*g, QStringLiteral("goal-form-invalid"));
            QMetaObject::invokeMethod(g->root(), "dismissTop");
            QVERIFY(ScreenFixture::settleEntries(*g, 0));

            // More than the cash there is.
            QMetaObject::invokeMethod(goalsPage, "showAllocateSavingsDialog", Q_ARG(QVariant, small));
            QVERIFY(ScreenFixture::settleEntries(*g, 0));
            // The cash is 10000000 - 352000 = 9648000, far below 90000000. The amount also exceeds
            // the 600000 that Sepatu lacks, yet the balance is what the message names.
            item(*g, "allocateAmountInput")->setProperty("text", QStringLiteral("90.000.000"));
            g->click(item(*g, "allocateConfirmButton"));
            QVERIFY(text(*g, "allocateAmountInputError").startsWith(QStringLiteral("Nominal melebihi saldo kas (")));
            shot(*g, QStringLiteral("allocate-form-invalid"));
        }
        ScreenFixture::showMode(QStringLiteral("light"));
    }
};

QTEST_MAIN(TestBudgetGoalPages)
#include "test_budget_goal_pages.moc"
