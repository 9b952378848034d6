#include "core/theme/fonts.h"

#include "core/logging.h"

#include <QFontDatabase>

namespace Fonts {

bool registerAll()
{
    static const char *const files[] = {"PlusJakartaSans_400Regular.ttf",   "PlusJakartaSans_500Medium.ttf",
                                        "PlusJakartaSans_600SemiBold.ttf",  "PlusJakartaSans_700Bold.ttf",
                                        "PlusJakartaSans_800ExtraBold.ttf", "lucide.ttf"};
    static bool done = false;
    static bool ok = true;
    if (done)
        return ok;
    done = true;
    for (const char *file : files) {
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file)) < 0) {
            qCWarning(lcApp) << "Could not load font" << file;
            ok = false;
        }
    }
    return ok;
}

QString textFamily()
{
    return QStringLiteral("Plus Jakarta Sans");
}

QString iconFamily()
{
    return QStringLiteral("lucide");
}

} // namespace Fonts
