#pragma once

#include "domain/entities/sql_row.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The category icon table: icon keys to code points of the shipped outline
// icon font, in the order the new-category sheet offers them.
namespace CategoryIcons {
struct Entry
{
    QString key;
    char32_t codePoint;
};
// The 22 entries, in order.
const QList<Entry> &entries();
// The code point for a key (compared exactly); "circle" for unknown keys.
char32_t codePoint(QStringView key);
// The code point as a one-glyph text for the icon font.
QString glyph(QStringView key);
inline constexpr char32_t circleCodePoint = 0xF20B;
} // namespace CategoryIcons

// A kind of income or expense; transactions and budgets name it by `name`.
struct Category
{
    std::optional<qint64> id;  ///< local row id
    QString userId;            ///< owner's user id
    QString name;              ///< what transactions and budgets store
    bool isExpense = true;     ///< false for an income category
    QString iconName;          ///< key into the category icon table
    qint64 colorValue = 0;     ///< 32-bit ARGB, alpha in the top byte

    // The icon's code point; the circle for keys missing from the table.
    char32_t iconCodePoint() const { return CategoryIcons::codePoint(iconName); }
    // The icon as a one-glyph text.
    QString iconGlyph() const { return CategoryIcons::glyph(iconName); }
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
