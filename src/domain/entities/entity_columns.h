#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Column lists of the record tables, in row-map order, shared by every row
// a record writes (so a row copies no names), and the value helpers of the
// row maps.
namespace EntityColumns {

const QStringList &transactionColumns();
const QStringList &budgetColumns();
const QStringList &goalColumns();
const QStringList &chatMessageColumns();
const QStringList &categoryColumns();
// The same list without its leading "id" (for records not yet inserted).
const QStringList &withoutId(const QStringList &columns);

inline QVariant optionalValue(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}
// An empty backend id is stored as no value: "pb_id" is UNIQUE, and two
// rows holding the empty text would refuse each other.
inline QVariant backendIdValue(const std::optional<QString> &v)
{
    return v && !v->isEmpty() ? QVariant(*v) : QVariant();
}
inline QVariant flagValue(bool b)
{
    return qint64(b ? 1 : 0);
}

} // namespace EntityColumns
