/*
 * Shows and closes notifications through the freedesktop service on the session bus, falling back
 * to the log when no bus or server is there to show them. The map from the application's ids to
 * the server's ids links the calls: show fills it from the reply, a later show uses it to replace,
 * and cancel uses it to close. Both suspend on the bus, so each checks that the object still
 * exists before going on.
 */
#include "core/platform/notification_platform.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusError>
#include <QPointer>
#include <QTimeZone>

#include <qcoro/qcorosignal.h>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The freedesktop body may be read as markup; the texts are plain.
QString escaped(QString text)
{
    // The ampersand goes first: "<" becomes "&lt;", and replacing ampersands afterwards would turn
    // that into "&amp;lt;".
    text.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

// The bus answered that nobody serves notifications (and none can be started).
bool noNotificationServer(const QDBusError &error)
{
    return error.type() == QDBusError::ServiceUnknown ||
           error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// Sends `msg` without blocking and awaits its answer.
QCoro::Task<QDBusMessage> callAsync(QDBusConnection bus, QDBusMessage msg)
{
    // The watcher lives in the coroutine frame, so it outlasts the suspension until the reply is
    // read.
    QDBusPendingCallWatcher watcher(bus.asyncCall(msg));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}
} // namespace

QCoro::Task<> DesktopNotificationPlatform::initialize()
{
    co_return;
}

QCoro::Task<bool> DesktopNotificationPlatform::requestPermission()
{
    co_return false;
}

QCoro::Task<> DesktopNotificationPlatform::show(int id, QString channelId, QString title, QString body, QString payload)
{
    Q_UNUSED(channelId);
    Q_UNUSED(payload);
    QPointer self(this);
    const QString logLine = QStringLiteral("Notification %1: %2 — %3").arg(id).arg(title, body);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcNotify).noquote() << logLine;
        co_return;
    }
    // No separate question whether a server runs: the answer to the call
    // itself tells, and nothing here waits on the bus.
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The second argument is the notification to replace, with 0 asking for a new one. If the
    // server answers 42 for id 7, the next show of 7 sends 42. The final -1 leaves the display
    // time to the server, and the argument order and types must match the Notify signature.
    msg << QCoreApplication::applicationName() << m_serverIds.value(id, 0u) << QString() << escaped(title)
        << escaped(body) << QStringList() << QVariantMap() << int(-1);
    const QDBusMessage reply = co_await callAsync(bus, msg);
    // Tested before the reply is examined: with the platform object gone, neither its map is
    // touched nor an error raised.
    if (!self)
        co_return;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        if (noNotificationServer(error)) {
            qCInfo(lcNotify).noquote() << logLine;
            co_return;
        }
        throw AppException(QStringLiteral("Notification not shown: ") + error.message());
    }
    const QList<QVariant> args = reply.arguments();
    if (args.size() != 1 || !args.first().canConvert<uint>())
        throw AppException(QStringLiteral("Notification not shown: unexpected answer"));
    m_serverIds.insert(id, args.first().toUInt());
}

QCoro::Task<> DesktopNotificationPlatform::scheduleDaily(int, QString, QString, QString, QDateTime)
{
    throw AppException(QStringLiteral("Scheduled notifications are not supported on this platform"));
    co_return;
}

QCoro::Task<> DesktopNotificationPlatform::cancel(int id)
{
    const auto it = m_serverIds.constFind(id);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // An id without a known server notification is no error; the call simply ends.
    if (it == m_serverIds.constEnd() || !bus.isConnected())
        co_return;
    QPointer self(this);
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CloseNotification"));
    msg << *it;
    // Forgotten before the wait, after its value was copied into the message: the iterator might
    // not survive other calls changing the map meanwhile. The id stays forgotten even if the
    // server refuses.
    m_serverIds.erase(it);
    const QDBusMessage reply = co_await callAsync(bus, msg);
    if (!self)
        co_return;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        // A server that has gone took its notifications with it.
        if (noNotificationServer(error))
            co_return;
        throw AppException(QStringLiteral("Notification not cancelled: ") + error.message());
    }
}

QString DesktopNotificationPlatform::systemTimeZoneName() const
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}
