// The assistant chat in the real QML, offscreen: real chat-history,
// transaction and background-task holders over a temporary database, the
// real AI service over the fake model servers, the fake recogniser and
// picker, and a pinned clock. With FENVARO_SHOTS_DIR set it also writes
// pictures of both hosts in light and dark.
#include "../providers/holder_fixture.h"

#include "ai_test_fixture.h"
#include "core/clock.h"
#include "core/platform/keyboard_inset.h"
#include "core/platform/preferences.h"
#include "data/services/ai/ai_keys.h"
#include "data/services/ai/gemini_service_provider.h"
#include "fake_image_picker.h"
#include "fake_speech_recognizer.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/chat/chat_page.h"
#include "presentation/chat/widgets/chat_input_area.h"
#include "presentation/chat/widgets/typewriter_text.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/desktop_chat_panel_provider.h"
#include "core/async.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>

#include <qcoro/qcorosignal.h>

using QmlTestSupport::QmlScene;
using QmlTestSupport::WarningRecorder;

namespace {
// The signed-in user of nearly every test; receiptOfAnEarlierUser switches from it to u2.
const QString user = QStringLiteral("u1");

// Receipt readings that answer from the test: a held reading waits for
// release(); a failing one raises `failure`.
class ScriptedReceiptServices : public QObject, public BackgroundTaskServices
{
    Q_OBJECT
public:
    // Looked at when a reading starts; clearing it later does not free a reading that already
    // waits.
    bool hold = false;
    // When set, the image reading and the local reader both throw this text, so the page's message
    // can be compared with it.
    std::optional<QString> failure;
    // Filled before the wait, so a test can see which file is being read while the reading is
    // still held.
    QStringList paths;
    // Resumes the readings waiting at this moment. The signal is not remembered: one that starts
    // afterwards with hold still set waits for the next call.
    void release() { Q_EMIT released(); }

    // The path is taken by value because the coroutine may be suspended; a reference could then
    // outlive the caller's string.
    QCoro::Task<Transaction> parseReceiptImage(QString path) override
    {
        paths.append(path);
        if (hold)
            co_await qCoro(this, &ScriptedReceiptServices::released);
        // Tested after the wait, so a held reading fails or succeeds by the value at its release,
        // not at its start.
        if (failure)
            throw AppException(*failure);
        Transaction t;
        t.amount = 12000;
        t.isExpense = true;
        t.category = QStringLiteral("Makanan");
        // The pinned clock, so the reading's date does not depend on when the test runs.
        t.date = Clock::now();
        co_return t;
    }
    QCoro::Task<Transaction> parseReceiptText(QString) override
    {
        throw AppException(QStringLiteral("x"));
        // Not reached, but a co_return makes the function a coroutine: the exception is then
        // carried by the task to whoever awaits it, and is not thrown at the call.
        co_return {};
    }
    QCoro::Task<Transaction> parseTextToTransaction(QString) override
    {
        throw AppException(QStringLiteral("x"));
        co_return {};
    }
    // The local reader after a failed image reading fails the same way.
    QCoro::Task<ReceiptScanResult> scanReceipt(QString) override
    {
        throw AppException(failure.value_or(QStringLiteral("x")));
        co_return {};
    }
    Transaction buildTransactionFromParse(const ReceiptParse &) override { return {}; }

Q_SIGNALS:
    void released();
};

// The two properties give the two hosts: embedded narrows the page to a 440 pixel strip on the
// right, otherwise it fills the window. Clearing shown makes the Loader destroy the page while the
// window and the navigator stay, which is how the tests close the chat.
const QByteArray sceneQml = R"(
import QtQuick
import Fenvaro
AppNavigator {
    Rectangle { anchors.fill: parent; color: Theme.colors.background }
    property bool embedded: false
    property bool shown: true
    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: embedded ? 440 : parent.width
        color: embedded ? Theme.colors.surface : "transparent"
        Loader {
            anchors.fill: parent
            active: shown
            sourceComponent: ChatPage { objectName: "chatPage"; isEmbedded: embedded }
        }
    }
}
)";

} // namespace

// Each test gets a fresh database, session manager, AI service and recogniser from init, loads the
// scene and finds items by objectName. Actions go through clicks or straight to the page's and
// composer's controllers; results are read from three places: the bubbles on screen, the history
// holder and the database rows.
class TestChatPage : public QObject, public AiTestFixture
{
    Q_OBJECT
    QTemporaryDir m_home;
    // Holds the preferences and the pictures the tests pick. It is apart from m_home, so a picked
    // file is never inside the chat's own folder of copies.
    QTemporaryDir m_dir;
    // Owns the database, sync and realtime objects that the session manager receives as plain
    // pointers, so it has to outlive m_sessions.
    std::unique_ptr<HolderFixture> m_f;
    std::unique_ptr<App> m_app;
    // Handed to m_app as a plain pointer; cleanup takes it back before destroying it.
    std::unique_ptr<UserSessionManager> m_sessions;
    std::unique_ptr<AiKeys> m_keys;
    std::unique_ptr<GeminiServiceProvider> m_ai;
    // Borrowed: the object belongs to m_sessions and is gone once that is reset.
    ScriptedReceiptServices *m_receipts = nullptr;
    // Created for each test and deleted in cleanup, after the global instance has stopped pointing
    // to it.
    FakeSpeechRecognizer *m_speech = nullptr;
    // Shared by the whole class; init empties its answers and calls, so one test's picks are not
    // seen by the next.
    FakeImagePicker m_picker;
    // The clock function reads this member at each call, so assigning to it moves the time the app
    // sees; init sets it back to 12:30.
    QDateTime m_now = QDateTime(QDate(2025, 3, 5), QTime(12, 30), Qt::LocalTime);

    // Windows wider than 800 are 800 high, narrower ones 844. A scene that fails to load prints
    // its error here, which explains the null items a test would meet next. The 100 ms let the
    // layout follow the embedded switch.
    std::unique_ptr<QmlScene> load(int width = 390, bool embedded = false)
    {
        auto s = std::make_unique<QmlScene>(sceneQml, QSize(width, width > 800 ? 800 : 844));
        if (!s->isValid())
            qWarning().noquote() << s->errorString();
        s->root()->setProperty("embedded", embedded);
        QmlScene::wait(100);
        return s;
    }
    // Gives null when no such item exists; tests rely on that to check that something is not on
    // screen.
    static QQuickItem *item(QmlScene &s, const QString &name)
    {
        return QmlTestSupport::findItem(s.window()->contentItem(), name);
    }
    // The page over 40 stored messages, once its list has reached the end.
    std::unique_ptr<QmlScene> loadLongHistory()
    {
        // Even numbers are the user's and odd ones the assistant's, so the last message, "Pesan
        // 39", is a reply. The scene is loaded afterwards and opens over the full list.
        for (int i = 0; i < 40; ++i)
            TestSupport::wait(history()->addMessage(QStringLiteral("Pesan %1").arg(i), i % 2 == 0));
        auto s = load();
        // Only warns, because a helper returning a value cannot use QVERIFY; the callers check
        // atYEnd themselves.
        if (!QTest::qWaitFor([&] { return item(*s, "chatMessageList")->property("atYEnd").toBool(); }))
            qWarning("the list never reached its end");
        return s;
    }
    // The page exposes its C++ controller as a property, so tests can await its tasks and read its
    // state without going through clicks.
    static ChatPageController *controller(QmlScene &s)
    {
        return qobject_cast<ChatPageController *>(item(s, "chatPage")->property("controller").value<QObject *>());
    }
    static ChatInputController *composer(QmlScene &s)
    {
        return qobject_cast<ChatInputController *>(item(s, "chatInputArea")->property("controller").value<QObject *>());
    }
    // Sets the text directly, without key events and without giving the field focus, so focus
    // rules can be tested apart from it.
    static void type(QmlScene &s, const QString &text) { item(s, "chatField")->setProperty("text", text); }
    static QString fieldText(QmlScene &s) { return item(s, "chatField")->property("text").toString(); }
    static QString actionMode(QmlScene &s) { return item(s, "chatActionButton")->property("mode").toString(); }
    // QVERIFY returns from this helper alone: a page that stays is recorded as a failure, but the
    // calling test goes on.
    void closePage(QmlScene &s)
    {
        s.root()->setProperty("shown", false);
        QmlScene::wait(20);
        QVERIFY(!item(s, "chatPage"));
    }
    // Asked for at each call and not kept, so after a change of user the tests read the history of
    // the user signed in now.
    ChatHistoryNotifier *history() { return m_sessions->chatHistory(); }
    // The messages as the holder keeps them, with their ** marks; bubbleTexts gives the same
    // messages as the screen shows them.
    QStringList texts()
    {
        QStringList out;
        for (const ChatMessage &m : history()->messages())
            out << m.text;
        return out;
    }
    // Read from the table and not from the holder, so it shows what was really stored.
    QList<SqlRow> storedTransactions() { return m_f->rows(QStringLiteral("SELECT * FROM transactions ORDER BY id")); }
    // Queues one model answer and must run before the message is sent. The delay keeps the page
    // waiting long enough for its indicator to be seen.
    void answerWith(const QString &json, int delayMs = 0)
    {
        FakeHttpResponse r = FakeHttpResponse::json(mimoAnswer(json));
        r.delayMs = delayMs;
        m_mimo->enqueue(r);
    }
    // One plain colour, so imageAndPlaceholder can recognise the picture in a screenshot by its
    // pixels. The suffix of the name decides the file format.
    QString writeImage(const QString &name)
    {
        QImage img(60, 90, QImage::Format_RGB32);
        img.fill(QColor(230, 220, 200));
        const QString path = m_dir.filePath(name);
        img.save(path);
        return path;
    }
    // How many items with this name are built now.
    static int itemsNamed(QmlScene &s, const QString &name)
    {
        int count = 0;
        // A lambda cannot name itself, so the recursion goes through a std::function captured by
        // reference.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
            count += i->objectName() == name;
            for (QQuickItem *c : i->childItems())
                walk(c);
        };
        walk(s.window()->contentItem());
        return count;
    }
    // The texts of the bubbles built now.
    QStringList bubbleTexts(QmlScene &s)
    {
        // Follows the order of the item tree, which need not be the order on screen, and rows a
        // list has not built are missing; hence the tests look for a text or compare a single
        // bubble.
        QStringList out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
            if (i->objectName() == QStringLiteral("chatBubbleText"))
                out << i->property("text").toString();
            for (QQuickItem *c : i->childItems())
                walk(c);
        };
        walk(s.window()->contentItem());
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // The documents folder (and the chat's copies in it) lives in a temporary home.
        qputenv("HOME", m_home.path().toUtf8());
        // With this variable set, the documents folder could be looked up in a configuration
        // outside the temporary home.
        qunsetenv("XDG_CONFIG_HOME");
        // Must hold before any test runs: init deletes this folder with everything in it, so it
        // may not lie in the real home.
        QVERIFY(ChatHistoryNotifier::chatReceiptsFolder().startsWith(m_home.path()));
        QmlTestSupport::registerFonts();
        // The theme holders save to a file in the temporary folder, so a run neither reads nor
        // changes real preferences.
        auto *prefs = new Preferences(m_dir.filePath("prefs.ini"), this);
        ThemeNotifier::setInstance(new ThemeNotifier(prefs, this));
        PaletteNotifier::setInstance(new PaletteNotifier(prefs, this));
        // The function captures this object, so cleanupTestCase has to remove it before the object
        // goes.
        Clock::setNowForTesting([this] { return m_now; });
        ImagePicker::setInstance(&m_picker);
    }
    // Both globals refer to this test object, the picker through a pointer to a member and the
    // clock through its captured function, so they are cleared before it is destroyed.
    void cleanupTestCase()
    {
        ImagePicker::setInstance(nullptr);
        Clock::setNowForTesting({});
    }

    // Builds from the inside out: servers, database, then the objects that use them, and last the
    // state that outlives a single test, such as the toast and the folder of copies.
    void init()
    {
        startServers();
        m_f = std::make_unique<HolderFixture>();
        m_app = std::make_unique<App>(nullptr);
        auto receipts = std::make_unique<ScriptedReceiptServices>();
        // The plain pointer is taken before the unique_ptr is moved into the session manager, as
        // the local pointer is empty afterwards.
        m_receipts = receipts.get();
        m_sessions = std::make_unique<UserSessionManager>(
            UserDataServices{m_f->db.get(), m_f->sync.get(), m_f->realtime.get()}, std::move(receipts));
        m_sessions->setUser(user);
        m_app->setUserSessions(m_sessions.get());
        m_keys = std::make_unique<AiKeys>();
        m_keys->setMimoApiKey(kMimoKey);
        m_ai = std::make_unique<GeminiServiceProvider>(m_keys.get(), &m_nam, serverOptions(QStringLiteral("/v1")));
        m_app->setAiServiceProvider(m_ai.get());
        m_speech = new FakeSpeechRecognizer(this);
        SpeechRecognizer::setInstance(m_speech);
        m_picker.answers.clear();
        m_picker.calls.clear();
        // The transaction holder has to finish its first load, so that a test does not write into
        // a holder that is still reading.
        WAIT_UNTIL(m_sessions->transactions()->state().isData());
        // Copies left by an earlier test would otherwise be there when a test checks which files
        // exist.
        QDir(ChatHistoryNotifier::chatReceiptsFolder()).removeRecursively();
        // The toast controller is shared by the whole process; an old message could satisfy a
        // later comparison.
        ToastController::instance()->dismiss();
        m_now = QDateTime(QDate(2025, 3, 5), QTime(12, 30), Qt::LocalTime);
    }
    // Takes things down in the reverse order of their use: the app drops its pointers before their
    // targets are destroyed, the sessions go before the database they use, the AI service before
    // its keys, and the servers last.
    void cleanup()
    {
        // Gives work that is already queued a moment to finish while the objects it uses still
        // exist.
        QmlScene::wait(50);
        SpeechRecognizer::setInstance(nullptr);
        delete m_speech;
        m_app->setAiServiceProvider(nullptr);
        m_app->setUserSessions(nullptr);
        m_app.reset();
        m_sessions.reset();
        m_ai.reset();
        m_keys.reset();
        m_f.reset();
        stopServers();
    }

    // The welcome types out once on an empty history and shows the time 00:00.
    void welcomeTypesOnce()
    {
        // Created before the scene, so warnings from loading the QML count as well as later ones.
        WarningRecorder warnings;
        auto s = load();
        ChatPageController *c = controller(*s);
        // The welcome has a key of its own because it is no stored message and so has no row id.
        QCOMPARE(c->typingKey(), std::optional<qint64>(ChatShownMessages::welcomeKey));
        QTRY_VERIFY_WITH_TIMEOUT(!c->isTyping(), 3000);
        QCOMPARE(bubbleTexts(*s), QStringList{"Halo! Saya Fenvaro AI. Ada yang bisa dibantu terkait keuanganmu?"});
        // The clock stands at 12:30, so 00:00 is a fixed time of the welcome and not the moment it
        // was shown.
        QCOMPARE(item(*s, "chatBubbleTime")->property("text").toString(), QStringLiteral("00:00"));
        // An empty history offers nothing to clear; the welcome does not count as a message.
        QVERIFY(!item(*s, "chatAppBarClearButton")->isVisible());
        QVERIFY(item(*s, "chatInputHint")->isVisible());
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // question -> typing indicator -> the reply types out -> then the suggestions.
    void questionJourney()
    {
        WarningRecorder warnings;
        auto s = load();
        ChatPageController *c = controller(*s);
        QTRY_VERIFY_WITH_TIMEOUT(!c->isTyping(), 3000);
        // 400 ms of waiting leave time to see the typing indicator before the reply replaces it.
        answerWith(R"({"type":"question","answer":"Sisa **anggaran** kamu aman."})", 400);
        // The spaces around the question are dropped on sending, as the stored text further down
        // shows.
        type(*s, QStringLiteral("  Bagaimana Budget saya?  "));
        QCOMPARE(actionMode(*s), QStringLiteral("send"));
        s->click(item(*s, "chatActionButton"));
        QCOMPARE(fieldText(*s), QString());
        QTRY_VERIFY(item(*s, "chatTypingIndicator"));
        QVERIFY(!item(*s, "chatScanningIndicator"));
        QVERIFY(!c->showSuggestions());
        QTRY_VERIFY(c->isTyping());
        QVERIFY(!item(*s, "chatTypingIndicator"));
        QVERIFY(!c->showSuggestions()); // not while the reply types
        QTRY_VERIFY_WITH_TIMEOUT(!c->isTyping(), 3000);
        QVERIFY(c->showSuggestions());
        QCOMPARE(c->suggestions(), (QStringList{"Tips hemat bulan ini", "Rekomendasi anggaran"}));
        QTRY_VERIFY(item(*s, "chatSuggestion"));
        // They follow the reply straight away: the indicator row that was
        // there while waiting keeps no room.
        QCOMPARE(item(*s, "chatSuggestions")->y(), 0.0);
        // The holder keeps the reply with its ** marks; turning them into bold is left to the
        // bubble, which the next check looks at.
        QCOMPARE(texts(), (QStringList{"Bagaimana Budget saya?", "Sisa **anggaran** kamu aman."}));
        QVERIFY(bubbleTexts(*s).contains(QStringLiteral("Sisa <b>anggaran</b> kamu aman.")));
        // One send must make one request. The body check next shows that the question itself was
        // in it.
        QCOMPARE(m_mimo->requests().size(), 1);
        QVERIFY(m_mimo->requests().first().body.contains("Bagaimana Budget saya?"));
        QVERIFY(item(*s, "chatAppBarClearButton")->isVisible());

        // A chip sends its text; the history window now holds the two before it.
        answerWith(R"({"type":"question","answer":"Oke"})");
        // The Flow places its chips at its next polish; until then they lie on
        // top of each other and a click meets the last one.
        const auto chips = [&] {
            QList<QQuickItem *> found;
            // The Flow's children can include the Repeater that creates the chips, so the children
            // are filtered by name.
            if (QQuickItem *flow = item(*s, "chatSuggestions"))
                for (QQuickItem *child : flow->childItems())
                    if (child->objectName() == QStringLiteral("chatSuggestion"))
                        found.append(child);
            return found;
        };
        // Two chips at different positions prove that the layout has run, which is when a click
        // hits the intended one.
        QTRY_VERIFY(chips().size() == 2 && chips()[0]->position() != chips()[1]->position());
        QCOMPARE(chips()[0]->property("modelData").toString(), QStringLiteral("Tips hemat bulan ini"));
        s->click(chips()[0]);
        // Two messages from the first round, the chip's text and its reply make four.
        QTRY_COMPARE(history()->messages().size(), 4);
        QCOMPARE(history()->messages()[2].text, QStringLiteral("Tips hemat bulan ini"));
        const QByteArray body = m_mimo->requests().last().body;
        // The request carries the earlier reply as context, in its stored form with the ** marks
        // and not as the HTML of the bubble.
        QVERIFY(body.contains("Sisa **anggaran** kamu aman."));
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // What the model's answer becomes: a recorded row with its reply, the AI
    // layer's question, or the error reply with nothing stored.
    void answers_data()
    {
        QTest::addColumn<QString>("answer"); // empty: the model service is down
        QTest::addColumn<qint64>("amount");  // 0: nothing stored
        QTest::addColumn<bool>("isExpense");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("suggestions");
        // The first suggestion after every recorded transaction; the second names the category
        // that was stored.
        const QStringList summary{"Lihat ringkasan bulan ini"};
        // 50000.9 becomes 50000: the fraction is cut off and not rounded up to 50001.
        QTest::addRow("transaction, fraction truncated")
            << R"({"type":"transaction","amount":50000.9,"isExpense":true,"category":"Makanan","note":"kopi susu"})"
            << qint64(50000) << true << "Makanan"
            << "✅ Transaksi berhasil dicatat!\n\n• Tipe: **Pengeluaran**\n• Nominal: **Rp 50.000**\n"
               "• Kategori: **Makanan**\n• Catatan: kopi susu\n"
            << (summary + QStringList{"Cek sisa anggaran Makanan"});
        // A missing category falls back to "Lainnya", and an empty note leaves out the note line
        // altogether.
        QTest::addRow("income without category or note")
            << R"({"type":"transaction","amount":2000000,"isExpense":false,"note":""})" << qint64(2000000) << false
            << "Lainnya"
            << "✅ Transaksi berhasil dicatat!\n\n• Tipe: **Pemasukan**\n• Nominal: **Rp 2.000.000**\n"
               "• Kategori: **Lainnya**\n"
            << (summary + QStringList{"Cek sisa anggaran Lainnya"});
        // An amount given as text is not interpreted: "50rb" does not become 50,000, and nothing
        // is stored.
        QTest::addRow("amount as text") << R"({"type":"transaction","amount":"50rb","category":"Makanan"})" << qint64(0)
                                        << true << ""
                                        << "Maaf, saya tidak bisa mendeteksi nominal transaksi."
                                        << QStringList{"Jelaskan lebih detail", "Tips keuangan bulan ini"};
        // The amount is a valid number here, yet the answer is refused, because a direction that
        // is not a boolean could record the money on the wrong side.
        QTest::addRow("isExpense as text")
            << R"({"type":"transaction","amount":5000,"isExpense":"ya"})" << qint64(0) << true << ""
            << "Maaf, saya tidak bisa mendeteksi nominal transaksi."
            << QStringList{"Jelaskan lebih detail", "Tips keuangan bulan ini"};
        // Two fallbacks at once: an unknown category becomes "Lainnya", and a missing isExpense
        // counts as an expense.
        QTest::addRow("category not offered")
            << R"({"type":"transaction","amount":15000,"category":"Judi online"})" << qint64(15000) << true << "Lainnya"
            << "✅ Transaksi berhasil dicatat!\n\n• Tipe: **Pengeluaran**\n• Nominal: **Rp 15.000**\n"
               "• Kategori: **Lainnya**\n"
            << (summary + QStringList{"Cek sisa anggaran Lainnya"});
        // One more than the largest amount of 999,999,999,999, so it is refused and not cut down
        // to the limit.
        QTest::addRow("amount of 10^12") << R"({"type":"transaction","amount":1000000000000})" << qint64(0) << true
                                         << ""
                                         << "Nominal terlalu besar untuk dicatat. Maksimal Rp 999.999.999.999."
                                         << QStringList{"Jelaskan lebih detail", "Tips keuangan bulan ini"};
        QTest::addRow("9 triliun")
            << R"({"type":"transaction","amount":9000000000000,"isExpense":false,"category":"Gaji"})" << qint64(0)
            << true << ""
            << "Nominal terlalu besar untuk dicatat. Maksimal Rp 999.999.999.999."
            << QStringList{"Jelaskan lebih detail", "Tips keuangan bulan ini"};
        // The limit itself is accepted; with the row for 10^12 this pins the boundary to a single
        // unit.
        QTest::addRow("the largest amount")
            << R"({"type":"transaction","amount":999999999999,"isExpense":false,"category":"Gaji"})"
            << qint64(999999999999) << false << "Gaji"
            << "✅ Transaksi berhasil dicatat!\n\n• Tipe: **Pemasukan**\n• Nominal: **Rp 999.999.999.999**\n"
               "• Kategori: **Gaji**\n"
            << (summary + QStringList{"Cek sisa anggaran Gaji"});
        QTest::addRow("service down") << "" << qint64(0) << true << ""
                                      << "Maaf, terjadi kesalahan saat menghubungi AI. Coba lagi nanti."
                                      << QStringList{};
    }
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(qint64, amount);
        QFETCH(bool, isExpense);
        QFETCH(QString, category);
        QFETCH(QString, reply);
        QFETCH(QStringList, suggestions);
        auto s = load();
        ChatPageController *c = controller(*s);
        // An empty answer stands for a failing service: the fake server then replies with status
        // 500.
        if (answer.isEmpty())
            m_mimo->enqueue({500, "down", "text/plain"});
        else
            answerWith(answer);
        // Calls the controller directly, past the text field, and returns when the reply is in the
        // history, so the checks below need no further waiting.
        TestSupport::wait(c->runSend(QStringLiteral("beli kopi 50rb")));
        QCOMPARE(texts(), (QStringList{"beli kopi 50rb", reply}));
        QCOMPARE(c->suggestions(), suggestions);
        QVERIFY(!c->isLoading());
        const QList<SqlRow> rows = storedTransactions();
        // The amount doubles as the switch: 0 in the table means that no row may have been stored.
        QCOMPARE(rows.size(), amount ? 1 : 0);
        if (amount) {
            QCOMPARE(rows[0].value(u"amount").toLongLong(), amount);
            // SQLite has no boolean type, so the direction is compared as 0 or 1.
            QCOMPARE(rows[0].value(u"is_expense").toLongLong(), qint64(isExpense));
            QCOMPARE(rows[0].value(u"category").toString(), category);
            QCOMPARE(rows[0].value(u"user_id").toString(), user);
            // The model's answers carry no date, so the row takes the pinned clock's 12:30 of 5
            // March.
            QVERIFY(rows[0].value(u"date").toString().startsWith(QStringLiteral("2025-03-05T12:30")));
        }
        if (answer.isEmpty())
            QVERIFY(loggedLines().join('\n').contains(QStringLiteral("Chat send error: ")));
    }

    // A reply that could not be stored has no id: it shows whole at once, and
    // the suggestions follow without waiting for a typing that never runs.
    void unstoredReplyIsNotTyped()
    {
        auto s = load();
        ChatPageController *c = controller(*s);
        // The welcome must have finished typing, otherwise the later isTyping check could be
        // answered by the welcome and not by the reply.
        QTRY_VERIFY_WITH_TIMEOUT(!c->isTyping(), 3000);
        // The condition on is_user lets the question be stored and aborts the insert of the
        // assistant's reply, so exactly the reply ends up without an id.
        TestSupport::wait(m_f->db->execute(
            QStringLiteral("CREATE TRIGGER no_replies BEFORE INSERT ON chat_messages WHEN NEW.is_user = 0 "
                           "BEGIN SELECT RAISE(ABORT, 'full'); END")));
        answerWith(R"({"type":"question","answer":"Jawaban"})");
        TestSupport::wait(c->runSend(QStringLiteral("halo")));
        QCOMPARE(texts(), (QStringList{"halo", "Jawaban"}));
        QVERIFY(!history()->messages().last().id);
        QVERIFY(!c->isTyping());
        QVERIFY(c->showSuggestions());
        QTRY_VERIFY(bubbleTexts(*s).contains(QStringLiteral("Jawaban")));
    }

    // Once the row is stored, a later failure (here the reload after the
    // insert) is only logged: the confirmation follows, no error reply
    // invites the same sentence again.
    void storedRowThenALaterFailure()
    {
        // After each transaction is stored, the trigger adds a second row whose date cannot be
        // read, so the insert succeeds and the reload fails. The condition on category 'x' keeps
        // the trigger from answering its own insert.
        TestSupport::wait(m_f->db->execute(QStringLiteral(
            "CREATE TRIGGER unreadable AFTER INSERT ON transactions WHEN NEW.category <> 'x' BEGIN "
            "INSERT INTO transactions (user_id, amount, is_expense, category, date, is_synced, is_deleted) "
            "VALUES (NEW.user_id, 1, 1, 'x', 'bukan tanggal', 1, 0); END")));
        auto s = load();
        ChatPageController *c = controller(*s);
        answerWith(R"({"type":"transaction","amount":50000,"category":"Makanan"})");
        TestSupport::wait(c->runSend(QStringLiteral("beli kopi 50rb")));
        // Counted in the database, since the holder's reload is the very step that fails here. One
        // row means the failure led to no second insert.
        QCOMPARE(m_f->rows(QStringLiteral("SELECT id FROM transactions WHERE amount = 50000")).size(), 1);
        QCOMPARE(texts(), (QStringList{"beli kopi 50rb", "✅ Transaksi berhasil dicatat!\n\n• Tipe: **Pengeluaran**\n"
                                                         "• Nominal: **Rp 50.000**\n• Kategori: **Makanan**\n"}));
        QVERIFY(!c->isLoading());
        QCOMPARE(c->suggestions(), (QStringList{"Lihat ringkasan bulan ini", "Cek sisa anggaran Makanan"}));
        QVERIFY(loggedLines().join('\n').contains(QStringLiteral("stored, but a later step failed")));
    }

    // Opened over a long history, the list starts at its end.
    void firstFrameAtTheEnd()
    {
        auto s = loadLongHistory();
        QQuickItem *list = item(*s, "chatMessageList");
        QVERIFY(list->property("atYEnd").toBool());
        // The last of the messages 0 to 39 is among the bubbles built, which a list starting at
        // the top would not have reached.
        QVERIFY(bubbleTexts(*s).contains(QStringLiteral("Pesan 39")));
        QVERIFY(!controller(*s)->isTyping()); // the welcome types only on an empty history
    }

    // Focusing the composer and a new reply bring the end into view; a typed
    // character follows the end only when it is at most 120 pixels away.
    void scrollRules_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("fromEnd"); // where the user has scrolled: pixels above the end, -1 the top
        QTest::addColumn<bool>("atEnd");
        QTest::addRow("composer gains focus") << "focus" << -1 << true;
        QTest::addRow("a new reply") << "reply" << -1 << true;
        QTest::addRow("a typed character far from the end") << "tick" << -1 << false;
        QTest::addRow("a typed character 60 above the end") << "tick" << 60 << true;
        QTest::addRow("a reply typing out 60 above the end") << "typing" << 60 << true;
    }
    void scrollRules()
    {
        QFETCH(QString, what);
        QFETCH(int, fromEnd);
        QFETCH(bool, atEnd);
        auto s = loadLongHistory();
        QQuickItem *list = item(*s, "chatMessageList");
        QVERIFY(list->property("atYEnd").toBool());
        // The opening scroll has to be over first; otherwise it could move the list again after
        // the test has placed it.
        QmlScene::wait(400);
        // -1 goes to the top, far beyond the 120 pixels; 60 is taken off the current position and
        // leaves the list within them.
        if (fromEnd < 0)
            QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtBeginning"));
        else
            list->setProperty("contentY", list->property("contentY").toDouble() - fromEnd);
        const double scrolled = list->property("contentY").toDouble();
        // Makes sure the list really left the end, or the rows that expect it there would pass
        // without any scrolling.
        QVERIFY(!list->property("atYEnd").toBool());
        if (what == QStringLiteral("focus")) {
            item(*s, "chatField")->forceActiveFocus();
            QVERIFY(item(*s, "chatField")->hasActiveFocus());
        } else if (what == QStringLiteral("reply")) {
            answerWith(R"({"type":"question","answer":"Oke"})");
            TestSupport::wait(controller(*s)->runSend(QStringLiteral("halo")));
        } else if (what == QStringLiteral("typing")) {
            // A character every 15 ms, as a bubble types: the list follows
            // while the reply is still typing, not only after its end.
            bool followed = false;
            // At most 40 steps of one typing interval each, stopping at the first one that finds
            // the list at its end. A glide that every new character restarted from the beginning
            // would never arrive.
            for (int i = 0; i < 40 && !followed; ++i) {
                QVERIFY(QMetaObject::invokeMethod(item(*s, "chatPage"), "scrollToBottom", Q_ARG(QVariant, false)));
                QmlScene::wait(TypewriterController::intervalMs);
                followed = list->property("atYEnd").toBool();
            }
            QVERIFY(followed);
        } else {
            // The same call as for a reply typing out, but made once: the outcome depends on the
            // distance from the end alone.
            QVERIFY(QMetaObject::invokeMethod(item(*s, "chatPage"), "scrollToBottom", Q_ARG(QVariant, false)));
        }
        if (atEnd) {
            QTRY_VERIFY(list->property("atYEnd").toBool());
        } else {
            // Allows time for a scroll that must not come; the position then has to be unchanged,
            // not just away from the end.
            QmlScene::wait(400);
            QCOMPARE(list->property("contentY").toDouble(), scrolled);
        }
    }

    // A row that grows with nothing typing (a reply settling after its glide
    // ended) keeps the end in view when the list rests there, and moves
    // nothing when the user reads far above it.
    void followsARowThatGrowsAfterTheScroll_data()
    {
        QTest::addColumn<bool>("atTop");
        QTest::addRow("resting at the end") << false;
        QTest::addRow("reading at the top") << true;
    }
    void followsARowThatGrowsAfterTheScroll()
    {
        QFETCH(bool, atTop);
        auto s = loadLongHistory();
        QQuickItem *list = item(*s, "chatMessageList");
        QVERIFY(list->property("atYEnd").toBool());
        // Lets the opening scroll end, so that what moves the list afterwards can only be the
        // growing row.
        QmlScene::wait(400);
        if (atTop)
            QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtBeginning"));
        // Taken after any jump to the top, as the position a reader must keep.
        const double before = list->property("contentY").toDouble();
        QQuickItem *last = nullptr;
        // The children of the content item are not sorted by place, so the lowest row is found by
        // comparing y.
        for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (row->objectName() == QStringLiteral("chatBubbleRow") && (!last || row->y() > last->y()))
                last = row;
        }
        QVERIFY(last);
        const double height = last->height();
        // A time text of three lines makes the row taller without any typing, which leaves out the
        // controller's own scrolling.
        last->setProperty("timeText", QStringLiteral("10:00\n10:01\n10:02"));
        // Waits until the row has clearly grown. Before that the list would still be at its end
        // for the wrong reason.
        QTRY_VERIFY(last->height() > height + 20);
        if (atTop) {
            QmlScene::wait(400);
            QCOMPARE(list->property("contentY").toDouble(), before);
        } else {
            QTRY_VERIFY(list->property("atYEnd").toBool());
        }
    }

    // A blank message does nothing and keeps the field as it is.
    void blankDoesNothing()
    {
        auto s = load();
        // Three spaces count as no text, so the button stays a microphone and offers no send.
        type(*s, QStringLiteral("   "));
        QCOMPARE(actionMode(*s), QStringLiteral("mic"));
        // The button would not send this, so the controller is asked directly; it has to refuse a
        // blank message by itself.
        controller(*s)->sendComposer(QStringLiteral("   "));
        QCOMPARE(fieldText(*s), QStringLiteral("   "));
        QVERIFY(history()->messages().isEmpty());
        QVERIFY(m_mimo->requests().isEmpty());
        // The attach button shows with an empty field, but not over an open on-screen keyboard.
        QVERIFY(item(*s, "chatAttachButton")->isVisible());
        // The inset is shared by the whole process, so the test sets it back to 0 for the tests
        // that follow.
        KeyboardInset::instance()->setBottom(300);
        QTRY_VERIFY(!item(*s, "chatAttachButton")->isVisible());
        KeyboardInset::instance()->setBottom(0);
        QTRY_VERIFY(item(*s, "chatAttachButton")->isVisible());
    }

    // Closed while the answer is awaited: no reply, nothing stored.
    void closedWhileWaiting()
    {
        auto s = load();
        answerWith(R"({"type":"transaction","amount":50000,"category":"Makanan"})", 300);
        type(*s, QStringLiteral("beli kopi 50rb"));
        s->click(item(*s, "chatActionButton"));
        // The request has reached the server but its answer is held for 300 ms, so the page is
        // closed in the middle of the wait.
        QTRY_COMPARE(m_mimo->requests().size(), 1);
        QCOMPARE(history()->messages().size(), 1);
        closePage(*s);
        // Twice the answer's delay: by then the answer has come, and any reply or row it caused
        // would be visible.
        QmlScene::wait(600);
        // The question stays in the history, as it was stored before the request went out.
        QCOMPARE(texts(), QStringList{"beli kopi 50rb"});
        QVERIFY(storedTransactions().isEmpty());
    }

    // Markup in a reply shows as text; control characters and emoji go.
    void markupShowsAsText()
    {
        auto s = load();
        answerWith(QStringLiteral(
            "{\"type\":\"question\",\"answer\":\"<img src='file:///etc/x.png'> &amp; <b>x</b>\\u0007 🧾 ✅\"}"));
        TestSupport::wait(controller(*s)->runSend(QStringLiteral("halo")));
        QTRY_VERIFY_WITH_TIMEOUT(!controller(*s)->isTyping(), 3000);
        // The reply's own "&amp;" turns into "&amp;amp;", so it reads as it was written. The
        // control character and the receipt emoji vanish while the check mark stays; the spaces on
        // either side of the emoji then meet, and the first becomes "&nbsp;" so that both survive
        // in HTML.
        QVERIFY(bubbleTexts(*s).contains(
            QStringLiteral("&lt;img src='file:///etc/x.png'&gt; &amp;amp; &lt;b&gt;x&lt;/b&gt;&nbsp; ✅")));
    }

    // An attached receipt: a copy in the chat's folder, the scanning row, then
    // the result message; also when the page closed before the task ended.
    void receiptJourney_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<bool>("fails");
        QTest::addRow("open") << false << false;
        QTest::addRow("open, reading fails") << false << true;
        QTest::addRow("closed first") << true << false;
    }
    void receiptJourney()
    {
        QFETCH(bool, closeFirst);
        QFETCH(bool, fails);
        WarningRecorder warnings;
        // The upper-case suffix is deliberate input: the copy's name below has to keep it as it
        // is.
        const QString picked = writeImage(QStringLiteral("struk_toko.PNG"));
        m_picker.answers = {FakeImagePicker::Answer::file(picked)};
        // Holds the reading, so the scanning state lasts until the test releases it.
        m_receipts->hold = true;
        if (fails)
            m_receipts->failure = QStringLiteral("Struk tidak valid");
        auto s = load();
        ChatPageController *c = controller(*s);
        s->click(item(*s, "chatAttachButton"));
        QTRY_VERIFY(item(*s, "chatAttachGallery"));
        // The sheet is still sliding in when its entry first exists; a click before it rests could
        // miss.
        QmlScene::wait(400);
        s->click(item(*s, "chatAttachGallery"));
        QTRY_VERIFY(c->isScanning());
        QCOMPARE(m_picker.calls.size(), 1);
        // The picker must be asked for the gallery, and with limits for size and quality, so the
        // reading gets a bounded picture.
        QCOMPARE(m_picker.calls[0].source, ImageSource::gallery);
        QCOMPARE(m_picker.calls[0].options.maxWidth, std::optional<int>(2400));
        QCOMPARE(m_picker.calls[0].options.maxHeight, std::optional<int>(3200));
        QCOMPARE(m_picker.calls[0].options.imageQuality, 95);
        const ChatMessage request = history()->messages().first();
        QCOMPARE(request.text, QStringLiteral("Tolong scan struk ini ya 🧾"));
        const QString copy = request.imagePath.value_or(QString());
        // The copy's name is made from the pinned clock in milliseconds plus the suffix of the
        // picked file.
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("receipt_%1.PNG").arg(m_now.toMSecsSinceEpoch()));
        QVERIFY(QFile::exists(copy));
        QCOMPARE(m_receipts->paths, QStringList{picked}); // the task reads the picked file
        QTRY_VERIFY(item(*s, "chatScanningIndicator"));
        QVERIFY(item(*s, "chatBubbleImage"));
        // The receipt emoji is dropped from the bubble, which leaves a space at the end, written
        // as "&nbsp;". The stored text keeps the emoji, as checked above.
        QVERIFY(bubbleTexts(*s).contains(QStringLiteral("Tolong scan struk ini ya&nbsp;")));
        if (closeFirst)
            closePage(*s);
        m_receipts->release();
        // Holds for the closed page too, so the result is written by the background work and does
        // not need the page.
        QTRY_COMPARE(history()->messages().size(), 2);
        const QString result = history()->messages().last().text;
        // A failure passes on the text of the exception; a success names the amount of the
        // scripted reading, 12000 shown as "Rp 12.000".
        QVERIFY2(result.startsWith(fails ? QStringLiteral("⚠️ Maaf, struk gagal dipindai.\n\nStruk tidak valid")
                                         : QStringLiteral("✅ Struk berhasil dipindai!\n\nStruk di-scan: Rp 12.000")),
                 qPrintable(result));
        QVERIFY(!history()->messages().last().isUser);
        // The task and the chat leave the user's own file in place, whether the reading worked or
        // not.
        QVERIFY(QFile::exists(picked));
        if (!closeFirst) {
            QTRY_VERIFY(!c->isLoading());
            // The page has to forget the finished task, or it would go on waiting for it.
            QVERIFY(!c->scanTaskId());
            QVERIFY(c->isTyping());
            QTRY_VERIFY(!item(*s, "chatScanningIndicator"));
        } else {
            // Shown the next time the chat opens.
            s->root()->setProperty("shown", true);
            QTRY_VERIFY(item(*s, "chatPage"));
            // The request and its result. No welcome joins them, since the history is not empty.
            QTRY_COMPARE(bubbleTexts(*s).size(), 2);
        }
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // The user who attached the photo signs out before the reading ends: its
    // result goes to nobody's history, and the page stops waiting for it.
    void receiptOfAnEarlierUser_data()
    {
        QTest::addColumn<bool>("signedOutBetween");
        QTest::addRow("another user signs in") << false;
        QTest::addRow("signed out, then another user") << true;
    }
    void receiptOfAnEarlierUser()
    {
        QFETCH(bool, signedOutBetween);
        m_picker.answers = {FakeImagePicker::Answer::file(writeImage(QStringLiteral("struk.png")))};
        m_receipts->hold = true;
        auto s = load();
        ChatPageController *c = controller(*s);
        // Returns once the request is stored and the reading has begun; the held reading itself is
        // not awaited.
        TestSupport::wait(c->runPickReceipt(false));
        QVERIFY(c->isScanning());
        QCOMPARE(texts(), QStringList{ChatPageController::receiptRequestText()});
        // Both ways of changing user are covered: directly to the next one, and with a moment in
        // which nobody is signed in.
        if (signedOutBetween)
            m_sessions->setUser(std::nullopt);
        m_sessions->setUser(QStringLiteral("u2"));
        QmlScene::wait(20);
        // The reading ends with u2 signed in, which is the moment its result could land in the
        // wrong history.
        m_receipts->release();
        QTRY_VERIFY(!c->isLoading());
        QmlScene::wait(50);
        QVERIFY(!c->scanTaskId());
        // Reads the history of u2, where neither the photo's request nor its result may appear.
        QVERIFY2(texts().isEmpty(), qPrintable(texts().join('\n')));
        // The query has no filter on the user, so a result stored under either name would make a
        // second row.
        const QList<SqlRow> rows = m_f->rows(QStringLiteral("SELECT user_id, text FROM chat_messages"));
        QCOMPARE(rows.size(), 1); // only the first user's request
        QCOMPARE(rows[0].value(QStringLiteral("user_id")).toString(), user);
        QCOMPARE(rows[0].value(QStringLiteral("text")).toString(), ChatPageController::receiptRequestText());
    }

    // A copy that cannot be made: the message names the picked file itself.
    void failedCopyUsesPickedFile()
    {
        const QString picked = writeImage(QStringLiteral("nota.jpg"));
        m_picker.answers = {FakeImagePicker::Answer::file(picked)};
        // A file where the folder should be: the folder cannot be made.
        const QString folder = ChatHistoryNotifier::chatReceiptsFolder();
        // Creates the parent alone. The folder's own name must stay free for the file that blocks
        // it.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto s = load();
        TestSupport::wait(controller(*s)->runPickReceipt(false));
        // Removed before the checks: a failing check leaves the function at once, and the file
        // would then stay in the way of later tests.
        QFile::remove(folder);
        QCOMPARE(history()->messages().first().imagePath, std::optional<QString>(picked));
        // The missing copy does not stop the reading; its result still follows as the second
        // message.
        QTRY_COMPARE(history()->messages().size(), 2);
    }

    // A deleted image shows the placeholder, and nothing opens on a tap;
    // an existing one opens the viewer, which a tap closes.
    void imageAndPlaceholder()
    {
        const QString kept = writeImage(QStringLiteral("kept.png"));
        const QString gone = writeImage(QStringLiteral("gone.png"));
        const QString broken = m_dir.filePath(QStringLiteral("broken.png"));
        QFile brokenFile(broken);
        // A file that exists but holds no picture, so testing for existence alone would not be
        // enough to show the placeholder.
        QVERIFY(brokenFile.open(QIODevice::WriteOnly));
        brokenFile.write("no picture");
        brokenFile.close();
        TestSupport::wait(history()->addMessage(QStringLiteral("a"), true, kept));
        TestSupport::wait(history()->addMessage(QStringLiteral("b"), true, gone));
        TestSupport::wait(history()->addMessage(QStringLiteral("c"), false, broken));
        // Deleted after the message was stored and before the page loads, as when a user removes a
        // photo later.
        QFile::remove(gone);
        auto s = load();
        // The deleted file and the one that is no picture show the placeholder.
        QCOMPARE(itemsNamed(*s, "chatBubbleImagePlaceholder"), 2);
        QCOMPARE(itemsNamed(*s, "chatBubbleImage"), 1);
        QQuickItem *placeholder = item(*s, "chatBubbleImagePlaceholder");
        QVERIFY(placeholder);
        // A tap on a placeholder opens nothing; the 300 ms give a viewer time to appear if one
        // wrongly did.
        s->click(placeholder);
        QmlScene::wait(300);
        QVERIFY(!item(*s, "fullScreenImageViewer"));
        // The picture's corners are rounded: its corner pixel shows the bubble.
        QQuickItem *picture = item(*s, "chatBubbleImage");
        QVERIFY(picture);
        // Taken before the viewer opens. It serves the corner check here and later gives the
        // colour the backdrop is compared with.
        const QImage before = s->window()->grabWindow();
        // The outermost pixel at the top left, which square corners would fill with the picture's
        // colour.
        const QPoint corner = picture->mapToScene(QPointF(0.5, 0.5)).toPoint();
        const QPoint inside = picture->mapToScene(QPointF(picture->width() / 2, picture->height() / 2)).toPoint();
        // The fill colour from writeImage, with 3 steps of tolerance per channel for scaling and
        // drawing.
        const auto isPicture = [](const QColor &c) {
            return qAbs(c.red() - 230) <= 3 && qAbs(c.green() - 220) <= 3 && qAbs(c.blue() - 200) <= 3;
        };
        QVERIFY2(isPicture(before.pixelColor(inside)), qPrintable(before.pixelColor(inside).name()));
        QVERIFY2(!isPicture(before.pixelColor(corner)), qPrintable(before.pixelColor(corner).name()));

        // The viewer lies on a transparent page above the chat, which stays
        // visible through the backdrop.
        const QPoint spot(300, 5); // the app bar, clear of the picture and the close button
        const QColor chatThere = before.pixelColor(spot);
        s->click(item(*s, "chatBubbleImageArea"));
        QTRY_VERIFY(item(*s, "fullScreenImageViewer"));
        QCOMPARE(s->root()->property("depth").toInt(), 1);
        // While the page still fades in, the backdrop has not reached its final strength and the
        // colours would not match.
        QmlScene::wait(400);
        QQuickItem *backdrop = item(*s, "navPageBackdrop"); // a page, not a dialog
        QVERIFY(backdrop && backdrop->isVisible());
        QVERIFY(item(*s, "chatPage")->isVisible());
        const QImage viewerShot = s->window()->grabWindow();
        QVERIFY(Screenshots::save(viewerShot, QStringLiteral("chat-phone-viewer")));
        const QColor through = viewerShot.pixelColor(spot);
        const auto near = [](int got, int want) { return qAbs(got - want) <= 4; };
        // The backdrop lets 13 % of each channel through: a chat pixel of 200 must show as 26,
        // give or take 4. An opaque page would give the same colour whatever lay below.
        QVERIFY2(near(through.red(), qRound(chatThere.red() * 0.13)) &&
                     near(through.green(), qRound(chatThere.green() * 0.13)) &&
                     near(through.blue(), qRound(chatThere.blue() * 0.13)),
                 qPrintable(through.name() + " over " + chatThere.name()));

        // Zoom from 1x to 4x with the wheel, and back.
        QQuickItem *viewer = item(*s, "fullScreenImageViewer");
        // The middle of the 390 by 844 window that load opens by default.
        const QPointF centre(195, 422);
        const auto turn = [&](int delta, int times) {
            for (int i = 0; i < times; ++i) {
                // Built by hand and sent to the window; an angle of 120 is one notch of a common
                // mouse wheel.
                QWheelEvent e(centre, s->window()->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
                QGuiApplication::sendEvent(s->window(), &e);
            }
        };
        QCOMPARE(viewer->property("zoom").toDouble(), 1.0);
        turn(120, 1);
        QVERIFY(viewer->property("zoom").toDouble() > 1.0);
        // Far more notches than needed, so the zoom has to stop at 4.
        turn(120, 30);
        QCOMPARE(viewer->property("zoom").toDouble(), 4.0);
        // 40 notches back are more than went forward, so the lower bound of 1 is tested as well.
        turn(-120, 40);
        QCOMPARE(viewer->property("zoom").toDouble(), 1.0);

        s->click(item(*s, "fullScreenImageClose"));
        QTRY_COMPARE(s->root()->property("depth").toInt(), 0);
        QTRY_VERIFY(!item(*s, "fullScreenImageViewer"));
        // Exactly the colour from before the viewer, so no trace of the backdrop is left over the
        // chat.
        QCOMPARE(s->window()->grabWindow().pixelColor(spot), chatThere);

        // A tap anywhere on the viewer closes it too.
        s->click(item(*s, "chatBubbleImageArea"));
        QTRY_VERIFY(item(*s, "fullScreenImageViewer"));
        // Waits until the viewer has come in, so that the tap reaches it.
        QmlScene::wait(350);
        // A point near the left edge, away from the close button used in the first round.
        s->click(QPointF(60, 600));
        QTRY_COMPARE(s->root()->property("depth").toInt(), 0);
    }

    // Clearing deletes the chat's copies, keeps the user's own file, and the welcome shows again.
    void clearJourney()
    {
        const QString picked = writeImage(QStringLiteral("mine.png"));
        QDir().mkpath(ChatHistoryNotifier::chatReceiptsFolder());
        // Two messages with two kinds of file: one inside the chat's folder, which belongs to the
        // chat, and one outside it, which belongs to the user.
        const QString copy = QDir(ChatHistoryNotifier::chatReceiptsFolder()).filePath(QStringLiteral("receipt_1.png"));
        QVERIFY(QFile::copy(picked, copy));
        TestSupport::wait(history()->addMessage(QStringLiteral("a"), true, copy));
        TestSupport::wait(history()->addMessage(QStringLiteral("b"), true, picked));
        auto s = load(1280);
        s->click(item(*s, "chatAppBarClearButton"));
        QmlScene::wait(300);
        // The dialog is a level of the navigator, so the depth tells that the click asked first
        // and did not clear at once.
        QCOMPARE(s->root()->property("depth").toInt(), 1); // the dialog
        QCOMPARE(item(*s, "confirmTitle")->property("text").toString(), QStringLiteral("Hapus Riwayat Chat?"));
        QCOMPARE(item(*s, "confirmMessage")->property("text").toString(),
                 QStringLiteral("Semua pesan chat dengan Fenvaro AI akan dihapus secara permanen."));
        s->click(item(*s, "confirmAccept"));
        QTRY_COMPARE(ToastController::instance()->message(), QStringLiteral("Riwayat chat telah dihapus"));
        QVERIFY(history()->messages().isEmpty());
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(picked));
        // The rows are really gone from the table and not just hidden from the holder.
        QVERIFY(m_f->rows(QStringLiteral("SELECT * FROM chat_messages")).isEmpty());
        // The one bubble is the welcome, which is shown although the table is empty.
        QTRY_COMPARE(bubbleTexts(*s).size(), 1);
        QVERIFY(!item(*s, "chatAppBarClearButton")->isVisible());
    }

    // A see-through bubble shape (the bubbles' shadow) is one even tint:
    // where its tighter corner lies over the box it is no darker.
    void seeThroughShapeIsOneTint_data()
    {
        QTest::addColumn<bool>("tailRight");
        QTest::addRow("assistant") << false;
        QTest::addRow("user") << true;
    }
    void seeThroughShapeIsOneTint()
    {
        QFETCH(bool, tailRight);
        // The shape covers 20 to 140 across and 20 to 80 down. Its half-transparent black makes
        // overlap visible: over white, one layer gives about 128 and two layers about 64.
        QmlScene s(QByteArrayLiteral("import QtQuick\nimport Fenvaro\nRectangle {\n color: \"white\"\n"
                                     " property alias tailRight: shape.tailRight\n"
                                     " ChatBubbleShape { id: shape; x: 20; y: 20; width: 120; height: 60;"
                                     " fillColor: Qt.rgba(0, 0, 0, 0.5) }\n}\n"),
                   QSize(160, 100));
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        s.root()->setProperty("tailRight", tailRight);
        QmlScene::wait(50);
        const QImage shot = s.window()->grabWindow();
        const QColor middle = shot.pixelColor(80, 50);
        // 8 pixels in from the tighter corner, at (132, 72) for the user and (28, 72) for the
        // assistant. This is where a separate corner piece would lie over the box.
        const QColor tailCorner = shot.pixelColor(tailRight ? 140 - 8 : 20 + 8, 80 - 8);
        const QColor otherCorner = shot.pixelColor(tailRight ? 20 + 8 : 140 - 8, 80 - 8);
        // Confirms that one layer was drawn at all; without it, a shape that failed to draw would
        // pass as evenly white.
        QVERIFY2(qAbs(middle.red() - 128) <= 3, qPrintable(middle.name()));
        QVERIFY2(qAbs(tailCorner.red() - middle.red()) <= 2, qPrintable(tailCorner.name() + " / " + middle.name()));
        QVERIFY2(qAbs(otherCorner.red() - middle.red()) <= 2, qPrintable(otherCorner.name() + " / " + middle.name()));
    }

    // The tighter corner continues the bubble's outline: at a height that
    // falls between pixels its bottom edge lies on the same row as the rest.
    void tailContinuesTheOutline_data()
    {
        QTest::addColumn<bool>("tailRight");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("height");
        // The bottom edge lies at 80.0 here, and at 80.7 and 80.3 in the rows below. With whole
        // pixels alone a difference in rounding between corner and box would not show.
        QTest::addRow("assistant, whole pixels") << false << 20.0 << 60.0;
        QTest::addRow("assistant, between pixels") << false << 20.3 << 60.4;
        QTest::addRow("user, between pixels") << true << 20.6 << 59.7;
    }
    void tailContinuesTheOutline()
    {
        QFETCH(bool, tailRight);
        QFETCH(double, top);
        QFETCH(double, height);
        QmlScene s(QByteArrayLiteral("import QtQuick\nimport Fenvaro\nRectangle {\n color: \"white\"\n"
                                     " property alias tailRight: shape.tailRight\n"
                                     " property alias shapeY: shape.y\n property alias shapeHeight: shape.height\n"
                                     " ChatBubbleShape { id: shape; x: 20; width: 120; fillColor: \"white\";"
                                     " strokeColor: \"black\"; strokeWidth: 1 }\n}\n"),
                   QSize(160, 100));
        QVERIFY2(s.isValid(), qPrintable(s.errorString()));
        // Position and height are set through aliases, so one scene text serves every row of the
        // table.
        s.root()->setProperty("tailRight", tailRight);
        s.root()->setProperty("shapeY", top);
        s.root()->setProperty("shapeHeight", height);
        QmlScene::wait(50);
        const QImage shot = s.window()->grabWindow();
        // The darkest row near the bottom edge, in one column.
        const auto edgeRow = [&](int x) {
            int best = -1;
            // The outline is black on white, so the darkest row is the edge. The strict comparison
            // keeps the upper row when two are equally dark, in either column alike.
            for (int y = 70; y < 90; ++y)
                if (best < 0 || qGray(shot.pixel(x, y)) < qGray(shot.pixel(x, best)))
                    best = y;
            return best;
        };
        // 10 pixels in from the tighter corner, at x 130 or 30; it is compared with the middle of
        // the bubble at x 80.
        const int tailX = tailRight ? 140 - 10 : 20 + 10;
        QCOMPARE(edgeRow(tailX), edgeRow(80));
    }

    // The attach sheet stands square on the window's bottom edge: its bottom
    // corners show the sheet, not the dimmed chat.
    void attachSheetSitsOnTheEdge()
    {
        auto s = load();
        s->click(item(*s, "chatAttachButton"));
        QTRY_VERIFY(item(*s, "chatAttachSheet"));
        // A sheet that is still sliding would stand below its final place, and the picture would
        // show chat in the corners.
        QVERIFY(ScreenFixture::settleEntries(*s));
        QQuickItem *sheet = item(*s, "chatAttachSheet");
        const QImage shot = s->window()->grabWindow();
        // Rows count from 0, so the last one is the height minus 1, while the sheet's lower edge
        // equals the full height.
        const int bottom = shot.height() - 1;
        QCOMPARE(qRound(sheet->mapToScene(QPointF(0, sheet->height())).y()), shot.height());
        const QColor middle = shot.pixelColor(shot.width() / 2, bottom);
        // Rounded lower corners would let the dimmed chat through at the very first and last
        // pixel.
        QCOMPARE(shot.pixelColor(0, bottom), middle);
        QCOMPARE(shot.pixelColor(shot.width() - 1, bottom), middle);
    }

    // Rows that cannot be deleted: the holder reads them back, the copies stay, and the page says so.
    void failingClear()
    {
        QDir().mkpath(ChatHistoryNotifier::chatReceiptsFolder());
        const QString copy = QDir(ChatHistoryNotifier::chatReceiptsFolder()).filePath(QStringLiteral("receipt_2.png"));
        QVERIFY(QFile::copy(writeImage(QStringLiteral("two.png")), copy));
        TestSupport::wait(history()->addMessage(QStringLiteral("a"), true, copy));
        // Every delete on the chat table is refused with this text, which the toast must then pass
        // on.
        TestSupport::wait(m_f->db->execute(QStringLiteral(
            "CREATE TRIGGER keep_chat BEFORE DELETE ON chat_messages BEGIN SELECT RAISE(ABORT, 'disk locked'); END")));
        auto s = load();
        TestSupport::wait(controller(*s)->runClear());
        QVERIFY2(ToastController::instance()->message().startsWith(QStringLiteral("Gagal menghapus: ")),
                 qPrintable(ToastController::instance()->message()));
        QVERIFY(ToastController::instance()->message().contains(QStringLiteral("disk locked")));
        // The message is back after the failed delete; a history emptied in advance would show
        // nothing although the row still exists.
        QCOMPARE(texts(), QStringList{"a"});
        // The copy has to survive, since the message that refers to it does.
        QVERIFY(QFile::exists(copy));
    }

    // The panel: its header's clear and close, no hint line.
    void panelHost()
    {
        TestSupport::wait(history()->addMessage(QStringLiteral("a"), true));
        auto s = load(1280, true);
        QVERIFY(item(*s, "chatEmbeddedHeader")->isVisible());
        QVERIFY(item(*s, "chatClearButton")->isVisible());
        QVERIFY(!item(*s, "chatInputHint")->isVisible());
        QCOMPARE(item(*s, "chatPage")->property("bubbleMaxWidth").toDouble(), 337.92);
        // Opened by hand, because the scene has no surrounding window layout that would do it; the
        // close button then has something to close.
        m_app->desktopChatPanelProvider()->setOpen(true);
        s->click(item(*s, "chatCloseButton"));
        QVERIFY(!m_app->desktopChatPanelProvider()->isOpen());
    }

    // Composer: only spaces still show the microphone; a release after
    // "done" sends once; a manual send during the wait leaves nothing to send.
    void dictationSends_data()
    {
        QTest::addColumn<bool>("doneBeforeRelease");
        QTest::addColumn<bool>("manualSend");
        QTest::addRow("release") << false << false;
        QTest::addRow("done, then release") << true << false;
        QTest::addRow("manual send during the wait") << false << true;
    }
    void dictationSends()
    {
        QFETCH(bool, doneBeforeRelease);
        QFETCH(bool, manualSend);
        auto s = load();
        ChatInputController *in = composer(*s);
        QTRY_VERIFY(in->isSpeechAvailable());
        // Two answers for one expected request: a second send by mistake would get its reply as
        // well and show up in the message count.
        answerWith(R"({"type":"question","answer":"ok"})");
        answerWith(R"({"type":"question","answer":"ok"})");
        QQuickItem *button = item(*s, "chatActionButton");
        const QPoint centre = button->mapToScene(QPointF(24, 24)).toPoint();
        // Press and release are sent apart, with waits between them, so that the button sees a
        // hold and not a click.
        QTest::mousePress(s->window(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY(in->isListening());
        // The composer counts as listening before the recogniser has handed over a session, and
        // the calls below need the real one.
        QTRY_VERIFY(in->session().isValid());
        QCOMPARE(m_speech->listens.size(), 1);
        QCOMPARE(m_speech->listens[0].listenMode, SpeechListenOptions::Mode::dictation);
        QCOMPARE(actionMode(*s), QStringLiteral("stop"));
        QVERIFY(item(*s, "chatWaveformBar")->isVisible());
        QTRY_VERIFY(!item(*s, "chatAttachButton")->isVisible());
        QCOMPARE(item(*s, "chatInputHint")->property("text").toString(), QStringLiteral("🎙️ Bicara sekarang..."));
        // Each partial result replaces the one before it: the field ends as "beli kopi" and not as
        // "beli beli kopi".
        m_speech->recognise(in->session(), QStringLiteral("beli"));
        m_speech->recognise(in->session(), QStringLiteral("beli kopi"));
        QCOMPARE(fieldText(*s), QStringLiteral("beli kopi"));
        if (doneBeforeRelease) {
            // The recogniser ends by itself while the button is still held; the release that
            // follows must not cause a second send.
            m_speech->status(in->session(), SpeechRecognizer::statusDone());
            QTRY_VERIFY(!in->isListening());
        }
        QTest::mouseRelease(s->window(), Qt::LeftButton, {}, centre);
        QTRY_VERIFY(!in->isListening());
        // Sends by hand before the automatic send is due, which then has to find an empty field
        // and do nothing.
        if (manualSend)
            s->click(item(*s, "chatActionButton"));
        // Goes past the delay between the end of dictation and the send, with 400 ms for the
        // request.
        QmlScene::wait(ChatInputController::sendDelayMs + 400);
        QTRY_COMPARE(history()->messages().size(), 2);
        // A little more time for a second message that must not come.
        QmlScene::wait(200);
        QCOMPARE(texts().first(), QStringLiteral("beli kopi"));
        QCOMPARE(history()->messages().size(), 2); // sent once
        QCOMPARE(m_mimo->requests().size(), 1);
        QCOMPARE(fieldText(*s), QString());
    }

    // Another screen's stop leaves the composer dictating; closing the composer stops only its own session.
    void dictationBelongsToTheComposer()
    {
        auto s = load();
        ChatInputController *in = composer(*s);
        QTRY_VERIFY(in->isSpeechAvailable());
        // Stands for another screen: the recogniser is given an owner with each call, and this
        // object plays that part beside the composer.
        QObject other;
        QVERIFY(TestSupport::wait(m_speech->initialize(
            &other, [](const QString &) {}, [](const SpeechError &) {})));
        const SpeechSession theirs = TestSupport::wait(m_speech->listen(
            &other, {}, [](const QString &, bool) {}, [](double) {}));
        // The other session has ended before the composer starts its own, so its handle is stale
        // from here on.
        TestSupport::wait(m_speech->stop(theirs));
        in->micTap();
        QTRY_VERIFY(in->session().isValid());
        const SpeechSession mine = in->session();
        TestSupport::wait(m_speech->stop(theirs)); // a stale stop of the other screen
        QVERIFY(in->isListening());
        QVERIFY(m_speech->isListening(mine));
        // Sound levels are passed on under the composer's session, and the value must arrive
        // unchanged.
        m_speech->soundLevel(mine, 7.5);
        QCOMPARE(in->soundLevel(), 7.5);
        // An error ends the dictation without sending; the words stay.
        m_speech->recognise(mine, QStringLiteral("halo"));
        m_speech->error(mine, QStringLiteral("network"));
        QTRY_VERIFY(!in->isListening());
        // Longer than the send delay, so a send wrongly scheduled by the error would have happened
        // by now.
        QmlScene::wait(ChatInputController::sendDelayMs + 200);
        QCOMPARE(fieldText(*s), QStringLiteral("halo"));
        QVERIFY(history()->messages().isEmpty());
        // Closing the composer ends its own dictation only.
        in->micTap();
        // Listening again has to bring a new session; comparing with the old handle keeps the
        // check from passing on it.
        QTRY_VERIFY(in->session() != mine && in->session().isValid());
        const SpeechSession second = in->session();
        closePage(*s);
        QTRY_VERIFY(!m_speech->isListening(second));
        // Closed while another screen dictates: that dictation goes on.
        s->root()->setProperty("shown", true);
        QTRY_VERIFY(item(*s, "chatPage"));
        // The reopened page has a new composer, so it is looked up again; the pointer from the
        // start of the test is no longer valid.
        QTRY_VERIFY(composer(*s)->isSpeechAvailable());
        const SpeechSession elsewhere = TestSupport::wait(m_speech->listen(
            &other, {}, [](const QString &, bool) {}, [](double) {}));
        closePage(*s);
        // Gives the closed composer's cleanup time to run, which is when it could stop a session
        // that is not its own.
        QmlScene::wait(100);
        QVERIFY(m_speech->isListening(elsewhere));
    }

    // A push-to-talk let go, or a stop tapped, before the recogniser has
    // answered the listen: the recogniser ends up not listening.
    void stopBeforeTheRecogniserAnswers_data()
    {
        QTest::addColumn<bool>("pushToTalk");
        QTest::addRow("quick push-to-talk") << true;
        QTest::addRow("stop tapped") << false;
    }
    void stopBeforeTheRecogniserAnswers()
    {
        QFETCH(bool, pushToTalk);
        // Used without any QML, so the test itself has to initialise the speech and plays the
        // button by calling the methods.
        ChatInputController in;
        TestSupport::wait(in.initSpeech());
        QVERIFY(in.isSpeechAvailable());
        // The fake keeps its answer to listen back, which makes the short gap between asking and
        // starting as long as the test needs.
        m_speech->holdListen = true;
        if (pushToTalk)
            in.holdStarted();
        else
            in.micTap();
        // The state changes at once, without waiting for the recogniser, so the user sees a
        // reaction to the press.
        QVERIFY(in.isListening());
        QCOMPARE(m_speech->heldListens, 1);
        if (pushToTalk)
            in.released();
        else
            in.micTap();
        // Stopping is just as immediate, although there is no session yet that could be stopped.
        QVERIFY(!in.isListening());
        m_speech->holdListen = false;
        // Now the late answer arrives at a composer that has already stopped, and the session it
        // brings has to be ended again.
        m_speech->releaseListens();
        QTRY_COMPARE(m_speech->heldListens, 0);
        // Checks the recogniser's side: a composer that merely looked idle would leave the
        // microphone running.
        QTRY_VERIFY(!m_speech->platformListening);
        QVERIFY(!m_speech->activeSession().isValid());
        QVERIFY(!in.isListening());
    }

    // No recogniser: a press on the microphone does nothing visible.
    void noSpeech()
    {
        // Set before the page loads, because the composer asks for the recogniser when it is
        // created.
        m_speech->available = false;
        auto s = load();
        ChatInputController *in = composer(*s);
        s->click(item(*s, "chatActionButton"));
        QmlScene::wait(100);
        QVERIFY(!in->isListening());
        QCOMPARE(actionMode(*s), QStringLiteral("mic"));
        QVERIFY(m_speech->listens.isEmpty());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("embedded");
        // Two modes times three hosts give six rows. The panel uses the same wide window as the
        // desktop and differs by being embedded.
        for (const char *mode : {"light", "dark"}) {
            QTest::addRow("%s desktop", mode) << mode << 1280 << false;
            QTest::addRow("%s phone", mode) << mode << 390 << false;
            QTest::addRow("%s panel", mode) << mode << 1280 << true;
        }
    }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        QFETCH(bool, embedded);
        // Taking pictures is an extra: without a folder for them each row is skipped and not
        // failed.
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QString form = embedded ? "panel" : (width > 800 ? "desktop" : "phone");
        // Once every sheet and dialog has come in, with no toast of an earlier step.
        auto shot = [&](QmlScene &s, const QString &what) {
            // Inside a lambda a failed check leaves only the lambda, so the remaining pictures are
            // still taken. The names are made of step, host and mode, for example
            // chat-empty-phone-dark.
            QVERIFY2(ScreenFixture::pictureAtRest(s, QStringLiteral("chat-%1-%2-%3").arg(what, form, mode)),
                     qPrintable(what));
        };
        {
            // An empty history: the welcome, typed out; then the attach sheet.
            auto s = load(width, embedded);
            QTRY_VERIFY_WITH_TIMEOUT(!controller(*s)->isTyping(), 3000);
            shot(*s, "empty");
            s->click(item(*s, "chatAttachButton"));
            QTRY_VERIFY(item(*s, "chatAttachSheet"));
            shot(*s, "attach");
            // The sheet is closed and settled before this scene goes, so its last steps do not run
            // into the next one.
            QMetaObject::invokeMethod(s->root(), "dismissTop");
            QVERIFY(ScreenFixture::settleEntries(*s));
        }
        // The history is filled after the first scene has been destroyed, so the second one opens
        // over the stored messages.
        const QString kept = writeImage(QStringLiteral("kept.png"));
        TestSupport::wait(history()->addMessage(QStringLiteral("Berapa sisa anggaran makan bulan ini?"), true));
        TestSupport::wait(history()->addMessage(
            QStringLiteral("✅ Transaksi berhasil dicatat!\n\n• Tipe: **Pengeluaran**\n• Nominal: **Rp 50.000**\n"
                           "• Kategori: **Makanan**\n• Catatan: kopi susu\n"),
            false));
        TestSupport::wait(history()->addMessage(QStringLiteral("Tolong scan struk ini ya 🧾"), true, kept));
        // Names a file that was never written, so one picture shows both a real receipt and the
        // placeholder.
        TestSupport::wait(history()->addMessage(QStringLiteral("Tolong scan struk ini ya 🧾"), true,
                                                m_dir.filePath(QStringLiteral("missing.png"))));
        auto s = load(width, embedded);
        ChatPageController *c = controller(*s);
        answerWith(R"({"type":"question","answer":"Anggaran makan masih **Rp 300.000**."})");
        TestSupport::wait(c->runSend(QStringLiteral("budget makan?")));
        QTRY_VERIFY_WITH_TIMEOUT(!c->isTyping(), 5000);
        QTRY_VERIFY(item(*s, "chatSuggestion"));
        // The chips come once the reply has typed out, below the end the list
        // had glided to: the picture shows them as after a scroll down.
        QmlScene::wait(400);
        QMetaObject::invokeMethod(item(*s, "chatMessageList"), "positionViewAtEnd");
        shot(*s, "conversation");
        // The two hosts have their clear button in different places, the panel in its own header
        // and the page in the app bar.
        s->click(item(*s, embedded ? "chatClearButton" : "chatAppBarClearButton"));
        QTRY_VERIFY(item(*s, "confirmTitle"));
        QCOMPARE(item(*s, "confirmTitle")->property("text").toString(), QStringLiteral("Hapus Riwayat Chat?"));
        shot(*s, "clear-dialog");
        // Closes the dialog without accepting, so the conversation is still there for the next
        // pictures.
        QMetaObject::invokeMethod(s->root(), "dismissTop");
        QVERIFY(ScreenFixture::settleEntries(*s));
        // An answer held for three seconds keeps the typing indicator on screen while the picture
        // is taken.
        answerWith(R"({"type":"question","answer":"ok"})", 3000);
        // Started without waiting for it, since waiting would last until the reply has replaced
        // the indicator.
        Async::detach(c->runSend(QStringLiteral("lagi")));
        type(*s, QStringLiteral("Catat makan siang 35rb"));
        QTRY_VERIFY(item(*s, "chatTypingIndicator"));
        QmlScene::wait(400);
        shot(*s, "typing");
        m_picker.answers = {FakeImagePicker::Answer::file(kept)};
        // Keeps the reading open, so the scanning row is still there when the last picture is
        // taken.
        m_receipts->hold = true;
        type(*s, QString());
        composer(*s)->micTap();
        TestSupport::wait(c->runPickReceipt(false));
        QTRY_VERIFY(item(*s, "chatScanningIndicator"));
        QmlScene::wait(400);
        shot(*s, "scanning-dictating");
        m_receipts->release();
        // Longer than the three seconds of the held answer, so the detached send can finish while
        // the page and its servers still exist.
        QmlScene::wait(3200);
    }
};

// Two classes in this .cpp file use Q_OBJECT, the scripted receipt services and the test itself,
// so the generated moc code has to be included below both.
QTEST_MAIN(TestChatPage)
#include "test_chat_page.moc"
