#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

// The amount keypad's typing rules, shared by the manual tab and the edit
// page. The amount is a text of decimal digits that may carry leading zeros.
namespace AmountEntry {
/// The text after tapping `key` ("0" … "9", "000"): "0" is replaced by any
/// key but "000"; otherwise the key is appended while `text` is shorter
/// than 12 characters (so "000" may bring it to 14); else nothing changes.
QString tap(const QString &text, const QString &key);
/// The text after the delete key: "0" below 2 characters, else one shorter.
QString deleteLast(const QString &text);
/// The text read as a whole number; 0 when it cannot be read or lies beyond
/// AmountLimit::max.
qint64 value(const QString &text);
/// The manual tab's font size for a formatted amount of `length` characters.
int fontSizeFor(qsizetype length);
} // namespace AmountEntry

// The keypad's pulses: a light one on every key, a medium one on the save button.
class CustomNumpadController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit CustomNumpadController(QObject *parent = nullptr);

    Q_INVOKABLE void keyPulse();
    Q_INVOKABLE void savePulse();
};
