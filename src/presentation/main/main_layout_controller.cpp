/*
 * Drives the main page by turning outside events into state changes and signals for QML. Growth of
 * the pending queue leads from onPendingChanged through a zero timer to showAutoConfirmation,
 * which asks QML for a sheet; QML must answer through confirmationFinished, or no further sheet
 * opens by itself. The first frame and each resume request a synchronisation cycle. The
 * collaborators are held by QPointer and tested before use, so each may be absent or destroyed.
 */
#include "presentation/main/main_layout_controller.h"

#include "core/logging.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/haptics.h"
#include "presentation/providers/desktop_chat_panel_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "presentation/providers/sync_cycles.h"

#include <QTimer>

MainLayoutController::MainLayoutController(QObject *parent) : QObject(parent) {}

MainLayoutController::~MainLayoutController() = default;

void MainLayoutController::setSyncCycles(SyncCycles *cycles)
{
    if (m_cycles == cycles)
        return;
    m_cycles = cycles;
    Q_EMIT syncCyclesChanged();
}

void MainLayoutController::setChatPanel(DesktopChatPanelNotifier *panel)
{
    if (m_chatPanel == panel)
        return;
    m_chatPanel = panel;
    Q_EMIT chatPanelChanged();
}

void MainLayoutController::setLifecycle(AppLifecycle *lifecycle)
{
    if (m_lifecycle == lifecycle)
        return;
    // Without this the former object would go on triggering onLifecycle. Disconnecting the empty
    // handle of the first call does nothing.
    disconnect(m_lifecycleConnection);
    m_lifecycle = lifecycle;
    if (lifecycle)
        m_lifecycleConnection = connect(lifecycle, &AppLifecycle::stateChanged, this,
                                        [this](AppLifecycle::State s) { onLifecycle(int(s)); });
    Q_EMIT lifecycleChanged();
}

// Only later stateChanged signals are followed: entries already queued are not looked at until the
// next one arrives.
void MainLayoutController::setPending(PendingTransactionNotifier *pending)
{
    if (m_pending == pending)
        return;
    disconnect(m_pendingConnection);
    m_pending = pending;
    if (pending)
        m_pendingConnection =
            connect(pending, &PendingTransactionNotifier::stateChanged, this, &MainLayoutController::onPendingChanged);
    Q_EMIT pendingChanged();
}

void MainLayoutController::goToTab(int index)
{
    // Indexes outside 0 to 3 are ignored, so currentIndex always names an existing tab.
    if (index < DashboardTab || index > ProfileTab || index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
}

bool MainLayoutController::chatPanelOverBody(double windowWidth)
{
    constexpr double sideBar = 260;
    constexpr double chatPanel = 440;
    constexpr double leastBody = 260;
    // At 960 exactly 260 remains, which is not less, so the panel stands beside the body; at 959
    // only 259 remains and it lies over it.
    return windowWidth - sideBar - chatPanel < leastBody;
}

void MainLayoutController::toggleDesktopChat()
{
    if (m_chatPanel)
        m_chatPanel->toggle();
}

void MainLayoutController::lightImpact()
{
    Haptics::impact(Haptics::Impact::light);
}

void MainLayoutController::mediumImpact()
{
    Haptics::impact(Haptics::Impact::medium);
}

void MainLayoutController::firstFrameShown()
{
    if (m_firstFrameShown)
        return;
    // The flag is set even when no cycles object is there; a later call then returns early and
    // makes no Initial request.
    m_firstFrameShown = true;
    if (m_cycles)
        m_cycles->request(SyncCycles::Origin::Initial, this);
    Q_EMIT hasShownFirstFrameChanged();
}

void MainLayoutController::onLifecycle(int state)
{
    // The state travels as an int because the header only forward-declares AppLifecycle and so
    // cannot name its nested enum.
    switch (AppLifecycle::State(state)) {
    case AppLifecycle::State::Resumed:
        qCInfo(lcUi).noquote() << QString::fromUtf8(
            "MainLayout: App resumed ke foreground \u2014 reconnect realtime & sync");
        if (m_cycles)
            m_cycles->request(SyncCycles::Origin::Resume, this);
        break;
    case AppLifecycle::State::Paused:
        qCInfo(lcUi).noquote() << QStringLiteral("MainLayout: App masuk background");
        break;
    case AppLifecycle::State::Inactive:
    case AppLifecycle::State::Hidden:
        break;
    }
}

void MainLayoutController::setShowing(bool showing)
{
    if (m_isShowingConfirmation == showing)
        return;
    m_isShowingConfirmation = showing;
    Q_EMIT isShowingConfirmationChanged();
}

void MainLayoutController::onPendingChanged()
{
    if (!m_pending)
        return;
    const int length = m_pending->count();
    // Compared before the stored count is updated below. Growth during an open sheet is recorded
    // but opens nothing: going from 1 to 2 then stores 2, and only a later rise above the stored
    // count asks for a sheet. A shrinking queue lowers the count, so the next arrival counts as
    // growth again.
    const bool grew = m_lastPendingCount < length && !m_isShowingConfirmation;
    if (m_lastPendingCount != length) {
        m_lastPendingCount = length;
        Q_EMIT lastPendingCountChanged();
    }
    if (!grew)
        return;
    // One sheet opens per growth, for the newest entry, even when the count jumps from 0 to 3.
    const std::optional<PendingTransaction> newest = m_pending->newest();
    if (!newest)
        return;
    // The sheet opens only after the frame in which the change was seen.
    const QString id = newest->id;
    // Only the id is carried over; the entry is looked up again when the timer fires. With this as
    // context, the call is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this, id] { showAutoConfirmation(id); });
}

void MainLayoutController::showAutoConfirmation(const QString &pendingId)
{
    // Two growths can each start a timer before either fires; the second one ends here.
    if (m_isShowingConfirmation)
        return;
    setShowing(true);
    const std::optional<Transaction> t = pendingTransaction(pendingId);
    // An entry that has left the queue meanwhile still raises the signal, with an empty map.
    Q_EMIT confirmationRequested(pendingId, t ? toMap(*t) : QVariantMap{});
}

void MainLayoutController::confirmationFinished(const QString &pendingId, const QVariant &result)
{
    // Also reached when the sheet failed: the flag is cleared either way so
    // the next growth of the queue can open a sheet again.
    if (result.typeId() == QMetaType::Bool && result.toBool() && m_pending)
        m_pending->remove(pendingId);
    // Cleared after the removal, so a stateChanged raised during it still finds the sheet marked
    // as open.
    setShowing(false);
}

// Returns a copy, which stays valid after the entry is removed from the queue.
std::optional<Transaction> MainLayoutController::pendingTransaction(const QString &pendingId) const
{
    if (!m_pending)
        return std::nullopt;
    for (const PendingTransaction &p : m_pending->pending())
        if (p.id == pendingId)
            return p.transaction;
    return std::nullopt;
}

QVariantMap MainLayoutController::pendingTransactionMap(const QString &pendingId) const
{
    const std::optional<Transaction> t = pendingTransaction(pendingId);
    return t ? toMap(*t) : QVariantMap{};
}

// The keys must match those TransactionConfirmationController::setTransaction reads. A missing
// note becomes an invalid QVariant, which is read there as no note.
QVariantMap MainLayoutController::toMap(const Transaction &t)
{
    return {
        {QStringLiteral("amount"), t.amount},
        // What the sheet reads: a QML number rounds above 2^53.
        {QStringLiteral("amountText"), QString::number(t.amount)},
        {QStringLiteral("isExpense"), t.isExpense},
        {QStringLiteral("category"), t.category},
        {QStringLiteral("date"), t.date},
        {QStringLiteral("note"), t.note ? QVariant(*t.note) : QVariant()},
    };
}
