#include "presentation/widgets/thousands_separator_formatter.h"

#include "core/utils/amount_limit.h"

#include <algorithm>

namespace {
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

QString ThousandsSeparatorInputFormatter::group(qint64 amount)
{
    // Unsigned, so the most negative amount has a magnitude too.
    quint64 magnitude = amount < 0 ? 0 - quint64(amount) : quint64(amount);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (amount < 0)
        out.append(u'-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(u'.');
        out.append(digits.at(i));
    }
    return out;
}

TextEditValue ThousandsSeparatorInputFormatter::formatEditUpdate(const TextEditValue &oldValue,
                                                                 const TextEditValue &newValue)
{
    // The field's own handling of an edit at the very start (the digit before
    // a "." deleted, a select-all) is left alone.
    if (newValue.selectionStart == 0)
        return newValue;

    const QString &edited = newValue.text;
    const int caret = std::clamp(newValue.selectionEnd, 0, int(edited.size()));
    QString digits;
    digits.reserve(edited.size());
    int digitsBeforeCaret = 0;
    for (qsizetype i = 0; i < edited.size(); ++i) {
        if (!isDigit(edited.at(i)))
            continue;
        digits.append(edited.at(i));
        if (i < caret)
            ++digitsBeforeCaret;
    }
    if (digits.isEmpty())
        return TextEditValue::caret(QString(), 0);

    // Beyond the largest amount the backend would store another number.
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    if (!ok || value > AmountLimit::max)
        return oldValue;

    const QString text = group(value);
    // The caret follows the digits in front of it in the edited text: typing
    // in the middle moves it on past each new digit, a deletion leaves it
    // where the digit was. Leading zeros that disappear no longer stand in front.
    const int kept = int(text.size() - text.count(u'.'));
    const int dropped = int(digits.size()) - kept;
    const int k = std::clamp(digitsBeforeCaret - dropped, 0, kept);
    int at = 0;
    for (int seen = 0; seen < k; ++at) {
        if (text.at(at) != u'.')
            ++seen;
    }
    return TextEditValue::caret(text, at);
}

QVariantMap AmountInputFormatter::formatEdit(const QString &oldText, int oldStart, int oldEnd, const QString &newText,
                                             int newStart, int newEnd)
{
    const TextEditValue out = ThousandsSeparatorInputFormatter::formatEditUpdate(
        TextEditValue{oldText, oldStart, oldEnd}, TextEditValue{newText, newStart, newEnd});
    return {{QStringLiteral("text"), out.text}, {QStringLiteral("cursor"), out.selectionEnd}};
}
