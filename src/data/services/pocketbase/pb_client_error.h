#pragma once

#include "core/errors.h"

#include <QJsonObject>
#include <QString>

// The failure of any backend request. `status()` is the HTTP status, or 0
// when the server could not be reached, did not answer in time, or the
// client refused the request before sending it. `response()` is the server's
// JSON error body ({"status", "message", "data"}), empty for status 0.
//
// `message()` reads "ClientResponseError <status>: <text>", where text is
// the server's message with the codes of its field errors (so a duplicate
// e-mail reads "... email: validation_not_unique ..."), or for status 0 a
// text holding "connection" (unreachable) or "timeout" (no answer in time).
// It never holds a token, password, key, request body or URL.
class ClientResponseError : public AppException
{
public:
    ClientResponseError(int status, QJsonObject response, QString detail, bool isAbort = false);

    /// HTTP status, 0 when unreachable, timed out or refused locally.
    int status() const noexcept { return m_status; }
    /// The server's JSON error body (empty for status 0).
    const QJsonObject &response() const noexcept { return m_response; }
    /// The part of the message after the status prefix.
    const QString &detail() const noexcept { return m_detail; }
    /// Whether the request was cancelled by this program (not a network fault).
    bool isAbort() const noexcept { return m_isAbort; }

    /// Status 0, the server could not be reached; `why` must hold no secret.
    static ClientResponseError unreachable(const QString &why);
    /// Status 0, no answer within the time-out.
    static ClientResponseError timeout();
    /// Status 0, refused before anything was sent (bad id, bad filter value).
    static ClientResponseError refused(const QString &why);

private:
    static QString compose(int status, const QJsonObject &response, const QString &detail);

    int m_status;
    QJsonObject m_response;
    QString m_detail;
    bool m_isAbort;
};
