/*
 * Stores a transaction through its holder and posts the notice for a stored one, as two separate
 * steps. The first awaits the holder and turns standard exceptions into an Outcome, whose failure
 * text tells a caller whether the row was saved. The second builds the notice from plain values
 * and needs no holder, so a failing notice cannot alter an Outcome already returned.
 */
#include "presentation/providers/transaction_save.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/utils/currency_formatter.h"
#include "presentation/providers/notification_provider.h"
#include "presentation/providers/transaction_provider.h"

namespace TransactionSave {

QCoro::Task<Outcome> add(QPointer<TransactionNotifier> holder, Transaction transaction, QString logPrefix)
{
    Outcome outcome;
    try {
        if (!holder)
            throw UserException(QStringLiteral("Sesi tidak aktif. Silakan login ulang untuk menyimpan transaksi."));
        QCoro::Task<std::optional<OverspendingResult>> adding = holder->addTransaction(std::move(transaction));
        outcome.overspending = co_await std::move(adding);
    } catch (const TransactionStoredError &e) {
        // Failure stays empty here, so the caller reads the row as saved. Overspending is empty as
        // well, because the exception skipped its assignment.
        qCWarning(lcUi).noquote() << logPrefix + QStringLiteral("tersimpan, tetapi langkah berikutnya gagal: ") +
                                         Errors::displayText(e);
    } catch (const std::exception &e) {
        outcome.failure = Errors::displayText(e);
    }
    co_return outcome;
}

void announce(NotificationNotifier *notifications, bool isExpense, qint64 amount, const QString &category,
              const QString &logPrefix)
{
    if (!notifications)
        return;
    try {
        const QString body = (isExpense ? QStringLiteral("-") : QStringLiteral("+")) + CurrencyFormat::full(amount) +
                             QStringLiteral(" \u2022 ") + category;
        notifications->add(isExpense ? QStringLiteral("Pengeluaran Dicatat") : QStringLiteral("Pemasukan Dicatat"),
                           body, NotificationType::success);
    } catch (const std::exception &e) {
        qCWarning(lcUi).noquote() << logPrefix + QStringLiteral("pemberitahuan gagal: ") + Errors::displayText(e);
    }
}

} // namespace TransactionSave
