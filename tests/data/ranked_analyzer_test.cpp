// The stages of the ranked analysis: reading and pairing battles, season building, projections,
// member projections and cuts, the Legend I line, the rank estimate, the sections and the entry.

#include "core/json/json_document.h"
#include "core/l10n.h"
#include "data/ranked/ranked_analyzer.h"
#include "data/ranked/ranked_analyzer_parts.h"
#include "data/ranked/ranked_group_cuts.h"
#include "data/ranked/ranked_zones.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace ranked_analyzer_test {

namespace {

using namespace ranked_analyzer;
using ranked_cycle::kDay;
using ranked_cycle::kSecond;

// Qt gives milliseconds, and the factor 1000 turns them into the microseconds that a RankedInstant
// counts.
RankedInstant utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toMSecsSinceEpoch() * 1000;
}

// The caller owns the result. Written as doc(...).root(), the temporary document lasts only to the
// end of that full expression, so elements that are read later need a named document.
json::Document doc(const std::string &text)
{
    auto d = json::Document::parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(json::Document());
}

// Monday 6 October 2025, 05:00 UTC. In seconds this is 1759726800, the season id used below for
// the same week.
const RankedInstant kMonday = utc(2025, 10, 6, 5);
// This is a span of two instants. The length of a week has the same name in another namespace and
// is therefore always written ranked_cycle::kWeek here.
const RankedSpan kWeek{kMonday, kMonday + ranked_cycle::kWeek};

Log log(bool attack, std::optional<RankedInstant> at, const char *opponent, qint64 stars, qint64 destruction,
        qint64 trophies)
{
    return Log{attack, at, QString::fromLatin1(opponent), stars, destruction, trophies};
}

// Fields that are not passed, such as the duration and the share code, keep their defaults; tests
// that need them set them afterwards.
Entry entry(bool attack, std::optional<RankedInstant> at, const char *opponent, qint64 stars, qint64 destruction,
            bool legend = false)
{
    Entry e;
    e.attack = attack;
    e.legend = legend;
    e.time = at;
    e.opponentTag = QString::fromLatin1(opponent);
    e.stars = stars;
    e.destruction = destruction;
    return e;
}

// The tag fills the first two fields, since the tests tell members apart by tag alone.
Member member(const char *tag, qint64 trophies, qint64 attacks = 0, qint64 defenses = 0)
{
    return Member{QString::fromLatin1(tag), QString::fromLatin1(tag), trophies, attacks, defenses};
}

} // namespace

TEST(RankedAnalyzerRecords, TheBattleListMergesTheLogAndTheStoredBattles)
{
    const json::Document d = doc(R"({"battleLog":[
        {"battleType":"RaNkEd","battleTimestamp":"20251008T100000.000Z","opponentPlayerTag":"#a","attack":true,"opponentTownHallLevel":16},
        {"battleType":"ranked","battleTimestamp":"20251008T100000.000Z","opponentPlayerTag":"#a","attack":true},
        {"battleType":"homeVillage","battleTimestamp":"20251008T110000.000Z"},
        {"battleTimestamp":"20251008T110000.000Z"},
        {"battleType":"legend","opponentPlayerTag":"#u1"}],
      "storedBattles":[
        {"time":"2025-10-08T10:00:00.000Z","opponentTag":"#A","attack":true},
        {"time":"2025-10-08T10:00:00.000Z","opponentTag":"#A","attack":false},
        {"time":"2025-10-09T10:00:00.000Z","opponentTag":"#N"},
        {"opponentTag":"#u2"}]})");
    const std::vector<Entry> list = entries(d.root());
    // Nine records give six entries: the home village battle and the one without a type are
    // dropped, and the stored attack on #A is the one already in the log. The assertion also
    // guards the indexing below.
    ASSERT_EQ(list.size(), 6);
    // Newest first: the battle of 9 October leads, although it is among the stored ones. Entries
    // without a time go to the end, those of the log before the stored ones.
    EXPECT_EQ(list[0].opponentTag, QStringLiteral("#N"));
    EXPECT_EQ(list[1].opponentTag, QStringLiteral("#A"));
    // The reply says 16 and the entry is expected to hold 17, one more than the number sent.
    EXPECT_EQ(list[1].opponentTownHallLevel, 17);
    EXPECT_EQ(list[2].opponentTag, QStringLiteral("#A")); // two identical log entries stay
    EXPECT_FALSE(list[3].attack);                         // the stored defence is another battle
    // Tags are put in upper case on reading. This is also what lets "#a" from the log match the
    // stored "#A".
    EXPECT_EQ(list[4].opponentTag, QStringLiteral("#U1"));
    EXPECT_TRUE(list[4].legend);
    EXPECT_EQ(list[5].opponentTag, QStringLiteral("#U2"));
    EXPECT_FALSE(list[5].opponentTownHallLevel.has_value());
}

TEST(RankedAnalyzerRecords, PairingTakesTheNearestLogWithinTwentyMinutes)
{
    ArmyMemo armies(ArmyCatalog::builtIn());
    const RankedInstant t = utc(2025, 10, 8, 10);
    // 1200 seconds is exactly twenty minutes, and the limit itself still pairs; one second more,
    // in the next list, does not.
    const QList<Log> pool = {log(true, t + 1200 * kSecond, "#A", 2, 74, 30)};
    EXPECT_FALSE(matchBattles({entry(true, t, "#A", 2, 74)}, pool, armies)[0].estimated);
    const QList<Log> far = {log(true, t + 1201 * kSecond, "#A", 2, 74, 30)};
    // Without a partner the battle takes no trophies from the log's 30; it is marked as estimated
    // and gets 24 for 2 stars and 74 percent.
    const Battle estimated = matchBattles({entry(true, t, "#A", 2, 74)}, far, armies)[0];
    EXPECT_TRUE(estimated.estimated);
    EXPECT_EQ(estimated.trophies, 24);

    // A log can be used once. The first battle takes the one 100 seconds away, worth 2, and the
    // equal second battle is left with the one 300 seconds away, worth 1.
    const QList<Log> two = {log(true, t + 300 * kSecond, "#A", 2, 74, 1), log(true, t - 100 * kSecond, "#A", 2, 74, 2)};
    const auto battles = matchBattles({entry(true, t, "#A", 2, 74), entry(true, t, "#A", 2, 74)}, two, armies);
    EXPECT_EQ(battles[0].trophies, 2);
    EXPECT_EQ(battles[1].trophies, 1);
    // Equal distance: the first log of the pool (the current group's come first).
    const QList<Log> tie = {log(true, t + 60 * kSecond, "#A", 2, 74, 5), log(true, t - 60 * kSecond, "#A", 2, 74, 6)};
    EXPECT_EQ(matchBattles({entry(true, t, "#A", 2, 74)}, tie, armies)[0].trophies, 5);
    // A missing time pairs at distance 0.
    EXPECT_FALSE(matchBattles({entry(true, std::nullopt, "#A", 2, 74)}, far, armies)[0].estimated);
}

TEST(RankedAnalyzerRecords, UnpairedBattlesGetEstimatedTrophies)
{
    ArmyMemo armies(ArmyCatalog::builtIn());
    // An empty pool forces an estimate for each battle. Outside Legend a defence earns trophies,
    // 40 for no stars at 30 percent and 0 for a full loss, while the Legend defence in the last
    // entry costs 10.
    const auto b = matchBattles({entry(true, {}, "#A", 2, 74), entry(false, {}, "#B", 3, 100),
                                 entry(false, {}, "#C", 0, 30), entry(false, {}, "#D", 1, 50, true)},
                                {}, armies);
    EXPECT_EQ(b[0].trophies, 24);
    EXPECT_EQ(b[1].trophies, 0);
    EXPECT_EQ(b[2].trophies, 40);
    EXPECT_EQ(b[3].trophies, -10);
}

TEST(RankedAnalyzerRecords, ClosingTrophiesAndGroupBattles)
{
    Group group;
    // The trophies rise from 0 to 990, so the members are in the wrong order for a ranking and the
    // result depends on sorting them.
    for (int k = 0; k < 100; ++k)
        group.members.append(member("#M", k * 10));
    // From the top, place 85 is 84 steps of 10 below 990, which is 150.
    EXPECT_EQ(closingTrophies(group, 85), 150);
    // With 84 members there is no place 85, so the result is empty instead of the last member's
    // trophies.
    group.members.resize(84);
    EXPECT_FALSE(closingTrophies(group, 85).has_value());
    EXPECT_FALSE(closingTrophies(std::nullopt, 85).has_value());

    // Each battle is a list of time in seconds, kind and trophies. The oversized time, the list
    // with one element and the plain text are dropped, as is the player with an empty tag; "#a"
    // and "#A" are joined under one key.
    const json::Document d = doc(R"([{"playerTag":"#a","battles":[[1759900000,1,30],[9000000000000000,1,5],[1759900001,2,"12"],[1],"x"]},
                                     {"playerTag":"","battles":[[1,1,1]]},{"playerTag":"#A","battles":[[1759900002,0,-3]]}])");
    const auto battles = groupBattlesFrom(d.root());
    ASSERT_TRUE(battles.has_value());
    ASSERT_EQ(battles->size(), 1);
    const QList<GroupBattle> a = battles->value(QStringLiteral("#A"));
    ASSERT_EQ(a.size(), 3);
    EXPECT_TRUE(a[0].attack);
    // The kind 2 is not an attack; of the kinds checked here only 1 is.
    EXPECT_FALSE(a[1].attack);
    EXPECT_EQ(a[1].trophies, 12);
    EXPECT_EQ(a[2].trophies, -3);
    // An object instead of a list gives no result at all, which differs from a readable list
    // without battles.
    EXPECT_FALSE(groupBattlesFrom(doc("{}").root()).has_value());
}

TEST(RankedAnalyzerSeason, MissedLegendDefensesAreEstimatedOnFullAttackDays)
{
    // Builds the logs of one day: the given number of equal attacks, then one defence for each
    // trophy value passed.
    auto day = [](int attacks, std::vector<qint64> defenses) {
        QList<Log> logs;
        for (int k = 0; k < attacks; ++k)
            logs.append(log(true, {}, "#A", 3, 100, 40));
        for (qint64 t : defenses)
            logs.append(log(false, {}, "#B", 1, 50, t));
        return logs;
    };
    // Eight attacks make a full day. Day 3 has only seven, day 4 has no defence from which to take
    // an average, and day 5 is still running, so days 1 and 2 are the only ones to get an
    // estimate.
    const LogsByDay days = {{1, day(8, {-10, -20, -5, -15, -11})}, {2, day(8, {-5, -5, -5, -5})},
                            {3, day(7, {-5})},                     {4, day(8, {})},
                            {5, day(8, {-5})}};
    const MissedDefenses missed = missedLegendDefenses(days, 5, 1);
    // The pair holds the number of missed defences and their trophies. Five defences with a sum of
    // -61 average -12.2, and the expected -36 is 3 times -12; rounding 3 times -12.2, or -36.6,
    // would give -37.
    EXPECT_EQ(missed.at(1), (std::pair<qint64, qint64>{3, -36}));
    EXPECT_EQ(missed.at(2), (std::pair<qint64, qint64>{4, -20}));
    EXPECT_FALSE(missed.count(3));
    EXPECT_FALSE(missed.count(4));
    EXPECT_FALSE(missed.count(5)); // today
    // The last argument is the first day that counts, so starting at 2 leaves out day 1. Without a
    // start day nothing is estimated.
    EXPECT_FALSE(missedLegendDefenses(days, 5, 2).count(1));
    EXPECT_TRUE(missedLegendDefenses(days, 5, std::nullopt).empty());
}

TEST(RankedAnalyzerSeason, AWeeklyBattleStartsItsDurationAndTwoMinutesBeforeItsTime)
{
    Battle weekly;
    // The start is found by going back 180 seconds for the duration and 120 more: 60 - 300 puts it
    // 240 seconds before Monday's change, in the week before.
    weekly.entry = entry(true, kMonday + 60 * kSecond, "#A", 1, 1);
    weekly.entry.durationSeconds = 180;
    Battle legend;
    legend.entry = entry(true, kMonday + 60 * kSecond, "#A", 1, 1, true);
    Battle untimed;
    const std::vector<Battle> battles = {weekly, legend, untimed};
    // The result points into the vector passed in, so battles must stay alive and unchanged while
    // it is used. The Legend battle is placed by its own time, and the one without a time belongs
    // to no cycle.
    const auto in = inCycle(battles, kWeek);
    ASSERT_EQ(in.size(), 1);
    EXPECT_TRUE(in[0]->entry.legend);
    // The weekly battle that is missing above turns up here, in the week before.
    EXPECT_EQ(inCycle(battles, ranked_cycle::weekOf(kMonday - kDay)).size(), 1);
}

TEST(RankedAnalyzerSeason, ARunningWeekWithoutItsGroupOrInAnotherWeek)
{
    SeasonInput in;
    in.current = true;
    // Wednesday 12:00 UTC, two days and seven hours after the change, and so the third day of the
    // week.
    in.now = kMonday + 2 * kDay + 7 * 3600 * kSecond;
    in.reference = in.now;
    in.seasonId = 1759122000; // the week before
    in.tier = Tier{105000032, QStringLiteral("Legend II"), {}};
    in.battleCap = 30;
    // The season id names a week that does not contain now, so there is no current day and no
    // projection, although the season is flagged as current. The seven days are still listed.
    const Season other = buildSeason(in);
    EXPECT_FALSE(other.currentDay.has_value());
    EXPECT_FALSE(other.projection.has_value());
    EXPECT_FALSE(other.standings.has_value());
    EXPECT_EQ(other.days.size(), 7);

    // The id of the running week, kMonday in seconds. Only this changes, and the current day
    // appears.
    in.seasonId = 1759726800;
    const Season alone = buildSeason(in);
    EXPECT_EQ(alone.currentDay, 3);
    EXPECT_EQ(alone.trophies, 0);
    EXPECT_EQ(alone.startTrophies, 0);
    EXPECT_FALSE(alone.rank.has_value());
    EXPECT_EQ(alone.groupSize, 0);
    EXPECT_FALSE(alone.standings.has_value());
    EXPECT_FALSE(alone.promotion.has_value());
    // A cap of 30 was passed in, but it is reported only together with standings, and without a
    // group there are none.
    EXPECT_FALSE(alone.battleCap.has_value());
    const json::Ordered j = alone.toJson();
    // Two kinds of absence in the output: the group tag stays as a key with null, while promotion
    // and preparing are left out altogether.
    EXPECT_EQ(j.at("leagueGroupTag"), nullptr);
    EXPECT_FALSE(j.contains("promotion"));
    EXPECT_FALSE(j.contains("preparing"));

    // Without a tier the season is still handled as a weekly one, and the tier is written as null.
    in.tier.reset();
    in.battleCap.reset();
    const json::Ordered untiered = buildSeason(in).toJson();
    EXPECT_EQ(untiered.at("leagueTier"), nullptr);
    EXPECT_EQ(untiered.at("cycle").at("kind"), "WEEKLY");
}

TEST(RankedAnalyzerSeason, RankStandingsAndPreparing)
{
    SeasonInput in;
    in.current = true;
    in.now = kMonday + kDay;
    in.reference = in.now;
    in.seasonId = 1759726800;
    in.tag = QStringLiteral("#ME");
    in.tier = Tier{105000032, QStringLiteral("Legend II"), {}};
    in.battleCap = 30;
    Group group;
    group.members = {member("#A", 300, 0, 2), member("#B", 200, 0, 1), member("#ME", 100, 0, 1), member("#C", 100),
                     member("#D", 50)};
    // The input keeps a pointer to the group, not a copy, so each change to group below is seen by
    // the next buildSeason(). The group must outlive the input.
    in.group = &group;
    Season s = buildSeason(in);
    EXPECT_EQ(s.rank, 3);
    // Defences only: no standings, and the cap goes with them.
    EXPECT_FALSE(s.standings.has_value());
    EXPECT_FALSE(s.battleCap.has_value());

    // A single attack by any member, here #B, is enough for the standings and the cap to appear.
    group.members[1].attacks = 1;
    s = buildSeason(in);
    ASSERT_TRUE(s.standings.has_value());
    EXPECT_EQ(s.standings->size(), 5);
    // The row of the player's own tag is marked; the other rows do not carry the key at all, so a
    // reader must test for its presence.
    EXPECT_EQ(s.standings->at(2).at("me"), true);
    EXPECT_FALSE(s.standings->at(0).contains("me"));
    EXPECT_EQ(s.battleCap, 30);

    // Sets everyone back to 0 trophies, attacks and defences. The byte array made by toLatin1()
    // lives until the statement ends, so the pointer taken from it is valid during the call.
    for (Member &m : group.members)
        m = member(m.tag.toLatin1().constData(), 0);
    s = buildSeason(in);
    // When all members stand at 0 a rank would mean nothing, so it is left empty and the season is
    // marked as preparing, while the standings are kept.
    EXPECT_FALSE(s.rank.has_value());
    EXPECT_TRUE(s.preparing);
    EXPECT_TRUE(s.standings.has_value());
    EXPECT_EQ(s.toJson().at("preparing"), true);
}

TEST(RankedAnalyzerSeason, LegendOneWithoutBattlesAndAPreviousTournamentWithoutThem)
{
    // The season id of a Legend tournament is its end: 1762146000 is 3 November, 05:00 UTC, 28
    // days after kMonday.
    const json::Document player = doc(R"({"trophies":5000,"legendStatistics":{"currentSeason":{}},"currentLeagueSeasonId":1762146000})");
    const json::Document history = doc(R"([{"leagueSeasonId":1759726800,"leagueTierId":105000034,"leagueTrophies":5500,"placement":9120}])");
    const Tier tier{105000034, QStringLiteral("Legend League"), {}};
    const TierLookup lookup = {{tier.id, tier}};
    const RankedInstant now = utc(2025, 10, 22, 10);
    const auto [current, previous] = buildLegend(player.root(), QStringLiteral("#ME"), tier, lookup,
                                                 json::elements(history.root()), {}, now, Averages{}, std::nullopt);
    // The tournament began on 6 October, so 22 October at 10:00 falls on day 17, and the list of
    // days stops there.
    EXPECT_EQ(current.currentDay, 17);
    EXPECT_EQ(current.index, 3);
    ASSERT_EQ(current.days.size(), 17);
    // Without battles the course of the earlier days is unknown, so they hold null instead of 0.
    // Only today can be filled in, from the player's present trophies.
    for (size_t k = 0; k < 16; ++k)
        EXPECT_TRUE(current.days[k].at("cumulative").is_null()) << k;
    EXPECT_EQ(current.days[16].at("cumulative"), 5000);
    EXPECT_EQ(current.trophies, 5000);
    ASSERT_TRUE(previous.has_value());
    // A finished tournament lists all 28 days. Its rank and trophies come from the history record,
    // since there are no battles to add up.
    EXPECT_EQ(previous->days.size(), 28);
    for (const auto &d : previous->days)
        EXPECT_TRUE(d.at("cumulative").is_null());
    EXPECT_EQ(previous->rank, 9120);
    EXPECT_EQ(previous->trophies, 5500);
}

TEST(RankedAnalyzerProjection, CapsPriorsAndExpectedAverages)
{
    const Tier l2{105000032, QStringLiteral("Legend II"), {}};
    // The first two records have no usable cap and the third is for another tier, so the search
    // goes on to the last one, whose "26" is read from text.
    const json::Document history = doc(R"([{"leagueTierId":105000032,"maxBattles":0},{"leagueTierId":105000032,"maxBattles":"word"},
                                           {"leagueTierId":105000031,"maxBattles":12},{"leagueTierId":105000032,"maxBattles":"26"}])");
    EXPECT_EQ(weeklyCap(l2, json::elements(history.root())), 26);
    // With no history the cap follows from the tier's name: 30 for Legend II and 24 for Legend
    // III, the latter even with the unrelated id 1.
    EXPECT_EQ(weeklyCap(l2, {}), 30);
    EXPECT_EQ(weeklyCap(Tier{1, QStringLiteral("Legend III"), {}}, {}), 24);
    EXPECT_FALSE(weeklyCap(std::nullopt, {}).has_value());

    LogStats four;
    four.count = 4;
    four.avgTrophies = 30;
    // The prior of 20 counts like 2 extra battles: (4 * 30 + 2 * 20) / 6 = 26.67.
    EXPECT_NEAR(expectedAvg(four, 20.0, 5, 2), 26.666666, 1e-5);
    EXPECT_EQ(expectedAvg(LogStats{}, 20.0, 5, 2), 20);
    // A prior of 0 counts as none. With no battles either, the third argument, 5, is used; with
    // battles, their own average stands undiluted.
    EXPECT_EQ(expectedAvg(LogStats{}, 0.0, 5, 2), 5);
    EXPECT_EQ(expectedAvg(four, 0.0, 5, 2), 30);

    const json::Document same = doc(R"([{"leagueSeasonId":45,"leagueTierId":105000032}])");
    const QList<Log> previous = {log(true, {}, "#A", 3, 100, 40), log(true, {}, "#A", 3, 100, 20), log(false, {}, "#B", 0, 0, 10)};
    // Season 45 is in the history with the same tier, so last week's logs are used: attacks (40 +
    // 20) / 2 = 30 and defences 10. Season 44 is not found there, and the averages passed in take
    // over.
    const auto prior = projectionPrior(previous, 45, l2, json::elements(same.root()), Averages{1, 2});
    EXPECT_EQ(prior->attack, 30);
    EXPECT_EQ(prior->defense, 10);
    EXPECT_EQ(projectionPrior(previous, 44, l2, json::elements(same.root()), Averages{1, 2})->attack, 1);
    EXPECT_FALSE(projectionPrior(previous, 45, Tier{1, QStringLiteral("Legend League"), {}}, {}, {}).has_value());
}

TEST(RankedAnalyzerProjection, RemainingBattlesAndThePace)
{
    ProjectionInput legend;
    legend.legend = true;
    legend.cycle = ranked_cycle::tournamentOf(kMonday);
    // Day 26 of 28 leaves two full days of 8 attacks and 8 defences. Today adds 5 attacks and no
    // defences, which gives 21 and 16.
    legend.currentDay = 26;
    legend.todayAttacks = 3;
    legend.todayDefenses = 8;
    const json::Ordered l = project(legend);
    EXPECT_EQ(l.at("remainingAttacks"), 21);
    EXPECT_EQ(l.at("remainingDefenses"), 16);

    ProjectionInput weekly;
    weekly.cycle = kWeek;
    weekly.weekStart = kMonday;
    // The cap applies to attacks and defences separately: 14 attacks at 30.25 and 12 defences at
    // 10.5 bring 423.5 + 126 = 549.5 on top of the 100 trophies held.
    weekly.battleCap = 24;
    weekly.attacks.count = 10;
    weekly.attacks.avgTrophies = 30.25;
    weekly.defenses.count = 12;
    weekly.defenses.avgTrophies = 10.5;
    weekly.trophies = 100;
    weekly.currentDay = 3;
    const json::Ordered w = project(weekly);
    EXPECT_EQ(w.at("method"), "BATTLE_CAP");
    EXPECT_EQ(w.at("finalTrophies"), 650); // 549.5 rounds to 550 (even)
    EXPECT_EQ(w.at("basis"), "player");

    ProjectionInput pace;
    pace.cycle = kWeek;
    pace.weekStart = kMonday;
    // Two and a half days; multiplying before dividing keeps the half in integer arithmetic. The
    // 300 trophies gained make 120 a day, and 4.5 days more bring 540, so 400 becomes 940.
    pace.now = kMonday + kDay * 5 / 2;
    pace.startTrophies = 100;
    pace.trophies = 400;
    pace.currentDay = 3;
    const json::Ordered p = project(pace);
    EXPECT_EQ(p.at("method"), "PACE");
    EXPECT_EQ(p.at("finalTrophies"), 940);
    // No cap was given, so the number of battles left is unknown and is written as null; the
    // forecast rests on trophies over time alone.
    EXPECT_EQ(p.at("remainingAttacks"), nullptr);
    EXPECT_EQ(p.at("basis"), nullptr);
    pace.now = kMonday + 3600 * kSecond;
    pace.trophies = 110;
    pace.startTrophies = 100;
    // One hour counts as half a day: 10 / 0.5 × (7 days − 1 h).
    EXPECT_EQ(project(pace).at("finalTrophies"), 110 + ranked_cycle::roundEvenWhole(20.0 * (7 - 1.0 / 24)));

    // Each day adds 12.5. The halves go to the even neighbour, so 112.5 becomes 112 but 137.5
    // becomes 138.
    EXPECT_EQ(linearPoints(100, 150, 3, 7).dump(),
              R"([{"day":3,"cumulative":100},{"day":4,"cumulative":112},{"day":5,"cumulative":125},{"day":6,"cumulative":138},{"day":7,"cumulative":150}])");
    // When the first day is also the last there is no span to divide by, and the one point takes
    // the final value.
    EXPECT_EQ(linearPoints(100, 150, 7, 7).dump(), R"([{"day":7,"cumulative":150}])");
}

TEST(RankedAnalyzerProjection, MemberProjections)
{
    using ranked_group_cuts::projectMember;
    QList<GroupBattle> battles;
    for (int k = 0; k < 10; ++k)
        battles.append(GroupBattle{true, kMonday + kSecond, 32});
    for (int k = 0; k < 8; ++k)
        battles.append(GroupBattle{false, kMonday + kSecond, 15});
    // The group averages of 27.5 per attack and 12.5 per defence join in like two more battles:
    // (320 + 55) / 12 = 31.25 and (120 + 25) / 10 = 14.5.
    const auto half = projectMember({10, 8, QStringLiteral("#A"), 300}, 30, battles, false,
                                    kMonday + ranked_cycle::kWeek / 2, kWeek);
    EXPECT_DOUBLE_EQ(half.defenseAvg, 14.5);
    EXPECT_DOUBLE_EQ(half.attackAvg, 31.25);
    // Of the 20 attacks left only 18.4 are expected to be made, while all 22 defences count in
    // full: 300 + 575 + 319 = 1194.
    EXPECT_NEAR(half.projected, 300 + 18.4 * 31.25 + 22 * 14.5, 1e-9);
    EXPECT_EQ(ranked_cycle::roundAwayWhole(half.projected), 1194);
    EXPECT_EQ(half.basis, QStringLiteral("player"));
    EXPECT_EQ(half.source, QStringLiteral("week"));

    // With no logged battles the attack trophies are worked out from the total: 180 less 4
    // defences at 12.5 leaves 130 for 5 attacks. The group average then weighs like 6 more
    // attacks, 6 * 27.5 = 165, hence the division by 11.
    const auto unlogged = projectMember({5, 4, QStringLiteral("#B"), 180}, 30, {}, false, kMonday, kWeek);
    EXPECT_NEAR(unlogged.attackAvg, (130 + 165) / 11.0, 1e-9);
    EXPECT_EQ(unlogged.basis, QStringLiteral("mixed"));

    // A member without a battle is given the group averages. A quarter into the week, 84 percent
    // of the 30 attacks are still expected.
    const auto idle = projectMember({0, 0, QStringLiteral("#C"), 0}, 30, {}, false,
                                    kMonday + ranked_cycle::kWeek / 4, kWeek);
    EXPECT_NEAR(idle.projected, 30 * 0.84 * 1 * 27.5 + 30 * 12.5, 1e-9);
    EXPECT_EQ(idle.source, QStringLiteral("group"));
    EXPECT_EQ(idle.basis, QStringLiteral("group"));
    // The same idle member near the end of the week: far fewer attacks are expected, by the
    // factors 0.658 and 0.7, but the 30 defences are not reduced.
    const auto late = projectMember({0, 0, QStringLiteral("#C"), 0}, 30, {}, false,
                                    kMonday + ranked_cycle::kWeek * 9 / 10, kWeek);
    EXPECT_NEAR(late.projected - 30 * 12.5, 30 * 0.658 * 0.7 * 27.5, 1e-6);
    // Without the time and the week, the attacks of an idle member add nothing to the forecast;
    // the average is still reported.
    const auto noWeek = projectMember({0, 0, QStringLiteral("#C"), 7}, 30);
    EXPECT_EQ(noWeek.projected, 7 + 30 * 12.5);
    EXPECT_EQ(noWeek.attackAvg, 27.5);
    // The flag says that the battles are last week's. One attack of 40 is blended with two at the
    // group average: (40 + 55) / 3.
    const auto lastOnly = projectMember({0, 0, QStringLiteral("#C"), 0}, 30, {GroupBattle{true, kMonday - kDay, 40}},
                                        true, kMonday, kWeek);
    EXPECT_EQ(lastOnly.source, QStringLiteral("last"));
    EXPECT_NEAR(lastOnly.attackAvg, (40 + 55) / 3.0, 1e-9);
}

TEST(RankedAnalyzerProjection, CutsRoundDifferentlyAndNeedCoverage)
{
    using namespace ranked_group_cuts;
    QList<MemberSummary> members;
    QHash<QString, MemberProjection> projections;
    // The .5 values are there to show the direction of rounding; place 3 with 700.5 decides the
    // promotion cut.
    const double values[] = {900.4, 800.5, 700.5, 600, 500};
    for (int k = 0; k < 5; ++k) {
        const QString tag = QStringLiteral("#M%1").arg(k);
        members.append({10, 0, tag, 0});
        projections.insert(tag, MemberProjection{values[k], 0, 0, {}, {}});
    }
    const auto promotion = estimateCut(projections, true, members, QStringLiteral("#M4"), false, std::nullopt, 500,
                                       10, 10, 3, 400, 30);
    ASSERT_TRUE(promotion.has_value());
    // For promotion 700.5 is rounded up to 701, and one trophy more is needed to pass that member,
    // so the cut is 702.
    EXPECT_EQ(promotion->cutTrophies, 702);
    EXPECT_EQ(promotion->missing, 302);
    EXPECT_TRUE(promotion->reachable); // 400 + 400 + 150
    EXPECT_EQ(promotion->toJson().dump(),
              R"({"slots":3,"cutTrophies":702,"missing":302,"projectedFinal":500,"reachable":true})");

    // The demotion cut blends toward last week's closing trophies and rounds half to even.
    QList<MemberSummary> full;
    QHash<QString, MemberProjection> flat;
    for (int k = 0; k < 12; ++k) {
        const QString tag = QStringLiteral("#F%1").arg(k);
        full.append({30, 0, tag, 0});
        flat.insert(tag, MemberProjection{700.5, 0, 0, {}, {}});
    }
    // The same 700.5 goes to the even 700 here, plus one gives 701. No closing value from last
    // week is passed, so nothing is blended in.
    EXPECT_EQ(estimateCut(flat, false, full, QStringLiteral("#X"), false, std::nullopt, 0, {}, {}, 3, 0, 30)->cutTrophies,
              701);

    QList<MemberSummary> group;
    // Only 20 of 100 members have made their 30 attacks, which is a fifth of the group's attacks.
    for (int k = 0; k < 100; ++k)
        group.append({k < 20 ? 30 : 0, 0, QStringLiteral("#G%1").arg(k), 0});
    EXPECT_FALSE(estimateCut({}, false, group, QStringLiteral("#G0"), false, std::nullopt, 0, {}, {}, 85, 0, 30));
    // With last week's closing value of 650 there is something to rest on, and the same thinly
    // played group does get a cut.
    EXPECT_TRUE(estimateCut({}, false, group, QStringLiteral("#G0"), false, 650, 0, {}, {}, 85, 0, 30));
    // No cut either for a place beyond the size of the group, 101 of 100, or, in the next call,
    // for a battle cap of 0.
    EXPECT_FALSE(estimateCut({}, true, group, QStringLiteral("#G0"), false, {}, 0, {}, {}, 101, 0, 30));
    EXPECT_FALSE(estimateCut({}, true, group, QStringLiteral("#G0"), false, {}, 0, {}, {}, 3, 0, 0));
}

TEST(RankedAnalyzerProjection, TheLegendOneLineAndTheRankEstimate)
{
    Season s;
    s.trophies = 4900;
    s.currentDay = 3;
    s.week = kWeek;
    json::Ordered day = json::Ordered::object();
    day["day"] = 3;
    day["attacks"] = 3;
    day["defenses"] = 8;
    s.days.push_back(day);
    // In Legend the defence average is negative, because defences cost trophies there.
    s.projection = json::Ordered{{"avgAttackTrophies", 30}, {"avgDefenseTrophies", -15}};
    const json::Document cut = doc(R"({"trophies":5000,"computedAt":"2025-10-08T06:00:00Z"})");
    // The forecast runs to the end of the week, not of the tournament. Day 3 leaves 5 + 32 = 37
    // attacks and 32 defences: 4900 + 37 * 30 - 32 * 15 = 5530, which is above the line of 5000.
    const auto line = legendDemotion(s, cut.root(), utc(2025, 10, 8, 10));
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->dump(),
              R"({"slots":10000,"cutTrophies":5000,"missing":100,"projectedFinal":5530,"reachable":true,"computedAt":"2025-10-08T06:00:00Z"})");
    // A line of 0 trophies is no line, and a reply that is not an object is treated in the same
    // way.
    EXPECT_FALSE(legendDemotion(s, doc(R"({"trophies":0})").root(), utc(2025, 10, 8, 10)).has_value());
    EXPECT_FALSE(legendDemotion(s, doc("[]").root(), utc(2025, 10, 8, 10)).has_value());
    EXPECT_EQ(s.withDemotion(std::nullopt).demotion, std::nullopt);

    const json::Document reply = doc(R"({"estimatedGlobalRank":48210,"estimatedBelowRank":12000})");
    // A rank that is already known keeps both estimates out, the lower bound included.
    const json::Ordered ranked = withRankEstimate(json::Ordered{{"rank", 7}}, reply.root());
    EXPECT_EQ(ranked.dump(), R"({"rank":7})");
    // With only the lower bound at hand the rank stays null and is not marked as estimated.
    const json::Ordered below = withRankEstimate(json::Ordered{{"rank", nullptr}}, doc(R"({"estimatedBelowRank":12000})").root());
    EXPECT_EQ(below.dump(), R"({"rank":null,"rankBelow":12000})");
    const json::Ordered estimated = withRankEstimate(json::Ordered{{"rank", nullptr}}, reply.root());
    EXPECT_EQ(estimated.dump(), R"({"rank":48210,"rankEstimated":true,"rankBelow":12000})");
}

TEST(RankedAnalyzerProjection, LegendLevelsAndZonesInThreeLanguages)
{
    using namespace ranked_zones;
    // "Legend League" carries no level. The others show that capitals, trailing spaces and both
    // Roman and ordinary digits are accepted.
    EXPECT_FALSE(legendLevel(QStringLiteral("Legend League")).has_value());
    EXPECT_EQ(legendLevel(QStringLiteral("LEGEND III ")), 3);
    EXPECT_EQ(legendLevel(QStringLiteral("Legend 2")), 2);
    EXPECT_EQ(legendLevel(QStringLiteral("Legend I")), 1);
    EXPECT_EQ(rankedPromotionSlots(QStringLiteral("Legend II")), 3);
    EXPECT_EQ(rankedPromotionSlots(QStringLiteral("Legend III")), 5);
    EXPECT_EQ(rankedSafeSlots(QStringLiteral("Legend III")), 85);
    EXPECT_FALSE(rankedSafeSlots(QStringLiteral("Legend I")).has_value());
    // The language is shared by the process, so it is remembered here and put back at the end.
    const QString was = L10n::lang();
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(rankedZoneOf(QStringLiteral("Legend II"), 3)->second, QStringLiteral("Promotion zone (top 3)"));
    EXPECT_FALSE(rankedZoneOf(QStringLiteral("Legend II"), 4).has_value());
    // The first half of the pair is true for promotion and false for demotion. Ranks between the
    // two zones, such as 4, give no zone; with 85 safe places, demotion starts at 86.
    EXPECT_FALSE(rankedZoneOf(QStringLiteral("Legend II"), 86)->first);
    EXPECT_TRUE(rankedZoneOf(QStringLiteral("Legend III"), 5)->first);
    EXPECT_FALSE(rankedZoneOf(QStringLiteral("Legend I"), 10000).has_value());
    EXPECT_EQ(rankedZoneOf(QStringLiteral("Legend I"), 10001)->second, QStringLiteral("Demotion zone (below rank 10,000)"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(rankedZoneOf(QStringLiteral("Legend II"), 90)->second, QStringLiteral("Zona de rebaixamento (86º ao 100º)"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(rankedZoneOf(QStringLiteral("Legend III"), 1)->second, QStringLiteral("Zona de ascenso (top 5)"));
    L10n::setLang(was);
}

TEST(RankedAnalyzerSections, BattlesStatisticsAndTheDefenceSummary)
{
    Battle b;
    b.entry = entry(true, std::nullopt, "#A", 2, 60);
    // The code cannot be used as an army and no army was set on the battle, so key and label are
    // null, but the text itself is passed on as it was sent.
    b.entry.armyShareCode = QStringLiteral("nonsense");
    const json::Ordered battle = toBattle(b);
    EXPECT_EQ(battle.at("timestamp"), nullptr);
    EXPECT_EQ(battle.at("armyKey"), nullptr);
    EXPECT_EQ(battle.at("armyLabel"), nullptr);
    EXPECT_EQ(battle.at("armyShareCode"), "nonsense");

    // No battles must not lead to a division by zero: the averages come out as 0.0, and the
    // decimals keep them apart from the whole-number counts.
    EXPECT_EQ(stats({}).toJson().dump(),
              R"({"count":0,"trophies":0,"avgTrophies":0.0,"avgStars":0.0,"avgDestruction":0.0,"threeStars":0,"twoStars":0,"oneStar":0,"zeroStars":0})");

    std::vector<Battle> defenses;
    // The stars also serve as seconds, so the battles are not in order of time. The earliest is
    // the one with 0 stars, exactly at 05:00:00, and "from" has to find it.
    for (qint64 stars : {3, 2, 0, 3}) {
        Battle d;
        d.entry = entry(false, kMonday + stars * kSecond, "#B", stars, 50);
        defenses.push_back(d);
    }
    std::vector<const Battle *> refs;
    // The pointers are taken in a second loop, once the vector is complete; another push_back
    // could move the battles and leave earlier pointers dangling.
    for (const Battle &d : defenses)
        refs.push_back(&d);
    const json::Ordered summary = defenseSummary(refs);
    // A defence holds when it does not give up three stars: 2 of 4 make 50 percent.
    EXPECT_EQ(summary.at("holdRate"), 50.0);
    EXPECT_EQ(summary.at("threeStarsConceded"), 2);
    EXPECT_EQ(summary.at("zeroStarsConceded"), 1);
    EXPECT_EQ(summary.at("from"), "2025-10-06T05:00:00.000Z");
    const json::Ordered none = defenseSummary({});
    EXPECT_EQ(none.at("from"), nullptr);
    EXPECT_EQ(none.at("holdRate"), 0.0);
}

TEST(RankedAnalyzerSections, ArmyUsageGroupsFamiliesAndSplitsCompositions)
{
    ArmyMemo armies(ArmyCatalog::builtIn());
    // Parses the code through the shared memo, as the grouping needs the army as well as the text.
    // A null code leaves the share code unset, which is not the same as blank text.
    auto battle = [&](const char *code, qint64 trophies) {
        Battle b;
        b.entry = entry(true, kMonday, "#A", 2, 60);
        if (code)
            b.entry.armyShareCode = QString::fromLatin1(code);
        b.army = armies.parse(b.entry.armyShareCode);
        b.trophies = trophies;
        return b;
    };
    // Newest first: one family in two weight orders, then a battle without a code.
    const std::vector<Battle> three = {battle("u10x11-5x22", 30), battle("u3x11-10x22", 20), battle(nullptr, 16)};
    std::vector<const Battle *> refs;
    for (const Battle &b : three)
        refs.push_back(&b);
    const json::Ordered usage = attackArmies(refs);
    ASSERT_EQ(usage.size(), 2);
    EXPECT_EQ(usage[0].at("count"), 2);
    // The key names the units and not their numbers, so both codes belong to one family. The share
    // code shown is that of the newest battle, and the differing numbers are kept as two
    // variations.
    EXPECT_EQ(usage[0].at("key"), "style:11+22");
    EXPECT_EQ(usage[0].at("shareCode"), "u10x11-5x22");
    EXPECT_EQ(usage[0].at("variations").size(), 2);
    EXPECT_EQ(usage[1].at("key"), "unknown");
    // The test sets no language itself, so this text relies on Portuguese being the one in force.
    EXPECT_EQ(usage[1].at("label"), "Desconhecido");
    EXPECT_EQ(usage[1].at("army"), nullptr);
    EXPECT_EQ(usage[1].at("variations").size(), 0);

    // Equal counts: the higher rounded average first, then the first seen.
    const std::vector<Battle> ties = {battle("u1x0", 31), battle("u1x0", 32), battle("u1x1", 32), battle("u1x1", 32),
                                      battle("u1x3", 32), battle("u1x3", 32)};
    std::vector<const Battle *> tieRefs;
    for (const Battle &b : ties)
        tieRefs.push_back(&b);
    const json::Ordered ordered = attackArmies(tieRefs);
    // Family 0 was seen first, but its average is 31.5 against 32 for the others. Rounding to
    // whole numbers would make all three equal and put it in front.
    EXPECT_EQ(ordered[0].at("key"), "style:1");
    EXPECT_EQ(ordered[1].at("key"), "style:3");
    EXPECT_EQ(ordered[2].at("key"), "style:0");

    const std::vector<Battle> compositions = {battle("u10x11-5x22", 1), battle("u10x11-6x22", 1), battle("u10x11-6x22", 1),
                                              battle("u10x11-5x22", 1), battle("u10x11-6x22", 1)};
    std::vector<const Battle *> compRefs;
    for (const Battle &b : compositions)
        compRefs.push_back(&b);
    const json::Ordered v = variations(compRefs);
    ASSERT_EQ(v.size(), 2);
    // The composition used three times comes first, although the one used twice was seen before
    // it.
    EXPECT_EQ(v[0].at("count"), 3);
    EXPECT_EQ(v[0].at("shareCode"), "u10x11-6x22");

    const Battle blank = battle("   ", 1);
    const json::Ordered blankUsage = attackArmies({&blank});
    EXPECT_EQ(blankUsage[0].at("shareCode"), "   ");
    // Blank text stays as the share code but gives no link.
    EXPECT_EQ(blankUsage[0].at("link"), nullptr);
}

TEST(RankedAnalyzerSections, HistoryWindowsAndSequentialWeeks)
{
    SeasonStarts starts = {{46, kMonday}, {45, kMonday - ranked_cycle::kWeek}};
    // Ids 46 and 45 are one week apart, so ids can be counted back: 40 is six weeks, or 42 days,
    // before 46. The result lies 12 hours after the start of that week.
    EXPECT_EQ(sequentialWeek(40, starts), kMonday - 42 * kDay + 43200 * kSecond);
    EXPECT_FALSE(sequentialWeek(47, starts).has_value());
    // Here two ids span one week, so the count is not one per week and nothing is derived. A
    // single known week cannot prove the step either.
    EXPECT_FALSE(sequentialWeek(40, {{46, kMonday}, {44, kMonday - ranked_cycle::kWeek}}).has_value());
    EXPECT_FALSE(sequentialWeek(40, {{46, kMonday}}).has_value());

    const TierLookup lookup = {{105000034, Tier{105000034, QStringLiteral("Legend League"), {}}}};
    // The small id is not a time, and no known weeks are passed in to place it, so cycle and week
    // stay null. A tier missing from the lookup is named by its id.
    const json::Ordered weekly = toHistory(doc(R"({"leagueSeasonId":12,"leagueTierId":105000032})").root(), lookup, {});
    EXPECT_EQ(weekly.at("cycle"), nullptr);
    EXPECT_EQ(weekly.at("week"), nullptr);
    EXPECT_EQ(weekly.at("kind"), "WEEKLY");
    EXPECT_EQ(weekly.at("leagueTier").at("name"), "#105000032");
    const json::Ordered legend =
        toHistory(doc(R"({"leagueSeasonId":1759726800,"leagueTierId":105000034})").root(), lookup, {});
    EXPECT_EQ(legend.at("kind"), "LEGEND_TOURNAMENT");
    // The season id is the end of the tournament, and the start is 28 days before it.
    EXPECT_EQ(legend.at("cycle").dump(), R"({"start":"2025-09-08T05:00:00.000Z","end":"2025-10-06T05:00:00.000Z","days":28})");
    EXPECT_EQ(legend.at("week"), nullptr);
}

TEST(RankedAnalyzerEntry, TheRoadFollowsTheTierAndTheGroup)
{
    // The text stops inside the tier's name, so each use below adds the name and the closing
    // brackets. The id is 1 throughout, which leaves the name to decide between the two roads.
    const std::string base = R"({"fetchedAt":"20251008T120000.000Z","player":{"tag":"#A","leagueTier":{"id":1,"name":")";
    const auto legend = RankedRawData::fromJson(doc(base + R"(Legend League"}}})"));
    EXPECT_EQ(ranked_analyzer::analyzeRanked(*legend).at("current").at("cycle").at("kind"), "LEGEND_TOURNAMENT");
    const auto weekly = RankedRawData::fromJson(doc(base + R"(Legend II"}}})"));
    const json::Ordered overview = ranked_analyzer::analyzeRanked(*weekly);
    EXPECT_EQ(overview.at("current").at("cycle").at("kind"), "WEEKLY");
    // Without a previous season these keys are still there, with null, so a reader may rely on
    // their presence.
    for (const char *key : {"previous", "previousAttackArmies", "previousDefenseArmies", "previousDefense"})
        EXPECT_TRUE(overview.at(key).is_null()) << key;

    // A previous week missing from the history: the current tier, no closing trophies.
    const auto withPrevious = RankedRawData::fromJson(doc(base + R"(Legend II"},"previousLeagueSeasonId":1759122000}})"));
    const json::Ordered previous = ranked_analyzer::analyzeRanked(*withPrevious).at("previous");
    EXPECT_EQ(previous.at("leagueTier").at("name"), "Legend II");
    EXPECT_EQ(previous.at("trophies"), 0);

    // The player must be an object and so must the whole reply; otherwise there is no raw data to
    // analyse.
    EXPECT_FALSE(RankedRawData::fromJson(doc(R"({"player":[]})")).has_value());
    EXPECT_FALSE(RankedRawData::fromJson(doc("[]")).has_value());
}

TEST(RankedAnalyzerEntry, TheCompareFormIsFiveKeysOfTheFullOverview)
{
    // The adjacent literals join into one JSON text. The reply has a previous group as well, data
    // that the full overview can use and that must not add keys to the short form.
    const auto raw = RankedRawData::fromJson(doc(
        R"({"fetchedAt":"20251008T120000.000Z","tag":"#T","estimatedBelowRank":12000,"player":{"name":"Ana","townHallLevel":17,)"
        R"("leagueTier":{"id":105000032,"name":"Legend II"},"currentLeagueSeasonId":1759726800,"previousLeagueSeasonId":1759122000},)"
        R"("currentGroup":{"members":[{"playerTag":"#T","leagueTrophies":10,"attackWinCount":1}],"attackLogs":[]},)"
        R"("previousGroup":{"members":[],"attackLogs":[{"opponentPlayerTag":"#B","trophies":30}]}})"));
    const json::Ordered full = ranked_analyzer::analyzeRanked(*raw);
    const json::Ordered light = ranked_analyzer::analyzeRankedCompare(*raw);
    // The count is checked first, so that a sixth key cannot slip past the comparison of the five
    // named ones.
    ASSERT_EQ(light.size(), 5);
    for (const char *key : {"tag", "name", "townHallLevel", "leagueTier", "current"})
        EXPECT_EQ(light.at(key), full.at(key)) << key;
    EXPECT_EQ(light.begin().key(), "tag");
    // A known rank is kept: the estimate is only for a season without one.
    EXPECT_EQ(full.at("current").at("rank"), 1);
    EXPECT_FALSE(full.at("current").contains("rankBelow"));
}

} // namespace ranked_analyzer_test
