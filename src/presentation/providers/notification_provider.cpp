/*
 * Turns posted notices into the list, badge and model that QML reads. A post goes through addFor,
 * which puts the notice in front of the full list; publish then filters that list by the current
 * user, feeds the model and emits stateChanged. What addForSignedInUser gets while nobody is
 * signed in waits in a separate queue until setCurrentUser names a user.
 */
#include "presentation/providers/notification_provider.h"

#include "core/clock.h"
#include "presentation/providers/list_state.h"
#include "presentation/widgets/icons.h"

#include <QLocale>

#include <utility>

bool AppNotificationRows::same(const AppNotification &a, const AppNotification &b)
{
    // ownerId is left out because no role shows it: rows that differ only in owner look the same
    // to a view.
    return a.timestamp == b.timestamp && a.type == b.type && a.title == b.title && a.body == b.body;
}

QHash<int, QByteArray> AppNotificationRows::roles()
{
    return {{Title, "title"},    {Body, "body"},           {Timestamp, "timestamp"},
            {Type, "type"},      {ColorRole, "colorRole"}, {IconCodePoint, "iconCodePoint"},
            {TimeAgo, "timeAgo"}};
}

QVariant AppNotificationRows::data(const AppNotification &n, int role)
{
    switch (role) {
    case Title:
        return n.title;
    case Body:
        return n.body;
    case Timestamp:
        return n.timestamp;
    case Type:
        return NotificationNotifier::typeName(n.type);
    case ColorRole:
        switch (n.type) {
        case NotificationType::success:
            return QStringLiteral("income");
        case NotificationType::info:
            return QStringLiteral("primary");
        case NotificationType::warning:
            return QStringLiteral("warning");
        }
        return {};
    case IconCodePoint:
        switch (n.type) {
        case NotificationType::success:
            return int(Glyph::checkCircle);
        case NotificationType::info:
            return int(Glyph::info);
        case NotificationType::warning:
            return int(Glyph::alertTriangle);
        }
        return {};
    case TimeAgo:
        return NotificationNotifier::formatTimeAgo(n.timestamp, Clock::now());
    }
    return {};
}

NotificationNotifier::NotificationNotifier(QObject *parent) : QObject(parent) {}

void NotificationNotifier::add(const QString &title, const QString &body, NotificationType type)
{
    addFor(m_currentUser, title, body, type);
}

void NotificationNotifier::addFor(const std::optional<QString> &ownerId, const QString &title, const QString &body,
                                  NotificationType type)
{
    QList<AppNotification> next;
    next.reserve(m_all.size() + 1);
    next.append(AppNotification{title, body, Clock::now(), type, ownerId});
    next.append(m_all);
    // The cap counts the notices of all owners together: with 50 held, one more pushes out the
    // last in the list, whoever it belongs to.
    if (next.size() > maxNotifications)
        next.resize(maxNotifications);
    publish(std::move(next));
}

void NotificationNotifier::addForSignedInUser(const QString &title, const QString &body, NotificationType type)
{
    if (m_currentUser) {
        add(title, body, type);
        return;
    }
    m_awaitingUser.append(AppNotification{title, body, Clock::now(), type, std::nullopt});
}

void NotificationNotifier::post(const QString &title, const QString &body, const QString &type)
{
    // Text other than the two words tested below, an empty one included, posts as info.
    NotificationType t = NotificationType::info;
    if (type == QStringLiteral("success"))
        t = NotificationType::success;
    else if (type == QStringLiteral("warning"))
        t = NotificationType::warning;
    add(title, body, t);
}

void NotificationNotifier::clear()
{
    QList<AppNotification> next;
    // as_const keeps the loop from detaching m_all. With nobody signed in, the notices without an
    // owner are the ones dropped.
    for (const AppNotification &n : std::as_const(m_all)) {
        if (n.ownerId != m_currentUser)
            next.append(n);
    }
    publish(std::move(next));
}

void NotificationNotifier::setCurrentUser(const std::optional<QString> &userId)
{
    if (userId == m_currentUser)
        return;
    m_currentUser = userId;
    if (userId && !m_awaitingUser.isEmpty()) {
        // The queue is emptied before the first post, since addFor emits stateChanged and a slot
        // may call back in here. Posting oldest first, each at the front, leaves the newest on
        // top. m_currentUser is already set, so these posts also switch the shown list.
        const QList<AppNotification> waiting = std::exchange(m_awaitingUser, {});
        for (const AppNotification &n : waiting)
            addFor(userId, n.title, n.body, n.type);
        return;
    }
    publish(m_all);
}

QString NotificationNotifier::badgeText() const
{
    return badgeFor(countRecent(m_visible, Clock::now()));
}

void NotificationNotifier::publish(QList<AppNotification> all)
{
    // The order matters: the visible list is cut from the new m_all, and the signal comes last so
    // that its slots find list and model in step.
    m_all = std::move(all);
    m_visible = OwnedList::of(m_all, m_currentUser);
    m_model.setItems(m_visible);
    Q_EMIT stateChanged();
}

QString NotificationNotifier::formatTimeAgo(const QDateTime &timestamp, const QDateTime &now)
{
    const qint64 seconds = timestamp.secsTo(now);
    const qint64 minutes = seconds / 60;
    const qint64 hours = minutes / 60;
    const qint64 days = hours / 24;
    // Units are whole and rounded toward zero: 90 seconds give 1 minute, 119 minutes give 1 hour.
    // A timestamp ahead of now gives zero or less and also lands here.
    if (minutes < 1)
        return QStringLiteral("Baru saja");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" menit lalu");
    if (hours < 24)
        return QString::number(hours) + QStringLiteral(" jam lalu");
    if (days < 7)
        return QString::number(days) + QStringLiteral(" hari lalu");
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(timestamp.date(), QStringLiteral("dd MMM yyyy"));
}

int NotificationNotifier::countRecent(const QList<AppNotification> &list, const QDateTime &now)
{
    int count = 0;
    for (const AppNotification &n : list) {
        // Integer division drops the part hour: 86399 seconds make 23 and count, 86400 make 24 and
        // do not.
        if (n.timestamp.secsTo(now) / 3600 < 24)
            ++count;
    }
    return count;
}

QString NotificationNotifier::badgeFor(int count)
{
    if (count <= 0)
        return {};
    return count > 9 ? QStringLiteral("9+") : QString::number(count);
}

QString NotificationNotifier::typeName(NotificationType type)
{
    switch (type) {
    case NotificationType::success:
        return QStringLiteral("success");
    case NotificationType::info:
        return QStringLiteral("info");
    case NotificationType::warning:
        return QStringLiteral("warning");
    }
    return {};
}
