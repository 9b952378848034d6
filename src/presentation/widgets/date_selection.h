#pragma once

#include <QDate>
#include <QObject>
#include <QtQmlIntegration>

// The state of a date or date-range picker: the selectable span, the shown
// month and the chosen day or range. Tapping days in range mode picks the
// start, then the end (a day before the start begins again).
class DateSelection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool rangeMode READ rangeMode WRITE setRangeMode NOTIFY changed)
    Q_PROPERTY(QDate firstDate READ firstDate WRITE setFirstDate NOTIFY changed)
    Q_PROPERTY(QDate lastDate READ lastDate WRITE setLastDate NOTIFY changed)
    Q_PROPERTY(QDate start READ start WRITE setStart NOTIFY changed)
    Q_PROPERTY(QDate end READ end WRITE setEnd NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(bool complete READ isComplete NOTIFY changed)
public:
    explicit DateSelection(QObject *parent = nullptr);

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

    Q_INVOKABLE bool isSelectable(QDate d) const;
    Q_INVOKABLE bool isChosen(QDate d) const;
    Q_INVOKABLE bool isInRange(QDate d) const;
    Q_INVOKABLE void tap(QDate d);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    // Shows the month of `d` (the chosen day when opened).
    Q_INVOKABLE void showMonthOf(QDate d);

Q_SIGNALS:
    void changed();

private:
    QDate clampToSpan(QDate d) const;

    bool m_range = false;
    QDate m_first, m_last, m_start, m_end;
    QDate m_shown; // first day of the shown month
};
