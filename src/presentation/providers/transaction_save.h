#pragma once

#include "domain/entities/transaction.h"
#include "presentation/providers/budget_check.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class NotificationNotifier;
class TransactionNotifier;

// The save of a transaction the user entered or confirmed, up to the point
// where the screen shows its outcome.
namespace TransactionSave {

struct Outcome
{
    std::optional<OverspendingResult> overspending; ///< a budget the row went over
    std::optional<QString> failure;                 ///< the failure's text; none once the row is stored
};

// Adds `transaction` through `holder`. A row that was stored although a later
// step failed counts as saved (saving again would store it twice); that step's
// failure is logged after `logPrefix`. Never raises.
QCoro::Task<Outcome> add(QPointer<TransactionNotifier> holder, Transaction transaction, QString logPrefix);

// The notice of a stored transaction in the notification list ("Pengeluaran
// Dicatat" with "-Rp ... • category"); a failure is only logged after `logPrefix`.
void announce(NotificationNotifier *notifications, bool isExpense, qint64 amount, const QString &category,
              const QString &logPrefix);

} // namespace TransactionSave
