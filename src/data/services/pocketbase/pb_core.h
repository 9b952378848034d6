#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <deque>
#include <memory>
#include <optional>

class AuthStore;
class PbClient;
class QNetworkAccessManager;
class SecureStore;

// The backend's online flag: true at start, written only by the connection
// monitor; listeners hear only real changes.
class OnlineFlag : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool value READ value NOTIFY valueChanged)
public:
    using QObject::QObject;
    /// Whether the backend was last seen reachable.
    bool value() const { return m_value; }
    /// Sets the flag; tells listeners only when the value changes.
    void set(bool value);
Q_SIGNALS:
    void valueChanged(bool value);

private:
    bool m_value = true;
};

// The one backend client of the process with its login store and online
// flag. `init` makes it with the login saved under "pb_auth" in protected
// storage (the system keyring); `instance` before `init` makes a fallback
// whose login lives in memory only. Keyring writes and removals run one
// after another in the order of the login changes.
class PbCore : public QObject
{
    Q_OBJECT
public:
    /// The protected-storage key of the saved login.
    static inline const QString kAuthKey = QStringLiteral("pb_auth");
    /// Development backend used when ".env" has no POCKETBASE_URL.
    static inline const QString kDevelopmentUrl = QStringLiteral("http://127.0.0.1:8090");

    ~PbCore() override;

    /// The base address: EnvConfig's POCKETBASE_URL, else the development one.
    static QUrl configuredBaseUrl();
    /// Makes the process core with a persistent login (does nothing when a
    /// core exists). The core is in place before the keyring is read, so an
    /// `instance` call meanwhile gets it and the saved login is loaded into it.
    /// `network` is not owned; without one the core makes its own.
    static QCoro::Task<> init(std::shared_ptr<SecureStore> protectedStore, QNetworkAccessManager *network = nullptr);
    /// The process core; makes the memory-only fallback when none exists.
    static PbCore *instance();
    /// Destroys the process core (tests).
    static void resetForTesting();

    /// A core with a persistent login store, loaded from `protectedStore`.
    static QCoro::Task<std::unique_ptr<PbCore>>
    createPersistent(QUrl baseUrl, std::shared_ptr<SecureStore> protectedStore, QNetworkAccessManager *network);
    /// A core whose login is never written anywhere.
    static std::unique_ptr<PbCore> createInMemory(QUrl baseUrl, QNetworkAccessManager *network);

    /// The backend client.
    PbClient *pb() const { return m_client; }
    /// The login store.
    AuthStore *authStore() const { return m_authStore; }
    /// Whether the login store holds a valid (unexpired) login.
    bool isAuthenticated() const;
    /// Clears the login store (and, when persistent, removes "pb_auth").
    void logout();
    /// Sets the online flag.
    void setOnline(bool online);
    /// The online flag.
    OnlineFlag *isOnline() const { return m_online; }
    /// Whether the login is saved in protected storage.
    bool isPersistent() const { return bool(m_store); }
    /// Completes once every queued keyring write and removal is done.
    QCoro::Task<> flushPersistence();

Q_SIGNALS:
    /// The persistence queue ran empty.
    void persistenceIdle();

private:
    PbCore(QUrl baseUrl, std::shared_ptr<SecureStore> store, QNetworkAccessManager *network);
    /// Reads "pb_auth" and loads it, unless the login changed meanwhile.
    QCoro::Task<> loadSavedLogin();
    void enqueue(std::optional<QString> value);
    QCoro::Task<> runQueue();
    void noteKeyringUnavailable(const QString &why);

    std::shared_ptr<SecureStore> m_store;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    AuthStore *m_authStore;
    PbClient *m_client;
    OnlineFlag *m_online;
    std::deque<std::optional<QString>> m_queue;
    bool m_queueRunning = false;
    bool m_keyringWarned = false;
};
