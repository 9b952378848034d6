#pragma once

#include "data/services/ai/ai_http_client.h"
#include "fake_http_server.h"
#include "log_capture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <memory>

// Canned answers are rows of the table tests.
Q_DECLARE_METATYPE(FakeHttpResponse)

// The keys the tests hand the client; no log line may hold one.
inline const QString kGeminiKey = QStringLiteral("gemini-secret-key-123");
inline const QString kMimoKey = QStringLiteral("mimo-secret-key-456");

// The setup of the model-service tests, as a base of the test object: two
// local fake servers standing for Gemini and MiMo, the network manager the
// client sends through, and a log capture over each test so its cleanup can
// prove that no key or token reached a log line.
class AiTestFixture
{
protected:
    QNetworkAccessManager m_nam;
    std::unique_ptr<FakeHttpServer> m_gemini;
    std::unique_ptr<FakeHttpServer> m_mimo;

    /// For each test's init: both servers afresh and listening, the log capture started.
    void startServers()
    {
        m_log.reset(); // one capture at a time, also after a failed init
        m_log = std::make_unique<LogCapture>();
        m_gemini = std::make_unique<FakeHttpServer>();
        m_mimo = std::make_unique<FakeHttpServer>();
        QVERIFY(m_gemini->listen());
        QVERIFY(m_mimo->listen());
    }
    /// For each test's cleanup: fails on a log line that holds either key or one of `moreSecrets`, then
    /// stops the servers.
    void stopServers(const QStringList &moreSecrets = {})
    {
        const QStringList secrets = QStringList{kGeminiKey, kMimoKey} + moreSecrets;
        const QStringList lines = loggedLines();
        m_log.reset();
        m_gemini.reset();
        m_mimo.reset();
        for (const QString &line : lines)
            for (const QString &secret : secrets)
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }
    /// The lines logged since startServers().
    QStringList loggedLines() const { return m_log ? m_log->lines() : QStringList(); }
    /// Client options aimed at the two servers, with short deadlines; the built-in MiMo address is the
    /// MiMo server's `mimoDefaultPath`.
    AiHttpClientOptions serverOptions(const QString &mimoDefaultPath) const
    {
        using namespace std::chrono_literals;
        AiHttpClientOptions o;
        o.geminiRoot = m_gemini->baseUrl();
        o.mimoDefaultBaseUrl = m_mimo->baseUrl() + mimoDefaultPath;
        o.geminiTimeout = 3s;
        o.mimoTextTimeout = 3s;
        o.mimoVisionTimeout = 3s;
        return o;
    }

private:
    std::unique_ptr<LogCapture> m_log;
};

// A MiMo (OpenAI-style) chat answer whose message is `content`.
inline QByteArray mimoAnswer(const QString &content)
{
    return QByteArrayLiteral("{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":") +
           QJsonDocument(QJsonArray{content}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
           QByteArrayLiteral("},\"finish_reason\":\"stop\"}]}");
}

// A Gemini answer whose one part is `text`.
inline QByteArray geminiAnswer(const QString &text)
{
    return QByteArrayLiteral("{\"candidates\":[{\"content\":{\"parts\":[{\"text\":") +
           QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
           QByteArrayLiteral("}]},\"finishReason\":\"STOP\"}]}");
}
