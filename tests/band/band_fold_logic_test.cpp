/*
 * Tests the fold decisions without any widgets: BandFoldLogic gets scroll notes, mouse, wheel and
 * window changes as plain calls and moves a fake motion whose value is 0 for open and 1 for
 * folded. A test usually builds a Fold, which starts open in a tall window, feeds it a gesture
 * from start to end, and reads folded() and the motion's value. Gestures have to be bracketed,
 * since sums of movement restart at a start call and settling happens at the end call. Distances
 * turn into values over 110 px of travel, so 11 px change the value by 0.1.
 */
#include "ui/band/band_fold_logic.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

namespace band_fold_logic_test {

namespace {

using namespace band_fold;

// Runs arrive at their target at once; the test sees whether the value was animated or jumped.
struct RecordingMotion : BandFoldMotion {
    qreal v = 0;
    // Set by animateTo and never cleared, so an empty value proves that the motion has only jumped
    // so far.
    std::optional<qreal> animatedTo;
    int stops = 0;
    qreal value() const override { return v; }
    void jumpTo(qreal x) override { v = x; }
    void animateTo(qreal target) override
    {
        animatedTo = target;
        v = target;
    }
    void stop() override { ++stops; }
};

// Depth and axis keep their defaults, which the logic treats as the list's own vertical scroll; a
// test that needs others changes them on the returned note. The extent of 2000 leaves room for the
// offsets used here.
ScrollNote note(ScrollNote::Kind kind, qreal offset = 0, qreal delta = 0, bool fromDrag = false)
{
    ScrollNote n;
    n.kind = kind;
    n.offset = offset;
    n.delta = delta;
    n.fromDrag = fromDrag;
    n.maxExtent = 2000;
    return n;
}

ScrollNote dragStart(qreal offset = 0)
{
    return note(ScrollNote::Kind::start, offset, 0, true);
}
ScrollNote dragUpdate(qreal offset, qreal delta)
{
    return note(ScrollNote::Kind::update, offset, delta, true);
}
// The velocity stays empty unless one is given, so a scroll that ended without a known velocity
// can be told from one released at 0.
ScrollNote end(std::optional<qreal> velocity = std::nullopt, qreal offset = 0)
{
    ScrollNote n = note(ScrollNote::Kind::end, offset);
    n.endVelocity = velocity;
    return n;
}

// The constructor already makes the first sync, with a window tall enough to leave the band open.
// Tests of the first sync therefore build a BandFoldLogic of their own.
struct Fold {
    explicit Fold(Options options = {}) : logic(motion, options) { logic.sync({400, 800}, false); }
    // Must stay declared before logic: members are constructed in this order, and logic is given
    // the motion in its constructor.
    RecordingMotion motion;
    BandFoldLogic logic;
    // One touch-style drag of the locked list upward by the given steps, through the physics.
    void blockedDrag(std::initializer_list<qreal> steps)
    {
        // The start note begins a new sum of blocked movement. No end note is sent, so the caller
        // decides with which velocity the drag ends, or whether it ends at all. Steps are given as
        // positive upward distances and negated, because upward is negative for applyUserOffset.
        logic.onScroll(dragStart());
        const BandPhysics physics = logic.physics();
        for (qreal s : steps)
            EXPECT_EQ(physics.applyUserOffset(-s, 0, 0), 0) << "a locked list at its top does not move";
    }
};

TEST(BandFoldBlocked, FortyPixelsOfBlockedUpwardMovementFoldWithoutFollowFinger)
{
    struct Case {
        const char *name;
        std::vector<std::vector<qreal>> drags; // each a new scroll with its steps
        bool folded;
    };
    // Without followFinger the value stays at 0 until the sum reaches 40 px, and then the fold
    // runs as a whole. The two cases with 20 and 20 differ only in the start note between them:
    // one drag reaches 40, two drags reach 20 each.
    const Case cases[] = {
        {"39 px stay open", {{39}}, false},
        {"40 px fold", {{40}}, true},
        {"20 + 20 in one drag fold", {{20, 20}}, true},
        {"39.5 + 0.5 fold", {{39.5, 0.5}}, true},
        {"the sum restarts with a new scroll", {{20}, {20}}, false},
        {"many small steps add up", {{5, 5, 5, 5, 5, 5, 5, 5}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fold f;
        for (const auto &drag : c.drags) {
            f.logic.onScroll(dragStart());
            const BandPhysics physics = f.logic.physics();
            for (qreal s : drag)
                physics.applyUserOffset(-s, 0, 0);
            f.logic.onScroll(end(0));
        }
        EXPECT_EQ(f.logic.folded(), c.folded);
        EXPECT_EQ(f.motion.v, c.folded ? 1 : 0);
        if (c.folded) {
            EXPECT_EQ(f.motion.animatedTo, std::optional<qreal>(1)) << "folding is animated";
        }
    }
}

TEST(BandFoldBlocked, MouseDragsOnTheListAddUpTheSameWayAndRestartPerDrag)
{
    Fold f;
    f.logic.mouseStart();
    EXPECT_EQ(f.logic.mouseDrag(), MouseDrag::fold);
    f.logic.mouseUpdate(-39);
    f.logic.mouseUpdate(+10); // down does not count
    f.logic.mouseEnd(0);
    EXPECT_FALSE(f.logic.folded());
    // The 39 px of the first drag must be forgotten here. If they were kept, the first 20 px of
    // this drag would already make 59 and fold the band.
    f.logic.mouseStart();
    f.logic.mouseUpdate(-20);
    EXPECT_FALSE(f.logic.folded());
    f.logic.mouseUpdate(-20);
    EXPECT_TRUE(f.logic.folded());
}

TEST(BandFoldBlocked, PhysicsLetsAPulledListComeBackToTheTopAndReportsOnlyTheRest)
{
    Fold f(Options{.followFinger = true});
    const BandPhysics physics = f.logic.physics();
    // Pulled 30 past the top: an upward movement of 50 moves 30 and reports 20.
    EXPECT_EQ(physics.applyUserOffset(-50, -30, 0), -30);
    // The 20 px the list could not use go to the band: 20 of 110 px of travel is about 0.18.
    EXPECT_NEAR(f.motion.v, 20.0 / 110, 1e-12);
    // Downward movement is the parent's.
    EXPECT_EQ(physics.applyUserOffset(25, 0, 0), 25);
    // Unlocked (folded), nothing is held.
    f.logic.foldTo(true);
    // This physics was taken while the band was still locked, so it has to look up the lock at
    // each call instead of keeping the state it was created with.
    EXPECT_EQ(physics.applyUserOffset(-50, 0, 0), -50);
}

TEST(BandFoldFling, ReleasesFasterThanThreeHundredFoldAndTheListDoesNotCoast)
{
    struct Case {
        qreal velocity;
        qreal pixels;
        BandPhysics::Release release;
        bool folded;
    };
    // Here a positive velocity is an upward fling, the opposite of dragEnd and mouseEnd. 300 is
    // not yet a fling, but the locked list still must not coast. With the list pulled 12 px past
    // its top, the release also sends it back. A downward fling is left to the parent physics.
    const Case cases[] = {
        {300, 0, BandPhysics::Release::noCoast, false},
        {301, 0, BandPhysics::Release::noCoast, true},
        {900, -12, BandPhysics::Release::backToTop, true},
        {-900, 0, BandPhysics::Release::parent, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.velocity);
        Fold f;
        // The call does two things: it answers how the list should move on, and it folds the band
        // when the release is a fling.
        EXPECT_EQ(f.logic.physics().release(c.velocity, c.pixels, 0), c.release);
        EXPECT_EQ(f.logic.folded(), c.folded);
    }
    // Folded, the list coasts as usual.
    Fold folded;
    folded.logic.foldTo(true);
    EXPECT_EQ(folded.logic.physics().release(900, 0, 0), BandPhysics::Release::parent);
}

TEST(BandFoldFling, DragEndAndMouseEndDecideFlingsAtThreeHundredExactlyNotIncluded)
{
    struct Case {
        qreal start;
        qreal velocity;
        bool folded;
    };
    // At exactly 300 either way the nearer end wins: 0.2 opens and 0.8 folds. One more and the
    // direction alone decides, so 0.8 opens at 301 and 0.2 folds at -301.
    const Case cases[] = {
        {0.2, 300, false},  // no fling: 0.5 rule
        {0.8, 300, true},   // no fling: 0.5 rule
        {0.8, 301, false},  // downward fling opens
        {0.2, -301, true},  // upward fling folds
        {0.2, -300, false}, // 0.5 rule
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.velocity);
        Fold f;
        // Written straight into the motion, so that the drag ends at this value without any
        // movement before it.
        f.motion.v = c.start;
        f.logic.dragEnd(c.velocity);
        EXPECT_EQ(f.logic.folded(), c.folded);
    }
    Fold mouse;
    mouse.logic.mouseStart();
    // Ten pixels are far below the 40 px that fold a band, so only the release velocity can decide
    // the outcome.
    mouse.logic.mouseUpdate(-10);
    mouse.logic.mouseEnd(-301);
    EXPECT_TRUE(mouse.logic.folded()) << "an upward mouse fling folds a locked band";
    Fold slow;
    slow.logic.mouseStart();
    slow.logic.mouseUpdate(-10);
    slow.logic.mouseEnd(-300);
    EXPECT_FALSE(slow.logic.folded());
}

// Each threshold is exclusive, and staying exactly on it opens the band: 0.35 for a drag that
// follows the finger or mouse on the list, 0.5 for a drag of the band itself, 0.6 for a drag that
// opens a folded band.
TEST(BandFoldSettle, EachKindOfDragSettlesAtItsOwnThreshold)
{
    struct Case {
        const char *name;
        std::function<void(Fold &)> run;
        bool folded;
    };
    const qreal travel = 110;
    const Case cases[] = {
        {"finger followed to 0.36 folds",
         [&](Fold &f) {
             // 0.36 of the travel is 39.6 px, less than the 40 px rule needs. With followFinger
             // the value tracks the movement instead, and the fold is decided when the drag ends.
             f.blockedDrag({0.36 * travel});
             EXPECT_NEAR(f.motion.v, 0.36, 1e-9);
             f.logic.onScroll(end(0));
         },
         true},
        {"finger followed to 0.35 opens",
         [&](Fold &f) {
             f.blockedDrag({0.35 * travel});
             f.logic.onScroll(end(0));
         },
         false},
        {"finger followed to 0.1 and flung up folds",
         [&](Fold &f) {
             // A value of 0.1 would open by the threshold, so the fold comes from the velocity
             // alone. In an end note, negative is upward.
             f.blockedDrag({0.1 * travel});
             f.logic.onScroll(end(-400));
         },
         true},
        {"mouse followed to 0.36 folds",
         [&](Fold &f) {
             f.logic.mouseStart();
             f.logic.mouseUpdate(-0.36 * travel);
             f.logic.mouseEnd(0);
         },
         true},
        {"band drag to 0.5 opens",
         [&](Fold &f) {
             f.logic.dragBy(-0.5 * travel);
             f.logic.dragEnd(0);
         },
         false},
        {"band drag to 0.51 folds",
         [&](Fold &f) {
             f.logic.dragBy(-0.51 * travel);
             f.logic.dragEnd(0);
         },
         true},
        {"opening drag to 0.6 opens",
         [&](Fold &f) {
             f.logic.foldTo(true);
             f.logic.onScroll(dragStart());
             EXPECT_TRUE(f.logic.openingDrag());
             // Pulling the list 44 px past its top takes 44 / 110 = 0.4 off the folded value of 1.
             // That leaves 0.6, which is not above the threshold, while 42.9 px in the next case
             // leave 0.61 and fold again.
             f.logic.onScroll(dragUpdate(-0.4 * travel, -0.4 * travel));
             EXPECT_NEAR(f.motion.v, 0.6, 1e-9);
             f.logic.onScroll(end());
         },
         false},
        {"opening drag to 0.61 folds again",
         [&](Fold &f) {
             f.logic.foldTo(true);
             f.logic.onScroll(dragStart());
             f.logic.onScroll(dragUpdate(-0.39 * travel, -0.39 * travel));
             f.logic.onScroll(end());
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fold f(Options{.followFinger = true});
        c.run(f);
        EXPECT_EQ(f.logic.folded(), c.folded);
        // RecordingMotion arrives at once, so the value must already be at one of the two ends. A
        // value in between would mean the drag was never settled.
        EXPECT_EQ(f.motion.v, c.folded ? 1 : 0);
        EXPECT_FALSE(f.logic.settlePending());
    }
}

TEST(BandFoldSettle, OpeningDragsConsumeTheirNotesAndStopTheRunningAnimation)
{
    Fold f;
    f.logic.foldTo(true);
    // Counted from here because foldTo may have stopped the motion as well; only the stop caused
    // by the drag's start is of interest.
    const int stops = f.motion.stops;
    // A result of true tells the caller that the note was used up by the band. Start, update and
    // end of an opening drag are all consumed, and later notes go through again.
    EXPECT_TRUE(f.logic.onScroll(dragStart()));
    EXPECT_EQ(f.motion.stops, stops + 1);
    EXPECT_TRUE(f.logic.onScroll(dragUpdate(-11, -11)));
    EXPECT_NEAR(f.motion.v, 0.9, 1e-9);
    EXPECT_TRUE(f.logic.onScroll(end()));
    EXPECT_FALSE(f.logic.onScroll(note(ScrollNote::Kind::update, 10, 10))) << "after the drag notes go on";
}

TEST(BandFoldFollowFinger, AWheelStepOrAFlingFoldsAtOnce)
{
    Fold wheel(Options{.followFinger = true});
    // Between wheelBegin and wheelEnd blocked movement is a wheel step, which has no release to
    // settle it. The 10 px would move a finger's drag to just 0.09, but here they fold the band
    // fully.
    wheel.logic.wheelBegin();
    wheel.logic.onBlockedDrag(10);
    wheel.logic.wheelEnd();
    EXPECT_TRUE(wheel.logic.folded());

    Fold fling(Options{.followFinger = true});
    // The marker takes the place of a distance and means a fling, so the band folds and nothing is
    // left to settle.
    fling.logic.onBlockedDrag(kFlingMarker);
    EXPECT_TRUE(fling.logic.folded());
    EXPECT_FALSE(fling.logic.settlePending());
}

TEST(BandFoldWheel, BurstsFromTheTopOpenAfterFortyPixelsWithStepsAtMost250msApart)
{
    struct Step {
        qint64 us;
        qreal dy;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        bool opened;
    };
    // Times are in microseconds and the gap is measured from the previous step. A gap of 250000
    // still belongs to the burst and 250001 starts a new one, so the comparison may not round to
    // milliseconds. The chain lasts 600 ms in all, yet each gap is 200 ms and the four steps add
    // up to 40. Downward here means dy above 0: it neither adds to the sum nor takes from it,
    // leaving 20 + 19 = 39.
    const Case cases[] = {
        {"40 px in one step", {{1'000'000, -40}}, true},
        {"39 px", {{1'000'000, -39}}, false},
        {"20 + 20 exactly 250 ms apart", {{1'000'000, -20}, {1'250'000, -20}}, true},
        {"20 + 20 251 ms apart", {{1'000'000, -20}, {1'251'000, -20}}, false},
        {"20 + 20 250.001 ms apart", {{1'000'000, -20}, {1'250'001, -20}}, false},
        {"down steps do not count", {{1'000'000, -20}, {1'100'000, 30}, {1'200'000, -19}}, false},
        {"a chain of short gaps", {{1'000'000, -10}, {1'200'000, -10}, {1'400'000, -10}, {1'600'000, -10}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fold f;
        f.logic.foldTo(true);
        for (const Step &s : c.steps)
            f.logic.wheelOpen(s.us, s.dy);
        EXPECT_EQ(!f.logic.folded(), c.opened);
    }
}

// Where a burst began is decided at its first step and holds until a gap of more than 250 ms. The
// steps at 1.1 s and 1.2 s come when the list is already at the top, but they continue the burst
// from below and are ignored. The step at 1.6 s follows a 400 ms gap and counts afresh.
TEST(BandFoldWheel, ABurstThatBeganBelowTheTopNeverOpensTheBand)
{
    Fold f;
    f.logic.foldTo(true);
    f.logic.onScroll(note(ScrollNote::Kind::update, 200, 0));
    f.logic.wheelOpen(1'000'000, -100); // the burst begins below the top
    f.logic.onScroll(note(ScrollNote::Kind::update, 0, -200));
    f.logic.wheelOpen(1'100'000, -100);
    f.logic.wheelOpen(1'200'000, -100);
    EXPECT_TRUE(f.logic.folded());
    // A new burst at the top opens it.
    f.logic.wheelOpen(1'600'000, -40);
    EXPECT_FALSE(f.logic.folded());
}

TEST(BandFoldWheel, AWheelThatMovedALockedListPutsItBackAndFolds)
{
    Fold f;
    int corrections = 0;
    f.logic.setCorrectToTop([&] { ++corrections; });
    f.logic.wheelBegin();
    // The list has already moved by 60 px although the band is locked. The note itself is passed
    // on, and by wheelEnd the list must have been corrected once and the band folded.
    EXPECT_FALSE(f.logic.onScroll(note(ScrollNote::Kind::update, 60, 60)));
    f.logic.wheelEnd();
    EXPECT_EQ(corrections, 1);
    EXPECT_TRUE(f.logic.folded());
    // The same update without a wheel is a programmatic scroll: left alone.
    Fold g;
    // Uses the same counter as the first fold, so it still reads 1 if this scroll causes no
    // correction.
    g.logic.setCorrectToTop([&] { ++corrections; });
    g.logic.onScroll(note(ScrollNote::Kind::update, 60, 60));
    EXPECT_EQ(corrections, 1);
    EXPECT_FALSE(g.logic.folded());
}

TEST(BandFoldRoom, ASheetBelow120PixelsFoldsOnlyAfterAWindowResizeAndWithoutAnimation)
{
    struct Step {
        QSizeF window;
        qreal available;
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        bool folded;
    };
    // The first call counts as a resize, so 119 folds straight away while 120 is enough.
    // Afterwards less room alone changes nothing: with the window still 400 x 800 a drop to 60 is
    // ignored, and the same drop with a new window height folds.
    const Case cases[] = {
        {"119 at the first layout", {{{400, 800}, 119}}, true},
        {"120 at the first layout", {{{400, 800}, 120}}, false},
        {"same size again with less room", {{{400, 800}, 300}, {{400, 800}, 60}}, false},
        {"a resize with less room", {{{400, 800}, 300}, {{400, 700}, 60}}, true},
        {"a resize with enough room", {{{400, 800}, 300}, {{400, 700}, 200}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fold f;
        for (const Step &s : c.steps)
            f.logic.ensureRoom(s.window, s.available);
        EXPECT_EQ(f.logic.folded(), c.folded);
        EXPECT_EQ(f.motion.v, c.folded ? 1 : 0);
        EXPECT_FALSE(f.motion.animatedTo.has_value()) << "a fold for room jumps";
    }
    Fold disabled;
    disabled.logic.setEnabled(false);
    disabled.logic.ensureRoom({400, 800}, 10);
    EXPECT_FALSE(disabled.logic.folded());
}

TEST(BandFoldSync, TheFirstSyncFoldsBelow520UnlessShortLandscape)
{
    struct Case {
        QSizeF window;
        bool folded;
        bool shortLandscape;
    };
    // A window lower than 520 starts folded unless it is wider than high. The square 500 x 500
    // still folds, 900 x 500 counts as short landscape and stays open, and at a height of 520
    // neither rule applies.
    const Case cases[] = {
        {{400, 519}, true, false},  {{400, 500}, true, false}, {{500, 500}, true, false},
        {{400, 520}, false, false}, {{900, 500}, false, true}, {{900, 519.5}, false, true},
        {{900, 520}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        RecordingMotion motion;
        BandFoldLogic logic(motion);
        logic.sync(c.window, false);
        EXPECT_EQ(logic.folded(), c.folded);
        EXPECT_EQ(logic.shortLandscape(), c.shortLandscape);
        EXPECT_EQ(motion.v, c.folded ? 1 : 0);
        EXPECT_FALSE(motion.animatedTo.has_value());
    }
}

TEST(BandFoldSync, EnlargingAFoldedWindowDoesNotReopenAndShortLandscapeKeepsTheBandOpen)
{
    RecordingMotion motion;
    BandFoldLogic logic(motion);
    logic.sync({400, 500}, false);
    // The height limit can fold the band but not open it again, so growing from 500 to 900 leaves
    // it folded.
    logic.sync({400, 900}, false);
    EXPECT_TRUE(logic.folded());

    // Into a short landscape window: open, never locked, none of the handling acts.
    logic.sync({900, 500}, false);
    EXPECT_FALSE(logic.folded());
    EXPECT_EQ(motion.v, 0);
    EXPECT_FALSE(logic.locked());
    // The same calls would start a fold, an opening drag or a wheel burst in a tall window. Here
    // each one has to leave the band open and let the notes through.
    logic.mouseStart();
    EXPECT_EQ(logic.mouseDrag(), MouseDrag::none);
    logic.wheelOpen(1'000'000, -100);
    EXPECT_FALSE(logic.onScroll(dragStart()));
    EXPECT_FALSE(logic.openingDrag());
    // Leaving it folds at once.
    logic.sync({900, 800}, false);
    EXPECT_TRUE(logic.folded());
    EXPECT_EQ(motion.v, 1);
}

TEST(BandFoldMotionRules, ReducedMotionJumpsAndDisabledFoldsIgnoreInput)
{
    Fold f;
    // Same window as in the constructor's sync, so only the reduced motion flag changes. foldTo
    // then reaches 1 without animateTo being called.
    f.logic.sync({400, 800}, true);
    f.logic.foldTo(true);
    EXPECT_EQ(f.motion.v, 1);
    EXPECT_FALSE(f.motion.animatedTo.has_value());

    Fold d;
    // Disabling cuts off gestures and the lock, not direct calls: the mouse and scroll input below
    // is ignored, while dragBy still moves 55 of 110 px and foldTo still folds.
    d.logic.setEnabled(false);
    EXPECT_FALSE(d.logic.locked());
    d.logic.mouseStart();
    EXPECT_EQ(d.logic.mouseDrag(), MouseDrag::none);
    d.logic.mouseUpdate(-100);
    EXPECT_FALSE(d.logic.onScroll(dragStart()));
    EXPECT_FALSE(d.logic.folded());
    d.logic.dragBy(-55);
    EXPECT_NEAR(d.motion.v, 0.5, 1e-12) << "dragBy still acts";
    d.logic.foldTo(true);
    EXPECT_TRUE(d.logic.folded());
}

TEST(BandFoldPull, APullPastTheTopThenUpwardDoesNotFoldInThatDragButTheNextCan)
{
    Fold f;
    f.logic.mouseStart();
    f.logic.onScroll(dragStart());
    // A negative offset means the list is pulled below its top, which marks the whole drag as a
    // pull. The mark stays when the list returns to 0, so the 80 px reported both by the mouse and
    // as blocked movement do not fold, though each is twice the limit.
    f.logic.onScroll(dragUpdate(-30, -30));
    EXPECT_TRUE(f.logic.pullingPastTop());
    f.logic.onScroll(dragUpdate(0, 30));
    f.logic.mouseUpdate(-80);
    f.logic.onBlockedDrag(80);
    f.logic.mouseEnd(0);
    EXPECT_FALSE(f.logic.folded());
    // The end note clears the mark, not mouseEnd; without it the next drag would still count as a
    // pull.
    f.logic.onScroll(end());
    EXPECT_FALSE(f.logic.pullingPastTop());
    f.logic.mouseStart();
    f.logic.mouseUpdate(-40);
    EXPECT_TRUE(f.logic.folded());
}

TEST(BandFoldMouse, AListDragOpensOnlyAFullyFoldedBandAtTheTop)
{
    struct Case {
        const char *name;
        qreal value;
        qreal offset;
        MouseDrag mode;
    };
    // A value of 0.999 already counts as fully folded, while 0.998 leaves the list locked. The
    // offset matters only once the band is folded: at 300 the drag belongs to the list.
    const Case cases[] = {
        {"open band: fold", 0, 0, MouseDrag::fold},
        {"0.998 still locked: fold", 0.998, 0, MouseDrag::fold},
        {"folded at the top: open", 1, 0, MouseDrag::open},
        {"0.999 at the top: open", 0.999, 0, MouseDrag::open},
        {"folded lower down: none", 1, 300, MouseDrag::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fold f;
        f.motion.v = c.value;
        f.logic.onScroll(note(ScrollNote::Kind::update, c.offset, 0));
        // The mode is chosen here from the value and the offset, so both must be set before the
        // drag starts.
        f.logic.mouseStart();
        EXPECT_EQ(f.logic.mouseDrag(), c.mode);
    }
    // An open drag follows the pointer and settles by the 0.6 rule.
    Fold f;
    f.logic.foldTo(true);
    f.logic.mouseStart();
    // 44 px down take the value from 1 to 0.6, which is not above the threshold of an opening
    // drag, so the release opens the band.
    f.logic.mouseUpdate(44);
    EXPECT_NEAR(f.motion.v, 0.6, 1e-9);
    f.logic.mouseEnd(0);
    EXPECT_FALSE(f.logic.folded());
    // A drag lower down in an unlocked list does nothing to the band.
    Fold g;
    g.logic.foldTo(true);
    g.logic.onScroll(note(ScrollNote::Kind::update, 300, 0));
    g.logic.mouseStart();
    g.logic.mouseUpdate(200);
    // A release at 900 would open the band as a downward fling, but this drag has no mode, so
    // neither its movement nor its velocity may count.
    g.logic.mouseEnd(900);
    EXPECT_TRUE(g.logic.folded());
    EXPECT_EQ(g.motion.v, 1);
}

TEST(BandFoldBand, TheBandsOwnDragFollowsTheFingerFlingsFoldAndItsNotesLeaveTheListAlone)
{
    Fold f;
    // The band's own drag moves the value even though followFinger is off here: 33 / 110 = 0.3. It
    // stays pending until something settles it, which the fling below does by folding.
    f.logic.onBandBlocked(33);
    EXPECT_NEAR(f.motion.v, 0.3, 1e-9);
    EXPECT_TRUE(f.logic.settlePending());
    f.logic.onBandBlocked(kFlingMarker);
    EXPECT_TRUE(f.logic.folded());
    EXPECT_FALSE(f.logic.settlePending());

    Fold g;
    g.logic.onScroll(note(ScrollNote::Kind::update, 300, 0));
    EXPECT_FALSE(g.logic.atTop());
    // An offset of 0 in a list note would put the list back at its top. From the band it must not,
    // or a list scrolled to 300 would be locked and dragged as if it were at the top.
    g.logic.onBandScroll(note(ScrollNote::Kind::update, 0, 0));
    EXPECT_FALSE(g.logic.atTop()) << "the band's notes do not change what the fold knows of the list";

    Fold m;
    m.logic.bandMouseStart();
    EXPECT_TRUE(m.logic.bandMouseDrag());
    m.logic.bandMouseUpdate(-27.5);
    EXPECT_NEAR(m.motion.v, 0.25, 1e-9);
    m.logic.bandMouseEnd(0);
    EXPECT_FALSE(m.logic.folded());
    m.logic.foldTo(true);
    m.logic.bandMouseStart();
    EXPECT_TRUE(m.logic.bandMouseDrag()) << "a folded band is dragged down to open it";
    // The value is held at 1, and the extra 20 px are not saved up. The next 66 px down start from
    // 1 and give 1 - 66 / 110 = 0.4, not 0.58.
    m.logic.bandMouseUpdate(-20);
    EXPECT_NEAR(m.motion.v, 1, 1e-9) << "up, a folded band stays folded";
    m.logic.bandMouseUpdate(66);
    EXPECT_NEAR(m.motion.v, 0.4, 1e-9);
    m.logic.bandMouseEnd(0);
    EXPECT_FALSE(m.logic.folded()) << "released past half way down, it opens";
    m.logic.setEnabled(false);
    m.logic.bandMouseStart();
    EXPECT_FALSE(m.logic.bandMouseDrag()) << "a disabled fold takes no drag";
}

TEST(BandFoldNotes, NestedAndHorizontalNotesChangeNothing)
{
    Fold f;
    ScrollNote nested = note(ScrollNote::Kind::update, 500, 500);
    // Any depth above that of the list itself marks a scroll inside one of its children, so the
    // offset of 500 must not be taken for the list's own.
    nested.depth = 1;
    EXPECT_FALSE(f.logic.onScroll(nested));
    EXPECT_TRUE(f.logic.atTop());
    ScrollNote sideways = note(ScrollNote::Kind::start, 0, 0, true);
    // Apart from its axis this is the start note that begins an opening drag on a folded band, so
    // only the axis can make the logic refuse it.
    sideways.axis = Qt::Horizontal;
    f.logic.foldTo(true);
    EXPECT_FALSE(f.logic.onScroll(sideways));
    EXPECT_FALSE(f.logic.openingDrag());
}

TEST(BandFoldRun, ChangesOfTheValueGoThroughRunAndCanBeDeferred)
{
    RecordingMotion motion;
    BandFoldLogic logic(motion);
    std::deque<std::function<void()>> queued;
    // Each change of the value is handed over as an action instead of being carried out. Until the
    // queue is run the motion stays at 0, while folded() already gives the new decision.
    logic.setRun([&](std::function<void()> action) { queued.push_back(std::move(action)); });
    logic.dragBy(-55);
    logic.foldTo(true);
    EXPECT_EQ(motion.v, 0);
    EXPECT_TRUE(logic.folded()) << "the decision is made at once, the motion afterwards";
    while (!queued.empty()) {
        // The action runs before it is popped, so the function object outlives its own call. One
        // that queued another would be fine too: push_back on a deque keeps references to its
        // elements valid, and the loop would reach the new one.
        queued.front()();
        queued.pop_front();
    }
    EXPECT_EQ(motion.v, 1);
}

} // namespace

} // namespace band_fold_logic_test
