#pragma once

#include "presentation/providers/transaction_provider.h"
#include "presentation/widgets/toast_controller.h"

#include <QString>

// The toast that replaces the success toast when a saved expense crossed its
// category's budget line: over the limit an error, else a warning naming the
// crossed threshold as the same whole percentage the holder's in-app warning names.
namespace BudgetWarningToast {

struct Toast
{
    QString message;
    ToastController::ToastType type = ToastController::ToastType::warning;
};

/// The toast for `category` and the holder's answer `result`.
Toast of(const QString &category, const OverspendingResult &result);
/// Shows it on the window's toast.
void show(const QString &category, const OverspendingResult &result);

} // namespace BudgetWarningToast
