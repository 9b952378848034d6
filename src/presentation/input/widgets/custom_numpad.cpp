#include "custom_numpad.h"

#include "core/platform/haptics.h"
#include "core/utils/amount_limit.h"
#include "presentation/widgets/keyboard_focus.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace AmountEntry {

QString tap(const QString &text, const QString &key)
{
    if (text == QStringLiteral("0") && key != QStringLiteral("000"))
        return key;
    // The length is tested before the append, leading zeros included.
    if (text.size() < 12)
        return text + key;
    return text;
}

QString deleteLast(const QString &text)
{
    if (text.size() < 2)
        return QStringLiteral("0");
    return text.left(text.size() - 1);
}

qint64 value(const QString &text)
{
    // The keys reach 14 digits at most; a longer text (a stored amount the
    // edit page starts from) is no amount to save again.
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok && AmountLimit::holds(v) ? v : 0;
}

int fontSizeFor(qsizetype length)
{
    if (length < 9)
        return 44;
    if (length < 12)
        return 36;
    if (length < 16)
        return 30;
    return 24;
}

QString keyFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift stays allowed: some layouts reach the top row's digits with it.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QString();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    if (key == Qt::Key_Backspace)
        return QStringLiteral("del");
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("save");
    return QString();
}

} // namespace AmountEntry

CustomNumpadController::CustomNumpadController(QObject *parent) : QObject(parent) {}

QQuickItem *CustomNumpadController::pad() const
{
    return m_pad;
}

void CustomNumpadController::setPad(QQuickItem *pad)
{
    if (m_pad == pad)
        return;
    if (m_pad)
        disconnect(m_pad, nullptr, this, nullptr);
    m_pad = pad;
    if (m_pad)
        connect(m_pad, &QQuickItem::windowChanged, this, &CustomNumpadController::watchWindow);
    watchWindow(m_pad ? m_pad->window() : nullptr);
    Q_EMIT padChanged();
}

void CustomNumpadController::watchWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool CustomNumpadController::takesKeys() const
{
    if (!m_pad || !m_window || !m_pad->isVisible() || !m_pad->isEnabled())
        return false;
    // A field being typed in keeps its keys while it is shown.
    if (QQuickItem *focus = m_window->activeFocusItem();
        focus && focus->isVisible() && KeyboardFocusRule::isTextField(focus))
        return false;
    QQuickItem *entry = NavEntries::entryOf(m_pad);
    return !entry || NavEntries::isTopEntry(entry);
}

bool CustomNumpadController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString pressed = AmountEntry::keyFor(key->key(), key->modifiers());
    if (pressed.isEmpty() || !takesKeys())
        return false;
    // A held Enter saves once; a held digit or Backspace repeats as taps do.
    if (pressed == QStringLiteral("save")) {
        if (!key->isAutoRepeat())
            Q_EMIT saveTyped();
    } else if (pressed == QStringLiteral("del")) {
        Q_EMIT deleteTyped();
    } else {
        Q_EMIT numberTyped(pressed);
    }
    key->accept();
    return true;
}

void CustomNumpadController::keyPulse()
{
    Haptics::impact(Haptics::Impact::light);
}

void CustomNumpadController::savePulse()
{
    Haptics::impact(Haptics::Impact::medium);
}
