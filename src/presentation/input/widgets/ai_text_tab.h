#pragma once

#include "core/platform/speech_recognition.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The "Teks AI" tab's logic: the sentence, its dictation over the process
// recogniser and its one submission to the background tasks. The tab
// creates it; when the hub discards the tab the controller goes too and
// stops its own dictation only (the chat composer may be dictating).
class AiTextController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool listening READ isListening NOTIFY listeningChanged)
    Q_PROPERTY(double soundLevel READ soundLevel NOTIFY soundLevelChanged)
    Q_PROPERTY(bool speechAvailable READ speechAvailable NOTIFY speechAvailableChanged)
    Q_PROPERTY(QStringList examples READ examples CONSTANT)
public:
    /// The wait between a stopped dictation and its automatic submission.
    static constexpr int submitDelayMs = 300;

    /// Takes the process recogniser and starts its initialisation.
    explicit AiTextController(QObject *parent = nullptr);
    ~AiTextController() override;

    static QStringList examples();
    /// The field's hint: the first example in double quotes.
    Q_INVOKABLE static QString hint();

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool isListening() const { return m_listening; }
    double soundLevel() const { return m_soundLevel; }
    bool speechAvailable() const { return m_speechAvailable; }

    /// Submits the trimmed sentence once; blank text and a second submit do nothing.
    Q_INVOKABLE void submit();
    /// Stops with submission while listening, else starts dictation.
    Q_INVOKABLE void toggleListening();
    /// The listening bar's stop button: stops and submits.
    Q_INVOKABLE void stopAndSubmit();
    /// An example chip: the field's text becomes `sentence`.
    Q_INVOKABLE void useSuggestion(const QString &sentence);

    /// The steps, awaitable (tests). None raises.
    QCoro::Task<> initSpeech();
    QCoro::Task<> startListening();
    QCoro::Task<> stopListening(bool submitAfterwards);

    /// The dictation of this tab, or none.
    SpeechSession session() const { return m_session; }
    /// Whether the sentence has been handed to the tasks.
    bool hasSubmitted() const { return m_submitted; }

Q_SIGNALS:
    void textChanged();
    void listeningChanged();
    void soundLevelChanged();
    void speechAvailableChanged();
    /// The sentence went to the tasks: close the hub that holds the tab.
    void submitted();

private:
    void setListening(bool listening);
    void setSoundLevel(double level);
    void onStatus(const QString &status);
    void onError(const SpeechError &error);

    QPointer<SpeechRecognizer> m_speech;
    SpeechSession m_session;
    quint64 m_listenAttempt = 0; // a start or a stop; a listen answering after a stop ends at once
    QString m_text;
    bool m_listening = false;
    double m_soundLevel = 0;
    bool m_speechAvailable = false;
    bool m_submitted = false;
};
