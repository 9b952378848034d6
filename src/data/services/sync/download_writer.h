#pragma once

#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_store.h"

#include <QPointer>
#include <QPromise>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

class DbConnection;
class LocalDbService;

// Writes a download into the database while the rest of it still travels:
// the parts are written by one job at a time, each in its own transaction,
// and the parts that arrive while a job runs go together into the next.
// What they write is still on the server, so a commit does not wait for the
// disk (LocalDbService::redoableTransaction): a power cut that undoes one
// undoes its row stamps too, and the next pull downloads those records again.
// Lives on the interface thread; the jobs own what they write.
class DownloadWriter : public std::enable_shared_from_this<DownloadWriter>
{
public:
    /// Writes one part (on the database thread, inside its transaction).
    using Write = std::function<SyncStore::MergeResult(DbConnection &, const DownloadResult &)>;
    /// Runs before each job; raises to stop the writing (the parts not yet
    /// written are dropped).
    using Check = std::function<void()>;

    DownloadWriter(LocalDbService *db, Write write, Check check = {});

    /// What a download hands its parts to; it keeps this writer alive.
    DownloadSink sink();
    /// Queues a part, and starts a job unless one runs.
    void add(DownloadResult part);
    /// Waits until every part queued is written; raises the first failure
    /// of a check or a job.
    QCoro::Task<> finish();

    /// Summed over the jobs done.
    const SyncStore::MergeResult &result() const { return m_result; }
    /// How many records were queued.
    qsizetype received() const { return m_received; }

private:
    static QCoro::Task<> drain(std::shared_ptr<DownloadWriter> self);

    QPointer<LocalDbService> m_db;
    Write m_write;
    Check m_check;
    DownloadResult m_waiting;
    qsizetype m_received = 0;
    SyncStore::MergeResult m_result;
    bool m_running = false;
    /// Finished when the running jobs have ended.
    std::shared_ptr<QPromise<void>> m_idle;
    std::exception_ptr m_failure;
};
