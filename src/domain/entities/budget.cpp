/*
 * Converts budgets to and from table rows. Reading goes by column name, with defaults for a
 * missing period or threshold, while writing goes by position: the values must be appended in the
 * order of budgetColumns().
 */
#include "domain/entities/budget.h"

#include "domain/entities/entity_columns.h"

using namespace SqlRead;

Budget Budget::fromSqliteMap(const SqlRow &row)
{
    Budget b;
    b.id = optionalInt(row, u"id");
    b.userId = optionalText(row, u"user_id");
    b.category = requireText(row, u"category");
    b.amount = requireInt(row, u"amount");
    b.period = optionalText(row, u"period").value_or(QStringLiteral("monthly"));
    b.warningThreshold = optionalReal(row, u"warning_threshold").value_or(0.8);
    b.pbId = optionalText(row, u"pb_id");
    b.isSynced = requireFlag(row, u"is_synced");
    b.isDeleted = requireFlag(row, u"is_deleted");
    return b;
}

SqlRow Budget::toSqliteMap() const
{
    using namespace EntityColumns;
    QVariantList values;
    values.reserve(9);
    // The id value and the id column are left out together; one without the other would shift each
    // later value onto the wrong column.
    if (id)
        values.append(*id);
    values.append(optionalValue(userId));
    values.append(category);
    values.append(amount);
    values.append(period);
    values.append(warningThreshold);
    values.append(backendIdValue(pbId));
    values.append(flagValue(isSynced));
    values.append(flagValue(isDeleted));
    return SqlRow(id ? budgetColumns() : withoutId(budgetColumns()), std::move(values));
}
