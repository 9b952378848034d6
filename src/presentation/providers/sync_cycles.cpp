#include "presentation/providers/sync_cycles.h"

#include "core/async.h"
#include "core/logging.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_service.h"

SyncCycles::SyncCycles(SyncService *sync, RealtimeSyncService *realtime, Hooks hooks, QObject *parent)
    : QObject(parent),
      m_sync(sync),
      m_realtime(realtime),
      m_hooks(std::move(hooks))
{
    if (m_realtime)
        m_realtime->setCatchUpHandler([this] { request(Origin::Realtime); });
}

SyncCycles::~SyncCycles()
{
    if (m_realtime)
        m_realtime->setCatchUpHandler({});
}

QList<SyncCycles::Step> SyncCycles::stepsFor(Origins origins)
{
    QList<Step> steps;
    if (origins & (Origin::Resume | Origin::Reconnect))
        steps << Step::Subscribe;
    // The catch-up after an outage leaves categories out; the layout's
    // cycles carry them, so a merged cycle with either does too. The
    // realtime stream's catch-up only pulls what its events would have
    // brought.
    const bool categories = bool(origins & (Origin::Initial | Origin::Resume));
    if (origins & (Origin::Initial | Origin::Resume | Origin::Reconnect)) {
        steps << Step::PushTransactions << Step::PushBudgets << Step::PushGoals;
        if (categories)
            steps << Step::PushCategories;
    }
    steps << Step::PullTransactions << Step::PullBudgets << Step::PullGoals;
    if (categories)
        steps << Step::PullCategories;
    return steps;
}

void SyncCycles::merge(Cycle &into, Origin origin, QObject *layout)
{
    into.origins |= origin;
    if (layout) {
        into.hadLayout = true;
        into.layouts.append(QPointer<QObject>(layout));
    }
}

bool SyncCycles::layoutAlive(const Cycle &cycle)
{
    if (!cycle.hadLayout)
        return true;
    for (const QPointer<QObject> &l : cycle.layouts)
        if (l)
            return true;
    return false;
}

bool SyncCycles::pullsCovered(const QString &userId) const
{
    return m_covered && m_covered->userId == userId && m_realtime && m_realtime->isLive() &&
           m_realtime->subscribedUserId() == userId && m_realtime->reconnections() == m_covered->reconnections;
}

void SyncCycles::outageBegan(std::chrono::steady_clock::time_point since)
{
    if (!m_outageSince || since < *m_outageSince)
        m_outageSince = since;
}

void SyncCycles::pullsBegin(const QString &userId)
{
    m_pullsBegun = true;
    m_realtimeJoined = false;
    if (m_realtime && m_realtime->isLive() && m_realtime->subscribedUserId() == userId)
        m_covered = Coverage{userId, m_realtime->reconnections()};
    else
        m_covered.reset();
}

void SyncCycles::request(Origin origin, QObject *layout)
{
    const QString userId = m_hooks.currentUserId ? m_hooks.currentUserId() : QString();
    if (userId.isEmpty())
        return;
    if (m_running && origin == Origin::Realtime && !m_pullsBegun && m_runningUserId == userId) {
        // Every cycle pulls the three kinds: the running one does so after
        // the stream came back.
        m_realtimeJoined = true;
        return;
    }
    if (!m_running) {
        Cycle cycle;
        cycle.userId = userId;
        merge(cycle, origin, layout);
        m_running = true;
        Async::detach(runQueue(std::move(cycle)), lcSync(), QStringLiteral("SyncCycles:"));
        return;
    }
    // A waiting cycle of an earlier user never runs for this one.
    if (m_queued && m_queued->userId != userId)
        m_queued.reset();
    if (!m_queued) {
        m_queued = Cycle{};
        m_queued->userId = userId;
    }
    merge(*m_queued, origin, layout);
}

void SyncCycles::dropQueued()
{
    m_queued.reset();
}

QCoro::Task<> SyncCycles::runQueue(Cycle first)
{
    QPointer self(this);
    std::optional<Cycle> next = std::move(first);
    while (next) {
        Cycle cycle = std::move(*next);
        next.reset();
        const QString current = m_hooks.currentUserId ? m_hooks.currentUserId() : QString();
        // Without its main layout, only the catch-ups are left.
        if (!layoutAlive(cycle))
            cycle.origins &= Origins(Origin::Reconnect) | Origin::Realtime;
        if (cycle.origins && current == cycle.userId) {
            m_runningUserId = cycle.userId;
            m_pullsBegun = false;
            m_realtimeJoined = false;
            const bool ok = co_await runCycle(cycle);
            if (!self)
                co_return;
            m_runningUserId.clear();
            if (std::exchange(m_realtimeJoined, false)) {
                // The cycle ended before its pulls: the stream's catch-up
                // still has to run.
                if (!m_queued) {
                    m_queued = Cycle{};
                    m_queued->userId = cycle.userId;
                }
                if (m_queued->userId == cycle.userId)
                    merge(*m_queued, Origin::Realtime, nullptr);
            }
            Q_EMIT cycleFinished(cycle.origins, ok);
        }
        if (m_queued) {
            next = std::move(m_queued);
            m_queued.reset();
        }
    }
    m_running = false;
    Q_EMIT idle();
}

QCoro::Task<> SyncCycles::runStep(Step step, QString userId)
{
    SyncService *sync = m_sync;
    if (step == Step::Subscribe) {
        // Renews the realtime subscription when it is not in place for this
        // user; it logs its own failures and never raises.
        QPointer<RealtimeSyncService> rt = m_realtime;
        if (rt)
            co_await rt->subscribe(userId);
        co_return;
    }
    if (!sync)
        co_return;
    switch (step) {
    case Step::PushTransactions:
        co_await sync->syncPendingTransactions(userId);
        break;
    case Step::PushBudgets:
        co_await sync->syncPendingBudgets(userId);
        break;
    case Step::PushGoals:
        co_await sync->syncPendingGoals(userId);
        break;
    case Step::PushCategories:
        co_await sync->syncPendingCategories(userId);
        break;
    case Step::PullTransactions:
        co_await sync->pullTransactions(userId);
        break;
    case Step::PullBudgets:
        co_await sync->pullBudgets(userId);
        break;
    case Step::PullGoals:
        co_await sync->pullGoals(userId);
        break;
    case Step::PullCategories:
        co_await sync->pullCategories(userId);
        break;
    case Step::Subscribe:
    case Step::Reload:
        break;
    }
}

QCoro::Task<bool> SyncCycles::runCycle(Cycle cycle)
{
    QPointer self(this);
    const Origins origins = cycle.origins;
    bool ok = true;
    QString error;
    bool skipPulls = false;
    // The outage this catch-up ends; none known, the stream cannot have
    // shown itself alive since.
    const std::optional<std::chrono::steady_clock::time_point> outage =
        (origins & Origin::Reconnect) ? std::exchange(m_outageSince, std::nullopt) : std::nullopt;
    for (Step step : stepsFor(origins)) {
        const bool pull = step == Step::PullTransactions || step == Step::PullBudgets || step == Step::PullGoals ||
                          step == Step::PullCategories;
        if (pull && !m_pullsBegun) {
            // The monitor's catch-up alone pulls nothing when an earlier
            // cycle pulled after the stream came back, the stream has stayed
            // up since, and it has shown itself alive after the outage
            // began: a stream whose server side went silently looks up.
            skipPulls = origins == Origins(Origin::Reconnect) && !m_realtimeJoined && pullsCovered(cycle.userId) &&
                        outage && m_realtime && m_realtime->heardSince(*outage);
            if (!skipPulls)
                pullsBegin(cycle.userId);
            else
                m_pullsBegun = true;
        }
        if (pull && skipPulls)
            continue;
        Q_EMIT stepStarted(step, origins);
        if (step == Step::Subscribe) {
            co_await runStep(step, cycle.userId);
            if (!self)
                co_return false;
            if (origins & Origin::Reconnect) {
                // The pulls go after the stream is back: events sent before
                // that are in them, and none is lost after.
                QPointer<RealtimeSyncService> rt = m_realtime;
                if (rt)
                    co_await rt->waitForStream(streamWait);
                if (!self)
                    co_return false;
            }
            continue;
        }
        try {
            co_await runStep(step, cycle.userId);
        } catch (const std::exception &e) {
            ok = false;
            error = QString::fromUtf8(e.what());
        } catch (...) {
            ok = false;
            error = QStringLiteral("unknown error");
        }
        if (!self)
            co_return false;
        if (!ok)
            break;
    }

    if (!ok) {
        // Each origin keeps its own diagnostic line.
        if (origins & Origin::Initial)
            qCWarning(lcSync).noquote() << QStringLiteral("MainLayout: Initial sync failed: ") + error;
        if (origins & Origin::Resume)
            qCWarning(lcSync).noquote() << QStringLiteral("MainLayout: Error sync saat resume: ") + error;
        if (origins & Origin::Reconnect)
            qCWarning(lcSync).noquote() << QStringLiteral("ConnectionNotifier: Error sync after reconnect: ") + error;
    }

    // The first-frame cycle and the catch-up reload only after every step
    // succeeded; the foreground cycle reloads in every case. The layout's
    // cycles reload only while their layout is still shown.
    const bool layoutShown = layoutAlive(cycle);
    const bool reload = (ok && (origins & (Origins(Origin::Reconnect) | Origin::Realtime))) ||
                        (layoutShown && ((origins & Origin::Resume) || (ok && (origins & Origin::Initial))));
    if (reload && m_hooks.reloadLists) {
        Q_EMIT stepStarted(Step::Reload, origins);
        m_hooks.reloadLists();
    }
    co_return ok;
}
