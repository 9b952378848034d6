/*
 * Lets QML read width-dependent layout values as attached properties of an object. The attached
 * object tracks the window and computes each value on request, while the uncreatable
 * PlatformLayoutQml only registers the name and makes those attached objects.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

class QQuickItem;
class QQuickWindow;

// `PlatformLayout.isDesktopUi` etc. for any item, bound to its window's width.
class PlatformLayoutAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double windowWidth READ windowWidth NOTIFY changed)
    Q_PROPERTY(bool isDesktopUi READ isDesktopUi NOTIFY changed)
    Q_PROPERTY(bool isAuthDesktop READ isAuthDesktop NOTIFY changed)
    Q_PROPERTY(bool useAuthSplitPanel READ useAuthSplitPanel NOTIFY changed)
    Q_PROPERTY(double mobileFabClearance READ mobileFabClearance NOTIFY changed)
public:
    explicit PlatformLayoutAttached(QObject *owner);

    double windowWidth() const;
    bool isDesktopUi() const;
    bool isAuthDesktop() const;
    bool useAuthSplitPanel() const;
    double mobileFabClearance() const;

Q_SIGNALS:
    // One signal serves every property because all derive from the window width; it can fire
    // without a given value having changed.
    void changed();

private:
    void setWindow(QQuickWindow *window);

    // Not owned; turns null when the window is destroyed.
    QPointer<QQuickWindow> m_window;
};

class PlatformLayoutQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PlatformLayout)
    QML_UNCREATABLE("PlatformLayout is only available as an attached property")
    QML_ATTACHED(PlatformLayoutAttached)
public:
    // The object becomes the parent, so the attached instance is deleted along with it.
    static PlatformLayoutAttached *qmlAttachedProperties(QObject *o) { return new PlatformLayoutAttached(o); }
};
