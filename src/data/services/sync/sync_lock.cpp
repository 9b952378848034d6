#include "data/services/sync/sync_lock.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

SyncLock::SyncLock() : m_context(std::make_unique<QObject>()) {}

SyncLock::~SyncLock() = default;

bool SyncLock::Awaiter::await_ready() noexcept
{
    // Queued waiters keep their turn: a newcomer may take a free lock only
    // when nobody is queued (release hands the lock over without freeing it).
    if (m_lock->m_abandoned)
        return true;
    if (!m_lock->m_locked) {
        m_lock->m_locked = true;
        return true;
    }
    return false;
}

void SyncLock::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_lock->m_waiters.push_back(handle);
}

void SyncLock::release()
{
    if (m_abandoned)
        return;
    if (m_waiters.empty()) {
        m_locked = false;
        return;
    }
    passToFirstWaiter();
}

void SyncLock::passToFirstWaiter()
{
    // Ownership passes straight to the first waiter; m_locked stays true so
    // nobody can overtake it before it resumes.
    auto next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(
        m_context.get(), [next] { next.resume(); }, Qt::QueuedConnection);
}

void SyncLock::HandOver::await_suspend(std::coroutine_handle<> handle)
{
    // The holder queues behind the callers already waiting and passes the
    // lock on; the last of them hands it back by releasing it.
    m_lock->m_waiters.push_back(handle);
    m_lock->passToFirstWaiter();
}

void SyncLock::abandon()
{
    m_abandoned = true;
    m_locked = false;
    // Taken out first: a resumed caller may reach the lock again.
    std::deque<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

namespace SyncWait {

namespace {
// Carries the end of a detached task to a waiter that may have given up.
class Completion : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::exception_ptr error;
    bool waiterGone = false;
Q_SIGNALS:
    void finished();
};

QCoro::Task<> runDetached(QCoro::Task<> task, std::shared_ptr<Completion> completion)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        if (completion->waiterGone)
            qCWarning(lcSync).noquote() << "Background sync step failed:" << Errors::displayText(e);
        else
            completion->error = std::current_exception();
    } catch (...) {
        if (!completion->waiterGone)
            completion->error = std::current_exception();
    }
    completion->done = true;
    Q_EMIT completion->finished();
}
} // namespace

QCoro::Task<bool> waitAtMost(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    auto completion = std::make_shared<Completion>();
    runDetached(std::move(task), completion);
    if (!completion->done) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(limit);
        QObject::connect(&timer, &QTimer::timeout, completion.get(), &Completion::finished);
        co_await qCoro(completion.get(), &Completion::finished);
    }
    if (!completion->done) {
        completion->waiterGone = true;
        co_return false;
    }
    if (completion->error)
        std::rethrow_exception(completion->error);
    co_return true;
}

} // namespace SyncWait

#include "sync_lock.moc"
