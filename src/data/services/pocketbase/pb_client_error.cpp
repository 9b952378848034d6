/*
 * Builds the text carried by the exception of a failed backend request. The constructor passes
 * status, response and detail through compose, which appends the field errors that
 * collectFieldErrors gathers recursively from the response's "data" object. The static factories
 * make status 0 errors with an empty response, so their text is the prefix and a fixed phrase,
 * plus the caller's reason where one is taken.
 */
#include "data/services/pocketbase/pb_client_error.h"

#include <QJsonArray>

namespace {
// Field errors nest for nested data; collect "field: code message" pairs.
void collectFieldErrors(const QJsonObject &data, const QString &prefix, QStringList &out)
{
    for (auto it = data.begin(); it != data.end(); ++it) {
        // Nested keys are joined with dots: {"a": {"b": {"code": "x"}}} comes out as "a.b: x".
        const QString name = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
        // A value that is not an object becomes an empty one here and adds no line.
        const QJsonObject entry = it.value().toObject();
        if (entry.contains(QStringLiteral("code"))) {
            QString line = name + QStringLiteral(": ") + entry.value(QStringLiteral("code")).toString();
            const QString msg = entry.value(QStringLiteral("message")).toString();
            if (!msg.isEmpty())
                line += u' ' + msg;
            out << line;
        } else if (!entry.isEmpty()) {
            collectFieldErrors(entry, name, out);
        }
    }
}
} // namespace

// The base class is initialised first, so compose reads response and detail before the moves below
// empty them.
ClientResponseError::ClientResponseError(int status, QJsonObject response, QString detail, bool isAbort)
    : AppException(compose(status, response, detail)),
      m_status(status),
      m_response(std::move(response)),
      m_detail(std::move(detail)),
      m_isAbort(isAbort)
{}

QString ClientResponseError::compose(int status, const QJsonObject &response, const QString &detail)
{
    QString text = detail;
    QStringList fields;
    collectFieldErrors(response.value(QStringLiteral("data")).toObject(), QString(), fields);
    if (!fields.isEmpty())
        text += QStringLiteral(" (") + fields.join(QStringLiteral("; ")) + u')';
    return QStringLiteral("ClientResponseError %1: %2").arg(status).arg(text);
}

ClientResponseError ClientResponseError::unreachable(const QString &why)
{
    return ClientResponseError(0, {}, QStringLiteral("connection failed: ") + why);
}

ClientResponseError ClientResponseError::timeout()
{
    return ClientResponseError(0, {}, QStringLiteral("request timeout: the server did not answer in time"));
}

ClientResponseError ClientResponseError::refused(const QString &why)
{
    return ClientResponseError(0, {}, QStringLiteral("request refused: ") + why);
}
