/*
 * Forwards each pulse to one process-wide handler slot, and drops it while that slot is empty.
 */
#include "core/platform/haptics.h"

namespace Haptics {
namespace {
std::function<void(Impact)> &handler()
{
    static std::function<void(Impact)> h;
    return h;
}
} // namespace

void impact(Impact kind)
{
    if (handler())
        handler()(kind);
}

void setHandlerForTesting(std::function<void(Impact)> h)
{
    handler() = std::move(h);
}
} // namespace Haptics
