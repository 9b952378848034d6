#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>

// An awaitable mutual-exclusion lock for coroutines on one event loop.
// Waiters get the lock strictly in the order in which they began to wait; a
// caller arriving while the lock is free takes it at once. Not re-entrant.
class SyncLock
{
public:
    class Guard
    {
    public:
        explicit Guard(SyncLock *lock) : m_lock(lock) {}
        Guard(Guard &&other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)) {}
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        Guard &operator=(Guard &&) = delete;
        ~Guard()
        {
            if (m_lock)
                m_lock->release();
        }

    private:
        SyncLock *m_lock;
    };

    class Awaiter
    {
    public:
        explicit Awaiter(SyncLock *lock) : m_lock(lock) {}
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        Guard await_resume() noexcept { return Guard(m_lock); }

    private:
        SyncLock *m_lock;
    };

    /// The holder's hand-over: the callers waiting at this moment run first,
    /// in order, and the holder has the lock back when they are done (later
    /// callers queue behind it). Ready at once when nobody waits.
    class HandOver
    {
    public:
        explicit HandOver(SyncLock *lock) : m_lock(lock) {}
        bool await_ready() const noexcept { return m_lock->m_abandoned || m_lock->m_waiters.empty(); }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}

    private:
        SyncLock *m_lock;
    };

    SyncLock();
    ~SyncLock();
    SyncLock(const SyncLock &) = delete;
    SyncLock &operator=(const SyncLock &) = delete;

    /// Awaits the lock; the returned guard releases it when destroyed.
    Awaiter acquire() { return Awaiter(this); }
    /// Lets the waiting callers through and takes the lock back (see
    /// HandOver). Only the holder may await it; its guard stays valid.
    HandOver handOver() { return HandOver(this); }
    /// Whether a locked action is running.
    bool isLocked() const { return m_locked; }
    /// Number of callers waiting for the lock.
    int waiting() const { return int(m_waiters.size()); }

    /// For the owner's teardown, when no event loop will turn again to hand
    /// the lock over: resumes every waiting caller at once, in order, and
    /// lets every later one through. A caller checks abandoned() after it
    /// has the lock and gives up when it is set.
    void abandon();
    bool abandoned() const { return m_abandoned; }

private:
    void release();
    /// Gives the lock to the first waiter, resumed from the event loop.
    void passToFirstWaiter();

    bool m_locked = false;
    bool m_abandoned = false;
    std::deque<std::coroutine_handle<>> m_waiters;
    // Resumes waiters from the event loop rather than from inside release(),
    // so the releasing coroutine finishes its own unwinding first.
    std::unique_ptr<QObject> m_context;
};

namespace SyncWait {
/// Awaits `task` for at most `limit`. Gives true when it ended in time (its
/// failure is raised), false when the limit passed first; the task then goes
/// on to its end and a later failure is only logged.
QCoro::Task<bool> waitAtMost(QCoro::Task<> task, std::chrono::milliseconds limit);
} // namespace SyncWait
