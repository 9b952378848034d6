#include "holder_fixture.h"

#include "presentation/providers/app.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/user_session.h"
#include "qml_test_support.h"
#include "test_main_support.h"

#include <QQuickItem>

using namespace QmlTestSupport;

namespace {
class NoTaskServices : public BackgroundTaskServices
{
public:
    QCoro::Task<Transaction> parseReceiptImage(QString) override { throw AppException(QStringLiteral("x")); co_return {}; }
    QCoro::Task<Transaction> parseReceiptText(QString) override { throw AppException(QStringLiteral("x")); co_return {}; }
    QCoro::Task<Transaction> parseTextToTransaction(QString) override { throw AppException(QStringLiteral("Gagal")); co_return {}; }
    QCoro::Task<ReceiptScanResult> scanReceipt(QString) override { throw AppException(QStringLiteral("x")); co_return {}; }
    Transaction buildTransactionFromParse(const ReceiptParse &) override { return {}; }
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
        HolderFixture f;
        App app(nullptr);
        UserSessionManager sessions(UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()},
                                    std::make_unique<NoTaskServices>());
        sessions.setUser(QStringLiteral("u1"));
        app.setUserSessions(&sessions);
        WarningRecorder warnings;
        QmlScene s(kScene);
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        auto *badge = qobject_cast<QQuickItem *>(s.find(QStringLiteral("notificationBadge")));
        QVERIFY(badge);
        QVERIFY(!badge->isVisible());
        QVERIFY(s.find(QStringLiteral("clearAllButton")));
        QVERIFY(!qobject_cast<QQuickItem *>(s.find(QStringLiteral("clearAllButton")))->isVisible());

        sessions.notifications()->add(QStringLiteral("Judul"), QStringLiteral("Isi"), NotificationType::warning);
        TestSupport::wait(sessions.backgroundTasks()->startAiTextTask(QStringLiteral("kopi")));
        QTRY_VERIFY(badge->isVisible());
        QTRY_VERIFY(qobject_cast<QQuickItem *>(s.find(QStringLiteral("tasks")))->height() > 0);
        QTRY_COMPARE(sessions.backgroundTasks()->tasks().value(0).status, BackgroundTaskStatus::failed);
        QmlScene::wait(100);
        QVERIFY(qobject_cast<QQuickItem *>(s.find(QStringLiteral("clearAllButton")))->isVisible());
        s.click(qobject_cast<QQuickItem *>(s.find(QStringLiteral("clearAllButton"))));
        QTRY_VERIFY(!badge->isVisible());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
        app.setUserSessions(nullptr);
    }
};

QTEST_MAIN(TestNotificationWidgets)
#include "test_notification_widgets.moc"
