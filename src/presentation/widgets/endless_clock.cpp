/*
 * Produces a running count of milliseconds from one of two tick sources: a 25-per-second timer
 * under software drawing, or an animation stepped at every frame. refresh alone starts, stops and
 * swaps the sources, and it runs after a change of the running flag, the scene, the item's
 * visibility or the window's state. Ticks only call advance, which reads the elapsed time instead
 * of adding up steps, so late or dropped ticks cause no drift.
 */
#include "presentation/widgets/endless_clock.h"

#include <QAbstractAnimation>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <functional>

namespace {
// Runs for ever and calls back at every step of the animation driver, which
// Qt Quick drives at the window's frame rate.
class EveryFrame : public QAbstractAnimation
{
public:
    EveryFrame(std::function<void()> step, QObject *parent) : QAbstractAnimation(parent), m_step(std::move(step)) {}
    // A duration of -1 is undefined to Qt, so the animation runs until it is stopped.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_step(); }

private:
    std::function<void()> m_step;
};

bool drawsInSoftware(const QQuickWindow *window)
{
    // Without a renderer interface for the window, the application-wide graphics API decides.
    if (const QSGRendererInterface *ri = window->rendererInterface())
        return ri->graphicsApi() == QSGRendererInterface::Software;
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software;
}
} // namespace

EndlessClock::EndlessClock(QQuickItem *parent) : QQuickItem(parent)
{
    m_pacer.setTimerType(Qt::PreciseTimer);
    // 1000 / 25 gives a 40 ms interval.
    m_pacer.setInterval(1000 / pacedFramesPerSecond);
    connect(&m_pacer, &QTimer::timeout, this, &EndlessClock::advance);
    m_everyFrame = new EveryFrame([this] { advance(); }, this);
}

EndlessClock::~EndlessClock() = default;

void EndlessClock::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
    refresh();
}

bool EndlessClock::windowAwake(const QQuickWindow *window)
{
    if (!window || !window->isVisible() || !window->isActive())
        return false;
    const QWindow::Visibility v = window->visibility();
    return v != QWindow::Hidden && v != QWindow::Minimized;
}

void EndlessClock::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The new window must be stored before refresh below, which judges activity by m_window.
    if (change == ItemSceneChange)
        watchWindow(value.window);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        refresh();
}

void EndlessClock::watchWindow(QQuickWindow *window)
{
    // Without this, a window the item has left would go on triggering refresh.
    disconnect(m_activeConn);
    disconnect(m_visibilityConn);
    m_window = window;
    if (!window)
        return;
    m_activeConn = connect(window, &QWindow::activeChanged, this, &EndlessClock::refresh);
    m_visibilityConn = connect(window, &QWindow::visibilityChanged, this, &EndlessClock::refresh);
}

void EndlessClock::refresh()
{
    const bool active = m_running && isVisible() && windowAwake(m_window);
    // An inactive clock keeps its last pacing, so a pause alone never emits pacedChanged.
    const bool paced = active ? drawsInSoftware(m_window) : m_paced;
    auto ticking = [this] { return m_pacer.isActive() || m_everyFrame->state() == QAbstractAnimation::Running; };
    if (ticking() && (!active || paced != m_paced)) {
        // The time up to now is banked before the source stops; invalidating m_since afterwards
        // makes a later advance do nothing.
        advance();
        m_pacer.stop();
        m_everyFrame->stop();
        m_since.invalidate();
    }
    if (active && !ticking()) {
        // A new run continues from the old total: paused at 1200 ms, the clock shows 1500 ms after
        // 300 ms of the next run.
        m_timeAtStart = m_time;
        m_since.start();
        if (paced)
            m_pacer.start();
        else
            m_everyFrame->start();
    }
    if (paced != m_paced) {
        m_paced = paced;
        Q_EMIT pacedChanged();
    }
    if (active != m_active) {
        m_active = active;
        Q_EMIT activeChanged();
    }
}

void EndlessClock::advance()
{
    if (!m_since.isValid())
        return;
    // Nanoseconds keep the fraction: 40,500,000 ns adds 40.5 ms.
    const double t = m_timeAtStart + m_since.nsecsElapsed() / 1e6;
    if (t == m_time)
        return;
    m_time = t;
    Q_EMIT timeChanged();
}
