#pragma once

#include <QString>

/// The prompt for three sentences of insight on this month's figures.
QString buildMonthlyInsightPrompt(const QString &financialContext);
