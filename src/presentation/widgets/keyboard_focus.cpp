#include "presentation/widgets/keyboard_focus.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

namespace NavEntries {

QQuickItem *entryOf(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem())
        if (p->property("isNavEntry").toBool())
            return p;
    return nullptr;
}

namespace {
bool isOpenEntry(const QQuickItem *item)
{
    return item->property("isNavEntry").toBool() && !item->property("closing").toBool();
}
} // namespace

bool isTopEntry(QQuickItem *entry)
{
    if (!entry || entry->property("closing").toBool())
        return false;
    const QList<QQuickItem *> siblings =
        entry->parentItem() ? entry->parentItem()->childItems() : QList<QQuickItem *>{};
    for (qsizetype i = siblings.indexOf(entry) + 1; i > 0 && i < siblings.size(); ++i) {
        if (isOpenEntry(siblings.at(i)))
            return false;
    }
    return true;
}

QQuickItem *topEntry(QQuickItem *layer)
{
    if (!layer)
        return nullptr;
    const QList<QQuickItem *> entries = layer->childItems();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (isOpenEntry(*it))
            return *it;
    }
    return nullptr;
}

} // namespace NavEntries

namespace {
bool isInside(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *p = item; p; p = p->parentItem())
        if (p == ancestor)
            return true;
    return false;
}

// The item that stands for the field `focus`: its box, when one holds it.
QQuickItem *fieldBoxOf(QQuickItem *focus)
{
    for (QQuickItem *p = focus; p; p = p->parentItem())
        if (p->property("isTextFieldBox").toBool())
            return p;
    return focus;
}
} // namespace

KeyboardFocusRule::KeyboardFocusRule(QObject *parent) : QObject(parent) {}

QQuickItem *KeyboardFocusRule::home() const
{
    return m_home;
}

void KeyboardFocusRule::setHome(QQuickItem *home)
{
    if (m_home == home)
        return;
    if (m_home)
        disconnect(m_home, nullptr, this, nullptr);
    m_home = home;
    if (m_home)
        connect(m_home, &QQuickItem::windowChanged, this, &KeyboardFocusRule::watchWindow);
    watchWindow(m_home ? m_home->window() : nullptr);
    Q_EMIT homeChanged();
}

QQuickItem *KeyboardFocusRule::entryLayer() const
{
    return m_layer;
}

void KeyboardFocusRule::setEntryLayer(QQuickItem *layer)
{
    if (m_layer == layer)
        return;
    if (m_layer)
        disconnect(m_layer, nullptr, this, nullptr);
    m_layer = layer;
    // An entry added or gone. One that starts closing hands the focus it
    // held to its own shield, no longer on top, and followFocus moves it on.
    if (m_layer)
        connect(m_layer, &QQuickItem::childrenChanged, this, &KeyboardFocusRule::entriesChanged);
    Q_EMIT entryLayerChanged();
}

bool KeyboardFocusRule::isTextField(const QQuickItem *item)
{
    return item && (item->flags() & QQuickItem::ItemAcceptsInputMethod) &&
           item->inputMethodQuery(Qt::ImEnabled).toBool();
}

void KeyboardFocusRule::watchWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocusRule::followFocus);
    }
    followFocus();
}

void KeyboardFocusRule::release()
{
    QQuickItem *rest = NavEntries::topEntry(m_layer);
    if (!rest)
        rest = m_home;
    if (!rest || !m_window || m_window->activeFocusItem() == rest)
        return;
    rest->forceActiveFocus(Qt::OtherFocusReason);
}

void KeyboardFocusRule::followFocus()
{
    if (m_focus)
        disconnect(m_focus, nullptr, this, nullptr);
    m_focus = m_window ? m_window->activeFocusItem() : nullptr;
    if (!m_focus)
        return;
    // Visibility and enabling are each item's effective ones: hiding a tab
    // or a panel tells every item inside it.
    connect(m_focus, &QQuickItem::visibleChanged, this, &KeyboardFocusRule::checkFocusShown);
    connect(m_focus, &QQuickItem::enabledChanged, this, &KeyboardFocusRule::checkFocusShown);
    checkFocusShown();
}

void KeyboardFocusRule::checkFocusShown()
{
    QQuickItem *focus = m_focus;
    if (!focus || !m_home || !isInside(focus, m_home))
        return; // popups of the window's own overlay keep theirs
    // The focus belongs to the topmost open entry, or to the layout while
    // none is open; a field taking it from below an entry gives it up.
    const bool onTop = NavEntries::entryOf(focus) == NavEntries::topEntry(m_layer);
    if (!focus->isVisible() || !focus->isEnabled() || !onTop)
        release();
}

void KeyboardFocusRule::entriesChanged()
{
    if (!m_window)
        return;
    QQuickItem *focus = m_window->activeFocusItem();
    // The focus of a removed item fell back to the window's root.
    if (!focus || focus == m_window->contentItem())
        release();
    else
        checkFocusShown();
}

void KeyboardFocusRule::pressedAt(const QPointF &scenePos)
{
    QQuickItem *focus = m_window ? m_window->activeFocusItem() : nullptr;
    if (!isTextField(focus))
        return;
    QQuickItem *box = fieldBoxOf(focus);
    if (!box->contains(box->mapFromScene(scenePos)))
        release();
}

bool KeyboardFocusRule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        // Seen before the press is delivered: a field pressed takes the
        // focus back at once.
        if (event->type() == QEvent::MouseButtonPress) {
            pressedAt(static_cast<QMouseEvent *>(event)->scenePosition());
        } else if (event->type() == QEvent::TouchBegin) {
            const auto *touch = static_cast<QTouchEvent *>(event);
            if (!touch->points().isEmpty())
                pressedAt(touch->points().first().scenePosition());
        }
    }
    return QObject::eventFilter(watched, event);
}
