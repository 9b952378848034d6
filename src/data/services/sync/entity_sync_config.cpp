/*
 * Translates transactions, budgets, goals and categories between local data and the server's JSON
 * records. For an upload, SyncBodies builds the JSON body from an entity. For a download,
 * recordToDownloadMap first flattens a record into a map, with the server's id under pb_id, and
 * buildInsertRow then turns that map into a table row marked as synced and not deleted. Amounts
 * and the budget threshold need care on the way down: when the record gives none, their columns
 * are taken out of the row, so that a default does not overwrite a stored value.
 */
#include "data/services/sync/entity_sync_config.h"

#include "data/services/sync/sync_values.h"
#include "domain/entities/date_text.h"

using SyncValues::flag;
using SyncValues::integer;
using SyncValues::text;

namespace {
// A missing user id goes out as an empty string, not as JSON null.
QJsonValue userValue(const std::optional<QString> &userId)
{
    return userId ? QJsonValue(*userId) : QJsonValue(QString());
}

// Gives truth values the integer form 1 or 0 used in the rows; an invalid QVariant becomes 0.
QVariant flagColumn(const QVariant &v)
{
    return qint64(v.toBool() ? 1 : 0);
}

// A row without the amount columns its download map left out: an update
// then keeps the stored values (an insert fills them, SyncStore).
SqlRow withoutLeftOut(SqlRow row, const SqlRow &map, const QStringList &keys)
{
    for (const QString &key : keys) {
        // The test is on the map's key, not on the value. A missing amount has already been turned
        // into 0 by toLongLong, so the row alone can no longer tell it from a real 0.
        if (!map.contains(key))
            row.remove(key);
    }
    return row;
}

// A budget's threshold counts as missing when not above 0: the backend
// answers 0 for a number that was never set.
std::optional<double> threshold(const SqlRow &downloadMap)
{
    const QVariant v = downloadMap.value(u"warning_threshold");
    if (!v.isValid())
        return std::nullopt;
    const double d = v.toDouble();
    // 0.75 is returned as it is, while 0, -1 and text that is not a number, which converts to 0,
    // all give none.
    return d > 0 ? std::optional<double>(d) : std::nullopt;
}
} // namespace

namespace SyncBodies {

// Whole numbers are sent as double, which holds them exactly up to 9007199254740992 (2 to the
// power of 53). A transaction that has no local id yet sends local_id 0, and a missing note is
// sent as an empty string.
QJsonObject transaction(const Transaction &t)
{
    return QJsonObject{
        {QStringLiteral("user"), userValue(t.userId)},
        {QStringLiteral("amount"), double(t.amount)},
        {QStringLiteral("is_expense"), t.isExpense},
        {QStringLiteral("category"), t.category},
        {QStringLiteral("date"), DateText::formatUtc(t.date)},
        {QStringLiteral("note"), t.note.value_or(QString())},
        {QStringLiteral("local_id"), double(t.id.value_or(0))},
    };
}

// A warning threshold of 0 is sent as it stands, but it does not come back as 0: on download,
// threshold() takes it as missing and the stored value stays.
QJsonObject budget(const Budget &b)
{
    return QJsonObject{
        {QStringLiteral("user"), userValue(b.userId)},
        {QStringLiteral("category"), b.category},
        {QStringLiteral("amount"), double(b.amount)},
        {QStringLiteral("period"), b.period},
        {QStringLiteral("warning_threshold"), b.warningThreshold},
        {QStringLiteral("local_id"), double(b.id.value_or(0))},
    };
}

QJsonObject goal(const Goal &g)
{
    return QJsonObject{
        {QStringLiteral("user"), userValue(g.userId)},
        {QStringLiteral("name"), g.name},
        {QStringLiteral("target_amount"), double(g.targetAmount)},
        {QStringLiteral("current_amount"), double(g.currentAmount)},
        {QStringLiteral("deadline"), DateText::formatUtc(g.deadline)},
        {QStringLiteral("icon_name"), g.iconName},
        {QStringLiteral("color_value"), double(g.colorValue)},
        {QStringLiteral("local_id"), double(g.id.value_or(0))},
    };
}

// The owner comes from the userId argument and not from c.category.userId, which toRow uses. The
// local id likewise comes from the wrapper and not from the category inside it.
QJsonObject category(const SyncableCategory &c, const QString &userId)
{
    return QJsonObject{
        {QStringLiteral("user"), userId},
        {QStringLiteral("name"), c.category.name},
        {QStringLiteral("is_expense"), c.category.isExpense},
        {QStringLiteral("icon_name"), c.category.iconName},
        {QStringLiteral("color_value"), double(c.category.colorValue)},
        {QStringLiteral("local_id"), double(c.localId)},
    };
}

} // namespace SyncBodies

// Builds the comma-separated field list from the type's own value columns plus three fields shared
// by the types. For categories this gives
// "name,is_expense,icon_name,color_value,local_id,id,updated".
QString EntitySyncConfigBase::downloadFields() const
{
    QStringList fields = valueColumns();
    fields << QStringLiteral("local_id") << QStringLiteral("id") << QStringLiteral("updated");
    return fields.join(u',');
}

// --- transactions ---------------------------------------------------------

SqlRow TransactionSyncConfig::recordToDownloadMap(const QJsonObject &r) const
{
    // Names and values are paired by position, so a column added or moved here needs the same
    // change in the value list below.
    static const QStringList columns{QStringLiteral("amount"), QStringLiteral("is_expense"), QStringLiteral("category"),
                                     QStringLiteral("date"),   QStringLiteral("note"),       QStringLiteral("local_id"),
                                     QStringLiteral("pb_id")};
    // The amount enters as 0 only to hold its place in the column order. withAmounts also receives
    // the record and settles the amount from it, which can mean that the column is left out.
    return SyncValues::withAmounts(
        tableName(),
        SqlRow(columns,
               QVariantList{qint64(0), flag(r, QStringLiteral("is_expense")), text(r, QStringLiteral("category")),
                            text(r, QStringLiteral("date")), text(r, QStringLiteral("note")),
                            integer(r, QStringLiteral("local_id")), text(r, QStringLiteral("id"))}),
        r);
}

// The map's local_id is not copied into the row. is_synced is 1 and is_deleted is 0 because the
// values come from the server and so leave nothing to upload.
SqlRow TransactionSyncConfig::buildInsertRow(const SqlRow &m, const QString &userId) const
{
    static const QStringList columns{
        QStringLiteral("user_id"),  QStringLiteral("amount"),    QStringLiteral("is_expense"),
        QStringLiteral("category"), QStringLiteral("date"),      QStringLiteral("note"),
        QStringLiteral("pb_id"),    QStringLiteral("is_synced"), QStringLiteral("is_deleted")};
    // The map is passed along with the row so that a missing amount can be told from a zero one: a
    // map with amount 0 keeps the column, a map without amount loses it.
    return withoutLeftOut(
        SqlRow(columns, QVariantList{userId, m.value(u"amount").toLongLong(), flagColumn(m.value(u"is_expense")),
                                     m.value(u"category").toString(),
                                     SyncValues::transactionRowDate(m.value(u"date").toString()),
                                     m.value(u"note").toString(), m.value(u"pb_id").toString(), qint64(1), qint64(0)}),
        m, SyncValues::amountColumns(tableName()));
}

// These names also feed downloadFields, so a new value field read in recordToDownloadMap must be
// added here too, or the field list will lack it.
QStringList TransactionSyncConfig::valueColumns() const
{
    return {QStringLiteral("amount"), QStringLiteral("is_expense"), QStringLiteral("category"), QStringLiteral("date"),
            QStringLiteral("note")};
}

// --- budgets ----------------------------------------------------------------

SqlRow BudgetSyncConfig::recordToDownloadMap(const QJsonObject &r) const
{
    static const QStringList columns{QStringLiteral("category"), QStringLiteral("amount"),
                                     QStringLiteral("period"),   QStringLiteral("warning_threshold"),
                                     QStringLiteral("local_id"), QStringLiteral("pb_id")};
    // The threshold is carried over without judging it; whether it counts as set is decided by
    // threshold() when the row is built.
    return SyncValues::withAmounts(
        tableName(),
        SqlRow(columns, QVariantList{text(r, QStringLiteral("category")), qint64(0), text(r, QStringLiteral("period")),
                                     SyncValues::real(r, QStringLiteral("warning_threshold")),
                                     integer(r, QStringLiteral("local_id")), text(r, QStringLiteral("id"))}),
        r);
}

// Built step by step instead of from a fixed column list, because the threshold may be absent.
// With the amount present, a threshold of 0.9 gives a row of eight columns and a threshold of 0
// gives seven.
SqlRow BudgetSyncConfig::buildInsertRow(const SqlRow &m, const QString &userId) const
{
    SqlRow row{{QStringLiteral("user_id"), userId},
               {QStringLiteral("category"), m.value(u"category").toString()},
               {QStringLiteral("amount"), m.value(u"amount").toLongLong()},
               {QStringLiteral("period"), m.value(u"period").toString()}};
    row = withoutLeftOut(row, m, SyncValues::amountColumns(tableName()));
    // Left out when the record holds none, so an update keeps the local
    // value and an insert takes the column default 0.8.
    if (const auto t = threshold(m))
        row.insert(QStringLiteral("warning_threshold"), *t);
    row.insert(QStringLiteral("pb_id"), m.value(u"pb_id").toString());
    row.insert(QStringLiteral("is_synced"), qint64(1));
    row.insert(QStringLiteral("is_deleted"), qint64(0));
    return row;
}

QStringList BudgetSyncConfig::valueColumns() const
{
    return {QStringLiteral("category"), QStringLiteral("amount"), QStringLiteral("period"),
            QStringLiteral("warning_threshold")};
}

// --- goals ------------------------------------------------------------------

SqlRow GoalSyncConfig::recordToDownloadMap(const QJsonObject &r) const
{
    static const QStringList columns{QStringLiteral("name"),           QStringLiteral("target_amount"),
                                     QStringLiteral("current_amount"), QStringLiteral("deadline"),
                                     QStringLiteral("icon_name"),      QStringLiteral("color_value"),
                                     QStringLiteral("local_id"),       QStringLiteral("pb_id")};
    // Both zeros are placeholders, for target_amount and current_amount, and withAmounts settles
    // them from the record.
    return SyncValues::withAmounts(
        tableName(),
        SqlRow(columns,
               QVariantList{text(r, QStringLiteral("name")), qint64(0), qint64(0), text(r, QStringLiteral("deadline")),
                            text(r, QStringLiteral("icon_name")), integer(r, QStringLiteral("color_value")),
                            integer(r, QStringLiteral("local_id")), text(r, QStringLiteral("id"))}),
        r);
}

SqlRow GoalSyncConfig::buildInsertRow(const SqlRow &m, const QString &userId) const
{
    static const QStringList columns{QStringLiteral("user_id"),       QStringLiteral("name"),
                                     QStringLiteral("target_amount"), QStringLiteral("current_amount"),
                                     QStringLiteral("deadline"),      QStringLiteral("icon_name"),
                                     QStringLiteral("color_value"),   QStringLiteral("pb_id"),
                                     QStringLiteral("is_synced"),     QStringLiteral("is_deleted")};
    // Each amount column is judged on its own: a map that has target_amount but lacks
    // current_amount updates the target and leaves the stored current amount alone.
    return withoutLeftOut(
        SqlRow(columns,
               QVariantList{userId, m.value(u"name").toString(), m.value(u"target_amount").toLongLong(),
                            m.value(u"current_amount").toLongLong(),
                            SyncValues::rowDateOrNow(m.value(u"deadline").toString()), m.value(u"icon_name").toString(),
                            m.value(u"color_value").toLongLong(), m.value(u"pb_id").toString(), qint64(1), qint64(0)}),
        m, SyncValues::amountColumns(tableName()));
}

QStringList GoalSyncConfig::valueColumns() const
{
    return {QStringLiteral("name"),     QStringLiteral("target_amount"), QStringLiteral("current_amount"),
            QStringLiteral("deadline"), QStringLiteral("icon_name"),     QStringLiteral("color_value")};
}

// --- categories ---------------------------------------------------------------

SqlRow CategorySyncConfig::recordToDownloadMap(const QJsonObject &r) const
{
    static const QStringList columns{QStringLiteral("name"),      QStringLiteral("is_expense"),
                                     QStringLiteral("icon_name"), QStringLiteral("color_value"),
                                     QStringLiteral("local_id"),  QStringLiteral("pb_id")};
    // Categories have no amount column, so the map is returned directly, without withAmounts.
    return SqlRow(columns, QVariantList{text(r, QStringLiteral("name")), flag(r, QStringLiteral("is_expense")),
                                        text(r, QStringLiteral("icon_name")), integer(r, QStringLiteral("color_value")),
                                        integer(r, QStringLiteral("local_id")), text(r, QStringLiteral("id"))});
}

SqlRow CategorySyncConfig::buildInsertRow(const SqlRow &m, const QString &userId) const
{
    static const QStringList columns{QStringLiteral("user_id"),     QStringLiteral("name"),
                                     QStringLiteral("is_expense"),  QStringLiteral("icon_name"),
                                     QStringLiteral("color_value"), QStringLiteral("pb_id"),
                                     QStringLiteral("is_synced"),   QStringLiteral("is_deleted")};
    // No column is left out here, so the row has the same eight each time. A value the map lacks
    // is written as an empty text or 0, and an update with this row would overwrite the stored
    // one.
    return SqlRow(columns, QVariantList{userId, m.value(u"name").toString(), flagColumn(m.value(u"is_expense")),
                                        m.value(u"icon_name").toString(), m.value(u"color_value").toLongLong(),
                                        m.value(u"pb_id").toString(), qint64(1), qint64(0)});
}

QStringList CategorySyncConfig::valueColumns() const
{
    return {QStringLiteral("name"), QStringLiteral("is_expense"), QStringLiteral("icon_name"),
            QStringLiteral("color_value")};
}

// Builds the row from the local entity, not from a download map. It carries no pb_id, is_synced or
// is_deleted, so the row by itself says nothing about the category's sync state; a caller that
// needs those columns has to add them.
SqlRow CategorySyncConfig::toRow(const SyncableCategory &c) const
{
    SqlRow row{{QStringLiteral("user_id"), c.category.userId},
               {QStringLiteral("name"), c.category.name},
               {QStringLiteral("is_expense"), qint64(c.category.isExpense ? 1 : 0)},
               {QStringLiteral("icon_name"), c.category.iconName},
               {QStringLiteral("color_value"), c.category.colorValue}};
    return row;
}
