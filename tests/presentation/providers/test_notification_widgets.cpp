/*
 * Runs the bell, the task card and the notification page in real QML scenes. Three of the tests
 * put a session manager with a chosen task service behind App, start a text task and poll until
 * the items show its state. The fake service decides the ending: a late failure, an immediate
 * answer, or whatever NoTaskServices gives. The last test needs no session and checks only the
 * navigator's stack. Where a session manager is used, it is given to App before the scene loads
 * and taken away again at the end of the test.
 */
#include "holder_fixture.h"

#include "no_task_services.h"
#include "presentation/app/app.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/app/user_session.h"
#include "presentation/widgets/theme_attached.h"
#include "qml_test_support.h"
#include "test_main_support.h"

#include <QQuickItem>
#include <qcoro/qcorotimer.h>

using namespace QmlTestSupport;

namespace {
// A sentence that takes a moment before it fails: the task shows running.
class SlowTaskServices : public NoTaskServices
{
public:
    QCoro::Task<Transaction> parseTextToTransaction(QString) override
    {
        // The pause leaves the task running long enough for a test to find its busy dots. The
        // exception then travels through the coroutine to whoever awaits it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(400));
        throw AppException(QStringLiteral("Gagal"));
    }
};

// Every sentence is read at once as a 25000 expense for "Makanan".
class AnsweringTaskServices : public NoTaskServices
{
public:
    QCoro::Task<Transaction> parseTextToTransaction(QString) override
    {
        co_return Transaction{.amount = 25000, .isExpense = true, .category = QStringLiteral("Makanan")};
    }
};

const QByteArray kScene = R"(
import QtQuick
import Fenvaro

AppNavigator {
    Column {
        width: 360
        NotificationBellButton { objectName: "bell" }
        BackgroundTaskStatusCard { objectName: "tasks"; width: 360 }
    }
    NotificationPage { objectName: "page"; y: 200; width: 360; height: 500 }
}
)";
} // namespace

// The bell, the task card and the notification page against real holders.
class TestNotificationWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void showHolders()
    {
        // Locals are destroyed in reverse order: the scene goes first, then the sessions, then
        // App, and last the fixture whose services the sessions point to.
        HolderFixture f;
        App app(nullptr);
        UserSessionManager sessions(UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()},
                                    std::make_unique<NoTaskServices>());
        sessions.setUser(QStringLiteral("u1"));
        app.setUserSessions(&sessions);
        // Set up before the scene, so that warnings raised while the QML loads count in the check
        // at the end.
        WarningRecorder warnings;
        QmlScene s(kScene);
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        auto *badge = qobject_cast<QQuickItem *>(s.find(QStringLiteral("notificationBadge")));
        QVERIFY(badge);
        QVERIFY(!badge->isVisible());
        QVERIFY(s.find(QStringLiteral("clearAllButton")));
        QVERIFY(!qobject_cast<QQuickItem *>(s.find(QStringLiteral("clearAllButton")))->isVisible());

        sessions.notifications()->add(QStringLiteral("Judul"), QStringLiteral("Isi"), NotificationType::warning);
        // The wait covers only the start of the task; its outcome is polled for below.
        TestSupport::wait(sessions.backgroundTasks()->startAiTextTask(QStringLiteral("kopi")));
        QTRY_VERIFY(badge->isVisible());
        QTRY_VERIFY(qobject_cast<QQuickItem *>(s.find(QStringLiteral("tasks")))->height() > 0);
        QTRY_COMPARE(sessions.backgroundTasks()->tasks().value(0).status, BackgroundTaskStatus::failed);
        // The button's visibility is read once and the click needs its final place, so the scene
        // gets time to settle first.
        QmlScene::wait(100);
        QVERIFY(qobject_cast<QQuickItem *>(s.find(QStringLiteral("clearAllButton")))->isVisible());
        s.click(qobject_cast<QQuickItem *>(s.find(QStringLiteral("clearAllButton"))));
        QTRY_VERIFY(!badge->isVisible());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
        // App outlives the session manager here, so its pointer is cleared before the manager is
        // destroyed.
        app.setUserSessions(nullptr);
    }

    // A running task's busy dots take the row's colour (primary), not the
    // white meant for filled buttons.
    void runningTaskDotsArePrimary()
    {
        HolderFixture f;
        App app(nullptr);
        UserSessionManager sessions(UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()},
                                    std::make_unique<SlowTaskServices>());
        sessions.setUser(QStringLiteral("u1"));
        app.setUserSessions(&sessions);
        QmlScene s(kScene);
        TestSupport::wait(sessions.backgroundTasks()->startAiTextTask(QStringLiteral("kopi 15rb")));
        QObject *dots = nullptr;
        // The assignment is part of the condition, so each retry searches again until the row's
        // delegate exists. This has to succeed within the 400 ms for which the service holds the
        // task.
        QTRY_VERIFY((dots = findItem(s.window()->contentItem(), QStringLiteral("taskBusyDots"))) != nullptr);
        QCOMPARE(dots->property("color").value<QColor>(), ThemeRuntime::instance()->main()->colors().primary);
        // Waiting for the failure lets the sleeping coroutine finish before the services it
        // belongs to are destroyed.
        QTRY_COMPARE(sessions.backgroundTasks()->tasks().value(0).status, BackgroundTaskStatus::failed);
        app.setUserSessions(nullptr);
    }

    // A finished task's text is longer than a phone row: it takes a second
    // line, and its end ("menunggu konfirmasi") still shows.
    void finishedTaskKeepsItsWholeText()
    {
        HolderFixture f;
        App app(nullptr);
        UserSessionManager sessions(UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()},
                                    std::make_unique<AnsweringTaskServices>());
        sessions.setUser(QStringLiteral("u1"));
        app.setUserSessions(&sessions);
        QmlScene s(kScene);
        TestSupport::wait(sessions.backgroundTasks()->startAiTextTask(QStringLiteral("makan siang 25rb")));
        QTRY_COMPARE(sessions.backgroundTasks()->tasks().value(0).status, BackgroundTaskStatus::success);
        QQuickItem *label = nullptr;
        QTRY_VERIFY((label = findItem(s.window()->contentItem(), QStringLiteral("taskLabel"))) != nullptr);
        QTRY_VERIFY(label->property("text").toString().endsWith(QStringLiteral("menunggu konfirmasi")));
        // The layout gets a moment to settle, since the label's properties are read once, without
        // retries.
        QmlScene::wait(50);
        // Both checks are needed: a short text on one line is not truncated either, and a text of
        // two lines could still be cut at its end.
        QVERIFY(!label->property("truncated").toBool());
        QVERIFY(label->property("lineCount").toInt() > 1);
        // The row grows with its text and holds it.
        const QRectF text = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        // Counts on the label lying exactly two levels below the row; another wrapper in the QML
        // would make this a different item.
        QQuickItem *row = label->parentItem()->parentItem();
        QVERIFY(row->height() > 52);
        // Label and row have their own coordinates, so both rectangles are mapped to the scene
        // before they are compared.
        QVERIFY(row->mapRectToScene(QRectF(0, 0, row->width(), row->height())).contains(text));
        app.setUserSessions(nullptr);
    }

    // The page's back closes the page's own entry, also when another entry
    // (a confirmation sheet that just arrived) is above it.
    void notificationBackClosesItsOwnPage()
    {
        App app(nullptr);
        // Each entry writes its name to the log when its result callback runs, so the log shows
        // which entries closed and in what order.
        QmlScene s(R"(
import QtQuick
import Fenvaro
AppNavigator {
    property var log: []
    Component { id: page; NotificationPage { objectName: "pushedNotifications" } }
    Component { id: sheet; Rectangle { objectName: "laterSheet"; implicitHeight: 200; color: "white" } }
    function openBoth() {
        Navigator.push(page, {}, r => log = log.concat(["page"]))
        Navigator.openSheet(sheet, {}, r => log = log.concat(["sheet"]))
    }
}
)");
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        QVERIFY(QMetaObject::invokeMethod(s.root(), "openBoth"));
        QmlScene::wait(300);
        // The back control of the page, now covered by the sheet.
        QVERIFY(QMetaObject::invokeMethod(s.find(QStringLiteral("pushedNotifications")), "back"));
        // Closing the top entry instead would log "sheet", and closing both would log two names.
        QCOMPARE(s.root()->property("log").toStringList(), QStringList{"page"});
        // Two entries were opened and one is left, which the next check shows to be the sheet.
        QCOMPARE(s.root()->property("depth").toInt(), 1);
        QVERIFY(s.find(QStringLiteral("laterSheet")));
    }
};

// Quick items need a GUI application, which the guiless variant of this macro would not create.
QTEST_MAIN(TestNotificationWidgets)
#include "test_notification_widgets.moc"
