#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class OnlineFlag;
class PbAuthService;
class PbClient;
class PbCore;
class PbDataService;
class QNetworkAccessManager;
class SecureStore;

// The facade through which the authentication holder and the connection
// monitor reach the backend: the account operations, the application
// configuration, the client and the online flag.
class PocketbaseService : public QObject
{
    Q_OBJECT
public:
    /// A facade on `core` (tests); without one it follows PbCore::instance().
    explicit PocketbaseService(PbCore *core = nullptr, QObject *parent = nullptr);
    ~PocketbaseService() override;

    /// Makes the process core with the saved login from `protectedStore`,
    /// then the process facade.
    static QCoro::Task<> init(std::shared_ptr<SecureStore> protectedStore, QNetworkAccessManager *network = nullptr);
    /// The process facade (makes the fallback core first when needed).
    static PocketbaseService *instance();
    /// Destroys the process facade and core (tests).
    static void resetForTesting();

    /// The backend client.
    PbClient *pb() const;
    /// The core.
    PbCore *core() const;
    /// The online flag of the core.
    OnlineFlag *isOnlineNotifier() const;
    /// The account operations.
    PbAuthService *auth() const { return m_auth; }
    /// The configuration read.
    PbDataService *data() const { return m_data; }

    /// Password sign-in; gives the user record.
    QCoro::Task<QJsonObject> login(QString email, QString password);
    /// Google sign-in; gives the user record.
    QCoro::Task<QJsonObject> loginWithGoogle();
    /// Cancels a waiting Google sign-in.
    void cancelGoogleSignIn();
    /// Creates the account and asks for a verification mail ("register" is
    /// a reserved word in C++).
    QCoro::Task<QJsonObject> registerUser(QString email, QString name, QString password);
    /// Asks for a password-reset mail.
    QCoro::Task<> requestPasswordReset(QString email);
    /// Refreshes a valid login.
    QCoro::Task<> refreshAuth();
    /// Clears the login at once.
    void logout();
    /// Signs the device's Google account out; never throws.
    QCoro::Task<> disconnectGoogle();
    /// The application configuration; empty on failure.
    QCoro::Task<QJsonObject> getAppConfig();
    /// Sets the online flag.
    void setOnline(bool online);

private:
    QPointer<PbCore> m_core;
    bool m_useInstance;
    PbAuthService *m_auth;
    PbDataService *m_data;
};
