#include "core/utils/indonesian_amount_parser.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAmountLimit = 1e12;
constexpr double kLargeScaleMinimum = 1e6;

struct Pattern
{
    QRegularExpression regex;
    double confidence;
    bool hasUnit;
    bool forceThousandSeparator;
};

const QList<Pattern> &patterns()
{
    static const QRegularExpression::PatternOptions opts = QRegularExpression::CaseInsensitiveOption;
    static const QList<Pattern> list{
        {QRegularExpression(
             QStringLiteral(R"((?:rp\.?\s*)?(\d+(?:[.,]\d+)*)\s*(ribu|rebu|rbu|rb|k|jt|juta|mio|miliar|milyar|milliar|bio|billion)\b)"),
             opts),
         0.95, true, false},
        {QRegularExpression(QStringLiteral(R"((?:rp\.?\s*)?(\d+(?:[.,]\d+)*)\s*(rb|rbu|k|jt)\b)"), opts), 0.90, true,
         false},
        {QRegularExpression(QStringLiteral(R"((?:rp\.?\s*)?(\d{1,3}(?:\.\d{3})+)(?!\d))"), opts), 0.88, false, true},
        {QRegularExpression(QStringLiteral(R"((?:rp\.?\s*)?(\d{4,})(?!\d))"), opts), 0.75, false, false},
    };
    return list;
}

std::optional<double> multiplierOf(const QString &unit)
{
    static const QStringList thousands{QStringLiteral("k"), QStringLiteral("rb"), QStringLiteral("rbu"),
                                       QStringLiteral("ribu"), QStringLiteral("rebu")};
    static const QStringList millions{QStringLiteral("jt"), QStringLiteral("juta"), QStringLiteral("mio")};
    static const QStringList milliards{QStringLiteral("miliar"), QStringLiteral("milyar"), QStringLiteral("milliar"),
                                       QStringLiteral("bio"), QStringLiteral("billion")};
    const QString u = unit.toLower();
    if (thousands.contains(u))
        return 1e3;
    if (millions.contains(u))
        return 1e6;
    if (milliards.contains(u))
        return 1e9;
    return std::nullopt;
}

bool textImpliesLargeScale(const QString &text)
{
    // A plain substring test: "biola" counts for "bio", as intended.
    static const QStringList words{QStringLiteral("miliar"), QStringLiteral("milyar"), QStringLiteral("milliar"),
                                   QStringLiteral("bio"), QStringLiteral("billion")};
    return std::any_of(words.begin(), words.end(), [&](const QString &w) { return text.contains(w); });
}

std::optional<double> readNumber(const QString &s)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<AmountParseResult> fromMatch(const QString &token, const QString &unit,
                                           qsizetype start, double confidence, bool forceThousandSeparator,
                                           bool largeScale)
{
    const std::optional<double> value = IndonesianAmountParser::parseNumericToken(token, forceThousandSeparator);
    if (!value || !(*value > 0))
        return std::nullopt;
    double amount = *value;
    if (!unit.isEmpty()) {
        const std::optional<double> mult = multiplierOf(unit);
        if (!mult)
            return std::nullopt;
        amount *= *mult;
    }
    amount = std::round(amount); // half away from zero
    if (!(amount > 0) || !(amount < kAmountLimit))
        return std::nullopt;
    if (largeScale && amount < kLargeScaleMinimum)
        return std::nullopt;
    return AmountParseResult{qint64(amount), start, confidence};
}

} // namespace

std::optional<double> IndonesianAmountParser::parseNumericToken(const QString &rawToken, bool forceThousandSeparator)
{
    const QString token = rawToken.trimmed().toLower();
    if (token.isEmpty())
        return std::nullopt;

    if (forceThousandSeparator)
        return readNumber(QString(token).remove(QLatin1Char('.')));

    const bool hasDot = token.contains(QLatin1Char('.'));
    const bool hasComma = token.contains(QLatin1Char(','));
    if (hasDot && hasComma) {
        // Indonesian style: points group thousands, the comma marks decimals.
        QString s = token;
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        return readNumber(s);
    }
    if (hasDot) {
        const QStringList groups = token.split(QLatin1Char('.'));
        if (groups.size() == 2 && groups[1].size() <= 2)
            return readNumber(token);
        const bool allThree = std::all_of(groups.begin() + 1, groups.end(),
                                          [](const QString &g) { return g.size() == 3; });
        if (allThree)
            return readNumber(groups.join(QString()));
        if (groups.size() == 2 && groups[1].size() >= 4)
            return readNumber(token);
        // Such as "1.50.000": no rule reads it, so it is no number.
        return std::nullopt;
    }
    if (hasComma) {
        const QStringList groups = token.split(QLatin1Char(','));
        if (groups.size() == 2 && groups[1].size() <= 2)
            return readNumber(groups[0] + QLatin1Char('.') + groups[1]);
        return readNumber(QString(token).remove(QLatin1Char(',')));
    }
    return readNumber(token);
}

std::optional<AmountParseResult> IndonesianAmountParser::findBest(const QString &input)
{
    const QString text = input.left(maxInputLength).toLower().trimmed();
    if (text.isEmpty())
        return std::nullopt;

    const bool largeScale = textImpliesLargeScale(text);
    QList<AmountParseResult> candidates;
    for (const Pattern &p : patterns()) {
        auto it = p.regex.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString unit = p.hasUnit ? m.captured(2) : QString();
            if (auto c = fromMatch(m.captured(1), unit, m.capturedStart(0), p.confidence,
                                   p.forceThousandSeparator, largeScale))
                candidates.append(*c);
        }
    }
    if (candidates.isEmpty())
        return std::nullopt;
    // Highest confidence first; between equals the later mention wins.
    const auto best = std::min_element(candidates.begin(), candidates.end(),
                                       [](const AmountParseResult &a, const AmountParseResult &b) {
                                           if (a.confidence != b.confidence)
                                               return a.confidence > b.confidence;
                                           return a.start > b.start;
                                       });
    return *best;
}
