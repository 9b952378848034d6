#pragma once

#include "core/errors.h"

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// Protected storage for secrets (the saved login "pb_auth"). Production uses
// the system keyring; tests inject MemorySecureStore.
class SecureStore
{
public:
    virtual ~SecureStore() = default;
    /// The stored text, or none when the key has no entry. Throws
    /// SecureStoreUnavailable when the storage cannot be used.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    /// Stores the text under `key`; throws SecureStoreUnavailable.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    /// Removes the entry (no entry is fine); throws SecureStoreUnavailable.
    virtual QCoro::Task<> remove(QString key) = 0;
};

// The protected storage cannot be used (no keyring, access refused, time-out).
// The text is the storage's reason and never holds the secret.
class SecureStoreUnavailable : public AppException
{
public:
    using AppException::AppException;
};

// Keeps entries in memory; the fake of tests, and shareable between two
// cores to stand for one keyring seen by two program runs.
class MemorySecureStore : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    /// The entries as stored now.
    const QHash<QString, QString> &entries() const { return m_entries; }
    /// Makes every call fail as if no keyring were available.
    void setUnavailable(bool unavailable) { m_unavailable = unavailable; }
    /// Number of writes and removals carried out, in order ("w:key"/"r:key").
    const QStringList &operations() const { return m_operations; }

private:
    QHash<QString, QString> m_entries;
    QStringList m_operations;
    bool m_unavailable = false;
};

// The system keyring through QtKeychain (Secret Service on Linux, Credential
// Manager on Windows). The insecure plain-file fallback stays off: where no
// keyring exists, calls fail and the caller keeps the secret in memory only.
class KeychainSecureStore : public SecureStore
{
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Fenvaro"),
                                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};
