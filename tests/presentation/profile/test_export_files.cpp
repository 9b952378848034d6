// The export's rules and files without QML: the period, type and category
// filter, the chips, the CSV and JSON texts with hostile cells, the file's
// name and its private, atomic write.
#include "presentation/profile/export_files.h"
#include "test_main_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
// Builds a time in the process's own zone, midnight unless told otherwise. What it means as an
// instant depends on that zone, so the expected values that mix it with utc() hold only at UTC+7.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}
// Gives rows stored in UTC, to show that calendar limits are judged after conversion: 28 February
// 17:30 here is already 1 March 00:30 locally.
QDateTime utc(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}
// The defaults describe a row that passes the type and category checks of period(), so a date test
// fails or passes on the date alone. An absent note stays std::nullopt, which is not the same as
// an empty one.
Transaction tx(qint64 id, const QDateTime &date, bool expense = true,
               const QString &category = QStringLiteral("Makanan"), const std::optional<QString> &note = {},
               qint64 amount = 1000)
{
    Transaction t;
    t.id = id;
    t.amount = amount;
    t.isExpense = expense;
    t.category = category;
    t.date = date;
    t.note = note;
    return t;
}
// Leaves the type at the filter's own default and ticks three categories. The ticks are needed
// because an empty list lets nothing through; "Tagihan" is left out so that typeAndCategory() has
// a real name that is not ticked.
ExportFiles::Filter period(const QString &p, std::optional<QDate> start = {}, std::optional<QDate> end = {})
{
    ExportFiles::Filter f;
    f.period = p;
    f.customStart = start;
    f.customEnd = end;
    f.categories = {QStringLiteral("Makanan"), QStringLiteral("Gaji"), QStringLiteral("Lainnya")};
    return f;
}
} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name ending
// in _data, calling it once for each row added there. Apart from the time zone set at the start,
// the tests share no state, so they can run alone or in another order.
class TestExportFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test, so the environment is in place before any
    // local time is built.
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Tests run in Asia/Jakarta (UTC+7).
    void filter_data()
    {
        QTest::addColumn<ExportFiles::Filter>("filter");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("kept");
        const QDateTime first = local(2025, 3, 1, 0, 5);
        QTest::addRow("this month on the 1st: same day")
            << period("THIS_MONTH") << first << local(2025, 3, 1, 0, 1) << true;
        // The period is the whole calendar month, not the month up to now: with now at 1 March
        // 00:05, a row of 31 March 23:59 is still kept.
        QTest::addRow("this month on the 1st: later day")
            << period("THIS_MONTH") << first << local(2025, 3, 31, 23, 59) << true;
        QTest::addRow("this month on the 1st: last month")
            << period("THIS_MONTH") << first << local(2025, 2, 28, 23, 59) << false;
        // The two UTC rows lie on either side of local midnight: 17:30 plus seven hours is 00:30
        // on 1 March and kept, 16:30 is 23:30 on 28 February and dropped. Comparing the UTC dates
        // would drop both.
        QTest::addRow("this month: UTC row of the local 1st")
            << period("THIS_MONTH") << first << utc(2025, 2, 28, 17, 30) << true;
        QTest::addRow("this month: UTC row of the local 28 Feb")
            << period("THIS_MONTH") << first << utc(2025, 2, 28, 16, 30) << false;
        // This period limits only how old a row may be, so a date a week ahead of now is kept.
        QTest::addRow("last 30 days: next week")
            << period("LAST_30_DAYS") << local(2025, 3, 5, 12) << local(2025, 3, 12) << true;
        // The limit is an instant, not a day, and includes itself: 31 March 12:00 less 30 days is
        // 1 March 12:00, which is kept, while 11:59 is dropped.
        QTest::addRow("last 30 days: exactly 30 days")
            << period("LAST_30_DAYS") << local(2025, 3, 31, 12) << local(2025, 3, 1, 12) << true;
        QTest::addRow("last 30 days: one minute more")
            << period("LAST_30_DAYS") << local(2025, 3, 31, 12) << local(2025, 3, 1, 11, 59) << false;
        // The end date counts as a full day. The range runs from 1 March 00:00, included, to 4
        // March 00:00, excluded, so comparing against midnight of the end date itself would lose
        // nearly all of 3 March.
        const QDate s(2025, 3, 1), e(2025, 3, 3);
        QTest::addRow("custom: first instant") << period("CUSTOM", s, e) << first << local(2025, 3, 1, 0, 0) << true;
        QTest::addRow("custom: before it") << period("CUSTOM", s, e) << first << local(2025, 2, 28, 23, 59) << false;
        QTest::addRow("custom: 3 March 23:59") << period("CUSTOM", s, e) << first << local(2025, 3, 3, 23, 59) << true;
        QTest::addRow("custom: 4 March 00:00 is outside")
            << period("CUSTOM", s, e) << first << local(2025, 3, 4, 0, 0) << false;
        QTest::addRow("custom: 4 March 00:01") << period("CUSTOM", s, e) << first << local(2025, 3, 4, 0, 1) << false;
        QTest::addRow("custom: UTC 3 March 16:59 (local 23:59)")
            << period("CUSTOM", s, e) << first << utc(2025, 3, 3, 16, 59) << true;
        QTest::addRow("custom: UTC 3 March 17:00 (local 4 March)")
            << period("CUSTOM", s, e) << first << utc(2025, 3, 3, 17, 0) << false;
        // Missing dates set no limit: without both, a row of 2001 passes, and with only a start of
        // 1 March 2025, a row of 2030 does.
        QTest::addRow("custom without dates") << period("CUSTOM") << first << local(2001, 1, 1) << true;
        QTest::addRow("custom start only") << period("CUSTOM", s) << first << local(2030, 1, 1) << true;
        QTest::addRow("all") << period("ALL") << first << local(2001, 1, 1) << true;
    }
    void filter()
    {
        QFETCH(ExportFiles::Filter, filter);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, date);
        QFETCH(bool, kept);
        // The current time is passed in rather than read from the clock, which keeps the month and
        // 30-day edges repeatable.
        QCOMPARE(ExportFiles::passes(tx(1, date), filter, now), kept);
    }

    void typeAndCategory_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("expense");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("kept");
        QTest::addRow("income only drops expenses") << "INCOME" << true << "Makanan" << false;
        QTest::addRow("income only keeps incomes") << "INCOME" << false << "Gaji" << true;
        QTest::addRow("expense only drops incomes") << "EXPENSE" << false << "Gaji" << false;
        QTest::addRow("unticked category") << "ALL" << true << "Tagihan" << false;
        // An empty category is looked up as "Lainnya", which period() ticks; matched literally, it
        // would be found in no list and the row could never be exported.
        QTest::addRow("empty name under Lainnya") << "ALL" << true << "" << true;
        QTest::addRow("case matters") << "ALL" << true << "makanan" << false;
    }
    void typeAndCategory()
    {
        QFETCH(QString, type);
        QFETCH(bool, expense);
        QFETCH(QString, category);
        QFETCH(bool, kept);
        ExportFiles::Filter f = period("ALL");
        f.type = type;
        QCOMPARE(ExportFiles::passes(tx(1, local(2025, 3, 1), expense, category), f, local(2025, 3, 5)), kept);
        // No ticked category means nothing is exported, not that the category is ignored. This
        // holds for the rows kept just above as well.
        f.categories.clear();
        QVERIFY(!ExportFiles::passes(tx(1, local(2025, 3, 1), expense, category), f, local(2025, 3, 5)));
    }

    // The user's names first (each once, stored order), then names found
    // only in the transactions; an empty name is "Lainnya".
    void categoryOptions()
    {
        // "Lainnya" appears twice, once for expenses and once for incomes, and must come out as a
        // single chip because the filter compares names, not ids.
        const QList<Category> cats{{.id = 1, .name = "Makanan"},
                                   {.id = 2, .name = "Tagihan"},
                                   {.id = 3, .name = "Lainnya", .isExpense = true},
                                   {.id = 4, .name = "Lainnya", .isExpense = false},
                                   {.id = 5, .name = "Gaji, Bonus"}};
        const QList<Transaction> list{tx(1, local(2025, 3, 1), true, "Hadiah"),
                                      tx(2, local(2025, 3, 1), true, "Makanan"), tx(3, local(2025, 3, 1), true, ""),
                                      tx(4, local(2025, 3, 1), true, "Hadiah"),
                                      tx(5, local(2025, 3, 1), true, "Zakat")};
        // After the four stored names, the transactions add "Hadiah" once, skip "Makanan", fold
        // the empty name into the "Lainnya" already listed, and add "Zakat" last.
        QCOMPARE(ExportFiles::categoryOptions(cats, list),
                 (QStringList{"Makanan", "Tagihan", "Lainnya", "Gaji, Bonus", "Hadiah", "Zakat"}));
        QCOMPARE(ExportFiles::categoryOptions({}, {tx(1, local(2025, 3, 1), true, "")}), QStringList{"Lainnya"});
    }

    void csvCells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        // Spreadsheets may run a cell that starts with =, +, - or @ as a formula. A leading
        // apostrophe makes it text, and this also applies to harmless values such as phone numbers
        // and negative amounts typed as text.
        QTest::addRow("formula") << "=SUM(A1)"
                                 << "'=SUM(A1)";
        QTest::addRow("phone number") << "+6281234"
                                      << "'+6281234";
        QTest::addRow("minus") << "-5"
                               << "'-5";
        QTest::addRow("at") << "@x"
                            << "'@x";
        QTest::addRow("leading tab") << "\tx"
                                     << "'\tx";
        QTest::addRow("comma") << "a,b"
                               << "\"a,b\"";
        QTest::addRow("double quote") << "say \"hi\""
                                      << "\"say \"\"hi\"\"\"";
        // Both treatments apply together, with the apostrophe inside the quotes; placed outside,
        // it would stop the field from being read as a quoted one.
        QTest::addRow("formula with comma") << "=A1,B1"
                                            << "\"'=A1,B1\"";
        QTest::addRow("CR") << "a\rb"
                            << "a b";
        QTest::addRow("LF") << "a\nb"
                            << "a b";
        // The pair is taken as one break. Replacing CR and LF separately would leave two spaces.
        QTest::addRow("CRLF is one space") << "a\r\nb"
                                           << "a b";
        QTest::addRow("emoji") << "kopi \u2615\U0001F600"
                               << "kopi \u2615\U0001F600";
        // Only the first character that is not blank decides about the apostrophe, so a minus that
        // merely began a later line is left alone.
        QTest::addRow("minus after a break stays") << "a\n-5"
                                                   << "a -5";
        QTest::addRow("formula after a leading break") << "\n=1+1"
                                                       << "' =1+1";
        // The guard looks past leading blanks but keeps them: the CRLF becomes one space and joins
        // the two already there, giving an apostrophe, three spaces and the number.
        QTest::addRow("formula after a leading CRLF and blanks") << "\r\n  +62812"
                                                                 << "'   +62812";
        QTest::addRow("formula after leading blanks") << "  @x"
                                                      << "'  @x";
        QTest::addRow("blanks before a plain word") << " \nkopi"
                                                    << "  kopi";
        QTest::addRow("empty") << ""
                               << "";
    }
    void csvCells()
    {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QCOMPARE(ExportFiles::csvCell(text), cell);
    }

    void csvRows()
    {
        // The rows are deliberately not in time order, and the expected text keeps the order of
        // the list: the export does not sort.
        const QList<Transaction> list{
            tx(7, local(2025, 3, 5, 14, 30), true, "Makanan", QStringLiteral("nasi, ayam\r\nteh"), 50000),
            tx(8, utc(2025, 3, 4, 20, 15), false, "Gaji, Bonus", std::nullopt, 7500000),
            tx(9, local(2025, 3, 5, 8, 0), true, "Lainnya", QStringLiteral("-5"), 5),
            tx(10, local(2025, 3, 5, 9, 0), true, "", QStringLiteral("kopi"), 6)};
        // Times are written in local time, so 4 March 20:15 UTC becomes 5 March 03:15. A comma in
        // a note turns into a semicolon, while one in a category stays and the cell is quoted. A
        // missing note leaves the last field empty after its comma, and the amount is a bare
        // number.
        const QByteArray expected = "Tanggal,Tipe,Kategori,Nominal,Catatan\n"
                                    "2025-03-05 14:30,Pengeluaran,Makanan,50000,nasi; ayam teh\n"
                                    "2025-03-05 03:15,Pemasukan,\"Gaji, Bonus\",7500000,\n"
                                    "2025-03-05 08:00,Pengeluaran,Lainnya,5,'-5\n"
                                    "2025-03-05 09:00,Pengeluaran,Lainnya,6,kopi\n";
        QCOMPARE(ExportFiles::csv(list), expected);
        QCOMPARE(ExportFiles::csv({}), QByteArray("Tanggal,Tipe,Kategori,Nominal,Catatan\n"));
    }

    void jsonRows()
    {
        // tx() always sets an id, so the row that has none is made by resetting it afterwards; it
        // must be written as null, not as 0.
        Transaction unsaved =
            tx(0, utc(2025, 3, 4, 20, 15), false, "Gaji", QStringLiteral("tab\there \"q\" \\ \n\U0001F600"), 7500000);
        unsaved.id.reset();
        const QList<Transaction> list{
            tx(7, local(2025, 3, 5, 14, 30), true, "Makanan", QStringLiteral("nasi, ayam\r\nteh"), 50000), unsaved};
        // Unlike the CSV, this keeps the data as stored: the UTC row stays in UTC with its Z, the
        // local one carries no offset, and commas and line breaks in notes survive as escapes. The
        // emoji is written as raw UTF-8 bytes. Comparing bytes also fixes the key order, the
        // indent and the lack of a final newline.
        const QByteArray expected = "[\n"
                                    "  {\n"
                                    "    \"id\": 7,\n"
                                    "    \"date\": \"2025-03-05T14:30:00.000\",\n"
                                    "    \"type\": \"expense\",\n"
                                    "    \"category\": \"Makanan\",\n"
                                    "    \"amount\": 50000,\n"
                                    "    \"note\": \"nasi, ayam\\r\\nteh\"\n"
                                    "  },\n"
                                    "  {\n"
                                    "    \"id\": null,\n"
                                    "    \"date\": \"2025-03-04T20:15:00.000Z\",\n"
                                    "    \"type\": \"income\",\n"
                                    "    \"category\": \"Gaji\",\n"
                                    "    \"amount\": 7500000,\n"
                                    "    \"note\": \"tab\\there \\\"q\\\" \\\\ \\n\xF0\x9F\x98\x80\"\n"
                                    "  }\n"
                                    "]";
        QCOMPARE(ExportFiles::json(list), expected);
        // An empty name is written as the chip it was chosen under.
        QVERIFY(ExportFiles::json({tx(3, local(2025, 3, 5), true, "")}).contains("\"category\": \"Lainnya\""));
        // The byte comparison shows only that the text is the expected one; parsing it shows that
        // the expected text is valid JSON.
        QJsonParseError error;
        QJsonDocument::fromJson(ExportFiles::json(list), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("name");
        // The day is written as year, month and day with leading zeros, so 5 March gives 0305 and
        // the names sort by date. The extension is the format in lower case.
        QTest::addRow("csv") << "CSV" << QDate(2025, 3, 5) << "fenvaro_ekspor_20250305.csv";
        QTest::addRow("json") << "JSON" << QDate(2025, 12, 31) << "fenvaro_ekspor_20251231.json";
    }
    void fileNames()
    {
        QFETCH(QString, format);
        QFETCH(QDate, day);
        QFETCH(QString, name);
        QCOMPARE(ExportFiles::fileName(format, day), name);
    }

    // Private folder and file; a second write replaces the first whole.
    void writeIsPrivateAndReplaces()
    {
        QTemporaryDir dir;
        // Neither level exists yet, so write() has to create the parent as well as the folder.
        const QString folder = dir.filePath("exports/inner");
        const QString path = ExportFiles::write(folder, "f.csv", "first\n");
        QCOMPARE(ExportFiles::write(folder, "f.csv", "second\n"), path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("second\n"));
        // The struct keyword is required because the function stat has the same name and would
        // otherwise hide the type.
        struct stat st
        {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask removes the file type bits, leaving the permissions: read and write for the
        // owner only. The folder below also needs the execute bit, without which its owner could
        // not enter it.
        QCOMPARE(st.st_mode & 0777, 0600u);
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"f.csv"}); // no temporary left
    }
    // A folder that cannot be made (a file stands where it should be), or a
    // file that cannot (a folder has its name): Indonesian words for the toast.
    void writeFailures_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::addRow("no folder can be made") << "blocker/exports"
                                               << "Folder ekspor tidak dapat dipakai";
        QTest::addRow("a folder has the file's name") << "exports"
                                                      << "Berkas ekspor tidak dapat dibuat";
    }
    void writeFailures()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile blocker(dir.filePath("blocker"));
        // Both obstacles are set up for each row, and the row's folder picks one. A plain file
        // cannot hold "blocker/exports", and a directory named f.csv cannot be replaced by a file.
        // Neither depends on permissions, so the failures also occur when the tests run as root.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(QDir().mkpath(dir.filePath("exports/f.csv")));
        try {
            ExportFiles::write(dir.filePath(folder), "f.csv", "x");
            // QFAIL records the failure and returns; it is reached only if write() did not throw.
            QFAIL("written");
        } catch (const AppException &e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Exports live in the cache location, and a clear takes every file there.
    void folderIsACacheThatClears()
    {
        // The added slash demands a folder below the cache location, not the location itself,
        // since clearFolder() would then empty everything else cached there.
        QVERIFY(ExportFiles::defaultFolder().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + '/'));
        QTemporaryDir dir;
        const QString folder = dir.filePath("exports");
        ExportFiles::write(folder, "a.csv", "x");
        ExportFiles::write(folder, "b.json", "[]");
        const QString outside = dir.filePath("kept.csv");
        QFile kept(outside);
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        // A link inside the folder points to a file outside it, to check that clearing removes the
        // link and does not follow it.
        QVERIFY(QFile::link(outside, QDir(folder).filePath("link.csv")));
        ExportFiles::clearFolder(folder);
        // The System flag also lists links whose target is gone. Had the clear deleted the target
        // and left the link, the link would still show up here.
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(QFile::exists(outside));
    }
};

// Supplies a main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestExportFiles)
#include "test_export_files.moc"
