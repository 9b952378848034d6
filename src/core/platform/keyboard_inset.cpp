/*
 * Keeps one shared inset that C++ sets and QML reads.
 */
#include "core/platform/keyboard_inset.h"

#include <QCoreApplication>
#include <QJSEngine>

KeyboardInset::KeyboardInset(QObject *parent) : QObject(parent) {}

KeyboardInset *KeyboardInset::instance()
{
    static KeyboardInset *inset = new KeyboardInset(QCoreApplication::instance());
    return inset;
}

KeyboardInset *KeyboardInset::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void KeyboardInset::setBottom(double bottom)
{
    const double value = bottom > 0 ? bottom : 0;
    // Qt's fuzzy comparison is relative and unfit for 0, so both sides move up by 1: 0 against 0
    // compares 1 with 1.
    if (qFuzzyCompare(value + 1, m_bottom + 1))
        return;
    m_bottom = value;
    Q_EMIT bottomChanged();
}
