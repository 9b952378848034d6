/*
 * Turns taps, property writes and month steps into the picker's chosen days and shown month, and
 * reports each accepted change through the one changed() signal. The first and last dates bound
 * what can be chosen, and an invalid bound leaves that side open. isSelectable tests a day against
 * the span, while clampToSpan moves a day to its nearest edge. A new start or end is checked
 * against the values held at that moment, so set the span first, then the start, then the end.
 */
#include "presentation/widgets/date_selection.h"

#include "core/clock.h"

DateSelection::DateSelection(QObject *parent) : QObject(parent)
{
    const QDate today = Clock::today();
    m_shown = QDate(today.year(), today.month(), 1);
}

QString DateSelection::dayText(QDate d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QDate DateSelection::dayOf(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate);
}

void DateSelection::setRangeMode(bool range)
{
    m_range = range;
    Q_EMIT changed();
}

void DateSelection::setFirstDate(QDate d)
{
    m_first = d;
    Q_EMIT changed();
}

void DateSelection::setLastDate(QDate d)
{
    m_last = d;
    Q_EMIT changed();
}

void DateSelection::setStart(QDate d)
{
    // A day outside the span clears the start instead of moving to the nearest edge.
    m_start = isSelectable(d) ? d : QDate();
    if (m_start.isValid())
        showMonthOf(m_start);
    Q_EMIT changed();
}

void DateSelection::setEnd(QDate d)
{
    // The end needs a start already set. With a start of 10 March, 9 March gives no end, while 10
    // March itself makes a one-day range.
    m_end = (isSelectable(d) && m_start.isValid() && d >= m_start) ? d : QDate();
    Q_EMIT changed();
}

bool DateSelection::canGoBack() const
{
    return !m_first.isValid() || m_shown > QDate(m_first.year(), m_first.month(), 1);
}

bool DateSelection::canGoForward() const
{
    // The bound is cut to the first of its month because m_shown is always a first. With a last
    // date of 20 May, 1 May < 20 May would wrongly allow a step to June; 1 May < 1 May does not.
    return !m_last.isValid() || m_shown < QDate(m_last.year(), m_last.month(), 1);
}

bool DateSelection::isComplete() const
{
    return m_range ? (m_start.isValid() && m_end.isValid()) : m_start.isValid();
}

bool DateSelection::isSelectable(QDate d) const
{
    if (!d.isValid())
        return false;
    if (m_first.isValid() && d < m_first)
        return false;
    if (m_last.isValid() && d > m_last)
        return false;
    return true;
}

bool DateSelection::isChosen(QDate d) const
{
    return d.isValid() && (d == m_start || d == m_end);
}

bool DateSelection::isInRange(QDate d) const
{
    return m_range && m_start.isValid() && m_end.isValid() && d >= m_start && d <= m_end;
}

void DateSelection::tap(QDate d)
{
    if (!isSelectable(d))
        return;
    if (!m_range) {
        m_start = d;
    } else if (!m_start.isValid() || m_end.isValid() || d < m_start) {
        // Reached when no start exists, when a range is already complete, or when the day precedes
        // the start. Taps on 10 and 15 give 10 to 15, and a third tap on 12 starts again at 12
        // with no end.
        m_start = d;
        m_end = QDate();
    } else {
        m_end = d;
    }
    Q_EMIT changed();
}

bool DateSelection::isSelectableDay(int year, int month, int day) const
{
    // The grid counts months from 0 and QDate from 1, so (2025, 2, 5) is 5 March 2025. An
    // impossible day gives an invalid QDate, which isSelectable refuses.
    return isSelectable(QDate(year, month + 1, day));
}

bool DateSelection::isChosenDay(int year, int month, int day) const
{
    return isChosen(QDate(year, month + 1, day));
}

bool DateSelection::isInRangeDay(int year, int month, int day) const
{
    return isInRange(QDate(year, month + 1, day));
}

void DateSelection::tapDay(int year, int month, int day)
{
    tap(QDate(year, month + 1, day));
}

void DateSelection::showCurrentMonth()
{
    showMonthOf(Clock::today());
}

QString DateSelection::headlineOf(const QString &d) const
{
    const QDate day = dayOf(d);
    return day.isValid() ? day.toString(QStringLiteral("d MMM yyyy")) : QString();
}

void DateSelection::goBack()
{
    if (!canGoBack())
        return;
    m_shown = m_shown.addMonths(-1);
    Q_EMIT changed();
}

void DateSelection::goForward()
{
    if (!canGoForward())
        return;
    m_shown = m_shown.addMonths(1);
    Q_EMIT changed();
}

void DateSelection::showMonthOf(QDate d)
{
    // With a last date of 20 May, asking for a day in July shows May.
    d = clampToSpan(d);
    if (!d.isValid())
        return;
    m_shown = QDate(d.year(), d.month(), 1);
    Q_EMIT changed();
}

QDate DateSelection::clampToSpan(QDate d) const
{
    // An invalid day passes through unchanged, so that showMonthOf can ignore it.
    if (!d.isValid())
        return d;
    if (m_first.isValid() && d < m_first)
        return m_first;
    if (m_last.isValid() && d > m_last)
        return m_last;
    return d;
}
