#pragma once

#include "data/services/sync/sync_backend.h"

// A backend with no login: the real sync engine then returns at once, as
// when signed out.
class OfflineBackend : public SyncBackend
{
public:
    bool isLoginValid() const override { return false; }
    QString loginUserId() const override { return {}; }
    QCoro::Task<RecordPage> listPage(QString, int, int, QString, QString, QString) override { co_return RecordPage{}; }
    QCoro::Task<QJsonObject> createRecord(QString, QJsonObject) override { co_return QJsonObject{}; }
    QCoro::Task<QJsonObject> updateRecord(QString, QString, QJsonObject) override { co_return QJsonObject{}; }
    QCoro::Task<> deleteRecord(QString, QString) override { co_return; }
    QCoro::Task<> subscribe(QString, EventHandler) override { co_return; }
    QCoro::Task<> unsubscribe(QString) override { co_return; }
};
