#pragma once

#include "core/platform/text_recognition.h"

class LocalOcrService;

// The text recognition of this desktop: the receipt reader's recognition,
// which this build lacks, so every call fails with the reader's message.
// Start-up installs it as the process layer.
class ReceiptTextRecognizer : public TextRecognizer
{
public:
    /// Over `reader` (not owned; the process reader when null).
    explicit ReceiptTextRecognizer(const LocalOcrService *reader = nullptr);
    QCoro::Task<QString> recognizeText(QString imagePath) override;

private:
    const LocalOcrService *m_reader;
};
