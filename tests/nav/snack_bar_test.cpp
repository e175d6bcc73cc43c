/*
 * The tests check where a snack bar sits, how it enters and leaves, and when it goes. Two separate
 * times are moved by hand: advance() plays the slide and fades, while scheduler.advance() runs the
 * timer that hides the bar. Moving one doesn't move the other.
 */
#include "nav_fixture.h"

#include "core/time/clock.h"
#include "ui/nav/snack_bar.h"

#include <QPointer>

namespace snack_bar_test {

using namespace navtest;

namespace {

class SnackBarTest : public NavFixture {
protected:
    // The members are built in the order they are declared: the scheduler needs the clock, and the
    // override needs the scheduler. They are destroyed in reverse, so the override ends first.
    SnackBarTest() : scheduler(clock), schedulerOverride(scheduler) {}

    ManualClock clock{1'000'000};
    ManualScheduler scheduler;
    ScopedSchedulerOverride schedulerOverride;
};

TEST_F(SnackBarTest, FloatsAtTheBottomCentredAtMost560Wide)
{
    struct Case {
        int windowWidth;
        int width;
    };
    // At 1000 the cap applies, with (1000 - 560) / 2 = 220 on the left. At 400 the bar is 400 - 2
    // * 16 = 368 wide and starts at 16.
    for (const Case c : {Case{1000, 560}, Case{400, 368}}) {
        SCOPED_TRACE(c.windowWidth);
        open(c.windowWidth, 700);
        showSnackBar(content, QStringLiteral("Version copied"));
        advance(250);
        SnackBar *snack = host->currentSnack();
        ASSERT_NE(snack, nullptr);
        const QRect r = snack->geometry();
        EXPECT_EQ(r.width(), c.width);
        EXPECT_EQ(r.left(), (c.windowWidth - c.width) / 2);
        // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge,
        // at 684.
        EXPECT_EQ(r.bottom() + 1, 700 - 16);
        EXPECT_EQ(snack->opacity(), 1);
    }
}

TEST_F(SnackBarTest, SlidesUpAndFadesIn)
{
    open(1000, 700);
    showSnackBar(content, QStringLiteral("Hello"));
    SnackBar *snack = host->currentSnack();
    advance(125);
    // Despite its name, this is read halfway through the entrance. The last check expects the bar
    // to end up above it.
    const int restTop = snack->targetGeometry(host->size()).top();
    EXPECT_GT(snack->opacity(), 0);
    EXPECT_LT(snack->opacity(), 1);
    advance(125);
    EXPECT_EQ(snack->opacity(), 1);
    EXPECT_LT(snack->geometry().top(), restTop) << "it was lower while sliding";
}

TEST_F(SnackBarTest, HidesAfterFourSecondsThenFadesOut)
{
    open(1000, 700);
    showSnackBar(content, QStringLiteral("Hello"));
    QPointer<SnackBar> snack = host->currentSnack();
    advance(250);
    // One millisecond short of four seconds the bar must still stay, and the next one starts the
    // fade.
    scheduler.advance(3999);
    EXPECT_FALSE(snack->isLeaving());
    scheduler.advance(1);
    EXPECT_TRUE(snack->isLeaving());
    advance(100);
    EXPECT_GT(snack->opacity(), 0);
    EXPECT_LT(snack->opacity(), 1);
    advance(100);
    settle();
    EXPECT_TRUE(snack.isNull());
    EXPECT_EQ(host->currentSnack(), nullptr);
}

TEST_F(SnackBarTest, KeepsTheDurationItWasGiven)
{
    open(1000, 700);
    showSnackBar(content, QStringLiteral("Copied"), 2000);
    QPointer<SnackBar> snack = host->currentSnack();
    // The entrance is never advanced here, so the duration has to run on the scheduler alone.
    scheduler.advance(1999);
    EXPECT_FALSE(snack->isLeaving());
    scheduler.advance(1);
    EXPECT_TRUE(snack->isLeaving());
}

TEST_F(SnackBarTest, ANewSnackBarReplacesTheCurrentOne)
{
    open(1000, 700);
    showSnackBar(content, QStringLiteral("First"));
    QPointer<SnackBar> first = host->currentSnack();
    advance(250);
    scheduler.advance(2000);
    showSnackBar(content, QStringLiteral("Second"));
    // No animation time passes after the second bar is shown, so the first must go without fading
    // out.
    settle();
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(host->currentSnack(), nullptr);
    EXPECT_EQ(host->currentSnack()->text(), QStringLiteral("Second"));
    // The first one's timer no longer matters: the second stays its full 4 s.
    scheduler.advance(2000);
    EXPECT_FALSE(host->currentSnack()->isLeaving());
    scheduler.advance(2000);
    EXPECT_TRUE(host->currentSnack()->isLeaving());
}

TEST_F(SnackBarTest, WithoutAHostNothingIsShown)
{
    QWidget orphan;
    showSnackBar(&orphan, QStringLiteral("Hello"));
    EXPECT_TRUE(orphan.findChildren<SnackBar *>().isEmpty());
    // Without a host, no hide timer may be left waiting either.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(SnackBarTest, DoesNotCatchTheMouse)
{
    open(1000, 700);
    showSnackBar(content, QStringLiteral("Hello"));
    advance(250);
    const QPoint inside = host->currentSnack()->geometry().center();
    // childAt() skips widgets that are transparent to the mouse. The content can be found only if
    // both the bar and the host covering the window let the point through.
    EXPECT_EQ(window->childAt(inside), content);
}

} // namespace

} // namespace snack_bar_test
