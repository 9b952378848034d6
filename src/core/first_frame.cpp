/*
 * Lets coroutines wait for a hold to end: passed suspends on the released signal, which release
 * emits when called directly or by the time limit.
 */
#include "core/first_frame.h"

#include <qcoro/qcorosignal.h>

FirstFrame::FirstFrame()
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(holdLimitMs);
    connect(&m_limit, &QTimer::timeout, this, &FirstFrame::release);
}

FirstFrame *FirstFrame::instance()
{
    static FirstFrame *frame = new FirstFrame;
    return frame;
}

void FirstFrame::hold()
{
    m_held = true;
    m_limit.start();
}

void FirstFrame::release()
{
    m_limit.stop();
    if (!m_held)
        return;
    // Cleared before the signal, so resumed waiters see nothing held.
    m_held = false;
    Q_EMIT released();
}

QCoro::Task<> FirstFrame::passed()
{
    FirstFrame *frame = instance();
    if (frame->m_held)
        co_await qCoro(frame, &FirstFrame::released);
}
