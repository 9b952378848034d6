#pragma once

#include <QLoggingCategory>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>

namespace Async {

// Starts a coroutine without awaiting it. Every exception it raises is caught
// and written to the log under `what`; nothing escapes into the event loop.
void detach(QCoro::Task<> task, const QLoggingCategory &category, QString what);
void detach(QCoro::Task<> task);

// Writes `prefix` and the failure's text to `category`.
void logFailure(const QLoggingCategory &category, const QString &prefix, std::exception_ptr failure);

} // namespace Async
