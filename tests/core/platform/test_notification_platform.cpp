// The desktop notification platform against a notification server on the
// session bus: a stand-in served from a second connection of this process,
// so every call really travels over the bus.
#include "coro_wait.h"
#include "core/errors.h"
#include "core/platform/notification_platform.h"
#include "log_capture.h"
#include "test_main_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QtTest>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// QDBusContext gives the slots access to the call being served, which they need to answer with an
// error or to postpone the reply. The class info fixes the interface name under which the slots
// are exported, so it must match the one the client calls.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        // The server's id of the notification to replace; 0 asks for a new one.
        uint replacesId;
        QString summary;
        QString body;
    };
    QList<Shown> shown;
    QList<uint> closed;
    // While set, both slots answer AccessDenied and record nothing.
    bool refuse = false;
    bool holdReplies = false;
    // Calls recorded but not answered yet. The whole message is kept because a reply can only be
    // built from the call it answers.
    QList<QDBusMessage> held;
    // Raised before use, so the first notification of a test gets 42 and the second 43.
    uint nextId = 41;
    // The connection the calls arrive on, set in initTestCase; late replies have to leave through
    // it.
    QDBusConnection bus{QString()};

    // Answers the postponed calls in order of arrival, each with a fresh id, then forgets them so
    // that none is answered twice.
    void releaseHeld()
    {
        for (const QDBusMessage &m : std::as_const(held))
            bus.send(m.createReply(QVariant::fromValue(uint(++nextId))));
        held.clear();
    }

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(appName);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        // Tested before the call is recorded, so a refused notification never shows up in the
        // list. Once the error reply is sent, the returned 0 goes nowhere.
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("notifications are switched off"));
            return 0;
        }
        shown.append({replacesId, summary, body});
        // The delayed reply makes Qt drop the return value; the caller keeps waiting until
        // releaseHeld answers.
        if (holdReplies) {
            setDelayedReply(true);
            held.append(message());
            return 0;
        }
        return ++nextId;
    }
    void CloseNotification(uint id)
    {
        if (refuse) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
            return;
        }
        closed.append(id);
    }
};
} // namespace

class TestNotificationPlatform : public QObject
{
    Q_OBJECT
    FakeNotificationServer m_server;
    QDBusConnection m_serverBus{QString()};

    // The object goes up before the name is claimed, so a client that finds the service also finds
    // its object. If the object fails to register, the name is not claimed.
    bool serve()
    {
        return m_serverBus.registerObject(kPath, &m_server, QDBusConnection::ExportAllSlots) &&
               m_serverBus.registerService(kService);
    }
    // Takes the name away first, the reverse of serve. cleanup also calls it after a test that
    // never served, so the results are ignored.
    void stopServing()
    {
        m_serverBus.unregisterService(kService);
        m_serverBus.unregisterObject(kPath);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // Skipping in initTestCase skips the whole class.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run the tests through scripts/with-keyring.sh)");
        m_serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notifications"));
        QVERIFY(m_serverBus.isConnected());
        m_server.bus = m_serverBus;
        // A foreign owner of the name would receive the notifications of the test that expects no
        // server, and serve could not claim the name.
        QVERIFY2(!QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value(),
                 "another notification server runs on this bus");
    }
    // The one server object is shared by the tests, so ids and records start afresh here, also
    // after a failed test.
    void cleanup()
    {
        stopServing();
        m_server.shown.clear();
        m_server.closed.clear();
        m_server.refuse = false;
        m_server.holdReplies = false;
        m_server.nextId = 41;
    }

    // Without a server the notification only reaches the log, and nothing fails.
    void withoutServerOnlyLogs()
    {
        DesktopNotificationPlatform platform;
        // Also an assertion: the test fails if this exact message is not logged.
        QTest::ignoreMessage(QtInfoMsg, "Notification 7: Judul — Isi");
        TestSupport::wait(platform.show(7, QStringLiteral("c"), QStringLiteral("Judul"), QStringLiteral("Isi"), {}));
        TestSupport::wait(platform.cancel(7));
    }

    // Title and body travel as plain text: the body may be read as markup.
    void textsAreEscaped()
    {
        QVERIFY(serve());
        DesktopNotificationPlatform platform;
        TestSupport::wait(platform.show(1, QStringLiteral("c"), QStringLiteral("Kopi & <Teh>"),
                                        QStringLiteral("<b>Rp 5.000</b> > batas & \"lebih\""), {}));
        QCOMPARE(m_server.shown.size(), 1);
        QCOMPARE(m_server.shown[0].summary, QStringLiteral("Kopi &amp; &lt;Teh&gt;"));
        // The quotes stay as they are; only the ampersand and the angle brackets are replaced,
        // each once.
        QCOMPARE(m_server.shown[0].body, QStringLiteral("&lt;b&gt;Rp 5.000&lt;/b&gt; &gt; batas &amp; \"lebih\""));
        QCOMPARE(m_server.shown[0].replacesId, 0u);

        // The same id again replaces the server's notification; a cancel closes it.
        TestSupport::wait(platform.show(1, QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), {}));
        // The first show was answered with 42, which the platform kept for its own id 1.
        QCOMPARE(m_server.shown[1].replacesId, 42u);
        TestSupport::wait(platform.cancel(1));
        // The second show was answered with 43, and that is the id to close, not 42.
        QTRY_COMPARE(m_server.closed, QList<uint>{43u});
    }

    // The show ends with the server's answer, and the event loop runs meanwhile.
    void showAwaitsTheAnswerWithoutBlocking()
    {
        QVERIFY(serve());
        m_server.holdReplies = true;
        DesktopNotificationPlatform platform;
        bool done = false;
        // The lambda has a name because its coroutine reads the captures from the lambda object,
        // which must outlive the task.
        auto showing = [&]() -> QCoro::Task<> {
            co_await platform.show(2, QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), {});
            done = true;
        };
        auto task = showing();
        QTRY_COMPARE(m_server.held.size(), 1);
        // Gives the event loop time in which a show that did not wait for the answer would finish.
        QTest::qWait(50);
        QVERIFY(!done);
        m_server.releaseHeld();
        QTRY_VERIFY(done);
        TestSupport::wait(std::move(task));
    }

    // A refusal of the server reaches the caller.
    void refusalReachesTheCaller()
    {
        QVERIFY(serve());
        DesktopNotificationPlatform platform;
        // This show has to succeed first, so that the cancel has a server notification to close.
        TestSupport::wait(platform.show(3, QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), {}));
        m_server.refuse = true;
        QVERIFY_THROWS_EXCEPTION(AppException, TestSupport::wait(platform.cancel(3)));
        QVERIFY_THROWS_EXCEPTION(
            AppException,
            TestSupport::wait(platform.show(4, QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), {})));
    }
};

QTEST_GUILESS_MAIN(TestNotificationPlatform)
#include "test_notification_platform.moc"
