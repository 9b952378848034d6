#include "core/platform/text_recognition.h"

#include "core/errors.h"

namespace {
TextRecognizer *s_process = nullptr;
TextRecognizer *s_override = nullptr;

// Stands in until start-up installs the process layer.
class NoTextRecognizer : public TextRecognizer
{
public:
    QCoro::Task<QString> recognizeText(QString) override
    {
        // The co_return below makes this a coroutine, so the failure surfaces at the co_await.
        throw AppException(QStringLiteral("No text recognition is installed"));
        co_return QString();
    }
};
} // namespace

TextRecognizer *TextRecognizer::instance()
{
    static NoTextRecognizer none;
    if (s_override)
        return s_override;
    return s_process ? s_process : &none;
}

void TextRecognizer::setProcessInstance(TextRecognizer *recognizer)
{
    s_process = recognizer;
}

void TextRecognizer::setInstance(TextRecognizer *recognizer)
{
    s_override = recognizer;
}
