/*
 * Loads the shipped font files once and collects the family names Qt reports for them. registerAll
 * fills the list that shippedFamilies returns, so that list is empty until it has run. The other
 * lookups return fixed names whether or not their file loaded. Qt's font database needs a
 * QGuiApplication, so one must exist before registerAll is called.
 */
#include "core/theme/fonts.h"

#include "core/logging.h"

#include <QFont>
#include <QFontDatabase>

namespace Fonts {

namespace {
QStringList &registered()
{
    static QStringList families;
    return families;
}
} // namespace

bool registerAll()
{
    static const char *const files[] = {"PlusJakartaSans_400Regular.ttf",
                                        "PlusJakartaSans_500Medium.ttf",
                                        "PlusJakartaSans_600SemiBold.ttf",
                                        "PlusJakartaSans_700Bold.ttf",
                                        "PlusJakartaSans_800ExtraBold.ttf",
                                        "NotoEmoji_400Regular.ttf",
                                        "lucide.ttf"};
    static bool done = false;
    static bool ok = true;
    // Later calls repeat the first result, so a file that failed is not tried again.
    if (done)
        return ok;
    done = true;
    for (const char *file : files) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + QLatin1String(file));
        if (id < 0) {
            qCWarning(lcApp) << "Could not load font" << file;
            ok = false;
            // One failed file does not stop the remaining ones from loading.
            continue;
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            // Several weights can report the same family, so each name is kept once.
            if (!registered().contains(family))
                registered().append(family);
        }
    }
    // Texts such as "Target Tercapai! 🎉" mix words and emoji: a character
    // the text font lacks is drawn from the emoji font, never from whatever
    // the machine happens to have.
    QFont::insertSubstitution(textFamily(), emojiFamily());
    return ok;
}

QString textFamily()
{
    return QStringLiteral("Plus Jakarta Sans");
}

QString emojiFamily()
{
    return QStringLiteral("Noto Emoji");
}

QStringList shippedFamilies()
{
    return registered();
}

QString iconFamily()
{
    return QStringLiteral("lucide");
}

} // namespace Fonts
