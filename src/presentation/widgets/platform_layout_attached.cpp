/*
 * Answers the shared layout questions for one QML object by feeding each the current width of that
 * object's window. The constructor finds the window, setWindow keeps track of it, and a single
 * changed signal, raised by a new window or a new width, makes bindings read the values again.
 */
#include "presentation/widgets/platform_layout_attached.h"

#include "core/layout/platform_layout.h"

#include <QQuickItem>
#include <QQuickWindow>

PlatformLayoutAttached::PlatformLayoutAttached(QObject *owner) : QObject(owner)
{
    // An item can gain, lose or change its window later, so it is followed; a window as owner is
    // used directly. Without a window the rules are asked with width 0.
    if (auto *item = qobject_cast<QQuickItem *>(owner)) {
        connect(item, &QQuickItem::windowChanged, this, &PlatformLayoutAttached::setWindow);
        setWindow(item->window());
    } else if (auto *window = qobject_cast<QQuickWindow *>(owner)) {
        setWindow(window);
    }
}

void PlatformLayoutAttached::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // Otherwise resizing the window just left would still raise changed here.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (m_window)
        connect(m_window, &QWindow::widthChanged, this, &PlatformLayoutAttached::changed);
    Q_EMIT changed();
}

double PlatformLayoutAttached::windowWidth() const
{
    return m_window ? m_window->width() : 0;
}

bool PlatformLayoutAttached::isDesktopUi() const
{
    return PlatformLayout::isDesktopUi(windowWidth());
}

bool PlatformLayoutAttached::isAuthDesktop() const
{
    return PlatformLayout::isAuthDesktop(windowWidth());
}

bool PlatformLayoutAttached::useAuthSplitPanel() const
{
    return PlatformLayout::useAuthSplitPanel(windowWidth());
}

double PlatformLayoutAttached::mobileFabClearance() const
{
    return PlatformLayout::mobileFabClearance(windowWidth());
}
