#pragma once

#include "coro_wait.h"
#include "data/services/local_db_service/local_db_service.h"

#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace DbTest {

// Runs a task to its end on the test thread and raises what it raised.
template <typename T> T await(QCoro::Task<T> task)
{
    return TestSupport::wait(std::move(task));
}

// The message of what the task raised; empty when it completed.
template <typename T> QString errorOf(QCoro::Task<T> task)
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
