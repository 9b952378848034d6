/*
 * Keeps a row as two parallel lists, where the name at index i belongs to the value at index i,
 * and reads typed values out of it. Lookups go through indexOf(), and the SqlRead readers build on
 * value(), so a missing column and a null one look the same to them. The readers check the stored
 * type before converting, because QVariant would otherwise turn an unreadable text into 0 without
 * complaint.
 */
#include "domain/entities/sql_row.h"

// Goes through insert(), so a column named twice keeps its first position and takes the last
// value.
SqlRow::SqlRow(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    m_columns.reserve(qsizetype(entries.size()));
    m_values.reserve(qsizetype(entries.size()));
    for (const auto &[column, value] : entries)
        insert(column, value);
}

// Takes both lists as they are, without looking for duplicate names; only their sizes are
// compared, and only where asserts are on.
SqlRow::SqlRow(QStringList columns, QVariantList values) : m_columns(std::move(columns)), m_values(std::move(values))
{
    Q_ASSERT(m_columns.size() == m_values.size());
}

void SqlRow::insert(const QString &column, const QVariant &value)
{
    const qsizetype i = indexOf(column);
    if (i >= 0) {
        m_values[i] = value;
        return;
    }
    m_columns.append(column);
    m_values.append(value);
}

bool SqlRow::remove(const QString &column)
{
    const qsizetype i = indexOf(column);
    if (i < 0)
        return false;
    // Both lists must lose the same index, or each later value would slide under another column's
    // name.
    m_columns.removeAt(i);
    m_values.removeAt(i);
    return true;
}

// A linear, case-sensitive scan: "ID" does not find "id".
qsizetype SqlRow::indexOf(QStringView column) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (QStringView(m_columns.at(i)) == column)
            return i;
    }
    return -1;
}

QVariant SqlRow::value(QStringView column) const
{
    const qsizetype i = indexOf(column);
    return i < 0 ? QVariant() : m_values.at(i);
}

QVariantMap SqlRow::toVariantMap() const
{
    QVariantMap map;
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        map.insert(m_columns.at(i), m_values.at(i));
    return map;
}

// A QVariantMap is sorted by key, so the original column order is lost: a row of "id", "amount"
// comes back from toVariantMap() as "amount", "id" and no longer equals the first one.
SqlRow SqlRow::fromVariantMap(const QVariantMap &map)
{
    SqlRow row;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

// Order counts: the same pairs in another order make a different row.
bool SqlRow::operator==(const SqlRow &other) const
{
    return m_columns == other.m_columns && m_values == other.m_values;
}

namespace SqlRead {

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

namespace {

[[noreturn]] void typeError(QStringView column, const QString &what)
{
    throw RowTypeError(QStringLiteral("Type error in column \"%1\": %2").arg(column, what));
}

// Bool is not in the list, so a flag must be stored as an integer, as flagValue() does, to be read
// back.
bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

qint64 toInt(const QVariant &v, QStringView column)
{
    if (!isIntegerType(v.metaType().id()))
        typeError(column, QStringLiteral("expected an integer, got %1").arg(QString::fromLatin1(v.typeName())));
    return v.toLongLong();
}

QString toText(const QVariant &v, QStringView column)
{
    if (v.metaType().id() != QMetaType::QString)
        typeError(column, QStringLiteral("expected a text, got %1").arg(QString::fromLatin1(v.typeName())));
    return v.toString();
}

} // namespace

qint64 requireInt(const SqlRow &row, QStringView column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        typeError(column, QStringLiteral("expected an integer, got no value"));
    return toInt(v, column);
}

std::optional<qint64> optionalInt(const SqlRow &row, QStringView column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    return toInt(v, column);
}

QString requireText(const SqlRow &row, QStringView column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        typeError(column, QStringLiteral("expected a text, got no value"));
    return toText(v, column);
}

std::optional<QString> optionalText(const SqlRow &row, QStringView column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    return toText(v, column);
}

std::optional<double> optionalReal(const SqlRow &row, QStringView column)
{
    const QVariant v = row.value(column);
    if (isNull(v))
        return std::nullopt;
    // Other types go on to toInt(), so an integer 3 gives 3.0 and a text raises.
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return v.toDouble();
    return double(toInt(v, column));
}

// A null flag raises instead of reading as false; 0, 2 and -1 all read as false.
bool requireFlag(const SqlRow &row, QStringView column)
{
    return requireInt(row, column) == 1;
}

} // namespace SqlRead
