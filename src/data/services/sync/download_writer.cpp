/*
 * Collects downloaded parts in m_waiting and lets a single drain loop write them. The first part
 * starts the loop, later ones join the queue, and finish waits on m_idle until the loop ends. The
 * shared state has no lock, so add, finish and the loop's own steps must run on one thread.
 */
#include "data/services/sync/download_writer.h"

#include "core/async.h"
#include "core/errors.h"
#include "data/services/local_db_service/local_db_service.h"

#include <qcoro/qcorofuture.h>

#include <utility>

DownloadWriter::DownloadWriter(LocalDbService *db, Write write, Check check)
    : m_db(db),
      m_write(std::move(write)),
      m_check(std::move(check))
{}

DownloadSink DownloadWriter::sink()
{
    // The writer must already be held by a shared_ptr, otherwise shared_from_this throws.
    return [self = shared_from_this()](DownloadResult part) { self->add(std::move(part)); };
}

void DownloadWriter::add(DownloadResult part)
{
    // After a failure, further parts are dropped and not counted as received.
    if (m_failure || part.maps.isEmpty())
        return;
    m_received += part.maps.size();
    if (m_waiting.maps.isEmpty()) {
        m_waiting = std::move(part);
    } else {
        m_waiting.maps.append(std::move(part.maps));
        m_waiting.stamps.insert(part.stamps);
    }
    if (m_running)
        return;
    // Set up before drain is called, because a QCoro task runs at once up to its first wait and
    // drain needs m_idle when it ends.
    m_running = true;
    m_idle = std::make_shared<QPromise<void>>();
    m_idle->start();
    Async::detach(drain(shared_from_this()));
}

QCoro::Task<> DownloadWriter::drain(std::shared_ptr<DownloadWriter> self)
{
    while (!self->m_waiting.maps.isEmpty() && !self->m_failure) {
        DownloadResult part = std::exchange(self->m_waiting, DownloadResult{});
        try {
            if (self->m_check)
                self->m_check();
            if (!self->m_db || !self->m_db->isOpen())
                throw DatabaseNotInitialized();
            auto writePart = [write = self->m_write, part = std::move(part)](DbConnection &c) {
                return write(c, part);
            };
            const SyncStore::MergeResult done = co_await self->m_db->redoableTransaction(std::move(writePart));
            self->m_result.written += done.written;
            self->m_result.removed += done.removed;
            self->m_result.relocated.append(done.relocated);
        } catch (...) {
            // Kept for finish to raise, since nobody awaits the detached loop.
            self->m_failure = std::current_exception();
            self->m_waiting = DownloadResult{};
        }
    }
    self->m_running = false;
    // The state is reset before waiters are woken, so they see either an idle writer or a new run
    // with its own promise.
    const std::shared_ptr<QPromise<void>> idle = std::exchange(self->m_idle, nullptr);
    idle->finish();
}

QCoro::Task<> DownloadWriter::finish()
{
    const std::shared_ptr<DownloadWriter> self = shared_from_this();
    // Checked again after each wait, because another add may have started a new loop meanwhile.
    while (self->m_running) {
        QFuture<void> idle = self->m_idle->future();
        co_await idle;
    }
    // The failure is not cleared, so a later finish raises it again.
    if (self->m_failure)
        std::rethrow_exception(self->m_failure);
}
