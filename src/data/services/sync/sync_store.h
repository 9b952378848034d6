#pragma once

#include "domain/entities/sql_row.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class DbConnection;
class EntitySyncConfigBase;

// The engine's statements. Every function runs on the database thread with
// the one connection; table names come from the configurations (program
// text), every value is a bound "?" argument.
namespace SyncStore {

/// Whether a row keeps work for the push (changes or a deletion not yet
/// confirmed): a download or an event leaves its local state alone.
bool isPending(const SqlRow &row);

/// This database's device id, made and stored on first use.
QString deviceId(DbConnection &db);

/// Rows of the user marked deleted.
QList<SqlRow> pendingDeletions(DbConnection &db, const QString &table, const QString &userId);
/// Live rows of the user not yet synchronised or without backend id.
QList<SqlRow> pendingChanges(DbConnection &db, const QString &table, const QString &userId);
/// Whether a row other than `localId` holds `pbId`.
bool pbIdHeldByOther(DbConnection &db, const QString &table, const QString &pbId, qint64 localId);
/// A row's backend record and the user it belongs to.
struct LinkedRecord
{
    QString pbId;
    QString userId;
};
/// The record of a row; none when the row or its backend id is missing.
std::optional<LinkedRecord> rowRecord(DbConnection &db, const QString &table, qint64 localId);
/// Removes a row whose deletion the server confirmed, if it is still marked
/// deleted: a realtime event may have removed it meanwhile, and a new row
/// may have taken its id since.
void deleteRow(DbConnection &db, const QString &table, qint64 localId);
/// deleteRow for each of the rows, in one transaction.
void deleteRows(DbConnection &db, const QString &table, const QList<qint64> &localIds);
void markUnsynced(DbConnection &db, const QString &table, qint64 localId);
void markDeletePending(DbConnection &db, const QString &table, qint64 localId);

/// Links a pushed row to `pbId`. The row is marked synchronised only when it
/// still holds `sent` in every value column and is not marked deleted;
/// otherwise it keeps the link and stays pending. True when marked.
bool linkPushed(DbConnection &db, const QString &table, qint64 localId, const QString &pbId,
                const QStringList &valueColumns, const SqlRow &sent);

/// Of the (backend id, local id) pairs, the local ids whose backend id is
/// held by another row.
QSet<qint64> heldByOthers(DbConnection &db, const QString &table, const QList<QPair<QString, qint64>> &targets);

/// One row of a pushed batch: its id, the record it was written to and the
/// row as it was sent.
struct PushedRow
{
    qint64 localId = 0;
    QString pbId;
    SqlRow sent;
};
/// linkPushed for every row of a batch, in one transaction; gives how many
/// were marked synchronised.
int linkPushedAll(DbConnection &db, const QString &table, const QList<PushedRow> &rows,
                  const QStringList &valueColumns);

/// Backend ids of the user's synchronised rows (taken before a download, so
/// the removal step spares rows linked while it ran).
QSet<QString> syncedPbIds(DbConnection &db, const QString &table, const QString &userId);

struct MergeResult
{
    int written = 0;
    int removed = 0;
    /// Records inserted under a new local id: backend id to that id.
    QList<QPair<QString, qint64>> relocated;
};

/// The server's "updated" of each record version that a row holds, by
/// backend id.
using Stamps = QHash<QString, QString>;

/// Merges downloaded maps into the table (inside the caller's transaction).
/// The server wins over synchronised rows; pending rows are left alone, and
/// so is a record of this device's own for a row not yet linked to it (the
/// push links it). With `complete`, synchronised rows of `removable` whose
/// record is not among the maps are removed; with `listed`, those whose
/// record is not among `listed` (a listing of every record's id, when the
/// maps hold only what changed). With `stamps` (the downloaded versions'
/// stamps), each row written keeps its version's stamp, and a row whose
/// stamp has moved past `before` (the stamps taken before the download
/// began: realtime wrote it meanwhile) to one newer than the download's
/// keeps what it holds.
MergeResult merge(DbConnection &db, const EntitySyncConfigBase &config, const QString &userId,
                  const QList<SqlRow> &maps, bool complete, const QSet<QString> &removable,
                  const QSet<QString> *listed = nullptr, const Stamps *stamps = nullptr,
                  const Stamps *before = nullptr);

/// The stamp of the version each of the user's rows holds, by backend id;
/// an empty text for a row whose version is not known (linked by a push).
Stamps rowStamps(DbConnection &db, const QString &table, const QString &userId);
/// The stamp of the version the user's row of `pbId` holds; empty when not
/// known.
QString rowStamp(DbConnection &db, const QString &table, const QString &userId, const QString &pbId);
/// Notes that the user's row of `pbId` now holds the version of `stamp`.
void setRowStamp(DbConnection &db, const QString &table, const QString &userId, const QString &pbId,
                 const QString &stamp);

/// Writes downloaded maps into a table emptied for sign-in but for its rows
/// not yet synchronised (inside the caller's transaction), by the rules of
/// `merge` (also those of `stamps` and `before`); gives how many rows were
/// written.
int restore(DbConnection &db, const EntitySyncConfigBase &config, const QString &userId, const QList<SqlRow> &maps,
            const Stamps *stamps = nullptr, const Stamps *before = nullptr);

} // namespace SyncStore
