#pragma once

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <QtQmlIntegration>

#include "presentation/widgets/icons.h"

class QQmlEngine;
class QJSEngine;

// The size and placement rules of the shared controls, kept out of QML.
class WidgetRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The dropdown menu's estimated height: 48 per item plus 12, within 0..250.
    Q_INVOKABLE static double dropdownMenuHeight(int itemCount);
    // Whether the menu opens above the box: less room below than the estimate plus 20.
    Q_INVOKABLE static bool dropdownOpensUpward(double windowHeight, double boxTop,
                                                double boxHeight, int itemCount);
    // The chosen row: the first item whose value equals `value`, else -1
    // (the box then shows the first item and no row is highlighted).
    Q_INVOKABLE static int dropdownChosenIndex(const QVariantList &values, const QVariant &value);
    // A mouse-wheel step on a horizontal strip: offset + delta within 0..maxOffset;
    // a zero delta leaves the offset.
    Q_INVOKABLE static double wheelScrollOffset(double offset, double delta, double maxOffset);
    // The pixel distance of a vertical wheel turn (positive scrolls forward).
    Q_INVOKABLE static double wheelDelta(double angleDeltaY, double pixelDeltaY);
    // Whether a sheet dragged down by `distance` of `height` closes on release.
    Q_INVOKABLE static bool sheetDismissesAt(double distance, double height, double velocity);
    // Whether anything listens to `object`'s signal `signature` ("tapped()"):
    // a QML handler, a connect() or a C++ connection.
    Q_INVOKABLE static bool hasListener(QObject *object, const QString &signature);
};

// The toast on screen: one for the whole application, each gone 3 s after
// its own start unless its cross or the next toast removes it first.
class ToastController : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AppToast)
    QML_SINGLETON
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString colorRole READ colorRole NOTIFY changed)
    Q_PROPERTY(int iconCodePoint READ iconCodePoint NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    enum class ToastType { success, error, info, warning };
    Q_ENUM(ToastType)
    static constexpr int durationMs = 3000;

    // No default argument: Qt 6.4 would otherwise build a second instance for
    // QML instead of calling create().
    explicit ToastController(QObject *parent);
    static ToastController *instance();
    static ToastController *create(QQmlEngine *, QJSEngine *);

    bool isVisible() const { return m_visible; }
    QString message() const { return m_message; }
    // "success", "error", "info" or "warning".
    QString type() const;
    // The colour role of the kind: income, expense, primary or warning.
    QString colorRole() const;
    int iconCodePoint() const;
    // Rises with every toast shown, so the view restarts its entry.
    int serial() const { return m_serial; }

    void show(const QString &message, ToastType type);
    // `type` by name; an unknown name shows an info toast.
    Q_INVOKABLE void show(const QString &message, const QString &type);
    Q_INVOKABLE void success(const QString &message) { show(message, ToastType::success); }
    Q_INVOKABLE void error(const QString &message) { show(message, ToastType::error); }
    Q_INVOKABLE void info(const QString &message) { show(message, ToastType::info); }
    Q_INVOKABLE void warning(const QString &message) { show(message, ToastType::warning); }
    // The cross: removes the toast on screen at once.
    Q_INVOKABLE void dismiss();

    QTimer *timer() { return &m_timer; }

Q_SIGNALS:
    void changed();

private:
    QTimer m_timer;
    bool m_visible = false;
    QString m_message;
    ToastType m_type = ToastType::info;
    int m_serial = 0;
};
