/*
 * Drives LocalDbService, and the DbConnection beneath it, against real SQLite files: creating,
 * upgrading, failing to open, committing, clearing and watching rows. Files of earlier versions
 * are written with plain SQLite calls, so the code under test has no hand in them, and are then
 * opened through the service and compared with a freshly made database. A typical test builds a
 * service, awaits init() and sends SQL through the helpers, which wait for the result and raise
 * its errors; before init() the service refuses queries. The tests share one temporary folder and
 * mostly one file name, so the files are removed after each data row.
 */
#include "data/local_db_service/db_test_util.h"
#include "data/services/local_db_service/chat_receipts.h"
#include "test_main_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace DbTest;

namespace {

// Kept in alphabetical order, because sqliteNames() sorts its result and newFile() compares the
// lists as a whole.
const QStringList allTables{"budgets", "categories", "chat_messages", "goals", "transactions"};
// Indexes that SQLite makes by itself for UNIQUE columns are absent here, since sqliteNames()
// leaves them out.
const QStringList namedIndexes{"idx_budgets_deleted",       "idx_budgets_unsent",      "idx_budgets_user_id",
                               "idx_categories_deleted",    "idx_categories_unsent",   "idx_categories_user_id",
                               "idx_chat_messages_user_id", "idx_goals_deleted",       "idx_goals_unsent",
                               "idx_goals_user_id",         "idx_transactions_date",   "idx_transactions_deleted",
                               "idx_transactions_unsent",   "idx_transactions_user_id"};

// Writes an old file straight through SQLite, as an earlier program left it.
void writeFile(const QString &path, const QString &script)
{
    // The checks in this helper return from the helper alone: after a failure the test is marked
    // as failed, but its caller runs on.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    // The text was copied above because it belongs to SQLite and ends here. The handle is closed
    // before the result is checked, as a failing QVERIFY2 returns at once and would leave the file
    // open.
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// The schema of each earlier version, with one row in every table.
QString oldSchema(int version, bool categoriesHavePbId = false)
{
    // The script grows with the version: these statements hold for each one, and the blocks below
    // add what later versions brought. The transaction's pb_id 'pbt' is what upgrade() looks the
    // row up by.
    QString s = R"(
CREATE TABLE transactions (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, amount INTEGER NOT NULL,
  is_expense INTEGER NOT NULL, category TEXT NOT NULL, date TEXT NOT NULL, note TEXT, pb_id TEXT UNIQUE,
  is_synced INTEGER NOT NULL DEFAULT 1, is_deleted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX idx_transactions_user_id ON transactions (user_id);
CREATE INDEX idx_transactions_date ON transactions (date DESC);
INSERT INTO transactions (user_id, amount, is_expense, category, date, note, pb_id, is_synced, is_deleted)
  VALUES ('u1', 50000, 1, 'Makanan', '2025-03-05T14:30:00.000', 'kopi', 'pbt', 1, 0);
)";
    // Up to version 5 the chat table lacks image_path, so the upgrade has to add it. The row
    // inserted below names no picture in either form and must read NULL afterwards.
    if (version < 6)
        s += "CREATE TABLE chat_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, text TEXT NOT "
             "NULL, is_user INTEGER NOT NULL, timestamp TEXT NOT NULL);\n";
    else
        s += "CREATE TABLE chat_messages (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, text TEXT NOT "
             "NULL, is_user INTEGER NOT NULL, timestamp TEXT NOT NULL, image_path TEXT);\n";
    s += "CREATE INDEX idx_chat_messages_user_id ON chat_messages (user_id);\n"
         "INSERT INTO chat_messages (user_id, text, is_user, timestamp) VALUES ('u1', 'halo', 1, "
         "'2025-03-05T14:30:00.000');\n";
    // The row is inserted before the columns below are added, so in a version 7 file it gets
    // is_synced = 1 from the default and, where that column exists, a NULL pb_id.
    if (version >= 2) {
        s +=
            "CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, name TEXT NOT NULL, "
            "is_expense INTEGER NOT NULL, icon_name TEXT NOT NULL, color_value INTEGER NOT NULL, is_deleted INTEGER "
            "NOT NULL DEFAULT 0);\n"
            "CREATE INDEX idx_categories_user_id ON categories (user_id);\n"
            "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value) VALUES ('u1', 'Makanan', 1, "
            "'coffee', 4280391411);\n";
        // Version 7's step could add only "is_synced": SQLite refuses
        // "ADD COLUMN ... UNIQUE", so "pb_id" was usually missing.
        if (version >= 7)
            s += "ALTER TABLE categories ADD COLUMN is_synced INTEGER NOT NULL DEFAULT 1;\n";
        // The other form of a version 7 file. The column is added plain and made unique by an
        // index of its own, which gets round the refused ALTER; the upgrade must cope with the
        // column and this index being there already.
        if (categoriesHavePbId)
            s += "ALTER TABLE categories ADD COLUMN pb_id TEXT;\n"
                 "CREATE UNIQUE INDEX idx_categories_pb_id ON categories (pb_id);\n";
    }
    // A version 3 budget has no threshold at all, so the value read after an upgrade can only be
    // the default that the upgrade gives it.
    if (version >= 3) {
        s += "CREATE TABLE budgets (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, category TEXT NOT "
             "NULL, amount INTEGER NOT NULL, period TEXT NOT NULL DEFAULT 'monthly', pb_id TEXT UNIQUE, is_synced "
             "INTEGER NOT NULL DEFAULT 1, is_deleted INTEGER NOT NULL DEFAULT 0);\n"
             "CREATE INDEX idx_budgets_user_id ON budgets (user_id);\n"
             "INSERT INTO budgets (user_id, category, amount) VALUES ('u1', 'Makanan', 100000);\n";
    }
    // 0.5 is chosen to differ from the default 0.8. After an upgrade from version 4 or later a
    // budget must still read 0.5, which shows that the stored value was kept and not filled in
    // anew.
    if (version >= 4) {
        s += "ALTER TABLE budgets ADD COLUMN warning_threshold REAL NOT NULL DEFAULT 0.8;\n"
             "UPDATE budgets SET warning_threshold = 0.5;\n";
    }
    if (version >= 5) {
        s += "CREATE TABLE goals (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id TEXT NOT NULL, name TEXT NOT NULL, "
             "target_amount INTEGER NOT NULL, current_amount INTEGER NOT NULL DEFAULT 0, deadline TEXT NOT NULL, "
             "icon_name TEXT NOT NULL DEFAULT 'target', color_value INTEGER NOT NULL, pb_id TEXT UNIQUE, is_synced "
             "INTEGER NOT NULL DEFAULT 1, is_deleted INTEGER NOT NULL DEFAULT 0);\n"
             "CREATE INDEX idx_goals_user_id ON goals (user_id);\n"
             "INSERT INTO goals (user_id, name, target_amount, deadline, color_value) VALUES ('u1', 'Laptop', "
             "9000000, '2025-12-31T00:00:00.000', 4280391411);\n";
    }
    // The number stored in the file tells which upgrade steps it still needs.
    // failedUpgradeRollsBack() searches for this exact text to slip a statement in before it, so
    // after a change of wording here that replacement would find nothing and the upgrade would
    // succeed.
    s += QStringLiteral("PRAGMA user_version = %1;\n").arg(version);
    return s;
}

QStringList columnsOf(LocalDbService &db, const QString &table)
{
    QStringList names;
    for (const SqlRow &r : rows(db, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        names.append(r.value(u"name").toString());
    names.sort();
    return names;
}

// Takes 'table' or 'index' as the type. The filter drops SQLite's own entries, such as
// sqlite_sequence, which comes with AUTOINCREMENT, and the automatic indexes behind UNIQUE
// columns.
QStringList sqliteNames(LocalDbService &db, const QString &type)
{
    QStringList names;
    for (const SqlRow &r : rows(db,
                                "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' "
                                "ORDER BY name",
                                {type}))
        names.append(r.value(u"name").toString());
    return names;
}

// Adds a row of which only the user, the backend id and the two flags matter; the other values
// just satisfy NOT NULL. A null QVariant stores NULL as pb_id. A name other than the first three
// lands in the goals branch.
void insertRow(LocalDbService &db, const QString &table, const QString &user, const QVariant &pbId, int synced,
               int deleted)
{
    if (table == "transactions")
        exec(db,
             "INSERT INTO transactions (user_id, amount, is_expense, category, date, pb_id, is_synced, is_deleted) "
             "VALUES (?, 1, 1, 'A', '2025-01-01T00:00:00.000', ?, ?, ?)",
             {user, pbId, synced, deleted});
    else if (table == "categories")
        exec(db,
             "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, pb_id, is_synced, "
             "is_deleted) VALUES (?, 'A', 1, 'circle', 1, ?, ?, ?)",
             {user, pbId, synced, deleted});
    else if (table == "budgets")
        exec(db,
             "INSERT INTO budgets (user_id, category, amount, pb_id, is_synced, is_deleted) VALUES (?, 'A', 1, ?, ?, "
             "?)",
             {user, pbId, synced, deleted});
    else
        exec(db,
             "INSERT INTO goals (user_id, name, target_amount, deadline, color_value, pb_id, is_synced, is_deleted) "
             "VALUES (?, 'G', 1, '2025-01-01T00:00:00.000', 1, ?, ?, ?)",
             {user, pbId, synced, deleted});
}

} // namespace

class TestLocalDbService : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Calls with the same name give the same file, which is how a test prepares a file first and
    // then opens it through the service. A second database in one test needs a name of its own.
    QString path(const char *name = "fenvaro_local.db") const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
        // without a usable folder.
        QVERIFY(m_dir.isValid());
    }
    void cleanup()
    {
        // Takes the -wal and -shm files and the ones moved aside as well, which the test counting
        // moved files depends on. The services are locals of the test functions, so they are gone
        // by now. Subfolders are left in place.
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
    }

    void defaultPathIsAppData()
    {
        QVERIFY(LocalDbService::defaultDatabasePath().endsWith("/fenvaro_local.db"));
        QVERIFY(LocalDbService::defaultDatabasePath().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    }

    // The database's folders and file are this user's alone: new ones are
    // made so, and an existing folder and file open to others are narrowed.
    void foldersAndFileArePrivate_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addRow("new") << false;
        QTest::addRow("existing 0755 folder and 0644 file") << true;
    }
    void foldersAndFileArePrivate()
    {
        QFETCH(bool, existing);
        // A root of its own, removed with its content at the end of the row; cleanup() deletes
        // plain files only and would leave these folders for the next row.
        QTemporaryDir root;
        const QString outer = root.filePath(QStringLiteral("data"));
        const QString inner = QDir(outer).filePath(QStringLiteral("Fenvaro"));
        const QString file = QDir(inner).filePath(QStringLiteral("fenvaro_local.db"));
        const auto modeOf = [](const QString &path) {
            struct stat st
            {};
            // The mask cuts off the file type bits and keeps the permissions. A path that can't be
            // read gives all ones, which equals none of the expected modes, so a missing file
            // fails the comparison.
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? mode_t(st.st_mode & 07777) : mode_t(~0u);
        };
        if (existing) {
            QVERIFY(QDir().mkpath(inner));
            // The mode that mkpath() gives depends on the umask of whoever runs the test, so the
            // starting point is set explicitly, here and for the file below.
            QCOMPARE(::chmod(QFile::encodeName(inner).constData(), 0755), 0);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly)); // empty: a database without tables
            f.close();
            QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0644), 0);
        }
        LocalDbService db(file);
        await(db.init());
        QVERIFY(db.isOpen());
        // Only a folder made by init() must be private. In the other case the outer folder was
        // made by the test, and just the folder that holds the database is expected to be
        // narrowed.
        if (!existing)
            QCOMPARE(modeOf(outer), mode_t(0700));
        QCOMPARE(modeOf(inner), mode_t(0700));
        QCOMPARE(modeOf(file), mode_t(0600));
        // A write brings the write-ahead log into use, so that its two side files exist when their
        // modes are checked.
        exec(db, "INSERT INTO budgets (user_id, category, amount) VALUES ('u', 'A', 1)");
        QCOMPARE(modeOf(file), mode_t(0600));
        // The write-ahead log and its index hold the same data.
        for (const char *side : {"-wal", "-shm"})
            QCOMPARE(modeOf(file + QLatin1String(side)), mode_t(0600));
    }

    void newFile()
    {
        LocalDbService db(path());
        QVERIFY(!db.isOpen());
        // Has to stand before init(). An expected message that never arrives fails the test, so
        // this also checks that the line is logged.
        QTest::ignoreMessage(QtInfoMsg, "SQLite Local Database initialized successfully");
        await(db.init());
        QVERIFY(db.isOpen());
        QCOMPARE(sqliteNames(db, "table"), allTables);
        QCOMPARE(sqliteNames(db, "index"), namedIndexes);
        // 8 is the current schema version; each upgrade below must end at the same number.
        QCOMPARE(scalar(db, "PRAGMA user_version").toInt(), 8);
        QCOMPARE(columnsOf(db, "categories"), (QStringList{"color_value", "icon_name", "id", "is_deleted", "is_expense",
                                                           "is_synced", "name", "pb_id", "user_id"}));
        // Defaults written by the schema itself.
        exec(db, "INSERT INTO budgets (user_id, category, amount) VALUES ('u', 'A', 1)");
        // The insert names none of these three columns, so their values can only come from the
        // schema.
        const SqlRow b = rows(db, "SELECT period, warning_threshold, is_synced FROM budgets").first();
        QCOMPARE(b.value(u"period").toString(), "monthly");
        QCOMPARE(b.value(u"warning_threshold").toDouble(), 0.8);
        QCOMPARE(b.value(u"is_synced").toInt(), 1);

        // A second init does nothing (and logs nothing).
        await(db.init());
        // The row inserted before the second init() is still there, so the tables weren't made
        // anew.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM budgets").toInt(), 1);
    }

    void upgrade_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("categoriesHavePbId");
        // The versions run from the first to the one just before the current 8, each with the
        // usual categories table; the extra row adds the rarer form of version 7.
        for (int v = 1; v <= 7; ++v)
            QTest::addRow("version %d", v) << v << false;
        QTest::addRow("version 7 with both category columns") << 7 << true;
    }
    void upgrade()
    {
        QFETCH(int, version);
        QFETCH(bool, categoriesHavePbId);
        writeFile(path(), oldSchema(version, categoriesHavePbId));

        // The expected columns come from a database made by the current code and not from a list,
        // so a column added to the schema later needs no change here.
        LocalDbService reference(path("reference.db"));
        await(reference.init());
        LocalDbService db(path());
        await(db.init());

        QCOMPARE(scalar(db, "PRAGMA user_version").toInt(), 8);
        QCOMPARE(sqliteNames(db, "table"), allTables);
        for (const QString &table : allTables)
            QCOMPARE(columnsOf(db, table), columnsOf(reference, table));
        // Here the names need only be present. An upgraded file may hold further indexes, such as
        // idx_categories_pb_id from the rarer version 7 form, which a new file lacks.
        const QStringList indexes = sqliteNames(db, "index");
        for (const QString &index : namedIndexes)
            QVERIFY2(indexes.contains(index), qPrintable(index));

        // Data of every table that existed is still there.
        QCOMPARE(scalar(db, "SELECT note FROM transactions WHERE pb_id = 'pbt'").toString(), "kopi");
        const SqlRow chat = rows(db, "SELECT text, image_path FROM chat_messages").first();
        QCOMPARE(chat.value(u"text").toString(), "halo");
        QVERIFY(SqlRead::isNull(chat.value(u"image_path")));
        // Tables that the old version lacked are created empty, so there is a row to look for only
        // from the version that introduced the table.
        if (version >= 2)
            QCOMPARE(scalar(db, "SELECT name FROM categories WHERE user_id = 'u1'").toString(), "Makanan");
        // Version 3 had no threshold and gets 0.8; from version 4 on the stored 0.5 must survive.
        if (version >= 3)
            QCOMPARE(scalar(db, "SELECT warning_threshold FROM budgets").toDouble(), version >= 4 ? 0.5 : 0.8);
        if (version >= 5)
            QCOMPARE(scalar(db, "SELECT name FROM goals").toString(), "Laptop");

        // The backend id of categories is unique however the column came.
        exec(db, "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, pb_id) VALUES "
                 "('u', 'A', 1, 'circle', 1, 'same')");
        QVERIFY(errorOf(db.execute("INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, pb_id) "
                                   "VALUES ('u', 'B', 1, 'circle', 1, 'same')"))
                    .contains("UNIQUE"));
        // ...but any number of rows may still wait for their first push.
        exec(db, "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value) VALUES "
                 "('u', 'C', 1, 'circle', 1)");
        // In a unique index SQLite takes NULLs as different from each other, so this second row
        // without a pb_id passes where the second 'same' was refused.
        exec(db, "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value) VALUES "
                 "('u', 'D', 1, 'circle', 1)");
    }

    // A step that fails for a reason other than a column already there
    // leaves the file exactly as it was.
    void failedUpgradeRollsBack()
    {
        QString script = oldSchema(3);
        // A stray column that makes step 4's ALTER fail.
        script.replace("PRAGMA user_version = 3;",
                       "ALTER TABLE budgets ADD COLUMN warning_threshold REAL; PRAGMA user_version = 3;");
        writeFile(path(), script);
        LocalDbService db(path());
        // The pattern is anchored at the start only, which leaves room for whatever follows the
        // column name in the message.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Failed to initialize SQLite Database: duplicate column name"));
        QVERIFY(errorOf(db.init()).contains("duplicate column name"));
        QVERIFY(!db.isOpen());
        // A failed init() leaves the service in the same state as one never opened, so callers get
        // the same message in both cases.
        QCOMPARE(errorOf(db.query("SELECT 1")), "Database not initialized. Call init() first.");

        // The file is attached to a healthy database for the look inside, because opening it
        // through the service would start the failing upgrade again.
        LocalDbService check(path("other.db"));
        await(check.init());
        await(check.execute("ATTACH DATABASE ? AS old", {path()}));
        // A finished upgrade would show 8 here, one goals table and one pb_id column. The old 3
        // and the two zeros together show that no part of it stayed.
        QCOMPARE(scalar(check, "PRAGMA old.user_version").toInt(), 3);
        QCOMPARE(scalar(check, "SELECT COUNT(*) FROM old.sqlite_master WHERE name = 'goals'").toInt(), 0);
        QCOMPARE(
            scalar(check, "SELECT COUNT(*) FROM pragma_table_info('categories', 'old') WHERE name = 'pb_id'").toInt(),
            0);
    }

    void newerVersionLeftAsIs()
    {
        writeFile(path(), oldSchema(7, true) + "CREATE TABLE future_things (x INTEGER); PRAGMA user_version = 9;");
        LocalDbService db(path());
        await(db.init());
        // The number is set to the current 8 even though the file came with 9, while the unknown
        // table and the rows stay.
        QCOMPARE(scalar(db, "PRAGMA user_version").toInt(), 8);
        QVERIFY(sqliteNames(db, "table").contains("future_things"));
        // No step ran: the chat table keeps what version 9 had.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM transactions").toInt(), 1);
    }

    void unreadableFileMovedAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addRow("text file") << QByteArray("this is not a database, just some text\n").repeated(200);
        QByteArray header("SQLite format 3");
        // SQLite's file signature is 15 characters and a zero byte. A QByteArray made from a
        // literal leaves out the terminator, so it is added by hand. This row therefore carries
        // the right signature and is unreadable only past it, unlike the text file, which fails
        // from its first byte.
        header.append('\0');
        QTest::addRow("header then garbage") << header + QByteArray(8192, '\x5a');
    }
    void unreadableFileMovedAside()
    {
        QFETCH(QByteArray, content);
        {
            // The block ends the life of the QFile, which writes out its buffer and closes the
            // file before the service opens the same path.
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        LocalDbService db(path());
        // The new name ends in a date of eight digits and a time of six, so only that shape is
        // checked and not the moment itself.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Local database is unreadable .* moved it to .*"
                                                              "fenvaro_local\\.db\\.corrupt-\\d{8}-\\d{6}"));
        await(db.init());
        QVERIFY(db.isOpen());
        QCOMPARE(scalar(db, "PRAGMA user_version").toInt(), 8);
        QCOMPARE(sqliteNames(db, "table"), allTables);

        const QStringList aside = QDir(m_dir.path()).entryList({"fenvaro_local.db.corrupt-*"});
        // Exactly one, because cleanup() removed the file that the previous row had moved.
        QCOMPARE(aside.size(), 1);
        QCOMPARE(db.keptUnreadableFile(), m_dir.filePath(aside.first()));
        QFile kept(m_dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The user's bytes are kept unchanged, so something may still be recovered from them; the
        // service only tells where they went.
        QCOMPARE(kept.readAll(), content);
    }

    void otherOpenFailureRaises()
    {
        // A folder that cannot be made: its parent is a file.
        QFile blocker(path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LocalDbService db(m_dir.filePath("blocker/sub/fenvaro_local.db"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to initialize SQLite Database: "));
        // Unlike an unreadable file, a path that can't be opened is no reason to start over with
        // an empty database, so the error reaches the caller.
        QVERIFY(!errorOf(db.init()).isEmpty());
        QVERIFY(!db.isOpen());
        // Moving aside is kept for files whose content is bad. Here nothing was read, so nothing
        // may have been renamed.
        QVERIFY(QDir(m_dir.path()).entryList({"*.corrupt-*"}).isEmpty());
    }

    void closedDatabase()
    {
        LocalDbService db(path());
        // The calls fall into two groups. query(), execute() and run() raise this text. The clears
        // and the default categories log it as a warning and complete, so errorOf() gives an empty
        // string for them and the expected warning is the only sign of the failure.
        const QString notOpen = "Database not initialized. Call init() first.";
        QCOMPARE(errorOf(db.query("SELECT 1")), notOpen);
        QCOMPARE(errorOf(db.execute("DELETE FROM transactions")), notOpen);
        QCOMPARE(errorOf(db.run([](DbConnection &) { return 1; })), notOpen);
        QTest::ignoreMessage(QtWarningMsg,
                             "Failed to clear SQLite tables: Database not initialized. Call init() first.");
        QCOMPARE(errorOf(db.clearAll()), QString());
        QTest::ignoreMessage(QtWarningMsg,
                             "Failed to clear SQLite user cache: Database not initialized. Call init() first.");
        QCOMPARE(errorOf(db.clearUserCache("u1")), QString());
        QTest::ignoreMessage(QtWarningMsg,
                             "Failed to initialize default categories: Database not initialized. Call init() first.");
        QCOMPARE(errorOf(db.initializeDefaultCategories("u1")), QString());
    }

    void jobsRunOffTheCallerThread()
    {
        LocalDbService db(path());
        await(db.init());
        QThread *caller = QThread::currentThread();
        // The job returns the thread it runs on. The pointer is only compared, never used to reach
        // into the other thread.
        QThread *worker = await(db.run([](DbConnection &) { return QThread::currentThread(); }));
        QVERIFY(worker != caller);
        // The wait must end on the thread that started it, as the code after it goes on using the
        // test's objects.
        QCOMPARE(QThread::currentThread(), caller);
    }

    void transactionRollsBackOnError()
    {
        LocalDbService db(path());
        await(db.init());
        // The first insert is valid and the second breaks NOT NULL on user_id. The count of 0
        // below shows that the valid one was undone too and not just the failing statement.
        const QString error = errorOf(db.transaction([](DbConnection &c) {
            c.execute("INSERT INTO chat_messages (user_id, text, is_user, timestamp) VALUES ('u', 't', 1, 'x')");
            c.execute("INSERT INTO chat_messages (user_id, text, is_user, timestamp) VALUES (NULL, 't', 1, 'x')");
        }));
        QVERIFY(error.contains("NOT NULL"));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM chat_messages").toInt(), 0);
        // A SQLite failure keeps its result code for the caller.
        try {
            await(db.execute("INSERT INTO nowhere VALUES (1)"));
            QFAIL("no error");
        } catch (const DatabaseException &e) {
            // The low byte of a SQLite code is the primary result and the bits above it give
            // detail: a NOT NULL failure, for example, is 1299, and 1299 & 0xff is 19,
            // SQLITE_CONSTRAINT. Masking makes the check hold with extended codes on or off.
            QCOMPARE(e.code() & 0xff, SQLITE_ERROR);
        }
        const ExecResult r = await(db.execute(
            "INSERT INTO chat_messages (user_id, text, is_user, timestamp) VALUES (?, ?, ?, ?)", {"u", "t", 1, "x"}));
        QCOMPARE(r.changes, 1);
        QCOMPARE(r.lastInsertId, 1); // the rolled-back insert left nothing behind
    }

    // A commit waits for the disk unless it may be undone by a power cut,
    // which only the write-ahead log allows; either way the connection goes
    // back to syncing, and a failed write leaves nothing.
    void commitsByDurability_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("redoable");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("syncDuring");
        QTest::newRow("log, synced") << true << false << false << 2;
        QTest::newRow("log, redoable") << true << true << false << 1;
        QTest::newRow("log, redoable, failing") << true << true << true << 1;
        // With a rollback journal the weaker setting could harm the file and not just lose the
        // last commit, so the request for Redoable must be ignored and the level stay at 2.
        QTest::newRow("journal, redoable") << false << true << false << 2;
    }
    void commitsByDurability()
    {
        QFETCH(bool, log);
        QFETCH(bool, redoable);
        QFETCH(bool, fails);
        QFETCH(int, syncDuring);
        // Works on the connection itself, on the test's own thread, because the choice of
        // durability is made there. No service and no schema are involved, just one small table.
        DbConnection c(path());
        c.executeScript("CREATE TABLE t (v INTEGER NOT NULL)");
        if (log)
            QVERIFY(c.useWriteAheadLog());
        else
            c.executeScript("PRAGMA synchronous = FULL");
        // No sync level is -1, so the comparison below also fails if the transaction never ran its
        // body.
        int during = -1;
        try {
            c.transaction(
                [&] {
                // Read from inside, since the level is back at its old value once transaction()
                // returns. SQLite refuses to change it within a transaction, so it must have been
                // lowered before the transaction began.
                during = c.scalar("PRAGMA synchronous").toInt();
                c.execute("INSERT INTO t (v) VALUES (1)");
                if (fails)
                    c.execute("INSERT INTO t (v) VALUES (NULL)");
                },
                redoable ? DbConnection::Durability::Redoable : DbConnection::Durability::Synced);
            // Together with the check in the handler this ties the exception to the rows that
            // should fail: success where a failure was due is an error as well.
            QVERIFY(!fails);
        } catch (const DatabaseException &) {
            QVERIFY(fails);
        }
        QCOMPARE(during, syncDuring);
        // Checked after failures too. A connection left at 1 would make later commits that ask for
        // Synced less durable than they claim.
        QCOMPARE(c.scalar("PRAGMA synchronous").toInt(), 2);
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM t").toInt(), fails ? 0 : 1);
    }

    // The log is copied back into the file once no job came for a while,
    // and starts over at the next write.
    void logCopiedBackAtRest()
    {
        LocalDbService db(path());
        await(db.init());
        QCOMPARE(scalar(db, "PRAGMA journal_mode").toString(), QString("wal"));
        // 4 * 1024 * 1024 one-byte characters over pages of 4096 bytes, SQLite's default size,
        // make 1024 pages. That is just past 1000, the length at which SQLite by default copies
        // the log back during a commit, so the test would notice if that default were still at
        // work.
        const QString text(4 * 1024 * 1024, u'a'); // some 1000 pages of the log
        const QString file = path();
        // Not at the commit that fills the log.
        const auto [logged, fileSize] = await(db.run([text, file](DbConnection &c) {
            c.transaction([&] {
                c.execute("INSERT INTO chat_messages (user_id, text, is_user, timestamp) VALUES ('u', ?, 1, 'x')",
                          {text});
            });
            // Measured within the same job, right after the commit. The copying at rest waits for
            // a time without jobs, so it can't slip in between the commit and the two readings.
            return std::pair{c.logPages(), QFileInfo(file).size()};
        }));
        QVERIFY(logged >= 1000);
        // A database file smaller than the text can't contain it, so the text is in the log alone
        // at this point.
        QVERIFY(fileSize < qint64(text.size()));
        // Keeps the event loop running while it waits, and goes on as soon as the file has grown.
        // The ten seconds are a limit for slow machines, not a fixed delay.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > qint64(text.size()), 10000);
        exec(db, "UPDATE chat_messages SET is_user = 0");
        // Had the log gone on from its old end, it would still count more than 1000 pages; a small
        // number means that the update was written from the start again.
        QVERIFY(await(db.run([](DbConnection &c) { return c.logPages(); })) < 100);
        QCOMPARE(scalar(db, "SELECT length(text) FROM chat_messages").toInt(), text.size());
    }

    void defaultCategories_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<QString>("log");
        // The order matters, as the added names are read back by id and compared as a list.
        // "Lainnya" stands in both lists because expense and income categories are separate kinds.
        const QStringList expense{"Makanan", "Transportasi", "Belanja", "Hiburan", "Tagihan", "Lainnya"};
        const QStringList income{"Gaji", "Investasi", "Hadiah", "Lainnya"};
        QTest::addRow("new user") << "" << expense + income << "(expense: created, income: created)";
        // A kind counts as present only through a live category. The deleted 'Old' doesn't stop
        // the six expense defaults, while one live 'Gaji' is enough to hold back all four income
        // ones.
        QTest::addRow("only a deleted expense category")
            << "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value, is_deleted) VALUES "
               "('u1', 'Old', 1, 'circle', 1, 1), ('u1', 'Gaji', 0, 'wallet', 1, 0)"
            << expense << "(expense: created, income: exists)";
        QTest::addRow("live expense, no income")
            << "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value) VALUES "
               "('u1', 'Kopi', 1, 'coffee', 1)"
            << income << "(expense: exists, income: created)";
        QTest::addRow("another user's categories do not count")
            << "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value) VALUES "
               "('u2', 'Kopi', 1, 'coffee', 1), ('u2', 'Gaji', 0, 'wallet', 1)"
            << expense + income << "(expense: created, income: created)";
        QTest::addRow("both kinds present")
            << "INSERT INTO categories (user_id, name, is_expense, icon_name, color_value) VALUES "
               "('u1', 'Kopi', 1, 'coffee', 1), ('u1', 'Bonus', 0, 'gift', 1)"
            << QStringList() << "";
    }
    void defaultCategories()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, inserted);
        QFETCH(QString, log);
        LocalDbService db(path());
        await(db.init());
        if (!setup.isEmpty())
            exec(db, setup);
        // On an empty table MAX(id) is NULL, which toInt() turns into 0, so "id > 0" then finds
        // each new row. Otherwise the rows of the setup are left out.
        const int before = scalar(db, "SELECT MAX(id) FROM categories").toInt();
        if (!log.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, qPrintable("Default categories initialized for user u1 " + log));
        // initializeDefaultCategories() swallows its errors and only logs them as warnings, so
        // without this line a failure would show merely as missing rows, and in the row that
        // expects none it would not show at all.
        QTest::failOnWarning(QRegularExpression(".*"));
        await(db.initializeDefaultCategories("u1"));

        const QList<SqlRow> added = rows(db, "SELECT * FROM categories WHERE id > ? ORDER BY id", {before});
        QStringList names;
        for (const SqlRow &r : added) {
            names.append(r.value(u"name").toString());
            QCOMPARE(r.value(u"user_id").toString(), "u1");
            // Unsynced and without a backend id: the defaults are local rows that still wait for
            // their first push.
            QCOMPARE(r.value(u"is_synced").toInt(), 0);
            QCOMPARE(r.value(u"is_deleted").toInt(), 0);
            QVERIFY(SqlRead::isNull(r.value(u"pb_id")));
        }
        QCOMPARE(names, inserted);
        // Ten means that both kinds were created, 6 + 4, so the positions are fixed: 0 to 5 are
        // expenses, 6 to 9 income. The other rows insert fewer and have no such positions.
        if (inserted.size() == 10) {
            QCOMPARE(added.at(0).value(u"icon_name").toString(), "coffee");
            // With its opaque alpha byte the colour is 4280391411, more than a signed 32-bit
            // integer holds, so it is read as 64 bits.
            QCOMPARE(added.at(0).value(u"color_value").toLongLong(), 0xFF2196F3);
            QCOMPARE(added.at(5).value(u"is_expense").toInt(), 1);
            QCOMPARE(added.at(6).value(u"icon_name").toString(), "wallet");
            QCOMPARE(added.at(6).value(u"is_expense").toInt(), 0);
            QCOMPARE(added.at(9).value(u"color_value").toLongLong(), 0xFF9E9E9E);
        }
    }

    void overlappingDefaultsInsertOnce()
    {
        LocalDbService db(path());
        await(db.init());
        // Both tasks are started before either is awaited. If looking for categories and inserting
        // them were separate steps, both calls could find the table empty and leave 20 rows in
        // place of 10.
        QCoro::Task<> first = db.initializeDefaultCategories("u1");
        QCoro::Task<> second = db.initializeDefaultCategories("u1");
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM categories WHERE user_id = 'u1'").toInt(), 10);
    }

    void clearsKeepPendingRows_data()
    {
        QTest::addColumn<bool>("perUser");
        QTest::addRow("clearAll") << false;
        QTest::addRow("clearUserCache") << true;
    }
    void clearsKeepPendingRows()
    {
        QFETCH(bool, perUser);
        LocalDbService db(path());
        await(db.init());
        // The tables with a backend id and sync flags, where a clear must choose between rows.
        // chat_messages has neither, so its rows go without such a choice.
        const QStringList synced{"transactions", "categories", "budgets", "goals"};
        // Each user's message holds one of the chat's copies; u1 also names a
        // picture of its own elsewhere, which no clear touches.
        const QString copies = ChatReceipts::folder();
        QVERIFY(QDir().mkpath(copies));
        const auto touch = [](const QString &file) {
            QFile f(file);
            // True only if the four bytes were accepted, so a file that wasn't really made stops
            // the test here and can't pass for one that was deleted.
            return f.open(QIODevice::WriteOnly) && f.write("jpeg") == 4;
        };
        const QString chosen = path("chosen.jpg");
        QVERIFY(touch(chosen));
        exec(db,
             "INSERT INTO chat_messages (user_id, text, is_user, timestamp, image_path) VALUES ('u1', 't', 1, 'x', ?)",
             {chosen});
        for (const QString &user : {QStringLiteral("u1"), QStringLiteral("u2")}) {
            const QString copy = QDir(copies).filePath("receipt_" + user + ".jpg");
            QVERIFY(touch(copy));
            exec(db,
                 "INSERT INTO chat_messages (user_id, text, is_user, timestamp, image_path) VALUES (?, 't', 1, 'x', ?)",
                 {user, copy});
            for (const QString &table : synced) {
                // Each user gets five rows per table, and only this one may go: it has a backend
                // id, is synced and isn't marked as deleted, so the backend can supply it again.
                // The other four hold something that exists only here, such as a delete not yet
                // sent. The ids are built from user, table and state to stay unique.
                insertRow(db, table, user, QString(user + table + "synced"), 1, 0);  // goes
                insertRow(db, table, user, QString(user + table + "deleted"), 0, 1); // pending delete
                insertRow(db, table, user, QString(user + table + "changed"), 0, 0); // pending change
                insertRow(db, table, user, QVariant(), 1, 0);                        // never pushed
                // never pushed; "pb_id" is UNIQUE, so one empty text per table
                insertRow(db, table, user, user == "u1" ? QVariant(QString("")) : QVariant(), 1, 0);
            }
        }
        if (perUser) {
            QTest::ignoreMessage(QtInfoMsg, "SQLite cache for user u1 cleared successfully");
            await(db.clearUserCache("u1"));
        } else {
            QTest::ignoreMessage(QtInfoMsg, "All local SQLite tables cleared successfully");
            await(db.clearAll());
        }
        for (const QString &table : synced) {
            for (const QString &user : {QStringLiteral("u1"), QStringLiteral("u2")}) {
                // clearAll() concerns both users; clearUserCache("u1") must leave u2 as it was.
                const bool cleared = !perUser || user == "u1";
                const int count =
                    scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE user_id = ?").arg(table), {user}).toInt();
                // Five rows less the synced one make 4. The count alone would not tell which row
                // went, so the synced one is also looked up by its pb_id.
                QCOMPARE(count, cleared ? 4 : 5);
                const int syncedLeft = scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE pb_id = ?").arg(table),
                                              {QString(user + table + "synced")})
                                           .toInt();
                QCOMPARE(syncedLeft, cleared ? 0 : 1);
            }
        }
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM chat_messages WHERE user_id = 'u1'").toInt(), 0);
        // Chat rows of a cleared user are removed entirely, with no exception for pending ones as
        // in the other tables.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM chat_messages WHERE user_id = 'u2'").toInt(), perUser ? 1 : 0);
        QVERIFY(!QFile::exists(QDir(copies).filePath("receipt_u1.jpg")));
        // A copy lives as long as the message that names it, so the picture of u2 stays only when
        // just u1 was cleared.
        QCOMPARE(QFile::exists(QDir(copies).filePath("receipt_u2.jpg")), perUser);
        // The u1 message naming this file is gone, yet the file lies outside the chat's folder and
        // belongs to the user.
        QVERIFY(QFile::exists(chosen));
        QDir(copies).removeRecursively();
    }

    // Generated inserts and updates keep their statement text by table,
    // columns and condition, and queries their column names: a write goes
    // to its own table under its own condition, and a query sees the
    // columns the table has now.
    void keptStatementsFollowTheirText()
    {
        LocalDbService db(path());
        await(db.init());
        await(db.run([](DbConnection &c) {
            const SqlRow row{{"user_id", QString("u")},
                             {"name", QString("A")},
                             {"is_expense", qint64(1)},
                             {"icon_name", QString("circle")},
                             {"color_value", qint64(1)}};
            // The two inserts have the same columns except for the id, so a statement kept for one
            // must not serve the other. The second takes the next number after the 7 given here,
            // which is 8.
            c.insertWithId("categories", 7, row);
            c.insert("categories", row);
            const SqlRow goal{{"user_id", QString("u")},
                              {"name", QString("G")},
                              {"target_amount", qint64(5)},
                              {"deadline", QString("2025-01-01T00:00:00.000")},
                              {"color_value", qint64(1)}};
            // The same pair for another table, again with id 7. If the table were left out of the
            // key, these rows would be sent to categories.
            c.insertWithId("goals", 7, goal);
            c.insert("goals", goal);
            // Both updates set the same column of the same table and differ only in condition and
            // number of values. Mixing them up would bind wrongly or rename the wrong row: 7 must
            // end as "B" and 8 as "C".
            c.update("categories", SqlRow{{"name", QString("B")}}, "id = ?", {qint64(7)});
            c.update("categories", SqlRow{{"name", QString("C")}}, "id = ? AND name = ?", {qint64(8), QString("A")});
        }));
        QCOMPARE(rows(db, "SELECT id, name FROM categories ORDER BY id"),
                 (QList<SqlRow>{SqlRow{{"id", qint64(7)}, {"name", QString("B")}},
                                SqlRow{{"id", qint64(8)}, {"name", QString("C")}}}));
        // The inner query puts the ids in order before they are joined, so the text compared is
        // stable.
        QCOMPARE(scalar(db, "SELECT group_concat(id) FROM (SELECT id FROM goals ORDER BY id)").toString(),
                 QString("7,8"));

        // The same text is run before and after the ALTER, which makes a kept list of column names
        // stale: the answer then has one column more than the list.
        const QString select = "SELECT * FROM goals WHERE id = ?";
        QVERIFY(!rows(db, select, {qint64(7)}).first().contains(u"extra"));
        exec(db, "ALTER TABLE goals ADD COLUMN extra TEXT DEFAULT 'x'");
        const QList<SqlRow> after = rows(db, select, {qint64(7)});
        QCOMPARE(after.first().value(u"extra").toString(), QString("x"));
        QCOMPARE(after.first().value(u"name").toString(), QString("G"));

        // A refused column name stays refused beside names that passed.
        const QString error = errorOf(db.run([](DbConnection &c) {
            // "Name" differs only by its capital from a column that passed above, and SQLite
            // itself would accept it, so the refusal must come from the check of identifiers.
            c.insert("goals", SqlRow{{"user_id", QString("u")}, {"Name", QString("G")}});
        }));
        QVERIFY(error.contains("Refused identifier"));
    }

    // Table and column names are pasted into statement text: only plain
    // lower-case identifiers pass.
    // What a watch of a table reports: the rows each kind of write touched,
    // whoever wrote them, nothing of another table, and "many" where its
    // holder must read the table whole.
    void watchedRows_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<bool>("many");
        // Ids are written out, so the expected lists don't depend on what SQLite would have
        // assigned.
        const QString insert =
            QStringLiteral("INSERT INTO budgets (id, user_id, category, amount) VALUES (%1, 'u', 'k', 1)");
        QTest::newRow("inserts") << QStringList{insert.arg(7), insert.arg(9)} << QList<qint64>{7, 9} << false;
        QTest::newRow("an update and a delete")
            << QStringList{QStringLiteral("UPDATE budgets SET amount = 2 WHERE id = 2"),
                           QStringLiteral("DELETE FROM budgets WHERE id = 3")}
            << QList<qint64>{2, 3} << false;
        // Only the ids 1 to 3 exist, so the statement succeeds without touching a row and must not
        // be reported.
        QTest::newRow("a write that changes no row")
            << QStringList{QStringLiteral("UPDATE budgets SET amount = 2 WHERE id = 99")} << QList<qint64>{} << false;
        QTest::newRow("another table") << QStringList{QStringLiteral("UPDATE goals SET name = 'x'")} << QList<qint64>{}
                                       << false;
        // SQLite can empty a table in one stroke without visiting its rows, and its update hook
        // then stays silent. The watch must name the three rows all the same.
        QTest::newRow("a delete without WHERE")
            << QStringList{QStringLiteral("DELETE FROM budgets")} << QList<qint64>{1, 2, 3} << false;
        // Inserts the ids 10 to 1000, which are 991 rows in one statement. Past its limit the
        // watch gives no ids and sets the flag, so a holder must look at the flag before it relies
        // on the list.
        QTest::newRow("more rows than a look reads")
            << QStringList{QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                          "1000) INSERT INTO budgets (id, user_id, category, amount) SELECT i, 'u', "
                                          "'k', 1 FROM n")}
            << QList<qint64>{} << true;
        // After a drop there are no rows left to name, so the whole table counts as changed.
        QTest::newRow("a dropped table") << QStringList{QStringLiteral("DROP TABLE budgets")} << QList<qint64>{}
                                         << true;
    }
    void watchedRows()
    {
        QFETCH(QStringList, statements);
        QFETCH(QList<qint64>, ids);
        QFETCH(bool, many);
        LocalDbService db(path());
        await(db.init());
        // Written before the watch exists, so these rows may not turn up in the result; they are
        // there to be updated and deleted.
        for (int id = 1; id <= 3; ++id)
            await(db.execute(
                QStringLiteral("INSERT INTO budgets (id, user_id, category, amount) VALUES (?, 'u', 'k', 1)"), {id}));
        await(db.execute(QStringLiteral("INSERT INTO goals (user_id, name, target_amount, deadline, color_value) "
                                        "VALUES ('u', 'g', 1, '', 0)")));
        const std::shared_ptr<RowWatch> watch = db.watchRows(QStringLiteral("budgets"));
        for (const QString &sql : statements)
            await(db.execute(sql));
        RowWatch::Changes changes = watch->take();
        // The order of the reported ids isn't part of what is tested, so they are sorted before
        // the comparison.
        std::sort(changes.ids.begin(), changes.ids.end());
        QCOMPARE(changes.ids, ids);
        QCOMPARE(changes.many, many);
        // Taken once: the next look starts afresh.
        QVERIFY(watch->take().isEmpty());
    }

    void identifiers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("table") << "transactions" << true;
        QTest::addRow("underscores and digits") << "_is_synced2" << true;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("leading digit") << "1transactions" << false;
        QTest::addRow("capital") << "Transactions" << false;
        QTest::addRow("blank") << "is synced" << false;
        QTest::addRow("statement") << "goals;drop" << false;
        QTest::addRow("quote") << "a\"b" << false;
        // A lower-case letter by Unicode's rules but outside a to z, so a check that merely asked
        // for lower-case letters would let it through.
        QTest::addRow("non-ascii letter") << QString::fromUtf8("caf\u00e9") << false;
    }
    void identifiers()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        bool passed = true;
        try {
            // The check has no result to return and throws on a refused name, so the outcome is
            // turned into a flag. An exception of another type isn't taken for a refusal.
            DbConnection::checkIdentifier(name);
        } catch (const DatabaseException &) {
            passed = false;
        }
        QCOMPARE(passed, accepted);
    }
};

// Makes a QCoreApplication without a display, which is enough for the event loop that the waits
// run on.
QTEST_GUILESS_MAIN(TestLocalDbService)
#include "test_local_db_service.moc"
