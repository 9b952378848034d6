#pragma once

#include "data/services/ai/ai_http_client.h"
#include "domain/entities/budget.h"
#include "domain/entities/goal.h"
#include "domain/entities/transaction.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>

// The one entry point through which the application uses the model services.
// Each operation builds its prompt, asks MiMo first and Gemini second, and
// reads the answer. An instance never changes after it is built; an operation
// keeps the client it started with alive until it ends, so the instance may
// be replaced (or destroyed) while operations run.
class AiService
{
public:
    explicit AiService(std::shared_ptr<const AiHttpClient> client);

    /// The model-service client this service uses.
    const AiHttpClient &client() const { return *m_client; }

    /// A sentence to a proposed transaction; raises the refusal sentence or
    /// "Gagal memproses teks. Silakan coba lagi.".
    QCoro::Task<Transaction> parseTextToTransaction(QString sentence) const;
    /// A receipt's recognised text to a proposed transaction; raises
    /// "Teks struk terlalu pendek untuk dianalisis.", a "Struk tidak valid"
    /// text or "Gagal menganalisis struk. Periksa koneksi internet.".
    QCoro::Task<Transaction> parseReceiptText(QString receiptText) const;
    /// A receipt photo to a proposed transaction through the MiMo image
    /// request only; every error reaches the caller as raised.
    QCoro::Task<Transaction> parseReceiptImage(QString imagePath) const;
    /// The chat's answer: {"type": "question", "answer"} or the transaction
    /// map; raises "Gagal menghubungi AI. Pastikan terhubung ke internet.".
    QCoro::Task<QVariantMap> handleUnifiedChat(QString message, QList<Transaction> transactions, QList<Budget> budgets,
                                               QList<Goal> goals, QList<ChatTurn> conversationHistory) const;
    /// Three sentences of insight on the present month, or the fixed text
    /// when no transaction lies in it; raises the same final error as the chat.
    QCoro::Task<QString> generateMonthlyInsight(QList<Transaction> transactions, QList<Budget> budgets,
                                                QList<Goal> goals) const;

    /// The present month's figures that the chat and insight prompts carry.
    static QString buildFinancialContext(const QList<Transaction> &transactions, const QList<Budget> &budgets,
                                         const QList<Goal> &goals, const QDateTime &now);
    /// Gemini's response schema of a sentence (JSON text, members in order).
    static QByteArray transactionSchema();
    /// Gemini's response schema of a receipt (JSON text, members in order).
    static QByteArray receiptSchema();
    /// Image files above this size are scaled down and re-encoded as JPEG.
    static constexpr qint64 maxImageBytes = 15 * 1024 * 1024;

private:
    std::shared_ptr<const AiHttpClient> m_client;
};
