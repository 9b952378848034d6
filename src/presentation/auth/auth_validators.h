#pragma once

#include <QString>

// The field rules and error wordings shared by the sign-in screens. Each
// validator gives the message of the first failing rule, or "" when the text
// passes.
namespace AuthValidators {
/// The e-mail rule (trimmed): not empty, then the address pattern.
QString email(const QString &text);
/// The password rule (not trimmed): not empty, then at least 6 characters.
QString password(const QString &text);
/// The registration name rule (trimmed): not empty, then at least 3 characters.
QString name(const QString &text);
/// The confirmation rule: not empty, then exactly equal to `password`.
QString confirmation(const QString &text, const QString &password);
/// Whether the trimmed text matches the address pattern.
bool matchesEmailPattern(const QString &trimmed);

/// The login screen's wording for an error text; `unverified` set when the
/// verification dialog should open instead of a toast.
QString loginErrorMessage(const QString &errorText, bool *unverified = nullptr);
/// The wording for a failed Google sign-in.
QString googleErrorMessage(const QString &errorText);
/// The wording for a failed registration.
QString registerErrorMessage(const QString &errorText);
/// The wording for a failed reset request.
QString resetErrorMessage(const QString &errorText);
} // namespace AuthValidators
