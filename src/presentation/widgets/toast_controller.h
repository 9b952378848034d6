#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQmlIntegration>

#include <optional>

class QQmlEngine;
class QJSEngine;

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
    // The end of an action the user asked for: `failurePrefix` and the
    // failure's text as an error toast, or `successText` as a success toast.
    void outcome(const std::optional<QString> &failure, const QString &failurePrefix, const QString &successText);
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
