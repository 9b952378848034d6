#include "domain/entities/entity_columns.h"

namespace EntityColumns {

const QStringList &transactionColumns()
{
    static const QStringList c{u"id"_qs, u"user_id"_qs, u"amount"_qs, u"is_expense"_qs, u"category"_qs,
                               u"date"_qs, u"note"_qs, u"pb_id"_qs, u"is_synced"_qs, u"is_deleted"_qs};
    return c;
}

const QStringList &budgetColumns()
{
    static const QStringList c{u"id"_qs, u"user_id"_qs, u"category"_qs, u"amount"_qs, u"period"_qs,
                               u"warning_threshold"_qs, u"pb_id"_qs, u"is_synced"_qs, u"is_deleted"_qs};
    return c;
}

const QStringList &goalColumns()
{
    static const QStringList c{u"id"_qs, u"user_id"_qs, u"name"_qs, u"target_amount"_qs, u"current_amount"_qs,
                               u"deadline"_qs, u"icon_name"_qs, u"color_value"_qs, u"pb_id"_qs, u"is_synced"_qs,
                               u"is_deleted"_qs};
    return c;
}

const QStringList &chatMessageColumns()
{
    static const QStringList c{u"id"_qs, u"user_id"_qs, u"text"_qs, u"is_user"_qs, u"timestamp"_qs,
                               u"image_path"_qs};
    return c;
}

const QStringList &categoryColumns()
{
    static const QStringList c{u"id"_qs, u"user_id"_qs, u"name"_qs, u"is_expense"_qs, u"icon_name"_qs,
                               u"color_value"_qs};
    return c;
}

const QStringList &withoutId(const QStringList &columns)
{
    // One stripped copy per list, made once; the lists above live forever.
    if (&columns == &transactionColumns()) {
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
    Q_ASSERT_X(false, "EntityColumns::withoutId", "unknown column list");
    return columns;
}

} // namespace EntityColumns
