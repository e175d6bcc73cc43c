/*
 * Checks the painted icons at three levels: pure functions that map an animation value to an
 * offset, pose or scale, live widgets driven through the attention ticker, and the pixels they
 * paint. The live tests use the fixture's manual time, so an expected value follows from the
 * elapsed milliseconds divided by the icon's duration. Beat, nudge and swords start at once and
 * again on ticks, while the pulse loops on its own period. Reduced motion holds only the beat and
 * the nudge at rest.
 */
#include "ui/components/sword_icons.h"
#include "ui/widgets/crossed_swords.h"
#include "ui/widgets/heart_icon.h"
#include "ui/widgets/nudge_icon.h"

#include "attention_fixture.h"
#include "core/palette_flag.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace painted_icons_test {

namespace {

// For tests with live controllers or subscriptions; the pure geometry and pose tests need no clock
// and use plain TEST.
class PaintedIconsTest : public testsupport::AttentionTime {};

TEST(NudgeIconGeometry, AmplitudeIsEighteenPercentOfTheSizeWithinTwoToFourPixels)
{
    struct Case {
        qreal size;
        qreal amplitude;
    };
    // 18% of 8 is 1.44, raised to 2; 18% of 30 is 5.4, cut to 4. Sizes 16 and 12 give 2.88 and
    // 2.16, inside the limits and unchanged.
    for (const Case &c : {Case{8, 2}, Case{30, 4}, Case{16, 2.88}, Case{12, 2.16}}) {
        SCOPED_TRACE(c.size);
        EXPECT_NEAR(NudgeIcon::amplitude(c.size), c.amplitude, 1e-9);
    }
}

TEST(NudgeIconGeometry, TheGlyphNameGivesTheDirection)
{
    using D = NudgeIcon::Direction;
    struct Case {
        const char *icon;
        D direction;
    };
    // Right is also the fallback for names that are not recognised. Matching is by whole name:
    // "arrow_back" goes right although "arrow_back_ios" goes left, so a looser match by prefix
    // would break this table.
    const Case cases[] = {
        {"chevron_right", D::right},      {"arrow_forward_ios_rounded", D::right},
        {"not_a_glyph", D::right},        {"arrow_back", D::right},
        {"expand_more", D::down},         {"expand_more_rounded", D::down},
        {"keyboard_arrow_down", D::down}, {"keyboard_arrow_down_rounded", D::down},
        {"expand_less", D::up},           {"expand_less_rounded", D::up},
        {"keyboard_arrow_up", D::up},     {"keyboard_arrow_up_rounded", D::up},
        {"chevron_left", D::left},        {"chevron_left_rounded", D::left},
        {"arrow_back_ios", D::left},      {"arrow_back_ios_rounded", D::left},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(NudgeIcon::directionOf(QString::fromLatin1(c.icon)), c.direction);
    }
}

TEST(NudgeIconGeometry, TheOffsetIsTheEasedOutAmplitudeAlongTheDirection)
{
    using D = NudgeIcon::Direction;
    EXPECT_EQ(NudgeIcon::offsetAt(D::right, 16, 0), QPointF(0, 0));
    EXPECT_NEAR(NudgeIcon::offsetAt(D::right, 16, 1).x(), 2.88, 1e-9);
    // Widget coordinates grow to the right and downwards, so left and up are negative. Size 30 has
    // the capped amplitude of 4.
    EXPECT_NEAR(NudgeIcon::offsetAt(D::left, 30, 1).x(), -4, 1e-9);
    EXPECT_NEAR(NudgeIcon::offsetAt(D::up, 30, 1).y(), -4, 1e-9);
    // Ease-out: three quarters of the way at half time.
    EXPECT_NEAR(NudgeIcon::offsetAt(D::down, 30, 0.5).y(), 3, 1e-9);
    EXPECT_DOUBLE_EQ(NudgeIcon::offsetAt(D::down, 30, 0.5).x(), 0);
}

TEST(CrossedSwordsPose, TheHalfAngleOpensStrikesAndRebounds)
{
    struct Case {
        qreal v;
        qreal angle;
    };
    // From the rest angle of 40 the blades open to 48 at 0.25, close to 32 at the strike at 0.36,
    // and are back at 40 from 0.5 on. The end equals the start, so a finished pass looks the same
    // as rest.
    for (const Case &c : {Case{0, 40}, Case{0.25, 48}, Case{0.36, 32}, Case{0.5, 40}, Case{1, 40},
                          Case{0.125, 44}, Case{0.75, 40}}) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(AnimatedCrossedSwords::poseAt(c.v).angle, c.angle, 1e-9);
    }
    // The rebound overshoots the rest angle before settling.
    EXPECT_GT(AnimatedCrossedSwords::poseAt(0.36 + 0.14 * 0.7).angle, 40.5);
}

TEST(CrossedSwordsPose, TheSparkShowsOnlyInTheStrikeWindow)
{
    struct Case {
        qreal v;
        qreal opacity;
        qreal scale;
    };
    // The window runs from 0.36 to 0.5. Across it the opacity falls from 1 to 0 and the scale
    // grows from 0.5 towards 1.4: half-way at 0.43 that is 0.5 and 0.5 + 0.9 × 0.5 = 0.95. At 0.5
    // the scale is 0, not 1.4, so the growth is sampled at 96% of the window instead: 0.5 + 0.9 ×
    // 0.96 = 1.364.
    for (const Case &c : {Case{0.3, 0, 0}, Case{0.36, 1, 0.5}, Case{0.43, 0.5, 0.95},
                          Case{0.36 + 0.14 * 0.96, 0.04, 1.364}, Case{0.5, 0, 0}}) {
        SCOPED_TRACE(c.v);
        const SwordsPose pose = AnimatedCrossedSwords::poseAt(c.v);
        EXPECT_NEAR(pose.sparkOpacity, c.opacity, 1e-9);
        EXPECT_NEAR(pose.sparkScale, c.scale, 1e-9);
    }
}

TEST(HeartScale, HeartBeatFollowsItsFourSegmentsOf48)
{
    struct Case {
        qreal v;
        qreal scale;
    };
    // Ends of the segments, and the middle of the first (ease-out: 3/4 of the way).
    for (const Case &c : {Case{0, 1}, Case{6.0 / 48, 1 + 0.22 * 0.75}, Case{12.0 / 48, 1.22},
                          Case{20.0 / 48, 1.06}, Case{32.0 / 48, 1.26}, Case{1, 1}}) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(HeartBeat::scaleAt(c.v), c.scale, 1e-9);
    }
    // The settle is ease-in-out: half-way at its middle.
    EXPECT_NEAR(HeartBeat::scaleAt(40.0 / 48), 1.13, 1e-9);
}

TEST(HeartScale, HeartPulseBeatsTwiceThenHoldsAtOne)
{
    struct Case {
        qreal v;
        qreal scale;
    };
    // 0.16 lies midway between the first peak at 0.12 and the dip at 0.2: (1.25 + 1.08) / 2 =
    // 1.165. From 0.48 on, the rest of the period is a pause at 1.
    for (const Case &c : {Case{0, 1}, Case{0.12, 1.25}, Case{0.16, 1.165}, Case{0.2, 1.08}, Case{0.32, 1.28},
                          Case{0.48, 1}, Case{0.7, 1}, Case{1, 1}}) {
        SCOPED_TRACE(c.v);
        EXPECT_NEAR(HeartPulse::scaleAt(c.v), c.scale, 1e-9);
    }
}

TEST_F(PaintedIconsTest, HeartBeatBeatsAtOnceAndOnEveryAttentionTick)
{
    HeartBeat heart(QStringLiteral("favorite_rounded"), 22, [] { return Hub::bad(); });
    EXPECT_TRUE(heart.subscribed());
    EXPECT_TRUE(heart.controller()->isAnimating());
    // The second peak, at 32 of 48 parts. The multiplication comes first because 32 / 48 in
    // integers is 0.
    advanceFrames(HeartBeat::kDurationMs * 32 / 48);
    EXPECT_NEAR(heart.scale(), 1.26, 0.01);
    advanceFrames(HeartBeat::kDurationMs);
    EXPECT_FALSE(heart.controller()->isAnimating());
    EXPECT_DOUBLE_EQ(heart.scale(), 1);

    // The wall clock has not moved yet, since only frames were advanced, so the tick is still the
    // full 10 s away. 12 parts after it the new beat is at its first peak.
    advance(kToFirstTick + 12 * HeartBeat::kDurationMs / 48);
    EXPECT_NEAR(heart.scale(), 1.22, 0.01);
}

TEST_F(PaintedIconsTest, HeartPulsePulsesEndlesslyWithItsPeriod)
{
    HeartPulse heart(
        26, [] { return Hub::bad(); }, 3200);
    // 384 of 3200 ms is 0.12, the first peak.
    advanceFrames(3200 * 12 / 100);
    EXPECT_NEAR(heart.scale(), 1.25, 0.01);
    // Three whole periods change nothing in the phase; the extra 640 ms takes it from 0.12 to
    // 0.32, the second peak.
    advanceFrames(3200 * 3 + 3200 * 20 / 100);
    EXPECT_NEAR(heart.scale(), 1.28, 0.01);
    EXPECT_TRUE(heart.controller()->isAnimating());
}

TEST_F(PaintedIconsTest, UnderReducedMotionTheBeatAndNudgeRestWhileThePulseAndSwordsMove)
{
    // Set before the icons are built, so this covers what they do on construction; the next test
    // covers a change during their life.
    motion::setReducedOverride(true);
    HeartBeat beat(QStringLiteral("favorite_rounded"), 22, [] { return Hub::bad(); });
    NudgeIcon nudge(QStringLiteral("chevron_right"), 16, [] { return Hub::text(); });
    HeartPulse pulse(26, [] { return Hub::bad(); });
    AnimatedCrossedSwords swords(24, true);

    EXPECT_FALSE(beat.subscribed());
    EXPECT_FALSE(nudge.nudging());
    // A quarter of the swords' 1500 ms pass, where the blades are widest open at 48.
    advance(375);
    EXPECT_DOUBLE_EQ(beat.scale(), 1);
    EXPECT_EQ(nudge.offset(), QPointF(0, 0));
    EXPECT_NEAR(swords.pose().angle, 48, 0.2);
    // Brings the total to 384 ms, which is 0.12 of the pulse's default period of 3200 ms.
    advance(3200 * 12 / 100 - 375);
    EXPECT_NEAR(pulse.scale(), 1.25, 0.01);

    // Through a tick: still at rest.
    advance(kToFirstTick);
    EXPECT_DOUBLE_EQ(beat.scale(), 1);
    EXPECT_EQ(nudge.offset(), QPointF(0, 0));
    // The first swing ended at 1500 ms, so a moving controller here means that the tick started
    // another.
    EXPECT_TRUE(swords.controller()->isAnimating());
}

TEST_F(PaintedIconsTest, TurningReducedMotionOnStopsTheBeatAndNudgeAtRest)
{
    HeartBeat beat(QStringLiteral("favorite_rounded"), 22, [] { return Hub::bad(); });
    NudgeIcon nudge(QStringLiteral("expand_more_rounded"), 20, [] { return Hub::text(); });
    advanceFrames(100);
    // Both icons must be visibly away from rest first, or the checks for a return to rest would
    // prove nothing.
    ASSERT_GT(beat.scale(), 1.05);
    ASSERT_GT(nudge.offset().y(), 1);

    motion::setReducedOverride(true);
    // The icons take up the changed setting when this signal arrives, so the test sends it after
    // each change of the override.
    emit UiEvents::instance().paletteChanged();
    EXPECT_FALSE(beat.subscribed());
    EXPECT_FALSE(beat.controller()->isAnimating());
    // Stopping is not enough: a controller halted in mid-beat would leave the heart enlarged, so
    // the value must go back to rest as well.
    EXPECT_DOUBLE_EQ(beat.scale(), 1);
    EXPECT_FALSE(nudge.nudging());
    EXPECT_FALSE(nudge.controller()->isAnimating());
    EXPECT_EQ(nudge.offset(), QPointF(0, 0));
    EXPECT_EQ(attention().listenerCount(), 0);

    // And back: subscribed again, moving at once.
    motion::setReducedOverride(false);
    emit UiEvents::instance().paletteChanged();
    EXPECT_TRUE(beat.subscribed());
    EXPECT_TRUE(beat.controller()->isAnimating());
    EXPECT_TRUE(nudge.controller()->isAnimating());
}

TEST_F(PaintedIconsTest, NudgeIconNudgesTwiceOutAndBackThenRests)
{
    NudgeIcon nudge(QStringLiteral("arrow_back_ios_rounded"), 16, [] { return Hub::text(); });
    EXPECT_TRUE(nudge.nudging());
    // One half pass of 260 ms ends at the full amplitude, 18% of 16, negative because this glyph
    // points left.
    advanceFrames(260);
    EXPECT_NEAR(nudge.offset().x(), -2.88, 1e-9);
    // The other three of the four half passes, then the 250 ms ease to rest.
    advanceFrames(3 * 260 + 250);
    EXPECT_FALSE(nudge.controller()->isAnimating());
    EXPECT_EQ(nudge.offset(), QPointF(0, 0));
    advance(kToFirstTick);
    EXPECT_TRUE(nudge.controller()->isAnimating());
}

TEST_F(PaintedIconsTest, WhileAttentionIsPausedNoBeatNudgeOrSwingStarts)
{
    attention().setPaused(true);
    HeartBeat beat(QStringLiteral("favorite_rounded"), 22, [] { return Hub::bad(); });
    NudgeIcon nudge(QStringLiteral("chevron_right"), 16, [] { return Hub::text(); });
    AnimatedCrossedSwords swords(24, true);
    const auto anyMoving = [&] {
        return beat.controller()->isAnimating() || nudge.controller()->isAnimating() ||
               swords.controller()->isAnimating();
    };
    EXPECT_FALSE(anyMoving());
    // Goes past two ticks, at 10 s and 30 s, and stops 100 ms after the second.
    advance(kToFirstTick + 20'000 + 100);
    EXPECT_FALSE(anyMoving());

    attention().setPaused(false);
    // Crosses the tick at 50 s and ends 100 ms after it, while all three icons are still in their
    // run.
    advance(20'000);
    EXPECT_TRUE(beat.controller()->isAnimating());
    EXPECT_TRUE(nudge.controller()->isAnimating());
    EXPECT_TRUE(swords.controller()->isAnimating());
}

TEST_F(PaintedIconsTest, SwordsSwingOnlyWhileAnimateIsSet)
{
    AnimatedCrossedSwords still(24, false);
    EXPECT_FALSE(still.controller()->isAnimating());
    advance(kToFirstTick + 100);
    EXPECT_FALSE(still.controller()->isAnimating());
    EXPECT_DOUBLE_EQ(still.pose().angle, 40);

    AnimatedCrossedSwords swords(24, true);
    EXPECT_TRUE(swords.controller()->isAnimating());
    // 450 of 1500 ms is 0.3, with the blades between fully open and the strike, so the swing is
    // caught in the middle.
    advanceFrames(450);
    swords.setAnimate(false);
    const qreal frozen = swords.value();
    // The clock goes from 10.1 s to 30.1 s and so crosses the tick at 30 s, which must not move
    // the switched-off swords.
    advance(20'000);
    EXPECT_DOUBLE_EQ(swords.value(), frozen);

    // On again: the interrupted pass finishes at once, and ends at rest.
    swords.setAnimate(true);
    EXPECT_TRUE(swords.controller()->isAnimating());
    // 1050 ms of the pass were left, so 1500 ms surely ends it.
    advanceFrames(1500);
    EXPECT_FALSE(swords.controller()->isAnimating());
    EXPECT_DOUBLE_EQ(swords.pose().angle, 40);
}

TEST_F(PaintedIconsTest, DestroyedIconsLeaveNoTickerSubscription)
{
    {
        HeartBeat beat(QStringLiteral("favorite_rounded"), 22, [] { return Hub::bad(); });
        NudgeIcon nudge(QStringLiteral("chevron_right"), 16, [] { return Hub::text(); });
        AnimatedCrossedSwords swords(24, true);
        // One subscription for each icon; without this check the zero after the block could also
        // mean that none had subscribed.
        EXPECT_EQ(attention().listenerCount(), 3);
        advanceFrames(100);
    }
    EXPECT_EQ(attention().listenerCount(), 0);
    // The icons are destroyed in mid-run, so their controllers must have left the animation driver
    // too.
    EXPECT_EQ(AnimationDriver::runningCount(), 0);
    advance(kToFirstTick + 100); // a tick reaches no destroyed view
}

// The scaled heart paints beyond its box into the parent, as a scale transform does.
TEST_F(PaintedIconsTest, APulsingHeartAtItsPeakOverflowsItsBox)
{
    QWidget parent;
    parent.setFixedSize(60, 60);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::white);
    parent.setPalette(pal);
    // The parent owns the heart and deletes it. A fixed red, not a theme colour, allows an exact
    // pixel comparison.
    auto *heart = new HeartPulse(
        26, [] { return QColor(Qt::red); }, 3200, &parent);
    // The box spans 17 to 43 with its centre at 30. At 1.28 the 26 px box grows to 33.28 px and
    // reaches left to about 13.4, so x = 15 lies inside the scaled area but outside the box.
    heart->move(17, 17);
    heart->controller()->setValue(0.32); // peak 1.28

    const QImage peak = parent.grab().toImage();
    // Left of the box, on the widest row of the scaled heart.
    EXPECT_EQ(peak.pixelColor(15, 23), QColor(Qt::red));
    heart->controller()->setValue(0.7); // at rest
    const QImage rest = parent.grab().toImage();
    EXPECT_EQ(rest.pixelColor(15, 23), QColor(Qt::white));
}

// Renders every icon at fixed animation values in both themes to /tmp/h6-png, to be looked at.
TEST(PaintedIconsRender, EveryIconPaintsInBothThemes)
{
    const QString dir = QStringLiteral("/tmp/h6-png");
    QDir().mkpath(dir);
    constexpr qreal kBox = 96;
    constexpr qreal kCanvas = 144;
    constexpr qreal kRatio = 2;
    using Painter = std::function<void(QPainter &, const QRectF &)>;
    struct Render {
        QString name;
        Painter paint;
    };
    // The theme flag is global to the process, so it is put back after the loop for the tests that
    // follow.
    const bool wasLight = PaletteFlag::isLight();
    for (const bool light : {true, false}) {
        PaletteFlag::setLight(light);
        // Read after the flag is set, because the colours depend on the theme; the painters below
        // refer to these locals, which live for the whole pass of the loop.
        const QColor blade = Hub::text(), accent = Hub::accent(), bad = Hub::bad();
        const QColor grip = AnimatedCrossedSwords::gripColor();
        std::vector<Render> renders{
            {"heart_icon", [&](QPainter &p, const QRectF &b) { HeartIcon::paint(p, b, bad); }},
            {"heart_pulse_peak", [&](QPainter &p, const QRectF &b) { HeartPulse::paint(p, b, bad, 0.32); }},
            {"heart_beat_rest",
             [&](QPainter &p, const QRectF &b) { HeartBeat::paint(p, b, "favorite_rounded", bad, kBox, 0); }},
            {"heart_beat_peak",
             [&](QPainter &p, const QRectF &b) {
                 HeartBeat::paint(p, b, "favorite_rounded", bad, kBox, 32.0 / 48);
             }},
            {"nudge_rest",
             [&](QPainter &p, const QRectF &b) { NudgeIcon::paint(p, b, "chevron_right", blade, kBox, 0); }},
            {"nudge_out",
             [&](QPainter &p, const QRectF &b) { NudgeIcon::paint(p, b, "chevron_right", blade, kBox, 1); }},
            {"hub_sword", [&](QPainter &p, const QRectF &b) { sword_icons::paintTurned(p, b, blade); }},
            {"design_sword",
             [&](QPainter &p, const QRectF &b) { sword_icons::paintGrid(p, b, blade); }},
        };
        // Rest, the blades on their way to the strike, and two moments inside the spark window
        // from 0.36 to 0.5.
        for (const qreal v : {0.0, 0.3, 0.4, 0.45}) {
            renders.push_back(
                {QStringLiteral("swords_%1").arg(int(v * 100)), [&, v](QPainter &p, const QRectF &b) {
                     AnimatedCrossedSwords::paint(p, b, v, blade, accent, grip);
                 }});
        }
        for (const Render &r : renders) {
            SCOPED_TRACE(r.name.toStdString());
            // 288 × 288 pixels at a ratio of 2, so the painter works in 144 × 144 units. The
            // 96-unit box sits 24 units in from each edge, which leaves room for the largest
            // heart: 96 × 1.28 is about 123.
            QImage image(int(kCanvas * kRatio), int(kCanvas * kRatio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(kRatio);
            const QColor bg = Hub::bg();
            image.fill(bg);
            {
                // The inner block ends the painter before the pixels are read and the image is
                // saved.
                QPainter p(&image);
                const qreal inset = (kCanvas - kBox) / 2;
                p.setPen(QPen(Hub::outline(), 0.5, Qt::DashLine));
                const QRectF box(inset, inset, kBox, kBox);
                p.drawRect(box);
                r.paint(p, box);
            }
            // Counts pixels whose grey level differs from the background by more than 40, so faint
            // edge pixels do not count and an icon too close to the background colour fails.
            int painted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAbs(qGray(image.pixel(x, y)) - qGray(bg.rgb())) > 40)
                        ++painted;
            EXPECT_GT(painted, 500);
            const QString file =
                QStringLiteral("%1/%2_%3.png")
                    .arg(dir, r.name, light ? QStringLiteral("light") : QStringLiteral("dark"));
            EXPECT_TRUE(image.save(file));
        }
    }
    PaletteFlag::setLight(wasLight);
}

} // namespace

} // namespace painted_icons_test
