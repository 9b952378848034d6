#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// ISO-8601 date texts as stored in SQLite and sent to the backend.
namespace DateText {

// "2025-03-05T14:30:00.000" for a local value, the same with "Z" for a UTC
// value (any other zone is converted to UTC first). Years outside 0..9999
// get a sign and six digits.
QString format(const QDateTime &dateTime);

// The value converted to UTC, always ending in "Z" (the backend's form).
QString formatUtc(const QDateTime &dateTime);

// Reads an ISO-8601 date, with or without a time ("T" or a blank between),
// with or without a fraction of a second, with "Z", a numeric offset or no
// zone mark. A zone mark or offset gives a UTC value, none a local value.
// Raises DateFormatError for any other text.
QDateTime parse(QStringView text);

// As parse(), but an invalid QDateTime instead of raising.
QDateTime tryParse(QStringView text);

// The calendar day a stored date names in the local zone, the day the user
// sees. Invalid for an invalid value.
QDate localDay(const QDateTime &dateTime);
// That day as the screens show it: "dd MMM yyyy" with English month
// abbreviations ("05 Mar 2025").
QString localDayText(const QDateTime &dateTime);

} // namespace DateText
