#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

/// One earlier message of a chat, oldest first: "user" or "assistant".
struct ChatTurn
{
    QString role;    ///< "user" or "assistant"
    QString content; ///< the message text
};

/// Reads a ".env" value: the value of `key`, or `fallback` when it is missing.
using EnvLookup = std::function<QString(const QString &key, const QString &fallback)>;

/// Settings of the build and of tests: service roots, deadlines, ".env" access.
struct AiHttpClientOptions
{
    /// Root of the Gemini REST interface ("/v1beta/..." follows).
    QString geminiRoot = QStringLiteral("https://generativelanguage.googleapis.com");
    /// The built-in MiMo endpoint, used when neither the backend nor ".env" names one.
    QString mimoDefaultBaseUrl = QStringLiteral("https://api.xiaomimimo.com/v1");
    /// Whole-request deadline of a Gemini request.
    std::chrono::milliseconds geminiTimeout{15000};
    /// Whole-request deadline of each MiMo text model's attempt.
    std::chrono::milliseconds mimoTextTimeout{25000};
    /// Whole-request deadline of the MiMo image request.
    std::chrono::milliseconds mimoVisionTimeout{30000};
    /// ".env" lookup for MIMO_API_KEY and MIMO_BASE_URL; none reads nothing.
    EnvLookup env;
};

// The only part of the program that talks to the two model services. It sends
// one prompt and gives the model's answer as text; it does not choose between
// the services and does not read the answer's content. The keys are fixed at
// construction and held in memory only; no key ever reaches a log line, an
// error text or a request address. A request uses the client until it ends,
// so the caller keeps the client alive meanwhile (AiService shares it).
class AiHttpClient
{
public:
    static constexpr const char *geminiModel = "gemini-2.5-flash";
    static constexpr const char *mimoVisionModel = "mimo-v2-omni";
    static constexpr int mimoMaxTokens = 2048;
    static const QStringList &mimoTextModels();
    static constexpr const char *geminiKeyPlaceholder = "YOUR_GEMINI_API_KEY_HERE";
    static constexpr const char *mimoKeyPlaceholder = "YOUR_MIMO_API_KEY_HERE";
    /// The answer that stands for a Gemini reply blocked by its safety settings.
    static QString safetyBlockedText();

    /// `network` must outlive every request; a request made after it is gone fails.
    AiHttpClient(QNetworkAccessManager *network, QString geminiApiKey, QString mimoApiKey, QString mimoBaseUrl,
                 AiHttpClientOptions options = {});

    const QString &geminiApiKey() const { return m_geminiApiKey; }
    const QString &mimoApiKey() const { return m_mimoApiKey; }
    const QString &mimoBaseUrl() const { return m_mimoBaseUrl; }

    /// True when a Gemini key is known and is not the template placeholder.
    bool hasGeminiKey() const;
    /// True when a MiMo key (own or ".env") and an allowed base address are known.
    bool isMimoConfigured() const;

    /// One Gemini "generateContent" request; the answer text, possibly empty.
    /// `responseSchema` is a JSON object's text (its member order is kept).
    QCoro::Task<QString> callGemini(QString prompt, double temperature, int maxOutputTokens,
                                    std::optional<QString> responseMimeType = std::nullopt,
                                    std::optional<QByteArray> responseSchema = std::nullopt) const;
    /// A MiMo chat-completions request, trying the two text models in turn;
    /// a non-empty answer text.
    QCoro::Task<QString> callMimo(QString prompt, double temperature, QList<ChatTurn> conversationHistory = {}) const;
    /// A MiMo chat-completions request with one image; a non-empty answer text.
    QCoro::Task<QString> callMimoVision(QString base64Image, QString mimeType, QString prompt) const;

    /// The JSON object that ends a model's reasoning text, or none.
    static std::optional<QString> salvageFromReasoning(const std::optional<QString> &text);
    /// The text of a Gemini answer object ("" when it has none).
    static QString extractText(const QJsonObject &answer);
    /// The message that an unsuccessful Gemini answer raises.
    static QString geminiErrorMessage(int status, const QString &bodyText);

private:
    struct MimoTarget
    {
        QString key;
        QString baseUrl;
    };
    std::optional<MimoTarget> resolveMimo() const;
    QString redact(QString text) const;

    QPointer<QNetworkAccessManager> m_network;
    QString m_geminiApiKey;
    QString m_mimoApiKey;
    QString m_mimoBaseUrl;
    AiHttpClientOptions m_options;
};
