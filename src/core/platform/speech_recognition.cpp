/*
 * Runs one shared dictation at a time and routes platform reports to the screen that owns it. The
 * last dictation's record is the shared state: starting a new one replaces it under a fresh id,
 * and stops and reports carrying another id are ignored. The coroutines test the recogniser, the
 * id or the running flag again after a wait, because another start, a stop or a screen's
 * destruction may have happened meanwhile.
 */
#include "core/platform/speech_recognition.h"

#include "core/async.h"
#include "core/errors.h"
#include "core/logging.h"

namespace {
SpeechRecognizer *s_override = nullptr;

const QString kInterrupted = QStringLiteral("error_interrupted: another dictation took the recogniser over");
} // namespace

SpeechRecognizer *SpeechRecognizer::instance()
{
    static DesktopSpeechRecognizer *desktop = new DesktopSpeechRecognizer();
    return s_override ? s_override : desktop;
}

void SpeechRecognizer::setInstance(SpeechRecognizer *recognizer)
{
    s_override = recognizer;
}

QCoro::Task<bool> SpeechRecognizer::initialize(QObject *screen, StatusHandler onStatus, ErrorHandler onError)
{
    QPointer self(this);
    if (screen) {
        // Connected on the first registration only, so a screen that initialises again does not
        // collect a second connection.
        if (!m_clients.contains(screen))
            connect(screen, &QObject::destroyed, this, [this](QObject *gone) { forgetScreen(gone); });
        m_clients.insert(screen, Client{screen, std::move(onStatus), std::move(onError)});
    }
    // Only success is remembered: after a false answer the next call asks the platform again.
    if (m_available)
        co_return true;
    const bool available = co_await platformInitialize();
    if (!self)
        co_return available;
    m_available = available;
    co_return available;
}

QCoro::Task<SpeechSession> SpeechRecognizer::listen(QObject *screen, SpeechListenOptions options,
                                                    ResultHandler onResult, SoundLevelHandler onSoundLevel)
{
    QPointer self(this);
    if (!m_available)
        throw AppException(QStringLiteral("Speech recognition is not available"));
    if (!screen || !m_clients.contains(screen))
        throw AppException(QStringLiteral("Initialise the speech recogniser before listening"));

    // Take the recogniser over from a running dictation: its screen learns
    // that it ended, and its late reports are dropped from now on.
    const bool wasActive = m_last.active;
    ErrorHandler interrupted;
    if (wasActive && m_last.screenKey != screen) {
        const auto old = m_clients.constFind(m_last.screenKey);
        if (old != m_clients.constEnd())
            interrupted = old->onError;
    }

    const SpeechSession session(m_nextId++);
    // Replaced before the interruption is announced and before any wait. If session 4 runs and 5
    // starts, a report for 4 already fails the id test while 5 is still being prepared.
    m_last = Dictation{session.id(),           screen, screen, true, options.cancelOnError, std::move(onResult),
                       std::move(onSoundLevel)};
    if (interrupted)
        interrupted(SpeechError{kInterrupted, true});
    // The interrupted screen's handler may have deleted the recogniser or started another
    // dictation; this session was then overtaken and never reaches the platform.
    if (!self || m_last.id != session.id())
        co_return session;

    // The platform still runs the older dictation here. While it stops, the new session may itself
    // be stopped or replaced, and must then not start.
    if (wasActive) {
        co_await platformStop();
        if (!self || m_last.id != session.id() || !m_last.active)
            co_return session;
    }
    try {
        co_await platformListen(session, options);
    } catch (...) {
        // A newer dictation may own the record by now, so its running flag is left alone.
        if (self && m_last.id == session.id())
            m_last.active = false;
        throw;
    }
    // Ended while the platform was still starting it (its screen went): the
    // platform listens now, so it is stopped here.
    if (self && m_last.id == session.id() && !m_last.active)
        co_await platformStop();
    co_return session;
}

QCoro::Task<> SpeechRecognizer::stop(SpeechSession session)
{
    if (!session.isValid() || m_last.id != session.id() || !m_last.active)
        co_return;
    // Cleared before the wait, so a second stop in the meantime returns at once. The id stays,
    // which lets late results through.
    m_last.active = false;
    co_await platformStop();
}

bool SpeechRecognizer::isListening(SpeechSession session) const
{
    return session.isValid() && m_last.id == session.id() && m_last.active;
}

SpeechSession SpeechRecognizer::activeSession() const
{
    return m_last.active ? SpeechSession(m_last.id) : SpeechSession();
}

// Runs while the screen is being destroyed, so the pointer serves only as a key and is not
// dereferenced. The comparison uses the raw key because the QPointer is already null by then.
void SpeechRecognizer::forgetScreen(QObject *screen)
{
    m_clients.remove(screen);
    if (m_last.screenKey != screen)
        return;
    m_last.onResult = {};
    m_last.onSoundLevel = {};
    if (m_last.active) {
        m_last.active = false;
        // A slot cannot wait for the platform, so the stop runs detached and a failure goes to the
        // log.
        Async::detach(platformStop(), lcApp(), QStringLiteral("Speech stop failed:"));
    }
}

// The pointer leads into the hash and holds only until the registrations change, so callers copy
// the handler out before calling it.
const SpeechRecognizer::Client *SpeechRecognizer::clientOf(SpeechSession session) const
{
    if (!session.isValid() || m_last.id != session.id() || !m_last.screen)
        return nullptr;
    const auto it = m_clients.constFind(m_last.screenKey);
    return it == m_clients.constEnd() ? nullptr : &*it;
}

bool SpeechRecognizer::reportStatus(SpeechSession session, const QString &status)
{
    if (!session.isValid() || m_last.id != session.id())
        return false;
    // Cleared before the handler runs, so a handler that asks sees the session ended; this happens
    // even when no handler takes the status.
    if (status == statusDone() || status == statusNotListening())
        m_last.active = false;
    const Client *client = clientOf(session);
    if (!client || !client->onStatus)
        return false;
    const StatusHandler handler = client->onStatus; // the handler may replace the registration
    handler(status);
    return true;
}

bool SpeechRecognizer::reportError(SpeechSession session, const SpeechError &error)
{
    if (!session.isValid() || m_last.id != session.id())
        return false;
    // A passing error leaves the session running, and so does a permanent one when the dictation
    // was started with cancelOnError off.
    if (error.permanent && m_last.cancelOnError)
        m_last.active = false;
    const Client *client = clientOf(session);
    if (!client || !client->onError)
        return false;
    const ErrorHandler handler = client->onError;
    handler(error);
    return true;
}

bool SpeechRecognizer::reportResult(SpeechSession session, const QString &words, bool isFinal)
{
    // The running flag is not tested, because results may arrive after a stop.
    if (!session.isValid() || m_last.id != session.id() || !m_last.screen || !m_last.onResult)
        return false;
    // Copied because the handler may start a new dictation, which overwrites the stored function
    // while it is still executing.
    const ResultHandler handler = m_last.onResult;
    handler(words, isFinal);
    return true;
}

bool SpeechRecognizer::reportSoundLevel(SpeechSession session, double level)
{
    if (!session.isValid() || m_last.id != session.id() || !m_last.screen || !m_last.onSoundLevel)
        return false;
    const SoundLevelHandler handler = m_last.onSoundLevel;
    handler(level);
    return true;
}

QCoro::Task<bool> DesktopSpeechRecognizer::platformInitialize()
{
    co_return false;
}

QCoro::Task<> DesktopSpeechRecognizer::platformListen(SpeechSession, const SpeechListenOptions &)
{
    // The co_return after the throw makes this a coroutine, so the exception comes out at the
    // caller's co_await.
    throw AppException(QStringLiteral("Speech recognition is not available on this desktop"));
    co_return;
}

QCoro::Task<> DesktopSpeechRecognizer::platformStop()
{
    co_return;
}
