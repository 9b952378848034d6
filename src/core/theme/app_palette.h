#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The six colour palettes the user chooses from, in their fixed order.
namespace AppPaletteNs {
Q_NAMESPACE
enum class AppPalette { theme01, theme02, theme03, theme04, theme05, theme06 };
Q_ENUM_NS(AppPalette)
} // namespace AppPaletteNs
using AppPaletteNs::AppPalette;

namespace AppPalettes {
inline constexpr int count = 6;
// The stored name: "theme01" to "theme06".
QString name(AppPalette palette);
// The palette of a stored name; none for any other text.
std::optional<AppPalette> fromName(const QString &name);
// The palette at a position 0..5; theme01 outside that range.
AppPalette fromIndex(int index);
// The text form "AppPalette." followed by the name.
QString toText(AppPalette palette);
// The name the palette chooser shows ("Autumn Gold", ...).
QString displayName(AppPalette palette);
} // namespace AppPalettes
