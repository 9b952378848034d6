#pragma once

#include "core/errors.h"
#include "core/platform/speech_recognition.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorosignal.h>

// A recogniser whose platform side the test plays: it says whether
// recognition is available, records every listen and stop, and lets the
// test report words, sound levels, statuses and errors for a session (a
// report for a session other than the last one started is dropped, as a
// platform only reports for its current dictation). With `holdListen` set
// the platform starts listening only at releaseListens(), as one slow to
// answer.
class FakeSpeechRecognizer : public SpeechRecognizer
{
    Q_OBJECT
public:
    using SpeechRecognizer::SpeechRecognizer;

    bool available = true;
    bool failInitialize = false; // the platform's preparation throws
    bool failListen = false;     // the platform refuses to listen
    QStringList statusesOnStop;  // reported to the stopped session by each stop
    bool holdListen = false;
    int heldListens = 0;            // listens waiting now
    bool platformListening = false; // the platform's microphone is on: listened last, not stopped since
    int platformInitializations = 0;
    int platformStops = 0;
    QList<SpeechListenOptions> listens; // the options of each listen the platform got

    SpeechSession last() const { return lastSession(); }
    void releaseListens() { Q_EMIT listensReleased(); }

    // Each answers whether a handler got the report.
    bool recognise(SpeechSession session, const QString &words, bool isFinal = false)
    {
        return reportResult(session, words, isFinal);
    }
    bool soundLevel(SpeechSession session, double level) { return reportSoundLevel(session, level); }
    bool status(SpeechSession session, const QString &status) { return reportStatus(session, status); }
    bool error(SpeechSession session, const QString &message, bool permanent = true)
    {
        return reportError(session, SpeechError{message, permanent});
    }

protected:
    QCoro::Task<bool> platformInitialize() override
    {
        ++platformInitializations;
        if (failInitialize)
            throw AppException(QStringLiteral("speech service crashed"));
        co_return available;
    }
    QCoro::Task<> platformListen(SpeechSession session, const SpeechListenOptions &options) override
    {
        listens.append(options);
        if (holdListen) {
            QPointer self(this);
            ++heldListens;
            co_await qCoro(this, &FakeSpeechRecognizer::listensReleased);
            if (!self)
                co_return;
            --heldListens;
        }
        if (failListen)
            throw AppException(QStringLiteral("listen refused"));
        platformListening = true;
        reportStatus(session, statusListening());
        co_return;
    }
    QCoro::Task<> platformStop() override
    {
        ++platformStops;
        platformListening = false;
        const SpeechSession stopped = lastSession();
        for (const QString &s : std::as_const(statusesOnStop))
            reportStatus(stopped, s);
        co_return;
    }

Q_SIGNALS:
    void listensReleased();
};
