#pragma once

#include "core/errors.h"

#include <QList>
#include <QString>

#include <optional>

// The three states of a holder's list: still loading, the data, or the
// failure of the last load (its text kept for the screen).
enum class ListStatus { Loading, Data, Error };

// A holder's list state, replaced whole on every change.
template <typename T> struct ListState
{
    ListStatus status = ListStatus::Loading;
    QList<T> items; ///< the list when status is Data; empty otherwise
    QString error;  ///< the failure's text when status is Error

    static ListState loading() { return {}; }
    static ListState data(QList<T> list) { return {ListStatus::Data, std::move(list), {}}; }
    static ListState failed(QString text) { return {ListStatus::Error, {}, std::move(text)}; }

    bool isLoading() const { return status == ListStatus::Loading; }
    bool isData() const { return status == ListStatus::Data; }
    bool isError() const { return status == ListStatus::Error; }
    // The list when it is data, else empty (what writes build upon).
    QList<T> valueOrEmpty() const { return isData() ? items : QList<T>{}; }
    // The list a write builds upon; a list that failed to load refuses writes.
    QList<T> writableList() const
    {
        if (isError())
            throw AppException(error);
        return valueOrEmpty();
    }
};

// The in-memory lists kept for the life of the process remember who was
// signed in for each entry; only the current user's are shown.
namespace OwnedList {

// The entries of `all` whose ownerId is `owner`, in their order.
template <typename T> QList<T> of(const QList<T> &all, const std::optional<QString> &owner)
{
    QList<T> out;
    for (const T &entry : all) {
        if (entry.ownerId == owner)
            out.append(entry);
    }
    return out;
}

} // namespace OwnedList
