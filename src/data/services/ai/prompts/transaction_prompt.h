#pragma once

#include <QString>

/// The prompt that asks a model for one transaction (or the refusal) in a sentence.
QString buildTransactionExtractionPrompt(const QString &sentence);
