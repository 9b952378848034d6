// The profile tab's rules without QML: the category name rules and icon
// grid, the layout switch, the links and their failure toasts, the avatar's
// preparation, and the two holder operations the privacy page relies on
// (clearing the chat history, resetting every transaction).
#include "core/platform/link_opener.h"
#include "presentation/app/app.h"
#include "presentation/profile/about_page.h"
#include "presentation/profile/category_management_page.h"
#include "presentation/profile/help_support_page.h"
#include "presentation/profile/profile_page.h"
#include "presentation/providers/chat_history_provider.h"
#include "presentation/providers/holder_fixture.h"
#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/toast_controller.h"
#include "fake_link_opener.h"
#include "test_main_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The owner of the rows under test; the reset test adds a row for another user to show that it is
// left alone.
const QString kUser = QStringLiteral("u1");

// Fills in only the name and the kind, the two values an existing category contributes to the name
// rules.
Category category(const QString &name, bool expense)
{
    Category c;
    c.name = name;
    c.isExpense = expense;
    return c;
}

// Hashes the whole file, so comparing two digests shows whether a single byte of it has changed.
QByteArray digest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Gives an empty text when no toast is visible, so a data row can express "no toast" as an empty
// string. Tests that fetch a column of the same name have to call it as ::toast().
QString toast()
{
    return ToastController::instance()->isVisible() ? ToastController::instance()->message() : QString();
}
} // namespace

// The tests call the controllers and holders directly and wait for their coroutines with
// TestSupport::wait. Two things are shared between tests: the toast, dismissed before each one,
// and the registered link opener. The opener is a local of the test that sets it, so that test has
// to unregister it before the local goes out of scope.
class TestProfileRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }
    // Runs before every data row too, so a toast from the previous row cannot be taken for this
    // one's result.
    void init() { ToastController::instance()->dismiss(); }

    // An empty error means the name is accepted. The rows cover trimming, the comparison without
    // regard to case, and the fact that a name is taken only within its own kind.
    void nameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isExpense");
        QTest::addColumn<QString>("error");
        const QString empty = QStringLiteral("Nama kategori tidak boleh kosong");
        const QString reserved = QStringLiteral("Nama \"Lainnya\" adalah cadangan sistem");
        const QString taken = QStringLiteral("Kategori ini sudah ada");
        QTest::addRow("empty") << QString() << true << empty;
        QTest::addRow("only spaces") << QStringLiteral("   ") << true << empty;
        // Trimmed and compared without case this is the reserved name. It is asked for as income,
        // while the existing Lainnya is an expense, so the reservation is shown to hold for both
        // kinds.
        QTest::addRow("reserved, padded, any case") << QStringLiteral("  lAiNnYa ") << false << reserved;
        // The whole name has to match; merely starting with the reserved word is allowed.
        QTest::addRow("reserved plus a letter") << QStringLiteral("Lainnyaa") << true << QString();
        QTest::addRow("same expense name in other case") << QStringLiteral(" makanan") << true << taken;
        // Makanan exists as an expense only, so the same name is free for an income category.
        QTest::addRow("same name as income") << QStringLiteral("makanan") << false << QString();
        QTest::addRow("income taken") << QStringLiteral("GAJI") << false << taken;
        QTest::addRow("new name") << QStringLiteral("Kopi") << true << QString();
    }
    void nameRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, isExpense);
        QFETCH(QString, error);
        // One category of each kind plus the reserved one, which is itself part of the stored
        // list.
        const QList<Category> existing{category(QStringLiteral("Makanan"), true),
                                       category(QStringLiteral("Gaji"), false),
                                       category(QStringLiteral("Lainnya"), true)};
        QCOMPARE(CategoryManagementController::nameError(name, isExpense, existing), error);
    }

    // Each further column needs 52 more: six fit from 300, seven from 352 and eight from 404. The
    // rows sit on or just below these limits. Five is the minimum even without any width, and
    // eight the maximum however wide the grid is.
    void iconGridColumns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addRow("no room") << 0.0 << 5;
        QTest::addRow("below six") << 299.9 << 5;
        QTest::addRow("six") << 300.0 << 6;
        QTest::addRow("below seven") << 351.0 << 6;
        QTest::addRow("seven") << 352.0 << 7;
        QTest::addRow("eight") << 404.0 << 8;
        QTest::addRow("wide stays eight") << 1200.0 << 8;
    }
    void iconGridColumns()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(CategoryManagementController::iconColumns(width), columns);
    }

    // The lock ignores case like the name rule does, and the second column starts above 720, not
    // at it.
    void lockedAndLayout()
    {
        QVERIFY(CategoryManagementController::isLocked(QStringLiteral("LAINNYA")));
        QVERIFY(!CategoryManagementController::isLocked(QStringLiteral("Makanan")));
        QVERIFY(!ProfileController::isTwoColumn(720));
        QVERIFY(ProfileController::isTwoColumn(721));
    }

    // The links are built from the settings, never pasted: the subject stays
    // one encoded query and an address with query characters stays a path.
    void linksAreBuilt()
    {
        // Fully encoded, so the spaces of the subject must appear as %20 and not as plus signs,
        // which a mail program may show literally.
        QCOMPARE(ProfileLinks::supportEmail(QStringLiteral("support@fenvaro.id")).toString(QUrl::FullyEncoded),
                 QStringLiteral("mailto:support@fenvaro.id?subject=Bantuan%20Aplikasi%20Fenvaro"));
        const QUrl odd = ProfileLinks::supportEmail(QStringLiteral("a@b.id?bcc=x@y.id"));
        QCOMPARE(odd.query(QUrl::FullyEncoded), QStringLiteral("subject=Bantuan%20Aplikasi%20Fenvaro"));
        // The address ends in a slash and the path begins with one, yet the result contains only
        // one.
        QCOMPARE(ProfileLinks::site(QStringLiteral("https://fenvaro.id/"), QStringLiteral("/terms")).toString(),
                 QStringLiteral("https://fenvaro.id/terms"));
        QVERIFY(ProfileLinks::isAllowed(QUrl(QStringLiteral("https://fenvaro.id"))));
        QVERIFY(!ProfileLinks::isAllowed(QUrl(QStringLiteral("http://fenvaro.id"))));
        QVERIFY(!ProfileLinks::isAllowed(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!ProfileLinks::isAllowed(QUrl(QStringLiteral("javascript:alert(1)"))));
        QVERIFY(!ProfileLinks::isAllowed(QUrl(QStringLiteral("https://"))));
    }

    // canOpen is what the fake answers when asked about a link, opens what it answers when told to
    // open it. Either being false has to end in the same toast for the same link.
    void linkFailures_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("toast");
        // Mail goes to the platform's default handling, while the web pages are expected to open
        // in an external application.
        const int platform = int(LinkMode::platformDefault);
        const int external = int(LinkMode::externalApplication);
        const QString mail = QStringLiteral("mailto:support@fenvaro.id?subject=Bantuan%20Aplikasi%20Fenvaro");
        const QString mailFail = QStringLiteral("Gagal membuka email. Kirim langsung ke: support@fenvaro.id");
        QTest::addRow("email opens") << "email" << true << true << mail << platform << QString();
        // opens stays true here although the link is never opened, so the toast can only stem from
        // the first answer.
        QTest::addRow("no mail application") << "email" << false << true << mail << platform << mailFail;
        QTest::addRow("mail refused") << "email" << true << false << mail << platform << mailFail;
        QTest::addRow("website cannot") << "website" << false << true << "https://fenvaro.id" << external
                                        << QStringLiteral("Gagal membuka website resmi.");
        QTest::addRow("privacy opens") << "privacy" << true << true << "https://fenvaro.id/privacy-policy" << external
                                       << QString();
        QTest::addRow("terms refused") << "terms" << true << false << "https://fenvaro.id/terms" << external
                                       << QStringLiteral("Gagal membuka browser.");
    }
    // Runs the one launcher the row names against the fake opener, then checks three things: which
    // link was asked about, whether and how it was opened, and what the user was shown.
    void linkFailures()
    {
        QFETCH(QString, action);
        QFETCH(bool, canOpen);
        QFETCH(bool, opens);
        QFETCH(QString, url);
        QFETCH(int, mode);
        QFETCH(QString, toast);
        FakeLinkOpener opener;
        opener.canOpenAnswer = canOpen;
        opener.openAnswer = opens;
        LinkOpener::setInstance(&opener);
        HelpSupportController help;
        AboutController about;
        if (action == QStringLiteral("email"))
            TestSupport::wait(help.runLaunchEmail());
        else if (action == QStringLiteral("website"))
            TestSupport::wait(help.runLaunchWebsite());
        else if (action == QStringLiteral("privacy"))
            TestSupport::wait(about.runLaunchUrl(QStringLiteral("/privacy-policy")));
        else
            TestSupport::wait(about.runLaunchUrl(QStringLiteral("/terms")));
        LinkOpener::setInstance(nullptr);
        // Comparing the whole list shows that the opener was asked exactly once, with the complete
        // link.
        QCOMPARE(opener.asked, QList<QUrl>{QUrl(url)});
        // A link that cannot be opened must not be tried: after a negative answer the list of
        // opened links stays empty.
        QCOMPARE(opener.opened.size(), canOpen ? 1 : 0);
        if (canOpen)
            QCOMPARE(int(opener.opened[0].second), mode);
        // The local toast is the expected text; the qualified call reads the one on screen.
        QCOMPARE(::toast(), toast);
    }

    // The desktop opener asks the system for the scheme's default handler
    // (a script plays xdg-mime here); without one, the pages show their
    // failure toasts instead of starting an opener that finds nothing.
    void desktopOpenerNeedsAHandler_data()
    {
        // The handler counts as found only when the query succeeds and prints a name. Empty
        // output, a bare line break and a non-zero exit code all have to be taken as "no handler".
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer"); // what the query prints
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("toast"); // empty: the link can be opened
        const QString mail = QStringLiteral("x-scheme-handler/mailto");
        const QString web = QStringLiteral("x-scheme-handler/https");
        QTest::addRow("mail application") << "email"
                                          << "thunderbird.desktop\n"
                                          << 0 << mail << QString();
        QTest::addRow("no mail application")
            << "email"
            << "" << 0 << mail << QStringLiteral("Gagal membuka email. Kirim langsung ke: support@fenvaro.id");
        QTest::addRow("query fails") << "email"
                                     << "" << 1 << mail
                                     << QStringLiteral("Gagal membuka email. Kirim langsung ke: support@fenvaro.id");
        QTest::addRow("browser") << "website"
                                 << "firefox-esr.desktop\n"
                                 << 0 << web << QString();
        // A line break alone is output but not a name, so the answer has to be trimmed before it
        // is judged.
        QTest::addRow("no browser") << "website"
                                    << "\n"
                                    << 0 << web << QStringLiteral("Gagal membuka website resmi.");
        QTest::addRow("no browser for the terms") << "terms"
                                                  << "" << 0 << web << QStringLiteral("Gagal membuka browser.");
        // The dash is no toast text. It only makes the column non-empty, so canOpen is expected to
        // say no, and it ends the test before a page is involved.
        QTest::addRow("no query program") << "missing"
                                          << "" << 0 << mail << "-";
    }
    // First asks the opener directly, with a script in place of the real query program, then
    // registers the same opener and lets a page run into the missing handler.
    void desktopOpenerNeedsAHandler()
    {
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        QFETCH(QString, type);
        QFETCH(QString, toast);
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("asked.txt"));
        const QString script = dir.filePath(QStringLiteral("query.sh"));
        {
            // The inner scope closes the file before it is run: the content has to be on disk by
            // then, and Linux refuses to execute a file that is still open for writing.
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The script appends its arguments as one line to the log, prints the row's answer and
            // ends with the row's exit code. All three values are filled in by a single arg call,
            // so text inserted for one placeholder is not searched for the next.
            f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nprintf '%2'\nexit %3\n")
                        .arg(log, answer, QString::number(exitCode))
                        .toUtf8());
        }
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A path in the temporary folder at which nothing was created, so starting the program
        // fails.
        const QString program = action == QStringLiteral("missing") ? dir.filePath(QStringLiteral("none")) : script;
        // The list holds the program followed by its fixed arguments; the opener adds the scheme's
        // type as the last one.
        DesktopLinkOpener opener({program, QStringLiteral("query"), QStringLiteral("default")});
        const QUrl url = action == QStringLiteral("email") || action == QStringLiteral("missing")
                             ? ProfileLinks::supportEmail(QStringLiteral("support@fenvaro.id"))
                             : QUrl(QStringLiteral("https://fenvaro.id"));
        // The link must count as openable exactly in the rows without an expected toast.
        QCOMPARE(TestSupport::wait(opener.canOpen(url)), toast.isEmpty());
        if (action != QStringLiteral("missing")) {
            QFile asked(log);
            QVERIFY(asked.open(QIODevice::ReadOnly));
            // The script only ever appends, so an exact match of the log also proves that one
            // canOpen call starts one query. For mail the line is "query default
            // x-scheme-handler/mailto".
            QCOMPARE(QString::fromUtf8(asked.readAll()), QStringLiteral("query default ") + type + QLatin1Char('\n'));
        }
        // Tried in every row, including those whose script would name a handler for whatever it is
        // asked: a file link is refused all the same.
        QVERIFY(!TestSupport::wait(opener.canOpen(QUrl(QStringLiteral("file:///etc/passwd")))));
        if (toast.isEmpty() || toast == QStringLiteral("-"))
            return; // an openable link would start the system's opener for real
        LinkOpener::setInstance(&opener);
        HelpSupportController help;
        AboutController about;
        if (action == QStringLiteral("email"))
            TestSupport::wait(help.runLaunchEmail());
        else if (action == QStringLiteral("website"))
            TestSupport::wait(help.runLaunchWebsite());
        else
            TestSupport::wait(about.runLaunchUrl(QStringLiteral("/terms")));
        LinkOpener::setInstance(nullptr);
        QCOMPARE(::toast(), toast);
    }

    // The handler query runs off the interface thread: while it hangs, the
    // help page's event loop goes on and nothing is shown yet; its answer
    // (no handler) then shows the failure toast, unless the page has gone.
    void handlerQueryLeavesThePageResponsive_data()
    {
        QTest::addColumn<bool>("pageStays");
        QTest::addRow("page stays") << true;
        QTest::addRow("page closed meanwhile") << false;
    }
    // Uses a script that blocks until the test lets it go on, which makes the time during the
    // query long enough to look at the page or to close it.
    void handlerQueryLeavesThePageResponsive()
    {
        QFETCH(bool, pageStays);
        QTemporaryDir dir;
        const QString started = dir.filePath(QStringLiteral("started"));
        const QString go = dir.filePath(QStringLiteral("go"));
        const QString script = dir.filePath(QStringLiteral("query.sh"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Creates the started file as a sign of life, then sleeps in short steps until the go
            // file exists. It prints nothing and exits with 0, which the opener takes as no
            // handler.
            f.write(QStringLiteral("#!/bin/sh\n: > '%1'\nwhile [ ! -e '%2' ]; do sleep 0.05; done\nexit 0\n")
                        .arg(started, go)
                        .toUtf8());
        }
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        DesktopLinkOpener opener({script});
        LinkOpener::setInstance(&opener);
        // Held by pointer so the page can be destroyed in the middle of its own launch.
        auto help = std::make_unique<HelpSupportController>();
        // The coroutine starts running at once and returns here at its first suspension. The task
        // is kept so that its end can be awaited later.
        QCoro::Task<> launching = help->runLaunchEmail();
        QTRY_VERIFY(QFile::exists(started)); // the event loop turns while the query hangs
        // Nothing may be shown yet, because the answer is still outstanding.
        QCOMPARE(::toast(), QString());
        // The coroutine is suspended at this point. When it resumes, it has to notice that its
        // controller is gone before it touches it or shows a toast.
        if (!pageStays)
            help.reset();
        // Creating this file ends the script's loop; its content does not matter.
        QFile release(go);
        QVERIFY(release.open(QIODevice::WriteOnly));
        release.close();
        // Waited for even when the page is gone, so that the check for no toast is made after the
        // coroutine has really ended. The opener stays registered until then because the launch is
        // using it.
        TestSupport::wait(std::move(launching));
        LinkOpener::setInstance(nullptr);
        QCOMPARE(::toast(),
                 pageStays ? QStringLiteral("Gagal membuka email. Kirim langsung ke: support@fenvaro.id") : QString());
    }

    // The version is a dash until it is asked for, and still a dash right after loadVersion
    // returns. The value arrives through the event loop, so only the third check waits.
    void aboutReadsVersionOnceShown()
    {
        AboutController about;
        QCOMPARE(about.version(), QStringLiteral("–"));
        about.loadVersion();
        QCOMPARE(about.version(), QStringLiteral("–"));
        QTRY_COMPARE(about.version(), QStringLiteral("1.0.0"));
        QVERIFY(!about.buildNumber().isEmpty());
        const QVariantList licences = about.licences();
        QCOMPARE(licences.size(), 9);
        // A length above 300 tells a full licence text from a mere name or a failed read. On
        // failure the message names the entry concerned.
        for (const QVariant &l : licences)
            QVERIFY2(l.toMap().value(QStringLiteral("text")).toString().size() > 300,
                     qPrintable(l.toMap().value(QStringLiteral("name")).toString()));
    }

    // The licences page lists the Qt that ships, each part under its
    // licence, and the program loads no Qt module offered under the GPL only.
    void licencesNameTheShippedQt()
    {
        // Picks the entries that start with "Qt " and joins name and licence, so one comparison
        // covers the set, its order and the licence of each.
        QStringList names;
        for (const QVariant &l : AboutController().licences()) {
            const QVariantMap m = l.toMap();
            if (m.value(QStringLiteral("name")).toString().startsWith(QStringLiteral("Qt ")))
                names << m.value(QStringLiteral("name")).toString() + QStringLiteral(": ") +
                             m.value(QStringLiteral("licence")).toString();
        }
        QCOMPARE(names, (QStringList{
                            QStringLiteral("Qt 6 Base (Core, Gui, Widgets, Network, Concurrent, D-Bus): GNU LGPL v3"),
                            QStringLiteral("Qt 6 Declarative (QML, Quick, Quick Controls, Quick Layouts, Quick "
                                           "Shapes): GNU LGPL v3"),
                            QStringLiteral("Qt 6 Qt5Compat (Graphical Effects): GNU LGPL v3"),
                        }));
        // On Linux this file lists what is mapped into the running process, so it shows the
        // libraries really loaded, including those pulled in by others. A search for part of the
        // file name is enough.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        for (const char *gplOnly : {"libQt6Charts", "libQt6DataVisualization", "libQt6VirtualKeyboard"})
            QVERIFY2(!loaded.contains(gplOnly), gplOnly);
    }

    // A large photo with metadata becomes a small JPEG of our own; the
    // user's file is only read.
    void avatarIsPreparedAsOwnCopy()
    {
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("foto.png"));
        // The longer side is brought down to 512 and the other follows in proportion: 1600 * 512 /
        // 2400 is 341.3, so 341 is expected.
        QImage big(2400, 1600, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        // Saved as text inside the PNG, this stands in for the place data a camera writes into its
        // photos.
        big.setText(QStringLiteral("Location"), QStringLiteral("-6.2000,106.8166"));
        QVERIFY(big.save(photo));
        // Taken before the preparation and compared after it, as proof that the source has not
        // been rewritten.
        const QByteArray before = digest(photo);
        const QString out = ProfileController::prepareAvatar(photo, dir.filePath(QString()));
        QVERIFY(out != photo);
        QCOMPARE(digest(photo), before);
        QImageReader reader(out);
        // The reader is asked for the format it finds, so the check does not depend on the name of
        // the file.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage small = reader.read();
        QCOMPARE(small.size(), QSize(512, 341));
        QVERIFY(small.text(QStringLiteral("Location")).isEmpty());
        // The raw bytes are searched as well, since metadata could survive in a part of the file
        // that QImage does not report as text.
        QFile raw(out);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("106.8166"));
    }

    // A 48 MP phone photo is beyond the reader's memory limit at full size:
    // it is read at the avatar's size instead.
    void avatarOfAPhonePhoto()
    {
        QTemporaryDir dir;
        const QString photo = dir.filePath(QStringLiteral("IMG_0001.JPG"));
        {
            // One colour: a small file of large dimensions.
            QImage big(8000, 6000, QImage::Format_Grayscale8);
            // A single mid grey makes the result easy to verify: whichever way the picture is
            // scaled down, every pixel should stay close to 140.
            big.fill(140);
            QVERIFY(big.save(photo, "JPEG", 10));
        }
        // The large image has been freed with the block above, so it is not in memory beside the
        // one being prepared.
        const QString out = ProfileController::prepareAvatar(photo, dir.path());
        const QImage small(out);
        // The 4:3 proportion is kept: 6000 * 512 / 8000 is 384.
        QCOMPARE(small.size(), QSize(512, 384));
        // Looks at the centre pixel. JPEG is lossy, so a deviation of up to 2 is accepted. A blank
        // or black result would be far outside that.
        QVERIFY(qAbs(qGray(small.pixel(256, 192)) - 140) <= 2);
    }

    // The name says JPEG but the content is plain text, so the refusal has to come from reading
    // the file. The folder must then hold the source alone, with no partly written avatar beside
    // it.
    void avatarOfANonImageIsRefused()
    {
        QTemporaryDir dir;
        const QString notes = dir.filePath(QStringLiteral("catatan.jpg"));
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("bukan gambar");
        f.close();
        QVERIFY_THROWS_EXCEPTION(AppException, ProfileController::prepareAvatar(notes, dir.path()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("catatan.jpg")});
    }

    // The rows go first; when they cannot, the list and the chat's own
    // copies stay and the failure is answered.
    void clearHistoryKeepsEverythingOnFailure_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addRow("cleared") << false;
        QTest::addRow("rows cannot be deleted") << true;
    }
    // Stores two messages, one of them with a receipt picture, clears the history with or without
    // a fault in the database, then compares the three places involved: the list, the table and
    // the file on disk.
    void clearHistoryKeepsEverythingOnFailure()
    {
        QFETCH(bool, failing);
        HolderFixture f;
        QDir().mkpath(ChatHistoryNotifier::chatReceiptsFolder());
        // The copy lies in the chat's own receipts folder, as the files the clearing is entitled
        // to delete do.
        const QString copy = QDir(ChatHistoryNotifier::chatReceiptsFolder()).filePath(QStringLiteral("struk_1.jpg"));
        QFile c(copy);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write("jpg");
        c.close();
        ChatHistoryNotifier holder(f.db.get(), kUser);
        TestSupport::wait(holder.addMessage(QStringLiteral("struk"), true, copy));
        TestSupport::wait(holder.addMessage(QStringLiteral("oke"), false));
        // The size alone is not enough. The second message must have its id as well, which shows
        // that its row has been stored.
        QTRY_VERIFY(holder.messages().size() == 2 && holder.messages()[1].id);
        if (failing) {
            // The trigger makes every delete on the table fail with a recognisable text. The job
            // runs through the database object like the holder's own work and is awaited, so the
            // trigger is in place before the clearing starts.
            auto job = [](DbConnection &db) {
                db.execute(QStringLiteral("CREATE TRIGGER no_clear BEFORE DELETE ON chat_messages "
                                          "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
            };
            TestSupport::wait(f.db->run(std::move(job)));
        }
        // The failure comes back as a value: empty on success, otherwise the text to show. Nothing
        // is thrown at the caller.
        const std::optional<QString> failure = TestSupport::wait(holder.clearHistory());
        // Counted directly in the table, so the check does not rely on what the holder believes.
        const qint64 stored =
            f.rows(QStringLiteral("SELECT COUNT(*) AS n FROM chat_messages"))[0].value(u"n").toLongLong();
        if (failing) {
            QVERIFY(failure);
            QVERIFY2(failure->contains(QStringLiteral("disk penuh")), qPrintable(*failure));
            QCOMPARE(holder.count(), 2);
            QVERIFY(QFile::exists(copy));
            QCOMPARE(stored, 2);
        } else {
            QVERIFY(!failure);
            QCOMPARE(holder.count(), 0);
            QVERIFY(!QFile::exists(copy));
            QCOMPARE(stored, 0);
        }
        // In the failing row the copy is still there and would be left for later runs. After a
        // successful clearing there is nothing to remove and the call has no effect.
        QFile::remove(copy);
    }

    // One bulk operation over the stored rows (also those the list does not
    // show yet), one publication, one push; budgets stay.
    void resetMarksEveryStoredRow()
    {
        // The user has two rows before the holder loads and a third afterwards. The other user's
        // row and the budget are there to show the limits of the reset.
        HolderFixture f;
        f.insertTransaction(kUser, 1000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-01T08:00:00.000"));
        f.insertTransaction(kUser, 2000, false, QStringLiteral("Gaji"), QStringLiteral("2025-03-02T08:00:00.000"),
                            QStringLiteral("pb2"));
        f.insertTransaction(QStringLiteral("u2"), 3000, true, QStringLiteral("Makanan"),
                            QStringLiteral("2025-03-02T08:00:00.000"));
        f.insertBudget(kUser, QStringLiteral("Makanan"), 100000, 0.8);
        TransactionNotifier holder(f.db.get(), f.sync.get(), nullptr, &f.notifications, kUser);
        QTRY_VERIFY(holder.state().isData());
        // The load's own push and the reload after it go first (one lock, one
        // database thread), so they do not publish during the reset.
        try {
            // Only the end of this push matters, not its success, so an exception from it is
            // dropped.
            TestSupport::wait(f.sync->syncPendingTransactions(kUser));
        } catch (const std::exception &) {}
        // Stored after the list was read: the list does not show it.
        f.insertTransaction(kUser, 4000, true, QStringLiteral("Hiburan"), QStringLiteral("2025-03-03T08:00:00.000"));
        // The list holds two rows while the table has three for this user. A reset that walked the
        // list would miss the third.
        QCOMPARE(holder.state().items.size(), 2);
        // Every list published from here on is the empty one: the reset never
        // shows the old rows or a part of them (the push after it may
        // publish the same empty list again).
        QList<qsizetype> published;
        // Records the size of each published list. A state without data is recorded as -1, so a
        // loading or error state in between would be caught as well.
        const QMetaObject::Connection listening = connect(&holder, &TransactionNotifier::stateChanged, this, [&] {
            published.append(holder.state().isData() ? holder.state().items.size() : -1);
        });
        TestSupport::wait(holder.resetAllTransactions());
        // The lambda refers to the local list by reference, so it is disconnected before that list
        // goes away and before later signals of the holder could add to it.
        disconnect(listening);
        QVERIFY(!published.isEmpty());
        // Compared with as many zeros as there were publications: one zero or two zeros pass,
        // while a 2 or a -1 anywhere fails.
        QCOMPARE(published, QList<qsizetype>(published.size(), 0));
        QVERIFY(holder.state().isData());
        QVERIFY(holder.state().items.isEmpty());
        const QList<SqlRow> mine =
            f.rows(QStringLiteral("SELECT is_deleted, is_synced FROM transactions WHERE user_id = ?"), {kUser});
        // The rows are still stored. They are only marked as deleted, and as not synced so that
        // the deletion can still be pushed.
        QCOMPARE(mine.size(), 3);
        for (const SqlRow &r : mine) {
            QCOMPARE(r.value(u"is_deleted").toLongLong(), 1);
            QCOMPARE(r.value(u"is_synced").toLongLong(), 0);
        }
        QCOMPARE(f.rows(QStringLiteral("SELECT is_deleted FROM transactions WHERE user_id = 'u2'"))[0]
                     .value(u"is_deleted")
                     .toLongLong(),
                 0);
        // Counts the budgets not marked as deleted; the one stored above must be among them.
        QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) AS n FROM budgets WHERE is_deleted = 0"))[0]
                     .value(u"n")
                     .toLongLong(),
                 1);
    }

    void resetFailureDeletesNothing()
    {
        HolderFixture f;
        // The amounts differ so that the trigger below can single out the second row.
        f.insertTransaction(kUser, 1000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-01T08:00:00.000"));
        f.insertTransaction(kUser, 2000, true, QStringLiteral("Makanan"), QStringLiteral("2025-03-02T08:00:00.000"));
        TransactionNotifier holder(f.db.get(), f.sync.get(), nullptr, &f.notifications, kUser);
        QTRY_VERIFY(holder.state().isData());
        // The second row's update fails: the first one's must roll back.
        auto job = [](DbConnection &db) {
            db.execute(QStringLiteral("CREATE TRIGGER no_reset BEFORE UPDATE ON transactions WHEN OLD.amount = 2000 "
                                      "BEGIN SELECT RAISE(ABORT, 'disk penuh'); END"));
        };
        TestSupport::wait(f.db->run(std::move(job)));
        // The reset reports its failure by throwing. The flag makes sure that it did so, and with
        // the database's own reason.
        bool raised = false;
        try {
            TestSupport::wait(holder.resetAllTransactions());
        } catch (const std::exception &e) {
            // The reason is looked for in the plain exception text and in the text meant for
            // display, since an exception may carry it in only one of them.
            raised = QString::fromUtf8(e.what()).contains(QStringLiteral("disk penuh")) ||
                     Errors::displayText(e).contains(QStringLiteral("disk penuh"));
        }
        QVERIFY(raised);
        // The list keeps its two rows, and the saving flag is lowered again, so the holder can be
        // used for another try.
        QCOMPARE(holder.state().items.size(), 2);
        QVERIFY(!holder.isSaving());
        // Both rows have to be undeleted. A count of 1 would mean that the first update was kept
        // although the second failed.
        QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) AS n FROM transactions WHERE is_deleted = 0"))[0]
                     .value(u"n")
                     .toLongLong(),
                 2);
    }
};

// The test class is declared in this source file, so its moc output is included after it.
QTEST_MAIN(TestProfileRules)
#include "test_profile_rules.moc"
