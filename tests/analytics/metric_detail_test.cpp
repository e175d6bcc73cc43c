// The metric detail screen: its controller (metric lists, one load per key, late results dropped,
// the duel merge, failures, the filter copy), the page (chips, filter card, error card) and the
// full-screen chart (badges, war table, zoom).

#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "platform/memory_preferences_store.h"
#include "services/analytics/metric_detail_controller.h"
#include "state/filter_state.h"
#include "support/await_task.h"
#include "support/fake_hub_source.h"
#include "ui/analytics/consistency_bar_chart.h"
#include "ui/analytics/donut_card.h"
#include "ui/analytics/scatter_card.h"
#include "ui/analytics/fullscreen_chart_screen.h"
#include "ui/analytics/metric_detail_body.h"
#include "ui/analytics/metric_detail_screen.h"
#include "ui/analytics/radar_card.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/design/animation.h"
#include "ui/hub/hub_chip.h"
#include "ui/hub/hub_message.h"
#include "ui/charts/metric_chart.h"
#include "ui/widgets/hub_switch.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"

#include "scroll_bar_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace metric_detail_test {

namespace {

using testsupport::spinUntil;

// Builds one series point at noon on the given day of March 2026. The destruction value is the hit
// rate times 100, so 0.5 gives 50 and 0.008 gives 0.8; stars stay at 2. Passing 0 for attacks
// makes a point with no attacks, which the war table shows differently.
PerformanceSeriesPoint point(int day, double hitRate, qint64 attacks = 3)
{
    PerformanceSeriesPoint p;
    p.date = QDateTime(QDate(2026, 3, day), QTime(12, 0));
    p.hitRate = hitRate;
    p.destruction = hitRate * 100;
    p.attacks = attacks;
    p.stars = 2;
    return p;
}

// Replies by tag after a delay on the manual scheduler; every call is counted.
struct Replies {
    // Looked up with value(), so a tag without an entry gets an empty series and a delay of 0,
    // which is due on advance(0).
    QHash<QString, QList<PerformanceSeriesPoint>> series;
    QHash<QString, qint64> delays;
    // While set, the clan and player summaries throw it. The performance replies never look at it,
    // so a failed load here is one whose summary failed.
    std::optional<ApiException> error;
    // Only summary requests are recorded. A load that asks for a summary and a performance
    // therefore adds one entry per side, which is why the tests read a size of 1 as one load and 2
    // for a duel.
    QStringList calls;
    // Grows in step with the clan summary requests; player requests add nothing here.
    QList<std::optional<DatePeriod>> comparePeriods;
    // The rest of a clan's and a player's performance replies.
    ClanPerformance clanRest;
    // Everything but the series: the reply functions copy these and then overwrite the series with
    // the one stored for the tag.
    PlayerPerformance playerRest;

    // The functions capture this object by pointer, so it must outlive every controller or screen
    // that was given the source. The fixture ensures it: the replies are a member, while the
    // controllers and screens are locals of the test body.
    HubSource source()
    {
        HubSource s;
        s.clanSummary = [this](QString tag, DatePeriod, ClanSummaryOptions o) {
            calls << QStringLiteral("clan:") + tag;
            comparePeriods << o.comparePeriod;
            // Copied at the time of the request, not when the reply falls due. Setting or
            // resetting the error later affects only later requests, so a test can clear it just
            // before pressing retry.
            const auto err = error;
            return testsupport::replyAfter<ClanSummary>(delays.value(tag), [err, tag] {
                if (err)
                    throw *err;
                ClanSummary c;
                c.tag = tag;
                return c;
            });
        };
        s.clanPerformance = [this](QString tag, DatePeriod, ClanPerformanceOptions) {
            // The points are fixed when the request is made. A test can thus start a load, change
            // the series and start another, and tell the two results apart by their length.
            const auto points = series.value(tag);
            return testsupport::replyAfter<ClanPerformance>(delays.value(tag), [points, rest = clanRest] {
                ClanPerformance p = rest;
                p.series = points;
                return p;
            });
        };
        s.playerSummary = [this](QString tag, DatePeriod, PlayerSummaryOptions) {
            calls << QStringLiteral("player:") + tag;
            const auto err = error;
            return testsupport::replyAfter<PlayerSummary>(delays.value(tag), [err] {
                if (err)
                    throw *err;
                return PlayerSummary();
            });
        };
        s.playerPerformance = [this](QString tag, DatePeriod, PlayerPerformanceOptions) {
            const auto points = series.value(tag);
            return testsupport::replyAfter<PlayerPerformance>(delays.value(tag), [points, rest = playerRest] {
                PlayerPerformance p = rest;
                p.series = points;
                return p;
            });
        };
        return s;
    }
};

// The base arguments: a clan opened on destruction, with no rival set. Tests change single fields
// to get a duel, a player or the month fallback.
MetricDetailArgs clanArgs()
{
    MetricDetailArgs a;
    a.metric = HubMetric::destruction;
    a.isClan = true;
    a.tag = QStringLiteral("#2PQ8");
    a.name = QStringLiteral("Alpha");
    a.clanTags = QStringList{QStringLiteral("#2PQ8")};
    return a;
}

// Runs each test on hand-driven time: the clock stands at noon on 20 March 2026, and delayed
// replies come due only when a test advances the scheduler. The store and the replies live here
// too, so they can be inspected after the controller has used them.
class MetricDetailTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override
    {
        // Lets delayed work left over by the test come due while the overrides and the replies
        // still exist; the fixture's members are destroyed only after this method.
        scheduler.advance(60000);
        // The language is shared by the whole process, so it is put back for the tests that
        // follow.
        L10n::setLang(QStringLiteral("pt"));
    }

    std::unique_ptr<MetricDetailController> controller(MetricDetailArgs args)
    {
        // The controller gets a pointer to the fixture's store, so a test can read the saved
        // choices straight from it.
        return std::make_unique<MetricDetailController>(std::move(args), replies.source(), &prefs);
    }

    MemoryPreferencesStore prefs;
    // Declared before the overrides and the scheduler that refer to it. Members are built in this
    // order and destroyed in reverse, so the clock outlives them all.
    ManualClock clock{QDateTime(QDate(2026, 3, 20), QTime(12, 0))};
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    Replies replies;
};

} // namespace

TEST(MetricDetailLists, TripleRateOnlyOutsideADuel)
{
    // Each duel list is one shorter than its counterpart: 10 against 9 for a clan, 8 against 7 for
    // a player.
    EXPECT_EQ(MetricDetailController::metricList(true, false).size(), 10);
    EXPECT_EQ(MetricDetailController::metricList(true, true).size(), 9);
    EXPECT_EQ(MetricDetailController::metricList(false, false).size(), 8);
    EXPECT_EQ(MetricDetailController::metricList(false, true).size(), 7);
    // The position matters as well: with triple rate second, destruction is chip 2 and stars chip
    // 3 in the screen tests below.
    EXPECT_EQ(MetricDetailController::metricList(true, false)[1], HubMetric(HubMetric::tripleRate));
    EXPECT_FALSE(MetricDetailController::metricList(false, true).contains(HubMetric(HubMetric::tripleRate)));
}

TEST_F(MetricDetailTest, OneLoadPerKeySwitchingMetricKeepsItAndComparisonTogglingReloads)
{
    replies.series[QStringLiteral("#2PQ8")] = {point(2, 0.5), point(4, 0.6)};
    // A delay above zero holds the reply back, so the loading state can be seen before time is
    // advanced.
    replies.delays[QStringLiteral("#2PQ8")] = 10;
    auto c = controller(clanArgs());
    c->ensureLoaded();
    // The state changes inside ensureLoaded itself, before any reply. Until the load ends there is
    // no usage result to report.
    EXPECT_EQ(c->status(), MetricDetailController::Status::loading);
    EXPECT_FALSE(c->usageResult());
    scheduler.advance(10);
    ASSERT_TRUE(spinUntil([&] { return c->status() == MetricDetailController::Status::ready; }));
    EXPECT_EQ(c->usageResult(), QStringLiteral("ok"));
    EXPECT_EQ(replies.calls.size(), 1);
    ASSERT_TRUE(replies.comparePeriods.first());
    // With comparison on, which is how the filters start, the summary request carries the very
    // period the filters work out.
    EXPECT_EQ(*replies.comparePeriods.first(), c->filters().comparePeriod());

    c->setMetric(HubMetric::stars);
    // The metric is not part of the load key, so asking again after the switch finds the key
    // already loaded and sends nothing.
    c->ensureLoaded();
    EXPECT_EQ(c->metric(), HubMetric(HubMetric::stars));
    EXPECT_EQ(replies.calls.size(), 1);

    const QString before = c->loadKey();
    c->filters().toggleCompare();
    // The test emits the signal itself after the toggle. The controller reacts to it by starting
    // the new load, with no further call to ensureLoaded.
    emit c->filters().changed();
    EXPECT_NE(c->loadKey(), before);
    EXPECT_EQ(c->status(), MetricDetailController::Status::loading);
    scheduler.advance(10);
    ASSERT_TRUE(spinUntil([&] { return c->status() == MetricDetailController::Status::ready; }));
    EXPECT_EQ(replies.calls.size(), 2);
    // With comparison off the request carries no comparison period at all, rather than an empty
    // one.
    EXPECT_FALSE(replies.comparePeriods.last());
}

TEST_F(MetricDetailTest, ALateResultOfAnOlderKeyIsDropped)
{
    // Time is not advanced between the two loads, so both replies fall due at the same moment. The
    // outdated one has to be told apart by its key, not by arriving last.
    replies.delays[QStringLiteral("#2PQ8")] = 500;
    replies.series[QStringLiteral("#2PQ8")] = {point(2, 0.5)};
    auto c = controller(clanArgs());
    c->ensureLoaded();
    // The period changes while the first load is under way.
    replies.series[QStringLiteral("#2PQ8")] = {point(3, 0.9), point(5, 0.8)};
    // The preset takes effect at once and starts the second load within this call. The returned
    // task covers the saving and is kept so it can be awaited at the end.
    auto write = c->filters().setPreset(FilterState::kPresetWeek);
    EXPECT_EQ(c->loadsStarted(), 2);
    int changes = 0;
    // Connected after the second load has begun, so the changes to the loading state are not
    // counted, just what the finishing loads cause.
    QObject::connect(c.get(), &MetricDetailController::stateChanged, [&] { ++changes; });
    scheduler.advance(500);
    ASSERT_TRUE(spinUntil([&] { return c->status() == MetricDetailController::Status::ready; }));
    // The condition never holds, so this simply keeps events running for a while. A late result
    // that was wrongly accepted would get its chance to raise the count.
    spinUntil([] { return false; }, 50);
    // One change only: the newer load's.
    EXPECT_EQ(changes, 1);
    // Two points belong to the newer request; the older one was made while the series held a
    // single point.
    EXPECT_EQ(c->snapshot()->series.size(), 2);
    // The choice went to the global keys.
    scheduler.advance(1000);
    testsupport::await(std::move(write));
    EXPECT_EQ(prefs.getString(FilterState::kPresetKey), FilterState::kPresetWeek);
}

TEST_F(MetricDetailTest, ADuelLoadsBothSidesAndMergesThemWithTheRivalAsComparison)
{
    MetricDetailArgs args = clanArgs();
    args.compareTag = QStringLiteral("#9XYZ");
    replies.series[QStringLiteral("#2PQ8")] = {point(2, 0.5)};
    replies.series[QStringLiteral("#9XYZ")] = {point(3, 0.7), point(6, 0.2)};
    auto c = controller(args);
    EXPECT_TRUE(c->isDuel());
    // No rival name was given, so the label falls back to the tag.
    EXPECT_EQ(c->rivalLabel(), QStringLiteral("#9XYZ"));
    c->ensureLoaded();
    // Neither tag has a delay, so both replies are due without moving time forward.
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return c->status() == MetricDetailController::Status::ready; }));
    // The order is fixed too: the subject's request goes out before the rival's.
    EXPECT_EQ(replies.calls, (QStringList{QStringLiteral("clan:#2PQ8"), QStringLiteral("clan:#9XYZ")}));
    // Neither side asks for a comparison period.
    EXPECT_FALSE(replies.comparePeriods[0] || replies.comparePeriods[1]);
    // The two series have different lengths, 1 and 2, so a swap of the sides in the merge would
    // show.
    const HubSnapshot *s = c->snapshot();
    EXPECT_EQ(s->series.size(), 1);
    EXPECT_EQ(s->compareSeries.size(), 2);
    // These come from the rival's own figures: with no comparison period requested, no reply could
    // have supplied them.
    ASSERT_TRUE(s->compareMetrics);
    ASSERT_TRUE(s->clanPerformance);
    // The performance part inside the snapshot carries the rival's series as well, not just the
    // snapshot's top level.
    EXPECT_EQ(s->clanPerformance->compareSeries.size(), 2);
}

TEST(MetricDetailMerge, PlayerPerformanceFallsBackSideBySide)
{
    // The first side has no performance and the second has one, so the merge must build a
    // performance from the rival's alone.
    HubSnapshot a;
    HubSnapshot b;
    PlayerPerformance pb;
    pb.consistency.bestHitRate = 0.9;
    pb.metrics.attacks = 7;
    pb.scatter = {ScatterPoint{}};
    b.playerPerformance = pb;
    b.metrics[HubMetric::hitRate] = 0.5;
    HubSnapshot m = MetricDetailController::mergeDuel(a, b);
    ASSERT_TRUE(m.playerPerformance);
    // The scatter keeps its sides apart: the subject's list stays empty and the rival's single
    // point lands in the comparison list.
    EXPECT_TRUE(m.playerPerformance->scatter.isEmpty());
    ASSERT_TRUE(m.playerPerformance->compareScatter);
    EXPECT_EQ(m.playerPerformance->compareScatter->size(), 1);
    // Consistency and metrics behave differently from the scatter: when the subject has none, the
    // rival's values, 0.9 and 7, fill the main fields.
    EXPECT_DOUBLE_EQ(m.playerPerformance->consistency.bestHitRate, 0.9);
    EXPECT_EQ(m.playerPerformance->metrics.attacks, 7);
    EXPECT_FALSE(m.clanPerformance);
    EXPECT_EQ(*m.compareMetrics->find(HubMetric::hitRate), 0.5);

    PlayerPerformance pa;
    pa.consistency.bestHitRate = 0.4;
    a.playerPerformance = pa;
    // The reverse case: the subject's values stay and the comparison fields are left unset, so a
    // missing rival is not mistaken for one with zeros.
    m = MetricDetailController::mergeDuel(a, HubSnapshot());
    EXPECT_DOUBLE_EQ(m.playerPerformance->consistency.bestHitRate, 0.4);
    EXPECT_FALSE(m.playerPerformance->compareConsistency);
    EXPECT_FALSE(m.playerPerformance->compareMetrics);
    // Neither side: no performance at all.
    EXPECT_FALSE(MetricDetailController::mergeDuel(HubSnapshot(), HubSnapshot()).playerPerformance);
}

TEST_F(MetricDetailTest, AnEmptySeriesIsEmptyEvenWithComparisonPointsAndTheFallbackIsNotAnActiveFilter)
{
    MetricDetailArgs args = clanArgs();
    // The fallback makes the controller start on thirty days. That start counts as the default, so
    // the filters cannot be cleared although a preset is in force.
    args.monthFallbackApplied = true;
    auto c = controller(args);
    EXPECT_EQ(c->filters().preset, FilterState::kPresetThirty);
    EXPECT_EQ(c->filterSummary(), QStringLiteral("30 days"));
    EXPECT_FALSE(c->canClearFilters());
    c->ensureLoaded();
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return c->status() == MetricDetailController::Status::ready; }));
    // No series was set, so the reply has no points. The load still ends as ready: having no data
    // is a result of its own, not a failure.
    EXPECT_EQ(c->usageResult(), QStringLiteral("empty"));
}

TEST_F(MetricDetailTest, TheScreenSwitchesMetricsWithoutAReloadAndOpensItsFilters)
{
    replies.series[QStringLiteral("#2PQ8")] = {point(2, 0.5), point(4, 0.6)};
    MetricDetailScreen screen(clanArgs(), replies.source());
    screen.resize(1400, 900);
    screen.show();
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.controller().status() == MetricDetailController::Status::ready; }));
    ASSERT_TRUE(spinUntil([&] { return screen.bodyWidget()->findChild<MetricChart *>() != nullptr; }));
    ASSERT_EQ(screen.metricChips().size(), 10);
    // Chip 2 is destruction, the metric in the arguments.
    EXPECT_TRUE(screen.metricChips()[2]->isSelected());
    // The click goes to the pressable inside the chip, since that is the widget that handles the
    // press.
    QWidget *stars = screen.metricChips()[3]->pressable();
    QTest::mouseClick(stars, Qt::LeftButton, {}, stars->rect().center());
    ASSERT_TRUE(spinUntil([&] { return screen.controller().metric() == HubMetric(HubMetric::stars); }));
    EXPECT_EQ(replies.calls.size(), 1);
    // The chart is looked up again through the current body, because a metric switch can replace
    // the body; a body pointer kept from before could be stale.
    EXPECT_EQ(screen.bodyWidget()->findChild<MetricChart *>()->data().metric, HubMetric(HubMetric::stars));
    // The rows follow the chosen metric.
    ASSERT_TRUE(spinUntil([&] { return StagedParts::allDone(*screen.bodyWidget()); }));
    int selected = 0;
    // Adds 1 for a row that is both selected and about stars. A total of 1 shows that such a row
    // exists and is not doubled.
    for (CompareRow *row : screen.bodyWidget()->findChildren<CompareRow *>())
        selected += row->fields().selected && row->fields().metric == HubMetric(HubMetric::stars);
    EXPECT_EQ(selected, 1);

    EXPECT_FALSE(screen.filtersOpen());
    QTest::mouseClick(screen.filterToggle(), Qt::LeftButton, {}, screen.filterToggle()->rect().center());
    ASSERT_TRUE(spinUntil([&] { return screen.filtersOpen(); }));
    // Opening the filter card changes no filter, so it must not cost a request.
    EXPECT_EQ(replies.calls.size(), 1);
    ASSERT_NE(screen.compareSwitch(), nullptr);
    EXPECT_TRUE(screen.compareSwitch()->isChecked());
}

TEST_F(MetricDetailTest, ThePageScrollBarIsTheDesignsInTheDarkTheme)
{
    // Created before the screen, so the screen is built under the dark theme and destroyed before
    // the theme is put back.
    const scroll_bar_check::ScopedDarkTheme dark;
    replies.series[QStringLiteral("#2PQ8")] = {point(2, 0.5), point(4, 0.6)};
    MetricDetailScreen screen(clanArgs(), replies.source());
    // Kept low on purpose: the bar can be checked only if the page is taller than its viewport,
    // which the wait for a maximum above 0 confirms.
    screen.resize(900, 500);
    screen.show();
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.bodyWidget() && screen.bodyWidget()->findChild<MetricChart *>(); }));
    auto *scroll = screen.findChild<QScrollArea *>(QStringLiteral("metric_detail_scroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(spinUntil([&] { return bar->maximum() > 0; }));
    scroll_bar_check::expectDesignBar(screen, *bar);
}

TEST_F(MetricDetailTest, NarrowChipRowsScrollSidewaysAndFollowTheFocus)
{
    replies.series[QStringLiteral("#2PQ8")] = {point(2, 0.5)};
    MetricDetailScreen screen(clanArgs(), replies.source());
    screen.resize(500, 900);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.controller().status() == MetricDetailController::Status::ready; }));
    auto *strip = qobject_cast<QScrollArea *>(screen.findChild<QWidget *>(QStringLiteral("metric_chip_strip")));
    ASSERT_NE(strip, nullptr);
    // Ten chips do not fit in 500 px: one row that scrolls, as tall as a chip.
    EXPECT_GT(strip->horizontalScrollBar()->maximum(), 0);
    const QList<HubChip *> chips = screen.metricChips();
    // The first and last chip share a y position, and the strip is lower than two chips, which
    // together rule out a wrapped second row.
    EXPECT_EQ(chips.first()->y(), chips.last()->y());
    EXPECT_LT(strip->height(), 2 * chips.first()->height());
    // A sideways wheel moves it; an upright one is left to the page.
    QWheelEvent upright(QPointF(20, 10), strip->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip->viewport(), &upright);
    EXPECT_EQ(strip->horizontalScrollBar()->value(), 0);
    // The delta is on the x axis this time. A negative one moves the content left, so the bar's
    // value grows.
    QWheelEvent sideways(QPointF(20, 10), strip->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(-120, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip->viewport(), &sideways);
    EXPECT_GT(strip->horizontalScrollBar()->value(), 0);
    // Back to the start, so a value above 0 after the focus change can come only from following
    // the focus.
    strip->horizontalScrollBar()->setValue(0);
    // The last chip, reached from the keyboard, is brought into view and runs on Return.
    QWidget *last = chips.last()->pressable();
    last->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return strip->horizontalScrollBar()->value() > 0; }));
    // The focused part's rectangle in viewport coordinates. Containing it whole is a stricter
    // demand than a scroll that merely moved.
    const QRect seen(last->mapTo(strip->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(strip->viewport()->rect().contains(seen));
    QTest::keyClick(last, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return screen.controller().metric() == HubMetric(HubMetric::defense); }));
    EXPECT_EQ(replies.calls.size(), 1);
}

TEST_F(MetricDetailTest, AClanShowsItsRadarAndDonutWhoseChoicesAndTheChartSurviveAMetricSwitch)
{
    // Animations now advance only when the test says so. Otherwise the chart's transition could
    // finish during one of the waits and the check for it would depend on the machine's speed.
    AnimationDriver::setManualTimeForTesting(true);
    replies.series[QStringLiteral("#2PQ8")] = {point(2, 0.5), point(4, 0.6)};
    replies.clanRest.metrics.attacks = 20;
    replies.clanRest.metrics.hitRate = 0.6;
    replies.clanRest.metrics.avgDestruction = 75;
    // Four shares that add up to 1, then the total of 20 attacks. The first donut chip shows a
    // count, not a share: 0.5 of 20 is 10.
    replies.clanRest.distribution = {0.5, 0.3, 0.1, 0.1, 20};
    MetricDetailScreen screen(clanArgs(), replies.source());
    screen.resize(1400, 2400);
    screen.show();
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.bodyWidget() && screen.bodyWidget()->findChild<StarDistributionDonutCard *>(); }));
    auto *donut = screen.bodyWidget()->findChild<StarDistributionDonutCard *>();
    auto *radar = screen.bodyWidget()->findChild<CompetitivenessRadarCard *>();
    ASSERT_NE(radar, nullptr);
    // The cards must be laid out before their positions are compared or their chips clicked.
    ASSERT_TRUE(spinUntil([&] { return radar->isVisible() && radar->width() > 0; }));
    // Side by side at this width.
    EXPECT_EQ(radar->mapTo(&screen, QPoint()).y(), donut->mapTo(&screen, QPoint()).y());
    EXPECT_EQ(donut->chips()[0]->fields().value, QStringLiteral("10"));
    // Pins the slice for two stars, and the next click selects the radar's axis 2. Both are
    // choices a reader would lose if the rebuilt cards started afresh.
    QTest::mouseClick(donut->chips()[1], Qt::LeftButton);
    QTest::mouseClick(radar->chips()[2], Qt::LeftButton);
    ASSERT_EQ(radar->view().selectedAxis, 2);

    QWidget *stars = screen.metricChips()[3]->pressable();
    QTest::mouseClick(stars, Qt::LeftButton, {}, stars->rect().center());
    ASSERT_TRUE(spinUntil([&] { return screen.controller().metric() == HubMetric(HubMetric::stars); }));
    EXPECT_EQ(replies.calls.size(), 1);
    auto *chart = screen.bodyWidget()->findChild<MetricChart *>();
    ASSERT_NE(chart, nullptr);
    // The chart moves from the old metric to the new one, and with manual time it stays in that
    // state until the clock is advanced below.
    EXPECT_TRUE(chart->isChanging());
    ASSERT_TRUE(spinUntil([&] { return StagedParts::allDone(*screen.bodyWidget()); }));
    // Both cards are fetched anew, since the earlier pointers belong to the body that was
    // replaced. Finding the same choices on them shows the state was carried over.
    EXPECT_EQ(screen.bodyWidget()->findChild<StarDistributionDonutCard *>()->pinned(), StarSlice::two);
    EXPECT_EQ(screen.bodyWidget()->findChild<CompetitivenessRadarCard *>()->view().selectedAxis, 2);
    // 200 is enough for the transition to end; the same chart must still exist, as the pointer is
    // used again.
    AnimationDriver::advanceForTesting(200);
    EXPECT_FALSE(chart->isChanging());

    // Pictures of the page at two widths; stacked below 680 px of section.
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-analytics-cards"));
    QDir().mkpath(dir);
    for (const int width : {1400, 500}) {
        screen.resize(width, 2400);
        // Fetched on each pass of the wait, so a card rebuilt by the resize is not read through an
        // old pointer.
        ASSERT_TRUE(spinUntil([&] { return screen.bodyWidget()->findChild<CompetitivenessRadarCard *>()->width() > 0; }));
        testsupport::spinFor(100);
        QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
        screen.render(&image);
        // The pictures are for looking at; the test checks just that they could be written, not
        // what they show.
        EXPECT_TRUE(image.save(dir + QStringLiteral("/metric_detail_clan_%1.png").arg(width)));
    }
    auto *r = screen.bodyWidget()->findChild<CompetitivenessRadarCard *>();
    auto *d = screen.bodyWidget()->findChild<StarDistributionDonutCard *>();
    // The loop ended at 500, so this sees the narrow layout, with the donut below the radar.
    EXPECT_GT(d->mapTo(&screen, QPoint()).y(), r->mapTo(&screen, QPoint()).y());
    AnimationDriver::setManualTimeForTesting(false);
}

TEST_F(MetricDetailTest, ChoicesSurviveASecondMetricSwitchBeforeTheCardsOfTheFirstAreBuilt)
{
    replies.series[QStringLiteral("#2PQ8")] = {point(2, 0.5), point(4, 0.6)};
    replies.clanRest.metrics.attacks = 20;
    replies.clanRest.distribution = {0.5, 0.3, 0.1, 0.1, 20};
    MetricDetailScreen screen(clanArgs(), replies.source());
    screen.resize(1400, 2400);
    screen.show();
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.bodyWidget() && StagedParts::allDone(*screen.bodyWidget()) &&
                                       screen.bodyWidget()->findChild<StarDistributionDonutCard *>(); }));
    auto *donut = screen.bodyWidget()->findChild<StarDistributionDonutCard *>();
    auto *radar = screen.bodyWidget()->findChild<CompetitivenessRadarCard *>();
    ASSERT_TRUE(spinUntil([&] { return radar->isVisible() && radar->width() > 0; }));
    // Other choices than in the test before, the failure slice and axis 1, and neither is what a
    // fresh card may be assumed to start with.
    QTest::mouseClick(donut->chips()[2], Qt::LeftButton);
    QTest::mouseClick(radar->chips()[1], Qt::LeftButton);
    ASSERT_EQ(donut->pinned(), StarSlice::fail);
    ASSERT_EQ(radar->view().selectedAxis, 1);

    // Two switches in one turn: the second body replaces one whose cards are not built yet.
    for (const int chip : {3, 4}) {
        // No events are run between the two clicks, so the staged building of the first new body
        // has no turn in which to make its cards.
        QWidget *pressable = screen.metricChips()[chip]->pressable();
        QTest::mouseClick(pressable, Qt::LeftButton, {}, pressable->rect().center());
    }
    // Chip 3 is stars, so this proves that the second click took effect and not just the first.
    EXPECT_NE(screen.controller().metric(), HubMetric(HubMetric::stars));
    EXPECT_NE(screen.controller().metric(), HubMetric(HubMetric::hitRate));
    // Confirms the situation the test needs: the current body is still unfinished when the carried
    // choices are examined.
    EXPECT_FALSE(StagedParts::allDone(*screen.bodyWidget()));
    // Only the held cards of the first body, out of sight.
    for (const StarDistributionDonutCard *held : screen.bodyWidget()->findChildren<StarDistributionDonutCard *>())
        EXPECT_FALSE(held->isVisibleTo(screen.bodyWidget()));
    ASSERT_TRUE(spinUntil([&] { return StagedParts::allDone(*screen.bodyWidget()); }));
    ASSERT_NE(screen.bodyWidget()->findChild<StarDistributionDonutCard *>(), nullptr);
    EXPECT_EQ(screen.bodyWidget()->findChild<StarDistributionDonutCard *>()->pinned(), StarSlice::fail);
    EXPECT_EQ(screen.bodyWidget()->findChild<CompetitivenessRadarCard *>()->view().selectedAxis, 1);
    // Only the new cards are there: the held ones went with their carrying over.
    EXPECT_EQ(screen.bodyWidget()->findChildren<StarDistributionDonutCard *>().size(), 1);
}

TEST_F(MetricDetailTest, APlayerShowsTheScatterAndRadarSideBySideAndTheConsistencyChart)
{
    MetricDetailArgs args = clanArgs();
    args.isClan = false;
    args.tag = QStringLiteral("#P2Q9");
    args.name = QStringLiteral("Bia");
    // Replies are found by tag, so the series must be stored under the player's tag and not the
    // clan's.
    replies.series[args.tag] = {point(2, 0.5), point(4, 0.6)};
    replies.playerRest.metrics.attacks = 6;
    replies.playerRest.metrics.hitRate = 0.7;
    replies.playerRest.metrics.avgDestruction = 82;
    // Three points, so the scatter has something to draw; they are passed on in the player's
    // performance reply.
    replies.playerRest.scatter = {{95, 88, 3}, {120, 64, 1}, {70, 92, 2}};
    replies.playerRest.consistency = {0.9, 0.7, 0.33, 100, 82, 51};
    MetricDetailScreen screen(args, replies.source());
    screen.resize(1400, 2400);
    screen.show();
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.bodyWidget() && screen.bodyWidget()->findChild<PlayerConsistencyBarChart *>(); }));
    auto *scatter = screen.bodyWidget()->findChild<TimeVsDestructionScatterCard *>();
    auto *radar = screen.bodyWidget()->findChild<CompetitivenessRadarCard *>();
    ASSERT_NE(scatter, nullptr);
    ASSERT_NE(radar, nullptr);
    ASSERT_TRUE(spinUntil([&] { return radar->width() > 0 && scatter->width() > 0; }));
    // Same top edge and, next, the same height: the pair forms an even row although the contents
    // differ.
    EXPECT_EQ(scatter->mapTo(&screen, QPoint()).y(), radar->mapTo(&screen, QPoint()).y());
    EXPECT_EQ(scatter->height(), radar->height());
    EXPECT_NE(scatter->chart(), nullptr);
    testsupport::spinFor(100);
    QImage image(screen.size(), QImage::Format_ARGB32_Premultiplied);
    screen.render(&image);
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-analytics-cards"));
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + QStringLiteral("/metric_detail_player_1400.png")));
}

TEST_F(MetricDetailTest, TheErrorCardRetriesAndOffersToClearOnlyActiveFilters)
{
    replies.error = ApiException(QStringLiteral("Exception: The service is down"), 503);
    MetricDetailArgs args = clanArgs();
    MetricDetailScreen screen(args, replies.source());
    screen.resize(500, 900);
    screen.show();
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.controller().status() == MetricDetailController::Status::failed; }));
    // The leading "Exception: " is stripped before the text is shown to the user.
    EXPECT_EQ(screen.controller().errorText(), QStringLiteral("The service is down"));
    EXPECT_EQ(screen.controller().usageResult(), QStringLiteral("error"));
    QList<MessageButton *> buttons = screen.bodyWidget()->findChildren<MessageButton *>();
    // The filters are on their defaults, so the card offers retry alone; there is nothing to
    // clear.
    ASSERT_EQ(buttons.size(), 1);
    // Has to come before the click, because the new request copies the error as soon as it is
    // made.
    replies.error.reset();
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, buttons[0]->rect().center());
    // The failed request counts as well, so the retry makes two. It goes out during the click
    // itself, before time is advanced.
    EXPECT_EQ(replies.calls.size(), 2);
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.controller().status() == MetricDetailController::Status::ready; }));

    // With a team size chosen, a failure offers to clear it, and clearing reloads on the defaults.
    replies.error = ApiException(QStringLiteral("Down"), 503);
    // Choosing a team size starts a load by itself, and that load picks up the error set just
    // above.
    auto write = screen.controller().filters().setTeamSize(15);
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.controller().status() == MetricDetailController::Status::failed; }));
    buttons = screen.bodyWidget()->findChildren<MessageButton *>();
    // The second button is the one that clears; the first is still retry.
    ASSERT_EQ(buttons.size(), 2);
    replies.error.reset();
    QTest::mouseClick(buttons[1], Qt::LeftButton, {}, buttons[1]->rect().center());
    ASSERT_TRUE(spinUntil([&] { return !screen.controller().filters().teamSize.has_value(); }));
    scheduler.advance(0);
    ASSERT_TRUE(spinUntil([&] { return screen.controller().status() == MetricDetailController::Status::ready; }));
    scheduler.advance(1000);
    testsupport::await(std::move(write));
    EXPECT_FALSE(prefs.getInt(FilterState::kTeamSizeKey).has_value());
}

TEST(FullscreenChart, TheWarTablePairsByPositionNewestOnTop)
{
    // These tests run without the fixture, so each sets the language itself and puts it back at
    // its end.
    L10n::setLang(QStringLiteral("en"));
    HubSnapshot s;
    // Three points against one rival point, so just the oldest row has a pair. The middle point
    // has no attacks, and the newest has a destruction of 0.8.
    s.series = {point(1, 0.5), point(2, 0.6, 0), point(3, 0.008)};
    s.compareSeries = {point(5, 0.7)};
    const auto rows = fullscreen_chart::tableRows(HubMetric::destruction, s);
    ASSERT_EQ(rows.size(), 3);
    // Rows run from newest to oldest while the numbers keep the order of the series, so the third
    // point comes first with number 3.
    EXPECT_EQ(rows[0].number, 3);
    EXPECT_EQ(rows[0].date, QStringLiteral("03/03/2026"));
    // Destruction in points is rounded, never read as a fraction: 0.8 % shows "1%".
    EXPECT_EQ(rows[0].detail, QStringLiteral("Star efficiency: 1%  •  1% destr."));
    EXPECT_EQ(rows[0].rivalValue, QStringLiteral("—"));
    // Without attacks there is no value to show, but the row still has a detail line, unlike a row
    // whose point is missing.
    EXPECT_EQ(rows[1].value, QStringLiteral("—"));
    EXPECT_FALSE(rows[1].detail.isEmpty());
    // The first points of both series are paired although they lie four days apart; position
    // decides, not date, and both dates are shown.
    EXPECT_EQ(rows[2].date, QStringLiteral("01/03/2026  ·  05/03/2026"));

    // A longer rival: its date alone and no detail line on top.
    HubSnapshot longer;
    longer.series = {point(1, 0.5)};
    longer.compareSeries = {point(2, 0.5), point(4, 0.5)};
    const auto top = fullscreen_chart::tableRows(HubMetric::hitRate, longer).first();
    EXPECT_EQ(top.date, QStringLiteral("04/03/2026"));
    EXPECT_TRUE(top.detail.isEmpty());
    EXPECT_EQ(top.value, QStringLiteral("—"));
    EXPECT_TRUE(fullscreen_chart::tableRows(HubMetric::hitRate, HubSnapshot()).isEmpty());
    // The strip is 32 narrower than the width passed in: 900 gives 868 and 1400 gives 1368.
    EXPECT_EQ(fullscreen_chart::stripWidth(900), 868);
    EXPECT_EQ(fullscreen_chart::stripWidth(1400), 1368);
    L10n::setLang(QStringLiteral("pt"));
}

TEST(FullscreenChart, TheWheelZoomsWithinItsLimitsADragPansAndResetGoesBack)
{
    L10n::setLang(QStringLiteral("en"));
    FullscreenChartScreen::Fields f;
    f.metric = HubMetric::hitRate;
    f.snapshot.series = {point(2, 0.5), point(9, 0.7)};
    f.snapshot.compareSeries = {point(3, 0.4)};
    f.duel = true;
    f.subjectName = QStringLiteral("Alpha");
    FullscreenChartScreen screen(f);
    screen.resize(900, 700);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_EQ(screen.subtitle(), QStringLiteral("Alpha vs Compared"));
    // The point count, then average, highest and lowest, the subject before the rival. Hit rates
    // of 50% and 70% average to 60%; the rival's single point gives 40% each time.
    EXPECT_EQ(screen.badgeTexts(), (QStringList{QStringLiteral("2"), QStringLiteral("60% / 40%"),
                                                QStringLiteral("70% / 40%"), QStringLiteral("50% / 40%")}));
    ZoomChartCanvas *canvas = screen.canvas();
    // The width that stripWidth(900) gives. The wheel and drag positions below are in canvas
    // coordinates, so the layout must have settled.
    ASSERT_TRUE(spinUntil([&] { return canvas->width() == 868; }));
    // Sends one wheel event at a fixed spot on the canvas; a positive delta zooms in, a negative
    // one out.
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(200, 150), canvas->mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(canvas, &e);
    };
    // More notches than needed, so the scale must stop at its limit exactly and not overshoot. The
    // way back uses twice as many, as it has to cross the whole range.
    for (int i = 0; i < 30; ++i)
        wheel(120);
    EXPECT_DOUBLE_EQ(canvas->scale(), fullscreen_chart::kMaxScale);
    for (int i = 0; i < 60; ++i)
        wheel(-120);
    EXPECT_DOUBLE_EQ(canvas->scale(), fullscreen_chart::kMinScale);
    // One event worth five notches, to leave the lower limit and get a scale above 1 for the drag.
    wheel(120 * 5);
    const qreal scaled = canvas->scale();
    EXPECT_GT(scaled, 1);
    const qreal dx = screen.zoom().transform.dx();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseMove(canvas, QPoint(340, 150));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(340, 150));
    // A drag of 40 pixels moves the content by 40 whatever the scale; the distance is not
    // multiplied by the zoom.
    EXPECT_NEAR(screen.zoom().transform.dx(), dx + 40, 1e-6);
    // The zoom stays over the table tab and back; reset exists only on the chart tab.
    screen.setTab(1);
    EXPECT_FALSE(screen.resetButton()->isVisible());
    screen.setTab(0);
    EXPECT_DOUBLE_EQ(canvas->scale(), scaled);
    ASSERT_TRUE(screen.resetButton()->isVisible());
    QTest::mouseClick(screen.resetButton(), Qt::LeftButton, {}, screen.resetButton()->rect().center());
    // Reset clears the pan as well as the scale, so the whole transform is the identity.
    EXPECT_TRUE(screen.zoom().transform.isIdentity());
    L10n::setLang(QStringLiteral("pt"));
}

TEST(FullscreenChart, EmptySeriesGiveZeroBadgesAndTheEmptyTableText)
{
    L10n::setLang(QStringLiteral("en"));
    FullscreenChartScreen::Fields f;
    f.metric = HubMetric::destruction;
    f.subjectName = QStringLiteral("Alpha");
    // The screen is neither shown nor given any points: the badges and the table must be complete
    // as soon as it is constructed.
    FullscreenChartScreen screen(f);
    // Zeros instead of a division by an empty count, and without a second value after a slash,
    // because this is not a duel.
    EXPECT_EQ(screen.badgeTexts(), (QStringList{QStringLiteral("0"), QStringLiteral("0%"), QStringLiteral("0%"),
                                                QStringLiteral("0%")}));
    EXPECT_NE(screen.table()->findChild<TextLabel *>(QStringLiteral("fullscreen_table_empty")), nullptr);
    L10n::setLang(QStringLiteral("pt"));
}

} // namespace metric_detail_test
