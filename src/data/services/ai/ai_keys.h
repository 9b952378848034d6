#pragma once

#include <QObject>
#include <QString>

// The model-service settings that the backend's application configuration
// last gave (empty until the first read). Held in memory only, never stored
// or logged. The authentication holder feeds it; the AI service provider
// watches it.
class AiKeys : public QObject
{
    Q_OBJECT

public:
    explicit AiKeys(QObject *parent = nullptr) : QObject(parent) {}

    const QString &geminiApiKey() const { return m_geminiApiKey; }
    const QString &mimoApiKey() const { return m_mimoApiKey; }
    const QString &mimoBaseUrl() const { return m_mimoBaseUrl; }

    /// Sets the Gemini key; signals only when it changed.
    void setGeminiApiKey(const QString &value);
    /// Sets the MiMo key; signals only when it changed.
    void setMimoApiKey(const QString &value);
    /// Sets the MiMo base address; signals only when it changed.
    void setMimoBaseUrl(const QString &value);
    /// Sets all three at once (one `keysChanged` at most), e.g. after reading
    /// the application configuration, or with empty texts at sign-out.
    void setKeys(const QString &geminiApiKey, const QString &mimoApiKey, const QString &mimoBaseUrl);

Q_SIGNALS:
    void geminiApiKeyChanged();
    void mimoApiKeyChanged();
    void mimoBaseUrlChanged();
    /// Any of the three changed.
    void keysChanged();

private:
    bool assign(QString &field, const QString &value, void (AiKeys::*signal)());

    QString m_geminiApiKey;
    QString m_mimoApiKey;
    QString m_mimoBaseUrl;
};
