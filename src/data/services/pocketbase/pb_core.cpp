/*
 * Ties a backend client to its login store and online flag, and mirrors login changes into
 * protected storage. loadSavedLogin installs the persistence callbacks and then reads the saved
 * login; each callback goes through enqueue into a queue that one runQueue coroutine drains in
 * order. The process core comes from init or, on demand, from instance, and whichever makes it
 * first wins until resetForTesting. loadSavedLogin and runQueue watch the core through a QPointer,
 * because it can be destroyed while they wait.
 */
#include "data/services/pocketbase/pb_core.h"

#include "core/async.h"
#include "core/config/env_config.h"
#include "core/logging.h"
#include "data/services/pocketbase/auth_store.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/secure_store.h"

#include <QNetworkAccessManager>

#include <qcoro/qcorosignal.h>

namespace {
std::unique_ptr<PbCore> &processCore()
{
    static std::unique_ptr<PbCore> core;
    return core;
}
} // namespace

void OnlineFlag::set(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged(value);
}

PbCore::PbCore(QUrl baseUrl, std::shared_ptr<SecureStore> store, QNetworkAccessManager *network)
    : m_store(std::move(store)),
      m_authStore(new AuthStore(this)),
      m_online(new OnlineFlag(this))
{
    if (!network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        network = m_ownNetwork.get();
    }
    m_client = new PbClient(std::move(baseUrl), m_authStore, network, this);
}

// m_ownNetwork is a member, so it is destroyed before the QObject base deletes its children; left
// to parent ownership, the client would outlive its own manager.
PbCore::~PbCore()
{
    // The client's replies belong to the network manager; end them first.
    delete m_client;
    m_client = nullptr;
}

QUrl PbCore::configuredBaseUrl()
{
    return QUrl(EnvConfig::get(QStringLiteral("POCKETBASE_URL"), kDevelopmentUrl));
}

QCoro::Task<std::unique_ptr<PbCore>> PbCore::createPersistent(QUrl baseUrl, std::shared_ptr<SecureStore> protectedStore,
                                                              QNetworkAccessManager *network)
{
    // The constructor is private, so std::make_unique cannot call it.
    std::unique_ptr<PbCore> core(new PbCore(std::move(baseUrl), std::move(protectedStore), network));
    co_await core->loadSavedLogin();
    co_return core;
}

QCoro::Task<> PbCore::loadSavedLogin()
{
    QPointer self(this);
    // This copy keeps the store alive through the read even if the core is destroyed meanwhile.
    std::shared_ptr<SecureStore> store = m_store;
    // Installed before the read, so a login change during it is queued too. A text stands for a
    // write, nullopt for a removal.
    m_authStore->setPersistence([this](const QString &text) { enqueue(text); }, [this] { enqueue(std::nullopt); });
    const quint64 epoch = m_authStore->epoch();
    std::optional<QString> saved;
    QString failure;
    try {
        saved = co_await store->read(kAuthKey);
    } catch (const std::exception &e) {
        failure = Errors::displayText(e);
    }
    // After the wait no member may be touched until the core is known to exist.
    if (!self)
        co_return;
    if (!failure.isEmpty())
        noteKeyringUnavailable(failure);
    // A sign-in or sign-out during the read is newer than the saved login.
    if (m_authStore->epoch() != epoch || !m_authStore->token().isEmpty()) {
        qCInfo(lcPb) << "PbCore: the login changed while the saved one was read; the saved login is not loaded";
        co_return;
    }
    if (saved && !m_authStore->loadSerialized(*saved))
        qCInfo(lcPb) << "PbCore: saved login unreadable; starting signed out";
}

std::unique_ptr<PbCore> PbCore::createInMemory(QUrl baseUrl, QNetworkAccessManager *network)
{
    return std::unique_ptr<PbCore>(new PbCore(std::move(baseUrl), nullptr, network));
}

QCoro::Task<> PbCore::init(std::shared_ptr<SecureStore> protectedStore, QNetworkAccessManager *network)
{
    // A core made earlier by instance also ends the call here, so the login then stays in memory
    // only.
    if (processCore())
        co_return;
    const QUrl base = configuredBaseUrl();
    // The core stands before the keyring is read, so that whoever asks for it
    // meanwhile gets this core, and the saved login is then loaded into it.
    processCore().reset(new PbCore(base, std::move(protectedStore), network));
    QPointer<PbCore> core = processCore().get();
    co_await core->loadSavedLogin();
    if (!core)
        co_return;
    qCInfo(lcPb).noquote() << "PbCore: backend client initialised for" << base.toString(QUrl::RemoveUserInfo);
}

PbCore *PbCore::instance()
{
    if (!processCore()) {
        processCore() = createInMemory(configuredBaseUrl(), nullptr);
        qCInfo(lcPb) << "PocketbaseService fallback instance created";
    }
    return processCore().get();
}

void PbCore::resetForTesting()
{
    processCore().reset();
}

bool PbCore::isAuthenticated() const
{
    return m_authStore->isValid();
}

void PbCore::logout()
{
    m_authStore->clear();
}

void PbCore::setOnline(bool online)
{
    m_online->set(online);
}

void PbCore::noteKeyringUnavailable(const QString &why)
{
    // The warning is logged once per core, however many reads or writes fail.
    if (m_keyringWarned)
        return;
    m_keyringWarned = true;
    qCWarning(lcPb).noquote() << "PbCore: protected storage unavailable (" + why +
                                     "); the login is kept in memory only for this run";
}

void PbCore::enqueue(std::optional<QString> value)
{
    m_queue.push_back(std::move(value));
    // Only one runner may exist, or two store calls could overlap. With a write in progress, a
    // logout just adds its nullopt, and the removal runs after that write.
    if (!m_queueRunning) {
        m_queueRunning = true;
        Async::detach(runQueue(), lcPb(), QStringLiteral("PbCore: saving the login failed:"));
    }
}

QCoro::Task<> PbCore::runQueue()
{
    QPointer self(this);
    std::shared_ptr<SecureStore> store = m_store;
    // self is tested first because m_queue is gone once the core is.
    while (self && !m_queue.empty()) {
        std::optional<QString> next = std::move(m_queue.front());
        // The entry leaves the queue before the wait, during which enqueue may append more.
        m_queue.pop_front();
        QString failure;
        try {
            if (next)
                co_await store->write(kAuthKey, *next);
            else
                co_await store->remove(kAuthKey);
        } catch (const std::exception &e) {
            // A failed entry is not retried; the loop goes on with the next one.
            failure = Errors::displayText(e);
        }
        if (self && !failure.isEmpty())
            noteKeyringUnavailable(failure);
    }
    if (!self)
        co_return;
    // Cleared before the signal, so a listener that changes the login starts a new runner.
    m_queueRunning = false;
    Q_EMIT persistenceIdle();
}

QCoro::Task<> PbCore::flushPersistence()
{
    // Without a runner nothing would emit persistenceIdle, and the wait below would not end.
    if (!m_queueRunning)
        co_return;
    co_await qCoro(this, &PbCore::persistenceIdle);
}
