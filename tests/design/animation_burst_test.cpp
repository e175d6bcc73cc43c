/*
 * Checks how a burst drives an animation controller: start() plays at once and subscribes to the
 * attention ticker, and later ticks play it again until stop() or dispose() ends the subscription.
 * The constructor takes the controller, the number of repeats, whether each repeat also runs back,
 * and an optional rest value to ease to afterwards. advance() moves wall clock and animation
 * together and so reaches ticks, while advanceFrames() moves the animation alone and keeps ticks
 * out of the timing. The controller is declared before the burst that points at it, so it is
 * destroyed after it.
 */
#include "ui/design/animation_burst.h"

#include "attention_fixture.h"

#include <gtest/gtest.h>

namespace animation_burst_test {

namespace {

class AnimationBurstTest : public testsupport::AttentionTime {};

TEST_F(AnimationBurstTest, StartPlaysAtOnceAndEveryAttentionTickPlaysAgain)
{
    AnimationController controller(100);
    AnimationBurst burst(&controller, 1, false, std::nullopt);
    EXPECT_FALSE(burst.running());
    EXPECT_EQ(attention().listenerCount(), 0);

    burst.start();
    EXPECT_TRUE(burst.running());
    EXPECT_TRUE(controller.isAnimating());
    EXPECT_TRUE(attention().hasListener(&burst));

    advance(200);
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_DOUBLE_EQ(controller.value(), 1);

    // The tick falls on the last 8 ms step, so at most 8 of the 100 ms have been played and the
    // value must be near 0 again.
    advance(kToFirstTick - 200);
    EXPECT_TRUE(controller.isAnimating());
    EXPECT_LT(controller.value(), 0.5);
}

TEST_F(AnimationBurstTest, StartOnARunningBurstDoesNotRestartIt)
{
    AnimationController controller(100);
    AnimationBurst burst(&controller, 1, false, std::nullopt);
    burst.start();
    advanceFrames(48);
    const qreal before = controller.value();
    ASSERT_GT(before, 0.3);
    // Stopping the controller behind the burst's back makes a wrong restart visible: the burst
    // still counts as running, so start() must leave the controller still.
    controller.stop();
    burst.start();
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_DOUBLE_EQ(controller.value(), before);
}

TEST_F(AnimationBurstTest, PausedAttentionPlaysNothingNotEvenTheFirstBurst)
{
    attention().setPaused(true);
    AnimationController controller(100);
    AnimationBurst burst(&controller, 2, true, 0.0);
    burst.start();
    EXPECT_TRUE(burst.running());
    EXPECT_FALSE(controller.isAnimating());

    advance(kToFirstTick + 100);
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_DOUBLE_EQ(controller.value(), 0);

    // The first tick after the pause ends plays.
    attention().setPaused(false);
    // The clock stands 100 ms past the first tick, so 19,800 ms ends 100 ms before the second one
    // and the next 200 ms crosses it.
    advance(19'800);
    EXPECT_FALSE(controller.isAnimating());
    advance(200);
    EXPECT_TRUE(controller.isAnimating());
}

TEST_F(AnimationBurstTest, ATickWhileTheControllerStillRunsDoesNotRestartIt)
{
    // One round trip of 2 × 8 s, started 10 s before the tick: at the tick it is on its way back.
    AnimationController controller(8000);
    AnimationBurst burst(&controller, 1, true, std::nullopt);
    burst.start();
    advance(kToFirstTick);
    ASSERT_TRUE(controller.isAnimating());
    // 10 s is 8 s up and 2 s back: 1 - 2/8 = 0.75. One more second gives 1 - 3/8 = 0.625.
    EXPECT_NEAR(controller.value(), 0.75, 0.01);

    // A restart would run upwards again from the current value.
    advance(1000);
    EXPECT_NEAR(controller.value(), 0.625, 0.01);
    EXPECT_EQ(controller.status(), AnimationController::Status::reverse);
}

TEST_F(AnimationBurstTest, WithoutRestTheControllerStaysWhereThePassEnded)
{
    struct Case {
        const char *name;
        bool reverse;
        qreal end;
    };
    for (const Case &c : {Case{"forward", false, 1.0}, Case{"round trip", true, 0.0}}) {
        SCOPED_TRACE(c.name);
        AnimationController controller(100);
        controller.setValue(0.4);
        AnimationBurst burst(&controller, 1, c.reverse, std::nullopt);
        burst.start();
        // 400 ms is more than the round trip of 2 × 100 ms needs, so both cases have ended.
        advanceFrames(400);
        EXPECT_FALSE(controller.isAnimating());
        EXPECT_DOUBLE_EQ(controller.value(), c.end);
        burst.dispose();
    }
}

TEST_F(AnimationBurstTest, WithRestItEasesToTheRestValueIn250Ms)
{
    AnimationController controller(100);
    AnimationBurst burst(&controller, 1, false, 0.0);
    burst.start();
    advanceFrames(100);
    // The pass ended at 1 and the ease to rest took over.
    EXPECT_TRUE(controller.isAnimating());
    EXPECT_NEAR(controller.value(), 1, 0.08);
    // Half of the 250 ms ease: the curve is half-way at its middle, so the value is near 0.5.
    advanceFrames(125);
    EXPECT_NEAR(controller.value(), 0.5, 0.08);
    advanceFrames(125);
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_DOUBLE_EQ(controller.value(), 0);
}

TEST_F(AnimationBurstTest, TwoReversingRepeatsAreFourHalfPassesThenTheRest)
{
    AnimationController controller(260);
    AnimationBurst burst(&controller, 2, true, 0.0);
    burst.start();
    int finishedRuns = 0;
    QObject::connect(&controller, &AnimationController::finished, [&] { ++finishedRuns; });

    // The samples lie at 130, 390 and 910 ms, each the middle of a 260 ms half pass: the first,
    // the second and the fourth. The passes end at 4 × 260 = 1040 ms, and the ease to rest adds
    // 250 ms.
    advanceFrames(130);
    EXPECT_NEAR(controller.value(), 0.5, 0.07); // going out
    advanceFrames(260);
    EXPECT_NEAR(controller.value(), 0.5, 0.07); // coming back
    advanceFrames(520);
    EXPECT_NEAR(controller.value(), 0.5, 0.07); // the second trip coming back
    EXPECT_EQ(finishedRuns, 0);
    advanceFrames(130 + 250);
    EXPECT_EQ(finishedRuns, 2); // the repeat, then the ease to rest
    EXPECT_DOUBLE_EQ(controller.value(), 0);
}

TEST_F(AnimationBurstTest, StopHaltsTheControllerWhereItIsAndUnsubscribes)
{
    AnimationController controller(100);
    AnimationBurst burst(&controller, 1, false, 0.0);
    burst.start();
    advanceFrames(48);
    const qreal at = controller.value();
    burst.stop();
    EXPECT_FALSE(burst.running());
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_FALSE(attention().hasListener(&burst));
    // Goes past a tick, and long enough for an ease to rest, to show that neither moves the halted
    // controller.
    advance(kToFirstTick + 500);
    EXPECT_DOUBLE_EQ(controller.value(), at);
}

TEST_F(AnimationBurstTest, StopHaltsTheControllerAlsoOnAnIdleBurst)
{
    AnimationController controller(1000);
    AnimationBurst burst(&controller, 1, false, std::nullopt);
    controller.forward();
    burst.stop();
    EXPECT_FALSE(controller.isAnimating());
}

TEST_F(AnimationBurstTest, DisposeUnsubscribesAndLeavesTheControllerToItsOwner)
{
    AnimationController controller(1000);
    AnimationBurst burst(&controller, 1, false, 0.0);
    burst.start();
    burst.dispose();
    EXPECT_FALSE(burst.running());
    EXPECT_EQ(attention().listenerCount(), 0);
    EXPECT_TRUE(controller.isAnimating());
    // The pass ends without easing to rest, and no tick plays it again.
    advance(kToFirstTick + 500);
    EXPECT_DOUBLE_EQ(controller.value(), 1);
}

TEST_F(AnimationBurstTest, StartAfterStopFinishesTheInterruptedPassAtOnce)
{
    AnimationController controller(1000);
    AnimationBurst burst(&controller, 1, false, std::nullopt);
    burst.start();
    advanceFrames(400);
    burst.stop();
    const qreal frozen = controller.value();
    burst.start();
    EXPECT_TRUE(controller.isAnimating());
    EXPECT_DOUBLE_EQ(controller.value(), frozen);
    // Only the rest of the pass is left: stopped near 0.4, it needs about 600 ms, plus one 16 ms
    // frame to be surely past the end.
    advanceFrames(std::lround((1 - frozen) * 1000) + 16);
    EXPECT_DOUBLE_EQ(controller.value(), 1);
}

} // namespace

} // namespace animation_burst_test
