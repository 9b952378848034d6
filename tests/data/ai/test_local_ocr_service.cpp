/*
 * Checks two halves of receipt reading: a scan, which is expected to throw a UserException with
 * one fixed text for each path tried, and the mapping of a ReceiptParse onto a Transaction. The
 * clock is pinned before each data row and released after it, so a parse without a date can be
 * compared with an exact time.
 */
#include <QtTest>

#include "core/clock.h"
#include "core/errors.h"
#include "data/services/receipt/local_ocr_service.h"

#include "coro_wait.h"

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QDateTime>)

namespace {
// Differs from the receipt day used below in both day and hour, so a fallback to the clock can't
// pass for the parsed date.
const QDateTime kNow(QDate(2024, 6, 15), QTime(10, 30));
}

class TestLocalOcrService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        Clock::setNowForTesting([] { return kNow; });
    }
    void cleanup() { Clock::setNowForTesting({}); }

    void scanAlwaysFailsWithItsMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("missing file") << "/no/such/receipt.jpg";
        QTest::addRow("empty path") << QString();
    }
    void scanAlwaysFailsWithItsMessage()
    {
        QFETCH(QString, path);
        // The second round shows that a failed scan changes nothing for the next one.
        for (int i = 0; i < 2; ++i) {
            try {
                TestSupport::wait(ocrServiceProvider().scanReceipt(path));
                QFAIL("the scan succeeded");
            } catch (const UserException &e) {
                QCOMPARE(e.message(),
                         QStringLiteral("Scan struk luring (local OCR) saat ini hanya didukung di perangkat Android & "
                                        "iOS. Silakan gunakan emulator/perangkat mobile atau input manual."));
            }
        }
    }

    void buildTransactionFromParse_data()
    {
        QTest::addColumn<std::optional<QString>>("merchant");
        QTest::addColumn<std::optional<QDateTime>>("date");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QDateTime>("expectedDate");
        const QDateTime receiptDay(QDate(2024, 6, 1), QTime(0, 0));
        QTest::addRow("merchant") << std::optional<QString>("Indomaret") << std::optional(receiptDay) << "Indomaret"
                                  << receiptDay;
        QTest::addRow("merchant trimmed")
            << std::optional<QString>("  Alfamart \n") << std::optional(receiptDay) << "Alfamart" << receiptDay;
        // Trimming leaves two letters, too few for a merchant name, so the default note is
        // expected.
        QTest::addRow("two letters") << std::optional<QString>(" AB ") << std::optional(receiptDay) << "Scan Struk"
                                     << receiptDay;
        // Five characters are long enough, but without a letter they don't count as a name either.
        QTest::addRow("digits only") << std::optional<QString>("12345") << std::optional(receiptDay) << "Scan Struk"
                                     << receiptDay;
        QTest::addRow("nothing") << std::optional<QString>() << std::optional<QDateTime>() << "Scan Struk" << kNow;
    }
    void buildTransactionFromParse()
    {
        QFETCH(std::optional<QString>, merchant);
        QFETCH(std::optional<QDateTime>, date);
        QFETCH(QString, note);
        QFETCH(QDateTime, expectedDate);
        ReceiptParse parse;
        parse.amount = 52500;
        parse.merchant = merchant;
        parse.date = date;
        parse.confidence = 0.6;
        const Transaction t = LocalOcrService::buildTransactionFromParse(parse);
        QCOMPARE(t.amount, qint64(52500));
        QVERIFY(t.isExpense);
        QCOMPARE(t.category, QStringLiteral("Belanja"));
        QCOMPARE(t.note.value_or(QString()), note);
        QCOMPARE(t.date, expectedDate);
        // A parse knows neither user nor stored row, so the ids stay empty and both flags false.
        QVERIFY(!t.id && !t.userId && !t.pbId && !t.isSynced && !t.isDeleted);
    }
};

QTEST_GUILESS_MAIN(TestLocalOcrService)
#include "test_local_ocr_service.moc"
