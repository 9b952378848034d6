#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQmlIntegration>

#include "domain/entities/transaction.h"

#include <optional>

class AppLifecycle;
class DesktopChatPanelNotifier;
class PendingTransactionNotifier;
class SyncCycles;

// The logic of `MainLayoutPage`: the selected tab, the automatic
// confirmation of new proposals, and the layout's synchronisation after its
// first frame and on every return to the foreground. Made by the page,
// which hands it its collaborators (the application's own, from App).
class MainLayoutController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/pending_transaction_provider.h")
    Q_MOC_INCLUDE("presentation/providers/sync_cycles.h")
    Q_MOC_INCLUDE("presentation/providers/desktop_chat_panel_provider.h")
    Q_MOC_INCLUDE("core/platform/app_lifecycle.h")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int lastPendingCount READ lastPendingCount NOTIFY lastPendingCountChanged)
    Q_PROPERTY(bool isShowingConfirmation READ isShowingConfirmation NOTIFY isShowingConfirmationChanged)
    Q_PROPERTY(bool hasShownFirstFrame READ hasShownFirstFrame NOTIFY hasShownFirstFrameChanged)
    Q_PROPERTY(PendingTransactionNotifier *pending READ pending WRITE setPending NOTIFY pendingChanged)
    Q_PROPERTY(SyncCycles *syncCycles READ syncCycles WRITE setSyncCycles NOTIFY syncCyclesChanged)
    Q_PROPERTY(AppLifecycle *lifecycle READ lifecycle WRITE setLifecycle NOTIFY lifecycleChanged)
    Q_PROPERTY(DesktopChatPanelNotifier *chatPanel READ chatPanel WRITE setChatPanel NOTIFY chatPanelChanged)
public:
    /// The tabs in their fixed order.
    enum Tab { DashboardTab = 0, SummaryTab = 1, HistoryTab = 2, ProfileTab = 3 };
    Q_ENUM(Tab)

    explicit MainLayoutController(QObject *parent = nullptr);
    ~MainLayoutController() override;

    int currentIndex() const { return m_currentIndex; }
    int lastPendingCount() const { return m_lastPendingCount; }
    bool isShowingConfirmation() const { return m_isShowingConfirmation; }
    PendingTransactionNotifier *pending() const { return m_pending; }
    /// Watches this queue (the page binds App.pendingTransactionProvider).
    void setPending(PendingTransactionNotifier *pending);
    SyncCycles *syncCycles() const { return m_cycles; }
    /// Runs the first-frame and foreground cycles here (the page binds App.syncCycles).
    void setSyncCycles(SyncCycles *cycles);
    AppLifecycle *lifecycle() const { return m_lifecycle; }
    /// Follows this foreground notice (the page binds App.appLifecycle).
    void setLifecycle(AppLifecycle *lifecycle);
    DesktopChatPanelNotifier *chatPanel() const { return m_chatPanel; }
    /// Flips this panel (the page binds App.desktopChatPanelProvider).
    void setChatPanel(DesktopChatPanelNotifier *panel);

    /// Selects a tab; nothing when it is already selected.
    Q_INVOKABLE void goToTab(int index);
    /// The dashboard's "Lihat Semua": the history tab.
    Q_INVOKABLE void navigateToHistory() { goToTab(HistoryTab); }
    /// Flips the desktop chat panel.
    Q_INVOKABLE void toggleDesktopChat();
    /// Whether the open chat panel lies over the tab body instead of beside
    /// it in a desktop window `windowWidth` wide: where the side bar and the
    /// panel would leave the body less than its least width (260), as a
    /// window of 960 or more does not, the body keeps the whole width beside
    /// the side bar and the panel stands above its left part.
    Q_INVOKABLE static bool chatPanelOverBody(double windowWidth);
    /// The light haptic pulse of a bottom-bar item.
    Q_INVOKABLE void lightImpact();
    /// The medium haptic pulse of the centre button.
    Q_INVOKABLE void mediumImpact();
    /// The page's first frame is on screen: the first-frame cycle (once).
    Q_INVOKABLE void firstFrameShown();
    /// Whether the page's first frame has been on screen (the tabs not
    /// shown are built from then on).
    bool hasShownFirstFrame() const { return m_firstFrameShown; }
    /// The confirmation sheet opened for `pendingId` answered `result`; only
    /// true removes the entry from the queue.
    Q_INVOKABLE void confirmationFinished(const QString &pendingId, const QVariant &result);
    /// The transaction of a queued proposal as the sheet shows it (empty when gone).
    Q_INVOKABLE QVariantMap pendingTransactionMap(const QString &pendingId) const;
    /// The proposal of a queued entry.
    std::optional<Transaction> pendingTransaction(const QString &pendingId) const;

    /// A transaction as QML shows it: amount, isExpense, category, date, note.
    static QVariantMap toMap(const Transaction &t);

Q_SIGNALS:
    void currentIndexChanged();
    void lastPendingCountChanged();
    void isShowingConfirmationChanged();
    void hasShownFirstFrameChanged();
    void pendingChanged();
    void syncCyclesChanged();
    void lifecycleChanged();
    void chatPanelChanged();
    /// Open the confirmation sheet for this entry and answer through
    /// confirmationFinished.
    void confirmationRequested(const QString &pendingId, const QVariantMap &transaction);

private:
    void onPendingChanged();
    void showAutoConfirmation(const QString &pendingId);
    void onLifecycle(int state);
    void setShowing(bool showing);

    int m_currentIndex = DashboardTab;
    int m_lastPendingCount = 0;
    bool m_isShowingConfirmation = false;
    bool m_firstFrameShown = false;
    QPointer<PendingTransactionNotifier> m_pending;
    QMetaObject::Connection m_pendingConnection;
    QPointer<SyncCycles> m_cycles;
    QPointer<AppLifecycle> m_lifecycle;
    QMetaObject::Connection m_lifecycleConnection;
    QPointer<DesktopChatPanelNotifier> m_chatPanel;
};
