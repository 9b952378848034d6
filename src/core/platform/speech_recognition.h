#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// How a dictation listens.
struct SpeechListenOptions
{
    enum class Mode { deviceDefault, dictation, search, confirmation };

    QString localeId = QStringLiteral("id_ID");
    Mode listenMode = Mode::confirmation;
    bool partialResults = true; ///< report the words so far, not only the final text
    bool onDevice = false;      ///< insist on on-device recognition
    bool autoPunctuation = false;
    bool enableHapticFeedback = false;
    bool cancelOnError = true;                          ///< a permanent error ends the dictation
    int sampleRate = 0;                                 ///< 0: the platform's default
    std::optional<std::chrono::milliseconds> listenFor; ///< none: no limit on the listening time
    std::optional<std::chrono::milliseconds> pauseFor;  ///< none: no limit on pauses
};

// An error the recogniser reports during a dictation.
struct SpeechError
{
    QString message;        ///< the platform's description (diagnostics only)
    bool permanent = false; ///< the dictation cannot go on
};

// One dictation. Ids rise through the life of the process; 0 is no session.
class SpeechSession
{
public:
    SpeechSession() = default;
    explicit SpeechSession(quint64 id) : m_id(id) {}
    quint64 id() const { return m_id; }
    bool isValid() const { return m_id != 0; }
    friend bool operator==(const SpeechSession &a, const SpeechSession &b) { return a.m_id == b.m_id; }
    friend bool operator!=(const SpeechSession &a, const SpeechSession &b) { return a.m_id != b.m_id; }

private:
    quint64 m_id = 0;
};

// The speech recogniser: one for the whole process, shared by every screen
// that dictates. A screen registers its status and error handlers with
// `initialize`; a dictation (`listen`) belongs to the screen that started it,
// and while it runs the status and error reports go to that screen's handlers
// and the results and sound levels to the handlers given with the dictation.
// The last dictation keeps its reports after it was stopped (late results)
// until the next one starts. Stopping a session ends only that one: a newer
// dictation of another screen goes on. A new dictation while another runs
// takes the recogniser over; the older one ends with an error report to its
// screen (unless that screen is the one starting anew). A screen that is destroyed loses its handlers and its dictation.
//
// Platform layers implement the three protected hooks and report through the
// `report…` functions; every report names the session it belongs to and is
// dropped unless that session is the last one started.
class SpeechRecognizer : public QObject
{
    Q_OBJECT
public:
    using StatusHandler = std::function<void(const QString &status)>;
    using ErrorHandler = std::function<void(const SpeechError &error)>;
    using ResultHandler = std::function<void(const QString &words, bool isFinal)>;
    using SoundLevelHandler = std::function<void(double level)>;

    /// Status texts the platform reports.
    static QString statusListening() { return QStringLiteral("listening"); }
    static QString statusNotListening() { return QStringLiteral("notListening"); }
    static QString statusDone() { return QStringLiteral("done"); }

    using QObject::QObject;

    /// Registers (or replaces) the handlers of `screen` and answers whether
    /// recognition is available; once it was, it answers true at once.
    /// A failure of the platform's preparation passes on.
    QCoro::Task<bool> initialize(QObject *screen, StatusHandler onStatus, ErrorHandler onError);
    /// Whether the last initialisation found recognition available.
    bool isAvailable() const { return m_available; }

    /// Starts a dictation of `screen`, which must have initialised the
    /// recogniser while it was available; answers once the platform listens.
    /// Throws AppException when it cannot listen.
    QCoro::Task<SpeechSession> listen(QObject *screen, SpeechListenOptions options, ResultHandler onResult,
                                      SoundLevelHandler onSoundLevel);
    /// Ends `session` when it is the running dictation; otherwise does nothing.
    QCoro::Task<> stop(SpeechSession session);
    /// Whether `session` is the running dictation.
    bool isListening(SpeechSession session) const;
    /// The running dictation, or none.
    SpeechSession activeSession() const;

    /// The process recogniser (the desktop one unless replaced).
    static SpeechRecognizer *instance();
    /// Replaces the process recogniser (tests; not owned, nullptr restores).
    static void setInstance(SpeechRecognizer *recognizer);

protected:
    /// Prepares the platform; answers whether recognition is available.
    virtual QCoro::Task<bool> platformInitialize() = 0;
    /// Starts listening for `session`; a running dictation was stopped first.
    virtual QCoro::Task<> platformListen(SpeechSession session, const SpeechListenOptions &options) = 0;
    /// Stops listening.
    virtual QCoro::Task<> platformStop() = 0;

    /// Reports of the platform; each answers whether it reached a handler.
    /// "done" and "notListening" end the session; so does a permanent error
    /// when the session cancels on errors.
    bool reportStatus(SpeechSession session, const QString &status);
    bool reportError(SpeechSession session, const SpeechError &error);
    bool reportResult(SpeechSession session, const QString &words, bool isFinal);
    bool reportSoundLevel(SpeechSession session, double level);

    /// The last dictation started (running or stopped), or none.
    SpeechSession lastSession() const { return SpeechSession(m_last.id); }

private:
    struct Client
    {
        QPointer<QObject> screen;
        StatusHandler onStatus;
        ErrorHandler onError;
    };
    struct Dictation
    {
        quint64 id = 0;
        QObject *screenKey = nullptr; // the key of its screen's handlers, also while it is destroyed
        QPointer<QObject> screen;
        bool active = false;
        bool cancelOnError = true;
        ResultHandler onResult;
        SoundLevelHandler onSoundLevel;
    };

    void forgetScreen(QObject *screen);
    const Client *clientOf(SpeechSession session) const;

    QHash<QObject *, Client> m_clients;
    Dictation m_last;
    quint64 m_nextId = 1;
    bool m_available = false;
};

// This desktop has no speech recogniser: initialising answers at once that
// recognition is unavailable, and nothing ever listens.
class DesktopSpeechRecognizer : public SpeechRecognizer
{
    Q_OBJECT
public:
    using SpeechRecognizer::SpeechRecognizer;

protected:
    QCoro::Task<bool> platformInitialize() override;
    QCoro::Task<> platformListen(SpeechSession session, const SpeechListenOptions &options) override;
    QCoro::Task<> platformStop() override;
};
