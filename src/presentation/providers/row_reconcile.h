#pragma once

#include "data/repositories/record_rows.h"
#include "data/services/local_db_service/row_watch.h"
#include "domain/entities/transaction.h"
#include "presentation/providers/list_model.h"
#include "presentation/providers/list_state.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// How a holder brings its shown list in line with the rows that changed,
// without reading the table: each changed row is read again, then replaced
// where it stands, moved to where the list's order puts it, inserted there,
// or removed; the list model is told of each row so changed.
namespace RowReconcile {

// The order of the transaction list: later instant first, then higher id.
struct NewestFirst
{
    using Probe = qint64; ///< the row's instant, in ms since the epoch
    static Probe probe(const Transaction &t) { return t.date.toMSecsSinceEpoch(); }
    // Negative when `a` sorts before the row with `probe` and `id`.
    static int compare(const Transaction &a, Probe probe, qint64 id)
    {
        const qint64 am = a.date.toMSecsSinceEpoch();
        if (am != probe)
            return am > probe ? -1 : 1;
        const qint64 ai = a.id.value_or(0);
        if (ai != id)
            return ai > id ? -1 : 1;
        return 0;
    }
};

// The order of the table (budgets, goals, categories): ascending local id;
// a row not stored yet comes last.
template <typename T> struct TableOrder
{
    using Probe = bool; ///< nothing: the id alone places the row
    static Probe probe(const T &) { return true; }
    static int compare(const T &a, Probe, qint64 id)
    {
        if (!a.id)
            return 1;
        return *a.id < id ? -1 : (*a.id > id ? 1 : 0);
    }
};

// Where each stored row of a sorted list sits: the list's rows with an id
// and what places them, so that a row is found, and a new row's place,
// without walking the list.
template <typename T, typename Order> class Places
{
public:
    void rebuild(const QList<T> &list)
    {
        m_at.clear();
        m_at.reserve(list.size());
        for (const T &row : list) {
            if (row.id)
                m_at.insert(*row.id, Order::probe(row));
        }
    }
    void placed(const T &row)
    {
        if (row.id)
            m_at.insert(*row.id, Order::probe(row));
    }
    void removed(qint64 id) { m_at.remove(id); }
    void clear() { m_at.clear(); }

    // The index of the row with `id`, or -1.
    int locate(const QList<T> &list, qint64 id) const
    {
        const auto it = m_at.constFind(id);
        if (it == m_at.cend())
            return -1;
        const int at = lowerBound(list, it.value(), id);
        if (at < list.size() && list.at(at).id == id)
            return at;
        // Out of order (an optimistic row kept its place): walk the list.
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).id == id)
                return i;
        }
        return -1;
    }
    // Where `row` goes in the list's order.
    static int placeOf(const QList<T> &list, const T &row)
    {
        return lowerBound(list, Order::probe(row), row.id.value_or(0));
    }
    // Whether `row` may stand at `at` without breaking the order.
    static bool fitsAt(const QList<T> &list, int at, const T &row)
    {
        const typename Order::Probe p = Order::probe(row);
        const qint64 id = row.id.value_or(0);
        if (at > 0 && Order::compare(list.at(at - 1), p, id) > 0)
            return false;
        if (at + 1 < list.size() && Order::compare(list.at(at + 1), p, id) < 0)
            return false;
        return true;
    }

private:
    static int lowerBound(const QList<T> &list, const typename Order::Probe &p, qint64 id)
    {
        int lo = 0;
        int hi = int(list.size());
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (Order::compare(list.at(mid), p, id) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    QHash<qint64, typename Order::Probe> m_at;
};

// What one row's reconcile did to the list: whether it changed it, the row
// the list held before (none: not in the list) and the row it holds now
// (none: gone from it).
template <typename T> struct Step
{
    bool changed = false;
    std::optional<T> before;
    std::optional<T> after;
};

// Makes the row with `id` in `list` (the list `model` holds) be `now`: none
// removes it. `at` is its index when the caller knows it (an optimistic row),
// else -1 and it is looked up.
template <typename T, typename Rows, typename Order>
Step<T> apply(QList<T> &list, EntityListModel<T, Rows> &model, Places<T, Order> &places, qint64 id,
              const std::optional<T> &now, int at = -1)
{
    Step<T> step;
    if (at < 0)
        at = places.locate(list, id);
    if (at >= 0)
        step.before = list.at(at);
    step.after = now;
    if (!now) {
        if (at >= 0) {
            model.removeFrom(list, at);
            places.removed(id);
            step.changed = true;
        }
        return step;
    }
    step.changed = true;
    if (at >= 0) {
        if (Places<T, Order>::fitsAt(list, at, *now)) {
            if (!Rows::same(list.at(at), *now))
                model.replaceIn(list, at, *now);
            else
                step.changed = false;
            places.placed(*now);
            return step;
        }
        // Its new place, counted in the list without it.
        const int place = Places<T, Order>::placeOf(list, *now);
        model.moveWithin(list, at, place > at ? place - 1 : place, *now);
        places.placed(*now);
        return step;
    }
    model.insertInto(list, Places<T, Order>::placeOf(list, *now), *now);
    places.placed(*now);
    return step;
}

// The same for a short list kept in the same order without places (a
// derived list): the row is looked up by walking the list; `id` none is the
// row not stored yet.
template <typename T, typename Rows, typename Order>
void applyToShort(QList<T> &list, EntityListModel<T, Rows> &model, const std::optional<qint64> &id,
                  const std::optional<T> &now)
{
    int at = -1;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id) {
            at = i;
            break;
        }
    }
    if (at >= 0 && now) {
        if (Places<T, Order>::fitsAt(list, at, *now)) {
            if (!Rows::same(list.at(at), *now))
                model.replaceIn(list, at, *now);
        } else {
            const int place = Places<T, Order>::placeOf(list, *now);
            model.moveWithin(list, at, place > at ? place - 1 : place, *now);
        }
        return;
    }
    if (at >= 0)
        model.removeFrom(list, at);
    if (now)
        model.insertInto(list, Places<T, Order>::placeOf(list, *now), *now);
}

// What a holder's look at its table needs of the holder. The calls are made
// only while `holder` lives.
template <typename T> struct FollowTarget
{
    QPointer<QObject> holder;
    bool listed = false;                            ///< the state is data
    std::function<bool()> deferred;                 ///< a write runs that looks when it ends
    std::function<QCoro::Task<QList<T>>()> readAll; ///< every live row
    std::function<QCoro::Task<QList<RecordRows::StoredRow<T>>>(QList<qint64>)> readIds; ///< the rows with those ids
    std::function<void(QList<T>)> showWhole;                        ///< the whole list becomes the state
    std::function<bool(const RecordRows::StoredRow<T> &)> applyRow; ///< one row into the list; whether it changed
    std::function<void()> changed;                                  ///< after rows changed the list
    /// `changed` is called after every look that read rows, also when none
    /// differed (a short list's reload is announced as such).
    bool announceEveryLook = false;
};

// A holder's look at its table: what was written since the last look, read
// row by row, or the whole list when many rows were written, when the list
// was never read whole, or when it failed to load.
class ListFollower
{
public:
    explicit ListFollower(std::shared_ptr<RowWatch> watch) : m_watch(std::move(watch)) {}

    /// The list failed to load or was dropped: the next look reads it whole.
    void forget() { m_complete = false; }
    /// The next look reads the whole list.
    void markMany() { m_watch->markMany(); }

    /// One look; `also` are rows the caller wrote. `bySave` is the look of
    /// the running write itself, which `deferred` does not hold back.
    /// Raises the read's failure (the rows stay counted for the next look).
    template <typename T> QCoro::Task<> follow(FollowTarget<T> target, QList<qint64> also = {}, bool bySave = false)
    {
        QPointer<QObject> holder = target.holder;
        const std::shared_ptr<RowWatch> watch = m_watch;
        RowWatch::Changes changes = watch->take();
        changes.ids.append(also);
        if (changes.many || !m_complete || !target.listed) {
            QList<T> list;
            try {
                list = co_await target.readAll();
            } catch (...) {
                watch->markMany();
                throw;
            }
            if (!holder)
                co_return;
            // A write that began meanwhile shows its own list; it looks
            // again when it ends and must then read the whole list.
            if (!bySave && target.deferred && target.deferred()) {
                watch->markMany();
                co_return;
            }
            target.showWhole(std::move(list));
            m_complete = true;
            co_return;
        }
        if (changes.ids.isEmpty())
            co_return;
        QList<RecordRows::StoredRow<T>> rows;
        try {
            rows = co_await target.readIds(changes.ids);
        } catch (...) {
            watch->putBack(changes);
            throw;
        }
        if (!holder)
            co_return;
        if ((!bySave && target.deferred && target.deferred()) || !m_complete) {
            watch->putBack(changes);
            co_return;
        }
        bool changed = false;
        for (const RecordRows::StoredRow<T> &row : rows)
            changed = target.applyRow(row) || changed;
        if ((changed || target.announceEveryLook) && target.changed)
            target.changed();
    }

private:
    std::shared_ptr<RowWatch> m_watch;
    bool m_complete = false;
};

// The look of a holder whose list is in the table's order: the rows go into
// `state`'s list and `model` through `places`; `showWhole` and `changed` as
// in FollowTarget. The caller sets the reads.
template <typename T, typename Rows>
FollowTarget<T> tableTarget(QObject *holder, ListState<T> &state, EntityListModel<T, Rows> &model,
                            Places<T, TableOrder<T>> &places, std::function<void(QList<T>)> showWhole,
                            std::function<void()> changed)
{
    FollowTarget<T> target;
    target.holder = holder;
    target.listed = state.isData();
    target.showWhole = std::move(showWhole);
    target.applyRow = [&state, &model, &places](const RecordRows::StoredRow<T> &row) {
        return apply(state.items, model, places, row.id, row.record).changed;
    };
    target.changed = std::move(changed);
    target.announceEveryLook = true;
    return target;
}

} // namespace RowReconcile
