/*
 * Builds small war records as JSON and compares the member cards that buildClanMembersScouting
 * makes from them, along with the rating and JSON form of a single card. The builder takes the
 * wars in range and all wars: figures come from the first list, and the second adds members who
 * have no line in range. One helper makes a player's line, the next wraps lines in an ended war,
 * and the last turns that into a RawRecord. Fixture tests run under a fixed clock, because a war's
 * end time can decide whether an unused attack was missed.
 */
#include "core/time/clock.h"
#include "data/engines/member_scouting.h"
#include "data/repositories/stats_repository.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <string>
#include <vector>

namespace member_scouting_test {

namespace {

using json::Ordered;

RawRecord rec(const Ordered &o)
{
    return RawRecord::parse(json::dump(o)).value();
}

// Stars are the sum over the line's attacks, while destruction is the average of one attack. Two
// attacks with 5 stars at 92 thus mean a triple and a two.
Ordered line(const std::string &tag, int attacks, int stars, double destruction)
{
    return Ordered{
        {"tag", tag}, {"attacks", attacks}, {"stars", stars}, {"avgDestructionPercentage", destruction}};
}

// An ended war, by default with two attacks per member.
RawRecord war(Ordered players, int perMember = 2)
{
    // The state is ended, so attacks a player did not use count as missed: with two per member, a
    // line with one attack has one missed.
    return rec({{"state", "warEnded"}, {"attacksPerMember", perMember}, {"players", std::move(players)}});
}

std::vector<QString> tagsOf(const QList<ClanMemberScouting> &cards)
{
    std::vector<QString> tags;
    for (const ClanMemberScouting &c : cards)
        tags.push_back(c.tag);
    return tags;
}

// The result refers into the list, so the list must outlive it. When no card matches, the test is
// marked as failed and a static empty card is returned, which keeps the reference valid.
const ClanMemberScouting &cardOf(const QList<ClanMemberScouting> &cards, const QString &tag)
{
    for (const ClanMemberScouting &c : cards) {
        if (c.tag == tag)
            return c;
    }
    ADD_FAILURE() << "no card for " << tag.toStdString();
    static const ClanMemberScouting none;
    return none;
}

// Members are built in the order declared and destroyed in reverse: the clock needs now, and the
// override needs the clock and must end before it. The fixed moment is local noon.
class MemberScoutingTest : public ::testing::Test {
protected:
    const QDateTime now = QDateTime(QDate(2026, 3, 15), QTime(12, 0));
    ManualClock clock{now};
    ScopedClockOverride useClock{clock};
};

// The raw figure is 0.35 × hit rate + 0.35 × destruction + 0.3 × the share of triples and high
// twos, all in percent. The expected scores fit three extra attacks at 50: two perfect ones give
// (2 × 100 + 3 × 50) / 5 = 70. Missed attacks then scale it by the part used, 2 of 4 giving 35.
// Without attacks both figures are 45.
TEST(MemberRating, OvrPullsFewAttacksTowardTheBaselineAndScalesByParticipation)
{
    const struct {
        const char *name;
        qint64 attacks, stars;
        double destruction;
        qint64 triples, highTwos, missed;
        // Counts only when there are attacks but no stars. 0.5 is a fraction, so 50 %, and 80 is
        // already a percentage. 1.02 depends on its neighbour: beside destruction 1 it stays 1.02
        // %, beside 50 it is a fraction and is capped at 100 %.
        double storedHitRate;
        double raw;
        int ovr;
    } cases[] = {
        {"no attacks, whatever else", 0, 9, 100, 3, 0, 5, 0.9, 45, 45},
        {"2 perfect attacks", 2, 6, 100, 2, 0, 0, 0, 100, 70},
        {"2 perfect attacks, 2 missed", 2, 6, 100, 2, 0, 2, 0, 100, 35},
        {"20 perfect attacks", 20, 60, 100, 20, 0, 0, 0, 100, 93},
        {"200 perfect attacks", 200, 600, 100, 200, 0, 0, 0, 100, 99},
        {"1 attack, nothing won", 1, 0, 0, 0, 0, 0, 0, 0, 38},
        {"high twos count as quality", 4, 8, 95, 0, 4, 0, 0, 0.35 * 800.0 / 12 + 0.35 * 95 + 30, 71},
        {"no stars: stored fraction", 2, 0, 50, 0, 0, 0, 0.5, 35, 44},
        {"no stars: stored percent", 2, 0, 50, 0, 0, 0, 80, 45.5, 48},
        {"no stars: 1.02 beside a fraction-like destruction", 2, 0, 1, 0, 0, 0, 1.02, 0.35 * 1.02 + 0.35, 30},
        {"no stars: 1.02 beside a percent destruction", 2, 0, 50, 0, 0, 0, 1.02, 52.5, 51},
        {"score never below 1", 1, 0, 0, 0, 0, 1000, 0, 0, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClanMemberScouting card;
        card.attacks = c.attacks;
        card.stars = c.stars;
        card.avgDestruction = c.destruction;
        card.triples = c.triples;
        card.highTwos = c.highTwos;
        card.missedAttacks = c.missed;
        card.hitRate = c.storedHitRate;
        EXPECT_NEAR(card.rawRating(), c.raw, 1e-9);
        EXPECT_EQ(card.ovrScore(), c.ovr);
    }
}

TEST_F(MemberScoutingTest, CardSumsTheMemberWarLines)
{
    Ordered newest = line("#A", 2, 5, 92);
    newest["name"] = "Ann New";
    newest["townhallLevel"] = 16;
    newest["avgDuration"] = 100;
    // The opponent made one attack on this member here and two in the middle war, but each war
    // adds a single defence, taken from the best attack.
    newest["opponentAttacks"] = 1;
    newest["bestOpponentAttackStars"] = 3;
    newest["bestOpponentAttackDestructionPercentage"] = 100;
    Ordered middle = line("#A", 1, 1, 40);
    middle["name"] = "Ann Old";
    middle["durationSeconds"] = 200;
    middle["opponentAttacks"] = 2;
    middle["bestOpponentAttackStars"] = 2;
    middle["bestOpponentAttackDestructionPercentage"] = 70;
    // The tag matches once trimmed, and the blank name does not replace "Ann Old". Having no
    // attacks, the line gives two missed attacks and a war, but its 10 and 500 must not reach the
    // averages or the worst figures.
    const Ordered oldest = {{"tag", " #A "}, {"name", "  "}, {"avgDestruction", 10}, {"avgDuration", 500}};
    const RawRecords wars = {war(Ordered::array({newest})), war(Ordered::array({middle})),
                             war(Ordered::array({oldest}))};

    ClanMemberScouting expected;
    expected.tag = "#A";
    expected.name = "Ann Old"; // the last line with a name, in war order
    expected.townhallLevel = 16;
    expected.wars = 3;
    expected.attacks = 3;
    // Two attacks allowed in each of three wars, less those used: 0 + 1 + 2.
    expected.missedAttacks = 3;
    expected.stars = 6;
    expected.avgStars = 2;
    // 6 stars of the 9 that three attacks could win, rounded to two decimals. The best and worst
    // below are single wars: 5 of 6 and 1 of 3.
    expected.hitRate = 0.67;
    expected.avgDestruction = 74.67;     // (92 × 2 + 40) / 3
    expected.avgDurationSeconds = 133.3; // (100 × 2 + 200) / 3
    expected.bestDestruction = 92;
    expected.worstDestruction = 40; // the line without attacks adds no war figures
    expected.bestHitRate = 0.83;
    expected.worstHitRate = 0.33;
    // Split from the star sums: 5 stars in two attacks are a triple and a two, high because the
    // line's destruction is at least 90. The single star of the middle war is the fail.
    expected.triples = 1;
    expected.highTwos = 1;
    expected.fails = 1;
    // A plain mean over the two wars, (100 + 70) / 2. Weighting by the opponent's attacks would
    // give 80.
    expected.avgDefenseDestruction = 85;
    expected.avgDefenseStars = 2.5;
    expected.defenses = 2;
    // Only the middle war holds, where the best attack on the member won 2 stars; the other was a
    // triple.
    expected.defenseHolds = 1;
    const QList<ClanMemberScouting> cards = member_scouting::buildClanMembersScouting(wars, wars);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0], expected);
}

TEST_F(MemberScoutingTest, TwosSplitByTheWarLineDestruction)
{
    // Single attacks are not in the record, so their stars are worked out from the sum: 4 in two
    // attacks count as two twos. They share the line's average destruction, and 90 itself belongs
    // to the high side.
    const struct {
        const char *name;
        int attacks, stars;
        double destruction;
        qint64 high, low;
    } cases[] = {
        {"two twos at exactly 90", 2, 4, 90, 2, 0},
        {"two twos at 89.9", 2, 4, 89.9, 0, 2},
        {"a triple and a two at 95", 2, 5, 95, 1, 0},
        {"one two at 90", 1, 2, 90, 1, 0},
        {"no twos", 2, 6, 80, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RawRecords wars = {war(Ordered::array({line("#A", c.attacks, c.stars, c.destruction)}))};
        const ClanMemberScouting card = member_scouting::buildClanMembersScouting(wars, wars).value(0);
        EXPECT_EQ(card.highTwos, c.high);
        EXPECT_EQ(card.lowTwos, c.low);
    }
}

TEST_F(MemberScoutingTest, CardsSortByScoreThenDestruction)
{
    // #LOW and #HIGH come to about 50.8 and 51.0, both rounded to 51, so the destruction of 88
    // against 85 decides. #NONE has the fixed 45 of a member without attacks and comes last.
    const RawRecords wars = {war(Ordered::array({line("#LOW", 1, 2, 85), line("#HIGH", 1, 2, 88),
                                                 line("#TOP", 1, 3, 100), line("#NONE", 0, 0, 0)}),
                                 1)};
    const QList<ClanMemberScouting> cards = member_scouting::buildClanMembersScouting(wars, wars);
    ASSERT_EQ(cardOf(cards, "#LOW").ovrScore(), cardOf(cards, "#HIGH").ovrScore()); // a tie, 51
    EXPECT_EQ(tagsOf(cards), (std::vector<QString>{"#TOP", "#HIGH", "#LOW", "#NONE"}));
}

TEST_F(MemberScoutingTest, MembersSeenOutsideTheRangeGetEmptyCards)
{
    Ordered named = line("#GONE", 2, 6, 100);
    named["name"] = " Gone ";
    const Ordered unnamed = {{"tag", "#QUIET"}, {"townhallLevel", 0}, {"attacks", 2}, {"stars", 4}};
    // The second line has a blank tag and must not make a card, although it has attacks.
    const RawRecords inRange = {
        war(Ordered::array({line("#HERE", 1, 1, 30), {{"tag", "  "}, {"attacks", 2}}}))};
    const RawRecords all = {inRange[0], war(Ordered::array({named, unnamed}))};

    const QList<ClanMemberScouting> cards = member_scouting::buildClanMembersScouting(inRange, all);
    // The empty cards score 45 and stand ahead of #HERE, whose one weak attack out of two comes to
    // about 22.
    EXPECT_EQ(tagsOf(cards), (std::vector<QString>{"#GONE", "#QUIET", "#HERE"}));
    const struct {
        QString tag, name;
        qint64 townhallLevel;
    } identities[] = {{"#GONE", "Gone", 18}, {"#QUIET", "#QUIET", 18}};
    // Only the identity is taken from outside the range. A missing or zero town hall level becomes
    // 18, and a missing name becomes the tag; the attacks and stars of those lines stay out of the
    // card.
    for (const auto &c : identities) {
        SCOPED_TRACE(c.tag.toStdString());
        const ClanMemberScouting &card = cardOf(cards, c.tag);
        EXPECT_EQ(card.name, c.name);
        EXPECT_EQ(card.townhallLevel, c.townhallLevel);
        EXPECT_EQ(card.wars, 0);
        EXPECT_EQ(card.attacks, 0);
        EXPECT_EQ(card.ovrScore(), 45);
    }
    EXPECT_EQ(cardOf(cards, "#HERE").wars, 1);

    // With no war in range the cards describe all wars.
    const QList<ClanMemberScouting> fromAll = member_scouting::buildClanMembersScouting({}, all);
    EXPECT_EQ(cardOf(fromAll, "#GONE").wars, 1);
    EXPECT_EQ(cardOf(fromAll, "#GONE").triples, 2);
    EXPECT_EQ(cardOf(fromAll, "#QUIET").stars, 4);
    EXPECT_EQ(cardOf(fromAll, "#HERE").wars, 1);
    EXPECT_TRUE(member_scouting::buildClanMembersScouting({}, {}).isEmpty());
}

TEST_F(MemberScoutingTest, WarLinesOfRecordsMissingFromAllStillMakeCards)
{
    // The second list is empty here, so names and levels must come from the lines in range as
    // well, with the tag and 18 standing in where a line has none.
    Ordered named = line("#NEW", 2, 6, 100);
    named["name"] = "Newcomer";
    const RawRecords inRange = {war(Ordered::array({named, line("#ANON", 1, 0, 0)}))};
    const QList<ClanMemberScouting> cards = member_scouting::buildClanMembersScouting(inRange, {});
    EXPECT_EQ(tagsOf(cards), (std::vector<QString>{"#NEW", "#ANON"}));
    EXPECT_EQ(cards.value(0).name, "Newcomer");
    EXPECT_EQ(cards.value(1).name, "#ANON");
    EXPECT_EQ(cards.value(1).townhallLevel, 18);
    EXPECT_EQ(cards.value(1).fails, 1);
}

TEST_F(MemberScoutingTest, AttacksStillToComeAreNotMissed)
{
    // Times are derived from the fixture's moment, not the real one, so they stay ahead of or
    // behind the overridden clock. They are written in UTC, which gives the text an explicit zone.
    const std::string ahead = now.addSecs(3600).toUTC().toString(Qt::ISODate).toStdString();
    const std::string past = now.addSecs(-3600).toUTC().toString(Qt::ISODate).toStdString();
    // One of two attacks was used, so one is missed or still to come. A known state decides,
    // whatever its case: "inWar" with a past end gives 0, and "ENDED" with an end ahead gives 1.
    // For the unknown state, the end ahead keeps the attack open.
    const struct {
        const char *name;
        const char *state;
        std::string end;
        qint64 missed;
    } cases[] = {
        {"in war", "inWar", past, 0},
        {"preparation", "PREPARATION", "", 0},
        {"unknown state ending ahead", "odd", ahead, 0},
        {"ended, end ahead", "ENDED", ahead, 1},
        {"ended", "warEnded", past, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ordered record = {{"state", c.state},
                          {"attacksPerMember", 2},
                          {"players", Ordered::array({line("#A", 1, 3, 100)})}};
        // The preparation case has no end time, so the key is left out rather than sent as empty
        // text.
        if (!c.end.empty())
            record["endTime"] = c.end;
        const RawRecords wars = {rec(record)};
        EXPECT_EQ(member_scouting::buildClanMembersScouting(wars, wars).value(0).missedAttacks, c.missed);
    }
}

TEST(MemberScoutingJson, HoldsEveryFieldInOrder)
{
    ClanMemberScouting card;
    card.tag = "#A";
    card.name = "Ann";
    card.wars = 3;
    card.worstHitRate = 0.25;
    const Ordered j = card.toJson();
    // Walks with an iterator because it gives the keys, which a range-based loop would not.
    // Ordered keeps the order of insertion, so the comparison fixes the order in which toJson
    // writes its fields.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"tag",
                                              "name",
                                              "townhallLevel",
                                              "wars",
                                              "attacks",
                                              "missedAttacks",
                                              "stars",
                                              "avgStars",
                                              "hitRate",
                                              "avgDestruction",
                                              "avgDurationSeconds",
                                              "bestDestruction",
                                              "worstDestruction",
                                              "bestHitRate",
                                              "worstHitRate",
                                              "triples",
                                              "highTwos",
                                              "lowTwos",
                                              "fails",
                                              "avgDefenseDestruction",
                                              "avgDefenseStars",
                                              "defenses",
                                              "defenseHolds"}));
    EXPECT_EQ(j["tag"], "#A");
    EXPECT_EQ(j["name"], "Ann");
    EXPECT_EQ(j["wars"].get<qint64>(), 3);
    EXPECT_EQ(j["worstHitRate"].get<double>(), 0.25);
    // get would also convert a 3.0, so the stored type is checked separately: the count must be
    // written as an integer.
    EXPECT_TRUE(j["wars"].is_number_integer());
}

} // namespace

} // namespace member_scouting_test
