/*
 * Runs the account operations as coroutines over the backend, the local database and the sync
 * service, and publishes their outcome by swapping one user object in setUser. Both kinds of
 * sign-in go through restoreAfterSignIn, which empties and refills the database and then calls
 * syncUserFromServer; the check of a saved login and an avatar change join at that last step too.
 * The shared state is m_generation: a sign-in, a sign-out and a refused session raise it, and a
 * coroutine that kept an older number stops once it compares the two after a wait. The holder
 * itself can be deleted during a wait, so a QPointer to it is tested before its members are used
 * again.
 */
#include "presentation/providers/auth_provider.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/ai/ai_keys.h"
#include "data/services/local_db_service/local_db_service.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pb_core.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "data/services/sync/sign_in_restore.h"
#include "data/services/sync/sync_backend.h"
#include "data/services/sync/sync_engine.h"
#include "data/services/sync/sync_service.h"

#include <QFileInfo>
#include <QJsonValue>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <optional>

namespace {
// Claimed by the first holder constructed; a later one leaves it alone, and only the destructor of
// the claiming holder resets it to null.
AuthNotifier *s_instance = nullptr;

const QString kUsers = QStringLiteral("users");

// A missing key, a null and a value of another type all come out as "", so a record with "name": 5
// gives a user with an empty name instead of an error.
QString textField(const QJsonObject &record, const QString &key)
{
    const QJsonValue v = record.value(key);
    return v.isString() ? v.toString() : QString();
}

// One push started for sign-out: it keeps running under the sync lock after
// its time is up; only the wait for it ends.
class BoundedRun : public QObject
{
    Q_OBJECT
public:
    // Kept beside the signal because a push can end before anyone listens for done().
    bool finished = false;
    // Filled only by a failure and before `finished` is set, so a finished run without it
    // succeeded.
    std::optional<QString> error;
Q_SIGNALS:
    void done();
};

// Shares ownership of `run`, so the object outlives a boundedPush that has stopped waiting. Nobody
// awaits this coroutine for its result, so a failure is kept as text in the run instead of leaving
// as an exception.
QCoro::Task<> runToEnd(QCoro::Task<> task, std::shared_ptr<BoundedRun> run)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        run->error = Errors::displayText(e);
    } catch (...) {
        run->error = QStringLiteral("unknown error");
    }
    // Set before the signal: boundedPush reads it when done() wakes it and would otherwise report
    // a timeout.
    run->finished = true;
    Q_EMIT run->done();
}
} // namespace

// ---------------------------------------------------------------- AppUser

AppUser::AppUser(const QJsonObject &record, QString baseUrl, QObject *parent)
    : QObject(parent),
      m_userId(textField(record, QStringLiteral("id"))),
      m_email(textField(record, QStringLiteral("email"))),
      m_name(textField(record, QStringLiteral("name"))),
      m_avatar(textField(record, QStringLiteral("avatar"))),
      m_baseUrl(std::move(baseUrl))
{}

// Trailing slashes of the base are cut so that exactly one separates it from the path: base
// "host//", id "u1" and file "a.png" give "host/api/files/users/u1/a.png".
QString AppUser::avatarUrl() const
{
    if (m_avatar.isEmpty())
        return {};
    QString base = m_baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/api/files/users/") + m_userId + QLatin1Char('/') + m_avatar;
}

// ----------------------------------------------------------- AuthNotifier

AuthNotifier::AuthNotifier(PocketbaseService *pb, LocalDbService *db, SyncService *sync, AiKeys *keys, QObject *parent)
    : QObject(parent),
      m_pb(pb),
      m_db(db),
      m_sync(sync),
      m_keys(keys ? keys : new AiKeys(this)),
      m_restore(new SignInRestore(db, sync, this))
{
    if (!s_instance)
        s_instance = this;

    // A login the server refused while syncing (its password changed on
    // another device) ends the session as a refused restored login does.
    if (m_sync && m_sync->engine() && m_sync->engine()->backend())
        connect(m_sync->engine()->backend(), &SyncBackend::loginRefused, this, [this](const QString &refused) {
            // The report names the account that was refused. One that arrives after another user
            // has signed in, or after a sign-out, must not end the present session, so just the
            // current id is accepted.
            if (refused.isEmpty() || refused != userId())
                return;
            Async::detach(endRefusedSession(), lcAuth(), QStringLiteral("AuthNotifier: ending the session failed: "));
        });

    // The saved user is set without asking the server, so the application can start signed in
    // while offline. No outside receiver can be connected during construction, so whoever connects
    // later has to read user() once as well.
    PbCore *core = m_pb->core();
    const auto &record = core->authStore()->record();
    if (core->isAuthenticated() && record)
        setUser(new AppUser(*record, core->pb()->baseUrl().toString(), this));

    QPointer self(this);
    // The pointer is a parameter, not a capture: a coroutine's parameters live in its frame, while
    // captures would vanish with the lambda object when the constructor returns. Without a saved
    // login the check ends with no wait, so isSessionChecked() can already be true before a
    // receiver of sessionCheckFinished connects.
    auto check = [](QPointer<AuthNotifier> self) -> QCoro::Task<> {
        co_await self->checkExistingSession();
        if (self) {
            self->m_sessionChecked = true;
            Q_EMIT self->sessionCheckFinished();
        }
    };
    Async::detach(check(self), lcAuth(), QStringLiteral("Check session error: "));
}

AuthNotifier::~AuthNotifier()
{
    if (s_instance == this)
        s_instance = nullptr;
}

AuthNotifier *AuthNotifier::instance()
{
    return s_instance;
}

QString AuthNotifier::userId() const
{
    return m_user ? m_user->userId() : QString();
}

AiKeys *AuthNotifier::aiKeys() const
{
    return m_keys;
}

// m_keys is a weak pointer and the settings object may belong to the caller, so it can become
// null; this getter and the two MiMo ones then answer "".
QString AuthNotifier::geminiApiKey() const
{
    return m_keys ? m_keys->geminiApiKey() : QString();
}

QString AuthNotifier::mimoApiKey() const
{
    return m_keys ? m_keys->mimoApiKey() : QString();
}

QString AuthNotifier::mimoBaseUrl() const
{
    return m_keys ? m_keys->mimoBaseUrl() : QString();
}

// Takes over `user` and disposes of the one it replaces; null means nobody. The member changes
// before either signal, so a slot that reads user() or userId() sees the new state.
void AuthNotifier::setUser(AppUser *user)
{
    const QString oldId = userId();
    AppUser *old = m_user;
    m_user = user;
    Q_EMIT userChanged();
    // Comparing ids alone would miss a user whose record has no id, since nobody also reads as "".
    // Going from null to such a user emits through the second test, while "u1" read again as "u1"
    // emits userChanged alone.
    if (oldId != userId() || (old == nullptr) != (user == nullptr))
        Q_EMIT userIdChanged(userId());
    // QML may still hold the old object for the rest of this frame.
    if (old)
        old->deleteLater();
}

// Asks the server to renew the saved login and sorts the answer: renewed, the user is read again;
// refused, the session ends; no clear answer, the cached session goes on. It opens no generation
// of its own, because it only confirms a state that already exists.
QCoro::Task<> AuthNotifier::checkExistingSession()
{
    QPointer self(this);
    PbCore *core = m_pb->core();
    if (!core->isAuthenticated() || !core->authStore()->record())
        co_return;
    const quint64 generation = m_generation;

    // C++ forbids co_await inside a catch block, so the handlers only note what happened and the
    // waiting steps follow below. The status stays -1 for an error that is not a
    // ClientResponseError.
    int status = -1;
    QString error;
    try {
        co_await m_pb->refreshAuth();
        if (!self || !current(generation))
            co_return;
        co_await syncUserFromServer(generation);
        co_return;
    } catch (const ClientResponseError &e) {
        status = e.status();
        error = Errors::displayText(e);
    } catch (const std::exception &e) {
        error = Errors::displayText(e);
    }
    // A sign-in or sign-out that began meanwhile owns the state now: the old
    // login's answer must not sign it out or back in.
    if (!self || !current(generation))
        co_return;
    qCWarning(lcAuth).noquote() << QStringLiteral("Check session error: ") + error;
    // These three statuses count as a verdict on the login. A 500, or the -1 of another kind of
    // error, says nothing about it, so the user stays signed in and keeps the local data.
    if (status == 400 || status == 401 || status == 403) {
        co_await endRefusedSession();
        co_return;
    }
    qCWarning(lcAuth).noquote() << "Network error during session check. Proceeding with offline cached session.";
    co_await syncUserFromServer(generation);
}

QCoro::Task<> AuthNotifier::endRefusedSession()
{
    QPointer self(this);
    qCWarning(lcAuth).noquote() << "Session expired or invalid. Logging out and clearing cache...";
    // Raised before the first wait, so a check, sign-in or avatar change still under way finds its
    // number outdated and drops its result.
    ++m_generation;
    if (m_sync)
        m_sync->stopPushes();
    m_pb->logout();
    if (m_db)
        co_await m_db->clearAll();
    if (!self)
        co_return;
    // Set before the user goes: the login screen that replaces the session
    // takes it as it opens, and its toast replaces that of the action that
    // met the refusal.
    m_sessionNotice = kSessionEndedMessage;
    setUser(nullptr);
}

// Last step of a sign-in, a session check and an avatar change: makes the default categories,
// reads the configuration into the keys and sets a new user object. It returns quietly when its
// generation has passed, so callers that go on afterwards must test the generation themselves.
QCoro::Task<> AuthNotifier::syncUserFromServer(quint64 generation)
{
    QPointer self(this);
    PbCore *core = m_pb->core();
    // A copy, because the store's record can be replaced or removed during the waits below; it
    // also serves as the fallback when the user is built at the end.
    const std::optional<QJsonObject> record = core->authStore()->record();
    qCInfo(lcAuth).noquote() << QStringLiteral("_syncUserFromServer: record=%1, isAuth=%2")
                                    .arg(record ? textField(*record, QStringLiteral("id")) : QStringLiteral("null"),
                                         core->isAuthenticated() ? QStringLiteral("true") : QStringLiteral("false"));
    if (!record) {
        qCWarning(lcAuth).noquote() << "WARNING: currentUser is null after login!";
        co_return;
    }
    const QString id = textField(*record, QStringLiteral("id"));
    if (m_db)
        co_await m_db->initializeDefaultCategories(id);
    if (!self || !current(generation))
        co_return;

    const QJsonObject config = co_await m_pb->getAppConfig();
    if (!self || !current(generation))
        co_return;
    // In this order; a value that is present but not text ends the reading,
    // so the keys before it keep their new values and the rest their old ones.
    const std::pair<const char *, void (AiKeys::*)(const QString &)> fields[] = {
        {"gemini_api_key", &AiKeys::setGeminiApiKey},
        {"mimo_api_key", &AiKeys::setMimoApiKey},
        {"mimo_base_url", &AiKeys::setMimoBaseUrl},
    };
    // With gemini_api_key "a" and mimo_api_key 7, the first setter gets "a", the loop stops at the
    // number, and the MiMo key and address stay as they were. A key that is missing or null does
    // not stop it: its setter gets "", which clears an old value.
    for (const auto &[key, setter] : fields) {
        const QJsonValue v = config.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull() && !v.isString())
            break;
        if (m_keys)
            (m_keys.data()->*setter)(v.isString() ? v.toString() : QString());
    }

    // The user is read from the login as it stands now (a refresh may have
    // stored a newer record while the configuration was read).
    const auto &latest = core->authStore()->record();
    setUser(new AppUser(latest ? *latest : *record, core->pb()->baseUrl().toString(), this));
}

// Replaces the local rows with the server's for the account that just signed in, then sets the
// user, so screens learn of the sign-in after the data is there. The count of unsynchronised rows
// has to come first, as the refill may change what the tables hold.
QCoro::Task<> AuthNotifier::restoreAfterSignIn(QString userId, quint64 generation)
{
    QPointer self(this);
    // Rows this account left unsynchronised (a sign-out whose pushes failed
    // or timed out, a refused restore) survive the clears below.
    bool hadPending = false;
    if (m_db && m_db->isOpen()) {
        try {
            QVariantList args;
            args.append(userId);
            // One argument serves the four subqueries through ?1. Two unsynchronised transactions
            // and one goal give n = 3, which is enough to start a push at the end.
            const QList<SqlRow> pending = co_await m_db->query(
                QStringLiteral("SELECT (SELECT COUNT(*) FROM transactions WHERE user_id = ?1 AND is_synced = 0)"
                               " + (SELECT COUNT(*) FROM budgets WHERE user_id = ?1 AND is_synced = 0)"
                               " + (SELECT COUNT(*) FROM goals WHERE user_id = ?1 AND is_synced = 0)"
                               " + (SELECT COUNT(*) FROM categories WHERE user_id = ?1 AND is_synced = 0) AS n"),
                args);
            hadPending = !pending.isEmpty() && pending.first().value(QStringLiteral("n")).toLongLong() > 0;
        } catch (const std::exception &e) {
            // A failed count does not stop the sign-in; hadPending stays false, so no push is
            // started from here.
            qCWarning(lcAuth).noquote() << QStringLiteral("AuthNotifier: Could not count pending rows: ") +
                                               Errors::displayText(e);
        }
        if (!self || !current(generation))
            co_return;
    }
    if (m_db)
        co_await m_db->clearAll();
    // Repeated after each step below: a sign-out or another sign-in may have begun during the
    // wait, and going on would write this account's rows into a database that now serves another
    // one.
    if (!self || !current(generation))
        co_return;
    // Transactions first (it also removes the user's rows from every table),
    // then budgets and goals, and categories before the defaults are made so
    // that defaults appear only for a kind the server has none of either.
    co_await m_restore->restoreTransactions(userId);
    if (!self || !current(generation))
        co_return;
    co_await m_restore->restoreBudgets(userId);
    if (!self || !current(generation))
        co_return;
    co_await m_restore->restoreGoals(userId);
    if (!self || !current(generation))
        co_return;
    co_await m_restore->restoreCategories(userId);
    if (!self || !current(generation))
        co_return;
    co_await syncUserFromServer(generation);
    // The last test covers syncUserFromServer returning without a user because the login had no
    // record: nothing is pushed for an account that is not signed in. `this->` is needed because
    // the parameter hides the method of the same name.
    if (!self || !current(generation) || !hadPending || userId.isEmpty() || this->userId() != userId)
        co_return;
    // Send those rows now. The pushes run under the sync lock, so the first
    // full synchronisation waits for them.
    QPointer<AuthNotifier> guard(this);
    // Detached, so the sign-in completes without waiting for the uploads. pendingPushFinished
    // belongs to this branch alone; a sign-in with nothing left over does not emit it.
    auto push = [](QPointer<AuthNotifier> self, QString userId) -> QCoro::Task<> {
        co_await self->pushPendingAfterSignIn(userId);
        if (self)
            Q_EMIT self->pendingPushFinished();
    };
    Async::detach(push(guard, userId), lcAuth(), QStringLiteral("AuthNotifier: Error syncing after login: "));
}

// After its first line it works with the local weak pointer and its own parameter, so it can go on
// when the holder is deleted. The service may disappear as well, hence the test on each round.
QCoro::Task<> AuthNotifier::pushPendingAfterSignIn(QString userId)
{
    QPointer<SyncService> sync = m_sync;
    if (!sync)
        co_return;
    // Each kind on its own, so one failure does not keep the others back.
    for (int kind = 0; kind < 4; ++kind) {
        if (!sync)
            co_return;
        try {
            switch (kind) {
            case 0:
                co_await sync->syncPendingTransactions(userId);
                break;
            case 1:
                co_await sync->syncPendingBudgets(userId);
                break;
            case 2:
                co_await sync->syncPendingGoals(userId);
                break;
            default:
                co_await sync->syncPendingCategories(userId);
                break;
            }
        } catch (const std::exception &e) {
            qCWarning(lcAuth).noquote() << QStringLiteral("AuthNotifier: Error syncing after login: ") +
                                               Errors::displayText(e);
        }
    }
}

// An error of the backend passes to the caller before setUser is reached, so the user shown until
// then stays.
QCoro::Task<> AuthNotifier::login(QString email, QString password)
{
    QPointer self(this);
    // Opened before the request, so the sign-in started last wins: if A holds 1 and B then takes
    // 2, A's answer finds 1 != 2 and is dropped, whichever arrives first.
    const quint64 generation = ++m_generation;
    m_sessionNotice.clear();
    const QJsonObject record = co_await m_pb->login(email, password);
    if (!self || !current(generation))
        co_return;
    const QString id = textField(record, QStringLiteral("id"));
    qCInfo(lcAuth).noquote() << QStringLiteral("Login success: ") + id + QStringLiteral(" - ") +
                                    textField(record, QStringLiteral("email"));
    // toBool() gives false for a missing or non-boolean value, so such a record counts as
    // unverified. The test stands before the restore so that a rejected account leaves the local
    // database untouched.
    if (record.value(QStringLiteral("verified")).toBool() != true) {
        m_pb->logout();
        throw UserException(kUnverifiedMessage);
    }
    co_await restoreAfterSignIn(id, generation);
    if (!self || !current(generation))
        co_return;
    qCInfo(lcAuth).noquote() << QStringLiteral("State after login: ") + (m_user ? m_user->email() : QString());
}

// Follows the same path as login, but does not look at the record's "verified" field.
QCoro::Task<> AuthNotifier::loginWithGoogle()
{
    QPointer self(this);
    const quint64 generation = ++m_generation;
    m_sessionNotice.clear();
    const QJsonObject record = co_await m_pb->loginWithGoogle();
    if (!self || !current(generation))
        co_return;
    const QString id = textField(record, QStringLiteral("id"));
    qCInfo(lcAuth).noquote() << QStringLiteral("Google login success: ") + id + QStringLiteral(" - ") +
                                    textField(record, QStringLiteral("email"));
    co_await restoreAfterSignIn(id, generation);
    if (!self || !current(generation))
        co_return;
    qCInfo(lcAuth).noquote() << QStringLiteral("State after Google login: ") + (m_user ? m_user->email() : QString());
}

void AuthNotifier::cancelGoogleSignIn()
{
    m_pb->cancelGoogleSignIn();
}

QCoro::Task<> AuthNotifier::registerUser(QString name, QString email, QString password)
{
    // The facade takes the address before the name, the reverse of this method's order; both are
    // strings, so a swap would compile. No generation is opened, since the session does not
    // change.
    co_await m_pb->registerUser(email, name, password);
}

QCoro::Task<> AuthNotifier::requestPasswordReset(QString email)
{
    co_await m_pb->requestPasswordReset(email);
}

// Waits for `push` no longer than m_pushLimit and reports its end only to the log: a failed or
// slow push must not keep the user from signing out.
QCoro::Task<> AuthNotifier::boundedPush(QCoro::Task<> push, QString before, QString timedOut, QString failed)
{
    QPointer self(this);
    qCInfo(lcAuth).noquote() << before;
    auto run = std::make_shared<BoundedRun>();
    Async::detach(runToEnd(std::move(push), run));
    // The push runs up to its first suspension inside the call above and may already be over. Its
    // done() has then passed, and waiting for it would use up the whole limit for nothing.
    if (!run->finished)
        co_await qCoro(run.get(), &BoundedRun::done, m_pushLimit);
    if (!run->finished)
        qCWarning(lcAuth).noquote() << timedOut;
    else if (run->error)
        qCWarning(lcAuth).noquote() << failed + *run->error;
}

// Pushes what is unsynchronised, drops the login, empties the database and removes the user last.
// The limit applies to each of the three pushes, so with the default of 3 s they delay a sign-out
// by about 9 s at most.
QCoro::Task<> AuthNotifier::logout()
{
    QPointer self(this);
    const quint64 generation = ++m_generation;
    m_sessionNotice.clear();
    // An open Google consent page belongs to a sign-in that is now over.
    m_pb->cancelGoogleSignIn();
    co_await m_pb->disconnectGoogle();
    if (!self)
        co_return;

    // Kept in a local, because the user can be replaced while the pushes are awaited and all of
    // them must concern the same account.
    const QString id = userId();
    QPointer<SyncService> sync = m_sync;
    if (!id.isEmpty() && sync) {
        co_await boundedPush(sync->syncPendingTransactions(id),
                             QStringLiteral("AuthNotifier: Syncing pending transactions before logout..."),
                             QStringLiteral("AuthNotifier: Sync before logout timed out"),
                             QStringLiteral("AuthNotifier: Error syncing before logout: "));
        if (!self)
            co_return;
        if (sync)
            co_await boundedPush(sync->syncPendingBudgets(id),
                                 QStringLiteral("AuthNotifier: Syncing pending budgets before logout..."),
                                 QStringLiteral("AuthNotifier: Budget sync before logout timed out"),
                                 QStringLiteral("AuthNotifier: Error syncing budgets before logout: "));
        if (!self)
            co_return;
        if (sync)
            co_await boundedPush(sync->syncPendingGoals(id),
                                 QStringLiteral("AuthNotifier: Syncing pending goals before logout..."),
                                 QStringLiteral("AuthNotifier: Goal sync before logout timed out"),
                                 QStringLiteral("AuthNotifier: Error syncing goals before logout: "));
        if (!self)
            co_return;
    }
    // A sign-in started while the pushes ran owns the login now.
    if (!current(generation))
        co_return;
    // A push that outlived its time must send nothing once the login is
    // gone: its requests would go without the user's token.
    if (sync)
        sync->stopPushes();
    m_pb->logout();
    if (m_db)
        co_await m_db->clearAll();
    if (!self)
        co_return;
    qCInfo(lcAuth).noquote() << "Local SQLite database cleared on logout";
    // A sign-in may have begun while the database was being emptied; it sets its own user, and
    // this sign-out must not take that one away.
    if (!current(generation))
        co_return;
    setUser(nullptr);
}

// Copies the present generation instead of opening one, since the account stays the same; a
// sign-in or sign-out during the upload therefore outranks it. The id is copied too, as m_user may
// be replaced meanwhile.
QCoro::Task<> AuthNotifier::updateAvatar(QString filePath)
{
    QPointer self(this);
    if (!m_user)
        co_return;
    const quint64 generation = m_generation;
    const QString id = m_user->userId();
    try {
        const QFileInfo info(filePath);
        // Refuses a folder as well as a missing path, before anything is sent.
        if (!info.isFile())
            throw AppException(QStringLiteral("file not found: ") + info.fileName());
        Pb::FilePart part;
        part.field = QStringLiteral("avatar");
        part.fileName = info.fileName();
        part.contentType = QByteArray("application/octet-stream");
        part.path = info.absoluteFilePath();
        QList<Pb::FilePart> files;
        files.append(part);
        // The empty object means that no text field is sent: the avatar file is the only change.
        co_await m_pb->pb()->collection(kUsers).update(id, QJsonObject(), files);
        if (!self)
            co_return;
        // Fetches the record with the new avatar's file name into the login store.
        // syncUserFromServer builds the user from that store and would otherwise show the old
        // picture's address again.
        co_await m_pb->refreshAuth();
        if (!self || !current(generation))
            co_return;
        co_await syncUserFromServer(generation);
    } catch (const std::exception &e) {
        qCWarning(lcAuth).noquote() << QStringLiteral("Failed to update avatar: ") + Errors::displayText(e);
        // Passed on after logging so that the screen that asked can tell the user.
        throw;
    }
}

#include "auth_provider.moc"
