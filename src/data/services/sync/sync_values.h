#pragma once

#include "domain/entities/sql_row.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Small readers and writers shared by the sync configurations, the engine,
// the realtime service and the restore.
namespace SyncValues {

/// A record field as text; the empty text when missing or null. Numbers and
/// flags that arrive where text belongs are written out as text.
QString text(const QJsonObject &record, const QString &key);
/// A record field as an integer; 0 when missing, null or not a number. A
/// number sent as text is read when it is a whole decimal number.
qint64 integer(const QJsonObject &record, const QString &key);
/// Whether a backend number is an amount this device holds as the user
/// typed it: whole and within AmountLimit::max on either side of 0.
bool isAmount(double value);
/// A record's amount field as a download reads it: 0 when missing or null,
/// the number (or a whole decimal number sent as text) when it is an amount;
/// none when it holds something else (a fraction, a number beyond the
/// bound, another type). That is one bad field: it is logged, and the row
/// built from the record leaves its column out, so the rest still applies.
std::optional<qint64> amount(const QJsonObject &record, const QString &key);
/// The amount columns of `table` ("amount"; a goal's "target_amount" and
/// "current_amount").
const QStringList &amountColumns(const QString &table);
/// Reads one amount field of a record; none for a bad one.
using AmountReader = std::optional<qint64> (*)(const QJsonObject &record, const QString &key);
/// `row` with the amount columns of `table` as `read` finds them in
/// `record`; a column whose field is bad is left out.
SqlRow withAmounts(const QString &table, SqlRow row, const QJsonObject &record, AmountReader read = amount);
/// The row an insert writes: an amount column left out for a bad field
/// takes 0, as a missing field does; an update leaves the stored value.
SqlRow withLeftOutAmounts(const QString &table, SqlRow row);
/// A record field as a flag; false when missing or null.
bool flag(const QJsonObject &record, const QString &key);
/// A record field as a real; 0 when missing, null or not a number.
double real(const QJsonObject &record, const QString &key);

/// A point in time as the backend gets it: UTC, ISO-8601 with milliseconds
/// (and microseconds when not zero), ending in "Z".
QString toBackendTime(const QDateTime &time);
/// Writes a date-time in the local row form: milliseconds always, "Z" only
/// for a UTC value.
QString toRowDateText(const QDateTime &time);
/// Parses ISO-8601 text as the backend and the rows hold it: a date alone,
/// or date and time joined by "T" or a blank, optional fraction, optional
/// "Z" or numeric offset. A zone gives UTC, none a local time. Invalid on
/// failure.
QDateTime parseDateText(const QString &text);
/// The date of a downloaded transaction rewritten for its row: UTC ending in
/// "Z" when the text had a zone, local without zone when it had none, and the
/// current local time when empty or unreadable.
QString transactionRowDate(const QString &downloaded);
/// A downloaded date kept for its row as the backend sent it, but for the
/// empty text (an optional field left empty), which no reader of the rows
/// takes: that reads as the current local time.
QString rowDateOrNow(const QString &downloaded);

/// The record id this device gives the record of one of a user's rows: 15
/// characters of [a-z0-9], the same every time for the same device, user,
/// table and row, and different when any of them differs.
QString ownRecordId(const QString &deviceId, const QString &userId, const QString &table, qint64 localId);
/// A new random device id (32 characters of [a-z0-9]).
QString newDeviceId();
/// Whether `id` has the form of a PocketBase record id ([a-z0-9]{15}).
bool isRecordId(const QString &id);

} // namespace SyncValues
