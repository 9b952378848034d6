/*
 * Wraps one SQLite connection: statements are prepared once per SQL text, bound, stepped and
 * reset, and errors are thrown as DatabaseException. Reads go through forEach or query, writes
 * through executeWrite, and each of them pairs prepare with a StatementReset so the cached
 * statement is free again afterwards. insert and update get their SQL from a small cache of
 * generated texts. Transactions nest by joining the outer one, and with the write-ahead log on, a
 * commit only notes the log's size until checkpoint() is called.
 */
#include "data/services/local_db_service/db_connection.h"

#include "core/errors.h"

#include <QScopeGuard>

#include <sqlite3.h>

namespace {

// Resets a cached statement however its use ends, so the next user starts
// clean and no read lock is held by a half-stepped query.
// A statement owned by nobody else (`temporary`) is finalised instead.
struct StatementReset
{
    sqlite3_stmt *stmt;
    bool temporary;
    ~StatementReset()
    {
        if (temporary) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        // A reset keeps the bindings, and these point into texts that the caller is about to
        // destroy.
        sqlite3_clear_bindings(stmt);
    }
};

} // namespace

int DbRowView::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString DbRowView::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

bool DbRowView::isNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

// Like its siblings, this asks for the storage class of the value in this row, not the declared
// column type; the same column can hold an integer in one row and text in the next. Ask before
// reading, since a converting read makes the type undefined.
bool DbRowView::isInteger(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_INTEGER;
}

bool DbRowView::isReal(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_FLOAT;
}

bool DbRowView::isText(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_TEXT;
}

// SQLite converts instead of failing: NULL gives 0 and the text "12abc" gives 12.
qint64 DbRowView::integer(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

double DbRowView::real(int i) const
{
    return sqlite3_column_double(m_stmt, i);
}

QString DbRowView::text(int i) const
{
    // The text has to be fetched before its length, because this call may convert the value and
    // the byte count must be that of the UTF-8 form. NULL comes out as an empty string.
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i));
}

// The view points into SQLite's own memory and ends with the next step or reset, so a row callback
// must copy what it wants to keep.
QByteArrayView DbRowView::utf8(int i) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return QByteArrayView(p, sqlite3_column_bytes(m_stmt, i));
}

QVariant DbRowView::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        return QVariant(text(i));
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
        // Copied, because the blob's memory is valid only until the next step.
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        // NULL becomes an invalid QVariant.
        return QVariant();
    }
}

DbConnection::DbConnection(const QString &path)
{
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it at the
    // same time.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle, which carries the message and has to be
        // closed. It is null only when SQLite had no memory for it. The destructor does not run
        // after a throwing constructor, so the closing happens here.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseException(message, rc);
    }
    // From here on error codes are the detailed ones, for example 2067 for a broken UNIQUE rule
    // instead of the general 19.
    sqlite3_extended_result_codes(m_db, 1);
    // Another copy of the program on the same file waits instead of failing.
    sqlite3_busy_timeout(m_db, 5000);
}

DbConnection::~DbConnection()
{
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (sqlite3_stmt *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

void DbConnection::fail(int rc, const QString &context)
{
    // Read at once, since the next call on the connection may replace the message. This method
    // never returns normally.
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (!context.isEmpty())
        message += QStringLiteral(" (%1)").arg(context);
    throw DatabaseException(message, rc);
}

// The key is the exact SQL text, and an entry stays until the connection closes, so changing
// values belong in the arguments and not in the text. `temporary` tells the caller's
// StatementReset whether to finalise or only reset.
sqlite3_stmt *DbConnection::prepare(const QString &sql, bool &temporary)
{
    temporary = false;
    sqlite3_stmt *cached = m_statements.value(sql);
    // A statement still being stepped (a query run from inside the row
    // callback of the same query) gets a private copy.
    if (cached && !sqlite3_stmt_busy(cached))
        return cached;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // With no tail pointer, only the first statement of the text is compiled; several at once go
    // through executeScript.
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), cached ? 0 : SQLITE_PREPARE_PERSISTENT,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(rc, sql);
    }
    if (cached)
        temporary = true;
    else
        m_statements.insert(sql, stmt);
    return stmt;
}

// Parameters are filled in the order lead, args, more. An update of two columns with "id = ?"
// binds the two values from args as 1 and 2 and the id from more as 3.
void DbConnection::bind(sqlite3_stmt *stmt, BoundTexts &texts, const QVariantList &args, const QVariantList *more,
                        const QVariant *lead)
{
    // SQLite would silently treat a missing argument as NULL, so the counts are compared first.
    const int expected = sqlite3_bind_parameter_count(stmt);
    const qsizetype given = args.size() + (more ? more->size() : 0) + (lead ? 1 : 0);
    if (expected != given)
        throw DatabaseException(QStringLiteral("Statement expects %1 arguments, got %2").arg(expected).arg(given),
                                SQLITE_RANGE);
    int n = 1;
    if (lead)
        bindValue(stmt, texts, n++, *lead);
    for (const QVariant &v : args)
        bindValue(stmt, texts, n++, v);
    if (more) {
        for (const QVariant &v : *more)
            bindValue(stmt, texts, n++, v);
    }
}

void DbConnection::bindValue(sqlite3_stmt *stmt, BoundTexts &texts, int n, const QVariant &v)
{
    int rc = SQLITE_OK;
    if (SqlRead::isNull(v)) {
        rc = sqlite3_bind_null(stmt, n);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(stmt, n, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt, n, v.toLongLong());
            break;
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            rc = sqlite3_bind_int64(stmt, n, qint64(v.toULongLong()));
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, n, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            // Read in place: the variant outlives the statement's use.
            const auto *bytes = static_cast<const QByteArray *>(v.constData());
            rc = sqlite3_bind_blob64(stmt, n, bytes->constData(), sqlite3_uint64(bytes->size()), SQLITE_STATIC);
            break;
        }
        case QMetaType::QString: {
            // Straight from the variant's own text, without a copy of it;
            // SQLite reads the UTF-8 form where it is kept.
            texts.append(static_cast<const QString *>(v.constData())->toUtf8());
            // The bound pointer stays good while `texts` grows: moving a QByteArray does not move
            // its bytes.
            const QByteArray &utf8 = texts.last();
            rc =
                sqlite3_bind_text64(stmt, n, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        default: {
            // Types without a case of their own are stored as their toString() text, a QDate for
            // example in ISO form.
            texts.append(v.toString().toUtf8());
            const QByteArray &utf8 = texts.last();
            rc =
                sqlite3_bind_text64(stmt, n, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

// The callback sees the same view for each row, with contents that change at the next step. It may
// throw, as the guard still resets the statement, and it may run the same SQL again, since prepare
// then makes a private copy.
void DbConnection::forEach(const QString &sql, const QVariantList &args,
                           const std::function<void(const DbRowView &)> &onRow)
{
    bool temporary = false;
    sqlite3_stmt *stmt = prepare(sql, temporary);
    BoundTexts texts; // outlives the reset below
    StatementReset reset{stmt, temporary};
    bind(stmt, texts, args);
    const DbRowView view(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            fail(rc);
        onRow(view);
    }
}

// The result refers either to the kept entry or to `scratch`, so the caller's `scratch` must live
// as long as the names are used.
const QStringList &DbConnection::columnNames(sqlite3_stmt *stmt, bool temporary, QStringList &scratch)
{
    const int count = sqlite3_column_count(stmt);
    Columns *kept = temporary ? nullptr : &m_columns[stmt];
    if (kept && kept->utf8.size() == count) {
        // A kept statement is prepared again by SQLite when the schema
        // changes, and its columns may change with it.
        bool same = true;
        for (int i = 0; same && i < count; ++i)
            same = kept->utf8.at(i) == sqlite3_column_name(stmt, i);
        if (same)
            return kept->names;
    }
    QStringList names;
    QList<QByteArray> utf8;
    names.reserve(count);
    utf8.reserve(count);
    for (int i = 0; i < count; ++i) {
        utf8.append(QByteArray(sqlite3_column_name(stmt, i)));
        names.append(QString::fromUtf8(utf8.last()));
    }
    if (!kept) {
        scratch = std::move(names);
        return scratch;
    }
    kept->utf8 = std::move(utf8);
    kept->names = std::move(names);
    return kept->names;
}

QList<SqlRow> DbConnection::query(const QString &sql, const QVariantList &args)
{
    bool temporary = false;
    sqlite3_stmt *stmt = prepare(sql, temporary);
    BoundTexts texts; // outlives the reset below
    StatementReset reset{stmt, temporary};
    bind(stmt, texts, args);
    QList<SqlRow> rows;
    QStringList scratch;
    const QStringList *columns = nullptr;
    const DbRowView view(stmt);
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            return rows;
        if (rc != SQLITE_ROW)
            fail(rc);
        // Asked after the first step, because that step is where SQLite prepares the statement
        // again after a schema change. An empty result skips the work.
        if (!columns)
            columns = &columnNames(stmt, temporary, scratch);
        const int count = int(columns->size());
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(view.value(i));
        rows.append(SqlRow(*columns, std::move(values)));
    }
}

std::optional<SqlRow> DbConnection::queryOne(const QString &sql, const QVariantList &args)
{
    // Reads all matching rows before taking the first, so a LIMIT in the SQL saves work on a large
    // table.
    QList<SqlRow> rows = query(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

QVariant DbConnection::scalar(const QString &sql, const QVariantList &args)
{
    QVariant result;
    bool first = true;
    // Steps through to the end but keeps only the first column of the first row. No row and a NULL
    // both give an invalid QVariant.
    forEach(sql, args, [&](const DbRowView &row) {
        if (first && row.columnCount() > 0)
            result = row.value(0);
        first = false;
    });
    return result;
}

ExecResult DbConnection::execute(const QString &sql, const QVariantList &args)
{
    return executeWrite(sql, args);
}

ExecResult DbConnection::executeWrite(const QString &sql, const QVariantList &args, const QVariantList *more,
                                      const QVariant *lead)
{
    bool temporary = false;
    sqlite3_stmt *stmt = prepare(sql, temporary);
    BoundTexts texts; // outlives the reset below
    StatementReset reset{stmt, temporary};
    bind(stmt, texts, args, more, lead);
    int rc;
    // Rows, such as those of a RETURNING clause, are dropped, but stepping must go on until the
    // statement is done.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE)
        fail(rc);
    // Both numbers belong to the connection, not the statement: after an update the row id is
    // still that of an earlier insert, and a CREATE TABLE leaves the old change count.
    return ExecResult{sqlite3_changes64(m_db), sqlite3_last_insert_rowid(m_db)};
}

void DbConnection::executeScript(const QString &sql)
{
    char *error = nullptr;
    // Stops at the first error; statements before it stay in effect unless a transaction around
    // the script is rolled back.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseException(message, sqlite3_extended_errcode(m_db));
    }
}

void DbConnection::checkIdentifier(const QString &name)
{
    // ^[a-z_][a-z0-9_]*$, checked by hand: it runs for every column of every
    // written row, and a pull writes thousands.
    bool plain = !name.isEmpty();
    for (qsizetype i = 0; plain && i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // Names cannot be bound as parameters and are pasted into the SQL, so only plain ones
        // pass: "image_path" does, "2nd" and "Name" do not.
        plain = (c >= u'a' && c <= u'z') || c == u'_' || (i > 0 && c >= u'0' && c <= u'9');
    }
    if (!plain)
        throw DatabaseException(QStringLiteral("Refused identifier: %1").arg(name), SQLITE_MISUSE);
}

// Finds or builds the SQL of a write, most recently used first. Columns a, b with "id = ?" give
// "UPDATE t SET a = ?, b = ? WHERE id = ?". Column order is part of the key because the values are
// bound in that order. `where` goes in as given, so it must be fixed SQL with its values as "?".
// The returned reference holds until the next call.
const QString &DbConnection::writeText(WriteKind kind, const QString &table, const QStringList &columns,
                                       const QString &where)
{
    for (qsizetype i = 0; i < m_writeTexts.size(); ++i) {
        const WriteText &t = m_writeTexts.at(i);
        if (t.kind == kind && t.table == table && t.columns == columns && t.where == where) {
            if (i > 0)
                m_writeTexts.move(i, 0);
            return m_writeTexts.first().sql;
        }
    }
    // Only a new shape is checked; a cached one passed when it was built.
    checkIdentifier(table);
    for (const QString &column : columns)
        checkIdentifier(column);
    QString sql;
    if (kind == WriteKind::Update) {
        sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0)
                sql += QStringLiteral(", ");
            sql += columns.at(i) + QStringLiteral(" = ?");
        }
        sql += QStringLiteral(" WHERE ") + where;
    } else {
        QStringList names = columns;
        // Put first to match the lead value, which is bound as parameter 1.
        if (kind == WriteKind::InsertWithId)
            names.prepend(QStringLiteral("id"));
        sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (");
        for (qsizetype i = 0; i < names.size(); ++i)
            sql += i > 0 ? QStringLiteral(", ?") : QStringLiteral("?");
        sql += QLatin1Char(')');
    }
    // A few shapes serve all the writes; an odd one does not push them out.
    constexpr qsizetype kept = 32;
    if (m_writeTexts.size() >= kept)
        m_writeTexts.removeLast();
    m_writeTexts.prepend(WriteText{kind, table, columns, where, std::move(sql)});
    return m_writeTexts.first().sql;
}

ExecResult DbConnection::insert(const QString &table, const SqlRow &row)
{
    // SQLite has no INSERT with an empty column list, so a row without columns takes the table's
    // defaults.
    if (row.isEmpty()) {
        checkIdentifier(table);
        return execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES"));
    }
    return executeWrite(writeText(WriteKind::Insert, table, row.columns()), row.values());
}

// `row` should leave out "id", which is added here; an empty row works and sets the id alone.
ExecResult DbConnection::insertWithId(const QString &table, qint64 id, const SqlRow &row)
{
    const QVariant lead(id);
    return executeWrite(writeText(WriteKind::InsertWithId, table, row.columns()), row.values(), nullptr, &lead);
}

ExecResult DbConnection::update(const QString &table, const SqlRow &row, const QString &where,
                                const QVariantList &whereArgs)
{
    checkIdentifier(table);
    // Nothing to set, so the database is not touched and the result is a default one.
    if (row.isEmpty())
        return {};
    return executeWrite(writeText(WriteKind::Update, table, row.columns(), where), row.values(), &whereArgs);
}

bool DbConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

bool DbConnection::useWriteAheadLog()
{
    const QString mode = scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString();
    m_writeAheadLog = mode.compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0;
    if (!m_writeAheadLog)
        return false;
    // Every commit is on the disk when it returns, as with the journal.
    executeScript(QStringLiteral("PRAGMA synchronous = FULL"));
    // A log that grew large in one long write is cut back when it starts
    // over, so the disk gets its room back.
    executeScript(QStringLiteral("PRAGMA journal_size_limit = 8388608"));
    // Replaces SQLite's own copying back at the commit that crosses its
    // threshold: the owner of the connection calls checkpoint().
    sqlite3_wal_hook(m_db, &DbConnection::onLogCommit, this);
    return true;
}

int DbConnection::onLogCommit(void *self, sqlite3 *, const char *, int pages)
{
    static_cast<DbConnection *>(self)->m_logPages = pages;
    // Any other value would be reported as an error by the statement that committed.
    return SQLITE_OK;
}

void DbConnection::checkpoint()
{
    // Cleared even when the copying is skipped; the next commit reports the log's full size again.
    m_logPages = 0;
    if (!m_writeAheadLog || inTransaction())
        return;
    // PASSIVE copies what it can without waiting for other connections. Busy is therefore no
    // error: the remaining pages stay in the log for a later call.
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        fail(rc, QStringLiteral("checkpoint"));
}

void DbConnection::runInTransaction(const char *begin, const std::function<void()> &work, Durability durability)
{
    // A nested call joins the open transaction: its own `begin` and `durability` have no effect,
    // and an exception travels on to the outermost call, which rolls back everything.
    if (inTransaction()) {
        work();
        return;
    }
    // With the log, a commit that may be undone by a power cut still never
    // leaves the file damaged or a part of itself; the journal has no such
    // mode, so it keeps syncing.
    const bool relaxed = durability == Durability::Redoable && m_writeAheadLog;
    // SQLite does not change this setting inside a transaction, so it is lowered before BEGIN and
    // restored by the guard after the commit or rollback.
    if (relaxed)
        executeScript(QStringLiteral("PRAGMA synchronous = NORMAL"));
    const auto synced = qScopeGuard([this, relaxed] {
        if (relaxed)
            sqlite3_exec(m_db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    });
    // Outside the try block, as a failed BEGIN leaves nothing to roll back.
    executeScript(QString::fromLatin1(begin));
    try {
        work();
        executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        // SQLite may already have rolled back on its own (a full disk, an
        // interrupted statement); rolling back again then just fails quietly.
        if (inTransaction())
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void DbConnection::transaction(const std::function<void()> &work, Durability durability)
{
    // Takes the write lock at the start, so waiting for another writer happens before `work` has
    // done anything, not halfway when a read turns into a write.
    runInTransaction("BEGIN IMMEDIATE", work, durability);
}

void DbConnection::exclusiveTransaction(const std::function<void()> &work)
{
    // With a rollback journal this also keeps other connections from reading; with the write-ahead
    // log it acts like IMMEDIATE.
    runInTransaction("BEGIN EXCLUSIVE", work);
}

QStringList DbConnection::tableColumns(const QString &table)
{
    // An unknown table gives an empty list, not an error. Column 1 of each answer row is the name.
    checkIdentifier(table);
    QStringList names;
    // PRAGMA arguments cannot be bound; the name was checked above.
    forEach(QStringLiteral("PRAGMA table_info(%1)").arg(table), {},
            [&](const DbRowView &row) { names.append(row.text(1)); });
    return names;
}

// The number is kept in the database file's header and is 0 in a new file.
int DbConnection::userVersion()
{
    return int(scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
}

void DbConnection::setUserVersion(int version)
{
    // Written as part of an open transaction, so a rollback also takes the version back.
    executeScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
}
