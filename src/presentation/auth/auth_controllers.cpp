/*
 * Runs the login, registration and password-reset forms: setters store what the user types, and
 * submit starts a coroutine that validates, calls the AuthNotifier and turns the outcome into
 * signals and toasts. The loading flag in the base class keeps a form to one such request at a
 * time; the re-sent verification mail runs outside it. Every coroutine holds a QPointer to its
 * controller and checks it after the await, because the screen may close while the server is
 * answering. Error texts pass through AuthValidators to get their user wording, except for the
 * re-sent mail, which has fixed messages.
 */
#include "presentation/auth/auth_controllers.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "data/services/pocketbase/pb_client.h"
#include "data/services/pocketbase/pocketbase_service.h"
#include "presentation/app/app.h"
#include "presentation/auth/auth_validators.h"
#include "presentation/providers/auth_provider.h"
#include "presentation/widgets/toast_controller.h"

namespace {
// Without a toast controller the message is dropped, so callers need no check of their own.
void toastError(const QString &message)
{
    if (auto *toast = ToastController::instance())
        toast->error(message);
}

void toastSuccess(const QString &message)
{
    if (auto *toast = ToastController::instance())
        toast->success(message);
}

QString errorText(const std::exception &e)
{
    return Errors::displayText(e);
}

// A holder must exist for any request; failing loudly beats a silent button.
AuthNotifier *requireAuth(AuthNotifier *auth)
{
    // Callers invoke this inside their try blocks, so a missing holder ends up as an ordinary
    // failed request and the loading flag is still cleared.
    if (!auth)
        throw AppException(QStringLiteral("authentication holder missing"));
    return auth;
}
} // namespace

// ------------------------------------------------------- AuthFormController

AuthFormController::AuthFormController(QObject *parent) : QObject(parent) {}

// Looks the holder up afresh on each call: the one set by setAuth, then the app's, then the
// process-wide one. m_auth is a QPointer, so a destroyed holder reads as null and the lookup falls
// through to the next source. The result may still be null.
AuthNotifier *AuthFormController::auth() const
{
    if (m_auth)
        return m_auth;
    if (App *app = App::instance(); app && app->authProvider())
        return app->authProvider();
    return AuthNotifier::instance();
}

void AuthFormController::setAuth(AuthNotifier *auth)
{
    if (m_auth == auth)
        return;
    m_auth = auth;
    Q_EMIT authChanged();
}

void AuthFormController::setLoading(bool loading)
{
    // Signals only on a real change, so bindings on the flag see one rise and one fall per
    // request.
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

// ---------------------------------------------------------- LoginController

LoginController::LoginController(QObject *parent) : AuthFormController(parent) {}

LoginController::~LoginController()
{
    // The login screen going away ends its Google sign-in: a consent given
    // later must not sign anyone in behind the screen that replaced it.
    if (m_googleRunning)
        if (AuthNotifier *holder = auth())
            holder->cancelGoogleSignIn();
}

void LoginController::setEmail(const QString &email)
{
    // An unchanged value ends here, which stops a text field bound both ways from echoing its own
    // edit back as another change.
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void LoginController::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    Q_EMIT passwordChanged();
}

void LoginController::setObscurePassword(bool obscure)
{
    if (m_obscure == obscure)
        return;
    m_obscure = obscure;
    Q_EMIT obscurePasswordChanged();
}

void LoginController::submit()
{
    // The coroutine runs up to its first suspension within this call, so a valid form is already
    // loading when submit returns and a second tap stops here.
    if (isLoading())
        return;
    Async::detach(runLogin(), lcAuth(), QStringLiteral("LoginPage: "));
}

void LoginController::signInWithGoogle()
{
    if (isLoading())
        return;
    Async::detach(runGoogle(), lcAuth(), QStringLiteral("LoginPage: "));
}

void LoginController::resendVerification()
{
    Async::detach(runResend(), lcAuth(), QStringLiteral("LoginPage: "));
}

void LoginController::showSessionNotice()
{
    AuthNotifier *holder = auth();
    if (!holder)
        return;
    const QString notice = holder->takeSessionNotice();
    if (!notice.isEmpty())
        toastError(notice);
}

QCoro::Task<> LoginController::runLogin()
{
    QPointer self(this);
    // Repeated from submit because this coroutine can also be awaited directly.
    if (isLoading())
        co_return;
    m_emailError = AuthValidators::email(m_email);
    m_passwordError = AuthValidators::password(m_password);
    // Emitted even when both messages are empty, so that messages from an earlier attempt
    // disappear. Both fields are checked before the return, which lets the screen show both
    // problems at once.
    Q_EMIT errorsChanged();
    if (!m_emailError.isEmpty() || !m_passwordError.isEmpty())
        co_return;

    setLoading(true);
    // Lives in the coroutine frame, not in the controller, so the catch block can fill it even
    // after the controller is gone. Being optional, it also counts an exception with an empty text
    // as a failure.
    std::optional<QString> failure;
    try {
        co_await requireAuth(auth())->login(m_email.trimmed(), m_password);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // From here on members are touched, so a controller destroyed during the await must leave
    // first.
    if (!self)
        co_return;
    if (failure) {
        // An unverified account comes back with an empty message and this flag set; it opens the
        // dialog in place of a toast.
        bool unverified = false;
        const QString message = AuthValidators::loginErrorMessage(*failure, &unverified);
        if (unverified)
            Q_EMIT verificationNeeded();
        else
            toastError(message);
    }
    setLoading(false);
    Q_EMIT finished();
}

QCoro::Task<> LoginController::runGoogle()
{
    QPointer self(this);
    if (isLoading())
        co_return;
    setLoading(true);
    // Set before the await so that the destructor knows there is a sign-in to cancel.
    m_googleRunning = true;
    std::optional<QString> failure;
    try {
        co_await requireAuth(auth())->loginWithGoogle();
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    // Cleared before any signal goes out, so a screen that closes in response does not cancel a
    // sign-in that has already ended.
    m_googleRunning = false;
    if (failure)
        toastError(AuthValidators::googleErrorMessage(*failure));
    setLoading(false);
    Q_EMIT finished();
}

// Leaves the loading flag alone, so the form stays usable while the mail is requested. An empty
// address ends it silently, without finished.
QCoro::Task<> LoginController::runResend()
{
    QPointer self(this);
    const QString email = m_email.trimmed();
    if (email.isEmpty())
        co_return;
    bool ok = true;
    try {
        AuthNotifier *holder = requireAuth(auth());
        co_await holder->backend()->pb()->collection(QStringLiteral("users")).requestVerification(email);
    } catch (const std::exception &e) {
        // The detail goes to the log only; the user gets a fixed message below. Nothing here
        // touches the controller, so it may run before the check of self.
        ok = false;
        qCWarning(lcAuth).noquote() << QStringLiteral("Resend verification failed: ") + errorText(e);
    }
    if (!self)
        co_return;
    if (ok)
        toastSuccess(QStringLiteral("Email verifikasi berhasil dikirim ulang!"));
    else
        toastError(QStringLiteral("Gagal mengirim ulang. Coba lagi nanti."));
    Q_EMIT finished();
}

// ------------------------------------------------------- RegisterController

RegisterController::RegisterController(QObject *parent) : AuthFormController(parent) {}

// Generates setters that store and signal only on a change. The four registration fields share
// fieldsChanged, so an edit to one makes bindings on all four read again.
#define FENVARO_SETTER(Class, Setter, member, signal)                                                                  \
    void Class::Setter(const QString &v)                                                                               \
    {                                                                                                                  \
        if (member == v)                                                                                               \
            return;                                                                                                    \
        member = v;                                                                                                    \
        Q_EMIT signal();                                                                                               \
    }
FENVARO_SETTER(RegisterController, setName, m_name, fieldsChanged)
FENVARO_SETTER(RegisterController, setEmail, m_email, fieldsChanged)
FENVARO_SETTER(RegisterController, setPassword, m_password, fieldsChanged)
FENVARO_SETTER(RegisterController, setConfirmPassword, m_confirm, fieldsChanged)
FENVARO_SETTER(ForgotPasswordController, setEmail, m_email, emailChanged)
#undef FENVARO_SETTER

void RegisterController::setObscurePassword(bool v)
{
    if (m_obscure == v)
        return;
    m_obscure = v;
    Q_EMIT obscureChanged();
}

void RegisterController::setObscureConfirmPassword(bool v)
{
    if (m_obscureConfirm == v)
        return;
    m_obscureConfirm = v;
    Q_EMIT obscureChanged();
}

void RegisterController::submit()
{
    if (isLoading())
        return;
    Async::detach(runRegister(), lcAuth(), QStringLiteral("RegisterPage: "));
}

QCoro::Task<> RegisterController::runRegister()
{
    QPointer self(this);
    if (isLoading())
        co_return;
    m_nameError = AuthValidators::name(m_name);
    m_emailError = AuthValidators::email(m_email);
    m_passwordError = AuthValidators::password(m_password);
    // Compared untrimmed: "secret" confirmed as "secret " is a mismatch. All four rules run before
    // the return below, so every wrong field gets its message in one go.
    m_confirmError = AuthValidators::confirmation(m_confirm, m_password);
    Q_EMIT errorsChanged();
    if (!m_nameError.isEmpty() || !m_emailError.isEmpty() || !m_passwordError.isEmpty() || !m_confirmError.isEmpty())
        co_return;

    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await requireAuth(auth())->registerUser(m_name.trimmed(), m_email.trimmed(), m_password);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (failure)
        toastError(AuthValidators::registerErrorMessage(*failure));
    setLoading(false);
    // Sent after loading has dropped, so the form is idle when the success dialog opens. finished
    // follows on success and failure alike, but not after a failed validation.
    if (!failure)
        Q_EMIT registered();
    Q_EMIT finished();
}

// ------------------------------------------------- ForgotPasswordController

ForgotPasswordController::ForgotPasswordController(QObject *parent) : AuthFormController(parent) {}

void ForgotPasswordController::submit()
{
    if (isLoading())
        return;
    Async::detach(runReset(), lcAuth(), QStringLiteral("ForgotPasswordPage: "));
}

// Same course as the other forms, but success is kept as state in m_sent, which the screen can
// bind to, instead of a one-time signal.
QCoro::Task<> ForgotPasswordController::runReset()
{
    QPointer self(this);
    if (isLoading())
        co_return;
    m_emailError = AuthValidators::email(m_email);
    Q_EMIT errorsChanged();
    if (!m_emailError.isEmpty())
        co_return;

    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await requireAuth(auth())->requestPasswordReset(m_email.trimmed());
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    if (failure) {
        toastError(AuthValidators::resetErrorMessage(*failure));
    } else {
        m_sent = true;
        // Emitted before loading drops, so bindings see the sent state before the form becomes
        // idle.
        Q_EMIT emailSentChanged();
    }
    setLoading(false);
    Q_EMIT finished();
}
