#include "core/utils/indonesian_amount_parser.h"

#include "core/utils/amount_limit.h"

#include <QList>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double kAmountLimit = AmountLimit::statedBelow;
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
             QStringLiteral(
                 R"((?:rp\.?\s*)?(\d+(?:[.,]\d+)*)\s*(ribu|rebu|rbu|rb|k|jt|juta|mio|miliar|milyar|milliar|bio|billion)\b)"),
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

std::optional<double> readNumberSlow(const QString &s)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Digits with at most one point between digits, and at most 15 digits in
// all: read exactly as QString::toDouble reads them (the whole digits fit a
// double exactly, as does the power of ten, so the one division rounds
// correctly) without its locale machinery. Anything else goes to toDouble.
std::optional<double> readNumber(QStringView s)
{
    constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qint64 mantissa = 0;
    int digits = 0;
    int fraction = -1; // digits after the point, -1 without a point
    bool fast = !s.isEmpty();
    for (qsizetype i = 0; i < s.size() && fast; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            mantissa = mantissa * 10 + (c - u'0');
            fast = ++digits <= 15;
            if (fraction >= 0)
                ++fraction;
        } else if (c == u'.' && fraction < 0 && digits > 0) {
            fraction = 0;
        } else {
            fast = false;
        }
    }
    if (fast && fraction != 0)
        return fraction > 0 ? double(mantissa) / powers[fraction] : double(mantissa);
    return readNumberSlow(s.toString());
}

std::optional<double> readNumber(const QString &s)
{
    return readNumber(QStringView(s));
}

std::optional<AmountParseResult> fromMatch(const QString &token, const QString &unit, qsizetype start,
                                           double confidence, bool forceThousandSeparator,
                                           const std::function<bool()> &largeScale)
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
    if (amount < kLargeScaleMinimum && largeScale())
        return std::nullopt;
    return AmountParseResult{qint64(amount), start, confidence};
}

} // namespace

namespace {

// The token with every `drop` removed and every `from` turned into `to`,
// read as a number; built on the stack, tokens being short.
std::optional<double> readEdited(QStringView token, char16_t drop, char16_t from = 0, char16_t to = 0)
{
    QVarLengthArray<char16_t, 64> out;
    for (const QChar ch : token) {
        const char16_t c = ch.unicode();
        if (c == drop)
            continue;
        out.append(c == from ? to : c);
    }
    return readNumber(QStringView(out.constData(), out.size()));
}

struct Groups
{
    qsizetype count = 0;       // groups between the separators
    qsizetype secondSize = 0;  // length of the second group
    bool laterAllThree = true; // every group after the first has three characters
};

Groups groupsOf(QStringView token, QChar separator)
{
    Groups g;
    qsizetype size = 0;
    const auto close = [&] {
        if (g.count == 1)
            g.secondSize = size;
        if (g.count >= 1 && size != 3)
            g.laterAllThree = false;
        ++g.count;
        size = 0;
    };
    for (const QChar ch : token) {
        if (ch == separator)
            close();
        else
            ++size;
    }
    close();
    return g;
}

} // namespace

std::optional<double> IndonesianAmountParser::parseNumericToken(const QString &rawToken, bool forceThousandSeparator)
{
    const QString token = rawToken.trimmed().toLower();
    if (token.isEmpty())
        return std::nullopt;

    if (forceThousandSeparator)
        return readEdited(token, u'.');

    const bool hasDot = token.contains(QLatin1Char('.'));
    const bool hasComma = token.contains(QLatin1Char(','));
    if (hasDot && hasComma) {
        // Indonesian style: points group thousands, the comma marks decimals.
        return readEdited(token, u'.', u',', u'.');
    }
    if (hasDot) {
        const Groups groups = groupsOf(token, QLatin1Char('.'));
        if (groups.count == 2 && groups.secondSize <= 2)
            return readNumber(token);
        if (groups.laterAllThree)
            return readEdited(token, u'.');
        if (groups.count == 2 && groups.secondSize >= 4)
            return readNumber(token);
        // Such as "1.50.000": no rule reads it, so it is no number.
        return std::nullopt;
    }
    if (hasComma) {
        const Groups groups = groupsOf(token, QLatin1Char(','));
        if (groups.count == 2 && groups.secondSize <= 2)
            return readEdited(token, u'.', u',', u'.'); // no points here: only the comma changes
        return readEdited(token, u',');
    }
    return readNumber(token);
}

std::optional<AmountParseResult> IndonesianAmountParser::findBest(const QString &input)
{
    const QString text = input.left(maxInputLength).toLower().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Every pattern needs an ASCII digit; most sentences without one are
    // turned away here before any expression runs.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;

    std::optional<bool> largeScale; // looked up only once a candidate needs it
    const auto impliesLargeScale = [&] {
        if (!largeScale)
            largeScale = textImpliesLargeScale(text);
        return *largeScale;
    };
    // The patterns run in falling confidence, and the best candidate is the
    // one of highest confidence (the later mention between equals): the
    // first pattern that gives any candidate decides, so the rest need not run.
    for (const Pattern &p : patterns()) {
        std::optional<AmountParseResult> best;
        auto it = p.regex.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString unit = p.hasUnit ? m.captured(2) : QString();
            if (auto c = fromMatch(m.captured(1), unit, m.capturedStart(0), p.confidence, p.forceThousandSeparator,
                                   impliesLargeScale))
                best = c; // matches come in text order: a later one wins
        }
        if (best)
            return best;
    }
    return std::nullopt;
}
