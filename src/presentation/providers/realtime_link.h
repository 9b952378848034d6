#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>

class RealtimeSyncService;

// Runs the holders' subscribe and unsubscribe calls on one realtime service
// strictly one after another. On a change of user the old transaction
// holder's unsubscribe is still on the wire when the new holder subscribes;
// without this order the late unsubscribe would close the new user's
// subscriptions.
class RealtimeLink : public QObject
{
    Q_OBJECT
public:
    /// The link of `service` (made on first use, a child of the service).
    static RealtimeLink *of(RealtimeSyncService *service);

    void subscribe(const QString &userId);
    void unsubscribe();
    /// True while calls are queued or running.
    bool isBusy() const { return m_running || !m_queue.empty(); }

Q_SIGNALS:
    /// The queue ran empty.
    void idle();

private:
    explicit RealtimeLink(RealtimeSyncService *service);
    void enqueue(std::function<QCoro::Task<>()> op);
    QCoro::Task<> drain();

    QPointer<RealtimeSyncService> m_service;
    std::deque<std::function<QCoro::Task<>()>> m_queue;
    bool m_running = false;
};
