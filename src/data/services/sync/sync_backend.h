#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "data/services/pocketbase/pb_client_error.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// One page of a record listing.
struct RecordPage
{
    QList<QJsonObject> items;
    int page = 1;
    int perPage = 0;
    int totalItems = -1; ///< -1 when the backend did not count
    int totalPages = -1;
};

// One record write of a batch.
struct RecordWrite
{
    enum class Kind {
        Upsert, ///< the record of the body's "id" is updated when it exists, created under that id otherwise
        Create, ///< a record is created under the body's "id"; fails when one exists
        Update, ///< the record `recordId`, which must exist, is updated
        Delete, ///< the record `recordId`, which must exist, is deleted; the body is not sent
    };
    Kind kind = Kind::Upsert;
    /// The record to update or delete (Update and Delete only).
    QString recordId;
    QJsonObject body;
};

// What sync needs of the backend client: the login and the record
// operations of one collection. Failures raise ClientResponseError with the
// HTTP status (0 when unreachable).
class SyncBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    /// Whether the login is valid (token not expired).
    virtual bool isLoginValid() const = 0;
    /// The id of the login's user record when the login is valid and holds
    /// one; empty otherwise.
    virtual QString loginUserId() const = 0;
    /// Changes with every sign-in and sign-out (not with a refresh of the
    /// token): two requests made under the same value went under the same
    /// login.
    virtual quint64 loginEpoch() const { return 0; }

    /// One page of records, `filter` already built safely, `sort` and
    /// `fields` empty for none.
    virtual QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                             QString fields) = 0;
    /// Whether listKeyPage serves: a listing then goes page by key, each
    /// page starting after the last id of the one before, which costs the
    /// server the same wherever the page lies; otherwise by page number.
    virtual bool listsByKey() const { return false; }
    /// The first page of `filter` (built safely, the key already in it) in
    /// id order, without totals; `fields` empty for all, else naming "id".
    virtual QCoro::Task<RecordPage> listKeyPage(QString collection, int perPage, QString filter, QString fields)
    {
        Q_UNUSED(collection)
        Q_UNUSED(perPage)
        Q_UNUSED(filter)
        Q_UNUSED(fields)
        throw ClientResponseError::refused(QString::fromUtf8("this backend lists by page number"));
        co_return RecordPage{};
    }
    virtual QCoro::Task<QJsonObject> createRecord(QString collection, QJsonObject body) = 0;
    virtual QCoro::Task<QJsonObject> updateRecord(QString collection, QString id, QJsonObject body) = 0;
    virtual QCoro::Task<> deleteRecord(QString collection, QString id) = 0;

    /// What the server says of the login's token.
    enum class LoginCheck {
        Accepted, ///< it takes the token, for the login's user
        Refused,  ///< it no longer takes it (the password was changed elsewhere)
        Unknown,  ///< it could not be asked, or gave no clear answer
    };
    /// Asks the server whether it still takes the login's token. A server
    /// serves a request whose token it refuses as a guest's, who sees no
    /// record: a record missing from an answer proves nothing until the
    /// login is confirmed. The answer speaks of the login of the epoch the
    /// check began in: Unknown when the epoch changed meanwhile. Emits
    /// loginRefused when refused. `cause`, when given, gets what the check
    /// found, for the log.
    virtual QCoro::Task<LoginCheck> checkLogin(QString *cause = nullptr)
    {
        Q_UNUSED(cause)
        co_return LoginCheck::Accepted;
    }

    /// Asks the server, renewing and storing nothing, whether it still takes
    /// the login's token: Refused (and loginRefused emitted) on the same
    /// answers as checkLogin, Unknown when it could not be asked. Accepted
    /// says only that the token was taken; it vouches for no answer, as
    /// checkLogin's acceptance does. For a watch of an idle session.
    virtual QCoro::Task<LoginCheck> probeLogin(QString *cause = nullptr)
    {
        Q_UNUSED(cause)
        co_return LoginCheck::Accepted;
    }

    /// How many writes one batch may hold; 0 when the backend takes no
    /// batches, so every write goes on its own.
    virtual int batchLimit() const { return 0; }
    /// Runs the writes on `collection` as one transaction: either every
    /// write is stored, or the call raises and none is (or, when the answer
    /// was lost, every one may be).
    virtual QCoro::Task<> writeBatch(QString collection, QList<RecordWrite> writes)
    {
        Q_UNUSED(collection)
        Q_UNUSED(writes)
        throw ClientResponseError::refused(QString::fromUtf8("this backend takes no batches"));
        co_return;
    }

    /// Whether the realtime stream is open now (false for a backend that
    /// cannot tell).
    virtual bool realtimeConnected() const { return false; }
    /// When the open realtime stream last showed that it is alive (it
    /// opened, or brought anything since); none when no stream is open or
    /// the backend cannot tell.
    virtual std::optional<std::chrono::steady_clock::time_point> realtimeHeardAt() const { return std::nullopt; }

    using EventHandler = std::function<void(const QString &action, const QJsonObject &record)>;
    /// Subscribes to every record event of `collection` ("<collection>/*");
    /// completes when the server accepted the subscription.
    virtual QCoro::Task<> subscribe(QString collection, EventHandler handler) = 0;
    /// Ends the subscription of `collection`.
    virtual QCoro::Task<> unsubscribe(QString collection) = 0;

Q_SIGNALS:
    /// The server refused the login of `userId`: the session can no longer
    /// be trusted with anything it reads.
    void loginRefused(const QString &userId);
    /// The realtime stream was re-established after it had dropped; events
    /// sent meanwhile are lost.
    void realtimeReconnected();
};
