/*
 * Builds the SQL text the repositories share and binds its values as arguments. Reads go from
 * select through rowOf to the caller's callback, one row at a time. Updates and deletes both work
 * by id and respect the is_deleted mark.
 */
#include "data/repositories/record_rows.h"

namespace RecordRows {

void select(DbConnection &db, const QString &table, const QString &where, const QVariantList &args,
            const std::function<void(const SqlRow &)> &onRow, const QString &tail)
{
    // Placeholders bind values, not names, so the table name is checked before it joins the SQL.
    // The where and tail texts join unchecked: keep them fixed and pass values in args.
    DbConnection::checkIdentifier(table);
    QString sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + where;
    if (!tail.isEmpty())
        sql += QLatin1Char(' ') + tail;
    QStringList columns;
    db.forEach(sql, args, [&](const DbRowView &view) { onRow(rowOf(view, columns)); });
}

SqlRow rowOf(const DbRowView &view, QStringList &columns)
{
    const int count = view.columnCount();
    if (columns.isEmpty()) {
        columns.reserve(count);
        for (int i = 0; i < count; ++i)
            columns.append(view.columnName(i));
    }
    QVariantList values;
    values.reserve(count);
    for (int i = 0; i < count; ++i)
        values.append(view.value(i));
    return SqlRow(columns, std::move(values));
}

ExecResult updateById(DbConnection &db, const QString &table, const SqlRow &row, qint64 id)
{
    DbConnection::checkIdentifier(table);
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
    QVariantList args;
    bool first = true;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QString &column = row.columns().at(i);
        if (column == u"id")
            continue;
        DbConnection::checkIdentifier(column);
        if (!first)
            sql += QStringLiteral(", ");
        first = false;
        // With a stored id "a", binding null keeps "a" and binding "b" replaces it.
        if (column == u"pb_id")
            sql += QStringLiteral("pb_id = COALESCE(?, pb_id)");
        else
            sql += column + QStringLiteral(" = ?");
        args.append(row.values().at(i));
    }
    // A row holding nothing but "id" would give an UPDATE with an empty SET list.
    if (first)
        return {};
    sql += QStringLiteral(" WHERE id = ? AND is_deleted <> 1");
    // The id goes last because its placeholder follows those of the SET list.
    args.append(id);
    return db.execute(sql, args);
}

void deleteById(DbConnection &db, const QString &table, qint64 id)
{
    DbConnection::checkIdentifier(table);
    db.execute(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET is_deleted = 1, is_synced = 0 WHERE id = ?"),
               {id});
}

} // namespace RecordRows
