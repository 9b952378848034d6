#pragma once

#include "core/errors.h"
#include "core/utils/amount_limit.h"
#include "core/utils/currency_formatter.h"

// A failed request to a model service: not configured, time-out, transport
// failure, an error status or an answer that cannot be read. Its text never
// holds a key, a bearer token or the request's address.
class AiServiceException : public UserException
{
public:
    using UserException::UserException;
};

// A model answer that the answer parser could not turn into a result. Only
// these errors can be the model's refusal; a failed request never is.
class AiAnswerException : public UserException
{
public:
    AiAnswerException(QString message, bool refusal) : UserException(std::move(message)), m_refusal(refusal) {}
    /// True when the model refused the input, so no other service is asked.
    bool isRefusal() const noexcept { return m_refusal; }

private:
    bool m_refusal;
};

// A model read an amount at or beyond what a sentence, a receipt or a chat
// answer may state (AmountLimit::statedBelow), so nothing can be recorded.
// No refusal: another service may read the amount otherwise; when none gives
// a result, this sentence is what the user reads.
class AiAmountTooLargeException : public AiAnswerException
{
public:
    AiAmountTooLargeException() : AiAnswerException(text(), false) {}
    /// "Nominal terlalu besar untuk dicatat. Maksimal Rp 999.999.999.999."
    static QString text()
    {
        return QStringLiteral("Nominal terlalu besar untuk dicatat. Maksimal ") +
               CurrencyFormat::full(qint64(AmountLimit::statedBelow) - 1) + QLatin1Char('.');
    }
};
