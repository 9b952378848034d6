#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

class PbCore;

// The read of the backend's application configuration.
class PbDataService : public QObject
{
    Q_OBJECT
public:
    /// The service on `core`; without one it uses PbCore::instance() at each call.
    explicit PbDataService(PbCore *core = nullptr, QObject *parent = nullptr);

    /// GET "/api/fenvaro/app-config" (with the token while the login is
    /// valid): the answer's object, or an empty object on any failure (logged
    /// as "PB getAppConfig error: ").
    QCoro::Task<QJsonObject> getAppConfig();

private:
    QPointer<PbCore> m_core;
    bool m_useInstance;
};
