/*
 * Reads, writes and removes text entries by key, either in a hash in memory or in the system
 * keyring through QtKeychain. Each keyring call builds one job and hands it to runJob, which
 * starts it and waits with a time limit; the call then turns the error code into a result or a
 * SecureStoreUnavailable. Both stores report trouble through that one exception, so a caller can
 * treat them alike.
 */
#include "data/services/pocketbase/secure_store.h"

#include <QPointer>
#include <QStringList>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    if (m_unavailable)
        throw SecureStoreUnavailable(QStringLiteral("no keyring available"));
    const auto it = m_entries.constFind(key);
    // An entry that holds an empty text still comes back as a value; only a missing key gives
    // none.
    co_return it == m_entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> MemorySecureStore::write(QString key, QString value)
{
    // Checked before the log and the hash are touched, so a refused write leaves no trace in
    // either.
    if (m_unavailable)
        throw SecureStoreUnavailable(QStringLiteral("no keyring available"));
    m_operations << QStringLiteral("w:") + key;
    m_entries.insert(key, value);
    co_return;
}

QCoro::Task<> MemorySecureStore::remove(QString key)
{
    if (m_unavailable)
        throw SecureStoreUnavailable(QStringLiteral("no keyring available"));
    // Logged whether or not the key has an entry: removing "a" twice adds "r:a" twice.
    m_operations << QStringLiteral("r:") + key;
    m_entries.remove(key);
    co_return;
}

KeychainSecureStore::KeychainSecureStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)),
      m_timeout(timeout)
{}

namespace {
struct JobDeleter
{
    void operator()(QKeychain::Job *job) const
    {
        // The waiting coroutine can resume from inside the job's own finished signal, so the job
        // is deleted later from the event loop and not while it is still emitting.
        if (job)
            job->deleteLater();
    }
};

// Runs a job and waits for it; a keyring that asks for an unlock prompt
// nobody answers must not hang the program, hence the time-out.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job *job, std::chrono::milliseconds timeout, QString *errorText)
{
    QPointer<QKeychain::Job> guard(job);
    // The caller's unique_ptr owns the job and its result is read after it finishes, so the job
    // must not delete itself.
    job->setAutoDelete(false);
    job->start();
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    // The guard is tested before the job is touched again, since the job may have been destroyed
    // during the wait. OtherError makes the callers throw this text instead of taking it for a
    // missing entry.
    if (!finished || !guard) {
        *errorText = QStringLiteral("keyring did not answer in time");
        co_return QKeychain::OtherError;
    }
    *errorText = job->errorString();
    co_return job->error();
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    std::unique_ptr<QKeychain::ReadPasswordJob, JobDeleter> job(new QKeychain::ReadPasswordJob(m_service));
    job->setInsecureFallback(false);
    job->setKey(key);
    QString errorText;
    const auto error = co_await runJob(job.get(), m_timeout, &errorText);
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        throw SecureStoreUnavailable(errorText);
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    std::unique_ptr<QKeychain::WritePasswordJob, JobDeleter> job(new QKeychain::WritePasswordJob(m_service));
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    QString errorText;
    const auto error = co_await runJob(job.get(), m_timeout, &errorText);
    if (error != QKeychain::NoError)
        throw SecureStoreUnavailable(errorText);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    std::unique_ptr<QKeychain::DeletePasswordJob, JobDeleter> job(new QKeychain::DeletePasswordJob(m_service));
    job->setInsecureFallback(false);
    job->setKey(key);
    QString errorText;
    const auto error = co_await runJob(job.get(), m_timeout, &errorText);
    // A missing entry already is the wanted end state, so it counts as success.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw SecureStoreUnavailable(errorText);
}
