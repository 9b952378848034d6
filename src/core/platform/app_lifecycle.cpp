#include "core/platform/app_lifecycle.h"

#include <QGuiApplication>
#include <QWindow>

void AppLifecycle::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

DesktopAppLifecycle::DesktopAppLifecycle(QObject *parent) : AppLifecycle(parent)
{
    // A minimise first deactivates the application and only then changes
    // the window's state: look again once the events have settled.
    m_settle.setSingleShot(true);
    m_settle.setInterval(50);
    connect(&m_settle, &QTimer::timeout, this, &DesktopAppLifecycle::update);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Made while a window is already active (the holders come after the
        // window), the application is in the foreground now: the next
        // activation after a deactivation is a return.
        m_seenActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this, [this] {
            update();
            m_settle.start();
        });
    }
}

bool DesktopAppLifecycle::allWindowsAway()
{
    bool any = false;
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w->type() != Qt::Window && w->type() != Qt::Dialog)
            continue;
        any = true;
        if (w->isVisible() && w->visibility() != QWindow::Minimized)
            return false;
    }
    return any;
}

void DesktopAppLifecycle::update()
{
    // Until the first window has been active the application has not been in
    // the foreground yet, so its first activation is no return to it.
    if (!m_seenActive) {
        m_seenActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        return;
    }
    switch (QGuiApplication::applicationState()) {
    case Qt::ApplicationActive:
        setState(State::Resumed);
        break;
    case Qt::ApplicationInactive:
        setState(allWindowsAway() ? State::Paused : State::Inactive);
        break;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        setState(State::Paused);
        break;
    }
}
