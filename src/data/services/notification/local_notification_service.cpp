/*
 * Builds the budget warnings and the evening reminder and passes them to the owned platform
 * object, which does the showing, scheduling and cancelling. init() settles the time zone and then
 * initialises the platform; run it before scheduling, because the reminder time is computed in
 * that zone and stays in UTC until then. Warning ids come from the clock while the reminder has
 * one fixed id, so the reminder can be cancelled without any stored state. One process-wide
 * pointer, shared by the constructor's callers through instance() and setInstance(), names the
 * service in use.
 */
#include "data/services/notification/local_notification_service.h"

#include "core/clock.h"
#include "core/logging.h"

#include <QPointer>

namespace {
LocalNotificationService *&installed()
{
    static LocalNotificationService *s = nullptr;
    return s;
}

const QString kReminderTitle = QStringLiteral("Jangan lupa catat keuanganmu");
const QString kReminderBody = QStringLiteral("Luangkan sebentar untuk mencatat pengeluaran dan pemasukan hari ini.");
} // namespace

LocalNotificationService::LocalNotificationService(std::unique_ptr<NotificationPlatform> platform, QObject *parent)
    : QObject(parent),
      m_platform(platform ? std::move(platform) : std::make_unique<DesktopNotificationPlatform>())
{
    connect(m_platform.get(), &NotificationPlatform::tapped, this, &LocalNotificationService::onNotificationTapped);
}

LocalNotificationService::~LocalNotificationService()
{
    // Only the installed service clears the pointer, so destroying another one leaves the current
    // one in place.
    if (installed() == this)
        installed() = nullptr;
}

LocalNotificationService *LocalNotificationService::instance()
{
    if (!installed()) {
        // Made once and never deleted: after setInstance(nullptr), the next call installs this
        // same object again.
        static LocalNotificationService *fallback = new LocalNotificationService();
        installed() = fallback;
    }
    return installed();
}

void LocalNotificationService::setInstance(LocalNotificationService *service)
{
    installed() = service;
}

QCoro::Task<> LocalNotificationService::init()
{
    // The service may be destroyed while the platform call is suspended; the guard turns null
    // then, and members must not be touched after it.
    QPointer self(this);
    // Qt carries the complete zone database itself; only the choice of zone is ours.
    m_zone = QTimeZone::utc();
    const QString name = m_platform->systemTimeZoneName();
    // The zone is tried by making it: the list of available ids holds only
    // the zone table's names, and so misses valid ids such as "Etc/UTC".
    const QTimeZone system = name.isEmpty() ? QTimeZone() : QTimeZone(name.toUtf8());
    if (system.isValid()) {
        m_zone = system;
    } else {
        const QString error = name.isEmpty() ? QStringLiteral("system time zone unreadable")
                                             : QStringLiteral("unknown time zone ") + name;
        qCWarning(lcNotify).noquote()
            << QStringLiteral(
                   "LocalNotificationService: Failed to get local timezone, falling back to Asia/Jakarta: ") +
                   error;
        const QTimeZone jakarta("Asia/Jakarta");
        // If this zone can't be made either, the UTC set at the top stays.
        if (jakarta.isValid())
            m_zone = jakarta;
    }
    // The zone is settled before this await, so it is kept even when the platform raises.
    co_await m_platform->initialize();
    if (!self)
        co_return;
}

QCoro::Task<> LocalNotificationService::showBudgetWarning(QString categoryName, bool isOverLimit)
{
    // Nothing of the service is used after this await, so no guard is needed. Two warnings within
    // the same second get the same id.
    co_await m_platform->show(budgetWarningId(Clock::now()), budgetChannelId,
                              budgetWarningTitle(categoryName, isOverLimit),
                              budgetWarningBody(categoryName, isOverLimit), QString());
}

QCoro::Task<> LocalNotificationService::scheduleDailyReminder()
{
    QPointer self(this);
    // The guard is checked before m_zone and m_platform are read again. If the cancel raises,
    // nothing is scheduled.
    co_await cancelDailyReminder();
    if (!self)
        co_return;
    const QDateTime at = nextInstanceOfSevenPM(Clock::now(), m_zone);
    co_await m_platform->scheduleDaily(dailyReminderId, reminderChannelId, kReminderTitle, kReminderBody, at);
    if (!self)
        co_return;
    qCInfo(lcNotify).noquote() << QStringLiteral("LocalNotificationService: Daily reminder scheduled at ") +
                                      at.toString(Qt::ISODateWithMs);
}

QCoro::Task<> LocalNotificationService::cancelDailyReminder()
{
    QPointer self(this);
    co_await m_platform->cancel(dailyReminderId);
    if (!self)
        co_return;
    qCInfo(lcNotify).noquote() << QStringLiteral("LocalNotificationService: Daily reminder cancelled");
}

QCoro::Task<bool> LocalNotificationService::requestPermissions()
{
    co_return co_await m_platform->requestPermission();
}

QDateTime LocalNotificationService::nextInstanceOfSevenPM(const QDateTime &now, const QTimeZone &zone)
{
    // With `now` at 12:30 UTC and a zone of UTC+7, local time is 19:30, so today's 19:00 has
    // passed and tomorrow's is given. At exactly 12:00 UTC today's is given.
    const QDateTime local = now.toTimeZone(zone);
    const QDateTime today(local.date(), QTime(19, 0), zone);
    if (today >= now)
        return today;
    // The next calendar day at 19:00, not 24 hours later: across a change of
    // summer time those differ by an hour.
    return QDateTime(local.date().addDays(1), QTime(19, 0), zone);
}

int LocalNotificationService::budgetWarningId(const QDateTime &now)
{
    // Seconds since 1970 leave the signed 32-bit range in 2038; the platform
    // refuses such ids, so they wrap modulo 2^31.
    const qint64 secs = now.toSecsSinceEpoch();
    // Adding 2^31 before the second remainder keeps a clock set before 1970 from giving a negative
    // id: -1 becomes 2147483647, and 2^31 + 5 becomes 5.
    int id = int(((secs % (qint64(1) << 31)) + (qint64(1) << 31)) % (qint64(1) << 31));
    // Sharing the reminder's id would let cancelDailyReminder() hit a warning, so 100 becomes 101.
    if (id == dailyReminderId)
        id = dailyReminderId + 1;
    return id;
}

QString LocalNotificationService::budgetWarningTitle(const QString &name, bool isOverLimit)
{
    const QString sign = QString::fromUtf8("\u26A0\uFE0F ");
    return isOverLimit ? sign + QStringLiteral("Anggaran ") + name + QStringLiteral(" Melebihi Batas!")
                       : sign + QStringLiteral("Peringatan Anggaran ") + name;
}

QString LocalNotificationService::budgetWarningBody(const QString &name, bool isOverLimit)
{
    return isOverLimit
               ? QStringLiteral("Pengeluaran untuk ") + name + QStringLiteral(" telah melampaui batas anggaranmu!")
               : QStringLiteral("Pengeluaran untuk ") + name +
                     QStringLiteral(" telah mencapai 80% dari batas anggaranmu!");
}

void LocalNotificationService::onNotificationTapped(const QString &payload)
{
    qCInfo(lcNotify).noquote() << QStringLiteral("LocalNotificationService: Notification tapped: ") + payload;
}
