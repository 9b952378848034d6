#pragma once

#include "data/services/local_db_service/db_connection.h"

#include <QString>

#include <optional>

// Statements shared by the three repositories. They run on the database
// thread inside one job; table names are the repositories' own.
namespace RecordRows {

// Rows of `table` (all columns) matching `where`, each built over the
// statement's shared column list and handed to `onRow`.
void select(DbConnection &db, const QString &table, const QString &where, const QVariantList &args,
            const std::function<void(const SqlRow &)> &onRow, const QString &tail = QString());

// The row map of the statement's current row. `columns` is filled from the
// statement on first use and then shared by every row built over it.
SqlRow rowOf(const DbRowView &view, QStringList &columns);

// Writes every column of `row` but "id" into the row with `id`. A backend
// id the stored row has is kept when `row` holds none, and a row marked
// deleted is left alone: an edit made from a stale copy must neither unlink
// the row from its backend record nor bring a deleted row back.
ExecResult updateById(DbConnection &db, const QString &table, const SqlRow &row, qint64 id);

// The delete rule: the row is marked deleted and unsynchronised, and the
// sync deletes its record, then the row. A row without backend id is marked
// too: a push whose answer was lost can have made its record, which the
// sync finds under the id this device gives the row (a missing record
// counts as deleted). Removed at once, it would come back with the next
// pull. No row with `id`: nothing happens.
void deleteById(DbConnection &db, const QString &table, qint64 id);

// One row of a user's list as its table holds it now: the record, or none
// when the row is gone, marked deleted or another user's.
template <typename T> struct StoredRow
{
    qint64 id = 0;
    std::optional<T> record;
};

// The user's live rows among `ids`, one entry per id in the order of `ids`,
// each read with `read` (which raises on a row it cannot read).
template <typename T>
QList<StoredRow<T>> storedRows(DbConnection &db, const QString &table, const QList<qint64> &ids, const QString &userId,
                               T (*read)(const SqlRow &))
{
    QList<StoredRow<T>> rows;
    rows.reserve(ids.size());
    for (const qint64 id : ids) {
        StoredRow<T> &row = rows.emplaceBack();
        row.id = id;
        select(db, table, QStringLiteral("id = ? AND user_id = ? AND is_deleted = 0"), {id, userId},
               [&](const SqlRow &map) { row.record = read(map); });
    }
    return rows;
}

} // namespace RecordRows
