#include "war_builder.h"
#include "core/tag_form.h"

#include "data/engines/live_timeline.h"

#include <gtest/gtest.h>

namespace live_timeline_test {

using namespace engines_test;
using live_timeline::KeyPlayKind;
using live_timeline::LiveTimeline;

namespace {

// A full war, 20 attacks of 100 s each. Every player's past attacks are one star at 30 % in 100 s,
// so each attack left adds one star (and 30 %) to a base still at no star, and both sides always
// use the same time: every chance can be worked out by hand (see the table in the test).
LiveWar fullWar()
{
    auto a = [](const char *defender, qint64 stars, double destruction, qint64 order) {
        return attack(QString::fromLatin1(defender), stars, destruction, 100, order);
    };
    LiveWar w = war(side(QStringLiteral("#CLAN"),
                         {member(QStringLiteral("#C1"), {a("#O1", 0, 20, 1), a("#O1", 3, 100, 11)}),
                          member(QStringLiteral("#C2"), {a("#O2", 3, 100, 3), a("#O3", 3, 100, 13)}),
                          member(QStringLiteral("#C3"), {a("#O3", 2, 60, 5), a("#O5", 0, 25, 15)}),
                          member(QStringLiteral("#C4"), {a("#O4", 3, 100, 7), a("#O2", 1, 30, 17)}),
                          member(QStringLiteral("#C5"), {a("#O5", 1, 30, 9), a("#O4", 2, 80, 19)})},
                         13, 86.0, QStringLiteral("Clan")),
                    side(QStringLiteral("#OPP"),
                         {member(QStringLiteral("#O1"), {a("#C1", 2, 70, 2), a("#C3", 3, 100, 12)}),
                          member(QStringLiteral("#O2"), {a("#C2", 3, 100, 4), a("#C4", 3, 100, 14)}),
                          member(QStringLiteral("#O3"), {a("#C3", 1, 45, 6), a("#C2", 2, 90, 16)}),
                          member(QStringLiteral("#O4"), {a("#C4", 2, 80, 8), a("#C1", 3, 100, 18)}),
                          member(QStringLiteral("#O5"), {a("#C1", 3, 100, 10), a("#C5", 0, 10, 20)})},
                         12, 82.0, QStringLiteral("Opponent")));
    return w;
}

AttackHistory oneStarHistory()
{
    AttackHistory h;
    for (const QString &p : {QStringLiteral("C"), QStringLiteral("O")}) {
        for (int i = 1; i <= 5; ++i)
            h.insert(tag_form::request(QLatin1Char('#') + p + QString::number(i)), samples(3, 1, 30, 100));
    }
    return h;
}

// The opponent's chance when it is favoured but can still be caught: 0 won plus the clan's excess.
const double kLow = 1.0 - 0.99;

} // namespace

TEST(LiveTimelineTest, AFullWarHasItsPlaysChancesAndHandCheckedSwing)
{
    const AttackHistory history = oneStarHistory();
    const LiveTimeline t = LiveTimeline::build(fullWar(), &history);

    ASSERT_EQ(t.plays.size(), 20);
    EXPECT_EQ(t.expected, 20);
    EXPECT_EQ(t.remaining(), 0);
    // Nobody has attacked: both sides end on five stars at 150 % in the same time, a draw.
    ASSERT_TRUE(t.startChance);
    EXPECT_EQ(*t.startChance, 0.0);
    EXPECT_TRUE(t.hasChance());

    // Projected finals (stars and destruction, clan vs opponent) after each attack:
    //  1: 5/150 v 5/150 draw         2: 5/150 v 6/190 opp        3: 7/220 v 6/190 clan
    //  4: 7/220 v 8/260 opp          5: 8/250 v 8/260 opp        6: 8/250 v 8/275 opp
    //  7: 10/320 v 8/275 clan        8: 10/320 v 9/325 clan      9: 10/320 v 9/325 clan
    // 10: 10/320 v 10/355 opp       11: 12/390 v 10/355 clan    12: 12/390 v 12/410 opp
    // 13: 13/430 v 12/410 clan      14 to 19: 13/430 v 13/430 draw
    // 20: the opponent's last attack misses (12/410): the clan wins for certain.
    // Favoured sides that can still be caught are held at 0.99.
    const double expectedChance[20] = {0,    kLow, 0.99, kLow, kLow, kLow, 0.99, 0.99, 0.99, kLow,
                                       0.99, kLow, 0.99, 0,    0,    0,    0,    0,    0,    1};
    const qint64 expectedClanStars[20] = {0,  0,  3,  3,  5,  5,  8,  8,  9,  9,
                                          12, 12, 13, 13, 13, 13, 13, 13, 13, 13};
    const qint64 expectedOpponentStars[20] = {0, 2,  2,  5,  5,  6,  6,  8,  8,  9,
                                              9, 11, 11, 12, 12, 12, 12, 12, 12, 12};
    double before = 0;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i + 1);
        const auto &p = t.plays[i];
        EXPECT_EQ(p.order, i + 1);
        EXPECT_EQ(p.ours, i % 2 == 0);
        EXPECT_EQ(p.clanStars, expectedClanStars[i]);
        EXPECT_EQ(p.opponentStars, expectedOpponentStars[i]);
        ASSERT_TRUE(p.chance && p.change);
        EXPECT_NEAR(*p.chance, expectedChance[i], 1e-12);
        EXPECT_NEAR(*p.change, expectedChance[i] - before, 1e-12);
        before = expectedChance[i];
    }
    // The miss at the end moves the clan from a draw to a certain win: the largest move.
    EXPECT_EQ(t.keyIndex, 19);
    EXPECT_EQ(t.keyKind, KeyPlayKind::swing);
}

TEST(LiveTimelineTest, PlaysNameAttackerTargetAndTheNewStars)
{
    LiveWar w = fullWar();
    w.opponent.members[1].attacks[1].defenderTag = QStringLiteral(" #c4 "); // read in key form
    w.clan.members[2].attacks[1].defenderTag = QStringLiteral("#GONE");
    const LiveTimeline t = LiveTimeline::build(w, nullptr);
    struct Case {
        int order;
        QString attacker;
        qint64 attackerPosition;
        QString target; // empty: not found
        qint64 targetPosition;
        qint64 newStars;
    };
    const Case cases[] = {
        {2, QStringLiteral("#O1"), 1, QStringLiteral("#C1"), 1, 2},
        {10, QStringLiteral("#O5"), 5, QStringLiteral("#C1"), 1, 1}, // 3 stars on a base held at 2
        {13, QStringLiteral("#C2"), 2, QStringLiteral("#O3"), 3, 1},
        {14, QStringLiteral("#O2"), 2, QStringLiteral("#C4"), 4, 1},
        {15, QStringLiteral("#C3"), 3, QString(), 0, 0},
        {16, QStringLiteral("#O3"), 3, QStringLiteral("#C2"), 2, 0}, // 2 stars on a base held at 3
        {18, QStringLiteral("#O4"), 4, QStringLiteral("#C1"), 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        const auto &p = t.plays[c.order - 1];
        EXPECT_EQ(p.attacker.tag, c.attacker);
        EXPECT_EQ(p.attackerPosition, c.attackerPosition);
        EXPECT_EQ(p.target ? p.target->tag : QString(), c.target);
        EXPECT_EQ(p.targetPosition, c.targetPosition);
        EXPECT_EQ(p.newStars, c.newStars);
    }
}

TEST(LiveTimelineTest, WithoutChancesOnlyTheLastLeadChangeIsTheKeyPlay)
{
    const AttackHistory history = oneStarHistory();
    LiveWar usual = fullWar();
    usual.battleModifier = QStringLiteral("none"); // no longer a competitive war
    for (const auto &[name, t] : {std::pair{"no history", LiveTimeline::build(fullWar(), nullptr)},
                                  std::pair{"not covered", LiveTimeline::build(usual, &history)}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(t.plays.size(), 20);
        EXPECT_FALSE(t.hasChance());
        EXPECT_FALSE(t.startChance);
        for (const auto &p : t.plays)
            EXPECT_FALSE(p.chance || p.change);
        // The clan goes ahead for good at the 11th attack (12-9 after 9-9).
        EXPECT_EQ(t.keyIndex, 10);
        EXPECT_EQ(t.keyKind, KeyPlayKind::lead);
    }

    // Nobody ever leads: no key play.
    LiveWar level = war(side(QStringLiteral("#A"),
                             {member(QStringLiteral("#C1"), {attack(QStringLiteral("#O1"), 0, 40, 90, 1)})}),
                        side(QStringLiteral("#B"),
                             {member(QStringLiteral("#O1"), {attack(QStringLiteral("#C1"), 0, 30, 90, 2)})}));
    const LiveTimeline none = LiveTimeline::build(level, nullptr);
    EXPECT_EQ(none.plays.size(), 2);
    EXPECT_FALSE(none.keyIndex);
    EXPECT_FALSE(none.keyKind);
}

TEST(LiveTimelineTest, KeyPlayTiesGoToTheLaterPlayAndSmallMovesFallBackToTheLead)
{
    const AttackHistory history = oneStarHistory();
    // After 13 attacks the lead has flipped back and forth, each flip moving 0.98.
    const LiveTimeline ties = LiveTimeline::build(live_timeline::upTo(fullWar(), 13), &history);
    ASSERT_EQ(ties.plays.size(), 13);
    EXPECT_NEAR(std::abs(*ties.plays[2].change), 0.98, 1e-12);
    EXPECT_NEAR(std::abs(*ties.plays[12].change), 0.98, 1e-12);
    EXPECT_EQ(ties.keyIndex, 12);
    EXPECT_EQ(ties.keyKind, KeyPlayKind::swing);
    EXPECT_EQ(ties.expected, 20);
    EXPECT_EQ(ties.remaining(), 7);

    // After two attacks the chance has moved by 0.01 only: the opponent's lead is the key play.
    const LiveTimeline small = LiveTimeline::build(live_timeline::upTo(fullWar(), 2), &history);
    ASSERT_TRUE(small.hasChance());
    EXPECT_NEAR(*small.plays[1].change, kLow, 1e-12);
    EXPECT_EQ(small.keyIndex, 1);
    EXPECT_EQ(small.keyKind, KeyPlayKind::lead);
}

TEST(LiveTimelineTest, AnEndedWarsLastPlayCarriesTheRealOutcome)
{
    const AttackHistory history = oneStarHistory();
    struct Case {
        const char *name;
        qint64 clanStars;
        qint64 opponentStars;
        double clanDestruction;
        double opponentDestruction;
        double outcome;
    };
    const Case cases[] = {
        {"more stars", 13, 12, 86.0, 90.0, 1.0},
        {"fewer stars", 12, 13, 90.0, 86.0, 0.0},
        {"level, more destruction", 12, 12, 81.0, 80.0, 1.0},
        {"level, less destruction", 12, 12, 79.5, 80.0, 0.0},
        {"level on both", 12, 12, 80.0, 80.0, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveWar w = fullWar();
        w.state = QStringLiteral("warEnded");
        w.clan.stars = c.clanStars;
        w.opponent.stars = c.opponentStars;
        w.clan.destructionPercentage = c.clanDestruction;
        w.opponent.destructionPercentage = c.opponentDestruction;
        const LiveTimeline t = LiveTimeline::build(w, &history);
        ASSERT_EQ(t.plays.size(), 20);
        ASSERT_TRUE(t.hasChance());
        EXPECT_EQ(*t.plays[19].chance, c.outcome);
        // The play before stood at a draw (0 for the clan).
        EXPECT_EQ(*t.plays[19].change, c.outcome);
        EXPECT_NEAR(*t.plays[13].chance, 0.0, 1e-12);
    }

    // With one play, the change is taken from the start chance.
    LiveWar one = live_timeline::upTo(fullWar(), 1);
    one.state = QStringLiteral("warEnded");
    one.clan.stars = 0;
    one.opponent.stars = 0;
    one.clan.destructionPercentage = 4.0;
    one.opponent.destructionPercentage = 0.0;
    const LiveTimeline t = LiveTimeline::build(one, &history);
    ASSERT_EQ(t.plays.size(), 1);
    EXPECT_EQ(t.startChance, 0.0);
    EXPECT_EQ(t.plays[0].chance, 1.0);
    EXPECT_EQ(t.plays[0].change, 1.0);
}

TEST(LiveTimelineTest, WarsWithoutAttacksCountTheAttacksToCome)
{
    const AttackHistory history = oneStarHistory();
    struct Case {
        const char *name;
        QString state;
        QString warType;
        qint64 teamSize;
        qint64 attacksPerMember;
        qint64 expected;
    };
    const Case cases[] = {
        {"preparation", QStringLiteral("preparation"), QString(), 5, 2, 20},
        {"in war, no attack yet", QStringLiteral("inWar"), QString(), 5, 2, 20},
        {"a league war sent with no attacks per member", QStringLiteral("inWar"), QStringLiteral("league"), 5,
         0, 10},
        {"no team size: the clan side's members", QStringLiteral("inWar"), QString(), 0, 2, 20},
        {"one attack each", QStringLiteral("inWar"), QString(), 5, 1, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveWar w = war(side(QStringLiteral("#A"), roster(QStringLiteral("C"))),
                        side(QStringLiteral("#B"), roster(QStringLiteral("O"))), c.state);
        w.warType = c.warType;
        w.teamSize = c.teamSize;
        w.attacksPerMember = c.attacksPerMember;
        const LiveTimeline t = LiveTimeline::build(w, &history);
        EXPECT_TRUE(t.plays.isEmpty());
        EXPECT_EQ(t.expected, c.expected);
        EXPECT_EQ(t.remaining(), c.expected);
        EXPECT_FALSE(t.startChance);
        EXPECT_FALSE(t.keyIndex);
        EXPECT_FALSE(t.hasChance());
    }

    // Attacks without an order are left out; expected never falls below the plays.
    LiveWar small = fullWar();
    small.teamSize = 1;
    small.attacksPerMember = 1;
    small.clan.members[0].attacks[0].order = 0;
    const LiveTimeline t = LiveTimeline::build(small, nullptr);
    EXPECT_EQ(t.plays.size(), 19);
    EXPECT_EQ(t.plays.first().order, 2);
    EXPECT_EQ(t.expected, 19);
    EXPECT_EQ(t.remaining(), 0);
}

TEST(LiveTimelineTest, CuttingAWarKeepsItsFramesAndDropsLaterAttacks)
{
    LiveWar w = fullWar();
    w.state = QStringLiteral("warEnded");
    w.warTag = QStringLiteral("#LEAGUEWAR");
    w.season = QStringLiteral("2025-03");
    w.round = 4;
    w.warType = QStringLiteral("random");
    w.endTime = QDateTime::fromMSecsSinceEpoch(1741977000000);
    w.startTime = QDateTime::fromMSecsSinceEpoch(1741890600000);
    w.preparationStartTime = QDateTime::fromMSecsSinceEpoch(1741807800000);
    w.fetchedAt = QDateTime::fromMSecsSinceEpoch(1741977001000);
    w.clan.members[0].attacks[0].order = 0;

    const LiveWar cut = live_timeline::upTo(w, 6);
    EXPECT_EQ(cut.state, QStringLiteral("inWar"));
    EXPECT_EQ(cut.clan.stars, 13);
    EXPECT_EQ(cut.opponent.destructionPercentage, 82.0);
    EXPECT_EQ(cut.clan.name, QStringLiteral("Clan"));
    EXPECT_EQ(cut.endTime, w.endTime);
    EXPECT_EQ(cut.startTime, w.startTime);
    EXPECT_EQ(cut.preparationStartTime, w.preparationStartTime);
    EXPECT_EQ(cut.fetchedAt, std::nullopt);
    EXPECT_EQ(cut.attacksPerMember, 2);
    EXPECT_EQ(cut.teamSize, 5);
    EXPECT_EQ(cut.battleModifier, QStringLiteral("hardMode"));
    EXPECT_EQ(cut.warType, QStringLiteral("random"));
    EXPECT_TRUE(cut.warTag.isEmpty());
    EXPECT_TRUE(cut.season.isEmpty());
    EXPECT_EQ(cut.round, 0);
    EXPECT_EQ(cut.clan.members[0].name, w.clan.members[0].name);
    // Orders 1 to 6 only; the attack without an order goes too.
    EXPECT_EQ(cut.clan.attacksUsed() + cut.opponent.attacksUsed(), 5);
    EXPECT_EQ(live_timeline::asInWar(w).clan.attacksUsed(), 10);
    EXPECT_EQ(live_timeline::asInWar(w).state, QStringLiteral("inWar"));
}

} // namespace live_timeline_test
