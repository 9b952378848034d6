/*
 * Fetches the application configuration through a PbCore's client and turns a std::exception on
 * the way into a logged warning and an empty object, so callers see a failure and an empty answer
 * alike.
 */
#include "data/services/pocketbase/pb_data_service.h"

#include "core/errors.h"
#include "core/logging.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"

// The choice is fixed here: when a given core is destroyed later, m_core reads null and
// getAppConfig fails instead of switching to the process core.
PbDataService::PbDataService(PbCore *core, QObject *parent)
    : QObject(parent),
      m_core(core),
      m_useInstance(core == nullptr)
{}

QCoro::Task<QJsonObject> PbDataService::getAppConfig()
{
    try {
        PbCore *core = m_useInstance ? PbCore::instance() : m_core.data();
        if (!core)
            throw AppException(QStringLiteral("backend client closed"));
        const QJsonValue answer = co_await core->pb()->send("GET", QStringLiteral("/api/fenvaro/app-config"));
        if (!answer.isObject())
            throw AppException(QStringLiteral("the answer is not a JSON object"));
        co_return answer.toObject();
    } catch (const std::exception &e) {
        // The error text holds the status and the server's message only,
        // never the keys of the answer.
        qCWarning(lcPb).noquote() << "PB getAppConfig error: " + Errors::displayText(e);
    }
    co_return QJsonObject();
}
