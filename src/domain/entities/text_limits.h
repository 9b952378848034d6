#pragma once

#include <QString>

#include <optional>

struct Budget;
struct Category;
struct Goal;
struct Transaction;

// How long each synchronised text may be, in UTF-16 units. The backend
// refuses a longer value (its collections hold the same numbers), and a row
// it refuses stays pending on every push. The editors stop at these lengths;
// a text that arrives any other way (a model's answer, a receipt) is cut
// before it is stored.
namespace TextLimits {

inline constexpr qsizetype noteLength = 5000;
/// A category's own name (what its sheet accepts).
inline constexpr qsizetype categoryNameLength = 15;
/// The category a transaction or a budget names: a category's name, or a
/// name a model answered with.
inline constexpr qsizetype categoryLength = 100;
inline constexpr qsizetype goalNameLength = 50;
/// Icon keys and the budget's period: written by the program, never typed.
inline constexpr qsizetype keyLength = 50;

/// `text` cut to at most `limit` units, never inside a surrogate pair.
QString cut(const QString &text, qsizetype limit);

/// The part of `text` to remove so that it fits `limit` after an edit that
/// left the caret at `cursor`: what was typed or pasted last stands right
/// before the caret, so the surplus goes from there (from the end when the
/// caret is too near the start). {start, end}; start == end when it fits.
struct Range
{
    qsizetype start = 0;
    qsizetype end = 0;
};
Range overflow(const QString &text, qsizetype cursor, qsizetype limit);

/// Cuts every text of the entity that is too long. The notice for the user
/// that names what was cut, or none when everything fitted.
std::optional<QString> fit(Transaction &transaction);
std::optional<QString> fit(Budget &budget);
std::optional<QString> fit(Goal &goal);
std::optional<QString> fit(Category &category);

} // namespace TextLimits
