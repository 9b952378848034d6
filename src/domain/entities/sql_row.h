#pragma once

#include "core/errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <optional>
#include <utility>

// A row read from a table whose column is missing, empty where a value is
// required, or of the wrong kind (a text where an integer belongs).
class RowTypeError : public AppException
{
public:
    using AppException::AppException;
};

// A date text that is not ISO-8601.
class DateFormatError : public AppException
{
public:
    using AppException::AppException;
};

// One SQLite row: values keyed by column name, in column order. A null
// column holds an invalid QVariant; integers are qint64, reals double,
// texts QString. Rows read from one statement share their column list, so
// a row costs one value list and no per-column name copies.
class SqlRow
{
public:
    SqlRow() = default;
    SqlRow(std::initializer_list<std::pair<QString, QVariant>> entries);
    // Builds a row over a shared column list; values are in column order.
    SqlRow(QStringList columns, QVariantList values);

    // Sets a column's value, appending the column when it is new.
    void insert(const QString &column, const QVariant &value);
    // Removes a column; true when it was there.
    bool remove(const QString &column);
    bool contains(QStringView column) const { return indexOf(column) >= 0; }
    // The column's value; an invalid QVariant when missing or null.
    QVariant value(QStringView column) const;
    // Index of a column, or -1.
    qsizetype indexOf(QStringView column) const;

    const QStringList &columns() const { return m_columns; }
    const QVariantList &values() const { return m_values; }
    qsizetype size() const { return m_columns.size(); }
    bool isEmpty() const { return m_columns.isEmpty(); }

    QVariantMap toVariantMap() const;
    static SqlRow fromVariantMap(const QVariantMap &map);

    bool operator==(const SqlRow &other) const;

private:
    QStringList m_columns;
    QVariantList m_values;
};

// Typed column readers shared by every record's row map. A missing column
// counts as a null one. Only integers count as integers: a text or a real
// where an integer belongs raises RowTypeError.
namespace SqlRead {
bool isNull(const QVariant &v);
qint64 requireInt(const SqlRow &row, QStringView column);
std::optional<qint64> optionalInt(const SqlRow &row, QStringView column);
QString requireText(const SqlRow &row, QStringView column);
std::optional<QString> optionalText(const SqlRow &row, QStringView column);
// An integer or a real, as a real.
std::optional<double> optionalReal(const SqlRow &row, QStringView column);
// True exactly when the integer is 1.
bool requireFlag(const SqlRow &row, QStringView column);
} // namespace SqlRead
