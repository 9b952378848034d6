#pragma once

#include "data/services/pocketbase/pb_client_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AuthStore;
class QNetworkAccessManager;
class QNetworkReply;
class RealtimeService;
struct RealtimeEvent;

namespace Pb {

/// Requests without a time-out of their own fail after this long without
/// any progress (no byte sent or received).
inline constexpr std::chrono::milliseconds kDefaultTimeout = std::chrono::seconds(30);

/// Query parameters in order; keys and values are percent-encoded when sent
/// (every reserved character, so "+" and "&" inside a filter stay intact).
using QueryParams = QList<std::pair<QString, QString>>;

/// One file of a multipart body: read from `path` (streamed) or from `data`.
struct FilePart
{
    QString field;
    QString fileName;
    QByteArray contentType = QByteArrayLiteral("application/octet-stream");
    QString path;
    QByteArray data;
};

/// A plain request to any route of the backend.
struct SendOptions
{
    QueryParams query;
    /// JSON body; with `files` it travels as the "@jsonPayload" part.
    std::optional<QJsonValue> body;
    /// Files of a multipart body.
    QList<FilePart> files;
    QList<std::pair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds timeout = kDefaultTimeout;
    /// Send the token (only ever while the login is valid).
    bool withAuth = true;
};

/// Query of a record list.
struct ListOptions
{
    QString filter;
    QString sort;
    QString fields;
    QString expand;
    bool skipTotal = false;
    QueryParams extra;
};

/// One page of a record list.
struct ResultList
{
    int page = 0;
    int perPage = 0;
    int totalItems = 0;
    int totalPages = 0;
    QList<QJsonObject> items;
};

/// The answer of a sign-in or refresh. `meta` of an OAuth2 sign-in holds the
/// provider's tokens: never log or store it.
struct AuthResult
{
    QString token;
    QJsonObject record;
    QJsonObject meta;
};

/// Cancels a running OAuth2 sign-in from outside.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    /// Cancels; the waiting sign-in fails with a text containing "dibatalkan".
    void cancel();
    /// Whether `cancel` was called.
    bool isCancelled() const { return m_cancelled; }
Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

/// Options of the complete OAuth2 sign-in.
struct OAuth2Options
{
    QString provider;
    /// Opens the authorisation address; throws to fail the sign-in.
    std::function<void(const QUrl &)> urlCallback;
    QJsonObject createData;
    QStringList scopes;
    /// The longest wait for the provider's answer.
    std::chrono::milliseconds timeout = std::chrono::minutes(5);
    std::shared_ptr<CancelToken> cancel;
};

/// One record request of a batch.
struct BatchRequest
{
    enum class Kind {
        Create, ///< POST: creates a record (under the body's "id" when given)
        Upsert, ///< PUT: updates the record of the body's "id" when it exists, creates it otherwise
        Update, ///< PATCH: updates the record `id`; fails when it does not exist
        Delete, ///< DELETE: deletes the record `id`
    };
    Kind kind = Kind::Create;
    QString collection;
    QString id;
    QJsonObject body;
    /// Query of the request's own answer ("fields" keeps it small).
    QueryParams query;
};

/// The answer of one request of a batch.
struct BatchResult
{
    int status = 0;
    QJsonValue body;
};

/// Handler of one realtime event.
using RealtimeHandler = std::function<void(const RealtimeEvent &)>;

} // namespace Pb

class PbClient;

// The record and auth operations of one collection: a cheap value that
// forwards to the client (safe to use as a temporary; the calls copy what
// they need). Ids placed in paths must have the record id form.
class RecordService
{
public:
    RecordService(PbClient *client, QString collection);

    /// The collection name.
    const QString &name() const { return m_collection; }

    /// One page of records (page from 1; perPage at most 1000 on the server).
    QCoro::Task<Pb::ResultList> getList(int page = 1, int perPage = 30, Pb::ListOptions options = {}) const;
    /// Every matching record, paged with skipTotal and (unless a sort is
    /// given) the stable order sort=id, until a page comes back short.
    QCoro::Task<QList<QJsonObject>> getFullList(Pb::ListOptions options = {}, int batch = 1000) const;
    /// The first record matching `filter` (status 404 when none).
    QCoro::Task<QJsonObject> getFirstListItem(QString filter, Pb::ListOptions options = {}) const;
    /// One record by id.
    QCoro::Task<QJsonObject> getOne(QString id, Pb::ListOptions options = {}) const;
    /// Creates a record; a client-chosen "id" in `body` is checked first.
    QCoro::Task<QJsonObject> create(QJsonObject body, QList<Pb::FilePart> files = {}) const;
    /// Updates the fields sent (multipart when files are given).
    QCoro::Task<QJsonObject> update(QString id, QJsonObject body, QList<Pb::FilePart> files = {}) const;
    /// Deletes a record.
    QCoro::Task<> remove(QString id) const;

    /// Password sign-in: opens a new login epoch (an answer begun before it
    /// is no longer saved); its own login is saved unless a logout or a newer
    /// sign-in began meanwhile.
    QCoro::Task<Pb::AuthResult> authWithPassword(QString identity, QString password) const;
    /// New token for the current login, saved unless a logout or a sign-in
    /// began meanwhile.
    QCoro::Task<Pb::AuthResult> authRefresh() const;
    /// Asks for a verification mail (always 204 on the server).
    QCoro::Task<> requestVerification(QString email) const;
    /// Asks for a password-reset mail.
    QCoro::Task<> requestPasswordReset(QString email) const;
    /// The sign-in methods (password, oauth2 providers, mfa, otp).
    QCoro::Task<QJsonObject> listAuthMethods() const;
    /// Exchanges an OAuth2 code for a login; saved only when no logout or
    /// sign-in began since `epoch`. A `cancel` that lands meanwhile fails it
    /// ("dibatalkan") and saves nothing.
    QCoro::Task<Pb::AuthResult> authWithOAuth2Code(QString provider, QString code, QString codeVerifier,
                                                   QString redirectUrl, QJsonObject createData, quint64 epoch,
                                                   std::shared_ptr<Pb::CancelToken> cancel = {}) const;
    /// The complete OAuth2 sign-in over a realtime connection of its own;
    /// opens a new login epoch like the password sign-in.
    QCoro::Task<Pb::AuthResult> authWithOAuth2(Pb::OAuth2Options options) const;

    /// Subscribes to "collection/topic" ("*" for every record); gives the
    /// listener id. Completes once the server confirmed the subscription.
    QCoro::Task<quint64> subscribe(QString topic, Pb::RealtimeHandler handler) const;
    /// Ends every listener of "collection/topic"; an empty topic ends every
    /// listener of the collection.
    QCoro::Task<> unsubscribe(QString topic = QString()) const;

private:
    QPointer<PbClient> m_client;
    QString m_collection;
};

// Our PocketBase client on QNetworkAccessManager: every request carries
// "Accept-Language: en-US", the token only while the login is valid, a
// same-origin redirect policy (the token never follows a redirect to another
// host) and a time-out. Failures throw ClientResponseError.
class PbClient : public QObject
{
    Q_OBJECT
public:
    /// The client on `baseUrl` with `authStore` (not owned; must outlive the
    /// client) and `network` (not owned).
    PbClient(QUrl baseUrl, AuthStore *authStore, QNetworkAccessManager *network, QObject *parent = nullptr);
    ~PbClient() override;

    /// The base address, without trailing slash.
    QUrl baseUrl() const { return m_baseUrl; }
    /// The base address followed by `path` ("/api/..."), as text.
    QString buildUrl(const QString &path) const;
    /// The login store.
    AuthStore *authStore() const { return m_authStore; }
    /// The network access manager.
    QNetworkAccessManager *network() const { return m_network; }
    /// The shared realtime connection.
    RealtimeService *realtime() const { return m_realtime; }

    /// The record service of a collection.
    RecordService collection(const QString &name) { return RecordService(this, name); }

    /// Sends one request to `path` (starting with "/"); gives the JSON answer
    /// (null for an empty answer). Throws ClientResponseError.
    QCoro::Task<QJsonValue> send(QByteArray method, QString path, Pb::SendOptions options = {});

    /// Sends record requests as one batch ("/api/batch"), which the server
    /// runs as one transaction: either every request is applied and the
    /// answers come back in order, or none is and the call throws with the
    /// status and body of the failure (the failing request's index is under
    /// "data.requests"). Collections and ids are checked as for single
    /// requests.
    QCoro::Task<QList<Pb::BatchResult>> sendBatch(QList<Pb::BatchRequest> requests,
                                                  std::chrono::milliseconds timeout = Pb::kDefaultTimeout);

    /// Checks a record id for a path; throws ClientResponseError(0) when it
    /// does not have the record id form.
    static QString checkedId(const QString &id);
    /// Checks a collection name ([A-Za-z0-9_]+); throws when it is not one.
    static QString checkedCollection(const QString &name);
    /// The complete URL of `path` with `query`, keys and values fully encoded.
    static QUrl composeUrl(const QUrl &base, const QString &path, const Pb::QueryParams &query);

    /// Reads an auth answer and saves it when `epoch` is still current;
    /// throws "dibatalkan" when `cancel` (if any) was cancelled.
    Pb::AuthResult takeAuthAnswer(const QJsonValue &answer, quint64 epoch, const Pb::CancelToken *cancel);

private:
    QUrl m_baseUrl;
    AuthStore *m_authStore;
    QNetworkAccessManager *m_network;
    RealtimeService *m_realtime;
    /// The replies of requests still out; the destructor ends them.
    QList<QPointer<QNetworkReply>> m_inFlight;
    bool m_closed = false;
};
