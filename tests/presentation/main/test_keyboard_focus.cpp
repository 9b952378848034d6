// The keyboard focus in the real main layout, offscreen, against real
// holders over a temporary database: a field keeps its keys only while it
// is shown and on top, a press beside it takes them away, and the keypad of
// the input hub gets the keys whenever no shown field is being typed in.
#include "core/clock.h"
#include "core/platform/haptics.h"
#include "core/platform/keyboard_inset.h"
#include "core/platform/app_lifecycle.h"
#include "presentation/main/main_layout_controller.h"
#include "presentation/providers/desktop_chat_panel_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "presentation/providers/sync_cycles.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/toast_controller.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "test_main_support.h"

#include <QQuickItem>
#include <QtTest>

using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;
using namespace ScreenFixture;

namespace {
// Each data row is a small script that one loop plays as clicks, key events and direct calls in a
// newly loaded window. The outcome is read from two places: the amounts in the transactions table
// and the text left in the history search field, so a key that reached the wrong receiver shows as
// a missing amount or as stray characters. init() builds new signed-in holders for each row and
// waits for their data, which makes the expected amounts independent of the rows before.
const QString user = QStringLiteral("u1");

// openHub() lets a step open the hub without a mouse press, since a press could by itself take the
// focus from a field and hide what the row is about.
const QByteArray layoutQml = R"(
import QtQuick
import Fenvaro
AppNavigator {
    MainLayoutPage { anchors.fill: parent }
    function openHub(desktop) { InputHubNavigation.openInputHub(desktop, 56) }
}
)";
} // namespace

class TestKeyboardFocus : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Lives from init() to cleanup(). The scene is a local of the test method, so it is gone
    // before the holders it shows are destroyed.
    std::unique_ptr<ScreenFixture::SignedInHolders> m_user;
    QDateTime m_now = QDateTime(QDate(2025, 3, 5), QTime(12, 30), Qt::LocalTime);

    // Reads the table itself, so an amount counts once it is written and not merely when a holder
    // announces it.
    QList<qint64> storedAmounts()
    {
        QList<qint64> amounts;
        for (const SqlRow &r : m_user->f.rows(QStringLiteral("SELECT amount FROM transactions ORDER BY id")))
            amounts << r.value(QStringLiteral("amount")).toLongLong();
        return amounts;
    }
    // The shown item named `name`: tabs kept alive hold hidden namesakes.
    static QQuickItem *shownItem(QmlScene &s, const QString &name)
    {
        // Null for no match is what lets QTRY_VERIFY poll this call until an item appears.
        const QList<QQuickItem *> found = items(s, name, true);
        return found.isEmpty() ? nullptr : found.first();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath("prefs.ini"), this);
        Haptics::setHandlerForTesting([](Haptics::Impact) {});
        Clock::setNowForTesting([this] { return m_now; });
    }
    void init()
    {
        // Emptied first because make_unique builds the new holders before the assignment drops the
        // old ones; two sets would otherwise exist side by side.
        m_user.reset();
        m_user = std::make_unique<ScreenFixture::SignedInHolders>();
        m_user->f.insertEverydayCategories(user);
        m_user->signIn(user);
        // The scene is loaded after this, so typing and saving do not race the first load of
        // categories and transactions.
        WAIT_UNTIL(m_user->sessions->categories()->state().isData() && m_user->transactions()->state().isData());
        m_user->app.desktopChatPanelProvider()->setOpen(false);
        // The toast controller and the keyboard inset are shared instances that outlive the
        // holders, so they are put back by hand.
        ToastController::instance()->dismiss();
        KeyboardInset::instance()->setBottom(0);
    }
    void cleanup() { m_user.reset(); }

    // Steps: "tab N" presses tab N in the side bar or the bottom bar, "goto
    // N" selects it as a notice or a shortcut does, without a press; "press
    // NAME" presses the shown item NAME; "type TEXT" types on the window's
    // keyboard; "hub" presses the new-transaction button, "openhub" opens
    // the hub without a press; "chat" opens or closes the desktop chat panel
    // as its toggle does; "ret" presses Return.
    void keysFollowTheFocusRule_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<qint64>>("stored");
        QTest::addColumn<QString>("search"); // History's query at the end
        const QStringList searchThenManual{
            "tab 2", "press historySearchField", "type kopi", "press historySearchClear", "tab 0", "hub", "type 3010",
            "ret"};
        QTest::addRow("desktop: search cleared, then the manual tab saves")
            << 1280 << searchThenManual << QList<qint64>{3010} << "";
        QTest::addRow("phone: search cleared, then the manual tab saves")
            << 390 << searchThenManual << QList<qint64>{3010} << "";
        // "goto" sends no press, so the change of tab alone must free the field. If it kept the
        // focus, the query would end as "kopi3010" and nothing would be stored.
        QTest::addRow("a tab left without a press takes its field's focus")
            << 1280
            << QStringList{"tab 2", "press historySearchField", "type kopi", "goto 0", "openhub", "type 3010", "ret"}
            << QList<qint64>{3010} << "kopi";
        // Here the field's tab stays selected under the hub: being covered, not hidden, has to
        // cost it the keys.
        QTest::addRow("the hub opened over a focused field takes the keys")
            << 1280 << QStringList{"tab 2", "press historySearchField", "type kopi", "openhub", "type 25", "ret"}
            << QList<qint64>{25} << "kopi";
        // The last "type 99" comes after the save. A field that got its focus back would read
        // "kopi99".
        QTest::addRow("after the hub closes the field stays unfocused")
            << 1280
            << QStringList{"tab 2", "press historySearchField", "type kopi", "openhub", "type 7", "ret", "type 99"}
            << QList<qint64>{7} << "kopi";
        // The panel stays in sight beside the dialog, its composer below it.
        QTest::addRow("the hub opened over the chat composer takes the keys")
            << 1280 << QStringList{"chat", "press chatField", "type ab", "openhub", "type 5", "ret", "chat"}
            << QList<qint64>{5} << "";
        // The empty list expects no transaction, and "ab" instead of "abcd" shows that the later
        // keys reached no field.
        QTest::addRow("a press beside the field takes its focus")
            << 1280 << QStringList{"tab 2", "press historySearchField", "type ab", "press historyCountText", "type cd"}
            << QList<qint64>{} << "ab";
        QTest::addRow("a press on its clear button keeps the typing")
            << 1280
            << QStringList{"tab 2", "press historySearchField", "type ab", "press historySearchClear", "type cd"}
            << QList<qint64>{} << "cd";
    }
    void keysFollowTheFocusRule()
    {
        QFETCH(int, width);
        QFETCH(QStringList, steps);
        QFETCH(QList<qint64>, stored);
        QFETCH(QString, search);
        WarningRecorder warnings;
        auto s = ScreenFixture::openScene(layoutQml, width, 100);
        QVERIFY(s->isValid());
        const bool desktop = width > 800;
        auto *layout = object<MainLayoutController>(*s, QStringLiteral("mainLayoutController"));
        QVERIFY(layout);
        for (const QString &step : std::as_const(steps)) {
            // The first word is the verb and all after the first space is the argument, so typed
            // text may itself hold spaces.
            const QString verb = step.section(QLatin1Char(' '), 0, 0);
            const QString arg = step.section(QLatin1Char(' '), 1);
            if (verb == QStringLiteral("tab")) {
                // The order must match the tab indexes: "tab 2" is sideBarTab2 on the desktop and
                // navHistory on the phone.
                static const QStringList phoneTabs{"navDashboard", "navSummary", "navHistory", "navProfile"};
                const QString name = desktop ? QStringLiteral("sideBarTab") + arg : phoneTabs.at(arg.toInt());
                QVERIFY2(shownItem(*s, name), qPrintable(name));
                s->click(shownItem(*s, name));
                QTRY_COMPARE(layout->currentIndex(), arg.toInt());
                QmlScene::wait(100);
            } else if (verb == QStringLiteral("goto")) {
                layout->goToTab(arg.toInt());
                QmlScene::wait(100);
            } else if (verb == QStringLiteral("press")) {
                QTRY_VERIFY2(shownItem(*s, arg), qPrintable(arg));
                s->click(shownItem(*s, arg));
                QmlScene::wait(50);
            } else if (verb == QStringLiteral("type")) {
                // Keys are sent to the window, not to an item, so the current focus decides who
                // gets them. toLatin1() gives 0 for characters outside Latin-1, so steps must keep
                // to that range.
                for (const QChar c : arg)
                    QTest::keyClick(s->window(), c.toLatin1());
                QmlScene::wait(50);
            } else if (verb == QStringLiteral("hub")) {
                s->click(shownItem(*s, desktop ? QStringLiteral("sideBarNewTransaction")
                                               : QStringLiteral("phoneCentreButton")));
                QTRY_VERIFY(shownItem(*s, QStringLiteral("manualAmount")));
                QmlScene::wait(400);
            } else if (verb == QStringLiteral("openhub")) {
                // Untyped parameters of a QML function are QVariants; another argument type would
                // not match the method.
                QMetaObject::invokeMethod(s->root(), "openHub", Q_ARG(QVariant, desktop));
                QTRY_VERIFY(shownItem(*s, QStringLiteral("manualAmount")));
                QmlScene::wait(400);
            } else if (verb == QStringLiteral("chat")) {
                layout->toggleDesktopChat();
                QmlScene::wait(300);
            } else if (verb == QStringLiteral("ret")) {
                QTest::keyClick(s->window(), Qt::Key_Return);
                QmlScene::wait(50);
            } else {
                // A misspelt step fails its row instead of being passed over.
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        // A save may land later, so it is polled for. An empty expectation would hold at once, so
        // the pause and second comparison below catch an unwanted or extra write.
        if (!stored.isEmpty())
            QTRY_COMPARE(storedAmounts(), stored);
        QmlScene::wait(100);
        QCOMPARE(storedAmounts(), stored);
        // Found with item() and not shownItem(), because many rows end on another tab, where the
        // field is hidden but keeps its text.
        QQuickItem *field = item(*s, QStringLiteral("historySearchField"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), search);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }
};

QTEST_MAIN(TestKeyboardFocus)
#include "test_keyboard_focus.moc"
