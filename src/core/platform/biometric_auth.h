#pragma once

#include "core/errors.h"

#include <QString>

#include <qcoro/qcorotask.h>

// The options of a biometric prompt.
struct BiometricPromptOptions
{
    bool biometricOnly = true;        ///< refuse PIN, pattern and password
    bool stickyAuth = true;           ///< survive a trip to the background
    bool useErrorDialogs = true;      ///< let the platform show its own errors
    bool sensitiveTransaction = true; ///< ask for explicit confirmation
};

// The platform failed to run a biometric prompt (no sensor, refused).
class BiometricUnavailable : public AppException
{
public:
    using AppException::AppException;
};

// The device's biometric authentication: availability and the prompt.
class BiometricAuth
{
public:
    virtual ~BiometricAuth() = default;
    /// Whether the device can check biometrics now.
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    /// Whether the device supports local authentication at all.
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    /// Runs the prompt; true when the user passed it, false when cancelled
    /// or failed; throws BiometricUnavailable when it cannot run.
    virtual QCoro::Task<bool> authenticate(QString reason, BiometricPromptOptions options) = 0;

    /// The process layer (the desktop one unless replaced).
    static BiometricAuth *instance();
    /// Replaces the process layer (tests; not owned, nullptr restores).
    static void setInstance(BiometricAuth *auth);
};

// This desktop has no biometric sensor we can drive: it answers that it can
// neither check biometrics nor authenticate, and refuses every prompt that
// accepts biometrics only. Claiming support would lock a user out for good.
class DesktopBiometricAuth : public BiometricAuth
{
public:
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> authenticate(QString reason, BiometricPromptOptions options) override;
};
