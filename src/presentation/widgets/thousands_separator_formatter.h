#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>

// A text field's value as an input formatter sees it: the text and its
// selection (a caret when both ends are equal).
struct TextEditValue
{
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;

    static TextEditValue caret(const QString &text, int at) { return {text, at, at}; }
    bool operator==(const TextEditValue &o) const = default;
};

// The amount fields' formatter: keeps the digits of what was typed or pasted
// and groups them in threes by "." ("1.500.000"). Amounts are 64-bit integers
// end to end, never reals, which would round above 2^53; the fields take no
// more than AmountLimit::max.
class ThousandsSeparatorInputFormatter
{
public:
    ThousandsSeparatorInputFormatter() = delete;

    /// The value the field shows after the edit from `oldValue` to `newValue`:
    /// - a selection of the edit beginning at 0: the edit as it is;
    /// - no digits: the empty text, caret at 0;
    /// - digits beyond AmountLimit::max: `oldValue` (the edit is refused);
    /// - otherwise the grouped number with the caret after as many digits as
    ///   stood before the edit's caret (leading zeros that go are not counted).
    static TextEditValue formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue);

    /// `amount` grouped in threes by "." ("1.500.000", "-2.500"), as the fields show it.
    static QString group(qint64 amount);
};

// The formatter as the amount fields of QML reach it (AmountTextField).
class AmountInputFormatter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    /// formatEditUpdate on plain values: the text to show and its caret ({ text, cursor }).
    Q_INVOKABLE static QVariantMap formatEdit(const QString &oldText, int oldStart, int oldEnd, const QString &newText,
                                              int newStart, int newEnd);
};
