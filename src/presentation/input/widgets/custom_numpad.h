#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

class QQuickItem;
class QQuickWindow;

// The amount keypad's typing rules, shared by the manual tab and the edit
// page. The amount is a text of decimal digits that may carry leading zeros.
namespace AmountEntry {
/// The text after tapping `key` ("0" … "9", "000"): "0" is replaced by any
/// key but "000"; otherwise the key is appended while `text` is shorter
/// than 12 characters (so "000" may bring it to 14); else nothing changes.
QString tap(const QString &text, const QString &key);
/// The text after the delete key: "0" below 2 characters, else one shorter.
QString deleteLast(const QString &text);
/// The text read as a whole number; 0 when it cannot be read or lies beyond
/// AmountLimit::max.
qint64 value(const QString &text);
/// The manual tab's font size for a formatted amount of `length` characters.
int fontSizeFor(qsizetype length);
/// The keypad key a keyboard key stands for: "0" … "9" for a digit of the
/// top row or of the keypad, "del" for Backspace, "save" for Return or
/// Enter; empty for any other key, and for any key held with Control, Alt
/// or Meta, which belongs to a shortcut.
QString keyFor(int key, Qt::KeyboardModifiers modifiers);
} // namespace AmountEntry

// The keypad's pulses, a light one on every key and a medium one on the save
// button, and its keyboard: while `pad` is shown, its page is the topmost
// one of the navigator and no shown text field holds the focus, a digit key,
// Backspace or Enter pressed in its window is taken as a tap on that key of
// the pad (AmountEntry::keyFor), ahead of what has the focus.
class CustomNumpadController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *pad READ pad WRITE setPad NOTIFY padChanged)
public:
    explicit CustomNumpadController(QObject *parent = nullptr);

    Q_INVOKABLE void keyPulse();
    Q_INVOKABLE void savePulse();

    QQuickItem *pad() const;
    void setPad(QQuickItem *pad);
    /// Whether a key pressed now goes to the pad.
    bool takesKeys() const;

Q_SIGNALS:
    void padChanged();
    /// A digit key stood for the pad's key `key` ("0" … "9").
    void numberTyped(const QString &key);
    void deleteTyped();
    void saveTyped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);

    QPointer<QQuickItem> m_pad;
    QPointer<QQuickWindow> m_window;
};
