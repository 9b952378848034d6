#pragma once

#include "core/errors.h"
#include "presentation/providers/background_task_provider.h"

// Background-task services with no model behind them: every reading fails
// at once with "Gagal", so a task started against them ends failed.
class NoTaskServices : public BackgroundTaskServices
{
public:
    QCoro::Task<Transaction> parseReceiptImage(QString) override
    {
        fail();
        co_return {};
    }
    QCoro::Task<Transaction> parseReceiptText(QString) override
    {
        fail();
        co_return {};
    }
    QCoro::Task<Transaction> parseTextToTransaction(QString) override
    {
        fail();
        co_return {};
    }
    QCoro::Task<ReceiptScanResult> scanReceipt(QString) override
    {
        fail();
        co_return {};
    }
    Transaction buildTransactionFromParse(const ReceiptParse &) override { return {}; }

private:
    [[noreturn]] static void fail() { throw AppException(QStringLiteral("Gagal")); }
};
