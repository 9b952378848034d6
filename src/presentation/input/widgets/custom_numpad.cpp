#include "custom_numpad.h"

#include "core/platform/haptics.h"
#include "core/utils/amount_limit.h"

namespace AmountEntry {

QString tap(const QString &text, const QString &key)
{
    if (text == QStringLiteral("0") && key != QStringLiteral("000"))
        return key;
    // The length is tested before the append, leading zeros included.
    if (text.size() < 12)
        return text + key;
    return text;
}

QString deleteLast(const QString &text)
{
    if (text.size() < 2)
        return QStringLiteral("0");
    return text.left(text.size() - 1);
}

qint64 value(const QString &text)
{
    // The keys reach 14 digits at most; a longer text (a stored amount the
    // edit page starts from) is no amount to save again.
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok && AmountLimit::holds(v) ? v : 0;
}

int fontSizeFor(qsizetype length)
{
    if (length < 9)
        return 44;
    if (length < 12)
        return 36;
    if (length < 16)
        return 30;
    return 24;
}

} // namespace AmountEntry

CustomNumpadController::CustomNumpadController(QObject *parent) : QObject(parent) {}

void CustomNumpadController::keyPulse()
{
    Haptics::impact(Haptics::Impact::light);
}

void CustomNumpadController::savePulse()
{
    Haptics::impact(Haptics::Impact::medium);
}
