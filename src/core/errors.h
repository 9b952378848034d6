#pragma once

#include <QString>

#include <exception>

// Base of every failure that travels to the caller. `message()` is the text
// as written (for user-meant failures, the Indonesian sentence to show).
class AppException : public std::exception
{
public:
    explicit AppException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A failure meant for the user: its message is shown as it stands.
class UserException : public AppException
{
public:
    using AppException::AppException;
};

// A database call made before LocalDbService::init succeeded.
class DatabaseNotInitialized : public AppException
{
public:
    DatabaseNotInitialized() : AppException(QStringLiteral("Database not initialized. Call init() first.")) {}
};

// A failed SQLite statement; the text is SQLite's own message.
class DatabaseException : public AppException
{
public:
    DatabaseException(QString message, int code = 0) : AppException(std::move(message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

namespace Errors {
// The text of any exception as a screen shows it: "Exception: " removed.
QString displayText(const std::exception &e);
QString stripExceptionPrefix(QString text);
}
