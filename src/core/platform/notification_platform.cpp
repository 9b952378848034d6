#include "core/platform/notification_platform.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimeZone>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

bool notificationServerRunning()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()
           && bus.interface()->isServiceRegistered(kService).value();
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

QCoro::Task<> DesktopNotificationPlatform::show(int id, QString channelId, QString title,
                                                QString body, QString payload)
{
    Q_UNUSED(channelId);
    Q_UNUSED(payload);
    if (!notificationServerRunning()) {
        qCInfo(lcNotify).noquote() << QStringLiteral("Notification %1: %2 — %3").arg(id).arg(title, body);
        co_return;
    }
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    msg << QCoreApplication::applicationName() << m_serverIds.value(id, 0u) << QString() << title
        << body << QStringList() << QVariantMap() << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(msg), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            qCWarning(lcNotify).noquote() << "Notification not shown:" << reply.error().message();
        else
            m_serverIds.insert(id, reply.value());
        w->deleteLater();
    });
}

QCoro::Task<> DesktopNotificationPlatform::scheduleDaily(int, QString, QString, QString, QDateTime)
{
    throw AppException(QStringLiteral("Scheduled notifications are not supported on this platform"));
    co_return;
}

QCoro::Task<> DesktopNotificationPlatform::cancel(int id)
{
    const auto it = m_serverIds.constFind(id);
    if (it == m_serverIds.constEnd() || !notificationServerRunning())
        co_return;
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                      QStringLiteral("CloseNotification"));
    msg << *it;
    m_serverIds.erase(it);
    QDBusConnection::sessionBus().asyncCall(msg);
}

QString DesktopNotificationPlatform::systemTimeZoneName() const
{
    return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}
