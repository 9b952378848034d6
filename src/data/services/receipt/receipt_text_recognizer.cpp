/*
 * Hands an image path to the receipt reader and returns only the recognised text; an exception
 * from the scan passes on to the awaiting caller.
 */
#include "data/services/receipt/receipt_text_recognizer.h"

#include "data/services/receipt/local_ocr_service.h"

ReceiptTextRecognizer::ReceiptTextRecognizer(const LocalOcrService *reader)
    : m_reader(reader ? reader : &ocrServiceProvider())
{}

QCoro::Task<QString> ReceiptTextRecognizer::recognizeText(QString imagePath)
{
    const LocalOcrService *reader = m_reader;
    const ReceiptScanResult result = co_await reader->scanReceipt(std::move(imagePath));
    co_return result.rawText;
}
