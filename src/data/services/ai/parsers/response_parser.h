#pragma once

#include "domain/entities/transaction.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Turns a model's text answer into what the application works with: a
// proposed transaction from a sentence or a receipt, or the chat's result.
// Failures are AiAnswerException; only those can be the model's refusal.
class AiResponseParser
{
public:
    AiResponseParser() = delete;

    /// The words by which a sentence's refusal is recognised.
    static QString sentenceRefusalWords();
    /// The words by which a receipt's refusal is recognised.
    static QString receiptRefusalWords();
    /// The seven category names a model may choose.
    static const QStringList &modelCategories();

    /// The proposed transaction of a sentence's answer; its amount is checked
    /// against the local reading of `sentence` (the sentence as prompted).
    /// An amount that stays too large raises AiAmountTooLargeException.
    static Transaction parseTransactionResponse(const QString &answer, const QString &sentence);
    /// The proposed transaction of a receipt's answer; a total too large
    /// raises AiAmountTooLargeException.
    static Transaction parseReceiptResponse(const QString &answer);
    /// The chat result: {"type": "question", "answer": text} or the model's
    /// transaction object ("type" "transaction", "amount", "isExpense",
    /// "category", "note"), checked and cleaned; an amount too large is the
    /// question answered by AiAmountTooLargeException::text(). Never fails.
    static QVariantMap parseUnifiedResponse(const QString &answer);

    /// The text from the first "{" through the last "}" once code fences are
    /// removed; raises "Tidak ditemukan JSON dalam respons".
    static QString extractJsonObject(const QString &answer);
    /// The model's amount, or the local reading when that is sure and the
    /// model's is more than a hundred times off.
    static qint64 reconcileAmountWithText(qint64 modelAmount, const QString &sentence);
};
