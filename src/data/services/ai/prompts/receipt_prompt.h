#pragma once

#include <QString>

/// The prompt that asks a model for the transaction of a receipt's text (passed trimmed).
QString buildReceiptExtractionPrompt(const QString &receiptText);
/// The same prompt for a receipt sent as an image: a fixed line stands in for the text.
QString buildReceiptImageExtractionPrompt();
