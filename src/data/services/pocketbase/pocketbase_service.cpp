/*
 * Puts one object in front of the account service, the configuration service and the core. Account
 * and configuration calls are handed to the two child services; the client and the online flag are
 * reached through core(), which looks the core up at each call. The process-wide facade lives in
 * processFacade() and is built without a core of its own, so it follows whichever core
 * PbCore::instance() gives.
 */
#include "data/services/pocketbase/pocketbase_service.h"

#include "data/services/pocketbase/pb_auth_service.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pb_data_service.h"
#include "data/services/pocketbase/secure_store.h"

namespace {
std::unique_ptr<PocketbaseService> &processFacade()
{
    static std::unique_ptr<PocketbaseService> facade;
    return facade;
}
} // namespace

// Both services are children of the facade and die with it. They get the same core argument, so a
// null makes them follow the process core as well.
PocketbaseService::PocketbaseService(PbCore *core, QObject *parent)
    : QObject(parent),
      m_core(core),
      m_useInstance(core == nullptr),
      m_auth(new PbAuthService(core, this)),
      m_data(new PbDataService(core, this))
{}

PocketbaseService::~PocketbaseService() = default;

QCoro::Task<> PocketbaseService::init(std::shared_ptr<SecureStore> protectedStore, QNetworkAccessManager *network)
{
    co_await PbCore::init(std::move(protectedStore), network);
    // A facade from an earlier call is kept; it holds no core pointer that could go stale.
    if (!processFacade())
        processFacade() = std::make_unique<PocketbaseService>();
}

PocketbaseService *PocketbaseService::instance()
{
    PbCore::instance();
    if (!processFacade())
        processFacade() = std::make_unique<PocketbaseService>();
    return processFacade().get();
}

void PocketbaseService::resetForTesting()
{
    // The facade goes first, so its services are destroyed while the core still exists.
    processFacade().reset();
    PbCore::resetForTesting();
}

PbCore *PocketbaseService::core() const
{
    if (m_useInstance)
        return PbCore::instance();
    // A given core that has been destroyed is an error, not a reason to use the process core.
    // pb(), isOnlineNotifier() and setOnline() pass this exception on.
    if (!m_core)
        throw ClientResponseError(0, {}, QStringLiteral("backend client closed"), true);
    return m_core.data();
}

PbClient *PocketbaseService::pb() const
{
    return core()->pb();
}

OnlineFlag *PocketbaseService::isOnlineNotifier() const
{
    return core()->isOnline();
}

QCoro::Task<QJsonObject> PocketbaseService::login(QString email, QString password)
{
    // The service's task is returned as it is, so its result or exception reaches whoever awaits
    // it.
    return m_auth->login(std::move(email), std::move(password));
}

QCoro::Task<QJsonObject> PocketbaseService::loginWithGoogle()
{
    return m_auth->loginWithGoogle();
}

void PocketbaseService::cancelGoogleSignIn()
{
    m_auth->cancelGoogleSignIn();
}

QCoro::Task<QJsonObject> PocketbaseService::registerUser(QString email, QString name, QString password)
{
    return m_auth->registerUser(std::move(email), std::move(name), std::move(password));
}

QCoro::Task<> PocketbaseService::requestPasswordReset(QString email)
{
    return m_auth->requestPasswordReset(std::move(email));
}

QCoro::Task<> PocketbaseService::refreshAuth()
{
    return m_auth->refreshAuth();
}

void PocketbaseService::logout()
{
    m_auth->logout();
}

QCoro::Task<> PocketbaseService::disconnectGoogle()
{
    return m_auth->disconnectGoogle();
}

QCoro::Task<QJsonObject> PocketbaseService::getAppConfig()
{
    return m_data->getAppConfig();
}

void PocketbaseService::setOnline(bool online)
{
    core()->setOnline(online);
}
