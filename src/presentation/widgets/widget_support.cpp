#include "presentation/widgets/widget_support.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QtMath>

// ---- WidgetRules ----

namespace {
// QObject::isSignalConnected is protected; a pointer to it taken through a
// subclass may be called on any object.
struct SignalPeek : QObject
{
    static constexpr auto isConnected = &SignalPeek::isSignalConnected;
};
} // namespace

bool WidgetRules::hasListener(QObject *object, const QString &signature)
{
    if (!object)
        return false;
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature.toLatin1().constData()).constData());
    if (index < 0)
        return false;
    return (object->*SignalPeek::isConnected)(meta->method(index));
}

double WidgetRules::dropdownMenuHeight(int itemCount)
{
    return qBound(0.0, itemCount * 48.0 + 12.0, 250.0);
}

bool WidgetRules::dropdownOpensUpward(double windowHeight, double boxTop, double boxHeight, int itemCount)
{
    const double roomBelow = windowHeight - boxTop - boxHeight;
    return roomBelow < dropdownMenuHeight(itemCount) + 20.0;
}

int WidgetRules::dropdownChosenIndex(const QVariantList &values, const QVariant &value)
{
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i) == value)
            return i;
    }
    return -1;
}

double WidgetRules::wheelScrollOffset(double offset, double delta, double maxOffset)
{
    if (delta == 0)
        return offset;
    return qBound(0.0, offset + delta, qMax(0.0, maxOffset));
}

double WidgetRules::wheelDelta(double angleDeltaY, double pixelDeltaY)
{
    // Touchpads report pixels; a mouse notch is 120 eighths of a degree and
    // moves 40 pixels, as the wheel does elsewhere on this desktop.
    if (pixelDeltaY != 0)
        return -pixelDeltaY;
    return -angleDeltaY / 3.0;
}

bool WidgetRules::sheetDismissesAt(double distance, double height, double velocity)
{
    // A fling downwards closes at any distance; a slow drag past a third of
    // the sheet (at least 80 pixels for short sheets) closes too.
    if (velocity > 700)
        return distance > 0;
    return distance > qMax(80.0, height / 3.0);
}

// ---- ToastController ----

ToastController::ToastController(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, &ToastController::dismiss);
}

ToastController *ToastController::instance()
{
    static ToastController *toast = new ToastController(QCoreApplication::instance());
    return toast;
}

ToastController *ToastController::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

QString ToastController::type() const
{
    switch (m_type) {
    case ToastType::success:
        return QStringLiteral("success");
    case ToastType::error:
        return QStringLiteral("error");
    case ToastType::warning:
        return QStringLiteral("warning");
    case ToastType::info:
        break;
    }
    return QStringLiteral("info");
}

QString ToastController::colorRole() const
{
    switch (m_type) {
    case ToastType::success:
        return QStringLiteral("income");
    case ToastType::error:
        return QStringLiteral("expense");
    case ToastType::warning:
        return QStringLiteral("warning");
    case ToastType::info:
        break;
    }
    return QStringLiteral("primary");
}

int ToastController::iconCodePoint() const
{
    switch (m_type) {
    case ToastType::success:
        return 0xF1F0; // circled check
    case ToastType::error:
        return 0xF59F; // circled cross
    case ToastType::warning:
        return 0xF10D; // alert sign
    case ToastType::info:
        break;
    }
    return 0xF36E; // information sign
}

void ToastController::show(const QString &message, ToastType type)
{
    // Any toast on screen goes at once, without animation, and its timer
    // with it; the new one gets its own full three seconds.
    m_timer.stop();
    m_message = message;
    m_type = type;
    m_visible = true;
    ++m_serial;
    m_timer.start();
    Q_EMIT changed();
}

void ToastController::show(const QString &message, const QString &type)
{
    if (type == QLatin1String("success"))
        show(message, ToastType::success);
    else if (type == QLatin1String("error"))
        show(message, ToastType::error);
    else if (type == QLatin1String("warning"))
        show(message, ToastType::warning);
    else
        show(message, ToastType::info);
}

void ToastController::dismiss()
{
    m_timer.stop();
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT changed();
}
