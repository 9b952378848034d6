#pragma once

#include "core/platform/speech_recognition.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The chat composer's dictation and its action button. The field's text
// lives in the view, which mirrors it into `text`; recognised words come
// back through `recognized`. Dictation belongs to this composer: closing it
// stops only its own session, and a stop of another screen's session
// leaves it dictating.
class ChatInputController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY hasTextChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)
    Q_PROPERTY(bool listening READ isListening NOTIFY listeningChanged)
    Q_PROPERTY(bool speechAvailable READ isSpeechAvailable NOTIFY speechAvailableChanged)
    Q_PROPERTY(double soundLevel READ soundLevel NOTIFY soundLevelChanged)
public:
    /// The wait after a stop with sending, for late results.
    static constexpr int sendDelayMs = 1000;

    explicit ChatInputController(QObject *parent = nullptr);
    ~ChatInputController() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool hasText() const { return !m_text.trimmed().isEmpty(); }
    bool isListening() const { return m_listening; }
    bool isSpeechAvailable() const { return m_speechAvailable; }
    double soundLevel() const { return m_soundLevel; }
    SpeechSession session() const { return m_session; }

    /// A tap on the microphone or stop button.
    Q_INVOKABLE void micTap();
    /// A long press on the microphone began (push-to-talk).
    Q_INVOKABLE void holdStarted();
    /// The finger or button of a press went up.
    Q_INVOKABLE void released();

    /// The steps, awaitable (tests). None raises.
    QCoro::Task<> initSpeech();
    QCoro::Task<> startListening();
    QCoro::Task<> stopListening(bool send);

Q_SIGNALS:
    void hasTextChanged();
    void listeningChanged();
    void speechAvailableChanged();
    void soundLevelChanged();
    /// The view replaces the field's text with the words so far (caret at the end).
    void recognized(const QString &words);
    /// Dictation ended with text in the field: the page sends it.
    void sendRequested();

private:
    void setListening(bool listening);
    void setSoundLevel(double level);

    QString m_text;
    bool m_listening = false;
    bool m_speechAvailable = false;
    bool m_holding = false;
    double m_soundLevel = 0;
    SpeechSession m_session;
    quint64 m_listenAttempt = 0; // a start or a stop; a listen answering after a stop ends at once
};
