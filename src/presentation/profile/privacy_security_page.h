#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The privacy page's logic: the biometric lock flag of the signed-in user
// in the preferences, its switch through the biometric layer, and the two
// destructive actions (the chat history, every transaction). The page
// creates it; after any wait it touches nothing once the page has gone.
class PrivacySecurityController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool useBiometric READ useBiometric NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
public:
    static inline const QString biometricReason =
        QStringLiteral("Pindai sidik jari atau wajah Anda untuk mengaktifkan kunci biometrik.");

    explicit PrivacySecurityController(QObject *parent = nullptr);

    bool useBiometric() const { return m_useBiometric; }
    bool isLoading() const { return m_loading; }

    /// The preference key of the signed-in user ("use_biometric" without one).
    static QString biometricKey();

    /// Reads the stored flag (once, when the page opens).
    Q_INVOKABLE void loadSettings();
    /// The switch asked for `value`; it moves only once the value is stored.
    Q_INVOKABLE void toggleBiometric(bool value);
    QCoro::Task<> runToggleBiometric(bool value);
    /// Confirmed: clears the chat history and reports the outcome.
    Q_INVOKABLE void clearChatHistory();
    QCoro::Task<> runClearChatHistory();
    /// Confirmed: deletes every transaction and reports the outcome.
    Q_INVOKABLE void resetTransactions();
    QCoro::Task<> runResetTransactions();

Q_SIGNALS:
    void changed();

private:
    bool m_useBiometric = false;
    bool m_loading = true;
};
