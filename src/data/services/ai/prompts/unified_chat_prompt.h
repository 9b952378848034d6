#pragma once

#include <QString>

/// The chat prompt: record a transaction or answer a finance question.
QString buildUnifiedChatPrompt(const QString &message, const QString &financialContext);
