// The statistics over tagged attack records, at the edges of their thresholds.

#include "data/engines/tactical_insights.h"

#include "engine_builders.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tactical_insights_test {

namespace {

using namespace tactical_insights;
using engine_test::copies;
using engine_test::Record;
using engine_test::records;

// A std::map iterates in ascending key order, so comparing this vector checks two things at once:
// which groups exist and how their enum values are ordered. A group without records has no key
// here.
template <typename Key>
std::vector<Key> keysOf(const std::map<Key, TacticStat> &m)
{
    std::vector<Key> out;
    for (const auto &[k, v] : m)
        out.push_back(k);
    return out;
}

} // namespace

TEST(TacticalWilsonLower, RanksAPerfectSmallSampleBelowASlightlyImperfectLargeOne)
{
    struct Case {
        qint64 k, n;
        double expected;
    };
    // When every attempt succeeds the bound reduces to n / (n + z²). The expected values use z =
    // 1.96: 3 / (3 + 3.8416) = 0.4384939 and 30 / 33.8416 = 0.8864829. The 0/0 row covers the
    // division by zero.
    const Case cases[] = {
        {0, 0, 0.0},         {3, 3, 0.4384939},  {27, 30, 0.7437856},
        {30, 30, 0.8864829}, {5, 10, 0.2365896}, {0, 5, 0.0}, // clamped, never below 0
        {1, 1, 0.2065433},
    };
    // The tolerance of 1e-7 is tight enough to notice a more precise z: 1.959964 would move the
    // 3/3 value by about 9e-6.
    for (const Case &c : cases) {
        EXPECT_NEAR(wilsonLower(c.k, c.n), c.expected, 1e-7) << c.k << "/" << c.n;
        EXPECT_GE(wilsonLower(c.k, c.n), 0.0);
    }
    // The raw rates order the other way, 1.0 against 0.9. The bound puts 0.438 below 0.744 because
    // three attacks prove little.
    EXPECT_LT(wilsonLower(3, 3), wilsonLower(27, 30));
}

TEST(TacticalStat, CountsTriplesTwoStarsNearTriplesAndAveragesPositiveDurations)
{
    // The two-star records at 90 and 89.9 stand on either side of the near-triple limit. Only two
    // records carry a duration, so the others must stay out of that average instead of pulling it
    // down as zeros.
    const TacticStat s =
        TacticStat::of(records({Record(1, 3).seconds(120), Record(1, 2, 90), Record(1, 2, 89.9).seconds(150),
                                Record(1, 1), Record(1, 0)}));
    EXPECT_EQ(s.attacks, 5);
    EXPECT_EQ(s.triples, 1);
    EXPECT_EQ(s.twoStars, 2);
    EXPECT_EQ(s.nearTriples, 1);
    EXPECT_EQ(s.underTwo, 2);
    // Stars add up to 3 + 2 + 2 + 1 + 0 = 8 over five attacks.
    EXPECT_DOUBLE_EQ(s.avgStars, 1.6);
    // The sum is 379.9, of which 179.9 comes from the explicit values. The other three records
    // supply 200 through the builder's defaults, so changing those defaults changes this number.
    EXPECT_NEAR(s.avgDestruction, 75.98, 1e-9);
    // (120 + 150) / 2, divided by the records that have a duration and not by all five.
    EXPECT_DOUBLE_EQ(s.avgDuration, 135);
    EXPECT_DOUBLE_EQ(s.hitRate(), 0.2);
    EXPECT_DOUBLE_EQ(s.hitRateLow(), wilsonLower(1, 5));
    // Empty input must equal the zero statistic, and its hit rate must be a plain 0 and not the
    // NaN of 0 / 0.
    EXPECT_EQ(TacticStat::of(Records()), TacticStat::zero());
    EXPECT_EQ(TacticStat::zero().hitRate(), 0.0);

    // Each limit is tested from both sides: 4 and 5 attacks for medium, 11 and 12 for high.
    const struct {
        int attacks;
        SampleConfidence confidence;
    } confidences[] = {{0, SampleConfidence::low},
                       {4, SampleConfidence::low},
                       {5, SampleConfidence::medium},
                       {11, SampleConfidence::medium},
                       {12, SampleConfidence::high}};
    for (const auto &c : confidences)
        EXPECT_EQ(TacticStat::of(copies(c.attacks, Record(1, 3))).confidence(), c.confidence) << c.attacks;
}

TEST(TacticalTimeBuckets, PutTheBoundarySecondsInTheLowerBucket)
{
    // The seconds come in pairs around each limit: 120 | 121, 160 | 161 and 177 | 178. The first
    // record has 0 seconds, which means no known duration.
    const auto buckets = TacticalInsights::timeBuckets(
        records({Record(1, 3).seconds(0), Record(1, 3).seconds(120), Record(1, 3).seconds(121),
                 Record(1, 3).seconds(160), Record(1, 3).seconds(161), Record(1, 3).seconds(177),
                 Record(1, 3).seconds(178), Record(1, 3).seconds(400)}));
    EXPECT_EQ(keysOf(buckets), (std::vector<TimeBucket>{TimeBucket::quick, TimeBucket::normal,
                                                        TimeBucket::long_, TimeBucket::timedOut}));
    // Both 0 and 120 would fit here by size. A count of 1 shows that the record with 0 seconds was
    // left out.
    EXPECT_EQ(buckets.at(TimeBucket::quick).attacks, 1);
    EXPECT_EQ(buckets.at(TimeBucket::normal).attacks, 2);
    EXPECT_EQ(buckets.at(TimeBucket::long_).attacks, 2);
    EXPECT_EQ(buckets.at(TimeBucket::timedOut).attacks, 2);
    EXPECT_TRUE(TacticalInsights::timeBuckets(records({Record(1, 3)})).empty());
}

TEST(TacticalTownhallBands, NeedSixRecordsWithBothLevels)
{
    // Seven records, but a level of 0 counts as unknown, so the last two do not help to reach the
    // minimum of six.
    const Records five = records({Record(1, 3).townhalls(14, 15), Record(1, 3).townhalls(14, 14),
                                  Record(1, 2).townhalls(14, 14), Record(1, 1).townhalls(15, 14),
                                  Record(1, 1).townhalls(15, 13), Record(1, 1).townhalls(0, 14),
                                  Record(1, 1).townhalls(14, 0)});
    EXPECT_TRUE(TacticalInsights::townhallBands(five).empty());
    // The added record is the sixth usable one. Its levels differ by two and those of 14 against
    // 15 by one, yet both fall in the same band: only the direction of the difference matters.
    const auto bands = TacticalInsights::townhallBands(five + records({Record(1, 3).townhalls(13, 15)}));
    EXPECT_EQ(keysOf(bands),
              (std::vector<TownhallBand>{TownhallBand::stronger, TownhallBand::equal, TownhallBand::weaker}));
    EXPECT_EQ(bands.at(TownhallBand::stronger).attacks, 2);
    EXPECT_EQ(bands.at(TownhallBand::equal).attacks, 2);
    EXPECT_EQ(bands.at(TownhallBand::weaker).attacks, 2);
}

TEST(TacticalTargetBands, SplitTheMapInThirdsOfTheTeam)
{
    Records ten;
    for (int position = 1; position <= 10; ++position)
        ten.append(Record(1, 3).target(position, 10));
    // The share is (position - 1) / team size, so the first position gives 0 and the tenth 0.9.
    // Positions 1 to 4 stay below one third, 5 to 7 below two thirds, and 8 to 10 form the rest.
    const auto bands = TacticalInsights::targetBands(ten);
    // Position 4 gives 0.3 (top), position 7 gives 0.6 (middle).
    EXPECT_EQ(bands.at(TargetBand::top).attacks, 4);
    EXPECT_EQ(bands.at(TargetBand::middle).attacks, 3);
    EXPECT_EQ(bands.at(TargetBand::bottom).attacks, 3);

    // In a team of 9, position 4 sits exactly at one third and position 7 at two thirds.
    EXPECT_EQ(targetBandOf(3, 9), TargetBand::top);
    // (4 - 1) / 9 is exactly one third and goes to the later band, so each band includes its lower
    // limit and excludes its upper one. The next line does the same with 6 / 9.
    EXPECT_EQ(targetBandOf(4, 9), TargetBand::middle);
    EXPECT_EQ(targetBandOf(7, 9), TargetBand::bottom);
    // Position 0 is no position, and a team of two cannot be split in thirds; both give an empty
    // optional instead of a band.
    EXPECT_FALSE(targetBandOf(0, 9));
    EXPECT_FALSE(targetBandOf(1, 2));

    // Eight records, of which the three from a team of two have no band. That leaves five, one
    // short of the minimum.
    const Records five = copies(5, Record(1, 3).target(1, 10)) + copies(3, Record(1, 3).target(1, 2));
    EXPECT_TRUE(TacticalInsights::targetBands(five).empty());
    // Bands without records are absent from the map: positions 1 and 9 fill only top and bottom,
    // so calling at() for the middle would throw here.
    EXPECT_EQ(TacticalInsights::targetBands(five + records({Record(1, 3).target(9, 10)})).size(), 2u);
}

TEST(TacticalOrderTargetConfounded, NeedsFourOrderedAttacksMostlyOnTheMirror)
{
    // The attack order equals the target position, 2 and 2. The off record attacks three places
    // away from its order, and the unordered one has no order to compare.
    const Record mirror = Record(1, 3).target(2, 10).order(2, 10);
    const Record off = Record(1, 3).target(5, 10).order(2, 10);
    const Record unordered = Record(1, 3).target(2, 10);
    struct Case {
        const char *what;
        Records records;
        bool expected;
    };
    // The first row has five records but only three with an order, so it fails on the count even
    // though all three are mirrors. The fourth row has enough ordered attacks and fails on the
    // share, 3 / 5 = 0.6.
    const Case cases[] = {
        {"three mirrors only", copies(3, mirror) + copies(2, unordered), false},
        {"four mirrors", copies(4, mirror), true},
        {"four of five (0.8)", copies(4, mirror) + copies(1, off), true},
        {"three of five", copies(3, mirror) + copies(2, off), false},
        {"none", {}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TacticalInsights::orderTargetConfounded(c.records), c.expected) << c.what;
}

TEST(TacticalSplits, NeedThreeOfEachSide)
{
    const Records firsts = records(
        {Record(1, 3).newStars(3, true), Record(1, 2).newStars(2, true), Record(1, 1).newStars(1, true)});
    const Records cleanups = records({Record(1, 3).newStars(1, false), Record(1, 2).newStars(0, false)});
    // Records without new stars count on neither side.
    const Records unknown = copies(3, Record(1, 3));
    // Only two cleanups, so there is no split. Were the three unknown records counted as cleanups,
    // that side would hold five and a split would appear.
    EXPECT_FALSE(TacticalInsights::cleanupSplit(firsts + cleanups + unknown));
    const auto cleanup = TacticalInsights::cleanupSplit(firsts + cleanups +
                                                        records({Record(1, 3).newStars(0, false)}) + unknown);
    ASSERT_TRUE(cleanup);
    EXPECT_EQ(cleanup->first.attacks, 3);
    EXPECT_EQ(cleanup->cleanup.attacks, 3);
    // These averages use the new stars, not the stars of the attack: (3 + 2 + 1) / 3 for the first
    // attacks and (1 + 0 + 0) / 3 for the cleanups, whose own stars would average 2.67.
    EXPECT_DOUBLE_EQ(cleanup->firstNewStars, 2.0);
    EXPECT_DOUBLE_EQ(cleanup->cleanupNewStars, 1.0 / 3.0);

    const Records openers = copies(3, Record(1, 3).order(1, 10));
    const Records twoClosers = copies(2, Record(1, 1).order(10, 10));
    EXPECT_FALSE(TacticalInsights::orderSplit(openers + twoClosers));
    // The middle may be empty; attacks past the clan's count and single-attack clans count nowhere.
    const auto split = TacticalInsights::orderSplit(
        openers + twoClosers +
        records({Record(1, 1).order(10, 10), Record(1, 3).order(12, 10), Record(1, 3).order(1, 1)}));
    ASSERT_TRUE(split);
    // Three on each side shows that both odd records were dropped: 12 of 10 would otherwise make a
    // fourth closer, and 1 of 1 is the first and the last attack at once.
    EXPECT_EQ(split->opener.attacks, 3);
    EXPECT_EQ(split->closer.attacks, 3);
    EXPECT_EQ(split->middle, TacticStat::zero());
    // The arrow reads the optional without a check, which holds because the input has three
    // openers and three closers.
    EXPECT_EQ(TacticalInsights::orderSplit(openers + copies(3, Record(1, 1).order(10, 10)) +
                                           copies(2, Record(1, 2).order(5, 10)))
                  ->middle.attacks,
              2);
}

TEST(TacticalCounters, RankArmiesPerLayoutAndOmitTheWorstOfASingleArmy)
{
    // The value a-classificar stands in the place of a tag and must not act as an army or a layout
    // of its own.
    const Records input =
        copies(2, Record(1, 3).tagged("queen", "box")) + copies(3, Record(1, 3).tagged("hydra", "ring")) +
        records({Record(1, 3).tagged("golem", "ring"), Record(1, 1).tagged("golem", "ring"),
                 Record(1, 1).tagged("golem", "ring"), Record(1, 3).tagged("hydra", "a-classificar"),
                 Record(1, 3).tagged("a-classificar", "box")});
    const QList<CounterPick> picks = TacticalInsights::counters(input);
    ASSERT_EQ(picks.size(), 2);
    // The box records come first in the input, yet ring leads the result: the picks are ranked,
    // not kept in input order.
    EXPECT_EQ(picks[0].base, QStringLiteral("ring"));
    EXPECT_EQ(picks[0].bestArmy, QStringLiteral("hydra"));
    EXPECT_EQ(picks[0].bestStat.attacks, 3);
    ASSERT_TRUE(picks[0].worst);
    EXPECT_EQ(picks[0].worst->army, QStringLiteral("golem"));
    EXPECT_EQ(picks[0].worst->stat.triples, 1);
    EXPECT_EQ(picks[1].base, QStringLiteral("box"));
    EXPECT_EQ(picks[1].bestArmy, QStringLiteral("queen"));
    // With a single army the best would also be the worst, so the worst stays empty.
    EXPECT_FALSE(picks[1].worst);
}

TEST(TacticalCounters, BreakEqualAdjustedRatesByStarsThenDestruction)
{
    // Both armies 0 of 2: more stars first, then more destruction.
    const Records input =
        records({Record(1, 1, 60).tagged("a", "ring"), Record(1, 1, 60).tagged("a", "ring"),
                 Record(1, 2, 70).tagged("b", "ring"), Record(1, 2, 70).tagged("b", "ring"),
                 Record(1, 2, 75).tagged("c", "ring"), Record(1, 2, 75).tagged("c", "ring")});
    // No triples means an adjusted rate of 0 for all three armies. Stars then put a last with 1
    // against 2, and destruction puts c above b, 75 against 70.
    const QList<CounterPick> picks = TacticalInsights::counters(input);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0].bestArmy, QStringLiteral("c"));
    EXPECT_EQ(picks[0].worst->army, QStringLiteral("a"));
}

TEST(TacticalPlayerArmies, NameABestArmyOnlyAmongTwoArmiesWithTwoAttacks)
{
    // Ana's hydra attacks have no layout tag but still count, because this table needs only the
    // army. Dani's one attack lacks the army and gives no row.
    const Records input = copies(3, Record(1, 1).tagged("hydra", "a-classificar").player("#A", "Ana")) +
                          copies(2, Record(1, 3).tagged("golem", "ring").player("#A", "Ana")) +
                          copies(4, Record(1, 3).tagged("hydra", "ring").player("#B", "Bia")) +
                          records({Record(1, 3).tagged("hydra", "ring").player("#C", "Caio"),
                                   Record(1, 3).tagged("golem", "ring").player("#C", "Caio"),
                                   Record(1, 3).tagged("a-classificar", "ring").player("#D", "Dani")});
    const QList<PlayerArmyRow> rows = TacticalInsights::playerArmies(input);
    ASSERT_EQ(rows.size(), 3);
    // Rows run from most to fewest attacks: 5, 4 and 2.
    EXPECT_EQ(rows[0].tag, QStringLiteral("#A"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Ana"));
    EXPECT_EQ(rows[0].overall.attacks, 5);
    ASSERT_EQ(rows[0].armies.size(), 2);
    // Armies are listed by use, three hydra attacks before two golem. The best army goes by
    // result, so golem wins with 2 of 2 against 0 of 3.
    EXPECT_EQ(rows[0].armies[0].army, QStringLiteral("hydra"));
    EXPECT_EQ(rows[0].armies[1].army, QStringLiteral("golem"));
    EXPECT_EQ(rows[0].bestArmy, QStringLiteral("golem"));
    // One army, however many attacks: none.
    EXPECT_EQ(rows[1].tag, QStringLiteral("#B"));
    EXPECT_FALSE(rows[1].bestArmy);
    // Two armies of one attack each: none.
    EXPECT_EQ(rows[2].tag, QStringLiteral("#C"));
    EXPECT_FALSE(rows[2].bestArmy);
}

TEST(TacticalGaps, ListUntriedPairsOfOftenUsedArmiesAndLayoutsLargestFirst)
{
    // Three uses are enough for an army or a layout and two are not, which removes queen and
    // tower. The last group has no army tag, so box counts 4 uses and not 7.
    Records input = copies(3, Record(1, 3).tagged("hydra", "ring")) +
                    copies(4, Record(1, 3).tagged("golem", "box")) +
                    copies(2, Record(1, 3).tagged("queen", "tower")) +
                    copies(3, Record(1, 3).tagged("a-classificar", "box"));
    QList<TestGap> gaps = TacticalInsights::gaps(input);
    // Two armies on two layouts make four pairs, two of them already tried. The remaining ones tie
    // at 3 * 4 = 4 * 3 = 12.
    ASSERT_EQ(gaps.size(), 2);
    // Equal products keep the armies' order of first appearance.
    EXPECT_EQ(gaps[0], (TestGap{QStringLiteral("hydra"), QStringLiteral("box"), 3, 4}));
    EXPECT_EQ(gaps[1], (TestGap{QStringLiteral("golem"), QStringLiteral("ring"), 4, 3}));

    // Four armies on three layouts, the last two sharing one: eight untried pairs, the six largest kept.
    Records wide;
    const char *armies[] = {"a1", "a2", "a3", "a4"};
    const char *bases[] = {"b1", "b2", "b3", "b3"};
    // Uses grow by one per army: 3, 4, 5 and 6. The layouts get 3, 4 and 5 + 6 = 11.
    for (int i = 0; i < 4; ++i)
        wide += copies(3 + i, Record(1, 3).tagged(armies[i], bases[i]));
    gaps = TacticalInsights::gaps(wide);
    ASSERT_EQ(gaps.size(), 6);
    for (qsizetype i = 1; i < gaps.size(); ++i)
        EXPECT_GE(gaps[i - 1].armyUses * gaps[i - 1].baseUses, gaps[i].armyUses * gaps[i].baseUses);
    // The untried products are 44, 33, 24, 20, 18, 15, 12 and 12. The cut after six removes the
    // two twelves and leaves a3 on b1, 5 * 3 = 15, in last place.
    EXPECT_EQ(gaps[0], (TestGap{QStringLiteral("a2"), QStringLiteral("b3"), 4, 11}));
    EXPECT_EQ(gaps[5], (TestGap{QStringLiteral("a3"), QStringLiteral("b1"), 5, 3}));
}

TEST(TacticalFindings, AllUntaggedRecordsGiveOnlyTheCoverageFinding)
{
    const QList<TacticalFinding> f = TacticalInsights::findings(copies(10, Record(1, 3)));
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(f[0].kind, FindingKind::coverage);
    EXPECT_DOUBLE_EQ(f[0].score, 110);
    // For this finding the baseline holds the untagged share, 10 of 10.
    EXPECT_DOUBLE_EQ(f[0].baseline, 1.0);
    EXPECT_EQ(f[0].stat.attacks, 10);
    // Every record has three stars, yet triples is 0: the statistic of this finding carries only
    // the number of untagged attacks.
    EXPECT_EQ(f[0].stat.triples, 0);

    struct Case {
        int untagged;
        int tagged;
        bool coverage;
    };
    // Both conditions are needed, three untagged records and a share of 0.2. 2 of 10 has the share
    // but not the count, 3 of 15 has both, and 3 of 16 falls to 0.1875.
    const Case cases[] = {{2, 8, false}, {3, 12, true}, {3, 13, false}, {0, 0, false}};
    for (const Case &c : cases) {
        const Records input =
            copies(c.untagged, Record(1, 3)) + copies(c.tagged, Record(1, 3).tagged("hydra", "ring"));
        const QList<TacticalFinding> found = TacticalInsights::findings(input);
        // The tagged records may produce findings of other kinds, so the test looks for the kind
        // and not for the size of the list.
        const bool hasCoverage = std::any_of(found.begin(), found.end(), [](const TacticalFinding &x) {
            return x.kind == FindingKind::coverage;
        });
        EXPECT_EQ(hasCoverage, c.coverage) << c.untagged << " of " << c.untagged + c.tagged;
    }
}

TEST(TacticalFindings, TwoCombinationLinesCanGiveBothTheBestAndTheWorst)
{
    const Records input =
        copies(3, Record(1, 3).tagged("hydra", "ring")) + copies(3, Record(1, 0).tagged("golem", "box"));
    const QList<TacticalFinding> f = TacticalInsights::findings(input);
    // Three attacks are enough for a combination but not for the findings on a single army or
    // layout, which would otherwise appear too.
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].kind, FindingKind::bestCombo);
    EXPECT_EQ(f[0].army, QStringLiteral("hydra"));
    EXPECT_EQ(f[0].base, QStringLiteral("ring"));
    EXPECT_DOUBLE_EQ(f[0].baseline, 0.5);
    // The score is the distance from the overall rate in points times the root of the attacks:
    // (1.0 - 0.5) * 100 * sqrt(3), about 86.6. The worst line is just as far below, so the two
    // tie.
    EXPECT_NEAR(f[0].score, 50 * std::sqrt(3.0), 1e-9);
    EXPECT_EQ(f[1].kind, FindingKind::worstCombo);
    EXPECT_EQ(f[1].army, QStringLiteral("golem"));
    EXPECT_NEAR(f[1].score, 50 * std::sqrt(3.0), 1e-9);
    // One line is not a comparison.
    EXPECT_TRUE(TacticalInsights::findings(copies(3, Record(1, 3).tagged("hydra", "ring"))).isEmpty());
}

TEST(TacticalFindings, KeepTheSixHighestScores)
{
    // Every kind but coverage fires; the spread scores twice the others, and near triples (built
    // last among equals) drop out.
    const Records input = copies(5, Record(1, 3).tagged("hydra", "ring").player("#A", "Ana")) +
                          copies(5, Record(1, 2, 95).tagged("golem", "box").player("#B", "Bia"));
    const QList<TacticalFinding> f = TacticalInsights::findings(input);
    std::vector<FindingKind> kinds;
    for (const TacticalFinding &x : f)
        kinds.push_back(x.kind);
    // The last five all score 50 * sqrt(5), about 111.8, so their order is the order in which they
    // were built. A sort that does not keep equal elements in place could change this list.
    EXPECT_EQ(kinds, (std::vector<FindingKind>{FindingKind::playerSpread, FindingKind::bestCombo,
                                               FindingKind::worstCombo, FindingKind::armyStrong,
                                               FindingKind::armyWeak, FindingKind::baseHard}));
    // The spread compares two players with each other and not with the overall rate: 5 of 5
    // against 0 of 5 is a gap of 100 points.
    EXPECT_NEAR(f[0].score, 100 * std::sqrt(5.0), 1e-9);
    EXPECT_EQ(f[0].player, QStringLiteral("Ana"));
    EXPECT_EQ(f[0].otherPlayer, QStringLiteral("Bia"));
    ASSERT_TRUE(f[0].otherStat);
    EXPECT_EQ(f[0].otherStat->nearTriples, 5);
    EXPECT_EQ(f[4].army, QStringLiteral("golem"));
    EXPECT_EQ(f[5].base, QStringLiteral("box"));
    EXPECT_TRUE(f[5].army.isEmpty());

    // Three near triples in fifteen (0.2).
    const QList<TacticalFinding> near =
        TacticalInsights::findings(copies(12, Record(1, 3).tagged("hydra", "ring")) +
                                   copies(3, Record(1, 2, 90).tagged("hydra", "ring")));
    // One army on one layout leaves nothing to compare, so no other kind joins in.
    ASSERT_EQ(near.size(), 1);
    EXPECT_EQ(near[0].kind, FindingKind::nearTriples);
    // The share is taken over all 15 attacks, but the root over the 3 near triples: 20 * sqrt(3),
    // about 34.6.
    EXPECT_NEAR(near[0].score, 3 * 100.0 / 15 * std::sqrt(3.0), 1e-9);
    EXPECT_EQ(near[0].stat.attacks, 15);
}

TEST(TacticalFastestTriples, AverageTheTriplesOfArmiesWithTwoOrMore)
{
    const Records input = records(
        {Record(1, 3).tagged("hydra", "ring").seconds(100), Record(1, 3).tagged("hydra", "box").seconds(120),
         Record(1, 3).tagged("golem", "ring").seconds(50), Record(1, 3).tagged("queen", "ring").seconds(80),
         Record(1, 3).tagged("queen", "ring").seconds(100), Record(1, 3).tagged("queen", "ring"),
         Record(1, 2).tagged("queen", "ring").seconds(10),
         Record(1, 3).tagged("a-classificar", "ring").seconds(10),
         Record(1, 3).tagged("a-classificar", "ring").seconds(10)});
    // Queen averages 80 and 100. Her triple without a duration and her two-star attack of 10
    // seconds stay out; the latter would pull the average down to 63.3. Golem has one triple, and
    // the untagged army gets no line despite being fastest.
    const QList<FastestLine> lines = TacticalInsights::fastestTriples(input);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], (FastestLine{QStringLiteral("queen"), 90, 2}));
    EXPECT_EQ(lines[1], (FastestLine{QStringLiteral("hydra"), 110, 2}));
}

TEST(TacticalTrend, PutsTheNewerHalfOfOddWarsInTheRecentHalf)
{
    // Five wars given out of order, two attacks each: the three newest make the recent half.
    Records input;
    // Only wars 3 to 5 hold triples, so a war placed in the wrong half changes the triple counts
    // below. The shuffled order shows that the war number decides, not the place in the input.
    for (int war : {3, 1, 5, 2, 4})
        input += copies(2, Record(war, war >= 3 ? 3 : 1));
    const auto t = TacticalInsights::trend(input);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->recent.attacks, 6);
    EXPECT_EQ(t->recent.triples, 6);
    EXPECT_EQ(t->older.attacks, 4);
    EXPECT_EQ(t->older.triples, 0);

    Records three;
    for (int war : {1, 2, 3})
        three += copies(3, Record(war, 3));
    // Split the same way, the halves would hold 6 and 3 attacks, and there is still no trend.
    EXPECT_FALSE(TacticalInsights::trend(three));
    // Four wars of one attack: two attacks a half are too few.
    Records four;
    for (int war : {1, 2, 3, 4})
        four.append(Record(war, 3));
    EXPECT_FALSE(TacticalInsights::trend(four));
}

} // namespace tactical_insights_test
