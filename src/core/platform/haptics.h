#pragma once

#include <functional>

// Haptic pulses of the holders. This desktop has no vibration motor, so by
// default a pulse does nothing; tests install a recorder.
namespace Haptics {
enum class Impact { light, medium, heavy };
void impact(Impact kind);
// Replaces the pulse handler (empty restores the do-nothing default).
void setHandlerForTesting(std::function<void(Impact)> handler);
} // namespace Haptics
