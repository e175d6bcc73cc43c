/*
 * Counts clicks in one relaxed atomic: no increment is lost between threads, but no other memory
 * is ordered by it.
 */
#include "platform/haptics.h"

#include <atomic>

namespace haptics {

namespace {
std::atomic<int> s_selectionClicks{0};
} // namespace

void selectionClick()
{
    s_selectionClicks.fetch_add(1, std::memory_order_relaxed);
}

int selectionClickCountForTesting()
{
    return s_selectionClicks.load(std::memory_order_relaxed);
}

} // namespace haptics
