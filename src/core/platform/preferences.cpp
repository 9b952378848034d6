#include "core/platform/preferences.h"

#include "core/errors.h"

#include <QStandardPaths>

namespace {
Preferences *&installed()
{
    static Preferences *p = nullptr;
    return p;
}

QString defaultPath()
{
    // The app-config folder follows QStandardPaths, so test mode keeps tests
    // away from the user's real settings.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}
} // namespace

Preferences::Preferences(QObject *parent) : Preferences(defaultPath(), parent) {}

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent),
      m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{}

Preferences::~Preferences()
{
    if (installed() == this)
        installed() = nullptr;
}

Preferences *Preferences::instance()
{
    if (!installed()) {
        static Preferences *fallback = new Preferences();
        installed() = fallback;
    }
    return installed();
}

void Preferences::setInstance(Preferences *prefs)
{
    installed() = prefs;
}

bool Preferences::contains(const QString &key) const
{
    return m_settings->contains(key);
}

// INI files keep no types, so every value is written with a type tag
// ("s:", "i:", "b:") and a read of another type answers none.
std::optional<QString> Preferences::text(const QString &key) const
{
    const QString raw = m_settings->value(key).toString();
    if (!m_settings->contains(key) || !raw.startsWith(QStringLiteral("s:")))
        return std::nullopt;
    return raw.mid(2);
}

std::optional<qint64> Preferences::integer(const QString &key) const
{
    const QString raw = m_settings->value(key).toString();
    if (!m_settings->contains(key) || !raw.startsWith(QStringLiteral("i:")))
        return std::nullopt;
    bool ok = false;
    const qint64 v = raw.mid(2).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<bool> Preferences::boolean(const QString &key) const
{
    const QString raw = m_settings->value(key).toString();
    if (!m_settings->contains(key))
        return std::nullopt;
    if (raw == QStringLiteral("b:1"))
        return true;
    if (raw == QStringLiteral("b:0"))
        return false;
    return std::nullopt;
}

void Preferences::setText(const QString &key, const QString &value)
{
    write(key, QStringLiteral("s:") + value);
}

void Preferences::setInteger(const QString &key, qint64 value)
{
    write(key, QStringLiteral("i:") + QString::number(value));
}

void Preferences::setBoolean(const QString &key, bool value)
{
    write(key, value ? QStringLiteral("b:1") : QStringLiteral("b:0"));
}

void Preferences::reopenAfterError()
{
    // QSettings keeps its first error for good: after a failed write the
    // store starts again from the file as it stands, so a later write can
    // succeed once the file is writable again.
    if (m_settings->status() != QSettings::NoError)
        m_settings = std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
}

void Preferences::remove(const QString &key)
{
    reopenAfterError();
    m_settings->remove(key);
    flush();
}

void Preferences::write(const QString &key, const QVariant &value)
{
    reopenAfterError();
    m_settings->setValue(key, value);
    flush();
}

void Preferences::flush()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        throw AppException(QStringLiteral("Preferences: could not write ") + m_settings->fileName());
}
