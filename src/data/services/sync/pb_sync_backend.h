#pragma once

#include "data/services/sync/sync_backend.h"

#include "data/services/pocketbase/pb_client.h"

#include <QPointer>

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
    QCoro::Task<RecordPage> listPage(QString collection, int page, int perPage, QString filter, QString sort,
                                      QString fields) override;
    QCoro::Task<QJsonObject> createRecord(QString collection, QJsonObject body) override;
    QCoro::Task<QJsonObject> updateRecord(QString collection, QString id, QJsonObject body) override;
    QCoro::Task<> deleteRecord(QString collection, QString id) override;
    QCoro::Task<> subscribe(QString collection, EventHandler handler) override;
    QCoro::Task<> unsubscribe(QString collection) override;

    PbClient *client() const { return m_client; }

private:
    QPointer<PbClient> m_client;
};
