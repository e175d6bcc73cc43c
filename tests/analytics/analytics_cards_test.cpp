// The analytics cards: the shared pieces, the scatter scale, the war bars, the consistency bars,
// the radar and the donut (models and real mouse and key events), the ceiling and floor list, the
// metric detail extras, and pictures of every card in both themes, three languages and two widths.

#include "core/l10n.h"
#include "data/models/clan_member_scouting.h"
#include "data/models/clan_summary.h"
#include "platform/haptics.h"
#include "ui/analytics/ceiling_floor_chart.h"
#include "ui/analytics/consistency_bar_chart.h"
#include "ui/analytics/donut_card.h"
#include "ui/analytics/metric_detail_extras.h"
#include "ui/analytics/radar_card.h"
#include "ui/analytics/scatter_card.h"
#include "ui/analytics/visual_analytics_widgets.h"
#include "ui/analytics/war_evolution_card.h"
#include "support/await_task.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/fullscreen_widget_screen.h"
#include "ui/charts/bar_chart.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPointer>
#include <QTest>

namespace analytics_cards_test {

namespace {

// Starts each test in English and puts the palette and the language back even when an assertion
// ends the test early. Reduced motion and manual animation time are not covered here: a test that
// changes them resets them itself.
class CardsTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override
    {
        AppPalette::setPaintOverride(nullptr);
        L10n::setLang(QStringLiteral("pt"));
    }
};

ScatterPoint sp(double t, double d, qint64 stars)
{
    return {t, d, stars};
}

// Only the day varies, within March 2026, so labels can be read off the argument: day 7 gives
// "07/03". Noon keeps the time well away from the change of date.
RecentPlayerWar war(int day, qint64 attacks, qint64 stars, double destruction)
{
    RecentPlayerWar w;
    w.date = QDateTime(QDate(2026, 3, day), QTime(12, 0));
    w.attacks = attacks;
    w.stars = stars;
    w.avgDestruction = destruction;
    return w;
}

// The tag is made from the name, so members with different names also have different tags.
ClanMemberScouting member(const QString &name, qint64 attacks, double avg, double worst, qint64 th = 15)
{
    ClanMemberScouting m;
    m.name = name;
    m.tag = QStringLiteral("#") + name;
    m.attacks = attacks;
    m.avgDestruction = avg;
    m.worstDestruction = worst;
    m.townhallLevel = th;
    return m;
}

// Fixes the width before adjustSize, so that the height is worked out for that width, and then
// waits until the window is exposed. The mouse tests need this, because they take their positions
// from the laid-out widget. A failed ASSERT here leaves just this helper; the calling test goes
// on.
template <typename W>
void showAt(W &w, int width)
{
    w.setFixedWidth(width);
    w.adjustSize();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

QString picturesDir()
{
    // A fixed folder under the system's temporary directory. The call to mkpath also succeeds when
    // the folder exists, so a later run writes over the pictures of the one before.
    const QString dir = QDir::temp().filePath(QStringLiteral("velloran-analytics-cards"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

TEST(AnalyticsShared, DeltaTextsChangeLabelsTiesAndLineupDefence)
{
    // Zero counts as a gain and gets a plus. Losses use the real minus sign U+2212, not a hyphen,
    // so text comparisons must use it too.
    EXPECT_EQ(visual_analytics_widgets::fmtDelta(0), QStringLiteral("+0.0 pp"));
    EXPECT_EQ(visual_analytics_widgets::fmtDelta(-3.46), QStringLiteral("\u22123.5 pp"));
    // The sign comes from the unrounded value: -0.04 rounds to 0.0 and still keeps its minus.
    EXPECT_EQ(visual_analytics_widgets::fmtDelta(-0.04), QStringLiteral("\u22120.0 pp"));
    // 2.25 is exact in binary, so this is a true tie, and it must round away from zero to 2.3.
    EXPECT_EQ(visual_analytics_widgets::fmtDelta(2.25), QStringLiteral("+2.3 pp"));

    const auto fmt = [](double v) { return QString::number(v, 'f', 1); };
    // 1.0 and 1.04 both read "1.0" at one decimal, so there is no change to show. The next line
    // has no first value to compare with and gives nothing either.
    EXPECT_FALSE(visual_analytics_widgets::change(1.0, fmt, true, 1.04));
    EXPECT_FALSE(visual_analytics_widgets::change(std::nullopt, fmt, true, 5));
    // The first number is the earlier one and the last the newer one: 3.0 - 1.0 gives "+2.0". The
    // false flag means that lower is better, so this rise is painted as bad and the fall in the
    // reverse call as good.
    const auto worse = visual_analytics_widgets::change(1.0, fmt, false, 3.0);
    ASSERT_TRUE(worse);
    EXPECT_EQ(worse->text, QStringLiteral("+2.0"));
    EXPECT_EQ(worse->color, Hub::bad());
    const auto better = visual_analytics_widgets::change(3.0, fmt, false, 1.0);
    ASSERT_TRUE(better);
    EXPECT_EQ(better->text, QStringLiteral("\u22122.0"));
    EXPECT_EQ(better->color, Hub::good());

    EXPECT_FALSE(visual_analytics_widgets::winner(50.0, 50.04, true));
    // The result is the index of the better side: 1 for the second value when higher wins, 0 for
    // the first when lower wins. The 0.04 gap above is a tie and names nobody.
    EXPECT_EQ(visual_analytics_widgets::winner(40, 50, true), 1);
    EXPECT_EQ(visual_analytics_widgets::winner(40, 50, false), 0);

    ClanMemberScouting a;
    a.defenses = 2;
    a.avgDefenseStars = 1.5;
    a.defenseHolds = 1;
    ClanMemberScouting b;
    b.defenses = 6;
    b.avgDefenseStars = 2.5;
    b.avgDefenseDestruction = 80;
    // The averages are weighted by defences, not by members. Stars are (2 × 1.5 + 6 × 2.5) / 8 =
    // 2.25. Destruction is (2 × 0 + 6 × 80) / 8 = 60, since the first member has none set.
    // Defences and holds are plain sums.
    const DefenseNumbers d = DefenseNumbers::lineup({a, b});
    EXPECT_EQ(d.defenses, 8);
    EXPECT_EQ(d.holds, 1);
    EXPECT_DOUBLE_EQ(d.starsConceded, 2.25);
    EXPECT_DOUBLE_EQ(d.destructionConceded, 60);
    // An empty line-up has no defences to divide by and must equal the default value.
    EXPECT_EQ(DefenseNumbers::lineup({}), DefenseNumbers{});
}

TEST(ScatterModel, ScaleExamplesClampingAndTooltips)
{
    // Each expected row gives the low and high time, the low and high destruction, then the time
    // step and the destruction step. Two points at the same 95 s still get a window of 40 s, from
    // 70 to 110. The top of the destruction axis lies above 100 in each row, so a dot at 100 is
    // not on the very edge.
    struct Case {
        QList<ScatterPoint> points;
        ScatterScale want;
    } cases[] = {
        {{}, {40, 185, 0, 105, 30, 25}},
        {{sp(95, 90, 3), sp(95, 92, 2)}, {70, 110, 80, 102, 10, 5}},
        {{sp(5, 80, 3), sp(175, 85, 2)}, {0, 185, 70, 102, 30, 5}},
        {{sp(60, 73, 2), sp(90, 100, 3)}, {50, 100, 60, 104, 10, 10}},
        {{sp(60, 100, 3), sp(120, 100, 3)}, {50, 130, 90, 102, 20, 5}},
    };
    for (const Case &c : cases) {
        const ScatterScale s = ScatterScale::of(c.points);
        EXPECT_DOUBLE_EQ(s.lowTime, c.want.lowTime) << c.points.size();
        EXPECT_DOUBLE_EQ(s.highTime, c.want.highTime);
        EXPECT_DOUBLE_EQ(s.timeStep, c.want.timeStep);
        EXPECT_DOUBLE_EQ(s.lowDestruction, c.want.lowDestruction);
        EXPECT_DOUBLE_EQ(s.destructionStep, c.want.destructionStep);
        EXPECT_DOUBLE_EQ(s.highDestruction, c.want.highDestruction);
    }

    // Out of range on purpose: too long, too much destruction and too many stars in the first
    // point, all negative in the second. The third is valid and must pass through unchanged.
    const QList<ScatterPoint> raw{sp(200, 120, 4), sp(-5, -3, -1), sp(90, 50, 2)};
    const ScatterScale s = ScatterScale::of(raw);
    // Rival dots are appended after the player's own, so the single rival ends up at index 3.
    const QList<scatter_chart::Dot> dots = scatter_chart::dots(raw, QList<ScatterPoint>{sp(30, 60, 1)}, s);
    ASSERT_EQ(dots.size(), 4);
    // The first point is held at the upper limits: 200 s becomes 180, 120 % becomes 100 and 4
    // stars become tier 3.
    EXPECT_DOUBLE_EQ(dots[0].time, 180);
    EXPECT_DOUBLE_EQ(dots[0].destruction, 100);
    EXPECT_EQ(dots[0].tier, 3);
    // A time below the axis moves to the low edge of the scale, not to zero, so the dot stays
    // inside the plot.
    EXPECT_DOUBLE_EQ(dots[1].time, s.lowTime);
    EXPECT_DOUBLE_EQ(dots[1].destruction, 0);
    EXPECT_EQ(dots[1].tier, 0);
    EXPECT_EQ(dots[2].tier, 2);
    EXPECT_TRUE(dots[3].rival);
    EXPECT_EQ(scatter_chart::tooltipText(dots[0]), QStringLiteral("100% · 180s"));
    // Both numbers are rounded to whole ones and destruction comes first: 86.6 gives 87% and 95.4
    // gives 95s.
    EXPECT_EQ(scatter_chart::tooltipText({95.4, 86.6, 3, false}), QStringLiteral("87% · 95s"));

    // In the card the height is fixed and the size given is ignored. In full screen it follows the
    // height of the page, 510 of 700, but does not fall under 200 on a low page. Without a known
    // size it is 300.
    EXPECT_EQ(scatter_chart::boxHeight(false, QSizeF(900, 700)), 215);
    EXPECT_EQ(scatter_chart::boxHeight(true, QSizeF(900, 350)), 200);
    EXPECT_EQ(scatter_chart::boxHeight(true, QSizeF(900, 700)), 510);
    EXPECT_EQ(scatter_chart::boxHeight(true, std::nullopt), 300);
}

TEST_F(CardsTest, AScatterCardShowsItsEmptyTextOrItsDotsAndADuelTurnsToNames)
{
    TimeVsDestructionScatterCard empty({});
    EXPECT_EQ(empty.chart(), nullptr);
    EXPECT_NE(empty.findChild<QWidget *>(QStringLiteral("scatter_empty")), nullptr);
    EXPECT_NE(empty.findChild<CardMaximizeButton *>(), nullptr);
    EXPECT_EQ(empty.fullscreenSubtitle(), QStringLiteral("0 Attacks"));

    TimeVsDestructionScatterCard::Fields f;
    f.points = {sp(95, 90, 3), sp(120, 40, 1)};
    // An empty list is not the same as no list: it makes the card a duel although the rival has no
    // attacks. The rival has no name here, so the subtitle falls back to "P2".
    f.rivalPoints = QList<ScatterPoint>{};
    f.subjectName = QStringLiteral("Ana");
    TimeVsDestructionScatterCard duel(f);
    ASSERT_NE(duel.chart(), nullptr);
    EXPECT_EQ(duel.fullscreenSubtitle(), QStringLiteral("Ana vs P2"));
    showAt(duel, 500);
    // Hovering a dot shows its tooltip and leaving hides it.
    ScatterChart *chart = duel.chart();
    // Pixel positions depend on the size of the chart, so they are asked for only after showAt has
    // laid the card out.
    const QPoint at = chart->pixelOf(chart->dots()[1]).toPoint();
    QTest::mouseMove(chart, at);
    EXPECT_EQ(chart->hovered(), 1);
    QTest::mouseMove(chart, QPoint(2, 2));
    EXPECT_FALSE(chart->hovered());
}

TEST(WarEvolutionModel, ColoursWidthsTooltipAndStrip)
{
    // The colour goes by stars per attack: 6 / 2 = 3 is good, 5 / 2 = 2.5 and 2 / 1 are in
    // between, 1 / 1 is bad. Wars without attacks must work too: with no stars they are bad, with
    // three stars good.
    struct Case {
        qint64 attacks;
        qint64 stars;
        QColor want;
    } cases[] = {{2, 5, Hub::info()}, {2, 6, Hub::good()}, {1, 3, Hub::good()}, {1, 2, Hub::info()},
                 {1, 1, Hub::bad()},  {0, 0, Hub::bad()},  {0, 3, Hub::good()}};
    for (const Case &c : cases)
        EXPECT_EQ(war_evolution::barColor(war(1, c.attacks, c.stars, 80)), c.want) << c.attacks << " " << c.stars;
    // The expected widths fit 220 divided by the number of bars, held between 10 and 22: 220 / 11
    // = 20 and 220 / 20 = 11, while 3 bars stay at 22 and 30 bars at 10.
    EXPECT_DOUBLE_EQ(war_evolution::barWidth(3), 22);
    EXPECT_DOUBLE_EQ(war_evolution::barWidth(10), 22);
    EXPECT_DOUBLE_EQ(war_evolution::barWidth(11), 20);
    EXPECT_DOUBLE_EQ(war_evolution::barWidth(20), 11);
    EXPECT_DOUBLE_EQ(war_evolution::barWidth(30), 10);
    // The tooltip keeps the raw 104 %; only the bar is cut to 100, as the card below shows.
    EXPECT_EQ(war_evolution::tooltipText(war(7, 2, 5, 104)), QStringLiteral("07/03 · 5★ (104%)"));
    // Thirty wars need more than the 900 available, 1140 or 38 for each, so the strip grows wider
    // than the page. Ten wars fit and take the full width.
    EXPECT_EQ(war_evolution::fullscreenWidth(900, 30), 1140);
    EXPECT_EQ(war_evolution::fullscreenWidth(900, 10), 900);

    // The wars are passed newest first, days 9, 8 and 7. The chart turns them round, so day 9 with
    // its 104 % is the last group.
    PlayerWarEvolutionBarCard card({{war(9, 2, 6, 104), war(8, 0, 0, 0), war(7, 1, 2, 60)}, false, std::nullopt});
    ASSERT_NE(card.chart(), nullptr);
    // Oldest on the left; the clamped height and the war kept without attacks.
    const QList<bar_chart::Group> &g = card.chart()->groups();
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0].label, QStringLiteral("07/03"));
    EXPECT_DOUBLE_EQ(g[2].rods[0].value, 100);
    EXPECT_DOUBLE_EQ(g[1].rods[0].value, 0);
}

TEST(ConsistencyModel, NormalisationDataAndHeights)
{
    // Values chosen to tell the two measures apart. Hit rates are fractions scaled to percent, so
    // 1 becomes 100, while destruction is in percent already and 0.8 stays 0.8. Both are then held
    // between 0 and 100: 150 and 104 come down to 100, and the negative values go up to 0.
    PlayerConsistency c;
    c.bestHitRate = 1;
    c.avgHitRate = 150;
    c.worstHitRate = -0.2;
    c.bestDestruction = 0.8;
    c.avgDestruction = 104;
    c.worstDestruction = -1;
    EXPECT_EQ(consistency_bars::efficiency(c), (QList<double>{100, 100, 0}));
    EXPECT_EQ(consistency_bars::destruction(c), (QList<double>{0.8, 100, 0}));
    EXPECT_FALSE(consistency_bars::hasData({}, std::nullopt));
    // One value of the rival above zero is enough for the chart to be drawn, even when the player
    // has nothing.
    PlayerConsistency rival;
    rival.avgDestruction = 3;
    EXPECT_TRUE(consistency_bars::hasData({}, rival));
    // The second flagless height ignores the page. In full screen the height follows the page, 530
    // of 700, with a floor of 200 and 300 when the size is unknown.
    EXPECT_EQ(consistency_bars::chartHeight(false, QSizeF(900, 700)), 200);
    EXPECT_EQ(consistency_bars::chartHeight(true, QSizeF(900, 300)), 200);
    EXPECT_EQ(consistency_bars::chartHeight(true, QSizeF(900, 700)), 530);
    EXPECT_EQ(consistency_bars::chartHeight(true, std::nullopt), 300);
}

TEST_F(CardsTest, TheConsistencyChipsSwitchTheMeasureWithClicksAndKeysAndTheEmptyStateStaysTitled)
{
    // Hit rates are given as fractions and destruction in percent, as the model expects. The card
    // opens on destruction, so the second chip must be the selected one.
    PlayerConsistencyBarChart::Fields f;
    f.consistency.bestHitRate = 0.9;
    f.consistency.avgHitRate = 0.6;
    f.consistency.bestDestruction = 95;
    f.rival = PlayerConsistency{};
    f.rival->avgDestruction = 70;
    f.subjectName = QStringLiteral("Ana");
    f.initialDestruction = true;
    PlayerConsistencyBarChart card(f);
    showAt(card, 600);
    ASSERT_EQ(card.chips().size(), 2);
    EXPECT_TRUE(card.chips()[1]->isSelected());
    // The groups run best, average, worst. In each, rod 0 is the player and rod 1 the rival, so
    // this is the rival's average destruction.
    EXPECT_DOUBLE_EQ(card.chart()->groups()[1].rods[1].value, 70);
    QTest::mouseClick(card.chips()[0], Qt::LeftButton);
    EXPECT_FALSE(card.showDestruction());
    EXPECT_TRUE(card.chips()[0]->isSelected());
    // The same first group now holds the hit rate: 0.9 drawn as 90.
    EXPECT_DOUBLE_EQ(card.chart()->groups()[0].rods[0].value, 90);
    // The chip takes focus from the keyboard and runs on Space.
    card.chips()[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card.chips()[1], Qt::Key_Space);
    EXPECT_TRUE(card.showDestruction());

    PlayerConsistencyBarChart none({});
    EXPECT_EQ(none.chart(), nullptr);
    EXPECT_NE(none.findChild<QWidget *>(QStringLiteral("consistency_empty")), nullptr);
    EXPECT_TRUE(none.chips().isEmpty());
}

TEST_F(CardsTest, RadarModelFlagsTogglesTitlesAndChanges)
{
    // A safety value alone does not count as data, but the explicit flag does, whatever the values
    // are.
    radar_model::Values none;
    none.safety = 100;
    EXPECT_FALSE(radar_model::hasData(none));
    none.hasData = true;
    EXPECT_TRUE(radar_model::hasData(none));
    // What is plotted is held between 5 and 100, so a zero axis still has a visible point. The
    // text is not held: 112 stays "112%", and 60.5 rounds up to 61.
    EXPECT_DOUBLE_EQ(radar_model::plotted(0), 5);
    EXPECT_DOUBLE_EQ(radar_model::plotted(112), 100);
    EXPECT_EQ(radar_model::percentText(112), QStringLiteral("112%"));
    EXPECT_EQ(radar_model::percentText(60.5), QStringLiteral("61%"));

    radar_model::Values v;
    v.hitRate = 60;
    v.destruction = 70;
    v.safety = 80;
    v.defense = 50;
    // Earlier values that are all zero count as no comparison, so neither the axes nor the
    // subtitle mention a previous period.
    v.prevHitRate = 0;
    v.prevDestruction = 0;
    v.currentLabel = QStringLiteral("Alpha");
    EXPECT_FALSE(radar_model::hasPrev(v));
    EXPECT_FALSE(radar_model::axes(v)[0].previous);
    EXPECT_EQ(radar_model::fullscreenSubtitle(v), QStringLiteral("Alpha"));
    v.prevHitRate = 50;
    v.prevDestruction = 60;
    v.prevSafety = 70;
    EXPECT_TRUE(radar_model::hasPrev(v));
    EXPECT_EQ(radar_model::fullscreenSubtitle(v), QStringLiteral("Alpha vs Previous Period"));

    radar_model::View view;
    // The last shown series stays.
    view = radar_model::toggleSeries(view, radar_model::Series::current);
    EXPECT_FALSE(view.showCurrent);
    EXPECT_EQ(radar_model::toggleSeries(view, radar_model::Series::previous), view);
    EXPECT_FALSE(radar_model::currentVisible(v, view));
    // Without a comparison the current series is always drawn.
    radar_model::Values alone = v;
    // Dropping the earlier hit rate alone ends the comparison, though earlier destruction and
    // safety are still set. The current series is then drawn even with a view that hides it.
    alone.prevHitRate.reset();
    EXPECT_TRUE(radar_model::currentVisible(alone, view));

    const QList<RadarAxis> axes = radar_model::axes(v);
    // The flag picks the current value (true) or the earlier one (false) for the title.
    EXPECT_EQ(radar_model::axisTitle(axes[0], true), QStringLiteral("Star efficiency\n60%"));
    EXPECT_EQ(radar_model::axisTitle(axes[0], false), QStringLiteral("Star efficiency\n50%"));
    // The defence axis has no earlier value yet, so its title falls back to the current 50.
    EXPECT_EQ(radar_model::axisTitle(axes[3], false), QStringLiteral("Defense\n50%"));
    // The index is the mean of the four axes: (60 + 70 + 80 + 50) / 4 = 65.
    EXPECT_DOUBLE_EQ(radar_model::index(axes), 65);
    // The index change needs every previous value and the previous series shown.
    EXPECT_FALSE(radar_model::indexChange(v, {}, axes));
    // With the fourth earlier value set, the earlier index is (50 + 60 + 70 + 40) / 4 = 55, which
    // makes the change 65 - 55 = 10. The axes are built again because they hold copies of the
    // values from when they were made.
    v.prevDefense = 40;
    const QList<RadarAxis> full = radar_model::axes(v);
    EXPECT_DOUBLE_EQ(*radar_model::indexChange(v, {}, full), 10);
    // The same values with the previous series hidden: the change disappears along with it.
    EXPECT_FALSE(radar_model::indexChange(v, {std::nullopt, true, false}, full));

    // A change of 0.05 still counts as level, and 0.06 is the first one tested that takes a
    // direction.
    EXPECT_EQ(radar_model::deltaTone(0.05), 0);
    EXPECT_EQ(radar_model::deltaTone(0.06), 1);
    EXPECT_EQ(radar_model::deltaTone(-0.06), -1);
    EXPECT_EQ(radar_model::chartHeight(false, false, std::nullopt), 262);
    EXPECT_EQ(radar_model::chartHeight(false, true, std::nullopt), 290);
    // In full screen the height follows the page, but it does not grow in step with it: 330 for a
    // height of 500 and 520 for 1000.
    EXPECT_EQ(radar_model::chartHeight(true, false, QSizeF(600, 500)), 330);
    EXPECT_EQ(radar_model::chartHeight(true, false, QSizeF(600, 1000)), 520);
}

TEST_F(CardsTest, RadarChipsPointsAndLegendRespondToTheMouseAndTheKeyboard)
{
    CompetitivenessRadarCard::Fields f;
    f.values.hitRate = 60;
    f.values.destruction = 70;
    f.values.safety = 80;
    f.values.defense = 50;
    f.values.prevHitRate = 50;
    f.values.prevDestruction = 60;
    CompetitivenessRadarCard card(f);
    showAt(card, 500);
    EXPECT_EQ(card.panelKey(), QStringLiteral("radar-overall"));
    ASSERT_EQ(card.chips().size(), 4);
    // The counter is shared by the whole process, so the test compares with its value before the
    // click and not with a fixed number.
    const int clicks = haptics::selectionClickCountForTesting();
    QTest::mouseClick(card.chips()[1], Qt::LeftButton);
    EXPECT_EQ(card.view().selectedAxis, 1);
    EXPECT_EQ(card.panelKey(), QStringLiteral("radar-axis-Destruction"));
    // Destruction has an earlier value, so its panel carries the row for the previous period.
    EXPECT_NE(card.findChild<QWidget *>(QStringLiteral("radar_axis_previous")), nullptr);
    EXPECT_GT(haptics::selectionClickCountForTesting(), clicks);
    // The selected chip again returns to the overall panel; Return runs a focused chip.
    QTest::mouseClick(card.chips()[1], Qt::LeftButton);
    EXPECT_FALSE(card.view().selectedAxis);
    card.chips()[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card.chips()[2], Qt::Key_Return);
    EXPECT_EQ(card.view().selectedAxis, 2);
    // Hovering a radar point selects its axis; hovering it again keeps it.
    RadarChart *chart = card.chart();
    QTest::mouseMove(chart, chart->pointOf(3, false).toPoint());
    EXPECT_EQ(card.view().selectedAxis, 3);
    // One pixel aside, so that a real move event is sent while the pointer stays on the same
    // point. Hover must not toggle the axis the way a click on the chip does.
    QTest::mouseMove(chart, chart->pointOf(3, false).toPoint() + QPoint(1, 0));
    EXPECT_EQ(card.view().selectedAxis, 3);
    // The legend hides the previous series but not both.
    auto *previous = card.findChild<TapSurface *>(QStringLiteral("radar_legend_previous"));
    ASSERT_NE(previous, nullptr);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_FALSE(card.view().showPrevious);
    auto *current = card.findChild<TapSurface *>(QStringLiteral("radar_legend_current"));
    // The previous series is already hidden, so this click would leave nothing to draw and must be
    // refused.
    QTest::mouseClick(current, Qt::LeftButton);
    EXPECT_TRUE(card.view().showCurrent);

    CompetitivenessRadarCard empty({});
    EXPECT_EQ(empty.chart(), nullptr);
    EXPECT_NE(empty.findChild<QWidget *>(QStringLiteral("radar_empty")), nullptr);
    // Without a comparison the one legend item does nothing.
    EXPECT_FALSE(empty.findChild<TapSurface *>(QStringLiteral("radar_legend_current"))->isTappable());
}

TEST_F(CardsTest, DonutModelSharesTitlesAndTexts)
{
    // The three counts are triples, two-star attacks and the rest. Each share is 1 / 3, and the
    // safe rate adds the first two: 2 / 3 gives 66.7%.
    const donut_model::Counts c{1, 1, 1};
    EXPECT_NEAR(donut_model::share(c, StarSlice::two), 33.333, 0.001);
    EXPECT_TRUE(donut_model::summary(c).startsWith(QStringLiteral("3★ rate: 33.3%  ·  Safe (2★+): 66.7%\n")));
    // No attacks at all: the share is 0 and not the result of dividing by zero.
    EXPECT_DOUBLE_EQ(donut_model::share({}, StarSlice::three), 0);
    // 69 of 1000 is 6.9 %: no title; 70 is 7 %.
    EXPECT_FALSE(donut_model::ringTitle({69, 931, 0}, StarSlice::three));
    EXPECT_EQ(donut_model::ringTitle({70, 930, 0}, StarSlice::three), QStringLiteral("7%"));
    // Slices with a count of zero are not drawn, and the accessible text below leaves them out in
    // the same way: 3 of 4 is 75%, 1 of 4 is 25%, and the empty third one is not named.
    EXPECT_EQ(donut_model::drawn({5, 0, 0}), QList<StarSlice>{StarSlice::three});
    EXPECT_EQ(donut_model::accessibleText({3, 1, 0}), QStringLiteral("3★: 3 (75%), 2★: 1 (25%)"));
    // The hovered slice comes first and the pinned one second. Hover wins while there is one;
    // otherwise the pinned slice is active.
    EXPECT_EQ(donut_model::active(StarSlice::fail, StarSlice::two), StarSlice::fail);
    EXPECT_EQ(donut_model::active(std::nullopt, StarSlice::two), StarSlice::two);
    EXPECT_EQ(donut_model::chartHeight(false, std::nullopt), 205);
    EXPECT_EQ(donut_model::chartHeight(true, QSizeF(600, 500)), 300);
    EXPECT_EQ(donut_model::chartHeight(true, QSizeF(600, 900)), 440);
    EXPECT_EQ(donut_model::chartHeight(true, std::nullopt), 260);
}

TEST_F(CardsTest, DonutSlicesAndChipsPinAndHoverWithTheMouse)
{
    // Counts of 6, 3 and 3 give a half and two quarters, so each slice is wide enough to be hit at
    // its middle.
    StarDistributionDonutCard card({{6, 3, 3}, false, false, std::nullopt});
    showAt(card, 500);
    DonutChart *chart = card.chart();
    ASSERT_NE(chart, nullptr);
    const QPoint two = chart->pointIn(StarSlice::two).toPoint();
    QTest::mouseClick(chart, Qt::LeftButton, {}, two);
    EXPECT_EQ(card.pinned(), StarSlice::two);
    EXPECT_EQ(card.centreKey(), QStringLiteral("donut-two"));
    // Hovering another slice shows it; leaving the ring returns to the pinned one.
    QTest::mouseMove(chart, chart->pointIn(StarSlice::fail).toPoint());
    EXPECT_EQ(card.activeSlice(), StarSlice::fail);
    EXPECT_EQ(card.infoText(), donut_model::description(StarSlice::fail));
    // The box shows the hovered slice's text, and keeps its height.
    QWidget *box = card.findChild<QWidget *>(QStringLiteral("donut_info"));
    ASSERT_NE(box, nullptr);
    // The box can hold several labels with this name while only one is visible, so a plain
    // findChild might return a hidden one. The loop takes the first visible label.
    const auto shownText = [box] {
        for (const TextLabel *t : box->findChildren<TextLabel *>(QStringLiteral("donut_info_text")))
            if (t->isVisible())
                return t->text();
        return QString();
    };
    const int boxHeight = box->height();
    EXPECT_EQ(shownText(), donut_model::description(StarSlice::fail));
    // The middle of the chart lies in the hole of the ring, so the pointer is over no slice
    // although it is still inside the widget.
    QTest::mouseMove(chart, QPoint(chart->width() / 2, chart->height() / 2));
    EXPECT_EQ(card.activeSlice(), StarSlice::two);
    EXPECT_EQ(shownText(), donut_model::description(StarSlice::two));
    EXPECT_EQ(box->height(), boxHeight);
    // A second click on the pinned slice releases it.
    QTest::mouseClick(chart, Qt::LeftButton, {}, two);
    EXPECT_FALSE(card.pinned());
    // A chip pins and unpins as well, from the keyboard too.
    ASSERT_EQ(card.chips().size(), 3);
    QTest::mouseClick(card.chips()[0], Qt::LeftButton);
    EXPECT_EQ(card.pinned(), StarSlice::three);
    EXPECT_TRUE(card.chips()[0]->isSelected());
    card.chips()[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card.chips()[0], Qt::Key_Space);
    EXPECT_FALSE(card.pinned());

    // Only triples: the empty slices' chips are inert.
    StarDistributionDonutCard triples({{4, 0, 0}, false, false, std::nullopt});
    // Chips stand in the order three, two, fail. Here only the first has a count behind it.
    EXPECT_TRUE(triples.chips()[0]->isTappable());
    EXPECT_FALSE(triples.chips()[1]->isTappable());
    EXPECT_FALSE(triples.chips()[2]->isTappable());
    StarDistributionDonutCard empty({});
    EXPECT_EQ(empty.chart(), nullptr);
    EXPECT_NE(empty.findChild<QWidget *>(QStringLiteral("donut_empty")), nullptr);
}

// The hovered slice, the ring titles and the centre label come from pictures the chart keeps: a
// slice hovered again shows the same picture, and after a palette change the chart shows what a
// chart made in the new palette shows.
TEST_F(CardsTest, DonutHoverPicturesFollowThePalette)
{
    // Without motion the pictures are taken in their final state and not in the middle of a fade,
    // so they can be compared pixel by pixel. The dark palette is set explicitly for a known
    // starting point.
    motion::setReducedOverride(true);
    AppPalette::setPaintOverride(&AppPalette::dark());
    const auto hovered = [](StarDistributionDonutCard &card, StarSlice s) {
        // From the chart's corner, off the ring: a move to where the pointer already is sends nothing.
        QTest::mouseMove(card.chart(), QPoint(1, 1));
        QTest::mouseMove(card.chart(), card.chart()->pointIn(s).toPoint());
        EXPECT_EQ(card.activeSlice(), s);
        // Twice the pixels at a device pixel ratio of 2: the chart draws in its usual coordinates
        // but at double density. The transparent fill gives each picture the same ground, which
        // the comparisons need.
        QImage image(card.chart()->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        card.chart()->render(&image);
        return image;
    };
    QImage darkTwo;
    QImage lightTwo;
    {
        // The first card lives in its own block, so its window is gone before the fresh card is
        // shown.
        StarDistributionDonutCard card({{6, 3, 3}, false, false, std::nullopt});
        showAt(card, 500);
        darkTwo = hovered(card, StarSlice::two);
        // Shows that the pictures do depend on the slice; otherwise the equality on the next line
        // would prove nothing.
        EXPECT_NE(hovered(card, StarSlice::fail), darkTwo);
        EXPECT_EQ(hovered(card, StarSlice::two), darkTwo);
        AppPalette::setPaintOverride(&AppPalette::light());
        // The override was set directly, so the signal is sent by hand to tell the chart that its
        // kept pictures are out of date.
        emit UiEvents::instance().paletteChanged();
        lightTwo = hovered(card, StarSlice::two);
        QTest::mouseMove(card.chart(), QPoint(1, 1));
    }
    StarDistributionDonutCard fresh({{6, 3, 3}, false, false, std::nullopt});
    showAt(fresh, 500);
    EXPECT_NE(lightTwo, darkTwo);
    // The card that lived through the palette change must match one that has known only the light
    // palette.
    EXPECT_EQ(lightTwo, hovered(fresh, StarSlice::two));
    QTest::mouseMove(fresh.chart(), QPoint(1, 1));
    motion::setReducedOverride(std::nullopt);
}

// Hovering slices and axes paints neither the ring nor the radar again, and a radar panel seen
// before is shown again rather than built anew.
TEST_F(CardsTest, HoversKeepTheChartLayersAndTheRadarPanels)
{
    StarDistributionDonutCard donut({{6, 3, 3}, false, false, std::nullopt});
    showAt(donut, 500);
    // Paints at once, without waiting for the event loop, so the ring has been drawn when its
    // counter is read as the starting point.
    donut.repaint();
    const int ringPaints = donut.chart()->layerPaints();
    ASSERT_GT(ringPaints, 0);
    for (const StarSlice s : {StarSlice::two, StarSlice::fail, StarSlice::three}) {
        QTest::mouseMove(donut.chart(), donut.chart()->pointIn(s).toPoint());
        donut.repaint();
        EXPECT_EQ(donut.activeSlice(), s);
    }
    EXPECT_EQ(donut.chart()->layerPaints(), ringPaints);

    CompetitivenessRadarCard::Fields f;
    // The four current values come first and then the four earlier ones, so each axis has a
    // comparison; the last three fields stay unset.
    f.values = {61, 78, 84, 46, 55, 72, 80, 50, std::nullopt, std::nullopt, std::nullopt};
    CompetitivenessRadarCard radar(f);
    showAt(radar, 500);
    RadarChart *chart = radar.chart();
    ASSERT_NE(chart, nullptr);
    // Panels kept from earlier hovers stay in the card under the same object name, so the one on
    // screen is found by its visibility. The cast on the last line gives both returns the same
    // type, which the lambda needs to deduce its result.
    const auto shownPanel = [&radar] {
        for (QWidget *p : radar.findChildren<QWidget *>(QStringLiteral("radar_panel")))
            if (p->isVisible())
                return p;
        return static_cast<QWidget *>(nullptr);
    };
    // Sends the move straight to the chart with its exact fractional position, so it arrives
    // wherever the pointer was before. Processing events afterwards lets the panel change take
    // place.
    const auto hover = [chart](QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        QCoreApplication::processEvents();
    };
    hover(chart->pointOf(0, false));
    const QString first = radar.panelKey();
    QWidget *const firstPanel = shownPanel();
    ASSERT_NE(firstPanel, nullptr);
    hover(chart->pointOf(1, false));
    EXPECT_NE(radar.panelKey(), first);
    EXPECT_NE(shownPanel(), firstPanel);
    hover(chart->pointOf(0, false));
    EXPECT_EQ(radar.panelKey(), first);
    // The same pointer, not merely the same key: the first panel was kept and shown again.
    EXPECT_EQ(shownPanel(), firstPanel);
    ASSERT_NE(shownPanel()->findChild<QWidget *>(QStringLiteral("radar_axis_previous")), nullptr);
    // Hiding a series drops the kept panels and builds the shown one again.
    const QPointer<QWidget> kept = firstPanel;
    QTest::mouseClick(radar.findChild<QWidget *>(QStringLiteral("radar_legend_previous")), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Widgets released with deleteLater may stay alive through processEvents when no event loop is
    // running, so their deferred deletes are delivered here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(radar.view().showPrevious);
    EXPECT_EQ(radar.panelKey(), first);
    EXPECT_TRUE(kept.isNull());
    ASSERT_NE(shownPanel(), nullptr);
}

// The radar and donut chips change over 160 ms through the animation driver, and at once under
// reduced motion; the consistency chips, asked for no animation, change at once.
TEST_F(CardsTest, ChipSelectionChangesOverTimeOrAtOnceUnderReducedMotion)
{
    AnimationDriver::setManualTimeForTesting(true);
    motion::setReducedOverride(false);
    StarDistributionDonutCard donut({{6, 3, 3}, false, false, std::nullopt});
    showAt(donut, 500);
    PillChip *chip = donut.chips()[1];
    // The chip counts as selected at once, while its drawn state starts at 0 and follows with the
    // animation time.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(chip->isSelected());
    EXPECT_DOUBLE_EQ(chip->selection(), 0);
    // 80 of 160 ms is the halfway point, with some tolerance. The further 100 ms make 180 and pass
    // the end, so the value must be exactly 1.
    AnimationDriver::advanceForTesting(80);
    EXPECT_NEAR(chip->selection(), 0.5, 0.07);
    AnimationDriver::advanceForTesting(100);
    EXPECT_DOUBLE_EQ(chip->selection(), 1);
    // The way back starts from 1: after 40 of 160 ms a quarter of the time has gone. The wide
    // bounds from 0.6 to 0.9 leave room for an easing curve.
    QTest::mouseClick(chip, Qt::LeftButton);
    AnimationDriver::advanceForTesting(40);
    EXPECT_GT(chip->selection(), 0.6);
    EXPECT_LT(chip->selection(), 0.9);

    motion::setReducedOverride(true);
    CompetitivenessRadarCard::Fields f;
    f.values = {61, 78, 84, 46, 55, 72, 80, 50, std::nullopt, std::nullopt, std::nullopt};
    CompetitivenessRadarCard radar(f);
    showAt(radar, 500);
    QTest::mouseClick(radar.chips()[2], Qt::LeftButton);
    EXPECT_DOUBLE_EQ(radar.chips()[2]->selection(), 1);

    // No animation is asked for in these fields. Reduced motion is switched off before the
    // selection, so the immediate change comes from the chip itself and not from the motion
    // setting.
    PillChip::Fields plain;
    plain.label = [] { return QStringLiteral("x"); };
    PillChip still(plain);
    motion::setReducedOverride(false);
    still.setSelected(true);
    EXPECT_DOUBLE_EQ(still.selection(), 1);
    motion::setReducedOverride(std::nullopt);
    AnimationDriver::setManualTimeForTesting(false);
}

// New counts move the sections over 150 ms and a new active slice cross-fades the centre over
// 150 ms; under reduced motion both land at once.
TEST_F(CardsTest, DonutCountsAndActiveSliceChangeOverTimeOrAtOnce)
{
    AnimationDriver::setManualTimeForTesting(true);
    motion::setReducedOverride(false);
    StarDistributionDonutCard card({{6, 3, 3}, false, false, std::nullopt});
    showAt(card, 500);
    DonutChart *chart = card.chart();
    const QPointF centre(chart->width() / 2.0, chart->height() / 2.0);
    // Direction of the middle of a slice as seen from the centre of the ring. Since y grows
    // downwards, right is 0 and the top right is negative, so turning towards the top makes the
    // angle smaller.
    const auto angleOf = [&](StarSlice s) {
        const QPointF d = chart->pointIn(s) - centre;
        return std::atan2(d.y(), d.x());
    };
    // Three goes from half the ring to a quarter: its middle turns from the right to the top right.
    const qreal before = angleOf(StarSlice::three);
    // The first count goes from 6 of 12 to 3 of 12. At progress 0 the old sections must still be
    // drawn, so nothing jumps when the change begins.
    chart->setCounts({3, 6, 3});
    EXPECT_DOUBLE_EQ(chart->change(), 0);
    EXPECT_NEAR(angleOf(StarSlice::three), before, 1e-9);
    AnimationDriver::advanceForTesting(75);
    EXPECT_NEAR(chart->change(), 0.5, 0.07);
    const qreal halfway = angleOf(StarSlice::three);
    // 75 + 80 = 155 ms, just past the 150, so the change has ended and the final angle can be
    // read.
    AnimationDriver::advanceForTesting(80);
    EXPECT_DOUBLE_EQ(chart->change(), 1);
    const qreal after = angleOf(StarSlice::three);
    EXPECT_LT(after, halfway);
    EXPECT_LT(halfway, before);

    // The position is asked for after the sections have come to rest, so the pointer lands in the
    // slice where it now is.
    QTest::mouseMove(chart, chart->pointIn(StarSlice::two).toPoint());
    EXPECT_EQ(card.activeSlice(), StarSlice::two);
    EXPECT_DOUBLE_EQ(chart->switchProgress(), 0);
    AnimationDriver::advanceForTesting(75);
    EXPECT_NEAR(chart->switchProgress(), 0.5, 0.07);
    AnimationDriver::advanceForTesting(80);
    EXPECT_DOUBLE_EQ(chart->switchProgress(), 1);

    motion::setReducedOverride(true);
    // New counts land without any advance of the animation time, and the hover below does the same
    // for the centre.
    chart->setCounts({1, 1, 1});
    EXPECT_DOUBLE_EQ(chart->change(), 1);
    QTest::mouseMove(chart, chart->pointIn(StarSlice::fail).toPoint());
    EXPECT_EQ(card.activeSlice(), StarSlice::fail);
    EXPECT_DOUBLE_EQ(chart->switchProgress(), 1);
    motion::setReducedOverride(std::nullopt);
    AnimationDriver::setManualTimeForTesting(false);
}

// A series hidden fades over 150 ms, the detail panel cross-fades over 180 ms, and a scatter
// rebuilt over an older one moves its dots from the old places over 150 ms; under reduced motion
// all of them land at once.
TEST_F(CardsTest, RadarAndScatterChangesRunOverTimeOrAtOnce)
{
    AnimationDriver::setManualTimeForTesting(true);
    motion::setReducedOverride(false);
    CompetitivenessRadarCard::Fields f;
    f.values = {61, 78, 84, 46, 55, 72, 80, 50, std::nullopt, std::nullopt, std::nullopt};
    CompetitivenessRadarCard radar(f);
    showAt(radar, 500);
    RadarChart *chart = radar.chart();
    // The first appearance is not a change, so the chart starts at its finished state.
    EXPECT_DOUBLE_EQ(chart->change(), 1);
    QTest::mouseClick(radar.findChild<QWidget *>(QStringLiteral("radar_legend_previous")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(chart->change(), 0);
    AnimationDriver::advanceForTesting(75);
    EXPECT_NEAR(chart->change(), 0.5, 0.07);
    AnimationDriver::advanceForTesting(80);
    EXPECT_DOUBLE_EQ(chart->change(), 1);

    // The new panel is shown once the event loop runs.
    QCoreApplication::processEvents();
    QTest::mouseClick(radar.chips()[1], Qt::LeftButton);
    EXPECT_DOUBLE_EQ(radar.panelFade(), 0);
    // Half of the 180 ms; the next step brings it to 190 and so past the end.
    AnimationDriver::advanceForTesting(90);
    EXPECT_NEAR(radar.panelFade(), 0.5, 0.07);
    AnimationDriver::advanceForTesting(100);
    EXPECT_DOUBLE_EQ(radar.panelFade(), 1);

    // The two lists differ in length and in places: the new chart has a third dot with no
    // counterpart in the old one. The checks follow dot 0, which goes from 60 s and 50 % to 150 s
    // and 100 %.
    const QList<ScatterPoint> early{sp(60, 50, 1), sp(120, 90, 3)};
    const QList<ScatterPoint> late{sp(150, 100, 3), sp(90, 70, 2), sp(100, 60, 1)};
    TimeVsDestructionScatterCard::Fields a;
    a.points = early;
    TimeVsDestructionScatterCard oldCard(a);
    showAt(oldCard, 500);
    TimeVsDestructionScatterCard::Fields b;
    b.points = late;
    TimeVsDestructionScatterCard newCard(b);
    showAt(newCard, 500);
    auto *was = oldCard.findChild<ScatterChart *>();
    auto *now = newCard.findChild<ScatterChart *>();
    ASSERT_TRUE(was && now);
    // Both cards were shown at the same width, so the old chart's pixel positions can be compared
    // with the new chart's. The new dot 0 must start where the old dot 0 is drawn.
    now->animateFrom(*was);
    const QPointF start = now->drawnAt(0);
    EXPECT_NEAR(start.x(), was->drawnAt(0).x(), 0.5);
    EXPECT_NEAR(start.y(), was->drawnAt(0).y(), 0.5);
    AnimationDriver::advanceForTesting(75);
    const QPointF end = now->pixelOf(now->dots()[0]);
    // At 75 of 150 ms the dot should be about midway between start and end; 4 pixels of tolerance
    // allow for easing.
    EXPECT_NEAR(now->drawnAt(0).x(), (start.x() + end.x()) / 2, 4);
    AnimationDriver::advanceForTesting(80);
    EXPECT_EQ(now->drawnAt(0), end);

    motion::setReducedOverride(true);
    // This click brings back the series hidden above. It is a change like the hiding, but under
    // reduced motion it is finished at once.
    QTest::mouseClick(radar.findChild<QWidget *>(QStringLiteral("radar_legend_previous")), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(chart->change(), 1);
    QTest::mouseClick(radar.chips()[2], Qt::LeftButton);
    EXPECT_DOUBLE_EQ(radar.panelFade(), 1);
    now->animateFrom(*was);
    EXPECT_DOUBLE_EQ(now->change(), 1);
    EXPECT_EQ(now->drawnAt(0), end);
    motion::setReducedOverride(std::nullopt);
    AnimationDriver::setManualTimeForTesting(false);
}

TEST_F(CardsTest, TheCeilingAndFloorListShowsTheBestEightAttackers)
{
    // Averages run from 50 for m0 to 61 for m11. The eight highest are 61 down to 54, so the list
    // starts with m11 and ends with m4. The idle member has the best numbers of all but no
    // attacks, and so must be left out.
    QList<ClanMemberScouting> members;
    for (int i = 0; i < 12; ++i)
        members.append(member(QStringLiteral("m%1").arg(i), 2, 50 + i, 30));
    members.append(member(QStringLiteral("idle"), 0, 99, 99));
    const QList<ClanMemberScouting> shown = ceiling_floor::select(members);
    ASSERT_EQ(shown.size(), 8);
    EXPECT_EQ(shown.first().name, QStringLiteral("m11"));
    EXPECT_EQ(shown.last().name, QStringLiteral("m4"));
    EXPECT_EQ(ceiling_floor::attacksText(1), QStringLiteral("1 attack"));
    EXPECT_EQ(ceiling_floor::attacksText(3), QStringLiteral("3 attacks"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(ceiling_floor::attacksText(1), QStringLiteral("1 ataque"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(ceiling_floor::attacksText(2), QStringLiteral("2 ataques"));

    // With nobody who attacked, the size hint is zero, so the list asks for no room in a layout.
    ConsistencyCeilingFloorChart nothing({member(QStringLiteral("idle"), 0, 90, 80)});
    EXPECT_EQ(nothing.sizeHint(), QSize(0, 0));
    ConsistencyCeilingFloorChart chart(members);
    EXPECT_EQ(chart.findChildren<QWidget *>(QStringLiteral("ceiling_floor_member")).size(), 8);
}

TEST(MetricDetailExtras, RadarInputsAndDonutCounts)
{
    // There is no series and no comparison at first, so the values come from the metrics alone.
    // Defence is 100 minus the destruction suffered; 100 - 130 is below zero and held at 0.
    PlayerPerformance p;
    p.metrics.attacks = 4;
    p.metrics.hitRate = 0.5;
    p.metrics.avgDestruction = 70;
    p.metrics.avgDefenseDestruction = 130;
    metric_detail_extras::Names names{QStringLiteral("Ana"), std::nullopt};
    radar_model::Values v = metric_detail_extras::playerRadar(p, names);
    EXPECT_DOUBLE_EQ(v.safety, 85);
    EXPECT_DOUBLE_EQ(v.defense, 0);
    EXPECT_DOUBLE_EQ(v.hitRate, 50);
    EXPECT_FALSE(v.prevSafety);
    // Once there is a series, safety is read from its point: a floor of 0.72 becomes 72 and
    // replaces the 85 from above. The comparison series does the same for the earlier safety.
    PerformanceSeriesPoint last;
    last.safetyFloor = 0.72;
    p.series = {last};
    p.compareSeries = {last};
    p.compareMetrics = PlayerStatMetrics{};
    v = metric_detail_extras::playerRadar(p, names);
    EXPECT_DOUBLE_EQ(v.safety, 72);
    EXPECT_DOUBLE_EQ(*v.prevSafety, 72);
    // A comparison without attacks has no defence.
    EXPECT_FALSE(v.prevDefense);
    // Without attacks the safety is 0, even though the series still holds its 0.72.
    p.metrics.attacks = 0;
    EXPECT_DOUBLE_EQ(metric_detail_extras::playerRadar(p, names).safety, 0);

    // For a clan the floor comes with the metrics: 0.9 becomes 90, and defence is 100 - 35 = 65.
    // The second name given becomes the label of the compared side.
    ClanPerformance k;
    k.metrics.attacks = 10;
    k.metrics.safetyFloor = 0.9;
    k.metrics.avgDefenseDestruction = 35;
    const radar_model::Values kv = metric_detail_extras::clanRadar(k, {QStringLiteral("Alpha"), QStringLiteral("#2PQ8")});
    EXPECT_DOUBLE_EQ(kv.safety, 90);
    EXPECT_DOUBLE_EQ(kv.defense, 65);
    EXPECT_EQ(kv.previousLabel, QStringLiteral("#2PQ8"));

    StarDistribution d;
    // The shares are turned back into counts: 3/7 of 7 is 3 and 2/7 is 2. One-star and zero-star
    // attacks are added together as fails, 1 + 1 = 2, so the three counts again sum to 7.
    d.attacks = 7;
    d.threeStarShare = 3.0 / 7;
    d.twoStarShare = 2.0 / 7;
    d.oneStarShare = 1.0 / 7;
    d.zeroStarShare = 1.0 / 7;
    const donut_model::Counts counts = metric_detail_extras::donutCounts(d);
    EXPECT_EQ(counts.three, 3);
    EXPECT_EQ(counts.two, 2);
    EXPECT_EQ(counts.fail, 2);
}

TEST_F(CardsTest, CardsStandSideBySideFrom680Pixels)
{
    // The two widths on either side of the limit: 679 must still stack the cards and 680 must put
    // them side by side.
    for (const int width : {679, 680}) {
        QWidget host;
        auto *row = new SideBySideLayout(&host);
        auto *a = new CompetitivenessRadarCard({});
        auto *b = new StarDistributionDonutCard({{3, 2, 1}, false, false, std::nullopt});
        // Stretch factors 6 and 5 share out the wide row, which is why the radar must come out
        // wider than the donut.
        row->addWidget(a, 6);
        row->addWidget(b, 5);
        host.setFixedWidth(width);
        // The height of the row depends on its width, so it is asked for at the width under test
        // before the window is shown.
        host.resize(width, row->heightForWidth(width));
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        if (width >= 680) {
            EXPECT_TRUE(row->isWide());
            EXPECT_EQ(a->y(), b->y());
            EXPECT_EQ(a->height(), b->height());
            EXPECT_GT(a->width(), b->width());
        } else {
            EXPECT_FALSE(row->isWide());
            // Stacked, the second card begins 12 pixels below the end of the first.
            EXPECT_EQ(b->y(), a->height() + 12);
        }
    }
}

TEST_F(CardsTest, EachMaximiseOpensAFullScreenCopyWithItsOwnState)
{
    QWidget window;
    window.resize(900, 800);
    auto *host = new OverlayHost(&window);
    host->setGeometry(window.rect());
    CompetitivenessRadarCard::Fields f;
    f.values.hitRate = 60;
    f.values.destruction = 70;
    auto *radar = new CompetitivenessRadarCard(f, &window);
    radar->resize(500, 640);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Selects an axis on the original alone. The copy must open with none selected, and the
    // original must keep its choice after the copy is built.
    radar->select(1);
    auto *buttons = radar->findChild<CardMaximizeButton *>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->maximizeButton(), nullptr);
    QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
    // The page does not have to be there when the click returns, and its card may be built later
    // still, so each is awaited in turn by running the event loop.
    ASSERT_TRUE(testsupport::spinUntil([&] { return window.findChild<FullscreenWidgetScreen *>() != nullptr; }));
    auto *page = window.findChild<FullscreenWidgetScreen *>();
    ASSERT_TRUE(testsupport::spinUntil([&] { return page->findChild<CompetitivenessRadarCard *>() != nullptr; }));
    auto *copy = page->findChild<CompetitivenessRadarCard *>();
    EXPECT_FALSE(copy->view().selectedAxis);
    EXPECT_EQ(radar->view().selectedAxis, 1);
    EXPECT_LE(copy->width(), 560);
    // The expected height is worked out from the size the page says it built for, so the check
    // holds whatever size the page has.
    EXPECT_EQ(copy->chart()->height(), radar_model::chartHeight(true, false, QSizeF(page->builtFor())));
    // The copy has no maximise of its own.
    EXPECT_EQ(copy->findChild<CardMaximizeButton *>(), nullptr);
}

TEST_F(CardsTest, PicturesOfEveryCardEmptyAndWithData)
{
    QList<ClanMemberScouting> members;
    for (int i = 0; i < 5; ++i)
        members.append(member(QStringLiteral("Membro %1").arg(i + 1), 1 + i, 95 - 7 * i, 60 - 9 * i, 16 - i));
    // Hit rates as fractions, then destruction in percent, each as best, average and worst.
    PlayerConsistency pc{0.88, 0.64, 0.33, 98, 81.5, 52};
    QList<RecentPlayerWar> wars;
    // Days run from 20 back to 9, so the list is newest first. The remainders spread the values in
    // a repeatable way: 0 to 6 stars and 40 to 99 % destruction.
    for (int i = 0; i < 12; ++i)
        wars.append(war(20 - i, 2, (i * 5) % 7, 40 + (i * 13) % 60));
    QList<ScatterPoint> points;
    // Repeatable scatter as well: times from 60 to 169 s, destruction from 55 to 100 % and each
    // star count from 0 to 3.
    for (int i = 0; i < 14; ++i)
        points.append(sp(60 + (i * 37) % 110, 55 + (i * 17) % 46, i % 4));

    // One entry for each card. The make function builds the card with data or, given false, in its
    // empty state; the caller takes ownership by putting the card into a layout.
    struct Card {
        QString name;
        std::function<QWidget *(bool data)> make;
    };
    const QList<Card> cards{
        {QStringLiteral("scatter"),
         [&](bool data) {
             TimeVsDestructionScatterCard::Fields f;
             if (data) {
                 f.points = points;
                 f.rivalPoints = QList<ScatterPoint>{sp(80, 70, 2), sp(150, 98, 3)};
             }
             return new TimeVsDestructionScatterCard(f);
         }},
        {QStringLiteral("war_evolution"),
         [&](bool data) { return new PlayerWarEvolutionBarCard({data ? wars : QList<RecentPlayerWar>{}, false, std::nullopt}); }},
        {QStringLiteral("consistency"),
         [&](bool data) {
             PlayerConsistencyBarChart::Fields f;
             if (data)
                 f.consistency = pc;
             return new PlayerConsistencyBarChart(f);
         }},
        {QStringLiteral("radar"),
         [&](bool data) {
             CompetitivenessRadarCard::Fields f;
             if (data)
                 f.values = {61, 78, 84, 46, 55, 72, 80, 50, std::nullopt, std::nullopt, std::nullopt};
             return new CompetitivenessRadarCard(f);
         }},
        {QStringLiteral("donut"),
         [&](bool data) { return new StarDistributionDonutCard({data ? donut_model::Counts{14, 9, 5} : donut_model::Counts{}, false, false, std::nullopt}); }},
        {QStringLiteral("ceiling_floor"),
         [&](bool data) { return new ConsistencyCeilingFloorChart(data ? members : QList<ClanMemberScouting>{}); }},
    };
    const QString dir = picturesDir();
    // Six cards, two themes, three languages, two widths and two states make 6 × 2 × 3 × 2 × 2 =
    // 144 pictures, each with its own file name.
    for (const Card &c : cards) {
        for (const bool dark : {false, true}) {
            for (const char *lang : {"pt", "en", "es"}) {
                for (const int width : {360, 1000}) {
                    for (const bool data : {false, true}) {
                        // Palette and language are set before the card is built, so it starts out
                        // with them and needs no change signal.
                        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
                        L10n::setLang(QString::fromLatin1(lang));
                        QWidget host;
                        host.setAutoFillBackground(false);
                        auto *box = new QVBoxLayout(&host);
                        box->setContentsMargins(12, 12, 12, 12);
                        QWidget *card = c.make(data);
                        box->addWidget(card);
                        host.setFixedWidth(width);
                        host.adjustSize();
                        // The height for the width is used when the layout offers one, otherwise
                        // the size hint. At least 40 pixels remain, because the empty ceiling and
                        // floor list has no height of its own.
                        host.resize(width, std::max(40, host.heightForWidth(width) > 0 ? host.heightForWidth(width)
                                                                                       : host.sizeHint().height()));
                        host.show();
                        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
                        QImage image(host.size() * 2, QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(2);
                        // The host is told not to fill its background, so the page colour is laid
                        // down first and the card is drawn on top of it.
                        image.fill(Hub::bg());
                        host.render(&image);
                        const QString file = QStringLiteral("%1/%2_%3_%4_%5_%6.png")
                                                 .arg(dir, c.name, data ? QStringLiteral("data") : QStringLiteral("empty"),
                                                      dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                                      QString::fromLatin1(lang))
                                                 .arg(width);
                        EXPECT_TRUE(image.save(file)) << file.toStdString();
                        // This list has no empty state to draw: it shrinks to nothing, so no
                        // surface can be found. Its picture has been saved all the same.
                        if (c.name == QStringLiteral("ceiling_floor") && !data)
                            continue;
                        // The card's surface is on the picture, not only the page's background.
                        bool surface = false;
                        // Goes down the middle column in steps of 7 and stops at the first pixel
                        // in the surface colour. Coordinates are image pixels at double density,
                        // so 40 is 20 in the layout, below the top margin of 12.
                        for (int y = 40; y < image.height() && !surface; y += 7)
                            surface = image.pixelColor(image.width() / 2, y).rgb() == Hub::surface().rgb();
                        EXPECT_TRUE(surface) << file.toStdString();
                    }
                }
            }
        }
    }
}

} // namespace analytics_cards_test
