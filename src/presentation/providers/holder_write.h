#pragma once

#include "core/async.h"
#include "core/logging.h"
#include "presentation/providers/list_state.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

// The one write path of the holders of the user's data: the list changes at
// once, SQLite is written, the backend is told, the list is read again; a
// failure is logged, the list is read again and the failure raised.
namespace HolderWrite {

using Call = std::function<QCoro::Task<>()>;

// The failure tail of every write: logs `line` and the failure's text, then,
// while the holder lives, awaits `reload` so that its list shows what SQLite
// holds again. The caller raises the failure afterwards.
template <typename Holder>
QCoro::Task<> recover(QPointer<Holder> holder, QString line, std::exception_ptr failure, Call reload)
{
    Async::logFailure(lcApp(), line, failure);
    if (holder)
        co_await reload();
}

// Every element with `item`'s local id becomes `item`.
template <typename T> void replaceById(QList<T> &list, const T &item)
{
    for (T &element : list) {
        if (element.id == item.id)
            element = item;
    }
}

// Every element with local id `id` goes.
template <typename T> void removeById(QList<T> &list, qint64 id)
{
    list.removeIf([id](const T &element) { return element.id == id; });
}

// What a write needs of its holder. `show` and `load` are called only while
// `holder` lives.
template <typename T> struct Target
{
    QPointer<QObject> holder;
    bool signedIn = false;
    ListState<T> state;                 ///< the state the write starts from
    std::function<void(QList<T>)> show; ///< makes a list the holder's state
    Call load;                          ///< the holder's load
    Call reread;                        ///< when set: the load after a failure (the whole list)
};

// One write of a list holder, in the order its steps run.
template <typename T> struct Steps
{
    QString failureLine;                    ///< logged before the failure's text
    std::function<void(QList<T> &)> change; ///< the change of the list, shown at once
    Call store;                             ///< the SQLite write
    std::function<void(QList<T> &)> stored; ///< when set: the list shown again once stored (a new row id)
    Call push;                              ///< when set: the backend step
    bool reload = true;                     ///< whether the holder's load ends the write
};

// Runs `steps` for `target`. Without a signed-in user it does nothing; a list
// that failed to load raises its error before anything changes. A failure of
// a step goes through recover() and is raised. Once the holder is gone the
// write ends quietly after its current step.
template <typename T> QCoro::Task<> run(Target<T> target, Steps<T> steps)
{
    if (!target.signedIn)
        co_return;
    QPointer<QObject> self = target.holder;
    QList<T> list = target.state.writableList();
    std::exception_ptr failure;
    try {
        steps.change(list);
        target.show(list);
        co_await steps.store();
        if (!self)
            co_return;
        if (steps.stored) {
            steps.stored(list);
            target.show(list);
        }
        if (steps.push) {
            co_await steps.push();
            if (!self)
                co_return;
        }
        if (steps.reload)
            co_await target.load();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    co_await recover(self, steps.failureLine, failure, target.reread ? target.reread : target.load);
    std::rethrow_exception(failure);
}

} // namespace HolderWrite
