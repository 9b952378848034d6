#pragma once

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

class QQuickItem;
class QQuickWindow;

// The navigator's entries (pages, dialogs and sheets) seen from any item:
// an entry is an item whose `isNavEntry` is true, open until its `closing`
// turns true; the entries stack in the order of their parent's children.
namespace NavEntries {
/// The entry that holds `item`, or null for an item of the layout below.
QQuickItem *entryOf(QQuickItem *item);
/// Whether `entry` is open and no open entry stands above it.
bool isTopEntry(QQuickItem *entry);
/// The last open entry among the children of `layer`, or null.
QQuickItem *topEntry(QQuickItem *layer);
} // namespace NavEntries

// The keyboard focus of a window's content as one rule, whatever the
// screen:
// - a text field keeps the focus only while it is shown: hiding it (or a
//   tab, page or panel that holds it) or disabling it gives the focus back
//   to where it rests;
// - a press outside the focused text field takes its focus away; an item
//   whose `isTextFieldBox` is true stands for the field that it holds (its
//   frame with the buttons that act on the text);
// - an entry that opens takes the focus unless something in it already
//   has it, and once an entry has gone the focus rests again.
// The focus rests on the topmost open entry of `entryLayer`, else on `home`.
// Keys pressed meanwhile thus never reach a field out of sight.
class KeyboardFocusRule : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *home READ home WRITE setHome NOTIFY homeChanged)
    Q_PROPERTY(QQuickItem *entryLayer READ entryLayer WRITE setEntryLayer NOTIFY entryLayerChanged)
public:
    explicit KeyboardFocusRule(QObject *parent = nullptr);

    QQuickItem *home() const;
    void setHome(QQuickItem *home);
    QQuickItem *entryLayer() const;
    void setEntryLayer(QQuickItem *layer);

    /// Whether `item` is a field being typed in: it takes text from the input method.
    static bool isTextField(const QQuickItem *item);
    /// Gives the focus to where it rests.
    Q_INVOKABLE void release();
    /// Looks again after the entries changed: the focus goes to the top
    /// entry unless it is already inside it.
    Q_INVOKABLE void entriesChanged();

Q_SIGNALS:
    void homeChanged();
    void entryLayerChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QQuickWindow *window);
    void followFocus();
    void checkFocusShown();
    void pressedAt(const QPointF &scenePos);

    QPointer<QQuickItem> m_home;
    QPointer<QQuickItem> m_layer;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_focus;
    QPointer<QQuickItem> m_top;
};
