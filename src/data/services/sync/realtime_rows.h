#pragma once

#include "domain/entities/sql_row.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class DbConnection;

// How a realtime event record becomes a row of its table and is applied.
namespace RealtimeRows {

/// The row of "transactions" of an event record. Raises when a field has an
/// unexpected JSON type (a number where text belongs). An amount field that
/// holds no amount (a fraction, a number beyond AmountLimit::max, another
/// type) is one bad field: logged and left out of the row, so an update
/// keeps the stored amount and an insert takes 0.
SqlRow transactionRow(const QJsonObject &record, const QString &userId);
/// The row of "budgets"; "warning_threshold" only when the record holds one
/// above 0.
SqlRow budgetRow(const QJsonObject &record, const QString &userId);
/// The row of "goals".
SqlRow goalRow(const QJsonObject &record, const QString &userId);

/// Whether a stored row already holds every value of a built row: dates as
/// points in time, a missing note equal to an empty one.
bool sameValues(const SqlRow &stored, const SqlRow &built);

/// Applies one event to `table` (on the database thread). Gives whether a
/// reload should follow: false when the record was equal to the row, when
/// the row is pending here, when nothing was written for a create, or when
/// a delete removed no shown row (none, or only one marked deleted).
bool apply(DbConnection &db, const QString &table, const QString &action, const QJsonObject &record,
           const SqlRow &built, const QString &userId, const QString &deviceId);

} // namespace RealtimeRows
