/*
 * Derives what the goal views show from a goal's amounts, colour and deadline. reached() is the
 * shared test behind the accent colour and the status line, and daysLeft() is the shared day count
 * behind the status line and the card order. Nothing is stored apart from the constant icon table,
 * and the caller passes in today's date, so results for one day agree with each other.
 */
#include "presentation/dashboard/goal_status.h"

#include "domain/entities/date_text.h"

#include <QLocale>

#include <algorithm>

namespace GoalStatus {

const QList<GoalIcon> &goalIcons()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const QList<GoalIcon> icons = {
        {QStringLiteral("target"), targetCodePoint}, {QStringLiteral("piggyBank"), Glyph::piggyBank},
        {QStringLiteral("trophy"), Glyph::trophy},   {QStringLiteral("star"), Glyph::star},
        {QStringLiteral("heart"), Glyph::heart},     {QStringLiteral("laptop"), Glyph::laptop},
        {QStringLiteral("car"), Glyph::car},         {QStringLiteral("home"), Glyph::home},
    };
    return icons;
}

char32_t iconCodePoint(QStringView key)
{
    for (const GoalIcon &icon : goalIcons()) {
        if (icon.key == key)
            return icon.codePoint;
    }
    return targetCodePoint;
}

QString iconGlyph(QStringView key)
{
    const char32_t cp = iconCodePoint(key);
    return QString::fromUcs4(&cp, 1);
}

double progress(const Goal &goal)
{
    return goal.targetAmount < 1 ? 0.0 : double(goal.currentAmount) / double(goal.targetAmount);
}

int percent(const Goal &goal)
{
    if (goal.targetAmount < 1 || goal.currentAmount <= 0)
        return 0;
    // Answered before the division, so the quotient below stays under 100 and fits an int.
    // Truncation keeps 199 of 200 at 99, so 100 appears only for a reached goal.
    if (goal.currentAmount >= goal.targetAmount)
        return 100;
    return int(__int128(goal.currentAmount) * 100 / goal.targetAmount);
}

bool reached(const Goal &goal)
{
    return goal.currentAmount >= goal.targetAmount;
}

QColor color(const Goal &goal)
{
    // The cast keeps the low 32 bits, which hold alpha, red, green and blue.
    return QColor::fromRgba(QRgb(quint32(goal.colorValue)));
}

QColor accentColor(const Goal &goal)
{
    return reached(goal) ? QColor::fromRgba(StatusColors::green) : color(goal);
}

QDate deadlineDate(const Goal &goal)
{
    return DateText::localDay(goal.deadline);
}

qint64 daysLeft(const Goal &goal, const QDate &today)
{
    return today.daysTo(deadlineDate(goal));
}

QString deadlineText(const Goal &goal)
{
    return DateText::localDayText(goal.deadline);
}

StatusLine statusLine(const Goal &goal, const QDate &today)
{
    // Comes before the deadline checks, so a goal that was reached never reads as overdue, however
    // old its deadline.
    if (reached(goal))
        return {Line::reached, QStringLiteral("Target Tercapai! 🎉"), ThemeColor::ofFixed(StatusColors::green), true};
    const qint64 days = daysLeft(goal, today);
    if (days < 0) {
        return {Line::overdue, QStringLiteral("Tenggat terlampaui (%1)").arg(deadlineText(goal)),
                ThemeColor::ofRole(QStringLiteral("expense")), true};
    }
    if (days > 0) {
        // Bold starts at 7 days: 7 is bold, 8 is not.
        return {Line::upcoming, QStringLiteral("Tenggat: %1 (%2 hari lagi)").arg(deadlineText(goal)).arg(days),
                ThemeColor::ofRole(QStringLiteral("textSecondary"), 0.7), days <= 7};
    }
    return {Line::dueToday, QStringLiteral("Tenggat HARI INI!"), ThemeColor::ofFixed(StatusColors::amber), true};
}

QList<qsizetype> cardOrder(const QList<Goal> &goals, const QDate &today)
{
    QList<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(goals.size());
    // Days left of 5, -2 and 5 give the keys (5,0), (-2,1) and (5,2), which sort to the order 1,
    // 0, 2.
    for (qsizetype i = 0; i < goals.size(); ++i)
        keyed.append({daysLeft(goals.at(i), today), i});
    // Pairs compare by the position second, which keeps the list's order on equal days.
    std::sort(keyed.begin(), keyed.end());
    QList<qsizetype> order;
    order.reserve(keyed.size());
    for (const auto &k : keyed)
        order.append(k.second);
    return order;
}

} // namespace GoalStatus
