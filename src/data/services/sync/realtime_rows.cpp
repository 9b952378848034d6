#include "data/services/sync/realtime_rows.h"

#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/db_connection.h"
#include "data/services/sync/sync_store.h"
#include "data/services/sync/sync_values.h"
#include "domain/entities/date_text.h"

#include <QJsonValue>

#include <cmath>

namespace RealtimeRows {

namespace {
[[noreturn]] void wrongType(const QString &key)
{
    throw AppException(QStringLiteral("field \"%1\" has an unexpected type").arg(key));
}

bool absent(const QJsonValue &v)
{
    return v.isUndefined() || v.isNull();
}

QVariant strictInt(const QJsonObject &r, const QString &key, qint64 fallback)
{
    const QJsonValue v = r.value(key);
    if (absent(v))
        return fallback;
    if (!v.isDouble())
        wrongType(key);
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::abs(d) > 9.0e15)
        wrongType(key);
    return qint64(d);
}

// An amount field: 0 when absent or null, else the whole number it
// holds within AmountLimit::max. Anything else (a fraction, a number beyond
// the bound, another type) is one bad field: logged and none, so the row
// leaves that column out and the rest of the event still applies.
std::optional<qint64> strictAmount(const QJsonObject &r, const QString &key)
{
    const QJsonValue v = r.value(key);
    if (absent(v))
        return 0;
    if (v.isDouble() && SyncValues::isAmount(v.toDouble()))
        return qint64(v.toDouble());
    qCWarning(lcRealtime).noquote() << QStringLiteral("RealtimeSync: Record %1: field \"%2\" holds no amount (%3); "
                                                      "the field is skipped")
                                           .arg(SyncValues::text(r, QStringLiteral("id")), key,
                                                SyncValues::text(r, key));
    return std::nullopt;
}

QVariant strictText(const QJsonObject &r, const QString &key, const QVariant &fallback)
{
    const QJsonValue v = r.value(key);
    if (absent(v))
        return fallback;
    if (!v.isString())
        wrongType(key);
    return v.toString();
}

QVariant strictFlag(const QJsonObject &r, const QString &key, bool fallback)
{
    const QJsonValue v = r.value(key);
    if (absent(v))
        return qint64(fallback ? 1 : 0);
    if (!v.isBool())
        wrongType(key);
    return qint64(v.toBool() ? 1 : 0);
}

// A date as the backend sent it. An empty text would make the row unreadable
// (every reader parses it), so it counts as missing: the local time now.
QVariant strictDate(const QJsonObject &r, const QString &key)
{
    return SyncValues::rowDateOrNow(strictText(r, key, QString()).toString());
}

bool isDateColumn(const QString &column)
{
    return column == QStringLiteral("date") || column == QStringLiteral("deadline");
}

bool sameValue(const QString &column, const QVariant &stored, const QVariant &built)
{
    if (isDateColumn(column)) {
        const QDateTime a = DateText::tryParse(stored.toString());
        const QDateTime b = DateText::tryParse(built.toString());
        if (a.isValid() && b.isValid())
            return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
        return stored.toString() == built.toString();
    }
    if (column == QStringLiteral("note"))
        return stored.toString() == built.toString(); // null and "" are the same note
    if (column == QStringLiteral("warning_threshold"))
        return std::abs(stored.toDouble() - built.toDouble()) < 1e-9;
    const bool storedNull = !stored.isValid() || stored.isNull();
    const bool builtNull = !built.isValid() || built.isNull();
    if (storedNull || builtNull)
        return storedNull == builtNull;
    if (stored.typeId() == QMetaType::QString || built.typeId() == QMetaType::QString)
        return stored.toString() == built.toString();
    return stored.toLongLong() == built.toLongLong();
}
} // namespace

SqlRow transactionRow(const QJsonObject &r, const QString &userId)
{
    static const QStringList columns{QStringLiteral("user_id"),    QStringLiteral("amount"),
                                     QStringLiteral("is_expense"), QStringLiteral("category"),
                                     QStringLiteral("date"),       QStringLiteral("note"),
                                     QStringLiteral("is_synced"),  QStringLiteral("is_deleted")};
    return SyncValues::withAmounts(
        QStringLiteral("transactions"),
        SqlRow(columns, QVariantList{userId, qint64(0), strictFlag(r, QStringLiteral("is_expense"), true),
                                     strictText(r, QStringLiteral("category"), QStringLiteral("Lainnya")),
                                     strictDate(r, QStringLiteral("date")),
                                     strictText(r, QStringLiteral("note"), QVariant()), qint64(1), qint64(0)}),
        r, strictAmount);
}

SqlRow budgetRow(const QJsonObject &r, const QString &userId)
{
    SqlRow row{{QStringLiteral("user_id"), userId},
               {QStringLiteral("category"), strictText(r, QStringLiteral("category"), QString())},
               {QStringLiteral("amount"), qint64(0)},
               {QStringLiteral("period"), strictText(r, QStringLiteral("period"), QStringLiteral("monthly"))}};
    row = SyncValues::withAmounts(QStringLiteral("budgets"), row, r, strictAmount);
    const QJsonValue threshold = r.value(QStringLiteral("warning_threshold"));
    if (!absent(threshold)) {
        if (!threshold.isDouble())
            wrongType(QStringLiteral("warning_threshold"));
        // 0 is what the backend answers for a number never set.
        if (threshold.toDouble() > 0)
            row.insert(QStringLiteral("warning_threshold"), threshold.toDouble());
    }
    row.insert(QStringLiteral("is_synced"), qint64(1));
    row.insert(QStringLiteral("is_deleted"), qint64(0));
    return row;
}

SqlRow goalRow(const QJsonObject &r, const QString &userId)
{
    static const QStringList columns{
        QStringLiteral("user_id"),        QStringLiteral("name"),      QStringLiteral("target_amount"),
        QStringLiteral("current_amount"), QStringLiteral("deadline"),  QStringLiteral("icon_name"),
        QStringLiteral("color_value"),    QStringLiteral("is_synced"), QStringLiteral("is_deleted")};
    return SyncValues::withAmounts(
        QStringLiteral("goals"),
        SqlRow(columns, QVariantList{userId, strictText(r, QStringLiteral("name"), QString()), qint64(0), qint64(0),
                                     strictDate(r, QStringLiteral("deadline")),
                                     strictText(r, QStringLiteral("icon_name"), QStringLiteral("target")),
                                     strictInt(r, QStringLiteral("color_value"), 4288585374LL), qint64(1), qint64(0)}),
        r, strictAmount);
}

bool sameValues(const SqlRow &stored, const SqlRow &built)
{
    for (qsizetype i = 0; i < built.size(); ++i) {
        const QString &column = built.columns().at(i);
        if (!sameValue(column, stored.value(column), built.values().at(i)))
            return false;
    }
    return true;
}

bool apply(DbConnection &db, const QString &table, const QString &action, const QJsonObject &record,
           const SqlRow &built, const QString &userId, const QString &deviceId)
{
    DbConnection::checkIdentifier(table);
    const QString pbId = SyncValues::text(record, QStringLiteral("id"));
    if (pbId.isEmpty())
        return false;

    if (action == QStringLiteral("create") || action == QStringLiteral("update")) {
        const auto row =
            db.queryOne(QStringLiteral("SELECT * FROM %1 WHERE pb_id = ? AND user_id = ?").arg(table), {pbId, userId});
        const QString stamp = SyncValues::text(record, QStringLiteral("updated"));
        if (row) {
            // A row with changes or a deletion not yet confirmed keeps them;
            // the next push sends the local state.
            if (SyncStore::isPending(*row))
                return false;
            // An event of the version the row holds, or of an older one
            // (events may come late): the row stays. A server whose clock
            // went back stamps its versions older still; the next pull,
            // which compares the stamps for difference, brings those.
            const QString held = SyncStore::rowStamp(db, table, userId, pbId);
            if (!held.isEmpty() && !stamp.isEmpty() && stamp <= held)
                return false;
            if (!sameValues(*row, built)) {
                db.update(table, built, QStringLiteral("pb_id = ? AND user_id = ?"), {pbId, userId});
                SyncStore::setRowStamp(db, table, userId, pbId, stamp);
                return true;
            }
            // The same fields: the row now holds that version.
            SyncStore::setRowStamp(db, table, userId, pbId, stamp);
            return false;
        }

        SqlRow insert = SyncValues::withLeftOutAmounts(table, built);
        insert.insert(QStringLiteral("pb_id"), pbId);
        const QJsonValue localValue = record.value(QStringLiteral("local_id"));
        const qint64 local = localValue.isDouble() ? qint64(localValue.toDouble()) : 0;
        if (local > 0) {
            const auto holder =
                db.queryOne(QStringLiteral("SELECT pb_id, user_id FROM %1 WHERE id = ?").arg(table), {local});
            if (!holder) {
                SqlRow withId{{QStringLiteral("id"), local}};
                for (qsizetype i = 0; i < insert.size(); ++i)
                    withId.insert(insert.columns().at(i), insert.values().at(i));
                db.insert(table, withId);
                SyncStore::setRowStamp(db, table, userId, pbId, stamp);
                return true;
            }
            const QString holderPb = holder->value(u"pb_id").toString();
            const QString holderUser = holder->value(u"user_id").toString();
            // Our own row's record arriving before the push linked it: the
            // push links it; inserting would make a second row.
            if (holderPb == pbId ||
                (holderPb.isEmpty() && pbId == SyncValues::ownRecordId(deviceId, holderUser, table, local)))
                return false;
        }
        // A plain insert: INSERT OR REPLACE could silently delete another row.
        db.insert(table, insert);
        SyncStore::setRowStamp(db, table, userId, pbId, stamp);
        return true;
    }

    if (action == QStringLiteral("delete")) {
        // A row with unconfirmed local changes stays; its push will report
        // the missing record. A row marked deleted goes too, but it was no
        // longer shown: only a shown row's removal changes the lists (a
        // reset's own deletions come back as events, a batch at a time).
        const bool shown =
            db.execute(QStringLiteral("DELETE FROM %1 WHERE pb_id = ? AND user_id = ? AND is_synced = 1 AND "
                                      "is_deleted = 0")
                           .arg(table),
                       {pbId, userId})
                .changes > 0;
        db.execute(QStringLiteral("DELETE FROM %1 WHERE pb_id = ? AND user_id = ? AND is_deleted = 1").arg(table),
                   {pbId, userId});
        return shown;
    }
    return false;
}

} // namespace RealtimeRows
