#pragma once

#include "core/errors.h"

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
