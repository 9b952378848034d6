#include "presentation/widgets/icons.h"

namespace CategoryIcons {

const QList<Entry> &entries()
{
    static const QList<Entry> table{
        {u"coffee"_qs, Glyph::coffee},         {u"car"_qs, Glyph::car},
        {u"shoppingBag"_qs, Glyph::shoppingBag}, {u"gamepad2"_qs, Glyph::gamepad2},
        {u"receipt"_qs, Glyph::receipt},       {u"wallet"_qs, Glyph::wallet},
        {u"trendingUp"_qs, Glyph::trendingUp}, {u"gift"_qs, Glyph::gift},
        {u"circle"_qs, Glyph::circle},         {u"home"_qs, Glyph::home},
        {u"utensils"_qs, Glyph::utensils},     {u"bus"_qs, Glyph::bus},
        {u"plane"_qs, Glyph::plane},           {u"bookOpen"_qs, Glyph::bookOpen},
        {u"heartPulse"_qs, Glyph::heartPulse}, {u"tv"_qs, Glyph::tv},
        {u"dumbbell"_qs, Glyph::dumbbell},     {u"scissors"_qs, Glyph::scissors},
        {u"dog"_qs, Glyph::dog},               {u"baby"_qs, Glyph::baby},
        {u"piggyBank"_qs, Glyph::piggyBank},   {u"percent"_qs, Glyph::percent},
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

QString Icons::glyph(int codePoint)
{
    const char32_t cp = char32_t(codePoint);
    return QString::fromUcs4(&cp, 1);
}

int Icons::categoryCodePoint(const QString &key)
{
    return int(CategoryIcons::codePoint(key));
}

QString Icons::categoryGlyph(const QString &key)
{
    return glyph(categoryCodePoint(key));
}

QStringList Icons::categoryKeys()
{
    QStringList keys;
    for (const auto &e : CategoryIcons::entries())
        keys << e.key;
    return keys;
}
