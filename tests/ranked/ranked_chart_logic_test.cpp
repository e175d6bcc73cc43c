// The pure pieces of the ranked charts and formats: number texts, the day axis of a season, the
// trophy chart's range, labels, zoom and pins, and the bands, buckets and shades of the battle charts.

#include "core/l10n.h"
#include "data/ranked/ranked_overview.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/ranked/ranked_chart_logic.h"
#include "services/ranked/ranked_formats.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace ranked_chart_logic_test {

namespace {

using namespace ranked_league_screen;

// Instants count in microseconds, so an hour is expressed through kSecond to stay in the same
// unit.
constexpr RankedInstant kHour = 3600 * ranked_cycle::kSecond;

// Qt gives milliseconds since the epoch, and the factor of 1000 turns them into the microseconds
// of RankedInstant. The zone is fixed so that results do not depend on the machine.
RankedInstant utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
}

// The time is optional here, since battles without one are a case the day buckets have to deal
// with.
RankedBattle battle(std::optional<RankedInstant> at, qint64 stars, qint64 destruction = 0, qint64 trophies = 0)
{
    RankedBattle b;
    b.timestamp = at;
    b.stars = stars;
    b.destruction = destruction;
    b.trophies = trophies;
    return b;
}

// A weekly season on day 3 with three finished days' cumulatives.
RankedSeason runningWeek()
{
    RankedSeason s;
    s.cycle.start = utc(2025, 10, 6, 5);
    s.cycle.end = utc(2025, 10, 13, 5);
    s.cycle.days = 7;
    s.cycle.currentDay = 3;
    s.trophies = 5200;
    s.days = {RankedDay{1, 0, 0, 100, 0, 0, 5100}, RankedDay{2, 0, 0, 60, 0, 0, 5160},
              RankedDay{3, 0, 0, 40, 0, 0, 5200}};
    RankedProjection p;
    p.finalTrophies = 5500;
    // Each point is written as trophies first and day second, the reverse of the ChartPoint values
    // the tests expect. The first two repeat days already played.
    p.points = {{5160, 2}, {5200, 3}, {5300, 4}, {5500, 7}};
    s.projection = p;
    return s;
}

class RankedChartLogic : public ::testing::Test {
protected:
    // The language is global, so it is put back after each test, whichever one the test ended on.
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

} // namespace

TEST_F(RankedChartLogic, NumberFormatsUseTheEnglishSymbolsInEveryLanguage)
{
    for (const char *lang : {"pt", "en", "es"}) {
        L10n::setLang(QString::fromLatin1(lang));
        // A half is rounded up: 1234.5 becomes 1,235.
        EXPECT_EQ(num(1234.5), QStringLiteral("1,235"));
        EXPECT_EQ(num(-46), QStringLiteral("-46"));
        EXPECT_EQ(num(1234567), QStringLiteral("1,234,567"));
        EXPECT_EQ(dec(27.44), QStringLiteral("27.4"));
        EXPECT_EQ(dec(3), QStringLiteral("3.0"));
        EXPECT_EQ(signedNum(0), QStringLiteral("+0"));
        EXPECT_EQ(signedNum(-1234), QStringLiteral("-1,234"));
        EXPECT_EQ(signedNum(40), QStringLiteral("+40"));
    }
    // From 99 up to 100 one decimal is kept and cut, not rounded, so 99.97 reads 99.9% and a rate
    // short of full is not shown as 100%. Below 99 whole numbers are rounded, and above 100 the
    // value is capped.
    const std::pair<double, const char *> pcts[] = {{100, "100%"},  {250, "100%"}, {99.99, "99.9%"}, {99.97, "99.9%"},
                                                    {99, "99.0%"},  {98.5, "99%"}, {12.4, "12%"},    {0.4, "0%"}};
    for (const auto &[value, text] : pcts)
        EXPECT_EQ(pct(value), QString::fromLatin1(text)) << value;
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(battleWord(true), QStringLiteral("defenses"));
    EXPECT_EQ(battleWord(false), QStringLiteral("attacks"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(battleWord(true), QStringLiteral("defensas"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(battleWord(true), QStringLiteral("defesas"));
    // dm is local: the local calendar date of the instant.
    const RankedInstant at = utc(2025, 11, 12, 12);
    EXPECT_EQ(dm(at), QDateTime::fromMSecsSinceEpoch(at / 1000).toLocalTime().toString(QStringLiteral("dd/MM")));
    // Noon UTC falls on the same date in zones from 12 hours behind to just under 12 ahead, so the
    // fixed text holds there.
    EXPECT_EQ(dm(at), QStringLiteral("12/11"));
}

TEST_F(RankedChartLogic, NowIsKeptInsideTheRunningDay)
{
    // Day 3 spans 2 to 3 on the axis. 54 hours is 2.25 days and stays; 30 hours (1.25) is raised
    // to 2 and 90 hours (3.75) is lowered to 3, so a clock that disagrees with the data cannot
    // leave the day.
    RankedSeason s = runningWeek();
    EXPECT_DOUBLE_EQ(*nowX(s, s.cycle.start + 54 * kHour), 2.25);
    EXPECT_DOUBLE_EQ(*nowX(s, s.cycle.start + 30 * kHour), 2.0);
    EXPECT_DOUBLE_EQ(*nowX(s, s.cycle.start + 90 * kHour), 3.0);
    // Whole seconds only.
    EXPECT_DOUBLE_EQ(*nowX(s, s.cycle.start + 54 * kHour + 999999), 2.25);
    // Without a current day the season is not running, so there is no "now" to draw.
    s.cycle.currentDay.reset();
    EXPECT_FALSE(nowX(s, s.cycle.start).has_value());
}

TEST_F(RankedChartLogic, TheCurveEndsAtNowAndTheProjectionStartsThere)
{
    const RankedSeason s = runningWeek();
    const RankedInstant at = s.cycle.start + 54 * kHour;
    // The start value is derived by taking the first day's change off its total: 5100 − 100 =
    // 5000. The running day's point moves from 3 to now, at 2.25.
    EXPECT_EQ(curvePoints(s, at), (QList<ChartPoint>{{0, 5000}, {1, 5100}, {2, 5160}, {2.25, 5200}}));
    // The projection begins at the curve's last point so that the lines meet. Points up to the
    // running day are dropped, leaving days 4 and 7.
    EXPECT_EQ(projectionPoints(s, at), (QList<ChartPoint>{{2.25, 5200}, {4, 5300}, {7, 5500}}));
    // The point at "now" is named after the running day.
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(placeText(2.25), QStringLiteral("day 3"));
    EXPECT_EQ(placeText(0), QStringLiteral("start"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(placeText(-1), QStringLiteral("inicio"));

    RankedSeason noLater = s;
    // With no later points the line runs straight to the final estimate, 5500, on the cycle's last
    // day.
    noLater.projection->points = {{5160, 2}};
    EXPECT_EQ(projectionPoints(noLater, at), (QList<ChartPoint>{{2.25, 5200}, {7, 5500}}));
    RankedSeason over = s;
    over.cycle.currentDay.reset();
    EXPECT_TRUE(projectionPoints(over, at).isEmpty());
    // A finished cycle keeps its curve at the day ends.
    EXPECT_EQ(curvePoints(over, at).last(), (ChartPoint{3, 5200}));
    RankedSeason none = s;
    none.projection.reset();
    EXPECT_TRUE(projectionPoints(none, at).isEmpty());
}

TEST_F(RankedChartLogic, TheTrophyRangeUsesNiceStepsAndNeverGoesBelowZero)
{
    // The step is rounded up to 1, 2, 2.5 or 5 times a power of ten, so 21 gives 25 and 26 gives
    // 50; a value already on a step stays.
    const std::pair<double, double> steps[] = {{10, 10}, {31.5, 50}, {11, 20}, {21, 25}, {26, 50}, {51, 100}, {250, 250}};
    for (const auto &[x, step] : steps)
        EXPECT_DOUBLE_EQ(niceStep(x), step) << x;
    // Both ends are multiples of the step. Equal values still get a step of room on each side, so
    // the range cannot have zero height.
    EXPECT_EQ(trophyRange({5110, 5236}), (ValueRange{5050, 5250, 50}));
    EXPECT_EQ(trophyRange({5000, 5000}), (ValueRange{4990, 5010, 10}));
    // A cut far above widens the range; a bottom below zero starts at zero.
    EXPECT_EQ(trophyRange({5000, 5100, 6000}).top, 6250);
    EXPECT_EQ(trophyRange({1, 20}).bottom, 0);
    EXPECT_EQ(dayGridInterval(7), 1);
    // From the eighth day on, lines are drawn weekly so that they do not crowd.
    EXPECT_EQ(dayGridInterval(8), 7);
    EXPECT_EQ(dayGridInterval(28), 7);
    // The axis is at least one day long, which avoids dividing by zero when scaling.
    EXPECT_EQ(axisDays(0), 1);
    EXPECT_EQ(axisDays(-3), 1);
    EXPECT_EQ(axisDays(28), 28);
    EXPECT_EQ(dayLabel(0), QString());
    // A label needs a value very close to a whole day: 7.005 passes and 6.98 does not. Day 0 has
    // none.
    EXPECT_EQ(dayLabel(7.005), QStringLiteral("7"));
    EXPECT_EQ(dayLabel(6.98), QString());
}

TEST_F(RankedChartLogic, CompactLabelsKeepThreeSignificantDigits)
{
    // The unit is chosen after rounding, so 999999 becomes 1M and not 1000K. Trailing zeros are
    // dropped.
    const std::pair<double, const char *> cases[] = {
        {4990, "4.99K"}, {5000, "5K"},     {5010, "5.01K"}, {12345, "12.3K"}, {999, "999"},     {0, "0"},
        {1000, "1K"},    {250000, "250K"}, {999999, "1M"},  {1000000, "1M"},  {2500000, "2.5M"}, {-1500, "-1.5K"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(compactNumber(value), QString::fromLatin1(text)) << value;
}

TEST_F(RankedChartLogic, ZoomStepsAreClampedAndReturnToTheExactIdentity)
{
    const double w = 400;
    const double h = 200;
    ZoomTransform t;
    EXPECT_TRUE(zoomBy(t, 0.625, w, h).isIdentity());
    // Powers of 1.6 up to the limit: the fifth step would be about 10.49 and is held at 8.
    const double expected[] = {1.6, 2.56, 4.096, 6.5536, 8};
    for (const double s : expected) {
        t = zoomBy(t, 1.6, w, h);
        EXPECT_NEAR(t.scale(), s, 1e-9);
        // Always covering the view.
        EXPECT_LE(t.tx, 0);
        // The offset's lower bound keeps the right edge covered: at scale 1.6 and width 400 it is
        // 400 − 640 = −240.
        EXPECT_GE(t.tx, w - w * t.scale() - 1e-9);
        EXPECT_LE(t.ty, 0);
        EXPECT_GE(t.ty, h - h * t.scale() - 1e-9);
    }
    // About the centre: the centre stays put.
    const ZoomTransform once = zoomBy(ZoomTransform{}, 1.6, w, h);
    EXPECT_NEAR(once.sx * w / 2 + once.tx, w / 2, 1e-9);
    ZoomTransform back = zoomBy(ZoomTransform{}, 1.6, w, h);
    back = zoomBy(back, 0.625, w, h);
    // 0.625 is the inverse of 1.6. The comparison is exact, since isIdentity() must hold again
    // after zooming out.
    EXPECT_EQ(back, ZoomTransform{});
    // Free scaling and panning keep the plot covering the view.
    const ZoomTransform wheel = scaleAbout(ZoomTransform{}, 2, 2, 0, 0, w, h);
    EXPECT_EQ(wheel, (ZoomTransform{2, 2, 0, 0}));
    EXPECT_EQ(panBy(wheel, 50, 50, w, h), wheel);
    // At scale 2 the x offset may go down to 400 − 800 = −400, so −1000 stops there, while −30 is
    // within the limits for y.
    EXPECT_EQ(panBy(wheel, -1000, -30, w, h), (ZoomTransform{2, 2, -400, -30}));
    EXPECT_EQ(scaleAbout(wheel, 100, 100, 10, 10, w, h).scale(), kMaxZoom);
    EXPECT_TRUE(scaleAbout(wheel, 0.5, 0.5, 10, 10, w, h).isIdentity());
}

TEST_F(RankedChartLogic, PinsFollowTheTouchRulesOfEachMode)
{
    const QList<Pin> none;
    const QList<Pin> a{{0, 2}};
    const QList<Pin> b{{0, 3}, {1, 1}};
    struct Case {
        QList<Pin> pins;
        QList<Pin> touched;
        TouchEvent event;
        bool interactive;
        QList<Pin> expected;
    };
    // In an interactive chart taps and long presses set pins, while a plain press or drag leaves
    // them alone. In a card, press and drag set them, and a drag over nothing keeps the old ones.
    // Hovering changes nothing in either.
    const Case cases[] = {
        {none, a, TouchEvent::tapUp, true, a},         {a, a, TouchEvent::tapUp, true, none},
        {a, none, TouchEvent::tapUp, true, none},      {a, b, TouchEvent::tapUp, true, b},
        {a, b, TouchEvent::longPressStart, true, b},   {a, none, TouchEvent::longPressMove, true, a},
        {a, b, TouchEvent::pointerDown, true, a},      {a, b, TouchEvent::dragUpdate, true, a},
        {none, a, TouchEvent::pointerDown, false, a},  {a, b, TouchEvent::dragUpdate, false, b},
        {a, none, TouchEvent::dragUpdate, false, a},   {none, a, TouchEvent::hover, false, none},
        {none, a, TouchEvent::hover, true, none},      {a, b, TouchEvent::other, false, a},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nextPins(c.pins, c.touched, c.event, c.interactive), c.expected) << int(c.event) << c.interactive;
    // In a card a click pins on press and clears on the release over the same points.
    QList<Pin> pins = nextPins(none, a, TouchEvent::pointerDown, false);
    // The press has already pinned the points, so the release returns the empty list; the pins
    // stored between the two events decide the outcome.
    EXPECT_TRUE(nextPins(pins, a, TouchEvent::tapUp, false).isEmpty());
}

TEST_F(RankedChartLogic, DestructionBandsAndCountAxes)
{
    // Each boundary is tested from both sides. Values below 0 or above 100 go to the first or last
    // band, so the index stays valid for arrays of five.
    const std::pair<qint64, int> bands[] = {{-5, 0}, {0, 0}, {49, 0}, {50, 1}, {69, 1}, {70, 2},
                                            {89, 2}, {90, 3}, {99, 3}, {100, 4}, {150, 4}};
    for (const auto &[destruction, band] : bands)
        EXPECT_EQ(destructionBand(destruction), band) << destruction;
    EXPECT_EQ(bandLabel(0), QStringLiteral("0–49"));
    EXPECT_EQ(bandLabel(4), QStringLiteral("100"));
    // The top is a multiple of the step and lies above the largest count: 7 gives 8 in steps of 2.
    // With no battles the step is still 1, so drawing the grid can advance.
    EXPECT_EQ(countAxis(7).top, 8);
    EXPECT_EQ(countAxis(7).step, 2);
    EXPECT_EQ(countAxis(2).top, 3);
    EXPECT_EQ(countAxis(2).step, 1);
    EXPECT_EQ(countAxis(0).step, 1);
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(histogramReadout(2, 5, 20, false), QStringLiteral("70–89%: 5 attacks (25%)"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(histogramReadout(4, 1, 3, true), QStringLiteral("100%: 1 defesas (33%)"));
    EXPECT_EQ(starLegend(1, 0, 4), QStringLiteral("1★: 0 (0%)"));
    EXPECT_EQ(starLegend(3, 12, 24), QStringLiteral("3★: 12 (50%)"));
}

TEST_F(RankedChartLogic, LeagueDaysStartAtFiveUtcInEveryZone)
{
    // Run under several TZ values by the test entries; the buckets do not move.
    const QList<RankedBattle> battles{battle(utc(2025, 11, 12, 4, 59), 3, 0, 40), battle(utc(2025, 11, 12, 5), 2, 0, 30),
                                      battle(std::nullopt, 1), battle(utc(2025, 11, 13, 4), 7, 0, -12),
                                      battle(utc(2025, 11, 10, 23), -2)};
    // 04:59 on the 12th belongs to the 11th and 05:00 opens the 12th, which also takes 04:00 on
    // the 13th. The battle without a time is left out, which leaves three days in date order.
    const auto buckets = leagueDayBuckets(battles);
    ASSERT_EQ(buckets.size(), 3u);
    const auto it = buckets.begin();
    EXPECT_EQ(it->first, QDate(2025, 11, 10));
    EXPECT_EQ(std::next(it)->first, QDate(2025, 11, 11));
    const QList<RankedBattle> &day12 = buckets.at(QDate(2025, 11, 12));
    ASSERT_EQ(day12.size(), 2);
    EXPECT_EQ(day12[0].stars, 2);
    // The 7 counts as three stars. Counting the whole list instead includes the undated battle,
    // and −2 goes to zero stars.
    EXPECT_EQ(starsOf(day12), (std::array<qint64, 4>{0, 0, 1, 1}));
    EXPECT_EQ(starsOf(battles), (std::array<qint64, 4>{1, 1, 1, 2}));
    L10n::setLang(QStringLiteral("en"));
    // The trophies are the day's sum: 30 − 12 = +18.
    EXPECT_EQ(dailyReadout(QDate(2025, 11, 12), day12, false),
              QStringLiteral("12/11: 2 attacks · 0★ 0 · 1★ 0 · 2★ 1 · 3★ 1 · +18 trophies"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(dailyReadout(QDate(2025, 11, 10), buckets.at(QDate(2025, 11, 10)), true),
              QStringLiteral("10/11: 1 defensas · 0★ 1 · 1★ 0 · 2★ 0 · 3★ 0 · +0 trofeos"));
}

TEST_F(RankedChartLogic, StarShadesBlendTheSurfaceTowardsGoodOrBad)
{
    for (const bool dark : {false, true}) {
        // Hub's colours are read from the overridden palette, so the override must be set before
        // any shade is computed.
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        const auto good = starShades(true);
        const auto bad = starShades(false);
        EXPECT_EQ(good[3].rgb(), Hub::good().rgb());
        EXPECT_EQ(bad[3].rgb(), Hub::bad().rgb());
        const QColor from = Hub::surfaceHi();
        const QColor to = Hub::good();
        // The four shades lie at 25, 50, 75 and 100% of the way from the surface to the target
        // colour.
        EXPECT_NEAR(good[1].redF(), (from.redF() + to.redF()) / 2, 0.01);
        EXPECT_NEAR(good[0].greenF(), from.greenF() + (to.greenF() - from.greenF()) * 0.25, 0.01);
        EXPECT_EQ(bandShade(4, false).rgb(), Hub::bad().rgb());
        // Five bands share the range from 25 to 100%, so each step is 0.1875 and band 1 lies at
        // 0.25 + 0.1875 = 0.4375.
        EXPECT_NEAR(bandShade(1, true).blueF(), from.blueF() + (to.blueF() - from.blueF()) * 0.4375, 0.01);
    }
    AppPalette::setPaintOverride(&AppPalette::light());
    EXPECT_EQ(Hub::surfaceHi().rgb(), QColor(0xFFE6EAF2).rgb());
    // The override is global and the fixture does not clear it, so the test has to.
    AppPalette::setPaintOverride(nullptr);
}

} // namespace ranked_chart_logic_test
