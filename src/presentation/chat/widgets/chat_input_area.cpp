#include "presentation/chat/widgets/chat_input_area.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <chrono>

ChatInputController::ChatInputController(QObject *parent) : QObject(parent)
{
    Async::detach(initSpeech(), lcUi(), QStringLiteral("Chat speech init: "));
}

ChatInputController::~ChatInputController()
{
    // Only this composer's own dictation ends; the recogniser forgets our handlers.
    if (m_session.isValid()) {
        if (SpeechRecognizer *recognizer = SpeechRecognizer::instance())
            Async::detach(recognizer->stop(m_session), lcUi(), QStringLiteral("Chat speech stop: "));
    }
}

void ChatInputController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT hasTextChanged();
}

void ChatInputController::setListening(bool listening)
{
    if (listening == m_listening)
        return;
    m_listening = listening;
    Q_EMIT listeningChanged();
}

void ChatInputController::setSoundLevel(double level)
{
    if (qFuzzyCompare(level + 1, m_soundLevel + 1))
        return;
    m_soundLevel = level;
    Q_EMIT soundLevelChanged();
}

QCoro::Task<> ChatInputController::initSpeech()
{
    QPointer self(this);
    SpeechRecognizer *recognizer = SpeechRecognizer::instance();
    if (!recognizer)
        co_return;
    SpeechRecognizer::StatusHandler onStatus = [self](const QString &status) {
        if (!self || !self->m_listening)
            return;
        if (status == SpeechRecognizer::statusDone() || status == SpeechRecognizer::statusNotListening())
            Async::detach(self->stopListening(true));
    };
    SpeechRecognizer::ErrorHandler onError = [self](const SpeechError &) {
        if (self)
            Async::detach(self->stopListening(false));
    };
    bool available = false;
    try {
        available = co_await recognizer->initialize(this, std::move(onStatus), std::move(onError));
    } catch (const std::exception &) {
        available = false; // silently unavailable
    }
    if (!self)
        co_return;
    if (available != m_speechAvailable) {
        m_speechAvailable = available;
        Q_EMIT speechAvailableChanged();
    }
}

QCoro::Task<> ChatInputController::startListening()
{
    QPointer self(this);
    if (!m_speechAvailable) {
        co_await initSpeech();
        if (!self)
            co_return;
    }
    SpeechRecognizer *recognizer = SpeechRecognizer::instance();
    if (!m_speechAvailable || !recognizer || m_listening)
        co_return;
    const quint64 attempt = ++m_listenAttempt;
    setListening(true);
    setSoundLevel(0);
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
    SpeechRecognizer::SoundLevelHandler onLevel = [self](double level) {
        if (self)
            self->setSoundLevel(level);
    };
    try {
        QPointer<SpeechRecognizer> alive(recognizer);
        QCoro::Task<SpeechSession> listening =
            recognizer->listen(this, options, std::move(onResult), std::move(onLevel));
        const SpeechSession session = co_await std::move(listening);
        if (!self)
            co_return;
        if (attempt != m_listenAttempt) {
            // Stopped (a quick push-to-talk) before the recogniser answered:
            // that stop could not name this dictation, so it ends here.
            if (alive)
                co_await alive->stop(session);
            co_return;
        }
        m_session = session;
    } catch (const std::exception &e) {
        // The composer stays dictating until the user presses stop.
        qCWarning(lcUi).noquote() << QStringLiteral("Chat dictation could not start: ") + Errors::displayText(e);
    }
}

QCoro::Task<> ChatInputController::stopListening(bool send)
{
    if (!m_listening)
        co_return;
    QPointer self(this);
    ++m_listenAttempt;
    setListening(false);
    setSoundLevel(0);
    if (SpeechRecognizer *recognizer = SpeechRecognizer::instance()) {
        const SpeechSession session = m_session;
        co_await recognizer->stop(session);
    }
    if (!self || !send)
        co_return;
    // Late results still land in the field meanwhile.
    co_await QCoro::sleepFor(std::chrono::milliseconds(sendDelayMs));
    if (self && self->hasText())
        Q_EMIT self->sendRequested();
}

void ChatInputController::micTap()
{
    if (m_listening)
        Async::detach(stopListening(true), lcUi(), QStringLiteral("Chat speech stop: "));
    else
        Async::detach(startListening(), lcUi(), QStringLiteral("Chat speech start: "));
}

void ChatInputController::holdStarted()
{
    if (hasText() || m_listening)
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
