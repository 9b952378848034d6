#pragma once

#include "core/platform/speech_recognition.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// A text field's dictation over the process recogniser: whether it listens,
// the sound level and its own session. A screen's controller derives from it
// and decides when to listen, where the words go and what follows a stop.
// Dictation belongs to its controller: destroying it stops only its own
// session, since another screen (the chat composer in the desktop panel, the
// "Teks AI" tab) may be dictating meanwhile.
class SpeechDictation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the dictating controllers")
    Q_PROPERTY(bool listening READ isListening NOTIFY listeningChanged)
    Q_PROPERTY(bool speechAvailable READ isSpeechAvailable NOTIFY speechAvailableChanged)
    Q_PROPERTY(double soundLevel READ soundLevel NOTIFY soundLevelChanged)
public:
    ~SpeechDictation() override;

    bool isListening() const { return m_listening; }
    bool isSpeechAvailable() const { return m_speechAvailable; }
    double soundLevel() const { return m_soundLevel; }
    /// The dictation of this controller, or none.
    SpeechSession session() const { return m_session; }

Q_SIGNALS:
    void listeningChanged();
    void speechAvailableChanged();
    void soundLevelChanged();

protected:
    /// Takes the process recogniser; `stopLog` heads the log line of a stop
    /// at destruction that failed.
    SpeechDictation(QString stopLog, QObject *parent);

    /// The recogniser taken at construction; null once it is gone.
    SpeechRecognizer *recognizer() const { return m_speech; }
    void setSpeechAvailable(bool available);
    /// Listens with `options`, the words going to `onResult`. A stop before
    /// the recogniser answers ends that dictation at once; a failure to
    /// listen is logged after `failureLog` and leaves the state listening,
    /// until the user stops. Never raises.
    QCoro::Task<> listen(SpeechListenOptions options, SpeechRecognizer::ResultHandler onResult, QString failureLog);
    /// Leaves the listening state (a listen still answering ends at once)
    /// and answers the session to stop.
    SpeechSession endListening();

private:
    void setListening(bool listening);
    void setSoundLevel(double level);

    QPointer<SpeechRecognizer> m_speech;
    QString m_stopLog;
    SpeechSession m_session;
    quint64 m_listenAttempt = 0; // a start or a stop; a listen answering after a stop ends at once
    bool m_listening = false;
    bool m_speechAvailable = false;
    double m_soundLevel = 0;
};
