// The proposal screens: the AI text tab's dictation and submission, the
// receipt tab and the camera scanner's pre-scan, and the confirmation sheet
// with its amount and note forms; their controllers against real holders
// over a temporary database, and the journeys in the real main layout
// (offscreen) from a sentence or a receipt to a stored transaction. With
// FENVARO_SHOTS_DIR set it also writes pictures in light and dark.
#include "../providers/holder_fixture.h"

#include "core/clock.h"
#include "core/utils/currency_formatter.h"
#include "core/platform/camera.h"
#include "core/platform/haptics.h"
#include "core/platform/image_picker.h"
#include "core/platform/keyboard_inset.h"
#include "core/platform/preferences.h"
#include "core/platform/speech_recognition.h"
#include "core/platform/text_recognition.h"
#include "fake_camera.h"
#include "fake_image_picker.h"
#include "fake_notification_platform.h"
#include "data/services/notification/local_notification_service.h"
#include "fake_speech_recognizer.h"
#include "fake_text_recognizer.h"
#include "log_capture.h"
#include "presentation/app/app.h"
#include "presentation/app/user_session.h"
#include "presentation/input/camera_scanner_page.h"
#include "presentation/input/widgets/ai_text_tab.h"
#include "presentation/input/widgets/camera_corner_accent.h"
#include "presentation/input/widgets/scan_receipt_tab.h"
#include "presentation/input/widgets/transaction_confirmation_sheet.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/category_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/date_selection.h"
#include "presentation/widgets/icons.h"
#include "presentation/widgets/theme_attached.h"
#include "presentation/widgets/toast_controller.h"
#include "date_picker_driver.h"
#include "qml_test_support.h"
#include "screen_fixture.h"
#include "screenshots.h"
#include "test_main_support.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>

using QmlTestSupport::findItem;
using QmlTestSupport::QmlScene;
using namespace ScreenFixture;

namespace {
// Tests how a proposal comes in and is confirmed, first on bare controllers and then by clicks and
// keys in the main layout. A sentence or picture starts a background task, the scripted services
// answer it, the proposal enters the pending queue, the layout opens the confirmation sheet for
// it, and a save writes it to the transactions table. The speech, picker and text fakes are
// installed once and shared, so init() clears their scripts; holders and camera are built anew for
// each test. Much of the work finishes in the event loop, so checks wait or poll.
const QString user = QStringLiteral("u1");
// Meets the pre-scan rule on all three counts: "Jumlah" stands alone, 25.000 is an amount, and the
// text has 57 characters, line breaks included.
const QString receiptHit = QStringLiteral("TOKO MAJU JAYA\nKopi susu 2x\nJumlah Rp 25.000\nTerima kasih");

// The tasks' model services, answering from the test's script: a proposal
// for the next sentence or receipt, or a failure when none is set.
class ScriptedTaskServices : public BackgroundTaskServices
{
public:
    // An answer is copied out and stays set, so later calls get the same one until a test changes
    // it. Left empty, the call fails.
    std::optional<Transaction> sentenceAnswer;
    std::optional<Transaction> receiptAnswer;
    // Filled before the answer is looked up, so a sentence whose parsing fails is listed too.
    QStringList sentences;
    QStringList receipts;

    // As a coroutine it hands a failure over inside the task: the throw surfaces when the task is
    // awaited, not when it is called.
    QCoro::Task<Transaction> parseReceiptImage(QString path) override
    {
        receipts << path;
        if (!receiptAnswer)
            throw AppException(QStringLiteral("Gagal"));
        co_return *receiptAnswer;
    }
    QCoro::Task<Transaction> parseReceiptText(QString) override
    {
        // This way of parsing is not scripted, so a journey that took it would end in a failed
        // task. The unreachable co_return is what makes the method a coroutine.
        throw AppException(QStringLiteral("Gagal"));
        co_return {};
    }
    QCoro::Task<Transaction> parseTextToTransaction(QString text) override
    {
        sentences << text;
        if (!sentenceAnswer)
            throw AppException(QStringLiteral("Gagal"));
        co_return *sentenceAnswer;
    }
    QCoro::Task<ReceiptScanResult> scanReceipt(QString) override
    {
        throw AppException(QStringLiteral("Gagal"));
        co_return {};
    }
    Transaction buildTransactionFromParse(const ReceiptParse &) override { return {}; }
};

// The real main layout inside a navigator. hubOpen reflects whether the hub navigation holds an
// entry, which lets the tests see the hub close without looking for its items.
const QByteArray layoutQml = R"(
import QtQuick
import Fenvaro
AppNavigator {
    MainLayoutPage { anchors.fill: parent }
    readonly property bool hubOpen: InputHubNavigation.hubEntry !== null
    function openHub(desktop) { InputHubNavigation.openInputHub(desktop, 56) }
}
)";

// A screen that dictates besides the tab (the chat composer's part).
class Composer : public QObject
{
public:
    // Kept so that the test can ask the recogniser about this dictation later; the Composer object
    // itself is passed as the listening party.
    SpeechSession session;
};

// The values are picked to be telling: 27 seconds show whether a merged day drops them, and the
// markup in the note shows whether it is displayed as plain text.
Transaction proposal(qint64 amount, const QString &category, bool expense = true)
{
    return Transaction{.amount = amount,
                       .isExpense = expense,
                       .category = category,
                       .date = QDateTime(QDate(2025, 3, 4), QTime(9, 41, 27), Qt::LocalTime),
                       .note = QStringLiteral("Kopi <b>susu</b>")};
}
} // namespace

class TestProposalScreens : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<ScreenFixture::SignedInHolders> m_user;
    // Not owned: the session takes the services over at sign-in. The pointer is good from one
    // init() until the holders are reset, and the next init() replaces it.
    ScriptedTaskServices *m_services = nullptr;
    // This and the next two fakes are installed as process-wide instances for the whole run. What
    // a test leaves in them carries over unless init() resets it.
    FakeSpeechRecognizer m_speech;
    FakeImagePicker m_picker;
    FakeTextRecognizer m_text;
    std::unique_ptr<FakeCamera> m_camera;
    QList<Haptics::Impact> m_haptics;
    // The clock handler reads this at every call, so assigning it moves the time for the code
    // under test at once.
    QDateTime m_now;

    // Looked up anew at each call, because init() replaces the sessions and a kept pointer would
    // refer to the previous test's holder.
    BackgroundTaskNotifier *tasks() { return m_user->sessions->backgroundTasks(); }
    PendingTransactionNotifier *pending() { return m_user->sessions->pendingTransactions(); }
    TransactionNotifier *transactions() { return m_user->sessions->transactions(); }
    // Ordered by id, so that last() is the row inserted most recently, after any seeded ones.
    QList<SqlRow> storedRows() { return m_user->f.rows(QStringLiteral("SELECT * FROM transactions ORDER BY id")); }

    std::unique_ptr<QmlScene> load(int width) { return ScreenFixture::openScene(layoutQml, width, 100); }
    static bool hubOpen(QmlScene &s) { return s.root()->property("hubOpen").toBool(); }
    // Searches the holder's QObject descendants by object name. A missing holder gives null, so
    // the caller's QVERIFY reports it and nothing is dereferenced.
    template <typename T> static T *controllerIn(QQuickItem *holder, const char *name)
    {
        return holder ? holder->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Widths above 800 open the hub in its desktop form: 1280 does, 390 gives the phone sheet. The
    // waits let the hub and then the tab change come to rest, since a click on a moving item could
    // miss.
    void openHubOnTab(QmlScene &s, int tab)
    {
        QMetaObject::invokeMethod(s.root(), "openHub", Q_ARG(QVariant, s.window()->width() > 800));
        QmlScene::wait(400);
        s.click(item(s, QStringLiteral("inputHubTab%1").arg(tab)));
        QmlScene::wait(450);
    }
    // Sends one key event per character, so a formatter sees each intermediate text as it would
    // from a keyboard. Characters pass through toLatin1(), which limits the text to Latin-1. With
    // replace, the first key overwrites the selected old text.
    static void typeInto(QmlScene &s, QQuickItem *field, const QString &text, bool replace = false)
    {
        field->forceActiveFocus();
        if (replace)
            QTest::keyClick(s.window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(s.window(), c.toLatin1());
        QmlScene::wait(20);
    }
    // A missing item reads as an empty string, so comparing with an empty text does not prove that
    // the item exists.
    static QString textOf(QmlScene &s, const QString &name)
    {
        QQuickItem *i = item(s, name);
        return i ? i->property("text").toString() : QString();
    }
    // Writes a real JPEG into the class's temporary folder. The folder lasts for the whole run, so
    // a name used again overwrites the earlier picture.
    QString picture(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.save(path, "JPEG");
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ScreenFixture::setUpScreens(m_dir.filePath("prefs.ini"), this);
        Haptics::setHandlerForTesting([this](Haptics::Impact i) { m_haptics << i; });
        // The handler captures this, as the haptics one does, and therefore has to be removed
        // before the test object goes; cleanupTestCase() does that.
        Clock::setNowForTesting([this] { return m_now; });
        SpeechRecognizer::setInstance(&m_speech);
        ImagePicker::setInstance(&m_picker);
        TextRecognizer::setInstance(&m_text);
    }

    void init()
    {
        // The old holders go before the new ones are built. A plain assignment would construct the
        // new set while the old one still existed.
        m_user.reset();
        m_user = std::make_unique<ScreenFixture::SignedInHolders>();
        auto services = std::make_unique<ScriptedTaskServices>();
        // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        m_services = services.get();
        m_user->signIn(user, std::move(services));
        // The first loads run asynchronously. Tests read categories and transactions right away,
        // so both have to hold data before a test begins.
        WAIT_UNTIL(m_user->sessions->categories()->state().isData() && transactions()->state().isData());
        // Noon on 5 March makes 6 March the last pickable day and puts the 4 March proposals
        // inside the picker's range.
        m_now = QDateTime(QDate(2025, 3, 5), QTime(12, 30), Qt::LocalTime);
        m_haptics.clear();
        m_speech.available = true;
        m_speech.failInitialize = false;
        m_speech.statusesOnStop.clear();
        m_speech.holdListen = false;
        m_picker.answers.clear();
        m_picker.calls.clear();
        m_text.answers.clear();
        m_text.paths.clear();
        m_camera = std::make_unique<FakeCamera>();
        Camera::setInstance(m_camera.get());
        // Toast and keyboard inset live in process-wide objects; without the reset, a message or a
        // raised keyboard from the previous test would show up in the next.
        ToastController::instance()->dismiss();
        KeyboardInset::instance()->setBottom(0);
    }
    void cleanup()
    {
        // Uninstalled before m_camera is destroyed, so the global instance does not point at a
        // dead fake while the holders are torn down.
        Camera::setInstance(nullptr);
        m_user.reset();
        m_camera.reset();
    }

    // ---- AI text tab ---------------------------------------------------

    // A sentence is submitted trimmed, once; blank text submits nothing.
    void submitsTrimmedSentenceOnce()
    {
        AiTextController ctl;
        QSignalSpy submitted(&ctl, &AiTextController::submitted);
        ctl.setText(QStringLiteral("   \t "));
        ctl.submit();
        QCOMPARE(submitted.count(), 0);
        QCOMPARE(tasks()->count(), 0);

        ctl.setText(QStringLiteral("  Beli kopi starbucks 50 ribu  "));
        ctl.submit();
        ctl.submit(); // the keyboard's submit while the hub closes
        QCOMPARE(submitted.count(), 1);
        // The sentence arrives through a background task and so not at the moment of submit().
        WAIT_UNTIL(m_services->sentences.size() == 1);
        QCOMPARE(m_services->sentences.constFirst(), QStringLiteral("Beli kopi starbucks 50 ribu"));
        // Time for a second task to show itself; checking at once could miss a duplicate still on
        // its way.
        QmlScene::wait(50);
        QCOMPARE(m_services->sentences.size(), 1);
    }

    // How a dictation ends: the stop button or the recogniser's own end
    // submit the words 300 ms after the stop; an error keeps them unsent.
    void dictationEnds_data()
    {
        // "stop" presses the button and "error" raises a recogniser error; other values of end are
        // sent as the recogniser's status word for word.
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("submits");
        QTest::addRow("stop button") << "Gajian masuk 5 juta"
                                     << "stop" << true;
        QTest::addRow("done") << "Gajian masuk 5 juta"
                              << "done" << true;
        QTest::addRow("notListening") << "Gajian masuk 5 juta"
                                      << "notListening" << true;
        QTest::addRow("stop, nothing recognised") << ""
                                                  << "stop" << false;
        QTest::addRow("error keeps the words") << "Makan bakso"
                                               << "error" << false;
    }
    void dictationEnds()
    {
        QFETCH(QString, words);
        QFETCH(QString, end);
        QFETCH(bool, submits);
        AiTextController ctl;
        QSignalSpy submitted(&ctl, &AiTextController::submitted);
        TestSupport::wait(ctl.startListening());
        QVERIFY(ctl.isListening());
        QCOMPARE(m_speech.listens.constLast().listenMode, SpeechListenOptions::Mode::confirmation);
        QCOMPARE(m_speech.listens.constLast().localeId, QStringLiteral("id_ID"));
        // Copied while the dictation runs, so that the recogniser can still be asked about this
        // very session after the controller has ended it.
        const SpeechSession session = ctl.session();
        QVERIFY(m_speech.isListening(session));
        if (!words.isEmpty())
            QVERIFY(m_speech.recognise(session, words));
        m_speech.soundLevel(session, 7.5);
        QCOMPARE(ctl.soundLevel(), 7.5);

        // Starts capturing here, so the log checks below see the messages of the ending and not
        // those of the start.
        LogCapture log;
        if (end == QStringLiteral("stop"))
            ctl.stopAndSubmit();
        else if (end == QStringLiteral("error"))
            m_speech.error(session, QStringLiteral("error_no_match"));
        else
            m_speech.status(session, end);
        QVERIFY(!ctl.isListening());
        QCOMPARE(ctl.soundLevel(), 0.0);
        QVERIFY(!m_speech.isListening(session));
        // The two waits bracket the delay: at 150 ms nothing may be out yet, at 450 ms the 300 ms
        // have passed and the sentence must be.
        QmlScene::wait(150);
        QCOMPARE(submitted.count(), 0); // not before the 300 ms
        QmlScene::wait(300);
        QCOMPARE(submitted.count(), submits ? 1 : 0);
        // The words stay in the field however the dictation ended, so after an error the user can
        // still send or correct them.
        QCOMPARE(ctl.text(), words);
        if (end == QStringLiteral("error"))
            QVERIFY(log.count(QStringLiteral("Speech error: error_no_match")));
        else if (end != QStringLiteral("stop"))
            QVERIFY(log.count(QStringLiteral("Speech status: ") + end));
    }

    // A stop, or the tab's disposal, before the recogniser has answered the
    // listen: the recogniser ends up not listening, and nothing is submitted.
    void stopBeforeTheRecogniserAnswers_data()
    {
        QTest::addColumn<bool>("tabCloses");
        QTest::addRow("stop button") << false;
        QTest::addRow("tab discarded") << true;
    }
    void stopBeforeTheRecogniserAnswers()
    {
        QFETCH(bool, tabCloses);
        auto ctl = std::make_unique<AiTextController>();
        // Initialising beforehand leaves the listen call as the single step still unanswered when
        // the hold is set.
        TestSupport::wait(ctl->initSpeech());
        m_speech.holdListen = true;
        ctl->toggleListening();
        // The controller already counts as listening while the recogniser has not answered, which
        // is why a stop at this point has something to undo.
        QVERIFY(ctl->isListening());
        QCOMPARE(m_speech.heldListens, 1);
        if (tabCloses)
            ctl.reset();
        else
            ctl->stopAndSubmit();
        // The hold is lifted before the waiting call is released, so a listen made from then on is
        // answered and does not queue up again.
        m_speech.holdListen = false;
        m_speech.releaseListens();
        QTRY_COMPARE(m_speech.heldListens, 0);
        QTRY_VERIFY(!m_speech.platformListening);
        QVERIFY(!m_speech.activeSession().isValid());
        if (ctl)
            QVERIFY(!ctl->isListening());
        // Runs past the submit delay; a submission started by mistake would have become a task by
        // then.
        QmlScene::wait(AiTextController::submitDelayMs + 100);
        QCOMPARE(tasks()->count(), 0);
    }

    // The tab's disposal stops its own dictation and submits nothing; a
    // dictation of the chat composer survives it.
    void disposalStopsOnlyItsOwnDictation()
    {
        {
            auto ctl = std::make_unique<AiTextController>();
            TestSupport::wait(ctl->startListening());
            const SpeechSession session = ctl->session();
            QVERIFY(m_speech.recognise(session, QStringLiteral("Beli kopi")));
            ctl.reset();
            QVERIFY(!m_speech.isListening(session));
            // Longer than the 300 ms submit delay, so a timer that survived the tab would have
            // fired by now.
            QmlScene::wait(400);
            QCOMPARE(tasks()->count(), 0);
        }
        Composer composer;
        TestSupport::wait(m_speech.initialize(&composer, {}, {}));
        // This tab does not start a dictation. The composer listens while the tab exists, so a
        // disposal that stopped whatever is active would end the composer's session.
        auto tab = std::make_unique<AiTextController>();
        QmlScene::wait(10);
        composer.session = TestSupport::wait(m_speech.listen(&composer, SpeechListenOptions{}, {}, {}));
        QVERIFY(m_speech.isListening(composer.session));
        tab.reset();
        QmlScene::wait(10);
        QVERIFY(m_speech.isListening(composer.session));
    }

    // A "done" of the tab's dictation reaches the tab also when the composer
    // initialised the recogniser first.
    void doneReachesTheTabAfterTheComposer()
    {
        Composer composer;
        int composerStatuses = 0;
        TestSupport::wait(m_speech.initialize(&composer, [&](const QString &) { ++composerStatuses; }, {}));
        AiTextController ctl;
        QSignalSpy submitted(&ctl, &AiTextController::submitted);
        TestSupport::wait(ctl.startListening());
        m_speech.recognise(ctl.session(), QStringLiteral("Bayar listrik 300 ribu"));
        // Starting the tab's dictation may have sent statuses to the composer as well; the count
        // restarts here so that it covers the "done" alone.
        composerStatuses = 0;
        m_speech.status(ctl.session(), SpeechRecognizer::statusDone());
        // The wait allows for the submit delay that follows the end of a dictation.
        QVERIFY(submitted.wait(1000));
        QCOMPARE(composerStatuses, 0);
    }

    // Without a recogniser the microphone shows the refusal and the field stays.
    void unavailableRecogniserShowsTheToast()
    {
        // A fresh recogniser: once available, the shared one stays so.
        DesktopSpeechRecognizer none;
        // The instance is global and none is a local, so the shared fake goes back in before the
        // checks: a failing one returns from the test at once.
        SpeechRecognizer::setInstance(&none);
        AiTextController ctl;
        TestSupport::wait(ctl.startListening());
        SpeechRecognizer::setInstance(&m_speech);
        QVERIFY(!ctl.isListening());
        QCOMPARE(toastMessage(),
                 QStringLiteral("Izin mikrofon/speech ditolak atau tidak didukung pada perangkat ini."));
        QCOMPARE(toastType(), QStringLiteral("error"));
    }

    // The phone sheet already shrinks by the on-screen keyboard: its AI and
    // receipt tabs end at the keyboard's top edge, not that far above it.
    void sheetTabsEndAtTheKeyboard_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("scroll");
        QTest::addRow("ai text") << 0 << "aiTextScroll";
        QTest::addRow("scan receipt") << 1 << "scanReceiptScroll";
    }
    void sheetTabsEndAtTheKeyboard()
    {
        QFETCH(int, tab);
        QFETCH(QString, scroll);
        auto s = load(390);
        openHubOnTab(*s, tab);
        QQuickItem *page = item(*s, scroll);
        QVERIFY(page);
        // The lower edge in scene coordinates, computed afresh at each call, so QTRY_COMPARE can
        // follow the sheet as it moves.
        const auto bottom = [page] { return page->mapToScene(QPointF(0, page->height())).y(); };
        const double screen = s->window()->height();
        QCOMPARE(bottom(), screen);
        KeyboardInset::instance()->setBottom(300);
        // The inset counts once. If the tab subtracted the keyboard in addition to its sheet, the
        // edge would stop at screen - 600.
        QTRY_COMPARE(bottom(), screen - 300);
        KeyboardInset::instance()->setBottom(0);
        QTRY_COMPARE(bottom(), screen);
    }

    // ---- Receipt tab and camera page --------------------------------------

    // The gallery: a pick starts the task, a cancel or a failure nothing
    // (the failure is a toast of its message), a tab gone meanwhile nothing.
    void galleryPick_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("tabGone");
        QTest::addColumn<bool>("starts");
        QTest::addRow("picked") << "file" << false << true;
        QTest::addRow("cancelled") << "cancel" << false << false;
        QTest::addRow("picker fails") << "fail" << false << false;
        QTest::addRow("tab closed meanwhile") << "file" << true << false;
    }
    void galleryPick()
    {
        QFETCH(QString, answer);
        QFETCH(bool, tabGone);
        QFETCH(bool, starts);
        const QString path = picture(QStringLiteral("struk.jpg"));
        if (answer == QStringLiteral("file"))
            m_picker.answers << FakeImagePicker::Answer::file(path);
        else if (answer == QStringLiteral("fail"))
            m_picker.answers << FakeImagePicker::Answer::failing(QStringLiteral("Galeri tidak bisa dibuka"));
        else
            m_picker.answers << FakeImagePicker::Answer::cancelled();
        // Holding the answer opens the gap between asking and receiving in which the "tab closed
        // meanwhile" row destroys the controller.
        m_picker.hold = true;
        auto ctl = std::make_unique<ScanReceiptController>();
        QSignalSpy handed(ctl.get(), &ScanReceiptController::handedOver);
        ctl->pickFromGallery();
        QCOMPARE(m_picker.waiting, 1);
        // The limits go with the request, so the picker is asked to deliver a picture within 2400
        // by 3200 at quality 95.
        QCOMPARE(m_picker.calls.constFirst().options.imageQuality, 95);
        QCOMPARE(m_picker.calls.constFirst().options.maxWidth, std::optional<int>(2400));
        QCOMPARE(m_picker.calls.constFirst().options.maxHeight, std::optional<int>(3200));
        if (tabGone)
            ctl.reset();
        m_picker.hold = false;
        m_picker.release();
        QmlScene::wait(20);
        // In the row with the closed tab the picker does return a file, yet no task may start from
        // it.
        QCOMPARE(tasks()->count(), starts ? 1 : 0);
        if (ctl)
            QCOMPARE(handed.count(), starts ? 1 : 0);
        if (answer == QStringLiteral("fail")) {
            QCOMPARE(toastMessage(), QStringLiteral("Galeri tidak bisa dibuka"));
            QCOMPARE(toastType(), QStringLiteral("error"));
        }
    }

    // The receipt rule: a total word standing alone, an amount, and more than 30 characters.
    void preScanRule_data()
    {
        // Rows that miss lack a single condition. "TOTAL 25.000" has word and amount but 12
        // characters; padding to 30 still misses, since the length must exceed 30.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hit");
        QTest::addRow("jumlah and rp amount") << receiptHit << true;
        QTest::addRow("12 characters") << "TOTAL 25.000" << false;
        QTest::addRow("exactly 30") << QStringLiteral("TOTAL 25.000").leftJustified(30, QLatin1Char('x')) << false;
        // The space after the amount keeps the padding apart from it, and the 31st character is
        // the first that lets the text pass.
        QTest::addRow("31") << QStringLiteral("TOTAL 25.000 ").leftJustified(31, QLatin1Char('x')) << true;
        // Here "total" is part of a longer word and does not count, whereas GRANDTOTAL in the next
        // row is accepted as a word of its own.
        QTest::addRow("subtotal only") << "Kopi susu 2x\nSUBTOTAL 25.000\nterima kasih" << false;
        QTest::addRow("grandtotal in one word") << "Kopi susu 2x\nGRANDTOTAL 25.000\nterima kasih" << true;
        QTest::addRow("grand total spaced") << "Kopi susu 2x\nGrand  Total 25.000\nterima kasih" << true;
        // Four dots without a digit are taken as an amount, while the three digits of the
        // following row are too few.
        QTest::addRow("four dots") << "Kopi susu 2x\nTotal ....\nterima kasih banyak" << true;
        QTest::addRow("three digits") << "Kopi susu 2x\nTotal 250\nterima kasih banyak" << false;
        QTest::addRow("netto") << "Berat bersih NETTO 1,000 gram sekali" << true;
        QTest::addRow("no total word") << "Kopi susu 2x Rp 25.000 terima kasih" << false;
        // Digits of another script are no \d, letters of another script no \b.
        QTest::addRow("arabic-indic digits")
            << QStringLiteral("Kopi susu 2x Total \u0662\u0665\u0660\u0660\u0660 terima kasih") << false;
        // The letter é is not an ASCII word character, so a word boundary lies between it and
        // "total", and the word counts as standing alone.
        QTest::addRow("total inside a word") << QStringLiteral("Kopi susu 2x \u00e9total 25.000 terima kasih") << true;
    }
    void preScanRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, hit);
        QCOMPARE(ReceiptPreScan::isHit(text), hit);
    }

    // Sequences of pre-scans: two hits in a row take the final picture,
    // a miss between them does not; every check's own picture goes at once.
    void preScanSequences_data()
    {
        // A miss sets the run of hits back to nothing: in "hit miss hit hit" the first hit is
        // lost, and the third and fourth checks make up the pair that takes the picture.
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("handOvers");
        const QString miss = QStringLiteral("TOTAL 25.000");
        QTest::addRow("hit hit") << QStringList{receiptHit, receiptHit} << 1;
        QTest::addRow("hit miss hit") << QStringList{receiptHit, miss, receiptHit} << 0;
        QTest::addRow("miss miss") << QStringList{miss, miss} << 0;
        QTest::addRow("hit miss hit hit") << QStringList{receiptHit, miss, receiptHit, receiptHit} << 1;
    }
    void preScanSequences()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, handOvers);
        CameraScannerController ctl;
        QSignalSpy handed(&ctl, &CameraScannerController::handedOver);
        TestSupport::wait(ctl.initCamera());
        QVERIFY(ctl.isInitialized());
        QVERIFY(ctl.isAutoDetecting());
        for (const QString &t : std::as_const(texts)) {
            // One text is queued per check, just before it runs, so the recogniser's answers stay
            // in step with the pictures.
            m_text.addText(t);
            TestSupport::wait(ctl.preScan());
        }
        QCOMPARE(handed.count(), handOvers);
        QCOMPARE(ctl.isAutoDetecting(), handOvers == 0);
        // The paths are those the recogniser was given. Each must be gone from disk, and its name
        // and folder show it to be one of the application's own temporary pictures.
        for (const QString &p : std::as_const(m_text.paths)) {
            QVERIFY2(!QFile::exists(p), qPrintable(p));
            QVERIFY(QFileInfo(p).fileName().startsWith(QStringLiteral("cap_")));
            QCOMPARE(QFileInfo(p).absolutePath(), QDir(BackgroundTaskNotifier::appTempFolder()).absolutePath());
        }
        QCOMPARE(tasks()->count(), handOvers);
        if (handOvers) {
            QVERIFY(m_haptics.contains(Haptics::Impact::medium));
            QCOMPARE(ctl.statusText(), QStringLiteral("Mengambil foto resolusi tinggi..."));
            // The last capture is the high-resolution one. It has to be recognised as the
            // application's own temporary file, unlike a gallery picture, which belongs to the
            // user.
            const QString finalPicture = m_camera->captures.constLast();
            QVERIFY(BackgroundTaskNotifier::isOwnTemporaryImage(finalPicture));
        }
    }

    // The page closes while the camera still takes a check's picture: the
    // picture that arrives afterwards goes too.
    void pageClosedMidShotLeavesNoPicture()
    {
        auto ctl = std::make_unique<CameraScannerController>();
        TestSupport::wait(ctl->initCamera());
        m_camera->holdCaptures = true;
        // The task is kept because its coroutine outlives the controller: it is suspended on the
        // held capture while ctl is destroyed, and is awaited after the release.
        QCoro::Task<> scan = ctl->preScan();
        QCOMPARE(m_camera->heldCaptures, 1);
        ctl.reset();
        m_camera->releaseCaptures();
        TestSupport::wait(std::move(scan));
        QCOMPARE(m_camera->captures.size(), 1);
        QVERIFY2(!QFile::exists(m_camera->captures.constFirst()), qPrintable(m_camera->captures.constFirst()));
        // The late picture is deleted without having been read, so the recogniser has not been
        // given a path.
        QVERIFY(m_text.paths.isEmpty());
    }

    // A failed final picture resumes scanning with the detected frame, and the
    // very next hit takes the picture again.
    void failedCaptureThenOneHitCaptures()
    {
        CameraScannerController ctl;
        QSignalSpy handed(&ctl, &CameraScannerController::handedOver);
        TestSupport::wait(ctl.initCamera());
        m_text.addText(receiptHit);
        // First of the two hits a capture needs; the next preScan() is the one that goes on to the
        // final picture.
        TestSupport::wait(ctl.preScan());
        m_text.addText(receiptHit);
        // The second check's picture succeeds, the final one is refused.
        m_camera->failNextCaptures = 0;
        // The status text changes between the check's picture and the final one, which makes the
        // signal the moment to arm the failure. The test on captureError arms it once, even if the
        // state changes again with the same text.
        QObject::connect(&ctl, &CameraScannerController::stateChanged, &ctl, [&] {
            if (ctl.statusText() == QStringLiteral("Mengambil foto resolusi tinggi...") &&
                m_camera->captureError != "x") {
                m_camera->failNextCaptures = 1;
                m_camera->captureError = QStringLiteral("x");
            }
        });
        TestSupport::wait(ctl.preScan());
        QCOMPARE(handed.count(), 0);
        QCOMPARE(toastMessage(), QStringLiteral("Gagal auto-capture: x"));
        QVERIFY(!ctl.isProcessing());
        QVERIFY(ctl.isAutoDetecting());
        // Detection survives the failure. A reset to nothing would demand two more hits, and the
        // single one below could not hand over.
        QVERIFY(ctl.isReceiptDetected());
        QCOMPARE(ctl.statusText(), CameraScannerController::idleStatus());
        m_text.addText(receiptHit);
        TestSupport::wait(ctl.preScan());
        QCOMPARE(handed.count(), 1);
    }

    // A failed pre-scan is only logged; the manual shutter and the gallery
    // hand over; a failing gallery is a toast and scanning goes on; the
    // torch follows its request's outcome.
    void cameraActions()
    {
        CameraScannerController ctl;
        QSignalSpy handed(&ctl, &CameraScannerController::handedOver);
        TestSupport::wait(ctl.initCamera());
        // Captures from here on, after the camera has started, so the error looked for belongs to
        // the failed check.
        LogCapture log;
        m_text.addFailure(QStringLiteral("blurry"));
        TestSupport::wait(ctl.preScan());
        QVERIFY(log.count(QStringLiteral("Pre-scan error: blurry")));
        // The check's picture is removed on the failing path too, not just after a successful
        // reading.
        QVERIFY(!QFile::exists(m_text.paths.constLast()));

        m_camera->failFlash = true;
        TestSupport::wait(ctl.runToggleFlash());
        QVERIFY(!ctl.isTorchOn());
        m_camera->failFlash = false;
        TestSupport::wait(ctl.runToggleFlash());
        QVERIFY(ctl.isTorchOn());
        // Two requests were made and one mode is recorded: the refused one leaves no entry, and
        // the torch state had stayed off with it.
        QCOMPARE(m_camera->flashModes, QList<CameraFlashMode>{CameraFlashMode::torch});

        m_picker.answers << FakeImagePicker::Answer::failing(QStringLiteral("Izin galeri ditolak"));
        TestSupport::wait(ctl.runPickFromGallery());
        QCOMPARE(toastMessage(), QStringLiteral("Izin galeri ditolak"));
        QVERIFY(ctl.isAutoDetecting());
        QCOMPARE(handed.count(), 0);
        // No answer is scripted any more, and the fake treats that as a cancelled pick.
        TestSupport::wait(ctl.runPickFromGallery()); // cancelled
        QVERIFY(ctl.isAutoDetecting());

        // Refuses one capture. The shutter has to be usable again straight after, as the second
        // press shows.
        m_camera->failNextCaptures = 1;
        TestSupport::wait(ctl.runCaptureManually());
        QCOMPARE(toastMessage(), QStringLiteral("Gagal mengambil gambar: capture refused"));
        QVERIFY(ctl.isAutoDetecting());
        TestSupport::wait(ctl.runCaptureManually());
        QCOMPARE(handed.count(), 1);
        // Of the gallery attempts and the two shutter presses, the last press alone has led to a
        // task.
        QCOMPARE(tasks()->count(), 1);
    }

    // No camera, or a failing one: the error view's texts.
    void cameraErrors_data()
    {
        QTest::addColumn<bool>("noCameras");
        QTest::addColumn<QString>("message");
        QTest::addRow("none") << true << "Kamera tidak ditemukan pada perangkat Anda.";
        QTest::addRow("listing fails") << false << "Gagal mengakses kamera: Kamera tidak tersedia pada versi desktop.";
    }
    void cameraErrors()
    {
        QFETCH(bool, noCameras);
        QFETCH(QString, message);
        // Two different paths: an empty list brings a message of its own, while a failed listing
        // puts "Gagal mengakses kamera: " in front of the camera layer's reason.
        if (noCameras)
            m_camera->cameras.clear();
        else
            m_camera->listError = CameraUnavailable::desktopMessage();
        CameraScannerController ctl;
        TestSupport::wait(ctl.initCamera());
        QCOMPARE(ctl.errorMessage(), message);
        QVERIFY(!ctl.isAutoDetecting());
    }

    void cornerPaths_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("left");
        QTest::addColumn<QPolygonF>("path");
        // Three points for a box 20 wide and 28 high, with the bend in the middle: up the left
        // edge from (0, 28) to (0, 0), then along the top to (20, 0). The order of the points is
        // compared as well.
        QTest::addRow("top left") << true << true << QPolygonF{{0, 28}, {0, 0}, {20, 0}};
        QTest::addRow("top right") << true << false << QPolygonF{{0, 0}, {20, 0}, {20, 28}};
        QTest::addRow("bottom left") << false << true << QPolygonF{{0, 0}, {0, 28}, {20, 28}};
        QTest::addRow("bottom right") << false << false << QPolygonF{{0, 28}, {20, 28}, {20, 0}};
    }
    void cornerPaths()
    {
        QFETCH(bool, top);
        QFETCH(bool, left);
        QFETCH(QPolygonF, path);
        QCOMPARE(CameraCornerPainter::path(QSizeF(20, 28), top, left), path);
    }

    // Drawn, each stroke shows its whole width: the item reaches half a
    // stroke past the box, where the strokes' outer halves lie.
    void cornerStrokesShowWhole_data()
    {
        QTest::addColumn<bool>("top");
        QTest::addColumn<bool>("left");
        QTest::addRow("top left") << true << true;
        QTest::addRow("top right") << true << false;
        QTest::addRow("bottom left") << false << true;
        QTest::addRow("bottom right") << false << false;
    }
    void cornerStrokesShowWhole()
    {
        QFETCH(bool, top);
        QFETCH(bool, left);
        CameraCornerPainter corner;
        corner.setStrokeWidth(4);
        corner.setTop(top);
        corner.setLeft(left);
        corner.setColor(Qt::white);
        // Box 28 plus a stroke of 4, half of it on either side, gives 32: the stroke's centre line
        // runs 2 inside the item's edge.
        corner.setSize(QSizeF(32, 32)); // a box of 28 and half a stroke around it
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&image);
            corner.paint(&painter);
        }
        // Depth into the item from the outer edge each stroke runs along, in
        // the middle of that edge: the stroke covers depths 0 to 3, not 5.
        const int row = top ? 0 : 31, rowStep = top ? 1 : -1;
        // Counts inwards from whichever edge has the stroke. For a right-hand corner, depth 3 is
        // column 31 - 3 = 28.
        const int column = left ? 0 : 31, columnStep = left ? 1 : -1;
        for (int depth : {0, 3}) {
            // Column 16 is halfway along the edge, clear of the bend. The limit of 250 instead of
            // 255 tolerates slight antialiasing.
            QVERIFY2(qAlpha(image.pixel(16, row + rowStep * depth)) >= 250, qPrintable(QString::number(depth)));
            QVERIFY2(qAlpha(image.pixel(column + columnStep * depth, 16)) >= 250, qPrintable(QString::number(depth)));
        }
        QCOMPARE(qAlpha(image.pixel(16, row + rowStep * 5)), 0);
        QCOMPARE(qAlpha(image.pixel(column + columnStep * 5, 16)), 0);
        // The far ends stay open.
        QCOMPARE(qAlpha(image.pixel(16, 31 - row)), 0);
        // 31 - column is the opposite edge: for a left-hand corner column is 0, so the pixel
        // looked at lies in column 31 and must be empty.
        QCOMPARE(qAlpha(image.pixel(31 - column, 16)), 0);
    }

    // ---- Confirmation sheet rules -----------------------------------------

    void amountFormatter_data()
    {
        QTest::addColumn<QString>("before"); // what the field showed
        QTest::addColumn<QString>("typed");  // the field's text after the edit
        QTest::addColumn<QString>("shown");
        QTest::addRow("a letter") << "1.500"
                                  << "1.500a"
                                  << "1.500";
        QTest::addRow("2 between 1 and 5") << "1.500"
                                           << "12.500"
                                           << "12.500";
        // Separators are dropped without regard to their meaning. The digits of "1.500.000,50" run
        // together as 150000050, so the decimal part becomes the last two digits of a whole
        // number.
        QTest::addRow("pasted decimal comma") << ""
                                              << "Rp 1.500.000,50"
                                              << "150.000.050";
        // Leading zeros go as soon as another digit follows; a zero by itself stays, as the next
        // row shows.
        QTest::addRow("007") << "0"
                             << "007"
                             << "7";
        QTest::addRow("a single 0") << ""
                                    << "0"
                                    << "0";
        QTest::addRow("all deleted") << "5"
                                     << ""
                                     << "";
        // The typed text has its dots in the old places; the formatter strips them and groups the
        // 14 digits anew from the right.
        QTest::addRow("14 digits fit") << "9.999.999.999.999"
                                       << "9.999.999.999.9999"
                                       << "99.999.999.999.999";
        // Too many digits bring back the previous text as a whole. Nothing is cut to fit, so a
        // pasted 20-digit number leaves the earlier 50.000 in place.
        QTest::addRow("a 15th digit is refused") << "12.345.678.901.234"
                                                 << "12.345.678.901.2345"
                                                 << "12.345.678.901.234";
        QTest::addRow("20 digits pasted are refused") << "50.000"
                                                      << "12345678901234567890"
                                                      << "50.000";
    }
    void amountFormatter()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const TextEditValue v = EditAmountFormatter::format(before, typed);
        QCOMPARE(v.text, shown);
        // Start and end are equal and lie behind the last character: no selection, with the caret
        // at the end wherever the edit took place.
        QCOMPARE(v.selectionStart, int(shown.size()));
        QCOMPARE(v.selectionEnd, int(shown.size()));
    }

    void amountValidator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("digits");
        // Blank text has a message of its own. Text without digits and numbers that are too long
        // share the message for zero, and digits() is empty in all these cases.
        QTest::addRow("blank") << "   "
                               << "Masukkan nominal"
                               << "";
        QTest::addRow("zero") << "0"
                              << "Nominal harus > 0"
                              << "";
        QTest::addRow("no digits") << "abc"
                                   << "Nominal harus > 0"
                                   << "";
        QTest::addRow("too many digits") << "12.345.678.901.234.567.890"
                                         << "Nominal harus > 0"
                                         << "";
        QTest::addRow("grouped") << "1.500.000"
                                 << ""
                                 << "1500000";
        // Fourteen digits, the most the formatter lets through, so an amount that can be typed is
        // not rejected for its length here.
        QTest::addRow("largest") << "99.999.999.999.999"
                                 << ""
                                 << "99999999999999";
    }
    void amountValidator()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(QString, digits);
        QCOMPARE(EditAmountFormatter::validate(text), error);
        QCOMPARE(EditAmountFormatter::digits(text), digits);
    }

    void typeToggles_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("startExpense");
        QTest::addColumn<QStringList>("afterEachToggle");
        // A category is replaced when the other side does not have it, and the earlier one is not
        // remembered: Makanan turns into Gaji as income, and toggling back gives Lainnya.
        // Investasi is kept on both sides.
        QTest::addRow("expense Gaji") << "Gaji" << true << QStringList{"Gaji", "Lainnya"};
        QTest::addRow("expense Makanan") << "Makanan" << true << QStringList{"Gaji", "Lainnya"};
        QTest::addRow("income Hadiah") << "Hadiah" << false << QStringList{"Hadiah", "Gaji"};
        QTest::addRow("expense Investasi") << "Investasi" << true << QStringList{"Investasi", "Investasi"};
    }
    void typeToggles()
    {
        QFETCH(QString, category);
        QFETCH(bool, startExpense);
        QFETCH(QStringList, afterEachToggle);
        TransactionConfirmationController ctl;
        ctl.setProposal(proposal(1000, category, startExpense));
        for (const QString &expected : std::as_const(afterEachToggle)) {
            ctl.toggleType();
            QCOMPARE(ctl.category(), expected);
        }
        // Each row toggles twice, so the type is back where it started even where the category is
        // not.
        QCOMPARE(ctl.isExpense(), startExpense);
    }

    // A picked day keeps the hour and minute, drops the seconds; the picker's
    // initial day is clamped into 2020-01-01 … now + 24 h.
    void dateRules()
    {
        const QDateTime before(QDate(2025, 3, 4), QTime(9, 41, 27, 300), Qt::LocalTime);
        // 09:41:27.300 becomes 09:41 exactly: seconds and milliseconds are both cut.
        QCOMPARE(ConfirmationRules::mergeDay(before, QDate(2025, 2, 14)),
                 QDateTime(QDate(2025, 2, 14), QTime(9, 41), Qt::LocalTime));
        const QDateTime lateEvening(QDate(2025, 3, 5), QTime(23, 30), Qt::LocalTime);
        // Now plus 24 hours is 6 March at 23:30, so the limit is 6 March.
        QCOMPARE(ConfirmationRules::lastPickableDay(lateEvening), QDate(2025, 3, 6));
        // Too early a date moves to the first pickable day and, below, too late a one to the last.
        // A day within the range passes unchanged.
        QCOMPARE(ConfirmationRules::initialPickerDay(QDateTime(QDate(2019, 5, 1), QTime(8, 0)), lateEvening),
                 QDate(2020, 1, 1));
        QCOMPARE(ConfirmationRules::initialPickerDay(QDateTime(QDate(2026, 1, 1), QTime(8, 0)), lateEvening),
                 QDate(2025, 3, 6));
        QCOMPARE(ConfirmationRules::initialPickerDay(before, lateEvening), QDate(2025, 3, 4));
        QCOMPARE(ConfirmationRules::dateText(before), QStringLiteral("04 Mar 2025, 09:41"));
        QCOMPARE(ConfirmationRules::dateText(QDateTime(QDate(2025, 8, 17), QTime(7, 5))),
                 QStringLiteral("17 Agu 2025, 07:05"));
        // Each "Exception: " is removed, also the one in the middle of the text, not just the
        // prefix.
        QCOMPARE(ConfirmationRules::saveFailureText(QStringLiteral("Exception: disk penuh Exception: lagi")),
                 QStringLiteral("Gagal menyimpan: disk penuh lagi"));

        TransactionConfirmationController ctl;
        ctl.setProposal(proposal(1000, QStringLiteral("Makanan")));
        ctl.applyDay(QStringLiteral("2025-02-14"));
        QCOMPARE(ctl.date(), QDateTime(QDate(2025, 2, 14), QTime(9, 41), Qt::LocalTime));

        // Midnight is the day's start, also where a daylight-saving change
        // skips it (America/Santiago on 8 September 2024 starts at 01:00).
        const QDate skipped(2024, 9, 8);
        QVERIFY(skipped.startOfDay().isValid());
        // An invalid date-time has no hour to keep, so the picked day begins at its start.
        QCOMPARE(ConfirmationRules::mergeDay(QDateTime(), skipped), skipped.startOfDay());
        QCOMPARE(ConfirmationRules::mergeDay(QDateTime(QDate(2024, 9, 7), QTime(0, 0), Qt::LocalTime), skipped),
                 skipped.startOfDay());
        // 09:41 lies outside the skipped hour, so it is kept as it is even on that day.
        QCOMPARE(ConfirmationRules::mergeDay(before, skipped), QDateTime(skipped, QTime(9, 41), Qt::LocalTime));
        // A time inside the skipped hour lies as far past it.
        const QDateTime halfPast(skipped, QTime(0, 30), Qt::LocalTime);
        // In a zone without that change 00:30 exists and is expected unchanged. Where QDateTime
        // calls it invalid, the expectation is 01:30, the same half hour after the gap.
        QCOMPARE(ConfirmationRules::mergeDay(QDateTime(QDate(2024, 9, 7), QTime(0, 30), Qt::LocalTime), skipped),
                 halfPast.isValid() ? halfPast : QDateTime(skipped, QTime(1, 30), Qt::LocalTime));
        // The map may carry a plain date without a time; it is read as the start of that day.
        ctl.setTransaction({{"amount", 1000}, {"category", "Makanan"}, {"date", skipped}});
        QCOMPARE(ctl.date(), skipped.startOfDay());
    }

    // The working copy: a map's digit text wins over its number, an empty
    // note reads "(Tambah catatan)", a blank edited note removes it, an
    // amount below 1 from the form changes nothing.
    void workingCopy()
    {
        TransactionConfirmationController ctl;
        // 9007199254740993 is 2^53 + 1, which a double cannot hold: the literal rounds to ...992.
        // The exact amount survives through the digit text alone.
        ctl.setTransaction({{"amount", 9007199254740993.0},
                            {"amountText", "9007199254740993"},
                            {"isExpense", false},
                            {"category", "Gaji"},
                            {"date", QDateTime(QDate(2025, 3, 4), QTime(9, 41))},
                            {"note", QVariant()}});
        QCOMPARE(ctl.amount(), Q_INT64_C(9007199254740993));
        QVERIFY(!ctl.isExpense());
        QCOMPARE(ctl.noteDisplay(), QStringLiteral("(Tambah catatan)"));
        // The placeholder is for display and does not find its way into the transaction, whose
        // note is unset.
        QVERIFY(!ctl.buildTransaction().note);
        ctl.applyNote(QStringLiteral("  Bonus  "));
        QCOMPARE(ctl.buildTransaction().note, std::optional<QString>(QStringLiteral("Bonus")));
        ctl.applyNote(QStringLiteral("   "));
        QVERIFY(!ctl.buildTransaction().note);
        ctl.applyAmount(QStringLiteral("0"));
        ctl.applyAmount(QStringLiteral("abc"));
        QCOMPARE(ctl.amount(), Q_INT64_C(9007199254740993));
        // The largest qint64 is taken without overflow and written out in full, so the display
        // does not pass through a double.
        ctl.applyAmount(QStringLiteral("9223372036854775807"));
        QCOMPARE(ctl.amountDisplay(), QStringLiteral("Rp 9.223.372.036.854.775.807"));
        QCOMPARE(ctl.categoryGlyph(), int(Glyph::tag)); // no category of that name
    }

    // ---- Confirmation sheet saves -----------------------------------------

    // The three budget outcomes of a saved expense.
    void saveBudgetOutcomes_data()
    {
        // The budget is 1,000,000 with its warning at 0.8. The outcome depends on a limit being
        // crossed by this save: 700,000 + 150,000 passes 800,000 and warns, 950,000 + 250,000
        // passes the full amount.
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addRow("70 to 85 percent") << qint64(700000) << qint64(150000) << "warning"
                                          << "Anggaran Makanan sudah mencapai 80%! (Rp 850.000 / Rp 1.000.000)";
        QTest::addRow("95 to 120 percent") << qint64(950000) << qint64(250000) << "error"
                                           << "Anggaran Makanan MELAMPAUI BATAS! (Rp 1.200.000 / Rp 1.000.000)";
        // The budget was exceeded before this save, so no limit is crossed by it and the plain
        // success message stands.
        QTest::addRow("110 to 130 percent") << qint64(1100000) << qint64(200000) << "success"
                                            << "Transaksi berhasil disimpan";
    }
    void saveBudgetOutcomes()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, amount);
        QFETCH(QString, type);
        QFETCH(QString, message);
        m_user->f.insertBudget(user, QStringLiteral("Makanan"), 1000000, 0.8);
        m_user->f.insertTransaction(user, before, true, QStringLiteral("Makanan"), "2025-03-02T10:00:00.000");
        // The budget and the earlier expense were written straight to the database, past the
        // holder, which has to reload to know of the expense.
        TestSupport::wait(transactions()->loadTransactions());
        // The system notice is best effort: a refusing platform is only logged.
        auto platform = std::make_unique<FakeNotificationPlatform>();
        platform->failShow = true;
        // A local object behind a global pointer; it is uninstalled further down while it still
        // exists.
        LocalNotificationService service(std::move(platform));
        LocalNotificationService::setInstance(&service);
        TransactionConfirmationController ctl;
        QSignalSpy saved(&ctl, &TransactionConfirmationController::saved);
        ctl.setProposal(proposal(amount, QStringLiteral("Makanan")));
        LogCapture log;
        TestSupport::wait(ctl.runSave());
        QCOMPARE(saved.count(), 1);
        QVERIFY(ctl.isSaving()); // stored: the closing sheet saves nothing more
        // The toast is awaited because the outcome may be shown after runSave has finished.
        WAIT_UNTIL(toastMessage() == message);
        QCOMPARE(toastType(), type);
        LocalNotificationService::setInstance(nullptr);
        // The failing platform leaves one log line per notice attempted, so the count tells
        // whether a system notice was tried: one for a warning or an overrun, none for plain
        // success.
        QCOMPARE(log.count(QStringLiteral("Failed to show budget warning local notification: ")),
                 type == QStringLiteral("success") ? 0 : 1);
        const QList<SqlRow> rows = storedRows();
        // The seeded expense and the saved one. Ordered by id, the saved one comes last.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last().value(QStringLiteral("amount")).toLongLong(), amount);
        QCOMPARE(rows.last().value(QStringLiteral("note")).toString(), QStringLiteral("Kopi <b>susu</b>"));
        const QList<AppNotification> &notes = m_user->sessions->notifications()->notifications();
        QCOMPARE(notes.constFirst().title, QStringLiteral("Pengeluaran Dicatat"));
        QCOMPARE(notes.constFirst().body,
                 QStringLiteral("-") + CurrencyFormat::full(amount) + QStringLiteral(" \u2022 Makanan"));
    }

    // Bad proposals and refused saves: a toast, the sheet open, nothing stored.
    void refusedSaves_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("holderBusy");
        QTest::addColumn<QString>("message");
        QTest::addRow("zero") << qint64(0) << false << "Nominal harus lebih dari 0";
        QTest::addRow("negative") << qint64(-5) << false << "Nominal harus lebih dari 0";
        QTest::addRow("another save runs")
            << qint64(25000) << true
            << "Gagal menyimpan: Sedang menyimpan transaksi lain. Coba lagi dalam beberapa detik.";
    }
    void refusedSaves()
    {
        QFETCH(qint64, amount);
        QFETCH(bool, holderBusy);
        QFETCH(QString, message);
        // Holds the other save without awaiting it. A QCoro task runs on being called, so the
        // holder is already busy when the sheet tries to save.
        std::optional<QCoro::Task<std::optional<OverspendingResult>>> other;
        if (holderBusy)
            other.emplace(transactions()->addTransaction(proposal(1000, QStringLiteral("Lainnya"))));
        TransactionConfirmationController ctl;
        QSignalSpy saved(&ctl, &TransactionConfirmationController::saved);
        ctl.setProposal(proposal(amount, QStringLiteral("Makanan")));
        TestSupport::wait(ctl.runSave());
        QCOMPARE(saved.count(), 0);
        // After a refusal the sheet is free again, unlike after a successful save, where
        // isSaving() stays true.
        QVERIFY(!ctl.isSaving());
        QCOMPARE(toastMessage(), message);
        QCOMPARE(toastType(), QStringLiteral("error"));
        // The other save has to finish before the rows are counted; its own row is the one
        // expected when the holder was busy.
        if (other)
            TestSupport::wait(std::move(*other));
        QCOMPARE(storedRows().size(), holderBusy ? 1 : 0);
    }

    // ---- Journeys in the main layout --------------------------------------

    // A typed sentence becomes a proposal; the layout opens the sheet; the
    // amount and the day are edited and the transaction is saved and leaves
    // the queue.
    void sentenceToStoredTransaction()
    {
        // Set before the sentence is sent, because the service answers from it as soon as the task
        // reaches it.
        m_services->sentenceAnswer = proposal(50000, QStringLiteral("Makanan"));
        auto s = load(1280);
        openHubOnTab(*s, 0);
        QQuickItem *field = item(*s, "aiTextField");
        QVERIFY(field);
        typeInto(*s, field, QStringLiteral("  Beli kopi 50 ribu "));
        s->click(item(*s, "aiTextSendButton"));
        QmlScene::wait(400);
        QVERIFY(!hubOpen(*s));
        QCOMPARE(m_services->sentences, QStringList{"Beli kopi 50 ribu"});
        // Nothing in the test opens the sheet: the layout does so by itself once the proposal has
        // entered the queue.
        WAIT_UNTIL(item(*s, "transactionConfirmationSheet"));
        QmlScene::wait(300);
        QCOMPARE(pending()->count(), 1);
        QCOMPARE(textOf(*s, "confirmAmountRowValue"), QStringLiteral("Rp 50.000"));
        QCOMPARE(textOf(*s, "confirmNoteRowValue"), QStringLiteral("Kopi <b>susu</b>"));
        // The note contains markup, so the text format is checked as well: rich text would show a
        // bold word in place of the characters stored.
        QCOMPARE(item(*s, "confirmNoteRowValue")->property("textFormat").toInt(), int(Qt::PlainText));

        s->click(item(*s, "confirmAmountRow"));
        QmlScene::wait(350);
        QQuickItem *amountField = item(*s, "editAmountField");
        QVERIFY(amountField);
        QCOMPARE(amountField->property("text").toString(), QStringLiteral("50.000"));
        // Replaces the 50.000 in the field. The formatter groups while the keys come in, which
        // makes 75000 read 75.000.
        typeInto(*s, amountField, QStringLiteral("75000"), true);
        QCOMPARE(amountField->property("text").toString(), QStringLiteral("75.000"));
        s->click(item(*s, "editAmountSave"));
        QmlScene::wait(350);
        QCOMPARE(textOf(*s, "confirmAmountRowValue"), QStringLiteral("Rp 75.000"));

        s->click(item(*s, "confirmDateRow"));
        QmlScene::wait(350);
        DateSelection *selection = DatePickerDriver::selection(*s);
        QVERIFY(selection);
        QCOMPARE(selection->start(), QDate(2025, 3, 4));
        // Follows from the test clock: 5 March 12:30 plus 24 hours falls on 6 March.
        QCOMPARE(selection->lastDate(), QDate(2025, 3, 6));
        // The number is a day of the month shown, here 1 March; the proposal's 09:41 is expected
        // to stay with it.
        QVERIFY(DatePickerDriver::tapDay(*s, 1));
        QVERIFY(DatePickerDriver::confirm(*s));
        QmlScene::wait(350);
        QCOMPARE(textOf(*s, "confirmDateRowValue"), QStringLiteral("01 Mar 2025, 09:41"));

        s->click(item(*s, "confirmSaveButton"));
        // Polled with its own limit, because the store, the signal and the sheet's closing come
        // one after the other.
        QTRY_VERIFY_WITH_TIMEOUT(!item(*s, "transactionConfirmationSheet"), 3000);
        QVERIFY(!item(*s, "savingsGoalsPage"));
        QCOMPARE(pending()->count(), 0);
        const QList<SqlRow> rows = storedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.constFirst().value(QStringLiteral("amount")).toLongLong(), 75000);
        // The seconds are 00 although the proposal had 27, since the day was merged in after the
        // date was picked.
        QVERIFY(rows.constFirst()
                    .value(QStringLiteral("date"))
                    .toString()
                    .startsWith(QStringLiteral("2025-03-01T09:41:00")));
        QCOMPARE(toastMessage(), QStringLiteral("Transaksi berhasil disimpan"));
    }

    // A gallery receipt becomes a proposal; "Batal" leaves it queued, and the
    // user's own picture stays on disk after the task's success.
    void galleryReceiptCancelledStaysQueued()
    {
        m_services->receiptAnswer = proposal(25000, QStringLiteral("Makanan"));
        const QString own = picture(QStringLiteral("my_receipt.jpg"));
        m_picker.answers << FakeImagePicker::Answer::file(own);
        auto s = load(1280);
        openHubOnTab(*s, 1);
        s->click(item(*s, "scanGalleryButton"));
        QmlScene::wait(400);
        QVERIFY(!hubOpen(*s));
        // The task was given the user's own path and not a copy, which is why the file's survival
        // is checked at the end.
        QCOMPARE(m_services->receipts, QStringList{own});
        WAIT_UNTIL(item(*s, "transactionConfirmationSheet"));
        QmlScene::wait(300);
        s->click(item(*s, "confirmCancelButton"));
        QmlScene::wait(400);
        QVERIFY(!item(*s, "transactionConfirmationSheet"));
        // Cancelling closes the sheet without touching the queue, so the proposal can still be
        // confirmed later.
        QCOMPARE(pending()->count(), 1);
        QCOMPARE(storedRows().size(), 0);
        QVERIFY(QFile::exists(own));
    }

    // A failing picker in the tab: its toast, the hub open, nothing started.
    void tabPickerFailureKeepsTheHub()
    {
        m_picker.answers << FakeImagePicker::Answer::failing(QStringLiteral("Galeri tidak bisa dibuka"));
        auto s = load(390);
        openHubOnTab(*s, 1);
        s->click(item(*s, "scanGalleryButton"));
        QmlScene::wait(300);
        // The hub closes on a hand-over alone. After a failure it stays, so the user can choose
        // another way in.
        QVERIFY(hubOpen(*s));
        QCOMPARE(toastMessage(), QStringLiteral("Galeri tidak bisa dibuka"));
        QCOMPARE(tasks()->count(), 0);
    }

    // The desktop camera: the error view with the layer's reason; its
    // gallery hands the file over and closes the camera page and the hub.
    void desktopCameraPathThroughTheErrorView()
    {
        // With the fake removed, the platform's own camera layer answers, and on a desktop that is
        // a refusal.
        Camera::setInstance(nullptr); // this desktop's own layer
        const QString own = picture(QStringLiteral("camera_fallback.jpg"));
        m_picker.answers << FakeImagePicker::Answer::file(own);
        auto s = load(1280);
        openHubOnTab(*s, 1);
        s->click(item(*s, "scanOpenCameraButton"));
        QmlScene::wait(400);
        QVERIFY(item(*s, "cameraErrorView") && item(*s, "cameraErrorView")->isVisible());
        QCOMPARE(textOf(*s, "cameraErrorMessage"),
                 QStringLiteral("Gagal mengakses kamera: Kamera tidak tersedia pada versi desktop."));
        // Two entries lie above the main layout, the hub and the camera page, and the gallery's
        // hand-over has to close both.
        QCOMPARE(depth(*s), 2);
        s->click(item(*s, "cameraErrorGallery"));
        QmlScene::wait(450);
        QVERIFY(!item(*s, "cameraScannerPage"));
        QVERIFY(!hubOpen(*s));
        QVERIFY(!item(*s, "inputHubPage"));
        QCOMPARE(m_services->receipts, QStringList{own});
        QVERIFY(item(*s, "mainLayoutPage")->isVisible());
    }

    // The day through the picker, in the zone the program runs in: the
    // picker opens on the proposal's day within 2020-01-01 … now + 24 h, and
    // the day confirmed keeps the proposal's hour and minute.
    void dayThroughThePicker_data()
    {
        // The time varies because a conversion between zones on the way through the picker would
        // shift hours close to midnight into a neighbouring day.
        QTest::addColumn<QTime>("time"); // of the proposal, on 4 March 2025
        QTest::addColumn<int>("tap");    // a day of March; 0 taps none
        QTest::addColumn<QString>("shown");
        QTest::addRow("confirmed as it opens") << QTime(9, 41, 27) << 0 << "04 Mar 2025, 09:41";
        QTest::addRow("another day") << QTime(9, 41, 27) << 1 << "01 Mar 2025, 09:41";
        QTest::addRow("late evening") << QTime(23, 30) << 2 << "02 Mar 2025, 23:30";
        QTest::addRow("just after midnight") << QTime(0, 15) << 3 << "03 Mar 2025, 00:15";
        QTest::addRow("the last day") << QTime(9, 41, 27) << 6 << "06 Mar 2025, 09:41";
        // 7 March lies one day past the limit. The tap is made but selects nothing, so confirming
        // gives the opening day again.
        QTest::addRow("after the last day is not offered") << QTime(9, 41, 27) << 7 << "04 Mar 2025, 09:41";
    }
    void dayThroughThePicker()
    {
        QFETCH(QTime, time);
        QFETCH(int, tap);
        QFETCH(QString, shown);
        auto s = load(390);
        Transaction t = proposal(50000, QStringLiteral("Makanan"));
        t.date = QDateTime(QDate(2025, 3, 4), time, Qt::LocalTime);
        // Put straight into the queue, without a task, and under the signed-in user's id; the
        // layout takes it from there.
        pending()->add(PendingTransaction{QStringLiteral("1_t"), t, user});
        WAIT_UNTIL(item(*s, "transactionConfirmationSheet"));
        QmlScene::wait(300);
        s->click(item(*s, "confirmDateRow"));
        QmlScene::wait(350);
        DateSelection *selection = DatePickerDriver::selection(*s);
        QVERIFY(selection);
        QCOMPARE(selection->start(), QDate(2025, 3, 4));
        QCOMPARE(selection->firstDate(), QDate(2020, 1, 1));
        QCOMPARE(selection->lastDate(), QDate(2025, 3, 6));
        // Zero stands for confirming without a tap, which must bring back the day the picker
        // opened on.
        if (tap)
            QVERIFY(DatePickerDriver::tapDay(*s, tap));
        QVERIFY(DatePickerDriver::confirm(*s));
        QmlScene::wait(350);
        QVERIFY(!DatePickerDriver::grid(*s));
        QCOMPARE(textOf(*s, "confirmDateRowValue"), shown);
    }

    // The torch button shows what a tap does: the torch on while it is off,
    // off while it is on; the first tip is the same glyph.
    void cameraTorchGlyphs()
    {
        auto s = load(390);
        openHubOnTab(*s, 1);
        s->click(item(*s, "scanOpenCameraButton"));
        QmlScene::wait(400);
        QQuickItem *flash = item(*s, "cameraFlashButton");
        QVERIFY(flash);
        QCOMPARE(flash->property("glyph").toInt(), int(Glyph::zap));
        s->click(flash);
        // The glyph follows the torch's real state, and that changes once the request has
        // succeeded, hence the polling.
        QTRY_COMPARE(flash->property("glyph").toInt(), int(Glyph::zapOff));
        QQmlComponent tips(s->engine());
        tips.setData("import QtQuick\nimport Fenvaro\nScanTipsSheet {}", QUrl());
        // Declared after the scene and so destroyed before it, while the engine that created the
        // sheet still exists.
        std::unique_ptr<QObject> sheet(tips.create());
        QVERIFY2(sheet, qPrintable(tips.errorString()));
        QQuickItem *first = QmlTestSupport::findItem(qobject_cast<QQuickItem *>(sheet.get()), "scanTipGlyph0");
        QVERIFY(first);
        QCOMPARE(first->property("codePoint").toInt(), int(Glyph::zap));
    }

    // The amount form refuses letters, blanks and a 15th digit as it is
    // typed and answers nothing until valid.
    void amountSheetBadInput()
    {
        auto s = load(390);
        pending()->add(PendingTransaction{QStringLiteral("1_t"), proposal(50000, QStringLiteral("Makanan")), user});
        WAIT_UNTIL(item(*s, "transactionConfirmationSheet"));
        QmlScene::wait(300);
        s->click(item(*s, "confirmAmountRow"));
        QmlScene::wait(350);
        QQuickItem *field = item(*s, "editAmountField");
        // The first key replaces the selected 50.000 with a letter, which the formatter strips, so
        // the field is left empty and not with the old amount.
        typeInto(*s, field, QStringLiteral("abc"), true);
        QCOMPARE(field->property("text").toString(), QString());
        s->click(item(*s, "editAmountSave"));
        QCOMPARE(textOf(*s, "editAmountError"), QStringLiteral("Masukkan nominal"));
        // Keys past the fourteenth digit are refused: the number typed stays.
        typeInto(*s, field, QStringLiteral("12345678901234567890"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("12.345.678.901.234"));
        // Fourteen digits and four dots make 18, so the caret stands at the very end.
        QCOMPARE(field->property("cursorPosition").toInt(), 18);
        typeInto(*s, field, QStringLiteral("0"), true);
        QCOMPARE(field->property("text").toString(), QStringLiteral("0"));
        QCOMPARE(field->property("cursorPosition").toInt(), 1);
        s->click(item(*s, "editAmountSave"));
        QCOMPARE(textOf(*s, "editAmountError"), QStringLiteral("Nominal harus > 0"));
        QVERIFY(item(*s, "editAmountSheet"));
        QMetaObject::invokeMethod(item(*s, "editAmountCancel"), "clicked");
        QmlScene::wait(350);
        // Leaving the form by its cancel button keeps the proposal's amount, whatever had been
        // typed in between.
        QCOMPARE(textOf(*s, "confirmAmountRowValue"), QStringLiteral("Rp 50.000"));
    }

    // A note longer than the box's three lines scrolls inside the box: the
    // typed line stays in view and nothing is drawn over the buttons.
    void noteSheetScrollsLongNotes()
    {
        auto s = load(390);
        pending()->add(PendingTransaction{QStringLiteral("1_t"), proposal(50000, QStringLiteral("Makanan")), user});
        WAIT_UNTIL(item(*s, "transactionConfirmationSheet"));
        QmlScene::wait(300);
        s->click(item(*s, "confirmNoteRow"));
        QmlScene::wait(350);
        QQuickItem *field = item(*s, "editNoteField");
        QVERIFY(field);
        const QString more = QStringLiteral(" makan siang bersama tim di warung dekat kantor lalu lanjut beli kopi"
                                            " dan roti untuk rapat sore yang panjang sekali, ditambah ongkos parkir"
                                            " motor dan titipan camilan untuk teman satu ruangan");
        // Typed without replacing, so the text is added to the proposal's note and the caret ends
        // up on the last line, the one that has to be visible.
        typeInto(*s, field, more);
        QCOMPARE(field->property("text").toString(), QStringLiteral("Kopi <b>susu</b>") + more);
        QVERIFY2(field->property("lineCount").toInt() > 3, qPrintable(field->property("lineCount").toString()));

        QQuickItem *root = s->window()->contentItem();
        // Maps to window coordinates, so that rectangles from different parents can be compared. A
        // null rectangle stands for the whole item.
        const auto rectOf = [root](QQuickItem *i, QRectF r = {}) {
            return i->mapRectToItem(root, r.isNull() ? QRectF(0, 0, i->width(), i->height()) : r);
        };
        const QRectF box = rectOf(item(*s, "editNoteBox"));
        QVERIFY(box.bottom() <= rectOf(item(*s, "editNoteCancel")).top());
        // Walks up to the nearest ancestor that clips. Its area is what can be seen of the text,
        // and it has to lie within the note's box.
        QQuickItem *clipper = field->parentItem();
        while (clipper && !clipper->clip())
            clipper = clipper->parentItem();
        QVERIFY(clipper);
        const QRectF shownArea = rectOf(clipper);
        QVERIFY2(box.contains(shownArea), "the note is cut at its box");
        const QRectF caret = rectOf(field, field->property("cursorRectangle").toRectF());
        // Half a pixel of tolerance on each side absorbs fractional text positions.
        QVERIFY2(shownArea.adjusted(-0.5, -0.5, 0.5, 0.5).contains(caret), "the typed line is in view");
        QMetaObject::invokeMethod(item(*s, "editNoteCancel"), "clicked");
        QmlScene::wait(350);
    }

    // While saving the sheet cannot be dismissed (barrier and Escape do
    // nothing), so its answer is the stored one: true, the entry gone from
    // the queue; a click on "Simpan" while it closes stores nothing more.
    void savingSheetCannotBeDismissed_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("phone") << 390;
        QTest::addRow("desktop") << 1280;
    }
    void savingSheetCannotBeDismissed()
    {
        QFETCH(int, width);
        auto s = load(width);
        pending()->add(PendingTransaction{QStringLiteral("1_t"), proposal(50000, QStringLiteral("Makanan")), user});
        WAIT_UNTIL(item(*s, "transactionConfirmationSheet"));
        QmlScene::wait(300);
        // A QML function returns its value as a QVariant, which is unpacked to the navigator's
        // entry object below.
        QVariant entry;
        QMetaObject::invokeMethod(s->root(), "topEntry", Q_RETURN_ARG(QVariant, entry));
        QObject *sheetEntry = qvariant_cast<QObject *>(entry);
        QVERIFY(sheetEntry);
        QVERIFY(sheetEntry->property("dismissible").toBool());
        auto *ctl = controllerIn<TransactionConfirmationController>(item(*s, "transactionConfirmationSheet"),
                                                                    "confirmationController");
        QVERIFY(ctl);
        ctl->save(); // suspended on the database thread from here
        QVERIFY(ctl->isSaving());
        QVERIFY(!sheetEntry->property("dismissible").toBool());
        QVERIFY(!sheetEntry->property("draggable").toBool());
        QVERIFY(item(*s, "confirmSaveBusy")->isVisible());
        QMetaObject::invokeMethod(s->root(), "dismissTop");
        // The dismissal was turned away: the entry has not begun to close, so the save still
        // decides the sheet's answer.
        QVERIFY(!sheetEntry->property("closing").toBool());
        // The entry may be destroyed together with its sheet; the QPointer turns null then, which
        // lets the polling below look at it without touching a dead object.
        QPointer<QObject> closingEntry(sheetEntry);
        QVERIFY(QTest::qWaitFor([&] { return !closingEntry || closingEntry->property("closing").toBool(); }, 5000));
        // The click that follows is meant for a sheet that is closing but still there, so the
        // entry must not be gone already.
        QVERIFY(closingEntry);
        s->click(item(*s, "confirmSaveButton"));
        WAIT_UNTIL(!item(*s, "transactionConfirmationSheet"));
        QmlScene::wait(100);
        QCOMPARE(pending()->count(), 0);
        QCOMPARE(storedRows().size(), 1);
        // A second store would have left a second notification, even if the row count had been
        // read too early.
        QCOMPARE(m_user->sessions->notifications()->notifications().size(), 1);
    }

    void screenshots_data() { Screenshots::addModeAndWidthRows(); }
    void screenshots()
    {
        QFETCH(QString, mode);
        QFETCH(int, width);
        // Without a target folder there is nothing to write, so the row is skipped and does not
        // fail.
        if (Screenshots::folder().isEmpty())
            QSKIP("FENVARO_SHOTS_DIR not set");
        ScreenFixture::showMode(mode);
        const QString form = width > 800 ? "desktop" : "phone";
        // Once every sheet and page has come in, with no toast of an earlier step.
        auto shot = [&](QmlScene &s, const QString &what) {
            // QVERIFY2 returns from the lambda alone: a picture that fails is reported, and the
            // steps after it still run.
            QVERIFY2(pictureAtRest(s, QStringLiteral("proposals-%1-%2-%3").arg(what, form, mode)), qPrintable(what));
        };
        auto s = load(width);
        openHubOnTab(*s, 0);
        shot(*s, "ai-tab-empty");
        auto *ai = controllerIn<AiTextController>(item(*s, "aiTextTab"), "aiTextController");
        ai->setText(QStringLiteral("Beli kopi starbucks 50 ribu"));
        shot(*s, "ai-tab");
        TestSupport::wait(ai->startListening());
        m_speech.soundLevel(ai->session(), 8);
        shot(*s, "ai-listening");
        TestSupport::wait(ai->stopListening(false));
        s->click(item(*s, "inputHubTab1"));
        QmlScene::wait(450);
        shot(*s, "receipt-tab");

        // The camera page: preparing, then the live view and its tips.
        m_camera->holdListing = true;
        s->click(item(*s, "scanOpenCameraButton"));
        QTRY_VERIFY(item(*s, "cameraLoadingView") && item(*s, "cameraLoadingView")->isVisible());
        shot(*s, "camera-loading");
        // The same order as for the other fakes: the hold is lifted first, then the waiting call
        // is let go.
        m_camera->holdListing = false;
        m_camera->releaseListing();
        QTRY_VERIFY(item(*s, "cameraView")->isVisible());
        shot(*s, "camera");
        s->click(item(*s, "cameraTipsButton"));
        QTRY_VERIFY(item(*s, "scanTipsSheet"));
        shot(*s, "camera-tips");
        QMetaObject::invokeMethod(s->root(), "closeTop", Q_ARG(QVariant, QVariant()));
        QVERIFY(settleEntries(*s));
        s->click(item(*s, "cameraBackButton"));
        QVERIFY(settleEntries(*s));
        Camera::setInstance(nullptr);
        s->click(item(*s, "scanOpenCameraButton"));
        QTRY_VERIFY(item(*s, "cameraErrorView") && item(*s, "cameraErrorView")->isVisible());
        shot(*s, "camera-error");
        // The fake goes back in after the error view's picture, so later steps do not meet the
        // desktop's own layer.
        Camera::setInstance(m_camera.get());
        QMetaObject::invokeMethod(s->root(), "closeAll");
        QVERIFY(settleEntries(*s));

        pending()->add(PendingTransaction{QStringLiteral("1_t"), proposal(50000, QStringLiteral("Makanan")), user});
        WAIT_UNTIL(item(*s, "transactionConfirmationSheet"));
        shot(*s, "sheet");
        s->click(item(*s, "confirmAmountRow"));
        shot(*s, "amount-sheet");
        QQuickItem *amount = item(*s, "editAmountField");
        QVERIFY(amount);
        // The most digits the form takes: keys past them change nothing.
        typeInto(*s, amount, QStringLiteral("12345678901234567890"), true);
        QCOMPARE(amount->property("text").toString(), QStringLiteral("12.345.678.901.234"));
        shot(*s, "amount-sheet-longest");
        // The amount form's two refusals, each after "Simpan".
        amount->setProperty("text", QString());
        s->click(item(*s, "editAmountSave"));
        QCOMPARE(textOf(*s, "editAmountError"), QStringLiteral("Masukkan nominal"));
        shot(*s, "amount-sheet-blank");
        // The field was emptied by its property before, so nothing has to be selected and
        // replaced.
        typeInto(*s, amount, QStringLiteral("0"));
        s->click(item(*s, "editAmountSave"));
        QCOMPARE(textOf(*s, "editAmountError"), QStringLiteral("Nominal harus > 0"));
        shot(*s, "amount-sheet-zero");
        QMetaObject::invokeMethod(item(*s, "editAmountCancel"), "clicked");
        QVERIFY(settleEntries(*s));
        s->click(item(*s, "confirmNoteRow"));
        shot(*s, "note-sheet");
        QMetaObject::invokeMethod(item(*s, "editNoteCancel"), "clicked");
        QVERIFY(settleEntries(*s));
        auto *ctl = controllerIn<TransactionConfirmationController>(item(*s, "transactionConfirmationSheet"),
                                                                    "confirmationController");
        QVERIFY(ctl);
        ctl->save();
        // Grabbed directly and not through shot(): waiting for the scene to come to rest would
        // give the save time to finish and close the sheet.
        QVERIFY(Screenshots::save(s->window()->grabWindow(),
                                  QStringLiteral("proposals-sheet-saving-%1-%2").arg(form, mode)));
        // The started save is seen through to the sheet's end before the scene and its controller
        // are destroyed.
        WAIT_UNTIL(!item(*s, "transactionConfirmationSheet"));
    }

    void cleanupTestCase()
    {
        // The instances are members of this object and the handlers capture it, so they are
        // withdrawn before it is destroyed.
        SpeechRecognizer::setInstance(nullptr);
        ImagePicker::setInstance(nullptr);
        TextRecognizer::setInstance(nullptr);
        Clock::setNowForTesting({});
        Haptics::setHandlerForTesting({});
    }
};

QTEST_MAIN(TestProposalScreens)
#include "test_proposal_screens.moc"
