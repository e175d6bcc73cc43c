/*
 * Feeds short JSON texts to LiveWar::fromJson and AttackSample::fromJson and compares what comes
 * out, then exercises the figures worked out from it: attack totals, averages, state and
 * competitive flags, and the strip signature. Text goes through doc() to a parsed document and
 * through read() to a war, so a test often needs little more than a literal and the expected
 * result. Many cases rest on one rule: an odd scalar reads as text, zero or nothing, while a side,
 * member list or attack list of the wrong kind throws. The L10n language outlives a test, so it is
 * put back after use.
 */
#include "core/json/json_document.h"
#include "core/l10n.h"
#include "data/api_exception.h"
#include "data/models/attack_sample.h"
#include "data/models/live_war.h"

#include <gtest/gtest.h>

#include <functional>

#include <QTimeZone>

#include <limits>
#include <string>

// Hands one JSON value straight to the date parser of LiveWar, so the date table can try a form
// without wrapping it in a war.
struct LiveWarTestAccess {
    static std::optional<QDateTime> parseTarvokDate(const json::Value &v)
    {
        return LiveWar::parseTarvokDate(v);
    }
};

namespace live_war_test {

namespace {

// The ASSERT macros return without a value and cannot stand in a function with a result, so EXPECT
// is used. Broken text marks the test as failed, prints the text and carries on with an empty
// document.
json::Document doc(const std::string &text)
{
    const auto parsed = json::Document::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed ? *parsed : json::Document();
}

// The temporary document lives until the end of the full expression, long enough for fromJson to
// walk it, but the returned war has to own what it keeps. An ApiException passes through to the
// caller, which the test of wrong kinds relies on.
LiveWar read(const std::string &text)
{
    return LiveWar::fromJson(doc(text).root());
}

// QDateTime equality compares instants, not zones, so a UTC expectation matches a local time of
// the same moment. That is why the zone needs its own timeSpec() checks.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// A battle day under way between two clans of a 5-a-side war; members listed out of map order.
const char *const kWar = R"({
  "clan": {"tag": "#2PQ0LVY8", "name": "Lusitanos BR", "stars": 7, "destructionPercentage": 61.4,
    "members": [
      {"tag": "#9QJ2", "townhallLevel": 15, "name": "Rafa", "mapPosition": 3,
       "attacks": [{"stars": 3, "destructionPercentage": 100, "duration": 151, "defenderTag": "#LQ8", "order": 2},
                   {"stars": 1, "destructionPercentage": 48.5, "duration": 180, "defenderTag": "#LQ2", "order": 5}]},
      "not a member",
      {"tag": "#8YY0", "townhallLevel": 16, "name": "Duda", "mapPosition": 1,
       "attacks": [{"stars": 2.9, "destructionPercentage": 81.5, "duration": 122.7, "defenderTag": "#LQ1", "order": 1}, 7]},
      {"tag": "#PL0C", "townhallLevel": 14, "name": "Zeca", "mapPosition": 3, "attacks": null},
      {"tag": "#CV2R", "townhallLevel": 13, "name": "Bia", "mapPosition": 2}
    ]},
  "opponent": {"tag": "#LQ0Y", "name": "Guerreiros do Sul", "stars": 4, "destructionPercentage": 40,
    "members": [{"tag": "#LQ1", "mapPosition": 1}, {"tag": "#LQ2", "mapPosition": 2}]},
  "state": "inWar",
  "preparationStartTime": "20250115T120000.000Z",
  "startTime": "20250116T110000.000Z",
  "endTime": "20250117T110000.000Z",
  "attacksPerMember": 2, "teamSize": 5, "battleModifier": "none",
  "fetchedAt": "2025-01-16T15:30:00Z", "dataAt": "2025-01-16T15:29:41.250Z", "nextDataAt": "not a time",
  "warType": "random", "warTag": 8812, "round": null, "season": "2025-01"
})";

} // namespace

TEST(LiveWarTest, ReadsEveryFieldWithMembersInMapOrder)
{
    const LiveWar w = read(kWar);
    EXPECT_EQ(w.clan.tag, QStringLiteral("#2PQ0LVY8"));
    EXPECT_EQ(w.clan.name, QStringLiteral("Lusitanos BR"));
    EXPECT_EQ(w.clan.stars, 7);
    EXPECT_DOUBLE_EQ(w.clan.destructionPercentage, 61.4);

    // Non-object members are skipped; equal map positions keep the order given.
    ASSERT_EQ(w.clan.members.size(), 4);
    // Rafa and Zeca share position 3 and Rafa comes first in the text, so only a stable sort gives
    // Duda (1), Bia (2), Rafa (3), Zeca (3).
    QStringList order;
    for (const LiveMember &m : w.clan.members)
        order << m.tag;
    EXPECT_EQ(order, (QStringList{"#8YY0", "#CV2R", "#9QJ2", "#PL0C"}));

    const LiveMember &duda = w.clan.members[0];
    EXPECT_EQ(duda.townhallLevel, 16);
    EXPECT_EQ(duda.name, QStringLiteral("Duda"));
    ASSERT_EQ(duda.attacks.size(), 1); // the stray 7 is skipped
    EXPECT_EQ(duda.attacks[0],
              (LiveAttack{2, 81.5, 122, QStringLiteral("#LQ1"), 1})); // truncated, not rounded
    EXPECT_EQ(w.clan.members[2].attacks[1], (LiveAttack{1, 48.5, 180, QStringLiteral("#LQ2"), 5}));
    // Bia has no "attacks" key and Zeca has null there. Both give an empty list, unlike text or a
    // number in that place, which fails the whole read.
    EXPECT_TRUE(w.clan.members[1].attacks.isEmpty());
    EXPECT_TRUE(w.clan.members[3].attacks.isEmpty());

    EXPECT_EQ(w.opponent.name, QStringLiteral("Guerreiros do Sul"));
    EXPECT_EQ(w.opponent.members.size(), 2);

    EXPECT_EQ(w.state, QStringLiteral("inWar"));
    EXPECT_EQ(w.preparationStartTime, utc(2025, 1, 15, 12, 0));
    EXPECT_EQ(w.startTime, utc(2025, 1, 16, 11, 0));
    EXPECT_EQ(w.endTime, utc(2025, 1, 17, 11, 0));
    // The instant was sent as UTC and still equals 11:00 UTC, but the value is held in local time.
    EXPECT_EQ(w.startTime->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(w.attacksPerMember, 2);
    EXPECT_EQ(w.teamSize, 5);
    EXPECT_EQ(w.battleModifier, QStringLiteral("none"));
    EXPECT_EQ(w.fetchedAt, utc(2025, 1, 16, 15, 30));
    EXPECT_EQ(w.fetchedAt->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(w.dataAt, utc(2025, 1, 16, 15, 29, 41, 250));
    // A date that cannot be read leaves its own field empty and does not disturb the rest of the
    // war.
    EXPECT_EQ(w.nextDataAt, std::nullopt);
    EXPECT_EQ(w.warType, QStringLiteral("random"));
    EXPECT_EQ(w.warTag, QStringLiteral("8812")); // text form of a number
    // Null reads as 0, so for a number it cannot be told apart from a zero that was sent.
    EXPECT_EQ(w.round, 0);
    EXPECT_EQ(w.season, QStringLiteral("2025-01"));
    EXPECT_FALSE(w.leagueJson.has_value());

    EXPECT_FALSE(w.isLeague());
    EXPECT_FALSE(w.isEnded());
    EXPECT_FALSE(w.isPreparation());
    // None of the competitive rules applies: two attacks each, modifier "none", 23 h of
    // preparation (12:00 to 11:00 the next day) and a 24 h battle.
    EXPECT_FALSE(w.isCompetitive());
    // Team size 5 × 2 attacks = 10. The four members listed do not matter once a team size is
    // given.
    EXPECT_EQ(w.attacksTotal(), 10);
    // Two separate reads of the same text are equal, so the comparison goes by value down through
    // members and attacks.
    EXPECT_EQ(w, read(kWar));
}

TEST(LiveWarTest, SideTotalsCountEveryAttackAndHaveNoAveragesWithoutAttacks)
{
    const LiveWar w = read(kWar);
    // One attack by Duda and two by Rafa; the stray 7 was dropped on reading and does not count.
    EXPECT_EQ(w.clan.attacksUsed(), 3);
    ASSERT_TRUE(w.clan.attackersAvgDestruction());
    EXPECT_DOUBLE_EQ(*w.clan.attackersAvgDestruction(), (81.5 + 100 + 48.5) / 3);
    ASSERT_TRUE(w.clan.attackersAvgDuration());
    // Duda's 122.7 was cut to 122 on reading, so the sum is 453 and the mean 151. With the
    // fraction kept it would be about 151.23.
    EXPECT_DOUBLE_EQ(*w.clan.attackersAvgDuration(), (122.0 + 151 + 180) / 3); // a real mean

    // The opponent has two members but no attacks. Its averages are then empty rather than 0, so a
    // caller must test them before dereferencing.
    EXPECT_EQ(w.opponent.attacksUsed(), 0);
    EXPECT_EQ(w.opponent.attackersAvgDestruction(), std::nullopt);
    EXPECT_EQ(w.opponent.attackersAvgDuration(), std::nullopt);
}

TEST(LiveWarTest, EmptyObjectAndNullSidesReadAsEmptyWar)
{
    // The number under "members" lies at the top level, not inside a side, so it does no harm,
    // whereas a wrong kind at clan.members throws.
    for (const char *text : {"{}", R"({"clan": null, "opponent": null, "members": 5})"}) {
        SCOPED_TRACE(text);
        const LiveWar w = read(text);
        EXPECT_EQ(w.clan, LiveWarSide());
        EXPECT_EQ(w.opponent, LiveWarSide());
        EXPECT_TRUE(w.state.isEmpty());
        EXPECT_EQ(w.endTime, std::nullopt);
        EXPECT_EQ(w.fetchedAt, std::nullopt);
        EXPECT_EQ(w.attacksPerMember, 0);
        // With no team size and no clan members both factors are 0, and so is the total.
        EXPECT_EQ(w.attacksTotal(), 0);
    }
}

TEST(LiveWarTest, LeagueWarAllowsOneAttackPerMemberAndKeepsItsObject)
{
    struct Case {
        const char *text;
        qint64 attacksPerMember;
        bool league;
    };
    // For a league war a missing, null or zero count becomes 1, while a count that was sent, such
    // as 3, stays. Other wars keep 0, which stands for unknown. The war type is matched without
    // regard to case.
    const Case cases[] = {
        {R"({"warType": "LEAGUE", "attacksPerMember": 0})", 1, true},
        {R"({"warType": "league"})", 1, true},
        {R"({"warType": "League", "attacksPerMember": null})", 1, true},
        {R"({"warType": "LEAGUE", "attacksPerMember": 3})", 3, true},
        {R"({"warType": "random", "attacksPerMember": 0})", 0, false},
        {R"({"warType": "random"})", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const LiveWar w = read(c.text);
        EXPECT_EQ(w.attacksPerMember, c.attacksPerMember);
        EXPECT_EQ(w.isLeague(), c.league);
        EXPECT_EQ(w.leagueJson.has_value(), c.league);
    }

    // The kept object is the whole war as sent, and outlives the document it was read from.
    const std::string text =
        R"({"clan":{"tag":"#2PQ0","members":[{"tag":"#A","mapPosition":2},)"
        R"({"tag":"#B","mapPosition":1}]},"warType":"LEAGUE","warTag":"#8QLUJ2Y9","round":3,)"
        R"("season":"2025-02","attacksPerMember":0,"extra":{"kept":true}})";
    std::optional<LiveWar> league;
    {
        // This document is destroyed at the closing brace, before leagueJson is used below, so the
        // war must hold its own copy or share of the data; a bare view into the source would
        // dangle.
        const json::Document source = doc(text);
        league = LiveWar::fromJson(source.root());
    }
    ASSERT_TRUE(league->leagueJson.has_value());
    EXPECT_EQ(league->leagueJson->compact(), text);
    EXPECT_EQ(league->round, 3);
    EXPECT_EQ(league->warTag, QStringLiteral("#8QLUJ2Y9"));
    EXPECT_FALSE(league->isCompetitive()); // one attack per member, but a league war
    EXPECT_EQ(league->attacksTotal(), 2);  // no team size: the clan's members

    // Equality looks at the kept object too.
    LiveWar other = *league;
    EXPECT_EQ(other, *league);
    // The copy first gets a different object and then none. Each must make it unequal, although
    // its other fields are still those of the original.
    other.leagueJson = json::Document::parseOrNull(R"({"warType":"LEAGUE"})");
    EXPECT_NE(other, *league);
    other.leagueJson.reset();
    EXPECT_NE(other, *league);
}

TEST(LiveWarTest, GameDatesAreUtcAndIsoDatesKeepTheirZone)
{
    struct Case {
        const char *json; // the value of "t"
        std::optional<QDateTime> expected;
    };
    // The undashed form needs eight digits, T and six digits, and is taken as UTC whatever
    // follows: "+0300" leaves 12:00 at 12:00. The dashed form honours its offset, so 09:00 at
    // -03:00 becomes 12:00 UTC. "2025115T120000" has only seven digits before the T and gives
    // nothing.
    const Case cases[] = {
        {R"("20250115T120000.000Z")", utc(2025, 1, 15, 12, 0)},
        {R"("20250115T235959")", utc(2025, 1, 15, 23, 59, 59)},
        {R"("20250115T120000+0300")", utc(2025, 1, 15, 12, 0)}, // after the seconds nothing counts
        {R"("20250115T120000junk")", utc(2025, 1, 15, 12, 0)},
        {R"("2025-01-15T09:00:00-03:00")", utc(2025, 1, 15, 12, 0)},
        {R"("2025-01-15T12:00:00.500Z")", utc(2025, 1, 15, 12, 0, 0, 500)},
        {R"("2025-07-15T12:00:00")", QDateTime(QDate(2025, 7, 15), QTime(12, 0))}, // no zone: local
        {R"("")", std::nullopt},
        {"null", std::nullopt},
        {R"("yesterday")", std::nullopt},
        {R"("2025-01-15T25:00:00Z")", std::nullopt},
        {R"("20251315T120000.000Z")", std::nullopt}, // month 13
        {R"("2025115T120000")", std::nullopt},
        {"20250115",
         QDateTime(QDate(2025, 1, 15), QTime(0, 0))}, // a number's text: a date alone, local midnight
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // The case is pasted in as raw JSON, which is why text cases carry their own quotes while
        // null and the bare number do not. The document stays in a named variable while the parser
        // looks at its value.
        const json::Document d = doc(std::string(R"({"t": )") + c.json + "}");
        const auto got = LiveWarTestAccess::parseTarvokDate(json::member(d.root(), "t"));
        // Has to be an ASSERT: with a value on one side only, going on would dereference an empty
        // expectation.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(*got, *c.expected);
            EXPECT_EQ(got->timeSpec(), Qt::LocalTime);
        }
    }
    // An absent value, as opposed to a JSON null, gives no date either.
    EXPECT_EQ(LiveWarTestAccess::parseTarvokDate(std::nullopt), std::nullopt);
}

// A league war is ruled out first. Otherwise a war is competitive if its modifier is not "none",
// if the attacks per member are known and not 2, or if the preparation or the battle is more than
// 60 s away from 23 h or 24 h. A length that cannot be measured decides nothing.
TEST(LiveWarTest, CompetitiveRulesApplyInOrder)
{
    const QDateTime prep = utc(2025, 3, 10, 10, 0);
    const QDateTime start = prep.addSecs(23 * 3600);
    // The start stays fixed: the preparation is counted back from it and the battle forward, so
    // each length can be changed alone. With the default preparation, war(day) is an ordinary war
    // that breaks no rule.
    auto war = [&](qint64 battleSecs, qint64 prepSecs = 23 * 3600) {
        LiveWar w;
        w.attacksPerMember = 2;
        w.preparationStartTime = start.addSecs(-prepSecs);
        w.startTime = start;
        w.endTime = start.addSecs(battleSecs);
        return w;
    };
    struct Case {
        const char *name;
        LiveWar war;
        bool competitive;
    };
    const qint64 day = 24 * 3600;
    // The margin includes its edge: 23 h + 60 s of preparation passes as ordinary and 61 s does
    // not. It works in both directions, as 24 h - 61 s shows, and a preparation of a day is 3600 s
    // over.
    std::vector<Case> cases = {
        {"ordinary 24 h + 30 s", war(day + 30), false},
        {"24 h + 61 s", war(day + 61), true},
        {"24 h - 61 s", war(day - 61), true},
        {"preparation 23 h + 60 s", war(day, 23 * 3600 + 60), false},
        {"preparation 23 h + 61 s", war(day, 23 * 3600 + 61), true},
        {"preparation of a day", war(day, day), true},
    };
    {
        // push_back copies the war, so w can be changed and pushed again without touching the
        // cases already stored.
        LiveWar w = war(day);
        w.battleModifier = QStringLiteral("hard_mode");
        cases.push_back({"modifier", w, true});
        // Underscores and case are ignored, so "NO_NE" counts as "none" and leaves the war
        // ordinary.
        w.battleModifier = QStringLiteral("NO_NE");
        cases.push_back({"modifier none with _ and capitals", w, false});
    }
    {
        LiveWar w = war(day);
        w.attacksPerMember = 1;
        cases.push_back({"one attack each", w, true});
        w.attacksPerMember = 3;
        cases.push_back({"three attacks each", w, true});
        w.attacksPerMember = 0;
        cases.push_back({"attacks per member unknown", w, false});
        // One attack each and a hard modifier would each make the war competitive; the league type
        // outranks both.
        w.warType = QStringLiteral("LEAGUE");
        w.attacksPerMember = 1;
        w.battleModifier = QStringLiteral("hardMode");
        cases.push_back({"league", w, false});
    }
    {
        // A day of preparation would be enough on its own, but without its start it cannot be
        // measured, and the battle is exactly 24 h.
        LiveWar w = war(day, day);
        w.preparationStartTime.reset();
        cases.push_back({"no preparation start", w, false});
        // Both lengths are an hour off, yet both are measured from the start, so without it
        // neither can count.
        w = war(day + 3600, day);
        w.startTime.reset();
        cases.push_back({"no start: neither length known", w, false});
        w = war(day, day);
        w.endTime.reset();
        cases.push_back({"no end: the preparation still counts", w, true});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.war.isCompetitive(), c.competitive);
    }
}

TEST(LiveWarTest, StateGettersIgnoreCase)
{
    LiveWar w;
    // The state is held in mixed case here, so the getters must compare without regard to case.
    w.state = QStringLiteral("WarEnded");
    EXPECT_TRUE(w.isEnded());
    EXPECT_FALSE(w.isPreparation());
    w.state = QStringLiteral("PREPARATION");
    EXPECT_TRUE(w.isPreparation());
    EXPECT_FALSE(w.isEnded());
}

TEST(LiveWarTest, AttacksTotalUsesTeamSizeElseClanMembers)
{
    std::string members;
    // The members carry nothing but a map position, since only their number matters to the total.
    for (int i = 1; i <= 15; ++i)
        members += (i > 1 ? "," : "") + std::string(R"({"mapPosition":)") + std::to_string(i) + "}";
    const LiveWar fifteen = read(R"({"clan":{"members":[)" + members + R"(]},"attacksPerMember":1})");
    EXPECT_EQ(fifteen.attacksTotal(), 15);
    // The team size wins over the list: 10 × 2 = 20, where the 15 members would give 30.
    const LiveWar sized =
        read(R"({"clan":{"members":[)" + members + R"(]},"attacksPerMember":2,"teamSize":10})");
    EXPECT_EQ(sized.attacksTotal(), 20);
}

TEST(LiveWarTest, AttacksTotalStopsAtTheEndsOfTheRange)
{
    // The true product does not fit in 64 bits, and signed overflow is undefined in C++, so the
    // total has to be limited before it can wrap.
    EXPECT_EQ(read(R"({"teamSize":9223372036854775807,"attacksPerMember":2})").attacksTotal(),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(read(R"({"teamSize":5,"attacksPerMember":-9223372036854775808})").attacksTotal(),
              std::numeric_limits<qint64>::min());
    // This product is one above the lowest value, so it fits and must come out exact, not limited.
    EXPECT_EQ(read(R"({"teamSize":9223372036854775807,"attacksPerMember":-1})").attacksTotal(),
              -std::numeric_limits<qint64>::max());
}

// Numbers in odd forms never drop the war: numeric text reads as its number (blanks, "+" and a
// fraction allowed, truncated where a whole number belongs), other kinds as 0.
TEST(LiveWarTest, NumbersOfOtherFormsReadAsTheNumberOrZeroAndKeepTheWar)
{
    struct Case {
        const char *text;
        // The result is a double so that one table can hold whole numbers and percentages alike.
        std::function<double(const LiveWar &)> field;
        double expected;
    };
    const auto clanStars = [](const LiveWar &w) { return double(w.clan.stars); };
    // QList::value(0) gives a default member when the list is empty, so an expected 0 would also
    // match a member that was dropped. The counts after the loop close that gap.
    const auto firstMember = [](const LiveWar &w) { return w.clan.members.value(0); };
    const auto firstAttack = [firstMember](const LiveWar &w) { return firstMember(w).attacks.value(0); };
    // The last case adds the order to ten times the stars: true reads as 0 and the stars as 3,
    // giving 30. Reading true as 1 would give 31, and losing the attack would give 0.
    const Case cases[] = {
        {R"({"round": "3"})", [](const LiveWar &w) { return double(w.round); }, 3},
        {R"({"round": " +3 "})", [](const LiveWar &w) { return double(w.round); }, 3},
        {R"({"teamSize": true})", [](const LiveWar &w) { return double(w.teamSize); }, 0},
        {R"({"teamSize": 15.7})", [](const LiveWar &w) { return double(w.teamSize); }, 15},
        {R"({"attacksPerMember": [2]})", [](const LiveWar &w) { return double(w.attacksPerMember); }, 0},
        {R"({"clan": {"stars": "7"}})", clanStars, 7},
        {R"({"clan": {"stars": "12.5"}})", clanStars, 12},
        {R"({"clan": {"stars": {"value": 7}}})", clanStars, 0},
        {R"({"opponent": {"destructionPercentage": {}}})",
         [](const LiveWar &w) { return w.opponent.destructionPercentage; }, 0},
        {R"({"opponent": {"destructionPercentage": " 71.5 "}})",
         [](const LiveWar &w) { return w.opponent.destructionPercentage; }, 71.5},
        {R"({"clan": {"members": [{"mapPosition": "1"}]}})",
         [firstMember](const LiveWar &w) { return double(firstMember(w).mapPosition); }, 1},
        {R"({"clan": {"members": [{"townhallLevel": false}]}})",
         [firstMember](const LiveWar &w) { return double(firstMember(w).townhallLevel); }, 0},
        {R"({"clan": {"members": [{"attacks": [{"duration": "95"}]}]}})",
         [firstAttack](const LiveWar &w) { return double(firstAttack(w).duration); }, 95},
        {R"({"clan": {"members": [{"attacks": [{"stars": "2.9"}]}]}})",
         [firstAttack](const LiveWar &w) { return double(firstAttack(w).stars); }, 2},
        {R"({"clan": {"members": [{"attacks": [{"order": true, "stars": 3}]}]}})",
         [firstAttack](const LiveWar &w) { return double(firstAttack(w).order + 10 * firstAttack(w).stars); }, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(c.field(read(c.text)), c.expected);
    }
    // The members and attacks stay where their numbers were odd.
    const LiveWar war = read(R"({"clan": {"members": [{"tag": "#A", "mapPosition": "2",
        "attacks": [{"stars": "3"}, {"stars": []}]}, {"tag": "#B", "mapPosition": 1}]}})");
    // "2" sorts by its number, so #B at 1 moves ahead of #A, and the attack whose stars are a list
    // remains as the second entry.
    ASSERT_EQ(war.clan.members.size(), 2);
    EXPECT_EQ(war.clan.members[0].tag, QStringLiteral("#B"));
    EXPECT_EQ(war.clan.members[1].attacks.size(), 2);
    EXPECT_EQ(war.clan.members[1].attacks[0].stars, 3);
}

TEST(LiveWarTest, ValueOfTheWrongKindFailsTheWholeRead)
{
    // These places call for an object or a list. Null is accepted for a side or for attacks, but a
    // value of another kind is refused at any of the depths tried here, on either side.
    const char *const cases[] = {
        R"({"clan": []})",
        R"({"opponent": "Guerreiros"})",
        R"({"clan": {"members": {}}})",
        R"({"clan": {"members": [{"attacks": "none"}]}})",
        R"({"opponent": {"members": [{"attacks": 3}]}})",
    };
    // The language is set before the read because the expected message depends on it.
    for (const QString lang : {"pt", "en", "es"}) {
        L10n::setLang(lang);
        for (const char *text : cases) {
            SCOPED_TRACE(text);
            try {
                read(text);
                // Reached only when nothing was thrown. It records a failure and lets the loop go
                // on to the next text.
                ADD_FAILURE() << "read did not fail";
            } catch (const ApiException &e) {
                // The error carries its message and nothing else: no status code, no reason and no
                // network flag.
                EXPECT_EQ(e.statusCode(), std::nullopt);
                EXPECT_EQ(e.reason(), std::nullopt);
                EXPECT_FALSE(e.network());
                EXPECT_EQ(e.message(), lang == "pt"   ? QStringLiteral("Guerra ao vivo ilegível.")
                                       : lang == "en" ? QStringLiteral("Unreadable live war.")
                                                      : QStringLiteral("Guerra en vivo ilegible."));
            }
        }
    }
    // The loop ends in "es"; without this line later tests in the same process would run in
    // Spanish.
    L10n::setLang(QStringLiteral("pt"));

    // Wrong kinds in text fields and dates are read, not refused.
    const LiveWar lenient = read(R"({"state": 3, "battleModifier": ["x"], "endTime": 5, "fetchedAt": true,
                                     "clan": {"tag": 12, "members": [{"name": null, "attacks": [{"defenderTag": 9}]}]}})");
    EXPECT_EQ(lenient.state, QStringLiteral("3"));
    // A list in a text field is turned into its compact JSON text.
    EXPECT_EQ(lenient.battleModifier, QStringLiteral("[\"x\"]"));
    // The number is taken as the text "5", which is no date, unlike 20250115, whose text is one.
    EXPECT_EQ(lenient.endTime, std::nullopt);
    EXPECT_EQ(lenient.fetchedAt, std::nullopt);
    EXPECT_EQ(lenient.clan.tag, QStringLiteral("12"));
    EXPECT_EQ(lenient.clan.members[0].attacks[0].defenderTag, QStringLiteral("9"));
}

TEST(LiveStripWarTest, SignatureJoinsFieldsWithWholeMilliseconds)
{
    LiveStripWar s{QStringLiteral("#2PQ0LVY8"),
                   QStringLiteral("#LQ0Y"),
                   QStringLiteral("Lusitanos BR"),
                   QStringLiteral("Guerreiros do Sul"),
                   7,
                   4,
                   true,
                   utc(2025, 1, 16, 11, 0, 0, 999)};
    // The last part is milliseconds since the epoch: 1737025200 s is 11:00:00 UTC on that day, and
    // the 999 ms follow. Cutting to whole seconds would end in 000.
    EXPECT_EQ(s.signature(),
              QStringLiteral("#2PQ0LVY8|#LQ0Y|Lusitanos BR|Guerreiros do Sul|7|4|true|1737025200999"));
    const QString before = s.signature();
    s.inWar = false;
    EXPECT_EQ(s.signature(),
              QStringLiteral("#2PQ0LVY8|#LQ0Y|Lusitanos BR|Guerreiros do Sul|7|4|false|1737025200999"));
    // Put back first, so that the opponent's stars are the only difference from the signature
    // stored in before.
    s.inWar = true;
    s.opponentStars = 5;
    EXPECT_NE(s.signature(), before);
}

TEST(AttackSampleTest, ReadsEveryValueTolerantlyAndLimitsStarsAndDestruction)
{
    struct Case {
        const char *json;
        AttackSample expected;
    };
    // Expected values run in the order stars, destruction, duration, clan order, clan attack
    // count. Whole numbers are cut, 143.6 to 143. Stars are held within 0 to 3 and destruction
    // within 0 to 100, so 7 gives 3, 140.5 gives 100 and negatives give 0. Nulls equal a default
    // sample.
    const Case cases[] = {
        {R"({"stars": 2.9, "destructionPercentage": 87.5, "duration": 143.6, "clanOrder": 12,
             "clanAttackCount": 30})",
         {2, 87.5, 143, 12, 30}},
        {R"({"stars": null, "destructionPercentage": null})", {}},
        // Numeric text reads as its number, other kinds as 0; the rest of the sample stays.
        {R"({"stars": "3", "destructionPercentage": "87.5", "duration": true, "clanOrder": [1],
             "clanAttackCount": {}})",
         {3, 87.5, 0, 0, 0}},
        {R"({"stars": "three", "destructionPercentage": "lots", "duration": "95", "clanOrder": " 4 "})",
         {0, 0.0, 95, 4, 0}},
        // Out of range values are limited.
        {R"({"stars": 7, "destructionPercentage": 140.5})", {3, 100.0, 0, 0, 0}},
        {R"({"stars": -2, "destructionPercentage": -3})", {0, 0.0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(AttackSample::fromJson(doc(c.json).root()), c.expected);
    }
}

} // namespace live_war_test
