// The chat's pure rules: the history window handed to the model service,
// the keyword suggestions, the confirmation reply, the receipt copy's name,
// the text cleaning, the bold runs with their escaping, and the typewriter.
#include "core/clock.h"
#include "presentation/chat/chat_page.h"
#include "presentation/chat/widgets/markdown_rich_text.h"
#include "presentation/chat/widgets/typewriter_text.h"
#include "presentation/providers/background_task_provider.h"
#include "presentation/providers/chat_history_provider.h"
#include "test_main_support.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Runs as a Qt Test program without a GUI, calling functions of ChatPageController and ChatText
// without an instance, driving a TypewriterController by hand, and comparing the results with
// literal expected values. Most tests come in pairs: the slot ending in _data fills a table, and
// the slot of the same name runs once per row and fetches the columns by name. Shared state is the
// process environment and the test clock, so initTestCase has to redirect the home folder before a
// test stores a file. The metatype declaration here lets a list of runs travel as a table column.
Q_DECLARE_METATYPE(QList<ChatText::Run>)

class TestChatRules : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;

private Q_SLOTS:
    // Qt Test runs this slot once before the tests, and a failed check in it keeps them from
    // running.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // The documents folder (and the chat's copies in it) lives in a temporary home.
        qputenv("HOME", m_home.path().toUtf8());
        // On Linux, Qt looks for the user's folder settings under XDG_CONFIG_HOME when it is set,
        // so a leftover value could lead the documents folder out of the temporary home.
        qunsetenv("XDG_CONFIG_HOME");
        // Stops the run here if the redirection did not take, before persistImage can write into a
        // real user folder.
        QVERIFY(ChatHistoryNotifier::chatReceiptsFolder().startsWith(m_home.path()));
    }

    // n messages in the history after the new one is stored: the service gets
    // at most the ten before the last, oldest first, never the last itself.
    void historyWindow_data()
    {
        // firstIndex is the history index of the oldest message expected in the window; -1 is a
        // filler for rows whose window is empty, where it is not read.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstIndex");
        QTest::addColumn<int>("turns");
        QTest::addRow("empty") << 0 << -1 << 0;
        QTest::addRow("only the new message") << 1 << -1 << 0;
        QTest::addRow("one before") << 2 << 0 << 1;
        // Indices run from 0 to 11: the last, 11, is the new message, and the ten before it are 1
        // to 10, so m0 drops out.
        QTest::addRow("twelve: the first is left out") << 12 << 1 << 10;
    }
    // Each message carries its own index in its text, so the content of a turn tells which message
    // it came from, and the parity of the index tells which role to expect.
    void historyWindow()
    {
        QFETCH(int, count);
        QFETCH(int, firstIndex);
        QFETCH(int, turns);
        QList<ChatMessage> history;
        for (int i = 0; i < count; ++i) {
            ChatMessage m;
            m.text = QStringLiteral("m%1").arg(i);
            m.isUser = i % 2 == 0;
            history.append(m);
        }
        const QList<ChatTurn> window = ChatPageController::conversationHistory(history);
        // The size is compared first: a wrong one ends the row here, before the loop derives its
        // expectations from firstIndex.
        QCOMPARE(window.size(), turns);
        for (int i = 0; i < window.size(); ++i) {
            QCOMPARE(window[i].content, QStringLiteral("m%1").arg(firstIndex + i));
            QCOMPARE(window[i].role, (firstIndex + i) % 2 == 0 ? QStringLiteral("user") : QStringLiteral("assistant"));
        }
        // The newest turn must be the message just before the last, m10 for a count of 12. The
        // guard is needed because last() may not be called on an empty list.
        if (!window.isEmpty())
            QCOMPARE(window.last().content, QStringLiteral("m%1").arg(count - 2));
    }

    void keywordSuggestions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QStringList invest{"Jelaskan lebih detail", "Risiko apa saja?", "Rekomendasi lain"};
        const QStringList budget{"Tips hemat bulan ini", "Rekomendasi anggaran"};
        const QStringList goal{"Percepat pencapaian target", "Saran investasi untuk target ini"};
        // "menabung" is me-nabung: no "tabung" in it, so it gets the last row.
        QTest::addRow("menabung") << "Gimana cara menabung?"
                                  << QStringList{"Jelaskan lebih detail", "Tips keuangan bulan ini"};
        QTest::addRow("tabungan") << "Tabungan saya cukup?" << goal;
        QTest::addRow("target") << "target rumah" << goal;
        QTest::addRow("Budget in capitals") << "Budget saya berapa?" << budget;
        // The text holds both "anggaran" and "investasi", and the investment list wins: reordering
        // the keyword tests would change this answer.
        QTest::addRow("investasi is tested first") << "anggaran untuk investasi" << invest;
        // Capitals do not hinder a match, neither here nor in "Budget" and "Tabungan" above.
        QTest::addRow("reksadana") << "REKSADANA bagus?" << invest;
        QTest::addRow("none") << "halo" << QStringList{"Jelaskan lebih detail", "Tips keuangan bulan ini"};
    }
    void keywordSuggestions()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(ChatPageController::keywordSuggestions(text), expected);
    }

    void confirmationReply_data()
    {
        QTest::addColumn<bool>("isExpense");
        // A QVariant column can tell three cases apart: a text, an empty text, and no note at all
        // (an invalid QVariant).
        QTest::addColumn<QVariant>("note");
        QTest::addColumn<QString>("expected");
        const QString head = QStringLiteral("✅ Transaksi berhasil dicatat!\n\n");
        // The note line comes last and, unlike the other three values, has no bold markers around
        // its value.
        QTest::addRow("note") << true << QVariant(QStringLiteral("kopi susu"))
                              << head + "• Tipe: **Pengeluaran**\n• Nominal: **Rp 50.000**\n• Kategori: **Makanan**\n"
                                        "• Catatan: kopi susu\n";
        // This QVariant is valid, so the function receives an optional that holds an empty string.
        // The expected reply still has no "Catatan" line, just as when the note is absent.
        QTest::addRow("empty note") << false << QVariant(QString())
                                    << head +
                                           "• Tipe: **Pemasukan**\n• Nominal: **Rp 50.000**\n• Kategori: **Makanan**\n";
        QTest::addRow("no note") << true << QVariant()
                                 << head +
                                        "• Tipe: **Pengeluaran**\n• Nominal: **Rp 50.000**\n• Kategori: **Makanan**\n";
    }
    void confirmationReply()
    {
        QFETCH(bool, isExpense);
        QFETCH(QVariant, note);
        QFETCH(QString, expected);
        // isValid() decides, not emptiness: QVariant(QString()) becomes an engaged optional and
        // QVariant() becomes nullopt. The amount is the same in each row, 50000, and must be shown
        // with a dot as "Rp 50.000".
        const std::optional<QString> n = note.isValid() ? std::optional<QString>(note.toString()) : std::nullopt;
        QCOMPARE(ChatPageController::confirmationReply(isExpense, 50000, QStringLiteral("Makanan"), n), expected);
    }

    // A "transaction" answer is checked again before anything is stored: a
    // value of the wrong kind raises (the page answers with its error reply).
    void recordOf_data()
    {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("isExpense");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QVariant>("note");
        // Builds an answer that already has its type, so a row lists just the fields it is about;
        // map({}) gives an answer with the type alone.
        const auto map = [](std::initializer_list<std::pair<const char *, QVariant>> entries) {
            QVariantMap m{{QStringLiteral("type"), QStringLiteral("transaction")}};
            for (const auto &[k, v] : entries)
                m.insert(QString::fromLatin1(k), v);
            return m;
        };
        // The fraction is cut, not rounded: 50000.9 is stored as 50000.
        QTest::addRow("full") << map({{"amount", 50000.9}, {"isExpense", false}, {"category", "Gaji"}, {"note", "x"}})
                              << true << qint64(50000) << false << "Gaji" << QVariant(QStringLiteral("x"));
        // Only the amount is given, so the other fields take their defaults: an expense, category
        // "Lainnya", no note. The amount is the largest whole number below the refused 10^12.
        QTest::addRow("defaults") << map({{"amount", qint64(999999999999)}}) << true << qint64(999999999999) << true
                                  << "Lainnya" << QVariant();
        // In the refused rows the columns after "accepted" are fillers: a row has to supply a
        // value for each column, but the test returns before comparing them.
        QTest::addRow("amount as text") << map({{"amount", "50rb"}}) << false << qint64(0) << true << "" << QVariant();
        QTest::addRow("amount absent") << map({}) << false << qint64(0) << true << "" << QVariant();
        // Cutting the fraction of 0.5 would leave an amount of 0; the answer is refused instead.
        QTest::addRow("below one") << map({{"amount", 0.5}}) << false << qint64(0) << true << "" << QVariant();
        QTest::addRow("10^12") << map({{"amount", 1e12}}) << false << qint64(0) << true << "" << QVariant();
        // A field that may be left out is still refused when it is present with the wrong type:
        // the default stands in for a missing value, not for a bad one. The same holds for the
        // category and the note below.
        QTest::addRow("isExpense as text")
            << map({{"amount", 5000}, {"isExpense", "ya"}}) << false << qint64(0) << true << "" << QVariant();
        QTest::addRow("category as number")
            << map({{"amount", 5000}, {"category", 3}}) << false << qint64(0) << true << "" << QVariant();
        QTest::addRow("note as list") << map({{"amount", 5000}, {"note", QVariantList{1}}}) << false << qint64(0)
                                      << true << "" << QVariant();
    }
    void recordOf()
    {
        QFETCH(QVariantMap, answer);
        QFETCH(bool, accepted);
        QFETCH(qint64, amount);
        QFETCH(bool, isExpense);
        QFETCH(QString, category);
        QFETCH(QVariant, note);
        if (!accepted) {
            // Any exception derived from std::exception passes, so the exact type and message are
            // not fixed here. The return that follows keeps the row from calling recordOf again
            // outside the macro, where the exception would escape.
            QVERIFY_THROWS_EXCEPTION(std::exception, ChatPageController::recordOf(answer));
            return;
        }
        const ChatPageController::Record r = ChatPageController::recordOf(answer);
        QCOMPARE(r.amount, amount);
        QCOMPARE(r.isExpense, isExpense);
        QCOMPARE(r.category, category);
        // A missing note must come back as nullopt; an optional holding an empty string would not
        // compare equal.
        QCOMPARE(r.note, note.isValid() ? std::optional<QString>(note.toString()) : std::nullopt);
    }

    void scanResult()
    {
        BackgroundTask ok;
        ok.status = BackgroundTaskStatus::success;
        ok.message = QStringLiteral("Struk di-scan: Rp 12.000 • Makanan — menunggu konfirmasi");
        QCOMPARE(ChatPageController::scanResultText(ok),
                 QStringLiteral("✅ Struk berhasil dipindai!\n\nStruk di-scan: Rp 12.000 • Makanan — menunggu konfirmasi"
                                "\n\nSilakan cek & konfirmasi draf transaksi yang muncul."));
        // No error text is set yet, so the reply falls back to the general advice about a clear
        // photo.
        BackgroundTask failed;
        failed.status = BackgroundTaskStatus::failed;
        QCOMPARE(ChatPageController::scanResultText(failed),
                 QStringLiteral(
                     "⚠️ Maaf, struk gagal dipindai.\n\nPastikan foto struk jelas dan bagian TOTAL terlihat."));
        // With an error text set, that text takes the place of the general advice, while the first
        // line stays the same.
        failed.error = QStringLiteral("Teks struk tidak terbaca.");
        QCOMPARE(ChatPageController::scanResultText(failed),
                 QStringLiteral("⚠️ Maaf, struk gagal dipindai.\n\nTeks struk tidak terbaca."));
    }

    // The copy's extension comes from the file name only.
    void copyName_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("extension");
        QTest::addRow("case kept") << "/home/u/Struk.JPEG"
                                   << ".JPEG";
        QTest::addRow("png") << "/tmp/a.b/photo.png"
                             << ".png";
        // The folder "a.b" has a dot but the file name has none: searching the whole path for the
        // last dot would find "b/photo" instead of falling back to ".jpg".
        QTest::addRow("no dot") << "/tmp/a.b/photo"
                                << ".jpg";
        QTest::addRow("trailing dot") << "/tmp/photo."
                                      << ".jpg";
        // Nine letters after the dot are too many, and the result is the fallback, not a shortened
        // extension.
        QTest::addRow("too long") << "/tmp/photo.abcdefghi"
                                  << ".jpg";
        QTest::addRow("odd characters") << "/tmp/photo.j/../pg"
                                        << ".jpg";
        QTest::addRow("space") << "/tmp/photo.jp g"
                               << ".jpg";
    }
    // The path is reduced to its file name before the call, so copyExtension does not see the
    // folders.
    void copyName()
    {
        QFETCH(QString, picked);
        QFETCH(QString, extension);
        QCOMPARE(ChatPageController::copyExtension(QFileInfo(picked).fileName()), extension);
    }

    // A copy lands in the chat's folder as receipt_<ms><ext>; a missing file keeps the picked path.
    void persistImage()
    {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(1735700000123);
        // Fixes the time, since the name of the copy is built from the current milliseconds and
        // could not be predicted otherwise.
        Clock::setNowForTesting([now] { return now; });
        QTemporaryDir dir;
        const QString picked = dir.filePath(QStringLiteral("Nota.PNG"));
        QFile f(picked);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("png");
        // Closing writes out the buffered bytes, so the file is complete on disk before it is
        // copied.
        f.close();
        const QString copy = ChatPageController::persistImage(picked);
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("receipt_1735700000123.PNG"));
        // absolutePath() of the copy is its parent folder, while absoluteFilePath() of the folder
        // is the folder itself, so both sides name the same place.
        QCOMPARE(QFileInfo(copy).absolutePath(),
                 QFileInfo(ChatHistoryNotifier::chatReceiptsFolder()).absoluteFilePath());
        QVERIFY(QFile::exists(copy));
        // The picked file must survive: it is copied, not moved.
        QVERIFY(QFile::exists(picked));
        // The copy lies under m_home, not in dir, so the end of this test would not remove it.
        QFile::remove(copy);
        const QString missing = dir.filePath(QStringLiteral("gone.jpg"));
        QCOMPARE(ChatPageController::persistImage(missing), missing);
        // The empty function replaces the fixed time, which would otherwise stay set for the tests
        // that follow.
        Clock::setNowForTesting({});
    }

    void sanitize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The receipt emoji lies beyond U+FFFF and takes two UTF-16 units; both go, while the
        // space before it is left at the end.
        QTest::addRow("emoji goes, space stays")
            << QStringLiteral("Tolong scan struk ini ya 🧾") << QStringLiteral("Tolong scan struk ini ya ");
        // These symbols, and the variation selector after the warning sign, each fit in a single
        // UTF-16 unit and are kept.
        QTest::addRow("BMP symbols stay") << QStringLiteral("✅ ⚠️ ok") << QStringLiteral("✅ ⚠️ ok");
        // The "a" keeps the high and the low surrogate apart, so they form no pair; each is
        // dropped on its own.
        QTest::addRow("lone surrogates") << QString(QChar(0xD83D)) + "a" + QChar(0xDC00) << QStringLiteral("a");
        // The values sit at the edges of what is removed: 0x08 and 0x0B enclose tab and line feed,
        // 0x0C and 0x0E enclose carriage return, and 0x00 and 0x1F are the two ends. 0x7F lies
        // outside and stays.
        const char16_t controls[] = {u'a',   0x0000, u'b',   0x0008, u'c',   0x000B, u'd',
                                     0x000C, u'e',   0x000E, u'f',   0x001F, u'g',   0x007F};
        // The length is passed explicitly because the array contains a zero, at which fromUtf16
        // would otherwise stop.
        QTest::addRow("controls") << QString::fromUtf16(controls, std::size(controls))
                                  << QString::fromUtf16(u"abcdefg\u007F");
        QTest::addRow("tab, lf, cr stay") << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
    }
    void sanitize()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ChatText::sanitize(text), expected);
    }

    void boldRuns_data()
    {
        using R = ChatText::Run;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<ChatText::Run>>("runs");
        QTest::addColumn<QString>("styled");
        // A single asterisk is no marker; the text comes back as one plain run.
        QTest::addRow("no marker") << "plain * text" << QList<R>{{"plain * text", false}} << "plain * text";
        QTest::addRow("one pair") << "a **b** c" << QList<R>{{"a ", false}, {"b", true}, {" c", false}}
                                  << "a <b>b</b> c";
        QTest::addRow("only one marker") << "**" << QList<R>{{"", false}, {"", true}} << "";
        // The second marker closes the bold part at once. The empty bold piece gives no run, and
        // "dua" is plain again.
        QTest::addRow("two in a row") << "satu****dua" << QList<R>{{"satu", false}, {"dua", false}} << "satudua";
        // The third marker has no partner, yet it still switches to bold, which then lasts to the
        // end of the text.
        QTest::addRow("pair then unpaired")
            << "a **b** c **d e" << QList<R>{{"a ", false}, {"b", true}, {" c ", false}, {"d e", true}}
            << "a <b>b</b> c <b>d e</b>";
        // The closing marker ends the text, so an empty plain run follows it; it adds nothing to
        // the styled text. The line feed stays in the run and becomes <br> only in styledText.
        QTest::addRow("line breaks") << "x\n**y**" << QList<R>{{"x\n", false}, {"y", true}, {"", false}}
                                     << "x<br><b>y</b>";
    }
    void boldRuns()
    {
        QFETCH(QString, text);
        QFETCH(QList<ChatText::Run>, runs);
        QFETCH(QString, styled);
        QCOMPARE(ChatText::runs(text), runs);
        QCOMPARE(ChatText::styledText(text), styled);
    }

    // Markup and entities in a reply stay text: only our own <b> is emitted.
    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("styled");
        QTest::addRow("img") << "<img src=\"http://x/y.png\">"
                             << "&lt;img src=&quot;http://x/y.png&quot;&gt;";
        // The ampersand is escaped too, so an entity typed in the reply is displayed as typed
        // instead of being decoded.
        QTest::addRow("entity") << "&amp; &lt;"
                                << "&amp;amp; &amp;lt;";
        // Escaping has to come before our own tags are added: done afterwards, it would turn the
        // <b> around "y" into visible text as well.
        QTest::addRow("bold tag") << "<b>x</b> **y**"
                                  << "&lt;b&gt;x&lt;/b&gt; <b>y</b>";
        QTest::addRow("inside a bold run") << "**<a href=x>k</a>**"
                                           << "<b>&lt;a href=x&gt;k&lt;/a&gt;</b>";
    }
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, styled);
        QCOMPARE(ChatText::styledText(text), styled);
    }

    // Styled text folds runs of white space and drops leading and trailing
    // spaces: those are written as non-breaking spaces, keeping one ordinary
    // space between words where a line may break. "Rp" stays with its figure.
    void spacing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("styled");
        QTest::addRow("single spaces break") << "satu dua tiga"
                                             << "satu dua tiga";
        // Of the three spaces the first two become non-breaking and the last stays ordinary, so
        // the width is kept and the line can still break before "b".
        QTest::addRow("run keeps its last space breakable") << "a   b"
                                                            << "a&nbsp;&nbsp; b";
        // No word follows on this line, so even a single space is made non-breaking. This is the
        // text that sanitize leaves once the emoji is gone.
        QTest::addRow("trailing space") << "Tolong scan struk ini ya "
                                        << "Tolong scan struk ini ya&nbsp;";
        QTest::addRow("leading spaces") << "  x"
                                        << "&nbsp;&nbsp;x";
        QTest::addRow("only spaces") << "   "
                                     << "&nbsp;&nbsp;&nbsp;";
        // A tab counts as four non-breaking spaces and offers no place to break; in the next row
        // the ordinary space after it does.
        QTest::addRow("tab") << "a\tb"
                             << "a&nbsp;&nbsp;&nbsp;&nbsp;b";
        QTest::addRow("tab then space") << "a\t b"
                                        << "a&nbsp;&nbsp;&nbsp;&nbsp; b";
        QTest::addRow("typed non-breaking space") << QString::fromUtf16(u"a\u00A0b") << "a&nbsp;b";
        // The edges of each line count like the edges of the text: the space before the break is
        // trailing and the two after it are leading.
        QTest::addRow("around a line break") << "a \n  b"
                                             << "a&nbsp;<br>&nbsp;&nbsp;b";
        // Carriage return and line feed together make one <br>, not two, and the space after them
        // counts as leading.
        QTest::addRow("crlf indent") << "a\r\n b"
                                     << "a<br>&nbsp;b";
        // The run is judged on the shown text, across the bold edge.
        QTest::addRow("run across a bold edge") << "a **  b**"
                                                << "a&nbsp;<b>&nbsp; b</b>";
        // The space ends its bold piece but not the line, because "Rp" follows in the next run; it
        // therefore stays breakable.
        QTest::addRow("bold piece ends in a space") << "**Total: **Rp 5"
                                                    << "<b>Total: </b>Rp&nbsp;5";
        QTest::addRow("amount") << "Sisa Rp 1.500.000 lagi"
                                << "Sisa Rp&nbsp;1.500.000 lagi";
        QTest::addRow("negative amount") << "-Rp 50.000 • Makanan"
                                         << "-Rp&nbsp;50.000 • Makanan";
        // Between "Rp." and its figure both spaces are non-breaking, unlike an ordinary run, whose
        // last space would stay breakable.
        QTest::addRow("amount with a dot and a run") << "Rp.  75.000"
                                                     << "Rp.&nbsp;&nbsp;75.000";
        // "Rp" and the figure are in different runs, so the rule has to look back across the bold
        // edge.
        QTest::addRow("bold amount") << "**Rp** 20.000"
                                     << "<b>Rp</b>&nbsp;20.000";
        // No digit follows, so the space stays ordinary; in the next row a letter before "Rp" has
        // the same effect.
        QTest::addRow("Rp before a word") << "Rp dulu"
                                          << "Rp dulu";
        QTest::addRow("Rp inside a word") << "ARp 5"
                                          << "ARp 5";
        QTest::addRow("amount at the start of a line") << "x\nRp 9"
                                                       << "x<br>Rp&nbsp;9";
    }
    void spacing()
    {
        QFETCH(QString, text);
        QFETCH(QString, styled);
        QCOMPARE(ChatText::styledText(text), styled);
    }

    // 100 units: 100 ticks reveal them, the 101st completes, once.
    void typewriterTicks()
    {
        TypewriterController typer;
        QSignalSpy ticks(&typer, &TypewriterController::ticked);
        QSignalSpy done(&typer, &TypewriterController::completed);
        // 50 + 2 + 48 = 100 units: the bold marker is counted and revealed like other characters,
        // not skipped.
        const QString text = QString(50, QLatin1Char('a')) + QStringLiteral("**") + QString(48, QLatin1Char('b'));
        typer.setText(text);
        typer.restart(false);
        for (int i = 0; i < 100; ++i)
            typer.tick();
        // The whole text is visible after 100 ticks, but completed has not been sent yet; it takes
        // one more tick.
        QCOMPARE(ticks.size(), 100);
        QCOMPARE(done.size(), 0);
        QCOMPARE(typer.shown(), text);
        // This tick sends completed and not ticked, which is why the count of ticks is still 100
        // at the end.
        typer.tick();
        QCOMPARE(done.size(), 1);
        typer.tick();
        QCOMPARE(done.size(), 1);
        QCOMPARE(ticks.size(), 100);
    }

    // An empty text completes at once; a new text starts over; the same text goes on.
    void typewriterRestarts()
    {
        TypewriterController typer;
        QSignalSpy done(&typer, &TypewriterController::completed);
        // No text has been set, so there is nothing to reveal and completed is sent within the
        // call, without a tick.
        typer.restart(false);
        QCOMPARE(done.size(), 1);
        typer.setText(QStringLiteral("abc"));
        typer.restart(false);
        typer.tick();
        typer.tick();
        QCOMPARE(typer.shown(), QStringLiteral("ab"));
        // Becoming active starts over from nothing. The event loop does not run between this call
        // and the check, so no timer tick can reveal a letter first.
        typer.setActive(true);
        QCOMPARE(typer.shown(), QString());
        typer.setActive(false);
        typer.tick();
        // Setting an equal text must not reset the progress: the "a" revealed by the tick above is
        // still there.
        typer.setText(QStringLiteral("abc"));
        QCOMPARE(typer.shown(), QStringLiteral("a"));
        // With the timer: complete on tick n + 1.
        typer.setText(QStringLiteral("xy"));
        // The timer now does the ticking, and the macro below runs the event loop while it waits,
        // up to two seconds. A count of exactly 2 also shows that the interrupted runs of "abc"
        // sent no completed signal.
        typer.setActive(true);
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 2, 2000);
        QCOMPARE(typer.shown(), QStringLiteral("xy"));
    }
};

// Creates a QCoreApplication, which gives the timer test its event loop without needing a display.
// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestChatRules)
#include "test_chat_rules.moc"
