/*
 * Writes and reads the date text that rows and the backend exchange. The zone mark carries the
 * meaning: text ending in "Z" is UTC, text without a zone is local time, and parsing what was
 * formatted restores the same kind of time. Parsing moves one cursor from left to right and
 * accepts the text only if it is used up and names a real date and time. `tryParse` reports
 * failure as an invalid value, `parse` by throwing.
 */
#include "domain/entities/date_text.h"

#include "domain/entities/sql_row.h"

#include <QLocale>
#include <QTimeZone>

namespace DateText {

namespace {

// Collects the digits from the last to the first, then emits them in reverse after the padding: 7
// at width 3 gives "007". A value wider than `width` is not cut. It must not be negative, hence
// the qAbs for years.
void appendDigits(QString &out, qint64 value, int width)
{
    char buf[24];
    int n = 0;
    do {
        buf[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    for (int i = n; i < width; ++i)
        out.append(QLatin1Char('0'));
    while (n > 0)
        out.append(QLatin1Char(buf[--n]));
}

QString formatFields(const QDate &date, const QTime &time, bool utc)
{
    QString out;
    out.reserve(32);
    // Qt counts 1 BCE as year -1; ISO-8601 calls it year 0.
    const int year = date.year() < 0 ? date.year() + 1 : date.year();
    // Years outside four digits take a sign and six digits, so 12024 is written "+012024" and 5
    // BCE, ISO year -4, "-000004".
    if (year >= 0 && year <= 9999) {
        appendDigits(out, year, 4);
    } else {
        out.append(year < 0 ? QLatin1Char('-') : QLatin1Char('+'));
        appendDigits(out, qAbs(qint64(year)), 6);
    }
    out.append(QLatin1Char('-'));
    appendDigits(out, date.month(), 2);
    out.append(QLatin1Char('-'));
    appendDigits(out, date.day(), 2);
    out.append(QLatin1Char('T'));
    appendDigits(out, time.hour(), 2);
    out.append(QLatin1Char(':'));
    appendDigits(out, time.minute(), 2);
    out.append(QLatin1Char(':'));
    appendDigits(out, time.second(), 2);
    out.append(QLatin1Char('.'));
    appendDigits(out, time.msec(), 3);
    // QDateTime holds milliseconds only, so the microsecond digits that the
    // format allows are never needed.
    if (utc)
        out.append(QLatin1Char('Z'));
    return out;
}

// A small cursor over the text; every reader returns false on a mismatch.
struct Cursor
{
    QStringView s;
    qsizetype i = 0;

    bool atEnd() const { return i >= s.size(); }
    QChar peek() const { return atEnd() ? QChar() : s.at(i); }
    bool isDigit() const { return !atEnd() && s.at(i) >= u'0' && s.at(i) <= u'9'; }
    bool take(QChar c)
    {
        // At the end `peek` gives a null character, which equals none of the separators asked for,
        // so optional marks can be tried without a bounds check.
        if (peek() != c)
            return false;
        ++i;
        return true;
    }
    // Needs exactly `count` digits. On failure the cursor may already have moved, so callers give
    // up instead of trying another reading.
    bool digits(int count, int &value)
    {
        value = 0;
        for (int k = 0; k < count; ++k) {
            if (!isDigit())
                return false;
            value = value * 10 + (s.at(i).unicode() - u'0');
            ++i;
        }
        return true;
    }
};

} // namespace

QString format(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    if (dateTime.timeSpec() == Qt::LocalTime)
        return formatFields(dateTime.date(), dateTime.time(), false);
    // A value with a fixed offset or named zone is turned into UTC, as the text has no place for
    // an offset.
    const QDateTime utc = dateTime.toUTC();
    return formatFields(utc.date(), utc.time(), true);
}

QString formatUtc(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    const QDateTime utc = dateTime.toUTC();
    return formatFields(utc.date(), utc.time(), true);
}

QDateTime tryParse(QStringView text)
{
    // Grammar: [+-]YYYY(YY) -?MM -?DD [ (T|blank) HH [:?MM [:?SS [(.|,)F+]]] ]
    //          [ blank? (Z|z) | blank? (+|-)HH[:?MM] ]
    Cursor c{text};
    int sign = 1;
    if (c.peek() == u'+' || c.peek() == u'-') {
        sign = c.peek() == u'-' ? -1 : 1;
        ++c.i;
    }
    qsizetype start = c.i;
    int year = 0;
    while (c.isDigit() && c.i - start < 6) {
        year = year * 10 + (c.s.at(c.i).unicode() - u'0');
        ++c.i;
    }
    const qsizetype yearDigits = c.i - start;
    if (yearDigits != 4 && yearDigits != 6)
        return {};
    // "-0004" becomes -4 and then -5, Qt's 5 BCE, the reverse of the shift in formatFields.
    year *= sign;
    if (year <= 0)
        --year; // ISO year 0 is Qt's year -1
    int month = 0, day = 0;
    c.take(u'-');
    if (!c.digits(2, month))
        return {};
    c.take(u'-');
    if (!c.digits(2, day))
        return {};
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool hasZone = false;
    int offsetSeconds = 0;
    // A date alone skips this block and ends as local midnight.
    if (!c.atEnd()) {
        if (!c.take(u'T') && !c.take(u' '))
            return {};
        if (!c.digits(2, hour))
            return {};
        // A colon counts only when digits follow. For "10:" the cursor goes back to the colon, and
        // the end check below then rejects the text; without the step back it would pass as 10
        // o'clock. Seconds and the blank before a zone work the same way.
        const qsizetype beforeMinute = c.i;
        c.take(u':');
        if (c.isDigit()) {
            if (!c.digits(2, minute))
                return {};
            const qsizetype beforeSecond = c.i;
            c.take(u':');
            if (c.isDigit()) {
                if (!c.digits(2, second))
                    return {};
                if (c.take(u'.') || c.take(u',')) {
                    if (!c.isDigit())
                        return {};
                    // The first three digits weigh 100, 10 and 1, so ".5" is 500 ms. After that
                    // the scale is 0: further digits are consumed but add nothing, and ".1239" is
                    // cut to 123, not rounded.
                    int scale = 100;
                    while (c.isDigit()) {
                        msec += (c.s.at(c.i).unicode() - u'0') * scale;
                        scale /= 10;
                        ++c.i;
                    }
                }
            } else {
                c.i = beforeSecond;
            }
        } else {
            c.i = beforeMinute;
        }
        const qsizetype beforeZone = c.i;
        c.take(u' ');
        if (c.take(u'Z') || c.take(u'z')) {
            hasZone = true;
        } else if (c.peek() == u'+' || c.peek() == u'-') {
            const int zoneSign = c.peek() == u'-' ? -1 : 1;
            ++c.i;
            int oh = 0, om = 0;
            if (!c.digits(2, oh))
                return {};
            c.take(u':');
            if (c.isDigit() && !c.digits(2, om))
                return {};
            hasZone = true;
            // The offset is local time minus UTC, so it is subtracted below: 10:00+07:00 gives
            // 25200 seconds and becomes 03:00 UTC.
            offsetSeconds = zoneSign * (oh * 3600 + om * 60);
        } else {
            c.i = beforeZone;
        }
        if (!c.atEnd())
            return {};
    }
    if (hour == 24 && minute == 0 && second == 0 && msec == 0)
        return {}; // "24:00" is not taken; nobody writes it
    // The cursor checked only the number of digits; month 13, 30 February or second 60 are caught
    // here.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return {};
    if (hasZone) {
        QDateTime utc(date, time, Qt::UTC);
        return offsetSeconds == 0 ? utc : utc.addSecs(-offsetSeconds);
    }
    return QDateTime(date, time, Qt::LocalTime);
}

QDateTime parse(QStringView text)
{
    QDateTime value = tryParse(text);
    if (!value.isValid())
        throw DateFormatError(QStringLiteral("Invalid date format: %1").arg(text));
    return value;
}

QDate localDay(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    // Rows written here are local already (no conversion, which is also the
    // fast path over a long list); rows merged from the backend are UTC.
    if (dateTime.timeSpec() == Qt::LocalTime)
        return dateTime.date();
    // The day can differ from the one in the text: 2024-05-01T20:00Z is 2 May on a device at
    // UTC+7.
    return dateTime.toLocalTime().date();
}

QString localDayText(const QDateTime &dateTime)
{
    // The fixed locale keeps month names English whatever the system language, as in "02 May
    // 2024". An invalid date gives empty text.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(localDay(dateTime), QStringLiteral("dd MMM yyyy"));
}

} // namespace DateText
