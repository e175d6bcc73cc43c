/*
 * Builds small league groups and war documents as JSON, runs CwlAnalyzer over them and checks the
 * standings, the wars of a round, the player totals, the player orders and one player's rounds.
 * groupOf supplies the group and dataOf joins it with a map from war tag to war document, so a war
 * belongs to the round whose list names its tag. The sort test skips JSON and fills CwlPlayer
 * values directly. Expected numbers follow from the stars, destruction and team sizes in the
 * documents, so a change to a document or a scoring rule means working them out again.
 */
#include "data/league/cwl_analyzer.h"

#include "league/league_fixture.h"

#include <gtest/gtest.h>

namespace cwl_analyzer_test {

namespace {

using league_fixture::attack;
using league_fixture::clans;
using league_fixture::dataOf;
using league_fixture::Ordered;
using league_fixture::rounds;
using league_fixture::side;
using league_fixture::war;

// The outer list of warTags is the rounds in order and the inner list the wars of that round, so
// the index of an inner list plus one is the round number. An empty outer list gives a group
// without rounds.
Ordered groupOf(const std::vector<std::string> &tags, const std::vector<std::vector<std::string>> &warTags)
{
    return {{"season", "2024-05"}, {"clans", clans(tags)}, {"rounds", rounds(warTags)}};
}

// Reduces the rows to their tags in row order, so that one comparison checks the whole ranking and
// a failure prints it in full.
QStringList tagsOf(const QList<CwlStanding> &rows)
{
    QStringList out;
    for (const CwlStanding &r : rows)
        out.append(r.clan.tag);
    return out;
}

// #A gets 12 + 10 for the win and 8 for the draw, 30 in all; #B gets 11 + 9 = 20. The group lists
// #B first and #B has more destruction, so #A can lead only through the bonus. A draw adds stars
// but no bonus.
TEST(CwlStandingsTest, AWonWarAddsTenPointsAndRanksFirst)
{
    // #A and #B both gather 20 stars; only #A won a war.
    const CwlData data = dataOf(groupOf({"#B", "#A", "#C"}, {{"#1"}, {"#2"}, {"#3"}}),
                                {{"#1", war("warEnded", 15, side("#A", 12, 80), side("#B", 11, 90))},
                                 {"#2", war("warEnded", 15, side("#B", 9, 70), side("#C", 9, 70))},
                                 {"#3", war("warEnded", 15, side("#C", 8, 60), side("#A", 8, 60))}});
    const QList<CwlStanding> rows = CwlAnalyzer::standings(data);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(tagsOf(rows), (QStringList{"#A", "#B", "#C"}));
    EXPECT_EQ(rows[0].points, 30);
    EXPECT_EQ(rows[0].wins, 1);
    EXPECT_EQ(rows[0].draws, 1);
    EXPECT_EQ(rows[1].points, 20);
    EXPECT_EQ(rows[1].losses, 1);
    EXPECT_EQ(rows[1].draws, 1);
    // The percentage of a war is weighted by its team size before it is summed: 90 × 15 + 70 × 15
    // = 2400, against 80 × 15 + 60 × 15 = 2100 for #A.
    EXPECT_DOUBLE_EQ(rows[1].destruction, 90 * 15 + 70 * 15);
    // One slot per round, in round order. #A has no war in round 2, so its slot stays empty
    // instead of being left out, which would shift the draw to the wrong round.
    EXPECT_EQ(rows[0].results,
              (QList<std::optional<CwlResult>>{CwlResult::win, std::nullopt, CwlResult::draw}));
    EXPECT_EQ(rows[1].results,
              (QList<std::optional<CwlResult>>{CwlResult::loss, CwlResult::draw, std::nullopt}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[i].rank, i + 1);
}

// All four clans have 5 points, so destruction decides. The first war has teams of 10 and the
// second teams of 15: by bare percentages #A and #B would lead with 50, but weighted they reach 50
// × 10 = 500 and fall behind #C and #D. #A and #B are then fully equal and still take ranks 3 and
// 4.
TEST(CwlStandingsTest, EqualPointsGoToMoreDestructionThenToTheGroupsOrderWithoutSharedRanks)
{
    const CwlData data = dataOf(groupOf({"#A", "#B", "#C", "#D"}, {{"#1", "#2"}}),
                                {{"#1", war("inWar", 10, side("#A", 5, 50), side("#B", 5, 50))},
                                 {"#2", war("inWar", 15, side("#C", 5, 40), side("#D", 5, 33.34))}});
    const QList<CwlStanding> rows = CwlAnalyzer::standings(data);
    // #C: 40 × 15 = 600 destruction; #D 500.1; #A and #B 500 each, in the group's order.
    EXPECT_EQ(tagsOf(rows), (QStringList{"#C", "#D", "#A", "#B"}));
    EXPECT_EQ(rows[2].rank, 3);
    EXPECT_EQ(rows[3].rank, 4);
    // A war in progress counts its stars and its destruction, and only a live slot.
    EXPECT_EQ(rows[2].points, 5);
    EXPECT_EQ(rows[2].results, (QList<std::optional<CwlResult>>{CwlResult::live}));
    EXPECT_EQ(rows[2].wins + rows[2].draws + rows[2].losses, 0);
}

// A group without rounds still gets seven slots a row, while the second half of the test, with
// three listed rounds, gets three. The number of slots therefore follows the rounds as soon as
// there are some.
TEST(CwlStandingsTest, WithoutRoundsEveryRowHasSevenEmptySlotsAndNoPoints)
{
    const QList<CwlStanding> rows = CwlAnalyzer::standings(dataOf(groupOf({"#A", "#B"}, {})));
    ASSERT_EQ(rows.size(), 2);
    for (const CwlStanding &r : rows) {
        EXPECT_EQ(r.results.size(), 7);
        EXPECT_TRUE(
            std::all_of(r.results.begin(), r.results.end(), [](const auto &x) { return !x.has_value(); }));
        EXPECT_EQ(r.points, 0);
    }
    // Clans outside the group earn nothing; a clan without a document in a round has an empty slot.
    const CwlData data = dataOf(groupOf({"#A", "#B"}, {{"#1"}, {"#0"}, {"#3"}}),
                                {{"#1", war("warEnded", 5, side("#A", 9, 100), side("#X", 0, 0))},
                                 {"#3", war("warEnded", 5, side("#B", 1, 10), side("#A", 1, 10))}});
    // #A gets 9 + 10 from its win over #X and 1 from the draw, 20 in all. #X plays in a war but is
    // not in the group, so it must not become a row. Round 2 names the undrawn tag #0 and leaves
    // both clans an empty slot.
    const QList<CwlStanding> withGaps = CwlAnalyzer::standings(data);
    EXPECT_EQ(withGaps[0].clan.tag, QStringLiteral("#A"));
    EXPECT_EQ(withGaps[0].points, 20);
    EXPECT_EQ(withGaps[0].results[1], std::nullopt);
    EXPECT_EQ(withGaps[1].results,
              (QList<std::optional<CwlResult>>{std::nullopt, std::nullopt, CwlResult::draw}));
}

TEST(CwlStandingsTest, AWarWhoseOtherSideIsNoObjectGivesNoResultAndNoBonus)
{
    Ordered broken = war("warEnded", 15, side("#A", 9, 90), side("#B", 0, 0));
    // The ended war now has a number where #B stood. #A keeps its 9 stars, but without a second
    // side there is nothing to compare them with, so no win is recorded.
    broken["opponent"] = 5;
    Ordered nullSide = war("warEnded", 15, side("#A", 3, 30), side("#B", 0, 0));
    // Here the side of #A itself is null, so its 3 stars are lost with it. The total stays at 9;
    // counting them would give 12, and a bonus for the first war would give 19.
    nullSide["clan"] = nullptr;
    const QList<CwlStanding> rows =
        CwlAnalyzer::standings(dataOf(groupOf({"#A", "#B"}, {{"#1"}, {"#2"}}), {{"#1", broken}, {"#2", nullSide}}));
    EXPECT_EQ(rows[0].clan.tag, QStringLiteral("#A"));
    EXPECT_EQ(rows[0].points, 9);
    EXPECT_EQ(rows[0].wins, 0);
    EXPECT_EQ(rows[0].results, (QList<std::optional<CwlResult>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(rows[1].points, 0);
    EXPECT_EQ(rows[1].results, (QList<std::optional<CwlResult>>{std::nullopt, std::nullopt}));
}

// The stars of #A already equal the largest qint64 in the first war, so the win bonus and the
// second war both push past the limit. The sum must stop at the maximum, since signed overflow is
// undefined in C++ and a wrapped negative total would drop #A below #B. The second war also
// multiplies 1e308 by a huge team size, which leaves the range of a double.
TEST(CwlStandingsTest, HugeFiguresSaturateInsteadOfOverflowing)
{
    const CwlData huge = dataOf(
        groupOf({"#A", "#B"}, {{"#1"}, {"#2"}}),
        {{"#1", war("warEnded", 1, {{"tag", "#A"}, {"stars", 9223372036854775807LL}}, side("#B", 0, -1e308))},
         {"#2", war("warEnded", 9223372036854775807LL, {{"tag", "#A"}, {"stars", 9223372036854775807LL}},
                    side("#B", 0, 1e308))}});
    const QList<CwlStanding> rows = CwlAnalyzer::standings(huge);
    EXPECT_EQ(rows[0].clan.tag, QStringLiteral("#A"));
    EXPECT_EQ(rows[0].points, std::numeric_limits<qint64>::max());
}

// The focus tag is given as " f" and has to be normalised to #F, which stands on the opponent side
// of the third war. A match on the first side alone, or on the raw text, would leave the wars in
// their listed order.
TEST(CwlRoundTest, TheFocusClansWarComesFirstAndTheTimesComeFromTheFirstListedWar)
{
    Ordered wars = Ordered::object();
    const char *sides[4][2] = {{"#A", "#B"}, {"#C", "#D"}, {"#E", "#F"}, {"#G", "#H"}};
    for (int i = 0; i < 4; ++i) {
        Ordered w = war("inWar", 15, side(sides[i][0], i, 0), side(sides[i][1], 0, 0));
        // The wars start a day apart, the first on 2 May and the third on 4 May, so the start time
        // shows which war it was read from. The day is one digit behind a fixed 0, which holds for
        // the values 2 to 6 used here.
        w["startTime"] = "2024-05-0" + std::to_string(i + 2) + "T08:00:00Z";
        w["endTime"] = "2024-05-0" + std::to_string(i + 3) + "T08:00:00Z";
        wars["#" + std::to_string(i + 1)] = w;
    }
    const CwlData data =
        dataOf(groupOf({"#A", "#B", "#C", "#D", "#E", "#F", "#G", "#H"}, {{"#1", "#2", "#3", "#4"}}), wars);
    const CwlRound round = CwlAnalyzer::round(data, 1, QStringLiteral(" f"));
    ASSERT_EQ(round.wars.size(), 4);
    QStringList order;
    for (const CwlWar &w : round.wars)
        order.append(w.clan.tag);
    // The focus war moves to the front and the others keep their listed order behind it.
    EXPECT_EQ(order, (QStringList{"#E", "#A", "#C", "#G"}));
    // The times stay those of war #1 although #E's war is now first in the list. They have to be
    // taken before the focus war is moved, or without regard to that move; otherwise the start
    // would read 4 May.
    EXPECT_EQ(round.startTime, QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(round.endTime, QDateTime(QDate(2024, 5, 3), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(round.state, CwlRoundState::inWar);
    EXPECT_FALSE(round.isUndefined());

    // The group has one round, so round 2 lies past the end. It gives an undefined round without
    // wars or times instead of failing.
    const CwlRound missing = CwlAnalyzer::round(data, 2, QStringLiteral("#A"));
    EXPECT_TRUE(missing.isUndefined());
    EXPECT_TRUE(missing.wars.isEmpty());
    EXPECT_EQ(missing.startTime, std::nullopt);
}

// Makes one lineup entry with a name derived from the tag: #P1 becomes NP1. Empty attacks and a
// null best attack leave their keys out altogether, while the count of attacks received is written
// even when it is 0. A received count of 2 without a best attack can thus be built, which the
// totals test needs for #Q2.
Ordered member(const std::string &tag, int position, Ordered attacks = Ordered::array(), int received = 0,
               Ordered best = nullptr)
{
    Ordered m = {{"tag", tag}, {"name", "N" + tag.substr(1)}, {"mapPosition", position}};
    if (!attacks.empty())
        m["attacks"] = std::move(attacks);
    m["opponentAttacks"] = received;
    if (!best.is_null())
        m["bestOpponentAttack"] = std::move(best);
    return m;
}

// #P1 attacks for 3 stars and 100 % in the ended war and for 1 star and 30 % in the running one: 2
// wars, 4 stars, 130 destruction. He has one best attack against him, with 2 stars, hence one
// defence and 2 defence stars.
TEST(CwlPlayersTest, TotalsCountWarsOutOfPreparationAndDefencesWithABestAttack)
{
    Ordered group = groupOf({"#A", "#B"}, {{"#1"}, {"#2"}, {"#3"}});
    // The roster knows #P9, who is in no lineup, and gives #P1 another name and a town hall level.
    // Both sources must be merged: the lineup name NP1 wins, but the lineups here carry no level,
    // so 14 has to come from the roster.
    group["clans"][0]["members"] = Ordered::array(
        {{{"tag", "#P1"}, {"name", "Old name"}, {"townHallLevel", 14}}, {{"tag", "#P9"}, {"name", "zeta"}}});
    const Ordered wars = {
        {"#1", war("warEnded", 2,
                   side("#A", 5, 90,
                        {member("#P1", 1, Ordered::array({attack("#P1", "#Q1", 3, 100)}), 1, attack("#Q1", "#P1", 2, 80)),
                         member("#P2", 2)}),
                   side("#B", 2, 40,
                        {member("#Q1", 1, Ordered::array({attack("#Q1", "#P1", 2, 80)}), 1, attack("#P1", "#Q1", 3, 100)),
                         member("#Q2", 2, Ordered::array(), 2)}))},
        {"#2", war("inWar", 1, side("#A", 1, 30, Ordered::array({member("#P1", 1, Ordered::array({attack("#P1", "#Q2", 1, 30)}))})),
                   side("#B", 0, 0, Ordered::array({member("#Q2", 1)})))},
        {"#3",
         war("preparation", 1, side("#B", 0, 0, Ordered::array({member("#Q1", 1)})), side("#A", 0, 0, Ordered::array({member("#P2", 1)})))}};
    const QList<CwlPlayer> players = CwlAnalyzer::players(dataOf(group, wars));
    QHash<QString, CwlPlayer> byTag;
    QStringList order;
    for (const CwlPlayer &p : players) {
        byTag.insert(p.tag, p);
        order.append(p.tag);
    }
    // By stars; the roster player who never stood in a lineup last.
    EXPECT_EQ(order, (QStringList{"#P1", "#Q1", "#P2", "#Q2", "#P9"}));
    const CwlPlayer p1 = byTag.value(QStringLiteral("#P1"));
    EXPECT_EQ(p1.name, QStringLiteral("NP1"));
    EXPECT_EQ(p1.townHallLevel, 14);
    EXPECT_EQ(p1.wars, 2);
    EXPECT_EQ(p1.attacks, 2);
    EXPECT_EQ(p1.stars, 4);
    EXPECT_DOUBLE_EQ(p1.destruction, 130);
    EXPECT_EQ(p1.threeStars, 1);
    EXPECT_EQ(p1.defenses, 1);
    EXPECT_EQ(p1.defenseStars, 2);
    EXPECT_TRUE(p1.linedUpNow);
    // A member of a war in preparation is lined up now and counts no war; his clan is the side's.
    const CwlPlayer p2 = byTag.value(QStringLiteral("#P2"));
    // #P2 stands in the ended war and in the one in preparation; counting both would give 2.
    EXPECT_EQ(p2.wars, 1);
    EXPECT_TRUE(p2.linedUpNow);
    EXPECT_EQ(p2.clanTag, QStringLiteral("#A"));
    // Attacked twice but no best attack: no defence.
    EXPECT_EQ(byTag.value(QStringLiteral("#Q2")).defenses, 0);
    EXPECT_EQ(byTag.value(QStringLiteral("#P9")).wars, 0);
    EXPECT_FALSE(byTag.value(QStringLiteral("#P9")).linedUpNow);
    EXPECT_EQ(byTag.value(QStringLiteral("#P9")).clanName, QStringLiteral("Clan #A"));
}

// Uses the name as the tag too, and leaves the remaining fields at their defaults because the
// orders tested here do not depend on them.
CwlPlayer player(const char *name, qint64 wars, qint64 stars, double destruction, qint64 attacks,
                 qint64 defenses, qint64 defenseStars)
{
    CwlPlayer p;
    p.tag = QString::fromLatin1(name);
    p.name = QString::fromLatin1(name);
    p.wars = wars;
    p.stars = stars;
    p.destruction = destruction;
    p.attacks = attacks;
    p.defenses = defenses;
    p.defenseStars = defenseStars;
    return p;
}

QStringList namesOf(const QList<CwlPlayer> &players)
{
    QStringList out;
    for (const CwlPlayer &p : players)
        out.append(p.name);
    return out;
}

// Players without wars go last whatever the key: idle has the highest stars, destruction and
// attacks of all and still closes each list. Equal stars fall back to destruction, so once with
// 200 precedes twice with 150. Names compare without regard to case, since by character code Bravo
// would come before alpha.
TEST(CwlPlayersTest, EachOrderKeepsPlayersWithoutWarsLastAndBreaksTiesByName)
{
    const QList<CwlPlayer> all = {player("idle", 0, 9, 900, 9, 0, 0),  player("twice", 2, 5, 150, 2, 2, 5),
                                  player("once", 1, 5, 200, 1, 1, 3),  player("never", 3, 3, 300, 3, 0, 0),
                                  player("Bravo", 1, 5, 200, 1, 1, 3), player("alpha", 1, 5, 200, 1, 1, 3)};
    struct Case {
        CwlPlayerSort sort;
        QStringList want;
    };
    const Case cases[] = {
        {CwlPlayerSort::stars, {"alpha", "Bravo", "once", "twice", "never", "idle"}},
        {CwlPlayerSort::destruction, {"never", "alpha", "Bravo", "once", "twice", "idle"}},
        {CwlPlayerSort::attacks, {"never", "twice", "alpha", "Bravo", "once", "idle"}},
        // 2.5 stars conceded a defence before 3, and both before a player never attacked.
        {CwlPlayerSort::defense, {"twice", "alpha", "Bravo", "once", "never", "idle"}},
    };
    for (const Case &c : cases) {
        // sortPlayers works in place, so each case starts from a fresh copy. Sorting the same list
        // again would let the previous order hide a missing tie-break.
        QList<CwlPlayer> players = all;
        CwlAnalyzer::sortPlayers(players, c.sort);
        EXPECT_EQ(namesOf(players), c.want) << int(c.sort);
    }
}

// The tag p1 is normalised to #P1, whose clan is the opponent in the first war and the clan in the
// second. The side he stands on must come out as side in both rounds, whatever key it had in the
// document.
TEST(CwlPlayerRoundsTest, EachRoundGivesHisWarTheBaseHeHitAndTheAttackerOfHisBestDefence)
{
    const Ordered group = groupOf({"#A", "#B"}, {{"#1"}, {"#2"}});
    const Ordered wars = {
        {"#1", war("warEnded", 2,
                   side("#B", 0, 0,
                        {member("#Q1", 2, Ordered::array({attack("#Q1", "#P1", 2, 60)})),
                         member("#Q2", 1, Ordered::array(), 1, attack("#P1", "#Q2", 3, 100))}),
                   side("#A", 0, 0,
                        {member("#P1", 5, {attack("#P1", "#Q2", 3, 100), attack("#P1", "#Q1", 1, 10)}, 1,
                                attack("#Q1", "#P1", 2, 60)),
                         member("#P1", 6)}))},
        {"#2", war("warEnded", 1,
                   side("#A", 0, 0, Ordered::array({member("#P1", 1, Ordered::array(), 1, attack("#X9", "#P1", 3, 100))})),
                   side("#B", 0, 0, Ordered::array({member("#Q1", 1)})))}};
    const QList<CwlPlayerRound> rounds = CwlAnalyzer::playerRounds(dataOf(group, wars), QStringLiteral("p1"));
    ASSERT_EQ(rounds.size(), 2);
    const CwlPlayerRound &first = rounds[0];
    EXPECT_EQ(first.round, 1);
    EXPECT_EQ(first.side.tag, QStringLiteral("#A"));
    EXPECT_EQ(first.opponent.tag, QStringLiteral("#B"));
    // Places count through the sorted lineup instead of repeating mapPosition: #P1 has map
    // position 5 but is the first member of his side. His second entry, at position 6, does not
    // change that.
    EXPECT_EQ(first.position, 1);
    ASSERT_TRUE(first.defender.has_value());
    // Of his two attacks the one on #Q2, with 3 stars, is reported. #Q2 is listed second but has
    // map position 1, so the defender's place is 1 and that of #Q1, the attacker, is 2.
    EXPECT_EQ(first.defender->tag, QStringLiteral("#Q2"));
    EXPECT_EQ(first.defenderPosition, 1);
    ASSERT_TRUE(first.attacker.has_value());
    EXPECT_EQ(first.attacker->tag, QStringLiteral("#Q1"));
    EXPECT_EQ(first.attackerPosition, 2);
    EXPECT_EQ(first.attack()->stars, 3);
    EXPECT_FALSE(first.missedAttack());
    // An ended war without his attack; the attacker is no member of the other lineup.
    const CwlPlayerRound &second = rounds[1];
    // A missed attack needs an ended war as well as an empty attack list. The best attack against
    // him comes from #X9, who is not in the lineup of #B, so both the attacker and his place stay
    // empty.
    EXPECT_TRUE(second.missedAttack());
    EXPECT_EQ(second.attack(), std::nullopt);
    EXPECT_EQ(second.defender, std::nullopt);
    EXPECT_EQ(second.attacker, std::nullopt);
    EXPECT_EQ(second.attackerPosition, std::nullopt);
}

} // namespace

} // namespace cwl_analyzer_test
