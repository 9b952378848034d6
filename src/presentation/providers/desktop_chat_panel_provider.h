#pragma once

#include <QObject>
#include <QtQmlIntegration>

// `desktopChatPanelProvider`: whether the desktop layout shows the embedded
// chat panel. Made once for the process, so the panel is found as it was
// left after a resize or a new sign-in.
class DesktopChatPanelNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.desktopChatPanelProvider")
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
public:
    using QObject::QObject;

    /// Whether the panel is shown (false at first).
    bool isOpen() const { return m_open; }
    /// Shows or hides the panel.
    void setOpen(bool open);
    /// Flips the panel.
    Q_INVOKABLE void toggle() { setOpen(!m_open); }

Q_SIGNALS:
    void openChanged(bool open);

private:
    bool m_open = false;
};
