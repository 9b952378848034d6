#pragma once

#include "domain/entities/transaction.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

/// The local parse of a receipt's recognised text.
struct ReceiptParse
{
    qint64 amount = 0;               ///< the total in whole rupiah; 0 when none was found
    std::optional<QString> merchant; ///< the merchant's name as found
    std::optional<QDateTime> date;   ///< the receipt's date
    double confidence = 0;           ///< 0 to 1: how sure the parse is of its total
};

/// What a scan of a receipt photo gives.
struct ReceiptScanResult
{
    ReceiptParse parse; ///< the local parse of `rawText`
    QString rawText;    ///< everything recognised on the receipt
};

// The on-device reader of receipt photos. This desktop build has no text
// recognition, so `scanReceipt` always fails with its message; the receipt
// task then relies on the model services alone.
class LocalOcrService
{
public:
    /// The message of a scan on a platform without on-device recognition.
    static QString unsupportedMessage();

    /// Recognises and parses a receipt photo; here it always raises
    /// `unsupportedMessage()` without touching the file.
    QCoro::Task<ReceiptScanResult> scanReceipt(QString imagePath) const;
    /// A proposed expense of category "Belanja" from a local parse; never fails.
    static Transaction buildTransactionFromParse(const ReceiptParse &parse);
};

/// `ocrServiceProvider`: the one LocalOcrService, created on first use.
LocalOcrService &ocrServiceProvider();
