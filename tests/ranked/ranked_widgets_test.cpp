// The ranked charts and widgets under real mouse events: pins, zoom and pan of the trophy chart,
// hover readouts that repaint only on change, the rank card's taps, reduced motion, the shared
// pieces, and the remembered choices.

#include "core/json/json_document.h"
#include "core/l10n.h"
#include "data/ranked/ranked_overview.h"
#include "platform/memory_preferences_store.h"
#include "state/ranked_prefs.h"
#include "support/fixture_files.h"
#include "ui/capture/card_maximize_button.h"
#include "ui/capture/chart_capture.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/ranked/army_change_list.h"
#include "ui/ranked/battle_charts.h"
#include "ui/ranked/rank_widgets.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/ranked/trophy_line_chart.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace ranked_widgets_test {

namespace {

using namespace ranked_league_screen;

// Returns nothing when the file cannot be opened or parsed. The caller has to check before it
// dereferences the result.
std::optional<RankedOverview> golden(const char *name)
{
    QFile f(testsupport::fixturePath(QStringLiteral("ranked/%1").arg(QString::fromLatin1(name))));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto doc = json::Document::parse(f.readAll().toStdString());
    return doc ? RankedOverview::fromJson(doc->root()) : std::nullopt;
}

// Two series of a week: a curve over days 0..3 and its projection.
TrophyChartData weekData(bool interactive)
{
    // The tests name pins as a series index and a point index into this data, so {0, 2} is day 2
    // of the curve. Changing a point here changes the expected pins and tooltips.
    TrophyChartData d;
    d.days = 7;
    d.interactive = interactive;
    // The projection starts where the curve ends, at day 3 and 5200. That day therefore belongs to
    // two series, as point 3 of the first and point 0 of the second.
    d.series = {ChartSeries{QStringLiteral("Me"), QColor(0xFF2563EB), {{0, 5000}, {1, 5100}, {2, 5160}, {3, 5200}}, false},
                ChartSeries{QStringLiteral("Me"), QColor(0xFF2563EB), {{3, 5200}, {7, 5500}}, true}};
    return d;
}

// A shown chart of a given size.
std::unique_ptr<TrophyLineChart> shownChart(bool interactive, QSize size = {600, 300})
{
    // The chart has no parent, so it is a window of its own and the returned pointer owns it.
    auto chart = std::make_unique<TrophyLineChart>(weekData(interactive));
    // Only the fullscreen form takes the whole size. In a card the chart keeps its own height and
    // just the width is set.
    chart->resize(interactive ? size : QSize(size.width(), chart->height()));
    chart->show();
    // An ASSERT macro returns without a value, which a function with a result does not allow, so
    // EXPECT is used here.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    return chart;
}

// Asks the chart for its layout on each call, so the position fits the size the chart has at that
// moment.
QPoint pointOf(const TrophyLineChart &chart, double x, double y)
{
    return chart.layout().map(x, y).toPoint();
}

// Repaints are posted and not done at once. The tests run this before they read a paint count or a
// state that follows from an event.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Motion is reduced by default, so states can be checked right after an event. The two tests about
// animation switch it back on themselves.
class RankedWidgets : public ::testing::Test {
protected:
    void SetUp() override { motion::setReducedOverride(true); }
    void TearDown() override
    {
        motion::setReducedOverride(std::nullopt);
        // RankedPrefs is static and one test loads a store from its own stack into it. The reset
        // keeps later tests from reaching that store.
        RankedPrefs::resetForTesting();
    }
};

} // namespace

// In a card, press, drag and release are one gesture: the press pins at once, moves carry the pin
// along, and the release decides whether it stays.
TEST_F(RankedWidgets, InACardAClickLeavesNoPinsWhileADragMovesThem)
{
    auto chart = shownChart(false);
    const QPoint day1 = pointOf(*chart, 1, 5100);
    // Hovering pins nothing.
    QTest::mouseMove(chart.get(), day1);
    EXPECT_TRUE(chart->pins().isEmpty());
    // A press and release on the same spot counts as a click, and the release takes back what the
    // press pinned.
    QTest::mouseClick(chart.get(), Qt::LeftButton, {}, day1);
    EXPECT_TRUE(chart->pins().isEmpty());

    QTest::mousePress(chart.get(), Qt::LeftButton, {}, day1);
    // The pin is there before any move, as series 0, point 1. The click above passed through this
    // state too.
    EXPECT_EQ(chart->pins(), (QList<Pin>{{0, 1}}));
    // Two moves in one drag leave only the last day pinned, so pins replace each other and do not
    // add up.
    QTest::mouseMove(chart.get(), pointOf(*chart, 2, 5160));
    QTest::mouseMove(chart.get(), pointOf(*chart, 3, 5200));
    // Day 3 is on both the curve and the projection.
    EXPECT_EQ(chart->pins(), (QList<Pin>{{0, 3}, {1, 0}}));
    QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, pointOf(*chart, 3, 5200));
    // After a drag the release keeps the pins, unlike after a click.
    EXPECT_EQ(chart->pins(), (QList<Pin>{{0, 3}, {1, 0}}));
    // A card neither zooms nor pans.
    QWheelEvent wheel(QPointF(day1), chart->mapToGlobal(QPointF(day1)), {}, {0, 240}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    // The delta of 240 is two notches, which the card ignores. Its zoom stays the identity.
    QCoreApplication::sendEvent(chart.get(), &wheel);
    EXPECT_TRUE(chart->zoom().isIdentity());
    // In a card the button does not exist at all, while in fullscreen it exists and is hidden.
    // Code that uses resetButton() has to allow for null.
    EXPECT_EQ(chart->resetButton(), nullptr);
}

// Here a tap toggles a pin and a drag moves the view, the reverse of the card. The steps build on
// each other: the pan needs the zoom from the wheel, and the reset needs both.
TEST_F(RankedWidgets, FullscreenTapsTogglePinsAndDragsPanWithoutPinning)
{
    auto chart = shownChart(true);
    const QPoint day2 = pointOf(*chart, 2, 5160);
    QTest::mouseClick(chart.get(), Qt::LeftButton, {}, day2);
    EXPECT_EQ(chart->pins(), (QList<Pin>{{0, 2}}));
    // The second tap on the same point removes its pin.
    QTest::mouseClick(chart.get(), Qt::LeftButton, {}, day2);
    EXPECT_TRUE(chart->pins().isEmpty());
    QTest::mouseClick(chart.get(), Qt::LeftButton, {}, day2);
    // Far from every point: cleared.
    QTest::mouseClick(chart.get(), Qt::LeftButton, {}, pointOf(*chart, 5.5, 5300));
    // Day 5.5 lies between the projection's two points, at days 3 and 7. A tap close to the line
    // but away from its points therefore clears the pins.
    EXPECT_TRUE(chart->pins().isEmpty());

    // The wheel zooms about the pointer; the reset button shows while zoomed.
    EXPECT_FALSE(chart->resetButton()->isVisible());
    QWheelEvent wheel(QPointF(day2), chart->mapToGlobal(QPointF(day2)), {}, {0, 360}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(chart.get(), &wheel);
    EXPECT_GT(chart->zoom().scale(), 1.5);
    EXPECT_TRUE(chart->resetButton()->isVisible());

    // Dragging pans and never pins.
    const ZoomTransform before = chart->zoom();
    const QPoint start(chart->width() / 2, chart->height() / 2);
    // The moves follow the press without a wait, so the gesture is a drag before the long press of
    // the next test can start.
    QTest::mousePress(chart.get(), Qt::LeftButton, {}, start);
    QTest::mouseMove(chart.get(), start + QPoint(40, 0));
    QTest::mouseMove(chart.get(), start + QPoint(80, 10));
    QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, start + QPoint(80, 10));
    EXPECT_TRUE(chart->pins().isEmpty());
    // Only the horizontal shift is compared: the drag goes 80 px sideways and just 10 down.
    EXPECT_NE(chart->zoom().tx, before.tx);

    QTest::mouseClick(chart->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(chart->zoom().isIdentity());
    EXPECT_FALSE(chart->resetButton()->isVisible());
    // Zooming out from the unzoomed state changes nothing, so the identity is the lower limit.
    QTest::mouseClick(chart->zoomOutButton(), Qt::LeftButton);
    EXPECT_TRUE(chart->zoom().isIdentity());
    // Six steps are enough to reach kMaxZoom. The scale has to end on that limit and not beyond
    // it.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(chart->zoomInButton(), Qt::LeftButton);
    EXPECT_NEAR(chart->zoom().scale(), kMaxZoom, 1e-9);
}

// Holding still turns the fullscreen gesture into pinning: later moves carry the pin instead of
// panning, and the release does not toggle it off.
TEST_F(RankedWidgets, ALongPressPinsInTheFullscreenPage)
{
    auto chart = shownChart(true);
    const QPoint day1 = pointOf(*chart, 1, 5100);
    QTest::mousePress(chart.get(), Qt::LeftButton, {}, day1);
    // qWait keeps the event loop running, which a timer needs in order to fire. The extra 150 ms
    // allow for a late one.
    QTest::qWait(TrophyLineChart::kLongPressMs + 150);
    EXPECT_EQ(chart->pins(), (QList<Pin>{{0, 1}}));
    QTest::mouseMove(chart.get(), pointOf(*chart, 2, 5160));
    EXPECT_EQ(chart->pins(), (QList<Pin>{{0, 2}}));
    QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, pointOf(*chart, 2, 5160));
    EXPECT_EQ(chart->pins(), (QList<Pin>{{0, 2}}));
}

// Pins refer to series by index, so they survive new values but not a change in the number of
// series.
TEST_F(RankedWidgets, NewSeriesCountsClearThePinsAndReducedMotionJumpsToTheData)
{
    auto chart = shownChart(false);
    QTest::mousePress(chart.get(), Qt::LeftButton, {}, pointOf(*chart, 1, 5100));
    QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, pointOf(*chart, 1, 5100) + QPoint(0, 0));
    // The button stays down on purpose: a still release would clear the pin, as the click just
    // before did. The new data therefore arrives in the middle of a press.
    QTest::mousePress(chart.get(), Qt::LeftButton, {}, pointOf(*chart, 1, 5100));
    ASSERT_FALSE(chart->pins().isEmpty());
    TrophyChartData same = weekData(false);
    // Only a value changes, from 5200 to 5250. The series count is the same, so the pin has to
    // stay.
    same.series[0].points[3].y = 5250;
    chart->setData(same);
    EXPECT_FALSE(chart->pins().isEmpty());
    // Under reduced motion the new values are taken over without starting an animation.
    EXPECT_EQ(AnimationDriver::runningCount(), 0);
    TrophyChartData fewer = weekData(false);
    // The pin is on the series that remains, yet it is cleared: the count alone decides.
    fewer.series.removeLast();
    chart->setData(fewer);
    EXPECT_TRUE(chart->pins().isEmpty());
    // Ends the press begun above, so no button is left down for the next test.
    QTest::mouseRelease(chart.get(), Qt::LeftButton, {}, pointOf(*chart, 1, 5100));
}

TEST_F(RankedWidgets, TheTooltipNamesTheSeriesThePlaceAndTheValue)
{
    // A series without points is left out, so three go in and two come out. The pins below count
    // within this shorter list.
    const QList<ChartSeries> visible = visibleSeries(
        {ChartSeries{QStringLiteral("Nobody"), Qt::red, {}, false}, weekData(false).series[0], weekData(false).series[1]});
    ASSERT_EQ(visible.size(), 2);
    L10n::setLang(QStringLiteral("en"));
    // Day 0 reads as "start" and other days by number. The pins {5, 0} and {0, 9} point to a
    // missing series and a missing point, and are skipped without leaving an empty line.
    EXPECT_EQ(tooltipLines(visible, {{0, 0}, {1, 1}, {5, 0}, {0, 9}}),
              (QStringList{QStringLiteral("Me · start: 5,000"), QStringLiteral("Me · day 7: 5,500")}));
    // The fixture's TearDown does not touch the language, so the test puts it back itself.
    L10n::setLang(QStringLiteral("pt"));
    // Left labels: every step below the top, distinct.
    const auto labels = valueLabels(ValueRange{4990, 5010, 10});
    // From 4990 in steps of 10 the values are 4990 and 5000. The top, 5010, gets no label.
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0].second, QStringLiteral("4.99K"));
    EXPECT_EQ(labels[1].second, QStringLiteral("5K"));
    const auto fine = valueLabels(ValueRange{12300, 12400, 25});
    // The second label is the bottom plus one step, 12300 + 25 = 12325. It is written in full,
    // where the range above used the short form.
    EXPECT_EQ(fine[1].second, QStringLiteral("12,325"));
}

TEST_F(RankedWidgets, DonutHoverSelectsASectionAndRepaintsOnlyOnChange)
{
    // The index is the number of stars. Only three stars have a count, so the ring is a single
    // section and 5 of 5 gives 100%.
    StarsDonut donut({0, 0, 0, 5}, false);
    donut.resize(320, donut.heightForWidth(320));
    donut.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&donut));
    settle();
    EXPECT_EQ(donut.centreNumber(), QStringLiteral("5"));
    // Straight above the centre and 16 px beyond the radius of the hole.
    const QPoint onRing(donut.width() / 2, int(StarsDonut::kChartHeight / 2 - StarsDonut::kHole - 16));
    QTest::mouseMove(&donut, onRing);
    settle();
    EXPECT_EQ(donut.selected(), 3);
    EXPECT_EQ(donut.centreCaption(), QStringLiteral("3★ · 100%"));
    // The baseline is read after settle(), so the repaint for the selection is already counted.
    const int paints = donut.paintCount();
    // Both positions stay in the same section. A repaint on each move would raise the count.
    QTest::mouseMove(&donut, onRing + QPoint(3, 0));
    QTest::mouseMove(&donut, onRing + QPoint(-3, 2));
    settle();
    EXPECT_EQ(donut.paintCount(), paints);
    // Lifting the finger clears the selection.
    QTest::mousePress(&donut, Qt::LeftButton, {}, onRing);
    QTest::mouseRelease(&donut, Qt::LeftButton, {}, onRing);
    settle();
    EXPECT_EQ(donut.selected(), -1);
    // Without a selection the centre shows the total again, which here equals the section's own
    // count.
    EXPECT_EQ(donut.centreNumber(), QStringLiteral("5"));
    EXPECT_GT(donut.paintCount(), paints);
    // The hole is no section.
    EXPECT_EQ(donut.sectionAt(QPointF(donut.width() / 2.0, StarsDonut::kChartHeight / 2)), -1);
}

// Compares the two ways of taking over new data. changeValue() runs from 0 to 1, and 1 means that
// the new data stands.
TEST_F(RankedWidgets, NewChartDataMovesInOverItsDurationAndAtOnceUnderReducedMotion)
{
    // Makes n attacks with the same destruction, so they fall into one bar and one day and the
    // shown counts can be compared directly.
    auto battles = [](int n, qint64 destruction) {
        QList<RankedBattle> out;
        for (int i = 0; i < n; ++i) {
            RankedBattle b;
            b.attack = true;
            b.destruction = destruction;
            b.stars = 2;
            b.timestamp = RankedInstant(1765000000000000LL + i * 60000000LL); // one league day, a minute apart
            out << b;
        }
        return out;
    };
    DestructionHistogram histogram(battles(2, 95), false);
    DailyBattleChart daily(battles(2, 95), false);
    StarsDonut donut({0, 0, 2, 2}, false);

    // Reduced motion (the fixture's default): the new data stands at once.
    histogram.setBattles(battles(6, 95));
    daily.setBattles(battles(6, 95));
    donut.setCounts({0, 0, 6, 2});
    EXPECT_EQ(histogram.changeValue(), 1);
    EXPECT_EQ(histogram.shownCount(3), 6);
    EXPECT_EQ(daily.changeValue(), 1);
    EXPECT_EQ(donut.changeValue(), 1);

    motion::setReducedOverride(false);
    // From here time moves only through advanceForTesting(), so the halfway values do not depend
    // on the machine's speed. It is set before the new data, so the animations start under it.
    AnimationDriver::setManualTimeForTesting(true);
    histogram.setBattles(battles(2, 95));
    daily.setBattles(battles(2, 95));
    donut.setCounts({0, 0, 2, 2});
    // Half of the 150 ms: the histogram is on its way from 6 to 2 and has to show something in
    // between.
    AnimationDriver::advanceForTesting(75);
    EXPECT_NEAR(histogram.changeValue(), 0.5, 0.1) << "linear over 150 ms";
    EXPECT_GT(histogram.shownCount(3), 2);
    EXPECT_LT(histogram.shownCount(3), 6);
    EXPECT_GT(daily.shownCount(0), 2);
    // For the donut only "not finished" is checked, which leaves its pace open.
    EXPECT_LT(donut.changeValue(), 1);
    // 75 + 100 = 175 ms is past the end, so the values have to be exactly final and not just near
    // it.
    AnimationDriver::advanceForTesting(100);
    EXPECT_EQ(histogram.changeValue(), 1);
    EXPECT_EQ(histogram.shownCount(3), 2);
    EXPECT_EQ(daily.shownCount(0), 2);
    EXPECT_EQ(donut.changeValue(), 1);
    // Manual time is global and TearDown does not reset it. Left on, it would stop the animations
    // of later tests.
    AnimationDriver::setManualTimeForTesting(false);
}

TEST_F(RankedWidgets, HistogramReadoutsPersistAndRepaintOnlyWhenTheyChange)
{
    QList<RankedBattle> battles;
    // The two battles at 100 have bar 4 to themselves. 2 of 7 is 28.6 %, which the readout rounds
    // to 29%.
    for (const qint64 d : {10, 55, 75, 80, 95, 100, 100})
        battles.append(RankedBattle{true, 0, {}, {}, {}, 2, d, 10, false, {}});
    DestructionHistogram chart(battles, false);
    chart.resize(400, chart.heightForWidth(400));
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    settle();
    EXPECT_FALSE(chart.readout().has_value());
    // The five bars sit in equal slots; find bar 4 (100 %) by scanning.
    QPoint bar4;
    for (int x = 0; x < chart.width(); ++x) {
        if (chart.barAt(QPointF(x, 150)) == 4) {
            // Two px in from the left edge, so that the small move further down stays in the bar.
            bar4 = QPoint(x + 2, 150);
            break;
        }
    }
    // A null point is (0, 0). A bar that was found has y = 150, so null can only mean that the
    // scan failed.
    ASSERT_FALSE(bar4.isNull());
    L10n::setLang(QStringLiteral("en"));
    QTest::mouseMove(&chart, bar4);
    settle();
    EXPECT_EQ(chart.readout(), QStringLiteral("100%: 2 attacks (29%)"));
    const int paints = chart.paintCount();
    QTest::mouseMove(&chart, bar4 + QPoint(2, 10));
    // (1, 1) is outside the bars. Leaving a bar keeps its readout and so needs no repaint.
    QTest::mouseMove(&chart, QPoint(1, 1));
    settle();
    EXPECT_EQ(chart.paintCount(), paints);
    EXPECT_EQ(chart.readout(), QStringLiteral("100%: 2 attacks (29%)"));
    L10n::setLang(QStringLiteral("pt"));

    // Without battles the chart asks for less than 100 px, too little for the plot.
    DestructionHistogram empty({}, true);
    EXPECT_LT(empty.heightForWidth(400), 100);
    // A default battle gives the chart no day to draw, so it shrinks in the same way although its
    // list is not empty.
    DailyBattleChart noDays({RankedBattle{}}, false);
    EXPECT_LT(noDays.heightForWidth(400), 100);
}

TEST_F(RankedWidgets, RankCardsOpenOnlyWithDetailsAndColourTheirBar)
{
    using namespace rank_widgets;
    // No rank and no details: the tap further down must have no effect.
    ArmyRankCard plain({QStringLiteral("k"), std::nullopt, QStringLiteral("Hog Rider"), QStringLiteral("12 attacks"),
                        QStringLiteral("2.4"), QStringLiteral("stars"), 0.5, true, 1});
    plain.resize(360, plain.heightForWidth(360));
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    QTest::mouseClick(&plain, Qt::LeftButton, {}, plain.tapArea().center());
    EXPECT_FALSE(plain.isOpen());
    EXPECT_EQ(plain.shareBar()->color(), Hub::textDim());

    auto *details = new QLabel(QStringLiteral("details"));
    // A fixed height makes the growth on opening exact: closed height plus 80.
    details->setFixedHeight(80);
    ArmyRankCard card({QStringLiteral("k2"), 4, QStringLiteral("Bowler"), QStringLiteral("x"), QStringLiteral("1"),
                       QStringLiteral("u"), 1.7, false, 3},
                      details);
    card.resize(360, card.heightForWidth(360));
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // Measured once the window is exposed, as the base for both the open and the closed check.
    const int closed = card.height();
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.tapArea().center());
    settle();
    EXPECT_TRUE(card.isOpen());
    EXPECT_EQ(card.height(), closed + 80);
    EXPECT_TRUE(details->isVisible());
    EXPECT_EQ(card.shareBar()->color(), Hub::accent());
    // Reduced motion: the bar is full at once (a share above 1 fills it).
    EXPECT_DOUBLE_EQ(card.shareBar()->shown(), 1.0);
    // Keyboard.
    card.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&card, Qt::Key_Space);
    settle();
    EXPECT_FALSE(card.isOpen());
    // Closing has to give back exactly the height that opening added.
    EXPECT_EQ(card.height(), closed);

    EXPECT_EQ(medalColor(3), QColor(0xFFCD7F32));
    // Places without a medal return no colour, so callers need their own fallback.
    EXPECT_FALSE(medalColor(12).has_value());
    // The share is held within 0 and 1: -0.3 becomes 0 here, and the card's 1.7 was shown as 1.
    ShareBar negative(-0.3, Qt::red);
    EXPECT_EQ(negative.fraction(), 0);
}

// Runs in real time, so the first check relies on the bar still growing when the window is
// exposed.
TEST_F(RankedWidgets, ShareBarsGrowWhenMotionIsAllowed)
{
    motion::setReducedOverride(false);
    rank_widgets::ShareBar bar(0.6, Qt::red);
    bar.resize(200, rank_widgets::ShareBar::kHeight);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_LT(bar.shown(), 0.6);
    // The extra 200 ms allow for late frames. After them the bar must stand exactly at its share.
    QTest::qWait(rank_widgets::ShareBar::kGrowMs + 200);
    EXPECT_DOUBLE_EQ(bar.shown(), 0.6);
}

TEST_F(RankedWidgets, ChangeListsShowOnlyTheGroupsThatHaveChanges)
{
    using army_change_list::ArmyChangeList;
    ArmyChangeList empty({});
    // Without changes the list takes no height, so it leaves no gap in a layout.
    EXPECT_EQ(empty.heightForWidth(300), 0);
    EXPECT_TRUE(empty.groupLabels().isEmpty());
    L10n::setLang(QStringLiteral("en"));
    // The group follows the kind and not the name: a change marked as hero is listed under
    // "Heroes" whatever it is called.
    ArmyChangeList heroes({ArmyChange{ArmyChangeKind::hero, QStringLiteral("Rage Vial"), -1, false}});
    EXPECT_EQ(heroes.groupLabels(), QStringList{QStringLiteral("Heroes")});
    const ArmyChange minus{ArmyChangeKind::hero, QStringLiteral("Rage Vial"), -1, false};
    const ArmyChange plus{ArmyChangeKind::troop, QStringLiteral("Hog Rider"), 2, true};
    // The sign is the typographic minus, U+2212, and not the hyphen on the keyboard. A count of -1
    // shows no number.
    EXPECT_EQ(minus.text(), QString(QChar(0x2212)) + QStringLiteral("Rage Vial"));
    // rgb() leaves out the alpha, so a translucent chip still matches.
    EXPECT_EQ(army_change_list::chipColors(plus).fill.rgb(), Hub::good().rgb());
    EXPECT_EQ(army_change_list::chipColors(minus).fill.rgb(), Hub::bad().rgb());
    // The hero comes before the spell in the input but after it in the labels, so the groups have
    // a fixed order of their own.
    ArmyChangeList mixed({plus, minus, ArmyChange{ArmyChangeKind::spell, QStringLiteral("Rage Spell"), 1, true}});
    EXPECT_EQ(mixed.groupLabels(), (QStringList{QStringLiteral("Troops"), QStringLiteral("Spells"), QStringLiteral("Heroes")}));
    L10n::setLang(QStringLiteral("pt"));
    // The same widget now answers in Portuguese, so its labels are looked up on each call and not
    // stored when it is built.
    EXPECT_EQ(mixed.groupLabels().at(1), QStringLiteral("Feitiços"));
}

TEST_F(RankedWidgets, CardsShowToolsOnlyWithMaximizeOrInFullscreen)
{
    auto *actionA = new QLabel(QStringLiteral("a"));
    // An action but no maximize callback: the action alone does not bring the tools.
    Card plain({[] { return QStringLiteral("T"); }, {}, new QLabel(QStringLiteral("body")), {}, {actionA}, false, false,
                QStringLiteral("liga-ranqueada")});
    EXPECT_FALSE(plain.showsTools());
    EXPECT_EQ(plain.capture(), nullptr);
    EXPECT_EQ(plain.toolButtons(), nullptr);

    // No callback either, but both flags are set. The card gets tools with a download button and
    // no maximize button.
    Card full({[] { return QStringLiteral("T"); }, {}, new QLabel(QStringLiteral("body")), {}, {}, true, true,
               QStringLiteral("liga-ataque")});
    ASSERT_NE(full.toolButtons(), nullptr);
    EXPECT_EQ(full.toolButtons()->maximizeButton(), nullptr);
    EXPECT_NE(full.toolButtons()->downloadButton(), nullptr);
    ASSERT_NE(full.capture(), nullptr);
    EXPECT_EQ(full.capture()->filePrefix(), QStringLiteral("liga-ataque"));

    // Declared before the card whose callback refers to it, so it outlives the card.
    int maximized = 0;
    Card withMax({[] { return QStringLiteral("T"); }, {}, new QLabel, [&] { ++maximized; }, {}, false, false,
                  QStringLiteral("liga-desempenho")});
    ASSERT_NE(withMax.toolButtons()->maximizeButton(), nullptr);
    withMax.toolButtons()->maximizeButton()->click();
    EXPECT_EQ(maximized, 1);
}

TEST_F(RankedWidgets, ErrorStatesPagersAndTabMarkers)
{
    int retried = 0;
    // Without a text the message is left out, but the retry button still works.
    ErrorState bare(QString(), [&] { ++retried; });
    EXPECT_FALSE(bare.showsMessage());
    bare.retryButton()->click();
    EXPECT_EQ(retried, 1);
    ErrorState withText(QStringLiteral("Sem conexão"), {});
    EXPECT_TRUE(withText.showsMessage());

    int page = -1;
    // Pages count from 0 and the text from 1, so page 0 of 3 reads "1/3". A button that would lead
    // outside the range is not created and its getter returns null.
    Pager first(0, 3, [&](int p) { page = p; });
    EXPECT_EQ(first.previousButton(), nullptr);
    ASSERT_NE(first.nextButton(), nullptr);
    EXPECT_EQ(first.positionText(), QStringLiteral("1/3"));
    first.nextButton()->click();
    EXPECT_EQ(page, 1);
    Pager last(2, 3, [&](int p) { page = p; });
    EXPECT_EQ(last.nextButton(), nullptr);
    last.previousButton()->click();
    EXPECT_EQ(page, 1);

    auto *inner = new QWidget;
    // The marker wraps the widget, and of() finds the state from the inside. Widgets need no
    // pointer to their tab.
    TabActive marker(false, inner);
    EXPECT_FALSE(TabActive::of(inner));
    marker.setActive(true);
    EXPECT_TRUE(TabActive::of(inner));
    QWidget loose;
    // A widget outside any marker counts as active, so pieces used without tabs work unchanged.
    EXPECT_TRUE(TabActive::of(&loose));
    EXPECT_TRUE(ExpandedChartBody::wideFor({1200, 700}));
    // 550 by 300 is a flatter shape than 1200 by 700 and still not wide, so the proportions alone
    // do not decide.
    EXPECT_FALSE(ExpandedChartBody::wideFor({550, 300}));
    EXPECT_FALSE(ExpandedChartBody::wideFor({700, 700}));
}

TEST_F(RankedWidgets, RankedPrefsRememberTextAndSwallowFailures)
{
    MemoryPreferencesStore store;
    // Nothing is loaded yet, so the value is dropped: it can neither be read back nor found in the
    // store.
    RankedPrefs::set(RankedPrefs::kTab, QStringLiteral("group"));
    EXPECT_FALSE(RankedPrefs::get(RankedPrefs::kTab).has_value());
    EXPECT_FALSE(store.contains(RankedPrefs::kTab));
    RankedPrefs::load(&store);
    RankedPrefs::set(RankedPrefs::kTab, QStringLiteral("group"));
    // The store is looked at only after pending events have run, so the test does not require a
    // write to be immediate.
    settle();
    EXPECT_EQ(RankedPrefs::get(RankedPrefs::kTab), QStringLiteral("group"));
    // A null text removes the entry instead of storing an empty one.
    RankedPrefs::set(RankedPrefs::kTab, QString());
    settle();
    EXPECT_FALSE(store.contains(RankedPrefs::kTab));
    RankedPrefs::set(RankedPrefs::visit(QStringLiteral("#2PQ")), QStringLiteral("{}"));
    // Follows the first write without a pause. The later call has to win, so no entry may remain.
    RankedPrefs::set(RankedPrefs::visit(QStringLiteral("#2PQ")), std::nullopt);
    settle();
    EXPECT_FALSE(store.contains(QStringLiteral("ranked.visit.#2PQ")));
    EXPECT_EQ(RankedPrefs::compare(QStringLiteral("#ABC")), QStringLiteral("ranked.compare.#ABC"));
    store.setFailReads(true);
    store.setFailWrites(true);
    EXPECT_FALSE(RankedPrefs::get(RankedPrefs::kTab).has_value());
    // There is no expectation after this one: it is enough that the failing write does not reach
    // the caller.
    RankedPrefs::set(RankedPrefs::kAttackView, QStringLiteral("stars"));
    settle();
}

// Paints the charts with real data, down to a minimal overview. Beyond loading the fixtures
// nothing is compared, so the test fails only if building or painting breaks.
TEST_F(RankedWidgets, TheGoldenOverviewsChartWithoutBreaking)
{
    for (const char *name : {"golden_legend2.json", "golden_legend1.json", "golden_legend3_preparing.json",
                             "golden_minimal.json"}) {
        const auto overview = golden(name);
        ASSERT_TRUE(overview.has_value()) << name;
        const RankedSeason &s = overview->current;
        const auto at = overview->fetchedAt;
        TrophyChartData d;
        d.days = s.cycle.days;
        d.series = {ChartSeries{QStringLiteral("me"), Qt::blue, curvePoints(s, at), false},
                    ChartSeries{QStringLiteral("me"), Qt::blue, projectionPoints(s, at), true}};
        TrophyLineChart chart(d);
        chart.resize(500, chart.height());
        // The pixels are not initialised, which does not matter because they are not read. The
        // image is just something to paint on.
        QImage image(chart.size(), QImage::Format_ARGB32);
        // render() paints a widget that was not shown, so this test needs no window and no
        // waiting.
        chart.render(&image);
        const auto battles = overview->battlesOf(s);
        DailyBattleChart daily(battles, false);
        DestructionHistogram histogram(battles, true);
        daily.resize(400, daily.heightForWidth(400));
        histogram.resize(400, histogram.heightForWidth(400));
        daily.render(&image);
        histogram.render(&image);
    }
}

} // namespace ranked_widgets_test
