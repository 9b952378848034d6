/*
 * Drives AiHttpClient against local fake HTTP servers and checks what it sends, how it reads the
 * answers and which error texts it produces. A typical test queues answers on m_gemini or m_mimo,
 * runs one call to its end through run() or TestSupport::failureOf(), and then inspects the
 * requests that the server recorded. Answers have to be queued before the call, because the test
 * waits there until the task is finished. The servers are started before each test and stopped
 * after it, and the deadlines are shortened through the options so that silent servers cost only
 * fractions of a second.
 */
#include <QtTest>

#include "ai_test_fixture.h"
#include "data/services/ai/ai_errors.h"
#include "data/services/ai/ai_http_client.h"
#include "data/services/ai/ai_service.h"
#include "fake_http_server.h"

#include "coro_wait.h"

using namespace std::chrono_literals;

namespace {
// Reaches the client only through the injected environment lookup. It differs from kMimoKey so
// that the authorization header shows which of the two sources won, and cleanup() has to name it
// to have it covered as well.
const QString kEnvKey = QStringLiteral("env-mimo-key-789");

// Turns a coroutine into a plain value that fits inside QCOMPARE. The task is moved in, so it can
// be run only once.
template <typename T> T run(QCoro::Task<T> task)
{
    return TestSupport::wait(std::move(task));
}

} // namespace

// QObject has to stay the first base, because moc requires it under multiple inheritance.
class TestAiHttpClient : public QObject, AiTestFixture
{
    Q_OBJECT

    AiHttpClientOptions options(QHash<QString, QString> env = {})
    {
        // The path differs from the /v1 and /env/v1 used elsewhere, so the target of a recorded
        // request tells which base address was chosen.
        AiHttpClientOptions o = serverOptions(QStringLiteral("/builtin/v1"));
        // Captures a copy of the hash, because the lookup is used after options() has returned. A
        // missing name yields the fallback, while a name set to nothing yields an empty string;
        // the "empty env base" row depends on that difference.
        o.env = [env](const QString &key, const QString &fallback) { return env.value(key, fallback); };
        return o;
    }
    // Asks the server on each call, since m_mimo is replaced during a test and its address is
    // known only while it runs.
    QString mimoBase() const { return m_mimo->baseUrl() + QStringLiteral("/v1"); }
    // The returned client is a temporary that lives until the end of the full expression, so in
    // run(client().callGemini(...)) it outlasts the task. Keeping the task in a variable and
    // running it in a later statement would leave it without its client.
    AiHttpClient client(AiHttpClientOptions o) { return AiHttpClient(&m_nam, kGeminiKey, kMimoKey, mimoBase(), o); }
    AiHttpClient client() { return client(options()); }

private Q_SLOTS:
    void init() { startServers(); }
    // No key or bearer token may appear in any log line of any test.
    void cleanup() { stopServers({kEnvKey}); }

    void hasGeminiKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("has");
        QTest::addRow("empty") << QString() << false;
        // The template text counts as no key, although it is not empty.
        QTest::addRow("placeholder") << "YOUR_GEMINI_API_KEY_HERE" << false;
        QTest::addRow("real") << "abc" << true;
    }
    void hasGeminiKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, has);
        QCOMPARE(AiHttpClient(&m_nam, key, {}, {}, options()).hasGeminiKey(), has);
    }

    void geminiWireFormat()
    {
        // The blanks around the text must be trimmed, while the JSON inside comes back as a string
        // and is not parsed here.
        m_gemini->enqueue(FakeHttpResponse::json(geminiAnswer(QStringLiteral("  {\"amount\": 5}  "))));
        const QString text =
            run(client().callGemini(QStringLiteral("halo \"dunia\""), 0.1, 512, QStringLiteral("application/json"),
                                    AiService::transactionSchema()));
        QCOMPARE(text, QStringLiteral("{\"amount\": 5}"));
        // QCOMPARE leaves the test on a mismatch, so first() below is never reached with an empty
        // list.
        QCOMPARE(m_gemini->requests().size(), 1);
        const FakeHttpRequest &r = m_gemini->requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, QByteArray("/v1beta/models/gemini-2.5-flash:generateContent"));
        QCOMPARE(r.header("x-goog-api-key"), kGeminiKey.toUtf8());
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));
        // The key travels in a header. A URL is far more likely to end up in a log line or an
        // error text.
        QVERIFY(!r.target.contains(kGeminiKey.toUtf8()));
        // Compares raw bytes, so the order of the fields, the number format and the escaping all
        // count. The order is not alphabetical, which rules out building the body from a
        // QJsonObject, as that sorts its keys.
        QCOMPARE(
            r.body,
            QByteArray(
                "{\"contents\":[{\"parts\":[{\"text\":\"halo "
                "\\\"dunia\\\"\"}]}],\"generationConfig\":{\"temperature\":0.1,"
                R"("maxOutputTokens":512,"thinkingConfig":{"thinkingBudget":0},"responseMimeType":"application/json",)"
                R"("responseSchema":{"type":"object","properties":{)"
                R"("amount":{"type":"integer","description":"Nominal Rupiah penuh."},)"
                R"("isExpense":{"type":"boolean","description":"True = pengeluaran."},)"
                R"("category":{"type":"string","enum":["Makanan","Transportasi","Belanja","Hiburan","Gaji","Investasi","Lainnya"]},)"
                R"("note":{"type":"string","description":"Ringkasan maks 100 kata."},)"
                R"("invalid":{"type":"boolean","description":"True jika bukan transaksi."},)"
                R"("error":{"type":"string","description":"Pesan error."}},"required":["invalid"]}}})"));
    }

    void geminiWithoutOptionalSettings()
    {
        m_gemini->enqueue(FakeHttpResponse::json(geminiAnswer(QStringLiteral("ok"))));
        QCOMPARE(run(client().callGemini(QStringLiteral("p"), 0.7, 512)), QStringLiteral("ok"));
        // Without a MIME type and a schema both fields are left out altogether, not sent as null
        // or empty, while the thinking budget of 0 is still sent.
        QCOMPARE(m_gemini->requests().first().body,
                 QByteArray(R"({"contents":[{"parts":[{"text":"p"}]}],"generationConfig":{"temperature":0.7,)"
                            R"("maxOutputTokens":512,"thinkingConfig":{"thinkingBudget":0}}})"));
    }

    void receiptSchemaText()
    {
        // Only "invalid" is required, so an answer that rejects the receipt need not make up an
        // amount or a category. The text is compared byte for byte, including the order of the
        // fields.
        QCOMPARE(
            AiService::receiptSchema(),
            QByteArray(
                R"({"type":"object","properties":{"amount":{"type":"integer","description":"Total akhir Rupiah."},)"
                R"("isExpense":{"type":"boolean"},)"
                R"("category":{"type":"string","enum":["Makanan","Transportasi","Belanja","Hiburan","Gaji","Investasi","Lainnya"]},)"
                R"("note":{"type":"string","description":"Merchant + item utama."},)"
                R"("date":{"type":"string","description":"YYYY-MM-DD jika ada."},)"
                R"("invalid":{"type":"boolean"}},"required":["invalid"]})"));
    }

    void geminiTimeout()
    {
        FakeHttpResponse silent;
        // Keeps the request open without an answer, so that only the client's own deadline can end
        // the call.
        silent.neverAnswer = true;
        m_gemini->enqueue(silent);
        AiHttpClientOptions o = options();
        o.geminiTimeout = 300ms;
        const QString error = TestSupport::failureOf(client(o).callGemini(QStringLiteral("p"), 0.1, 10));
        QVERIFY2(error.contains(QStringLiteral("tidak ada respons")), qPrintable(error));
        // The error text must not reveal the address that was called.
        QVERIFY(!error.contains(m_gemini->baseUrl()));
    }

    // The deadline covers the whole request, not only silence.
    void geminiSlowAnswerTimesOut()
    {
        FakeHttpResponse slow = FakeHttpResponse::json(geminiAnswer(QStringLiteral("late")));
        // The answer itself is valid and would arrive after 1500 ms, far beyond the 400 ms
        // deadline. A client that kept waiting would return "late" and the test would fail.
        slow.delayMs = 1500;
        m_gemini->enqueue(slow);
        AiHttpClientOptions o = options();
        o.geminiTimeout = 400ms;
        QVERIFY(TestSupport::failureOf(client(o).callGemini(QStringLiteral("p"), 0.1, 10))
                    .contains(QStringLiteral("tidak ada respons")));
    }

    // The message depends on the HTTP status and on what can be read from the body. Rows that
    // share a status but differ in the body show which of the two decides.
    void geminiErrorStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addRow("429 json") << 429 << QByteArray(R"({"error":{"code":429,"message":"quota"}})")
                                  << "Batas kuota AI tercapai. Coba beberapa saat lagi.";
        // The status inside the body beats the HTTP code: a 400 would otherwise give the format
        // message of the next row.
        QTest::addRow("resource exhausted")
            << 400 << QByteArray(R"({"error":{"status":"RESOURCE_EXHAUSTED","message":"x"}})")
            << "Batas kuota AI tercapai. Coba beberapa saat lagi.";
        QTest::addRow("400 json") << 400 << QByteArray(R"({"error":{"message":"bad"}})")
                                  << "Format permintaan tidak didukung AI. Coba kalimat lain.";
        QTest::addRow("403 json") << 403 << QByteArray(R"({"error":{"message":"denied"}})")
                                  << "API Key AI tidak valid atau akses ditolak.";
        // A code without a text of its own passes on the service's message behind the "AI Error: "
        // prefix.
        QTest::addRow("message") << 404 << QByteArray(R"({"error":{"message":"model not found"}})")
                                 << "AI Error: model not found";
        // An empty message falls back to the general text, so the user never sees a bare prefix
        // with nothing after it.
        QTest::addRow("empty message") << 500 << QByteArray(R"({"error":{"message":""}})")
                                       << "Terjadi kesalahan saat berkomunikasi dengan AI.";
        QTest::addRow("json without error")
            << 500 << QByteArray(R"({"detail":"x"})") << "Terjadi kesalahan saat berkomunikasi dengan AI.";
        // Here "error" is a string and not an object, so there is no message to read. The result
        // is worded from the status, just as for the HTML body with 503.
        QTest::addRow("error of another type")
            << 502 << QByteArray(R"({"error":"boom"})") << "Server AI tidak tersedia (HTTP 502).";
        QTest::addRow("html 429") << 429 << QByteArray("<html>slow down</html>")
                                  << "Batas kuota AI tercapai. Coba beberapa saat lagi.";
        // With an HTML body the wording follows the status: 404 gives the contact failure and 503
        // the unavailable server, while 429 above keeps its quota text.
        QTest::addRow("html 404") << 404 << QByteArray("<html>not found</html>") << "Gagal menghubungi AI (HTTP 404).";
        QTest::addRow("html 503") << 503 << QByteArray("<html>down</html>") << "Server AI tidak tersedia (HTTP 503).";
        // A service may quote the key in its complaint, so it has to be masked before the message
        // is passed on. The row also shows that 401 forwards the service's message, while 403 has
        // a fixed text.
        QTest::addRow("message echoing the key")
            << 401 << QByteArray(R"({"error":{"message":"key gemini-secret-key-123 is wrong"}})")
            << "AI Error: key *** is wrong";
    }
    void geminiErrorStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Derives the content type from the first byte, so the header agrees with the body in each
        // row: a leading brace means JSON, everything else here is HTML.
        FakeHttpResponse r{status, body,
                           body.startsWith('{') ? QByteArray("application/json") : QByteArray("text/html")};
        m_gemini->enqueue(r);
        QCOMPARE(TestSupport::failureOf(client().callGemini(QStringLiteral("p"), 0.1, 10)), message);
    }

    void geminiExtractText_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        // The part without text is skipped; " a" and "b " give " ab ", which is trimmed to "ab".
        QTest::addRow("parts joined and trimmed")
            << QByteArray(R"({"candidates":[{"content":{"parts":[{"text":" a"},{"inline":1},{"text":"b "}]}}]})")
            << "ab";
        // A refused answer has no content at all, so a fixed sentence takes the place of an empty
        // result.
        QTest::addRow("safety") << QByteArray(R"({"candidates":[{"finishReason":"SAFETY"}]})")
                                << "Maaf, respons diblokir karena kebijakan keamanan.";
        // An answer cut off at the token limit is still returned as far as it goes.
        QTest::addRow("max tokens keeps text")
            << QByteArray(R"({"candidates":[{"finishReason":"MAX_TOKENS","content":{"parts":[{"text":"pot"}]}}]})")
            << "pot";
        // When the prompt itself is blocked there is no candidate to carry a finish reason, so the
        // result is empty and not the safety sentence.
        QTest::addRow("blocked prompt") << QByteArray(R"({"promptFeedback":{"blockReason":"OTHER"}})") << "";
        QTest::addRow("empty candidates") << QByteArray(R"({"candidates":[]})") << "";
        QTest::addRow("no parts") << QByteArray(R"({"candidates":[{"content":{}}]})") << "";
    }
    void geminiExtractText()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        // extractText() is called on the class with a parsed object, so these rows need no request
        // and no client.
        QCOMPARE(AiHttpClient::extractText(QJsonDocument::fromJson(answer).object()), text);
    }

    void geminiUndecodableAnswerFails()
    {
        m_gemini->enqueue(FakeHttpResponse::json("not json"));
        // Only the start of the text is fixed, which leaves the wording after it free to change.
        QVERIFY(TestSupport::failureOf(client().callGemini(QStringLiteral("p"), 0.1, 10))
                    .startsWith(QStringLiteral("Gemini")));
    }

    void mimoWireFormat()
    {
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(QStringLiteral("  jawaban \n"))));
        const QList<ChatTurn> history{{"user", "hai"}, {"assistant", "halo"}};
        QCOMPARE(run(client().callMimo(QStringLiteral("pesan"), 0.2, history)), QStringLiteral("jawaban"));
        // Without this check the search for keys in the log would also succeed if nothing had been
        // captured.
        QVERIFY(loggedLines().join('\n').contains(QStringLiteral("mimo-v2.5"))); // the capture sees the log
        QCOMPARE(m_mimo->requests().size(), 1);
        const FakeHttpRequest &r = m_mimo->requests().first();
        QCOMPARE(r.target, QByteArray("/v1/chat/completions"));
        QCOMPARE(r.header("authorization"), "Bearer " + kMimoKey.toUtf8());
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));
        // The history keeps its order and the new prompt follows as the last user turn, so the
        // model reads it as the message to answer.
        QCOMPARE(r.body, QByteArray(R"({"model":"mimo-v2.5","messages":[{"role":"user","content":"hai"},)"
                                    R"({"role":"assistant","content":"halo"},{"role":"user","content":"pesan"}],)"
                                    R"("temperature":0.2,"max_tokens":2048})"));
    }

    void mimoEmptyHistorySendsOnlyThePrompt()
    {
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(QStringLiteral("x"))));
        run(client().callMimo(QStringLiteral("p"), 0.7));
        // That one message is the prompt; a history that is left out must not add an empty turn.
        QCOMPARE(m_mimo->requests().first().json()["messages"].toArray().size(), 1);
    }

    // Each row is a first answer that must count as a failure. HTTP 200 is not enough: unreadable
    // JSON, an empty list of choices and blank content have to lead to the second model too.
    void mimoFallsBackToSecondModel_data()
    {
        QTest::addColumn<FakeHttpResponse>("first");
        FakeHttpResponse silent;
        silent.neverAnswer = true;
        QTest::addRow("500") << FakeHttpResponse{500, "oops", "text/plain"};
        QTest::addRow("timeout") << silent;
        QTest::addRow("not json") << FakeHttpResponse::json("<html>");
        QTest::addRow("no choices") << FakeHttpResponse::json(R"({"choices":[]})");
        // The reasoning does contain braces, but {not json} does not parse as an object. Nothing
        // can be salvaged from it, so the second model has to be asked.
        QTest::addRow("blank content") << FakeHttpResponse::json(
            R"({"choices":[{"message":{"content":"  ","reasoning_content":"hmm {not json}"},"finish_reason":"length"}]})");
        QTest::addRow("redirect") << FakeHttpResponse{302, "", ""};
    }
    void mimoFallsBackToSecondModel()
    {
        QFETCH(FakeHttpResponse, first);
        m_mimo->enqueue(first);
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(QStringLiteral(" kedua "))));
        AiHttpClientOptions o = options();
        // Only the silent row uses this up; the others answer at once. It must stay long enough
        // for the second, valid answer to get through.
        o.mimoTextTimeout = 400ms;
        QCOMPARE(run(client(o).callMimo(QStringLiteral("p"), 0.1)), QStringLiteral("kedua"));
        QCOMPARE(m_mimo->requests().size(), 2);
        // The recorded bodies prove the order, as both models are reached through the same address
        // and differ only in the "model" field.
        QCOMPARE(m_mimo->requests().at(0).json()["model"].toString(), QStringLiteral("mimo-v2.5"));
        QCOMPARE(m_mimo->requests().at(1).json()["model"].toString(), QStringLiteral("mimo-v2-omni"));
    }

    // Both models receive the same answer, and the detail has to come from the second attempt.
    void mimoBothFailGivesLastDetail_data()
    {
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<QString>("detail");
        QTest::addRow("status") << FakeHttpResponse{503, "sedang sibuk", "text/plain"} << "HTTP 503: sedang sibuk";
        // The message names the second model, which shows that the detail of the first failure was
        // replaced and not kept.
        QTest::addRow("empty content") << FakeHttpResponse::json(
                                              R"({"choices":[{"message":{"content":""},"finish_reason":"length"}]})")
                                       << "Model mimo-v2-omni respons kosong (finish_reason: length).";
        // A missing finish reason is printed as the word null, so the sentence stays complete.
        QTest::addRow("no finish reason") << FakeHttpResponse::json(R"({"choices":[{"message":{}}]})")
                                          << "Model mimo-v2-omni respons kosong (finish_reason: null).";
        // The body of a failed answer becomes part of the error text, so a key repeated in it must
        // be masked there as well.
        QTest::addRow("body echoing the key")
            << FakeHttpResponse{401, "bad token mimo-secret-key-456", "text/plain"} << "HTTP 401: bad token ***";
    }
    void mimoBothFailGivesLastDetail()
    {
        QFETCH(FakeHttpResponse, answer);
        QFETCH(QString, detail);
        m_mimo->enqueue(answer);
        m_mimo->enqueue(answer);
        const QString error = TestSupport::failureOf(client().callMimo(QStringLiteral("p"), 0.1));
        // Looks only at the end, so the introduction before "Detail: " can be reworded without
        // touching these rows.
        QVERIFY2(error.endsWith(QStringLiteral("Detail: ") + detail), qPrintable(error));
        QCOMPARE(m_mimo->requests().size(), 2);
    }

    // The second model gets a fresh deadline after the first one used all of its own.
    void mimoEachModelHasItsOwnDeadline()
    {
        FakeHttpResponse silent;
        silent.neverAnswer = true;
        FakeHttpResponse slowish = FakeHttpResponse::json(mimoAnswer(QStringLiteral("kedua")));
        slowish.delayMs = 250;
        m_mimo->enqueue(silent);
        m_mimo->enqueue(slowish);
        AiHttpClientOptions o = options();
        // The silent model uses up its 600 ms and the second one needs another 250 ms. With one
        // deadline shared by both, nothing would be left for the second, and the call would fail.
        o.mimoTextTimeout = 600ms;
        QCOMPARE(run(client(o).callMimo(QStringLiteral("p"), 0.1)), QStringLiteral("kedua"));
        QCOMPARE(m_mimo->requests().size(), 2);
    }

    void mimoRedirectIsNotFollowed()
    {
        FakeHttpResponse redirect{302, "", ""};
        redirect.headers.append({"Location", (m_mimo->baseUrl() + QStringLiteral("/elsewhere")).toUtf8()});
        m_mimo->enqueue(redirect);
        m_mimo->enqueue(redirect);
        // Answers whatever arrives beyond the two queued redirects. A client that followed the
        // Location header would therefore return "followed" instead of failing, and the count of
        // requests would not match.
        m_mimo->setHandler([](const FakeHttpRequest &) { return FakeHttpResponse::json(mimoAnswer("followed")); });
        const QString error = TestSupport::failureOf(client().callMimo(QStringLiteral("p"), 0.1));
        // The redirect has no body, so the detail ends with the colon and the blank after the
        // status.
        QVERIFY2(error.endsWith(QStringLiteral("Detail: HTTP 302: ")), qPrintable(error));
        QCOMPARE(m_mimo->requests().size(), 2);
    }

    // Some answers leave the content empty and put the result into the reasoning text. The rows
    // hold what has to be cut out of it, with the sentence in front removed.
    void mimoSalvagesReasoning_data()
    {
        QTest::addColumn<QString>("reasoning");
        QTest::addColumn<QString>("result");
        QTest::addRow("flat") << "Pengguna beli kopi. Jawaban: {\"amount\": 50000}"
                              << "{\"amount\": 50000}";
        // The result must begin at the outer brace. Stopping at the innermost object would return
        // only {"c": 2}.
        QTest::addRow("nested") << "x {\"a\": {\"b\": [1, {\"c\": 2}]}, \"d\": 3}"
                                << "{\"a\": {\"b\": [1, {\"c\": 2}]}, \"d\": 3}";
    }
    void mimoSalvagesReasoning()
    {
        QFETCH(QString, reasoning);
        QFETCH(QString, result);
        // The content is null, so the result can come only from the reasoning. That text holds
        // quotes, hence the same detour through a JSON array as in mimoAnswer() to escape it.
        const QByteArray body = R"({"choices":[{"message":{"content":null,"reasoning_content":)" +
                                QJsonDocument(QJsonArray{reasoning}).toJson(QJsonDocument::Compact).mid(1).chopped(1) +
                                "}}]}";
        m_mimo->enqueue(FakeHttpResponse::json(body));
        QCOMPARE(run(client().callMimo(QStringLiteral("p"), 0.1)), result);
    }

    void salvageFromReasoning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result"); // "<none>" for none
        QTest::addRow("none") << QString() << "<none>";
        QTest::addRow("no brace") << "thinking"
                                  << "<none>";
        QTest::addRow("object at the end") << "so {\"a\":1}"
                                           << "{\"a\":1}";
        QTest::addRow("nested object") << "so {\"a\":{\"b\":{}}} "
                                       << "{\"a\":{\"b\":{}}}";
        // The last closing brace pairs with the brace nearest to it that balances the count. The
        // stray one before x stays unmatched and must not spoil the result.
        QTest::addRow("nearest balancing brace first") << "{x {\"a\":1}"
                                                       << "{\"a\":1}";
        // Braces inside strings are counted too: two closing ones face a single opening one, the
        // count never balances, and nothing is returned.
        QTest::addRow("quoted brace confuses the count") << "{\"k\": \"}\"}"
                                                         << "<none>";
        QTest::addRow("unbalanced") << "}}"
                                    << "<none>";
    }
    void salvageFromReasoning()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        // The column holds a QString, which cannot express a missing value. A null string
        // therefore stands for no reasoning at all, while any other text is passed on as it is.
        const auto got = AiHttpClient::salvageFromReasoning(text.isNull() ? std::nullopt : std::optional(text));
        // The marker keeps "nothing found" apart from an empty string, which would otherwise look
        // the same in the comparison.
        QCOMPARE(got.value_or(QStringLiteral("<none>")), result);
    }

    // The client's own key and base come first, then the environment, then the built-in base. The
    // last two columns are read only for configured rows and stay empty in the others.
    void mimoConfiguration_data()
    {
        QTest::addColumn<QString>("ownKey");
        QTest::addColumn<QString>("ownBase"); // "@" stands for the fake server
        QTest::addColumn<QStringList>("env"); // KEY=VALUE
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<QByteArray>("target");
        QTest::addRow("own key and base") << kMimoKey << "@/v1" << QStringList() << true
                                          << "Bearer " + kMimoKey.toUtf8() << QByteArray("/v1/chat/completions");
        QTest::addRow("env key") << QString() << "@/v1" << QStringList{"MIMO_API_KEY=" + kEnvKey} << true
                                 << "Bearer " + kEnvKey.toUtf8() << QByteArray("/v1/chat/completions");
        // Both keys are present here, so the header decides: it must carry the client's own key
        // and not the one from the environment.
        QTest::addRow("own key wins over env") << kMimoKey << "@/v1" << QStringList{"MIMO_API_KEY=" + kEnvKey} << true
                                               << "Bearer " + kMimoKey.toUtf8() << QByteArray("/v1/chat/completions");
        QTest::addRow("env base") << kMimoKey << QString() << QStringList{"MIMO_BASE_URL=@/env/v1"} << true
                                  << "Bearer " + kMimoKey.toUtf8() << QByteArray("/env/v1/chat/completions");
        QTest::addRow("built-in base") << kMimoKey << QString() << QStringList() << true
                                       << "Bearer " + kMimoKey.toUtf8() << QByteArray("/builtin/v1/chat/completions");
        // The slash at the end must not lead to /v1//chat/completions.
        QTest::addRow("trailing slash") << kMimoKey << "@/v1/" << QStringList() << true << "Bearer " + kMimoKey.toUtf8()
                                        << QByteArray("/v1/chat/completions");
        QTest::addRow("no key") << QString() << "@/v1" << QStringList() << false << QByteArray() << QByteArray();
        QTest::addRow("empty env key") << QString() << "@/v1" << QStringList{"MIMO_API_KEY="} << false << QByteArray()
                                       << QByteArray();
        QTest::addRow("placeholder") << "YOUR_MIMO_API_KEY_HERE"
                                     << "@/v1" << QStringList() << false << QByteArray() << QByteArray();
        QTest::addRow("env placeholder") << QString() << "@/v1" << QStringList{"MIMO_API_KEY=YOUR_MIMO_API_KEY_HERE"}
                                         << false << QByteArray() << QByteArray();
        // Plain http is refused for a remote host, where the key would cross the network
        // unencrypted. For localhost it is accepted, as httpsBaseCountsAsConfigured() shows.
        QTest::addRow("plain http elsewhere")
            << kMimoKey << "http://example.com/v1" << QStringList() << false << QByteArray() << QByteArray();
        // A variable that is set but empty still replaces the built-in base, so the client ends up
        // without an address.
        QTest::addRow("empty env base") << kMimoKey << QString() << QStringList{"MIMO_BASE_URL="} << false
                                        << QByteArray() << QByteArray();
        // A loopback address is not enough when the scheme is neither http nor https.
        QTest::addRow("other scheme") << kMimoKey << "ftp://127.0.0.1/v1" << QStringList() << false << QByteArray()
                                      << QByteArray();
    }
    void mimoConfiguration()
    {
        QFETCH(QString, ownKey);
        QFETCH(QString, ownBase);
        QFETCH(QStringList, env);
        QFETCH(bool, configured);
        QFETCH(QByteArray, authorization);
        QFETCH(QByteArray, target);
        const QString server = m_mimo->baseUrl();
        // Has to happen here, because Qt Test runs a _data function before init(), when the server
        // of this test has no address yet. The string is taken by value, since replace() changes
        // it in place.
        const auto expand = [&](QString s) { return s.replace(QLatin1Char('@'), server); };
        QHash<QString, QString> envMap;
        for (const QString &kv : env)
            envMap.insert(kv.section(QLatin1Char('='), 0, 0), expand(kv.section(QLatin1Char('='), 1)));
        AiHttpClient c(&m_nam, {}, ownKey, expand(ownBase), options(envMap));
        QCOMPARE(c.isMimoConfigured(), configured);
        // Set for unconfigured rows too: a request sent by mistake would then succeed and break
        // the failure checks below.
        m_mimo->setHandler([](const FakeHttpRequest &) { return FakeHttpResponse::json(mimoAnswer("ok")); });
        if (!configured) {
            QCOMPARE(TestSupport::failureOf(c.callMimo(QStringLiteral("p"), 0.1)),
                     QStringLiteral("MiMo API tidak terkonfigurasi."));
            QCOMPARE(TestSupport::failureOf(
                         c.callMimoVision(QStringLiteral("AAAA"), QStringLiteral("image/png"), QStringLiteral("p"))),
                     QStringLiteral("MiMo API tidak terkonfigurasi."));
            // The refusal has to come before any traffic, so the server must not have seen a
            // single request from either call.
            QCOMPARE(m_mimo->requests().size(), 0);
            return;
        }
        QCOMPARE(run(c.callMimo(QStringLiteral("p"), 0.1)), QStringLiteral("ok"));
        QCOMPARE(m_mimo->requests().first().header("authorization"), authorization);
        QCOMPARE(m_mimo->requests().first().target, target);
    }

    void httpsBaseCountsAsConfigured()
    {
        // Only the configuration is examined and no call is made, so nothing has to listen at
        // these addresses.
        QVERIFY(AiHttpClient(&m_nam, {}, kMimoKey, QStringLiteral("https://mimo.example/v1"), options())
                    .isMimoConfigured());
        QVERIFY(
            AiHttpClient(&m_nam, {}, kMimoKey, QStringLiteral("http://localhost:9/v1"), options()).isMimoConfigured());
    }

    void bodyCharsets_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QByteArray utf8 = mimoAnswer(QStringLiteral("kopi é"));
        QByteArray latin1 = utf8;
        // The letter é takes two bytes in UTF-8, C3 A9, and the single byte E9 in Latin-1. The
        // rest of the body is ASCII and therefore the same in both encodings.
        latin1.replace("\xc3\xa9", "\xe9");
        // JSON without a charset is read as UTF-8, while the next two rows, with plain text or no
        // type at all, fall back to Latin-1. Decoding the UTF-8 body as Latin-1 would show Ã© in
        // place of é.
        QTest::addRow("json without charset is utf-8") << QByteArray("application/json") << utf8 << "kopi é";
        QTest::addRow("no content type is latin-1") << QByteArray() << latin1 << "kopi é";
        QTest::addRow("text without charset is latin-1") << QByteArray("text/plain") << latin1 << "kopi é";
        // A named charset wins over the default for JSON.
        QTest::addRow("named latin-1") << QByteArray("application/json; charset=ISO-8859-1") << latin1 << "kopi é";
        // The quotes around the charset name have to be removed before it is looked up, or the
        // body would be read with the wrong decoder.
        QTest::addRow("named utf-8 quoted") << QByteArray("text/plain; charset=\"utf-8\"") << utf8 << "kopi é";
    }
    void bodyCharsets()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        m_mimo->enqueue(FakeHttpResponse{200, body, contentType});
        QCOMPARE(run(client().callMimo(QStringLiteral("p"), 0.1)), text);
    }

    void visionWireFormat()
    {
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(QStringLiteral(" {\"amount\": 1} "))));
        QCOMPARE(
            run(client().callMimoVision(QStringLiteral("QUJD"), QStringLiteral("image/png"), QStringLiteral("baca"))),
            QStringLiteral("{\"amount\": 1}"));
        const FakeHttpRequest &r = m_mimo->requests().first();
        QCOMPARE(r.target, QByteArray("/v1/chat/completions"));
        QCOMPARE(r.header("authorization"), "Bearer " + kMimoKey.toUtf8());
        // Images go straight to the second model of the text calls. The base64 text is placed
        // unchanged behind the MIME type in a data URL, and the prompt comes before the image.
        QCOMPARE(r.body, QByteArray(R"({"model":"mimo-v2-omni","messages":[{"role":"user","content":[)"
                                    R"({"type":"text","text":"baca"},)"
                                    R"({"type":"image_url","image_url":{"url":"data:image/png;base64,QUJD"}}]}],)"
                                    R"("temperature":0.1,"max_tokens":2048})"));
    }

    void visionFailures_data()
    {
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<QString>("message");
        QTest::addRow("status") << FakeHttpResponse{500, "rusak", "text/plain"} << "MiMo Vision HTTP 500: rusak";
        QTest::addRow("empty") << FakeHttpResponse::json(R"({"choices":[{"message":{"content":""}}]})")
                               << "MiMo Vision mengembalikan konten kosong.";
        FakeHttpResponse silent;
        silent.neverAnswer = true;
        // The number in the message follows the option set in the test: 300 ms is written as 0.3
        // seconds.
        QTest::addRow("timeout") << silent << "MiMo Vision: tidak ada respons dalam 0.3 detik.";
    }
    void visionFailures()
    {
        QFETCH(FakeHttpResponse, answer);
        QFETCH(QString, message);
        m_mimo->enqueue(answer);
        // Has to stay unused. If the vision call tried again as callMimo() does, it would return
        // "second" instead of failing.
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer("second")));
        AiHttpClientOptions o = options();
        o.mimoVisionTimeout = 300ms;
        QCOMPARE(TestSupport::failureOf(client(o).callMimoVision(QStringLiteral("QUJD"), QStringLiteral("image/jpeg"),
                                                                 QStringLiteral("p"))),
                 message);
        QCOMPARE(m_mimo->requests().size(), 1); // a single attempt
    }

    void visionSalvagesReasoning()
    {
        // The content is empty but the reasoning ends in an object, so the single attempt still
        // succeeds. The backslashes are doubled because the quotes are escaped once for C++ and
        // once for JSON.
        m_mimo->enqueue(FakeHttpResponse::json(
            "{\"choices\":[{\"message\":{\"content\":\"\",\"reasoning_content\":\"total 5 {\\\"amount\\\": 5}\"}}]}"));
        QCOMPARE(
            run(client().callMimoVision(QStringLiteral("QUJD"), QStringLiteral("image/jpeg"), QStringLiteral("p"))),
            QStringLiteral("{\"amount\": 5}"));
    }

    void unreachableServiceHasOwnText()
    {
        // Has to be read before the reset, since the address is gone together with the server.
        const QString dead = m_mimo->baseUrl() + QStringLiteral("/v1");
        m_mimo.reset(); // nothing listens there any more
        // Gives the fixture a running server again, so that cleanup() finds the same state as
        // after the other tests.
        m_mimo = std::make_unique<FakeHttpServer>();
        QVERIFY(m_mimo->listen());
        AiHttpClient c(&m_nam, {}, kMimoKey, dead, options());
        const QString error = TestSupport::failureOf(c.callMimo(QStringLiteral("p"), 0.1));
        // A refused connection has its own wording, distinct from the "tidak ada respons" of a
        // timeout.
        QVERIFY2(error.contains(QStringLiteral("koneksi gagal")), qPrintable(error));
        QVERIFY(!error.contains(dead));
    }
};

// Creates a QCoreApplication, which provides the event loop that the network code needs, without
// requiring a display.
QTEST_GUILESS_MAIN(TestAiHttpClient)
#include "test_ai_http_client.moc"
