/*
 * Follows the paint warm-up from start() to its end through its step counter, turning the event
 * loop by hand. The steps run from the event loop and their state lasts for the process, so the
 * first check holds only if nothing called start() earlier.
 */
#include "ui/design/paint_warm_up.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace paint_warm_up_test {

namespace {

// The warm-up is once a process: one test covers its whole life.
TEST(PaintWarmUp, RunsOnTheTurnsAfterTheCallOverSeveralOfThemAndOnlyOnce)
{
    const int count = paint_warm_up::stepCount();
    // With a single step, the check below that one turn leaves work over could not hold.
    ASSERT_GT(count, 1);
    paint_warm_up::start();
    EXPECT_EQ(paint_warm_up::stepsDone(), 0) << "start() ran a step on the caller's turn";
    EXPECT_FALSE(paint_warm_up::finished());

    QCoreApplication::processEvents();
    EXPECT_GT(paint_warm_up::stepsDone(), 0);
    EXPECT_LT(paint_warm_up::stepsDone(), count) << "the whole warm-up ran in one turn";

    QElapsedTimer waited;
    waited.start();
    // The time limit turns a stalled warm-up into a failed assertion instead of a hang.
    while (!paint_warm_up::finished() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(paint_warm_up::finished());
    EXPECT_EQ(paint_warm_up::stepsDone(), count);

    // A second start neither restarts nor repeats it.
    paint_warm_up::start();
    EXPECT_EQ(paint_warm_up::stepsDone(), count);
    QCoreApplication::processEvents();
    EXPECT_EQ(paint_warm_up::stepsDone(), count);
    EXPECT_TRUE(paint_warm_up::finished());
}

} // namespace

} // namespace paint_warm_up_test
