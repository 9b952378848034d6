/*
 * Maps category keys to code points and code points to text that the icon font can draw. The
 * ordered table in entries() is the one source for both the lookup and the key list, so a new row
 * reaches both. The Icons methods are thin wrappers that let QML use the same lookup with int and
 * QString.
 */
#include "presentation/widgets/icons.h"

namespace CategoryIcons {

const QList<Entry> &entries()
{
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const QList<Entry> table{
        {QStringLiteral("coffee"), Glyph::coffee},
        {QStringLiteral("car"), Glyph::car},
        {QStringLiteral("shoppingBag"), Glyph::shoppingBag},
        {QStringLiteral("gamepad2"), Glyph::gamepad2},
        {QStringLiteral("receipt"), Glyph::receipt},
        {QStringLiteral("wallet"), Glyph::wallet},
        {QStringLiteral("trendingUp"), Glyph::trendingUp},
        {QStringLiteral("gift"), Glyph::gift},
        {QStringLiteral("circle"), Glyph::circle},
        {QStringLiteral("home"), Glyph::home},
        {QStringLiteral("utensils"), Glyph::utensils},
        {QStringLiteral("bus"), Glyph::bus},
        {QStringLiteral("plane"), Glyph::plane},
        {QStringLiteral("bookOpen"), Glyph::bookOpen},
        {QStringLiteral("heartPulse"), Glyph::heartPulse},
        {QStringLiteral("tv"), Glyph::tv},
        {QStringLiteral("dumbbell"), Glyph::dumbbell},
        {QStringLiteral("scissors"), Glyph::scissors},
        {QStringLiteral("dog"), Glyph::dog},
        {QStringLiteral("baby"), Glyph::baby},
        {QStringLiteral("piggyBank"), Glyph::piggyBank},
        {QStringLiteral("percent"), Glyph::percent},
    };
    return table;
}

char32_t codePoint(QStringView key)
{
    for (const Entry &e : entries()) {
        if (QStringView(e.key) == key)
            return e.codePoint;
    }
    // "Coffee" with a capital ends here, as does an empty key.
    return circleCodePoint;
}

QString glyph(QStringView key)
{
    const char32_t cp = codePoint(key);
    // The length of 1 is required, since cp is a single value with no terminating zero.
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
    // Keeps the table's order, from "coffee" to "percent".
    for (const auto &e : CategoryIcons::entries())
        keys << e.key;
    return keys;
}
