#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

// How a chat text is cleaned and drawn. A text is split at every "**":
// the odd pieces are bold. Nothing else is interpreted; every piece is
// escaped, so markup or entities in a model's reply show as typed.
namespace ChatText {

struct Run
{
    QString text;
    bool bold = false;
    friend bool operator==(const Run &a, const Run &b) { return a.text == b.text && a.bold == b.bold; }
};

/// Drops every surrogate code unit (characters outside the Basic Multilingual
/// Plane) and the control characters except tab, line feed and carriage return.
QString sanitize(const QString &text);
/// The pieces between the "**" markers; an empty piece is kept only first or last.
QList<Run> runs(const QString &text);
/// The runs as Qt's styled text: each piece escaped, line breaks as <br>,
/// the bold ones inside <b>. Spaces show as typed: those the styled text
/// would fold or drop (runs, leading and trailing ones, tabs) are written
/// as non-breaking spaces, and so is the space between "Rp" and its figure,
/// so an amount never breaks across lines.
QString styledText(const QString &text);

} // namespace ChatText

// QML's access to the rules above (`ChatTextFormat.styled(text)`).
class ChatTextFormat : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString sanitize(const QString &text) { return ChatText::sanitize(text); }
    Q_INVOKABLE static QString styled(const QString &text) { return ChatText::styledText(text); }
};
