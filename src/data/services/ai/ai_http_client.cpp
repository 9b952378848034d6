/*
 * Builds JSON requests for the Gemini and MiMo services, posts them, and turns each answer into
 * plain text or an exception. The three request coroutines share one path: check the
 * configuration, encode the body, await postJson, then test the status and read the answer. MiMo
 * settings are resolved anew for each call, with constructor values ahead of the environment
 * lookup. A MiMo answer without usable content gets a second chance through its reasoning text.
 * Error text quoted from a service passes through redact before it is thrown.
 */
#include "data/services/ai/ai_http_client.h"

#include "core/logging.h"
#include "data/services/ai/ai_errors.h"
#include "data/services/ai/ordered_json.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <utility>

namespace {

using Header = std::pair<QByteArray, QByteArray>;

// What postJson returns once an HTTP status has arrived, whatever that status is; telling success
// from failure is left to the caller.
struct HttpAnswer
{
    int status = 0;
    QString text; ///< the body decoded by its charset
};

// Gives callMimo one text for whatever an attempt threw: an AppException supplies its own message,
// and other exceptions have their what() bytes read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppException *>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

// The body as text: by the charset its content type names; without one a
// JSON body is UTF-8 and any other body Latin-1.
QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    // For example, application/json; charset="utf-8" splits into the media type and one parameter,
    // which the loop trims and unquotes to utf-8.
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray media = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts[i].trimmed();
        // The parameter name is matched in lower case, but the value is cut from the untouched
        // text; 8 is the length of "charset=".
        if (!p.toLower().startsWith("charset="))
            continue;
        QByteArray charset = p.mid(8).trimmed();
        // The size test keeps a single quote character from counting as both the opening and the
        // closing one.
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        break; // a charset Qt cannot decode: take the default below
    }
    if (media == "application/json" || media.endsWith("+json"))
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

// Dividing as a double keeps fractions: 15000 ms reads "15" and 2500 ms reads "2.5".
QString secondsText(std::chrono::milliseconds d)
{
    return QString::number(double(d.count()) / 1000.0);
}

// One POST with a whole-request deadline (Qt's transfer time-out only counts
// silence). Error texts are built here and never carry the address, which
// Qt's own error strings would.
QCoro::Task<HttpAnswer> postJson(QPointer<QNetworkAccessManager> network, QUrl url, QList<Header> headers,
                                 QByteArray body, std::chrono::milliseconds deadline, QString service)
{
    // The QPointer becomes null when the manager is destroyed, so a late request ends in an error
    // instead of using a dead object.
    if (!network)
        throw AiServiceException(service + QStringLiteral(": jaringan tidak tersedia."));
    QNetworkRequest request(url);
    // A redirect is not followed, so the key headers are not sent on to another address; the 3xx
    // status goes back to the caller, which treats it as a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const Header &h : headers)
        request.setRawHeader(h.first, h.second);

    // The reply belongs to the manager and can vanish while this coroutine is suspended, hence the
    // QPointer.
    QPointer<QNetworkReply> reply = network->post(request, body);
    // Runs on return and on every throw below. It holds its own QPointer copy, so a reply that has
    // already gone is left alone.
    const auto cleanup = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    // A reply that is already finished skips the wait; otherwise the result is false when the
    // deadline passes first.
    const bool finished = reply->isFinished() || co_await qCoro(reply.data()).waitForFinished(deadline);
    // This test must come before any other use of the reply after the wait, because the manager
    // may have been destroyed meanwhile and taken the reply with it.
    if (!reply)
        throw AiServiceException(service + QStringLiteral(": permintaan dibatalkan."));
    if (!finished) {
        reply->abort();
        throw AiServiceException(service + QStringLiteral(": tidak ada respons dalam ") + secondsText(deadline) +
                                 QStringLiteral(" detik."));
    }
    // The status attribute, not reply->error(), decides here: Qt also reports 4xx and 5xx answers
    // as errors, yet their status and body must reach the caller. Without a status, no HTTP answer
    // came at all.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // The enum's key name serves as the detail, since it holds no address; valueToKey gives
        // null for a value without a name.
        const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error());
        throw AiServiceException(service + QStringLiteral(": koneksi gagal (") +
                                 QString::fromLatin1(name ? name : "UnknownError") + QStringLiteral(")."));
    }
    HttpAnswer answer;
    answer.status = status.toInt();
    answer.text = decodeBody(reply->readAll(), reply->rawHeader("Content-Type"));
    co_return answer;
}

// The fields stay raw JSON values so that callers can tell a real string from a null, a missing
// member or another type.
struct MimoChoice
{
    QJsonValue content;
    QJsonValue reasoning;
    QJsonValue finishReason;
};

// choices[0].message; a missing step (or an empty list) leaves the fields undefined.
MimoChoice readChoice(const QJsonObject &answer)
{
    MimoChoice c;
    // toArray() and toObject() give empty containers for a value of another type, so a malformed
    // answer falls through without a check at each step.
    const QJsonArray choices = answer.value(QStringLiteral("choices")).toArray();
    if (choices.isEmpty())
        return c;
    const QJsonObject first = choices.first().toObject();
    const QJsonObject message = first.value(QStringLiteral("message")).toObject();
    c.content = message.value(QStringLiteral("content"));
    c.reasoning = message.value(QStringLiteral("reasoning_content"));
    c.finishReason = first.value(QStringLiteral("finish_reason"));
    return c;
}

// Null, missing and non-string values all become nullopt, the form in which salvageFromReasoning
// expects "no text".
std::optional<QString> stringOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

// Valid JSON whose top level is not an object, such as a list, is refused too. The message names
// the service but does not quote the answer.
QJsonObject decodeObject(const QString &text, const QString &service)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw AiServiceException(service + QStringLiteral(": respons bukan JSON yang dapat dibaca."));
    return doc.object();
}

// Callers append paths that begin with a slash, so a base ending in "/v1//" must become "/v1"
// first.
QString stripTrailingSlashes(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

// The MiMo base address is trusted only over https, or plain http to this
// machine (tests), so a key never travels in the clear.
bool isAllowedBaseUrl(const QString &text)
{
    // Strict mode rejects a malformed address instead of repairing it, so the text that is checked
    // is the text that is later used.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QStringLiteral("localhost"))
        return true;
    // Only a literal IP address parses here; any other host name gives a null address and is
    // refused without a name lookup.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The content must already be encoded JSON: a string for a text turn, an array of parts for an
// image. Raw text has to go through OrderedJson::value first.
QByteArray messageJson(const QString &role, const QByteArray &content)
{
    return OrderedJson::object(
        {{QStringLiteral("role"), OrderedJson::value(role)}, {QStringLiteral("content"), content}});
}

} // namespace

// The order of the list is the order of the attempts in callMimo; the second model is asked only
// after the first has failed.
const QStringList &AiHttpClient::mimoTextModels()
{
    static const QStringList models{QStringLiteral("mimo-v2.5"), QStringLiteral("mimo-v2-omni")};
    return models;
}

// extractText returns this as an ordinary answer and does not throw, so a caller that must
// recognise a blocked reply has to compare against this text.
QString AiHttpClient::safetyBlockedText()
{
    return QStringLiteral("Maaf, respons diblokir karena kebijakan keamanan.");
}

// The network manager is watched, not owned. Nothing is validated here; keys and addresses are
// checked when a call or a query needs them.
AiHttpClient::AiHttpClient(QNetworkAccessManager *network, QString geminiApiKey, QString mimoApiKey,
                           QString mimoBaseUrl, AiHttpClientOptions options)
    : m_network(network),
      m_geminiApiKey(std::move(geminiApiKey)),
      m_mimoApiKey(std::move(mimoApiKey)),
      m_mimoBaseUrl(std::move(mimoBaseUrl)),
      m_options(std::move(options))
{}

bool AiHttpClient::hasGeminiKey() const
{
    return !m_geminiApiKey.isEmpty() && m_geminiApiKey != QLatin1String(geminiKeyPlaceholder);
}

// Resolves the settings afresh, so each query may run the environment lookup and may log a warning
// about a refused base address.
bool AiHttpClient::isMimoConfigured() const
{
    return resolveMimo().has_value();
}

std::optional<AiHttpClient::MimoTarget> AiHttpClient::resolveMimo() const
{
    // Calling an empty std::function would throw, so without a lookup the fallback is taken
    // directly.
    const auto env = [this](const QString &key, const QString &fallback) {
        return m_options.env ? m_options.env(key, fallback) : fallback;
    };
    MimoTarget t;
    // Key and base address fall back separately, so a key from the constructor can be paired with
    // an address from the environment, and the other way round.
    t.key = !m_mimoApiKey.isEmpty() ? m_mimoApiKey : env(QStringLiteral("MIMO_API_KEY"), QString());
    t.baseUrl =
        !m_mimoBaseUrl.isEmpty() ? m_mimoBaseUrl : env(QStringLiteral("MIMO_BASE_URL"), m_options.mimoDefaultBaseUrl);
    // Tested after the fallback, so the placeholder counts as "no key" from either source. It also
    // precedes the address check, so no address warning is logged when there is no key.
    if (t.key.isEmpty() || t.key == QLatin1String(mimoKeyPlaceholder))
        return std::nullopt;
    if (!isAllowedBaseUrl(t.baseUrl)) {
        qCWarning(lcAi) << "MiMo: alamat dasar ditolak (hanya https, atau http ke localhost).";
        return std::nullopt;
    }
    t.baseUrl = stripTrailingSlashes(t.baseUrl);
    return t;
}

// Masks exact occurrences of the known keys, because a service's error body may echo the key it
// was sent.
QString AiHttpClient::redact(QString text) const
{
    // Short values would garble ordinary words; real keys are long.
    QStringList secrets{m_geminiApiKey, m_mimoApiKey};
    // resolveMimo may have taken its key from the environment, so that one has to be masked as
    // well as the constructor's.
    if (m_options.env)
        secrets << m_options.env(QStringLiteral("MIMO_API_KEY"), QString());
    for (const QString &s : std::as_const(secrets)) {
        // The length test also skips an unset key; an empty search text would match at every
        // position and fill the message with stars.
        if (s.size() >= 4)
            text.replace(s, QStringLiteral("***"));
    }
    return text;
}

// Parameters are taken by value because the coroutine still needs them after it has been
// suspended. There is no second attempt: time-outs and transport failures from postJson go
// straight to the caller.
QCoro::Task<QString> AiHttpClient::callGemini(QString prompt, double temperature, int maxOutputTokens,
                                              std::optional<QString> responseMimeType,
                                              std::optional<QByteArray> responseSchema) const
{
    if (!hasGeminiKey())
        throw AiServiceException(QStringLiteral("Gemini API tidak terkonfigurasi."));

    // The key travels in a header, never in the address.
    const QUrl url(stripTrailingSlashes(m_options.geminiRoot) + QStringLiteral("/v1beta/models/") +
                   QLatin1String(geminiModel) + QStringLiteral(":generateContent"));

    // Member values are encoded JSON, so the budget is given as the bytes "0". A zero budget turns
    // the model's thinking off, leaving maxOutputTokens for the answer.
    QList<OrderedJson::Member> config{
        {QStringLiteral("temperature"), OrderedJson::value(temperature)},
        {QStringLiteral("maxOutputTokens"), OrderedJson::value(maxOutputTokens)},
        {QStringLiteral("thinkingConfig"), OrderedJson::object({{QStringLiteral("thinkingBudget"), QByteArray("0")}})},
    };
    if (responseMimeType)
        config.append({QStringLiteral("responseMimeType"), OrderedJson::value(*responseMimeType)});
    // The schema is already JSON text and goes in as it stands, while the MIME type above is plain
    // text and must be encoded.
    if (responseSchema)
        config.append({QStringLiteral("responseSchema"), *responseSchema});
    const QByteArray part = OrderedJson::object({{QStringLiteral("text"), OrderedJson::value(prompt)}});
    const QByteArray body = OrderedJson::object({
        {QStringLiteral("contents"),
         OrderedJson::array({OrderedJson::object({{QStringLiteral("parts"), OrderedJson::array({part})}})})},
        {QStringLiteral("generationConfig"), OrderedJson::object(config)},
    });

    QList<Header> headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("x-goog-api-key"), m_geminiApiKey.toUtf8()});
    const HttpAnswer answer =
        co_await postJson(m_network, url, headers, body, m_options.geminiTimeout, QStringLiteral("Gemini"));
    // Any status but 200 is a failure, including an unfollowed redirect. The log gets only the
    // number; text from the body goes into the redacted exception.
    if (answer.status != 200) {
        qCWarning(lcAi).noquote() << "Gemini HTTP" << answer.status;
        throw AiServiceException(redact(geminiErrorMessage(answer.status, answer.text)));
    }
    co_return extractText(decodeObject(answer.text, QStringLiteral("Gemini")));
}

QString AiHttpClient::extractText(const QJsonObject &answer)
{
    const QJsonArray candidates = answer.value(QStringLiteral("candidates")).toArray();
    // Without a candidate the result is an empty text, not an error; feedback on the prompt is
    // only logged.
    if (candidates.isEmpty()) {
        if (answer.contains(QStringLiteral("promptFeedback"))) {
            qCWarning(lcAi).noquote() << QStringLiteral("Gemini promptFeedback: ") +
                                             QString::fromUtf8(
                                                 OrderedJson::value(answer.value(QStringLiteral("promptFeedback"))));
        }
        return QString();
    }
    const QJsonObject candidate = candidates.first().toObject();
    const QString finishReason = candidate.value(QStringLiteral("finishReason")).toString();
    // A safety stop discards any partial text, whereas a reply cut off at MAX_TOKENS is logged and
    // its text still returned.
    if (finishReason == QStringLiteral("SAFETY"))
        return safetyBlockedText();
    if (finishReason == QStringLiteral("MAX_TOKENS"))
        qCWarning(lcAi) << "Gemini: respons terpotong (MAX_TOKENS).";
    const QJsonArray parts =
        candidate.value(QStringLiteral("content")).toObject().value(QStringLiteral("parts")).toArray();
    // Parts are joined without a separator, so "Rp" and " 5000" give "Rp 5000"; a part without
    // text adds nothing. Trimming waits until the end to keep such inner spaces.
    QString text;
    for (const QJsonValue &p : parts)
        text += p.toObject().value(QStringLiteral("text")).toString();
    return text.trimmed();
}

QString AiHttpClient::geminiErrorMessage(int status, const QString &bodyText)
{
    const QString quota = QStringLiteral("Batas kuota AI tercapai. Coba beberapa saat lagi.");
    const QString generic = QStringLiteral("Terjadi kesalahan saat berkomunikasi dengan AI.");

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bodyText.toUtf8(), &parseError);
    bool readable = parseError.error == QJsonParseError::NoError && doc.isObject();
    if (readable) {
        const QJsonValue errorValue = doc.object().value(QStringLiteral("error"));
        // A JSON object without an error member gives the generic text whatever the status, even
        // 429.
        if (errorValue.isUndefined() || errorValue.isNull())
            return generic;
        if (errorValue.isObject()) {
            const QJsonObject error = errorValue.toObject();
            const QJsonValue message = error.value(QStringLiteral("message"));
            // Quota comes first: either HTTP 429 or the RESOURCE_EXHAUSTED status is enough, so
            // the latter sent with a 400 still reads as a quota message.
            if (status == 429 ||
                error.value(QStringLiteral("status")).toString() == QStringLiteral("RESOURCE_EXHAUSTED"))
                return quota;
            if (status == 400)
                return QStringLiteral("Format permintaan tidak didukung AI. Coba kalimat lain.");
            if (status == 403)
                return QStringLiteral("API Key AI tidak valid atau akses ditolak.");
            if (message.isString() && !message.toString().isEmpty())
                return QStringLiteral("AI Error: ") + message.toString();
            // An empty, null or missing message gives the generic text; a message of another type,
            // such as a number, falls through to the texts chosen by status.
            if (message.isUndefined() || message.isNull() || message.isString())
                return generic;
        }
        readable = false; // fields of other types
    }
    // Reached when the body is no JSON object or its error has an unexpected form, for example an
    // HTML page: 404 then reads as a failed contact and 503 as an unavailable server.
    if (status == 429)
        return quota;
    if (status < 500)
        return QStringLiteral("Gagal menghubungi AI (HTTP %1).").arg(status);
    return QStringLiteral("Server AI tidak tersedia (HTTP %1).").arg(status);
}

// Returns the first usable answer among the text models. When all fail, the exception carries the
// detail of the last attempt only; earlier ones are found in the log.
QCoro::Task<QString> AiHttpClient::callMimo(QString prompt, double temperature,
                                            QList<ChatTurn> conversationHistory) const
{
    const std::optional<MimoTarget> target = resolveMimo();
    if (!target)
        throw AiServiceException(QStringLiteral("MiMo API tidak terkonfigurasi."));

    // History goes first and the new prompt last, as the user's turn. The list is encoded once,
    // since only the model name differs between attempts.
    QList<QByteArray> messages;
    for (const ChatTurn &turn : std::as_const(conversationHistory))
        messages.append(messageJson(turn.role, OrderedJson::value(turn.content)));
    messages.append(messageJson(QStringLiteral("user"), OrderedJson::value(prompt)));
    const QByteArray messagesJson = OrderedJson::array(messages);
    const QUrl url(target->baseUrl + QStringLiteral("/chat/completions"));
    QList<Header> headers;
    headers.append({QByteArray("Authorization"), "Bearer " + target->key.toUtf8()});
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});

    QString lastDetail;
    for (const QString &model : mimoTextModels()) {
        qCInfo(lcAi).noquote() << "MiMo: mencoba model" << model;
        // The try sits inside the loop so that a time-out, a lost connection or unreadable JSON
        // costs only this model's attempt. Each attempt has its own deadline: two at the default
        // 25 s can take about 50 s.
        try {
            const QByteArray body = OrderedJson::object({
                {QStringLiteral("model"), OrderedJson::value(model)},
                {QStringLiteral("messages"), messagesJson},
                {QStringLiteral("temperature"), OrderedJson::value(temperature)},
                {QStringLiteral("max_tokens"), OrderedJson::value(mimoMaxTokens)},
            });
            const HttpAnswer answer =
                co_await postJson(m_network, url, headers, body, m_options.mimoTextTimeout, QStringLiteral("MiMo"));
            if (answer.status == 200) {
                const MimoChoice choice = readChoice(decodeObject(answer.text, QStringLiteral("MiMo")));
                const QString content = choice.content.toString();
                if (choice.content.isString() && !content.trimmed().isEmpty())
                    co_return content.trimmed();
                // Reached when content is missing, not a string or blank; a JSON object at the end
                // of the reasoning text then serves as the answer.
                if (auto salvaged = salvageFromReasoning(stringOf(choice.reasoning))) {
                    qCInfo(lcAi).noquote() << "MiMo" << model << ": dipulihkan dari reasoning_content.";
                    co_return *salvaged;
                }
                const QString finish =
                    choice.finishReason.isString() ? choice.finishReason.toString() : QStringLiteral("null");
                lastDetail = QStringLiteral("Model ") + model + QStringLiteral(" respons kosong (finish_reason: ") +
                             finish + QStringLiteral(").");
            } else {
                lastDetail = QStringLiteral("HTTP %1: ").arg(answer.status) + answer.text;
            }
        } catch (const std::exception &e) {
            lastDetail = errorText(e);
        }
        // Must come before both the log line and the final throw, as the detail may hold a raw
        // response body.
        lastDetail = redact(lastDetail);
        qCWarning(lcAi).noquote() << "MiMo" << model << "gagal:" << lastDetail;
    }
    throw AiServiceException(QStringLiteral("Layanan AI MiMo gagal merespons. Detail: ") + lastDetail);
}

// Asks a single model once; unlike callMimo, any failure goes straight to the caller.
QCoro::Task<QString> AiHttpClient::callMimoVision(QString base64Image, QString mimeType, QString prompt) const
{
    const std::optional<MimoTarget> target = resolveMimo();
    if (!target)
        throw AiServiceException(QStringLiteral("MiMo API tidak terkonfigurasi."));
    qCInfo(lcAi) << "MiMo Vision: mengirim gambar ke mimo-v2-omni...";

    const QByteArray textPart =
        OrderedJson::object({{QStringLiteral("type"), OrderedJson::value(QStringLiteral("text"))},
                             {QStringLiteral("text"), OrderedJson::value(prompt)}});
    // The image travels inside the JSON as a data URL: type image/png with the data AAAA gives
    // "data:image/png;base64,AAAA". The data must therefore already be base64 text.
    const QByteArray imagePart = OrderedJson::object(
        {{QStringLiteral("type"), OrderedJson::value(QStringLiteral("image_url"))},
         {QStringLiteral("image_url"),
          OrderedJson::object(
              {{QStringLiteral("url"),
                OrderedJson::value(QStringLiteral("data:") + mimeType + QStringLiteral(";base64,") + base64Image)}})}});
    const QByteArray body = OrderedJson::object({
        {QStringLiteral("model"), OrderedJson::value(QLatin1String(mimoVisionModel))},
        {QStringLiteral("messages"),
         OrderedJson::array({messageJson(QStringLiteral("user"), OrderedJson::array({textPart, imagePart}))})},
        {QStringLiteral("temperature"), OrderedJson::value(0.1)},
        {QStringLiteral("max_tokens"), OrderedJson::value(mimoMaxTokens)},
    });
    base64Image.clear(); // the body holds its own copy; free this one early

    QList<Header> headers;
    headers.append({QByteArray("Authorization"), "Bearer " + target->key.toUtf8()});
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    const QUrl url(target->baseUrl + QStringLiteral("/chat/completions"));
    const HttpAnswer answer =
        co_await postJson(m_network, url, headers, body, m_options.mimoVisionTimeout, QStringLiteral("MiMo Vision"));
    if (answer.status != 200)
        throw AiServiceException(redact(QStringLiteral("MiMo Vision HTTP %1: ").arg(answer.status) + answer.text));
    const MimoChoice choice = readChoice(decodeObject(answer.text, QStringLiteral("MiMo Vision")));
    const QString content = choice.content.toString();
    if (choice.content.isString() && !content.trimmed().isEmpty()) {
        qCInfo(lcAi) << "MiMo Vision berhasil.";
        co_return content.trimmed();
    }
    if (auto salvaged = salvageFromReasoning(stringOf(choice.reasoning))) {
        qCInfo(lcAi) << "MiMo Vision: dipulihkan dari reasoning_content.";
        co_return *salvaged;
    }
    throw AiServiceException(QStringLiteral("MiMo Vision mengembalikan konten kosong."));
}

// Scans backwards from the last closing brace, so prose before and after the object is ignored.
// The result is the matching piece of text itself, not re-encoded JSON.
std::optional<QString> AiHttpClient::salvageFromReasoning(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const qsizetype end = text->lastIndexOf(QLatin1Char('}'));
    if (end < 0)
        return std::nullopt;
    // Braces are counted without regard to quotes; the nearest opening brace
    // that balances the last closing one is tried first.
    int depth = 0;
    // In a {"x":{"y":1}} b the two closing braces raise depth to 2, the inner opening brace lowers
    // it to 1, and the outer one, met at depth 1, yields {"x":{"y":1}}.
    for (qsizetype i = end; i >= 0; --i) {
        const QChar c = text->at(i);
        if (c == QLatin1Char('}')) {
            ++depth;
        } else if (c == QLatin1Char('{')) {
            if (depth == 1) {
                const QString piece = text->mid(i, end - i + 1);
                QJsonParseError error{};
                QJsonDocument::fromJson(piece.toUtf8(), &error);
                // A piece that does not parse is passed over and the scan goes on. Each piece ends
                // at the same closing brace, so a later candidate is longer, not a different
                // object further back.
                if (error.error == QJsonParseError::NoError)
                    return piece;
            }
            --depth;
        }
    }
    return std::nullopt;
}
