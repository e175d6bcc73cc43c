/*
 * Checks HubMetric, which identifies one statistic, and the maps that hub_data builds from clan
 * and player statistics. The tests follow a value from its source to the screen: fromPoint and the
 * maps pick it out, normalize brings it to percentage points, and format or formatDelta writes it
 * as text. Texts and the decimal separator depend on the language set in L10n, which is shared
 * state, so the fixture puts it back to Portuguese after each test.
 */
#include "core/format.h"
#include "core/l10n.h"
#include "data/hub/hub_data.h"
#include "data/hub/hub_metric.h"
#include "data/models/clan_summary.h"
#include "data/models/performance.h"
#include "data/models/player_summary.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

namespace hub_metric_test {

namespace {

class HubMetricTest : public ::testing::Test {
protected:
    // The language outlives a test, so one that ends in English or Spanish would otherwise change
    // the texts the next one reads.
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

// Collects the keys in the order the map yields them, so comparing the result with clanSet or
// playerSet checks order and completeness at once.
QList<HubMetric> keys(const MetricMap &map)
{
    QList<HubMetric> out;
    for (const auto &[k, v] : map)
        out.append(k);
    return out;
}

} // namespace

TEST_F(HubMetricTest, DeclarationOrderKindsSensesAndSets)
{
    using M = HubMetric;
    const QList<HubMetric> all = M::all();
    ASSERT_EQ(all.size(), M::kCount);
    // The index of a metric is its position in all(), counted from 0.
    for (int i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].index(), i);

    const QList<HubMetric> lowerIsBetter{M::missed, M::duration, M::defense, M::failRate};
    const QList<HubMetric> needsAttacks{M::hitRate, M::tripleRate, M::destruction, M::stars,
                                        M::duration, M::failRate,   M::safetyFloor};
    // A set drops duplicates, so its size reaches kCount only if no two metrics share an icon.
    QSet<QString> icons;
    for (HubMetric m : all) {
        EXPECT_EQ(m.higherIsBetter(), !lowerIsBetter.contains(m)) << m.index();
        EXPECT_EQ(m.needsAttacks(), needsAttacks.contains(m)) << m.index();
        icons.insert(m.icon());
    }
    EXPECT_EQ(icons.size(), M::kCount) << "every metric has a glyph of its own";
    EXPECT_EQ(M(M::stars).kind(), MetricKind::dec);
    EXPECT_EQ(M(M::wars).kind(), MetricKind::count);
    EXPECT_EQ(M(M::missed).kind(), MetricKind::count);
    EXPECT_EQ(M(M::duration).kind(), MetricKind::duration);
    EXPECT_EQ(M(M::winRate).kind(), MetricKind::pct);
    EXPECT_TRUE(M(M::failRate).iconMirrored());
    EXPECT_FALSE(M(M::hitRate).iconMirrored());

    // The order matters, as the maps built for clans and players must list their keys in the same
    // one.
    EXPECT_EQ(M::clanSet(), (QList<HubMetric>{M::hitRate, M::destruction, M::stars, M::wars, M::winRate, M::missed,
                                              M::failRate, M::safetyFloor, M::defense}));
    EXPECT_EQ(M::playerSet(),
              (QList<HubMetric>{M::hitRate, M::destruction, M::stars, M::wars, M::missed, M::duration, M::defense}));
}

TEST_F(HubMetricTest, TextsFollowTheLanguageAtEveryCall)
{
    // One object is kept through the language changes, so a label stored when it was made would
    // show up as a stale text.
    const HubMetric m = HubMetric::missed;
    EXPECT_EQ(m.label(), QStringLiteral("Ataques perdidos"));
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(m.label(), QStringLiteral("Missed Attacks"));
    EXPECT_EQ(m.subtitle(), QStringLiteral("Unused war attacks"));
    EXPECT_EQ(HubMetric(HubMetric::safetyFloor).calculation(),
              QStringLiteral("2★ or 3★ attacks ÷ Total attacks performed × 100"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(m.label(), QStringLiteral("Ataques perdidos"));
    EXPECT_EQ(HubMetric(HubMetric::winRate).label(), QStringLiteral("Victorias"));
    EXPECT_EQ(HubMetric(HubMetric::tripleRate).subtitle(), QStringLiteral("Ataques perfectos"));
    EXPECT_EQ(HubMetric(HubMetric::defense).description(),
              QStringLiteral("Porcentaje promedio de destrucción sufrido por la aldea ante los mejores ataques "
                             "rivales en cada guerra."));
    // Runs with Spanish still set, so an empty text in that language fails here.
    for (HubMetric metric : HubMetric::all()) {
        EXPECT_FALSE(metric.label().isEmpty());
        EXPECT_FALSE(metric.subtitle().isEmpty());
        EXPECT_FALSE(metric.description().isEmpty());
        EXPECT_FALSE(metric.calculation().isEmpty());
    }
}

TEST_F(HubMetricTest, NormalizeBringsFractionsOfAmbiguousPercentagesToPoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        HubMetric metric;
        double x;
        double expected;
    } cases[] = {
        {HubMetric::hitRate, 1.0, 100},     {HubMetric::hitRate, 0.0, 0},       {HubMetric::hitRate, 1.5, 1.5},
        {HubMetric::hitRate, 0.62, 62},     {HubMetric::hitRate, 55, 55},       {HubMetric::hitRate, -0.5, -0.5},
        {HubMetric::winRate, 0.5, 50},      {HubMetric::tripleRate, 0.25, 25},  {HubMetric::failRate, 0.1, 10},
        {HubMetric::safetyFloor, 1, 100},   {HubMetric::stars, 0.5, 0.5},       {HubMetric::wars, 1, 1},
        {HubMetric::duration, 0.5, 0.5},    {HubMetric::missed, 0.5, 0.5},
        // Destruction and defence are always points: a half-percent average stays a half percent.
        {HubMetric::destruction, 0.5, 0.5}, {HubMetric::destruction, 72, 72}, {HubMetric::defense, 1, 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(c.metric.normalize(c.x), c.expected) << c.metric.index() << " " << c.x;
    // NaN differs from itself, so it cannot go in the table and needs its own check.
    EXPECT_TRUE(std::isnan(HubMetric(HubMetric::hitRate).normalize(nan)));
}

TEST_F(HubMetricTest, FormatWritesEachKindItsWay)
{
    L10n::setLang(QStringLiteral("pt"));
    struct Case {
        HubMetric metric;
        double x;
        const char *expected;
    } cases[] = {
        {HubMetric::hitRate, 0.625, "63%"},  {HubMetric::hitRate, 62.5, "63%"},    {HubMetric::winRate, 1, "100%"},
        {HubMetric::destruction, 0.5, "1%"}, {HubMetric::destruction, 87.4, "87%"}, {HubMetric::defense, 1, "1%"},
        {HubMetric::stars, 2.345, "2,35"},   {HubMetric::wars, 12, "12"},          {HubMetric::missed, 2.5, "3"},
        {HubMetric::duration, 125, "02:05"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.metric.format(c.x), QString::fromUtf8(c.expected)) << c.metric.index() << " " << c.x;
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(HubMetric(HubMetric::stars).format(2.345), QStringLiteral("2.35"));
}

// Halves round by size, so -2.5 and 2.5 both give 3; rounding the signed value with halves up
// would give -2. Changes of percentages are written in pp and changes of duration in seconds.
TEST_F(HubMetricTest, FormatDeltaWritesTheSizeOfAChangeWithoutSign)
{
    L10n::setLang(QStringLiteral("pt"));
    struct Case {
        HubMetric metric;
        double x;
        const char *expected;
    } cases[] = {
        {HubMetric::destruction, -3.4, "3 pp"}, {HubMetric::destruction, 0, "0 pp"}, {HubMetric::hitRate, 2.5, "3 pp"},
        {HubMetric::hitRate, -2.5, "3 pp"},     {HubMetric::winRate, 7, "7 pp"},     {HubMetric::duration, -2.5, "3s"},
        {HubMetric::duration, 12.4, "12s"},     {HubMetric::wars, -2, "2"},          {HubMetric::missed, 3, "3"},
        {HubMetric::stars, -0.255, "0,26"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.metric.formatDelta(c.x), QString::fromUtf8(c.expected)) << c.metric.index() << " " << c.x;
    EXPECT_EQ(HubMetric(HubMetric::wars).formatDelta(-2), Format::intf(2));
}

TEST_F(HubMetricTest, FromPointReadsOneValueAndLeavesOutWhatNeedsAttacks)
{
    // Attacks stay at their default while some rates are filled in, which shows that the attack
    // count, not the presence of a rate, decides whether a metric is left out.
    PerformanceSeriesPoint none;
    none.wars = 3;
    none.missed = 2;
    none.defense = 41;
    none.winRate = 0.5;
    none.hitRate = 0.9;
    none.tripleRate = 0.5;
    for (HubMetric m : HubMetric::all()) {
        const auto v = m.fromPoint(none);
        EXPECT_EQ(v.has_value(), !m.needsAttacks()) << m.index();
    }
    EXPECT_EQ(HubMetric(HubMetric::wars).fromPoint(none), 3.0);
    EXPECT_EQ(HubMetric(HubMetric::missed).fromPoint(none), 2.0);
    EXPECT_EQ(HubMetric(HubMetric::defense).fromPoint(none), 41.0);
    EXPECT_EQ(HubMetric(HubMetric::winRate).fromPoint(none), 50.0) << "normalised";

    // Starts from a copy, so tripleRate 0.5 carries over. The rates are fractions that binary
    // stores exactly, such as 0.75, so the exact comparisons below hold.
    PerformanceSeriesPoint some = none;
    some.attacks = 4;
    some.hitRate = 0.75;
    some.destruction = 80;
    some.stars = 2.25;
    some.duration = 95;
    some.failRate = 0.25;
    some.safetyFloor = 0.75;
    EXPECT_EQ(HubMetric(HubMetric::hitRate).fromPoint(some), 75.0);
    EXPECT_EQ(HubMetric(HubMetric::tripleRate).fromPoint(some), 50.0);
    EXPECT_EQ(HubMetric(HubMetric::destruction).fromPoint(some), 80.0);
    EXPECT_EQ(HubMetric(HubMetric::stars).fromPoint(some), 2.25);
    EXPECT_EQ(HubMetric(HubMetric::duration).fromPoint(some), 95.0);
    EXPECT_EQ(HubMetric(HubMetric::failRate).fromPoint(some), 25.0);
    EXPECT_EQ(HubMetric(HubMetric::safetyFloor).fromPoint(some), 75.0);

    // With attacks present, an unset rate must still give no value rather than 0.
    some.tripleRate.reset();
    EXPECT_EQ(HubMetric(HubMetric::tripleRate).fromPoint(some), std::nullopt) << "attacks but no triple rate";

    // The reader keeps its metric, so one reader serves several points and applies the attack rule
    // to each.
    const auto read = HubMetric(HubMetric::hitRate).pointReader();
    EXPECT_EQ(read(some), 75.0);
    EXPECT_EQ(read(none), std::nullopt);
}

TEST_F(HubMetricTest, MetricMapsFollowTheSetOrderAndHoldEveryKey)
{
    // Wins, losses and draws add up to wars, 6 + 3 + 1 = 10, so the win rate is 6 / 10 = 0.6. The
    // map holds it unscaled.
    ClanStatMetrics clan;
    clan.hitRate = 0.7;
    clan.avgDestruction = 81.5;
    clan.avgStars = 2.4;
    clan.wars = 10;
    clan.wins = 6;
    clan.losses = 3;
    clan.draws = 1;
    clan.missedAttacks = 4;
    clan.failRate = 0.1;
    clan.safetyFloor = 0.8;
    clan.avgDefenseDestruction = 66;
    const MetricMap c = hub_data::clanMetrics(clan);
    EXPECT_EQ(keys(c), HubMetric::clanSet());
    EXPECT_DOUBLE_EQ(*c.find(HubMetric::winRate), 0.6) << "a fraction, not points";
    EXPECT_DOUBLE_EQ(*c.find(HubMetric::destruction), 81.5);
    EXPECT_DOUBLE_EQ(*c.find(HubMetric::missed), 4);
    EXPECT_DOUBLE_EQ(*c.find(HubMetric::defense), 66);

    // With no wars the win rate has nothing to divide by; it has to come out as 0 while the keys
    // stay complete.
    const MetricMap empty = hub_data::clanMetrics(ClanStatMetrics{});
    EXPECT_EQ(keys(empty), HubMetric::clanSet());
    EXPECT_EQ(*empty.find(HubMetric::winRate), 0.0) << "no finished war gives 0, not an error";

    PlayerStatMetrics player;
    player.hitRate = 0.5;
    player.avgDurationSeconds = 130;
    player.wars = 5;
    const MetricMap p = hub_data::playerMetrics(player);
    EXPECT_EQ(keys(p), HubMetric::playerSet());
    EXPECT_DOUBLE_EQ(*p.find(HubMetric::duration), 130);
    EXPECT_DOUBLE_EQ(*p.find(HubMetric::wars), 5);
    EXPECT_FALSE(p.contains(HubMetric::tripleRate));
}

} // namespace hub_metric_test
