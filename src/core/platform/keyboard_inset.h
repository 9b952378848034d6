#pragma once

#include <QObject>
#include <QtQmlIntegration>

class QQmlEngine;
class QJSEngine;

// The on-screen keyboard's bottom inset in logical pixels: how much of the
// window's bottom it covers. This desktop has no on-screen keyboard, so it
// stays 0; tests (and a platform that has one) set it. QML reads it as
// `KeyboardInset.bottom` and `KeyboardInset.open`.
class KeyboardInset : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double bottom READ bottom NOTIFY bottomChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY bottomChanged)
public:
    // No default argument: Qt 6.4 would otherwise build a second instance for
    // QML instead of calling create().
    explicit KeyboardInset(QObject *parent);

    /// The process inset.
    static KeyboardInset *instance();
    static KeyboardInset *create(QQmlEngine *, QJSEngine *);

    double bottom() const { return m_bottom; }
    /// Whether a keyboard covers part of the window.
    bool isOpen() const { return m_bottom > 0; }
    /// Sets the inset (negative counts as 0); tells the listeners when it changed.
    void setBottom(double bottom);

Q_SIGNALS:
    void bottomChanged();

private:
    double m_bottom = 0;
};
