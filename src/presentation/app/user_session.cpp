/*
 * Groups the state holders that belong to one user and swaps them when the login changes. A
 * manager keeps one current session beside the process-wide holders, which it points at the new
 * user in place. A userChanged from the auth holder leads to setUser(), which replaces just the
 * budget holder when the user is the same and otherwise builds a new session. Old holders are
 * disposed before new ones are made, the pointer is switched before the signals go out, and
 * deletion waits for the event loop.
 */
#include "presentation/app/user_session.h"

#include "data/services/local_db_service/local_db_service.h"
#include "presentation/profile/export_files.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "presentation/providers/transaction_provider.h"

UserSession::UserSession(const UserDataServices &services, NotificationNotifier *notifications,
                         std::optional<QString> userId, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_userId(std::move(userId))
{
    m_transactions =
        new TransactionNotifier(services.db, services.sync, services.realtime, notifications, m_userId, this);
    m_budgets = new BudgetNotifier(services.db, services.sync, services.realtime, m_userId, this);
    // Takes the transaction holder made above, so that one must come first. The id is read from
    // m_userId because the parameter has been moved from.
    m_goals = new GoalNotifier(services.db, services.sync, services.realtime, m_transactions, m_userId, this);
    m_chat = new ChatHistoryNotifier(services.db, m_userId, this);
}

UserSession::~UserSession()
{
    // The holders are children of this object and are deleted only after this body, so they can
    // still be disposed here.
    dispose();
}

void UserSession::dispose()
{
    if (m_disposed)
        return;
    // Set before the calls, so a repeat does nothing: the manager disposes a session first, and
    // its destructor comes through here again.
    m_disposed = true;
    m_transactions->dispose();
    m_budgets->dispose();
    m_goals->dispose();
}

void UserSession::replaceBudgetHolder()
{
    // The old holder lets go of its callback before the new one sets it.
    BudgetNotifier *old = m_budgets;
    old->dispose();
    m_budgets = new BudgetNotifier(m_services.db, m_services.sync, m_services.realtime, m_userId, this);
    Q_EMIT budgetsReplaced();
    // Listeners to the signal already read the new holder, while the old one lives until control
    // returns to the event loop.
    old->deleteLater();
}

UserSessionManager::UserSessionManager(const UserDataServices &services,
                                       std::unique_ptr<BackgroundTaskServices> taskServices, QObject *parent)
    : QObject(parent),
      m_services(services)
{
    m_notifications = new NotificationNotifier(this);
    // The database replaced an unreadable file at start-up: whoever signs in
    // learns where the old one is kept, with the changes not yet synchronised.
    if (services.db && !services.db->keptUnreadableFile().isEmpty()) {
        m_notifications->addForSignedInUser(
            QStringLiteral("Database Lokal Diganti"),
            QStringLiteral("Database lokal tidak bisa dibaca, jadi dibuat yang baru. File lamanya disimpan di %1; "
                           "perubahan yang belum tersinkron hanya ada di file itu.")
                .arg(services.db->keptUnreadableFile()),
            NotificationType::warning);
    }
    m_pending = new PendingTransactionNotifier(this);
    m_tasks = new BackgroundTaskNotifier(std::move(taskServices), m_pending, m_notifications, this);
    m_categories = new CategoryNotifier(services.db, services.sync, this);
    m_categories->setUser(std::nullopt);
    // A signed-out session from the start, so the accessors have holders to return before attach()
    // is called.
    m_session = new UserSession(m_services, m_notifications, std::nullopt, this);
}

UserSessionManager::~UserSessionManager()
{
    // Done while the notification holder, given to the session's transactions, still exists; the
    // deletion of the children that follows should not be relied on for that order.
    if (m_session)
        m_session->dispose();
}

void UserSessionManager::attach(AuthNotifier *auth)
{
    m_auth = auth;
    auto follow = [this] {
        if (!m_auth)
            return;
        setUser(m_auth->isSignedIn() ? std::optional<QString>(m_auth->userId()) : std::nullopt);
    };
    connect(auth, &AuthNotifier::userChanged, this, follow);
    // A login that came before the connection sends no further signal, so the present state is
    // applied once by hand.
    follow();
}

void UserSessionManager::setUser(const std::optional<QString> &userId)
{
    m_notifications->setCurrentUser(userId);
    m_pending->setCurrentUser(userId);
    m_tasks->setCurrentUser(userId);
    m_categories->setUser(userId);
    // Two empty ids are equal as well, so the first attach() with nobody signed in takes this
    // path: transactions, goals and chat stay, and only the budget holder is new.
    if (m_session && m_session->userId() == userId) {
        m_session->replaceBudgetHolder();
        Q_EMIT budgetsChanged();
        return;
    }
    // The old holders end their subscription and callbacks before the new
    // ones set theirs; the realtime link keeps the old unsubscribe ahead of
    // the new subscribe.
    UserSession *old = m_session;
    if (old)
        old->dispose();
    // A signed-in user's exports that are still on disk go with the sign-out.
    if (old && old->userId() && !old->userId()->isEmpty())
        ExportFiles::clearFolder();
    // Going from "u1" to signed out has by now disposed the old holders and cleared the exports;
    // signing in from signed out clears nothing. Both signals follow this assignment, so their
    // listeners read the new session.
    m_session = new UserSession(m_services, m_notifications, userId, this);
    Q_EMIT sessionChanged();
    Q_EMIT budgetsChanged();
    if (old)
        old->deleteLater();
}

TransactionNotifier *UserSessionManager::transactions() const
{
    return m_session ? m_session->transactions() : nullptr;
}

// The pointer is borrowed and has the shortest life of the four: even a userChanged for the same
// user replaces it, so read it again after budgetsChanged.
BudgetNotifier *UserSessionManager::budgets() const
{
    return m_session ? m_session->budgets() : nullptr;
}

GoalNotifier *UserSessionManager::goals() const
{
    return m_session ? m_session->goals() : nullptr;
}

ChatHistoryNotifier *UserSessionManager::chatHistory() const
{
    return m_session ? m_session->chatHistory() : nullptr;
}
