/*
 * Computes the tab's figures and short texts from lists of transactions, keeping no state between
 * calls. For the cards, cashflow() splits a month into income and expense, and trend() sorts
 * expenses into day buckets and scales the axis to the tallest one. For the category charts,
 * NameTotals collects rows into ranked totals, which then feed grandTotal(), share() and the label
 * functions. Amounts are summed as 64-bit integers and become doubles for drawing, averages and
 * ratios.
 */
#include "presentation/summary/summary_figures.h"

#include "core/utils/currency_formatter.h"
#include "core/utils/safe_sum.h"
#include "domain/entities/date_text.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace SummaryFigures {

Cashflow cashflow(const QList<Transaction> &transactions)
{
    Cashflow c;
    for (const Transaction &t : transactions) {
        if (t.isExpense)
            c.expense = SafeSum::add(c.expense, t.amount);
        else
            c.income = SafeSum::add(c.income, t.amount);
    }
    c.net = SafeSum::sub(c.income, c.expense);
    return c;
}

QString netText(qint64 net)
{
    return net < 0 ? CurrencyFormat::full(net) : QStringLiteral("+") + CurrencyFormat::full(net);
}

int labelRoom(double maxY)
{
    // The first match wins, so the highest limit comes first: 250000000 takes 48, and exactly
    // 1000000000 takes 52.
    if (maxY >= 1000000000.0)
        return 52;
    if (maxY >= 100000000.0)
        return 48;
    return 45;
}

QString weekdayShort(const QDate &date)
{
    static const QString names[] = {QStringLiteral("Sen"), QStringLiteral("Sel"), QStringLiteral("Rab"),
                                    QStringLiteral("Kam"), QStringLiteral("Jum"), QStringLiteral("Sab"),
                                    QStringLiteral("Min")};
    // Qt numbers Monday 1 and Sunday 7; an invalid date gives 0 and ends as an empty string.
    const int d = date.dayOfWeek();
    return d >= 1 && d <= 7 ? names[d - 1] : QString();
}

Trend trend(const QList<Transaction> &expenses, const QDateTime &now)
{
    Trend r;
    const QDate today = now.date();
    // Calendar arithmetic: a day of 23 or 25 hours is still one day.
    for (int i = 0; i < trendDays; ++i)
        r.days[i] = today.addDays(i - (trendDays - 1));
    // The days run oldest first, so the distance from this date is the bucket: with today the
    // 10th, first is the 4th and an expense on the 6th goes to index 2.
    const QDate first = r.days.front();
    for (const Transaction &t : expenses) {
        const QDate d = DateText::localDay(t.date);
        // These checks keep the index within 0 to 6; without them a row could write outside the
        // fixed array.
        if (!d.isValid() || d < first || d > today)
            continue;
        const int i = int(first.daysTo(d));
        r.sums[i] = SafeSum::add(r.sums[i], t.amount);
    }
    double maxY = 0;
    for (int i = 0; i < trendDays; ++i) {
        r.points[i] = r.sums[i] > 0 ? double(r.sums[i]) : 0.0;
        r.total = SafeSum::add(r.total, r.sums[i]);
        maxY = std::max(maxY, r.points[i]);
    }
    r.average = double(r.total) / trendDays;
    // Without a positive day the axis would collapse to zero height, so a default range steps in.
    r.maxY = maxY == 0 ? emptyMaxY : maxY;
    r.topY = r.maxY * 1.25;
    // The top lies 3.75 steps up, so k runs from 1 to 3: a maxY of 300000 gives lines at 100000,
    // 200000 and 300000 under a top of 375000.
    const double step = r.maxY / 3;
    r.axisLabels.append({0, QString()});
    for (int k = 1; k * step < r.topY; ++k) {
        r.gridValues.append(k * step);
        r.axisLabels.append({k * step, CurrencyFormat::chartAxis(k * step)});
    }
    r.axisLabels.append({r.topY, CurrencyFormat::chartAxis(r.topY)});
    r.labelRoom = labelRoom(r.maxY);
    for (const QDate &d : r.days)
        r.weekdays.append(weekdayShort(d));
    return r;
}

namespace {
// Totals per name in first-seen order. A month holds few names, so looking
// along them costs less than hashing every row's name; past a handful of
// names a hash takes over.
class NameTotals
{
public:
    void add(const QString &name, qint64 amount)
    {
        const int i = find(name);
        if (i >= 0) {
            m_out[i].total = SafeSum::add(m_out[i].total, amount);
            return;
        }
        // Up to sixteen names are found by scanning. The seventeenth indexes the sixteen before it
        // and then itself; from then on find() relies on the hash alone, so each new name must
        // enter both containers.
        if (m_out.size() >= scanLimit) {
            if (m_index.isEmpty())
                for (int k = 0; k < m_out.size(); ++k)
                    m_index.insert(m_out.at(k).name, k);
            // The size before the append is the new entry's position, so this insert has to come
            // first.
            m_index.insert(name, int(m_out.size()));
        }
        m_out.append({name, amount});
    }
    // Largest first; equal totals keep the order their names first appeared in.
    QList<Entry> sorted()
    {
        std::stable_sort(m_out.begin(), m_out.end(), [](const Entry &a, const Entry &b) { return a.total > b.total; });
        // The list is moved out, so this must be the last call on the object: m_index no longer
        // matches m_out afterwards.
        return std::move(m_out);
    }

private:
    static constexpr int scanLimit = 16;
    int find(const QString &name) const
    {
        if (!m_index.isEmpty())
            return m_index.value(name, -1);
        for (int k = 0; k < m_out.size(); ++k)
            if (m_out.at(k).name == name)
                return k;
        return -1;
    }
    QList<Entry> m_out;
    QHash<QString, int> m_index;
};

const QString &entryName(const Transaction &t)
{
    // The reference points into the row or to the shared constant, so it must not outlive the row.
    return t.category.isEmpty() ? otherCategory : t.category;
}
} // namespace

QList<Entry> entries(const QList<Transaction> &transactions, bool expense)
{
    NameTotals totals;
    for (const Transaction &t : transactions)
        if (t.isExpense == expense)
            totals.add(entryName(t), t.amount);
    return totals.sorted();
}

EntriesByType entriesByType(const QList<Transaction> &transactions)
{
    NameTotals expense, income;
    for (const Transaction &t : transactions)
        (t.isExpense ? expense : income).add(entryName(t), t.amount);
    return {expense.sorted(), income.sorted()};
}

qint64 grandTotal(const QList<Entry> &entries)
{
    qint64 sum = 0;
    for (const Entry &e : entries)
        sum = SafeSum::add(sum, e.total);
    return sum;
}

double share(qint64 part, qint64 grand)
{
    // The ratio is not clamped: totals of 150 and -50 have a grand total of 100, and the first
    // share is 1.5.
    return grand >= 1 ? double(part) / double(grand) : 0.0;
}

QString pieShareText(double share)
{
    return QString::number(std::round(share * 1000) / 10, 'f', 1) + QLatin1Char('%');
}

QString listShareText(double share)
{
    // Each row is rounded on its own, so three equal entries show 33% each and add up to 99.
    return QString::number(qint64(std::round(share * 100))) + QLatin1Char('%');
}

QString barLabel(qint64 total)
{
    // Negative totals reach neither limit and are written in full: -2500 gives "Rp -2500".
    if (total >= 1000000)
        return QStringLiteral("Rp ") + QString::number(double(total) / 1000000, 'f', 1) + QStringLiteral("jt");
    if (total >= 1000)
        return QStringLiteral("Rp ") + QString::number(qint64(std::round(double(total) / 1000))) + QStringLiteral("rb");
    return QStringLiteral("Rp ") + QString::number(total);
}

std::optional<Category> categoryOf(const QString &name, bool expense, const QList<Category> &categories)
{
    // The type is compared too, or a name used in both types could return the wrong colour and
    // icon.
    for (const Category &c : categories)
        if (c.name == name && c.isExpense == expense)
            return c;
    return std::nullopt;
}

int centreIndex(const QList<Entry> &entries, const std::optional<QString> &selected)
{
    if (entries.isEmpty())
        return -1;
    if (selected)
        for (int i = 0; i < entries.size(); ++i)
            if (entries.at(i).name == *selected)
                return i;
    return 0;
}

} // namespace SummaryFigures
