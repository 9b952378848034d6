#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <utility>

class AiKeys;
class LocalDbService;
class PocketbaseService;
class SignInRestore;
class SyncService;

// The signed-in user. Built only by AuthNotifier and never changed; every
// replacement of the signed-in user is a new object, so two users with the
// same fields are still two states.
class AppUser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppUser is made by the authentication holder")
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString avatar READ avatar CONSTANT)
    Q_PROPERTY(QString avatarUrl READ avatarUrl CONSTANT)
public:
    /// A user read from a backend user record; `baseUrl` is the backend
    /// client's base address (for avatarUrl).
    AppUser(const QJsonObject &record, QString baseUrl, QObject *parent = nullptr);

    /// The record's "id" ("" when missing).
    QString userId() const { return m_userId; }
    /// The record's "email" ("" when missing).
    QString email() const { return m_email; }
    /// The record's "name" ("" when missing).
    QString name() const { return m_name; }
    /// The avatar file name of the record; "" without an avatar.
    QString avatar() const { return m_avatar; }
    /// The avatar's address, or "" (none) when the user has no avatar.
    QString avatarUrl() const;

private:
    QString m_userId;
    QString m_email;
    QString m_name;
    QString m_avatar;
    QString m_baseUrl;
};

// The single holder of the signed-in user (`authProvider`). Every sign-in,
// restored login and sign-out reaches the screens only as a change of
// `user`. It runs the account operations, empties and refills the local
// database around them and feeds the model-service keys of the backend's
// application configuration to AiKeys (memory only).
//
// The check of a restored login, a sign-in and a sign-out cannot overtake
// each other: each sign-in and sign-out opens a new generation, and an
// operation whose generation has passed drops its result.
class AuthNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reach the holder as App.authProvider")
    Q_PROPERTY(AppUser *user READ user NOTIFY userChanged)
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY userChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY userIdChanged)
public:
    /// The unverified-account sentence of a password sign-in.
    static inline const QString kUnverifiedMessage =
        QStringLiteral("Email belum diverifikasi. Silakan cek inbox email Anda dan klik link verifikasi.");
    /// What the login screen tells after a session whose login the server
    /// refused has ended.
    static inline const QString kSessionEndedMessage = QStringLiteral("Sesi tidak aktif. Silakan login ulang.");

    /// Takes a valid saved login of `pb` at once as the signed-in user and
    /// starts the check of that login without waiting. `keys` receives the
    /// model-service settings (a holder of its own is made when null).
    AuthNotifier(PocketbaseService *pb, LocalDbService *db, SyncService *sync, AiKeys *keys = nullptr,
                 QObject *parent = nullptr);
    ~AuthNotifier() override;

    /// The process holder (the one main made), or null.
    static AuthNotifier *instance();

    /// The signed-in user, or null.
    AppUser *user() const { return m_user; }
    /// Whether a user is signed in.
    bool isSignedIn() const { return m_user != nullptr; }
    /// The signed-in user's id, or "".
    QString userId() const;

    /// The backend facade the holder calls.
    PocketbaseService *backend() const { return m_pb; }

    /// The model-service settings (fed on every reading of the configuration).
    AiKeys *aiKeys() const;
    /// Gemini key of the last configuration read ("" at first).
    QString geminiApiKey() const;
    /// MiMo key of the last configuration read.
    QString mimoApiKey() const;
    /// MiMo base address of the last configuration read.
    QString mimoBaseUrl() const;

    /// Password sign-in: completes once the user is set and the local data
    /// restored; raises the backend's error or the unverified sentence.
    QCoro::Task<> login(QString email, QString password);
    /// Google sign-in through the backend's OAuth2 flow; raises its error.
    QCoro::Task<> loginWithGoogle();
    /// Ends a Google sign-in still waiting for the browser or its code
    /// exchange; it fails with "dibatalkan" and saves nothing.
    void cancelGoogleSignIn();
    /// Creates the account and asks for the verification mail; no sign-in.
    QCoro::Task<> registerUser(QString name, QString email, QString password);
    /// Asks for a password-reset mail.
    QCoro::Task<> requestPasswordReset(QString email);
    /// Signs out; never raises.
    QCoro::Task<> logout();
    /// Uploads `filePath` as the user's avatar and re-reads the user; raises
    /// any failure after logging it. Does nothing when nobody is signed in.
    QCoro::Task<> updateAvatar(QString filePath);

    /// The notice of the last session ended by a refused login, once: the
    /// login screen shows it as it opens. "" when there is none (also after
    /// a sign-in or a sign-out since).
    QString takeSessionNotice() { return std::exchange(m_sessionNotice, QString()); }

    /// Whether the check of the restored login started at construction has ended.
    bool isSessionChecked() const { return m_sessionChecked; }

    /// Longest wait for each push before sign-out (3 s; tests shorten it).
    void setLogoutPushLimit(std::chrono::milliseconds limit) { m_pushLimit = limit; }

Q_SIGNALS:
    /// Every replacement of the signed-in user (also the same account read
    /// again after the restore check or an avatar change).
    void userChanged();
    /// The signed-in user's id changed (sign-in of another account, sign-out).
    void userIdChanged(const QString &userId);
    /// The check of the restored login started at construction has ended.
    void sessionCheckFinished();
    /// The push of a returning user's rows after a sign-in has ended.
    void pendingPushFinished();

private:
    QCoro::Task<> checkExistingSession();
    /// Ends a session whose login the backend no longer takes: the login
    /// goes, the synchronised rows with it (the pending ones stay for the
    /// next sign-in), and nobody is signed in.
    QCoro::Task<> endRefusedSession();
    QCoro::Task<> syncUserFromServer(quint64 generation);
    QCoro::Task<> restoreAfterSignIn(QString userId, quint64 generation);
    QCoro::Task<> pushPendingAfterSignIn(QString userId);
    QCoro::Task<> boundedPush(QCoro::Task<> push, QString before, QString timedOut, QString failed);
    void setUser(AppUser *user);
    bool current(quint64 generation) const { return generation == m_generation; }

    PocketbaseService *m_pb;
    QPointer<LocalDbService> m_db;
    QPointer<SyncService> m_sync;
    QPointer<AiKeys> m_keys;
    SignInRestore *m_restore;
    QPointer<AppUser> m_user;
    quint64 m_generation = 0;
    QString m_sessionNotice;
    bool m_sessionChecked = false;
    std::chrono::milliseconds m_pushLimit = std::chrono::seconds(3);
};
