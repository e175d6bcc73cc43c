#pragma once

// Hand-driven time for views that move on the attention ticker: a ManualClock and ManualScheduler
// behind the ticker (10 s before a 20-second boundary at the start) and the animation driver in
// manual time. advance() moves both together, frame by frame.

#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {

class AttentionTime : public ::testing::Test {
protected:
    // A multiple of 20 s, plus 10 s: the first attention tick comes 10 s after the start.
    static constexpr qint64 kStart = 1'700'000'000'000 + 10'000;
    static constexpr qint64 kToFirstTick = 10'000;

    void SetUp() override
    {
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(false);
    }

    void TearDown() override
    {
        // The ticker's pending tick belongs to this fixture's scheduler: drop it first.
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
    }

    static AlignedTicker &attention() { return AlignedTicker::attention(); }

    void advance(qint64 ms)
    {
        while (ms > 0) {
            const qint64 step = std::min<qint64>(ms, 16);
            m_scheduler.advance(step);
            AnimationDriver::advanceForTesting(step);
            ms -= step;
        }
    }

    // Animation frames only; the wall clock (and so the ticker) stands still.
    static void advanceFrames(qint64 ms) { AnimationDriver::advanceForTesting(ms); }

    ManualClock m_clock{kStart};
    ManualScheduler m_scheduler{m_clock};

private:
    ScopedClockOverride m_clockOverride{m_clock};
    ScopedSchedulerOverride m_schedulerOverride{m_scheduler};
};

} // namespace testsupport
