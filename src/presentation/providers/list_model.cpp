/*
 * Hands QML a row as a map, and plans how one list of keys becomes another. compute() strips the
 * common start and end, then sorts the middle into kept, removed and inserted rows. Removals use
 * old indexes, insertions and changes new ones, so a plan has to be applied in that order.
 */
#include "presentation/providers/list_model.h"

QVariantMap ListModelBase::get(int row) const
{
    QVariantMap map;
    // A row out of range gives an empty map.
    if (row < 0 || row >= rowCount())
        return map;
    const QModelIndex idx = index(row);
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromUtf8(it.value()), data(idx, it.key()));
    return map;
}

namespace ListDiff {

namespace {
// Appends index `i` to a list of closed ranges, merging with the last one.
void addToRanges(QList<std::pair<int, int>> &ranges, int i)
{
    if (!ranges.isEmpty() && ranges.last().second == i - 1)
        ranges.last().second = i;
    else
        ranges.append({i, i});
}
} // namespace

Plan compute(const QList<qint64> &oldKeys, const QList<qint64> &newKeys, const std::function<bool(int, int)> &sameValue)
{
    Plan plan;
    const int n = int(oldKeys.size());
    const int m = int(newKeys.size());
    int prefix = 0;
    while (prefix < n && prefix < m && oldKeys[prefix] == newKeys[prefix])
        ++prefix;
    int suffix = 0;
    // The bounds keep the suffix out of the prefix: for old 1,1 and new 1 the prefix takes the
    // only new row.
    while (suffix < n - prefix && suffix < m - prefix && oldKeys[n - 1 - suffix] == newKeys[m - 1 - suffix])
        ++suffix;

    // The unmatched middles: old [prefix, n - suffix), new [prefix, m - suffix).
    QHash<qint64, int> newAt, oldAt;
    newAt.reserve(m - suffix - prefix);
    oldAt.reserve(n - suffix - prefix);
    for (int j = prefix; j < m - suffix; ++j) {
        // A repeated key cannot identify a row, so the plan falls back to a reset.
        if (newAt.contains(newKeys[j]))
            return Plan{.reset = true};
        newAt.insert(newKeys[j], j);
    }
    for (int i = prefix; i < n - suffix; ++i) {
        if (oldAt.contains(oldKeys[i]))
            return Plan{.reset = true};
        oldAt.insert(oldKeys[i], i);
    }

    QList<std::pair<int, int>> kept; // (old, new) of the middle
    QList<std::pair<int, int>> removals;
    int lastNew = -1;
    for (int i = prefix; i < n - suffix; ++i) {
        const auto it = newAt.constFind(oldKeys[i]);
        if (it == newAt.cend()) {
            addToRanges(removals, i);
            continue;
        }
        // From 1,2,3 to 3,1,2 the new positions run 1, 2, 0; the drop to 0 shows a move.
        if (it.value() <= lastNew)
            return Plan{.reset = true}; // kept rows moved
        lastNew = it.value();
        kept.append({i, it.value()});
    }
    // Last range first, so removing one leaves the indexes of the others valid.
    for (auto r = removals.crbegin(); r != removals.crend(); ++r)
        plan.removals.append(*r);
    for (int j = prefix; j < m - suffix; ++j) {
        if (!oldAt.contains(newKeys[j]))
            addToRanges(plan.insertions, j);
    }

    for (int i = 0; i < prefix; ++i) {
        if (!sameValue(i, i))
            addToRanges(plan.changes, i);
    }
    for (const auto &[i, j] : kept) {
        if (!sameValue(i, j))
            addToRanges(plan.changes, j);
    }
    // Counting down visits the new rows in rising order, which addToRanges() needs to merge
    // neighbours.
    for (int k = suffix - 1; k >= 0; --k) {
        if (!sameValue(n - 1 - k, m - 1 - k))
            addToRanges(plan.changes, m - 1 - k);
    }
    return plan;
}

} // namespace ListDiff
