#include "core/utils/currency_formatter.h"

#include <cmath>

namespace {

constexpr quint64 kMillion = 1000000ULL;
constexpr quint64 kMilliard = 1000000000ULL;
// 2^63: every finite real below it converts to qint64 without overflow.
constexpr double kTwoPow63 = 9223372036854775808.0;

quint64 magnitude(qint64 amount)
{
    // Negating in unsigned arithmetic also covers the most negative value.
    return amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
}

QString groupThousands(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits.at(i);
    }
    return out;
}

QString fullFromDigits(bool negative, const QString &digits)
{
    return (negative ? QStringLiteral("-Rp ") : QStringLiteral("Rp ")) + groupThousands(digits);
}

// A count of tenths written with at most one decimal and a decimal comma.
QString tenthsText(quint64 tenths)
{
    if (tenths % 10 == 0)
        return QString::number(tenths / 10);
    return QString::number(tenths / 10) + QLatin1Char(',') + QString::number(tenths % 10);
}

// Tenths of `a / unit`, a half rounded up. Integer arithmetic keeps the
// rounding exact where a real division would land just below the half;
// `a + unit / 20` cannot overflow because `a` is at most 2^63.
quint64 roundedTenths(quint64 a, quint64 unit)
{
    const quint64 tenth = unit / 10;
    return (a + tenth / 2) / tenth;
}

QString compactMagnitude(quint64 a)
{
    if (a >= kMilliard)
        return QStringLiteral("Rp ") + tenthsText(roundedTenths(a, kMilliard)) + QStringLiteral(" Miliar");
    return QStringLiteral("Rp ") + tenthsText(roundedTenths(a, kMillion)) + QStringLiteral(" Juta");
}

qint64 roundToRupiah(double amount, bool *fits)
{
    const double r = std::round(amount);
    *fits = std::isfinite(r) && std::fabs(r) < kTwoPow63;
    return *fits ? qint64(r) : 0;
}

} // namespace

QString CurrencyFormat::full(qint64 amount)
{
    return fullFromDigits(amount < 0, QString::number(magnitude(amount)));
}

QString CurrencyFormat::full(double amount)
{
    if (!std::isfinite(amount))
        return full(qint64(0));
    bool fits = false;
    const qint64 whole = roundToRupiah(amount, &fits);
    if (fits)
        return full(whole);
    // Beyond 64 bits a real is still a whole number; write its digits.
    const double r = std::round(amount);
    return fullFromDigits(r < 0, QString::number(std::fabs(r), 'f', 0));
}

QString CurrencyFormat::compact(qint64 amount)
{
    const quint64 a = magnitude(amount);
    if (a >= kMillion)
        return compactMagnitude(a);
    return full(amount);
}

QString CurrencyFormat::chartCenter(qint64 amount)
{
    if (magnitude(amount) >= kMilliard)
        return compact(amount);
    const QString text = full(amount);
    return text.size() <= 16 ? text : compact(amount);
}

QString CurrencyFormat::chartAxis(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double v = std::fabs(value);
    if (v == std::floor(v) && v < kTwoPow63) {
        // Whole values take the exact integer path, so an axis label agrees
        // with `compact` of the same amount.
        const quint64 a = quint64(v);
        if (a >= kMilliard)
            return tenthsText(roundedTenths(a, kMilliard)) + QLatin1Char('M');
        if (a >= kMillion)
            return tenthsText(roundedTenths(a, kMillion)) + QStringLiteral("jt");
        if (a >= 1000)
            return QString::number((a + 500) / 1000) + QStringLiteral("rb");
        return QString::number(a);
    }
    if (v >= double(kMilliard))
        return decimalId(v / double(kMilliard)) + QLatin1Char('M');
    if (v >= double(kMillion))
        return decimalId(v / double(kMillion)) + QStringLiteral("jt");
    if (v >= 1000)
        return QString::number(qint64(std::round(v / 1000))) + QStringLiteral("rb");
    return QString::number(qint64(std::round(v)));
}

QString CurrencyFormat::decimalId(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("0");
    double y = std::round(x * 10) / 10;
    if (y == 0)
        y = 0; // no "-0"
    if (y == std::round(y))
        return QString::number(std::round(y), 'f', 0);
    return QString::number(y, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString CurrencyFormatQml::full(double amount) const
{
    return CurrencyFormat::full(amount);
}

QString CurrencyFormatQml::compact(double amount) const
{
    if (!std::isfinite(amount))
        return CurrencyFormat::full(qint64(0));
    bool fits = false;
    const qint64 whole = roundToRupiah(amount, &fits);
    if (fits)
        return CurrencyFormat::compact(whole);
    return QStringLiteral("Rp ") + CurrencyFormat::decimalId(std::fabs(amount) / double(kMilliard)) +
           QStringLiteral(" Miliar");
}

QString CurrencyFormatQml::chartCenter(double amount) const
{
    bool fits = false;
    const qint64 whole = roundToRupiah(amount, &fits);
    if (!fits)
        return compact(amount);
    return CurrencyFormat::chartCenter(whole);
}

QString CurrencyFormatQml::chartAxis(double value) const
{
    return CurrencyFormat::chartAxis(value);
}
