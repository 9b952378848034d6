/*
 * Builds categories from table rows, either plain or wrapped with what sync needs; the wrapper
 * reads the category first and takes its local id from it.
 */
#include "domain/entities/category.h"

using namespace SqlRead;

Category Category::fromSqliteMap(const SqlRow &row)
{
    Category c;
    c.id = optionalInt(row, u"id");
    c.userId = requireText(row, u"user_id");
    c.name = requireText(row, u"name");
    c.isExpense = requireFlag(row, u"is_expense");
    c.iconName = requireText(row, u"icon_name");
    c.colorValue = requireInt(row, u"color_value");
    return c;
}

SyncableCategory SyncableCategory::fromSqliteMap(const SqlRow &row)
{
    SyncableCategory s;
    s.category = Category::fromSqliteMap(row);
    const QString pb = optionalText(row, u"pb_id").value_or(QString());
    // An empty backend id becomes none, so `pbId` never holds empty text.
    if (!pb.isEmpty())
        s.pbId = pb;
    s.localId = s.category.id.value_or(0);
    return s;
}
