#include "data/services/local_db_service/row_watch.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

RowWatch::Changes RowWatch::take()
{
    std::lock_guard lock(m_mutex);
    Changes changes{QList<qint64>(m_ids.cbegin(), m_ids.cend()), m_many};
    m_ids.clear();
    m_many = false;
    return changes;
}

void RowWatch::putBack(const Changes &changes)
{
    std::lock_guard lock(m_mutex);
    m_many = m_many || changes.many;
    for (const qint64 id : changes.ids) {
        if (m_many)
            break;
        m_ids.insert(id);
    }
    if (m_many || m_ids.size() > manyRows) {
        m_many = true;
        m_ids.clear();
    }
}

void RowWatch::markMany()
{
    std::lock_guard lock(m_mutex);
    m_many = true;
    m_ids.clear();
}

void RowWatch::note(qint64 rowId)
{
    std::lock_guard lock(m_mutex);
    if (m_many)
        return;
    m_ids.insert(rowId);
    if (m_ids.size() > manyRows) {
        m_many = true;
        m_ids.clear();
    }
}

std::shared_ptr<RowWatch> RowWatches::watch(const QString &table)
{
    auto watch = std::make_shared<RowWatch>();
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [](const Entry &e) { return e.watch.expired(); });
    m_entries.push_back(Entry{table.toUtf8(), watch});
    return watch;
}

void RowWatches::attach(sqlite3 *db)
{
    // SQLite reports every row an INSERT, UPDATE or DELETE writes on this
    // connection, but for rows removed by a REPLACE conflict (the program
    // writes none on the watched tables) and a DELETE without WHERE run as
    // a truncation, which the check of the statements below turns into a
    // delete row by row.
    sqlite3_update_hook(db, &RowWatches::onWrite, this);
    sqlite3_set_authorizer(db, &RowWatches::onPrepare, this);
}

bool RowWatches::watches(const char *table)
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [table](const Entry &e) { return e.table == table && !e.watch.expired(); });
}

void RowWatches::markMany(const char *table)
{
    std::lock_guard lock(m_mutex);
    for (const Entry &entry : m_entries) {
        if (entry.table != table)
            continue;
        if (const std::shared_ptr<RowWatch> watch = entry.watch.lock())
            watch->markMany();
    }
}

int RowWatches::onPrepare(void *self, int action, const char *first, const char *second, const char *database,
                          const char *trigger)
{
    Q_UNUSED(database);
    Q_UNUSED(trigger);
    auto *watches = static_cast<RowWatches *>(self);
    switch (action) {
    case SQLITE_DELETE:
        // Run on a watched table, a DELETE without WHERE removes its rows
        // one by one, each of them reported, instead of truncating it. Not
        // for the delete a DROP TABLE asks about its own table (nor for the
        // schema table): that answer would make SQLite skip the drop.
        if (first && watches->m_dropping == first) {
            watches->m_dropping.clear();
            break;
        }
        if (first && watches->watches(first))
            return SQLITE_IGNORE;
        break;
    case SQLITE_DROP_TABLE:
        // A table dropped or changed under its watches is read whole.
        if (first) {
            watches->m_dropping = first;
            watches->markMany(first);
        }
        break;
    case SQLITE_ALTER_TABLE:
        if (second)
            watches->markMany(second);
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

void RowWatches::onWrite(void *self, int op, const char *database, const char *table, long long rowId)
{
    Q_UNUSED(op);
    if (std::strcmp(database, "main") != 0)
        return;
    auto *watches = static_cast<RowWatches *>(self);
    std::lock_guard lock(watches->m_mutex);
    for (const Entry &entry : watches->m_entries) {
        if (entry.table != table)
            continue;
        if (const std::shared_ptr<RowWatch> watch = entry.watch.lock())
            watch->note(rowId);
    }
}
