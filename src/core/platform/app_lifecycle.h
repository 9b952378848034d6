#pragma once

#include <QObject>
#include <QTimer>
#include <QtQmlIntegration>

// The application's foreground and background notice. Phones report these
// states themselves; on this desktop the application is in the foreground
// while one of its windows is active, inactive while none is, and in the
// background while all of them are minimised or hidden.
class AppLifecycle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.appLifecycle")
public:
    enum class State { Resumed, Inactive, Hidden, Paused };
    Q_ENUM(State)

    using QObject::QObject;

    /// The current state (resumed at first).
    State state() const { return m_state; }
    /// Moves to `state` and tells the listeners when it changed (platform
    /// layers and tests).
    void setState(State state);

Q_SIGNALS:
    void stateChanged(AppLifecycle::State state);

private:
    State m_state = State::Resumed;
};

// The desktop notice: follows QGuiApplication's application state and the
// minimised state of the top-level windows.
class DesktopAppLifecycle : public AppLifecycle
{
    Q_OBJECT
public:
    explicit DesktopAppLifecycle(QObject *parent = nullptr);

private:
    void update();
    static bool allWindowsAway();

    QTimer m_settle;
    bool m_seenActive = false;
};
