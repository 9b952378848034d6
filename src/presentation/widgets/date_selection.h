#pragma once

#include <QDate>
#include <QObject>
#include <QtQmlIntegration>

// The state of a date or date-range picker: the selectable span, the shown
// month and the chosen day or range. Tapping days in range mode picks the
// start, then the end (a day before the start begins again).
//
// QML sees days as "yyyy-MM-dd" texts (empty for none), never as QDate: a
// QDate reaches JavaScript as midnight UTC, which is the day before in any
// zone west of UTC.
class DateSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rangeMode READ rangeMode WRITE setRangeMode NOTIFY changed)
    Q_PROPERTY(QString firstDay READ firstDay WRITE setFirstDay NOTIFY changed)
    Q_PROPERTY(QString lastDay READ lastDay WRITE setLastDay NOTIFY changed)
    Q_PROPERTY(QString startDay READ startDay WRITE setStartDay NOTIFY changed)
    Q_PROPERTY(QString endDay READ endDay WRITE setEndDay NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(bool complete READ isComplete NOTIFY changed)
public:
    explicit DateSelection(QObject *parent = nullptr);

    /// A day as QML passes it: "yyyy-MM-dd"; an invalid date gives "".
    static QString dayText(QDate d);
    static QDate dayOf(const QString &text);

    bool rangeMode() const { return m_range; }
    void setRangeMode(bool range);
    QDate firstDate() const { return m_first; }
    void setFirstDate(QDate d);
    QDate lastDate() const { return m_last; }
    void setLastDate(QDate d);
    // The chosen day (single mode) or the range's first day.
    QDate start() const { return m_start; }
    void setStart(QDate d);
    // The range's last day; invalid while only the start is chosen.
    QDate end() const { return m_end; }
    void setEnd(QDate d);
    // The shown month, 0-based as MonthGrid counts.
    int month() const { return m_shown.month() - 1; }
    int year() const { return m_shown.year(); }
    bool canGoBack() const;
    bool canGoForward() const;
    // A single day is chosen, or both ends of a range.
    bool isComplete() const;

    QString firstDay() const { return dayText(m_first); }
    void setFirstDay(const QString &d) { setFirstDate(dayOf(d)); }
    QString lastDay() const { return dayText(m_last); }
    void setLastDay(const QString &d) { setLastDate(dayOf(d)); }
    QString startDay() const { return dayText(m_start); }
    void setStartDay(const QString &d) { setStart(dayOf(d)); }
    QString endDay() const { return dayText(m_end); }
    void setEndDay(const QString &d) { setEnd(dayOf(d)); }

    bool isSelectable(QDate d) const;
    bool isChosen(QDate d) const;
    bool isInRange(QDate d) const;
    void tap(QDate d);
    // Shows the month of `d` (the chosen day when opened).
    void showMonthOf(QDate d);

    // The same for QML, given the grid's year, 0-based month and day.
    Q_INVOKABLE bool isSelectableDay(int year, int month, int day) const;
    Q_INVOKABLE bool isChosenDay(int year, int month, int day) const;
    Q_INVOKABLE bool isInRangeDay(int year, int month, int day) const;
    Q_INVOKABLE void tapDay(int year, int month, int day);
    Q_INVOKABLE void showMonthOfDay(const QString &d) { showMonthOf(dayOf(d)); }
    Q_INVOKABLE void showCurrentMonth();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    /// A "yyyy-MM-dd" day as the headline shows it ("5 Mar 2025"); "" for none.
    Q_INVOKABLE QString headlineOf(const QString &d) const;

Q_SIGNALS:
    void changed();

private:
    QDate clampToSpan(QDate d) const;

    bool m_range = false;
    QDate m_first, m_last, m_start, m_end;
    QDate m_shown; // first day of the shown month
};
