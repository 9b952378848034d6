#include "data/services/sync/sync_store.h"

#include "data/services/local_db_service/db_connection.h"
#include "data/services/sync/entity_sync_config.h"
#include "data/services/sync/sync_values.h"

namespace SyncStore {

namespace {
QString sql(const char *pattern, const QString &table)
{
    return QString::fromLatin1(pattern).arg(table);
}

bool pending(qint64 isSynced, qint64 isDeleted)
{
    return isSynced != 1 || isDeleted == 1;
}

QString holderSql(const QString &table)
{
    return sql("SELECT pb_id, user_id FROM %1 WHERE id = ?", table);
}

QString knownSql(const QString &table)
{
    return sql("SELECT is_synced, is_deleted FROM %1 WHERE pb_id = ? AND user_id = ? LIMIT 1", table);
}

enum class Slot { Free, Taken, OwnRecord };

// What the row at a record's "local_id" means for a downloaded record that
// no row holds yet. OwnRecord: that row has no backend id and the record
// carries the id this device gives that row, so the record is the row's
// own, made by a push whose answer was lost or whose link has not run yet
// (pulls take no lock). The push links the row; a second row would make
// every later push of the first fail on the unique "pb_id".
// `selectHolder` is holderSql of the table.
Slot slotOf(DbConnection &db, const QString &table, const QString &selectHolder, qint64 local, const QString &pb,
            const QString &device)
{
    if (local < 1)
        return Slot::Taken;
    Slot slot = Slot::Free;
    db.forEach(selectHolder, {local}, [&](const DbRowView &holder) {
        const bool linked = !holder.isNull(0) && !holder.utf8(0).isEmpty();
        slot = !linked && pb == SyncValues::ownRecordId(device, holder.text(1), table, local) ? Slot::OwnRecord
                                                                                              : Slot::Taken;
    });
    return slot;
}

// Whether the row holding `pb` of the user is pending (isPending); none when
// no row holds it. `selectKnown` is knownSql of the table.
std::optional<bool> pendingHolder(DbConnection &db, const QString &selectKnown, const QString &pb,
                                  const QString &userId)
{
    std::optional<bool> held;
    db.forEach(selectKnown, {pb, userId},
               [&](const DbRowView &row) { held = pending(row.integer(0), row.integer(1)); });
    return held;
}

// Inserts the row of a downloaded record that no row holds yet, and whose
// slot is not OwnRecord: under its "local_id" when that id is free, so the
// id matches the record's, else under a new id, which it gives.
std::optional<qint64> insertDownloaded(DbConnection &db, const QString &table, Slot slot, qint64 local,
                                       const SqlRow &downloaded)
{
    const SqlRow row = SyncValues::withLeftOutAmounts(table, downloaded);
    if (slot != Slot::Free)
        return db.insert(table, row).lastInsertId;
    db.insertWithId(table, local, row);
    return std::nullopt;
}

QString readStamp(DbConnection &db, const QString &table, const QString &userId, const QString &pbId)
{
    return db
        .scalar(QStringLiteral("SELECT updated FROM sync_row_stamps WHERE user_id = ? AND tbl = ? AND pb_id = ?"),
                {userId, table, pbId})
        .toString();
}

void writeStamp(DbConnection &db, const QString &table, const QString &userId, const QString &pbId,
                const QString &stamp)
{
    if (stamp.isEmpty())
        db.execute(QStringLiteral("DELETE FROM sync_row_stamps WHERE user_id = ? AND tbl = ? AND pb_id = ?"),
                   {userId, table, pbId});
    else
        db.execute(QStringLiteral("INSERT OR REPLACE INTO sync_row_stamps (user_id, tbl, pb_id, updated) "
                                  "VALUES (?, ?, ?, ?)"),
                   {userId, table, pbId, stamp});
}

void createRowStamps(DbConnection &db)
{
    // Beside the record tables, as the device id is: the tables keep their
    // own columns.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_row_stamps (user_id TEXT NOT NULL, tbl TEXT NOT NULL, "
                              "pb_id TEXT NOT NULL, updated TEXT NOT NULL, PRIMARY KEY (user_id, tbl, pb_id)) "
                              "WITHOUT ROWID"));
}

// The stamps of one write of downloaded records: which rows keep what they
// hold, and the stamp of each version written.
class StampBook
{
public:
    StampBook(DbConnection &db, const QString &table, const QString &userId, const Stamps *stamps, const Stamps *before)
        : m_db(db),
          m_table(table),
          m_userId(userId),
          m_stamps(stamps),
          m_before(before)
    {
        if (m_stamps)
            createRowStamps(db);
    }
    // Whether the row of `pb` holds a newer version than the downloaded one,
    // written after the stamps of `before` were taken: a realtime event
    // while the download ran. The server's texts order as its times do. A
    // stamp that merely differs (a clock stepped back, a server restored)
    // does not keep the row.
    bool keepsNewer(const QString &pb) const
    {
        if (!m_stamps)
            return false;
        const QString held = readStamp(m_db, m_table, m_userId, pb);
        const QString downloaded = m_stamps->value(pb);
        const QString taken = m_before ? m_before->value(pb) : QString();
        return !held.isEmpty() && held != taken && !downloaded.isEmpty() && held > downloaded;
    }
    // The row of `pb` now holds the downloaded version.
    void written(const QString &pb) const
    {
        if (m_stamps)
            writeStamp(m_db, m_table, m_userId, pb, m_stamps->value(pb));
    }

private:
    DbConnection &m_db;
    const QString &m_table;
    const QString &m_userId;
    const Stamps *m_stamps;
    const Stamps *m_before;
};
} // namespace

bool isPending(const SqlRow &row)
{
    return pending(row.value(u"is_synced").toLongLong(), row.value(u"is_deleted").toLongLong());
}

QString deviceId(DbConnection &db)
{
    // Kept beside the record tables but outside them, so clearing the user
    // data keeps the id: the backend ids this device derives stay its own.
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"));
    const QVariant stored =
        db.scalar(QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {QStringLiteral("device_id")});
    if (stored.isValid() && !stored.toString().isEmpty())
        return stored.toString();
    const QString id = SyncValues::newDeviceId();
    db.execute(QStringLiteral("INSERT OR IGNORE INTO sync_meta (key, value) VALUES (?, ?)"),
               {QStringLiteral("device_id"), id});
    return db.scalar(QStringLiteral("SELECT value FROM sync_meta WHERE key = ?"), {QStringLiteral("device_id")})
        .toString();
}

QList<SqlRow> pendingDeletions(DbConnection &db, const QString &table, const QString &userId)
{
    DbConnection::checkIdentifier(table);
    return db.query(sql("SELECT * FROM %1 WHERE user_id = ? AND is_deleted = 1", table), {userId});
}

QList<SqlRow> pendingChanges(DbConnection &db, const QString &table, const QString &userId)
{
    DbConnection::checkIdentifier(table);
    return db.query(
        sql("SELECT * FROM %1 WHERE user_id = ? AND is_deleted = 0 AND (is_synced = 0 OR pb_id IS NULL)", table),
        {userId});
}

bool pbIdHeldByOther(DbConnection &db, const QString &table, const QString &pbId, qint64 localId)
{
    DbConnection::checkIdentifier(table);
    return db.scalar(sql("SELECT 1 FROM %1 WHERE pb_id = ? AND id != ? LIMIT 1", table), {pbId, localId}).isValid();
}

std::optional<LinkedRecord> rowRecord(DbConnection &db, const QString &table, qint64 localId)
{
    DbConnection::checkIdentifier(table);
    const auto row = db.queryOne(sql("SELECT pb_id, user_id FROM %1 WHERE id = ?", table), {localId});
    if (!row)
        return std::nullopt;
    const QVariant v = row->value(u"pb_id");
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return std::nullopt;
    return LinkedRecord{v.toString(), row->value(u"user_id").toString()};
}

void deleteRow(DbConnection &db, const QString &table, qint64 localId)
{
    DbConnection::checkIdentifier(table);
    db.execute(sql("DELETE FROM %1 WHERE id = ? AND is_deleted = 1", table), {localId});
}

void deleteRows(DbConnection &db, const QString &table, const QList<qint64> &localIds)
{
    DbConnection::checkIdentifier(table);
    const QString statement = sql("DELETE FROM %1 WHERE id = ? AND is_deleted = 1", table);
    db.transaction([&] {
        for (const qint64 id : localIds)
            db.execute(statement, {id});
    });
}

void markUnsynced(DbConnection &db, const QString &table, qint64 localId)
{
    DbConnection::checkIdentifier(table);
    db.execute(sql("UPDATE %1 SET is_synced = 0 WHERE id = ?", table), {localId});
}

void markDeletePending(DbConnection &db, const QString &table, qint64 localId)
{
    DbConnection::checkIdentifier(table);
    db.execute(sql("UPDATE %1 SET is_deleted = 1, is_synced = 0 WHERE id = ?", table), {localId});
}

bool linkPushed(DbConnection &db, const QString &table, qint64 localId, const QString &pbId,
                const QStringList &valueColumns, const SqlRow &sent)
{
    DbConnection::checkIdentifier(table);
    QString where = QStringLiteral("id = ? AND is_deleted = 0");
    QVariantList args{pbId, localId};
    for (const QString &column : valueColumns) {
        DbConnection::checkIdentifier(column);
        where += QStringLiteral(" AND %1 IS ?").arg(column);
        args.append(sent.value(column));
    }
    bool marked = false;
    db.transaction([&] {
        marked = db.execute(sql("UPDATE %1 SET pb_id = ?, is_synced = 1 WHERE ", table) + where, args).changes > 0;
        if (!marked) {
            // Changed or deleted while the request was out: keep the link so
            // the next push updates this record instead of making another,
            // and leave the row pending with its newer values.
            db.execute(sql("UPDATE %1 SET pb_id = ? WHERE id = ? AND pb_id IS NULL", table), {pbId, localId});
        }
    });
    return marked;
}

QSet<qint64> heldByOthers(DbConnection &db, const QString &table, const QList<QPair<QString, qint64>> &targets)
{
    QSet<qint64> held;
    for (const auto &[pbId, localId] : targets)
        if (pbIdHeldByOther(db, table, pbId, localId))
            held.insert(localId);
    return held;
}

int linkPushedAll(DbConnection &db, const QString &table, const QList<PushedRow> &rows, const QStringList &valueColumns)
{
    int marked = 0;
    db.transaction([&] {
        for (const PushedRow &row : rows)
            marked += linkPushed(db, table, row.localId, row.pbId, valueColumns, row.sent) ? 1 : 0;
    });
    return marked;
}

QSet<QString> syncedPbIds(DbConnection &db, const QString &table, const QString &userId)
{
    DbConnection::checkIdentifier(table);
    QSet<QString> ids;
    db.forEach(sql("SELECT pb_id FROM %1 WHERE user_id = ? AND is_synced = 1 AND pb_id IS NOT NULL", table), {userId},
               [&](const DbRowView &r) { ids.insert(r.text(0)); });
    return ids;
}

MergeResult merge(DbConnection &db, const EntitySyncConfigBase &config, const QString &userId,
                  const QList<SqlRow> &maps, bool complete, const QSet<QString> &removable, const QSet<QString> *listed,
                  const Stamps *stamps, const Stamps *before)
{
    const QString table = config.tableName();
    DbConnection::checkIdentifier(table);
    const QString device = deviceId(db);
    const QString selectHolder = holderSql(table);
    const QString selectKnown = knownSql(table);
    const QString knownWhere = QStringLiteral("pb_id = ? AND user_id = ?");
    const QString selectByName =
        sql("SELECT id FROM %1 WHERE name = ? AND is_expense = ? AND user_id = ? AND is_deleted = 0 LIMIT 1", table);
    const QString linkByName = sql("UPDATE %1 SET pb_id = ?, is_synced = 1 WHERE id = ?", table);
    const StampBook book(db, table, userId, stamps, before);

    MergeResult result;
    QSet<QString> remoteIds;
    remoteIds.reserve(maps.size());
    for (const SqlRow &map : maps) {
        const QString pb = map.value(u"pb_id").toString();
        if (pb.isEmpty())
            continue;
        remoteIds.insert(pb);
        const qint64 local = map.value(u"local_id").toLongLong();
        SqlRow row = config.buildInsertRow(map, userId);

        if (const std::optional<bool> pending = pendingHolder(db, selectKnown, pb, userId)) {
            // A row with changes or a deletion not yet confirmed keeps them:
            // the next push sends the local state.
            if (!*pending && !book.keepsNewer(pb)) {
                db.update(table, row, knownWhere, {pb, userId});
                book.written(pb);
                ++result.written;
            }
            continue;
        }
        // Before the link by name: that would hand the record to another
        // row while its own row still waits for the push.
        const Slot slot = slotOf(db, table, selectHolder, local, pb, device);
        if (slot == Slot::OwnRecord)
            continue;
        if (config.linksByName()) {
            const QVariant id = db.scalar(selectByName, {map.value(u"name").toString(),
                                                         qint64(map.value(u"is_expense").toBool() ? 1 : 0), userId});
            if (id.isValid()) {
                db.execute(linkByName, {pb, id});
                book.written(pb);
                ++result.written;
                continue;
            }
        }
        if (const auto newId = insertDownloaded(db, table, slot, local, row))
            result.relocated.append({pb, *newId});
        book.written(pb);
        ++result.written;
    }

    // Only rows of `removable` may go: with none, the table is not read.
    if (complete && !removable.isEmpty()) {
        QList<qint64> gone;
        db.forEach(sql("SELECT id, pb_id FROM %1 WHERE user_id = ? AND is_synced = 1 AND pb_id IS NOT NULL", table),
                   {userId}, [&](const DbRowView &r) {
                       const QString pb = r.text(1);
                       const bool onServer = listed ? listed->contains(pb) : remoteIds.contains(pb);
                       if (!onServer && removable.contains(pb))
                           gone.append(r.integer(0));
                   });
        const QString del = sql("DELETE FROM %1 WHERE id = ?", table);
        for (qint64 id : gone)
            db.execute(del, {id});
        result.removed = int(gone.size());
    }
    return result;
}

Stamps rowStamps(DbConnection &db, const QString &table, const QString &userId)
{
    DbConnection::checkIdentifier(table);
    createRowStamps(db);
    Stamps stamps;
    db.forEach(sql("SELECT t.pb_id, s.updated FROM %1 t LEFT JOIN sync_row_stamps s ON s.user_id = t.user_id AND "
                   "s.tbl = ? AND s.pb_id = t.pb_id WHERE t.user_id = ? AND t.pb_id IS NOT NULL",
                   table),
               {table, userId},
               [&](const DbRowView &r) { stamps.insert(r.text(0), r.isNull(1) ? QString() : r.text(1)); });
    return stamps;
}

QString rowStamp(DbConnection &db, const QString &table, const QString &userId, const QString &pbId)
{
    createRowStamps(db);
    return readStamp(db, table, userId, pbId);
}

void setRowStamp(DbConnection &db, const QString &table, const QString &userId, const QString &pbId,
                 const QString &stamp)
{
    createRowStamps(db);
    writeStamp(db, table, userId, pbId, stamp);
}

int restore(DbConnection &db, const EntitySyncConfigBase &config, const QString &userId, const QList<SqlRow> &maps,
            const Stamps *stamps, const Stamps *before)
{
    const QString table = config.tableName();
    DbConnection::checkIdentifier(table);
    const QString device = deviceId(db);
    const QString selectHolder = holderSql(table);
    const QString selectKnown = knownSql(table);
    const StampBook book(db, table, userId, stamps, before);
    int count = 0;
    for (const SqlRow &map : maps) {
        const QString pb = map.value(u"pb_id").toString();
        if (pb.isEmpty())
            continue;
        SqlRow row = config.buildInsertRow(map, userId);
        if (const std::optional<bool> pending = pendingHolder(db, selectKnown, pb, userId)) {
            // The sign-in's clearing keeps the rows not yet synchronised;
            // their local state wins until the next push.
            if (*pending || book.keepsNewer(pb))
                continue;
            db.update(table, row, QStringLiteral("pb_id = ? AND user_id = ?"), {pb, userId});
        } else {
            // The id is free only when no row holds it: a kept row, or an
            // earlier record of this step, may.
            const qint64 local = map.value(u"local_id").toLongLong();
            const Slot slot = slotOf(db, table, selectHolder, local, pb, device);
            if (slot == Slot::OwnRecord)
                continue;
            insertDownloaded(db, table, slot, local, row);
        }
        book.written(pb);
        ++count;
    }
    return count;
}

} // namespace SyncStore
