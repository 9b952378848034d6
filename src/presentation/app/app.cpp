/*
 * Gives the interface one object through which it reaches the sign-in state, the user's data
 * holders, the sync parts and the assistant. Holders of user data are not kept here but asked from
 * the current UserSessionManager on each call, so they are null, and the totals 0, while there is
 * none. Connection, sync cycles, lifecycle and chat panel are built on first use and become
 * children of the App. Call setServices() before the first use of connectionProvider() or
 * syncCycles(), since both hand the service pointers of that moment to what they build.
 */
#include "presentation/app/app.h"

#include "data/services/ai/gemini_service_provider.h"
#include "presentation/app/user_session.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "presentation/providers/transaction_provider.h"

// --- main layout ---
#include "core/async.h"
#include "core/logging.h"
#include "core/platform/app_lifecycle.h"
#include "presentation/providers/connection_provider.h"
#include "presentation/providers/desktop_chat_panel_provider.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"
#include "presentation/providers/sync_cycles.h"

// --- summary ---
#include "presentation/providers/ai_insight_provider.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>

#include <memory>

namespace {
// Set by the constructor and cleared by the destructor, so instance() is null before and after the
// App's life.
App *s_instance = nullptr;
}

// Only one App may exist at a time, because create() and instance() can return just one.
App::App(QObject *parent) : QObject(parent)
{
    Q_ASSERT(!s_instance);
    s_instance = this;
}

App::~App()
{
    if (s_instance == this)
        s_instance = nullptr;
}

App *App::instance()
{
    return s_instance;
}

App *App::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT_X(s_instance, "App::create", "main() must create the App before loading QML");
    // main() holds the App on its stack, so the QML engine must not take ownership and delete it.
    QQmlEngine::setObjectOwnership(s_instance, QQmlEngine::CppOwnership);
    return s_instance;
}

// --- authentication (start-up and sign-in) ---

AuthNotifier *App::authProvider() const
{
    return m_authProvider;
}

// The signal also makes the sync cycles follow the new holder's user id; see syncCycles().
void App::setAuthProvider(AuthNotifier *notifier)
{
    if (m_authProvider == notifier)
        return;
    m_authProvider = notifier;
    Q_EMIT authProviderChanged();
}

// --- user data holders (UserSession) ---

void App::setUserSessions(UserSessionManager *sessions)
{
    if (m_sessions == sessions)
        return;
    // Without this the old manager's signals would go on announcing changes for holders no longer
    // returned here.
    if (m_sessions)
        disconnect(m_sessions, nullptr, this, nullptr);
    m_sessions = sessions;
    if (sessions) {
        // Budgets are left out because they have a signal of their own, connected below. The
        // totals are announced too, as they are read from the transaction holder that may just
        // have been replaced.
        connect(sessions, &UserSessionManager::sessionChanged, this, [this] {
            connectTransactionHolder();
            Q_EMIT transactionProviderChanged();
            Q_EMIT goalProviderChanged();
            Q_EMIT chatHistoryProviderChanged();
            Q_EMIT totalsChanged();
        });
        connect(sessions, &UserSessionManager::budgetsChanged, this, &App::budgetProviderChanged);
    }
    // The new manager may already have a session, and its sessionChanged would then have fired
    // before the connection above, so everything is linked and announced once by hand.
    connectTransactionHolder();
    Q_EMIT userHoldersChanged();
    Q_EMIT transactionProviderChanged();
    Q_EMIT budgetProviderChanged();
    Q_EMIT goalProviderChanged();
    Q_EMIT chatHistoryProviderChanged();
    Q_EMIT totalsChanged();
}

// Keeps exactly one link from the current transaction holder to totalsChanged. It runs on every
// session change, so without dropping the stored connection first, the same holder would be linked
// twice and announce each change twice.
void App::connectTransactionHolder()
{
    disconnect(m_figuresConnection);
    if (TransactionNotifier *t = transactionProvider())
        m_figuresConnection = connect(t, &TransactionNotifier::figuresChanged, this, &App::totalsChanged);
}

TransactionNotifier *App::transactionProvider() const
{
    return m_sessions ? m_sessions->transactions() : nullptr;
}

BudgetNotifier *App::budgetProvider() const
{
    return m_sessions ? m_sessions->budgets() : nullptr;
}

GoalNotifier *App::goalProvider() const
{
    return m_sessions ? m_sessions->goals() : nullptr;
}

CategoryNotifier *App::categoryProvider() const
{
    return m_sessions ? m_sessions->categories() : nullptr;
}

ChatHistoryNotifier *App::chatHistoryProvider() const
{
    return m_sessions ? m_sessions->chatHistory() : nullptr;
}

BackgroundTaskNotifier *App::backgroundTaskProvider() const
{
    return m_sessions ? m_sessions->backgroundTasks() : nullptr;
}

PendingTransactionNotifier *App::pendingTransactionProvider() const
{
    return m_sessions ? m_sessions->pendingTransactions() : nullptr;
}

NotificationNotifier *App::notificationProvider() const
{
    return m_sessions ? m_sessions->notifications() : nullptr;
}

ListModelBase *App::monthlyTransactionsProvider() const
{
    TransactionNotifier *t = transactionProvider();
    return t ? t->monthlyModel() : nullptr;
}

ListModelBase *App::last7DaysExpensesProvider() const
{
    TransactionNotifier *t = transactionProvider();
    return t ? t->last7DaysModel() : nullptr;
}

qint64 App::totalIncomeProvider() const
{
    TransactionNotifier *t = transactionProvider();
    return t ? t->totalIncome() : 0;
}

qint64 App::totalExpenseProvider() const
{
    TransactionNotifier *t = transactionProvider();
    return t ? t->totalExpense() : 0;
}

qint64 App::totalBalanceProvider() const
{
    TransactionNotifier *t = transactionProvider();
    return t ? t->totalBalance() : 0;
}

ListModelBase *App::expenseCategoriesProvider() const
{
    CategoryNotifier *c = categoryProvider();
    return c ? c->expenseModel() : nullptr;
}

ListModelBase *App::incomeCategoriesProvider() const
{
    CategoryNotifier *c = categoryProvider();
    return c ? c->incomeModel() : nullptr;
}

// --- main layout ---

void App::setServices(PocketbaseService *backend, SyncService *sync, RealtimeSyncService *realtime)
{
    // Only stores the pointers; a ConnectionNotifier or SyncCycles built earlier keeps the ones it
    // was given.
    m_backend = backend;
    m_sync = sync;
    m_realtime = realtime;
}

DesktopChatPanelNotifier *App::desktopChatPanelProvider()
{
    if (!m_chatPanel)
        m_chatPanel = new DesktopChatPanelNotifier(this);
    return m_chatPanel;
}

ConnectionNotifier *App::connectionProvider()
{
    if (!m_connection) {
        // The probe goes through a plain client of its own, never the
        // backend client, so it carries no login token.
        if (!m_probeNetwork)
            m_probeNetwork = new QNetworkAccessManager(this);
        // syncCycles() builds the cycles here if nobody asked for them before, so both work on the
        // same object.
        auto *connection = new ConnectionNotifier(m_backend, m_probeNetwork, syncCycles(), this);
        if (m_sync && m_sync->engine())
            connection->setLoginBackend(m_sync->engine()->backend());
        m_connection = connection;
    }
    // The cast relies on both assignments in this file storing a ConnectionNotifier.
    return static_cast<ConnectionNotifier *>(m_connection.data());
}

// Replaces the holder without deleting the old one, which stays a child of the App if it was built
// above. After a null, the next connectionProvider() call builds a default one.
void App::setConnectionProvider(ConnectionNotifier *notifier)
{
    if (m_connection.data() == notifier)
        return;
    m_connection = notifier;
    Q_EMIT connectionProviderChanged();
}

// Builds the cycles once and ties them to the signed-in user: the hooks tell them who that is and
// how to reload the lists, and a change of user id drops what is queued.
SyncCycles *App::syncCycles()
{
    if (!m_syncCycles) {
        SyncCycles::Hooks hooks;
        // Looks the holder up on each call instead of capturing it, so a holder set later is used;
        // with none the id is empty.
        hooks.currentUserId = [this] {
            AuthNotifier *auth = authProvider();
            return auth ? auth->userId() : QString();
        };
        hooks.reloadLists = [this] { startListReloads(); };
        auto *cycles = new SyncCycles(m_sync, m_realtime, std::move(hooks), this);
        // A cycle waiting behind a running one is never run for another user.
        auto link = std::make_shared<QMetaObject::Connection>();
        // Moves the link from the previous sign-in holder to the current one. connect() stores a
        // copy of this lambda, so the connection handle sits behind a shared pointer: the direct
        // call below and the stored copy must see the same handle, or the first link could not be
        // undone. Disconnecting the still empty handle on the first run does nothing.
        auto follow = [this, cycles, link] {
            disconnect(*link);
            if (AuthNotifier *auth = authProvider())
                *link = connect(auth, &AuthNotifier::userIdChanged, cycles, &SyncCycles::dropQueued);
        };
        // With the cycles as context object, this connection ends when they are destroyed, so the
        // captured pointer is not used afterwards.
        connect(this, &App::authProviderChanged, cycles, follow);
        // Covers a sign-in holder that was set before the cycles were built and so sends no
        // further change signal.
        follow();
        m_syncCycles = cycles;
    }
    return static_cast<SyncCycles *>(m_syncCycles.data());
}

// Setting null makes the next syncCycles() call build new cycles. A ConnectionNotifier already
// built keeps the cycles it received.
void App::setSyncCycles(SyncCycles *cycles)
{
    if (m_syncCycles.data() == cycles)
        return;
    m_syncCycles = cycles;
    Q_EMIT syncCyclesChanged();
}

AppLifecycle *App::appLifecycle()
{
    if (!m_lifecycle)
        m_lifecycle = new DesktopAppLifecycle(this);
    return static_cast<AppLifecycle *>(m_lifecycle.data());
}

void App::setAppLifecycle(AppLifecycle *lifecycle)
{
    if (m_lifecycle.data() == lifecycle)
        return;
    m_lifecycle = lifecycle;
    Q_EMIT appLifecycleChanged();
}

// Starts the three reloads and returns without their results. A holder that does not exist is
// skipped; categories and chat history are not reloaded here.
void App::startListReloads()
{
    if (TransactionNotifier *t = transactionProvider())
        Async::detach(t->loadTransactions(), lcSync(), QStringLiteral("Reload transactions:"));
    if (BudgetNotifier *b = budgetProvider())
        Async::detach(b->loadBudgets(), lcSync(), QStringLiteral("Reload budgets:"));
    if (GoalNotifier *g = goalProvider())
        Async::detach(g->loadGoals(), lcSync(), QStringLiteral("Reload goals:"));
}

// --- summary ---

AiInsightNotifier *App::aiInsightProvider() const
{
    return m_aiInsight;
}

void App::setAiInsightProvider(AiInsightNotifier *notifier)
{
    if (m_aiInsight == notifier)
        return;
    m_aiInsight = notifier;
    Q_EMIT aiInsightProviderChanged();
}

// --- assistant chat ---

GeminiServiceProvider *App::aiServiceProvider() const
{
    // Gives null both when nothing is set and when the stored object is of another type.
    return qobject_cast<GeminiServiceProvider *>(m_aiProvider.data());
}

void App::setAiServiceProvider(GeminiServiceProvider *provider)
{
    m_aiProvider = provider;
}
