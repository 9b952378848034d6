/*
 * Refuses photo scans with a fixed message, and turns an already parsed receipt into a proposed
 * expense.
 */
#include "data/services/receipt/local_ocr_service.h"

#include "core/clock.h"
#include "core/errors.h"

#include <QRegularExpression>

QString LocalOcrService::unsupportedMessage()
{
    return QStringLiteral("Scan struk luring (local OCR) saat ini hanya didukung di perangkat Android & iOS. "
                          "Silakan gunakan emulator/perangkat mobile atau input manual.");
}

QCoro::Task<ReceiptScanResult> LocalOcrService::scanReceipt(QString imagePath) const
{
    Q_UNUSED(imagePath);
    throw UserException(unsupportedMessage());
    co_return ReceiptScanResult{}; // makes this a coroutine, so the error travels through the task
}

Transaction LocalOcrService::buildTransactionFromParse(const ReceiptParse &parse)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    QString note = QStringLiteral("Scan Struk");
    if (parse.merchant && !parse.merchant->isEmpty()) {
        const QString merchant = parse.merchant->trimmed();
        // The trimmed name becomes the note only when it is longer than two characters and not all
        // digits: "Warung" is used, while "AB" and "00123" keep "Scan Struk".
        if (merchant.size() > 2 && !digitsOnly.match(merchant).hasMatch())
            note = merchant;
    }
    Transaction t;
    // A total of 0, meaning none was found, passes through unchanged, so the caller has to expect
    // it.
    t.amount = parse.amount;
    t.isExpense = true;
    t.category = QStringLiteral("Belanja");
    // A receipt without a date is dated to the present moment.
    t.date = parse.date.value_or(Clock::now());
    t.note = note;
    return t;
}

LocalOcrService &ocrServiceProvider()
{
    static LocalOcrService service;
    return service;
}
