// Statistics by place in the attack order, the suggested order and the labels.

#include "data/engines/attack_order.h"
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"

#include "engine_builders.h"

#include <gtest/gtest.h>

namespace attack_order_test {

namespace {

using engine_test::ScopedLang;

// One attack as a test case lists it. clanOrder is the attack's place among the clan's attacks and
// also serves as the defender's map position. A case that leaves army out gives the attack none.
struct Hit {
    QString tag;
    qint64 clanOrder;
    qint64 stars;
    double destruction;
    std::optional<QString> army = std::nullopt;
};

// Turns each hit into a member of its own with exactly one attack, so two hits in the list are two
// attackers even if their tags were equal. The stars and destruction go into the attack detail and
// not into the member's totals. Tags are stored as given, which lets a case pass an untidy one
// such as " a ".
RecentClanWar clanWar(const QString &key, int day, qint64 teamSize, const QList<Hit> &hits)
{
    RecentClanWar w;
    w.warKey = key;
    // The day falls in March 2026, so a higher day is a later war.
    w.date = QDateTime(QDate(2026, 3, day), QTime(12, 0));
    w.teamSize = teamSize;
    for (const Hit &h : hits) {
        ClanWarMemberPerformance m;
        m.tag = h.tag;
        m.name = QStringLiteral("name of ") + h.tag;
        m.attacks = 1;
        m.army = h.army;
        WarAttackDetail d;
        d.clanOrder = h.clanOrder;
        // The count is the number of hits listed, not the team size: two hits in a war of five
        // give a count of 2, and a single hit gives a count of 1. Cases that need another count
        // overwrite it afterwards.
        d.clanAttackCount = qint64(hits.size());
        d.stars = h.stars;
        d.destructionPercentage = h.destruction;
        d.duration = 100;
        d.defenderMapPosition = h.clanOrder;
        m.attackDetails = {d};
        w.members.append(m);
    }
    return w;
}

// Reduces picks to their tags in slot order, so that a whole order is compared at once and a
// failure prints both lists.
QStringList tagsOf(const QList<OrderPick> &picks)
{
    QStringList out;
    for (const OrderPick &p : picks)
        out.append(p.tag);
    return out;
}

} // namespace

// The input is a square table of values, one row per player and one column per slot; entry r of
// the result is the column given to row r. In the first case {1, 0} means row 0 takes 2.9 and row
// 1 takes 2.5, 5.4 in total against 3.0 for the identity.
TEST(AttackOrderAssignment, FindsTheBestTotalWhereGreedyPicksWouldNotAndKeepsTheIdentityOnTies)
{
    // Greedy: row 0 takes its best column 0 (3), row 1 is left with 0: total 3. Best: 2.9 + 2.5.
    EXPECT_EQ(AttackOrder::bestAssignment({{3.0, 2.9}, {2.5, 0.0}}), (std::vector<int>{1, 0}));
    // Equal totals, and an alternative better by less than 1e-9: last war's order stands.
    EXPECT_EQ(AttackOrder::bestAssignment({{1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}, {1.0, 1.0, 1.0}}),
              (std::vector<int>{0, 1, 2}));
    // Swapping would total 2 + 1e-10 against 2 for the identity. The margin keeps differences of
    // that size, which rounding can produce, from changing a suggested order.
    EXPECT_EQ(AttackOrder::bestAssignment({{1.0, 1.0 + 1e-10}, {1.0, 1.0}}), (std::vector<int>{0, 1}));
    // Of two better assignments with equal totals, the first found in column order wins.
    EXPECT_EQ(AttackOrder::bestAssignment({{0.0, 1.0, 1.0}, {1.0, 0.0, 1.0}, {1.0, 1.0, 0.0}}),
              (std::vector<int>{1, 2, 0}));
}

// Nine rows have 362880 possible orders, and from this size on the search starts from the identity
// and keeps the swaps that raise the total.
TEST(AttackOrderAssignment, NineOrMoreRowsImproveTheIdentityBySwaps)
{
    // Only the anti-diagonal pays: the swap passes pair row i with row 8 - i.
    std::vector<std::vector<double>> m(9, std::vector<double>(9, 0.0));
    // Row 4 has its 1 in column 4, so the identity starts at a total of 1. Swapping rows 0 and 8,
    // 1 and 7, 2 and 6, 3 and 5 adds 2 each time and reaches the maximum of 9. Every one of these
    // swaps pays by itself, so improving pair by pair is enough here.
    for (int r = 0; r < 9; ++r)
        m[std::size_t(r)][std::size_t(8 - r)] = 1.0;
    EXPECT_EQ(AttackOrder::bestAssignment(m), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
}

// Each player has four attacks, two at each slot, which is above the three needed for a
// suggestion. The wars are listed newest first, so w4 is both the first in the list and the latest
// by date, and it supplies the last order.
TEST(AttackOrderClan, SuggestsTheOrderOfTheBestEstimatesAndCountsTheGainInStars)
{
    // A triples at slot 2 and struggles at 1, B the other way round; the last war had A first.
    const QList<RecentClanWar> wars = {
        clanWar("w4", 4, 2, {{"#A", 1, 1, 40}, {"#B", 2, 2, 70}}),
        clanWar("w3", 3, 2, {{"#A", 2, 3, 100}, {"#B", 1, 3, 100}}),
        clanWar("w2", 2, 2, {{"#A", 2, 3, 100}, {"#B", 1, 3, 100}}),
        clanWar("w1", 1, 2, {{"#A", 1, 1, 40}, {"#B", 2, 2, 70}}),
    };
    const QList<ClanOrderAnalysis> all = AttackOrder::ofClanWars(wars);
    ASSERT_EQ(all.size(), 1);
    const ClanOrderAnalysis &c = all.first();
    EXPECT_EQ(c.teamSize, 2);
    EXPECT_EQ(c.wars, 4);
    EXPECT_EQ(tagsOf(c.lastOrder), (QStringList{"#A", "#B"}));
    EXPECT_EQ(tagsOf(c.suggested), (QStringList{"#B", "#A"}));
    EXPECT_FALSE(c.keepsLastOrder());
    // Stars: A means 2, B 2.5; (S + 2m) / (k + 2) at each slot.
    EXPECT_DOUBLE_EQ(c.lastOrder[0].expectedStars, 1.5);
    // Each estimate pulls the slot's stars towards the player's own mean with the weight of two
    // attacks. #A at slot 1 has S = 2, k = 2, m = 2, giving (2 + 4) / 4 = 1.5; #B at slot 2 has S
    // = 4, m = 2.5, giving (4 + 5) / 4 = 2.25.
    EXPECT_DOUBLE_EQ(c.lastOrder[1].expectedStars, 2.25);
    EXPECT_DOUBLE_EQ(c.suggested[0].expectedStars, 2.75);
    EXPECT_DOUBLE_EQ(c.suggested[1].expectedStars, 2.5);
    // The gain is the difference between the sums of the two orders: 2.75 + 2.5 = 5.25 for the
    // suggestion against 1.5 + 2.25 = 3.75 for the last order.
    EXPECT_DOUBLE_EQ(c.gain, 1.5);
    EXPECT_EQ(c.suggested[0].name, QStringLiteral("name of #B"));
    // The statistics of a pick are those of its slot alone: #B has four attacks, but two of them
    // were at slot 1.
    EXPECT_EQ(c.suggested[0].stats.attacks, 2);
    // Players in order of first appearance, their slots likewise.
    ASSERT_EQ(c.players.size(), 2);
    // #A comes first because the first war in the list opens with it, although #B is the suggested
    // opener. The container must therefore keep insertion order and not that of the suggestion.
    EXPECT_EQ(c.players.begin()->first, QStringLiteral("#A"));
    EXPECT_EQ(c.players.begin()->second.begin()->first, 1);
}

TEST(AttackOrderClan, NoSuggestionBelowThreeAttacksEachAndNoChangeWhenAllEstimatesAreEqual)
{
    // Every player always at the same slot: each estimate is the player's own mean.
    QList<RecentClanWar> same;
    // Three wars are the fewest that give each player the three attacks a suggestion needs.
    for (int day = 1; day <= 3; ++day)
        same.append(clanWar(QStringLiteral("s%1").arg(day), day, 2, {{"#A", 1, 2, 50}, {"#B", 2, 3, 100}}));
    const ClanOrderAnalysis kept = AttackOrder::ofClanWars(same).first();
    // #A gets (6 + 4) / 5 = 2 at slot 1 and, without any attack there, (0 + 4) / 2 = 2 at slot 2;
    // #B gets 3 at both. Both orders total 5, and the tie leaves the last order in place.
    EXPECT_TRUE(kept.keepsLastOrder());
    EXPECT_DOUBLE_EQ(kept.gain, 0.0);

    same.removeLast(); // two attacks each
    const ClanOrderAnalysis few = AttackOrder::ofClanWars(same).first();
    // An empty suggestion means that there is too little data, which differs from a suggestion
    // equal to the last order. That is why keepsLastOrder() is false here, while the last order
    // itself is still filled in for display.
    EXPECT_TRUE(few.suggested.isEmpty());
    EXPECT_EQ(few.gain, 0.0);
    EXPECT_FALSE(few.keepsLastOrder());
    EXPECT_EQ(few.lastOrder.size(), 2);
    // A player who never attacked at a slot: the mean stars and empty statistics of that slot.
    const ClanOrderAnalysis one = AttackOrder::ofClanWars({clanWar("x", 1, 3, {{"#A", 2, 2, 50}, {"#B", 3, 1, 20}})})
                                      .first();
    // #A attacked second and #B third, yet the last order numbers its places from 1, so #A is put
    // at slot 1, where it has no attack. With k = 0 the estimate is (0 + 2 * 2) / 2, its mean of 2
    // stars.
    EXPECT_EQ(one.lastOrder[0].slot, 1);
    EXPECT_EQ(one.lastOrder[0].stats, SlotStats{.slot = 1});
    EXPECT_DOUBLE_EQ(one.lastOrder[0].expectedStars, 2.0);
}

// Slots are comparable only if each member attacks once. A member with two attacks makes the whole
// war unusable, including the attacks of the others, whereas a bad count on one attack removes
// just that attack.
TEST(AttackOrderSlots, WarsWithRepeatedAttackersOrOutsideTheFormatsGiveNoSlotAttacks)
{
    RecentClanWar twice = clanWar("t", 1, 5, {{"#A", 1, 3, 100}, {"#B", 2, 3, 100}});
    // The two signs of a repeated attacker are tested apart: here the member's attack count says 2
    // with a single detail, and in the next war the count stays 1 with two details. Either one is
    // enough to drop the war.
    twice.members[0].attacks = 2;
    RecentClanWar twoDetails = clanWar("d", 1, 5, {{"#A", 1, 3, 100}, {"#B", 2, 3, 100}});
    twoDetails.members[1].attackDetails.append(twoDetails.members[1].attackDetails.first());
    // A clan war without a team size is dropped, unlike a player's war, which then counts as one
    // of five.
    const RecentClanWar noSize = clanWar("z", 1, 0, {{"#A", 1, 3, 100}, {"#B", 2, 3, 100}});
    const RecentClanWar big = clanWar("b", 1, 15, {{"#A", 1, 3, 100}, {"#B", 2, 3, 100}});
    for (const RecentClanWar &w : {twice, twoDetails, noSize, big})
        EXPECT_TRUE(AttackOrder::fromClanWars({w}).isEmpty()) << w.warKey.toStdString();

    // A lone attack (count 1) and one counted past the team size are dropped; the rest stay.
    RecentClanWar odd = clanWar("o", 1, 2, {{" a ", 1, 3, 100}, {"#B", 2, 1, 30}});
    // A count of 3 in a war of two cannot belong to one attack per member, so #B's attack goes and
    // the one by " a " with its count of 2 stays.
    odd.members[1].attackDetails[0].clanAttackCount = 3;
    RecentClanWar lone = clanWar("l", 2, 2, {{"#A", 1, 3, 100}});
    const QList<SlotAttack> kept = AttackOrder::fromClanWars({odd, lone});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].warKey, QStringLiteral("o"));
    // The same war with its counts untouched keeps both attacks. The tag " a " comes out as "#A",
    // so one player written in two ways is not counted as two.
    const QList<SlotAttack> fine = AttackOrder::fromClanWars({clanWar("f", 1, 2, {{" a ", 1, 3, 100}, {"#B", 2, 1, 30}})});
    ASSERT_EQ(fine.size(), 2);
    EXPECT_EQ(fine[0].tag, QStringLiteral("#A"));
    EXPECT_EQ(fine[0].role(), OrderRole::opener);
    EXPECT_EQ(fine[1].role(), OrderRole::closer);
}

// A player's war holds only that player's attacks, so the place and the count come from the attack
// detail and the tag and name from the caller.
TEST(AttackOrderSlots, PlayerWarsWithoutATeamSizeCountAsFiveAndFormatsOrderByWars)
{
    const auto playerWar = [](const QString &key, qint64 teamSize, qint64 clanOrder) {
        RecentPlayerWar w;
        w.warKey = key;
        w.teamSize = teamSize;
        w.possibleAttacks = 1;
        WarAttackDetail d;
        d.clanOrder = clanOrder;
        d.clanAttackCount = 5;
        d.stars = 3;
        w.attackDetails = {d};
        return w;
    };
    const QList<SlotAttack> attacks =
        AttackOrder::fromPlayerWars("#P", "Pia", {playerWar("a", 0, 2), playerWar("b", 5, 5), playerWar("c", 7, 3)});
    ASSERT_EQ(attacks.size(), 3);
    // War a came without a team size and was read as five, which is also what gives the size 5 its
    // second war in the ranking below.
    EXPECT_EQ(attacks[0].teamSize, 5);
    EXPECT_EQ(attacks[1].role(), OrderRole::closer);
    // Five: two wars; seven: one. With equal counts the smaller size comes first.
    EXPECT_EQ(AttackOrder::formats(attacks), (QList<qint64>{5, 7}));
    // The war of seven comes first in the input here, so the result shows that the tie is settled
    // by size and not by order of appearance.
    const QList<SlotAttack> even =
        AttackOrder::fromPlayerWars("#P", "Pia", {playerWar("a", 7, 2), playerWar("b", 5, 3)});
    EXPECT_EQ(AttackOrder::formats(even), (QList<qint64>{5, 7}));
}

// A slot counts for best and worst only with enough attacks behind it, and both marks appear
// together or not at all. The third case mirrors the first, so the marks must follow the values
// and not the slot numbers.
TEST(AttackOrderPlayer, BestAndWorstNeedTwoEligibleSlotsAQuarterStarApart)
{
    struct Case {
        double slot1Destruction;
        double slot2Destruction;
        bool marked;
    };
    // Efficiency 2 + d/100: 2.60 vs 2.35 is exactly a quarter (held within 1e-9), 2.59 vs 2.35 is not.
    for (const Case &c : {Case{60, 35, true}, Case{59, 35, false}, Case{35, 60, true}}) {
        PlayerSummary s;
        s.tag = "#P";
        s.name = "Pia";
        int n = 0;
        // Slots 1 and 2 get two attacks each and slot 3 a single one at 100 %. Its efficiency of
        // 3.00 is the highest of all, but with one attack it is not eligible, so it must never be
        // marked as the best.
        for (const auto &[slot, destruction] : {std::pair{1, c.slot1Destruction}, std::pair{1, c.slot1Destruction},
                                                std::pair{2, c.slot2Destruction}, std::pair{2, c.slot2Destruction},
                                                std::pair{3, 100.0}}) {
            RecentPlayerWar w;
            w.warKey = QStringLiteral("w%1").arg(++n);
            w.teamSize = 5;
            w.possibleAttacks = 1;
            WarAttackDetail d;
            d.clanOrder = slot;
            d.clanAttackCount = 5;
            d.stars = 2;
            d.destructionPercentage = destruction;
            w.attackDetails = {d};
            s.recentWars.append(w);
        }
        const QList<PlayerOrderAnalysis> all = AttackOrder::ofPlayer(s);
        ASSERT_EQ(all.size(), 1);
        const PlayerOrderAnalysis &p = all.first();
        SCOPED_TRACE(c.slot1Destruction);
        EXPECT_EQ(p.best.has_value(), c.marked);
        EXPECT_EQ(p.worst.has_value(), c.marked);
        if (c.marked) {
            EXPECT_EQ(p.best->slot, c.slot1Destruction > c.slot2Destruction ? 1 : 2);
            EXPECT_EQ(p.worst->slot, c.slot1Destruction > c.slot2Destruction ? 2 : 1);
        }
        // A war of five yields an entry for each of the five slots, also for 4 and 5, where
        // nothing was attacked.
        EXPECT_EQ(p.slotStats.size(), 5);
        EXPECT_EQ(p.overall.attacks, 5);
        EXPECT_EQ(p.wars, 5);
        // Opener and middle attacks only: no closer entry.
        EXPECT_EQ(p.roles.size(), 2u);
        // Slot 1 is the opener; the three attacks at slots 2 and 3 are middle ones. No attack was
        // made at 5, the closing place, so that role has no entry rather than an empty one.
        EXPECT_EQ(p.roles.at(OrderRole::opener).attacks, 2);
    }
}

// A record holds attacks and then triples. The closing attack is counted twice, under its own slot
// and under key 0, so the records of a player must not be added up across all keys.
TEST(AttackOrderHistory, CountsTheClosingAttackAtItsPlaceAndAtZeroOnlyForTheTeamSize)
{
    const QList<SlotAttack> attacks = AttackOrder::fromClanWars({
        clanWar("a", 1, 2, {{"#A", 1, 3, 100}, {"#B", 2, 3, 100}}),
        clanWar("b", 2, 2, {{"#B", 1, 1, 30}, {"#A", 2, 2, 60}}),
        clanWar("c", 3, 3, {{"#A", 1, 3, 100}, {"#B", 2, 3, 100}, {"#C", 3, 3, 100}}),
    });
    const SlotHistory h = AttackOrder::history(attacks, 2);
    ASSERT_EQ(h.size(), 2);
    EXPECT_EQ(h.begin()->first, QStringLiteral("#A"));
    const auto &a = *h.find("#A");
    // War c, where #A also tripled at slot 1, is of three and stays out; otherwise this would be 2
    // and 2. #C took part in that war alone and is therefore missing from the history altogether.
    EXPECT_EQ(*a.find(1), (SlotRecord{1, 1}));
    EXPECT_EQ(*a.find(2), (SlotRecord{1, 0}));
    EXPECT_EQ(*a.find(0), (SlotRecord{1, 0}));
    const auto &b = *h.find("#B");
    EXPECT_EQ(*b.find(0), (SlotRecord{1, 1}));
    EXPECT_FALSE(h.contains("#C"));
    // The map by tag carries the same records: #B opened war b with one star, so slot 1 has one
    // attack and no triple.
    EXPECT_EQ(AttackOrder::historyByTag(h).value("#B").value(1), (SlotRecord{1, 0}));
}

// An army needs two attacks at the same slot before it is listed, since a single result says
// little about it.
TEST(AttackOrderArmies, GroupsOfTwoOrMorePerSlotSortedByTripleRateThenEfficiency)
{
    const QList<SlotAttack> attacks = AttackOrder::fromClanWars({
        clanWar("a", 1, 2, {{"#A", 1, 2, 90, "hogs"}, {"#B", 2, 3, 100, "loon"}}),
        clanWar("b", 2, 2, {{"#A", 1, 2, 80, "hogs"}, {"#B", 2, 1, 10, ""}}),
        clanWar("c", 3, 2, {{"#A", 1, 3, 100, "drags"}, {"#B", 2, 2, 50}}),
        clanWar("d", 4, 2, {{"#A", 1, 3, 100, "drags"}, {"#B", 2, 3, 100, "loon"}}),
    });
    const ArmiesBySlot armies = AttackOrder::armiesBySlot(attacks);
    ASSERT_EQ(armies.size(), 2);
    const QList<ArmyAtSlot> &first = *armies.find(1);
    ASSERT_EQ(first.size(), 2);
    // Both armies have two attacks at slot 1. drags tripled twice and hogs never, so drags leads
    // although hogs appears first in the wars.
    EXPECT_EQ(first[0].army, QStringLiteral("drags"));
    EXPECT_EQ(first[1].army, QStringLiteral("hogs"));
    EXPECT_EQ(first[1].stats.attacks, 2);
    const QList<ArmyAtSlot> &second = *armies.find(2);
    // loon, with its two triples, is the one group that comes out of the four attacks at slot 2.
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].army, QStringLiteral("loon"));
}

// Labels depend on the global language, so each language has a block of its own: the previous
// language is back before the next block sets another.
TEST(AttackOrderLabels, OrdinalsAndSlotLabelsInTheThreeLanguages)
{
    {
        ScopedLang lang("en");
        // 11, 12, 13 and 111 take "th" despite their last digit, while 21 and 101 follow it. The
        // last two digits must therefore be looked at before the last one.
        const std::pair<qint64, const char *> table[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                         {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                                         {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"}};
        for (const auto &[n, text] : table)
            EXPECT_EQ(AttackOrder::ordinal(n), QString::fromUtf8(text)) << n;
        EXPECT_EQ(AttackOrder::slotLabel(1, 5), QStringLiteral("1st · opener"));
        // In a war of one the single slot is both first and last, and the opener wins.
        EXPECT_EQ(AttackOrder::slotLabel(1, 1), QStringLiteral("1st · opener"));
        EXPECT_EQ(AttackOrder::slotLabel(5, 5), QStringLiteral("5th · closer"));
        EXPECT_EQ(AttackOrder::slotLabel(3, 5), QStringLiteral("3rd"));
    }
    {
        ScopedLang lang("pt");
        EXPECT_EQ(AttackOrder::ordinal(3), QStringLiteral("3º"));
        EXPECT_EQ(AttackOrder::ordinal(11), QStringLiteral("11º"));
        EXPECT_EQ(AttackOrder::slotLabel(3, 5), QStringLiteral("3º"));
        EXPECT_EQ(AttackOrder::slotLabel(5, 5), QStringLiteral("5º · fechamento"));
    }
    {
        ScopedLang lang("es");
        EXPECT_EQ(AttackOrder::ordinal(3), QStringLiteral("3.º"));
        EXPECT_EQ(AttackOrder::slotLabel(5, 5), QStringLiteral("5.º · cierre"));
        EXPECT_EQ(AttackOrder::slotLabel(1, 5), QStringLiteral("1.º · apertura"));
        // The tip is compared with that of the expected role and not with a text, so rewording a
        // tip does not break the test.
        EXPECT_EQ(AttackOrder::tipFor(5, 5), AttackOrder::tipForRole(OrderRole::closer));
        EXPECT_EQ(AttackOrder::tipFor(4, 5), AttackOrder::tipForRole(OrderRole::middle));
    }
}

} // namespace attack_order_test
