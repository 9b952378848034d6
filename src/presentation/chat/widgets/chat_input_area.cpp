/*
 * Turns microphone presses into dictation for the chat composer. A tap toggles it and a long press
 * keeps it running until release; recognised words leave as a signal, and the view hands the
 * field's text back through setText. Taps, releases and recogniser events all stop through
 * stopListening, whose flag decides whether a request to send may follow. Code that resumes after
 * a wait tests a QPointer first, because the page may have closed meanwhile.
 */
#include "presentation/chat/widgets/chat_input_area.h"

#include "core/async.h"
#include "core/logging.h"

#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <chrono>

ChatInputController::ChatInputController(QObject *parent)
    : SpeechDictation(QStringLiteral("Chat speech stop: "), parent)
{
    Async::detach(initSpeech(), lcUi(), QStringLiteral("Chat speech init: "));
}

void ChatInputController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT hasTextChanged();
}

QCoro::Task<> ChatInputController::initSpeech()
{
    QPointer self(this);
    SpeechRecognizer *speech = recognizer();
    if (!speech)
        co_return;
    SpeechRecognizer::StatusHandler onStatus = [self](const QString &status) {
        if (!self || !self->isListening())
            return;
        // A recogniser that ends by itself counts as a press on stop, so the words are sent; an
        // error ends dictation and leaves them unsent.
        if (status == SpeechRecognizer::statusDone() || status == SpeechRecognizer::statusNotListening())
            Async::detach(self->stopListening(true));
    };
    SpeechRecognizer::ErrorHandler onError = [self](const SpeechError &) {
        if (self)
            Async::detach(self->stopListening(false));
    };
    bool available = false;
    try {
        QCoro::Task<bool> init = speech->initialize(this, std::move(onStatus), std::move(onError));
        available = co_await std::move(init);
    } catch (const std::exception &) {
        available = false; // silently unavailable
    }
    if (!self)
        co_return;
    setSpeechAvailable(available);
}

QCoro::Task<> ChatInputController::startListening()
{
    QPointer self(this);
    // Initialization that failed earlier is tried again here, at each start.
    if (!isSpeechAvailable()) {
        co_await initSpeech();
        if (!self)
            co_return;
    }
    // Tested after the wait, during which another start may have begun listening.
    if (!isSpeechAvailable() || isListening())
        co_return;
    SpeechListenOptions options;
    options.localeId = QStringLiteral("id_ID");
    options.listenMode = SpeechListenOptions::Mode::dictation;
    options.partialResults = true;
    options.onDevice = false;
    options.cancelOnError = true;
    options.sampleRate = 0;
    options.autoPunctuation = false;
    options.enableHapticFeedback = false;
    SpeechRecognizer::ResultHandler onResult = [self](const QString &words, bool) {
        if (self)
            Q_EMIT self->recognized(words);
    };
    // The composer stays dictating until the user presses stop.
    QCoro::Task<> listening = listen(options, std::move(onResult), QStringLiteral("Chat dictation could not start: "));
    co_await std::move(listening);
}

QCoro::Task<> ChatInputController::stopListening(bool send)
{
    if (!isListening())
        co_return;
    QPointer self(this);
    const SpeechSession session = endListening();
    if (SpeechRecognizer *speech = recognizer())
        co_await speech->stop(session);
    if (!self || !send)
        co_return;
    // Late results still land in the field meanwhile.
    co_await QCoro::sleepFor(std::chrono::milliseconds(sendDelayMs));
    // Read only after the delay, so words that came late count, and a field emptied meanwhile or
    // holding just spaces sends nothing.
    if (self && self->hasText())
        Q_EMIT self->sendRequested();
}

void ChatInputController::micTap()
{
    if (isListening())
        Async::detach(stopListening(true), lcUi(), QStringLiteral("Chat speech stop: "));
    else
        Async::detach(startListening(), lcUi(), QStringLiteral("Chat speech start: "));
}

void ChatInputController::holdStarted()
{
    // A hold refused here leaves m_holding false, so letting go does not stop a dictation that a
    // tap began.
    if (hasText() || isListening())
        return;
    m_holding = true;
    Async::detach(startListening(), lcUi(), QStringLiteral("Chat speech start: "));
}

void ChatInputController::released()
{
    if (!m_holding)
        return;
    m_holding = false;
    Async::detach(stopListening(true), lcUi(), QStringLiteral("Chat speech stop: "));
}
