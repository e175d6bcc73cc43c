// The community chrome: the metal tones, the shine schedule on a fake clock, the press feedback and
// the staggered entrance.

#include "core/time/clock.h"
#include "ui/community/community_chrome.h"
#include "ui/components/entrance.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/widgets/color_mix.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace community_chrome_test {

namespace {

// Drives the community surfaces, the pressable and the entrance on two clocks that move by hand,
// so that times are checked to the millisecond. The scheduler carries the waits, such as the pause
// before a shine or a long press, while AnimationDriver carries the motion itself. Neither clock
// moves the other, so a test advances first the one and then the other. The fixture starts each
// test with full motion and gives both process-wide settings back afterwards.
class CommunityChromeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        motion::setReducedOverride(false);
    }
    void TearDown() override
    {
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }

    std::unique_ptr<CommunityChromeSurface> shownSurface(qint64 rank, int delayMs)
    {
        auto surface = std::make_unique<CommunityChromeSurface>(rank, QMargins(8, 12, 8, 10), new QLabel("x"), delayMs);
        surface->resize(160, 200);
        surface->show();
        return surface;
    }

    // The order of these three matters: the scheduler refers to the clock and the override to the
    // scheduler, and members are destroyed in reverse.
    ManualClock clock{0};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
};

TEST_F(CommunityChromeTest, TonesBlendTheSurfaceTowardsTheMetalAndTheInkFallsBackToBronze)
{
    const bool light = AppPalette::current().isLight;
    const QList<QColor> gold = community_chrome::chromeTones(1, light);
    ASSERT_EQ(gold.size(), 9);
    const double t0 = light ? 0.18 : 0.12;
    // The first tone is the themed surface mixed with the metal by a factor of 0.18 in the light
    // theme and 0.12 in the dark one.
    EXPECT_EQ(gold[0], mixColors(Hub::surface(), QColor::fromRgba(0xFFF5B82E), t0));
    // Ranks outside 1 to 3, here 0 and 7, take the third place's tones and ink.
    EXPECT_EQ(community_chrome::chromeTones(0, light), community_chrome::chromeTones(3, light));
    EXPECT_EQ(community_chrome::chromeTones(7, light), community_chrome::chromeTones(3, light));
    EXPECT_EQ(rank_widgets::communityMedalInk(0), rank_widgets::communityMedalInk(3));
    EXPECT_EQ(rank_widgets::communityMedalInk(7), rank_widgets::communityMedalInk(3));
    EXPECT_NE(rank_widgets::communityMedalInk(1), rank_widgets::communityMedalInk(2));
    EXPECT_EQ(community_chrome::shineIntervalMs(1), 4000);
    EXPECT_EQ(community_chrome::shineIntervalMs(2), 5500);
    EXPECT_EQ(community_chrome::shineIntervalMs(9), 7000);
}

TEST_F(CommunityChromeTest, TheFirstPlaceShinesAfterItsDelayThenFourSecondsAfterEachShine)
{
    auto surface = shownSurface(1, 500);
    EXPECT_TRUE(surface->shineScheduled());
    scheduler.advance(499);
    EXPECT_FALSE(surface->shining());
    scheduler.advance(1);
    EXPECT_TRUE(surface->shining());
    // 650 ms puts the shine near its middle and 700 more end it. No wait is pending while it runs,
    // so the next interval counts from the end of a shine, not from its start.
    AnimationDriver::advanceForTesting(650);
    EXPECT_NEAR(surface->shine(), 0.5, 0.02);
    EXPECT_FALSE(surface->shineScheduled());
    AnimationDriver::advanceForTesting(700);
    EXPECT_FALSE(surface->shining());
    EXPECT_EQ(surface->shine(), 0);
    EXPECT_TRUE(surface->shineScheduled());
    scheduler.advance(3999);
    EXPECT_FALSE(surface->shining());
    scheduler.advance(1);
    EXPECT_TRUE(surface->shining());
}

TEST_F(CommunityChromeTest, ReducedMotionStopsARunningShineAndSchedulesNothing)
{
    auto surface = shownSurface(2, 850);
    scheduler.advance(850);
    AnimationDriver::advanceForTesting(300);
    ASSERT_TRUE(surface->shining());
    motion::setReducedOverride(true);
    // The surface is told of the new setting here, which must stop a shine halfway, put its
    // position back to 0 and leave no wait behind.
    surface->refreshMotion();
    EXPECT_FALSE(surface->shining());
    EXPECT_EQ(surface->shine(), 0);
    EXPECT_FALSE(surface->shineScheduled());
    // A minute is far beyond the longest interval of 7000 ms, so a wait left behind would have
    // shown itself.
    scheduler.advance(60000);
    EXPECT_FALSE(surface->shining());

    // Shown under reduced motion: never scheduled.
    auto still = shownSurface(1, 500);
    EXPECT_FALSE(still->shineScheduled());
    // The first surface is still alive, so this count covers both.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(CommunityChromeTest, AWaitThatEndsUnderReducedMotionStartsNoShine)
{
    auto surface = shownSurface(3, 1200);
    // No refreshMotion follows, so the setting has to be read again when the wait ends.
    motion::setReducedOverride(true);
    scheduler.advance(1200);
    EXPECT_FALSE(surface->shining());
    EXPECT_FALSE(surface->shineScheduled());
}

TEST_F(CommunityChromeTest, ARankChangeBlendsTheFaceKeepsThePendingShineAndTakesTheNewInterval)
{
    auto surface = shownSurface(2, 850);
    const QList<QColor> silver = surface->shownTones();
    surface->setRank(1);
    EXPECT_TRUE(surface->shineScheduled());
    EXPECT_EQ(surface->shownTones(), silver); // the blend starts from the old face
    AnimationDriver::advanceForTesting(CommunityChromeSurface::kFaceMs);
    EXPECT_EQ(surface->shownTones(), community_chrome::chromeTones(1, AppPalette::current().isLight));
    // The 850 ms wait set for rank 2 still decides the first shine. Only the pause after it is
    // rank 1's 4000 ms instead of 5500.
    scheduler.advance(850);
    ASSERT_TRUE(surface->shining());
    AnimationDriver::advanceForTesting(CommunityChromeSurface::kShineMs);
    scheduler.advance(3999);
    EXPECT_FALSE(surface->shining());
    scheduler.advance(1);
    EXPECT_TRUE(surface->shining());
}

TEST_F(CommunityChromeTest, APressScalesEvenUnderReducedMotionAndAHeldPressCopiesInsteadOfTapping)
{
    motion::setReducedOverride(true);
    int taps = 0;
    int holds = 0;
    CommunityPressable pressable(new QLabel("entry"), [&] { ++taps; }, [&] { ++holds; });
    pressable.resize(120, 60);
    pressable.show();
    QTest::mousePress(&pressable, Qt::LeftButton, {}, QPoint(60, 30));
    // The scale runs on the driver clock, the long press below on the scheduler.
    AnimationDriver::advanceForTesting(CommunityPressable::kPressMs);
    EXPECT_DOUBLE_EQ(pressable.currentFactor(), CommunityPressable::kPressedScale);
    scheduler.advance(CommunityPressable::kLongPressMs);
    EXPECT_EQ(holds, 1);
    QTest::mouseRelease(&pressable, Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_EQ(taps, 0);
    AnimationDriver::advanceForTesting(CommunityPressable::kPressMs);
    EXPECT_DOUBLE_EQ(pressable.currentFactor(), 1.0);

    // The scheduler stands still between press and release, so this click cannot become a hold.
    QTest::mouseClick(&pressable, Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(holds, 1);
}

TEST_F(CommunityChromeTest, AnEntranceWaitsItsStaggerOnTheDriverClockAndNotUnderReducedMotion)
{
    auto *child = new QLabel("row");
    Entrance entrance(10, child);
    entrance.resize(200, 40);
    entrance.show();
    // With 10 as its position the entrance has not moved at 549 ms, is under way at 710 and is
    // complete at 870.
    AnimationDriver::advanceForTesting(549);
    EXPECT_EQ(entrance.progress(), 0);
    AnimationDriver::advanceForTesting(161);
    EXPECT_GT(entrance.progress(), 0);
    EXPECT_LT(entrance.progress(), 1);
    AnimationDriver::advanceForTesting(160);
    EXPECT_EQ(entrance.progress(), 1);

    motion::setReducedOverride(true);
    Entrance still(10, new QLabel("row"));
    still.show();
    // Complete as soon as it is shown, with no step of the driver.
    EXPECT_EQ(still.progress(), 1);
}

} // namespace

} // namespace community_chrome_test
