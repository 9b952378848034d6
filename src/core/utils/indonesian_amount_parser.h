#pragma once

#include <QString>

#include <optional>

// One candidate amount found in a sentence.
struct AmountParseResult
{
    qint64 amount = 0;     ///< whole rupiah, above 0 and below 10^12
    qsizetype start = 0;   ///< offset of the match in the lower-cased, trimmed text
    double confidence = 0; ///< 0.95, 0.90, 0.88 or 0.75, by the pattern that matched
};

// Finds the most likely rupiah amount in a free Indonesian sentence
// ("beli kopi 50rb", "Rp 50.000") without any model service. Used to confirm
// or correct the amount a model read from the same sentence.
class IndonesianAmountParser
{
public:
    IndonesianAmountParser() = delete;

    /// The best candidate of the sentence, or none when it holds no usable amount.
    /// Only the first `maxInputLength` characters are read.
    static std::optional<AmountParseResult> findBest(const QString &text);

    /// How much of a sentence is read, so no input can stall the interface.
    static constexpr qsizetype maxInputLength = 1000;

    /// The reading of one number token ("50.000", "1,5", "2.5"); none when its
    /// groups fit no rule. Public for tests.
    static std::optional<double> parseNumericToken(const QString &token, bool forceThousandSeparator = false);
};
