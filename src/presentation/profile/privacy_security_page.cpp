/*
 * Reads and switches the biometric lock flag and runs the two deletions of the privacy page.
 * Loading and storing both get their key from biometricKey, so they meet on the same entry as long
 * as the user stays the same. Switching on goes through the support checks and the prompt before
 * anything is stored, and the member and its signal follow only after the store succeeded. The
 * invokable methods detach their coroutines, which hold a QPointer to the controller and test it
 * after each wait before going on.
 */
#include "presentation/profile/privacy_security_page.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "core/platform/biometric_auth.h"
#include "core/platform/preferences.h"
#include "presentation/app/app.h"
#include "presentation/auth/biometric_gate_controller.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QPointer>

PrivacySecurityController::PrivacySecurityController(QObject *parent) : QObject(parent) {}

// Looks the user up at each call instead of keeping the key, so a change of account is followed. A
// missing application, a missing auth provider and an empty user id all lead to the same shared
// key.
QString PrivacySecurityController::biometricKey()
{
    AuthNotifier *auth = App::instance() ? App::instance()->authProvider() : nullptr;
    const QString userId = auth ? auth->userId() : QString();
    return userId.isEmpty() ? QStringLiteral("use_biometric") : BiometricGateController::preferenceKey(userId);
}

void PrivacySecurityController::loadSettings()
{
    try {
        // A flag that was never stored counts as off.
        m_useBiometric = Preferences::instance()->boolean(biometricKey()).value_or(false);
    } catch (const std::exception &e) {
        // A read failure is only logged and shown as off; the stored value itself is not touched.
        qCWarning(lcUi).noquote() << "PrivacySecurityController: load: " + Errors::displayText(e);
        m_useBiometric = false;
    }
    // Cleared after success and failure alike, so the page cannot stay in its loading state
    // because of a read error.
    m_loading = false;
    Q_EMIT changed();
}

void PrivacySecurityController::toggleBiometric(bool value)
{
    Async::detach(runToggleBiometric(value), lcUi(), QStringLiteral("PrivacySecurityController: biometric:"));
}

QCoro::Task<> PrivacySecurityController::runToggleBiometric(bool value)
{
    QPointer self(this);
    // Only switching on needs the device checks and the prompt; switching off goes straight to the
    // store and never suspends.
    if (value) {
        try {
            BiometricAuth *platform = BiometricAuth::instance();
            bool available = co_await platform->canCheckBiometrics();
            // The controller may have been destroyed during the wait, so each co_await here is
            // followed by this test before the flow continues.
            if (!self)
                co_return;
            // The wider question is asked only when the first answer was no; either yes is enough
            // to go on to the prompt.
            if (!available) {
                available = co_await platform->isDeviceSupported();
                if (!self)
                    co_return;
            }
            if (!available) {
                ToastController::instance()->error(QStringLiteral("Perangkat Anda tidak mendukung fitur biometrik."));
                co_return;
            }
            BiometricPromptOptions options;
            const bool passed = co_await platform->authenticate(biometricReason, options);
            // A prompt that was not passed ends quietly: nothing is stored, no toast appears and
            // `changed` is not emitted.
            if (!self || !passed)
                co_return;
        } catch (const std::exception &e) {
            qCWarning(lcUi).noquote() << "Biometric verification error: " + Errors::displayText(e);
            // The exception may arrive after a wait that outlived the page, so the toast needs the
            // test here as well; the log line above uses no member and does not.
            if (self)
                ToastController::instance()->error(
                    QStringLiteral("Sensor biometrik tidak dapat diakses atau belum dikonfigurasi."));
            co_return;
        }
    }
    // Stored first: the switch never shows a value the gate will not read.
    try {
        Preferences::instance()->setBoolean(biometricKey(), value);
    } catch (const std::exception &e) {
        ToastController::instance()->error(QStringLiteral("Gagal menyimpan: ") + Errors::displayText(e));
        // Leaving here keeps m_useBiometric at its old value, in step with what is stored.
        co_return;
    }
    m_useBiometric = value;
    Q_EMIT changed();
    ToastController::instance()->info(value ? QStringLiteral("Kunci biometrik berhasil diaktifkan")
                                            : QStringLiteral("Kunci biometrik dinonaktifkan"));
}

void PrivacySecurityController::clearChatHistory()
{
    Async::detach(runClearChatHistory(), lcUi(), QStringLiteral("PrivacySecurityController: clear chat:"));
}

QCoro::Task<> PrivacySecurityController::runClearChatHistory()
{
    QPointer self(this);
    ChatHistoryNotifier *holder = App::instance() ? App::instance()->chatHistoryProvider() : nullptr;
    // The outcome is a value, not an exception: a text in the optional is the reason and selects
    // the error toast.
    std::optional<QString> failure;
    if (holder)
        failure = co_await holder->clearHistory();
    if (!self)
        co_return;
    if (failure)
        ToastController::instance()->error(QStringLiteral("Gagal menghapus: ") + *failure);
    else
        ToastController::instance()->success(QStringLiteral("Semua riwayat chat berhasil dihapus"));
}

void PrivacySecurityController::resetTransactions()
{
    Async::detach(runResetTransactions(), lcUi(), QStringLiteral("PrivacySecurityController: reset:"));
}

// Unlike the chat deletion, a failure here arrives as an exception, so the reporting is split
// between the try block and its handler.
QCoro::Task<> PrivacySecurityController::runResetTransactions()
{
    QPointer self(this);
    try {
        TransactionNotifier *holder = App::instance() ? App::instance()->transactionProvider() : nullptr;
        if (holder)
            co_await holder->resetAllTransactions();
        if (!self)
            co_return;
        ToastController::instance()->success(QStringLiteral("Semua data transaksi telah direset"));
    } catch (const std::exception &e) {
        // The deletion may fail after the page has gone; the failure then ends here without a
        // toast.
        if (self)
            ToastController::instance()->error(QStringLiteral("Gagal menghapus: ") + Errors::displayText(e));
    }
}
