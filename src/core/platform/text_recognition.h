#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// On-device recognition of the Latin-script text in a picture file.
class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;
    /// The whole text recognised in the image at `imagePath` (empty when it
    /// holds none); throws AppException when the picture cannot be read.
    virtual QCoro::Task<QString> recognizeText(QString imagePath) = 0;

    /// The process layer: the one start-up installed, unless replaced; a
    /// refusing stand-in before start-up installed one.
    static TextRecognizer *instance();
    /// Installs the process layer (start-up; not owned).
    static void setProcessInstance(TextRecognizer *recognizer);
    /// Replaces the process layer (tests; not owned, nullptr restores).
    static void setInstance(TextRecognizer *recognizer);
};
