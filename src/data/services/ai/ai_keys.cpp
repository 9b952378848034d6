/*
 * Stores the three settings through one helper that compares, writes and emits the field's own
 * signal; the public setters then add the shared keysChanged.
 */
#include "data/services/ai/ai_keys.h"

bool AiKeys::assign(QString &field, const QString &value, void (AiKeys::*signal)())
{
    if (field == value)
        return false;
    field = value;
    // Emitted after the write, so a directly connected slot reads the new value.
    Q_EMIT(this->*signal)();
    return true;
}

void AiKeys::setGeminiApiKey(const QString &value)
{
    if (assign(m_geminiApiKey, value, &AiKeys::geminiApiKeyChanged))
        Q_EMIT keysChanged();
}

void AiKeys::setMimoApiKey(const QString &value)
{
    if (assign(m_mimoApiKey, value, &AiKeys::mimoApiKeyChanged))
        Q_EMIT keysChanged();
}

void AiKeys::setMimoBaseUrl(const QString &value)
{
    if (assign(m_mimoBaseUrl, value, &AiKeys::mimoBaseUrlChanged))
        Q_EMIT keysChanged();
}

void AiKeys::setKeys(const QString &geminiApiKey, const QString &mimoApiKey, const QString &mimoBaseUrl)
{
    bool changed = assign(m_geminiApiKey, geminiApiKey, &AiKeys::geminiApiKeyChanged);
    // assign stands left of ||, so it runs even when an earlier field has changed.
    changed = assign(m_mimoApiKey, mimoApiKey, &AiKeys::mimoApiKeyChanged) || changed;
    changed = assign(m_mimoBaseUrl, mimoBaseUrl, &AiKeys::mimoBaseUrlChanged) || changed;
    if (changed)
        Q_EMIT keysChanged();
}
