// The day-of-month axis, the chart kit's painters and the metric chart: month lines, their
// opacity, the value range, the tooltips, and a picture of the chart in both themes.

#include "core/l10n.h"
#include "data/models/performance.h"
#include "ui/charts/chart_kit.h"
#include "services/analytics/evolution_axis.h"
#include "ui/charts/metric_chart.h"
#include "ui/charts/layer_cache.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/motion.h"
#include "ui/design/hub.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace metric_chart_test {

namespace {

// The metrics follow from `hitRate`: 0.5 gives a destruction of 50 and 1.5 stars. Passing 0
// attacks makes a war without a value for hit rate and destruction, which several tests use to
// create gaps.
PerformanceSeriesPoint point(int month, int day, double hitRate, qint64 attacks = 2, int hour = 12)
{
    PerformanceSeriesPoint p;
    p.date = QDateTime(QDate(2025, month, day), QTime(hour, 0));
    p.hitRate = hitRate;
    p.destruction = hitRate * 100;
    p.stars = hitRate * 3;
    p.attacks = attacks;
    p.wars = 1;
    return p;
}

QSet<int> daysOf(std::initializer_list<int> days)
{
    return QSet<int>(days.begin(), days.end());
}

// Day 1 is added to the multiples of the step, since 1 isn't a multiple itself: a step of 7 gives
// 1, 7, 14, 21 and 28.
QSet<int> stepped(int step)
{
    QSet<int> out{1};
    for (int d = step; d <= 31; d += step)
        out.insert(d);
    return out;
}

// The expected labels are English, so the language is set before each test. TearDown also runs
// after a failed ASSERT, so neither a palette override nor a language switched inside a test
// reaches the next one.
class MetricChartTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override
    {
        AppPalette::setPaintOverride(nullptr);
        L10n::setLang(QStringLiteral("pt"));
    }
};

} // namespace

TEST(EvolutionAxis, DayLabelsByAxisWidth)
{
    QSet<int> all;
    for (int d = 1; d <= 31; ++d)
        all.insert(d);
    // The pairs 682/681 and 341/340 stand on either side of a change of step. The narrowest width
    // expects 1 and 16, which `stepped` can't produce because 16 would come with a step of 16 and
    // the sets here use 15 at most.
    const struct {
        double width;
        QSet<int> days;
    } cases[] = {
        {682, all},         {681, stepped(3)}, {341, stepped(3)},         {340, stepped(5)},
        {300, stepped(5)},  {150, stepped(7)}, {100, stepped(10)},        {60, stepped(15)},
        {30, daysOf({1, 16})},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evolution_axis::axisDayLabels(c.width), c.days) << c.width;
    // Checks the helper itself: the loop must reach the last multiple of 3 below 31.
    EXPECT_TRUE(stepped(3).contains(30));
}

TEST(EvolutionAxis, MonthsAndDaysInDateOrderWithMissingValuesDropped)
{
    // Out of order, two wars on 3 March, one war without a value on 5 March.
    QList<PerformanceSeriesPoint> points{point(3, 3, 0.8), point(2, 27, 0.5), point(3, 3, 0.4), point(3, 5, 0.9, 0)};
    // The reader picks the metric's value from a point; for the hit rate it turns 0.8 into 80 and
    // a point without attacks into no value.
    const auto months = evolution_axis::bucketByMonth(points, HubMetric(HubMetric::hitRate).pointReader());
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months[0].month, 2);
    EXPECT_EQ(months[1].month, 3);
    // 5 March keeps its place as a day although its one war has no value; what is dropped is the
    // value, leaving an empty list.
    ASSERT_EQ(months[1].days.size(), 2);
    EXPECT_EQ(months[1].days[0].day, 3);
    // Values of one day keep the order of the input, which matters because the running counters
    // take the last one.
    EXPECT_EQ(months[1].days[0].values, (QList<double>{80, 40}));
    EXPECT_TRUE(months[1].days[1].values.isEmpty());
    // Mean for most metrics, the last value for the running counters.
    EXPECT_DOUBLE_EQ(*months[1].days[0].valueOfDay(false), 60);
    // From the values 80 and 40 the mean is 60, while `true` asks for the last value, 40. A day
    // with no values gives an empty optional instead of zero.
    EXPECT_DOUBLE_EQ(*months[1].days[0].valueOfDay(true), 40);
    EXPECT_FALSE(months[1].days[1].valueOfDay(false));
    EXPECT_TRUE(evolution_axis::bucketByMonth({}, HubMetric(HubMetric::hitRate).pointReader()).isEmpty());
}

TEST_F(MetricChartTest, AFebruaryMarchPeriodGivesTwoLinesTheOlderFadedAndTheComparisonDashedFirst)
{
    MetricChartData data;
    data.metric = HubMetric::hitRate;
    data.snapshot.series = {point(2, 20, 0.5), point(3, 2, 0.7), point(3, 9, 0.6)};
    data.snapshot.compareSeries = {point(1, 21, 0.4), point(2, 1, 0.45)};
    const QList<metric_chart::ChartLine> lines = metric_chart::lines(data);
    // Two months on each side give four lines, with the comparison's ahead of the current ones and
    // older months ahead of newer ones within a side.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].label, QStringLiteral("Comparison Period · 01/25"));
    EXPECT_EQ(lines[1].label, QStringLiteral("Comparison Period · 02/25"));
    EXPECT_EQ(lines[2].label, QStringLiteral("Current Period · 02/25"));
    EXPECT_EQ(lines[3].label, QStringLiteral("Current Period · 03/25"));
    EXPECT_TRUE(lines[0].dashed && lines[0].secondary && lines[1].dashed);
    EXPECT_FALSE(lines[2].dashed || lines[3].secondary);
    EXPECT_NEAR(lines[2].color.alphaF(), 0.65, 0.01);
    EXPECT_NEAR(lines[3].color.alphaF(), 1.0, 0.01);
    // `rgb()` reports an opaque colour whatever the alpha is, so the hue is compared apart from
    // the fading checked above.
    EXPECT_EQ(lines[3].color.rgb(), Hub::accent().rgb());
    EXPECT_EQ(lines[1].color.rgb(), Hub::info().rgb());

    // One month per side: the label alone.
    data.snapshot.series = {point(3, 2, 0.7)};
    // The comparison still spans January and February here, so the month suffix depends on the
    // months of the line's own side.
    EXPECT_EQ(metric_chart::lines(data).last().label, QStringLiteral("Current Period"));
}

TEST(MetricChartModel, MonthOpacityFadesByAgeDownToAFloor)
{
    // The arguments are the month's index from the oldest and the number of months, so the age is
    // count - 1 - index. Ages 0 to 3 give 1, 0.65, 0.5 and 0.35; at age 4 another step of 0.15
    // would give 0.2, and the floor holds it at 0.3.
    EXPECT_DOUBLE_EQ(metric_chart::monthOpacity(0, 1), 1);
    EXPECT_NEAR(metric_chart::monthOpacity(0, 2), 0.65, 1e-9);
    EXPECT_NEAR(metric_chart::monthOpacity(1, 4), 0.5, 1e-9);
    EXPECT_NEAR(metric_chart::monthOpacity(0, 4), 0.35, 1e-9);
    EXPECT_NEAR(metric_chart::monthOpacity(0, 5), 0.3, 1e-9);
}

TEST_F(MetricChartTest, DaysWithoutValueCarryTheLastOneAndAMonthWithoutValuesIsNotDrawn)
{
    MetricChartData data;
    data.metric = HubMetric::destruction;
    // March: the 2nd has no attacks (no value) before any value, the 6th none after the 4th.
    data.snapshot.series = {point(3, 2, 0.9, 0), point(3, 4, 0.5), point(3, 6, 0.8, 0), point(3, 8, 0.7)};
    // February: only wars without attacks.
    data.snapshot.compareSeries = {point(2, 3, 0.5, 0)};
    const QList<metric_chart::DrawnLine> drawn = metric_chart::drawnLines(data);
    ASSERT_EQ(drawn.size(), 1);
    // The 6th repeats the 50 of the 4th, while the 2nd has nothing earlier to carry and gets no
    // spot.
    EXPECT_EQ(drawn[0].spots, (QList<QPointF>{{4, 50}, {6, 50}, {8, 70}}));
    // `lines` still counts the February without values; it is `drawnLines` that leaves it out.
    EXPECT_EQ(metric_chart::lines(data).size(), 2);
}

TEST(MetricChartModel, TheValueRangeByKind)
{
    // Builds a single line whose highest spot is `top`, which is the figure the range is worked
    // out from.
    auto drawnWith = [](double top) {
        metric_chart::DrawnLine line;
        line.spots = {{1, top / 2}, {2, top}};
        return QList<metric_chart::DrawnLine>{line};
    };
    // A percentage keeps the full range up to 100 even when the highest value is 35.
    EXPECT_DOUBLE_EQ(metric_chart::maxY(HubMetric::hitRate, drawnWith(35)), 100);
    // With nothing above zero the range ends at 1, so it doesn't collapse to zero height.
    EXPECT_DOUBLE_EQ(metric_chart::maxY(HubMetric::wars, drawnWith(0)), 1);
    EXPECT_NEAR(metric_chart::maxY(HubMetric::stars, drawnWith(2.5)), 3.0, 1e-9);
    // The headroom is a fifth of the highest value: 90 * 1.2 = 108, and 2.5 * 1.2 = 3 for the
    // stars above.
    EXPECT_NEAR(metric_chart::maxY(HubMetric::missed, drawnWith(90)), 108, 1e-9);
    // The top title shows up to 100 and goes above it.
    EXPECT_DOUBLE_EQ(metric_chart::valueTicks(HubMetric::stars, 3.0).last(), 3.0);
    const QList<double> counts = metric_chart::valueTicks(HubMetric::missed, 108);
    EXPECT_LT(counts.last(), 108);
    EXPECT_EQ(metric_chart::valueTicks(HubMetric::hitRate, 100).last(), 100);
    // Whole counts only on a 0..1 axis.
    EXPECT_EQ(metric_chart::valueTicks(HubMetric::wars, 1), (QList<double>{0, 1}));
}

TEST_F(MetricChartTest, TooltipsNameTheDayTheAverageAndTheLineWhenNeeded)
{
    MetricChartData data;
    data.metric = HubMetric::hitRate;
    data.snapshot.series = {point(3, 5, 0.6), point(3, 5, 0.7), point(3, 9, 0.5)};
    QList<metric_chart::DrawnLine> drawn = metric_chart::drawnLines(data);
    ASSERT_EQ(drawn.size(), 1);
    // Both wars of 5 March share one spot at (60 + 70) / 2 = 65. The last argument is the number
    // of lines drawn, which decides whether the text has to name its line.
    EXPECT_EQ(metric_chart::tooltipText(data, drawn[0], drawn[0].spots[0], 1),
              QStringLiteral("05/03 · avg of 2 wars: 65%"));
    EXPECT_EQ(metric_chart::tooltipText(data, drawn[0], drawn[0].spots[1], 1), QStringLiteral("09/03: 50%"));
    // Two lines drawn: the line's label leads.
    EXPECT_EQ(metric_chart::tooltipText(data, drawn[0], drawn[0].spots[1], 2),
              QStringLiteral("Current Period (09/03): 50%"));
    // A duel names the single line.
    data.duel = true;
    data.nameA = QStringLiteral("Alpha");
    // The lines are built again after each change of `data`, since the spots hold values of the
    // metric they were made for.
    drawn = metric_chart::drawnLines(data);
    EXPECT_EQ(metric_chart::tooltipText(data, drawn[0], drawn[0].spots[1], 1), QStringLiteral("Alpha (09/03): 50%"));
    // Running counters: the last value of the day, no average.
    data.duel = false;
    data.metric = HubMetric::wars;
    // The helper gives every point `wars` = 1, so the second war of the day is set to 2 to act as
    // a running counter; a mean would show 1.5.
    data.snapshot.series[0].wars = 1;
    data.snapshot.series[1].wars = 2;
    drawn = metric_chart::drawnLines(data);
    EXPECT_EQ(metric_chart::tooltipText(data, drawn[0], drawn[0].spots[0], 1), QStringLiteral("05/03: 2"));

    L10n::setLang(QStringLiteral("pt"));
    data.metric = HubMetric::hitRate;
    drawn = metric_chart::drawnLines(data);
    EXPECT_EQ(metric_chart::tooltipText(data, drawn[0], drawn[0].spots[0], 1),
              QStringLiteral("05/03 · média de 2 guerras: 65%"));
}

TEST(ChartKit, TheSmoothCurveStaysInsideEverySegment)
{
    // Shapes that tempt a curve to overshoot: a zigzag, a flat run followed by a long slope and a
    // jump only 2 wide, and a near plateau between two steep sides.
    const QList<QList<QPointF>> shapes{
        {{0, 0}, {10, 100}, {20, 0}, {30, 100}},
        {{0, 50}, {3, 50}, {40, 0}, {42, 100}, {90, 100}},
        {{0, 10}, {1, 90}, {50, 89}, {51, 10}},
    };
    for (const QList<QPointF> &points : shapes) {
        const QPainterPath path = chart_kit::smoothPath(points, 0.25);
        for (int i = 0; i <= 400; ++i) {
            const QPointF p = path.pointAtPercent(i / 400.0);
            // The segment that holds p.x.
            for (int s = 0; s + 1 < points.size(); ++s) {
                // A sample on a shared point matches both neighbouring segments and is checked
                // against each, which holds because that point belongs to both ranges. The small
                // tolerance absorbs floating-point error.
                if (p.x() >= points[s].x() - 1e-6 && p.x() <= points[s + 1].x() + 1e-6) {
                    const double lo = std::min(points[s].y(), points[s + 1].y());
                    const double hi = std::max(points[s].y(), points[s + 1].y());
                    EXPECT_GE(p.y(), lo - 1e-6);
                    EXPECT_LE(p.y(), hi + 1e-6);
                }
            }
        }
    }
    // Smoothness 0 is the polyline through the points.
    EXPECT_EQ(chart_kit::smoothPath({{0, 0}, {10, 10}}, 0).pointAtPercent(0.5), QPointF(5, 5));
}

TEST(ChartKit, LabelsThinHoverPicksTheNearestAndRendersAtThreeTimes)
{
    // Labels 12 wide with a gap of 4 need 16 between centres. The centres are 10 apart, so every
    // second label stays, at a distance of 20.
    EXPECT_EQ(chart_kit::thinLabels({0, 10, 20, 30, 40}, {12, 12, 12, 12, 12}, 4), (QList<int>{0, 2, 4}));
    EXPECT_EQ(chart_kit::nearestWithin({10, 30, 50}, 36, 10), std::optional<int>(1));
    // 41 is 11 away from 30, past the limit of 10, but 9 away from 50. In the next case 45 is 15
    // away from the nearest centre, so there is no hit.
    EXPECT_EQ(chart_kit::nearestWithin({10, 30, 50}, 41, 10), std::optional<int>(2));
    EXPECT_FALSE(chart_kit::nearestWithin({10, 30}, 45, 10));
    const QImage image = chart_kit::render(QSizeF(100, 40), 3, [](QPainter &p) { p.fillRect(0, 0, 10, 10, Qt::red); });
    EXPECT_EQ(image.size(), QSize(300, 120));
    // At a ratio of 3 the red square of 10 covers 30 pixels each way, so pixel 20 lies inside it.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(chart_kit::niceTicks(0, 100), (QList<double>{0, 20, 40, 60, 80, 100}));
}

TEST_F(MetricChartTest, HoverShowsTheTooltipAndLeavingHidesItAndTheChartIsDrawn)
{
    MetricChartData data;
    data.metric = HubMetric::hitRate;
    data.snapshot.series = {point(2, 20, 0.5), point(3, 2, 0.7), point(3, 9, 0.6), point(3, 9, 0.62)};
    data.snapshot.compareSeries = {point(2, 3, 0.4), point(2, 9, 0.55)};
    MetricChart chart(data);
    chart.resize(726, 250);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    const metric_chart::View &view = chart.view();
    // One line for the comparison's February, and one each for the current February and March.
    ASSERT_EQ(view.drawn().size(), 3);
    // Maps a day and a value to a position in the widget: day 9 at 61, the mean of the two wars on
    // 9 March (60 and 62).
    const QPointF at = view.scale().map(9, 61);
    QTest::mouseMove(&chart, at.toPoint());
    const QList<chart_kit::TooltipItem> items = chart.tooltipItems();
    // The current February line has its single spot on the 20th and adds no item on day 9.
    ASSERT_EQ(items.size(), 2);
    // The comparison's 9 February and the current 9 March stand on the same day.
    EXPECT_EQ(items[0].text, QStringLiteral("Comparison Period (09/02): 55%"));
    EXPECT_EQ(items[1].text, QStringLiteral("Current Period · 03/25 (09/03 · avg of 2 wars): 61%"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&chart, &leave);
    EXPECT_TRUE(chart.tooltipItems().isEmpty());

    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-charts"));
    QDir().mkpath(dir);
    for (const bool dark : {false, true}) {
        // Set before the fill and before the view is made, so the background, the lines and the
        // accent compared below come from one theme. TearDown lifts the last override.
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        QImage image(chart.size() * 2, QImage::Format_ARGB32_Premultiplied);
        // With twice the pixels and a ratio of 2, the painter keeps the widget's coordinates, so
        // `at.x()` taken from the shown chart still marks the same day.
        image.setDevicePixelRatio(2);
        image.fill(Hub::surface());
        QPainter p(&image);
        const metric_chart::View themed(data, QSizeF(chart.size()));
        themed.paint(p, at.x());
        p.end();
        // Something of the accent line is on the picture.
        bool accent = false;
        // Looks at every second pixel each way and stops at the first exact match. The newest
        // month is drawn at full opacity, so its line can show the accent unblended.
        for (int y = 0; y < image.height() && !accent; y += 2) {
            for (int x = 0; x < image.width() && !accent; x += 2)
                accent = image.pixelColor(x, y).rgb() == Hub::accent().rgb();
        }
        EXPECT_TRUE(accent) << dark;
        image.save(dir + (dark ? QStringLiteral("/metric_chart_dark.png") : QStringLiteral("/metric_chart_light.png")));
    }
}

TEST_F(MetricChartTest, NoValueAnywhereDrawsNothing)
{
    MetricChartData data;
    data.metric = HubMetric::destruction;
    // The point exists but has no attacks, so destruction has no value and neither a line nor a
    // legend entry may come of it.
    data.snapshot.series = {point(3, 1, 0.5, 0)};
    const metric_chart::View view(data, QSizeF(400, 250));
    EXPECT_TRUE(view.isEmpty());
    EXPECT_TRUE(view.legend().isEmpty());
}

TEST_F(MetricChartTest, HoveringDrawsTheLinesFromTheCacheAndOnlyANewDayRepaints)
{
    MetricChartData data;
    data.metric = HubMetric::hitRate;
    data.snapshot.series = {point(3, 2, 0.7), point(3, 9, 0.6), point(3, 20, 0.5)};
    MetricChart chart(data);
    chart.resize(726, 250);
    QImage image(chart.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // Rendering into a picture paints the widget without showing it, and this first pass has to
    // fill the cache.
    chart.render(&image);
    EXPECT_EQ(chart.layerPaints(), 1);
    for (const int day : {2, 9, 20}) {
        const QPointF at = chart.view().scale().map(day, 50);
        // The event is sent straight to the chart, since there is no shown window for a real
        // pointer to move over.
        QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &move);
        chart.render(&image);
    }
    EXPECT_EQ(chart.tooltipItems().size(), 1);
    // Three hovers and three renders later, the lines have still been painted once; the hover
    // marks are drawn over the cached layer.
    EXPECT_EQ(chart.layerPaints(), 1);
    // A new size or palette paints the lines again.
    chart.resize(500, 250);
    chart.render(&image);
    EXPECT_EQ(chart.layerPaints(), 2);

    // The shared cache itself: the key, the size and the ratio decide.
    chart_kit::LayerCache<int> cache;
    QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&target);
    int paints = 0;
    const auto layer = [&](QPainter &, QSizeF) { ++paints; };
    cache.paint(p, QRectF(0, 0, 50, 50), 1, 7, layer);
    // Moving the rectangle without resizing it reuses the layer, as the position is no part of the
    // cache's decision.
    cache.paint(p, QRectF(10, 10, 50, 50), 1, 7, layer);
    EXPECT_EQ(paints, 1);
    cache.paint(p, QRectF(0, 0, 50, 50), 2, 7, layer);
    cache.paint(p, QRectF(0, 0, 50, 50), 2, 8, layer);
    cache.invalidate();
    cache.paint(p, QRectF(0, 0, 50, 50), 2, 8, layer);
    // The first call paints once. Changing the first number to 2, changing the second to 8, and
    // invalidating before an otherwise equal call add one paint each.
    EXPECT_EQ(paints, 4);
}

TEST_F(MetricChartTest, ANewStateMovesOverAHundredAndFiftyMillisecondsAndJumpsUnderReducedMotion)
{
    // From here the animation clock moves only through `advanceForTesting`, so the timing below
    // doesn't depend on the speed of the machine.
    AnimationDriver::setManualTimeForTesting(true);
    MetricChartData before;
    before.metric = HubMetric::hitRate;
    before.snapshot.series = {point(3, 2, 0.2), point(3, 9, 0.4)};
    MetricChartData after = before;
    after.snapshot.series = {point(3, 2, 0.8), point(3, 9, 0.6), point(3, 12, 0.5)};
    {
        MetricChart chart(after);
        chart.resize(726, 250);
        chart.animateFrom(before);
        EXPECT_TRUE(chart.isChanging());
        // This is a copy of the chart's view, put at half way by hand, so the interpolation is
        // checked apart from the running animation and its easing.
        metric_chart::View shown = chart.view();
        shown.setTransition(metric_chart::View(before, QSizeF(chart.size())), 0.5);
        // Half way: 20 → 80 is at 50; the new day 12 rises from the old line's value at that day.
        EXPECT_NEAR(shown.shownSpots()[0][0].y(), 50, 1e-9);
        // The old line ends on day 9 at 40, so day 12 starts from 40 and heads for 50, which is 45
        // at half way.
        EXPECT_NEAR(shown.shownSpots()[0][2].y(), (40 + 50) / 2.0, 1e-9);
        AnimationDriver::advanceForTesting(75);
        EXPECT_TRUE(chart.isChanging());
        // 75 + 80 = 155 ms, just past the 150 ms the change lasts.
        AnimationDriver::advanceForTesting(80);
        EXPECT_FALSE(chart.isChanging());
    }
    {
        // The override is in place before `animateFrom`, which then goes to the new state at once;
        // `nullopt` removes it again.
        motion::setReducedOverride(true);
        MetricChart chart(after);
        chart.animateFrom(before);
        EXPECT_FALSE(chart.isChanging());
        motion::setReducedOverride(std::nullopt);
    }
    AnimationDriver::setManualTimeForTesting(false);
}

} // namespace metric_chart_test
