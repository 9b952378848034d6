#pragma once

#include "presentation/widgets/speech_dictation.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <qcoro/qcorotask.h>

// The chat composer's dictation and its action button. The field's text
// lives in the view, which mirrors it into `text`; recognised words come
// back through `recognized`. A stop of another screen's session leaves it
// dictating.
class ChatInputController : public SpeechDictation
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY hasTextChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY hasTextChanged)
public:
    /// The wait after a stop with sending, for late results.
    static constexpr int sendDelayMs = 1000;

    explicit ChatInputController(QObject *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    bool hasText() const { return !m_text.trimmed().isEmpty(); }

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
    /// The view replaces the field's text with the words so far (caret at the end).
    void recognized(const QString &words);
    /// Dictation ended with text in the field: the page sends it.
    void sendRequested();

private:
    QString m_text;
    bool m_holding = false;
};
