/*
 * Runs coroutines that nobody awaits and turns their failures into logged warnings. Both detach
 * overloads end in guarded, which awaits the task inside a try block, so an exception is logged
 * there instead of vanishing with the dropped task.
 */
#include "core/async.h"

#include "core/errors.h"
#include "core/logging.h"

namespace Async {

namespace {
// The category is held by reference across suspensions, so it must outlive the task; the by-value
// parameters live in the coroutine frame.
QCoro::Task<> guarded(QCoro::Task<> task, const QLoggingCategory &category, QString what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qCWarning(category).noquote() << what << Errors::displayText(e);
    } catch (...) {
        qCWarning(category).noquote() << what << "unknown error";
    }
}
} // namespace

void detach(QCoro::Task<> task, const QLoggingCategory &category, QString what)
{
    // The returned task is dropped on purpose: QCoro keeps the coroutine
    // frame alive until it finishes.
    guarded(std::move(task), category, std::move(what));
}

void logFailure(const QLoggingCategory &category, const QString &prefix, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        qCWarning(category).noquote() << prefix + Errors::displayText(e);
    } catch (...) {
        qCWarning(category).noquote() << prefix + QStringLiteral("unknown error");
    }
}

void detach(QCoro::Task<> task)
{
    detach(std::move(task), lcApp(), QStringLiteral("Unhandled error:"));
}

} // namespace Async
