#pragma once

#include "domain/entities/sql_row.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// A kind of income or expense; transactions and budgets name it by `name`.
struct Category
{
    std::optional<qint64> id; ///< local row id
    QString userId;           ///< owner's user id
    QString name;             ///< what transactions and budgets store
    bool isExpense = true;    ///< false for an income category
    QString iconName;         ///< key into the category icon table (CategoryIcons)
    qint64 colorValue = 0;    ///< 32-bit ARGB, alpha in the top byte

    // The colour of `colorValue` (alpha, red, green, blue from the top byte down).
    QColor color() const { return QColor::fromRgba(QRgb(quint32(colorValue))); }

    // Reads a row of "categories"; raises RowTypeError.
    static Category fromSqliteMap(const SqlRow &row);
};

// A category as it takes part in sync: the category with its backend id.
struct SyncableCategory
{
    Category category;           ///< the wrapped category
    std::optional<QString> pbId; ///< backend record id; none until first pushed
    qint64 localId = 0;          ///< the category's local row id

    // From a row of "categories": the category, "pb_id" and the local id.
    static SyncableCategory fromSqliteMap(const SqlRow &row);
};
