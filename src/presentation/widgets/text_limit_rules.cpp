/*
 * Exposes the domain's text lengths to QML as plain ints and trims an editor's text through its
 * properties and methods by name, so no editor type is needed here.
 */
#include "presentation/widgets/text_limit_rules.h"

#include "domain/entities/text_limits.h"

#include <QVariant>

int TextLimitRules::noteLength()
{
    return int(TextLimits::noteLength);
}

int TextLimitRules::categoryNameLength()
{
    return int(TextLimits::categoryNameLength);
}

int TextLimitRules::goalNameLength()
{
    return int(TextLimits::goalNameLength);
}

void TextLimitRules::clamp(QObject *edit, int limit)
{
    if (!edit)
        return;
    const QString text = edit->property("text").toString();
    const TextLimits::Range range = TextLimits::overflow(text, edit->property("cursorPosition").toInt(), limit);
    // An empty range means nothing to cut. Stopping here also ends the repeat call that the
    // removal causes through onTextChanged.
    if (range.start == range.end)
        return;
    QMetaObject::invokeMethod(edit, "remove", Q_ARG(int, int(range.start)), Q_ARG(int, int(range.end)));
}
