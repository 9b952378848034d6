/*
 * Supplies the column names of five record tables, each list built on the first call and kept
 * until the program ends. Order is a contract: Goal::toSqliteMap() and Transaction::toSqliteMap()
 * pair their values with these names by position alone, so a name added, moved or dropped here
 * needs the same change there. withoutId() gives the matching list for a record that has no id
 * yet.
 */
#include "domain/entities/entity_columns.h"

namespace EntityColumns {

const QStringList &transactionColumns()
{
    static const QStringList c{QStringLiteral("id"),         QStringLiteral("user_id"),  QStringLiteral("amount"),
                               QStringLiteral("is_expense"), QStringLiteral("category"), QStringLiteral("date"),
                               QStringLiteral("note"),       QStringLiteral("pb_id"),    QStringLiteral("is_synced"),
                               QStringLiteral("is_deleted")};
    return c;
}

const QStringList &budgetColumns()
{
    static const QStringList c{
        QStringLiteral("id"),     QStringLiteral("user_id"),   QStringLiteral("category"),
        QStringLiteral("amount"), QStringLiteral("period"),    QStringLiteral("warning_threshold"),
        QStringLiteral("pb_id"),  QStringLiteral("is_synced"), QStringLiteral("is_deleted")};
    return c;
}

// "target_amount" and "current_amount" are neighbours and both integers, so swapping them here
// alone would store each under the other's name without any error.
const QStringList &goalColumns()
{
    static const QStringList c{QStringLiteral("id"),
                               QStringLiteral("user_id"),
                               QStringLiteral("name"),
                               QStringLiteral("target_amount"),
                               QStringLiteral("current_amount"),
                               QStringLiteral("deadline"),
                               QStringLiteral("icon_name"),
                               QStringLiteral("color_value"),
                               QStringLiteral("pb_id"),
                               QStringLiteral("is_synced"),
                               QStringLiteral("is_deleted")};
    return c;
}

const QStringList &chatMessageColumns()
{
    static const QStringList c{QStringLiteral("id"),      QStringLiteral("user_id"),   QStringLiteral("text"),
                               QStringLiteral("is_user"), QStringLiteral("timestamp"), QStringLiteral("image_path")};
    return c;
}

const QStringList &categoryColumns()
{
    static const QStringList c{QStringLiteral("id"),        QStringLiteral("user_id"),
                               QStringLiteral("name"),      QStringLiteral("is_expense"),
                               QStringLiteral("icon_name"), QStringLiteral("color_value")};
    return c;
}

// Tells the lists apart by address, not by content, so pass the very reference one of the
// functions above returned; a copy with equal names matches no branch.
const QStringList &withoutId(const QStringList &columns)
{
    // One stripped copy per list, made once; the lists above live forever.
    if (&columns == &transactionColumns()) {
        // mid(1) drops whatever stands first, which is why "id" must stay at index 0: ten names
        // become the nine from "user_id" to "is_deleted".
        static const QStringList c = transactionColumns().mid(1);
        return c;
    }
    if (&columns == &budgetColumns()) {
        static const QStringList c = budgetColumns().mid(1);
        return c;
    }
    if (&columns == &goalColumns()) {
        static const QStringList c = goalColumns().mid(1);
        return c;
    }
    if (&columns == &chatMessageColumns()) {
        static const QStringList c = chatMessageColumns().mid(1);
        return c;
    }
    if (&columns == &categoryColumns()) {
        static const QStringList c = categoryColumns().mid(1);
        return c;
    }
    // Where asserts are compiled out, an unknown list comes back whole, first column included.
    Q_ASSERT_X(false, "EntityColumns::withoutId", "unknown column list");
    return columns;
}

} // namespace EntityColumns
