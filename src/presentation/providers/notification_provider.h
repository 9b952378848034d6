#pragma once

#include "presentation/providers/list_model.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

// The kinds of in-app notice; they set the colour role and the icon.
enum class NotificationType { success, info, warning };

// One in-app notice.
struct AppNotification
{
    QString title;
    QString body;
    QDateTime timestamp; ///< local time it was posted
    NotificationType type = NotificationType::info;
    std::optional<QString> ownerId; ///< the user signed in when it was posted
};

// Roles: title, body, timestamp, type ("success", "info", "warning"),
// colorRole, iconCodePoint, timeAgo.
struct AppNotificationRows
{
    enum Role { Title = Qt::UserRole + 1, Body, Timestamp, Type, ColorRole, IconCodePoint, TimeAgo };
    static qint64 key(const AppNotification &n, int) { return n.timestamp.toMSecsSinceEpoch() ^ qHash(n.title); }
    static bool same(const AppNotification &a, const AppNotification &b);
    static QHash<int, QByteArray> roles();
    static QVariant data(const AppNotification &n, int role);
};
using AppNotificationListModel = EntityListModel<AppNotification, AppNotificationRows>;

// `notificationProvider`: the in-app notices, newest first, at most 50,
// in memory for the life of the process. Each notice remembers who was
// signed in; only the current user's notices are shown (budget warnings
// carry amounts, so another account must not see them).
class NotificationNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.notificationProvider")
    Q_PROPERTY(ListModelBase *items READ model CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY stateChanged)
public:
    static constexpr int maxNotifications = 50;

    explicit NotificationNotifier(QObject *parent = nullptr);

    /// Posts a notice of the current user, stamped now.
    void add(const QString &title, const QString &body, NotificationType type);
    /// Posts a notice that belongs to `ownerId` (a task that outlived a sign-out).
    void addFor(const std::optional<QString> &ownerId, const QString &title, const QString &body,
                NotificationType type);
    /// Posts a notice for the user signed in now or, while nobody is, for the
    /// next user who signs in (news from start-up, before anyone is known).
    void addForSignedInUser(const QString &title, const QString &body, NotificationType type);
    /// From QML: posts a notice of type "success", "info" or "warning".
    Q_INVOKABLE void post(const QString &title, const QString &body, const QString &type);
    /// Removes the current user's notices.
    Q_INVOKABLE void clear();

    /// Whose notices are shown; the session sets it on every change of user.
    void setCurrentUser(const std::optional<QString> &userId);

    /// The shown notices, newest first.
    const QList<AppNotification> &notifications() const { return m_visible; }
    bool isEmpty() const { return m_visible.isEmpty(); }
    /// The bell's badge for the shown notices at this moment ("" for none).
    QString badgeText() const;
    AppNotificationListModel *model() { return &m_model; }

    /// "Baru saja", "<n> menit lalu", "<n> jam lalu", "<n> hari lalu" or "dd MMM yyyy".
    static QString formatTimeAgo(const QDateTime &timestamp, const QDateTime &now);
    /// Notices younger than 24 whole hours.
    static int countRecent(const QList<AppNotification> &list, const QDateTime &now);
    /// The badge of a count: "" at 0, the number up to 9, then "9+".
    static QString badgeFor(int count);
    /// "success", "info" or "warning".
    static QString typeName(NotificationType type);

Q_SIGNALS:
    void stateChanged();

private:
    void publish(QList<AppNotification> all);

    QList<AppNotification> m_all;
    QList<AppNotification> m_visible;
    QList<AppNotification> m_awaitingUser; // posted while nobody was signed in, oldest first
    std::optional<QString> m_currentUser;
    AppNotificationListModel m_model;
};
