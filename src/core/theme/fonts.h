#pragma once

#include <QString>

// The two fonts shipped inside the program; nothing is downloaded at run time.
namespace Fonts {
// Registers "Plus Jakarta Sans" (five weights) and the icon font from the
// resources; answers false when any file failed to load (each is logged).
bool registerAll();
// The text font's family.
QString textFamily();
// The outline icon font's family.
QString iconFamily();
} // namespace Fonts
