#pragma once

#include "domain/entities/goal.h"
#include "presentation/dashboard/status_colors.h"
#include "presentation/widgets/icons.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

// The status of a savings goal on a given local day, as the goals card and
// the goals page show it. Days are counted between local calendar dates, so
// a deadline stored in UTC and a short summer-time day count like any other.
namespace GoalStatus {

// One entry of the goal icon table.
struct GoalIcon
{
    QString key;
    char32_t codePoint;
};

/// The eight goal icons, in the order the goal form offers them.
const QList<GoalIcon> &goalIcons();
/// The code point of a goal-icon key (compared exactly); the "target" glyph for unknown keys.
char32_t iconCodePoint(QStringView key);
/// The same as a one-glyph text for the icon font.
QString iconGlyph(QStringView key);
inline constexpr char32_t targetCodePoint = Glyph::target;

/// currentAmount / targetAmount as a real; 0 when the target is below 1.
double progress(const Goal &goal);
/// 100 x currentAmount / targetAmount truncated, within 0..100; 0 when the target is below 1.
int percent(const Goal &goal);
/// Whether the saved amount has reached the target (a target of 0 or less always has).
bool reached(const Goal &goal);
/// The goal's colour (`colorValue` as ARGB from the top byte down).
QColor color(const Goal &goal);
/// The percent text's and the bar's colour: green when reached, else the goal's colour.
QColor accentColor(const Goal &goal);

/// The local calendar day of the deadline; invalid when the deadline is.
QDate deadlineDate(const Goal &goal);
/// Calendar days from `today` to the deadline's local day; negative once it has passed.
qint64 daysLeft(const Goal &goal, const QDate &today);
/// The deadline's local day as "dd MMM yyyy" with English month abbreviations ("05 Mar 2025").
QString deadlineText(const Goal &goal);

// Which status line applies, first match wins.
enum class Line { reached, overdue, upcoming, dueToday };

struct StatusLine
{
    Line kind = Line::upcoming;
    QString text;
    ThemeColor color;
    bool bold = false; ///< reached, or due within 7 days (overdue and today included)
};

/// The status line of `goal` on the local day `today`.
StatusLine statusLine(const Goal &goal, const QDate &today);

/// The card's order: positions in `goals` sorted by calendar days left, soonest
/// (overdue) first; equal days keep the list's order.
QList<qsizetype> cardOrder(const QList<Goal> &goals, const QDate &today);

} // namespace GoalStatus
