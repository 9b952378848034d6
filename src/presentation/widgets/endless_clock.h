#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQmlIntegration>

class QAbstractAnimation;

// The clock of an animation without end (a pulse, a sweep, a busy
// indicator): `time`, in milliseconds, for the item that draws it to derive
// its frame from. It runs while `running` is set, the clock is shown (it
// follows its parent item) and its window is on screen and active: a window
// behind another one, hidden or minimised draws no frame for it. Where the
// scene graph draws in software (each frame costs the processor), `time`
// moves on `pacedFramesPerSecond` times a second; elsewhere at every frame.
class EndlessClock : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(bool paced READ isPaced NOTIFY pacedChanged)
public:
    static constexpr int pacedFramesPerSecond = 25;

    explicit EndlessClock(QQuickItem *parent = nullptr);
    ~EndlessClock() override;

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool isActive() const { return m_active; }
    /// Milliseconds run so far; it stands still while the clock is not active.
    double time() const { return m_time; }
    /// Whether `time` moves at the bounded rate.
    bool isPaced() const { return m_paced; }

    /// Whether an animation without end may run in `window` now: it is
    /// shown, neither hidden nor minimised, and the active window.
    static bool windowAwake(const QQuickWindow *window);

Q_SIGNALS:
    void runningChanged();
    void activeChanged();
    void timeChanged();
    void pacedChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void watchWindow(QQuickWindow *window);
    void refresh();
    void advance();

    bool m_running = false;
    bool m_active = false;
    bool m_paced = false;
    double m_time = 0;
    double m_timeAtStart = 0;
    QElapsedTimer m_since;
    QTimer m_pacer;
    QAbstractAnimation *m_everyFrame = nullptr;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_activeConn;
    QMetaObject::Connection m_visibilityConn;
};
