#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

// What the application asks of the platform's notification service. Every
// refusal reaches the caller as an AppException.
class NotificationPlatform : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Prepares the service; a tapped notification's payload goes to `tapped`.
    virtual QCoro::Task<> initialize() = 0;
    // Whether notifications may be shown.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Shows a notification now.
    virtual QCoro::Task<> show(int id, QString channelId, QString title, QString body, QString payload) = 0;
    // Schedules a notification at a local time of a zone, repeating daily at that time.
    virtual QCoro::Task<> scheduleDaily(int id, QString channelId, QString title, QString body, QDateTime at) = 0;
    // Cancels a shown or scheduled notification.
    virtual QCoro::Task<> cancel(int id) = 0;
    // The system's time-zone id; empty when it cannot be read.
    virtual QString systemTimeZoneName() const = 0;

Q_SIGNALS:
    // The user tapped a notification carrying `payload`.
    void tapped(const QString &payload);
};

// This desktop: permission refused, schedules refused, a notification to show
// handed to the freedesktop notification service over D-Bus when one runs,
// otherwise written to the log. Nothing blocks on the bus; a notification
// server's refusal to show or close reaches the caller.
class DesktopNotificationPlatform : public NotificationPlatform
{
    Q_OBJECT
public:
    using NotificationPlatform::NotificationPlatform;

    QCoro::Task<> initialize() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<> show(int id, QString channelId, QString title, QString body, QString payload) override;
    QCoro::Task<> scheduleDaily(int id, QString channelId, QString title, QString body, QDateTime at) override;
    QCoro::Task<> cancel(int id) override;
    QString systemTimeZoneName() const override;

private:
    QHash<int, uint> m_serverIds; // our id -> the notification server's id
};
