// The war-level tactical statistics: recaps, defences, coverage, war tallies, usage shift and timeline.

#include "data/engines/tactical_war_insights.h"
#include "data/models/clan_summary.h"

#include "engine_builders.h"

#include <gtest/gtest.h>

namespace tactical_war_insights_test {

namespace {

using namespace tactical_war_insights;
using engine_test::copies;
using engine_test::kDay0;
using engine_test::Record;
using engine_test::records;

// opponentAttacks decides whether a defence is read from this line at all. stars goes in
// unchecked, so a test can pass 4 or -1 to reach the clamping. The tag is set before the name,
// which is built from it.
ClanWarMemberPerformance defender(const char *tag, qint64 position, qint64 opponentAttacks, qint64 stars,
                                  double destruction = 80, qint64 seconds = 150)
{
    ClanWarMemberPerformance m;
    m.tag = QString::fromLatin1(tag);
    m.name = QStringLiteral("Name ") + m.tag;
    m.mapPosition = position;
    m.attacks = 1;
    m.opponentAttacks = opponentAttacks;
    m.defenseStars = stars;
    m.defenseDestruction = destruction;
    m.defenseDurationSeconds = seconds;
    return m;
}

// The day drives the key, date, stars and opponent, so war(15, "DRAW") is W15 with 25 stars
// against 15. Record uses the same key form for a day, so attacks can be matched to their war.
// state is left alone: unless a test sets it, the result word tells whether the war is over.
RecentClanWar war(int day, const char *result, QList<ClanWarMemberPerformance> members = {},
                  qint64 teamSize = 5)
{
    RecentClanWar w;
    w.warKey = QStringLiteral("W%1").arg(day);
    w.date = kDay0.addDays(day);
    w.result = QString::fromLatin1(result);
    w.stars = 10 + day;
    w.opponentStars = day;
    w.opponentName = QStringLiteral("  Rival %1 ").arg(day);
    w.teamSize = teamSize;
    w.members = std::move(members);
    return w;
}

// Destruction follows the stars, 100 from three upwards and 70 below, so two triples and two holds
// average 85. The duration is left for the test to set.
DefenseRecord defense(const char *tag, qint64 stars, qint64 position = 1, qint64 teamSize = 10)
{
    DefenseRecord r;
    r.warKey = QStringLiteral("W1");
    r.playerTag = QString::fromLatin1(tag);
    r.playerName = QStringLiteral("Name ") + r.playerTag;
    r.mapPosition = position;
    r.teamSize = teamSize;
    r.stars = stars;
    r.destruction = stars >= 3 ? 100 : 70;
    return r;
}

QList<DefenseRecord> defenses(int n, const DefenseRecord &r)
{
    return QList<DefenseRecord>(n, r);
}

// Fills nothing but the armies, in the order written, which matters where two moves tie.
WarPoint point(std::initializer_list<std::pair<const char *, qint64>> armies)
{
    WarPoint p;
    for (const auto &[army, n] : armies)
        p.armies[QString::fromLatin1(army)] = n;
    return p;
}

} // namespace

TEST(TacticalDefenseStat, HoldsBelowThreeStarsAndTimesTheTimedTriples)
{
    // The second triple has no duration. An average of 60 shows that it is left out: taken as zero
    // seconds it would give 30, and averaging both timed defences would give 115.
    QList<DefenseRecord> list = {defense("#A", 3), defense("#A", 3), defense("#A", 2), defense("#A", 1)};
    list[0].durationSeconds = 60;
    list[2].durationSeconds = 170; // a hold: not a time to triple
    const DefenseStat s = DefenseStat::of(list);
    EXPECT_EQ(s.defenses, 4);
    EXPECT_EQ(s.holds, 2);
    EXPECT_DOUBLE_EQ(s.avgDestruction, 85);
    EXPECT_DOUBLE_EQ(s.avgTimeToTriple, 60);
    EXPECT_DOUBLE_EQ(s.holdRate(), 0.5);
    EXPECT_EQ(DefenseStat::of(QList<DefenseRecord>()), DefenseStat::zero());
    EXPECT_EQ(DefenseStat::zero().holdRate(), 0.0);
}

TEST(TacticalDefensesFromClan, SkipWarsUnderWayAndMembersNeverAttacked)
{
    ClanSummary summary;
    RecentClanWar inWar = war(1, "IN_WAR", {defender("#A", 1, 1, 3)});
    // The state outranks the result: this war already carries WIN and is still skipped. The
    // preparation war has no state set and is stopped by its result word.
    inWar.state = QStringLiteral("inWar");
    inWar.result = QStringLiteral("WIN");
    RecentClanWar preparation = war(2, "PREPARATION", {defender("#A", 1, 1, 3)});
    // #B has three stars stored but no attack against it, so it yields nothing. #C was attacked
    // twice yet gives a single record, its -1 stars raised to 0.
    RecentClanWar ended =
        war(3, "WIN", {defender("#A", 1, 1, 4), defender("#B", 2, 0, 3), defender("#C", 3, 2, -1)}, 0);
    summary.recentWars = {inWar, preparation, ended};

    const QList<DefenseRecord> list = TacticalWarInsights::defensesFromClan(summary);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].playerTag, QStringLiteral("#A"));
    EXPECT_EQ(list[0].warKey, QStringLiteral("W3"));
    EXPECT_EQ(list[0].stars, 3);    // clamped from 4
    EXPECT_EQ(list[0].teamSize, 3); // no stored size: the members listed
    EXPECT_EQ(list[0].durationSeconds, 150);
    EXPECT_EQ(list[1].playerTag, QStringLiteral("#C"));
    EXPECT_EQ(list[1].stars, 0);
    EXPECT_EQ(list[1].mapPosition, 3);
}

TEST(TacticalWarRecaps, KeepTheTwelveNewestFinishedWars)
{
    ClanSummary summary;
    // The wars go in oldest first and must come out newest first, days 15 down to 4. The three
    // unfinished wars added next are newer still; if they took places before being dropped, nine
    // recaps would remain.
    for (int day = 1; day <= 15; ++day)
        summary.recentWars.append(war(day, day % 3 == 0 ? "DRAW" : (day % 3 == 1 ? "WIN" : "LOSS")));
    summary.recentWars.append(war(16, "IN_WAR"));
    summary.recentWars.append(war(17, "WAITING"));
    summary.recentWars.append(war(18, "PREPARATION"));
    const QList<WarRecap> recaps = TacticalWarInsights::warRecaps(summary, {});
    ASSERT_EQ(recaps.size(), 12);
    EXPECT_EQ(recaps.front().date, kDay0.addDays(15));
    EXPECT_EQ(recaps.back().date, kDay0.addDays(4));
    EXPECT_EQ(recaps.front().result, QStringLiteral("DRAW"));
    EXPECT_EQ(recaps.front().opponent, QStringLiteral("Rival 15"));
    EXPECT_EQ(recaps.front().stars, 25);
    EXPECT_EQ(recaps.front().opponentStars, 15);
    EXPECT_EQ(recaps.front().attack, TacticStat::zero());
    EXPECT_EQ(recaps.front().defense, DefenseStat::zero());
}

// Deliberately unlike the reading that accepts only WIN, LOSS and DRAW: a war lost as "LOSE" keeps
// its recap, as a loss, so that no lost war drops out of the recaps.
TEST(TacticalWarRecaps, ReadALostWarAsALossWhicheverWordCarriesIt)
{
    ClanSummary summary;
    // Case and outer spaces in the result do not matter, and the waiting war drops out. Newest
    // first, the recaps are days 5, 4, 2 and 1, so recaps[3] is the war lost as "LOSE".
    summary.recentWars = {war(1, "LOSE", {defender("#A", 1, 1, 3), defender("#B", 2, 1, 1)}), war(2, " win "),
                          war(3, "WAITING"), war(4, "DRAW"), war(5, "loss")};
    // Two attacks belong to war 1, and the untagged one counts like the tagged one. The third
    // belongs to the waiting war, which has no recap to show it.
    const Records attacks = records({Record(1, 3).tagged("hydra", "ring"), Record(1, 1), Record(3, 3)});
    const QList<WarRecap> recaps = TacticalWarInsights::warRecaps(summary, attacks);
    ASSERT_EQ(recaps.size(), 4);
    EXPECT_EQ(recaps[0].result, QStringLiteral("LOSS"));
    EXPECT_EQ(recaps[1].result, QStringLiteral("DRAW"));
    EXPECT_EQ(recaps[2].result, QStringLiteral("WIN"));
    EXPECT_EQ(recaps[3].result, QStringLiteral("LOSS"));
    EXPECT_EQ(recaps[3].date, kDay0.addDays(1));
    EXPECT_EQ(recaps[3].attack.attacks, 2);
    EXPECT_EQ(recaps[3].attack.triples, 1);
    EXPECT_EQ(recaps[3].defense.defenses, 2);
    EXPECT_EQ(recaps[3].defense.holds, 1);
    EXPECT_EQ(recaps[1].attack, TacticStat::zero());
}

TEST(TacticalCoverage, ListsTheEightNewestWarsAndMostMissingPlayersButCountsEverything)
{
    Records input;
    // Each day adds one untagged and one fully tagged attack. The tagged ones keep the builder's
    // default player, #P1 in the checks below. Days 1 to 5 use #X, as the #P pattern would make
    // day 1 fall on that same player.
    for (int day = 1; day <= 20; ++day) {
        const QByteArray tag = day <= 5 ? QByteArray("#X") : QByteArray("#P") + QByteArray::number(day);
        input.append(Record(day, 3).player(tag.constData(), "Someone").opponent(day == 20 ? "Rival" : ""));
        input.append(Record(day, 3).tagged("hydra", "ring"));
    }
    // An army or base of "a-classificar" counts as missing. These two attacks raise each missing
    // count from 20 to 21 and leave the fully tagged count at 20.
    input += records(
        {Record(1, 3).tagged("hydra", "a-classificar"), Record(1, 3).tagged("a-classificar", "ring")});
    const CoverageReport report = TacticalWarInsights::coverage(input);
    EXPECT_EQ(report.attacks, 42);
    EXPECT_EQ(report.fullyTagged, 20);
    EXPECT_EQ(report.armyMissing, 21);
    EXPECT_EQ(report.baseMissing, 21);
    ASSERT_EQ(report.wars.size(), 8);
    // Wars are picked by date, not by the size of the gap: war 1 has three incomplete attacks,
    // more than any other, and is still not listed. The last two numbers are incomplete attacks
    // and total attacks.
    EXPECT_EQ(report.wars.front(),
              (WarGap{QStringLiteral("W20"), kDay0.addDays(20), QStringLiteral("Rival"), 1, 2}));
    EXPECT_EQ(report.wars.back().warKey, QStringLiteral("W13"));
    ASSERT_EQ(report.players.size(), 8);
    EXPECT_EQ(report.players[0], (PlayerGap{QStringLiteral("#X"), QStringLiteral("Someone"), 5, 5}));
    EXPECT_EQ(report.players[1].tag, QStringLiteral("#P1"));
    EXPECT_EQ(report.players[1].missing, 2);
    EXPECT_EQ(report.players[1].total, 22);
    // Fifteen players tie on one incomplete attack. #P6 is the one met first in the input; text
    // order would put #P10 ahead.
    EXPECT_EQ(report.players[2].tag, QStringLiteral("#P6"));

    EXPECT_EQ(TacticalWarInsights::coverage({}), CoverageReport());
}

TEST(TacticalDefenseByPlayer, NeedsThreeDefencesAndPutsTheWeakestFirst)
{
    // #A has two defences and drops out. #D held none of three, #B two of four and #C three of
    // six, so the last two tie at 0.5 although #B comes earlier in the input.
    const QList<DefenseRecord> input = defenses(2, defense("#A", 3)) + defenses(2, defense("#B", 3)) +
                                       defenses(2, defense("#B", 1)) + defenses(3, defense("#C", 3)) +
                                       defenses(3, defense("#C", 2)) + defenses(3, defense("#D", 3));
    const QList<DefenseLine> lines = TacticalWarInsights::defenseByPlayer(input);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].tag, QStringLiteral("#D"));
    EXPECT_EQ(lines[0].name, QStringLiteral("Name #D"));
    // Equal hold rates: more defences first.
    EXPECT_EQ(lines[1].tag, QStringLiteral("#C"));
    EXPECT_EQ(lines[1].stat.defenses, 6);
    EXPECT_EQ(lines[2].tag, QStringLiteral("#B"));
}

TEST(TacticalDefenseByBand, NeedsSixPositionedDefences)
{
    // Five of these eight records count: positions 1, 1, 5, 5 and 10 in a team of ten. The pair
    // from a team of two and the one at position 0 get no band; if either group counted, the
    // minimum of six would be reached.
    const QList<DefenseRecord> five = defenses(2, defense("#A", 3, 1)) + defenses(2, defense("#A", 1, 5)) +
                                      defenses(1, defense("#A", 2, 10)) +
                                      defenses(2, defense("#A", 3, 1, 2)) + defenses(1, defense("#A", 3, 0));
    EXPECT_TRUE(TacticalWarInsights::defenseByBand(five).empty());
    const auto bands = TacticalWarInsights::defenseByBand(five + defenses(1, defense("#A", 3, 8)));
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands.begin()->first, TargetBand::top);
    EXPECT_EQ(bands.at(TargetBand::top).holds, 0);
    EXPECT_EQ(bands.at(TargetBand::middle).holds, 2);
    EXPECT_EQ(bands.at(TargetBand::bottom).defenses, 2);
}

TEST(TacticalWarTallies, CountLostAndDrawnWarsAsWarsWithoutAWin)
{
    // A war counts once however many attacks it has, as war 1 shows. An empty or WAITING result is
    // no finished war, which leaves wars 1 to 4 with one win.
    const Records input =
        records({Record(1, 3).result("WIN"), Record(1, 3).result("WIN"), Record(2, 3).result("lose"),
                 Record(3, 3).result(" DRAW "), Record(4, 3).result("LOSS"), Record(5, 3).result(""),
                 Record(6, 3).result("WAITING")});
    EXPECT_EQ(TacticalWarInsights::overallWins(input), (WarTally{4, 1}));
    EXPECT_EQ(TacticalWarInsights::overallWins({}), (WarTally{0, 0}));

    // An army needs three different finished wars. Hydra just gets there with wars 1, 2 and 3, as
    // war 5 has no result. Queen has wars 1, 4, 6 and 7, three of them won; the unclassified base
    // in the first does not matter. The attack in war 8 has no army and adds no line.
    const Records armies =
        records({Record(1, 3).tagged("hydra", "ring").result("WIN"),
                 Record(2, 3).tagged("hydra", "ring").result("LOSE"),
                 Record(3, 3).tagged("hydra", "box").result("DRAW"),
                 Record(5, 3).tagged("hydra", "box").result("")}) +
        copies(5, Record(1, 3).tagged("golem", "ring").result("WIN")) +
        copies(5, Record(2, 3).tagged("golem", "ring").result("LOSE")) +
        records({Record(1, 3).tagged("queen", "a-classificar").result("WIN"),
                 Record(4, 3).tagged("queen", "ring").result("WIN"),
                 Record(6, 3).tagged("queen", "ring").result("WIN"),
                 Record(7, 3).tagged("queen", "ring").result("LOSS"), Record(8, 3).result("WIN")});
    const QList<ArmyResult> results = TacticalWarInsights::armyResults(armies);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0], (ArmyResult{QStringLiteral("queen"), 4, 3}));
    // Golem made ten attacks in only two wars.
    EXPECT_EQ(results[1], (ArmyResult{QStringLiteral("hydra"), 3, 1}));
}

TEST(TacticalTimeline, KeepsTheTwelveNewestWarsOldestFirst)
{
    Records input;
    const char *results[] = {"WIN", "LOSE", "DRAW", "LOSS", "WAITING"};
    // Shuffled days keep the order and the cut from leaning on the input; day 1 is the one
    // dropped. In each war the third attack has no army, so it counts towards the three attacks
    // but adds nothing to armies.
    for (int day : {7, 3, 13, 1, 9, 5, 11, 2, 12, 4, 10, 6, 8})
        input += records({Record(day, 3).tagged("hydra", "ring").result(results[day % 5]),
                          Record(day, 1).tagged(day % 2 ? "golem" : "hydra", "box").result(results[day % 5]),
                          Record(day, 0).result(results[day % 5])});
    const QList<WarPoint> points = TacticalWarInsights::timeline(input);
    ASSERT_EQ(points.size(), 12);
    EXPECT_EQ(points.front().date, kDay0.addDays(2));
    EXPECT_EQ(points.back().date, kDay0.addDays(13));
    for (const WarPoint &p : points)
        EXPECT_EQ(p.stat.attacks, 3);
    // Day 2 was drawn, day 5 won, day 6 lost as "LOSE", day 3 lost, day 4 waiting.
    EXPECT_FALSE(points[0].won);
    EXPECT_EQ(points[1].won, false);
    EXPECT_FALSE(points[2].won);
    EXPECT_EQ(points[3].won, true);
    EXPECT_EQ(points[4].won, false);
    EXPECT_EQ(points[0].armies.size(), 1);
    EXPECT_EQ(*points[0].armies.find(QStringLiteral("hydra")), 2);
    ASSERT_EQ(points[1].armies.size(), 2);
    // Both armies have one attack on day 3. Hydra, met first, leads although golem precedes it
    // alphabetically.
    EXPECT_EQ(points[1].armies.begin()->first, QStringLiteral("hydra"));
    EXPECT_EQ(*points[1].armies.find(QStringLiteral("golem")), 1);
    EXPECT_TRUE(TacticalWarInsights::timeline({}).isEmpty());
}

TEST(TacticalUsageShift, ComparesTheOlderAndNewerHalvesOfThePoints)
{
    // Five points: the first two against the last three. Hydra moves from 0.25 to 0.5; golem moves as
    // far the other way but comes later.
    const QList<WarPoint> five = {point({{"hydra", 1}, {"golem", 1}}), point({{"golem", 2}}),
                                  point({{"hydra", 2}}), point({{"golem", 2}}), point({{"queen", 0}})};
    // The older half sums to hydra 1 and golem 3, the newer to hydra 2 and golem 2. The middle
    // point belongs to the newer half; on the older side it would make hydra's old share 0.5.
    const auto shift = TacticalWarInsights::usageShift(five);
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->army, QStringLiteral("hydra"));
    EXPECT_DOUBLE_EQ(shift->oldShare, 0.25);
    EXPECT_DOUBLE_EQ(shift->newShare, 0.5);

    struct Case {
        const char *what;
        QList<WarPoint> points;
        std::optional<UsageShift> expected;
    };
    // Points without armies count towards the four that are needed but add nothing to a share. A
    // move of 0.15 is rejected while the 0.25 above passes. Direction is ignored: in the tie golem
    // falls from 1 to 0.25 and queen rises from 0 to 0.75, and the first one stays. In the last
    // case queen's move of 1 beats golem's 0.6.
    const Case cases[] = {
        {"0.3 to 0.45 is too little",
         {point({{"hydra", 3}, {"golem", 7}}), point({}), point({{"hydra", 9}, {"golem", 11}}), point({})},
         std::nullopt},
        {"three points", {point({{"hydra", 1}}), point({{"golem", 1}}), point({{"golem", 1}})}, std::nullopt},
        {"an older half without armies",
         {point({}), point({}), point({{"golem", 1}}), point({{"hydra", 1}})},
         std::nullopt},
        {"an army new in the newer half",
         {point({{"golem", 2}, {"hydra", 2}}), point({}), point({{"golem", 1}, {"hydra", 1}}),
          point({{"queen", 2}})},
         UsageShift{QStringLiteral("queen"), 0.0, 0.5}},
        {"an equal move keeps the army walked first",
         {point({{"golem", 4}}), point({}), point({{"golem", 1}}), point({{"queen", 3}})},
         UsageShift{QStringLiteral("golem"), 1.0, 0.25}},
        {"a strictly larger later move replaces",
         {point({{"golem", 6}, {"hydra", 4}}), point({}), point({{"queen", 10}}), point({})},
         UsageShift{QStringLiteral("queen"), 0.0, 1.0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TacticalWarInsights::usageShift(c.points), c.expected) << c.what;
}

} // namespace tactical_war_insights_test
