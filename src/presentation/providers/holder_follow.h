#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <type_traits>

// How a screen's controller follows the holders the application hands out:
// a holder replaced on sign-in or sign-out drops the controller's
// connections, the new one's list changes reach it.
namespace HolderFollow {

// Makes `current` the holder `next`: the old holder's connections to
// `receiver` go and `next`'s stateChanged calls `slot`. True when the holder
// changed (nothing is touched otherwise).
template <typename Holder, typename Receiver, typename Slot>
bool follow(QPointer<Holder> &current, Holder *next, Receiver *receiver, Slot slot)
{
    if (next == current)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = next;
    if (next)
        QObject::connect(next, &Holder::stateChanged, receiver, slot);
    return true;
}

// The entry with that local id as `holder` holds it now; none without a
// holder, for an id below 1, or while its list is not loaded.
template <typename Holder>
auto findById(Holder *holder, qint64 localId)
    -> std::optional<typename std::decay_t<decltype(holder->state().items)>::value_type>
{
    if (!holder || localId < 1)
        return std::nullopt;
    for (const auto &entry : holder->state().valueOrEmpty())
        if (entry.id == localId)
            return entry;
    return std::nullopt;
}

template <typename Holder> auto findById(const QPointer<Holder> &holder, qint64 localId)
{
    return findById(holder.data(), localId);
}

// What a screen shows of `holder`'s list: "loading" while it loads (or
// without a holder), "error" with `errorText` set to `errorPrefix` and the
// failure's text, "empty" for an empty list when the screen has that view
// (`withEmpty`), else "data".
template <typename Holder>
QString screenState(const QPointer<Holder> &holder, const QString &errorPrefix, QString &errorText,
                    bool withEmpty = false)
{
    errorText.clear();
    if (!holder || holder->state().isLoading())
        return QStringLiteral("loading");
    if (holder->state().isError()) {
        errorText = errorPrefix + holder->state().error;
        return QStringLiteral("error");
    }
    if (withEmpty && holder->state().items.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("data");
}

} // namespace HolderFollow
