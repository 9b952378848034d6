#pragma once

#include "data/services/local_db_service/local_db_service.h"

#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

// Runs a task to its end on the test thread. Exceptions are carried out of
// the coroutine and raised again here (QCoro's waitFor alone would never
// return when the task raises).
namespace DbTest {

namespace detail {
template<typename T>
QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, std::exception_ptr *error)
{
    try {
        co_return co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> captureVoid(QCoro::Task<> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

template<typename T>
T await(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<T> result = QCoro::waitFor(detail::capture(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<> task)
{
    std::exception_ptr error;
    QCoro::waitFor(detail::captureVoid(std::move(task), &error));
    if (error)
        std::rethrow_exception(error);
}

// The message of what the task raised; empty when it completed.
template<typename T>
QString errorOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const AppException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Runs SQL on the service's thread and waits (fixtures and checks).
inline QList<SqlRow> rows(LocalDbService &db, const QString &sql, const QVariantList &args = {})
{
    return await(db.query(sql, args));
}
inline QVariant scalar(LocalDbService &db, const QString &sql, const QVariantList &args = {})
{
    const QList<SqlRow> r = rows(db, sql, args);
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().values().first();
}
inline void exec(LocalDbService &db, const QString &sql, const QVariantList &args = {})
{
    await(db.execute(sql, args));
}

} // namespace DbTest
