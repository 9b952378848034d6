#pragma once

#include <QtGlobal>

// The largest amount of rupiah anything in the app takes: fourteen nines,
// as many digits as the keypad types. The backend keeps numbers as 64-bit
// reals, which hold whole numbers exactly only up to 2^53 - 1; every amount
// the user or a model can enter stays at or below this bound, so the record
// always holds the number the user typed.
namespace AmountLimit {

inline constexpr qint64 max = 99'999'999'999'999;
static_assert(max < (qint64(1) << 53), "the backend holds every amount exactly");

/// What a sentence, a receipt or a chat answer may state: less than a
/// trillion rupiah, the range the local amount reader finds and the model
/// answers are held to. Well within `max`.
inline constexpr double statedBelow = 1e12;
static_assert(statedBelow <= double(max), "a stated amount is one the app takes");

/// Whether `amount` lies within the bound on either side of 0.
constexpr bool holds(qint64 amount)
{
    return amount >= -max && amount <= max;
}

} // namespace AmountLimit
