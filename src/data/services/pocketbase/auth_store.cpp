/*
 * Holds the login in memory and passes each change first to the persistence callback, if set, and
 * then to listeners of changed(). Saving, guarded saving and loading all go through save(), so
 * they notify alike. The epoch lets late answers be refused, and validity is worked out from the
 * token's own expiry on each call.
 */
#include "data/services/pocketbase/auth_store.h"

#include "core/clock.h"

#include <QJsonDocument>

AuthStore::AuthStore(QObject *parent) : QObject(parent) {}

QString AuthStore::userId() const
{
    return m_record ? m_record->value(QStringLiteral("id")).toString() : QString();
}

bool AuthStore::isValid() const
{
    return isTokenValid(m_token);
}

void AuthStore::save(const QString &token, const std::optional<QJsonObject> &record)
{
    m_token = token;
    m_record = record;
    if (m_onSave)
        m_onSave(serialize());
    Q_EMIT changed();
}

bool AuthStore::saveIfCurrent(quint64 epoch, const QString &token, const std::optional<QJsonObject> &record)
{
    // A request begun in epoch 3 is refused once clear() has made it 4. Saving leaves the epoch
    // alone, so several saves from one epoch are all accepted.
    if (epoch != m_epoch)
        return false;
    save(token, record);
    return true;
}

void AuthStore::clear()
{
    m_token.clear();
    m_record.reset();
    // Raised before the callback and the signal, so code they run already sees the new epoch.
    ++m_epoch;
    if (m_onClear)
        m_onClear();
    Q_EMIT changed();
}

void AuthStore::setPersistence(SaveCallback save, ClearCallback clear)
{
    m_onSave = std::move(save);
    m_onClear = std::move(clear);
}

QString AuthStore::serialize() const
{
    QJsonObject root;
    root.insert(QStringLiteral("token"), m_token);
    root.insert(QStringLiteral("model"), m_record ? QJsonValue(*m_record) : QJsonValue(QJsonValue::Null));
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

bool AuthStore::loadSerialized(const QString &text)
{
    if (text.isEmpty())
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    const QJsonValue token = root.value(QStringLiteral("token"));
    const QJsonValue model = root.value(QStringLiteral("model"));
    // An absent record is written as null and comes back as an empty object, so record() holds a
    // value after loading.
    save(token.isString() ? token.toString() : QString(), model.isObject() ? model.toObject() : QJsonObject());
    return true;
}

qint64 AuthStore::tokenExpiry(const QString &token)
{
    const QStringList parts = token.split(u'.');
    // Empty parts are counted, so "a..c" has three and is turned away by the second test.
    if (parts.size() != 3 || parts.at(1).isEmpty())
        return 0;
    const auto decoded = QByteArray::fromBase64Encoding(parts.at(1).toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded)
        return 0;
    const QJsonDocument payload = QJsonDocument::fromJson(*decoded);
    if (!payload.isObject())
        return 0;
    const QJsonValue exp = payload.object().value(QStringLiteral("exp"));
    return exp.isDouble() ? qint64(exp.toDouble()) : 0;
}

bool AuthStore::isTokenValid(const QString &token)
{
    const qint64 exp = tokenExpiry(token);
    // Zero stands for no readable expiry and is never valid. A token expiring at second 1000 is
    // valid at 999 but not at 1000.
    return exp > 0 && exp > Clock::now().toSecsSinceEpoch();
}
