/*
 * Checks the readers that turn loosely typed JSON into the league model, and the rules the model
 * adds on top: tag normalisation, war results, round states and the current round. Most tests
 * build a group and its wars with the fixture and go through dataOf; others parse raw text to
 * produce shapes the fixture would not write. Tags tie the parts together, since rounds list war
 * tags, wars are stored under them and clans are found by theirs, so one spelling rule must hold
 * on all of these paths. A round's state is derived from its wars, and the current round from
 * those states.
 */
#include "data/league/cwl_model.h"

#include "league/league_fixture.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace cwl_model_test {

namespace {

using league_fixture::dataOf;
using league_fixture::doc;
using league_fixture::Ordered;
using league_fixture::rounds;
using league_fixture::side;
using league_fixture::war;

// Callers pass a temporary document and use the value within the same expression. A missing key is
// handed on to the readers, which must cope with it.
json::Value valueOf(const json::Document &d)
{
    return json::member(d.root(), "v");
}

// The letter O is not turned into a zero: #2po becomes #2PO. Blank text stays empty and gets no #
// in front, so it still counts as no tag. A war tag is undrawn when it is empty or a zero behind
// its signs; #0Q merely starts that way and is a real tag.
TEST(CwlTagTest, TheLeagueRuleTrimsUpperCasesAndPrefixesButKeepsTheLetterO)
{
    EXPECT_EQ(cwl_analyzer::normalizeTag(QStringLiteral("  2abc ")), QStringLiteral("#2ABC"));
    EXPECT_EQ(cwl_analyzer::normalizeTag(QStringLiteral("#x")), QStringLiteral("#X"));
    EXPECT_EQ(cwl_analyzer::normalizeTag(QStringLiteral("#2po")), QStringLiteral("#2PO"));
    EXPECT_EQ(cwl_analyzer::normalizeTag(QStringLiteral("   ")), QString());
    EXPECT_TRUE(cwl_analyzer::isEmptyWarTag(QStringLiteral("#0")));
    EXPECT_TRUE(cwl_analyzer::isEmptyWarTag(QString()));
    EXPECT_TRUE(cwl_analyzer::isEmptyWarTag(QStringLiteral("##0")));
    EXPECT_FALSE(cwl_analyzer::isEmptyWarTag(QStringLiteral("#0Q")));
}

// A number loses its fraction, 7.9 becoming 7, but text must be a whole number: "12.5" gives 0,
// not 12. Booleans, objects, null and a missing key give 0 as well.
TEST(CwlReaderTest, WholeNumbersRealsBadgesAndDatesReadTolerantly)
{
    struct IntCase {
        const char *json;
        qint64 want;
    };
    for (const IntCase &c :
         {IntCase{R"({"v":7.9})", 7}, IntCase{R"({"v":"12"})", 12}, IntCase{R"({"v":" -3 "})", -3},
          IntCase{R"({"v":"12.5"})", 0}, IntCase{R"({})", 0}, IntCase{R"({"v":true})", 0},
          IntCase{R"({"v":{"n":1}})", 0}, IntCase{R"({"v":null})", 0}}) {
        EXPECT_EQ(cwl_analyzer::readInt(valueOf(*json::Document::parse(c.json))), c.want) << c.json;
    }
    EXPECT_DOUBLE_EQ(cwl_analyzer::readReal(valueOf(*json::Document::parse(R"({"v":"78.5"})"))), 78.5);
    EXPECT_DOUBLE_EQ(cwl_analyzer::readReal(valueOf(*json::Document::parse(R"({"v":"word"})"))), 0.0);

    const auto badge = [](const char *text) {
        return cwl_analyzer::smallBadge(valueOf(*json::Document::parse(text)));
    };
    // Sizes are tried from small upwards, whatever their order in the object. A null small counts
    // as absent, so medium is taken although large is listed first.
    EXPECT_EQ(badge(R"({"v":{"large":"l","small":null,"medium":"m"}})"), QStringLiteral("m"));
    EXPECT_EQ(badge(R"({"v":{"small":"s","large":"l"}})"), QStringLiteral("s"));
    EXPECT_EQ(badge(R"({"v":{"tiny":"t"}})"), std::nullopt);
    EXPECT_EQ(badge(R"({"v":"s"})"), std::nullopt);

    const auto date = [](const char *text) {
        return cwl_analyzer::readDate(valueOf(*json::Document::parse(text)));
    };
    const QDateTime may1(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc());
    EXPECT_EQ(date(R"({"v":"20240501T080000.000Z"})"), may1);
    // The compact form is UTC whatever follows it.
    EXPECT_EQ(date(R"({"v":"20240501T080000+05:00"})"), may1);
    // In the extended form the offset does count: 10:00 at +02:00 is 08:00 UTC. The same instant
    // as above thus comes from two different rules.
    EXPECT_EQ(date(R"({"v":"2024-05-01T10:00:00+02:00"})"), may1);
    EXPECT_EQ(date(R"({"v":"word"})"), std::nullopt);
    EXPECT_EQ(date(R"({})"), std::nullopt);
}

// Both spellings are given with different levels to show which one is read: a roster member takes
// townHallLevel, 14, and a lineup member takes townhallLevel, 13. A null in the preferred key
// falls through to the other, hence 12 for the second roster member. Merging the two readers into
// one would break one of these.
TEST(CwlReaderTest, GroupMembersAndWarMembersPreferOppositeTownHallKeys)
{
    const Ordered group = {{"season", "2024-05"},
                           {"clans",
                            {{{"tag", "a1"},
                              {"members",
                               {{{"tag", "p1"}, {"townHallLevel", 14}, {"townhallLevel", 13}},
                                {{"tag", "p2"}, {"townHallLevel", nullptr}, {"townhallLevel", 12}}}}}}},
                           {"rounds", rounds({{"w1"}})}};
    Ordered lineup =
        Ordered::array({{{"tag", "p1"}, {"townHallLevel", 14}, {"townhallLevel", 13}, {"mapPosition", 1}}});
    const CwlData data = dataOf(group, {{"w1", war("inWar", 1, side("a1", 0, 0, lineup), side("b1", 0, 0))}});
    const CwlGroupClan *clan = data.group().clan(QStringLiteral("A1"));
    ASSERT_NE(clan, nullptr);
    EXPECT_EQ(clan->tag, QStringLiteral("#A1"));
    ASSERT_EQ(clan->members.size(), 2);
    EXPECT_EQ(clan->members[0].townHallLevel, 14);
    EXPECT_EQ(clan->members[1].townHallLevel, 12);
    const CwlWar *w = data.war(QStringLiteral("#W1"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->clan.members.front().townHallLevel, 13);
}

// The bare 7 is dropped, and the position "2" is read as a number. #b and #z share position 2 and
// keep their listed order, so the sort has to be stable.
TEST(CwlReaderTest, LineupsSortByMapPositionAndPlacesCountFromOne)
{
    Ordered lineup = Ordered::array({{{"tag", "#c"}, {"mapPosition", 3}},
                                     {{"tag", "#a"}, {"mapPosition", 1}},
                                     7,
                                     {{"tag", "#b"}, {"mapPosition", "2"}},
                                     {{"tag", "#z"}, {"mapPosition", 2}}});
    const CwlWarSide s = CwlWarSide::fromJson(doc(side("#x", 0, 0, lineup)).root());
    QStringList order;
    for (const CwlWarMember &m : s.members)
        order.append(m.tag);
    EXPECT_EQ(order, (QStringList{"#A", "#B", "#Z", "#C"}));
    // Places are the index in the sorted lineup plus one. #Z has map position 2 but place 3, and
    // #C has map position 3 but place 4, because the shared position takes up two places.
    const QHash<QString, int> places = s.positions();
    EXPECT_EQ(places.value(QStringLiteral("#A")), 1);
    EXPECT_EQ(places.value(QStringLiteral("#Z")), 3);
    EXPECT_EQ(places.value(QStringLiteral("#C")), 4);
}

TEST(CwlReaderTest, ShapesOfTheWrongKindReadAsDefaultsAndNonObjectElementsAreDropped)
{
    const json::Document reply = *json::Document::parse(R"({"group":{"season":202405,"state":"inWar",
        "clans":[1,{"tag":"#a","clanLevel":"18"},"x"],
        "rounds":[5,{"warTags":"none"},{"warTags":[0,"w2"," #w3 ",null]}]},
        "wars":{"w2":{"state":"warEnded","clan":[1],"opponent":"x"},"#w3":7},"fetchedAt":"word"})");
    const LeagueResponse r = LeagueResponse::fromJson(reply);
    EXPECT_EQ(r.fetchedAt, std::nullopt);
    // Both entries are still there at this stage; the one that is a number is left out only when
    // the model is built from the raw parts.
    EXPECT_EQ(r.wars.size(), 2);
    const CwlData data = CwlData::fromRaw(r.group, r.wars);
    EXPECT_EQ(data.group().season, QStringLiteral("202405"));
    ASSERT_EQ(data.group().clans.size(), 1);
    EXPECT_EQ(data.group().clans[0].clanLevel, 18);
    // The round that is no object is dropped: the later rounds move up.
    ASSERT_EQ(data.group().rounds.size(), 2);
    EXPECT_TRUE(data.group().rounds[0].isEmpty());
    // Elements inside warTags are read as text and none is dropped: the number 0 becomes #0 and
    // null becomes #NULL. A warTags value that is no array gives an empty round, which keeps its
    // place, unlike a round that is no object.
    EXPECT_EQ(data.group().rounds[1], (QStringList{"#0", "#W2", "#W3", "#NULL"}));
    // A war entry that is no object is left out; sides that are no objects are empty.
    EXPECT_EQ(data.wars().size(), 1);
    const CwlWar *w = data.war(QStringLiteral("#W2"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->clan.tag.isEmpty());
    EXPECT_FALSE(w->clan.present);
    EXPECT_TRUE(w->opponent.members.isEmpty());
    // Both sides have an empty tag here, so a plain comparison would match the empty argument. It
    // must find no side, or a lookup without a tag would return a war of nobody.
    EXPECT_EQ(w->side(QString()), nullptr);
    EXPECT_EQ(w->resultFor(QString()), std::nullopt);

    const LeagueResponse none =
        LeagueResponse::fromJson(*json::Document::parse(R"({"group":[1],"wars":"x"})"));
    // A group of the wrong kind is replaced by an object, so the model can still be built from it.
    // Without rounds the total falls back to 7.
    EXPECT_TRUE(none.group.root().is_object());
    EXPECT_TRUE(none.wars.isEmpty());
    EXPECT_EQ(CwlData::fromRaw(none.group, none.wars).totalRounds(), 7);
}

// "w1" and " #w1" both become #W1. The second replaces the first, so one war remains and it has
// ended.
TEST(CwlReaderTest, TheLaterOfTwoWarKeysThatNormaliseAlikeWins)
{
    const CwlData data = dataOf({{"season", "2024-05"}, {"rounds", rounds({{"#W1"}})}},
                                {{"w1", war("inWar", 5, side("#A", 1, 0), side("#B", 0, 0))},
                                 {" #w1", war("warEnded", 5, side("#A", 1, 0), side("#B", 0, 0))}});
    ASSERT_EQ(data.wars().size(), 1);
    EXPECT_TRUE(data.war(QStringLiteral("#W1"))->isEnded());
}

// Stars decide first: 30 to 29 wins despite 10 % against 90 %. With equal stars a difference of
// 1e-10 is still a draw, while 0.1 decides; exact comparison would let rounding noise pick a
// winner. The state is read without regard to case, and an unknown state counts as pending. A tag
// that is on neither side gets no result.
TEST(CwlResultTest, EndedWarsGoToMoreStarsThenMoreDestructionWithATolerance)
{
    struct Case {
        const char *state;
        int starsA, starsB;
        double destructionA, destructionB;
        std::optional<CwlResult> forA, forB;
    };
    const Case cases[] = {
        {"warEnded", 30, 29, 10, 90, CwlResult::win, CwlResult::loss},
        {"warEnded", 30, 30, 85, 85 + 1e-10, CwlResult::draw, CwlResult::draw},
        {"warEnded", 30, 30, 85, 85.1, CwlResult::loss, CwlResult::win},
        {"WARENDED", 0, 0, 0, 0, CwlResult::draw, CwlResult::draw},
        {"inWar", 30, 0, 0, 0, CwlResult::live, CwlResult::live},
        {"preparation", 0, 0, 0, 0, CwlResult::pending, CwlResult::pending},
        {"notInWar", 3, 0, 0, 0, CwlResult::pending, CwlResult::pending},
    };
    for (const Case &c : cases) {
        const CwlWar w = CwlWar::fromJson(
            doc(war(c.state, 15, side("#A", c.starsA, c.destructionA), side("#B", c.starsB, c.destructionB)))
                .root());
        EXPECT_EQ(w.resultFor(QStringLiteral("a")), c.forA) << c.state << c.destructionB;
        EXPECT_EQ(w.resultFor(QStringLiteral("#B")), c.forB) << c.state << c.destructionB;
        EXPECT_EQ(w.resultFor(QStringLiteral("#C")), std::nullopt);
    }
    const CwlWar w = CwlWar::fromJson(doc(war("inWar", 15, side("#A", 1, 0), side("#B", 2, 0))).root());
    // The lookup normalises its argument, so b finds #B, and otherSide returns the side across
    // from the one named.
    EXPECT_EQ(w.side(QStringLiteral("b"))->stars, 2);
    EXPECT_EQ(w.otherSide(QStringLiteral("b"))->stars, 1);
    EXPECT_EQ(w.side(QStringLiteral("#C")), nullptr);
}

// One case for the round tests: the tags listed in each round, the documents that exist for them,
// and what is expected. A tag may be listed without a document, which is how a war that could not
// be found is expressed.
struct RoundCase {
    const char *name;
    std::vector<std::vector<std::string>> rounds;
    std::vector<std::pair<std::string, std::string>> wars; // tag, state
    std::vector<CwlRoundState> states;                     // rounds 1..n
    int current;
};

class CwlRoundStateTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(CwlRoundStateTest, RoundsTakeTheStateOfTheirWarsAndTheCurrentRoundFollows)
{
    const RoundCase &c = GetParam();
    Ordered wars = Ordered::object();
    // The digits of the war tag go into the clan tags, so war #1 is played by #A1 and #B1 and no
    // clan appears in two wars.
    for (const auto &[tag, state] : c.wars)
        wars[tag] = war(state, 15, side("#A" + tag.substr(1), 0, 0), side("#B" + tag.substr(1), 0, 0));
    const CwlData data = dataOf({{"season", "2024-05"}, {"rounds", rounds(c.rounds)}}, wars);
    for (std::size_t r = 0; r < c.states.size(); ++r)
        EXPECT_EQ(data.roundState(int(r) + 1), c.states[r]) << "round " << r + 1;
    // Rounds count from 1, so 0 and one past the last are the nearest numbers outside. For the
    // case without rounds the second check asks for round 1.
    EXPECT_EQ(data.roundState(0), CwlRoundState::undefined);
    EXPECT_EQ(data.roundState(int(c.rounds.size()) + 1), CwlRoundState::undefined);
    EXPECT_EQ(data.currentRound(), c.current);
}

using S = CwlRoundState;
// A round in which one war is running is inWar, whatever the other wars say; an ended war beside
// one in an unknown state gives undefined. The current round is the first one in war, even behind
// a round still in preparation, as the last case shows with round 3. Without a running war the
// round in preparation is taken, with all ended the last, and with nothing known round 1.
// GoogleTest builds the test names from name, so these must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CwlRoundStateTest,
    ::testing::Values(
        RoundCase{"NotDrawn", {{"#0", "#0", "#0", "#0"}}, {}, {S::undefined}, 1},
        RoundCase{"NoRounds", {}, {}, {}, 1},
        RoundCase{
            "InWarBeatsPreparation", {{"#1", "#2"}}, {{"#1", "inWar"}, {"#2", "preparation"}}, {S::inWar}, 1},
        RoundCase{"InWarBeatsEnded", {{"#1", "#2"}}, {{"#1", "warEnded"}, {"#2", "inWar"}}, {S::inWar}, 1},
        RoundCase{"EndedWithOtherIsUndefined",
                  {{"#1", "#2"}},
                  {{"#1", "warEnded"}, {"#2", "notInWar"}},
                  {S::undefined},
                  1},
        RoundCase{"NoDocuments", {{"#1", "#2"}}, {}, {S::undefined}, 1},
        RoundCase{"EmptyRound", {{}}, {}, {S::undefined}, 1},
        RoundCase{"ThreeEndedThenPreparation",
                  {{"#1"}, {"#2"}, {"#3"}, {"#4"}, {"#0"}},
                  {{"#1", "warEnded"}, {"#2", "warEnded"}, {"#3", "warEnded"}, {"#4", "preparation"}},
                  {S::ended, S::ended, S::ended, S::preparation, S::undefined},
                  4},
        RoundCase{"AllSevenEnded",
                  {{"#1"}, {"#2"}, {"#3"}, {"#4"}, {"#5"}, {"#6"}, {"#7"}},
                  {{"#1", "warEnded"},
                   {"#2", "warEnded"},
                   {"#3", "warEnded"},
                   {"#4", "warEnded"},
                   {"#5", "warEnded"},
                   {"#6", "warEnded"},
                   {"#7", "warEnded"}},
                  {S::ended, S::ended, S::ended, S::ended, S::ended, S::ended, S::ended},
                  7},
        RoundCase{"FirstInWarBeforeAnEarlierPreparation",
                  {{"#1"}, {"#2"}, {"#3"}},
                  {{"#1", "warEnded"}, {"#2", "preparation"}, {"#3", "inWar"}},
                  {S::ended, S::preparation, S::inWar},
                  3}),
    [](const auto &info) { return std::string(info.param.name); });

// Of six listed tags two wars remain: #0 and the empty tag are undrawn, #9 has no document, and
// the second #1 repeats the first. The wars keep the order in which their tags were first listed.
TEST(CwlRoundsTest, WarsOfARoundSkipUndrawnAndMissingTagsAndCountARepeatedTagOnce)
{
    const CwlData data =
        dataOf({{"season", "2024-05"}, {"rounds", rounds({{"#1", "#0", "", "#9", "#2", "#1"}, {"#3"}, {}})}},
               {{"#1", war("inWar", 15, side("#A", 0, 0), side("#B", 0, 0))},
                {"#2", war("inWar", 15, side("#C", 0, 0), side("#D", 0, 0))},
                {"#3", war("inWar", 15, side("#A", 0, 0), side("#C", 0, 0))}});
    const QList<const CwlWar *> first = data.warsOfRound(1);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0]->clan.tag, QStringLiteral("#A"));
    EXPECT_EQ(first[1]->clan.tag, QStringLiteral("#C"));
    EXPECT_TRUE(data.warsOfRound(0).isEmpty());
    EXPECT_TRUE(data.warsOfRound(4).isEmpty());
    // The third round lists no wars but still counts towards the total.
    EXPECT_EQ(data.totalRounds(), 3);
}

// #a and #A are the same clan after normalisation, and #p and #P the same member. The comparison
// must come after normalising, or a clan would get two rows and the member's 3-star attack would
// count twice.
TEST(CwlRoundsTest, AClanOrALineupMemberListedTwiceCountsOnce)
{
    Ordered group = {{"season", "2024-05"},
                     {"clans", league_fixture::clans({"#A", "#B", "#a"})},
                     {"rounds", rounds({{"#1"}})}};
    Ordered lineup = Ordered::array(
        {{{"tag", "#p"}, {"mapPosition", 1}, {"attacks", {league_fixture::attack("#p", "#q", 3, 100)}}},
         {{"tag", "#P"}, {"mapPosition", 2}, {"attacks", {league_fixture::attack("#p", "#q", 3, 100)}}}});
    const CwlData data =
        dataOf(group, {{"#1", war("inWar", 2, side("#A", 3, 50, lineup), side("#B", 0, 0))}});
    EXPECT_EQ(data.group().clans.size(), 2);
    ASSERT_EQ(data.war(QStringLiteral("#1"))->clan.members.size(), 1);
    // The first of the two entries is kept, with map position 1, and not the later one with 2.
    EXPECT_EQ(data.war(QStringLiteral("#1"))->clan.members[0].mapPosition, 1);
}

} // namespace

} // namespace cwl_model_test
