/*
 * Carries out the account operations of the "users" collection by handing them to the backend
 * client and returning the user record where there is one. The only sign-in state held here is the
 * cancel token of a waiting Google sign-in: loginWithGoogle stores it, and login,
 * cancelGoogleSignIn or a newer loginWithGoogle cancels it. Calls to the backend look the client
 * up anew through core(), and code that goes on after an await first checks that the objects it
 * needs still exist.
 */
#include "data/services/pocketbase/pb_auth_service.h"

#include "core/errors.h"
#include "core/logging.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"

#include <QDesktopServices>

namespace {
const QString kUsers = QStringLiteral("users");

QCoro::Task<> desktopGoogleSignOut()
{
    // The co_return below is never reached; its presence makes this function a coroutine, so the
    // exception is delivered to whoever awaits the task.
    throw AppException(QStringLiteral("Google sign-in is not available on this desktop"));
    co_return;
}
} // namespace

PbAuthService::PbAuthService(PbCore *core, QObject *parent)
    : QObject(parent),
      m_core(core),
      m_useInstance(core == nullptr),
      m_urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); }),
      m_googleSignOut(&desktopGoogleSignOut)
{}

PbAuthService::~PbAuthService() = default;

PbCore *PbAuthService::core() const
{
    // The choice was fixed in the constructor, so a given core that is destroyed later leads to
    // the error below and not to a silent switch to the shared instance.
    if (m_useInstance)
        return PbCore::instance();
    if (!m_core)
        throw ClientResponseError(0, {}, QStringLiteral("backend client closed"), true);
    return m_core.data();
}

PbClient *PbAuthService::pb() const
{
    return core()->pb();
}

QCoro::Task<QJsonObject> PbAuthService::login(QString email, QString password)
{
    // A password sign-in ends a Google sign-in still waiting for its browser.
    cancelGoogleSignIn();
    const Pb::AuthResult result = co_await pb()->collection(kUsers).authWithPassword(email, password);
    co_return result.record;
}

QCoro::Task<QJsonObject> PbAuthService::loginWithGoogle()
{
    QPointer self(this);
    // Only one Google sign-in waits at a time: a new one ends the older.
    if (m_googleCancel)
        m_googleCancel->cancel();
    auto cancel = std::make_shared<Pb::CancelToken>();
    m_googleCancel = cancel;

    Pb::OAuth2Options options;
    options.provider = QStringLiteral("google");
    options.timeout = m_googleTimeout;
    options.cancel = cancel;
    // A copy, because the callback runs after a suspension, when this service may already be gone.
    const UrlOpener opener = m_urlOpener;
    options.urlCallback = [opener](const QUrl &url) {
        if (!opener || !opener(url))
            throw AppException(QStringLiteral("Gagal membuka browser untuk login: ") + url.toString());
    };
    PbClient *client = pb();
    Pb::AuthResult result;
    try {
        result = co_await client->collection(kUsers).authWithOAuth2(options);
    } catch (...) {
        // A newer sign-in may have stored its own token meanwhile; clearing that one would leave
        // the newer wait without a way to cancel it.
        if (self && m_googleCancel == cancel)
            m_googleCancel.reset();
        throw;
    }
    if (self && m_googleCancel == cancel)
        m_googleCancel.reset();
    co_return result.record;
}

void PbAuthService::cancelGoogleSignIn()
{
    if (m_googleCancel)
        m_googleCancel->cancel();
    m_googleCancel.reset();
}

QCoro::Task<QJsonObject> PbAuthService::registerUser(QString email, QString name, QString password)
{
    QPointer self(this);
    PbClient *client = pb();
    // The client may be destroyed while the account is being created. The account then exists
    // already, so its record is still returned and only the mail is skipped.
    QPointer<PbClient> clientGuard(client);
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("passwordConfirm"), password},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("emailVisibility"), true}};
    const QJsonObject record = co_await client->collection(kUsers).create(body);
    if (!clientGuard)
        co_return record;
    try {
        co_await clientGuard->collection(kUsers).requestVerification(email);
    } catch (const std::exception &e) {
        qCWarning(lcAuth).noquote() << "Request verification email failed: " + Errors::displayText(e);
    }
    co_return record;
}

QCoro::Task<> PbAuthService::requestPasswordReset(QString email)
{
    co_await pb()->collection(kUsers).requestPasswordReset(email);
}

QCoro::Task<> PbAuthService::refreshAuth()
{
    PbCore *c = core();
    if (!c->isAuthenticated())
        co_return;
    co_await c->pb()->collection(kUsers).authRefresh();
}

void PbAuthService::logout()
{
    core()->logout();
}

QCoro::Task<> PbAuthService::disconnectGoogle()
{
    try {
        // Calling an empty std::function would throw, so an empty one counts as nothing to sign
        // out.
        if (m_googleSignOut)
            co_await m_googleSignOut();
    } catch (const std::exception &e) {
        qCWarning(lcAuth).noquote() << "Google disconnect error: " + Errors::displayText(e);
    }
}
