#include "data/services/local_db_service/local_db_schema.h"

#include "data/services/local_db_service/db_connection.h"

#include <algorithm>

namespace LocalDbSchema {

namespace {

const char *const transactionsTable = R"(CREATE TABLE transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL,
    amount INTEGER NOT NULL,
    is_expense INTEGER NOT NULL,
    category TEXT NOT NULL,
    date TEXT NOT NULL,
    note TEXT,
    pb_id TEXT UNIQUE,
    is_synced INTEGER NOT NULL DEFAULT 1,
    is_deleted INTEGER NOT NULL DEFAULT 0
))";

const char *const chatMessagesTable = R"(CREATE TABLE chat_messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL,
    text TEXT NOT NULL,
    is_user INTEGER NOT NULL,
    timestamp TEXT NOT NULL,
    image_path TEXT
))";

const char *const categoriesTable = R"(CREATE TABLE categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL,
    name TEXT NOT NULL,
    is_expense INTEGER NOT NULL,
    icon_name TEXT NOT NULL,
    color_value INTEGER NOT NULL,
    pb_id TEXT UNIQUE,
    is_synced INTEGER NOT NULL DEFAULT 1,
    is_deleted INTEGER NOT NULL DEFAULT 0
))";

// The table as the second schema version made it.
const char *const categoriesTableV2 = R"(CREATE TABLE categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL,
    name TEXT NOT NULL,
    is_expense INTEGER NOT NULL,
    icon_name TEXT NOT NULL,
    color_value INTEGER NOT NULL,
    is_deleted INTEGER NOT NULL DEFAULT 0
))";

const char *const budgetsTable = R"(CREATE TABLE budgets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL,
    category TEXT NOT NULL,
    amount INTEGER NOT NULL,
    period TEXT NOT NULL DEFAULT 'monthly',
    warning_threshold REAL NOT NULL DEFAULT 0.8,
    pb_id TEXT UNIQUE,
    is_synced INTEGER NOT NULL DEFAULT 1,
    is_deleted INTEGER NOT NULL DEFAULT 0
))";

// The table as the third schema version made it.
const char *const budgetsTableV3 = R"(CREATE TABLE budgets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL,
    category TEXT NOT NULL,
    amount INTEGER NOT NULL,
    period TEXT NOT NULL DEFAULT 'monthly',
    pb_id TEXT UNIQUE,
    is_synced INTEGER NOT NULL DEFAULT 1,
    is_deleted INTEGER NOT NULL DEFAULT 0
))";

const char *const goalsTable = R"(CREATE TABLE goals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL,
    name TEXT NOT NULL,
    target_amount INTEGER NOT NULL,
    current_amount INTEGER NOT NULL DEFAULT 0,
    deadline TEXT NOT NULL,
    icon_name TEXT NOT NULL DEFAULT 'target',
    color_value INTEGER NOT NULL,
    pb_id TEXT UNIQUE,
    is_synced INTEGER NOT NULL DEFAULT 1,
    is_deleted INTEGER NOT NULL DEFAULT 0
))";

void run(DbConnection &db, const char *sql)
{
    db.executeScript(QString::fromUtf8(sql));
}

// Whether some unique index covers exactly `column` of `table`. Names come
// from the program; PRAGMA arguments cannot be bound.
bool hasUniqueIndexOn(DbConnection &db, const QString &table, const QString &column)
{
    bool found = false;
    const QList<SqlRow> indexes = db.query(QStringLiteral("PRAGMA index_list(%1)").arg(table));
    for (const SqlRow &index : indexes) {
        if (index.value(u"unique").toLongLong() != 1)
            continue;
        const QString name = index.value(u"name").toString();
        // Index names of our own and SQLite's autoindexes are identifiers,
        // but quote anyway since SQLite chose some of them.
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QList<SqlRow> cols = db.query(QStringLiteral("PRAGMA index_info(\"%1\")").arg(quoted));
        if (cols.size() == 1 && cols.first().value(u"name").toString() == column)
            found = true;
    }
    return found;
}

// The two columns that later versions gave "categories". Older programs
// tried to add them blindly and ignored every failure; here only missing
// columns are added, so any failure that remains is real and rolls the
// whole upgrade back. "ADD COLUMN" cannot carry UNIQUE, so the backend id
// gets its uniqueness from an index.
void ensureCategorySyncColumns(DbConnection &db)
{
    const QStringList columns = db.tableColumns(QStringLiteral("categories"));
    if (!columns.contains(QStringLiteral("pb_id")))
        run(db, "ALTER TABLE categories ADD COLUMN pb_id TEXT");
    if (!columns.contains(QStringLiteral("is_synced")))
        run(db, "ALTER TABLE categories ADD COLUMN is_synced INTEGER NOT NULL DEFAULT 1");
    if (!hasUniqueIndexOn(db, QStringLiteral("categories"), QStringLiteral("pb_id")))
        run(db, "CREATE UNIQUE INDEX idx_categories_pb_id ON categories (pb_id)");
}

} // namespace

void create(DbConnection &db)
{
    run(db, transactionsTable);
    run(db, "CREATE INDEX idx_transactions_user_id ON transactions (user_id)");
    run(db, "CREATE INDEX idx_transactions_date ON transactions (date DESC)");
    run(db, chatMessagesTable);
    run(db, "CREATE INDEX idx_chat_messages_user_id ON chat_messages (user_id)");
    run(db, categoriesTable);
    run(db, "CREATE INDEX idx_categories_user_id ON categories (user_id)");
    run(db, budgetsTable);
    run(db, "CREATE INDEX idx_budgets_user_id ON budgets (user_id)");
    run(db, goalsTable);
    run(db, "CREATE INDEX idx_goals_user_id ON goals (user_id)");
}

void upgrade(DbConnection &db, int oldVersion)
{
    if (oldVersion < 2) {
        run(db, categoriesTableV2);
        run(db, "CREATE INDEX idx_categories_user_id ON categories (user_id)");
    }
    if (oldVersion < 3) {
        run(db, budgetsTableV3);
        run(db, "CREATE INDEX idx_budgets_user_id ON budgets (user_id)");
    }
    if (oldVersion < 4)
        run(db, "ALTER TABLE budgets ADD COLUMN warning_threshold REAL NOT NULL DEFAULT 0.8");
    if (oldVersion < 5) {
        run(db, goalsTable);
        run(db, "CREATE INDEX idx_goals_user_id ON goals (user_id)");
    }
    if (oldVersion < 6)
        run(db, "ALTER TABLE chat_messages ADD COLUMN image_path TEXT");
    // Steps 7 and 8 both gave "categories" its sync columns; one check of
    // what is there covers both.
    if (oldVersion < 8)
        ensureCategorySyncColumns(db);
}

void ensureSyncIndexes(DbConnection &db)
{
    // Partial indexes hold only the rows a push still has to send, so that
    // finding them costs what is pending, not the whole history. A newer
    // program's file may lack a column; its tables are then left as they are.
    const QStringList needed = {QStringLiteral("user_id"), QStringLiteral("pb_id"), QStringLiteral("is_synced"),
                                QStringLiteral("is_deleted")};
    for (const char *table : {"transactions", "categories", "budgets", "goals"}) {
        const QString name = QString::fromLatin1(table);
        const QStringList columns = db.tableColumns(name);
        if (!std::all_of(needed.cbegin(), needed.cend(), [&](const QString &c) { return columns.contains(c); }))
            continue;
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_unsent ON %1 (user_id) "
                                  "WHERE is_synced = 0 OR pb_id IS NULL")
                       .arg(name));
        db.execute(
            QStringLiteral("CREATE INDEX IF NOT EXISTS idx_%1_deleted ON %1 (user_id) WHERE is_deleted = 1").arg(name));
    }
}

void migrate(DbConnection &db)
{
    if (db.userVersion() == currentVersion)
        return;
    db.exclusiveTransaction([&] {
        const int stored = db.userVersion();
        if (stored == 0)
            create(db);
        else if (stored >= 1 && stored < currentVersion)
            upgrade(db, stored);
        // A newer program's file (above the current version) is left as
        // it is and stored as the current version.
        if (stored != currentVersion)
            db.setUserVersion(currentVersion);
    });
}

} // namespace LocalDbSchema
