/*
 * Turns an overspending result into a message and severity and hands both to the window's shared
 * toast controller; show takes its wording from of.
 */
#include "budget_warning_toast.h"

#include "core/utils/currency_formatter.h"
#include "presentation/dashboard/budget_figures.h"

namespace BudgetWarningToast {

Toast of(const QString &category, const OverspendingResult &result)
{
    const QString figures =
        QStringLiteral("(%1 / %2)").arg(CurrencyFormat::full(result.spent), CurrencyFormat::full(result.limit));
    if (result.threshold >= 1.0) {
        return Toast{QStringLiteral("Anggaran %1 MELAMPAUI BATAS! %2").arg(category, figures),
                     ToastController::ToastType::error};
    }
    const qint64 percent = BudgetFigures::thresholdPercent(result.threshold).value_or(0);
    // The three-argument arg fills its places in one pass, so a category name that itself contains
    // "%2" is not expanded again.
    return Toast{QStringLiteral("Anggaran %1 sudah mencapai %2%! %3").arg(category, QString::number(percent), figures),
                 ToastController::ToastType::warning};
}

void show(const QString &category, const OverspendingResult &result)
{
    const Toast t = of(category, result);
    ToastController::instance()->show(t.message, t.type);
}

} // namespace BudgetWarningToast
