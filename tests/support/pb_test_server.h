#pragma once

#include <QVariantMap>

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs the real backend server (the binary named by FENVARO_SERVER_BIN) for
// one integration test: a free loopback port, a fresh data folder, a
// superuser, and blocking helpers for the test's own requests. The server
// is stopped by the destructor, so a failing test never leaves one behind.
// Needs a QCoreApplication; helpers spin local event loops.
class PbTestServer
{
public:
    PbTestServer();
    ~PbTestServer();
    PbTestServer(const PbTestServer &) = delete;
    PbTestServer &operator=(const PbTestServer &) = delete;

    /// Sets an environment variable for the server process; takes effect at the next start().
    void setEnv(const QString &key, const QString &value);
    /// Removes a variable set with setEnv (and hides an inherited one); takes effect at the next start().
    void unsetEnv(const QString &key);
    /// Extra arguments for `serve` (e.g. "--dev-mail-log"); take effect at the next start().
    void setServeArgs(const QStringList &args);

    /// Creates the superuser, starts the server and waits for its health route; false with errorString() on failure.
    bool start();
    /// Stops the server (gracefully, then by force); the data folder is kept for a later start().
    void stop();
    /// Whether the server process is running.
    bool isRunning() const;

    /// "http://127.0.0.1:PORT" of the running server.
    QString baseUrl() const { return m_baseUrl; }
    /// The data folder (kept across stop()/start() of this object).
    QString dataDir() const;
    /// Token of the superuser created at start().
    QString superuserToken() const { return m_superuserToken; }
    /// Why the last start() failed.
    QString errorString() const { return m_error; }
    /// Everything the server wrote to stdout and stderr since the last start().
    QByteArray output() const { return m_output; }
    /// Waits until output() contains `needle` or `timeoutMs` passed.
    bool waitForOutput(const QByteArray &needle, int timeoutMs = 5000);
    /// With "--dev-mail-log": waits for the latest logged mail of `kind` ("verification",
    /// "password-reset", "email-change") to `email` and returns its token; "" after `timeoutMs`.
    QString waitForMailToken(const QString &kind, const QString &email, int timeoutMs = 10000);

    /// Creates a user in "users" (via the superuser) and returns its record id, or an empty text on failure.
    QString createUser(const QString &email, const QString &password, const QString &name = QString(),
                       bool verified = true);
    /// Creates a verified user named "Pengguna" with a fresh address (userN@example.com) and returns the
    /// address; ends the run when the server refuses, as no test can go on without its user.
    QString newUser(const QString &password);
    /// Gives a user a new password as the superuser, as a second device or an admin would: every token
    /// issued before is refused from then on. False (with a warning) when the server refuses.
    bool setPassword(const QString &userId, const QString &password);
    /// Writes a record's "updated" straight into the running server's database, as a server whose clock
    /// stepped back, or one restored from a backup, would have stamped it; `fields` (column to value) are
    /// written with it. False (with a warning) when no such record was written.
    bool stampRecord(const QString &collection, const QString &id, const QString &updated,
                     const QVariantMap &fields = {});
    /// Password sign-in of a user; the token, or an empty text on failure.
    QString authToken(const QString &email, const QString &password);

    /// Sends a JSON request and waits for it; `status` gets the HTTP status (0 if unreachable).
    /// The answer body as an object (empty when it is not one, e.g. 204).
    QJsonObject request(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                        const QString &token = QString(), int *status = nullptr);
    /// Like request(), with the raw answer body.
    QByteArray requestRaw(const QByteArray &method, const QString &path, const QByteArray &body, const QString &token,
                          int *status);

    /// Runs the server binary with other arguments (not serve) and waits; the exit code, -1 if it did not run.
    int runCommand(const QStringList &args, QByteArray *output = nullptr, int timeoutMs = 30000);

    /// The binary named by FENVARO_SERVER_BIN.
    static QString serverBinary();

private:
    bool startOnce();
    bool waitForHealth(int timeoutMs);
    static quint16 freePort();

    QNetworkAccessManager m_nam;
    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<QProcess> m_process;
    QMap<QString, QString> m_env;
    QStringList m_unsetEnv;
    QStringList m_serveArgs;
    QString m_baseUrl;
    QString m_superuserEmail;
    QString m_superuserPassword;
    QString m_superuserToken;
    QString m_error;
    QByteArray m_output;
    int m_users = 0;
};
