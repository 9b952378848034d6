#pragma once

#include "core/errors.h"
#include "data/services/sync/entity_sync_config.h"
#include "data/services/sync/sync_backend.h"
#include "domain/entities/sql_row.h"

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class LocalDbService;

// Raised inside a push before a request it may no longer send: it was
// stopped, the login is no longer its user's, or the server refused that
// login or a check of it did not accept (`why` then says what it found).
// The push ends there.
class PushStopped : public AppException
{
public:
    explicit PushStopped(QString why = QString::fromUtf8("the login changed"))
        : AppException(QString::fromUtf8("the push was stopped: ") + why),
          m_why(std::move(why))
    {}
    const QString &why() const noexcept { return m_why; }

private:
    QString m_why;
};

// The result of a full download of one collection.
struct DownloadResult
{
    QList<SqlRow> maps; ///< download maps, one per record, in backend order
    bool ok = false;    ///< every page arrived
    /// The listing was read whole: by key, every page in order up to a short
    /// one; by page number, as many distinct records as the reported total.
    bool complete = false;
    /// Backend id to the server's "updated" of the version downloaded.
    QHash<QString, QString> stamps;
};

/// Takes the parts of a download as they arrive, each with its maps and
/// stamps (a download handing its parts out keeps none itself).
using DownloadSink = std::function<void(DownloadResult)>;
/// Takes the records of a listing as they arrive, in no set order.
using RecordSink = std::function<void(QList<QJsonObject>)>;

// The records this device made for a user's rows, as the backend listed them.
struct ExistingIds
{
    QHash<qint64, QString> ids; ///< local id to backend id
    /// The id of every record listed, also those that link to no row here.
    QSet<QString> listed;
    /// The listing was read whole (see DownloadResult::complete): an id
    /// missing from `listed` had no record when it was read. False on any
    /// failure.
    bool ok = false;
};

// The generic push, download and pull of the synchronised kinds. Every
// operation takes the kind's configuration; the engine knows no kind. It
// keeps no state but this database's device id and the deletions its
// running pushes have taken on.
class SyncEngine : public QObject
{
    Q_OBJECT
public:
    /// Largest page the backend serves.
    static constexpr int pageSize = 1000;
    /// The page size of the listings (smaller in tests, to reach several
    /// pages with a few records).
    void setListPageSize(int size) { m_pageSize = std::clamp(size, 1, pageSize); }
    /// A listing by key whose first page comes back full with at least
    /// this many records reads the rest in ranges of ids side by side (in
    /// tests, fewer, to reach ranges with a few records).
    void setListSplitFrom(int records) { m_splitFrom = std::max(records, 1); }

    SyncEngine(LocalDbService *db, SyncBackend *backend, QObject *parent = nullptr);
    ~SyncEngine() override;

    /// The process-wide engine (the first one made).
    static SyncEngine *instance();

    /// Awaited by a push between two batches of its deletions, so that the
    /// pushes waiting for it run meanwhile; raises to end the push there.
    using PushPause = std::function<QCoro::Task<>()>;

    /// Pushes every pending deletion and change of the user's rows. Raises
    /// only for failures outside the per-row handling. Deletions that a
    /// push let in by `pause` finds already taken on by the paused push are
    /// left to it.
    virtual QCoro::Task<> syncPending(QString userId, const EntitySyncConfigBase &config, PushPause pause = {});
    /// Local id to backend id of the records this device made for the user's
    /// rows, over every page, and whether the listing was read whole; empty
    /// and not ok on failure.
    virtual QCoro::Task<ExistingIds> getExistingLocalIds(QString userId, const EntitySyncConfigBase &config);
    /// Pushes one entity at once and gives it back with its backend id and
    /// synchronised flag set. Raises only when the database is not open or
    /// the last-resort write fails.
    template <typename T> QCoro::Task<T> syncSingle(T entity, const EntitySyncConfig<T> &config);
    /// Deletes the backend record of a row, then the row. Raises only when
    /// the database is not open or the last-resort write fails.
    virtual QCoro::Task<> deleteFromCloud(qint64 localId, const EntitySyncConfigBase &config);
    /// The login's records of the collection as download maps; empty when
    /// signed out or on failure.
    virtual QCoro::Task<QList<SqlRow>> downloadFromCloud(const EntitySyncConfigBase &config);
    /// Every page of the login's records, with whether it succeeded and is
    /// complete. With `userId`, nothing is read (logged, not ok) unless the
    /// login is that user's. With `parts`, each part is handed to it as it
    /// arrives, and the result holds no maps.
    virtual QCoro::Task<DownloadResult> downloadAll(const EntitySyncConfigBase &config, QString userId = QString(),
                                                    DownloadSink parts = {});
    /// Downloads and merges into the table, the server winning over
    /// synchronised rows. Once rows hold records, a listing of every
    /// record's id and stamp tells which records changed since their rows
    /// were written: only those are downloaded, and the listing serves the
    /// removal of rows whose record is gone. Does nothing (logged) when the login is
    /// not `userId`'s. Never raises.
    virtual QCoro::Task<> pullAndMerge(QString userId, const EntitySyncConfigBase &config);

    /// Ends every running push, single push and remote delete before its
    /// next request (sign-out): a request in flight still ends, none is sent
    /// after it, and the rows not reached stay pending.
    void stopPushes() { ++m_pushEpoch; }

    /// This database's device id (made on first use).
    QCoro::Task<QString> deviceId();
    /// The backend id this device gives the record of a user's row.
    QCoro::Task<QString> ownRecordId(QString userId, QString table, qint64 localId);

    LocalDbService *database() const { return m_db; }
    SyncBackend *backend() const { return m_backend; }

protected:
    struct SingleOutcome
    {
        QString pbId;
        bool synced = false;
    };
    /// The row-level part of syncSingle.
    virtual QCoro::Task<SingleOutcome> syncSingleRow(qint64 localId, std::optional<QString> pbId, QJsonObject body,
                                                     SqlRow sent, const EntitySyncConfigBase &config);

private:
    /// Whether the server refused the login in this pass, and what it found.
    /// An acceptance is not kept: it says nothing of answers given after it.
    struct LoginProof
    {
        bool refused = false;
        /// A check of a push that did not accept (no answer, an answer
        /// that is not the server's, an account it no longer serves): the
        /// push sends nothing more, and its rows stay pending.
        bool unconfirmed = false;
        QString cause;
        /// The check of the pass under way, when one is: another caller
        /// waits for it and takes its refusal, so that the server is asked
        /// once for answers that arrive together.
        std::optional<QFuture<void>> checking;
    };
    /// Whom a pass sends for: the user whose rows it handles, the stop epoch
    /// and the login epoch it began in, and whether the server refused the
    /// login in this pass. Every request of the pass goes under that one
    /// login, or is not sent.
    struct Sender
    {
        QString userId;
        quint64 epoch = 0;
        quint64 loginEpoch = 0;
        std::shared_ptr<LoginProof> proof = std::make_shared<LoginProof>();
        /// A push: a check that does not accept ends it, as a refusal does.
        bool pushing = false;
    };
    /// The sender of a pass that begins now. Taken before the pass's first
    /// request, so that a check can only vouch for answers given under it.
    Sender senderFor(const QString &userId) const;
    /// Asks the server whether it still takes the sender's login, after an
    /// answer that refused a write or missed a record; `cause` gets what it
    /// found. A refusal holds for the rest of the pass. Raises PushStopped
    /// when the login is refused, or when the pass may no longer send (also
    /// when the login is no longer the one the pass began under). For a
    /// push, also when the check does not accept: that holds for the rest
    /// of the push too.
    QCoro::Task<SyncBackend::LoginCheck> confirmLogin(Sender sender, QString *cause = nullptr);
    /// The one rule by which an answer proves a record gone (a 404, or a
    /// record missing from a listing or a download): only when a check of
    /// the login made after that answer, under the login the request went
    /// under, accepts (the server serves a token it refuses as a guest, who
    /// sees nothing). Await it after the last of those answers, never
    /// before one. Raises as confirmLogin.
    QCoro::Task<bool> absenceCounts(Sender sender);
    /// Why a push of the sender stopped: the refusal of its login, or else
    /// `stop`'s own reason.
    static QString stopCause(const Sender &sender, const PushStopped &stop);
    /// Raises PushStopped unless the push was not stopped and the login is
    /// still the sender's user. Called right before each request; the
    /// client attaches the login's token as the request is made, so a
    /// request that passes is sent under that user's login.
    void requireSender(const Sender &sender) const;

    /// A write that the server named as the one that failed its batch.
    struct RefusedWrite
    {
        qsizetype index = 0; ///< among the writes first given
        int status = 0;      ///< the status of the server's answer to it
        QJsonObject answer;  ///< that answer
        QString error;
    };
    /// What became of the writes of runBatch, by index among those given.
    struct BatchRun
    {
        QList<qsizetype> stored;     ///< in the batch that went through
        QList<RefusedWrite> refused; ///< taken out, in the order they were named
        /// Updates taken out because a listing, vouched for by a check of
        /// the login after it, lacks their records (deleted elsewhere).
        QList<qsizetype> missing;
        QList<qsizetype> unsent; ///< left when a batch failed without naming a write
        QString error;           ///< why that batch failed
        /// The named write at which `keepBatching` ended the batching (it
        /// is among `unsent`).
        std::optional<RefusedWrite> stoppedAt;
    };
    /// Sends the writes as one batch. When the server names the write that
    /// failed it, that write is taken out and the others are sent as a batch
    /// again, until one goes through, none is left, or a batch fails without
    /// naming a write (on its way, on the server, or for a server that takes
    /// no batches). `keepBatching` may instead end the batching at a named
    /// write, which then counts as unsent. Each named write refused as a
    /// guest would be has the records of the batch's updates listed and the
    /// login confirmed after that, before the batch goes again: the updates
    /// whose records the listing lacks leave the batch with it. Raises
    /// PushStopped, sending nothing more, when the push may no longer send
    /// or the check does not accept.
    QCoro::Task<BatchRun> runBatch(QString collection, QList<RecordWrite> writes, Sender sender,
                                   std::function<bool(const RefusedWrite &)> keepBatching);

    /// The records among `ids` that a listing made now lacks, vouched for
    /// by a check of the login made after it (nothing is listed when `ids`
    /// is empty, the check is made all the same); none known when the
    /// listing failed. Raises PushStopped unless the check accepts.
    QCoro::Task<std::optional<QSet<QString>>> missingRecords(QString collection, QStringList ids, Sender sender);

    struct PushState;
    QCoro::Task<> pushWorker(std::shared_ptr<PushState> state);
    /// After a refusal of the row `localId` pushed on its own that a guest
    /// would get as well: lists the records of the rows of the push not yet
    /// done that update one, then checks the login; the rows whose records
    /// the listing lacks are not sent in this push. Waits for such a check
    /// under way instead, and asks anew only when that one did not find the
    /// row's record missing. Raises PushStopped unless the check accepts.
    QCoro::Task<> vouchRows(std::shared_ptr<PushState> state, qint64 localId);
    QCoro::Task<> pushRow(SqlRow row, std::shared_ptr<PushState> state);
    /// Takes batches of up to `limit` rows off the state's rows until none
    /// is left.
    QCoro::Task<> batchWorker(std::shared_ptr<PushState> state, int limit);
    /// Writes the rows as one batch and links them; when the batch fails,
    /// every row of it is pushed on its own.
    QCoro::Task<> pushBatch(QList<SqlRow> rows, std::shared_ptr<PushState> state);
    /// Pushes each row on its own, a few side by side.
    QCoro::Task<> pushEach(QList<SqlRow> rows, std::shared_ptr<PushState> state);
    /// Deletes the record of a row marked deleted, then the row. Raises
    /// PushStopped, sending nothing, when the push may no longer send.
    QCoro::Task<> deletePending(SqlRow row, const EntitySyncConfigBase &config, QString deviceId, Sender sender);
    /// The rows of a batch of deletions: those whose records are gone, and
    /// those to delete on their own.
    struct DeletedBatch
    {
        QList<qint64> gone;
        QList<SqlRow> alone;
    };
    /// Deletes the records of rows marked deleted as one batch, leaving the
    /// rows to the caller. Raises PushStopped when the push may no longer
    /// send.
    QCoro::Task<DeletedBatch> deleteBatch(QList<SqlRow> rows, const EntitySyncConfigBase &config, QString deviceId,
                                          Sender sender);
    /// Which of the records `ids` the sender's login still lists, in as few
    /// listings as the server's filter limits allow; none when a listing
    /// failed or came back incomplete.
    QCoro::Task<std::optional<QSet<QString>>> listedOf(QString collection, QStringList ids, Sender sender);
    /// Pushes the deletions of the user's rows, in batches between which
    /// `pause` is awaited when there are batches. Raises PushStopped.
    QCoro::Task<> pushDeletions(QList<SqlRow> rows, const EntitySyncConfigBase &config, QString deviceId, Sender sender,
                                PushPause pause);
    /// Creates a record under this device's id for the row, or updates it
    /// when an earlier create already made it (its answer lost). Gives the id.
    QCoro::Task<QString> createOwn(QString collection, QString ownId, QJsonObject body, Sender sender);
    /// Every record of `filter` with `fields`; `complete` tells whether the
    /// listing was read whole. By key when the backend lists so, else by
    /// page number with the totals checked.
    /// With `sink`, the records are handed to it as they arrive instead.
    QCoro::Task<QList<QJsonObject>> listAll(QString collection, QString filter, QString fields,
                                            bool *complete = nullptr, RecordSink sink = {});
    QCoro::Task<QList<QJsonObject>> listByKey(QString collection, QString filter, QString fields, bool *complete,
                                              RecordSink sink);
    /// What a pull of a table whose rows hold records read: the records
    /// whose stamps differ from those `held` by the rows here (or that no
    /// row holds), and the ids of every record (`listed`, with whether that
    /// listing was read whole).
    struct Changes
    {
        DownloadResult download;
        QSet<QString> listed;
    };
    QCoro::Task<Changes> downloadChanges(const EntitySyncConfigBase &config, QHash<QString, QString> held);
    bool signedIn() const;
    /// Whether the login is `userId`'s; logs the skipped `what` when not.
    bool loginOwns(const QString &userId, const QString &what) const;

    /// A row the server refused for its content, or whose record a vouched
    /// listing found gone: it stays pending, but the same write would meet
    /// the same answer, so it is not sent while it holds what it held then
    /// under the login of then.
    struct Parked
    {
        QByteArray fingerprint;
        quint64 loginEpoch = 0;
        QString why;
    };
    void park(const QString &table, const SqlRow &row, const QString &why);
    /// Takes out of a push's `rows` those parked unchanged under the
    /// current login, each logged as failed again.
    void leaveParked(const QString &table, QList<SqlRow> &rows);

    LocalDbService *m_db;
    SyncBackend *m_backend;
    QString m_deviceId;
    int m_pageSize = pageSize;
    int m_splitFrom = pageSize;
    quint64 m_pushEpoch = 0;
    /// Per table, the local ids of the deletions a running push took on.
    QHash<QString, QSet<qint64>> m_claimedDeletions;
    /// Per table, by local id.
    QHash<QString, QHash<qint64, Parked>> m_parked;
};

template <typename T> QCoro::Task<T> SyncEngine::syncSingle(T entity, const EntitySyncConfig<T> &config)
{
    const SingleOutcome outcome = co_await syncSingleRow(config.localIdOf(entity), config.pbIdOf(entity),
                                                         config.toPocketBaseMap(entity), config.toRow(entity), config);
    if (!outcome.pbId.isEmpty()) {
        config.setPbId(entity, outcome.pbId);
        config.setSynced(entity, outcome.synced);
    }
    co_return entity;
}
