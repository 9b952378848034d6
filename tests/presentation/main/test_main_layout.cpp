// The main layout in the real QML, offscreen: its two forms around the
// 800-pixel line, the tabs kept alive, the chat panel, the input hub's
// hosts, the automatic confirmation of proposals, its synchronisation
// requests and the sync badge. With FENVARO_SHOTS_DIR set it also writes
// pictures of both forms in light and dark.
#include "core/platform/app_lifecycle.h"
#include "core/platform/haptics.h"
#include "core/platform/preferences.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "fake_http_server.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/main/main_layout_controller.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/connection_provider.h"
#include "presentation/providers/desktop_chat_panel_provider.h"
#include "presentation/providers/holder_fixture.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "presentation/providers/sync_cycles.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <qcoro/qcorosignal.h>

using QmlTestSupport::findItem;
using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;
using ScreenFixture::depth;
using namespace std::chrono_literals;

namespace {
// initTestCase() wires one App with its holders, which the test methods share, while each method
// loads a scene of its own and drives it with clicks, drags, resizes or changes of state. Results
// are read from the QML items, from the layout's controller and from two recordings, the haptic
// pulses and the finished sync cycles. load() hands the shared queue of proposals to each new
// controller, and init() empties the queue and the recordings between methods. Whether the
// connection is online is steered through the health answer of a local HTTP server.
const QByteArray sceneQml = R"(
import QtQuick
import Fenvaro
AppNavigator {
    MainLayoutPage { anchors.fill: parent }
    function closeHub(item) { InputHubNavigation.closeInputHub(item) }
    readonly property bool hubOpen: InputHubNavigation.hubEntry !== null
}
)";

// An expense with a fixed date, so that tests differ just in id, category and amount.
PendingTransaction proposal(const QString &id, const QString &category, qint64 amount)
{
    Transaction t{.amount = amount,
                  .isExpense = true,
                  .category = category,
                  .date = QDateTime(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime)};
    return PendingTransaction{id, t, std::nullopt};
}

// Sentences read as the model service would, each answer in its own time: a
// sentence with "gagal" fails at once, one with "tunggu" is answered only
// when `release` fires, any other at once.
class HeldTaskServices : public BackgroundTaskServices
{
public:
    // While this timer is not started, a "tunggu" sentence stays suspended and its task stays
    // running. stateScreenshots() starts it during its teardown.
    QTimer release;
    HeldTaskServices() { release.setSingleShot(true); }

    // The text is taken by value so that the coroutine's own frame holds it across the suspension;
    // a reference could outlive the caller's string.
    QCoro::Task<Transaction> parseTextToTransaction(QString text) override
    {
        // Thrown inside a coroutine, the exception is stored in the task and raised again where
        // the task is awaited, so the call itself returns normally.
        if (text.contains(QStringLiteral("gagal")))
            throw AppException(QStringLiteral("Layanan AI tidak tersedia"));
        // The suspended frame waits on a member of this object, so the object has to live until
        // the timer has fired.
        if (text.contains(QStringLiteral("tunggu")))
            co_await qCoro(&release, &QTimer::timeout);
        co_return Transaction{.amount = 25000,
                              .isExpense = true,
                              .category = QStringLiteral("Makanan"),
                              .date = QDateTime::currentDateTime()};
    }
    // The tests here start text tasks alone, so the other parsers answer with default values.
    QCoro::Task<Transaction> parseReceiptImage(QString) override { co_return {}; }
    QCoro::Task<Transaction> parseReceiptText(QString) override { co_return {}; }
    QCoro::Task<ReceiptScanResult> scanReceipt(QString) override { co_return {}; }
    Transaction buildTransactionFromParse(const ReceiptParse &) override { return {}; }
};

// Tries the scene's own lookup first. If that yields nothing, or an object that is not an item,
// the visual tree is walked from the window's content item.
QQuickItem *item(QmlScene &s, const char *name)
{
    if (auto *i = qobject_cast<QQuickItem *>(s.find(QString::fromLatin1(name))))
        return i;
    return findItem(s.window()->contentItem(), QString::fromLatin1(name));
}

// isVisible() is false as well when a parent is hidden, so an item on an unselected tab counts as
// not shown. A missing item gives the same answer, so a negative check does not prove that the
// item exists.
bool shown(QmlScene &s, const char *name)
{
    QQuickItem *i = item(s, name);
    return i && i->isVisible();
}
} // namespace

class TestMainLayout : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<App> m_app;
    FakeHttpServer m_backendServer;
    // The server reads this at each health request: 200 stands for online, 503 for offline. It is
    // shared, so a test that sets 503 has to put 200 back before it ends.
    int m_health = 200;
    QNetworkAccessManager m_nam;
    // Members are destroyed in reverse order, so the service goes before this core, and the core
    // before the network manager it was given.
    std::unique_ptr<PbCore> m_core;
    std::unique_ptr<PocketbaseService> m_backend;
    std::unique_ptr<AuthNotifier> m_auth;
    std::unique_ptr<ConnectionNotifier> m_connection;
    std::unique_ptr<AppLifecycle> m_lifecycle;
    std::unique_ptr<SyncCycles> m_cycles;
    std::unique_ptr<PendingTransactionNotifier> m_pending;
    // Filled by cycleFinished in the order in which the cycles end.
    QList<SyncCycles::Origins> m_cyclesRun;
    QList<Haptics::Impact> m_haptics;

    // The queue is handed over once the layout exists, so proposals already in it at that moment
    // are old ones to the controller. If the QML failed to load there is no controller, and the
    // scene is returned as it is for the test's isValid() check.
    std::unique_ptr<QmlScene> load(int width)
    {
        auto s = ScreenFixture::openScene(sceneQml, width);
        if (auto *c = qobject_cast<MainLayoutController *>(s->find("mainLayoutController")))
            c->setPending(m_pending.get());
        return s;
    }
    MainLayoutController *controller(QmlScene &s)
    {
        return qobject_cast<MainLayoutController *>(s.find("mainLayoutController"));
    }
    // Follows the layout's own border: a width of 800 is still the phone and gets a height of 844,
    // while 801 gets 800. The pause lets the items settle in the new form.
    static void resize(QmlScene &s, int width)
    {
        s.window()->resize(width, width > 800 ? 800 : 844);
        QmlScene::wait(50);
    }
    // Closes the topmost page with an answer, as the page would do itself. An invalid QVariant
    // means closed without an answer. The pause covers the closing, so that depth() can be
    // compared straight afterwards.
    static void closeTop(QmlScene &s, const QVariant &result)
    {
        QMetaObject::invokeMethod(s.root(), "closeTop", Q_ARG(QVariant, result));
        QmlScene::wait(350);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath("prefs.ini"), this);
        // Recorded instead of played, so tests can check both the strength and the number of
        // pulses.
        Haptics::setHandlerForTesting([this](Haptics::Impact i) { m_haptics << i; });

        QVERIFY(m_backendServer.listen());
        m_backendServer.setHandler([this](const FakeHttpRequest &r) {
            if (r.target == "/api/health")
                return FakeHttpResponse(m_health, "{}");
            return FakeHttpResponse(503, "{}"); // the session check keeps the stored login
        });
        m_core = PbCore::createInMemory(QUrl(m_backendServer.baseUrl()), &m_nam);
        // The login has to be stored before AuthNotifier is built: the check on user() below
        // expects it to be there directly after construction.
        m_core->authStore()->save(TestSupport::longLivedToken(), QJsonObject{{"id", "user-1"},
                                                                             {"email", "sari.wulandari@example.com"},
                                                                             {"name", "Sari Wulandari"},
                                                                             {"avatar", ""},
                                                                             {"collectionName", "users"}});
        m_backend = std::make_unique<PocketbaseService>(m_core.get());

        m_app = std::make_unique<App>(nullptr);
        m_auth = std::make_unique<AuthNotifier>(m_backend.get(), nullptr, nullptr);
        m_app->setAuthProvider(m_auth.get());
        QVERIFY(m_auth->user());

        // Only the hook for the current user is filled. The tests look at which cycles finish and
        // for what reason, not at the data they would move.
        SyncCycles::Hooks hooks;
        hooks.currentUserId = [this] { return m_auth->userId(); };
        m_cycles = std::make_unique<SyncCycles>(nullptr, nullptr, std::move(hooks));
        connect(m_cycles.get(), &SyncCycles::cycleFinished, this, [this](SyncCycles::Origins o) { m_cyclesRun << o; });
        m_app->setSyncCycles(m_cycles.get());
        m_lifecycle = std::make_unique<AppLifecycle>();
        m_app->setAppLifecycle(m_lifecycle.get());
        // Both times are far below the five seconds that QTRY_VERIFY waits by default, so a change
        // of m_health can be seen within one wait.
        m_connection = std::make_unique<ConnectionNotifier>(m_backend.get(), &m_nam, m_cycles.get(),
                                                            ConnectionNotifier::Options{100ms, 400ms});
        m_app->setConnectionProvider(m_connection.get());
        m_pending = std::make_unique<PendingTransactionNotifier>();
    }

    void init()
    {
        // The panel's state lives in the shared App, so a panel left open would shift the tab body
        // in the next test.
        m_app->desktopChatPanelProvider()->setOpen(false);
        m_cyclesRun.clear();
        m_haptics.clear();
        // Tests compare exact queue sizes, and some leave a cancelled proposal behind. The loop
        // takes the first entry away by its id until none is left.
        while (m_pending->count() > 0)
            m_pending->remove(m_pending->pending().first().id);
    }

    void formFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::addRow("390") << 390 << false;
        QTest::addRow("800 is still the phone") << 800 << false;
        QTest::addRow("801 is the desktop") << 801 << true;
        QTest::addRow("1280") << 1280 << true;
    }
    void formFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        // Made before load() so that warnings raised while the QML is built count too.
        WarningRecorder warnings;
        auto s = load(width);
        QVERIFY(s->isValid());
        QCOMPARE(shown(*s, "mainSideBar"), desktop);
        QCOMPARE(shown(*s, "mainBottomNavBar"), !desktop);
        QCOMPARE(shown(*s, "phoneCentreButton"), !desktop);
        QCOMPARE(shown(*s, "phoneChatButton"), !desktop);
        if (desktop)
            QCOMPARE(item(*s, "mainSideBar")->width(), 260.0);
        QVERIFY(shown(*s, "main_tab_dashboard"));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    void tabsKeepTheirStateAcrossForms()
    {
        auto s = load(1280);
        MainLayoutController *c = controller(*s);
        QmlScene::wait(50);
        s->click(item(*s, "sideBarTab2"));
        QCOMPARE(c->currentIndex(), 2);
        QQuickItem *history = item(*s, "main_tab_history");
        history->setProperty("probe", 42); // stands for the tab's own state
        QVERIFY(history->isVisible());
        QVERIFY(!item(*s, "main_tab_dashboard")->isVisible());

        // Crossing the border swaps the bars around the tabs; the tabs themselves must survive it.
        resize(*s, 390);
        QVERIFY(shown(*s, "mainBottomNavBar"));
        QCOMPARE(c->currentIndex(), 2);
        // Compares the objects and not just their names. The probe is a dynamic property of this
        // one object, so a tab built anew would come without it even under the same name.
        QCOMPARE(item(*s, "main_tab_history"), history);
        QCOMPARE(history->property("probe").toInt(), 42);
        QVERIFY(history->isVisible());

        s->click(item(*s, "navProfile"));
        QCOMPARE(c->currentIndex(), 3);
        // Comparing the whole list also shows that the earlier press on the side bar gave no
        // pulse.
        QCOMPARE(m_haptics, QList<Haptics::Impact>{Haptics::Impact::light});
        s->click(item(*s, "navProfile")); // the selected tab again: nothing changes but the pulse
        QCOMPARE(c->currentIndex(), 3);
        QCOMPARE(m_haptics.size(), 2);

        resize(*s, 1280);
        QCOMPARE(c->currentIndex(), 3);
        QCOMPARE(history->property("probe").toInt(), 42);
        // The dashboard's "Lihat Semua" selects the history tab.
        c->goToTab(0);
        QmlScene::wait(50);
        s->click(item(*s, "viewAllLink"));
        QCOMPARE(c->currentIndex(), 2);
        // The user card opens the profile tab.
        s->click(item(*s, "sideBarUserCard"));
        QCOMPARE(c->currentIndex(), 3);
    }

    void chatToggleOpensAndClosesThePanel()
    {
        auto s = load(1280);
        DesktopChatPanelNotifier *panel = m_app->desktopChatPanelProvider();
        QVERIFY(!shown(*s, "desktopChatPanel"));
        // Measured while the panel is closed, as the base for the shift of 440 pixels checked
        // below.
        const double bodyLeft = item(*s, "mainTabBody")->x();

        s->click(item(*s, "sideBarChatToggle"));
        QVERIFY(panel->isOpen());
        QVERIFY(shown(*s, "desktopChatPanel"));
        QCOMPARE(item(*s, "desktopChatPanel")->width(), 440.0);
        QVERIFY(item(*s, "desktopChatPanelBox"));
        QCOMPARE(item(*s, "desktopChatPanelBox")->width(), 440.0); // the rounded box itself
        QCOMPARE(item(*s, "mainTabBody")->x(), bodyLeft + 440);
        QVERIFY(s->find("embeddedChatPage"));

        // The panel stays as it was left across the phone form ...
        resize(*s, 390);
        QVERIFY(!shown(*s, "desktopChatPanel"));
        // Hidden is not closed: the phone form does not show the panel but leaves the provider's
        // open state alone, which is why it returns at 1280.
        QVERIFY(panel->isOpen());
        resize(*s, 1280);
        QVERIFY(shown(*s, "desktopChatPanel"));
        // ... and across a new layout (sign-out and sign-in).
        s.reset();
        // The old scene is destroyed first, so an open panel here can only come from the state
        // kept in the App.
        s = load(1280);
        QVERIFY(shown(*s, "desktopChatPanel"));

        // The embedded chat's own close control hides it; the toggle again too.
        auto *chat = qobject_cast<QQuickItem *>(s->find("embeddedChatPage"));
        QVERIFY(chat);
        s->click(chat->findChild<QQuickItem *>("chatCloseButton"));
        QVERIFY(!panel->isOpen());
        QVERIFY(!shown(*s, "desktopChatPanel"));
        // The panel is closed at this point, so the first press opens it and the second closes it
        // again.
        s->click(item(*s, "sideBarChatToggle"));
        s->click(item(*s, "sideBarChatToggle"));
        QVERIFY(!panel->isOpen());
    }

    // The open chat panel stands beside the tab body while the body keeps at
    // least 260 pixels beside it; a narrower window lays the panel where the
    // body was and hides the body, so that no strip of it shows beside the
    // panel with its cards cut in half.
    void chatPanelLeavesTheBodyItsLeastWidth_data()
    {
        // The border follows from three widths: 260 for the side bar, 440 for the panel and 260
        // for the body make 960. At 959 the body would be left with 259, so the panel goes over
        // it.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("over");
        QTest::addRow("801") << 801 << true;
        QTest::addRow("959") << 959 << true;
        QTest::addRow("960") << 960 << false;
        QTest::addRow("1280") << 1280 << false;
    }
    void chatPanelLeavesTheBodyItsLeastWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, over);
        // Opened before load(), so the layout has to find the right arrangement at its start and
        // not just after a toggle.
        m_app->desktopChatPanelProvider()->setOpen(true);
        auto s = load(width);
        QVERIFY(shown(*s, "desktopChatPanel"));
        QQuickItem *body = item(*s, "mainTabBody");
        QQuickItem *panel = item(*s, "desktopChatPanel");
        // Beside the panel the body starts at 260 + 440 = 700. Under it the body keeps its place
        // as if the panel were closed.
        QCOMPARE(body->x(), over ? 260.0 : 700.0);
        // At 1280 the body gets 1280 - 700 = 580 pixels. At 959 it keeps 959 - 260 = 699 although
        // it is hidden, so closing the panel needs no new width for it.
        QCOMPARE(body->width(), over ? width - 260.0 : width - 700.0);
        QVERIFY(body->width() >= 260);
        QCOMPARE(panel->width(), 440.0);
        QCOMPARE(body->isVisible(), !over);
        // Over the body the panel is drawn above it and takes the presses there.
        if (over)
            QVERIFY(panel->z() > body->z());
        m_app->desktopChatPanelProvider()->setOpen(false);
    }

    void inputHubOpensInTheFormsHost_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("host");
        QTest::addRow("desktop: dialog") << 1280 << "sideBarNewTransaction"
                                         << "inputHubDialog";
        QTest::addRow("phone: sheet") << 390 << "phoneCentreButton"
                                      << "draggableInputSheet";
    }
    void inputHubOpensInTheFormsHost()
    {
        QFETCH(int, width);
        QFETCH(QString, button);
        QFETCH(QString, host);
        WarningRecorder warnings;
        auto s = load(width);
        // qPrintable() points into a temporary that lives until the end of this statement, which
        // is long enough because item() makes its own string from it.
        s->click(item(*s, qPrintable(button)));
        QmlScene::wait(350);
        // Exactly one page above the layout: the host and the hub in it count as one.
        QCOMPARE(depth(*s), 1);
        auto *hostItem = item(*s, qPrintable(host));
        QVERIFY(hostItem);
        QVERIFY(hostItem->isVisible());
        QVERIFY(s->find("inputHubPage"));
        if (width > 800) {
            // Upper limits and not exact sizes, as the dialog may be smaller than 520 by 720.
            QVERIFY(hostItem->width() <= 520);
            QVERIFY(hostItem->height() <= 720);
            // The press on the desktop button gives no pulse, while the phone's centre button
            // gives one of medium strength.
            QVERIFY(m_haptics.isEmpty());
        } else {
            QCOMPARE(hostItem->width(), double(width));
            // The sheet begins the toolbar height below the top.
            QCOMPARE(hostItem->mapToScene(QPointF(0, 0)).y(), 56.0);
            QCOMPARE(m_haptics, QList<Haptics::Impact>{Haptics::Impact::medium});
        }
        // The hub's close control closes its host.
        auto *hub = item(*s, "inputHubPage");
        // Looked up below the hub item, so that the control pressed is certain to be the hub's
        // own.
        s->click(hub->findChild<QQuickItem *>("inputHubCloseButton"));
        QmlScene::wait(350);
        QCOMPARE(depth(*s), 0);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // A press on the hub that no control takes stays in the hub; only one
    // outside its host (on the barrier) closes it.
    void hubClosesOnlyOnATapOutside_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("closes");
        QTest::addRow("desktop: title") << 1280 << "title" << false;
        QTest::addRow("desktop: padding") << 1280 << "padding" << false;
        QTest::addRow("desktop: outside") << 1280 << "outside" << true;
        QTest::addRow("phone: title") << 390 << "title" << false;
        QTest::addRow("phone: padding") << 390 << "padding" << false;
        QTest::addRow("phone: above the sheet") << 390 << "outside" << true;
    }
    void hubClosesOnlyOnATapOutside()
    {
        QFETCH(int, width);
        QFETCH(QString, where);
        QFETCH(bool, closes);
        auto s = load(width);
        s->click(item(*s, width > 800 ? "sideBarNewTransaction" : "phoneCentreButton"));
        QmlScene::wait(350);
        QCOMPARE(depth(*s), 1);
        QQuickItem *hub = item(*s, "inputHubPage");
        QVERIFY(hub);
        QPointF at;
        if (where == "title") {
            QQuickItem *title = hub->findChild<QQuickItem *>("screenTitle");
            // A quarter along and halfway down the title lies on the text. Clicks take window
            // coordinates, hence mapToScene().
            at = title->mapToScene(QPointF(title->width() / 4, title->height() / 2));
        } else if (where == "padding") {
            // Twelve pixels in from the left and bottom edges of the hub, in its padding.
            at = hub->mapToScene(QPointF(12, hub->height() - 12));
        } else {
            // Outside both hosts: a dialog of at most 520 by 720 does not reach this corner of the
            // desktop window, and the phone sheet begins at 56.
            at = QPointF(6, 6);
        }
        s->click(at);
        QmlScene::wait(350);
        QCOMPARE(depth(*s), closes ? 0 : 1);
        // Checked besides the depth, because InputHubNavigation keeps its own entry for the open
        // hub, and that must be cleared together with the page.
        QCOMPARE(s->root()->property("hubOpen").toBool(), !closes);
    }

    // The phone sheet follows a drag down and then closes the hub the way
    // the hub's own control does; a short drag settles back.
    void phoneHubSheetDragsDown_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("closes");
        QTest::addRow("far") << 320 << true;
        QTest::addRow("short") << 40 << false;
    }
    void phoneHubSheetDragsDown()
    {
        QFETCH(int, distance);
        QFETCH(bool, closes);
        auto s = load(390);
        // A centre-button press opens the sheet first; the drag then has a settled sheet to start
        // from once the pause is over.
        s->click(item(*s, "phoneCentreButton"));
        QmlScene::wait(350);
        QQuickItem *sheet = item(*s, "draggableInputSheet");
        QVERIFY(sheet);
        // The hub's header, the only part that drags the sheet.
        const QPoint start = sheet->mapToScene(QPointF(sheet->width() / 3, 30)).toPoint();
        // Press, moves and release are sent one by one, because the sheet's position has to be
        // checked while the button is still down.
        QTest::mousePress(s->window(), Qt::LeftButton, {}, start);
        // Steps of 10 pixels with 30 ms between them make a steady drag: 4 moves for the short
        // one, 32 for the long one.
        for (int dy = 10; dy <= distance; dy += 10)
            QTest::mouseMove(s->window(), start + QPoint(0, dy), 30);
        // With 40 pixels dragged the sheet's top must stand at 56 + 40 = 96, so none of the way is
        // lost before the drag takes hold. The long drag is judged by its end alone.
        if (!closes) // the sheet follows the finger
            QTRY_COMPARE(sheet->mapToScene(QPointF(0, 0)).y(), 56.0 + distance);
        QTest::mouseRelease(s->window(), Qt::LeftButton, {}, start + QPoint(0, distance), 30);
        // Longer than the other pauses in this test, to cover the sheet settling back or closing
        // after the release.
        QmlScene::wait(450);
        QCOMPARE(depth(*s), closes ? 0 : 1);
        QCOMPARE(s->root()->property("hubOpen").toBool(), !closes);
        if (!closes)
            QCOMPARE(sheet->mapToScene(QPointF(0, 0)).y(), 56.0);
    }

    void closingTheHubKeepsAConfirmationAboveIt()
    {
        auto s = load(1280);
        s->click(item(*s, "sideBarNewTransaction"));
        QmlScene::wait(250);
        QQuickItem *hub = item(*s, "inputHubPage");
        QVERIFY(hub);
        // A background task's proposal arrives while the hub is open.
        m_pending->add(proposal("1_a", "Makanan", 50000));
        QTRY_VERIFY(s->find("transactionConfirmationSheet"));
        // The hub with the confirmation above it.
        QCOMPARE(depth(*s), 2);

        // The hub is named by its item, so what is removed is the hub's page and not the topmost
        // one; the depth falls from 2 to 1 and the confirmation stays. The pointer is wrapped as a
        // QObject so that QML receives it as an object.
        QMetaObject::invokeMethod(s->root(), "closeHub", Q_ARG(QVariant, QVariant::fromValue<QObject *>(hub)));
        QmlScene::wait(350);
        QCOMPARE(depth(*s), 1);
        QVERIFY(s->find("transactionConfirmationSheet"));
        QVERIFY(!s->find("inputHubPage"));
        QVERIFY(controller(*s)->isShowingConfirmation());
        // Closed without an answer, so the proposal stays in the queue until init() removes it.
        closeTop(*s, QVariant());
        // With no hub open, closing it does nothing.
        QMetaObject::invokeMethod(s->root(), "closeHub", Q_ARG(QVariant, QVariant()));
        QCOMPARE(depth(*s), 0);
    }

    void newProposalOpensTheConfirmation_data()
    {
        // Only the answer true takes the proposal out of the queue; false and no answer leave it
        // there for later.
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("leavesTheQueue");
        QTest::addRow("saved") << QVariant(true) << true;
        QTest::addRow("cancelled") << QVariant(false) << false;
        QTest::addRow("dismissed") << QVariant() << false;
    }
    void newProposalOpensTheConfirmation()
    {
        QFETCH(QVariant, answer);
        QFETCH(bool, leavesTheQueue);
        auto s = load(390);
        MainLayoutController *c = controller(*s);
        m_pending->add(proposal("1_a", "Makanan", 50000));
        QTRY_VERIFY(s->find("transactionConfirmationSheet"));
        QVERIFY(c->isShowingConfirmation());
        // The page holds the transaction as a map, so its fields are compared by key.
        const QVariantMap shownTx = s->find("transactionConfirmationSheet")->property("transaction").toMap();
        QCOMPARE(shownTx.value("category").toString(), QStringLiteral("Makanan"));
        QCOMPARE(shownTx.value("amount").toLongLong(), 50000);

        closeTop(*s, answer);
        QVERIFY(!c->isShowingConfirmation());
        // A saved proposal is gone from the shared queue, while a cancelled or dismissed one is
        // still counted.
        QCOMPARE(m_pending->count(), leavesTheQueue ? 0 : 1);
        // Not offered again until the queue grows ...
        QmlScene::wait(100);
        // A cancelled proposal is still queued here, and the pause before gives the layout time to
        // offer it again if it were going to.
        QCOMPARE(depth(*s), 0);
        // ... and then for the newest entry.
        m_pending->add(proposal("2_b", "Transportasi", 20000));
        // Both paths must count as growth: from 0 to 1 after a save, from 1 to 2 after a refusal.
        QTRY_COMPARE(depth(*s), 1);
        QCOMPARE(s->find("transactionConfirmationSheet")->property("transaction").toMap().value("category").toString(),
                 QStringLiteral("Transportasi"));
        closeTop(*s, QVariant());
    }

    void proposalsArrivingMeanwhileAreOnlyCounted()
    {
        // The layout starts with a count of 1. "1_a" makes it 2 and opens a confirmation; "2_b"
        // makes it 3 while that one is open.
        m_pending->add(proposal("0_old", "Hiburan", 1000)); // queued before the layout: not shown
        auto s = load(390);
        MainLayoutController *c = controller(*s);
        QmlScene::wait(100);
        QCOMPARE(depth(*s), 0);
        m_pending->add(proposal("1_a", "Makanan", 50000));
        QTRY_COMPARE(depth(*s), 1);
        m_pending->add(proposal("2_b", "Belanja", 75000));
        // Read without waiting: the count must follow the queue at once, even while nothing new
        // may be opened.
        QCOMPARE(c->lastPendingCount(), 3);
        QmlScene::wait(100);
        QCOMPARE(depth(*s), 1);
        closeTop(*s, true); // "1_a" saved
        QCOMPARE(m_pending->count(), 2);
        // The count follows the queue downwards too. If it stayed at 3, the next proposal would
        // bring the queue back to 3 and not look like growth.
        QCOMPARE(c->lastPendingCount(), 2);
        QmlScene::wait(100);
        // "2_b" is still queued but came while another was shown, so it is not offered after the
        // closing.
        QCOMPARE(depth(*s), 0);
    }

    void layoutAsksForItsSynchronisation()
    {
        // A probe that times out under load may add a reconnect cycle of
        // its own: only the cycles this layout asks for count here.
        const auto asked = [this] {
            // A cycle is left out when Reconnect is its sole origin. One that joins Reconnect with
            // another origin still counts, which is why the resume below is tested by its flag and
            // not by equality.
            QList<SyncCycles::Origins> list;
            for (SyncCycles::Origins o : std::as_const(m_cyclesRun))
                if (o != SyncCycles::Origins(SyncCycles::Origin::Reconnect))
                    list << o;
            return list;
        };
        auto s = load(1280);
        QTRY_COMPARE(asked().size(), 1); // after the first frame
        // Compared exactly: the first cycle must have no other origin mixed in.
        QCOMPARE(asked().first(), SyncCycles::Origins(SyncCycles::Origin::Initial));

        // Has to come before the change of state. It also acts as a check, because QtTest fails a
        // test whose announced message does not arrive.
        QTest::ignoreMessage(QtInfoMsg, "MainLayout: App masuk background");
        m_lifecycle->setState(AppLifecycle::State::Paused);
        QTest::ignoreMessage(QtInfoMsg, "MainLayout: App resumed ke foreground \u2014 reconnect realtime & sync");
        m_lifecycle->setState(AppLifecycle::State::Resumed);
        QTRY_COMPARE(asked().size(), 2);
        // Other origins may be joined to this cycle, so just the flag is asked for.
        QVERIFY(asked().last().testFlag(SyncCycles::Origin::Resume));
        // Inactive and back is a return too.
        m_lifecycle->setState(AppLifecycle::State::Inactive);
        m_lifecycle->setState(AppLifecycle::State::Resumed);
        QTRY_COMPARE(asked().size(), 3);

        // Without a main layout nothing of this runs.
        s.reset();
        // The lifecycle object lives on after the scene is destroyed, so this shows that the
        // layout took its listeners with it.
        m_lifecycle->setState(AppLifecycle::State::Inactive);
        m_lifecycle->setState(AppLifecycle::State::Resumed);
        // That nothing happens cannot be polled for, so a fixed time is given in which a cycle
        // could still show up.
        QmlScene::wait(100);
        // Built from the unfiltered list, so a failure shows the reconnect cycles as well, each as
        // the number of its flags.
        QStringList origins;
        for (SyncCycles::Origins o : std::as_const(m_cyclesRun))
            origins << QString::number(int(o));
        QVERIFY2(asked().size() == 3, qPrintable(QStringLiteral("cycles run: ") + origins.join(u' ')));
    }

    void syncBadgeFollowsTheConnection()
    {
        auto s = load(1280);
        // The badge is looked at on the profile tab, which is selected first.
        s->click(item(*s, "sideBarTab3"));
        QObject *badge = s->find("syncStatusIndicator");
        QVERIFY(badge);
        m_health = 200;
        // The badge changes after a later health request has seen the new answer, so it is polled.
        // Once it has changed, the other properties are compared directly.
        QTRY_VERIFY(badge->property("online").toBool());
        QCOMPARE(badge->property("tooltipText").toString(), QStringLiteral("Tersambung ke Cloud (Daring)"));
        QCOMPARE(badge->property("glyph").toInt(), 61998);

        m_health = 503;
        QTRY_VERIFY(!badge->property("online").toBool());
        QCOMPARE(badge->property("tooltipText").toString(), QStringLiteral("Mode Luring (Offline)"));
        QCOMPARE(badge->property("glyph").toInt(), 62006);
        // Offline takes the colour from the current theme, while the online colour checked below
        // is a fixed value.
        QCOMPARE(badge->property("tone").value<QColor>(), ThemeRuntime::instance()->main()->colors().textSecondary);

        // Checks the way back and also leaves the shared server answering as online for the tests
        // that follow.
        m_health = 200;
        QTRY_VERIFY(badge->property("online").toBool());
        QCOMPARE(badge->property("tone").value<QColor>(), QColor("#4CAF50"));
    }

    void screenshots_data() { Screenshots::addModeAndWidthRows(); }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        m_health = 200;
        // Set before load(), so the first desktop picture has the panel open from the start.
        m_app->desktopChatPanelProvider()->setOpen(width > 800);
        auto s = load(width);
        QmlScene::wait(400);
        const QString form = width > 800 ? "desktop" : "phone";
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("main-%1-%2").arg(form, mode)));
        if (width > 800) {
            // The same scene is used for the whole series, so each step builds on the one before.
            m_app->desktopChatPanelProvider()->setOpen(false);
            QmlScene::wait(400);
            QVERIFY(
                Screenshots::save(s->window()->grabWindow(), QStringLiteral("main-%1-chat-closed-%2").arg(form, mode)));
        }
        controller(*s)->goToTab(3);
        QmlScene::wait(400);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("main-%1-profile-%2").arg(form, mode)));
        // The profile tab is still selected, so it is what lies behind the hub in these pictures.
        if (width > 800)
            s->click(item(*s, "sideBarNewTransaction"));
        else
            s->click(item(*s, "phoneCentreButton"));
        QmlScene::wait(400);
        QVERIFY(Screenshots::save(s->window()->grabWindow(), QStringLiteral("main-%1-hub-%2").arg(form, mode)));
        // Closes the hub before the scene is destroyed at the end of the method.
        closeTop(*s, QVariant());
    }

    // Pictures of the shell's passing states over a signed-in user's data:
    // the bell with one notice and with more than nine, the background-task
    // card with a running, a finished and a failed task, an info toast, and
    // the profile tab's badge offline. Each is taken once the window is at
    // rest, and only the toast picture has a toast.
    void stateScreenshots_data() { Screenshots::addModeAndWidthRows(); }
    void stateScreenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        m_health = 200;
        // An earlier row ends with the server answering 503, so the pictures wait until the
        // connection is online again.
        QTRY_VERIFY(m_connection->isOnline());
        HolderFixture data;
        // A plain pointer is kept to reach the timer, while the session manager takes ownership
        // below. It stays valid as long as `sessions` lives, which includes the teardown.
        auto *services = new HeldTaskServices;
        UserSessionManager sessions(UserDataServices{data.db.get(), data.sync.get(), data.realtime.get()},
                                    std::unique_ptr<BackgroundTaskServices>(services));
        sessions.setUser(m_auth->userId());
        // The App is given the address of a local here, so the teardown has to set it back to null
        // before this method returns.
        m_app->setUserSessions(&sessions);
        // Declared before the guard and filled later, so that the guard can release it.
        std::unique_ptr<QmlScene> s;
        // Runs on early returns from a failed check too, and before the locals above are
        // destroyed. The order counts: the held task is let go and waited for, then the scene
        // goes, and after that the App loses the sessions the scene was showing.
        const auto tearDown = qScopeGuard([&] {
            // Fires on the next turn of the event loop, which the wait below provides.
            services->release.start(0);
            (void)QTest::qWaitFor([&] {
                const auto tasks = sessions.backgroundTasks()->tasks();
                return std::none_of(tasks.begin(), tasks.end(),
                                    [](const BackgroundTask &t) { return t.status == BackgroundTaskStatus::running; });
            });
            ToastController::instance()->dismiss();
            s.reset();
            m_app->setUserSessions(nullptr);
            m_health = 200;
        });
        const QString form = width > 800 ? "desktop" : "phone";
        // A check that fails in here returns from the lambda alone: the row is marked as failed,
        // but the method goes on to the next picture.
        const auto save = [&](const char *state) {
            QVERIFY2(QmlTestSupport::waitUntilStill(s->window()), state);
            QVERIFY(Screenshots::save(s->window()->grabWindow(),
                                      QStringLiteral("main-%1-%2-%3").arg(QLatin1String(state), form, mode)));
        };
        NotificationNotifier *notices = sessions.notifications();
        // Added before load(), so the layout must show a notice that was there before it.
        notices->add(QStringLiteral("Pengeluaran Dicatat"), QStringLiteral("Rp 50.000 untuk Makanan"),
                     NotificationType::success);
        s = load(width);
        QVERIFY(s->isValid());
        QQuickItem *badge = item(*s, "notificationBadge");
        QVERIFY(badge);
        QTRY_VERIFY(badge->isVisible());
        QCOMPARE(notices->badgeText(), QStringLiteral("1"));
        save("bell-one");

        // Nine more on top of the first make ten, the first count past the single digits, and the
        // text changes to "9+".
        for (int i = 0; i < 9; ++i)
            notices->add(QStringLiteral("Pengeluaran Dicatat"), QStringLiteral("Rp 10.000 untuk Transportasi"),
                         NotificationType::success);
        QCOMPARE(notices->badgeText(), QStringLiteral("9+"));
        save("bell-many");

        BackgroundTaskNotifier *tasks = sessions.backgroundTasks();
        TestSupport::wait(tasks->startAiTextTask(QStringLiteral("makan siang 25rb")));
        TestSupport::wait(tasks->startAiTextTask(QStringLiteral("gagal dicatat")));
        // The held sentence comes last, so its task heads the list and stays running until the
        // teardown starts the timer.
        TestSupport::wait(tasks->startAiTextTask(QStringLiteral("tunggu sebentar")));
        QTRY_COMPARE(tasks->tasks().size(), 3);
        // The newest task is first: index 0 is "tunggu", 1 is "gagal" and 2 is the first sentence.
        // The failure is polled, as it may be recorded after the start has returned.
        QTRY_COMPARE(tasks->tasks().at(1).status, BackgroundTaskStatus::failed);
        QCOMPARE(tasks->tasks().at(0).status, BackgroundTaskStatus::running);
        QCOMPARE(tasks->tasks().at(2).status, BackgroundTaskStatus::success);
        save("tasks");

        ToastController::instance()->info(QStringLiteral("Struk sedang dianalisis. Hasilnya akan muncul di Beranda."));
        save("toast-info");
        ToastController::instance()->dismiss();

        // The badge is on the profile tab, so the tab is selected before its picture is taken.
        controller(*s)->goToTab(3);
        QObject *sync = s->find("syncStatusIndicator");
        QVERIFY(sync);
        // Set after the other pictures, so those show the online state; the teardown puts 200
        // back.
        m_health = 503;
        QTRY_VERIFY(!sync->property("online").toBool());
        save("sync-offline");
    }

    void cleanupTestCase()
    {
        // The connection holds a pointer to m_cycles, which is declared later and would be
        // destroyed first. It is therefore detached from the App and released here.
        m_app->setConnectionProvider(nullptr);
        m_connection.reset();
        // The App is declared before the cycles and the lifecycle and so outlives them; it must
        // not keep their addresses.
        m_app->setSyncCycles(nullptr);
        m_app->setAppLifecycle(nullptr);
    }
};

QTEST_MAIN(TestMainLayout)
#include "test_main_layout.moc"
