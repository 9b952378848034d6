/*
 * Decides at start-up whether the signed-in user must pass a biometric prompt, and runs that
 * prompt. componentComplete starts the check, which either opens the gate or locks it and goes
 * straight on to authenticate; unlock starts the prompt again on request. The outcome lives in the
 * locked, checking and authenticated flags, all announced through stateChanged. Both coroutines
 * check a QPointer after awaiting, since the gate may be destroyed while the platform is
 * answering.
 */
#include "presentation/auth/biometric_gate_controller.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/biometric_auth.h"
#include "core/platform/preferences.h"
#include "presentation/app/app.h"
#include "presentation/providers/auth_provider.h"

BiometricGateController::BiometricGateController(QObject *parent) : QObject(parent) {}

// The user id is part of the key, so accounts on one device keep separate choices: id "abc" gives
// "use_biometric_abc".
QString BiometricGateController::preferenceKey(const QString &userId)
{
    return QStringLiteral("use_biometric_") + userId;
}

// A null argument restores the default lookup for that dependency.
void BiometricGateController::setDependencies(AuthNotifier *auth, Preferences *prefs, BiometricAuth *biometrics)
{
    m_auth = auth;
    m_prefs = prefs;
    m_biometrics = biometrics;
}

AuthNotifier *BiometricGateController::auth() const
{
    if (m_auth)
        return m_auth;
    if (App *app = App::instance(); app && app->authProvider())
        return app->authProvider();
    return AuthNotifier::instance();
}

Preferences *BiometricGateController::prefs() const
{
    return m_prefs ? m_prefs : Preferences::instance();
}

BiometricAuth *BiometricGateController::biometrics() const
{
    return m_biometrics ? m_biometrics : BiometricAuth::instance();
}

void BiometricGateController::componentComplete()
{
    // Only the first call starts the check; a repeat would bring up a second prompt.
    if (m_started)
        return;
    m_started = true;
    Async::detach(checkBiometricSetting(), lcAuth(), QStringLiteral("BiometricGate: "));
}

void BiometricGateController::open()
{
    m_locked = false;
    m_checking = false;
    Q_EMIT stateChanged();
}

QCoro::Task<> BiometricGateController::checkBiometricSetting()
{
    QPointer self(this);
    bool lock = false;
    try {
        AuthNotifier *holder = auth();
        const QString userId = holder ? holder->userId() : QString();
        // Locking needs a signed-in user whose own preference is on; a preference never stored
        // counts as off.
        if (holder && holder->isSignedIn() && prefs()->boolean(preferenceKey(userId)).value_or(false)) {
            BiometricAuth *platform = biometrics();
            bool available = co_await platform->canCheckBiometrics();
            if (!self)
                co_return;
            // The second question is asked only after a no to the first, and either yes is enough:
            // false then true still locks.
            if (!available) {
                available = co_await platform->isDeviceSupported();
                if (!self)
                    co_return;
            }
            lock = available;
        }
    } catch (const std::exception &e) {
        qCWarning(lcAuth).noquote() << QStringLiteral("BiometricGate: check failed: ") + Errors::displayText(e);
        lock = false;
    }
    if (!self)
        co_return;
    if (!lock) {
        open();
        Q_EMIT checked();
        co_return;
    }
    m_locked = true;
    m_checking = false;
    // The locked state is published before the prompt starts, so the screen behind it is already
    // showing the lock.
    Q_EMIT stateChanged();
    Q_EMIT checked();
    Async::detach(authenticate(), lcAuth(), QStringLiteral("BiometricGate: "));
}

void BiometricGateController::unlock()
{
    Async::detach(authenticate(), lcAuth(), QStringLiteral("BiometricGate: "));
}

QCoro::Task<> BiometricGateController::authenticate()
{
    QPointer self(this);
    bool passed = false;
    try {
        const BiometricPromptOptions options{};
        passed = co_await biometrics()->authenticate(kReason, options);
    } catch (const std::exception &e) {
        qCWarning(lcAuth).noquote() << QStringLiteral("Error biometric gate authentication: ") + Errors::displayText(e);
        passed = false;
    }
    // A refused or failed prompt changes no flag, so the gate stays as it was and unlock can try
    // again.
    if (!self || !passed)
        co_return;
    // m_locked stays true after a pass; success is recorded in this flag alone, so readers need
    // both to know whether to show the content.
    m_authenticated = true;
    Q_EMIT stateChanged();
}
