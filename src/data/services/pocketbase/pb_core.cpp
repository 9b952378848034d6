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
    : m_store(std::move(store)), m_authStore(new AuthStore(this)), m_online(new OnlineFlag(this))
{
    if (!network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        network = m_ownNetwork.get();
    }
    m_client = new PbClient(std::move(baseUrl), m_authStore, network, this);
}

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
    std::unique_ptr<PbCore> core(new PbCore(std::move(baseUrl), protectedStore, network));
    std::optional<QString> saved;
    try {
        saved = co_await protectedStore->read(kAuthKey);
    } catch (const std::exception &e) {
        core->noteKeyringUnavailable(Errors::displayText(e));
    }
    PbCore *raw = core.get();
    core->m_authStore->setPersistence([raw](const QString &text) { raw->enqueue(text); },
                                      [raw] { raw->enqueue(std::nullopt); });
    if (saved && !core->m_authStore->loadSerialized(*saved))
        qCInfo(lcPb) << "PbCore: saved login unreadable; starting signed out";
    co_return core;
}

std::unique_ptr<PbCore> PbCore::createInMemory(QUrl baseUrl, QNetworkAccessManager *network)
{
    return std::unique_ptr<PbCore>(new PbCore(std::move(baseUrl), nullptr, network));
}

QCoro::Task<> PbCore::init(std::shared_ptr<SecureStore> protectedStore, QNetworkAccessManager *network)
{
    if (processCore())
        co_return;
    const QUrl base = configuredBaseUrl();
    auto core = co_await createPersistent(base, std::move(protectedStore), network);
    // Another caller may have made the fallback while we read the keyring.
    if (processCore())
        co_return;
    processCore() = std::move(core);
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
    if (m_keyringWarned)
        return;
    m_keyringWarned = true;
    qCWarning(lcPb).noquote() << "PbCore: protected storage unavailable (" + why
                                     + "); the login is kept in memory only for this run";
}

void PbCore::enqueue(std::optional<QString> value)
{
    m_queue.push_back(std::move(value));
    if (!m_queueRunning) {
        m_queueRunning = true;
        Async::detach(runQueue(), lcPb(), QStringLiteral("PbCore: saving the login failed:"));
    }
}

QCoro::Task<> PbCore::runQueue()
{
    QPointer self(this);
    std::shared_ptr<SecureStore> store = m_store;
    while (self && !m_queue.empty()) {
        std::optional<QString> next = std::move(m_queue.front());
        m_queue.pop_front();
        QString failure;
        try {
            if (next)
                co_await store->write(kAuthKey, *next);
            else
                co_await store->remove(kAuthKey);
        } catch (const std::exception &e) {
            failure = Errors::displayText(e);
        }
        if (self && !failure.isEmpty())
            noteKeyringUnavailable(failure);
    }
    if (!self)
        co_return;
    m_queueRunning = false;
    Q_EMIT persistenceIdle();
}

QCoro::Task<> PbCore::flushPersistence()
{
    if (!m_queueRunning)
        co_return;
    co_await qCoro(this, &PbCore::persistenceIdle);
}
