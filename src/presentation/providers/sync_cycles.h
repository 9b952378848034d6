#pragma once

#include <QFlags>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class RealtimeSyncService;
class SyncService;

// Runs the full synchronisation cycles of the signed-in user: the main
// layout's first-frame and foreground cycles, the connection monitor's
// catch-up after an outage and the realtime stream's after a drop. Only one
// cycle runs at a time: a cycle asked for while another runs waits behind
// it, and every request arriving meanwhile merges into that one waiting
// cycle, which keeps the steps of all of them. The waiting cycle is dropped
// when the signed-in user signs out or changes.
//
// One outage gives one catch-up: the realtime stream's catch-up joins a
// running cycle that has not begun its pulls yet; the monitor's catch-up
// waits for the stream to come back before it pulls, and leaves its pulls
// out when a cycle already pulled after the stream came back and the stream
// has stayed up since (no event was lost since then).
class SyncCycles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.syncCycles")
public:
    /// Why a cycle runs; a merged cycle has several.
    enum class Origin {
        Initial = 0x1,   ///< after the main layout's first frame
        Resume = 0x2,    ///< the application came back to the foreground
        Reconnect = 0x4, ///< the backend answered again after an outage
        Realtime = 0x8,  ///< the realtime stream came back after a drop: its events meanwhile are lost
    };
    Q_DECLARE_FLAGS(Origins, Origin)
    Q_FLAG(Origins)

    /// One step of a cycle, in the order the cycle runs them.
    enum class Step {
        Subscribe,
        PushTransactions,
        PushBudgets,
        PushGoals,
        PushCategories,
        PullTransactions,
        PullBudgets,
        PullGoals,
        PullCategories,
        Reload,
    };
    Q_ENUM(Step)

    /// What the cycles need of the rest of the application.
    struct Hooks
    {
        /// The signed-in user's id; "" when nobody is signed in.
        std::function<QString()> currentUserId;
        /// Starts the reloads of the transaction, budget and goal holders
        /// without waiting for them.
        std::function<void()> reloadLists;
    };

    /// `sync` and `realtime` are not owned; `realtime` may be null. The
    /// realtime service's catch-up after a drop is asked of these cycles.
    SyncCycles(SyncService *sync, RealtimeSyncService *realtime, Hooks hooks, QObject *parent = nullptr);

    /// How long the monitor's catch-up waits for a dropped realtime stream
    /// to come back before it pulls: the stream tries again at least every
    /// 2 seconds.
    static constexpr std::chrono::milliseconds streamWait{3000};
    ~SyncCycles() override;

    /// Asks for a cycle. Without a signed-in user nothing happens. `layout`
    /// is the main layout that asked (initial and foreground cycles): once it
    /// is gone, those cycles skip their reloads, and a waiting cycle that only
    /// it asked for is dropped.
    void request(Origin origin, QObject *layout = nullptr);

    /// Whether a cycle is running.
    bool isRunning() const { return m_running; }
    /// Whether a cycle waits behind the running one.
    bool hasQueued() const { return m_queued.has_value(); }
    /// The origins of the waiting cycle (empty when none waits).
    Origins queuedOrigins() const { return m_queued ? m_queued->origins : Origins(); }

    /// The steps a cycle of these origins runs, in order (without the final
    /// reload, whose rule depends on the outcome).
    static QList<Step> stepsFor(Origins origins);

    /// Notes that the backend was last known reachable at `since` before an
    /// outage began: the catch-up after it leaves its pulls out only when
    /// the realtime stream has shown itself alive after that (a stream that
    /// died silently counts as up until its idle time-out). Kept until a
    /// catch-up takes it; the earliest of several counts.
    void outageBegan(std::chrono::steady_clock::time_point since);

public Q_SLOTS:
    /// Drops the waiting cycle (the user signed out or changed); the running
    /// one finishes on its own.
    void dropQueued();

Q_SIGNALS:
    /// A step is about to run (diagnostics and tests).
    void stepStarted(SyncCycles::Step step, SyncCycles::Origins origins);
    /// A cycle ended; `ok` is false when a step raised.
    void cycleFinished(SyncCycles::Origins origins, bool ok);
    /// No cycle runs and none waits.
    void idle();

private:
    struct Cycle
    {
        Origins origins;
        QString userId;
        QList<QPointer<QObject>> layouts;
        bool hadLayout = false;
    };

    /// A cycle that began its pulls while the realtime stream was up: until
    /// the stream drops, no event is lost after them.
    struct Coverage
    {
        QString userId;
        quint64 reconnections = 0;
    };

    static void merge(Cycle &into, Origin origin, QObject *layout);
    /// Whether an earlier cycle's pulls hold everything up to now for the
    /// user (see Coverage).
    bool pullsCovered(const QString &userId) const;
    /// Notes that the running cycle begins its pulls.
    void pullsBegin(const QString &userId);
    QCoro::Task<> runQueue(Cycle first);
    QCoro::Task<bool> runCycle(Cycle cycle);
    QCoro::Task<> runStep(Step step, QString userId);
    static bool layoutAlive(const Cycle &cycle);

    QPointer<SyncService> m_sync;
    QPointer<RealtimeSyncService> m_realtime;
    Hooks m_hooks;
    bool m_running = false;
    /// The running cycle's user, and whether it has begun its pulls.
    QString m_runningUserId;
    bool m_pullsBegun = false;
    /// A realtime catch-up joined the running cycle, whose pulls have not
    /// begun yet.
    bool m_realtimeJoined = false;
    /// See outageBegan.
    std::optional<std::chrono::steady_clock::time_point> m_outageSince;
    std::optional<Coverage> m_covered;
    std::optional<Cycle> m_queued;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SyncCycles::Origins)
