/*
 * Drives a whole window, a band above a scrolling list, with synthetic wheel steps, drags and
 * resizes, and checks when the band folds or opens and whether the list moves. Two readings
 * matter: folded() is the state decided on and turns over at once, while value() goes from 0
 * (open) to 1 (folded) as animation time advances. So a test reads folded() right after the input
 * and value() after settle(). While an open band stands above the list, the list is locked, and
 * input that would scroll it folds the band instead.
 */
#include "support/band_screen.h"

#include "core/palette_flag.h"
#include "ui/band/band_drag_area.h"
#include "ui/band/band_sheet.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScrollBar>

namespace band_screen_test {

using testsupport::BandScreen;
using testsupport::MouseDrag;
using testsupport::wheel;

constexpr int kWheelDown = -120; // one notch: 3 lines of 20 px
constexpr int kWheelUp = 120;

class BandScreenTest : public testsupport::BandTest {
protected:
    // Tests compare value() with exactly 0 or 1 right after this call, so the default must outlast
    // the whole fold animation.
    static void settle(int ms = 700) { advance(ms); }
};

TEST_F(BandScreenTest, WheelDownFoldsAnOpenBandWhileTheListStaysAtItsTop)
{
    BandScreen s;
    ASSERT_EQ(s.value(), 0);
    ASSERT_TRUE(s.fold->locked());
    // Without a range to scroll, a scroll value of 0 after the wheel would prove nothing about the
    // lock.
    ASSERT_GT(s.list()->verticalScrollBar()->maximum(), 0);

    wheel(s.window.get(), s.onList(), kWheelDown, 1000);
    EXPECT_EQ(s.scrollValue(), 0) << "a locked list does not scroll";
    EXPECT_TRUE(s.fold->folded());
    settle();
    EXPECT_EQ(s.value(), 1);
    EXPECT_FALSE(s.fold->locked());

    // Folded, the same wheel scrolls the list.
    wheel(s.window.get(), s.onList(), kWheelDown, 2000);
    EXPECT_GT(s.scrollValue(), 0);
    EXPECT_EQ(s.value(), 1);
}

TEST_F(BandScreenTest, TheScrollBarCannotMoveALockedListEither)
{
    BandScreen s;
    QScrollBar *bar = s.list()->verticalScrollBar();
    // The page step goes straight to the bar, with no wheel or drag event involved; the list still
    // stays at 0 and the band folds instead.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(s.fold->folded());
}

TEST_F(BandScreenTest, WheelUpAtTheTopOpensAFoldedBandAfterFortyPixelsWithinOneBurst)
{
    // A third of a notch is 20 px: two of them make 40.
    struct Case {
        const char *name;
        ulong gapMs;
        bool opens;
    };
    const Case cases[] = {
        {"two steps 250 ms apart are one burst", 250, true},
        {"two steps 251 ms apart are two bursts of 20 px", 251, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BandScreen s;
        s.fold->foldTo(true);
        settle();
        wheel(s.window.get(), s.onList(), kWheelUp / 3, 5000);
        EXPECT_TRUE(s.fold->folded());
        // The gap decides the case: at 250 ms the sum is 20 + 20 = 40 px and the band opens, at
        // 251 ms the count starts again and holds 20.
        wheel(s.window.get(), s.onList(), kWheelUp / 3, 5000 + c.gapMs);
        EXPECT_EQ(s.fold->folded(), !c.opens);
        settle();
        EXPECT_EQ(s.value(), c.opens ? 0 : 1);
        EXPECT_EQ(s.scrollValue(), 0);
    }
}

TEST_F(BandScreenTest, AWheelBurstThatBeganBelowTheTopDoesNotOpenTheBand)
{
    BandScreen s;
    s.fold->foldTo(true);
    settle();
    ulong t = 1000;
    for (int i = 0; i < 3; ++i)
        wheel(s.window.get(), s.onList(), kWheelDown, t += 100);
    ASSERT_GT(s.scrollValue(), 0);
    // After a pause, up in steps 100 ms apart, well past the top: one burst begun below it.
    t += 400;
    // Six notches up are worth 360 px. The first ones use up the scroll offset, at most 180 px,
    // and the rest arrive at the top with far more than 40 px, yet the burst is judged by where it
    // began.
    for (int i = 0; i < 6; ++i)
        wheel(s.window.get(), s.onList(), kWheelUp, t += 100);
    EXPECT_EQ(s.scrollValue(), 0);
    settle();
    EXPECT_EQ(s.value(), 1) << "the burst began below the top";
    // A new burst at the top opens it.
    wheel(s.window.get(), s.onList(), kWheelUp, t += 400);
    settle();
    EXPECT_EQ(s.value(), 0);
}

TEST_F(BandScreenTest, AMouseDragOnTheBandFollowsThePointerAndSettlesAtOneHalf)
{
    struct Case {
        int up;         // pixels the pointer moves up
        qreal expected; // the band's value before the release
        bool folds;
    };
    // travel 110: 55 px is 0.5 exactly, which opens again; 61 px is past it.
    const Case cases[] = {{33, 0.3, false}, {55, 0.5, false}, {61, 61.0 / 110, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.up);
        BandScreen s;
        MouseDrag drag{s.window.get()};
        const QPoint at = s.onBand();
        drag.press(at);
        for (int dy = 5; dy <= c.up; dy += 5)
            drag.move(at - QPoint(0, dy));
        // The loop stops at the last multiple of 5 (30 for 33, 60 for 61); this move brings the
        // pointer to the exact distance.
        drag.move(at - QPoint(0, c.up));
        EXPECT_NEAR(s.value(), c.expected, 1e-9) << "the band follows the pointer";
        EXPECT_EQ(s.scrollValue(), 0);
        // Held still before the release: no fling.
        drag.release(at - QPoint(0, c.up), 300);
        EXPECT_EQ(s.fold->folded(), c.folds);
        settle();
        EXPECT_EQ(s.value(), c.folds ? 1 : 0);
    }
}

TEST_F(BandScreenTest, AnUpwardFlickOnTheBandFoldsItWhateverTheDistance)
{
    BandScreen s;
    MouseDrag drag{s.window.get()};
    const QPoint at = s.onBand();
    drag.press(at);
    // 24 px of the 110 px travel is a value of about 0.22, well short of the half that a slow
    // release needs, so speed alone must fold the band.
    drag.move(at - QPoint(0, 12), 10);
    drag.move(at - QPoint(0, 24), 10);
    drag.release(at - QPoint(0, 24), 10); // 24 px in 20 ms: 1200 px/s
    EXPECT_TRUE(s.fold->folded());
}

TEST_F(BandScreenTest, AMouseDragUpOnTheLockedListFoldsAfterFortyPixelsAndTheListStays)
{
    BandScreen s;
    MouseDrag drag{s.window.get()};
    const QPoint at = s.onList(300);
    drag.press(at);
    drag.move(at - QPoint(0, 20));
    // The threshold is inclusive and measured from the press: 39 px leaves the band open, 40 px
    // folds it while the button is still down.
    drag.move(at - QPoint(0, 39));
    EXPECT_FALSE(s.fold->folded());
    drag.move(at - QPoint(0, 40));
    EXPECT_TRUE(s.fold->folded());
    EXPECT_EQ(s.scrollValue(), 0);
    drag.release(at - QPoint(0, 40), 200);
    settle();
    EXPECT_EQ(s.value(), 1);
}

TEST_F(BandScreenTest, AMouseDragDownAtTheTopOpensAFoldedBandWithThePointer)
{
    BandScreen s;
    s.fold->foldTo(true);
    settle();
    MouseDrag drag{s.window.get()};
    const QPoint at = s.onList(200);
    drag.press(at);
    // Opening runs the value back from 1 over 110 px of travel: 22 px gives 1 - 22 / 110 = 0.8,
    // and 66 px gives 0.4.
    drag.move(at + QPoint(0, 22));
    EXPECT_NEAR(s.value(), 0.8, 1e-9);
    EXPECT_EQ(s.list()->pull(), 0) << "an opening drag does not pull the list";
    drag.move(at + QPoint(0, 66));
    EXPECT_NEAR(s.value(), 0.4, 1e-9);
    drag.release(at + QPoint(0, 66), 200);
    EXPECT_FALSE(s.fold->folded()) << "0.4 is not above 0.6";
    settle();
    EXPECT_EQ(s.value(), 0);
}

TEST_F(BandScreenTest, APullPastTheTopThenUpwardDoesNotFoldTheBandInThatDrag)
{
    BandScreen s;
    MouseDrag drag{s.window.get()};
    const QPoint at = s.onList(200);
    drag.press(at);
    drag.move(at + QPoint(0, 30));
    EXPECT_EQ(s.list()->pull(), 30);
    // Measured from the press this is beyond the 40 px that fold the band, but a drag that began
    // as a pull may not turn into a fold.
    drag.move(at - QPoint(0, 60)); // back through the top and 60 px beyond
    EXPECT_FALSE(s.fold->folded());
    drag.release(at - QPoint(0, 60), 200);
    settle();
    EXPECT_EQ(s.list()->pull(), 0);
    EXPECT_EQ(s.value(), 0);
    // The next drag can.
    drag.press(at);
    drag.move(at - QPoint(0, 45));
    EXPECT_TRUE(s.fold->folded());
}

TEST_F(BandScreenTest, HalfFoldedTheCardHasPaddings16And15AndShowsBothHalves)
{
    BandScreen s;
    // Setting the controller's value puts the band midway without an animation; the event loop
    // then runs so that the layout takes up the new sizes before they are read.
    s.fold->controller()->setValue(0.5);
    QApplication::processEvents();
    const QMarginsF pad = s.card->padding();
    // Halfway between the open paddings 18 and 16 and the folded 14 and 14: (18 + 14) / 2 = 16
    // above, (16 + 14) / 2 = 15 below.
    EXPECT_EQ(pad, QMarginsF(20, 16, 20, 15));
    const QRect body = s.card->bodyFold()->geometry();
    const QRect compact = s.card->compactFold()->geometry();
    EXPECT_EQ(body.top(), 16);
    EXPECT_EQ(body.height(), BandScreen::kBodyHeight / 2);
    // QRect::bottom() is top + height - 1, hence the + 1 here and the - 1 further down where edges
    // are compared.
    EXPECT_EQ(compact.top(), body.bottom() + 1);
    EXPECT_EQ(compact.height(), 14); // half of the 28-px row
    EXPECT_EQ(s.card->bodyFold()->parentWidget()->height() - compact.bottom() - 1, 15);

    const QImage shot = s.window->grab().toImage();
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-band"));
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/band_screen_half.png")));
    // The band is black around the card, the card raised white, the sheet below in bg.
    const QPoint cardTopLeft = s.card->mapTo(s.window.get(), QPoint());
    EXPECT_EQ(shot.pixel(4, 4), 0xFF000000);
    // 8 px down lies inside the card's 16 px top padding, so the sample is the card's own surface
    // and not its content.
    EXPECT_EQ(shot.pixel(cardTopLeft + QPoint(s.card->width() / 2, 8)), 0xFFFFFFFF);
    const QPoint sheet = s.list()->viewport()->mapTo(s.window.get(), QPoint(40, 300));
    EXPECT_EQ(shot.pixel(sheet), 0xFFEDF0F6);
}

TEST_F(BandScreenTest, FoldingShrinksTheBandAndTheSheetGainsTheHeight)
{
    BandScreen s;
    const int open = s.scaffold->bandDrag()->height();
    const int sheetOpen = s.scaffold->room()->height();
    EXPECT_EQ(open, 16 + 18 + BandScreen::kBodyHeight + 16 + 16);
    s.fold->foldTo(true);
    settle();
    const int folded = s.scaffold->bandDrag()->height();
    // The outer 16s stay. The paddings shrink to 14 and 14 and a 28 px compact row replaces the
    // body, so the band loses kBodyHeight - 22 px.
    EXPECT_EQ(folded, 16 + 14 + 28 + 14 + 16);
    EXPECT_EQ(s.scaffold->room()->height(), sheetOpen + open - folded);
    EXPECT_TRUE(s.card->bodyFold()->isHidden());
}

TEST_F(BandScreenTest, ASheetSqueezedBelow120PixelsByAResizeFoldsAtOnce)
{
    BandScreen s({420, 800});
    ASSERT_EQ(s.value(), 0);
    // Not short landscape (the width is not above the height), and the first sync already ran.
    // The band keeps its height at a narrower width; leave the sheet 100 px.
    const int band = s.scaffold->bandDrag()->height();
    // The window is still higher than wide, so it is the sheet's remaining 100 px, under the 120
    // px limit, that causes the fold.
    s.window->resize(200, band + 100);
    QApplication::processEvents();
    // A minimum size could have stopped the resize; the numbers hold only if the window took it.
    ASSERT_EQ(s.window->height(), band + 100);
    ASSERT_FALSE(s.fold->shortLandscape());
    EXPECT_TRUE(s.fold->folded());
    EXPECT_EQ(s.value(), 1) << "without animation";
}

TEST_F(BandScreenTest, AShortLandscapeWindowPutsTheBandIntoTheListOpenAndUnlocked)
{
    BandScreen s({900, 500});
    EXPECT_TRUE(s.fold->shortLandscape());
    EXPECT_TRUE(s.scaffold->bandInList());
    EXPECT_TRUE(s.scaffold->sheet()->flat());
    EXPECT_EQ(s.value(), 0);
    EXPECT_FALSE(s.fold->locked());
    // The band is part of the list's content here, so the wheel step that would fold a band
    // standing above the list scrolls instead.
    wheel(s.window.get(), s.onList(), kWheelDown, 1000);
    EXPECT_GT(s.scrollValue(), 0) << "the band scrolls away with the content";
    EXPECT_EQ(s.value(), 0);
    // Leaving short landscape folds it at once and gives the band back its own place.
    s.window->resize(420, 800);
    QApplication::processEvents();
    EXPECT_FALSE(s.scaffold->bandInList());
    // No settle() comes before this: the value must be 1 as soon as the resize events have run.
    EXPECT_EQ(s.value(), 1);
}

} // namespace band_screen_test
