#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AuthNotifier;
class BackgroundTaskNotifier;
class BackgroundTaskServices;
class BudgetNotifier;
class CategoryNotifier;
class ChatHistoryNotifier;
class GoalNotifier;
class LocalDbService;
class NotificationNotifier;
class PendingTransactionNotifier;
class RealtimeSyncService;
class SyncService;
class TransactionNotifier;

// The services the holders of the user's data are built over.
struct UserDataServices
{
    LocalDbService *db = nullptr;
    SyncService *sync = nullptr;
    RealtimeSyncService *realtime = nullptr; ///< may be null (no realtime)
};

// The holders of one signed-in user id: transactions, goals, chat history
// and budgets. Made anew when the user id changes; the budget holder is
// also replaced on every new value of the same user. Destroying the session
// ends their timers, subscriptions and coroutines.
class UserSession : public QObject
{
    Q_OBJECT
public:
    UserSession(const UserDataServices &services, NotificationNotifier *notifications, std::optional<QString> userId,
                QObject *parent = nullptr);
    ~UserSession() override;

    std::optional<QString> userId() const { return m_userId; }
    TransactionNotifier *transactions() const { return m_transactions; }
    BudgetNotifier *budgets() const { return m_budgets; }
    GoalNotifier *goals() const { return m_goals; }
    ChatHistoryNotifier *chatHistory() const { return m_chat; }

    /// Disposes the budget holder and makes a new one (a new user value).
    void replaceBudgetHolder();
    /// Ends the holders' subscriptions and callbacks (before the next session's are made).
    void dispose();

Q_SIGNALS:
    void budgetsReplaced();

private:
    UserDataServices m_services;
    std::optional<QString> m_userId;
    TransactionNotifier *m_transactions = nullptr;
    BudgetNotifier *m_budgets = nullptr;
    GoalNotifier *m_goals = nullptr;
    ChatHistoryNotifier *m_chat = nullptr;
    bool m_disposed = false;
};

// Owns the current UserSession and the holders that live for the process
// (categories, background tasks, pending proposals, in-app notices), and
// follows the signed-in user.
class UserSessionManager : public QObject
{
    Q_OBJECT
public:
    /// `taskServices` (owned) serve the background tasks.
    UserSessionManager(const UserDataServices &services, std::unique_ptr<BackgroundTaskServices> taskServices,
                       QObject *parent = nullptr);
    ~UserSessionManager() override;

    /// Follows `auth`: every new user value goes to setUser().
    void attach(AuthNotifier *auth);
    /// A new signed-in user value (none: signed out). A changed id makes a
    /// new session; the same id replaces only the budget holder.
    void setUser(const std::optional<QString> &userId);

    UserSession *session() const { return m_session; }
    TransactionNotifier *transactions() const;
    BudgetNotifier *budgets() const;
    GoalNotifier *goals() const;
    ChatHistoryNotifier *chatHistory() const;
    CategoryNotifier *categories() const { return m_categories; }
    BackgroundTaskNotifier *backgroundTasks() const { return m_tasks; }
    PendingTransactionNotifier *pendingTransactions() const { return m_pending; }
    NotificationNotifier *notifications() const { return m_notifications; }

Q_SIGNALS:
    /// The transaction, goal and chat holders were replaced (with the budget holder).
    void sessionChanged();
    /// The budget holder was replaced.
    void budgetsChanged();

private:
    UserDataServices m_services;
    NotificationNotifier *m_notifications;
    PendingTransactionNotifier *m_pending;
    BackgroundTaskNotifier *m_tasks;
    CategoryNotifier *m_categories;
    UserSession *m_session = nullptr;
    QPointer<AuthNotifier> m_auth;
};
