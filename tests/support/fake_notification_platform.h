/*
 * Replaces the system's notification service with lists and counters that a test can read. Every
 * call finishes without suspending, so its record is in place as soon as the call returns. The
 * test steers results through the public fields and plays the user's tap itself.
 */
#pragma once

#include "core/errors.h"
#include "core/platform/notification_platform.h"

#include <QList>
#include <QStringList>

// A notification platform that records every request and answers from
// scripted permission answers; schedules and shows can be made to fail.
class FakeNotificationPlatform : public NotificationPlatform
{
    Q_OBJECT
public:
    struct Shown
    {
        int id;
        QString channelId, title, body, payload;
    };
    struct Scheduled
    {
        int id;
        QString channelId;
        QDateTime at;
    };

    QList<bool> permissionAnswers; // taken from the front; false when empty
    int permissionRequests = 0;
    bool failSchedule = false;
    bool failShow = false;
    QString zoneName = QStringLiteral("Asia/Jakarta");
    QList<Shown> shown;
    QList<Scheduled> scheduled;
    QList<int> cancelled;
    int initialized = 0;

    QCoro::Task<> initialize() override
    {
        ++initialized;
        co_return;
    }
    QCoro::Task<bool> requestPermission() override
    {
        ++permissionRequests;
        co_return permissionAnswers.isEmpty() ? false : permissionAnswers.takeFirst();
    }
    QCoro::Task<> show(int id, QString channelId, QString title, QString body, QString payload) override
    {
        // Thrown before the append, so shown holds only the notifications that went through. The
        // flag stays in force until the test resets it.
        if (failShow)
            throw AppException(QStringLiteral("show refused"));
        shown.append({id, channelId, title, body, payload});
        co_return;
    }
    // The title and body are not kept; only the id, channel and time can be checked.
    QCoro::Task<> scheduleDaily(int id, QString channelId, QString, QString, QDateTime at) override
    {
        if (failSchedule)
            throw AppException(QStringLiteral("schedule refused"));
        scheduled.append({id, channelId, at});
        co_return;
    }
    QCoro::Task<> cancel(int id) override
    {
        // Only notes the id: the entry in scheduled stays, so that list is a history rather than
        // what is still pending.
        cancelled.append(id);
        co_return;
    }
    QString systemTimeZoneName() const override { return zoneName; }

    void tap(const QString &payload) { Q_EMIT tapped(payload); }
};
