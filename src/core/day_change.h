#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

// The one notice of a new local day for the whole process. It reads "now"
// from Clock, so a pinned clock moves it too, and fires a little after each
// local midnight; everything that shows "today" (the month's figures, the
// days left of a month or a goal) follows it instead of a timer of its own.
class DayChange : public QObject
{
    Q_OBJECT
public:
    /// The process's notice, made on first use and never destroyed.
    static DayChange *instance();

    /// The local day of the last reading.
    QDate today() const { return m_today; }
    /// Reads the clock again: tells of a new day when the date moved, and
    /// sets the timer for the next midnight (after the clock was moved by
    /// hand, a test's or the system's).
    void check();

Q_SIGNALS:
    /// The local date is now `today`.
    void dayChanged(QDate today);

private:
    DayChange();
    void arm();

    QDate m_today;
    QTimer m_timer;
};
