#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;

// The row ids of one table that were written (inserted, updated or deleted)
// since its holder last looked: what the holder must read again to show what
// the table holds without reading the table. Every write on the database's
// connection counts, whoever makes it (a holder's own write, a push that
// links or marks rows, a pull, a realtime event, a restore).
class RowWatch
{
public:
    /// More written rows than this since the last look make the look read
    /// the whole list instead (a pull or restore of many rows).
    static constexpr int manyRows = 500;

    struct Changes
    {
        QList<qint64> ids; ///< the written rows, in no particular order
        bool many = false; ///< more than manyRows: read the whole list
        bool isEmpty() const { return ids.isEmpty() && !many; }
    };

    /// What was written since the last take, and starts counting afresh.
    /// Taken before the read of the rows is asked for, so a write that comes
    /// after that read is counted for the next one.
    Changes take();
    /// Counts rows again for the next take (a look that could not be shown).
    void putBack(const Changes &changes);
    /// Makes the next take read the whole list.
    void markMany();

    /// Counts one written row (on the database thread).
    void note(qint64 rowId);

private:
    std::mutex m_mutex;
    QSet<qint64> m_ids;
    bool m_many = false;
};

// The watches of every table of one connection, told by SQLite of each row
// it writes.
class RowWatches
{
public:
    /// A new watch of `table`, counting from now until it is dropped.
    std::shared_ptr<RowWatch> watch(const QString &table);
    /// Tells the watches of `db`'s writes (on the database thread, once
    /// the connection is open).
    void attach(sqlite3 *db);

private:
    static void onWrite(void *self, int op, const char *database, const char *table, long long rowId);
    static int onPrepare(void *self, int action, const char *first, const char *second, const char *database,
                         const char *trigger);
    bool watches(const char *table);
    void markMany(const char *table);

    struct Entry
    {
        QByteArray table;
        std::weak_ptr<RowWatch> watch;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    // The table of the DROP TABLE being prepared (database thread only).
    QByteArray m_dropping;
};
