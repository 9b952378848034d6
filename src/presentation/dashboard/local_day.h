#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// How the overview screens read a stored point in time as a day: rows
// written here hold local time, rows merged from the backend hold UTC; both
// are read as the local calendar day the user lived it.
namespace LocalDay {

/// The local calendar day of `dateTime`; invalid when it is.
QDate of(const QDateTime &dateTime);
/// That day as "dd MMM yyyy" with English month abbreviations ("05 Mar 2025").
QString text(const QDateTime &dateTime);

} // namespace LocalDay
