#pragma once

#include "core/errors.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace TestSupport {

// Runs a coroutine to its end in a nested event loop and hands back its
// result, or rethrows its exception (QCoro::waitFor swallows exceptions and
// then never returns). A coroutine still running after `limit` aborts the
// test process: its frame would outlive this call.
template <typename T> T wait(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(120))
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(task);
            else
                result = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        QTimer::singleShot(limit, &loop, [&] {
            if (!done)
                qFatal("TestSupport::wait: coroutine still running after the limit");
        });
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// The message of the failure a task raises, or "<no failure>" when it
// succeeds (so a comparison with the expected message fails readably).
template <typename T> QString failureOf(QCoro::Task<T> task)
{
    try {
        wait(std::move(task));
    } catch (const AppException &e) {
        return e.message();
    }
    return QStringLiteral("<no failure>");
}

} // namespace TestSupport
