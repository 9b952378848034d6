/*
 * Gathers one sentence, typed, suggested or dictated, and starts a single background task with it.
 * Dictated words go into the same text as typed ones. A stop by tap or by the recognizer's own
 * status runs stopListening, which pauses and then submits, while an error stops without
 * submitting. The ways to send meet in submit, where m_submitted lets one through. Speech
 * callbacks and coroutines hold a QPointer, because the tab can close while they wait.
 */
#include "ai_text_tab.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"
#include "presentation/app/app.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

AiTextController::AiTextController(QObject *parent) : SpeechDictation(QStringLiteral("Speech stop failed: "), parent)
{
    // Prepares speech ahead of the first tap; if this fails, startListening tries again.
    Async::detach(initSpeech(), lcUi(), QStringLiteral("Failed to initialize speech: "));
}

QStringList AiTextController::examples()
{
    return {QStringLiteral("Beli kopi starbucks 50 ribu"), QStringLiteral("Gajian masuk 5 juta"),
            QStringLiteral("Makan bakso tadi siang 25 ribu"), QStringLiteral("Bayar tagihan listrik 300 ribu")};
}

QString AiTextController::hint()
{
    return QStringLiteral("Cth: \"") + examples().constFirst() + QStringLiteral("\"");
}

void AiTextController::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void AiTextController::useSuggestion(const QString &sentence)
{
    // Only fills the field; the sentence is not sent until submit is called.
    setText(sentence);
}

void AiTextController::submit()
{
    const QString sentence = m_text.trimmed();
    // Once handed over the hub is closing: a second send, keyboard submit
    // or the automatic one after dictation must not start a second task.
    if (sentence.isEmpty() || m_submitted)
        return;
    App *app = App::instance();
    BackgroundTaskNotifier *tasks = app ? app->backgroundTaskProvider() : nullptr;
    // This check precedes m_submitted, so a sentence that could not be handed over can be sent
    // again later.
    if (!tasks) {
        qCWarning(lcUi).noquote() << "AiTextTab: no background-task holder, sentence not submitted";
        return;
    }
    // Set before the task starts, so a submit triggered from within that call already returns at
    // the check above.
    m_submitted = true;
    tasks->startAiText(sentence);
    Q_EMIT submitted();
}

void AiTextController::toggleListening()
{
    if (isListening())
        stopAndSubmit();
    else
        Async::detach(startListening(), lcUi(), QStringLiteral("AiTextTab: "));
}

void AiTextController::stopAndSubmit()
{
    Async::detach(stopListening(true), lcUi(), QStringLiteral("AiTextTab: "));
}

QCoro::Task<> AiTextController::initSpeech()
{
    QPointer self(this);
    QPointer<SpeechRecognizer> speech = recognizer();
    if (!speech)
        co_return;
    try {
        // The recognizer may call back after the tab is gone, so the callbacks capture the guarded
        // pointer instead of this.
        auto onStatus = [self](const QString &status) {
            if (self)
                self->onStatus(status);
        };
        auto onError = [self](const SpeechError &error) {
            if (self)
                self->onError(error);
        };
        QCoro::Task<bool> init = speech->initialize(this, std::move(onStatus), std::move(onError));
        const bool available = co_await std::move(init);
        if (!self)
            co_return;
        setSpeechAvailable(available);
    } catch (const std::exception &e) {
        // A failure leaves the availability as it was, and a later tap on the microphone can try
        // again.
        qCWarning(lcUi).noquote() << QStringLiteral("Failed to initialize speech: ") + Errors::displayText(e);
    }
}

QCoro::Task<> AiTextController::startListening()
{
    QPointer self(this);
    if (!isSpeechAvailable()) {
        co_await initSpeech();
        if (!self)
            co_return;
    }
    // Asked again because initSpeech reports failure only through this flag; it does not raise.
    if (!isSpeechAvailable()) {
        ToastController::instance()->error(
            QStringLiteral("Izin mikrofon/speech ditolak atau tidak didukung pada perangkat ini."));
        co_return;
    }
    // The second argument is ignored: each result replaces the whole text, including anything
    // typed before.
    auto onResult = [self](const QString &words, bool) {
        if (self)
            self->setText(words);
    };
    SpeechListenOptions options;
    options.listenMode = SpeechListenOptions::Mode::confirmation;
    // The bar stays until the user taps stop, which then submits what the field holds.
    QCoro::Task<> listening = listen(options, std::move(onResult), QStringLiteral("Speech error: "));
    co_await std::move(listening);
}

QCoro::Task<> AiTextController::stopListening(bool submitAfterwards)
{
    // A tap, a status and an error can each ask for a stop; once dictation has ended, a further
    // request returns here and submits nothing.
    if (!isListening())
        co_return;
    QPointer self(this);
    // Dictation is ended before the wait, and the session it returns tells the recognizer which
    // one to stop.
    const SpeechSession session = endListening();
    QPointer<SpeechRecognizer> speech = recognizer();
    if (speech) {
        try {
            co_await speech->stop(session);
        } catch (const std::exception &e) {
            // A failed stop is only logged, and the text gathered so far is still submitted when
            // that was asked for.
            qCWarning(lcUi).noquote() << QStringLiteral("Speech error: ") + Errors::displayText(e);
        }
    }
    if (!self || !submitAfterwards)
        co_return;
    // The text is read after this pause, so a change made during it is part of the sentence sent.
    co_await QCoro::sleepFor(std::chrono::milliseconds(submitDelayMs));
    if (!self)
        co_return;
    if (!m_text.trimmed().isEmpty())
        submit();
}

void AiTextController::onStatus(const QString &status)
{
    qCInfo(lcUi).noquote() << QStringLiteral("Speech status: ") + status;
    // The recognizer can finish by itself, which counts as a tap on stop. The isListening test
    // ignores a status that arrives after dictation has ended.
    if ((status == SpeechRecognizer::statusDone() || status == SpeechRecognizer::statusNotListening()) && isListening())
        stopAndSubmit();
}

void AiTextController::onError(const SpeechError &error)
{
    qCWarning(lcUi).noquote() << QStringLiteral("Speech error: ") + error.message;
    // Stops without submitting, so the words recognized so far stay in the field for the user to
    // edit or send.
    Async::detach(stopListening(false), lcUi(), QStringLiteral("AiTextTab: "));
}
