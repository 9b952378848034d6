/*
 * Runs AiService against two local fake HTTP servers, one for MiMo and one for Gemini, and checks
 * the results, the error texts and the requests that were sent. A test queues the answers first,
 * then starts an operation and waits for it, and finally inspects the recorded requests.
 * Sentences, receipt texts, chats and insights go to MiMo first and fall back to Gemini unless
 * MiMo gave a result or a refusal; receipt images go to MiMo alone. The last tests cover
 * GeminiServiceProvider, which replaces its service when a key changes. Servers and pinned clock
 * are set up anew for every row, so request counts start from zero.
 */
#include <QtTest>

#include "ai_test_fixture.h"
#include "coro_wait.h"
#include "core/clock.h"
#include "data/services/ai/ai_errors.h"
#include "data/services/ai/ai_keys.h"
#include "data/services/ai/ai_service.h"
#include "data/services/ai/gemini_service_provider.h"
#include "fake_http_server.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
const QString kRefusal = QStringLiteral("Kalimat tersebut bukan merupakan transaksi keuangan.");
const QString kTooLarge = QStringLiteral("Nominal terlalu besar untuk dicatat. Maksimal Rp 999.999.999.999.");
// The insight tests depend on this month: only transactions from June 2024 count as current.
const QDateTime kNow(QDate(2024, 6, 15), QTime(10, 30));

// A small picture encoded in `format` ("PNG", "JPEG").
QByteArray picture(const char *format)
{
    // One solid colour without an alpha channel, so any pixel can later be compared with the fill
    // colour, even after lossy JPEG encoding.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result of save() is not looked at. If the format cannot be written the array stays
    // empty, which receiptImage() checks before it uses the bytes.
    image.save(&buffer, format);
    return bytes;
}

// The direction keeps its default, which the chat prompt lists as an expense ("Pengeluaran").
Transaction tx(qint64 amount, const QDateTime &date)
{
    Transaction t;
    t.amount = amount;
    t.category = QStringLiteral("Makanan");
    t.date = date;
    return t;
}
} // namespace

// QObject has to be the first base class because moc requires it. The fixture supplies the
// servers, the network manager and the helpers that build model answers.
class TestAiService : public QObject, AiTestFixture
{
    Q_OBJECT

    AiHttpClientOptions options() const { return serverOptions(QStringLiteral("/v1")); }
    // Builds a new service with its own client on each call. An empty key stands for a service
    // that is not configured, which is how tests switch MiMo or Gemini off.
    AiService service(const QString &gemini = kGeminiKey, const QString &mimo = kMimoKey)
    {
        return AiService(std::make_shared<AiHttpClient>(&m_nam, gemini, mimo, QString(), options()));
    }
    // Two failures are queued so that a second attempt at MiMo fails as well and the operation has
    // to move on to Gemini.
    void mimoFailsTwice()
    {
        m_mimo->enqueue({500, "down", "text/plain"});
        m_mimo->enqueue({500, "down", "text/plain"});
    }

private Q_SLOTS:
    void init()
    {
        Clock::setNowForTesting([] { return kNow; });
        startServers();
    }
    void cleanup()
    {
        Clock::setNowForTesting({});
        stopServers();
    }

    // Checks the whole path for a sentence: prompt, model answer, amount correction, and no
    // request to Gemini once MiMo has delivered.
    void sentenceFromMimo()
    {
        m_mimo->enqueue(FakeHttpResponse::json(
            mimoAnswer(R"({"amount": 50, "isExpense": true, "category": "Makanan", "note": "Kopi"})")));
        // The temporary service lives until the end of the full expression, so it is still there
        // while wait() runs the operation.
        const Transaction t = TestSupport::wait(service().parseTextToTransaction(QStringLiteral("beli kopi 50rb")));
        QCOMPARE(t.amount, qint64(50000)); // corrected by the local reading
        QCOMPARE(t.note.value_or(QString()), QStringLiteral("Kopi"));
        QCOMPARE(m_gemini->requests().size(), 0);
        const QJsonObject body = m_mimo->requests().first().json().object();
        QCOMPARE(body["temperature"].toDouble(), 0.1);
        // The user's sentence has to stand at the very end of the last message, in quotes.
        QVERIFY(body["messages"].toArray().last()["content"].toString().endsWith(
            QStringLiteral("Kalimat: \"beli kopi 50rb\"\n")));
    }

    // Three forms of refusal. The third has a format error as its message, so the service must go
    // by the exception's flag and not by the text.
    void sentenceRefusalSkipsGemini_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::addRow("refusal object")
            << R"({"invalid": true, "error": "Kalimat tersebut bukan merupakan transaksi keuangan."})" << kRefusal;
        QTest::addRow("empty list") << R"({"transactions": []})" << kRefusal;
        QTest::addRow("prose with the refusal words")
            << "Itu bukan merupakan transaksi keuangan."
            << "Format respons AI tidak dikenali: Itu bukan merupakan transaksi keuangan.";
    }
    void sentenceRefusalSkipsGemini()
    {
        QFETCH(QString, answer);
        QFETCH(QString, error);
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(answer)));
        QCOMPARE(TestSupport::failureOf(service().parseTextToTransaction(QStringLiteral("halo apa kabar"))), error);
        // A refusal is a final verdict on the sentence, so asking a second model would only cost a
        // request.
        QCOMPARE(m_gemini->requests().size(), 0);
    }

    // Each row makes MiMo fail in a way that is not a refusal: the request fails, the prose lacks
    // the refusal words, or the amount is no number.
    void sentenceFallsBackToGemini_data()
    {
        QTest::addColumn<QList<FakeHttpResponse>>("mimo");
        QTest::addRow("unreachable") << QList<FakeHttpResponse>{{500, "down", "text/plain"},
                                                                {500, "down", "text/plain"}};
        // One answer is enough here, because the request itself succeeds and only its content is
        // unusable.
        QTest::addRow("prose without json")
            << QList<FakeHttpResponse>{FakeHttpResponse::json(mimoAnswer("Saya tidak yakin."))};
        // An error body that echoes the prompt holds the refusal sentence, yet
        // a failed request is never a refusal.
        const QByteArray echo = "bad request: " + kRefusal.toUtf8();
        QTest::addRow("error echoing the prompt")
            << QList<FakeHttpResponse>{{400, echo, "text/plain"}, {400, echo, "text/plain"}};
        QTest::addRow("amount of the wrong type")
            << QList<FakeHttpResponse>{FakeHttpResponse::json(mimoAnswer(R"({"amount": "lima puluh ribu"})"))};
    }
    void sentenceFallsBackToGemini()
    {
        QFETCH(QList<FakeHttpResponse>, mimo);
        for (const auto &r : mimo)
            m_mimo->enqueue(r);
        m_gemini->enqueue(
            FakeHttpResponse::json(geminiAnswer(R"({"amount": 50000, "isExpense": false, "category": "Gaji"})")));
        const Transaction t = TestSupport::wait(service().parseTextToTransaction(QStringLiteral("jual buku 50rb")));
        QCOMPARE(t.amount, qint64(50000));
        // False is not the default direction, so this value must have come from Gemini's answer.
        QVERIFY(!t.isExpense);
        QCOMPARE(m_gemini->requests().size(), 1);
        // Sentences ask Gemini for JSON with a schema and at most 512 tokens; receipt texts get
        // 1024, as checked further down.
        const QJsonObject config = m_gemini->requests().first().json()["generationConfig"].toObject();
        QCOMPARE(config["temperature"].toDouble(), 0.1);
        QCOMPARE(config["maxOutputTokens"].toInt(), 512);
        QCOMPARE(config["responseMimeType"].toString(), QStringLiteral("application/json"));
        QCOMPARE(config["responseSchema"]["properties"]["note"]["description"].toString(),
                 QStringLiteral("Ringkasan maks 100 kata."));
    }

    // With MiMo failing and no Gemini key there is nobody left to ask, so the user gets the
    // general message and not the HTTP error.
    void sentenceWithoutGeminiKeyFails()
    {
        mimoFailsTwice();
        QCOMPARE(TestSupport::failureOf(service(QString()).parseTextToTransaction(QStringLiteral("beli kopi 50rb"))),
                 QStringLiteral("Gagal memproses teks. Silakan coba lagi."));
        QCOMPARE(m_gemini->requests().size(), 0);
    }

    // A refusal counts from either service: Gemini's own message reaches the user and is not
    // replaced by the general one.
    void sentenceGeminiRefusalIsRaised()
    {
        mimoFailsTwice();
        m_gemini->enqueue(FakeHttpResponse::json(geminiAnswer(R"({"invalid": true})")));
        QCOMPARE(TestSupport::failureOf(service().parseTextToTransaction(QStringLiteral("halo"))), kRefusal);
    }

    // An answer blocked by Gemini says nothing about the sentence, so it ends as a general
    // failure. The chat treats the same reply differently and shows it as an answer.
    void sentenceGeminiBlockedEndsWithFinalError()
    {
        mimoFailsTwice();
        m_gemini->enqueue(FakeHttpResponse::json(R"({"candidates":[{"finishReason":"SAFETY"}]})"));
        QCOMPARE(TestSupport::failureOf(service().parseTextToTransaction(QStringLiteral("beli kopi 50rb"))),
                 QStringLiteral("Gagal memproses teks. Silakan coba lagi."));
    }

    // Nothing is queued for MiMo, since without its key no request may reach it at all.
    void mimoNotConfiguredGoesStraightToGemini()
    {
        m_gemini->enqueue(FakeHttpResponse::json(geminiAnswer(R"({"amount": 20000})")));
        const Transaction t = TestSupport::wait(service(kGeminiKey, QString()).parseTextToTransaction("parkir 20rb"));
        QCOMPARE(t.amount, qint64(20000));
        QCOMPARE(m_mimo->requests().size(), 0);
    }

    // A model that reads an amount too large to record is no refusal: the
    // next service is asked, and when none gives a result the user is told
    // why nothing can be recorded rather than to try again.
    void amountTooLarge_data()
    {
        QTest::addColumn<bool>("receipt"); // the receipt text, else a sentence
        QTest::addColumn<bool>("geminiKey");
        QTest::addColumn<FakeHttpResponse>("gemini");
        QTest::addColumn<qint64>("amount"); // 0: the operation fails with kTooLarge
        QTest::addRow("sentence, no other service") << false << false << FakeHttpResponse() << qint64(0);
        QTest::addRow("sentence, gemini reads it too")
            << false << true << FakeHttpResponse::json(geminiAnswer(R"({"amount": 9000000000000})")) << qint64(0);
        // Gemini's 503 comes last, but the finding that the amount is too large outranks it; "try
        // again" would mislead the user.
        QTest::addRow("sentence, gemini down")
            << false << true << FakeHttpResponse{503, "down", "text/plain"} << qint64(0);
        // 9000000 is within the limit and "9 triliun" does not correct it, so Gemini's reading is
        // returned as it is.
        QTest::addRow("sentence, gemini reads another amount")
            << false << true << FakeHttpResponse::json(geminiAnswer(R"({"amount": 9000000})")) << qint64(9000000);
        QTest::addRow("receipt text, gemini reads it too")
            << true << true << FakeHttpResponse::json(geminiAnswer(R"({"amount": 9000000000000})")) << qint64(0);
        QTest::addRow("receipt text, no other service") << true << false << FakeHttpResponse() << qint64(0);
    }
    void amountTooLarge()
    {
        QFETCH(bool, receipt);
        QFETCH(bool, geminiKey);
        QFETCH(FakeHttpResponse, gemini);
        QFETCH(qint64, amount);
        m_mimo->enqueue(
            FakeHttpResponse::json(mimoAnswer(R"({"amount": 9000000000000, "isExpense": false, "category": "Gaji"})")));
        // Queued only when Gemini can be asked, so the placeholder answer of the other rows is
        // never served.
        if (geminiKey)
            m_gemini->enqueue(gemini);
        const AiService ai = service(geminiKey ? kGeminiKey : QString());
        // A lambda, so that the operation starts only in the branch that needs it. It captures by
        // reference, and both the service and the flag outlive every call.
        const auto run = [&] {
            return receipt ? ai.parseReceiptText(QStringLiteral("TOTAL 9.000.000.000.000"))
                           : ai.parseTextToTransaction(QStringLiteral("gaji 9 triliun"));
        };
        if (amount)
            QCOMPARE(TestSupport::wait(run()).amount, amount);
        else
            QCOMPARE(TestSupport::failureOf(run()), kTooLarge);
        // Gemini must have been asked exactly when it has a key, also in the rows that end with
        // kTooLarge.
        QCOMPARE(m_gemini->requests().isEmpty(), !geminiKey);
    }

    // The limit is 8 characters after trimming: "  1234567  " is 11 long as given but 7 once
    // trimmed, so it is rejected.
    void receiptTextLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::addRow("seven after trimming") << "  1234567  " << false;
        QTest::addRow("eight") << "12345678" << true;
    }
    void receiptTextLength()
    {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        // Queued for both rows. In the short one it must remain unused, which the request count
        // proves.
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(R"({"amount": 8000})")));
        const QString error = TestSupport::failureOf(service().parseReceiptText(text));
        if (sent) {
            QCOMPARE(error, QStringLiteral("<no failure>"));
            // The check runs on the raw request body, where JSON escapes line breaks and quotes.
            // Decoded, it is the trimmed text on a line of its own between triple quotes.
            QVERIFY(m_mimo->requests().first().body.contains("TEKS STRUK OCR:\\n\\\"\\\"\\\"\\n12345678\\n"));
        } else {
            QCOMPARE(error, QStringLiteral("Teks struk terlalu pendek untuk dianalisis."));
            QCOMPARE(m_mimo->requests().size(), 0);
        }
    }

    // The receipt counterpart of sentenceRefusalSkipsGemini(): a picture or text that is no
    // receipt is not sent to a second model.
    void receiptInvalidSkipsGemini()
    {
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(R"({"invalid": true})")));
        QCOMPARE(TestSupport::failureOf(service().parseReceiptText(QStringLiteral("bukan struk sama sekali"))),
                 QStringLiteral("Struk tidak valid: tidak ada total yang terdeteksi."));
        QCOMPARE(m_gemini->requests().size(), 0);
    }

    // A negative total shows a misread receipt and not a missing one, so Gemini gets its turn, in
    // contrast to the test above.
    void receiptBadTotalTriesGemini()
    {
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(R"({"amount": -52500})")));
        m_gemini->enqueue(FakeHttpResponse::json(geminiAnswer(R"({"amount": 52500, "note": "Indomaret"})")));
        const Transaction t = TestSupport::wait(service().parseReceiptText(QStringLiteral("INDOMARET TOTAL 52.500")));
        QCOMPARE(t.amount, qint64(52500));
        const QJsonObject config = m_gemini->requests().first().json()["generationConfig"].toObject();
        QCOMPARE(config["maxOutputTokens"].toInt(), 1024);
        // Only the presence of the date property is checked; receipts carry a date of their own
        // that the model should return.
        QVERIFY(config["responseSchema"]["properties"].toObject().contains(QStringLiteral("date")));
    }

    // Neither the status nor the HTML body of the last service may show up in the message.
    void receiptFinalError()
    {
        mimoFailsTwice();
        m_gemini->enqueue({503, "<html>down</html>", "text/html"});
        QCOMPARE(TestSupport::failureOf(service().parseReceiptText(QStringLiteral("INDOMARET TOTAL 52.500"))),
                 QStringLiteral("Gagal menganalisis struk. Periksa koneksi internet."));
    }

    // The type sent is the one the content decodes as, whatever the name
    // says; JPEG, PNG and WebP go as they are, any other picture as a JPEG
    // of it (the model services take no other type), transparency on white.
    void receiptImage_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QColor>("reencoded"); // invalid: sent as it is; else the JPEG's first pixel
        // A transparent 1 x 1 GIF (Qt reads GIF but does not write it).
        const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");
        QTest::addRow("capital png") << "STRUK.PNG" << picture("PNG") << "image/png" << QColor();
        QTest::addRow("jpeg") << "struk.jpeg" << picture("JPEG") << "image/jpeg" << QColor();
        // The file suffix is wrong here and in the next row. The declared type has to follow the
        // bytes, which are still sent unchanged.
        QTest::addRow("png named .webp") << "struk.webp" << picture("PNG") << "image/png" << QColor();
        QTest::addRow("jpeg named .png") << "struk.png" << picture("JPEG") << "image/jpeg" << QColor();
        // The pixel is transparent and JPEG has no alpha channel, so it has to be laid on white;
        // dropping the alpha alone could turn it into another colour.
        QTest::addRow("gif named .jpg") << "struk.jpg" << gif << "image/jpeg" << QColor(Qt::white);
        QTest::addRow("bmp named .jpg") << "struk.jpg" << picture("BMP") << "image/jpeg" << QColor(Qt::darkCyan);
        QTest::addRow("ico") << "struk.ico" << picture("ICO") << "image/jpeg" << QColor(Qt::darkCyan);
        QTest::addRow("xpm named .png") << "struk.png" << picture("XPM") << "image/jpeg" << QColor(Qt::darkCyan);
    }
    void receiptImage()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, mime);
        QFETCH(QColor, reencoded);
        // Fails early when Qt could not write the format, which would otherwise look like a fault
        // in the service.
        QVERIFY(!bytes.isEmpty());
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the data to disk, so the service reads the complete file.
        f.close();
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(R"({"amount": 15000, "category": "Makanan"})")));
        const Transaction t = TestSupport::wait(service().parseReceiptImage(path));
        QCOMPARE(t.amount, qint64(15000));
        // The message content has two parts: the prompt text at index 0 and the image as a data
        // URL at index 1.
        const QJsonArray content = m_mimo->requests().first().json()["messages"][0]["content"].toArray();
        const QString url = content[1]["image_url"]["url"].toString();
        if (!reencoded.isValid()) {
            // Comparing the full base64 text proves that the file went out byte for byte and was
            // not encoded again.
            QCOMPARE(url, QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(bytes.toBase64())));
        } else {
            QVERIFY2(url.startsWith(QStringLiteral("data:image/jpeg;base64,")), qPrintable(url.left(40)));
            // Takes everything after the first comma, which ends the data URL header; base64
            // itself contains no comma.
            const QByteArray sent = QByteArray::fromBase64(url.section(QLatin1Char(','), 1).toLatin1());
            QCOMPARE(QImage::fromData(bytes).size(), QImage::fromData(sent, "JPEG").size());
            const QColor first = QImage::fromData(sent, "JPEG").pixelColor(0, 0);
            // JPEG is lossy, so each channel may be off by up to 15.
            QVERIFY2(qAbs(first.red() - reencoded.red()) < 16 && qAbs(first.green() - reencoded.green()) < 16 &&
                         qAbs(first.blue() - reencoded.blue()) < 16,
                     qPrintable(first.name()));
        }
        // With an image there is no OCR text, so this fixed notice has to fill its place between
        // the triple quotes.
        QVERIFY(content[0]["text"].toString().contains(
            QStringLiteral("\"\"\"\n[GAMBAR STRUK DIKIRIM LANGSUNG — BACA DARI GAMBAR, BUKAN TEKS INI]\n\"\"\"\n")));
        QCOMPARE(m_gemini->requests().size(), 0);
    }

    // Checks that an oversized picture is made smaller before sending and not rejected.
    void receiptImageLargeFileIsShrunk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("besar.bmp"));
        // 2400 * 2300 pixels at 3 bytes each are 16560000 bytes. Random noise hardly compresses,
        // so the file cannot slip under the limit merely by being turned into a JPEG.
        QImage noise(2400, 2300, QImage::Format_RGB888); // about 16.5 MB as BMP
        QRandomGenerator rng(5);
        for (int y = 0; y < noise.height(); ++y) {
            uchar *line = noise.scanLine(y);
            // A row is 2400 * 3 = 7200 bytes, a multiple of 4, so there is no padding and the loop
            // writes only pixel data.
            for (int x = 0; x < noise.bytesPerLine(); ++x)
                line[x] = uchar(rng.bounded(256));
        }
        QVERIFY(noise.save(path, "BMP"));
        // Guards the test itself: if the limit were raised above this size, nothing would need
        // shrinking and the test would prove nothing.
        QVERIFY(QFileInfo(path).size() > AiService::maxImageBytes);
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(R"({"amount": 1000})")));
        TestSupport::wait(service().parseReceiptImage(path));
        const QString url =
            m_mimo->requests().first().json()["messages"][0]["content"][1]["image_url"]["url"].toString();
        QVERIFY(url.startsWith(QStringLiteral("data:image/jpeg;base64,/9j/"))); // a JPEG
        // The limit applies to the decoded picture; the base64 text in the request is about a
        // third longer.
        QVERIFY(QByteArray::fromBase64(url.section(QLatin1Char(','), 1).toLatin1()).size() <= AiService::maxImageBytes);
    }

    // Image errors reach the user in their own words, with no general message in their place and
    // no fallback to Gemini. visionRequests tells whether the error arose before or after MiMo was
    // asked.
    void receiptImageErrorsPassThrough_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no file at all
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("visionRequests");
        QTest::addRow("missing file") << QByteArray() << FakeHttpResponse() << "File gambar struk tidak ditemukan."
                                      << 0;
        // A single 500 is queued and a single request expected, so a failed vision request is not
        // repeated.
        QTest::addRow("vision status") << picture("JPEG") << FakeHttpResponse{500, "rusak", "text/plain"}
                                       << "MiMo Vision HTTP 500: rusak" << 1;
        QTest::addRow("parser refusal") << picture("JPEG") << FakeHttpResponse::json(mimoAnswer(R"({"invalid": true})"))
                                        << "Struk tidak valid: tidak ada total yang terdeteksi." << 1;
        QTest::addRow("total too large") << picture("JPEG")
                                         << FakeHttpResponse::json(mimoAnswer(R"({"amount": 1000000000000})"))
                                         << kTooLarge << 1;
        // The content decides, not the suffix: text that cannot be decoded as an image is turned
        // down before any request. The queued answer would have given a valid total, so sending it
        // by mistake would show.
        QTest::addRow("text named .jpg") << QByteArray("TOTAL 52.500\n")
                                         << FakeHttpResponse::json(mimoAnswer(R"({"amount": 52500})"))
                                         << "File gambar struk tidak dapat dibaca." << 0;
    }
    void receiptImageErrorsPassThrough()
    {
        QFETCH(QByteArray, file);
        QFETCH(FakeHttpResponse, answer);
        QFETCH(QString, error);
        QFETCH(int, visionRequests);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.jpg"));
        // Null means that no file is created, whereas an empty but non-null array would create an
        // empty one. The inner scope also closes the file before the service opens it.
        if (!file.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        m_mimo->enqueue(answer);
        QCOMPARE(TestSupport::failureOf(service().parseReceiptImage(path)), error);
        QCOMPARE(m_mimo->requests().size(), visionRequests);
        QCOMPARE(m_gemini->requests().size(), 0);
    }

    // The chat history goes ahead of the prompt as separate messages in its original order, and
    // the transactions are listed inside the prompt.
    void chatFromMimoWithHistory()
    {
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(R"({"type":"question","answer":"Menabung 20%."})")));
        const QVariantMap r = TestSupport::wait(service().handleUnifiedChat(
            QStringLiteral("tips?"), {tx(1000, kNow)}, {}, {}, {{"user", "hai"}, {"assistant", "halo"}}));
        QCOMPARE(r.value("answer").toString(), QStringLiteral("Menabung 20%."));
        const QJsonObject body = m_mimo->requests().first().json().object();
        QCOMPARE(body["temperature"].toDouble(), 0.2);
        const QJsonArray messages = body["messages"].toArray();
        // Two history entries and one prompt; the instructions are part of the prompt and not a
        // message of their own.
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages[0]["content"].toString(), QStringLiteral("hai"));
        QVERIFY(messages[2]["content"].toString().contains(QStringLiteral("- Pengeluaran: Rp 1000\n")));
        QVERIFY(messages[2]["content"].toString().endsWith(QStringLiteral("\"tips?\"\n\nBalas HANYA JSON valid:\n")));
    }

    // Covers two differences from the other operations: Gemini does not get the earlier
    // conversation, and a blocked reply becomes an answer to the user and not an error.
    void chatFallsBackToGeminiWithoutHistory()
    {
        mimoFailsTwice();
        m_gemini->enqueue(FakeHttpResponse::json(R"({"candidates":[{"finishReason":"SAFETY"}]})"));
        const QVariantMap r =
            TestSupport::wait(service().handleUnifiedChat(QStringLiteral("x"), {}, {}, {}, {{"user", "rahasia lama"}}));
        QCOMPARE(r.value("type").toString(), QStringLiteral("question"));
        QCOMPARE(r.value("answer").toString(), QStringLiteral("Maaf, respons diblokir karena kebijakan keamanan."));
        const FakeHttpRequest &g = m_gemini->requests().first();
        // Searches the whole raw body, so the old message may not turn up in any field.
        QVERIFY(!g.body.contains("rahasia lama"));
        const QJsonObject config = g.json()["generationConfig"].toObject();
        QCOMPARE(config["maxOutputTokens"].toInt(), 1024);
        QCOMPARE(config["temperature"].toDouble(), 0.2);
        // The chat may reply in plain prose, and Gemini is therefore not forced into JSON or a
        // schema.
        QVERIFY(!config.contains(QStringLiteral("responseMimeType")) &&
                !config.contains(QStringLiteral("responseSchema")));
    }

    void chatFinalError()
    {
        mimoFailsTwice();
        m_gemini->enqueue({500, "{}", "application/json"});
        QCOMPARE(TestSupport::failureOf(service().handleUnifiedChat(QStringLiteral("x"), {}, {}, {}, {})),
                 QStringLiteral("Gagal menghubungi AI. Pastikan terhubung ke internet."));
    }

    // The first transaction misses the month by an hour, the second falls in June but of 2023.
    // Both year and month must match for a transaction to count.
    void insightWithoutTransactionsThisMonth()
    {
        const QString text = TestSupport::wait(service().generateMonthlyInsight(
            {tx(1000, QDateTime(QDate(2024, 5, 31), QTime(23, 0))), tx(5, QDateTime(QDate(2023, 6, 10), QTime(9, 0)))},
            {}, {}));
        QCOMPARE(text, QStringLiteral("Belum ada transaksi bulan ini. Mulai catat keuanganmu!"));
        // The hint is produced locally, so having nothing to analyse costs no request.
        QCOMPARE(m_mimo->requests().size() + m_gemini->requests().size(), 0);
    }

    void insight_data()
    {
        QTest::addColumn<bool>("mimoWorks");
        QTest::addColumn<FakeHttpResponse>("gemini");
        QTest::addColumn<QString>("result"); // or the error
        QTest::addRow("mimo") << true << FakeHttpResponse() << "Kalimat satu. Dua. Tiga.";
        QTest::addRow("gemini") << false << FakeHttpResponse::json(geminiAnswer("Wawasan Gemini."))
                                << "Wawasan Gemini.";
        // The chat would show the notice about blocking as an answer, but as an insight it would
        // pass for advice, so here it has to fail.
        QTest::addRow("gemini blocked is a failure")
            << false << FakeHttpResponse::json(R"({"candidates":[{"finishReason":"SAFETY"}]})")
            << "Gagal menghubungi AI. Pastikan terhubung ke internet.";
        QTest::addRow("gemini empty is a failure") << false << FakeHttpResponse::json(R"({"candidates":[]})")
                                                   << "Gagal menghubungi AI. Pastikan terhubung ke internet.";
    }
    // Result texts and error messages share one column: whichever the operation yields lands in
    // got and is compared with it.
    void insight()
    {
        QFETCH(bool, mimoWorks);
        QFETCH(FakeHttpResponse, gemini);
        QFETCH(QString, result);
        if (mimoWorks)
            m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(" Kalimat satu. Dua. Tiga. ")));
        else
            mimoFailsTwice();
        // Queued in every row, but the MiMo row never uses it.
        m_gemini->enqueue(gemini);
        QString got;
        try {
            got = TestSupport::wait(service().generateMonthlyInsight({tx(1000, kNow)}, {}, {}));
        } catch (const AppException &e) {
            got = e.message();
        }
        QCOMPARE(got, result);
        if (!mimoWorks) {
            const QJsonObject config = m_gemini->requests().first().json()["generationConfig"].toObject();
            QCOMPARE(config["maxOutputTokens"].toInt(), 512);
            QCOMPARE(config["temperature"].toDouble(), 0.7);
        } else {
            QCOMPARE(m_mimo->requests().first().json()["temperature"].toDouble(), 0.7);
        }
    }

    // Without any key the provider still hands out a service. Later, each change of a key or base
    // URL must give a new one and raise serviceChanged once.
    void providerRebuildsOnKeyChange()
    {
        AiKeys keys;
        GeminiServiceProvider provider(&keys, &m_nam, options());
        QSignalSpy spy(&provider, &GeminiServiceProvider::serviceChanged);
        const auto first = provider.service();
        QVERIFY(first && !first->client().hasGeminiKey());

        keys.setGeminiApiKey(kGeminiKey);
        QCOMPARE(spy.size(), 1);
        QVERIFY(provider.service() != first);
        QCOMPARE(provider.service()->client().geminiApiKey(), kGeminiKey);

        keys.setGeminiApiKey(kGeminiKey); // unchanged: nothing rebuilt
        // Only the Gemini key was ever set, so the empty strings equal the current values and
        // nothing may be rebuilt.
        keys.setKeys(kGeminiKey, QString(), QString());
        QCOMPARE(spy.size(), 1);

        // Two values change in one call, yet the signal count rises only from 1 to 2, so listeners
        // do not see a half-changed state.
        keys.setKeys(kGeminiKey, kMimoKey, QStringLiteral("https://mimo.example/v1"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(provider.service()->client().mimoApiKey(), kMimoKey);
        QCOMPARE(provider.service()->client().mimoBaseUrl(), QStringLiteral("https://mimo.example/v1"));
    }

    // An operation already running ends on the service it started with, even
    // when a key change has replaced that service meanwhile.
    void runningOperationOutlivesReplacement()
    {
        AiKeys keys;
        keys.setMimoApiKey(kMimoKey);
        auto provider = std::make_unique<GeminiServiceProvider>(&keys, &m_nam, options());
        FakeHttpResponse slow = FakeHttpResponse::json(mimoAnswer(R"({"amount": 7000})"));
        // The delay keeps the request open while the next steps change the key and destroy the
        // provider; with an immediate answer the overlap would not be tested.
        slow.delayMs = 300;
        m_mimo->enqueue(slow);
        // The task is kept and not awaited yet, so it has to hold everything it needs beyond this
        // statement.
        auto task = provider->service()->parseTextToTransaction(QStringLiteral("parkir 7rb"));
        keys.setMimoApiKey(QStringLiteral("other-key-000"));
        // With the provider gone as well, nothing in the test owns the old service any more; only
        // the running task can keep it alive.
        provider.reset();
        // The task is moved into wait(), which runs it to its end. The amount 7000 comes from the
        // answer queued before the key change.
        QCOMPARE(TestSupport::wait(std::move(task)).amount, qint64(7000));
    }
};

// QImage works without a GUI application, so the picture tests need no display either.
QTEST_GUILESS_MAIN(TestAiService)
#include "test_ai_service.moc"
