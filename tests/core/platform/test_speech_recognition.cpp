/*
 * Drives the speech recogniser's session rules through two implementations: the desktop one, which
 * is never available, and a fake whose platform reports the tests trigger by hand. A screen first
 * registers its status and error handlers with initialize, then listen gives it a session, and
 * reports carrying that session go to that screen alone. The fake's report calls return whether a
 * handler received the report. One session is active at a time, so the tests mostly watch what
 * happens to an older session when it is stopped, replaced or loses its screen.
 */
#include <QtTest>

#include "core/platform/speech_recognition.h"
#include "coro_wait.h"
#include "fake_speech_recognizer.h"
#include "test_main_support.h"

#include <memory>

using TestSupport::failureOf;
using TestSupport::wait;

namespace {
// A screen that dictates: it records what its handlers were told.
class Screen : public QObject
{
public:
    QStringList statuses, errors, words;
    QList<double> levels;

    // The screen passes itself as the owner of the handlers, which is how a later listen from the
    // same screen finds them. Of an error only the message is kept.
    QCoro::Task<bool> init(SpeechRecognizer &r)
    {
        return r.initialize(
            this, [this](const QString &s) { statuses << s; }, [this](const SpeechError &e) { errors << e.message; });
    }
    QCoro::Task<SpeechSession> listen(SpeechRecognizer &r, SpeechListenOptions options = {})
    {
        // The flag that marks final words is dropped, so partial and final results both land in
        // words.
        return r.listen(
            this, options, [this](const QString &w, bool) { words << w; }, [this](double l) { levels << l; });
    }
    // True only if none of the four handlers ran.
    bool heardNothing() const { return statuses.isEmpty() && errors.isEmpty() && words.isEmpty() && levels.isEmpty(); }
};
} // namespace

class TestSpeechRecognition : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void desktopIsUnavailableAtOnceAndNeverRaises()
    {
        DesktopSpeechRecognizer desktop;
        Screen tab, composer;
        auto first = tab.init(desktop);
        // The answer is there without a turn of the event loop.
        QVERIFY(first.isReady());
        QCOMPARE(wait(std::move(first)), false);
        QCOMPARE(wait(composer.init(desktop)), false);
        QVERIFY(!desktop.isAvailable());
        QCOMPARE(failureOf(tab.listen(desktop)), QStringLiteral("Speech recognition is not available"));
        // Stopping is harmless for a default, invalid session as well as for an id that was never
        // handed out.
        wait(desktop.stop(SpeechSession()));
        wait(desktop.stop(SpeechSession(7)));
        QVERIFY(!desktop.activeSession().isValid());
        QVERIFY(tab.heardNothing() && composer.heardNothing());

        QVERIFY(dynamic_cast<DesktopSpeechRecognizer *>(SpeechRecognizer::instance()));
        FakeSpeechRecognizer fake;
        SpeechRecognizer::setInstance(&fake);
        QCOMPARE(SpeechRecognizer::instance(), &fake);
        // Null brings the default recogniser back. It also has to happen before the local fake is
        // destroyed, or the global pointer would dangle.
        SpeechRecognizer::setInstance(nullptr);
        QVERIFY(dynamic_cast<DesktopSpeechRecognizer *>(SpeechRecognizer::instance()));
    }

    void reportsReachTheDictatingScreen_data()
    {
        QTest::addColumn<int>("dictating");
        QTest::addRow("the first screen to initialise dictates") << 0;
        QTest::addRow("the second screen to initialise dictates") << 1;
    }
    // Both screens are initialised in the same order in each row; only the one that listens
    // changes. This shows that reports follow the session and not the first or last screen to
    // register.
    void reportsReachTheDictatingScreen()
    {
        QFETCH(int, dictating);
        FakeSpeechRecognizer fake;
        Screen screens[2];
        QCOMPARE(wait(screens[0].init(fake)), true);
        QCOMPARE(wait(screens[1].init(fake)), true);
        Screen &speaker = screens[dictating];
        // With two screens, 1 - dictating picks the one that stays silent: 0 gives 1 and 1 gives
        // 0.
        Screen &other = screens[1 - dictating];

        const SpeechSession session = wait(speaker.listen(fake));
        QVERIFY(fake.isListening(session));
        QVERIFY(fake.recognise(session, QStringLiteral("beli")));
        QVERIFY(fake.soundLevel(session, 4.5));
        QVERIFY(fake.recognise(session, QStringLiteral("beli kopi"), true));
        // A passing error is reported but does not end the dictation.
        QVERIFY(fake.error(session, QStringLiteral("error_no_match"), false));
        QVERIFY(fake.status(session, SpeechRecognizer::statusDone()));

        // The first status comes from listen itself, the second from the report above.
        QCOMPARE(speaker.statuses, QStringList({QStringLiteral("listening"), QStringLiteral("done")}));
        QCOMPARE(speaker.errors, QStringList{QStringLiteral("error_no_match")});
        QCOMPARE(speaker.words, QStringList({QStringLiteral("beli"), QStringLiteral("beli kopi")}));
        QCOMPARE(speaker.levels, QList<double>{4.5});
        QVERIFY(other.heardNothing());
        QVERIFY(!fake.isListening(session));
    }

    void stoppingAnOlderSessionLeavesTheNewerOne()
    {
        FakeSpeechRecognizer fake;
        Screen tab, composer;
        wait(tab.init(fake));
        wait(composer.init(fake));

        // The screen that initialised last dictates first, so the takeover below goes against the
        // order of registration.
        const SpeechSession older = wait(composer.listen(fake));
        const SpeechSession newer = wait(tab.listen(fake));
        QVERIFY(older != newer);
        // The composer learns that its dictation ended; it did not end it itself.
        QCOMPARE(composer.errors.size(), 1);
        // Starting the newer session stopped the platform once on behalf of the older.
        QCOMPARE(fake.platformStops, 1);
        QVERIFY(!fake.isListening(older));
        QVERIFY(fake.isListening(newer));

        // A stale stop must not reach the platform, or it would cut off the newer dictation: the
        // count stays at 1.
        wait(fake.stop(older));
        QCOMPARE(fake.platformStops, 1);
        QVERIFY(fake.isListening(newer));
        QCOMPARE(fake.activeSession(), newer);
        // Reports for the replaced session are turned down, so late words cannot end up in either
        // screen.
        QVERIFY(!fake.status(older, SpeechRecognizer::statusDone()));
        QVERIFY(!fake.recognise(older, QStringLiteral("late words")));
        QVERIFY(!composer.words.contains(QStringLiteral("late words")));

        wait(fake.stop(newer));
        QCOMPARE(fake.platformStops, 2);
        QVERIFY(!fake.activeSession().isValid());

        // A screen starting anew ends its own dictation without an error report.
        const SpeechSession again = wait(tab.listen(fake));
        // The error report is meant for a screen that lost its dictation to another one; here the
        // same screen replaces its own session.
        wait(tab.listen(fake));
        QVERIFY(!fake.isListening(again));
        QVERIFY(tab.errors.isEmpty());
    }

    void theStoppedSessionKeepsLateReportsUntilTheNextStarts()
    {
        FakeSpeechRecognizer fake;
        // The fake sends these statuses while it stops, as a platform that winds down would.
        fake.statusesOnStop = {QStringLiteral("notListening"), QStringLiteral("done")};
        Screen composer, tab;
        wait(composer.init(fake));
        wait(tab.init(fake));
        const SpeechSession session = wait(composer.listen(fake));
        wait(fake.stop(session));
        QCOMPARE(composer.statuses,
                 QStringList({QStringLiteral("listening"), QStringLiteral("notListening"), QStringLiteral("done")}));
        // Final words may arrive after the stop, so the stopped session keeps its handlers for
        // now.
        QVERIFY(fake.recognise(session, QStringLiteral("gajian masuk"), true));
        QCOMPARE(composer.words, QStringList{QStringLiteral("gajian masuk")});

        // A new session cuts the old one off for good, even for final words.
        wait(tab.listen(fake));
        QVERIFY(!fake.recognise(session, QStringLiteral("too late"), true));
        QCOMPARE(composer.words, QStringList{QStringLiteral("gajian masuk")});
        QVERIFY(tab.words.isEmpty());
        QVERIFY(composer.errors.isEmpty()); // it was no longer dictating
    }

    // Each row holds either a status or an error, with the other left blank. "done" and
    // "notListening" end the dictation, while an error ends it only if it is permanent and
    // cancelOnError is set.
    void whatEndsADictation_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("permanent");
        QTest::addColumn<bool>("cancelOnError");
        QTest::addColumn<bool>("ends");
        QTest::addRow("done") << "done"
                              << "" << false << true << true;
        QTest::addRow("notListening") << "notListening"
                                      << "" << false << true << true;
        QTest::addRow("listening") << "listening"
                                   << "" << false << true << false;
        QTest::addRow("permanent error") << ""
                                         << "error_network" << true << true << true;
        QTest::addRow("permanent error, no cancel") << ""
                                                    << "error_network" << true << false << false;
        QTest::addRow("passing error") << ""
                                       << "error_no_match" << false << true << false;
    }
    void whatEndsADictation()
    {
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(bool, permanent);
        QFETCH(bool, cancelOnError);
        QFETCH(bool, ends);
        FakeSpeechRecognizer fake;
        Screen tab;
        wait(tab.init(fake));
        SpeechListenOptions options;
        options.cancelOnError = cancelOnError;
        const SpeechSession session = wait(tab.listen(fake, options));
        // A blank status marks a row that carries an error.
        if (!status.isEmpty())
            QVERIFY(fake.status(session, status));
        else
            QVERIFY(fake.error(session, error, permanent));
        QCOMPARE(fake.isListening(session), !ends);
        // Stopping an ended dictation leaves the platform alone.
        wait(fake.stop(session));
        // For "done" the session is already over and the count stays 0; for "listening" it still
        // runs, so this stop reaches the platform and makes it 1.
        QCOMPARE(fake.platformStops, ends ? 0 : 1);
    }

    void initialisingAnswersAtOnceOnceAvailable()
    {
        FakeSpeechRecognizer fake;
        fake.available = false;
        Screen tab, composer;
        QCOMPARE(wait(tab.init(fake)), false);
        // Unavailable: the next initialisation asks the platform again.
        fake.available = true;
        QCOMPARE(wait(tab.init(fake)), true);
        // One request for the failed attempt and one for the successful; once available, further
        // screens are answered without asking the platform.
        QCOMPARE(fake.platformInitializations, 2);
        auto again = composer.init(fake);
        QVERIFY(again.isReady());
        QCOMPARE(wait(std::move(again)), true);
        QCOMPARE(fake.platformInitializations, 2);

        // A screen initialising again replaces its handlers.
        QStringList replaced;
        // The same owner with new handlers: the old status handler is gone, and the empty error
        // handler means errors have no receiver.
        wait(fake.initialize(&tab, [&](const QString &s) { replaced << s; }, {}));
        const SpeechSession session = wait(tab.listen(fake));
        QCOMPARE(replaced, QStringList{QStringLiteral("listening")});
        QVERIFY(tab.statuses.isEmpty());
        QVERIFY(!fake.error(session, QStringLiteral("error_audio"))); // no error handler now
    }

    void refusedInitialisationsAndListens()
    {
        FakeSpeechRecognizer fake;
        fake.failInitialize = true;
        Screen tab, stranger;
        // A raised failure counts as unavailable, so listening is refused until an initialisation
        // succeeds.
        QCOMPARE(failureOf(tab.init(fake)), QStringLiteral("speech service crashed"));
        QVERIFY(!fake.isAvailable());
        QCOMPARE(failureOf(tab.listen(fake)), QStringLiteral("Speech recognition is not available"));

        fake.failInitialize = false;
        QCOMPARE(wait(tab.init(fake)), true);
        // The recogniser is available by now, but this screen never registered handlers that
        // reports could go to.
        QCOMPARE(failureOf(stranger.listen(fake)), QStringLiteral("Initialise the speech recogniser before listening"));
        fake.failListen = true;
        QCOMPARE(failureOf(tab.listen(fake)), QStringLiteral("listen refused"));
        // A listen that fails on the platform must not leave a session behind.
        QVERIFY(!fake.activeSession().isValid());
    }

    void aDestroyedScreenLosesItsDictation()
    {
        FakeSpeechRecognizer fake;
        // Held by pointer so that the screen can be destroyed in the middle of its dictation.
        auto composer = std::make_unique<Screen>();
        Screen tab;
        wait(composer->init(fake));
        wait(tab.init(fake));
        const SpeechSession session = wait(composer->listen(fake));
        // Destroying the screen ends its dictation: the platform is stopped once, and the session
        // the test still holds no longer leads to a handler.
        composer.reset();
        QCOMPARE(fake.platformStops, 1);
        QVERIFY(!fake.activeSession().isValid());
        QVERIFY(!fake.recognise(session, QStringLiteral("nobody hears this")));
        QVERIFY(!fake.status(session, SpeechRecognizer::statusDone()));

        const SpeechSession next = wait(tab.listen(fake));
        QVERIFY(fake.isListening(next));
        // The former session ended with its screen, so the next one starts without any takeover
        // report.
        QVERIFY(tab.errors.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSpeechRecognition)
#include "test_speech_recognition.moc"
