/*
 * Tests the swipe pager, first its arithmetic and then the widget, together with the band's drag
 * area around it, the live dot and the countdown. Animations run on manual time, so a test sends
 * input, calls advance() and then reads where the pager came to rest. Input takes two routes:
 * drag() sends events with invented timestamps straight to a pager, while Band sends QTest events
 * through a window, so that card, pager and drag area compete for them as in use. Many expected
 * numbers rest on a pager 360 px wide with one card per view, where a step is 330 px.
 */
#include "core/bool_notifier.h"
#include "core/palette_flag.h"
#include "core/time/clock.h"
#include "ui/band/band_drag_area.h"
#include "ui/design/animation.h"
#include "ui/design/focus_ring.h"
#include "ui/design/motion.h"
#include "ui/now/countdown.h"
#include "ui/now/live_dot.h"
#include "ui/now/swipe_pager.h"
#include "ui/widgets/pressable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

namespace now_widgets_test {

namespace {

// Sets only a minimum height, so the pager remains free to stretch the card.
QWidget *card(int height)
{
    auto *w = new QWidget;
    w->setMinimumHeight(height);
    return w;
}

// Heights grow by 10 px from 80, so the last card is the tallest. Cards beyond the end of the list
// `shown` get a null notifier, which means they are not hidden by anything.
QList<SwipePagerItem> cards(int n, QList<BoolNotifier *> shown = {})
{
    QList<SwipePagerItem> items;
    for (int i = 0; i < n; ++i)
        items.append({card(80 + 10 * i), QStringLiteral("c%1").arg(i), i < shown.size() ? shown[i] : nullptr});
    return items;
}

class NowWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        // Forces full motion, otherwise a reduced-motion setting on the machine would turn the
        // animated moves into jumps.
        motion::setReducedOverride(false);
    }
    void TearDown() override
    {
        // An empty override hands the decision back to the system setting; false would keep
        // forcing full motion on later tests.
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }
    static void advance(int ms)
    {
        // Goes in whole frames of 16 ms and therefore rounds up: advance(300) runs 19 frames, 304
        // ms. Events are processed after each frame, so work posted by one frame is done before
        // the next.
        for (int t = 0; t < ms; t += 16) {
            AnimationDriver::advanceForTesting(16);
            QApplication::processEvents();
        }
    }
    // A window of the given width holding the pager.
    std::unique_ptr<SwipePager> show(SwipePager *pager, int width = 360)
    {
        // Takes ownership first, so the pager is deleted when the returned pointer goes.
        std::unique_ptr<SwipePager> owned(pager);
        // Without a layout nothing asks for heightForWidth, so the test applies it by hand.
        pager->resize(width, pager->heightForWidth(width));
        pager->show();
        QApplication::processEvents();
        return owned;
    }
    static void mouse(SwipePager &pager, QEvent::Type type, QPointF at, qint64 ms, Qt::MouseButtons buttons)
    {
        // In Qt a move event names no button of its own; the buttons held down travel in the
        // separate `buttons` argument.
        QMouseEvent event(type, at, pager.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        // The timestamp sets the speed of the drag without any real waiting.
        event.setTimestamp(quint64(ms));
        // Delivered straight to the pager, past the cards that lie on top of it.
        QApplication::sendEvent(&pager, &event);
    }
    // Drags from x0 to x1 in steps of 10 px, stepMs apart, then holds still for holdMs and releases.
    static void drag(SwipePager &pager, qreal x0, qreal x1, int stepMs, int holdMs)
    {
        const qreal y = 40;
        qint64 t = 1000;
        mouse(pager, QEvent::MouseButtonPress, {x0, y}, t, Qt::LeftButton);
        const qreal dir = x1 < x0 ? -1 : 1;
        // The loop stops at the last full 10 px before or on x1, and the release supplies the
        // rest. For 300 to 267 the moves are at 290, 280 and 270, and the release is at 267.
        for (qreal x = x0 + dir * 10; dir * (x1 - x) >= 0; x += dir * 10) {
            t += stepMs;
            mouse(pager, QEvent::MouseMove, {x, y}, t, Qt::LeftButton);
        }
        // Two moves on the same spot, holdMs apart, let the measured speed drop to nothing before
        // the release. Without a hold the release carries the time of the last move, so the drag
        // ends at full speed.
        if (holdMs > 0) {
            mouse(pager, QEvent::MouseMove, {x1, y}, t + holdMs, Qt::LeftButton);
            mouse(pager, QEvent::MouseMove, {x1, y}, t + 2 * holdMs, Qt::LeftButton);
            t += 2 * holdMs;
        }
        mouse(pager, QEvent::MouseButtonRelease, {x1, y}, t, Qt::NoButton);
    }
};

// Tappable cards in a pager inside the band's drag area, as on the Now tab's band, in a window
// that real QTest events reach.
struct Band {
    std::unique_ptr<BandDragArea> area;
    SwipePager *pager = nullptr;
    QList<Pressable *> cards;
    int taps = 0;

    // The tap handlers capture `this`, so a Band has to stay where it was constructed: moving it
    // would leave them counting on the old object.
    explicit Band(int n, int width = 360)
    {
        QList<SwipePagerItem> items;
        for (int i = 0; i < n; ++i) {
            // The function needs its qualified name here, because the variable `card` already
            // hides it within its own initializer.
            auto *card = new Pressable(now_widgets_test::card(90), [this] { ++taps; });
            cards.append(card);
            items.append({card, QStringLiteral("c%1").arg(i), nullptr});
        }
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        // The side margins of 16 px on each side are made up for by the extra 32 px of the area's
        // width, so the pager itself is exactly `width` wide.
        layout->setContentsMargins(16, 120, 16, 24);
        pager = new SwipePager(items, 0, true, 1);
        layout->addWidget(pager);
        area = std::make_unique<BandDragArea>(nullptr, holder);
        area->resize(width + 32, 400);
        area->show();
        QApplication::processEvents();
    }
    // The window handle exists only once the widget has been shown, which the constructor takes
    // care of.
    QWindow *window() const { return area->windowHandle(); }
    // A point of the pager's row in window coordinates.
    QPoint at(int x, int y = 40) const { return pager->mapTo(area.get(), QPoint(x, y)); }
    // Presses at from, moves to `to` in `steps` moves stepMs apart, releases holdMs after the last
    // move without moving in between.
    void swipe(QPoint from, QPoint to, int steps, int stepMs, int holdMs) const
    {
        // Sent to the window, so Qt itself picks the widget under the pointer.
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
        // The last step, i == steps, lands exactly on `to`. The release then adds time but no
        // distance.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window(), from + (to - from) * i / steps, stepMs);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to, holdMs);
    }
};

} // namespace

TEST_F(NowWidgetsTest, StopsWidthsAndGapsFollowThePerViewRule)
{
    struct Case {
        int shown, perView, stops;
        qreal width;
    };
    // One card per view leaves 40 px for the neighbour and the gap, 360 - 40 = 320, unless it is
    // the only card, which takes all 360. With three per view two gaps of 16 come off: (360 - 32)
    // / 3. The stops are shown - perView + 1 but at least 1, so 5 cards at 3 per view give 3, and
    // no cards at all still give 1.
    const Case cases[] = {
        {5, 1, 5, 360 - 40}, {5, 3, 3, (360 - 2 * 16) / 3.0}, {3, 3, 1, (360 - 2 * 16) / 3.0},
        {1, 1, 1, 360},      {0, 1, 1, 360},                  {2, 2, 1, (360 - 16) / 2.0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(swipe_pager::stops(c.shown, c.perView), c.stops) << c.shown << "/" << c.perView;
        EXPECT_DOUBLE_EQ(swipe_pager::cardWidth(360, c.perView, c.shown), c.width) << c.shown << "/" << c.perView;
    }
    EXPECT_EQ(swipe_pager::gap(1), 10);
    EXPECT_EQ(swipe_pager::gap(2), 16);
    // 30 - 40 would be negative; the width is held at 1 px or more.
    EXPECT_EQ(swipe_pager::cardWidth(30, 1, 2), 1);
}

TEST_F(NowWidgetsTest, SnapTargetsGoByFractionUnlessFlung)
{
    const qreal step = 330;
    // The extent of five cards, whose stops are 0 to 4.
    const qreal max = 4 * step;
    struct Case {
        const char *what;
        qreal offset, velocity;
        std::optional<qreal> target;
    };
    // A slow release moves on only beyond 35 % of a step; exactly 35 %, 115.5 of 330 px, still
    // goes back. A fling ignores the fraction and goes by its direction: at 90 % with speed -500
    // it returns to the stop behind. A fling that points past either end has no target at all,
    // which is not the same as a target at that end.
    const Case cases[] = {
        {"slow, 40 % of the way", step + 0.40 * step, 0, 2 * step},
        {"slow, 30 % of the way", step + 0.30 * step, 0, step},
        {"slow, exactly 35 %", 0.35 * step, 0, 0.0},
        {"fling forward at 10 %", step + 0.10 * step, 500, 2 * step},
        {"fling back at 90 %", step + 0.90 * step, -500, step},
        {"just under the tolerance keeps the fraction rule", step + 0.90 * step, -19, 2 * step},
        {"overscroll at the start", 0, -300, std::nullopt},
        {"overscroll at the end", max, 300, std::nullopt},
        {"the last stop limited to the extent", max - 10, 300, max},
    };
    for (const Case &c : cases) {
        const std::optional<qreal> got = swipe_pager::snapTarget(c.offset, step, max, c.velocity);
        // An assertion, not an expectation, because the next lines dereference both optionals.
        ASSERT_EQ(got.has_value(), c.target.has_value()) << c.what;
        if (got)
            EXPECT_NEAR(*got, *c.target, 1e-9) << c.what;
    }
    // Which stop is current goes by the nearest one, not by the 35 % rule: at 1.4 steps stop 1 is
    // still current, although a slow release there would settle on 2.
    EXPECT_EQ(swipe_pager::stopAt(max - 0.5, step, max, 4), 4);
    EXPECT_EQ(swipe_pager::stopAt(max - 1.5, step, max, 4), 4); // nearest anyway
    EXPECT_EQ(swipe_pager::stopAt(1.4 * step, step, max, 4), 1);
    EXPECT_EQ(swipe_pager::stopAt(1.6 * step, step, max, 4), 2);
    EXPECT_NEAR(swipe_pager::springDamping(), 20.97922782182414, 1e-12);
}

TEST_F(NowWidgetsTest, TheSpringSettlesOnItsTargetWithoutRunningAway)
{
    // Starts at 0, heads for 330 and begins at 800 px/s. The two checks at time 0 show that the
    // release speed carries over into the animation without a jump.
    swipe_pager::Spring spring(0, 330, 800);
    EXPECT_NEAR(spring.position(0), 0, 1e-9);
    EXPECT_NEAR(spring.velocity(0), 800, 1e-6);
    qreal t = 0;
    // The 3 s limit keeps a spring that never settles from hanging the test; the check after the
    // loop then fails, since it asks for less than 1 s.
    while (!spring.done(t) && t < 3)
        t += 0.016;
    EXPECT_LT(t, 1.0);
    EXPECT_NEAR(spring.position(t), 330, 1);
}

TEST_F(NowWidgetsTest, ThreeCardsAtThreePerViewNeitherScrollNorShowDots)
{
    // The cards are 80, 90 and 100 px high, and the second argument is the top padding.
    auto pager = show(new SwipePager(cards(3), 12, false, 3));
    EXPECT_EQ(pager->stopCount(), 1);
    EXPECT_FALSE(pager->scrolls());
    EXPECT_TRUE(pager->dotRect(0).isEmpty());
    EXPECT_TRUE(pager->leftArrowRect().isEmpty());
    // Top padding plus the tallest card, all cards of its height.
    EXPECT_EQ(pager->heightForWidth(360), 12 + 100);
    // The first card asks for only 80 px and is stretched to the tallest.
    EXPECT_EQ(pager->itemChild(QStringLiteral("c0"))->height(), 100);
    // A drag of 200 px would be far more than enough to change cards in a pager that scrolls.
    drag(*pager, 300, 100, 16, 0);
    EXPECT_EQ(pager->offset(), 0);
}

TEST_F(NowWidgetsTest, HidingTheLastCardWhileCurrentMovesToTheNewLastStop)
{
    // The notifiers come before the pagers that hold their addresses, so they are destroyed after
    // them.
    BoolNotifier lastShown(true);
    BoolNotifier never(false);
    auto pager = show(new SwipePager(cards(5, {nullptr, nullptr, nullptr, nullptr, &lastShown}), 0, false, 1));
    ASSERT_EQ(pager->stopCount(), 5);
    // Under reduced motion goTo() arrives at once, so the current stop can be read without
    // advancing any frames.
    motion::setReducedOverride(true);
    pager->goTo(4);
    EXPECT_EQ(pager->currentStop(), 4);
    lastShown.setValue(false);
    // Read directly after setValue(), with no events processed in between: the pager has to follow
    // the notifier at once.
    EXPECT_EQ(pager->stopCount(), 4);
    // Stop 4 no longer exists, so the pager falls back to the new last one instead of pointing
    // past its end.
    EXPECT_EQ(pager->currentStop(), 3);
    EXPECT_TRUE(pager->dotRect(4).isEmpty());
    EXPECT_FALSE(pager->itemChild(QStringLiteral("c4"))->isVisible());

    // A single shown card among hidden ones takes the full width.
    auto single = show(new SwipePager({{card(50), QStringLiteral("a"), &never}, {card(50), QStringLiteral("b"), nullptr},
                                       {card(50), QStringLiteral("c"), &never}},
                                      0, true, 1));
    // The full 360 and not 320, because hidden cards do not count towards the number that decides
    // the width.
    EXPECT_EQ(single->cardWidth(), 360);
    EXPECT_EQ(single->stopCount(), 1);
}

TEST_F(NowWidgetsTest, MouseDragsSettleByFractionAndFlingOnTheDriver)
{
    auto pager = show(new SwipePager(cards(5), 0, false, 1));
    const qreal step = pager->step();
    // Asserted because the distances below are fractions of it: a card of 320 plus a gap of 10.
    ASSERT_DOUBLE_EQ(step, 330);

    // 40 % of a step, slowly: the next card.
    drag(*pager, 300, 300 - 0.4 * step, 100, 150);
    // Ample time for the spring to settle, also from a fling.
    advance(1500);
    EXPECT_NEAR(pager->offset(), step, 0.5);
    EXPECT_EQ(pager->currentStop(), 1);

    // 30 %, slowly: back.
    drag(*pager, 300, 300 - 0.3 * step, 100, 150);
    advance(1500);
    // 30 % is 99 px, short of the 115.5 needed, so the pager returns to the stop it had before.
    EXPECT_NEAR(pager->offset(), step, 0.5);

    // A quick flick of 10 % goes on; one back of 10 % goes back.
    drag(*pager, 300, 300 - 0.1 * step, 8, 0);
    advance(1500);
    // Only 33 px, but at 10 px every 8 ms, about 1250 px/s, the speed decides.
    EXPECT_NEAR(pager->offset(), 2 * step, 0.5);
    drag(*pager, 100, 100 + 0.1 * step, 8, 0);
    advance(1500);
    EXPECT_NEAR(pager->offset(), step, 0.5);
    EXPECT_EQ(pager->currentStop(), 1);

    // Within 1 px of the end the last stop is current.
    pager->scrollTo(pager->maxOffset() - 0.5);
    EXPECT_EQ(pager->currentStop(), 4);
}

TEST_F(NowWidgetsTest, WheelKeysArrowsAndDotsMoveThePager)
{
    auto pager = show(new SwipePager(cards(3), 0, true, 1));
    // Only the angle delta is filled in, with the 120 units of one notch; a negative x leads to
    // the next card.
    QWheelEvent right(QPointF(50, 40), pager->mapToGlobal(QPointF(50, 40)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Goes straight to the pager, so the event's own accepted flag can be read afterwards.
    QApplication::sendEvent(pager.get(), &right);
    advance(300);
    EXPECT_EQ(pager->currentStop(), 1);
    EXPECT_NEAR(pager->offset(), pager->step(), 0.5);

    // A vertical wheel is the list's, not the pager's.
    QWheelEvent down(QPointF(50, 40), pager->mapToGlobal(QPointF(50, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pager.get(), &down);
    // An event left unaccepted travels on to the parent widget, which is how a list around the
    // pager can still scroll.
    EXPECT_FALSE(down.isAccepted());

    QTest::keyClick(pager.get(), Qt::Key_Right);
    advance(300);
    EXPECT_EQ(pager->currentStop(), 2);
    QTest::keyClick(pager.get(), Qt::Key_Right); // already the last
    advance(300);
    EXPECT_EQ(pager->currentStop(), 2);

    // The arrow is found by the rectangle the pager reports, in the pager's own coordinates, and
    // not as a child widget.
    QTest::mouseClick(pager.get(), Qt::LeftButton, Qt::NoModifier, pager->leftArrowRect().center().toPoint());
    advance(300);
    EXPECT_EQ(pager->currentStop(), 1);

    // Under reduced motion a dot jumps at once.
    motion::setReducedOverride(true);
    QTest::mouseClick(pager.get(), Qt::LeftButton, Qt::NoModifier, pager->dotRect(0).center().toPoint());
    // No advance() before this check: the jump must be complete when the click returns.
    EXPECT_EQ(pager->currentStop(), 0);
    EXPECT_EQ(pager->offset(), 0);
}

TEST_F(NowWidgetsTest, ARealDragReleasedAfterHoldingStillSettlesByFractionAndNeverTaps)
{
    // The mouse sends no moves while it is held still: the release itself tells that it stopped.
    struct Case {
        const char *what;
        qreal fraction;
        int stepMs, holdMs;
        int stop;
    };
    // A step is 330 px, so 30 % is 99 px. In ten moves 40 ms apart that is about 250 px/s, enough
    // to count as a fling, and the pager goes on. The same distance held still for 300 ms has no
    // speed left, the fraction decides, and it goes back.
    const Case cases[] = {
        {"30 %, held still, back", 0.30, 16, 300, 0},
        {"40 %, held still, on", 0.40, 16, 300, 1},
        {"30 %, let go while still moving slowly, on", 0.30, 40, 16, 1},
        {"20 %, let go while moving, on", 0.20, 16, 16, 1},
    };
    for (const Case &c : cases) {
        // A fresh band for every case, so each one starts at stop 0 with no taps counted.
        Band band(3);
        const qreal step = band.pager->step();
        const int dx = int(std::round(c.fraction * step));
        band.swipe(band.at(300), band.at(300 - dx), 10, c.stepMs, c.holdMs);
        advance(1500);
        EXPECT_EQ(band.pager->currentStop(), c.stop) << c.what;
        EXPECT_NEAR(band.pager->offset(), c.stop * step, 0.5) << c.what;
        // The press begins on a card, so without the pager taking over, the release could count as
        // a tap.
        EXPECT_EQ(band.taps, 0) << c.what;
        for (Pressable *card : band.cards)
            EXPECT_FALSE(card->isPressed()) << c.what;
    }

    // A plain click on a card taps it, and leaves the pager where it is.
    Band band(3);
    QTest::mouseClick(band.window(), Qt::LeftButton, Qt::NoModifier, band.at(150));
    EXPECT_EQ(band.taps, 1);
    EXPECT_EQ(band.pager->offset(), 0);

    // With one card there is nothing to move, and a drag across it that ends on it is no tap either.
    Band single(1);
    ASSERT_FALSE(single.pager->scrolls());
    // Both ends lie on the only card, which fills the 360 px, and the pager has no reason to take
    // the drag. The card must tell by itself that this was no tap.
    single.swipe(single.at(300), single.at(200), 10, 16, 16);
    EXPECT_EQ(single.taps, 0);
    EXPECT_FALSE(single.cards[0]->isPressed());
    // The refused drag must not leave the card unable to take the next click.
    QTest::mouseClick(single.window(), Qt::LeftButton, Qt::NoModifier, single.at(150));
    EXPECT_EQ(single.taps, 1);
}

TEST_F(NowWidgetsTest, AnUpOrDownDragOnACardIsTheBandsAndASwipeIsThePagers)
{
    // Each drag cancels the card's press with a made-up move far off; the other drag must not read
    // it as a move of its own, wherever on the screen the press was.
    Band band(3);
    const QPoint right = band.at(300, 40);
    // The two presses are chosen on purpose, here with x greater than y on the screen and further
    // down the reverse. The asserts guard that choice, since a change of margins or sizes could
    // quietly turn both into the same case.
    ASSERT_GT(band.area->mapToGlobal(right).x(), band.area->mapToGlobal(right).y());
    QTest::mousePress(band.window(), Qt::LeftButton, Qt::NoModifier, right);
    // Mostly downwards, 1 px sideways for every 6 px down, like a hand that is not quite steady.
    for (int dy = 6; dy <= 60; dy += 6)
        QTest::mouseMove(band.window(), right + QPoint(dy / 6, dy), 16);
    EXPECT_TRUE(band.area->dragging());
    EXPECT_EQ(band.pager->offset(), 0);
    EXPECT_FALSE(band.cards[0]->isPressed());
    QTest::mouseRelease(band.window(), Qt::LeftButton, Qt::NoModifier, right + QPoint(10, 60), 16);
    // Gives an animation that was started by mistake the time to show itself in the offset.
    advance(500);
    EXPECT_EQ(band.pager->offset(), 0);
    EXPECT_EQ(band.taps, 0);

    // Sideways: the pager moves, the band does not, the card lets go at once.
    const QPoint left = band.at(20, 40);
    ASSERT_LT(band.area->mapToGlobal(left).x(), band.area->mapToGlobal(left).y());
    QTest::mousePress(band.window(), Qt::LeftButton, Qt::NoModifier, left);
    for (int dx = 12; dx <= 72; dx += 12) {
        // Ends left of the window's edge. The moves still reach the pager, because the widget that
        // took the press keeps the mouse until the release.
        QTest::mouseMove(band.window(), left + QPoint(-dx, dx / 12), 16);
        EXPECT_FALSE(band.area->dragging()) << dx;
    }
    // The full 72 px: the distance needed to recognise the swipe is not lost from the offset.
    EXPECT_NEAR(band.pager->offset(), 72, 0.5);
    EXPECT_FALSE(band.cards[0]->isPressed());
    QTest::mouseRelease(band.window(), Qt::LeftButton, Qt::NoModifier, left + QPoint(-72, 6), 16);
    advance(1500);
    // 72 of 330 px is only 22 %, so it is the speed, 12 px every 16 ms, that carries the pager on.
    EXPECT_EQ(band.pager->currentStop(), 1);
    EXPECT_EQ(band.taps, 0);
}

TEST_F(NowWidgetsTest, QuickNotchesAndKeysMoveOneStopEachAndSmallDeltasAddUp)
{
    Band band(4);
    // Sent to the window over a card, so the event has to find its way to the pager as a real one
    // would.
    auto wheel = [&](int dx) {
        const QPoint at = band.at(100);
        QWheelEvent event(at, band.area->mapToGlobal(at), QPoint(), QPoint(dx, 0), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(band.window(), &event);
    };
    // Two notches before the first move ends: two cards on.
    wheel(-120);
    // Three frames, so the first move is still under way when the second notch arrives. That notch
    // must count from the stop being headed for, not from the present offset, or it would be lost.
    advance(48);
    wheel(-120);
    advance(400);
    EXPECT_EQ(band.pager->currentStop(), 2);
    // A touchpad's small deltas: one stop per notch's worth, none for less.
    for (int i = 0; i < 7; ++i)
        wheel(15);
    // 7 times 15 is 105, short of the 120 of a notch. The eighth delta completes it and moves one
    // stop back.
    advance(400);
    EXPECT_EQ(band.pager->currentStop(), 2);
    wheel(15);
    advance(400);
    EXPECT_EQ(band.pager->currentStop(), 1);
    // Beyond the ends nothing moves.
    wheel(360);
    advance(400);
    EXPECT_EQ(band.pager->currentStop(), 0);

    band.pager->setFocus(Qt::TabFocusReason);
    QTest::keyClick(band.pager, Qt::Key_Right);
    advance(48);
    // Two presses with no frame in between must still count as two stops: 1 + 2 = 3, the last of
    // four cards.
    QTest::keyClick(band.pager, Qt::Key_Right);
    QTest::keyClick(band.pager, Qt::Key_Right);
    advance(400);
    EXPECT_EQ(band.pager->currentStop(), 3);
    QTest::keyClick(band.pager, Qt::Key_Right);
    advance(400);
    EXPECT_EQ(band.pager->currentStop(), 3);
}

TEST_F(NowWidgetsTest, OnlyAPagerThatMovesTakesTheKeyboardAndItShowsTheRing)
{
    auto still = show(new SwipePager(cards(3), 0, true, 3));
    // Three cards at three per view have nowhere to go, so Tab should not stop at this pager.
    EXPECT_EQ(still->focusPolicy(), Qt::NoFocus);

    auto pager = show(new SwipePager(cards(3), 0, true, 1));
    EXPECT_EQ(pager->focusPolicy(), Qt::StrongFocus);
    const QColor ring = focus_ring::current().ring;
    // Draws the pager into an image and counts the pixels near the ring's colour. The differences
    // in red, green and blue are added up, and a sum below 40 counts, which lets slightly blended
    // edges pass.
    auto ringPixels = [&] {
        const QImage image = pager->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const int off = std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) +
                                std::abs(c.blue() - ring.blue());
                count += off < 40 ? 1 : 0;
            }
        }
        return count;
    };
    // A widget reports focus only in the active window.
    pager->activateWindow();
    pager->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(pager->hasFocus());
    EXPECT_EQ(ringPixels(), 0); // a click's focus is not drawn
    // Setting focus on a widget that already has it sends no new focus event, so it is cleared
    // first to let the Tab reason arrive.
    pager->clearFocus();
    pager->setFocus(Qt::TabFocusReason);
    EXPECT_GT(ringPixels(), 40);
    pager->clearFocus();
    EXPECT_EQ(ringPixels(), 0);
}

TEST_F(NowWidgetsTest, TheLiveDotPulsesUnlessMotionIsReduced)
{
    // The colour is passed as a function, not as a fixed value.
    LiveDot dot([] { return QColor(Qt::red); });
    dot.show();
    QApplication::processEvents();
    EXPECT_TRUE(dot.pulse().isAnimating());
    advance(800);
    EXPECT_GT(dot.pulse().value(), 0.3);
    // Hidden and shown again, because the check concerns a dot that appears while motion is
    // already reduced.
    dot.hide();
    motion::setReducedOverride(true);
    dot.show();
    QApplication::processEvents();
    EXPECT_FALSE(dot.pulse().isAnimating());
}

TEST_F(NowWidgetsTest, CountdownTextsInBothForms)
{
    struct Case {
        qint64 secs;
        bool compact;
        const char *text;
    };
    // The compact form changes at 3600 s from minutes and seconds to hours and minutes, dropping
    // the seconds. Hours never roll over into days: 93840 s is 26 h and 240 s, so "26h 04m", and
    // in the long form 360000 s becomes "100:00:00". Minutes and seconds are padded to two digits
    // where they follow a larger unit.
    const Case cases[] = {
        {3599, true, "59m 59s"}, {3600, true, "1h 00m"},     {425, true, "7m 05s"},     {0, true, "0m 00s"},
        {93840, true, "26h 04m"}, {7625, false, "02:07:05"}, {360000, false, "100:00:00"}, {0, false, "00:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countdown::text(c.secs, c.compact), QString::fromUtf8(c.text)) << c.secs;

    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    // Part seconds are cut off, not rounded: 1999 ms count as 1 s.
    EXPECT_EQ(countdown::remainingSecs(now.addMSecs(1999), now), 1);
    // A time that has passed gives 0, never a negative number.
    EXPECT_EQ(countdown::remainingSecs(now.addSecs(-5), now), 0);

    ManualClock clock(now);
    ScopedClockOverride over(clock);
    // The style function returns a reference, so the style has to be static to remain valid after
    // the call.
    Countdown view(now.addSecs(3600), []() -> const TextStyle & { static TextStyle st; return st; }, true);
    EXPECT_EQ(view.text(), QStringLiteral("1h 00m"));
    // Only the clock moves here, with no frame run and no event processed, and the text still
    // changes. The step from 3600 to 3599 also crosses the border between the two compact forms.
    clock.advance(1000);
    EXPECT_EQ(view.text(), QStringLiteral("59m 59s"));
}

} // namespace now_widgets_test
