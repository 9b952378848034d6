/*
 * Turns a goal into a SQLite row and back. Reading looks each column up by name, so column order
 * does not matter there; writing appends bare values that must follow the order of goalColumns().
 */
#include "domain/entities/goal.h"

#include "domain/entities/date_text.h"
#include "domain/entities/entity_columns.h"

using namespace SqlRead;

Goal Goal::fromSqliteMap(const SqlRow &row)
{
    Goal g;
    g.id = optionalInt(row, u"id");
    g.userId = optionalText(row, u"user_id");
    g.name = requireText(row, u"name");
    g.targetAmount = requireInt(row, u"target_amount");
    // A null or missing amount reads as 0, but a text or a real here still raises.
    g.currentAmount = optionalInt(row, u"current_amount").value_or(0);
    g.deadline = DateText::parse(requireText(row, u"deadline"));
    g.iconName = optionalText(row, u"icon_name").value_or(QStringLiteral("target"));
    g.colorValue = requireInt(row, u"color_value");
    g.pbId = optionalText(row, u"pb_id");
    g.isSynced = requireFlag(row, u"is_synced");
    g.isDeleted = requireFlag(row, u"is_deleted");
    return g;
}

SqlRow Goal::toSqliteMap() const
{
    using namespace EntityColumns;
    QVariantList values;
    values.reserve(11);
    if (id)
        values.append(*id);
    values.append(optionalValue(userId));
    values.append(name);
    values.append(targetAmount);
    values.append(currentAmount);
    values.append(DateText::format(deadline));
    values.append(iconName);
    values.append(colorValue);
    values.append(backendIdValue(pbId));
    values.append(flagValue(isSynced));
    values.append(flagValue(isDeleted));
    // The list must match the branch taken for the id above: 11 names with it, 10 without.
    return SqlRow(id ? goalColumns() : withoutId(goalColumns()), std::move(values));
}
