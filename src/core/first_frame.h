#pragma once

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

// Whether the program's window has drawn its first frame yet. The program
// holds this from before its start-up until that frame, so that work the
// first frame does not need (reading the whole transaction list) waits for
// it instead of slowing it down. Nothing holds it unless asked (tests and
// tools), and then nothing waits.
class FirstFrame : public QObject
{
    Q_OBJECT
public:
    /// The longest a hold lasts: a window that is never drawn (started
    /// hidden) must not keep the work back for good.
    static constexpr int holdLimitMs = 5000;

    /// The process's one instance, made on first use and never destroyed.
    static FirstFrame *instance();

    /// A window is coming; its first frame has not been drawn.
    void hold();
    /// The first frame has been drawn (or will not be): the waits end.
    void release();
    bool isHeld() const { return m_held; }
    /// Returns once nothing holds; at once when nothing does now.
    static QCoro::Task<> passed();

Q_SIGNALS:
    void released();

private:
    FirstFrame();

    bool m_held = false;
    QTimer m_limit;
};
