/*
 * Tests the swipe pager, the pulsing dot and the countdown on time that the tests move themselves.
 * The pager's arithmetic (stops, card widths, snapping, spring) is checked first as plain
 * functions, then the same rules are seen through real mouse, wheel and key events. Animations
 * progress only when the fixture's advance is called, so an input that starts one must be followed
 * by it before the result is read. Under reduced motion that step is left out, because moves land
 * at once.
 */
#include "core/bool_notifier.h"
#include "core/palette_flag.h"
#include "core/time/clock.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/now/countdown.h"
#include "ui/now/live_dot.h"
#include "ui/now/swipe_pager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace now_widgets_test {

namespace {

QWidget *card(int height)
{
    auto *w = new QWidget;
    w->setMinimumHeight(height);
    return w;
}

// Builds cards with minimum heights of 80, 90, 100 and so on, named c0, c1, c2. Notifiers are
// matched by position; a card past the end of the list, or with a null entry, has none and counts
// as shown.
QList<SwipePagerItem> cards(int n, QList<BoolNotifier *> shown = {})
{
    QList<SwipePagerItem> items;
    for (int i = 0; i < n; ++i)
        items.append({card(80 + 10 * i), QStringLiteral("c%1").arg(i), i < shown.size() ? shown[i] : nullptr});
    return items;
}

// Both overrides are global, so they are set before each test and withdrawn after it; otherwise
// other tests in the process would find their animations standing still.
class NowWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        // Forces full motion whatever the system prefers. The empty value in TearDown removes the
        // override, which is different from setting it to false.
        motion::setReducedOverride(false);
    }
    void TearDown() override
    {
        motion::setReducedOverride(std::nullopt);
        AnimationDriver::setManualTimeForTesting(false);
    }
    // Moves in frames of 16 ms and handles events after each one, as a running program would. The
    // time is rounded up to whole frames: 300 takes 19 frames, or 304 ms.
    static void advance(int ms)
    {
        for (int t = 0; t < ms; t += 16) {
            AnimationDriver::advanceForTesting(16);
            QApplication::processEvents();
        }
    }
    // A window of the given width holding the pager.
    std::unique_ptr<SwipePager> show(SwipePager *pager, int width = 360)
    {
        std::unique_ptr<SwipePager> owned(pager);
        pager->resize(width, pager->heightForWidth(width));
        pager->show();
        QApplication::processEvents();
        return owned;
    }
    // The time stamp is given by the caller, so the drag speed depends on the numbers in the test
    // and not on how fast the machine runs it. A move names no changed button, following Qt's
    // convention, and the held ones are passed separately.
    static void mouse(SwipePager &pager, QEvent::Type type, QPointF at, qint64 ms, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, pager.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        event.setTimestamp(quint64(ms));
        QApplication::sendEvent(&pager, &event);
    }
    // Drags from x0 to x1 in steps of 10 px, stepMs apart, then holds still for holdMs and releases.
    static void drag(SwipePager &pager, qreal x0, qreal x1, int stepMs, int holdMs)
    {
        const qreal y = 40;
        qint64 t = 1000;
        mouse(pager, QEvent::MouseButtonPress, {x0, y}, t, Qt::LeftButton);
        const qreal dir = x1 < x0 ? -1 : 1;
        // Multiplying by the direction lets one condition serve both ways. From 300 to 168 the
        // moves run 290 to 170, and the release then lands on 168 itself.
        for (qreal x = x0 + dir * 10; dir * (x1 - x) >= 0; x += dir * 10) {
            t += stepMs;
            mouse(pager, QEvent::MouseMove, {x, y}, t, Qt::LeftButton);
        }
        // Two moves on the same spot show that the pointer has come to rest, so the earlier travel
        // no longer counts as a fling. With no hold, the release shares the time of the last move.
        if (holdMs > 0) {
            mouse(pager, QEvent::MouseMove, {x1, y}, t + holdMs, Qt::LeftButton);
            mouse(pager, QEvent::MouseMove, {x1, y}, t + 2 * holdMs, Qt::LeftButton);
            t += 2 * holdMs;
        }
        mouse(pager, QEvent::MouseButtonRelease, {x1, y}, t, Qt::NoButton);
    }
};

} // namespace

// There is one stop for each position of the visible group: 5 cards at 3 per view give 3 stops,
// and the number never drops below 1. A lone card takes the full 360, while several at one per
// view are 40 narrower.
TEST_F(NowWidgetsTest, StopsWidthsAndGapsFollowThePerViewRule)
{
    struct Case {
        int shown, perView, stops;
        qreal width;
    };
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
    // 30 - 40 would be negative, so the width is held at 1.
    EXPECT_EQ(swipe_pager::cardWidth(30, 1, 2), 1);
}

// A slow release moves on only past 35 % of a step; exactly 35 % goes back. A fling goes in its
// own direction whatever the fraction, and a speed of -19 is still too low to be one. A fling
// outwards at either end has no target. From 1310 a forward fling ends at 1320, the extent.
TEST_F(NowWidgetsTest, SnapTargetsGoByFractionUnlessFlung)
{
    const qreal step = 330;
    // Four steps of 330, so five stops and an extent of 1320.
    const qreal max = 4 * step;
    struct Case {
        const char *what;
        qreal offset, velocity;
        std::optional<qreal> target;
    };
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
        // Must end the test on a mismatch, since the target is dereferenced right after.
        ASSERT_EQ(got.has_value(), c.target.has_value()) << c.what;
        if (got)
            EXPECT_NEAR(*got, *c.target, 1e-9) << c.what;
    }
    // Here the result is the last stop; further in, the nearest one counts, so 1.4 steps gives 1
    // and 1.6 gives 2.
    EXPECT_EQ(swipe_pager::stopAt(max - 0.5, step, max, 4), 4);
    EXPECT_EQ(swipe_pager::stopAt(max - 1.5, step, max, 4), 4); // nearest anyway
    EXPECT_EQ(swipe_pager::stopAt(1.4 * step, step, max, 4), 1);
    EXPECT_EQ(swipe_pager::stopAt(1.6 * step, step, max, 4), 2);
    EXPECT_NEAR(swipe_pager::springDamping(), 20.97922782182414, 1e-12);
}

TEST_F(NowWidgetsTest, TheSpringSettlesOnItsTargetWithoutRunningAway)
{
    swipe_pager::Spring spring(0, 330, 800);
    EXPECT_NEAR(spring.position(0), 0, 1e-9);
    EXPECT_NEAR(spring.velocity(0), 800, 1e-6);
    qreal t = 0;
    // The limit of 3 s ends the loop even if the spring never reports that it is done; the check
    // below then fails instead of the test hanging.
    while (!spring.done(t) && t < 3)
        t += 0.016;
    EXPECT_LT(t, 1.0);
    EXPECT_NEAR(spring.position(t), 330, 1);
}

TEST_F(NowWidgetsTest, ThreeCardsAtThreePerViewNeitherScrollNorShowDots)
{
    auto pager = show(new SwipePager(cards(3), 12, false, 3));
    EXPECT_EQ(pager->stopCount(), 1);
    EXPECT_FALSE(pager->scrolls());
    EXPECT_TRUE(pager->dotRect(0).isEmpty());
    EXPECT_TRUE(pager->leftArrowRect().isEmpty());
    // Top padding plus the tallest card, all cards of its height.
    EXPECT_EQ(pager->heightForWidth(360), 12 + 100);
    // The first card asks for only 80 but is stretched to the tallest, c2 with 100.
    EXPECT_EQ(pager->itemChild(QStringLiteral("c0"))->height(), 100);
    // With a single stop there is nowhere to go, so even a quick drag of 200 px must leave the
    // offset at 0.
    drag(*pager, 300, 100, 16, 0);
    EXPECT_EQ(pager->offset(), 0);
}

TEST_F(NowWidgetsTest, HidingTheLastCardWhileCurrentMovesToTheNewLastStop)
{
    // Declared before the pagers that hold their addresses, so they are destroyed after them.
    BoolNotifier lastShown(true);
    BoolNotifier never(false);
    auto pager = show(new SwipePager(cards(5, {nullptr, nullptr, nullptr, nullptr, &lastShown}), 0, false, 1));
    ASSERT_EQ(pager->stopCount(), 5);
    // Makes goTo land at once, so the current stop can be read without advancing time.
    motion::setReducedOverride(true);
    pager->goTo(4);
    EXPECT_EQ(pager->currentStop(), 4);
    // The pager must react within this call, as no events are handled before the checks. Stop 4 no
    // longer exists, so the current one falls back to 3.
    lastShown.setValue(false);
    EXPECT_EQ(pager->stopCount(), 4);
    EXPECT_EQ(pager->currentStop(), 3);
    EXPECT_TRUE(pager->dotRect(4).isEmpty());
    EXPECT_FALSE(pager->itemChild(QStringLiteral("c4"))->isVisible());

    // A single shown card among hidden ones takes the full width.
    auto single = show(new SwipePager({{card(50), QStringLiteral("a"), &never}, {card(50), QStringLiteral("b"), nullptr},
                                       {card(50), QStringLiteral("c"), &never}},
                                      0, true, 1));
    EXPECT_EQ(single->cardWidth(), 360);
    EXPECT_EQ(single->stopCount(), 1);
}

TEST_F(NowWidgetsTest, MouseDragsSettleByFractionAndFlingOnTheDriver)
{
    auto pager = show(new SwipePager(cards(5), 0, false, 1));
    const qreal step = pager->step();
    // A card of 320 plus the gap of 10. The drags below are fractions of this step, so a different
    // value would make them meaningless.
    ASSERT_DOUBLE_EQ(step, 330);

    // 40 % of a step, slowly: the next card.
    drag(*pager, 300, 300 - 0.4 * step, 100, 150);
    // Long enough for the spring to come to rest; the check allows half a pixel.
    advance(1500);
    EXPECT_NEAR(pager->offset(), step, 0.5);
    EXPECT_EQ(pager->currentStop(), 1);

    // 30 %, slowly: back.
    drag(*pager, 300, 300 - 0.3 * step, 100, 150);
    advance(1500);
    EXPECT_NEAR(pager->offset(), step, 0.5);

    // A quick flick of 10 % goes on; one back of 10 % goes back.
    drag(*pager, 300, 300 - 0.1 * step, 8, 0);
    // The drag covers just 33 px, but its moves are 10 px every 8 ms, about 1250 px per second, so
    // speed decides and not distance.
    advance(1500);
    EXPECT_NEAR(pager->offset(), 2 * step, 0.5);
    // Dragging to the right lowers the offset, so this one goes back by one stop.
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
    // One notch sideways, given only as an angle, moves the pager by one whole stop.
    QWheelEvent right(QPointF(50, 40), pager->mapToGlobal(QPointF(50, 40)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pager.get(), &right);
    advance(300);
    EXPECT_EQ(pager->currentStop(), 1);
    EXPECT_NEAR(pager->offset(), pager->step(), 0.5);

    // A vertical wheel is the list's, not the pager's.
    QWheelEvent down(QPointF(50, 40), pager->mapToGlobal(QPointF(50, 40)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pager.get(), &down);
    // Left unaccepted, the event goes on to the parent widget, so a list around the pager can
    // still scroll.
    EXPECT_FALSE(down.isAccepted());

    QTest::keyClick(pager.get(), Qt::Key_Right);
    advance(300);
    EXPECT_EQ(pager->currentStop(), 2);
    QTest::keyClick(pager.get(), Qt::Key_Right); // already the last
    advance(300);
    EXPECT_EQ(pager->currentStop(), 2);

    QTest::mouseClick(pager.get(), Qt::LeftButton, Qt::NoModifier, pager->leftArrowRect().center().toPoint());
    advance(300);
    EXPECT_EQ(pager->currentStop(), 1);

    // Under reduced motion a dot jumps at once.
    motion::setReducedOverride(true);
    // Time is not advanced here, so the jump has to be finished when the click returns.
    QTest::mouseClick(pager.get(), Qt::LeftButton, Qt::NoModifier, pager->dotRect(0).center().toPoint());
    EXPECT_EQ(pager->currentStop(), 0);
    EXPECT_EQ(pager->offset(), 0);
}

// The pulse starts when the dot is shown. The motion setting is changed while the dot is hidden,
// and showing it again must respect the new value.
TEST_F(NowWidgetsTest, TheLiveDotPulsesUnlessMotionIsReduced)
{
    LiveDot dot([] { return QColor(Qt::red); });
    dot.show();
    QApplication::processEvents();
    EXPECT_TRUE(dot.pulse().isAnimating());
    advance(800);
    EXPECT_GT(dot.pulse().value(), 0.3);
    dot.hide();
    motion::setReducedOverride(true);
    dot.show();
    QApplication::processEvents();
    EXPECT_FALSE(dot.pulse().isAnimating());
}

// The compact form shows minutes and seconds below an hour, then hours and minutes. Hours are not
// turned into days: 93840 s is 26 h and 240 s, so "26h 04m". The long form pads to two digits but
// lets hours grow, as in "100:00:00".
TEST_F(NowWidgetsTest, CountdownTextsInBothForms)
{
    struct Case {
        qint64 secs;
        bool compact;
        const char *text;
    };
    const Case cases[] = {
        {3599, true, "59m 59s"}, {3600, true, "1h 00m"},     {425, true, "7m 05s"},     {0, true, "0m 00s"},
        {93840, true, "26h 04m"}, {7625, false, "02:07:05"}, {360000, false, "100:00:00"}, {0, false, "00:00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(countdown::text(c.secs, c.compact), QString::fromUtf8(c.text)) << c.secs;

    const QDateTime now(QDate(2026, 12, 16), QTime(10, 0));
    // Parts of a second are cut off, so 1999 ms is 1, and a time already past gives 0 rather than
    // a negative number.
    EXPECT_EQ(countdown::remainingSecs(now.addMSecs(1999), now), 1);
    EXPECT_EQ(countdown::remainingSecs(now.addSecs(-5), now), 0);

    // Declared first so that it outlives both the override and the view, which are destroyed
    // before it.
    ManualClock clock(now);
    ScopedClockOverride over(clock);
    // The style function returns a reference, so the style is static to outlive the call.
    Countdown view(now.addSecs(3600), []() -> const TextStyle & { static TextStyle st; return st; }, true);
    EXPECT_EQ(view.text(), QStringLiteral("1h 00m"));
    // Moving the clock must itself update the text, since no events are handled in between: 3600 s
    // left becomes 3599.
    clock.advance(1000);
    EXPECT_EQ(view.text(), QStringLiteral("59m 59s"));
}

} // namespace now_widgets_test
