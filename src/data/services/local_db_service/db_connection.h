#pragma once

#include "domain/entities/sql_row.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// What a write statement did.
struct ExecResult
{
    qint64 changes = 0;      ///< rows changed by the statement
    qint64 lastInsertId = 0; ///< row id of the last insert on the connection
};

// A row of a running statement, read column by column without building a
// map. Valid only inside the callback of DbConnection::forEach.
class DbRowView
{
public:
    explicit DbRowView(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    int columnCount() const;
    QString columnName(int i) const;
    bool isNull(int i) const;
    // True when the column holds an integer (SQLite's own type of the value).
    bool isInteger(int i) const;
    bool isReal(int i) const;
    bool isText(int i) const;
    qint64 integer(int i) const;
    double real(int i) const;
    QString text(int i) const;
    // A text column's UTF-8 bytes, without a copy; valid until the next step.
    QByteArrayView utf8(int i) const;
    // The value as SqlRow holds it (qint64, double, QString, QByteArray or null).
    QVariant value(int i) const;

private:
    sqlite3_stmt *m_stmt;
};

// The one SQLite connection. Lives on, and is used only from, the database
// thread of LocalDbService. Statements are prepared once and kept: every
// statement text is written by the program, never built from input, and
// every value travels as a bound "?" argument.
class DbConnection
{
public:
    // Opens (creating when missing) the file. Raises DatabaseException with
    // SQLite's extended result code.
    explicit DbConnection(const QString &path);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Every row of a query, each over the statement's shared column list.
    QList<SqlRow> query(const QString &sql, const QVariantList &args = {});
    // The first row, or none.
    std::optional<SqlRow> queryOne(const QString &sql, const QVariantList &args = {});
    // The first column of the first row; an invalid QVariant when no row.
    QVariant scalar(const QString &sql, const QVariantList &args = {});
    // Steps a query and hands each row to `onRow` without building maps.
    void forEach(const QString &sql, const QVariantList &args, const std::function<void(const DbRowView &)> &onRow);
    // Runs one write statement.
    ExecResult execute(const QString &sql, const QVariantList &args = {});
    // Runs statements without arguments (schema text), not cached.
    void executeScript(const QString &sql);

    // INSERT INTO table (row's columns) VALUES (?, ...). Table and column
    // names must be plain identifiers written by the program.
    ExecResult insert(const QString &table, const SqlRow &row);
    // The same, with "id" set to `id` before the row's columns (the row
    // holds no "id").
    ExecResult insertWithId(const QString &table, qint64 id, const SqlRow &row);
    // UPDATE table SET col = ?, ... WHERE <where>; `where` is program text
    // with "?" for each of `whereArgs`.
    ExecResult update(const QString &table, const SqlRow &row, const QString &where, const QVariantList &whereArgs);

    // How a transaction's commit reaches the disk. Synced: on the disk when
    // the commit returns. Redoable: a power cut or a crash of the system (not
    // of the program) may undo the last such commits, never leaving a part of
    // one; for writes that can be made again from elsewhere, such as records
    // downloaded from the server. Only with the write-ahead log; in the
    // rollback journal every commit is synced.
    enum class Durability { Synced, Redoable };

    // Runs `work` inside BEGIN IMMEDIATE ... COMMIT, rolling back when it
    // raises. Inside a transaction already, `work` simply joins it.
    void transaction(const std::function<void()> &work, Durability durability = Durability::Synced);
    // As transaction(), opened with BEGIN EXCLUSIVE.
    void exclusiveTransaction(const std::function<void()> &work);
    bool inTransaction() const;

    // Names of a table's columns, in table order.
    QStringList tableColumns(const QString &table);
    int userVersion();
    void setUserVersion(int version);

    sqlite3 *handle() const { return m_db; }

    // Writes through a write-ahead log from now on (kept in the file, so
    // every later opening does), each commit synced unless Redoable. The log
    // is copied back into the file only by checkpoint(), never by a commit,
    // so a long write is not held up half-way. A file system that cannot
    // hold the log leaves the rollback journal in place; false then.
    bool useWriteAheadLog();
    // The pages the log held after the last commit; 0 after checkpoint().
    int logPages() const { return m_logPages; }
    // Copies the log back into the file and starts it over (as far as no
    // other connection still reads from it).
    void checkpoint();

    // Raises unless `name` is a plain lower-case identifier.
    static void checkIdentifier(const QString &name);

private:
    sqlite3_stmt *prepare(const QString &sql, bool &temporary);
    // The UTF-8 forms of a statement's bound texts, which SQLite reads in
    // place instead of copying each; they must outlive the statement's reset.
    using BoundTexts = QVarLengthArray<QByteArray, 12>;
    // Binds `lead` (when given), then each list's values, in order; their
    // count must be the statement's. The values (and `texts`) stay in place
    // until the statement is reset.
    void bind(sqlite3_stmt *stmt, BoundTexts &texts, const QVariantList &args, const QVariantList *more = nullptr,
              const QVariant *lead = nullptr);
    void bindValue(sqlite3_stmt *stmt, BoundTexts &texts, int n, const QVariant &v);
    // Runs a prepared write with the values of bind().
    ExecResult executeWrite(const QString &sql, const QVariantList &args, const QVariantList *more = nullptr,
                            const QVariant *lead = nullptr);
    [[noreturn]] void fail(int rc, const QString &context = {});
    void runInTransaction(const char *begin, const std::function<void()> &work,
                          Durability durability = Durability::Synced);
    static int onLogCommit(void *self, sqlite3 *db, const char *name, int pages);
    // A query's column names, made once per kept statement (and again when
    // the statement's columns change with the schema).
    const QStringList &columnNames(sqlite3_stmt *stmt, bool temporary, QStringList &scratch);

    // The text of a generated INSERT or UPDATE, by its table, columns and
    // condition: a pull writes thousands of rows of the same columns, and
    // building, checking and looking up the text each time cost a good part
    // of each write.
    enum class WriteKind { Insert, InsertWithId, Update };
    struct WriteText
    {
        WriteKind kind;
        QString table;
        QStringList columns;
        QString where; ///< the condition of an UPDATE
        QString sql;
    };
    const QString &writeText(WriteKind kind, const QString &table, const QStringList &columns,
                             const QString &where = QString());

    struct Columns
    {
        QList<QByteArray> utf8;
        QStringList names;
    };

    sqlite3 *m_db = nullptr;
    QHash<QString, sqlite3_stmt *> m_statements;
    QHash<sqlite3_stmt *, Columns> m_columns;
    QList<WriteText> m_writeTexts; ///< most recently used first
    bool m_writeAheadLog = false;
    int m_logPages = 0;
};
