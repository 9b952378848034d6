#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

#include <optional>

class AuthNotifier;

// What the three sign-in forms share: the holder they call and the busy flag.
// A screen creates its controller; when the screen closes the controller goes
// with it, and nothing that ends after that touches anything.
class AuthFormController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_MOC_INCLUDE("presentation/providers/auth_provider.h")
    Q_PROPERTY(AuthNotifier *auth READ auth WRITE setAuth NOTIFY authChanged)
public:
    explicit AuthFormController(QObject *parent = nullptr);

    /// Whether a request runs (fields and actions are off meanwhile).
    bool isLoading() const { return m_loading; }
    /// The holder called; the process holder unless set.
    AuthNotifier *auth() const;
    void setAuth(AuthNotifier *auth);

Q_SIGNALS:
    void loadingChanged();
    void authChanged();

protected:
    void setLoading(bool loading);

private:
    QPointer<AuthNotifier> m_auth;
    bool m_loading = false;
};

// The login screen's logic: both fields, their messages, both sign-ins and
// the re-sent verification mail.
class LoginController : public AuthFormController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY obscurePasswordChanged)
public:
    explicit LoginController(QObject *parent = nullptr);
    /// A Google sign-in of this screen still waiting ends with the screen.
    ~LoginController() override;

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    bool obscurePassword() const { return m_obscure; }
    void setObscurePassword(bool obscure);

    /// "Masuk": validates, then signs in with the trimmed e-mail.
    Q_INVOKABLE void submit();
    /// The Google button (no validation).
    Q_INVOKABLE void signInWithGoogle();
    /// "Kirim Ulang Email" of the verification dialog.
    Q_INVOKABLE void resendVerification();
    /// As the screen opens: tells why a session the server refused ended,
    /// once, as an error toast.
    Q_INVOKABLE void showSessionNotice();

    /// The sign-in of submit(), awaitable (tests).
    QCoro::Task<> runLogin();
    QCoro::Task<> runGoogle();
    QCoro::Task<> runResend();

Q_SIGNALS:
    void emailChanged();
    void passwordChanged();
    void errorsChanged();
    void obscurePasswordChanged();
    /// The account is not verified: open the dialog "Email Belum Diverifikasi".
    void verificationNeeded();
    /// A request of this screen has ended (tests).
    void finished();

private:
    QString m_email, m_password, m_emailError, m_passwordError;
    bool m_obscure = true;
    bool m_googleRunning = false;
};

// The registration screen's logic.
class RegisterController : public AuthFormController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString confirmPasswordError READ confirmPasswordError NOTIFY errorsChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY obscureChanged)
    Q_PROPERTY(
        bool obscureConfirmPassword READ obscureConfirmPassword WRITE setObscureConfirmPassword NOTIFY obscureChanged)
public:
    explicit RegisterController(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &v);
    QString email() const { return m_email; }
    void setEmail(const QString &v);
    QString password() const { return m_password; }
    void setPassword(const QString &v);
    QString confirmPassword() const { return m_confirm; }
    void setConfirmPassword(const QString &v);
    QString nameError() const { return m_nameError; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmPasswordError() const { return m_confirmError; }
    bool obscurePassword() const { return m_obscure; }
    void setObscurePassword(bool v);
    bool obscureConfirmPassword() const { return m_obscureConfirm; }
    void setObscureConfirmPassword(bool v);

    /// "Daftar": validates, then creates the account.
    Q_INVOKABLE void submit();
    /// The request of submit(), awaitable (tests).
    QCoro::Task<> runRegister();

Q_SIGNALS:
    void fieldsChanged();
    void errorsChanged();
    void obscureChanged();
    /// The account exists: show "Pendaftaran Berhasil!", then close.
    void registered();
    void finished();

private:
    QString m_name, m_email, m_password, m_confirm;
    QString m_nameError, m_emailError, m_passwordError, m_confirmError;
    bool m_obscure = true;
    bool m_obscureConfirm = true;
};

// The password-reset screen's logic.
class ForgotPasswordController : public AuthFormController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(bool emailSent READ emailSent NOTIFY emailSentChanged)
public:
    explicit ForgotPasswordController(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &v);
    QString emailError() const { return m_emailError; }
    bool emailSent() const { return m_sent; }

    /// "Kirim Link Reset": validates, then asks for the mail.
    Q_INVOKABLE void submit();
    /// The request of submit(), awaitable (tests).
    QCoro::Task<> runReset();

Q_SIGNALS:
    void emailChanged();
    void errorsChanged();
    void emailSentChanged();
    void finished();

private:
    QString m_email, m_emailError;
    bool m_sent = false;
};
