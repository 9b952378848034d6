/*
 * Converts a transaction to and from its SQLite row and defines the newest-first order. Columns
 * are read by name but written by position, so the appended values must keep the order of
 * transactionColumns().
 */
#include "domain/entities/transaction.h"

#include "domain/entities/date_text.h"
#include "domain/entities/entity_columns.h"

using namespace SqlRead;

Transaction Transaction::fromSqliteMap(const SqlRow &row)
{
    Transaction t;
    t.id = optionalInt(row, u"id");
    t.userId = optionalText(row, u"user_id");
    t.amount = requireInt(row, u"amount");
    t.isExpense = requireFlag(row, u"is_expense");
    t.category = requireText(row, u"category");
    // A null date and an unreadable one fail differently: requireText() raises RowTypeError,
    // parse() DateFormatError.
    t.date = DateText::parse(requireText(row, u"date"));
    t.note = optionalText(row, u"note");
    t.pbId = optionalText(row, u"pb_id");
    t.isSynced = requireFlag(row, u"is_synced");
    t.isDeleted = requireFlag(row, u"is_deleted");
    return t;
}

SqlRow Transaction::toSqliteMap() const
{
    using namespace EntityColumns;
    QVariantList values;
    values.reserve(10);
    if (id)
        values.append(*id);
    values.append(optionalValue(userId));
    values.append(amount);
    values.append(flagValue(isExpense));
    values.append(category);
    values.append(DateText::format(date));
    values.append(optionalValue(note));
    values.append(backendIdValue(pbId));
    values.append(flagValue(isSynced));
    values.append(flagValue(isDeleted));
    // SqlRow pairs by position, so the names lose "id" exactly when no id was appended: ten of
    // each, or nine.
    return SqlRow(id ? transactionColumns() : withoutId(transactionColumns()), std::move(values));
}

int Transaction::compareNewestFirst(const Transaction &a, const Transaction &b)
{
    // Comparing instants keeps the order right when one date is held in UTC and the other in local
    // time.
    const qint64 am = a.date.toMSecsSinceEpoch();
    const qint64 bm = b.date.toMSecsSinceEpoch();
    if (am != bm)
        return am > bm ? -1 : 1;
    // A row without an id counts as 0, so at the same instant it sorts after rows with positive
    // ids; two such rows compare equal.
    const qint64 ai = a.id.value_or(0);
    const qint64 bi = b.id.value_or(0);
    if (ai != bi)
        return ai > bi ? -1 : 1;
    return 0;
}
