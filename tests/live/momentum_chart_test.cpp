// The momentum chart: where its slots, dots, scale and key label fall on a canvas, both modes as
// pictures, the fold of an ended war and the repaint rule.

#include "core/l10n.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/live/momentum_chart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace momentum_chart_test {

namespace {

using live_timeline::KeyPlayKind;
using live_timeline::LivePlay;
using live_timeline::LiveTimeline;

// A timeline of `made` plays out of `expected`, sides alternating (ours first), ours winning 2
// stars a time and theirs 1; with chances, ours rises by 0.03 a play from 0.5.
LiveTimeline timelineOf(qint64 made, qint64 expected, bool chances)
{
    LiveTimeline t;
    t.expected = expected;
    // Running totals, since each play carries the score after it. Three plays of 2, 1 and 2 stars
    // end at 4 to 1.
    qint64 clan = 0;
    qint64 opponent = 0;
    double chance = 0.5;
    for (qint64 i = 1; i <= made; ++i) {
        LivePlay p;
        p.order = i;
        p.ours = i % 2 == 1;
        p.attacker.name = QStringLiteral("p%1").arg(i);
        p.attack.stars = p.ours ? 2 : 1;
        (p.ours ? clan : opponent) += p.attack.stars;
        p.clanStars = clan;
        p.opponentStars = opponent;
        if (chances) {
            // Ours adds 0.05 and theirs takes 0.02, so each pair of plays gains 0.03: 0.5, 0.55,
            // 0.53, 0.58. The clamp keeps long timelines within 0 and 1.
            const double next = std::clamp(chance + (p.ours ? 0.05 : -0.02), 0.0, 1.0);
            p.chance = next;
            // Taken from the clamped value, so that the changes always add up to the chance shown.
            p.change = next - chance;
            chance = next;
        }
        t.plays.append(p);
    }
    // Without chances neither the start nor the plays carry one, which is what puts the geometry
    // into score mode.
    if (chances)
        t.startChance = 0.5;
    return t;
}

// Fixed folder and file names: a later run writes over the pictures of an earlier one.
QString picturesDir()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-momentum"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST(MomentumGeometryTest, TwentySlotsAfterTheFirstAttackLeaveNineteenDotsEndingTwoPixelsIn)
{
    const LiveTimeline t = timelineOf(1, 20, true);
    const std::optional<momentum::Geometry> g = momentum::geometryOf(t, QSizeF(400, 92));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->slotCount, 20);
    // The line has one point for the start at x = 0 and one for each play, so a single play gives
    // two.
    const QList<QPointF> points = momentum::chancePoints(t, *g);
    ASSERT_EQ(points.size(), 2);
    EXPECT_DOUBLE_EQ(points[1].x(), 400.0 / 20);
    const QList<QPointF> dots = momentum::futureDots(*g);
    // One dot for each attack still to come, 20 - 1 = 19. Slots are 20 px wide and the first dot
    // sits on slot 2, at x = 40. The last would fall on the edge at 400 and is pulled in to 398.
    ASSERT_EQ(dots.size(), 19);
    EXPECT_DOUBLE_EQ(dots.first().x(), 2 * 400.0 / 20);
    EXPECT_DOUBLE_EQ(dots.last().x(), 400.0 - 2);
    // On the 50 % line: the middle of the usable band.
    EXPECT_DOUBLE_EQ(dots.last().y(), 8 + 0.5 * (92 - 16));
}

TEST(MomentumGeometryTest, FutureDotsAppearOnlyOnceThirtyOrFewerAttacksRemain)
{
    // The limit is inclusive. 169 of 200 leaves 31 and no dots, 170 leaves 30 and shows them all,
    // and a finished war has none to show.
    struct Case {
        qint64 made;
        qint64 expected;
        qsizetype dots;
    };
    // 50 against 50 with two attacks each: 200 plays in all.
    const Case cases[] = {{169, 200, 0}, {170, 200, 30}, {199, 200, 1}, {200, 200, 0}};
    for (const Case &c : cases) {
        const LiveTimeline t = timelineOf(c.made, c.expected, false);
        const std::optional<momentum::Geometry> g = momentum::geometryOf(t, QSizeF(600, 92));
        ASSERT_TRUE(g);
        EXPECT_EQ(momentum::futureDots(*g).size(), c.dots) << c.made << " of " << c.expected;
    }
}

TEST(MomentumGeometryTest, MorePlaysThanExpectedPutTheLastPlayAtTheRightEdge)
{
    const LiveTimeline t = timelineOf(12, 10, true);
    const std::optional<momentum::Geometry> g = momentum::geometryOf(t, QSizeF(300, 92));
    ASSERT_TRUE(g);
    // The slot count is the larger of plays made and expected, here 12 and not 10. Slots are then
    // 25 px wide and the twelfth play ends at 300, inside the chart.
    EXPECT_EQ(g->slotCount, 12);
    EXPECT_DOUBLE_EQ(momentum::chancePoints(t, *g).last().x(), 300.0);
    EXPECT_TRUE(momentum::futureDots(*g).isEmpty());
}

TEST(MomentumGeometryTest, WithoutAStartChanceTheLineStartsOnTheFiftyPercentLine)
{
    LiveTimeline t = timelineOf(3, 10, true);
    // The plays keep their chances, so the chart stays in chance mode and merely lacks its first
    // value, for which 50% stands in.
    t.startChance.reset();
    t.plays[0].chance = 0.9;
    const std::optional<momentum::Geometry> g = momentum::geometryOf(t, QSizeF(200, 100));
    ASSERT_TRUE(g);
    const QList<QPointF> points = momentum::chancePoints(t, *g);
    EXPECT_EQ(points.first(), QPointF(0, 8 + 0.5 * 84));
    // A high chance lies near the top: with 84 px of usable height, 0.9 gives y = 8 + 0.1 × 84 =
    // 16.4.
    EXPECT_DOUBLE_EQ(points[1].y(), 8 + (1 - 0.9) * 84);
}

TEST(MomentumGeometryTest, ScoreModeKeepsThreePointThreeStarsForAOneToNilScore)
{
    LiveTimeline t = timelineOf(1, 10, false);
    // The helper gives our first play 2 stars. Both the attack and the running total are lowered,
    // so they still agree on 1 to 0.
    t.plays[0].attack.stars = 1;
    t.plays[0].clanStars = 1;
    ASSERT_FALSE(t.hasChance());
    const std::optional<momentum::Geometry> g = momentum::geometryOf(t, QSizeF(200, 92));
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->chance);
    // The scale is 1.1 times the larger score, but that score counts as at least 3. One star
    // therefore rises 76 / 3.3, about 23 px, and does not fill the chart.
    EXPECT_NEAR(g->scoreTop, 3.3, 1e-9);
    const qreal usable = 92 - 16;
    // y grows downwards, so the zero line has the larger value and the difference is positive.
    const qreal rise = g->y(0) - g->y(1);
    EXPECT_NEAR(rise, usable / 3.3, 1e-9);
    EXPECT_LT(rise, usable / 3);
    EXPECT_DOUBLE_EQ(g->reference(), 92 - 8); // the zero line
    // Our step: flat along the zero line to the attack's slot, then up by one star there.
    const QList<QPointF> steps = momentum::scoreSteps(t, *g, true);
    // Slots are 200 / 10 = 20 px wide, so the step up stands at x = 20. Two points share that x,
    // which makes the edge vertical.
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(steps[0], QPointF(0, g->y(0)));
    EXPECT_EQ(steps[1], QPointF(20, g->y(0)));
    EXPECT_EQ(steps[2], QPointF(20, g->y(1)));
    // Higher scores raise the scale to 1.1 × the larger side.
    LiveTimeline big = timelineOf(10, 10, false);
    // Ten plays give ours 5 × 2 = 10 stars and theirs 5, so the top is at 11.
    EXPECT_NEAR(momentum::geometryOf(big, QSizeF(200, 92))->scoreTop, 1.1 * 10, 1e-9);
}

TEST(MomentumGeometryTest, KeyLabelsCarryTheSignAndWholePercent)
{
    struct Case {
        std::optional<double> change;
        const char *text;
    };
    // A plus needs a change above zero: zero and a missing change both read as minus 0%. Half a
    // percent rounds up to 1%.
    const Case cases[] = {
        {0.12, "+12%"}, {0.005, "+1%"}, {-0.07, "\u22127%"}, {0.0, "\u22120%"}, {std::nullopt, "\u22120%"}};
    for (const Case &c : cases)
        EXPECT_EQ(momentum::keyLabel(c.change), QString::fromUtf8(c.text));
}

TEST(MomentumGeometryTest, KeyLabelsStayInsideTheChart)
{
    const QSizeF text(30, 14);
    struct Case {
        QPointF point;
        QRectF box;
    };
    // The box is centred on the point and its bottom is 8 px above it: left 100 - 15 = 85, top 50
    // - 8 - 14 = 28. At y = 10 the top would be -12, so it goes below, to 18. Sideways it is held
    // between 0 and 200 - 30 = 170.
    const Case cases[] = {
        {QPointF(100, 50), QRectF(85, 28, 30, 14)},  // centred, 8 px above
        {QPointF(100, 10), QRectF(85, 18, 30, 14)},  // near the top: 8 px below
        {QPointF(5, 50), QRectF(0, 28, 30, 14)},     // left edge
        {QPointF(198, 50), QRectF(170, 28, 30, 14)}, // right edge
    };
    for (const Case &c : cases)
        EXPECT_EQ(momentum::labelBox(c.point, text, 200), c.box) << c.point.x() << "," << c.point.y();
    // Wider than the chart: at 0.
    EXPECT_EQ(momentum::labelBox(QPointF(10, 50), QSizeF(250, 14), 200).left(), 0);
}

TEST(MomentumGeometryTest, AnEmptySizeOrTimelinePaintsNothing)
{
    const LiveTimeline t = timelineOf(4, 10, true);
    EXPECT_FALSE(momentum::geometryOf(t, QSizeF(0, 92)));
    EXPECT_FALSE(momentum::geometryOf(t, QSizeF(200, 0)));
    EXPECT_FALSE(momentum::geometryOf(t, QSizeF(-5, 92)));
    // A timeline without plays has no geometry either, so callers must check the result before
    // they use it.
    EXPECT_FALSE(momentum::geometryOf(LiveTimeline{}, QSizeF(200, 92)));
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QImage blank = image;
    {
        // The inner block ends the painter before the image is compared.
        QPainter p(&image);
        const MomentumPainter painter(std::make_shared<const LiveTimeline>(t));
        painter.paint(p, QSizeF(0, 0));
        painter.paint(p, QSizeF(40, 0));
        // A painter made without a timeline must also cope with a real size and draw nothing.
        MomentumPainter().paint(p, QSizeF(40, 40));
    }
    EXPECT_EQ(image, blank);
}

TEST(MomentumPainterTest, RepaintsForANewTimelineObjectOrColour)
{
    const auto a = std::make_shared<const LiveTimeline>(timelineOf(3, 10, true));
    // A copy with equal content in another object. It has to trigger a repaint, because the rule
    // compares pointers and never walks the plays.
    const auto equal = std::make_shared<const LiveTimeline>(*a);
    const MomentumPainter old(a);
    EXPECT_FALSE(MomentumPainter(a).shouldRepaint(old));
    EXPECT_TRUE(MomentumPainter(equal).shouldRepaint(old)); // identity decides, not equality
    MomentumPainter recoloured(a);
    recoloured.gridColor = Qt::red;
    EXPECT_TRUE(recoloured.shouldRepaint(old));
}

TEST(MomentumChartTest, TextsFollowTheModeAndTheAttacksLeft)
{
    L10n::setLang("en");
    const LiveTimeline chance = timelineOf(3, 10, true);
    // The middle text names the attacks made and the last one those left, 10 - 3 = 7. With none
    // left it becomes "end".
    EXPECT_EQ(MomentumChart::axisTexts(chance), (QStringList{"start", "attack 3", "7 left"}));
    EXPECT_EQ(MomentumChart::axisTexts(timelineOf(10, 10, false)),
              (QStringList{"start", "attack 10", "end"}));
    // The range runs from the start chance to that of the last play: 0.5, then 0.55, 0.53 and
    // 0.58.
    EXPECT_EQ(MomentumChart::descriptionOf(chance),
              QStringLiteral("Win chance after each attack, from 50% to 58%"));
    EXPECT_EQ(MomentumChart::descriptionOf(timelineOf(3, 10, false)),
              QStringLiteral("Stars of each side after each attack: 4 to 1"));
    L10n::setLang("pt");
    EXPECT_EQ(MomentumChart::axisTexts(chance)[2], QStringLiteral("faltam 7"));
    EXPECT_EQ(MomentumChart::headerText(false), QStringLiteral("Placar ataque a ataque"));
    L10n::setLang("en");
}

TEST(MomentumChartTest, BothModesArePaintedInBothThemes)
{
    L10n::setLang("en");
    // A key play with a negative change (the opponent's), labelled "−" in the opponent's colour.
    LiveTimeline chance = timelineOf(9, 20, true);
    // Index 5 is the sixth play, an even one and so the opponent's. In the score timeline index 4
    // is the fifth play, which is ours.
    chance.keyIndex = 5;
    chance.keyKind = KeyPlayKind::swing;
    // Only the label's value changes. The line is drawn from `chance`, which stays as it was.
    chance.plays[5].change = -0.08;
    LiveTimeline score = timelineOf(9, 20, false);
    score.keyIndex = 4;
    score.keyKind = KeyPlayKind::lead;
    for (const bool dark : {false, true}) {
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        for (const auto &[name, t] : {std::pair{"chance", chance}, std::pair{"score", score}}) {
            MomentumChart chart;
            chart.setTimeline(std::make_shared<const LiveTimeline>(t), false);
            chart.resize(380, chart.heightForWidth(380));
            const QImage image = chart.grab().toImage();
            const QString file =
                picturesDir() + QStringLiteral("/%1_%2.png").arg(name, dark ? "dark" : "light");
            EXPECT_TRUE(image.save(file));
            // The line is drawn in the accent colour somewhere inside the drawing area.
            const QRect area = chart.areaRect().toAlignedRect();
            // Looks for one pixel of exactly the accent colour, since blended edge pixels do not
            // match. Hub::accent() has to be read while the palette override is still set, so that
            // it belongs to the theme painted.
            bool accent = false;
            for (int y = area.top(); y < area.bottom() && !accent; ++y)
                for (int x = area.left(); x < area.right() && !accent; ++x)
                    accent = image.pixelColor(x, y) == Hub::accent();
            EXPECT_TRUE(accent) << name;
        }
    }
    AppPalette::setPaintOverride(nullptr);
}

TEST(MomentumChartTest, AnEndedWarFoldsToItsHeaderRow)
{
    MomentumChart chart;
    chart.setTimeline(std::make_shared<const LiveTimeline>(timelineOf(6, 10, true)), false);
    chart.resize(360, chart.heightForWidth(360));
    EXPECT_TRUE(chart.foldRect().isEmpty()); // no fold while the war runs
    // The open height is kept to measure the fold against, and to check at the end that unfolding
    // restores it exactly.
    const int open = chart.heightForWidth(360);

    // The second argument marks the war as ended, and with it the fold region appears. The chart
    // is still open at this point.
    chart.setTimeline(std::make_shared<const LiveTimeline>(timelineOf(10, 10, true)), true);
    chart.show();
    ASSERT_FALSE(chart.foldRect().isEmpty());
    int flips = 0;
    QObject::connect(&chart, &MomentumChart::expandedChanged, [&] { ++flips; });
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.foldRect().center().toPoint());
    EXPECT_FALSE(chart.isExpanded());
    EXPECT_EQ(flips, 1);
    // Folding saves more than the drawing area alone, so the height must drop by more than
    // kAreaHeight.
    EXPECT_LT(chart.heightForWidth(360), open - int(MomentumChart::kAreaHeight));
    EXPECT_TRUE(chart.areaRect().isEmpty());
    // A new timeline of the same card keeps the fold.
    chart.setTimeline(std::make_shared<const LiveTimeline>(timelineOf(10, 10, true)), true);
    // The fold belongs to the chart and not to the timeline, so a refresh of an ended war does not
    // open it again.
    EXPECT_FALSE(chart.isExpanded());
    QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.foldRect().center().toPoint());
    EXPECT_TRUE(chart.isExpanded());
    EXPECT_EQ(chart.heightForWidth(360), open);
}

} // namespace momentum_chart_test
