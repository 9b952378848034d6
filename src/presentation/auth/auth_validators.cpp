/*
 * Checks the text of the sign-in fields and translates raw error texts into the Indonesian wording
 * shown to the user. The functions keep no state: validators return the first broken rule or an
 * empty string, and the wording functions search a lowercased copy of the error for known
 * fragments, the first match deciding. The order of those tests is therefore part of the
 * behaviour, and each wording function ends in a general message for unknown errors.
 */
#include "presentation/auth/auth_validators.h"

#include <QRegularExpression>

namespace {
const QString kConnection = QStringLiteral("Tidak dapat terhubung ke server. Periksa koneksi internet Anda.");
const QString kTooMany = QStringLiteral("Terlalu banyak percobaan. Coba lagi nanti.");

// Expects text already in lower case, since the search is case-sensitive: "Socket closed" would
// not match as it stands.
bool isConnectionError(const QString &lower)
{
    return lower.contains(QStringLiteral("connection")) || lower.contains(QStringLiteral("timeout")) ||
           lower.contains(QStringLiteral("socket"));
}
} // namespace

bool AuthValidators::matchesEmailPattern(const QString &trimmed)
{
    // ASCII letters, digits, "_", "-" and "." before the "@"; then one or
    // more labels of letters, digits, "_" or "-" each followed by a dot; then
    // a last label of 2 to 4 such characters. Spelled out rather than with
    // \w so no Unicode letter slips in and "-" inside a class is literal.
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_.\\-]+@([A-Za-z0-9_\\-]+\\.)+[A-Za-z0-9_\\-]{2,4}$"));
    return pattern.match(trimmed).hasMatch();
}

QString AuthValidators::email(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Email tidak boleh kosong");
    if (!matchesEmailPattern(trimmed))
        return QStringLiteral("Format email tidak valid");
    return {};
}

QString AuthValidators::password(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("Kata sandi tidak boleh kosong");
    // Counts UTF-16 units, spaces included: "12345" fails and "abc 12" passes.
    if (text.size() < 6)
        return QStringLiteral("Kata sandi minimal 6 karakter");
    return {};
}

QString AuthValidators::name(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Nama tidak boleh kosong");
    // Measured after trimming, so " Al " counts as two characters and fails.
    if (trimmed.size() < 3)
        return QStringLiteral("Nama minimal 3 karakter");
    return {};
}

QString AuthValidators::confirmation(const QString &text, const QString &password)
{
    if (text.isEmpty())
        return QStringLiteral("Konfirmasi kata sandi tidak boleh kosong");
    if (text != password)
        return QStringLiteral("Kata sandi tidak cocok");
    return {};
}

QString AuthValidators::loginErrorMessage(const QString &errorText, bool *unverified)
{
    const QString lower = errorText.toLower();
    // Reset first, so a value left by an earlier call cannot survive; a null pointer is accepted.
    if (unverified)
        *unverified = false;
    // Tested ahead of the rest because it calls for a dialog. The empty return value means there
    // is nothing to toast, not that the login succeeded.
    if (lower.contains(QStringLiteral("belum diverifikasi"))) {
        if (unverified)
            *unverified = true;
        return {};
    }
    if (isConnectionError(lower))
        return kConnection;
    if (lower.contains(QStringLiteral("too many")))
        return kTooMany;
    return QStringLiteral("Email atau kata sandi salah");
}

QString AuthValidators::googleErrorMessage(const QString &errorText)
{
    const QString lower = errorText.toLower();
    // Cancellation wins over the connection test: "Connection canceled" gives "Login dibatalkan".
    if (lower.contains(QStringLiteral("dibatalkan")) || lower.contains(QStringLiteral("canceled")) ||
        lower.contains(QStringLiteral("cancelled")))
        return QStringLiteral("Login dibatalkan");
    if (isConnectionError(lower))
        return kConnection;
    // Reached only when no connection word matched: "Network timeout" already got the connection
    // message, while "Network unreachable" gets this one.
    if (lower.contains(QStringLiteral("network")))
        return QStringLiteral("Periksa koneksi internet Anda");
    return QStringLiteral("Gagal masuk dengan Google");
}

QString AuthValidators::registerErrorMessage(const QString &errorText)
{
    const QString lower = errorText.toLower();
    if (isConnectionError(lower))
        return kConnection;
    // Both words are needed, so an error that names the email field for some other reason falls
    // through to the general message.
    if (lower.contains(QStringLiteral("email")) && lower.contains(QStringLiteral("unique")))
        return QStringLiteral("Email sudah terdaftar. Gunakan email lain atau masuk.");
    if (lower.contains(QStringLiteral("too many")))
        return kTooMany;
    return QStringLiteral("Pendaftaran gagal. Coba lagi.");
}

QString AuthValidators::resetErrorMessage(const QString &errorText)
{
    const QString lower = errorText.toLower();
    if (isConnectionError(lower))
        return kConnection;
    if (lower.contains(QStringLiteral("too many")))
        return kTooMany;
    return QStringLiteral("Gagal mengirim email reset. Coba lagi.");
}
