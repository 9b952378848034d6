#pragma once

#include <QObject>
#include <QtQmlIntegration>

// The editors' side of TextLimits: the lengths for maximumLength and a
// clamp for the multi-line editors, which have no maximumLength.
class TextLimitRules : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TextLimits)
    QML_SINGLETON
    Q_PROPERTY(int noteLength READ noteLength CONSTANT)
    Q_PROPERTY(int categoryNameLength READ categoryNameLength CONSTANT)
    Q_PROPERTY(int goalNameLength READ goalNameLength CONSTANT)
public:
    using QObject::QObject;
    static int noteLength();
    static int categoryNameLength();
    static int goalNameLength();

    /// For a TextEdit or TextArea's onTextChanged: removes what goes beyond
    /// `limit` (TextLimits::overflow), as an edit of the field, so the caret
    /// and the rest of the text stay where they were.
    Q_INVOKABLE static void clamp(QObject *edit, int limit);
};
