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
    // connection. (It leaves out a DELETE without WHERE, which it may run as
    // a truncation, and rows removed by a REPLACE conflict: the program
    // writes neither on the watched tables.)
    sqlite3_update_hook(db, &RowWatches::onWrite, this);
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
