#pragma once

#include "domain/entities/category.h"
#include "domain/entities/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Every figure of the summary tab, as plain functions of the transactions
// and "now". Sums stop at the 64-bit limit (SafeSum); what is drawn never
// goes below 0, while the texts carry the real sums.
namespace SummaryFigures {

// --- cashflow ---
struct Cashflow
{
    qint64 income = 0;
    qint64 expense = 0;
    qint64 net = 0;
    bool negative() const { return net < 0; }
};
Cashflow cashflow(const QList<Transaction> &transactions);
/// The net as the net box writes it: "+Rp 0", "+Rp 5.000", "-Rp 250.000".
QString netText(qint64 net);

// --- seven-day expense trend ---
inline constexpr int trendDays = 7;
inline constexpr double emptyMaxY = 100000;

struct AxisLabel
{
    double value = 0;
    QString text;
};

struct Trend
{
    std::array<QDate, trendDays> days{};    ///< today - 6 ... today, local calendar
    std::array<qint64, trendDays> sums{};   ///< real sum of each day
    std::array<double, trendDays> points{}; ///< the drawn y of each day (never below 0)
    qint64 total = 0;                       ///< the seven days' sum
    double average = 0;                     ///< total / 7
    double maxY = emptyMaxY;
    double topY = emptyMaxY * 1.25;
    QList<double> gridValues;    ///< multiples of maxY / 3 strictly inside (0, topY)
    QList<AxisLabel> axisLabels; ///< bottom to top: 0 (""), the multiples, the top
    int labelRoom = 45;
    QStringList weekdays; ///< one short weekday per day
};
/// The buckets and axis of `expenses` for the local day of `now`. An
/// expense counts on the local date of its instant; one outside the seven
/// days counts nowhere.
Trend trend(const QList<Transaction> &expenses, const QDateTime &now);
/// The room the left labels take for a range whose largest day is `maxY`.
int labelRoom(double maxY);
/// "Sen" ... "Min" for a date.
QString weekdayShort(const QDate &date);

// --- category charts ---
inline constexpr int topCount = 4;
inline constexpr double emptyBarMax = 100000;
inline const QString otherCategory = QStringLiteral("Lainnya");

struct Entry
{
    QString name;
    qint64 total = 0;
};
/// The totals per category name of the transactions of one type, largest
/// first; "" adds into "Lainnya"; equal totals keep first-seen order.
QList<Entry> entries(const QList<Transaction> &transactions, bool expense);
struct EntriesByType
{
    QList<Entry> expense;
    QList<Entry> income;
    const QList<Entry> &of(bool isExpense) const { return isExpense ? expense : income; }
};
/// The entries of both types in one pass over the rows.
EntriesByType entriesByType(const QList<Transaction> &transactions);
qint64 grandTotal(const QList<Entry> &entries);
/// part / grand, 0 when grand is below 1.
double share(qint64 part, qint64 grand);
/// The pie centre's share: one decimal with a point, "50.0%".
QString pieShareText(double share);
/// A list row's share: a whole number, "50%".
QString listShareText(double share);
/// The label over a bar: "Rp 1.5jt", "Rp 300rb", "Rp 950".
QString barLabel(qint64 total);
/// The category of an entry among `categories` (same name and type); none: the fallback.
std::optional<Category> categoryOf(const QString &name, bool expense, const QList<Category> &categories);
/// The entry the pie centres on: the one named `selected`, else the first; -1 without entries.
int centreIndex(const QList<Entry> &entries, const std::optional<QString> &selected);
/// The colour slot of the pie's fallback palette for entry `index`: 0..3.
inline int fallbackSlot(int index)
{
    return index % 4;
}

} // namespace SummaryFigures
