/*
 * Checks how the text recogniser in use is chosen and that recognition on the desktop fails with
 * the receipt reader's own message. An instance set with setInstance goes before the process-wide
 * one, which in turn replaces a built-in recogniser that refuses. A second test pins down the
 * fake's script: answers come in the order they were added, and each call is recorded.
 */
#include <QtTest>

#include "core/platform/text_recognition.h"
#include "coro_wait.h"
#include "data/services/receipt/local_ocr_service.h"
#include "data/services/receipt/receipt_text_recognizer.h"
#include "fake_text_recognizer.h"
#include "test_main_support.h"

#include <QTemporaryDir>

using TestSupport::failureOf;
using TestSupport::wait;

class TestTextRecognition : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void desktopFailsWithTheReceiptReadersMessage()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("cap_1.jpg"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("jpeg");
        file.close();

        // Before start-up installs the layer, a stand-in refuses.
        QCOMPARE(failureOf(TextRecognizer::instance()->recognizeText(picture)),
                 QStringLiteral("No text recognition is installed"));

        ReceiptTextRecognizer desktop;
        TextRecognizer::setProcessInstance(&desktop);
        QCOMPARE(TextRecognizer::instance(), &desktop);
        // The message is the same for an existing and a missing picture, so the caller is not told
        // of a file problem when recognition itself is unsupported.
        for (const QString &path : {picture, dir.filePath(QStringLiteral("missing.jpg"))}) {
            try {
                wait(TextRecognizer::instance()->recognizeText(path));
                QFAIL("text was recognised");
            } catch (const UserException &e) {
                QCOMPARE(e.message(), LocalOcrService::unsupportedMessage());
            }
        }
        QVERIFY(QFile::exists(picture)); // the reader leaves the file alone

        FakeTextRecognizer fake;
        TextRecognizer::setInstance(&fake);
        QCOMPARE(TextRecognizer::instance(), &fake);
        // Clearing the override falls back to the process-wide recogniser, not to the refusing
        // one.
        TextRecognizer::setInstance(nullptr);
        QCOMPARE(TextRecognizer::instance(), &desktop);
        // The recogniser is a local object, so it has to be uninstalled before it goes out of
        // scope.
        TextRecognizer::setProcessInstance(nullptr);
    }

    void fakeAnswersItsScriptInOrder()
    {
        QTemporaryDir dir;
        const QString picture = dir.filePath(QStringLiteral("scan.jpg"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        FakeTextRecognizer fake;
        fake.addText(QStringLiteral("TOKO MAJU\nTOTAL Rp 25.000\nTerima kasih"));
        fake.addText(QStringLiteral("TOTAL 25.000"));
        fake.addFailure(QStringLiteral("blurred"));
        QCOMPARE(wait(fake.recognizeText(picture)), QStringLiteral("TOKO MAJU\nTOTAL Rp 25.000\nTerima kasih"));
        // Removed between two calls to show that the fake notes whether the file exists at each
        // call, and answers from its script either way.
        QFile::remove(picture);
        QCOMPARE(wait(fake.recognizeText(picture)), QStringLiteral("TOTAL 25.000"));
        QCOMPARE(failureOf(fake.recognizeText(picture)), QStringLiteral("blurred"));
        QCOMPARE(wait(fake.recognizeText(picture)), QString()); // script used up
        // The failed call and the one past the end of the script are recorded too.
        QCOMPARE(fake.paths.size(), 4);
        QCOMPARE(fake.fileExisted, QList<bool>({true, false, false, false}));
    }
};

QTEST_GUILESS_MAIN(TestTextRecognition)
#include "test_text_recognition.moc"
