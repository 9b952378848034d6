#include "domain/entities/category.h"

using namespace SqlRead;

namespace CategoryIcons {

const QList<Entry> &entries()
{
    static const QList<Entry> table{
        {u"coffee"_qs, 0xF243},     {u"car"_qs, 0xF1E5},      {u"shoppingBag"_qs, 0xF4C7},
        {u"gamepad2"_qs, 0xF326},   {u"receipt"_qs, 0xF477},  {u"wallet"_qs, 0xF588},
        {u"trendingUp"_qs, 0xF54C}, {u"gift"_qs, 0xF32C},     {u"circle"_qs, 0xF20B},
        {u"home"_qs, 0xF35E},       {u"utensils"_qs, 0xF576}, {u"bus"_qs, 0xF1CE},
        {u"plane"_qs, 0xF454},      {u"bookOpen"_qs, 0xF1B6}, {u"heartPulse"_qs, 0xF358},
        {u"tv"_qs, 0xF550},         {u"dumbbell"_qs, 0xF28D}, {u"scissors"_qs, 0xF4A8},
        {u"dog"_qs, 0xF281},        {u"baby"_qs, 0xF175},     {u"piggyBank"_qs, 0xF44C},
        {u"percent"_qs, 0xF43E},
    };
    return table;
}

char32_t codePoint(QStringView key)
{
    for (const Entry &e : entries()) {
        if (QStringView(e.key) == key)
            return e.codePoint;
    }
    return circleCodePoint;
}

QString glyph(QStringView key)
{
    const char32_t cp = codePoint(key);
    return QString::fromUcs4(&cp, 1);
}

} // namespace CategoryIcons

Category Category::fromSqliteMap(const SqlRow &row)
{
    Category c;
    c.id = optionalInt(row, u"id");
    c.userId = requireText(row, u"user_id");
    c.name = requireText(row, u"name");
    c.isExpense = requireFlag(row, u"is_expense");
    c.iconName = requireText(row, u"icon_name");
    c.colorValue = requireInt(row, u"color_value");
    return c;
}

SyncableCategory SyncableCategory::fromSqliteMap(const SqlRow &row)
{
    SyncableCategory s;
    s.category = Category::fromSqliteMap(row);
    const QString pb = optionalText(row, u"pb_id").value_or(QString());
    if (!pb.isEmpty())
        s.pbId = pb;
    s.localId = s.category.id.value_or(0);
    return s;
}
