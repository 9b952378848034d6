#pragma once

#include "data/services/sync/sync_backend.h"

#include "data/services/pocketbase/pb_client.h"

#include <QPointer>

#include <algorithm>

// SyncBackend over our PocketBase client: its login store, record services
// and shared realtime connection.
class PbSyncBackend : public SyncBackend
{
    Q_OBJECT
public:
    /// Uses `client` (not owned; must outlive this object).
    explicit PbSyncBackend(PbClient *client, QObject *parent = nullptr);

    bool isLoginValid() const override;
    QString loginUserId() const override;
    quint64 loginEpoch() const override;
    QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                     QString fields) override;
    bool listsByKey() const override { return true; }
    QCoro::Task<RecordPage> listKeyPage(QString collection, int perPage, QString filter, QString fields) override;
    QCoro::Task<QJsonObject> createRecord(QString collection, QJsonObject body) override;
    QCoro::Task<QJsonObject> updateRecord(QString collection, QString id, QJsonObject body) override;
    QCoro::Task<> deleteRecord(QString collection, QString id) override;
    /// One auth refresh of the users collection. Accepted only for the
    /// login's own user, verified; Refused only for the server's own 401 or
    /// 403; Unknown, saying nothing, when the login changed before the
    /// answer came.
    QCoro::Task<LoginCheck> checkLogin(QString *cause = nullptr) override;
    /// Asks for a file token, which the server gives to any login it takes
    /// and which nobody stores: the login kept here is not rewritten.
    QCoro::Task<LoginCheck> probeLogin(QString *cause = nullptr) override;
    int batchLimit() const override { return m_batchLimit; }
    QCoro::Task<> writeBatch(QString collection, QList<RecordWrite> writes) override;
    bool realtimeConnected() const override;
    std::optional<std::chrono::steady_clock::time_point> realtimeHeardAt() const override;
    QCoro::Task<> subscribe(QString collection, EventHandler handler) override;
    QCoro::Task<> unsubscribe(QString collection) override;

    PbClient *client() const { return m_client; }

    /// Writes per batch; the server takes up to 500. 0 sends every write on
    /// its own.
    static constexpr int defaultBatchLimit = 250;
    void setBatchLimit(int limit) { m_batchLimit = std::max(0, limit); }

private:
    enum class LoginQuestion {
        Renew, ///< auth-refresh: renews and stores the token
        Probe, ///< a request that only needs the token taken
    };
    /// The one way both checks ask the server and read its answer.
    QCoro::Task<LoginCheck> askLogin(LoginQuestion question, QString *cause);
    /// What the server's refusal of a check (`status`, `body`) says of the
    /// login of `userId`; emits loginRefused when it refuses it.
    LoginCheck refusal(int status, const QJsonObject &body, const QString &userId, QString *cause);

    QPointer<PbClient> m_client;
    int m_batchLimit = defaultBatchLimit;
};
