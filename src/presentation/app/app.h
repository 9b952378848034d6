#pragma once

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

class QQmlEngine;
class QJSEngine;
class AuthNotifier;
class BackgroundTaskNotifier;
class BudgetNotifier;
class CategoryNotifier;
class ChatHistoryNotifier;
class GoalNotifier;
class ListModelBase;
class NotificationNotifier;
class PendingTransactionNotifier;
class TransactionNotifier;
class UserSessionManager;
class AppLifecycle;
class AiInsightNotifier;
class ConnectionNotifier;
class DesktopChatPanelNotifier;
class GeminiServiceProvider;
class PocketbaseService;
class QNetworkAccessManager;
class RealtimeSyncService;
class SyncCycles;
class SyncService;

// The one place QML reaches the top-level state holders. Holders made once
// for the process are plain pointers; holders of the signed-in user's data
// belong to the current UserSession and change (with their signal) whenever
// the session replaces them. QML binds to these properties and never keeps
// a holder of its own. The services its own holders use are handed in by
// AppStartup::run (setServices).
//
// Each area adds its holders in its own section below.
class App : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // --- authentication (start-up and sign-in) ---
    Q_MOC_INCLUDE("presentation/providers/auth_provider.h")
    Q_PROPERTY(AuthNotifier *authProvider READ authProvider NOTIFY authProviderChanged)

    // --- user data holders (UserSession) ---
    Q_MOC_INCLUDE("presentation/providers/transaction_provider.h")
    Q_MOC_INCLUDE("presentation/providers/budget_provider.h")
    Q_MOC_INCLUDE("presentation/providers/goal_provider.h")
    Q_MOC_INCLUDE("presentation/providers/category_provider.h")
    Q_MOC_INCLUDE("presentation/providers/chat_history_provider.h")
    Q_MOC_INCLUDE("presentation/providers/background_task_provider.h")
    Q_MOC_INCLUDE("presentation/providers/pending_transaction_provider.h")
    Q_MOC_INCLUDE("presentation/providers/notification_provider.h")
    Q_PROPERTY(TransactionNotifier *transactionProvider READ transactionProvider NOTIFY transactionProviderChanged)
    Q_PROPERTY(BudgetNotifier *budgetProvider READ budgetProvider NOTIFY budgetProviderChanged)
    Q_PROPERTY(GoalNotifier *goalProvider READ goalProvider NOTIFY goalProviderChanged)
    Q_PROPERTY(CategoryNotifier *categoryProvider READ categoryProvider NOTIFY userHoldersChanged)
    Q_PROPERTY(ChatHistoryNotifier *chatHistoryProvider READ chatHistoryProvider NOTIFY chatHistoryProviderChanged)
    Q_PROPERTY(BackgroundTaskNotifier *backgroundTaskProvider READ backgroundTaskProvider NOTIFY userHoldersChanged)
    Q_PROPERTY(PendingTransactionNotifier *pendingTransactionProvider READ pendingTransactionProvider NOTIFY
                   userHoldersChanged)
    Q_PROPERTY(NotificationNotifier *notificationProvider READ notificationProvider NOTIFY userHoldersChanged)
    // Derived figures of the transaction holder (follow its replacement).
    Q_PROPERTY(
        ListModelBase *monthlyTransactionsProvider READ monthlyTransactionsProvider NOTIFY transactionProviderChanged)
    Q_PROPERTY(
        ListModelBase *last7DaysExpensesProvider READ last7DaysExpensesProvider NOTIFY transactionProviderChanged)
    Q_PROPERTY(qint64 totalIncomeProvider READ totalIncomeProvider NOTIFY totalsChanged)
    Q_PROPERTY(qint64 totalExpenseProvider READ totalExpenseProvider NOTIFY totalsChanged)
    Q_PROPERTY(qint64 totalBalanceProvider READ totalBalanceProvider NOTIFY totalsChanged)
    Q_PROPERTY(ListModelBase *expenseCategoriesProvider READ expenseCategoriesProvider NOTIFY userHoldersChanged)
    Q_PROPERTY(ListModelBase *incomeCategoriesProvider READ incomeCategoriesProvider NOTIFY userHoldersChanged)

    // --- main layout ---
    Q_MOC_INCLUDE("presentation/providers/desktop_chat_panel_provider.h")
    Q_MOC_INCLUDE("presentation/providers/connection_provider.h")
    Q_MOC_INCLUDE("presentation/providers/sync_cycles.h")
    Q_MOC_INCLUDE("core/platform/app_lifecycle.h")
    Q_PROPERTY(DesktopChatPanelNotifier *desktopChatPanelProvider READ desktopChatPanelProvider CONSTANT)
    Q_PROPERTY(ConnectionNotifier *connectionProvider READ connectionProvider NOTIFY connectionProviderChanged)
    Q_PROPERTY(SyncCycles *syncCycles READ syncCycles NOTIFY syncCyclesChanged)
    Q_PROPERTY(AppLifecycle *appLifecycle READ appLifecycle NOTIFY appLifecycleChanged)

    // --- summary ---
    Q_MOC_INCLUDE("presentation/providers/ai_insight_provider.h")
    Q_PROPERTY(AiInsightNotifier *aiInsightProvider READ aiInsightProvider NOTIFY aiInsightProviderChanged)

public:
    // No default argument: Qt 6.4 builds a default-constructible QML
    // singleton itself instead of calling create().
    explicit App(QObject *parent);
    ~App() override;

    // The instance main() created; nullptr before that.
    static App *instance();
    // QML singleton factory: hands out instance() with C++ ownership.
    static App *create(QQmlEngine *, QJSEngine *);

    // --- authentication (start-up and sign-in) ---
    /// The authentication holder (`authProvider`), made by main.
    AuthNotifier *authProvider() const;
    /// Installs the authentication holder (not owned).
    void setAuthProvider(AuthNotifier *notifier);

    // --- user data holders (UserSession) ---
    /// Installs the owner of the user-data holders (not owned).
    void setUserSessions(UserSessionManager *sessions);
    UserSessionManager *userSessions() const { return m_sessions; }
    TransactionNotifier *transactionProvider() const;
    BudgetNotifier *budgetProvider() const;
    GoalNotifier *goalProvider() const;
    CategoryNotifier *categoryProvider() const;
    ChatHistoryNotifier *chatHistoryProvider() const;
    BackgroundTaskNotifier *backgroundTaskProvider() const;
    PendingTransactionNotifier *pendingTransactionProvider() const;
    NotificationNotifier *notificationProvider() const;
    ListModelBase *monthlyTransactionsProvider() const;
    ListModelBase *last7DaysExpensesProvider() const;
    qint64 totalIncomeProvider() const;
    qint64 totalExpenseProvider() const;
    qint64 totalBalanceProvider() const;
    ListModelBase *expenseCategoriesProvider() const;
    ListModelBase *incomeCategoriesProvider() const;

    // --- main layout ---
    /// Installs the services the holders below use (not owned; null ones
    /// leave their parts idle). Before the first read of those holders.
    void setServices(PocketbaseService *backend, SyncService *sync, RealtimeSyncService *realtime);
    /// Whether the desktop layout shows the chat panel; lives for the process.
    DesktopChatPanelNotifier *desktopChatPanelProvider();
    /// The connection monitor, made (and its heartbeat started) on first read.
    ConnectionNotifier *connectionProvider();
    /// Installs a connection monitor instead of the one made on first read (tests; not owned).
    void setConnectionProvider(ConnectionNotifier *notifier);
    /// The one runner of the synchronisation cycles, made on first use.
    SyncCycles *syncCycles();
    /// Installs another runner (tests; not owned).
    void setSyncCycles(SyncCycles *cycles);
    /// The foreground and background notice, made on first use.
    AppLifecycle *appLifecycle();
    /// Installs another notice (tests; not owned).
    void setAppLifecycle(AppLifecycle *lifecycle);

    // --- summary ---
    /// The AI insight holder, made once by start-up for the whole process.
    AiInsightNotifier *aiInsightProvider() const;
    /// Installs the insight holder (not owned).
    void setAiInsightProvider(AiInsightNotifier *notifier);
    // --- assistant chat ---
    /// The model-service provider start-up made (`geminiServiceProvider`); null before.
    GeminiServiceProvider *aiServiceProvider() const;
    /// Installs it (not owned; tests give one over a fake model server).
    void setAiServiceProvider(GeminiServiceProvider *provider);

Q_SIGNALS:
    // --- authentication (start-up and sign-in) ---
    void authProviderChanged();

    // --- user data holders (UserSession) ---
    void transactionProviderChanged();
    void budgetProviderChanged();
    void goalProviderChanged();
    void chatHistoryProviderChanged();
    /// The process-wide user-data holders were installed.
    void userHoldersChanged();
    void totalsChanged();

    // --- main layout ---
    void connectionProviderChanged();
    void syncCyclesChanged();
    void appLifecycleChanged();

    // --- summary ---
    void aiInsightProviderChanged();

private:
    // --- authentication (start-up and sign-in) ---
    QPointer<AuthNotifier> m_authProvider;

    // --- user data holders (UserSession) ---
    void connectTransactionHolder();
    UserSessionManager *m_sessions = nullptr; ///< not owned; outlives the QML engine
    QMetaObject::Connection m_figuresConnection;

    // --- main layout ---
    void startListReloads();
    PocketbaseService *m_backend = nullptr;
    SyncService *m_sync = nullptr;
    RealtimeSyncService *m_realtime = nullptr;
    DesktopChatPanelNotifier *m_chatPanel = nullptr;
    // Held as QObject so this header needs only forward declarations.
    QPointer<QObject> m_connection;
    QPointer<QObject> m_syncCycles;
    QPointer<QObject> m_lifecycle;
    QNetworkAccessManager *m_probeNetwork = nullptr;

    // --- summary ---
    QPointer<AiInsightNotifier> m_aiInsight;
    // --- assistant chat ---
    QPointer<QObject> m_aiProvider;
};
