/*
 * Keeps an AiService that matches the stored keys and base URL, building a new one when they
 * change. The constructor builds the first before it connects the signal, so service() has a value
 * from the start.
 */
#include "data/services/ai/gemini_service_provider.h"

#include "data/services/ai/ai_keys.h"

GeminiServiceProvider::GeminiServiceProvider(AiKeys *keys, QNetworkAccessManager *network, AiHttpClientOptions options,
                                             QObject *parent)
    : QObject(parent),
      m_keys(keys),
      m_network(network),
      m_options(std::move(options))
{
    rebuild();
    if (m_keys)
        connect(m_keys, &AiKeys::keysChanged, this, &GeminiServiceProvider::rebuild);
}

void GeminiServiceProvider::rebuild()
{
    const QString gemini = m_keys ? m_keys->geminiApiKey() : QString();
    const QString mimo = m_keys ? m_keys->mimoApiKey() : QString();
    const QString base = m_keys ? m_keys->mimoBaseUrl() : QString();
    // Skips the rebuild, and the signal, when all three settings are unchanged.
    if (m_service) {
        const AiHttpClient &current = m_service->client();
        if (current.geminiApiKey() == gemini && current.mimoApiKey() == mimo && current.mimoBaseUrl() == base)
            return;
    }
    // Replaces only this pointer; operations still running keep their old client.
    m_service = std::make_shared<const AiService>(
        std::make_shared<const AiHttpClient>(m_network.data(), gemini, mimo, base, m_options));
    Q_EMIT serviceChanged();
}
