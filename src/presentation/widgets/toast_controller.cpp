/*
 * Keeps the state of the application's single toast and ends it with a one-shot timer. The named
 * helpers and outcome() all lead to show() with a ToastType, which replaces the message and kind
 * and restarts the timer. The timeout and the cross both end in dismiss(). One changed() signal
 * serves all the properties, so it is emitted only after the fields are set.
 */
#include "presentation/widgets/toast_controller.h"

#include "presentation/widgets/icons.h"

#include <QCoreApplication>
#include <QJSEngine>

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
    // Without this the QML engine could take ownership and delete the object that C++ still
    // reaches through instance().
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
        // Info leaves the switch for the final return, which also covers a value outside the
        // enumeration.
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
        return int(Glyph::checkCircle);
    case ToastType::error:
        return int(Glyph::xCircle);
    case ToastType::warning:
        return int(Glyph::alertTriangle);
    case ToastType::info:
        break;
    }
    return int(Glyph::info);
}

void ToastController::show(const QString &message, ToastType type)
{
    // Any toast on screen goes at once, without animation, and its timer
    // with it; the new one gets its own full three seconds.
    m_timer.stop();
    m_message = message;
    m_type = type;
    m_visible = true;
    // Changes even when the same message and kind are shown twice, a case the other properties
    // could not reveal.
    ++m_serial;
    m_timer.start();
    Q_EMIT changed();
}

void ToastController::show(const QString &message, const QString &type)
{
    if (type == QStringLiteral("success"))
        show(message, ToastType::success);
    else if (type == QStringLiteral("error"))
        show(message, ToastType::error);
    else if (type == QStringLiteral("warning"))
        show(message, ToastType::warning);
    else
        show(message, ToastType::info);
}

void ToastController::outcome(const std::optional<QString> &failure, const QString &failurePrefix,
                              const QString &successText)
{
    // Only the presence of a failure counts: an empty failure text still gives an error toast,
    // showing just the prefix.
    if (failure)
        error(failurePrefix + *failure);
    else
        success(successText);
}

void ToastController::dismiss()
{
    m_timer.stop();
    // Dismissing a hidden toast emits nothing. Message and type keep their values after a
    // dismissal; only the visibility changes.
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT changed();
}
