/*
 * Turns the text of a .env file into one process-wide table of keys and values. loadDefault hands
 * the first existing path from searchPaths to loadFile, which passes the decoded text to
 * loadFromText, where parse builds the table that get reads. Each load replaces the whole table,
 * and a failed read stores an empty one, so isLoaded tells that a load was made, not that a file
 * was found.
 */
#include "core/config/env_config.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace {
std::optional<QHash<QString, QString>> &environment()
{
    static std::optional<QHash<QString, QString>> env;
    return env;
}

QString unquote(const QString &value)
{
    // A lone quote is both its own first and last character; the length check keeps it from
    // counting as a quoted value.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            QString inner = value.mid(1, value.size() - 2);
            if (first == u'"') {
                inner.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
                inner.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            }
            return inner;
        }
    }
    // An unquoted value may carry a trailing comment after blank space.
    const qsizetype hash = value.indexOf(QStringLiteral(" #"));
    // The blank is part of the match: "abc #x" gives "abc", while "abc#x" stays whole.
    return hash >= 0 ? value.left(hash) : value;
}
} // namespace

QHash<QString, QString> EnvConfig::parse(const QString &text)
{
    QHash<QString, QString> result;
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        QString body = trimmed;
        if (body.startsWith(QStringLiteral("export ")))
            body = body.mid(7).trimmed();
        const qsizetype eq = body.indexOf(u'=');
        // A line without "=" gives -1 and one that starts with it gives 0; neither has a key.
        if (eq <= 0)
            continue;
        const QString key = body.left(eq).trimmed();
        if (key.isEmpty())
            continue;
        // Splitting at the first "=" lets the value hold more of them: A=b=c stores "b=c" under A.
        // A repeated key keeps its last value.
        result.insert(key, unquote(body.mid(eq + 1).trimmed()));
    }
    return result;
}

QString EnvConfig::get(const QString &key, const QString &fallback)
{
    const auto &env = environment();
    if (!env)
        return fallback;
    const auto it = env->constFind(key);
    if (it == env->constEnd())
        return fallback;
    return it->trimmed();
}

void EnvConfig::loadFromText(const QString &text)
{
    environment() = parse(text);
}

void EnvConfig::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        loadFromText(QString());
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcApp).noquote() << "Warning: Could not load .env file: " + file.errorString();
        loadFromText(QString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own, so a read cut short shows only here.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcApp).noquote() << "Warning: Could not load .env file: " + file.errorString();
        loadFromText(QString());
        return;
    }
    loadFromText(QString::fromUtf8(bytes));
}

QStringList EnvConfig::searchPaths()
{
    QStringList paths;
    const QString explicitPath = qEnvironmentVariable("FENVARO_ENV_FILE");
    if (!explicitPath.isEmpty())
        paths << explicitPath;
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".env"));
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!configDir.isEmpty())
        paths << QDir(configDir).filePath(QStringLiteral(".env"));
    return paths;
}

void EnvConfig::loadDefault()
{
    for (const QString &path : searchPaths()) {
        // Existence alone decides: a file that exists but cannot be read ends the search with an
        // empty environment.
        if (QFileInfo::exists(path)) {
            loadFile(path);
            return;
        }
    }
    loadFromText(QString());
}

bool EnvConfig::isLoaded()
{
    return environment().has_value();
}

void EnvConfig::resetForTesting()
{
    environment().reset();
}
