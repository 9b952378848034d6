/*
 * Builds compact JSON text piece by piece, with nested objects and arrays passed in as finished
 * text so their member order survives.
 */
#include "data/services/ai/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace OrderedJson {

QByteArray value(const QJsonValue &v)
{
    // QJsonDocument only writes arrays and objects; wrap and unwrap.
    const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Cuts off the array's brackets: ["a"] becomes "a".
    return text.mid(1, text.size() - 2);
}

QByteArray object(const QList<Member> &members)
{
    QByteArray out("{");
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        // The name goes through value() to be quoted and escaped.
        out += value(members[i].first) + ':' + members[i].second;
    }
    return out + '}';
}

QByteArray array(const QList<QByteArray> &items)
{
    QByteArray out("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        out += items[i];
    }
    return out + ']';
}

} // namespace OrderedJson
