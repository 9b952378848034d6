/*
 * Types a text out by moving m_index along m_text and copying each unit into m_shown. restart()
 * rewinds that state, and tick(), called by the timer or by hand, advances it until m_done ends
 * it.
 */
#include "presentation/chat/widgets/typewriter_text.h"

TypewriterController::TypewriterController(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TypewriterController::tick);
}

void TypewriterController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    // While inactive, a new text is only stored; the old units stay in m_shown until
    // setActive(true) restarts.
    if (m_active)
        restart(true);
}

void TypewriterController::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (m_active)
        restart(true);
    else
        m_timer.stop();
}

void TypewriterController::restart(bool withTimer)
{
    m_timer.stop();
    m_index = 0;
    m_done = false;
    if (!m_shown.isEmpty()) {
        m_shown.clear();
        Q_EMIT shownChanged();
    }
    // An empty text completes inside this call, with the timer left stopped.
    if (m_text.isEmpty()) {
        m_done = true;
        Q_EMIT completed();
        return;
    }
    if (withTimer)
        m_timer.start();
}

void TypewriterController::tick()
{
    if (m_done)
        return;
    if (m_index < m_text.size()) {
        m_shown.append(m_text.at(m_index));
        ++m_index;
        Q_EMIT shownChanged();
        Q_EMIT ticked();
        return;
    }
    m_timer.stop();
    m_done = true;
    Q_EMIT completed();
}
