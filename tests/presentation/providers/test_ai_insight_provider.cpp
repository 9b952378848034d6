// The AI insight holder over real transaction, budget and goal holders on a
// temporary database, a preferences file in a temporary folder, and the
// model services as two local fake servers. The clock is pinned in
// Asia/Jakarta.
#include "closed_port.h"
#include "ai_test_fixture.h"
#include "core/clock.h"
#include "core/platform/preferences.h"
#include "data/services/ai/ai_keys.h"
#include "data/services/ai/gemini_service_provider.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/providers/ai_insight_provider.h"
#include "presentation/providers/budget_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/goal_provider.h"
#include "presentation/providers/holder_fixture.h"
#include "presentation/providers/transaction_provider.h"
#include "no_task_services.h"
#include "test_main_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
const QString kUser = QStringLiteral("u1");
const QString kOther = QStringLiteral("u2");
// The expenses in these tests are dated 21 March 2025, one day earlier, so they fall in the
// current month.
const QDateTime kNow(QDate(2025, 3, 22), QTime(10, 0), Qt::LocalTime);
// The text made without a model for a month with a single expense of 50000, which is shortened to
// "Rp 50K". Tests that expect it must seed exactly that amount.
const QString kLocalHealthy =
    QStringLiteral("Pengeluaran bulan ini mencapai Rp 50K. Polamu cukup sehat sejauh ini. Lanjutkan menabung!");
} // namespace

class TestAiInsight : public QObject, public AiTestFixture
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // The holders of the signed-in user over a temporary database.
    struct World
    {
        HolderFixture f;
        App app{nullptr};
        std::unique_ptr<UserSessionManager> sessions;
        // Runs before the members go. sessions is destroyed ahead of app, so the app has to drop
        // its pointer here; the fixture with the database goes last.
        ~World() { app.setUserSessions(nullptr); }
        // Rows should be inserted before this call, because the sign-in loads the transactions and
        // the wait below covers just that load.
        void signIn(const QString &user)
        {
            // Built at the first sign-in. A later call, as in the user switch test, keeps the
            // manager and changes the user alone.
            if (!sessions) {
                sessions = std::make_unique<UserSessionManager>(
                    UserDataServices{f.db.get(), f.sync.get(), f.realtime.get()}, std::make_unique<NoTaskServices>());
                app.setUserSessions(sessions.get());
            }
            sessions->setUser(user);
            QVERIFY(QTest::qWaitFor([&] { return !sessions->transactions()->isLoading(); }, 5000));
        }
    };

    std::unique_ptr<AiKeys> m_keys;
    std::unique_ptr<GeminiServiceProvider> m_ai;
    std::unique_ptr<Preferences> m_prefs;
    // Kept so that tests can open the same file a second time and look at what was really stored.
    QString m_prefsPath;

    // Answers with status 500 and plain text, so there is no JSON body to read either.
    void mimoFails()
    {
        m_mimo->setHandler([](const FakeHttpRequest &) { return FakeHttpResponse{500, "down", "text/plain"}; });
    }
    // Used together with mimoFails(), so that neither service can supply the text.
    void geminiFails()
    {
        m_gemini->setHandler([](const FakeHttpRequest &) { return FakeHttpResponse{500, "{}"}; });
    }
    // Passes the current m_prefs and m_ai as plain pointers. A test that replaces one of them must
    // do so before calling this, and the holder must be gone before cleanup().
    std::unique_ptr<AiInsightNotifier> holder(const QString &user)
    {
        return std::make_unique<AiInsightNotifier>(user, m_prefs.get(), m_ai.get());
    }
    // Waits for both signs of work to end, the running flag and the loading state, for at most 10
    // s. Needed after refresh(), which gives no task to wait for.
    static void waitIdle(AiInsightNotifier &h)
    {
        QVERIFY(QTest::qWaitFor([&] { return !h.isGenerating() && h.state() != AiInsightNotifier::Status::Loading; },
                                10000));
    }

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void init()
    {
        // Set before anything else is built, so that nothing picks up the real time.
        Clock::setNowForTesting([] { return kNow; });
        // The servers come first, since the options for the provider below are made from them.
        startServers();
        m_keys = std::make_unique<AiKeys>();
        m_keys->setKeys(kGeminiKey, kMimoKey, QString());
        m_ai = std::make_unique<GeminiServiceProvider>(m_keys.get(), &m_nam, serverOptions(QStringLiteral("/v1")));
        // The name comes from the test function, not from its data row, so the rows of one test
        // share a path. Removing the file gives each row an empty start.
        m_prefsPath = m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(m_prefsPath);
        m_prefs = std::make_unique<Preferences>(m_prefsPath);
    }
    void cleanup()
    {
        // The provider was given a pointer to the keys, so it goes before them, and the servers
        // stop once no client is left.
        m_ai.reset();
        m_keys.reset();
        m_prefs.reset();
        stopServers();
        // An empty function takes the pinned time back.
        Clock::setNowForTesting({});
    }

    // A user with nothing stored, and a stored empty text: the placeholder.
    void placeholderWithoutStoredText_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addRow("nothing stored") << QVariant();
        QTest::addRow("empty text stored") << QVariant(QString());
    }
    void placeholderWithoutStoredText()
    {
        QFETCH(QVariant, stored);
        // A variant holding an empty string is still valid, so the second row writes the key and
        // the first leaves it out. Both must look the same to the user.
        if (stored.isValid())
            m_prefs->setText(AiInsightNotifier::textKeyPrefix + kUser, stored.toString());
        // Built after the entry is written: the text is expected right away, with no refresh in
        // between.
        auto h = holder(kUser);
        QCOMPARE(h->status(), QStringLiteral("data"));
        QCOMPARE(h->text(), AiInsightNotifier::placeholderText);
        QVERIFY(h->isPlaceholder());
    }

    // The shared cache of old versions is removed, never moved or shown.
    void legacyEntriesRemoved()
    {
        m_prefs->setText(AiInsightNotifier::legacyTextKey, QStringLiteral("Wawasan orang lain"));
        m_prefs->setInteger(AiInsightNotifier::legacyTimestampKey, 1700000000000);
        auto h = holder(kUser);
        QCOMPARE(h->text(), AiInsightNotifier::placeholderText);
        // Opened anew on the same path, so the checks look at the stored file and not at what
        // m_prefs may hold in memory.
        Preferences reread(m_prefsPath);
        QVERIFY(!reread.contains(AiInsightNotifier::legacyTextKey));
        QVERIFY(!reread.contains(AiInsightNotifier::legacyTimestampKey));
        // The old text has no known owner, so it must not turn up under this user's key either.
        QVERIFY(!reread.contains(AiInsightNotifier::textKeyPrefix + kUser));
        QVERIFY(!reread.contains(AiInsightNotifier::timestampKeyPrefix + kUser));
    }

    // With no transactions there is nothing to send: the fixed text is shown but not stored, and
    // the request counts of both servers add up to 0.
    void noTransactions()
    {
        World w;
        w.signIn(kUser);
        auto h = holder(kUser);
        TestSupport::wait(h->refreshFromUser());
        QCOMPARE(h->text(), AiInsightNotifier::noTransactionsText);
        QVERIFY(!m_prefs->contains(AiInsightNotifier::textKeyPrefix + kUser));
        QCOMPARE(m_mimo->requests().size() + m_gemini->requests().size(), 0);
        QVERIFY(!h->isGenerating());
    }

    void modelAnswerStored()
    {
        World w;
        // Inserted before the sign-in, so the holder's first load already contains it.
        w.f.insertTransaction(kUser, 50000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-21T08:00:00.000"));
        w.signIn(kUser);
        // The answer is queued on this server alone; it must be enough for the whole refresh.
        m_mimo->enqueue(FakeHttpResponse::json(mimoAnswer(QStringLiteral("Kalimat satu. Dua. Tiga."))));
        auto h = holder(kUser);
        // Attached after the holder is built, so showing the initial placeholder is not among the
        // counted changes.
        QSignalSpy states(h.get(), &AiInsightNotifier::stateChanged);
        TestSupport::wait(h->refreshFromUser());
        QCOMPARE(h->text(), QStringLiteral("Kalimat satu. Dua. Tiga."));
        QVERIFY(!h->isPlaceholder());
        QCOMPARE(states.size(), 2); // loading, then the text
        Preferences reread(m_prefsPath);
        QCOMPARE(reread.text(AiInsightNotifier::textKeyPrefix + kUser), QStringLiteral("Kalimat satu. Dua. Tiga."));
        // An exact comparison works because the clock is pinned; the time is stored in
        // milliseconds since the epoch.
        QCOMPARE(reread.integer(AiInsightNotifier::timestampKeyPrefix + kUser), kNow.toMSecsSinceEpoch());
        QVERIFY(!reread.contains(AiInsightNotifier::legacyTextKey));
        // Shown again by the next holder of the process.
        QCOMPARE(holder(kUser)->text(), QStringLiteral("Kalimat satu. Dua. Tiga."));
    }

    // Every failure of the model services ends in the local text, stored.
    void failureGivesLocalText_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addRow("both services fail") << 0;
        QTest::addRow("empty answer") << 1;
        QTest::addRow("unreachable") << 2;
    }
    void failureGivesLocalText()
    {
        // 0 makes both servers answer with errors, 1 gives well-formed answers made of blanks, and
        // 2 points both services at an address where nobody listens.
        QFETCH(int, mode);
        World w;
        w.f.insertTransaction(kUser, 50000, true, QStringLiteral("Belanja"), QStringLiteral("2025-03-21T08:00:00.000"));
        w.signIn(kUser);
        if (mode == 0) {
            mimoFails();
            geminiFails();
        } else if (mode == 1) {
            // The request itself succeeds here. Text that is blank after trimming must count as no
            // answer, or the user would see an empty card.
            m_mimo->setHandler(
                [](const FakeHttpRequest &) { return FakeHttpResponse::json(mimoAnswer(QStringLiteral("  "))); });
            m_gemini->setHandler(
                [](const FakeHttpRequest &) { return FakeHttpResponse::json(geminiAnswer(QStringLiteral(" "))); });
        } else {
            // The addresses are handed over when the provider is built, so a new one is needed,
            // and it has to be in place before holder() takes the pointer.
            AiHttpClientOptions o = serverOptions(QStringLiteral("/v1"));
            const QString dead = TestSupport::deadAddress();
            o.geminiRoot = dead;
            o.mimoDefaultBaseUrl = dead + QStringLiteral("/v1");
            m_ai = std::make_unique<GeminiServiceProvider>(m_keys.get(), &m_nam, o);
        }
        auto h = holder(kUser);
        TestSupport::wait(h->refreshFromUser());
        QCOMPARE(h->status(), QStringLiteral("data"));
        // All three modes give the same sentence. The category differs from that of the other
        // tests and does not appear in the text.
        QCOMPARE(h->text(), kLocalHealthy);
        QCOMPARE(Preferences(m_prefsPath).text(AiInsightNotifier::textKeyPrefix + kUser), kLocalHealthy);
    }

    // A second refresh while one runs is ignored: one request only.
    void secondRefreshIgnored()
    {
        World w;
        w.f.insertTransaction(kUser, 50000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-21T08:00:00.000"));
        w.signIn(kUser);
        FakeHttpResponse slow = FakeHttpResponse::json(mimoAnswer(QStringLiteral("Satu.")));
        // Keeps the first request open long enough for the second refresh to arrive while it is
        // still running.
        slow.delayMs = 300;
        m_mimo->enqueue(slow);
        auto h = holder(kUser);
        // Returns at once, unlike the awaited refreshFromUser(), yet the busy flag and the loading
        // state must already be set when it does.
        h->refresh();
        QVERIFY(h->isGenerating());
        QCOMPARE(h->status(), QStringLiteral("loading"));
        // A refresh that was accepted would change this number, so an equal value after the second
        // call shows that it was turned away.
        const quint64 generation = h->generation();
        h->refresh();
        QCOMPARE(h->generation(), generation);
        waitIdle(*h);
        QCOMPARE(h->text(), QStringLiteral("Satu."));
        // Counted after the holder is idle, so a late second request would have been noticed.
        QCOMPARE(m_mimo->requests().size(), 1);
    }

    // A user switch during a request: the first user's answer is neither
    // stored nor shown; the second user's stored text shows.
    void userSwitchDuringRequest()
    {
        World w;
        w.f.insertTransaction(kUser, 50000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-21T08:00:00.000"));
        w.signIn(kUser);
        // Stored before the switch, so that there is a text to show as soon as the user changes.
        m_prefs->setText(AiInsightNotifier::textKeyPrefix + kOther, QStringLiteral("Milik u2."));
        FakeHttpResponse slow = FakeHttpResponse::json(mimoAnswer(QStringLiteral("Milik u1.")));
        slow.delayMs = 300;
        m_mimo->enqueue(slow);
        auto h = holder(kUser);
        h->refresh();
        // The switch must hit a request that is already at the server. Switching earlier would
        // test a refresh that had not yet sent anything.
        QVERIFY(QTest::qWaitFor([&] { return m_mimo->requests().size() == 1; }, 5000));
        // The insight holder and the sessions are switched separately; neither call does the
        // other's part in this setup.
        h->setUserId(kOther);
        w.signIn(kOther);
        // The switch ends the busy state immediately, although the old request is still open for
        // the rest of its 300 ms.
        QVERIFY(!h->isGenerating());
        QCOMPARE(h->text(), QStringLiteral("Milik u2."));
        // Twice the 300 ms delay, which leaves time for the late answer to do harm if it were not
        // dropped.
        QTest::qWait(600); // the first answer arrives and is dropped
        QCOMPARE(h->text(), QStringLiteral("Milik u2."));
        Preferences reread(m_prefsPath);
        // The late answer must not be stored under its own user either, not merely stay off the
        // screen.
        QVERIFY(!reread.contains(AiInsightNotifier::textKeyPrefix + kUser));
        QCOMPARE(reread.text(AiInsightNotifier::textKeyPrefix + kOther), QStringLiteral("Milik u2."));
        // Signed out: nothing read, the placeholder.
        h->setUserId(QString());
        QVERIFY(h->isPlaceholder());
    }

    // An unwritable preferences file: the error state; a later refresh works.
    void unwritablePreferences()
    {
        World w;
        w.f.insertTransaction(kUser, 50000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-21T08:00:00.000"));
        w.signIn(kUser);
        // These handlers stay in place for both refreshes, so the later success also ends in the
        // local text.
        mimoFails();
        geminiFails();
        // A plain file where the settings' folder should be.
        const QString blocker = m_dir.filePath(QStringLiteral("blocked"));
        // With "blocked" being a file, "blocked/prefs.ini" cannot be created, whatever rights the
        // test runs with.
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Replaced before holder() is called, so the holder writes to the blocked path.
        m_prefs = std::make_unique<Preferences>(blocker + QStringLiteral("/prefs.ini"));
        auto h = holder(kUser);
        TestSupport::wait(h->refreshFromUser());
        // The local text was available, but failing to store it turns the whole refresh into an
        // error.
        QCOMPARE(h->status(), QStringLiteral("error"));
        QVERIFY(!h->isGenerating());
        // The file gives way to a folder of the same name, which makes the path writable. Holder
        // and preferences stay the same objects, so the second refresh shows that the error does
        // not stick.
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("blocked")));
        TestSupport::wait(h->refreshFromUser());
        QCOMPARE(h->status(), QStringLiteral("data"));
        QCOMPARE(h->text(), kLocalHealthy);
    }
};

QTEST_MAIN(TestAiInsight)
#include "test_ai_insight_provider.moc"
