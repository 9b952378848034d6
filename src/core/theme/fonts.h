#pragma once

#include <QString>
#include <QStringList>

// The fonts shipped inside the program; nothing is downloaded at run time.
namespace Fonts {
// Registers "Plus Jakarta Sans" (five weights), the emoji font and the icon
// font from the resources, and makes the emoji font the text font's fallback;
// answers false when any file failed to load (each is logged).
bool registerAll();
// The text font's family.
QString textFamily();
// The family that draws the emoji the text font lacks.
QString emojiFamily();
// The outline icon font's family.
QString iconFamily();
// The families of every font registered from the resources.
QStringList shippedFamilies();
} // namespace Fonts
