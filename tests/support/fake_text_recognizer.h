#pragma once

#include "core/errors.h"
#include "core/platform/text_recognition.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <optional>

// Text recognition answering a scripted text, or a failure, per call, taken
// from the front (an empty text when the script has run out). It records
// each call's path and whether the file was there at that moment.
class FakeTextRecognizer : public TextRecognizer
{
public:
    struct Answer
    {
        QString text;
        std::optional<QString> error;
    };

    QList<Answer> answers;
    QStringList paths;
    QList<bool> fileExisted;

    void addText(const QString &text) { answers.append({text, std::nullopt}); }
    void addFailure(const QString &message) { answers.append({QString(), message}); }

    QCoro::Task<QString> recognizeText(QString imagePath) override
    {
        paths.append(imagePath);
        fileExisted.append(QFileInfo::exists(imagePath));
        const Answer answer = answers.isEmpty() ? Answer{} : answers.takeFirst();
        if (answer.error)
            throw AppException(*answer.error);
        co_return answer.text;
    }
};
