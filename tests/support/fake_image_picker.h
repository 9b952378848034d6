#pragma once

#include "core/errors.h"
#include "core/platform/image_picker.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorosignal.h>

// An image picker that answers from a script: a path, a cancel or a
// failure (a UserException with the message), taken from the front; a
// cancel when the script is empty. With `hold` set each pick waits until the
// test calls release(), as a dialog the user has not answered yet.
class FakeImagePicker : public QObject, public ImagePicker
{
    Q_OBJECT
public:
    struct Answer
    {
        enum class Kind { path, cancel, failure };
        Kind kind = Kind::cancel;
        QString text;
        static Answer file(const QString &path) { return {Kind::path, path}; }
        static Answer cancelled() { return {Kind::cancel, {}}; }
        static Answer failing(const QString &message) { return {Kind::failure, message}; }
    };
    struct Call
    {
        ImageSource source;
        ImagePickOptions options;
    };

    QList<Answer> answers;
    QList<Call> calls;
    bool hold = false;
    int waiting = 0; // picks held open now

    void release() { Q_EMIT released(); }

    QCoro::Task<std::optional<QString>> pickImage(ImageSource source, ImagePickOptions options) override
    {
        QPointer self(this);
        calls.append({source, options});
        if (hold) {
            ++waiting;
            co_await qCoro(this, &FakeImagePicker::released);
            if (!self)
                co_return std::nullopt;
            --waiting;
        }
        const Answer answer = answers.isEmpty() ? Answer::cancelled() : answers.takeFirst();
        if (answer.kind == Answer::Kind::failure)
            throw UserException(answer.text);
        if (answer.kind == Answer::Kind::cancel)
            co_return std::nullopt;
        co_return answer.text;
    }

Q_SIGNALS:
    void released();
};
