#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

// A small JSON writer that keeps members in the order they are given
// (QJsonObject sorts its keys). Each function gives compact JSON text.
namespace OrderedJson {

using Member = std::pair<QString, QByteArray>;

/// A JSON value (string, number, boolean, null, or a QJsonObject/QJsonArray).
QByteArray value(const QJsonValue &v);
/// An object from members whose values are already JSON text, in this order.
QByteArray object(const QList<Member> &members);
/// An array from items that are already JSON text.
QByteArray array(const QList<QByteArray> &items);

} // namespace OrderedJson
