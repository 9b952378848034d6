/*
 * Converts palettes to and from text and numbers through their enum position, so reordering the
 * enum would change which palette a stored name means.
 */
#include "core/theme/app_palette.h"

namespace AppPalettes {

QString name(AppPalette palette)
{
    return QStringLiteral("theme0%1").arg(int(palette) + 1);
}

std::optional<AppPalette> fromName(const QString &text)
{
    for (int i = 0; i < count; ++i) {
        // The match is exact: "theme03" is found at i = 2, while "Theme03" or an empty text finds
        // nothing.
        if (text == name(AppPalette(i)))
            return AppPalette(i);
    }
    return std::nullopt;
}

AppPalette fromIndex(int index)
{
    if (index < 0 || index >= count)
        return AppPalette::theme01;
    return AppPalette(index);
}

QString toText(AppPalette palette)
{
    return QStringLiteral("AppPalette.") + name(palette);
}

QString displayName(AppPalette palette)
{
    static const char *const names[count] = {"Autumn Gold",  "Desert Warm",  "Orchid Purple",
                                             "Rose Crimson", "Sage Emerald", "Sage Olive"};
    return QString::fromLatin1(names[int(palette)]);
}

} // namespace AppPalettes
