/*
 * Runs the server binary as a child process and talks to it over loopback HTTP. start() prepares
 * the data folder and superuser, launches the server through startOnce() and signs in;
 * createUser() and setPassword() send the token stored there, so they need a successful start()
 * first. Process output gathers in m_output, which the health check, waitForOutput() and
 * waitForMailToken() search. HTTP calls all end in requestRaw(), which, like the polling helpers,
 * spins the event loop, so other slots of the test may run meanwhile. stampRecord() bypasses HTTP
 * and writes to the SQLite file.
 */
#include "pb_test_server.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <sqlite3.h>

#include <csignal>
#include <sys/prctl.h>
#endif

namespace {
// This limit holds for one launch, so with three attempts a server that stays silent can keep
// start() busy for 60 s and more.
constexpr int kHealthTimeoutMs = 20000;
constexpr int kRequestTimeoutMs = 15000;
constexpr int kStartAttempts = 3;

// Each byte becomes two hex digits: 16 bytes give a text of 32 characters.
QString randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (auto &c : raw)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}
}

PbTestServer::PbTestServer()
{
    // A proxy from the environment must never see loopback test traffic.
    m_nam.setProxy(QNetworkProxy::NoProxy);
}

PbTestServer::~PbTestServer()
{
    stop();
}

void PbTestServer::setEnv(const QString &key, const QString &value)
{
    // A key is kept in either m_env or m_unsetEnv, not both, so the latest call for it decides.
    m_env.insert(key, value);
    m_unsetEnv.removeAll(key);
}

void PbTestServer::unsetEnv(const QString &key)
{
    m_env.remove(key);
    if (!m_unsetEnv.contains(key))
        m_unsetEnv.append(key);
}

void PbTestServer::setServeArgs(const QStringList &args)
{
    m_serveArgs = args;
}

QString PbTestServer::serverBinary()
{
    return qEnvironmentVariable("FENVARO_SERVER_BIN");
}

QString PbTestServer::dataDir() const
{
    return m_dataDir ? m_dataDir->path() : QString();
}

bool PbTestServer::isRunning() const
{
    // A process that is still starting counts as running too.
    return m_process && m_process->state() != QProcess::NotRunning;
}

quint16 PbTestServer::freePort()
{
    // Port 0 lets the system choose a free port. The probe closes when it goes out of scope, which
    // releases the port for the server to bind.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

int PbTestServer::runCommand(const QStringList &args, QByteArray *output, int timeoutMs)
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child starts from the test's own environment, then loses the unset keys and gains the
    // set ones. startOnce() builds its environment the same way, so both see the same settings.
    for (const QString &key : m_unsetEnv)
        env.remove(key);
    for (auto it = m_env.cbegin(); it != m_env.cend(); ++it)
        env.insert(it.key(), it.value());
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(serverBinary(), args);
    if (!proc.waitForStarted(10000))
        return -1;
    // A command that overruns is killed and reported as -1, like one that never started or
    // crashed. The output collected so far is still passed on.
    if (!proc.waitForFinished(timeoutMs)) {
        proc.kill();
        proc.waitForFinished(5000);
        if (output)
            *output = proc.readAll();
        return -1;
    }
    if (output)
        *output = proc.readAll();
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
}

bool PbTestServer::start()
{
    m_error.clear();
    // A server that is already running is left as it is, so changed variables or arguments need a
    // stop() first.
    if (isRunning())
        return true;
    if (serverBinary().isEmpty()) {
        m_error = QStringLiteral("FENVARO_SERVER_BIN is not set (register the test with SERVER)");
        return false;
    }
    if (!m_dataDir) {
        m_dataDir = std::make_unique<QTemporaryDir>();
        if (!m_dataDir->isValid()) {
            m_error = QStringLiteral("cannot create a temporary data folder: ") + m_dataDir->errorString();
            // Dropping the invalid folder lets the next start() try to create one again.
            m_dataDir.reset();
            return false;
        }
    }

    // The credentials are made once per object and reused, so they still match the kept data
    // folder after a restart.
    if (m_superuserEmail.isEmpty()) {
        m_superuserEmail = QStringLiteral("admin@test.local");
        m_superuserPassword = randomHex(16);
    }
    QByteArray upsertOutput;
    // Runs to its end before the server is launched on the same folder, so the account exists by
    // the time of the sign-in below.
    const int upsert = runCommand({QStringLiteral("superuser"), QStringLiteral("upsert"), m_superuserEmail,
                                   m_superuserPassword, QStringLiteral("--dir=") + dataDir()},
                                  &upsertOutput);
    if (upsert != 0) {
        m_error = QStringLiteral("superuser upsert failed (%1): %2").arg(upsert).arg(QString::fromUtf8(upsertOutput));
        return false;
    }

    // The free port is only probed, so another process may take it before
    // the server binds; a server that exits early is simply tried again.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        if (startOnce())
            break;
        // After the last attempt m_error still holds the reason that startOnce() gave.
        if (attempt + 1 == kStartAttempts)
            return false;
    }

    int status = 0;
    // A healthy server is not enough: the helpers need the superuser's token. If the sign-in
    // fails, the server is stopped again, so a false result leaves no process running.
    const QJsonObject auth = request("POST", QStringLiteral("/api/collections/_superusers/auth-with-password"),
                                     {{"identity", m_superuserEmail}, {"password", m_superuserPassword}}, {}, &status);
    m_superuserToken = auth.value("token").toString();
    if (status != 200 || m_superuserToken.isEmpty()) {
        m_error = QStringLiteral("superuser sign-in failed with status %1").arg(status);
        stop();
        return false;
    }
    return true;
}

bool PbTestServer::startOnce()
{
    const quint16 port = freePort();
    if (port == 0) {
        m_error = QStringLiteral("no free loopback port");
        return false;
    }
    const QString addr = QStringLiteral("127.0.0.1:%1").arg(port);
    m_baseUrl = QStringLiteral("http://") + addr;
    // Cleared for each attempt, as waitForHealth() looks for this launch's own start line and must
    // not find an older one.
    m_output.clear();

    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : m_unsetEnv)
        env.remove(key);
    for (auto it = m_env.cbegin(); it != m_env.cend(); ++it)
        env.insert(it.key(), it.value());
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // If the test process dies without running destructors (crash, ctest
    // time-out), the kernel still takes the server down with it.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    QProcess *proc = m_process.get();
    // Both channels are merged, so this collects stdout and stderr in one text. It runs only while
    // events are processed; the context object ends the connection together with the process.
    QObject::connect(proc, &QProcess::readyRead, proc, [this, proc] { m_output += proc->readAll(); });

    QStringList args{QStringLiteral("serve"), QStringLiteral("--http=") + addr, QStringLiteral("--dir=") + dataDir()};
    // The extra arguments come after the address and folder set here.
    args += m_serveArgs;
    m_process->start(serverBinary(), args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("cannot start %1: %2").arg(serverBinary(), m_process->errorString());
        m_process.reset();
        return false;
    }
    if (!waitForHealth(kHealthTimeoutMs)) {
        stop();
        return false;
    }
    return true;
}

bool PbTestServer::waitForHealth(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // A dead process ends the wait at once instead of using up the whole timeout. The
        // remaining output is read first so that the error text includes the server's last words.
        if (!isRunning()) {
            m_output += m_process->readAll();
            m_error = QStringLiteral("server exited early (code %1): %2")
                          .arg(m_process->exitCode())
                          .arg(QString::fromUtf8(m_output));
            return false;
        }
        int status = 0;
        requestRaw("GET", QStringLiteral("/api/health"), {}, {}, &status);
        // The port was only probed free: another test's server may have
        // taken it first and answer the health check while this one fails
        // to bind. The answer counts once this server says it listens there.
        m_output += m_process->readAll();
        if (status == 200 && m_output.contains(QByteArray("Server started at ") + m_baseUrl.toUtf8()))
            return true;
        QTest::qWait(100);
    }
    m_error =
        QStringLiteral("no answer from /api/health within %1 ms: %2").arg(timeoutMs).arg(QString::fromUtf8(m_output));
    return false;
}

void PbTestServer::stop()
{
    if (!m_process)
        return;
    // The server gets 5 s to end by itself before it is killed, and up to 5 s more to be gone.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // The rest of the output must be read before the process object goes. m_output itself
    // survives, so a test can still inspect it after stop().
    m_output += m_process->readAll();
    m_process.reset();
    // The next start() signs in anew and stores a fresh token.
    m_superuserToken.clear();
}

bool PbTestServer::waitForOutput(const QByteArray &needle, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The text is checked before the deadline, so output that is already there succeeds even with
    // a timeout of 0. The wait below processes events, which is what lets new output arrive.
    while (!m_output.contains(needle)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QString PbTestServer::waitForMailToken(const QString &kind, const QString &email, int timeoutMs)
{
    // One log line per mail: msg="outgoing mail (not sent)" kind=... to=... subject=... links=... token=...
    const QRegularExpression line(
        QStringLiteral("outgoing mail \\(not sent\\)[^\\n]*kind=%1 [^\\n]*to=%2 [^\\n]*token=(\\S+)")
            .arg(QRegularExpression::escape(kind), QRegularExpression::escape(email)));
    QDeadlineTimer deadline(timeoutMs);
    // The whole output is searched on each round and the last match wins: with two mails of the
    // same kind to one address, the second one's token is returned. A mail logged before the call
    // counts as well, so a test that expects a newer one must make sure that it has been logged.
    for (;;) {
        QString token;
        auto it = line.globalMatch(QString::fromUtf8(m_output));
        while (it.hasNext())
            token = it.next().captured(1);
        if (!token.isEmpty() || deadline.hasExpired())
            return token;
        QTest::qWait(50);
    }
}

QByteArray PbTestServer::requestRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                                    const QString &token, int *status)
{
    QNetworkRequest req(QUrl(m_baseUrl + path));
    req.setTransferTimeout(kRequestTimeoutMs);
    if (!token.isEmpty())
        req.setRawHeader("Authorization", token.toUtf8());
    // A body given for GET or DELETE is dropped, and no content type is set for them.
    const bool hasBody = method != "GET" && method != "DELETE";
    if (hasBody)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));

    QNetworkReply *reply = m_nam.sendCustomRequest(req, method, hasBody ? body : QByteArray());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply had already finished, its signal would be past and the loop would never quit.
    if (!reply->isFinished())
        loop.exec();

    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    // Deletion waits for the event loop, as the reply may still be in the middle of its own signal
    // handling.
    reply->deleteLater();
    return answer;
}

QJsonObject PbTestServer::request(const QByteArray &method, const QString &path, const QJsonObject &body,
                                  const QString &token, int *status)
{
    // The default empty body is sent as "{}" for methods that carry one.
    const QByteArray raw = requestRaw(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact), token, status);
    return QJsonDocument::fromJson(raw).object();
}

QString PbTestServer::createUser(const QString &email, const QString &password, const QString &name, bool verified)
{
    int status = 0;
    // Only status 200 counts as created. The password goes out twice because the server expects it
    // with its confirmation.
    const QJsonObject rec = request("POST", QStringLiteral("/api/collections/users/records"),
                                    {{"email", email},
                                     {"password", password},
                                     {"passwordConfirm", password},
                                     {"name", name},
                                     {"emailVisibility", true},
                                     {"verified", verified}},
                                    m_superuserToken, &status);
    if (status != 200) {
        qWarning("PbTestServer: creating user %s failed with %d: %s", qPrintable(email), status,
                 QJsonDocument(rec).toJson(QJsonDocument::Compact).constData());
        return {};
    }
    return rec.value("id").toString();
}

bool PbTestServer::setPassword(const QString &userId, const QString &password)
{
    int status = 0;
    const QJsonObject answer =
        request("PATCH", QStringLiteral("/api/collections/users/records/") + userId,
                {{"password", password}, {"passwordConfirm", password}}, m_superuserToken, &status);
    if (status != 200) {
        qWarning("PbTestServer: changing the password of %s failed with %d: %s", qPrintable(userId), status,
                 QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
        return false;
    }
    return true;
}

bool PbTestServer::stampRecord(const QString &collection, const QString &id, const QString &updated,
                               const QVariantMap &fields)
{
    // The names are the tests' own; only identifiers of letters and "_" pass.
    static const QRegularExpression identifier(QStringLiteral("^[a-z_]+$"));
    // Column and table names cannot be bound as SQL parameters, so they go into the text after the
    // pattern check, while values are bound. For "users" with one field "name" the result is:
    // UPDATE users SET updated = ?, name = ? WHERE id = ?
    QStringList sets{QStringLiteral("updated = ?")};
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!identifier.match(it.key()).hasMatch())
            return false;
        sets << it.key() + QStringLiteral(" = ?");
    }
    if (!identifier.match(collection).hasMatch())
        return false;
    sqlite3 *db = nullptr;
    // Without the create flag a missing file is an error, not a new empty database.
    if (sqlite3_open_v2(QString(dataDir() + QStringLiteral("/data.db")).toUtf8().constData(), &db,
                        SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        qWarning("PbTestServer: the server's database did not open: %s", sqlite3_errmsg(db));
        // SQLite normally hands out a handle even when opening fails; it carries the message and
        // must be closed too.
        sqlite3_close(db);
        return false;
    }
    // The running server uses the same file, so a lock is waited out for up to 5 s before the
    // write fails.
    sqlite3_busy_timeout(db, 5000);
    const QByteArray sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(collection, sets.join(QStringLiteral(", "))).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK;
    QList<QByteArray> texts; // alive until the statement ran
    int index = 0;
    // SQLite counts parameters from 1, so calls must follow the order of the placeholders:
    // "updated", the fields, then the id. Both loops walk the same sorted map, which keeps them in
    // step. Int and LongLong are bound as integers, anything else as its text, so a bool becomes
    // "true" or "false".
    const auto bind = [&](const QVariant &value) {
        ++index;
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(stmt, index, value.toLongLong());
            return;
        }
        texts.append(value.toString().toUtf8());
        // SQLITE_STATIC means that SQLite keeps the pointer without copying. A growing list moves
        // its QByteArray objects but not the bytes they point to, so earlier bindings stay valid.
        sqlite3_bind_text(stmt, index, texts.last().constData(), int(texts.last().size()), SQLITE_STATIC);
    };
    if (ok) {
        bind(updated);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            bind(it.value());
        bind(id);
        // An UPDATE that matches no row also ends with SQLITE_DONE, so the change count is what
        // reveals an unknown id.
        ok = sqlite3_step(stmt) == SQLITE_DONE && sqlite3_changes(db) == 1;
    }
    if (!ok)
        qWarning("PbTestServer: stamping %s %s failed: %s", qPrintable(collection), qPrintable(id), sqlite3_errmsg(db));
    // Cleanup comes after the warning, which still needs the open handle for its message.
    // Finalizing a null statement, as after a failed prepare, does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

QString PbTestServer::newUser(const QString &password)
{
    const QString email = QStringLiteral("user%1@example.com").arg(++m_users);
    // Not Q_ASSERT: release builds drop it, and the user with it.
    if (createUser(email, password, QStringLiteral("Pengguna")).isEmpty())
        qFatal("could not create the test user %s", qPrintable(email));
    return email;
}

QString PbTestServer::authToken(const QString &email, const QString &password)
{
    int status = 0;
    // Signs in without a token, so the superuser's rights play no part in the result.
    const QJsonObject auth = request("POST", QStringLiteral("/api/collections/users/auth-with-password"),
                                     {{"identity", email}, {"password", password}}, {}, &status);
    return status == 200 ? auth.value("token").toString() : QString();
}
