#pragma once

#include "core/platform/notification_platform.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <memory>

// Hands budget warnings and the 19:00 daily reminder to the platform's
// notification service. Keeps no list of its own.
class LocalNotificationService : public QObject
{
    Q_OBJECT
public:
    static constexpr int dailyReminderId = 100;
    static inline const QString budgetChannelId = QStringLiteral("budget_alerts_channel_v2");
    static inline const QString reminderChannelId = QStringLiteral("daily_reminder_channel_v2");

    // A service on the given platform (owned); the desktop platform when none.
    explicit LocalNotificationService(std::unique_ptr<NotificationPlatform> platform = {}, QObject *parent = nullptr);
    ~LocalNotificationService() override;

    // The process-wide service; made on first use when main installed none.
    static LocalNotificationService *instance();
    // Makes `service` the process-wide one (not owned; nullptr resets).
    static void setInstance(LocalNotificationService *service);

    // Sets the local zone from the system (falling back to Asia/Jakarta) and
    // initialises the platform; platform failures are raised.
    QCoro::Task<> init();
    // Shows a budget warning now; refusals are raised.
    QCoro::Task<> showBudgetWarning(QString categoryName, bool isOverLimit);
    // Cancels the reminder, then schedules it at the next 19:00 local time.
    QCoro::Task<> scheduleDailyReminder();
    // Cancels notification 100.
    QCoro::Task<> cancelDailyReminder();
    // Whether notifications may be shown (false at once on this desktop).
    QCoro::Task<bool> requestPermissions();

    // The zone the reminder is computed in (UTC until init).
    QTimeZone localZone() const { return m_zone; }
    NotificationPlatform *platform() const { return m_platform.get(); }

    // The next 19:00:00.000 in `zone` not earlier than `now`: today's when it is
    // still ahead (or exactly now), else the next calendar day's.
    static QDateTime nextInstanceOfSevenPM(const QDateTime &now, const QTimeZone &zone);
    // A budget warning's id: seconds since 1970 kept within the signed 32-bit
    // range and never the reminder's id.
    static int budgetWarningId(const QDateTime &now);
    // Title and body of a budget warning.
    static QString budgetWarningTitle(const QString &categoryName, bool isOverLimit);
    static QString budgetWarningBody(const QString &categoryName, bool isOverLimit);

private:
    void onNotificationTapped(const QString &payload);

    std::unique_ptr<NotificationPlatform> m_platform;
    QTimeZone m_zone = QTimeZone::utc();
};
