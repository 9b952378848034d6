/*
 * Runs one controller's dictation on the shared recogniser and mirrors its state into properties.
 * listen marks the state as listening before the recogniser answers, then stores the session;
 * endListening resets the state and hands that session to the caller, who must stop it. The
 * attempt counter links the two when a stop overtakes a start.
 */
#include "presentation/widgets/speech_dictation.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"

SpeechDictation::SpeechDictation(QString stopLog, QObject *parent)
    : QObject(parent),
      m_speech(SpeechRecognizer::instance()),
      m_stopLog(std::move(stopLog))
{}

SpeechDictation::~SpeechDictation()
{
    // A destructor cannot await, so the stop runs on detached, with the log text passed along.
    if (m_speech && m_session.isValid())
        Async::detach(m_speech->stop(m_session), lcUi(), m_stopLog);
}

void SpeechDictation::setSpeechAvailable(bool available)
{
    if (available == m_speechAvailable)
        return;
    m_speechAvailable = available;
    Q_EMIT speechAvailableChanged();
}

void SpeechDictation::setListening(bool listening)
{
    if (listening == m_listening)
        return;
    m_listening = listening;
    Q_EMIT listeningChanged();
}

void SpeechDictation::setSoundLevel(double level)
{
    // qFuzzyCompare is relative and unfit for values at 0, hence the + 1: 0 and 1e-13 compare as 1
    // and 1.0000000000001, which count as equal.
    if (qFuzzyCompare(level + 1, m_soundLevel + 1))
        return;
    m_soundLevel = level;
    Q_EMIT soundLevelChanged();
}

QCoro::Task<> SpeechDictation::listen(SpeechListenOptions options, SpeechRecognizer::ResultHandler onResult,
                                      QString failureLog)
{
    // The controller may be destroyed during an await, so members are touched afterwards only once
    // self is checked.
    QPointer self(this);
    QPointer<SpeechRecognizer> speech = m_speech;
    if (!speech)
        co_return;
    const quint64 attempt = ++m_listenAttempt;
    setListening(true);
    setSoundLevel(0);
    SpeechRecognizer::SoundLevelHandler onLevel = [self](double level) {
        if (self)
            self->setSoundLevel(level);
    };
    try {
        QCoro::Task<SpeechSession> listening = speech->listen(this, options, std::move(onResult), std::move(onLevel));
        const SpeechSession session = co_await std::move(listening);
        if (!self)
            co_return;
        // For example, listen takes attempt 1 and endListening raises the counter to 2; the late
        // answer finds 1 against 2.
        if (attempt != m_listenAttempt) {
            // Stopped (a quick push-to-talk) before the recogniser answered:
            // that stop could not name this dictation, so it ends here.
            if (speech)
                co_await speech->stop(session);
            co_return;
        }
        m_session = session;
    } catch (const std::exception &e) {
        // Also reached when the late stop above throws; it uses no member, as the object may be
        // gone.
        qCWarning(lcUi).noquote() << failureLog + Errors::displayText(e);
    }
}

SpeechSession SpeechDictation::endListening()
{
    // Raised even when nothing is pending, which is harmless: only a listen still awaiting its
    // answer compares it.
    ++m_listenAttempt;
    setListening(false);
    setSoundLevel(0);
    return m_session;
}
