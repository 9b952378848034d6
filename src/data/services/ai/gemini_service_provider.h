#pragma once

#include "data/services/ai/ai_http_client.h"
#include "data/services/ai/ai_service.h"

#include <QObject>
#include <QPointer>

#include <memory>

class AiKeys;

// `geminiServiceProvider`: gives the current AiService, rebuilt with a new
// client whenever one of the three model-service settings changes. Callers
// read `service()` when they start an operation; a running operation ends
// with the instance it started on.
class GeminiServiceProvider : public QObject
{
    Q_OBJECT

public:
    /// `keys` and `network` must outlive the provider; `options` carries the
    /// ".env" lookup and the service roots and deadlines.
    GeminiServiceProvider(AiKeys *keys, QNetworkAccessManager *network, AiHttpClientOptions options = {},
                          QObject *parent = nullptr);

    /// The current service; never null.
    std::shared_ptr<const AiService> service() const { return m_service; }

Q_SIGNALS:
    /// A new service replaced the old one.
    void serviceChanged();

private:
    void rebuild();

    QPointer<AiKeys> m_keys;
    QPointer<QNetworkAccessManager> m_network;
    AiHttpClientOptions m_options;
    std::shared_ptr<const AiService> m_service;
};
