#pragma once

#include "data/services/local_db_service/local_db_service.h"
#include "data/services/sync/realtime_sync_service.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <memory>
#include <utility>

namespace TestSupport {
// Turns the event loop until `lock` has had no locked action running or
// waiting for `quietMs` in a row (looked at every `stepMs`), or `limitMs` passed.
inline void waitForSyncQuiet(const SyncLock &lock, int quietMs, int stepMs, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    int quietFor = 0;
    while (quietFor < quietMs && !deadline.hasExpired()) {
        QTest::qWait(stepMs);
        quietFor = (lock.isLocked() || lock.waiting() > 0) ? 0 : quietFor + stepMs;
    }
}
} // namespace TestSupport

// The sync side of one device over its database: the backend the engine
// reaches the server through, the engine, the sync service and (unless left
// out) the realtime service, built in that order and torn down in reverse.
// As a base of a device fixture the stack outlives the fixture's own
// members: a fixture that owns the database or the client below the stack
// calls tearDownSync() first in its destructor.
template <typename Backend, typename Engine = SyncEngine> struct SyncStack
{
    enum Realtime { WithRealtime, WithoutRealtime };

    std::unique_ptr<Backend> backend;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SyncService> sync;
    std::unique_ptr<RealtimeSyncService> realtime; ///< null when built WithoutRealtime

    SyncStack() = default;
    SyncStack(LocalDbService *db, std::unique_ptr<Backend> over, Realtime withRealtime = WithRealtime)
    {
        buildSync(db, std::move(over), withRealtime);
    }
    ~SyncStack() { tearDownSync(); }
    SyncStack(const SyncStack &) = delete;
    SyncStack &operator=(const SyncStack &) = delete;

    void buildSync(LocalDbService *db, std::unique_ptr<Backend> over, Realtime withRealtime = WithRealtime)
    {
        backend = std::move(over);
        engine = std::make_unique<Engine>(db, backend.get());
        sync = std::make_unique<SyncService>(engine.get());
        if (withRealtime == WithRealtime)
            realtime = std::make_unique<RealtimeSyncService>(db, backend.get(), sync.get());
    }
    void tearDownSync()
    {
        // A push that a holder left running resumes into the service when its
        // database job ends: let every locked action finish first.
        if (sync)
            TestSupport::waitForSyncQuiet(sync->lock(), 30, 10, 10000);
        realtime.reset();
        sync.reset();
        engine.reset();
        backend.reset();
    }
};
