#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

class AuthNotifier;
class BiometricAuth;
class Preferences;

// The biometric gate's decision: made once, when the gate is created, from
// the signed-in user's lock preference and the device's abilities.
class BiometricGateController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool checking READ isChecking NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ isLocked NOTIFY stateChanged)
    Q_PROPERTY(bool authenticated READ isAuthenticated NOTIFY stateChanged)
    Q_PROPERTY(bool showChild READ showChild NOTIFY stateChanged)
public:
    /// The prompt's reason text at unlock.
    static inline const QString kReason = QStringLiteral("Pindai sidik jari atau wajah Anda untuk membuka Fenvaro.");

    explicit BiometricGateController(QObject *parent = nullptr);

    /// The preference and the device are still being examined.
    bool isChecking() const { return m_checking; }
    /// The lock screen applies.
    bool isLocked() const { return m_locked; }
    /// A prompt succeeded since the gate was made.
    bool isAuthenticated() const { return m_authenticated; }
    /// Whether the gate's child (the main layout) shows.
    bool showChild() const { return !m_checking && (!m_locked || m_authenticated); }

    /// The preference key of a user ("use_biometric_" + id).
    static QString preferenceKey(const QString &userId);

    /// Test seams; the process objects when unset.
    void setDependencies(AuthNotifier *auth, Preferences *prefs, BiometricAuth *biometrics);

    /// The one check (started by the gate's creation).
    QCoro::Task<> checkBiometricSetting();
    /// The prompt; the "Buka Kunci" button.
    Q_INVOKABLE void unlock();
    QCoro::Task<> authenticate();

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void stateChanged();
    /// The check has ended (tests).
    void checked();

private:
    void open();
    AuthNotifier *auth() const;
    Preferences *prefs() const;
    BiometricAuth *biometrics() const;

    QPointer<AuthNotifier> m_auth;
    Preferences *m_prefs = nullptr;
    BiometricAuth *m_biometrics = nullptr;
    bool m_checking = true;
    bool m_locked = false;
    bool m_authenticated = false;
    bool m_started = false;
};
