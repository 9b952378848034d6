#include "presentation/widgets/icons.h"

#include "domain/entities/category.h"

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
