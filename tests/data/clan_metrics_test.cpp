/*
 * Checks how clan wars are filtered by period, modality, team size and type, how results, metrics,
 * recent rows and summaries are derived from them, and how member scouting cards follow. A test
 * builds a war as ordered JSON, turns it into a parsed record through the small builders at the
 * top, and passes it to the engine functions, mostly from a table of named cases. The shared
 * fixture fixes the current time at noon on 15 March 2026, because live, waiting and undated wars
 * are judged against the clock. Expected numbers are worked out by hand from the input, so a
 * change to a rounding, fallback or saturation rule shows up as a failed case.
 */
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/engines/clan_metrics.h"
#include "data/engines/member_scouting.h"
#include "data/engines/war_filter.h"
#include "data/repositories/stats_repository.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace clan_metrics_test {

namespace {

using json::Ordered;

// Instants are written in UTC with a zone designator; days and midnights are local, so every case
// means the same calendar days in any zone.
std::string iso(const QDateTime &t)
{
    // Converting to UTC first makes Qt append the "Z" designator; a local QDateTime printed
    // directly would carry no zone and leave the instant open to interpretation.
    return t.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// The QDateTime constructor without a zone argument takes the date and time as local, which is
// what puts the boundary cases exactly on local midnights. The hour and minute default to 0, so
// local(2026, 3, 1) is the first instant of that day.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// The JSON is dumped to text and parsed again, so a test record passes through RawRecord::parse
// instead of being assembled field by field.
RawRecord rec(const Ordered &o)
{
    return RawRecord::parse(json::dump(o)).value();
}

// A line of one member.
Ordered line(const std::string &tag, int attacks, int stars, double destruction = 0)
{
    return Ordered{
        {"tag", tag}, {"attacks", attacks}, {"stars", stars}, {"avgDestructionPercentage", destruction}};
}

// An ended war of `size` members sharing `attacksMade` attacks as evenly as possible, one star each.
Ordered endedWar(int size, int perMember, int attacksMade)
{
    // The remainder of the division goes to the first lines: 25 attacks over 15 members give 25 /
    // 15 = 1 each and one more to the first 25 % 15 = 10, so 10 × 2 + 5 × 1 = 25. Stars equal
    // attacks on each line. No endTime is written, so a case that needs one must add it.
    Ordered players = Ordered::array();
    for (int i = 0; i < size; ++i) {
        const int a = attacksMade / size + (i < attacksMade % size ? 1 : 0);
        players.push_back(line("#P" + std::to_string(i), a, a));
    }
    return Ordered{
        {"state", "warEnded"}, {"teamSize", size}, {"attacksPerMember", perMember}, {"players", players}};
}

// The member order matters: now is initialised first because the clock and the month are built
// from it, and the override is declared after the clock so that it is destroyed before the clock
// it was given.
class ClanMetricsTest : public ::testing::Test {
protected:
    // The language is global to the process and one test switches it. It is saved before and
    // restored after each test; TearDown also runs when an ASSERT stops a test early, so a changed
    // language cannot leak into the next one.
    void SetUp() override { m_lang = L10n::lang(); }
    void TearDown() override { L10n::setLang(m_lang); }

    const QDateTime now = local(2026, 3, 15, 12, 0);
    ManualClock clock{now};
    ScopedClockOverride useClock{clock};
    // The current month runs here from 1 March to the end of today, 15 March, not to the 31st; the
    // period cases below rely on both edges.
    const DatePeriod month = DatePeriod::currentMonth(now);

    // A negative count gives an instant in the past. The widening to qint64 comes before the
    // multiplication, so the product is not computed in int.
    std::string minutesFromNow(int minutes) const { return iso(now.addSecs(qint64(minutes) * 60)); }

private:
    QString m_lang;
};

TEST_F(ClanMetricsTest, WarResultFollowsStateThenEndThenStarsThenDestruction)
{
    // One line that conceded three stars. The records carry no opponent star total, so the
    // opponent's 3 must be summed from such lines.
    const Ordered threeStarsAgainst = Ordered::array({Ordered{{"bestOpponentAttackStars", 3}}});
    // The cases follow the order of decision. An end still ahead makes preparation or an unknown
    // state read as under way, but a war marked ended waits instead. A war with nothing but zeros
    // waits 10 minutes after its end and is a draw after 40, so the grace time lies between the
    // two; a single star cuts it short. After that stars decide, and destruction counts only when
    // they are equal: 3 against 3 with 81.5 over 79 wins, while 4 against 3 wins despite 10
    // against 90.
    const struct {
        const char *name;
        Ordered record;
        const char *result;
    } cases[] = {
        {"preparation ending ahead is under way",
         {{"state", "preparation"}, {"endTime", minutesFromNow(600)}},
         "IN_WAR"},
        {"preparation without end", {{"state", "preparation"}}, "PREPARATION"},
        {"in war whose end passed", {{"state", " inWar "}, {"endTime", minutesFromNow(-600)}}, "IN_WAR"},
        {"unknown state ending ahead", {{"state", "odd"}, {"endTime", minutesFromNow(5)}}, "IN_WAR"},
        {"all zero 10 minutes after the end",
         {{"state", "warEnded"}, {"endTime", minutesFromNow(-10)}},
         "WAITING"},
        {"all zero 40 minutes after the end",
         {{"state", "warEnded"}, {"endTime", minutesFromNow(-40)}},
         "DRAW"},
        {"ended but end ahead waits", {{"state", "ENDED"}, {"endTime", minutesFromNow(60)}}, "WAITING"},
        {"all zero without end", {{"state", "ENDED"}}, "DRAW"},
        {"a star ends the waiting",
         {{"state", "warEnded"}, {"endTime", minutesFromNow(-10)}, {"clanStars", 1}},
         "WIN"},
        {"opponent stars come from the lines",
         {{"state", "warEnded"}, {"clanStars", 2}, {"players", threeStarsAgainst}},
         "LOSS"},
        {"stars decide before destruction",
         {{"clanStars", 4},
          {"clanDestructionPercentage", 10},
          {"opponentAvgDestruction", 90},
          {"players", threeStarsAgainst}},
         "WIN"},
        {"equal stars, more destruction",
         {{"clanStars", 3},
          {"clanDestructionPercentage", 81.5},
          {"opponentAvgDestruction", 79},
          {"players", threeStarsAgainst}},
         "WIN"},
        {"equal stars, less destruction by the fallback key",
         {{"clanStars", 3},
          {"avgDestruction", 79},
          {"opponentAvgDestruction", 81.5},
          {"players", threeStarsAgainst}},
         "LOSS"},
        {"equal stars and destruction",
         {{"clanStars", 3},
          {"clanDestructionPercentage", 80},
          {"opponentAvgDestruction", 80},
          {"players", threeStarsAgainst}},
         "DRAW"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The table gives states in mixed case and one padded with blanks, so the comparison also
        // covers the normalising of the state text.
        EXPECT_EQ(clan_metrics::computeClanWarResult(rec(c.record)), QString::fromLatin1(c.result));
    }
}

TEST_F(ClanMetricsTest, PeriodFilterKeepsWarsOfItsLocalDaysAndEveryLiveWar)
{
    // Three months before now is 15 December 2025, well outside the month; a record with this date
    // can pass only because it is live or because the date is not read.
    const std::string threeMonthsAgo = iso(now.addMonths(-3));
    // An ended war belongs to the local day of its end: midnight of 1 March is in, midnight of 16
    // March is out. A live war passes whatever its start or timestamp says, unless it has an end
    // that has already passed, and then that end dates it. A null endTime counts as missing and
    // lets the timestamp speak, whereas the text "soon" is present but unreadable, so the war is
    // dated now and the old timestamp stays unread.
    const struct {
        const char *name;
        Ordered record;
        bool passes;
    } cases[] = {
        {"ended at midnight of the first day",
         {{"state", "ENDED"}, {"endTime", iso(local(2026, 3, 1))}},
         true},
        {"ended the evening before the period",
         {{"state", "ENDED"}, {"endTime", iso(local(2026, 2, 28, 23, 30))}},
         false},
        {"ended late on the last day",
         {{"state", "ENDED"}, {"endTime", iso(local(2026, 3, 15, 23, 59))}},
         true},
        {"ended at midnight after the last day",
         {{"state", "ENDED"}, {"endTime", iso(local(2026, 3, 16))}},
         false},
        {"live war dated three months ago", {{"state", "inWar"}, {"timestamp", threeMonthsAgo}}, true},
        {"preparation dated three months ago",
         {{"state", "preparation"}, {"startTime", threeMonthsAgo}},
         true},
        {"live war ending after the period",
         {{"state", "IN_WAR"}, {"endTime", iso(local(2026, 3, 16, 10))}},
         true},
        {"in war whose end passed long ago", {{"state", "IN_WAR"}, {"endTime", threeMonthsAgo}}, false},
        {"undated record is dated now", Ordered::object(), true},
        {"unparsable end dates now, older keys unread",
         {{"state", "ENDED"}, {"endTime", "soon"}, {"timestamp", threeMonthsAgo}},
         true},
        {"null end falls back to the timestamp",
         {{"state", "ENDED"}, {"endTime", nullptr}, {"timestamp", threeMonthsAgo}},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each record is filtered alone, so the size of the result is the verdict: 1 when it is
        // kept, 0 when it is dropped.
        EXPECT_EQ(war_filter::filterClanWars({rec(c.record)}, month).size(), c.passes ? 1u : 0u);
    }
    // Dated now, an undated record lies outside a period that ended before today.
    EXPECT_TRUE(
        war_filter::filterClanWars({rec(Ordered::object())}, DatePeriod::previousMonth(now)).empty());
}

TEST_F(ClanMetricsTest, FilterAppliesEveryFilterAndKeepsTheOrder)
{
    // The end, 10 March at 20:00, is shared by the five wars and lies inside the month, so the
    // period never decides here and only modality, size and type can drop a war.
    const auto war = [&](const char *key, const char *modality, int size, const char *type) {
        return rec({{"warKey", key},
                    {"state", "ENDED"},
                    {"endTime", iso(local(2026, 3, 10, 20))},
                    {"modality", modality},
                    {"teamSize", size},
                    {"warType", type}});
    };
    // Each dropped war fails on one filter: "b" on modality, "c" on size with 10 instead of 15,
    // "d" on its REGULAR type. "a" and "e" remain and show that the case of the modality text does
    // not matter.
    const RawRecords wars = {war("a", "ESPORT", 15, "FRIENDLY"), war("b", "NORMAL", 15, "FRIENDLY"),
                             war("c", "esport", 10, "FRIENDLY"), war("d", "esport", 15, "REGULAR"),
                             war("e", "Esport", 15, "esport")};
    const RawRecords kept =
        war_filter::filterClanWars(wars, month, Modality::esport, 15, WarTypeFilter::competitive);
    std::vector<QString> keys;
    for (const RawRecord &r : kept)
        keys.push_back(r.text("warKey"));
    // Comparing the vector as a whole checks the order as well as the members: the filter must
    // return the wars in input order.
    EXPECT_EQ(keys, (std::vector<QString>{"a", "e"}));
    // An empty optional for modality and size together with the type filter "all" means no
    // restriction, so the five wars come back.
    EXPECT_EQ(
        war_filter::filterClanWars(wars, month, std::nullopt, std::nullopt, WarTypeFilter::all).size(),
        wars.size());
}

TEST_F(ClanMetricsTest, ModalityTestUsesTheResolvedModality)
{
    // The test looks at the modality worked out from the record, not at the raw field. An explicit
    // modality wins, then HARD_MODE as battle modifier means esport, and a record with neither
    // counts as normal, so it matches that filter and fails for a legend league.
    const struct {
        const char *name;
        Ordered record;
        std::optional<Modality> filter;
        bool passes;
    } cases[] = {
        {"lower-case modality", {{"modality", "legend_1"}}, Modality::legend1, true},
        {"battle modifier only", {{"battleModifier", "HARD_MODE"}}, Modality::esport, true},
        {"modality wins over the modifier",
         {{"modality", "NORMAL"}, {"battleModifier", "HARD_MODE"}},
         Modality::esport,
         false},
        {"nothing reads as normal", Ordered::object(), Modality::normal, true},
        {"nothing is not a legend", Ordered::object(), Modality::legend2, false},
        {"no filter", {{"modality", "LEGEND_3"}}, std::nullopt, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(war_filter::matchesModality(rec(c.record), c.filter), c.passes);
    }
}

TEST_F(ClanMetricsTest, TeamSizeTestReadsTeamSizeThenCountsEveryPlayerElement)
{
    // Builds an array of proper player lines followed by plain integers, which are elements of the
    // array but not objects a member could be read from.
    const auto players = [](int objects, int others = 0) {
        Ordered a = Ordered::array();
        for (int i = 0; i < objects; ++i)
            a.push_back(line("#P" + std::to_string(i), 1, 1));
        for (int i = 0; i < others; ++i)
            a.push_back(i);
        return a;
    };
    // A positive teamSize is trusted before the lines: 10 with 15 lines fails a filter of 15. With
    // teamSize 0 or missing the array length decides, so 14 lines and one integer count as 15.
    // When neither gives a size the war passes, because an unknown size is no reason to drop it,
    // and a filter of 0 acts like no filter.
    const struct {
        const char *name;
        Ordered record;
        std::optional<int> filter;
        bool passes;
    } cases[] = {
        {"team size equal", {{"teamSize", 15}}, 15, true},
        {"team size as text", {{"teamSize", "15"}}, 15, true},
        {"team size differs", {{"teamSize", 10}, {"players", players(15)}}, 15, false},
        {"no team size, 15 lines", {{"players", players(15)}}, 15, true},
        {"no team size, 14 lines", {{"players", players(14)}}, 15, false},
        {"non-object elements count too", {{"players", players(14, 1)}}, 15, true},
        {"team size 0 falls to the lines", {{"teamSize", 0}, {"players", players(10)}}, 15, false},
        {"neither team size nor lines", {{"players", Ordered::array()}}, 15, true},
        {"no filter", {{"teamSize", 10}}, std::nullopt, true},
        {"filter 0 passes all", {{"teamSize", 10}}, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(war_filter::matchesTeamSize(rec(c.record), c.filter), c.passes);
    }
}

TEST_F(ClanMetricsTest, CategoryComesFromWarTypeThenLeagueMarkersThenShape)
{
    // A known war type settles the category: "friendly" stays COMPETITIVE with a 15 × 1 shape that
    // alone reads as LEAGUE, and "regular" stays RANDOM with 5 × 1. Next come league markers, so a
    // round beats the 5 × 1 shape, while a null leagueGroup is ignored. Only then do modality,
    // modifier and shape decide, and what matches nothing, such as 14 × 1, is RANDOM. An unknown
    // type like "arena" is skipped as if missing.
    const struct {
        const char *name;
        Ordered record;
        const char *category;
    } cases[] = {
        {"friendly in lower case",
         {{"warType", "friendly"}, {"teamSize", 15}, {"attacksPerMember", 1}},
         "COMPETITIVE"},
        {"cwl", {{"warType", " cwl "}}, "LEAGUE"},
        {"war league", {{"warType", "WARLEAGUE"}}, "LEAGUE"},
        {"regular beats the shape",
         {{"warType", "regular"}, {"teamSize", 5}, {"attacksPerMember", 1}},
         "RANDOM"},
        {"shape 5 with 1 attack", {{"teamSize", 5}, {"attacksPerMember", 1}}, "COMPETITIVE"},
        {"shape 15 with 1 attack", {{"teamSize", 15}, {"attacksPerMember", 1}}, "LEAGUE"},
        {"shape 14 with 1 attack", {{"teamSize", 14}, {"attacksPerMember", 1}}, "RANDOM"},
        {"shape 14 with esport modality",
         {{"teamSize", 14}, {"attacksPerMember", 1}, {"modality", "esport"}},
         "COMPETITIVE"},
        {"hard mode modifier", {{"battleModifier", "HARD_MODE"}}, "COMPETITIVE"},
        {"round marker", {{"round", 3}, {"teamSize", 5}, {"attacksPerMember", 1}}, "LEAGUE"},
        {"null marker counts as missing", {{"leagueGroup", nullptr}}, "RANDOM"},
        {"unknown war type falls to the shape",
         {{"warType", "arena"}, {"teamSize", 5}, {"attacksPerMember", 1}},
         "COMPETITIVE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(war_filter::resolveWarCategory(rec(c.record)), QString::fromLatin1(c.category));
    }
}

TEST_F(ClanMetricsTest, WarTypeTestComparesTheCategory)
{
    // Three ways to a category: a type alone, a shape alone, and a type that contradicts the
    // shape. The third must match random and not competitive, which shows that the filter compares
    // the resolved category and not the shape.
    const RawRecord friendly = rec({{"warType", "FRIENDLY"}});
    const RawRecord shaped = rec({{"teamSize", 5}, {"attacksPerMember", 1}});
    const RawRecord regular = rec({{"warType", "regular"}, {"teamSize", 5}, {"attacksPerMember", 1}});
    EXPECT_TRUE(war_filter::matchesWarType(friendly, WarTypeFilter::competitive));
    EXPECT_TRUE(war_filter::matchesWarType(shaped, WarTypeFilter::competitive));
    EXPECT_FALSE(war_filter::matchesWarType(regular, WarTypeFilter::competitive));
    EXPECT_TRUE(war_filter::matchesWarType(regular, WarTypeFilter::random));
    EXPECT_FALSE(war_filter::matchesWarType(friendly, WarTypeFilter::league));
    // The filter "all" and no filter at all must behave alike for each of the three records.
    for (const RawRecord &r : {friendly, shaped, regular}) {
        EXPECT_TRUE(war_filter::matchesWarType(r, WarTypeFilter::all));
        EXPECT_TRUE(war_filter::matchesWarType(r, std::nullopt));
    }
}

TEST_F(ClanMetricsTest, MetricsOfASmallWarAreTheHandComputedOnes)
{
    // The stars exceed what two attacks can earn (2 × 3 = 6), so the derived shares must limit
    // themselves to two triples while the star total keeps the 7.
    Ordered p1 = line("#A", 2, 7, 100); // 7 stars on 2 attacks: two triples
    p1["avgDuration"] = 100;
    p1["opponentAttacks"] = 0; // a best attack without attacks is no defense
    p1["bestOpponentAttackStars"] = 3;
    p1["bestOpponentAttackDestructionPercentage"] = 100;
    Ordered p2 = line("#B", 1, 1, 80);
    p2["durationSeconds"] = 150;
    p2["opponentAttacks"] = 2;
    p2["bestOpponentAttackStars"] = 3;
    p2["bestOpponentAttackDestructionPercentage"] = 100;
    // This line has no "attacks" key and counts as zero attacks in the metrics, so its destruction
    // of 55 and duration of 999 must not reach the averages. Its one defense still counts, and the
    // stars given as the text "1" are read as a number.
    const Ordered p3 = {{"tag", "#C"},
                        {"avgDestruction", 55},
                        {"avgDuration", 999},
                        {"opponentAttacks", 1},
                        {"bestOpponentAttackStars", "1"},
                        {"bestOpponentAttackDestructionPercentage", 40}};
    const RawRecord war = rec({{"state", "warEnded"},
                               {"teamSize", 3},
                               {"attacksPerMember", 2},
                               {"clanStars", 8}, // against 3 + 3 + 1 from the lines
                               {"players", Ordered::array({p1, p2, p3})}});

    // The struct is compared as a whole, so the fields not set here, losses and draws, are checked
    // too and must stay at their defaults.
    ClanStatMetrics expected;
    expected.wars = 1;
    expected.attacks = 3;
    // Possible attacks are 3 members × 2 = 6, and 3 were made.
    expected.missedAttacks = 3;
    expected.stars = 8;
    // 8 stars / 3 attacks = 2.67; the hit rate below is the same total over the most possible, 8 /
    // (3 × 3) = 0.89.
    expected.avgStars = 2.67;
    expected.hitRate = 0.89;
    expected.avgDestruction = 93.33;     // (100 × 2 + 80) / 3: a line without attacks adds nothing
    expected.avgDurationSeconds = 116.7; // (100 × 2 + 150) / 3
    // Both are shares of the three attacks: the two triples of #A give 2 / 3, the one-star attack
    // of #B gives 1 / 3.
    expected.safetyFloor = 0.67;
    expected.failRate = 0.33;
    // A win by 8 stars to 7. The opponent's 7 include the 3 on the line of #A, although that line
    // is left out of the defense figures below.
    expected.wins = 1;
    // Averages over the defended lines #B and #C only: (100 + 40) / 2 = 70 and (3 + 1) / 2 = 2. Of
    // these two defenses the one that gave up a single star is the hold.
    expected.avgDefenseDestruction = 70;
    expected.avgDefenseStars = 2;
    expected.defenses = 2;
    expected.defenseHolds = 1;
    EXPECT_EQ(clan_metrics::aggregateClanMetrics({war}), expected);
}

TEST_F(ClanMetricsTest, MissedAttacksCountOnlyWarsWhoseAttacksAreDue)
{
    // The war is taken by value, so a case changes its own copy. Without an end the endTime key
    // stays absent, which leaves the state alone to decide.
    const auto withState = [](Ordered war, Ordered state, std::optional<std::string> end = std::nullopt) {
        war["state"] = std::move(state);
        if (end)
            war["endTime"] = *end;
        return war;
    };
    // Four lines share 3 attacks. With both shape fields erased, one attack per line is expected:
    // 4 - 3 = 1 missed.
    Ordered noShape = endedWar(4, 1, 3);
    noShape.erase("teamSize");
    noShape.erase("attacksPerMember");
    // A finished war misses the possible attacks minus those made, 15 × 2 - 25 = 5, and never less
    // than 0 when 31 were made out of 30. While a war is in preparation or under way its open
    // attacks may still come, so they count as 0; once ended, 30 - 10 = 20 are missed.
    const struct {
        const char *name;
        Ordered record;
        qint64 missed;
    } cases[] = {
        {"15 x 2 with 25 made", endedWar(15, 2, 25), 5},
        {"more made than possible", endedWar(15, 2, 31), 0},
        {"no shape: one per line", noShape, 1},
        {"in war: attacks to come are not missed", withState(endedWar(15, 2, 10), "inWar"), 0},
        {"preparation", withState(endedWar(15, 2, 0), "PREPARATION"), 0},
        {"preparation ending ahead", withState(endedWar(15, 2, 4), "preparation", minutesFromNow(600)), 0},
        {"ended with the end passed", withState(endedWar(15, 2, 10), "ENDED", minutesFromNow(-600)), 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clan_metrics::aggregateClanMetrics({rec(c.record)}).missedAttacks, c.missed);
    }
}

TEST_F(ClanMetricsTest, MetricsCountEveryWarButOnlyDecidedResults)
{
    // The opponent's 2 stars come from this line, so clan totals of 3, 1 and 2 give a win, a loss
    // and a draw.
    const Ordered against = Ordered::array({Ordered{{"bestOpponentAttackStars", 2}}});
    const RawRecords wars = {
        rec({{"state", "ENDED"}, {"clanStars", 3}, {"players", against}}), // win
        rec({{"state", "ENDED"}, {"clanStars", 1}, {"players", against}}), // loss
        rec({{"state", "ENDED"}, {"clanStars", 2}, {"players", against}}), // draw
        rec({{"state", "ENDED"}, {"clanStars", 9}, {"players", against}}), // win
        rec({{"state", "inWar"}, {"clanStars", 9}}),                       // under way
        rec({{"state", "ENDED"}, {"endTime", minutesFromNow(-5)}}),        // waiting
    };
    const ClanStatMetrics m = clan_metrics::aggregateClanMetrics(wars);
    // Six wars but only 2 + 1 + 1 = 4 results: the war under way and the one that ended five
    // minutes ago without a star are counted as wars and have no outcome yet.
    EXPECT_EQ(m.wars, 6);
    EXPECT_EQ((std::array{m.wins, m.losses, m.draws}), (std::array<qint64, 3>{2, 1, 1}));
    // No wars must give the default metrics, so no average may come from a division by zero.
    EXPECT_EQ(clan_metrics::aggregateClanMetrics({}), ClanStatMetrics{});
}

TEST_F(ClanMetricsTest, MetricsJsonHoldsEveryFieldInOrder)
{
    // Only three fields are set, one each near the start, the middle and the end, so the key check
    // also proves that fields left at zero are written.
    ClanStatMetrics m;
    m.wars = 2;
    m.hitRate = 0.5;
    m.defenseHolds = 7;
    const Ordered j = m.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "wars", "attacks", "missedAttacks", "stars", "avgStars", "hitRate", "avgDestruction",
                        "avgDurationSeconds", "safetyFloor", "failRate", "wins", "losses", "draws",
                        "avgDefenseDestruction", "avgDefenseStars", "defenses", "defenseHolds"}));
    // The first nine characters are the brace, the quoted key, the colon and the value 2, which
    // shows that the order survives in the dumped text.
    EXPECT_EQ(json::dump(j).substr(0, 9), "{\"wars\":2");
    EXPECT_EQ(j["hitRate"].get<double>(), 0.5);
    EXPECT_EQ(j["defenseHolds"].get<qint64>(), 7);
    // An average of 0 must still be written as a floating-point number, so that a reader does not
    // see its type change with its value.
    EXPECT_TRUE(j["avgStars"].is_number_float());
}

TEST_F(ClanMetricsTest, SummaryShowsThirtyNewestRowsButCountsEveryWar)
{
    RawRecords wars;
    // The ends lie 11 hours apart, so the oldest is 30 × 11 = 330 hours back and still in March;
    // the period keeps 31 wars and only the row limit drops one. The index is written as startTime
    // because the row key is built from the clan tag and the start when no other key exists.
    for (int i = 0; i < 31; ++i) {
        // Newest first: war 0 ended today, war 30 on the 1st.
        wars.push_back(rec({{"clanTag", "#CLAN"},
                            {"state", "ENDED"},
                            {"startTime", std::to_string(i)},
                            {"endTime", iso(local(2026, 3, 15).addSecs(-qint64(i) * 11 * 3600))}}));
    }
    const ClanSummary s =
        clan_metrics::buildClanSummaryFromWars(wars, std::nullopt, std::nullopt, month, {"#CLAN"}, {}, {});
    // This one is an ASSERT because the loop below indexes 30 rows and must not run on a shorter
    // list.
    ASSERT_EQ(s.recentWars.size(), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(s.recentWars[i].warKey, QStringLiteral("#CLAN_%1").arg(i));
    EXPECT_EQ(s.metrics.wars, 31);
    // No compare period was passed, so the optional stays empty instead of holding zeros.
    EXPECT_FALSE(s.compareMetrics);
}

TEST_F(ClanMetricsTest, SummaryNamesOneClanByItsRecordsAndSeveralByTheirCount)
{
    const RawRecords named = {rec({{"clanTag", "#AB12"}, {"clanName", "Alpha"}})};
    const RawRecords unnamed = {rec({{"state", "ENDED"}})};
    // The wars member is a reference to one of the two lists above, which must therefore outlive
    // the table. For one requested tag the records' own tag and name win over "#REQ", which is
    // used only when they have none. For several tags the records are not asked: the tags are
    // joined with commas and the name is a translated count.
    const struct {
        const char *name;
        const RawRecords &wars;
        QStringList tags;
        const char *lang;
        QString tag;
        QString clanName;
    } cases[] = {
        {"one tag, named records", named, {"#REQ"}, "en", "#AB12", "Alpha"},
        {"one tag, records without names", unnamed, {"#REQ"}, "en", "#REQ", "#REQ"},
        {"two tags in English", named, {"#A1", "#B2"}, "en", "#A1,#B2", "2 grouped clans"},
        {"three tags in Portuguese", unnamed, {"#A1", "#B2", "#C3"}, "pt", "#A1,#B2,#C3", "3 clãs agrupados"},
        {"two tags in Spanish", unnamed, {"#A1", "#B2"}, "es", "#A1,#B2", "2 clanes agrupados"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the summary is built, because the grouped name is translated while building.
        // The fixture puts the earlier language back.
        L10n::setLang(QString::fromLatin1(c.lang));
        const ClanSummary s = clan_metrics::buildClanSummaryFromWars(c.wars, std::nullopt, std::nullopt,
                                                                        month, c.tags, {}, {});
        EXPECT_EQ(s.tag, c.tag);
        EXPECT_EQ(s.name, c.clanName);
    }
}

TEST_F(ClanMetricsTest, SummaryOfNoRecordsIsEmptyUnderTheRequestedTag)
{
    const ClanSummary s = clan_metrics::buildClanSummaryFromWars(
        {}, month.previousPeriod(), std::nullopt, month, {"#REQ"}, 15, WarTypeFilter::league);
    EXPECT_EQ(s.tag, "#REQ");
    EXPECT_EQ(s.name, "#REQ");
    EXPECT_EQ(s.metrics, ClanStatMetrics{});
    // Comparing the optional with a value also demands that it holds one: a compare period was
    // passed, so zeros are expected here and not an empty optional.
    EXPECT_EQ(s.compareMetrics, ClanStatMetrics{});
    EXPECT_TRUE(s.recentWars.isEmpty());
    EXPECT_TRUE(s.scouting.isEmpty());
}

TEST_F(ClanMetricsTest, SummaryAggregatesTheComparePeriodOrUsesAGivenHeavyResult)
{
    const auto war = [](const QDateTime &end, const char *tag) {
        return rec(
            {{"state", "ENDED"}, {"endTime", iso(end)}, {"players", Ordered::array({line(tag, 1, 3, 100)})}});
    };
    // One war in March and two in February, each with one attack and three stars, so the current
    // and the compared period give different counts.
    const RawRecords wars = {war(local(2026, 3, 10, 20), "#NOW"), war(local(2026, 2, 10, 20), "#THEN"),
                             war(local(2026, 2, 9, 20), "#THEN")};
    const ClanSummary s = clan_metrics::buildClanSummaryFromWars(wars, DatePeriod::previousMonth(now),
                                                                    std::nullopt, month, {"#C"}, {}, {});
    EXPECT_EQ(s.metrics.wars, 1);
    ASSERT_TRUE(s.compareMetrics);
    EXPECT_EQ(s.compareMetrics->wars, 2);
    // The two February wars give 3 + 3 = 6 stars; the March war must not be added.
    EXPECT_EQ(s.compareMetrics->stars, 6);
    // Scouting describes the wars in range; the member of older wars only gets an empty card.
    ASSERT_EQ(s.scouting.size(), 2);
    EXPECT_EQ(s.scouting[0].tag, "#NOW");
    EXPECT_EQ(s.scouting[1].wars, 0);

    // A count of 42 cannot come from three wars, so finding it in the summary proves that the
    // given result was used and nothing was aggregated again.
    ClanHeavyOut heavy;
    heavy.metrics.wars = 42;
    ClanMemberScouting card;
    card.tag = "#GIVEN";
    heavy.scouting = {card};
    const ClanSummary given = clan_metrics::buildClanSummaryFromWars(
        wars, DatePeriod::previousMonth(now), std::nullopt, month, {"#C"}, {}, {}, heavy);
    EXPECT_EQ(given.metrics.wars, 42);
    // The given result has no compare metrics, and the compare period in the call does not make
    // the summary work them out.
    EXPECT_FALSE(given.compareMetrics);
    EXPECT_EQ(given.scouting, heavy.scouting);
    // The recent rows are not part of the heavy result and are still built from the records: one
    // war lies in March.
    EXPECT_EQ(given.recentWars.size(), 1);
}

TEST_F(ClanMetricsTest, HeavyPartGivesTheSameWithOrWithoutTheFilteredRecords)
{
    RawRecords wars;
    // The wars go back five days at a time from 14 March and alternate between sizes 10 and 5. The
    // first three fall in March, and of these the filter of 10 keeps numbers 0 and 2. Number 0
    // says "inWar", but its end has passed, so it is placed by that date.
    for (int i = 0; i < 12; ++i) {
        const int made = i % 4;
        wars.push_back(
            rec({{"state", i == 0 ? "inWar" : "ENDED"},
                 {"endTime", iso(local(2026, 3, 14, 18).addDays(-5 * i))},
                 {"teamSize", i % 2 ? 5 : 10},
                 {"attacksPerMember", 2},
                 {"clanStars", i},
                 {"players", Ordered::array({line("#A", made, made * 2, 20.0 * made),
                                             line("#B" + std::to_string(i % 3), 2, i % 7, 90)})}}));
    }
    const ClanHeavyIn in{wars, month, month.previousPeriod(), std::nullopt, 10, std::nullopt};
    const RawRecords inRange = war_filter::filterClanWars(wars, month, std::nullopt, 10);
    // These two checks guard the comparison: if the filter kept nothing or everything, the paths
    // below could agree without the filter having mattered.
    ASSERT_FALSE(inRange.empty());
    ASSERT_LT(inRange.size(), wars.size());
    const ClanHeavyOut direct = clan_metrics::clanHeavy(in);
    // The second argument hands over records already filtered, to save the work; they must come
    // from the same period and filters as the input, or the two results would differ.
    EXPECT_EQ(clan_metrics::clanHeavy(in, &inRange), direct);
    EXPECT_EQ(clan_metrics::clanHeavyEntry(in), direct);
    EXPECT_EQ(direct.metrics, clan_metrics::aggregateClanMetrics(inRange));
    ASSERT_TRUE(direct.compareMetrics);
    EXPECT_GT(direct.compareMetrics->wars, 0);
    // Scouting needs both lists: the wars in range for the figures and the complete list for
    // members who appear only in other wars.
    EXPECT_EQ(direct.scouting, member_scouting::buildClanMembersScouting(inRange, wars));
}

TEST_F(ClanMetricsTest, RowOrdersMembersByMapAndFallsBackForNamesAndKeys)
{
    // This line stands first in the record but has the higher map position, so it must come second
    // in the row. It alone carries a usable opponent name, since the one on the other line is
    // blank.
    Ordered far = line("#FAR", 2, 5, 91.5);
    far["mapPosition"] = 9;
    far["warKey"] = "k-far";
    far["opponentClanName"] = "Line Foe";
    far["bestOpponentAttackDestructionPercentage"] = 60;
    Ordered near = {{"tag", "#NEAR"},
                    {"name", "Near"},
                    {"mapPosition", 1},
                    {"warKey", "k-near"},
                    {"opponentName", "  "},
                    {"avgDuration", 95.5},
                    {"bestOpponentAttackStars", 2},
                    {"bestOpponentAttackDestructionPercentage", 30},
                    {"bestOpponentAttackDuration", 140},
                    {"army", "Super Archers!"},
                    {"baseStyle", "  "},
                    {"attackDetails",
                     Ordered::array({Ordered{{"clanOrder", 1}, {"stars", 3}}, Ordered{{"clanOrder", 0}}})}};
    // The second argument of recentWarRow supplies the clan name when the war's own record has
    // none.
    const RawRecord first = rec({{"clanName", "Alpha"}});
    const RawRecord war = rec({{"state", "warEnded"},
                               {"clanStars", 7},
                               {"clanAttacks", 3},
                               {"hitRate", 0.1},
                               {"opponentTag", "#FOE"},
                               {"modality", "legend_2"},
                               {"endTime", iso(local(2026, 3, 2, 8))},
                               {"players", Ordered::array({far, near})}});
    const RecentClanWar row = clan_metrics::recentWarRow(war, first);

    ASSERT_EQ(row.members.size(), 2);
    EXPECT_EQ(row.members[0].tag, "#NEAR");
    // The key comes from the first line after sorting by map position, not from the first line in
    // the record.
    EXPECT_EQ(row.warKey, "k-near");
    EXPECT_EQ(row.teamSize, 2);
    EXPECT_EQ(row.stars, 7);
    EXPECT_EQ(row.opponentStars, 2);
    // 7 stars on 3 attacks give 7 / (3 × 3) = 0.78; the 0.1 stored in the record is not used when
    // attacks are known.
    EXPECT_EQ(row.hitRate, 0.78);
    EXPECT_EQ(row.opponentName, "Line Foe");
    EXPECT_EQ(row.opponentTag, "#FOE");
    // The mean over the two lines, (60 + 30) / 2.
    EXPECT_EQ(row.opponentDestruction, 45);
    EXPECT_EQ(row.clanName, "Alpha");
    EXPECT_EQ(row.modality, "LEGEND_2");
    EXPECT_EQ(row.result, "WIN");
    EXPECT_EQ(row.state, "warEnded");
    EXPECT_EQ(row.date, local(2026, 3, 2, 8));

    const ClanWarMemberPerformance &m = row.members[0];
    EXPECT_EQ(m.attacks, 1); // missing "attacks" reads one attack on the row
    // The average duration of 95.5 is rounded to whole seconds.
    EXPECT_EQ(m.durationSeconds, 96);
    EXPECT_EQ(m.opponentAttacks, 0);
    EXPECT_EQ(m.defenseStars, 2);
    EXPECT_EQ(m.defenseDurationSeconds, 140);
    EXPECT_EQ(m.army, QStringLiteral("super-archers"));
    // A text of blanks counts as missing, so the optional is empty and does not hold an empty
    // string.
    EXPECT_EQ(m.baseStyle, std::nullopt);
    // Of the two elements only the first is kept; the one with clanOrder 0 and no stars is
    // dropped.
    ASSERT_EQ(m.attackDetails.size(), 1);
    EXPECT_EQ(row.members[1].army, std::nullopt);
    EXPECT_EQ(row.members[1].destruction, 91.5);
}

TEST_F(ClanMetricsTest, RowWithoutPlayersIsKeyedByClanAndStart)
{
    const RawRecord first = rec({{"clanName", "Fallback"}});
    // Without lines or attack counts the stored hit rate is used, rounded from 0.456 to 0.46, and
    // 0 if there is none. The team size falls back to 5. With no line to average, the opponent's
    // destruction must read 0.
    const struct {
        const char *name;
        Ordered record;
        qint64 teamSize;
        double hitRate;
    } cases[] = {
        {"team size given",
         {{"clanTag", "#C"}, {"startTime", "20260301T100000"}, {"teamSize", 15}, {"hitRate", 0.456}},
         15,
         0.46},
        {"no team size", {{"clanTag", "#C"}, {"startTime", "20260301T100000"}, {"clanName", ""}}, 5, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecentClanWar row = clan_metrics::recentWarRow(rec(c.record), first);
        EXPECT_EQ(row.warKey, "#C_20260301T100000");
        EXPECT_EQ(row.teamSize, c.teamSize);
        EXPECT_EQ(row.hitRate, c.hitRate);
        EXPECT_EQ(row.opponentDestruction, 0);
    }
    // A present empty name is the record's own; only a missing one falls back.
    EXPECT_EQ(clan_metrics::recentWarRow(rec(cases[1].record), first).clanName, "");
    EXPECT_EQ(clan_metrics::recentWarRow(rec(cases[0].record), first).clanName, "Fallback");
}


TEST_F(ClanMetricsTest, WarUnderWayPassesOnlyAPeriodThatHoldsToday)
{
    // Begun before this month and ending after today: under way now.
    const RawRecord live = rec({{"state", "inWar"},
                                {"startTime", iso(local(2026, 2, 27, 10))},
                                {"endTime", iso(now.addSecs(6 * 3600))},
                                {"players", Ordered::array({line("#LIVE", 1, 2, 60)})}});
    const RawRecord ended = rec({{"state", "warEnded"},
                                 {"endTime", iso(local(2026, 2, 20, 10))},
                                 {"players", Ordered::array({line("#OLD", 2, 6, 100)})}});
    // The verdict depends only on whether the period holds today, 15 March: the month and the last
    // 62 days do, the two earlier periods do not.
    const struct {
        const char *name;
        DatePeriod period;
        bool passes;
    } cases[] = {
        {"this month", month, true},
        {"the last 62 days", DatePeriod::lastDays(62, now), true},
        {"last month", DatePeriod::previousMonth(now), false},
        {"the period before this month", month.previousPeriod(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(war_filter::filterClanWars({live}, c.period).size(), c.passes ? 1u : 0u);
    }

    // The compared period counts only its own wars.
    const ClanSummary s = clan_metrics::buildClanSummaryFromWars(
        {live, ended}, DatePeriod::previousMonth(now), std::nullopt, month, {"#C"}, {}, {});
    EXPECT_EQ(s.metrics.wars, 1);
    ASSERT_TRUE(s.compareMetrics);
    // Were the live war counted in February too, this would be 2 wars and 6 + 2 = 8 stars.
    EXPECT_EQ(s.compareMetrics->wars, 1);
    EXPECT_EQ(s.compareMetrics->stars, 6);
}

TEST_F(ClanMetricsTest, RowKeyIsTheRecordsOwnThenItsLinesThenClanAndStart)
{
    // One line with a key of its own and one without; the three cases use them to step down the
    // fallbacks. An empty key on the record is treated as missing, and the clan tag with the start
    // comes last.
    Ordered keyed = line("#A", 1, 2);
    keyed["warKey"] = "line-key";
    const Ordered bare = line("#B", 1, 1);
    const RawRecord first = rec(Ordered::object());
    const struct {
        const char *name;
        Ordered record;
        QString key;
    } cases[] = {
        {"own key first",
         {{"warKey", "own-key"}, {"clanTag", "#C"}, {"players", Ordered::array({keyed})}},
         "own-key"},
        {"blank own key, the line's",
         {{"warKey", ""}, {"clanTag", "#C"}, {"players", Ordered::array({keyed})}},
         "line-key"},
        {"lines without keys",
         {{"clanTag", "#C"}, {"startTime", "20260301T100000"}, {"players", Ordered::array({bare})}},
         "#C_20260301T100000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clan_metrics::recentWarRow(rec(c.record), first).warKey, c.key);
    }
}

TEST_F(ClanMetricsTest, HugeCountsSaturateAndNonFiniteSumsReadAsZero)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // The builder takes int counts, so the line starts with zeros and the 64-bit maximum is
    // written over them.
    Ordered huge = line("#HUGE", 0, 0);
    huge["attacks"] = max;
    huge["stars"] = max;
    huge["opponentAttacks"] = max;
    huge["bestOpponentAttackStars"] = max;
    const auto war = [&](const Ordered &players) {
        // teamSize × attacksPerMember would overflow too, so the possible attacks must saturate at
        // the same maximum.
        return rec({{"state", "warEnded"},
                    {"teamSize", max},
                    {"attacksPerMember", max},
                    {"endTime", iso(local(2026, 3, 10, 20))},
                    {"players", players}});
    };
    const RawRecords wars{war(Ordered::array({huge, huge})), war(Ordered::array({huge}))};
    const ClanStatMetrics m = clan_metrics::aggregateClanMetrics(wars);
    EXPECT_EQ(m.wars, 2);
    // Three lines of the maximum stay at the maximum instead of wrapping to a negative number.
    // Possible and made attacks then both stand there, so none are missed, and the average is max
    // / max = 1 star.
    EXPECT_EQ(m.attacks, max);
    EXPECT_EQ(m.stars, max);
    EXPECT_EQ(m.missedAttacks, 0);
    EXPECT_EQ(m.avgStars, 1);
    const QList<ClanMemberScouting> cards = member_scouting::buildClanMembersScouting(wars, wars);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].attacks, max);
    EXPECT_EQ(cards[0].stars, max);
    EXPECT_EQ(cards[0].missedAttacks, 0);
    // Wars on a card count the member's lines: two in the first war and one in the second.
    EXPECT_EQ(cards[0].wars, 3);
    const RecentClanWar row = clan_metrics::recentWarRow(wars[0], wars[0]);
    EXPECT_EQ(row.opponentStars, max);

    // The averages weigh by the counts as saturated as the total they divide by: three lines of
    // huge counts at 60 % average 60 %, not 180 %.
    Ordered heavy = huge;
    heavy["avgDestructionPercentage"] = 60.0;
    const ClanStatMetrics d =
        clan_metrics::aggregateClanMetrics({war(Ordered::array({heavy, heavy})), war(Ordered::array({heavy}))});
    EXPECT_EQ(d.attacks, max);
    EXPECT_EQ(d.avgDestruction, 60);

    // Destructions that add up to infinity and minus infinity.
    const RawRecords extreme{war(Ordered::array({line("#X", 2, 3, 1e308)})),
                             war(Ordered::array({line("#X", 2, 3, -1e308)}))};
    const ClanStatMetrics e = clan_metrics::aggregateClanMetrics(extreme);
    EXPECT_EQ(e.avgDestruction, 0);
    EXPECT_EQ(e.avgStars, 1.5);
    const QList<ClanMemberScouting> x = member_scouting::buildClanMembersScouting(extreme, extreme);
    ASSERT_EQ(x.size(), 1);
    EXPECT_EQ(x[0].avgDestruction, 0);
    // The rating is built from the card's figures, so one non-finite input could spread into it;
    // the score must also stay within 1 to 99.
    EXPECT_TRUE(std::isfinite(x[0].rawRating()));
    EXPECT_GE(x[0].ovrScore(), 1);
    EXPECT_LE(x[0].ovrScore(), 99);
    for (const ClanMemberScouting &card : x) {
        for (const double v : {card.bestDestruction, card.worstDestruction, card.avgDurationSeconds})
            EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

} // namespace

} // namespace clan_metrics_test
