/*
 * Chains asynchronous service calls through a queue that one coroutine at a time drains: enqueue
 * starts drain only when none runs, and later calls join the queue it is working through.
 */
#include "presentation/providers/realtime_link.h"

#include "core/async.h"
#include "core/logging.h"
#include "data/services/sync/realtime_sync_service.h"

RealtimeLink *RealtimeLink::of(RealtimeSyncService *service)
{
    if (auto *link = service->findChild<RealtimeLink *>(QString(), Qt::FindDirectChildrenOnly))
        return link;
    return new RealtimeLink(service);
}

RealtimeLink::RealtimeLink(RealtimeSyncService *service) : QObject(service), m_service(service) {}

void RealtimeLink::subscribe(const QString &userId)
{
    enqueue([this, userId]() -> QCoro::Task<> {
        if (m_service)
            co_await m_service->subscribe(userId);
    });
}

void RealtimeLink::unsubscribe()
{
    enqueue([this]() -> QCoro::Task<> {
        if (m_service)
            co_await m_service->unsubscribe();
    });
}

void RealtimeLink::enqueue(std::function<QCoro::Task<>()> op)
{
    m_queue.push_back(std::move(op));
    if (!m_running)
        Async::detach(drain(), lcRealtime(), QStringLiteral("RealtimeLink:"));
}

QCoro::Task<> RealtimeLink::drain()
{
    QPointer self(this);
    m_running = true;
    while (!m_queue.empty()) {
        // op must stay in this frame: the coroutine it starts reads the lambda's captures through
        // it after suspending.
        auto op = std::move(m_queue.front());
        m_queue.pop_front();
        try {
            co_await op();
        } catch (const std::exception &e) {
            qCWarning(lcRealtime).noquote() << "RealtimeLink:" << e.what();
        }
        // The service, and this link as its child, may be destroyed during the await; no member
        // may be touched then.
        if (!self)
            co_return;
    }
    // Cleared before idle, so that a slot which enqueues starts a new drain.
    m_running = false;
    Q_EMIT idle();
}
