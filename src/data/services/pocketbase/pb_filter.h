#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>
#include <variant>

// Builds backend filter expressions with bound values, never by pasting
// outside text. Placeholders "{:name}" in a fixed expression are replaced by
// the bound value written as a filter literal:
//   - text: a double-quoted literal with \ " LF CR TAB escaped; NUL or text
//     that is not valid Unicode is refused;
//   - `Id`: a record id, checked against PocketBase's id form [a-z0-9]{15};
//   - integers as decimal digits, flags as true/false, nullptr as null.
// A refusal throws ClientResponseError with status 0 before anything is sent.
namespace PbFilter {

/// A record id to bind; refused unless it has PocketBase's id form.
struct Id
{
    QString value;
};
/// Text given as UTF-8 bytes (checked for valid UTF-8).
struct Utf8
{
    QByteArray value;
};

using Value = std::variant<std::nullptr_t, bool, qint64, QString, Id, Utf8>;
using Params = QList<std::pair<QString, Value>>;

/// Whether `id` has the form of a record id: 15 characters of [a-z0-9].
bool isRecordId(const QString &id);
/// The quoted, escaped filter literal of `text`; throws when refused.
QString quote(const QString &text);
/// Same for UTF-8 bytes; invalid UTF-8 is refused.
QString quoteUtf8(const QByteArray &utf8);
/// Writes one bound value as a filter operand; throws when refused.
QString literal(const Value &value);
/// Replaces every "{:name}" of `expression` by its bound value. An unknown
/// placeholder throws.
QString build(const QString &expression, const Params &params);

} // namespace PbFilter
