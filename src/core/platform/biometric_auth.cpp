/*
 * Hands out the process's biometric layer: the replacement given to setInstance, or a static
 * desktop one that throws for every prompt.
 */
#include "core/platform/biometric_auth.h"

namespace {
BiometricAuth *s_override = nullptr;
}

BiometricAuth *BiometricAuth::instance()
{
    static DesktopBiometricAuth desktop;
    return s_override ? s_override : &desktop;
}

void BiometricAuth::setInstance(BiometricAuth *auth)
{
    s_override = auth;
}

QCoro::Task<bool> DesktopBiometricAuth::canCheckBiometrics()
{
    co_return false;
}

QCoro::Task<bool> DesktopBiometricAuth::isDeviceSupported()
{
    co_return false;
}

QCoro::Task<bool> DesktopBiometricAuth::authenticate(QString, BiometricPromptOptions options)
{
    if (options.biometricOnly)
        throw BiometricUnavailable(QStringLiteral("biometric-only authentication is not supported on this desktop"));
    throw BiometricUnavailable(QStringLiteral("no local authentication on this desktop"));
    // Never reached, yet it makes this function a coroutine, so the throws above surface when the
    // task is awaited.
    co_return false;
}
