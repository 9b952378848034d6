/*
 * Runs the background task notifier on scripted AI and receipt answers and checks what reaches the
 * task list, the pending queue and the notifications. A task test queues its answers first, starts
 * a task, then spins the event loop until nothing is running. The fake's model answers arrive from
 * a 5 ms timer, so the running state can be checked before the result lands. Results are filed
 * under the user who started the task, which is why the fixture signs the same user in on all
 * three notifiers. Other tests cover capture files on disk and the queue, list limit, relative
 * time and badge rules.
 */
#include "coro_wait.h"

#include "core/clock.h"
#include "core/errors.h"
#include "data/services/ai/ai_errors.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/pending_transaction_provider.h"
#include "test_main_support.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <deque>

#include <sys/stat.h>
#include <unistd.h>

#include <qcoro/qcorotimer.h>

namespace {
// Serves as marker and as expected text: the fake turns it into AiAmountTooLargeException, and the
// too-large receipt rows expect these same words as the task's error.
const QString kTooLarge = QStringLiteral("Nominal terlalu besar untuk dicatat. Maksimal Rp 999.999.999.999.");

// Answers from queues; an error of kTooLarge is the models' reading of an
// amount too large to record; an empty queue fails with "offline".
class FakeTaskServices : public BackgroundTaskServices
{
public:
    // A set transaction wins and the error is then ignored, so an error counts only beside
    // nullopt.
    struct Answer
    {
        std::optional<Transaction> transaction;
        QString error;
    };
    // Each queue is used up from the front, so a task that is run twice needs two answers.
    std::deque<Answer> images, texts, sentences;
    std::optional<ReceiptScanResult> scan; // none: the local reader fails
    // Raised before the answer is made, so calls that end in an exception count too.
    int imageCalls = 0, textCalls = 0, scanCalls = 0;

    // A QCoro task runs at once up to its first suspension, so the answer is taken at the call
    // itself. Overlapping tasks therefore get answers in the order in which they asked.
    static QCoro::Task<Transaction> answer(std::deque<Answer> &queue)
    {
        // Copied, because the pop below destroys the front element.
        Answer a = queue.empty() ? Answer{std::nullopt, QStringLiteral("offline")} : queue.front();
        if (!queue.empty())
            queue.pop_front();
        // The wait moves the result out of the start call and into the event loop. Without it a
        // task could be finished before a test sees it running.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(5);
        co_await timer;
        // Must come before the general branch, which would wrap the same text in an AppException
        // and lose the type that marks a too-large amount.
        if (!a.transaction && a.error == kTooLarge)
            throw AiAmountTooLargeException();
        // The prefix is expected to be gone later: "Exception: offline" thrown here should show as
        // "offline" in the task's error.
        if (!a.transaction)
            throw AppException(QStringLiteral("Exception: ") + a.error);
        co_return *a.transaction;
    }
    QCoro::Task<Transaction> parseReceiptImage(QString) override
    {
        ++imageCalls;
        return answer(images);
    }
    QCoro::Task<Transaction> parseReceiptText(QString) override
    {
        ++textCalls;
        return answer(texts);
    }
    QCoro::Task<Transaction> parseTextToTransaction(QString) override { return answer(sentences); }
    // Has no timer, so it finishes within the call; the exception is kept in the task and rethrown
    // where it is awaited.
    QCoro::Task<ReceiptScanResult> scanReceipt(QString) override
    {
        ++scanCalls;
        if (!scan)
            throw AppException(QStringLiteral("Pemindaian struk lokal tidak tersedia."));
        co_return *scan;
    }
    // Takes over just the amount. A result of 7000 thus shows that the local parse was used, as
    // the text model's scripted answer is 12000.
    Transaction buildTransactionFromParse(const ReceiptParse &p) override
    {
        return Transaction{.amount = p.amount, .isExpense = true, .category = QStringLiteral("Belanja")};
    }
};

Transaction tx(qint64 amount, bool expense = true, const QString &category = QStringLiteral("Makanan"),
               std::optional<QString> note = std::nullopt)
{
    return Transaction{.amount = amount, .isExpense = expense, .category = category, .note = note};
}

// Members are destroyed in reverse order, so the task notifier goes before the two notifiers it
// points to.
struct Fixture
{
    // A plain pointer for scripting the answers; the notifier below owns the object. It must stay
    // declared before `tasks`, whose initialiser reads it.
    FakeTaskServices *services = new FakeTaskServices;
    PendingTransactionNotifier pending;
    NotificationNotifier notifications;
    BackgroundTaskNotifier tasks{std::unique_ptr<BackgroundTaskServices>(services), &pending, &notifications};
    Fixture()
    {
        pending.setCurrentUser(QStringLiteral("u1"));
        notifications.setCurrentUser(QStringLiteral("u1"));
        tasks.setCurrentUser(QStringLiteral("u1"));
    }
    // Also true for an empty list, so it is a useful wait only after a start call has put the task
    // in the list of the current user.
    bool idle() const
    {
        for (const BackgroundTask &t : tasks.tasks()) {
            if (t.status == BackgroundTaskStatus::running)
                return false;
        }
        return true;
    }
};

QString makeFile(const QString &path, const QDateTime &modified = {})
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("jpg");
    // Written out before the time is set; bytes still buffered at close would move the
    // modification time back to now.
    f.flush();
    // setFileTime() needs the file open, hence before close(). Without a valid time the file keeps
    // the one from the write.
    if (modified.isValid())
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    f.close();
    return path;
}
} // namespace

class TestBackgroundTasks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void textTaskSuccessQueuesAndGoesAfterFiveSeconds()
    {
        Fixture f;
        f.services->sentences.push_back({tx(50000, true, QStringLiteral("Makanan"), QStringLiteral("kopi")), {}});
        // Ends once the task is listed, not when it is done, so the checks below still find it
        // running.
        TestSupport::wait(f.tasks.startAiTextTask(QStringLiteral("beli kopi 50rb")));
        QCOMPARE(f.tasks.count(), 1);
        QCOMPARE(f.tasks.tasks()[0].message, QStringLiteral("Memproses teks AI..."));
        QCOMPARE(f.tasks.tasks()[0].status, BackgroundTaskStatus::running);
        QVERIFY(QTest::qWaitFor([&] { return f.idle(); }, 2000));
        const BackgroundTask done = f.tasks.tasks()[0];
        QCOMPARE(done.status, BackgroundTaskStatus::success);
        QCOMPARE(done.message, QStringLiteral("AI mengekstrak: Makanan Rp 50.000 — menunggu konfirmasi"));
        QCOMPARE(f.pending.count(), 1);
        // Two underscores in all, with the task's id as the tail, so a pending entry can be traced
        // back to its task.
        QCOMPARE(f.pending.pending()[0].id.count(QLatin1Char('_')), 2);
        QVERIFY(f.pending.pending()[0].id.endsWith(QLatin1Char('_') + done.id));
        QCOMPARE(f.notifications.notifications()[0].title, QStringLiteral("Transaksi Perlu Konfirmasi"));
        // The minus sign comes from isExpense, and the note follows the category in brackets.
        QCOMPARE(f.notifications.notifications()[0].body, QStringLiteral("-Rp 50.000 • Makanan (kopi)"));
        // The two waits bracket the removal: still listed after 4.5 s, gone within another 1.5 s,
        // so the entry lives about 5 s and at most some 6 s.
        QTest::qWait(4500);
        QCOMPARE(f.tasks.count(), 1);
        QVERIFY(QTest::qWaitFor([&] { return f.tasks.count() == 0; }, 1500));
    }

    void incomeBodyAndNoNote()
    {
        Fixture f;
        // The false makes it income, which turns the sign to plus; with no note the brackets are
        // left out as well.
        f.services->sentences.push_back({tx(1000000, false, QStringLiteral("Gaji")), {}});
        TestSupport::wait(f.tasks.startAiTextTask(QStringLiteral("gaji 1jt")));
        QVERIFY(QTest::qWaitFor([&] { return f.idle(); }, 2000));
        QCOMPARE(f.notifications.notifications()[0].body, QStringLiteral("+Rp 1.000.000 • Gaji"));
    }

    void failureStaysAndRetrySucceeds()
    {
        Fixture f;
        f.services->sentences.push_back({std::nullopt, QStringLiteral("Gagal memproses teks. Silakan coba lagi.")});
        TestSupport::wait(f.tasks.startAiTextTask(QStringLiteral("beli kopi")));
        QVERIFY(QTest::qWaitFor([&] { return f.idle(); }, 2000));
        // A copy, since the retry changes the entry in the list while the old id and error are
        // still compared below.
        BackgroundTask failed = f.tasks.tasks()[0];
        QCOMPARE(failed.status, BackgroundTaskStatus::failed);
        QCOMPARE(failed.message, QStringLiteral("Gagal memproses teks AI"));
        QCOMPARE(failed.error, QStringLiteral("Gagal memproses teks. Silakan coba lagi."));
        QCOMPARE(f.notifications.notifications()[0].title, QStringLiteral("Gagal Mencatat AI"));
        QCOMPARE(f.notifications.notifications()[0].body,
                 QStringLiteral("Catatan \"beli kopi\" gagal diproses: Gagal memproses teks. Silakan coba lagi."));
        QCOMPARE(f.notifications.notifications()[0].type, NotificationType::warning);

        // The first answer is used up; without this one the retry would fail with "offline".
        f.services->sentences.push_back({tx(20000), {}});
        TestSupport::wait(f.tasks.retryTask(failed.id));
        QCOMPARE(f.tasks.tasks()[0].status, BackgroundTaskStatus::running);
        QCOMPARE(f.tasks.tasks()[0].message, QStringLiteral("Memproses ulang teks AI: \"beli kopi\""));
        QCOMPARE(f.tasks.tasks()[0].error, failed.error); // kept while it runs
        // The retry reuses the entry instead of adding a second one, so an id held by a caller
        // stays valid.
        QCOMPARE(f.tasks.tasks()[0].id, failed.id);
        QVERIFY(QTest::qWaitFor([&] { return f.idle(); }, 2000));
        QCOMPARE(f.tasks.tasks()[0].status, BackgroundTaskStatus::success);
        QCOMPARE(f.pending.count(), 1);

        // Removes the finished entry at once, without waiting for the five seconds.
        f.tasks.dismissTask(failed.id);
        QCOMPARE(f.tasks.count(), 0);
    }

    // The columns follow the fallback order: image model, local reader, text model on the text
    // that was read, and last the amount the local parse found itself. A row stops at the first
    // step that settles it.
    void receiptRun_data()
    {
        QTest::addColumn<bool>("imageOk");
        QTest::addColumn<qint64>("imageAmount");
        QTest::addColumn<bool>("hasScan");
        QTest::addColumn<QString>("rawText");
        QTest::addColumn<bool>("textOk");
        QTest::addColumn<qint64>("localAmount");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<qint64>("amount"); // 0: failed
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("textCalls");
        QTest::addColumn<bool>("tooLarge"); // the models read a total too large to record

        QTest::addRow("image read") << true << 25000LL << false << "" << false << 0LL << 0.0 << 25000LL << "" << 0
                                    << false;
        // An image answer without an amount ends the run as a failure. The scan and a text answer
        // of 12000 are ready, so a wrong fallback would show as a success.
        QTest::addRow("image amount 0, no fallback")
            << true << 0LL << true << "TOTAL 5000 lagi" << true << 0LL << 0.0 << 0LL
            << "Tidak dapat mendeteksi nominal. Pastikan foto struk terlihat jelas." << 0 << false;
        // The error of the last step tried is reported, not the image model's "vision down".
        QTest::addRow("local reader fails") << false << 0LL << false << "" << false << 0LL << 0.0 << 0LL
                                            << "Pemindaian struk lokal tidak tersedia." << 0 << false;
        QTest::addRow("text parse") << false << 0LL << true << "TOTAL 12000" << true << 0LL << 0.0 << 12000LL << "" << 1
                                    << false;
        // Nine characters with the blanks, but seven once trimmed, which is too short to ask the
        // text model. The local 7000 is then taken at confidence 0.45, the lowest accepted here.
        QTest::addRow("7 chars skip the model")
            << false << 0LL << true << " 1234567 " << true << 7000LL << 0.45 << 7000LL << "" << 0 << false;
        // Ten characters, so the text model is asked once and fails. The local 9000 is then
        // refused at 0.44, which puts the limit just above that.
        QTest::addRow("confidence 0.44") << false << 0LL << true << "TOTAL 9000" << false << 9000LL << 0.44 << 0LL
                                         << "Tidak dapat mendeteksi total. Pastikan bagian TOTAL terlihat jelas." << 1
                                         << false;
        // Blank text has its own message and makes no text call; the confidence of 0.9 does not
        // rescue it.
        QTest::addRow("blank text") << false << 0LL << true << "   " << false << 0LL << 0.9 << 0LL
                                    << "Tidak ada teks terbaca dari struk. Pastikan foto jelas dan tidak buram." << 0
                                    << false;
        // The too-large reading outranks the local reader's own error, which would hide the real
        // reason from the user.
        QTest::addRow("total too large, local reader fails")
            << false << 0LL << false << "" << false << 0LL << 0.0 << 0LL << kTooLarge << 0 << true;
        // Here the scan works and the text model is asked too, but both models find the total too
        // large and the local parse has no amount to offer.
        QTest::addRow("total too large, no local total") << false << 0LL << true << "TOTAL 9.000.000.000.000" << false
                                                         << 0LL << 0.0 << 0LL << kTooLarge << 1 << true;
    }
    void receiptRun()
    {
        QFETCH(bool, imageOk);
        QFETCH(qint64, imageAmount);
        QFETCH(bool, hasScan);
        QFETCH(QString, rawText);
        QFETCH(bool, textOk);
        QFETCH(qint64, localAmount);
        QFETCH(double, confidence);
        QFETCH(qint64, amount);
        QFETCH(QString, error);
        QFETCH(bool, tooLarge);
        Fixture f;
        // The error is read only when imageOk is false, as in both too-large rows.
        f.services->images.push_back({imageOk ? std::optional(tx(imageAmount)) : std::nullopt,
                                      tooLarge ? kTooLarge : QStringLiteral("vision down")});
        if (hasScan)
            f.services->scan =
                ReceiptScanResult{ReceiptParse{.amount = localAmount, .confidence = confidence}, rawText};
        // Queued for every row, even where it should stay unused, so that textCalls 0 means the
        // model was not asked.
        f.services->texts.push_back(
            {textOk ? std::optional(tx(12000)) : std::nullopt, tooLarge ? kTooLarge : QStringLiteral("text down")});
        // Stays empty if the callback is not called, which a default task could not show.
        std::optional<BackgroundTask> reported;
        // The path need not exist, as the fake ignores it. The callback holds a reference to a
        // local variable, so the test waits for the task to end before it goes on.
        const QString id = TestSupport::wait(f.tasks.startOcrTask(QStringLiteral("/nowhere/receipt.jpg"),
                                                                  [&](const BackgroundTask &t) { reported = t; }));
        QCOMPARE(f.tasks.tasks()[0].message, QStringLiteral("Menganalisis struk belanja..."));
        QVERIFY(QTest::qWaitFor([&] { return f.idle(); }, 2000));
        QVERIFY(reported);
        QCOMPARE(reported->id, id);
        QTEST(f.services->textCalls, "textCalls");
        // No row expects a success with amount 0, so 0 can stand for failure.
        if (amount > 0) {
            QCOMPARE(reported->status, BackgroundTaskStatus::success);
            QCOMPARE(f.pending.pending()[0].transaction.amount, amount);
            QCOMPARE(f.notifications.notifications()[0].title, QStringLiteral("Struk Perlu Konfirmasi"));
            QVERIFY(f.notifications.notifications()[0].body.startsWith(QLatin1Char('-')));
        } else {
            QCOMPARE(reported->status, BackgroundTaskStatus::failed);
            QCOMPARE(reported->message, QStringLiteral("Gagal memproses struk"));
            QCOMPARE(reported->error, error);
            QCOMPARE(f.notifications.notifications()[0].title, QStringLiteral("Gagal Membaca Struk"));
            QCOMPARE(f.notifications.notifications()[0].body, QStringLiteral("Analisis struk gagal: ") + error);
            QCOMPARE(f.pending.count(), 0);
        }
    }

    // A file is deleted only if both its folder and its name mark it as the application's capture.
    // The first two files have a capture name in the wrong folder.
    void onlyOwnTemporaryImagesAreDeleted()
    {
        Fixture f;
        QTemporaryDir userDir;
        const QString chosen = makeFile(userDir.filePath(QStringLiteral("image_picker_mine.jpg")));
        // Directly in the system's temporary folder, where other programs may use the same name
        // prefix.
        const QString systemTemp = makeFile(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                                .filePath(QStringLiteral("cap_other_program.jpg")));
        const QString own =
            makeFile(QDir(BackgroundTaskNotifier::appTempFolder()).filePath(QStringLiteral("cap_1.jpg")));
        for (const QString &path : {chosen, systemTemp, own}) {
            f.services->images.push_back({tx(1000), {}});
            TestSupport::wait(f.tasks.startOcrTask(path));
            QVERIFY(QTest::qWaitFor([&] { return f.idle(); }, 2000));
        }
        QVERIFY(QFile::exists(chosen));
        QVERIFY(QFile::exists(systemTemp));
        QVERIFY(!QFile::exists(own));
        // Lies outside userDir, so it has to be removed by hand.
        QFile::remove(systemTemp);

        // A failed own capture keeps its file until dismissed.
        const QString kept =
            makeFile(QDir(BackgroundTaskNotifier::appTempFolder()).filePath(QStringLiteral("IMAGE_PICKER_2.jpg")));
        // The three queued image answers are used up and no scan is set, so the image model and
        // the local reader both fail.
        const QString id = TestSupport::wait(f.tasks.startOcrTask(kept));
        QVERIFY(QTest::qWaitFor([&] { return f.idle(); }, 2000));
        QVERIFY(QFile::exists(kept));
        f.tasks.dismissTask(id);
        // The upper-case name counts as a capture too, so the prefix is matched without regard to
        // case.
        QVERIFY(!QFile::exists(kept));
    }

    void orphanCleanup()
    {
        // One `now` for both the file times and the cleanup keeps the ages exact, however slow the
        // test runs.
        const QDateTime now = QDateTime::currentDateTime();
        const QDir dir(BackgroundTaskNotifier::appTempFolder());
        const QString old = makeFile(dir.filePath(QStringLiteral("IMAGE_PICKER_old.jpg")), now.addSecs(-11 * 60));
        // 659 s old and kept, while the file of 660 s above goes: age must reach eleven full
        // minutes.
        const QString recent = makeFile(dir.filePath(QStringLiteral("cap_recent.jpg")), now.addSecs(-(10 * 60 + 59)));
        // Three days old and in the right folder, but without a capture prefix, so age alone does
        // not delete it.
        const QString other = makeFile(dir.filePath(QStringLiteral("export.jpg")), now.addDays(-3));
        BackgroundTaskNotifier::cleanupOrphanedOcrImages(now);
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(recent));
        QVERIFY(QFile::exists(other));
        QFile::remove(recent);
        QFile::remove(other);
    }

    // The captures' folder is this user's own: in the application's cache
    // location, 0700, and refused when it is a link or another user's.
    void ownImageFolderIsPrivate_data()
    {
        // Names the state to build below. "missing" has no branch there, as the reset already
        // leaves no folder.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("usable");
        QTest::addRow("missing: made 0700") << "missing" << true;
        QTest::addRow("open to others: narrowed to 0700") << "wide" << true;
        QTest::addRow("a link: never followed") << "link" << false;
        QTest::addRow("another user's") << "foreign" << false;
    }
    void ownImageFolderIsPrivate()
    {
        QFETCH(QString, setup);
        QFETCH(bool, usable);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        const QString folder = QDir::cleanPath(QDir(cache).filePath(QStringLiteral("images")));
        // A link is removed itself; a recursive removal through it would empty the folder it
        // points to.
        const auto reset = [&] {
            if (QFileInfo(folder).isSymLink())
                QFile::remove(folder);
            else
                QDir(folder).removeRecursively();
        };
        reset();
        // Also when a check fails: the other tests use this folder.
        const auto restore = qScopeGuard(reset);
        // Creates the parent only, so the images folder itself is still missing.
        QVERIFY(QDir().mkpath(cache));
        // Destroyed before the reset on exit, which leaves a dangling link; isSymLink() still
        // recognises that one.
        QTemporaryDir elsewhere;
        const QDateTime now = QDateTime::currentDateTime();
        // A day old and named like a capture, so the cleanup would delete it if it followed the
        // link.
        const QString bait = makeFile(elsewhere.filePath(QStringLiteral("cap_bait.jpg")), now.addDays(-1));
        const QByteArray native = QFile::encodeName(folder);
        if (setup == QStringLiteral("wide")) {
            QVERIFY(QDir().mkdir(folder));
            // chmod() sets the exact mode, whereas the mode given by mkdir() is cut down by the
            // umask.
            QCOMPARE(::chmod(native.constData(), 0777), 0);
        } else if (setup == QStringLiteral("link")) {
            QVERIFY(QFile::link(elsewhere.path(), folder));
        } else if (setup == QStringLiteral("foreign")) {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QVERIFY(QDir().mkdir(folder));
            // The owner only has to differ from the test's own user, which is 0 at this point.
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        }
        // Has to be set before the call. The test also fails if the warning does not come.
        if (!usable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("image folder .* refused: ")));

        const QString got = BackgroundTaskNotifier::appTempFolder();
        if (usable) {
            QCOMPARE(got, folder);
            struct stat st
            {};
            // lstat() looks at the entry itself; stat() would follow a link and describe its
            // target.
            QCOMPARE(::lstat(native.constData(), &st), 0);
            QVERIFY(S_ISDIR(st.st_mode));
            // The mask keeps the set-id and sticky bits too, so none of them may be set either.
            QCOMPARE(st.st_mode & 07777, mode_t(0700));
            QCOMPARE(st.st_uid, ::geteuid());
        } else {
            QCOMPARE(got, QString());
            // Nothing reached through the folder is ever deleted.
            const QString throughFolder = QDir(folder).filePath(QStringLiteral("cap_bait.jpg"));
            // Name and folder both look right, so the refusal of the folder must decide. In the
            // link case this path leads to the bait.
            QVERIFY(!BackgroundTaskNotifier::isOwnTemporaryImage(throughFolder));
            BackgroundTaskNotifier::cleanupOrphanedOcrImages(now);
            QVERIFY(QFile::exists(bait));
        }
    }

    void tasksBelongToTheirUser()
    {
        Fixture f;
        f.services->sentences.push_back({tx(5000), {}});
        TestSupport::wait(f.tasks.startAiTextTask(QStringLiteral("kopi")));
        // Another account signs in while the task runs.
        f.tasks.setCurrentUser(QStringLiteral("u2"));
        // No event loop runs between these switches, so the answer cannot arrive halfway through
        // them.
        f.pending.setCurrentUser(QStringLiteral("u2"));
        f.notifications.setCurrentUser(QStringLiteral("u2"));
        QCOMPARE(f.tasks.count(), 0);
        // Well past the fake's 5 ms. idle() would not do here: the second user's list is empty, so
        // it would be true at once.
        QTest::qWait(100);
        QCOMPARE(f.pending.count(), 0);
        QVERIFY(f.notifications.notifications().isEmpty());
        // The result was kept for the user who started the task and shows again when that user
        // returns.
        f.pending.setCurrentUser(QStringLiteral("u1"));
        QCOMPARE(f.pending.count(), 1);
    }

    void pendingQueueOrder()
    {
        PendingTransactionNotifier q;
        QSignalSpy grew(&q, &PendingTransactionNotifier::grew);
        q.add({QStringLiteral("A"), tx(1), std::nullopt});
        q.add({QStringLiteral("B"), tx(2), std::nullopt});
        QCOMPARE(grew.count(), 2);
        QCOMPARE(q.newest()->id, QStringLiteral("B"));
        // An unknown id changes nothing and does not fail.
        q.remove(QStringLiteral("nope"));
        QCOMPARE(q.count(), 2);
        q.remove(QStringLiteral("B"));
        QCOMPARE(q.count(), 1);
        // With the newest entry gone, the one added before it takes its place.
        QCOMPARE(q.newest()->id, QStringLiteral("A"));
        QCOMPARE(q.model()->rowCount(), 1);
    }

    void notificationsKeepFifty()
    {
        NotificationNotifier n;
        // Titles run from 0 to 50. The newest comes first and the oldest, "0", is dropped, which
        // leaves "50" to "1".
        for (int i = 0; i < 51; ++i)
            n.add(QString::number(i), QString(), NotificationType::info);
        QCOMPARE(n.notifications().size(), 50);
        QCOMPARE(n.notifications().first().title, QStringLiteral("50"));
        QCOMPARE(n.notifications().last().title, QStringLiteral("1"));
        QCOMPARE(n.model()->rowCount(), 50);
        // All 50 were just added and count as recent, but the text stops at "9+".
        QCOMPARE(n.badgeText(), QStringLiteral("9+"));
        n.clear();
        QVERIFY(n.isEmpty());
        QCOMPARE(n.badgeText(), QString());
    }

    void timeAgo_data()
    {
        // QTest needs values of exactly the column's type, hence the LL suffixes below.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("59 s") << 59LL << "Baru saja";
        QTest::addRow("60 s") << 60LL << "1 menit lalu";
        QTest::addRow("59 min") << 59LL * 60 << "59 menit lalu";
        QTest::addRow("60 min") << 3600LL << "1 jam lalu";
        QTest::addRow("23 h 59 min") << 23LL * 3600 + 59 * 60 << "23 jam lalu";
        QTest::addRow("24 h") << 24LL * 3600 << "1 hari lalu";
        QTest::addRow("6 d 23 h") << 6LL * 86400 + 23 * 3600 << "6 hari lalu";
        // From seven days on a date is shown: 5 March less 7 days is 26 February, as February 2026
        // has 28 days.
        QTest::addRow("7 d") << 7LL * 86400 << "26 Feb 2026";
    }
    void timeAgo()
    {
        QFETCH(qint64, seconds);
        // A fixed time, so the expected date does not depend on the day the test runs.
        const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
        QTEST(NotificationNotifier::formatTimeAgo(now.addSecs(-seconds), now), "text");
    }

    void badge_data()
    {
        QTest::addColumn<int>("recent");
        QTest::addColumn<int>("stale");
        QTest::addColumn<QString>("badge");
        QTest::addRow("none") << 0 << 0 << "";
        QTest::addRow("stale only") << 0 << 3 << "";
        // The two stale entries must be left out, since 11 would give "9+".
        QTest::addRow("nine") << 9 << 2 << "9";
        QTest::addRow("ten") << 10 << 0 << "9+";
    }
    void badge()
    {
        QFETCH(int, recent);
        QFETCH(int, stale);
        const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
        QList<AppNotification> list;
        // 23 x 3600 + 3599 is 86399 s, one second short of a day, and still recent. The 86400 s
        // below are already stale.
        for (int i = 0; i < recent; ++i)
            list.append({QString(), QString(), now.addSecs(-3600 * 23 - 3599), NotificationType::info, {}});
        for (int i = 0; i < stale; ++i)
            list.append({QString(), QString(), now.addSecs(-24 * 3600), NotificationType::info, {}});
        QTEST(NotificationNotifier::badgeFor(NotificationNotifier::countRecent(list, now)), "badge");
    }
};

// Gives the test an application object without a GUI, which timers and the event loop need.
QTEST_GUILESS_MAIN(TestBackgroundTasks)
#include "test_background_tasks.moc"
