#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

// What QML sees of every holder's list: a list model with roles and a row
// count. The holders change it row by row, so a view over 100,000 rows
// keeps its place and redraws only what changed.
class ListModelBase : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Holders publish their lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    /// Number of rows.
    int count() const { return rowCount(); }
    /// One row as a map of role name to value (for delegates outside a view).
    Q_INVOKABLE QVariantMap get(int row) const;

Q_SIGNALS:
    void countChanged();
};

// The row-level diff of two keyed lists, in the order the model applies it.
namespace ListDiff {
struct Plan
{
    bool reset = false;                    ///< order of kept rows changed: rebuild
    QList<std::pair<int, int>> removals;   ///< [first, last] in old rows, highest first
    QList<std::pair<int, int>> insertions; ///< [first, last] in new rows, lowest first
    QList<std::pair<int, int>> changes;    ///< [first, last] in new rows of kept rows whose values differ
};
// `sameKey(i, j)`: old row i and new row j are the same entity;
// `sameValue(i, j)`: and hold the same values.
Plan compute(const QList<qint64> &oldKeys, const QList<qint64> &newKeys,
             const std::function<bool(int, int)> &sameValue);
} // namespace ListDiff

// A list model of value records. `Traits` gives:
//   static qint64 key(const T &, int index)   identity of a row
//   static bool same(const T &, const T &)    equal values
//   static QHash<int, QByteArray> roles()
//   static QVariant data(const T &, int role)
template <typename T, typename Traits> class EntityListModel : public ListModelBase
{
public:
    using ListModelBase::ListModelBase;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        return Traits::data(m_items.at(index.row()), role);
    }
    QHash<int, QByteArray> roleNames() const override { return Traits::roles(); }

    const QList<T> &items() const { return m_items; }

    /// Makes the model hold `next`, telling views only what changed.
    void setItems(const QList<T> &next)
    {
        const int before = int(m_items.size());
        if (m_items.isEmpty() && next.isEmpty())
            return;
        if (m_items.isEmpty()) {
            // Every row is new: one insertion, no diff (a first load of
            // 100,000 rows).
            beginInsertRows({}, 0, int(next.size()) - 1);
            m_items = next;
            endInsertRows();
            Q_EMIT countChanged();
            return;
        }
        QList<qint64> oldKeys, newKeys;
        oldKeys.reserve(m_items.size());
        newKeys.reserve(next.size());
        for (int i = 0; i < m_items.size(); ++i)
            oldKeys.append(Traits::key(m_items.at(i), i));
        for (int i = 0; i < next.size(); ++i)
            newKeys.append(Traits::key(next.at(i), i));
        // The plan is made before the rows change, so it reads m_items
        // itself; a copy kept here would make every row edit below copy
        // the whole list.
        const ListDiff::Plan plan =
            ListDiff::compute(oldKeys, newKeys, [&](int i, int j) { return Traits::same(m_items.at(i), next.at(j)); });
        if (plan.reset) {
            beginResetModel();
            m_items = next;
            endResetModel();
        } else {
            for (const auto &[first, last] : plan.removals) {
                beginRemoveRows({}, first, last);
                m_items.remove(first, last - first + 1);
                endRemoveRows();
            }
            for (const auto &[first, last] : plan.insertions) {
                beginInsertRows({}, first, last);
                for (int j = first; j <= last; ++j)
                    m_items.insert(j, next.at(j));
                endInsertRows();
            }
            // Kept rows take the new values (also when unchanged, so the
            // model shares the holder's list again).
            m_items = next;
            for (const auto &[first, last] : plan.changes)
                Q_EMIT dataChanged(index(first), index(last));
        }
        if (before != m_items.size())
            Q_EMIT countChanged();
    }

    /// Puts `item` first in `list`, which must be the list the model
    /// holds, and makes the model hold the result, telling views of the one
    /// new row. No diff: the cost does not grow with the list. The model
    /// lets go of its share of the rows first, so `list` grows in place
    /// instead of being copied.
    void prependTo(QList<T> &list, const T &item)
    {
        if (!holds(list)) {
            list.prepend(item);
            setItems(list);
            return;
        }
        beginInsertRows({}, 0, 0);
        m_items = QList<T>();
        list.prepend(item);
        m_items = list;
        endInsertRows();
        Q_EMIT countChanged();
    }

    /// Row-level changes of `list`, which must be the list the model holds:
    /// the model lets go of its share, the one row changes in place, and
    /// views hear of that row alone. A list that is not the model's is
    /// changed and then diffed.
    void insertInto(QList<T> &list, int row, const T &item)
    {
        if (!holds(list)) {
            list.insert(row, item);
            setItems(list);
            return;
        }
        beginInsertRows({}, row, row);
        m_items = QList<T>();
        list.insert(row, item);
        m_items = list;
        endInsertRows();
        Q_EMIT countChanged();
    }
    void removeFrom(QList<T> &list, int row)
    {
        if (!holds(list)) {
            list.remove(row);
            setItems(list);
            return;
        }
        beginRemoveRows({}, row, row);
        m_items = QList<T>();
        list.remove(row);
        m_items = list;
        endRemoveRows();
        Q_EMIT countChanged();
    }
    void replaceIn(QList<T> &list, int row, const T &item)
    {
        if (!holds(list)) {
            list[row] = item;
            setItems(list);
            return;
        }
        m_items = QList<T>();
        list[row] = item;
        m_items = list;
        Q_EMIT dataChanged(index(row), index(row));
    }

    /// Moves the row at `from` to `to` (its index once moved) and makes it
    /// `item`: only the rows between the two places shift.
    void moveWithin(QList<T> &list, int from, int to, const T &item)
    {
        if (from == to) {
            replaceIn(list, from, item);
            return;
        }
        if (!holds(list)) {
            list.move(from, to);
            list[to] = item;
            setItems(list);
            return;
        }
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_items = QList<T>();
        list.move(from, to);
        list[to] = item;
        m_items = list;
        endMoveRows();
        Q_EMIT dataChanged(index(to), index(to));
    }

private:
    bool holds(const QList<T> &list) const
    {
        return list.constData() == m_items.constData() && list.size() == m_items.size();
    }

    QList<T> m_items;
};
