#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

class PbCore;
class PbClient;
namespace Pb {
class CancelToken;
}

// The account operations on the backend collection "users". Failures of the
// sign-in operations reach the caller as ClientResponseError.
class PbAuthService : public QObject
{
    Q_OBJECT
public:
    /// Opens an address in the external browser; false when it cannot.
    using UrlOpener = std::function<bool(const QUrl &)>;
    /// Signs the device's Google account out; throws on failure.
    using GoogleSignOut = std::function<QCoro::Task<>()>;

    /// The service on `core`; without one it uses PbCore::instance() at each call.
    explicit PbAuthService(PbCore *core = nullptr, QObject *parent = nullptr);
    ~PbAuthService() override;

    /// Password sign-in; cancels a waiting Google sign-in, saves the login
    /// and gives the user record.
    QCoro::Task<QJsonObject> login(QString email, QString password);
    /// Google sign-in through the backend's OAuth2 flow and the external
    /// browser; gives the user record. A newer sign-in or
    /// `cancelGoogleSignIn` ends a waiting one ("dibatalkan"), also during
    /// the code exchange; the wait ends after 5 minutes.
    QCoro::Task<QJsonObject> loginWithGoogle();
    /// Cancels a waiting Google sign-in (the login screen closing).
    void cancelGoogleSignIn();
    /// Creates the account (not signed in) and asks for a verification mail,
    /// whose failure is only logged. Gives the created record.
    QCoro::Task<QJsonObject> registerUser(QString email, QString name, QString password);
    /// Asks for a password-reset mail.
    QCoro::Task<> requestPasswordReset(QString email);
    /// Refreshes a valid login (sends nothing when the login is not valid).
    QCoro::Task<> refreshAuth();
    /// Clears the login.
    void logout();
    /// Signs the device's Google account out; failures are only logged.
    QCoro::Task<> disconnectGoogle();

    /// Replaces the browser opener (tests; default QDesktopServices).
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    /// Replaces the Google account sign-out (the desktop has none).
    void setGoogleSignOut(GoogleSignOut signOut) { m_googleSignOut = std::move(signOut); }
    /// Longest wait for the browser step (default 5 minutes).
    void setGoogleTimeout(std::chrono::milliseconds timeout) { m_googleTimeout = timeout; }

private:
    PbCore *core() const;
    PbClient *pb() const;

    QPointer<PbCore> m_core;
    bool m_useInstance;
    UrlOpener m_urlOpener;
    GoogleSignOut m_googleSignOut;
    std::chrono::milliseconds m_googleTimeout = std::chrono::minutes(5);
    std::shared_ptr<Pb::CancelToken> m_googleCancel;
};
