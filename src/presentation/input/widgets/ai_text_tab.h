#pragma once

#include "presentation/widgets/speech_dictation.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The "Teks AI" tab's logic: the sentence, its dictation over the process
// recogniser and its one submission to the background tasks. The tab
// creates it; when the hub discards the tab the controller goes too.
class AiTextController : public SpeechDictation
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QStringList examples READ examples CONSTANT)
public:
    /// The wait between a stopped dictation and its automatic submission.
    static constexpr int submitDelayMs = 300;

    /// Takes the process recogniser and starts its initialisation.
    explicit AiTextController(QObject *parent = nullptr);

    static QStringList examples();
    /// The field's hint: the first example in double quotes.
    Q_INVOKABLE static QString hint();

    QString text() const { return m_text; }
    void setText(const QString &text);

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

    /// Whether the sentence has been handed to the tasks.
    bool hasSubmitted() const { return m_submitted; }

Q_SIGNALS:
    void textChanged();
    /// The sentence went to the tasks: close the hub that holds the tab.
    void submitted();

private:
    void onStatus(const QString &status);
    void onError(const SpeechError &error);

    QString m_text;
    bool m_submitted = false;
};
