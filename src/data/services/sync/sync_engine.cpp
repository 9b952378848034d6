#include "data/services/sync/sync_engine.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/pb_client_error.h"
#include "data/services/pocketbase/pb_filter.h"
#include "data/services/sync/download_writer.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_store.h"
#include "data/services/sync/sync_values.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPromise>
#include <QScopeGuard>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace {
SyncEngine *s_instance = nullptr;

// Requests of one listing kept in flight at once.
constexpr int parallelPages = 6;
// Rows of one push in flight at once; each row still runs its own steps in
// order.
constexpr int parallelRows = 6;
// Batches of one push in flight at once: the server runs them one after the
// other, so a second one only fills the time the first spends travelling.
constexpr int parallelBatches = 2;

QString errorText(const std::exception &e)
{
    return Errors::displayText(e);
}

// Whether a complete download lacks a record of the rows that a merge may
// remove.
bool vanishes(const QSet<QString> &removable, const QList<SqlRow> &maps)
{
    if (removable.isEmpty())
        return false;
    QSet<QString> listed;
    listed.reserve(maps.size());
    for (const SqlRow &map : maps)
        listed.insert(map.value(u"pb_id").toString());
    for (const QString &id : removable)
        if (!listed.contains(id))
            return true;
    return false;
}

QString recordGone()
{
    return QString::fromUtf8("its record is no longer on the server");
}

// The maps and the versions' stamps of downloaded records.
void takeRecords(DownloadResult &result, const EntitySyncConfigBase &config, const QList<QJsonObject> &records)
{
    result.maps.reserve(result.maps.size() + records.size());
    result.stamps.reserve(result.stamps.size() + records.size());
    for (const QJsonObject &r : records) {
        result.maps.append(config.recordToDownloadMap(r));
        result.stamps.insert(SyncValues::text(r, QString::fromUtf8("id")),
                             SyncValues::text(r, QString::fromUtf8("updated")));
    }
}

// The server takes filters of at most 3500 characters and 200 expressions;
// one "id={:iN}||" is 22 characters.
constexpr qsizetype idsPerListing = 140;

// The filter that matches the records ids[from, from + idsPerListing).
QString idsFilter(const QStringList &ids, qsizetype from)
{
    QStringList terms;
    PbFilter::Params params;
    for (qsizetype i = from; i < std::min(ids.size(), from + idsPerListing); ++i) {
        const QString name = QString::fromUtf8("i") + QString::number(i - from);
        terms << QString::fromUtf8("id={:") + name + u'}';
        params.append({name, PbFilter::Id{ids.at(i)}});
    }
    return PbFilter::build(terms.join(QString::fromUtf8("||")), params);
}

// Record ids as numbers of 15 digits, most significant first, each digit
// the place of its character among those an id space uses there, in the
// server's text order; so numbers compare as the ids do.
using IdNumber = std::array<quint8, 15>;

// The characters the ids of a listing use at each place: all 36 of
// [a-z0-9], but decimal digits alone in the places at the end where the
// first page holds no letter, as ids that count in decimal digits after a
// prefix do. The numbers of such ids then lie close together, and a range
// of them holds about as many as it spans. (Random ids show letters in the
// last places at once.)
struct IdSpace
{
    std::array<QString, 15> places;

    static std::optional<IdSpace> of(const QList<QJsonObject> &records)
    {
        std::array<bool, 15> digitsOnly;
        digitsOnly.fill(true);
        for (const QJsonObject &r : records) {
            const QString id = r.value(QString::fromUtf8("id")).toString();
            if (!PbFilter::isRecordId(id))
                return std::nullopt;
            for (size_t i = 0; i < digitsOnly.size(); ++i)
                digitsOnly[i] = digitsOnly[i] && id.at(qsizetype(i)).isDigit();
        }
        IdSpace space;
        bool decimal = true;
        for (size_t i = space.places.size(); i-- > 0;) {
            decimal = decimal && digitsOnly[i];
            space.places[i] =
                decimal ? QString::fromUtf8("0123456789") : QString::fromUtf8("0123456789abcdefghijklmnopqrstuvwxyz");
        }
        return space;
    }
    int radix(size_t i) const { return int(places[i].size()); }

    std::optional<IdNumber> number(const QString &id) const
    {
        IdNumber n{};
        if (id.size() != qsizetype(n.size()))
            return std::nullopt;
        for (size_t i = 0; i < n.size(); ++i) {
            const qsizetype d = places[i].indexOf(id.at(qsizetype(i)));
            if (d < 0)
                return std::nullopt;
            n[i] = quint8(d);
        }
        return n;
    }
    QString text(const IdNumber &n) const
    {
        QString id;
        id.reserve(qsizetype(n.size()));
        for (size_t i = 0; i < n.size(); ++i)
            id.append(places[i].at(n[i]));
        return id;
    }
    // Normalises digits that may pass their radix; none past the largest.
    template <typename Digits> std::optional<IdNumber> carried(const Digits &digits) const
    {
        IdNumber n{};
        qint64 carry = 0;
        for (size_t i = n.size(); i-- > 0;) {
            const qint64 d = qint64(digits[i]) + carry;
            n[i] = quint8(d % radix(i));
            carry = d / radix(i);
        }
        if (carry)
            return std::nullopt;
        return n;
    }
    std::optional<IdNumber> sum(const IdNumber &a, const IdNumber &b) const
    {
        std::array<int, 15> digits{};
        for (size_t i = 0; i < a.size(); ++i)
            digits[i] = a[i] + b[i];
        return carried(digits);
    }
    // a - b, for a > b.
    IdNumber difference(const IdNumber &a, const IdNumber &b) const
    {
        IdNumber diff{};
        int borrow = 0;
        for (size_t i = a.size(); i-- > 0;) {
            const int d = a[i] - b[i] - borrow;
            borrow = d < 0 ? 1 : 0;
            diff[i] = quint8(d + borrow * radix(i));
        }
        return diff;
    }
    // n * num / den, for num and den from 1 to 100000.
    std::optional<IdNumber> scaled(const IdNumber &n, int num, int den) const
    {
        // Long division of n * num, digit by digit, then the carries.
        std::array<qint64, 15> digits{};
        qint64 rest = 0;
        for (size_t i = 0; i < n.size(); ++i) {
            const qint64 d = rest * radix(i) + qint64(n[i]) * num;
            digits[i] = d / den;
            rest = d % den;
        }
        return carried(digits);
    }
    IdNumber largest() const
    {
        IdNumber n{};
        for (size_t i = 0; i < n.size(); ++i)
            n[i] = quint8(radix(i) - 1);
        return n;
    }
};

// A range of ids: after `after` (or from `from` on), and below `below`;
// each bound empty for none.
struct KeyRange
{
    QString after;
    QString from;
    QString below;
};

// What one range of a listing by key read.
struct KeyRun
{
    QList<QJsonObject> items; ///< unless a sink took them
    qsizetype count = 0;      ///< of the records read
    bool ordered = true;      ///< every page came in id order within the range
    bool ended = false;       ///< a page shorter than the server serves ended it
};

QString rangeFilter(const QString &filter, const KeyRange &range, const QString &cursor)
{
    QStringList terms;
    if (!filter.isEmpty())
        terms << u'(' + filter + u')';
    if (!cursor.isEmpty())
        terms << PbFilter::build(QString::fromUtf8("id > {:after}"),
                                 {{QString::fromUtf8("after"), PbFilter::Id{cursor}}});
    else if (!range.from.isEmpty())
        terms << PbFilter::build(QString::fromUtf8("id >= {:from}"),
                                 {{QString::fromUtf8("from"), PbFilter::Id{range.from}}});
    if (!range.below.isEmpty())
        terms << PbFilter::build(QString::fromUtf8("id < {:below}"),
                                 {{QString::fromUtf8("below"), PbFilter::Id{range.below}}});
    if (terms.size() == 1 && !filter.isEmpty())
        return filter;
    return terms.join(QString::fromUtf8(" && "));
}

// Reads the records of `range` page by key, up to `maxPages` pages (0 for
// no limit). Each page starts after the last id read: a record added or
// removed meanwhile shifts no other record from one page to the next, so
// every record that stays throughout is read once. The range ends with a
// page shorter than the server's own page size (it may serve fewer than
// asked for). With `sink`, each page's records go to it.
QCoro::Task<KeyRun> keyPages(QPointer<SyncBackend> backend, QString collection, QString filter, QString fields,
                             int pageSize, KeyRange range, int maxPages, std::shared_ptr<bool> abandoned,
                             RecordSink sink = {})
{
    KeyRun run;
    QString last = range.after;
    for (int n = 0; maxPages <= 0 || n < maxPages; ++n) {
        if (!backend || *abandoned) {
            run.ordered = false;
            run.ended = true;
            co_return run;
        }
        const QString cursor = n == 0 ? range.after : last;
        const RecordPage page =
            co_await backend->listKeyPage(collection, pageSize, rangeFilter(filter, range, cursor), fields);
        const QString before = last;
        QList<QJsonObject> taken;
        QList<QJsonObject> &into = sink ? taken : run.items;
        for (const QJsonObject &item : page.items) {
            const QString id = item.value(QString::fromUtf8("id")).toString();
            // Out of order, or outside the range, the key would skip records.
            if (id.isEmpty() || id <= last || (!range.from.isEmpty() && id < range.from) ||
                (!range.below.isEmpty() && id >= range.below)) {
                run.ordered = false;
                break;
            }
            into.append(item);
            ++run.count;
            last = id;
        }
        // A listing that has ended without this reader wants nothing more.
        if (sink && !taken.isEmpty() && !*abandoned)
            sink(std::move(taken));
        const int served = page.perPage > 0 ? std::min(page.perPage, pageSize) : pageSize;
        if (!run.ordered || page.items.size() < served || last == before) {
            run.ended = true;
            break;
        }
    }
    co_return run;
}

QString notFoundUnconfirmed()
{
    return QString::fromUtf8("not found, under a login the server did not confirm");
}

QString ownerFilter(const QString &userId)
{
    // The id is checked against the record-id form, so no outside text can
    // change the expression.
    return PbFilter::build(QString::fromUtf8("user = {:user}"), {{QString::fromUtf8("user"), PbFilter::Id{userId}}});
}

QCoro::Task<> tellLocalId(QPointer<SyncBackend> backend, QString collection, QString id, qint64 local)
{
    QJsonObject body;
    body.insert(QString::fromUtf8("local_id"), double(local));
    if (backend)
        co_await backend->updateRecord(collection, id, body);
}

// A create refused because a record with the id already exists: the
// backend answers 400 with a validation error on "id".
bool isAlreadyExists(const ClientResponseError &e)
{
    return e.status() == 400 &&
           e.response().value(QString::fromUtf8("data")).toObject().contains(QString::fromUtf8("id"));
}
// The write that made the server refuse a batch of `count` writes: its error
// names the failed request's index under "requests", with the server's
// answer to that request. -1 when it names none.
int refusedBatchWrite(const ClientResponseError &e, qsizetype count, QJsonObject *answer)
{
    if (e.status() != 400)
        return -1;
    const QJsonObject requests =
        e.response().value(QString::fromUtf8("data")).toObject().value(QString::fromUtf8("requests")).toObject();
    if (requests.size() != 1)
        return -1;
    bool ok = false;
    const int index = requests.begin().key().toInt(&ok);
    if (!ok || index < 0 || index >= count)
        return -1;
    *answer = requests.begin().value().toObject().value(QString::fromUtf8("response")).toObject();
    return index;
}

// The record a row marked deleted is deleted by. A row without backend id
// may still have a record: a create whose answer was lost. Its id is known,
// so the server is asked to delete that one.
QString deletionTarget(const SqlRow &row, const QString &table, const QString &device)
{
    const QString pbId = row.value(u"pb_id").toString();
    if (!pbId.isEmpty())
        return pbId;
    return SyncValues::ownRecordId(device, row.value(u"user_id").toString(), table, row.value(u"id").toLongLong());
}

// Whether the server's refusal of a write is one that a guest would get as
// well: under a token the server no longer takes, a create answers 400
// with no field named, an update 404. A 400 that names a field (a note too
// long) refuses the row's content, whatever the login.
bool guestWouldBeRefused(int status, const QJsonObject &answer)
{
    if (status < 400 || status >= 500)
        return false;
    return status != 400 || answer.value(QString::fromUtf8("data")).toObject().isEmpty();
}

// Whether a refusal is of the write's content (a field the server names),
// which the same write meets again whatever the login; a record met under
// the id of a create is not: the create turns into an update.
bool refusesContent(int status, const QJsonObject &answer)
{
    const QJsonObject fields = answer.value(QString::fromUtf8("data")).toObject();
    return status == 400 && !fields.isEmpty() && !fields.contains(QString::fromUtf8("id"));
}

// A write that failed with such a refusal, not on the way.
bool refusedByServer(const std::exception &e)
{
    const auto *response = dynamic_cast<const ClientResponseError *>(&e);
    return response && guestWouldBeRefused(response->status(), response->response());
}

// A write that failed for its content.
bool contentRefused(const std::exception &e)
{
    const auto *response = dynamic_cast<const ClientResponseError *>(&e);
    return response && refusesContent(response->status(), response->response());
}

// What a row holds, every column: a row that changes in any of them is sent
// again.
QByteArray fingerprintOf(const SqlRow &row)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QVariant &value = row.values().at(i);
        hash.addData(row.columns().at(i).toUtf8());
        hash.addData(QByteArrayView("\x1f"));
        hash.addData(value.isNull() ? QByteArray("\x1e") : value.toString().toUtf8());
        hash.addData(QByteArrayView("\x1d"));
    }
    return hash.result();
}

// A create of a batch refused because a record with its id exists.
bool createMetRecord(const QJsonObject &answer)
{
    return answer.value(QString::fromUtf8("status")).toInt() == 400 &&
           answer.value(QString::fromUtf8("data")).toObject().contains(QString::fromUtf8("id"));
}
} // namespace

struct SyncEngine::PushState
{
    const EntitySyncConfigBase *config = nullptr;
    QString userId;
    QString deviceId;
    Sender sender;
    QList<SqlRow> rows;
    qsizetype next = 0;
    /// Set when a request could no longer be sent: no worker takes more rows.
    bool stopped = false;
    /// Rows taken by a worker whose push has not ended.
    QSet<qint64> inFlight;
    /// Rows whose records a vouched listing lacks: not sent in this push.
    QSet<qint64> gone;
    /// The listing and check of vouchRows under way, when one is.
    std::optional<QFuture<void>> vouching;
};

SyncEngine::SyncEngine(LocalDbService *db, SyncBackend *backend, QObject *parent)
    : QObject(parent),
      m_db(db),
      m_backend(backend)
{
    if (!s_instance)
        s_instance = this;
}

SyncEngine::~SyncEngine()
{
    if (s_instance == this)
        s_instance = nullptr;
}

SyncEngine *SyncEngine::instance()
{
    return s_instance;
}

bool SyncEngine::signedIn() const
{
    return m_backend && !m_backend->loginUserId().isEmpty();
}

SyncEngine::Sender SyncEngine::senderFor(const QString &userId) const
{
    return Sender{userId, m_pushEpoch, m_backend ? m_backend->loginEpoch() : 0};
}

void SyncEngine::requireSender(const Sender &sender) const
{
    if (sender.epoch != m_pushEpoch || !m_backend || sender.userId.isEmpty() ||
        m_backend->loginEpoch() != sender.loginEpoch || m_backend->loginUserId() != sender.userId)
        throw PushStopped();
    if (sender.proof->refused || sender.proof->unconfirmed)
        throw PushStopped(sender.proof->cause);
}

bool SyncEngine::loginOwns(const QString &userId, const QString &what) const
{
    if (m_backend->loginUserId() == userId)
        return true;
    // Another account's login (a newer sign-in): its records are not this
    // user's, and its download must neither fill nor empty this user's rows.
    qCWarning(lcSync).noquote() << "SyncEngine: " + what + " skipped: the login belongs to another user";
    return false;
}

QCoro::Task<SyncBackend::LoginCheck> SyncEngine::confirmLogin(Sender sender, QString *cause)
{
    QPointer self(this);
    while (sender.proof->checking) {
        // A check of this pass is under way: its refusal holds here too. Its
        // acceptance began before this caller's answer and says nothing of
        // it, so the server is asked again once it has ended.
        const QFuture<void> running = *sender.proof->checking;
        co_await running;
        if (!self)
            co_return SyncBackend::LoginCheck::Unknown;
    }
    if (sender.proof->refused || sender.proof->unconfirmed)
        throw PushStopped(sender.proof->cause);
    requireSender(sender);
    QString found;
    QPromise<void> settled;
    settled.start();
    sender.proof->checking = settled.future();
    auto settle = qScopeGuard([&settled, proof = sender.proof] {
        proof->checking.reset();
        settled.finish();
    });
    // Asked anew each time: an acceptance speaks only of the answers given
    // before it (a password may change between two batches). The check
    // begins under the sender's login (required just above) and answers
    // Unknown when that login ends while it runs.
    const SyncBackend::LoginCheck check = co_await m_backend->checkLogin(&found);
    if (!self)
        co_return SyncBackend::LoginCheck::Unknown;
    if (check == SyncBackend::LoginCheck::Refused) {
        if (!sender.proof->refused) {
            sender.proof->refused = true;
            sender.proof->cause = found;
            qCWarning(lcSync).noquote() << "SyncEngine: The login was refused: " + found;
        }
        throw PushStopped(sender.proof->cause);
    }
    if (check != SyncBackend::LoginCheck::Accepted && sender.pushing) {
        // A push can neither trust the answers it met nor tell them from a
        // guest's: it ends, its rows pending, rather than meet the same
        // answer row after row. Set before the check ends, so that the
        // callers waiting for it stop as well.
        if (!sender.proof->unconfirmed) {
            sender.proof->unconfirmed = true;
            sender.proof->cause = QString::fromUtf8("the login could not be confirmed (") + found + u')';
        }
        throw PushStopped(sender.proof->cause);
    }
    requireSender(sender);
    if (cause)
        *cause = found;
    co_return check;
}

QCoro::Task<bool> SyncEngine::absenceCounts(Sender sender)
{
    QPointer self(this);
    QString cause;
    const SyncBackend::LoginCheck check = co_await confirmLogin(sender, &cause);
    if (!self)
        co_return false;
    if (check == SyncBackend::LoginCheck::Unknown)
        qCWarning(lcSync).noquote() << "SyncEngine: The login could not be confirmed (" + cause +
                                           "); records missing from answers are kept";
    co_return check == SyncBackend::LoginCheck::Accepted;
}

QString SyncEngine::stopCause(const Sender &sender, const PushStopped &stop)
{
    return sender.proof->refused || sender.proof->unconfirmed ? sender.proof->cause : stop.why();
}

QCoro::Task<QString> SyncEngine::deviceId()
{
    if (m_deviceId.isEmpty()) {
        QPointer self(this);
        auto readDeviceId = [](DbConnection &c) { return SyncStore::deviceId(c); };
        const QString id = co_await m_db->run(std::move(readDeviceId));
        if (!self)
            co_return id;
        m_deviceId = id;
    }
    co_return m_deviceId;
}

QCoro::Task<QString> SyncEngine::ownRecordId(QString userId, QString table, qint64 localId)
{
    const QString device = co_await deviceId();
    co_return SyncValues::ownRecordId(device, userId, table, localId);
}

// --- listing ------------------------------------------------------------------

namespace {
// The ranges of ids after a listing's first page, handed out in order to
// the readers that read them side by side.
struct Ranges
{
    QPointer<SyncBackend> backend;
    QString collection, filter, fields;
    int pageSize = 0;
    QString after; ///< the last id of the first page
    IdSpace space;
    IdNumber width{}; ///< of each range
    /// The start of each range handed out, and of the next.
    QList<IdNumber> starts;
    QList<KeyRun> runs; ///< by range
    RecordSink sink;    ///< takes the records instead of the runs
    /// The last range handed out reaches to the end: no further one is.
    bool ended = false;
};

KeyRange rangeAt(const Ranges &r, qsizetype i)
{
    KeyRange range;
    if (i == 0)
        range.after = r.after;
    else
        range.from = r.space.text(r.starts.at(i));
    if (i + 1 < r.starts.size())
        range.below = r.space.text(r.starts.at(i + 1));
    return range;
}

// Reads the next range not yet handed out until none is left; the range
// that would pass the last id reaches to the end. Each range read sets the
// width of those handed out next: sixteen times as wide after an empty one
// (ids leave gaps, and the one after the ids of a long history that count
// up spans most of the id space), narrower after one that took more than a
// page.
QCoro::Task<> readRanges(std::shared_ptr<Ranges> r, std::shared_ptr<bool> abandoned)
{
    while (!r->ended && !*abandoned) {
        const qsizetype i = r->starts.size() - 1;
        if (const std::optional<IdNumber> next = r->space.sum(r->starts.constLast(), r->width)) {
            r->starts.append(*next);
        } else {
            r->ended = true;
        }
        r->runs.append(KeyRun{});
        try {
            KeyRun run = co_await keyPages(r->backend, r->collection, r->filter, r->fields, r->pageSize, rangeAt(*r, i),
                                           0, abandoned, r->sink);
            const qsizetype read = run.count;
            r->runs[i] = std::move(run);
            std::optional<IdNumber> width = r->width;
            if (read == 0)
                width = r->space.scaled(r->width, 16, 1);
            else if (read > r->pageSize)
                width = r->space.scaled(r->width, 4 * r->pageSize, int(std::min<qsizetype>(5 * read, 100000)));
            if (!width)
                width = r->space.largest();
            if (*width == IdNumber{})
                width->back() = 1;
            r->width = *width;
        } catch (...) {
            *abandoned = true;
            throw;
        }
    }
}
} // namespace

QCoro::Task<QList<QJsonObject>> SyncEngine::listByKey(QString collection, QString filter, QString fields,
                                                      bool *complete, RecordSink sink)
{
    QPointer self(this);
    const QPointer<SyncBackend> backend(m_backend);
    const int pageSize = m_pageSize;
    // Tells the readers still running that the listing ended without them
    // (a failure, or the engine gone), so they send no further page.
    const auto abandoned = std::make_shared<bool>(false);
    const auto abandon = qScopeGuard([abandoned] { *abandoned = true; });

    KeyRun run = co_await keyPages(backend, collection, filter, fields, pageSize, KeyRange{}, 1, abandoned);
    if (!self)
        co_return run.items;
    QList<QJsonObject> items = std::move(run.items);
    bool ordered = run.ordered;
    if (!run.ended) {
        // The records after the first page, unless the ranges read them all.
        std::optional<KeyRange> rest = KeyRange{.after = items.constLast().value(QString::fromUtf8("id")).toString()};
        // The numbering and the density are taken from the page's second
        // half: a few ids made elsewhere (at random, over the whole id
        // space) often come before the ids of a long history that count up,
        // and would make the first range span it all.
        const qsizetype middle = items.size() / 2;
        const std::optional<IdSpace> space = IdSpace::of(items.mid(middle));
        const auto first =
            space ? space->number(items.at(middle).value(QString::fromUtf8("id")).toString()) : std::nullopt;
        const auto last = space ? space->number(rest->after) : std::nullopt;
        // Somewhat fewer ids than a page spans at that density, so that one
        // page mostly reads a range.
        const int spanned = int(std::min<qsizetype>(items.size() - 1 - middle, 100000));
        const IdNumber width =
            first && last && *last > *first && spanned > 0
                ? space->scaled(space->difference(*last, *first), 4 * pageSize, 5 * spanned).value_or(IdNumber{})
                : IdNumber{};
        const bool split = items.size() >= m_splitFrom && width != IdNumber{};
        // The first page is written while the rest travels.
        if (sink)
            sink(std::exchange(items, {}));
        if (split) {
            // The ids after the first page, cut into ranges of about a page
            // each, read a few side by side, each page by key; in order, one
            // after the other, they list the records in id order, up to the
            // last id.
            auto ranges = std::make_shared<Ranges>();
            ranges->backend = backend;
            ranges->collection = collection;
            ranges->filter = filter;
            ranges->fields = fields;
            ranges->pageSize = pageSize;
            ranges->after = rest->after;
            ranges->space = *space;
            ranges->width = width;
            ranges->starts.append(*last);
            ranges->sink = sink;
            std::vector<QCoro::Task<>> readers;
            for (int i = 0; i < parallelPages; ++i)
                readers.push_back(readRanges(ranges, abandoned));
            for (auto &reader : readers) {
                co_await std::move(reader);
                if (!self)
                    co_return items;
            }
            for (KeyRun &part : ranges->runs) {
                items.append(std::move(part.items));
                ordered = ordered && part.ordered;
            }
            if (ranges->ended)
                rest = std::nullopt;
            else
                rest = KeyRange{.from = ranges->space.text(ranges->starts.constLast())};
        }
        if (rest) {
            KeyRun tail = co_await keyPages(backend, collection, filter, fields, pageSize, *rest, 0, abandoned, sink);
            if (!self)
                co_return items;
            items.append(std::move(tail.items));
            ordered = ordered && tail.ordered;
        }
    }
    if (sink && !items.isEmpty())
        sink(std::exchange(items, {}));
    if (complete)
        *complete = ordered;
    co_return items;
}

QCoro::Task<QList<QJsonObject>> SyncEngine::listAll(QString collection, QString filter, QString fields, bool *complete,
                                                    RecordSink sink)
{
    if (m_backend->listsByKey())
        co_return co_await listByKey(std::move(collection), std::move(filter), std::move(fields), complete,
                                     std::move(sink));
    QPointer self(this);
    SyncBackend *backend = m_backend;
    const int pageSize = m_pageSize;
    const QString sort = QString::fromUtf8("id");
    QList<QJsonObject> items;
    QSet<QString> seen;
    bool totalsAgree = true;
    auto take = [&](const RecordPage &page, int expectedTotal) {
        if (page.totalItems != expectedTotal)
            totalsAgree = false;
        QList<QJsonObject> fresh;
        for (const QJsonObject &item : page.items) {
            const QString id = item.value(QString::fromUtf8("id")).toString();
            if (seen.contains(id))
                continue;
            seen.insert(id);
            fresh.append(item);
        }
        if (sink) {
            if (!fresh.isEmpty())
                sink(std::move(fresh));
        } else {
            items.append(std::move(fresh));
        }
    };

    RecordPage first = co_await backend->listPage(collection, 1, pageSize, filter, sort, fields);
    if (!self)
        co_return items;
    const int total = first.totalItems;
    take(first, total);
    int lastPage = std::max(1, first.totalPages);
    bool lastFull = first.items.size() >= pageSize && first.totalPages <= 1;

    // The remaining pages are fetched side by side; they are keyed by page
    // number, so the order of arrival does not matter.
    for (int start = 2; start <= lastPage; start += parallelPages) {
        std::vector<QCoro::Task<RecordPage>> batch;
        for (int p = start; p < start + parallelPages && p <= lastPage; ++p)
            batch.push_back(backend->listPage(collection, p, pageSize, filter, sort, fields));
        for (auto &task : batch) {
            RecordPage page = co_await std::move(task);
            if (!self)
                co_return items;
            take(page, total);
            lastFull = page.page == lastPage && page.items.size() >= pageSize;
        }
    }
    // Records added while paging can push the end beyond the pages first
    // reported: go on while the last page comes back full.
    int page = lastPage;
    while (lastFull) {
        ++page;
        RecordPage more = co_await backend->listPage(collection, page, pageSize, filter, sort, fields);
        if (!self)
            co_return items;
        take(more, total);
        lastFull = more.items.size() >= pageSize;
    }
    if (complete)
        *complete = totalsAgree && total >= 0 && seen.size() == total;
    co_return items;
}

QCoro::Task<ExistingIds> SyncEngine::getExistingLocalIds(QString userId, const EntitySyncConfigBase &config)
{
    QPointer self(this);
    ExistingIds result;
    QHash<qint64, QString> &map = result.ids;
    const QString table = config.tableName();
    try {
        const QString device = co_await deviceId();
        if (!self)
            co_return result;
        bool complete = false;
        const QList<QJsonObject> records =
            co_await listAll(config.collectionName(), ownerFilter(userId), QString::fromUtf8("id,local_id"), &complete);
        if (!self)
            co_return result;
        result.ok = complete;
        result.listed.reserve(records.size());
        for (const QJsonObject &r : records) {
            result.listed.insert(SyncValues::text(r, QString::fromUtf8("id")));
            const qint64 local = SyncValues::integer(r, QString::fromUtf8("local_id"));
            if (local < 1)
                continue;
            const QString id = SyncValues::text(r, QString::fromUtf8("id"));
            // Only a record this device made for that row links to it: other
            // devices number their rows on their own.
            if (id != SyncValues::ownRecordId(device, userId, table, local))
                continue;
            map.insert(local, id);
        }
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "SyncEngine: Fetch existing IDs for " + table + ": " + errorText(e);
        result = ExistingIds{};
    }
    co_return result;
}

// --- push -------------------------------------------------------------------

QCoro::Task<QString> SyncEngine::createOwn(QString collection, QString ownId, QJsonObject body, Sender sender)
{
    QPointer self(this);
    QJsonObject withId = body;
    withId.insert(QString::fromUtf8("id"), ownId);
    bool exists = false;
    QString created;
    requireSender(sender);
    try {
        const QJsonObject record = co_await m_backend->createRecord(collection, withId);
        created = SyncValues::text(record, QString::fromUtf8("id"));
    } catch (const ClientResponseError &e) {
        if (!isAlreadyExists(e))
            throw;
        exists = true;
    }
    if (exists) {
        if (!self)
            co_return ownId;
        // An earlier create reached the server but its answer was lost:
        // bring that record up to date instead of making a second one.
        requireSender(sender);
        co_await m_backend->updateRecord(collection, ownId, body);
        co_return ownId;
    }
    co_return created.isEmpty() ? ownId : created;
}

QCoro::Task<> SyncEngine::deletePending(SqlRow row, const EntitySyncConfigBase &config, QString device, Sender sender)
{
    QPointer self(this);
    const QString table = config.tableName();
    const qint64 localId = row.value(u"id").toLongLong();
    const QString target = deletionTarget(row, table, device);
    bool gone = false;
    bool absent = false;
    QString error;
    requireSender(sender);
    try {
        co_await m_backend->deleteRecord(config.collectionName(), target);
        gone = true;
    } catch (const ClientResponseError &e) {
        // A 404 says the record is gone only under a login of the row's
        // user that the server still takes; otherwise it says only that
        // the request could not see it.
        if (e.status() == 404)
            absent = true;
        else
            error = errorText(e);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (absent) {
        gone = co_await absenceCounts(sender);
        if (!self)
            co_return;
        if (!gone)
            error = notFoundUnconfirmed();
    }
    if (!gone) {
        // Kept marked: removing the row now would let the next pull bring
        // the deleted item back.
        qCWarning(lcSync).noquote() << "SyncEngine: Delete " + table + " " + target + " failed: " + error;
        co_return;
    }
    auto deleteLocalRow = [table, localId](DbConnection &c) { SyncStore::deleteRow(c, table, localId); };
    co_await m_db->run(std::move(deleteLocalRow));
}

QCoro::Task<SyncEngine::BatchRun> SyncEngine::runBatch(QString collection, QList<RecordWrite> writes, Sender sender,
                                                       std::function<bool(const RefusedWrite &)> keepBatching)
{
    QPointer self(this);
    BatchRun run;
    // The server applies a batch whole or not at all, and names the request
    // that failed it: that write is taken out, and the others are sent as a
    // batch again.
    QList<qsizetype> left;
    left.reserve(writes.size());
    for (qsizetype i = 0; i < writes.size(); ++i)
        left.append(i);
    while (!left.isEmpty()) {
        QList<RecordWrite> sending;
        sending.reserve(left.size());
        for (const qsizetype i : left)
            sending.append(writes.at(i));
        bool sent = false;
        int refused = -1;
        QJsonObject answer;
        QString error;
        requireSender(sender);
        try {
            co_await m_backend->writeBatch(collection, std::move(sending));
            sent = true;
        } catch (const ClientResponseError &e) {
            error = errorText(e);
            refused = refusedBatchWrite(e, left.size(), &answer);
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        if (!self)
            co_return BatchRun{};
        if (sent) {
            run.stored = std::move(left);
            break;
        }
        if (refused < 0) {
            run.unsent = std::move(left);
            run.error = error;
            break;
        }
        RefusedWrite named{left.at(refused), answer.value(QString::fromUtf8("status")).toInt(), answer, error};
        if (!keepBatching(named)) {
            run.unsent = std::move(left);
            run.error = error;
            run.stoppedAt = std::move(named);
            break;
        }
        if (guestWouldBeRefused(named.status, answer)) {
            // Under a login the server no longer takes, every write of the
            // batch would be refused in turn, one batch each; an update of
            // a record deleted elsewhere is refused the same way, and so
            // would be every other one of the batch. One listing finds the
            // records of the batch's updates that are gone, and the check
            // made after it vouches for the listing (a guest's lists
            // nothing) and for the refusal. Asked anew at every such
            // refusal: an acceptance says nothing of answers given after it.
            QStringList updated;
            for (const qsizetype i : std::as_const(left))
                if (writes.at(i).kind == RecordWrite::Kind::Update)
                    updated.append(writes.at(i).recordId);
            const std::optional<QSet<QString>> missing = co_await missingRecords(collection, updated, sender);
            if (!self)
                co_return BatchRun{};
            bool namedMissing = false;
            if (missing && !missing->isEmpty()) {
                const qsizetype namedIndex = named.index;
                left.removeIf([&](qsizetype i) {
                    const RecordWrite &w = writes.at(i);
                    if (w.kind != RecordWrite::Kind::Update || !missing->contains(w.recordId))
                        return false;
                    run.missing.append(i);
                    namedMissing = namedMissing || i == namedIndex;
                    return true;
                });
            }
            if (!namedMissing) {
                left.removeOne(named.index);
                run.refused.append(std::move(named));
            }
            continue;
        }
        left.removeAt(refused);
        run.refused.append(std::move(named));
    }
    co_return run;
}

QCoro::Task<std::optional<QSet<QString>>> SyncEngine::missingRecords(QString collection, QStringList ids, Sender sender)
{
    QPointer self(this);
    std::optional<QSet<QString>> listed;
    if (!ids.isEmpty()) {
        listed = co_await listedOf(collection, ids, sender);
        if (!self)
            co_return std::nullopt;
    }
    // After the listing: only a check made after an answer vouches for it.
    const bool counts = co_await absenceCounts(sender);
    if (!self || !counts || (!ids.isEmpty() && !listed))
        co_return std::nullopt;
    QSet<QString> missing;
    for (const QString &id : std::as_const(ids))
        if (!listed->contains(id))
            missing.insert(id);
    co_return missing;
}

QCoro::Task<std::optional<QSet<QString>>> SyncEngine::listedOf(QString collection, QStringList ids, Sender sender)
{
    QPointer self(this);
    QSet<QString> listed;
    for (qsizetype from = 0; from < ids.size(); from += idsPerListing) {
        requireSender(sender);
        bool complete = false;
        QList<QJsonObject> records;
        try {
            records = co_await listAll(collection, idsFilter(ids, from), QString::fromUtf8("id"), &complete);
        } catch (const std::exception &e) {
            qCWarning(lcSync).noquote() << "SyncEngine: Listing " + collection + " records failed: " + errorText(e);
            co_return std::nullopt;
        }
        if (!self || !complete)
            co_return std::nullopt;
        for (const QJsonObject &r : std::as_const(records))
            listed.insert(SyncValues::text(r, QString::fromUtf8("id")));
    }
    co_return listed;
}

QCoro::Task<SyncEngine::DeletedBatch> SyncEngine::deleteBatch(QList<SqlRow> rows, const EntitySyncConfigBase &config,
                                                              QString device, Sender sender)
{
    QPointer self(this);
    const QString table = config.tableName();
    const QString collection = config.collectionName();
    DeletedBatch result;
    result.gone.reserve(rows.size());
    while (!rows.isEmpty()) {
        QList<RecordWrite> writes;
        QStringList targets;
        writes.reserve(rows.size());
        targets.reserve(rows.size());
        for (const SqlRow &row : std::as_const(rows)) {
            RecordWrite write;
            write.kind = RecordWrite::Kind::Delete;
            write.recordId = deletionTarget(row, table, device);
            targets.append(write.recordId);
            writes.append(std::move(write));
        }
        // A record not found ends the batching: the others may be gone as
        // well (deleted on another device), and each would fail the batch
        // again in turn.
        const BatchRun run = co_await runBatch(collection, std::move(writes), sender,
                                               [](const RefusedWrite &r) { return r.status != 404; });
        if (!self)
            co_return result;
        for (const qsizetype i : run.stored)
            result.gone.append(rows.at(i).value(u"id").toLongLong());
        for (const RefusedWrite &r : run.refused) {
            qCWarning(lcSync).noquote() << "SyncEngine: Delete " + table + " " +
                                               QString::number(rows.at(r.index).value(u"id").toLongLong()) +
                                               " refused in its batch, deleting it on its own: " + r.error;
            result.alone.append(rows.at(r.index));
        }
        if (run.unsent.isEmpty())
            break;
        if (!run.stoppedAt) {
            // Also when the batch was applied and only its answer was lost: a
            // delete sent again finds its record gone, which counts as done.
            qCWarning(lcSync).noquote() << "SyncEngine: Delete " + table + " batch of " +
                                               QString::number(run.unsent.size()) +
                                               " rows failed, deleting them one by one: " + run.error;
            for (const qsizetype i : run.unsent)
                result.alone.append(rows.at(i));
            break;
        }

        // One listing tells which of the rest are gone; those still listed
        // go again as a batch. A record missing from it counts as gone only
        // when the login is confirmed after it: a check made before the
        // listing says nothing of a listing served to a guest.
        const qsizetype notFound = run.stoppedAt->index;
        QStringList asked;
        asked.reserve(run.unsent.size());
        for (const qsizetype i : run.unsent)
            asked.append(targets.at(i));
        const std::optional<QSet<QString>> listed = co_await listedOf(collection, std::move(asked), sender);
        if (!self)
            co_return result;
        const bool missing = listed && std::any_of(run.unsent.cbegin(), run.unsent.cend(),
                                                   [&](qsizetype i) { return !listed->contains(targets.at(i)); });
        if (missing) {
            const bool counts = co_await absenceCounts(sender);
            if (!self)
                co_return result;
            if (!counts) {
                // Kept marked for a later push.
                qCWarning(lcSync).noquote() << "SyncEngine: Delete " + table + " batch of " +
                                                   QString::number(run.unsent.size()) +
                                                   " rows kept: " + notFoundUnconfirmed();
                break;
            }
        }
        QList<SqlRow> again;
        for (const qsizetype i : run.unsent) {
            if (!listed) {
                result.alone.append(rows.at(i));
            } else if (!listed->contains(targets.at(i))) {
                result.gone.append(rows.at(i).value(u"id").toLongLong());
            } else if (i == notFound) {
                // Not found by the delete, yet listed: it goes on its own.
                result.alone.append(rows.at(i));
            } else {
                again.append(rows.at(i));
            }
        }
        rows = std::move(again);
    }
    co_return result;
}

QCoro::Task<> SyncEngine::pushDeletions(QList<SqlRow> rows, const EntitySyncConfigBase &config, QString device,
                                        Sender sender, PushPause pause)
{
    QPointer self(this);
    const QString table = config.tableName();
    const int limit = m_backend->batchLimit();
    if (limit <= 1 || rows.size() <= 1) {
        for (SqlRow &row : rows) {
            co_await deletePending(std::move(row), config, device, sender);
            if (!self)
                co_return;
        }
        co_return;
    }
    auto removeRows = [table](QList<qint64> ids) {
        return [table, ids = std::move(ids)](DbConnection &c) { SyncStore::deleteRows(c, table, ids); };
    };

    // A row never linked to a record mostly has none, and each such delete
    // would fail a whole batch once: when a listing of those rows' own ids,
    // read under the user's login, holds no record of a row's id, the row
    // goes without a request. When the listing fails, such rows go on their
    // own.
    QList<SqlRow> unlinked;
    QList<SqlRow> linked;
    for (SqlRow &row : rows)
        (row.value(u"pb_id").toString().isEmpty() ? unlinked : linked).append(std::move(row));
    if (!unlinked.isEmpty()) {
        QStringList targets;
        targets.reserve(unlinked.size());
        for (const SqlRow &row : std::as_const(unlinked))
            targets.append(deletionTarget(row, table, device));
        const std::optional<QSet<QString>> listed = co_await listedOf(config.collectionName(), targets, sender);
        if (!self)
            co_return;
        requireSender(sender);
        QList<qint64> noRecord;
        QList<SqlRow> single;
        for (qsizetype i = 0; i < unlinked.size(); ++i) {
            SqlRow &row = unlinked[i];
            if (!listed)
                single.append(std::move(row));
            else if (listed->contains(targets.at(i)))
                linked.append(std::move(row));
            else
                noRecord.append(row.value(u"id").toLongLong());
        }
        // Missing from the listing counts only under a login the server
        // still takes; otherwise those rows stay marked.
        if (!noRecord.isEmpty() && co_await absenceCounts(sender)) {
            if (!self)
                co_return;
            co_await m_db->run(removeRows(std::move(noRecord)));
            if (!self)
                co_return;
        }
        if (!self)
            co_return;
        for (SqlRow &row : single) {
            co_await deletePending(std::move(row), config, device, sender);
            if (!self)
                co_return;
        }
    }

    // The rows of one batch are removed while the next batch travels.
    std::optional<QCoro::Task<>> removing;
    bool stopped = false;
    try {
        for (qsizetype from = 0; from < linked.size(); from += limit) {
            if (from > 0 && pause) {
                // Between two batches, the pushes waiting meanwhile run.
                co_await pause();
                if (!self)
                    co_return;
            }
            DeletedBatch done = co_await deleteBatch(linked.mid(from, limit), config, device, sender);
            if (!self)
                co_return;
            if (removing) {
                co_await std::move(*removing);
                removing.reset();
                if (!self)
                    co_return;
            }
            if (!done.gone.isEmpty())
                removing.emplace(m_db->run(removeRows(std::move(done.gone))));
            for (SqlRow &row : done.alone) {
                co_await deletePending(std::move(row), config, device, sender);
                if (!self)
                    co_return;
            }
        }
    } catch (const PushStopped &) {
        stopped = true;
    }
    if (removing)
        co_await std::move(*removing);
    if (stopped)
        throw PushStopped();
}

QCoro::Task<> SyncEngine::pushRow(SqlRow row, std::shared_ptr<PushState> state)
{
    QPointer self(this);
    const EntitySyncConfigBase &config = *state->config;
    const QString table = config.tableName();
    const QString collection = config.collectionName();
    const qint64 localId = row.value(u"id").toLongLong();
    bool refused = false;
    try {
        const QJsonObject body = config.bodyFromRow(row);
        // A row without a backend id is created under this device's id for
        // it; when an earlier create made that record (its answer lost), the
        // create finds it and updates it instead.
        QString target = row.value(u"pb_id").toString();
        if (!target.isEmpty()) {
            auto checkTargetHeld = [table, target, localId](DbConnection &c) {
                return SyncStore::pbIdHeldByOther(c, table, target, localId);
            };
            const bool held = co_await m_db->run(std::move(checkTargetHeld));
            if (!self)
                co_return;
            if (held)
                target.clear();
        }
        QString linked;
        if (!target.isEmpty()) {
            requireSender(state->sender);
            co_await m_backend->updateRecord(collection, target, body);
            linked = target;
        } else {
            const QString own = SyncValues::ownRecordId(state->deviceId, state->userId, table, localId);
            linked = co_await createOwn(collection, own, body, state->sender);
        }
        if (!self)
            co_return;
        const QStringList columns = config.valueColumns();
        auto linkRow = [table, localId, linked, columns, row](DbConnection &c) {
            return SyncStore::linkPushed(c, table, localId, linked, columns, row);
        };
        co_await m_db->run(std::move(linkRow));
    } catch (const PushStopped &) {
        // The row stays pending, as it was.
        state->stopped = true;
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " " + QString::number(localId) +
                                           " failed: " + errorText(e);
        refused = refusedByServer(e);
        if (self && contentRefused(e))
            park(table, row, errorText(e));
    }
    if (!refused || !self)
        co_return;
    // Under a login the server no longer takes, every write is refused: the
    // push ends at the first, and a refusal ends the session. Records
    // deleted elsewhere are found at once, so that their rows are not sent.
    try {
        co_await vouchRows(state, localId);
    } catch (const PushStopped &) {
        state->stopped = true;
    }
    if (self && state->gone.contains(localId))
        park(table, row, recordGone());
}

QCoro::Task<> SyncEngine::vouchRows(std::shared_ptr<PushState> state, qint64 localId)
{
    QPointer self(this);
    const EntitySyncConfigBase &config = *state->config;
    const QString table = config.tableName();
    for (;;) {
        // A listing followed by a check that accepted found the row's record
        // gone: its refusal, whenever it came, says no more.
        if (state->gone.contains(localId))
            co_return;
        if (!state->vouching)
            break;
        const QFuture<void> running = *state->vouching;
        co_await running;
        if (!self)
            co_return;
    }
    if (state->stopped)
        throw PushStopped();
    QPromise<void> settled;
    settled.start();
    state->vouching = settled.future();
    auto settle = qScopeGuard([&settled, state] {
        state->vouching.reset();
        settled.finish();
    });

    // The records the rows not done yet would update: this row's, those of
    // the rows on their way and of the rows left. A target another row
    // holds is not updated (the row gets a record of its own).
    QList<QPair<QString, qint64>> targets;
    const auto take = [&](const SqlRow &row) {
        const qint64 id = row.value(u"id").toLongLong();
        const QString target = row.value(u"pb_id").toString();
        if (!target.isEmpty() && !state->gone.contains(id))
            targets.append({target, id});
    };
    for (qsizetype i = 0; i < state->rows.size(); ++i) {
        const qint64 id = state->rows.at(i).value(u"id").toLongLong();
        if (i >= state->next || id == localId || state->inFlight.contains(id))
            take(state->rows.at(i));
    }
    QSet<qint64> held;
    try {
        auto findHeld = [table, targets](DbConnection &c) { return SyncStore::heldByOthers(c, table, targets); };
        held = co_await m_db->run(std::move(findHeld));
    } catch (const std::exception &e) {
        // Nothing is listed then; the login is still asked about.
        qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " records not listed: " + errorText(e);
        targets.clear();
    }
    if (!self)
        co_return;
    QStringList ids;
    for (const auto &t : std::as_const(targets))
        if (!held.contains(t.second))
            ids.append(t.first);
    const std::optional<QSet<QString>> missing = co_await missingRecords(config.collectionName(), ids, state->sender);
    if (!self || !missing)
        co_return;
    for (const auto &t : std::as_const(targets))
        if (!held.contains(t.second) && missing->contains(t.first))
            state->gone.insert(t.second);
}

void SyncEngine::park(const QString &table, const SqlRow &row, const QString &why)
{
    const quint64 login = m_backend ? m_backend->loginEpoch() : 0;
    m_parked[table].insert(row.value(u"id").toLongLong(), Parked{fingerprintOf(row), login, why});
}

void SyncEngine::leaveParked(const QString &table, QList<SqlRow> &rows)
{
    const auto found = m_parked.find(table);
    if (found == m_parked.end())
        return;
    QHash<qint64, Parked> &parked = *found;
    const quint64 login = m_backend ? m_backend->loginEpoch() : 0;
    rows.removeIf([&](const SqlRow &row) {
        const qint64 id = row.value(u"id").toLongLong();
        const auto it = parked.constFind(id);
        if (it == parked.cend())
            return false;
        if (it->loginEpoch != login || it->fingerprint != fingerprintOf(row)) {
            // Changed here since, or another login: it goes again.
            parked.erase(it);
            return false;
        }
        qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " " + QString::number(id) + " failed: " + it->why +
                                           " (not sent again until it changes)";
        return true;
    });
}

QCoro::Task<> SyncEngine::pushWorker(std::shared_ptr<PushState> state)
{
    QPointer self(this);
    while (self && !state->stopped && state->next < state->rows.size()) {
        SqlRow row = state->rows.at(state->next++);
        const qint64 id = row.value(u"id").toLongLong();
        if (state->gone.contains(id)) {
            // Its record was deleted on another device: it stays pending.
            qCWarning(lcSync).noquote() << "SyncEngine: Sync " + state->config->tableName() + " " +
                                               QString::number(id) + " failed: " + recordGone();
            park(state->config->tableName(), row, recordGone());
            continue;
        }
        state->inFlight.insert(id);
        co_await pushRow(std::move(row), state);
        if (!self)
            co_return;
        state->inFlight.remove(id);
    }
}

QCoro::Task<> SyncEngine::pushEach(QList<SqlRow> rows, std::shared_ptr<PushState> state)
{
    QPointer self(this);
    auto alone = std::make_shared<PushState>(*state);
    alone->rows = std::move(rows);
    alone->next = 0;
    alone->inFlight.clear();
    alone->vouching.reset();
    std::vector<QCoro::Task<>> workers;
    const qsizetype count = std::min<qsizetype>(parallelRows, alone->rows.size());
    for (qsizetype i = 0; i < count; ++i)
        workers.push_back(pushWorker(alone));
    for (auto &w : workers)
        co_await std::move(w);
    if (alone->stopped)
        state->stopped = true;
}

QCoro::Task<> SyncEngine::pushBatch(QList<SqlRow> rows, std::shared_ptr<PushState> state)
{
    QPointer self(this);
    const EntitySyncConfigBase &config = *state->config;
    const QString table = config.tableName();
    const QString collection = config.collectionName();

    // A row whose body cannot be built goes on its own, where it fails and
    // is logged as it always was.
    QList<SqlRow> alone;
    QList<SqlRow> batched;
    QList<QJsonObject> bodies;
    QList<QPair<QString, qint64>> targets;
    for (SqlRow &row : rows) {
        QJsonObject body;
        try {
            body = config.bodyFromRow(row);
        } catch (const std::exception &) {
            alone.append(std::move(row));
            continue;
        }
        const qint64 localId = row.value(u"id").toLongLong();
        targets.append({row.value(u"pb_id").toString(), localId});
        bodies.append(std::move(body));
        batched.append(std::move(row));
    }

    QList<SyncStore::PushedRow> pushed;
    QSet<qint64> held;
    if (!batched.isEmpty()) {
        try {
            QList<QPair<QString, qint64>> toCheck;
            for (const auto &t : targets)
                if (!t.first.isEmpty())
                    toCheck.append(t);
            auto findHeldTargets = [table, toCheck](DbConnection &c) {
                return SyncStore::heldByOthers(c, table, toCheck);
            };
            held = co_await m_db->run(std::move(findHeldTargets));
        } catch (const std::exception &e) {
            qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " batch of " +
                                               QString::number(batched.size()) +
                                               " rows failed, pushing them one by one: " + errorText(e);
            alone.append(std::exchange(batched, {}));
        }
        if (!self)
            co_return;
    }
    if (!batched.isEmpty()) {
        // A row with a record updates it, and fails when the record has
        // gone; a row without one upserts the record of this device's id
        // for it: an earlier push whose answer was lost may have made it,
        // and the server looks that id up itself, so that no listing of the
        // user's records is needed.
        QList<RecordWrite> writes;
        QList<SyncStore::PushedRow> written;
        writes.reserve(batched.size());
        written.reserve(batched.size());
        for (qsizetype i = 0; i < batched.size(); ++i) {
            const qint64 localId = targets.at(i).second;
            QString target = held.contains(localId) ? QString() : targets.at(i).first;
            RecordWrite write;
            write.body = bodies.at(i);
            if (!target.isEmpty()) {
                write.kind = RecordWrite::Kind::Update;
                write.recordId = target;
            } else {
                target = SyncValues::ownRecordId(state->deviceId, state->userId, table, localId);
                write.body.insert(QString::fromUtf8("id"), target);
                write.kind = RecordWrite::Kind::Upsert;
            }
            writes.append(std::move(write));
            written.append({localId, target, batched.at(i)});
        }
        // A create that meets a record means the listing missed records this
        // device made, so that every create may meet one: the batching ends,
        // and each row goes on its own.
        auto keepBatching = [](const RefusedWrite &r) { return !createMetRecord(r.answer); };
        BatchRun run;
        try {
            run = co_await runBatch(collection, std::move(writes), state->sender, keepBatching);
        } catch (const PushStopped &) {
            state->stopped = true;
        }
        if (!self || state->stopped)
            co_return;
        for (const RefusedWrite &r : run.refused) {
            const QString id = QString::number(targets.at(r.index).second);
            if (refusesContent(r.status, r.answer)) {
                // Sent on its own, it would meet the same refusal.
                qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " " + id + " refused in its batch";
                qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " " + id + " failed: " + r.error;
                park(table, batched.at(r.index), r.error);
                continue;
            }
            qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " " + id +
                                               " refused in its batch, pushing it on its own: " + r.error;
            alone.append(batched.at(r.index));
        }
        // An edit of a record deleted on another device stays pending, as
        // its update would fail at every push; it is not sent on its own.
        for (const qsizetype i : std::as_const(run.missing)) {
            qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " " + QString::number(targets.at(i).second) +
                                               " failed: " + recordGone();
            park(table, batched.at(i), recordGone());
        }
        if (!run.unsent.isEmpty()) {
            // No single row to blame: each row goes on its own, and only a
            // bad one stays pending. Every write of a row is safe to repeat,
            // also when the batch was stored and only its answer was lost.
            qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " batch of " +
                                               QString::number(run.unsent.size()) +
                                               " rows failed, pushing them one by one: " + run.error;
            for (const qsizetype i : run.unsent)
                alone.append(batched.at(i));
        }
        pushed.reserve(run.stored.size());
        for (const qsizetype i : run.stored)
            pushed.append(written.at(i));
    }

    if (!pushed.isEmpty()) {
        try {
            const QStringList columns = config.valueColumns();
            auto linkBatch = [table, pushed, columns](DbConnection &c) {
                return SyncStore::linkPushedAll(c, table, pushed, columns);
            };
            co_await m_db->run(std::move(linkBatch));
        } catch (const std::exception &e) {
            // The records are stored; the next push finds them by their ids.
            qCWarning(lcSync).noquote() << "SyncEngine: Sync " + table + " batch of " + QString::number(pushed.size()) +
                                               " rows failed: " + errorText(e);
        }
        if (!self)
            co_return;
    }
    if (!alone.isEmpty())
        co_await pushEach(std::move(alone), state);
}

QCoro::Task<> SyncEngine::batchWorker(std::shared_ptr<PushState> state, int limit)
{
    QPointer self(this);
    while (self && !state->stopped && state->next < state->rows.size()) {
        const qsizetype from = state->next;
        const qsizetype count = std::min<qsizetype>(limit, state->rows.size() - from);
        state->next += count;
        co_await pushBatch(state->rows.mid(from, count), state);
    }
}

QCoro::Task<> SyncEngine::syncPending(QString userId, const EntitySyncConfigBase &config, PushPause pause)
{
    if (!signedIn())
        co_return;
    QPointer self(this);
    const QString table = config.tableName();
    qCInfo(lcSync).noquote() << "SyncEngine: Starting pending " + table + " sync";
    if (!m_db->isOpen())
        throw DatabaseNotInitialized();
    // Every request goes under this user's login, or not at all.
    Sender sender = senderFor(userId);
    sender.pushing = true;
    if (!loginOwns(userId, "Push " + table))
        co_return;
    const auto logStopped = [table, sender](const PushStopped &stop) {
        qCWarning(lcSync).noquote() << "SyncEngine: Pending " + table + " sync stopped: " + stopCause(sender, stop);
    };
    const QString device = co_await deviceId();
    if (!self)
        co_return;

    auto readDeletions = [table, userId](DbConnection &c) { return SyncStore::pendingDeletions(c, table, userId); };
    QList<SqlRow> deletions = co_await m_db->run(std::move(readDeletions));
    if (!self)
        co_return;
    // A push let in between the batches of another one leaves that push's
    // deletions to it; this push's own are taken on until it ends.
    QSet<qint64> &claimed = m_claimedDeletions[table];
    deletions.removeIf([&claimed](const SqlRow &row) { return claimed.contains(row.value(u"id").toLongLong()); });
    QList<qint64> mine;
    mine.reserve(deletions.size());
    for (const SqlRow &row : deletions) {
        // A row that cannot be read fails the push, as a failed selection
        // does. A deletion sends no body, so none is built.
        config.readRow(row);
        mine.append(row.value(u"id").toLongLong());
    }
    for (const qint64 id : std::as_const(mine))
        claimed.insert(id);
    const auto release = qScopeGuard([self, table, mine] {
        if (!self)
            return;
        QSet<qint64> &ids = self->m_claimedDeletions[table];
        for (const qint64 id : mine)
            ids.remove(id);
    });
    try {
        co_await pushDeletions(std::move(deletions), config, device, sender, std::move(pause));
    } catch (const PushStopped &stop) {
        // The rows not reached stay marked for a push under this user's
        // login.
        if (self)
            logStopped(stop);
        co_return;
    }
    if (!self)
        co_return;

    auto state = std::make_shared<PushState>();
    state->config = &config;
    state->userId = userId;
    state->sender = sender;
    state->deviceId = device;
    auto readChanges = [table, userId](DbConnection &c) { return SyncStore::pendingChanges(c, table, userId); };
    state->rows = co_await m_db->run(std::move(readChanges));
    if (!self)
        co_return;
    leaveParked(table, state->rows);

    std::vector<QCoro::Task<>> workers;
    // Many rows travel in batches; a lone row, or a backend without batches,
    // goes row by row.
    const int limit = m_backend->batchLimit();
    if (limit > 1 && state->rows.size() > 1) {
        const qsizetype batches = (state->rows.size() + limit - 1) / limit;
        for (qsizetype i = 0; i < std::min<qsizetype>(parallelBatches, batches); ++i)
            workers.push_back(batchWorker(state, limit));
    } else {
        const qsizetype count = std::min<qsizetype>(parallelRows, state->rows.size());
        for (qsizetype i = 0; i < count; ++i)
            workers.push_back(pushWorker(state));
    }
    for (auto &w : workers)
        co_await std::move(w);
    if (!self)
        co_return;
    if (state->stopped) {
        logStopped(PushStopped());
        co_return;
    }
    qCInfo(lcSync).noquote() << "SyncEngine: Pending " + table + " sync completed";
}

QCoro::Task<SyncEngine::SingleOutcome> SyncEngine::syncSingleRow(qint64 localId, std::optional<QString> pbId,
                                                                 QJsonObject body, SqlRow sent,
                                                                 const EntitySyncConfigBase &config)
{
    if (!signedIn())
        co_return SingleOutcome{};
    if (!m_db->isOpen())
        throw DatabaseNotInitialized();
    QPointer self(this);
    const QString table = config.tableName();
    const QString collection = config.collectionName();
    SingleOutcome outcome;
    bool failed = false;
    bool refused = false;
    QString error;
    // Sent only under the login of the entity's user (or, for a body that
    // names none, the login it began with).
    const QString owner = body.value(QString::fromUtf8("user")).toString();
    const Sender sender = senderFor(owner.isEmpty() ? m_backend->loginUserId() : owner);
    try {
        QString linked;
        if (pbId && !pbId->isEmpty()) {
            requireSender(sender);
            co_await m_backend->updateRecord(collection, *pbId, body);
            linked = *pbId;
        } else {
            // The record of this row, if one exists, has this device's id for
            // it and its owner; creating under that id finds it.
            const QString own = co_await ownRecordId(owner, table, localId);
            if (!self)
                co_return outcome;
            linked = co_await createOwn(collection, own, body, sender);
        }
        if (!self)
            co_return outcome;
        const QStringList columns = config.valueColumns();
        auto linkSingleRow = [table, localId, linked, columns, sent](DbConnection &c) {
            return SyncStore::linkPushed(c, table, localId, linked, columns, sent);
        };
        outcome.synced = co_await m_db->run(std::move(linkSingleRow));
        outcome.pbId = linked;
    } catch (const std::exception &e) {
        failed = true;
        error = errorText(e);
        refused = refusedByServer(e);
    }
    if (failed) {
        qCWarning(lcSync).noquote() << "SyncEngine: Sync single " + table + " error: " + error;
        if (!self)
            co_return SingleOutcome{};
        auto markRowUnsynced = [table, localId](DbConnection &c) { SyncStore::markUnsynced(c, table, localId); };
        co_await m_db->run(std::move(markRowUnsynced));
        // The row is pending again before a refused login ends the session,
        // which keeps only pending rows.
        if (refused && self) {
            try {
                co_await confirmLogin(sender);
            } catch (const PushStopped &) {
                // Logged where it was found; the row waits for the next
                // sign-in.
            }
        }
        co_return SingleOutcome{};
    }
    co_return outcome;
}

QCoro::Task<> SyncEngine::deleteFromCloud(qint64 localId, const EntitySyncConfigBase &config)
{
    if (!signedIn())
        co_return;
    if (!m_db->isOpen())
        throw DatabaseNotInitialized();
    QPointer self(this);
    const QString table = config.tableName();
    const QString collection = config.collectionName();
    const Sender begun = senderFor(QString());
    bool failed = false;
    QString error;
    try {
        auto readRecord = [table, localId](DbConnection &c) { return SyncStore::rowRecord(c, table, localId); };
        const std::optional<SyncStore::LinkedRecord> record = co_await m_db->run(std::move(readRecord));
        if (!self)
            co_return;
        if (record) {
            // The delete goes under the login of the row's user, or not at
            // all: the row then stays marked for that user's next push.
            const Sender sender{record->userId, begun.epoch, begun.loginEpoch};
            requireSender(sender);
            bool absent = false;
            try {
                co_await m_backend->deleteRecord(collection, record->pbId);
            } catch (const ClientResponseError &e) {
                if (e.status() != 404)
                    throw;
                absent = true;
            }
            if (!self)
                co_return;
            // Already gone on the server: the deletion is complete, once the
            // server confirms that it still takes the login.
            if (absent && !co_await absenceCounts(sender))
                throw AppException(notFoundUnconfirmed());
            if (!self)
                co_return;
            auto deleteDeletedRow = [table, localId](DbConnection &c) { SyncStore::deleteRow(c, table, localId); };
            co_await m_db->run(std::move(deleteDeletedRow));
        }
    } catch (const std::exception &e) {
        failed = true;
        error = errorText(e);
    }
    if (failed) {
        qCWarning(lcSync).noquote() << "SyncEngine: Delete " + table + " " + QString::number(localId) +
                                           " error: " + error;
        if (!self)
            co_return;
        auto markRowDeletePending = [table, localId](DbConnection &c) {
            SyncStore::markDeletePending(c, table, localId);
        };
        co_await m_db->run(std::move(markRowDeletePending));
    }
}

// --- download and pull ----------------------------------------------------------

QCoro::Task<DownloadResult> SyncEngine::downloadAll(const EntitySyncConfigBase &config, QString userId,
                                                    DownloadSink parts)
{
    DownloadResult result;
    if (!signedIn())
        co_return result;
    if (!userId.isEmpty() && !loginOwns(userId, "Download " + config.collectionName()))
        co_return result;
    QPointer self(this);
    try {
        bool complete = false;
        RecordSink sink;
        if (parts) {
            // Each part is converted as it arrives; a reader may still hand
            // one over after this download has ended, so the sink owns what
            // it uses.
            sink = [own = config.clone(), parts](const QList<QJsonObject> &records) {
                DownloadResult part;
                takeRecords(part, *own, records);
                parts(std::move(part));
            };
        }
        const QList<QJsonObject> records =
            co_await listAll(config.collectionName(), ownerFilter(m_backend->loginUserId()), config.downloadFields(),
                             &complete, std::move(sink));
        if (!self)
            co_return result;
        takeRecords(result, config, records);
        result.ok = true;
        result.complete = complete;
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "SyncEngine: Download " + config.collectionName() + " error: " + errorText(e);
        result = DownloadResult{};
    }
    co_return result;
}

QCoro::Task<QList<SqlRow>> SyncEngine::downloadFromCloud(const EntitySyncConfigBase &config)
{
    DownloadResult result = co_await downloadAll(config);
    co_return std::move(result.maps);
}

QCoro::Task<SyncEngine::Changes> SyncEngine::downloadChanges(const EntitySyncConfigBase &config, SyncStore::Stamps held)
{
    Changes changes;
    QPointer self(this);
    const QString collection = config.collectionName();
    const QString table = config.tableName();
    const QString owner = ownerFilter(m_backend->loginUserId());
    try {
        // Every record's id and stamp: a record that no row holds, or whose
        // stamp is not that of the version its row holds, changed since
        // that row was written (whenever that was, also during a read or by
        // a server whose clock went back). Those are downloaded, no others.
        bool listedWhole = false;
        const QList<QJsonObject> stamps =
            co_await listAll(collection, owner, QString::fromUtf8("id,updated"), &listedWhole);
        if (!self)
            co_return changes;
        changes.listed.reserve(stamps.size());
        QStringList changed;
        for (const QJsonObject &r : stamps) {
            const QString id = SyncValues::text(r, QString::fromUtf8("id"));
            changes.listed.insert(id);
            const auto row = held.constFind(id);
            if (row == held.cend() || row->isEmpty() || *row != SyncValues::text(r, QString::fromUtf8("updated")))
                changed.append(id);
        }
        QList<QJsonObject> records;
        bool changedWhole = true;
        if (changed.size() > m_pageSize) {
            // Read whole instead: by ids they would cost a request each few.
            qCInfo(lcSync).noquote() << "SyncEngine: " + QString::number(changed.size()) + " " + table +
                                            " records changed, downloading them all";
            records = co_await listAll(collection, owner, config.downloadFields(), &changedWhole);
            if (!self)
                co_return changes;
        } else {
            std::sort(changed.begin(), changed.end());
            for (qsizetype from = 0; from < changed.size(); from += idsPerListing) {
                bool whole = false;
                const QString byIds = owner + QString::fromUtf8(" && (") + idsFilter(changed, from) + u')';
                records += co_await listAll(collection, byIds, config.downloadFields(), &whole);
                if (!self)
                    co_return changes;
                changedWhole = changedWhole && whole;
            }
        }
        // What was read is merged; a changed record that a read in part
        // missed keeps its stamp here, so the next pull asks for it again.
        if (!changedWhole)
            qCInfo(lcSync).noquote() << "SyncEngine: Download " + collection + " read in part";
        takeRecords(changes.download, config, records);
        changes.download.ok = true;
        changes.download.complete = listedWhole;
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "SyncEngine: Download " + collection + " error: " + errorText(e);
        changes = Changes{};
    }
    co_return changes;
}

QCoro::Task<> SyncEngine::pullAndMerge(QString userId, const EntitySyncConfigBase &config)
{
    if (!signedIn())
        co_return;
    if (!loginOwns(userId, "Pull " + config.tableName()))
        co_return;
    QPointer self(this);
    // `config` belongs to the caller (the sync service), which may be gone
    // while the pull waits: the pull and its merge job, which the database
    // still runs when it drains its queue at exit, use a copy of their own.
    const std::shared_ptr<const EntitySyncConfigBase> owned = config.clone();
    const QString table = owned->tableName();
    const QString collection = owned->collectionName();
    // Taken before the download, so that only a check under the login the
    // download went under can let its absences count.
    const Sender sender = senderFor(userId);
    try {
        if (!m_db->isOpen())
            throw DatabaseNotInitialized();
        // Taken before the download: a row linked by a push while the
        // download runs is not in it, and must not be removed as vanished.
        auto readSyncedIds = [table, userId](DbConnection &c) { return SyncStore::syncedPbIds(c, table, userId); };
        const QSet<QString> removable = co_await m_db->run(std::move(readSyncedIds));
        if (!self)
            co_return;
        // Taken before the download too: a row whose stamp moves on while
        // it runs was written by a realtime event, which may be newer than
        // what the download read.
        auto readStamps = [table, userId](DbConnection &c) { return SyncStore::rowStamps(c, table, userId); };
        SyncStore::Stamps before = co_await m_db->run(std::move(readStamps));
        if (!self)
            co_return;

        DownloadResult download;
        std::optional<QSet<QString>> listed;
        std::shared_ptr<DownloadWriter> writer;
        if (before.isEmpty()) {
            // No row holds a record: every record is downloaded anyway, and
            // each part is merged while the next travels, as long as the
            // login is the one the download began under. No row can have
            // vanished from the server, so nothing is left to do after.
            auto mergePart = [owned, userId](DbConnection &c, const DownloadResult &part) {
                const SyncStore::Stamps none;
                return SyncStore::merge(c, *owned, userId, part.maps, false, {}, nullptr, &part.stamps, &none);
            };
            auto stillSender = [self, sender] {
                if (!self)
                    throw PushStopped();
                self->requireSender(sender);
            };
            writer = std::make_shared<DownloadWriter>(m_db, std::move(mergePart), std::move(stillSender));
            DownloadSink parts = writer->sink();
            download = co_await downloadAll(*owned, userId, std::move(parts));
            if (!self)
                co_return;
            try {
                co_await writer->finish();
            } catch (const PushStopped &stop) {
                if (self)
                    qCWarning(lcSync).noquote() << "SyncEngine: Pull " + table + " dropped: " + stopCause(sender, stop);
                co_return;
            }
            if (!self)
                co_return;
        } else if (loginOwns(userId, "Download " + collection)) {
            Changes changes = co_await downloadChanges(*owned, before);
            download = std::move(changes.download);
            listed = std::move(changes.listed);
        }
        if (!self || !download.ok)
            co_return;
        try {
            // A download that began under an earlier login (a sign-in since,
            // also of the same user) is stale: what a sign-in restored may be
            // newer, and a guest's empty answer would pass for complete.
            requireSender(sender);
            // The parts written removed nothing, and no row held a record.
            const bool gone = writer   ? false
                              : listed ? std::any_of(removable.cbegin(), removable.cend(),
                                                     [&](const QString &id) { return !listed->contains(id); })
                                       : vanishes(removable, download.maps);
            if (download.complete && gone) {
                // Rows would go for records missing from the listing: only
                // when the server still takes the login, which a guest's
                // empty listing would not show.
                const bool counts = co_await absenceCounts(sender);
                if (!self)
                    co_return;
                download.complete = counts;
            }
        } catch (const PushStopped &stop) {
            qCWarning(lcSync).noquote() << "SyncEngine: Pull " + table + " dropped: " + stopCause(sender, stop);
            co_return;
        }
        auto mergeDownload = [owned, userId, maps = std::move(download.maps), stamps = std::move(download.stamps),
                              complete = download.complete, removable, listed = std::move(listed),
                              before = std::move(before)](DbConnection &c) {
            return SyncStore::merge(c, *owned, userId, maps, complete, removable, listed ? &*listed : nullptr, &stamps,
                                    &before);
        };
        SyncStore::MergeResult merged;
        if (writer) {
            merged = writer->result();
        } else {
            merged = co_await m_db->transaction(std::move(mergeDownload));
            if (!self)
                co_return;
        }
        for (const auto &moved : merged.relocated) {
            // Tells the server where the record now lives here; not awaited.
            Async::detach(tellLocalId(m_backend, collection, moved.first, moved.second), lcSync(),
                          QString::fromUtf8("SyncEngine: local_id update failed:"));
        }
        qCInfo(lcSync).noquote() << "SyncEngine: Pull and merge " + table + " completed";
    } catch (const std::exception &e) {
        qCWarning(lcSync).noquote() << "SyncEngine: Pull " + table + " error: " + errorText(e);
    }
}
