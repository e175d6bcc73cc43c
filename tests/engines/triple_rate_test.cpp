/*
 * Checks how triples are counted when a war's attack details may be incomplete, and how gaps in a
 * number series are filled. The builders set a war's stated attack count and its detail list
 * independently, so the two can disagree. The same counting runs over a player's wars and over the
 * member lines of a clan's wars.
 */
#include "data/engines/series_fill.h"
#include "data/engines/triple_rate.h"

#include <gtest/gtest.h>

namespace triple_rate_test {

using triple_rate::TripleRate;

namespace {

QList<WarAttackDetail> details(std::initializer_list<qint64> stars)
{
    QList<WarAttackDetail> out;
    qint64 order = 0;
    for (qint64 s : stars) {
        WarAttackDetail d;
        d.clanOrder = ++order;
        d.stars = s;
        out.append(d);
    }
    return out;
}

RecentPlayerWar playerWar(qint64 attacks, QList<WarAttackDetail> attackDetails)
{
    RecentPlayerWar w;
    w.attacks = attacks;
    w.attackDetails = std::move(attackDetails);
    return w;
}

ClanWarMemberPerformance line(qint64 attacks, QList<WarAttackDetail> attackDetails)
{
    ClanWarMemberPerformance m;
    m.attacks = attacks;
    m.attackDetails = std::move(attackDetails);
    return m;
}

} // namespace

TEST(TripleRateTest, CountsTriplesOverTheAttacksWithDetail)
{
    struct Case {
        const char *name;
        QList<RecentPlayerWar> wars;
        // The three numbers are triples, attacks with detail, and attacks. The rate is the first
        // over the second and has no value when the second is zero.
        TripleRate expected;
        std::optional<double> rate;
    };
    // Where a war has details, their number replaces the stated count, so three attacks with two
    // details add 2. Without details the stated count stands: the mixed case gives 2 + 2 + 1 + 2 =
    // 7 attacks and a rate of 3 / 5.
    const Case cases[] = {
        {"no wars", {}, {0, 0, 0}, std::nullopt},
        {"no details: attacks still count", {playerWar(2, {}), playerWar(1, {})}, {0, 0, 3}, std::nullopt},
        {"two details on three attacks count two", {playerWar(3, details({3, 2}))}, {1, 2, 2}, 0.5},
        {"mixed wars",
         {playerWar(2, details({3, 3})), playerWar(2, {}), playerWar(1, details({1})),
          playerWar(2, details({0, 3}))},
         {3, 5, 7},
         0.6},
        {"more than three stars counts as a triple", {playerWar(1, details({4}))}, {1, 1, 1}, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlayerSummary summary;
        summary.recentWars = c.wars;
        const TripleRate r = TripleRate::ofPlayer(summary);
        EXPECT_EQ(r, c.expected) << r.triples << "/" << r.detailed << "/" << r.attacks;
        EXPECT_EQ(r.rate(), c.rate);
    }
}

TEST(TripleRateTest, ClansCountEveryMemberLineOfEveryWar)
{
    RecentClanWar first;
    // The third line states three attacks but details two, so both wars together give 2 + 2 + 2 +
    // 1 + 0 = 7 attacks, not 8.
    first.members = {line(2, details({3, 1})), line(2, {}), line(3, details({3, 3}))};
    RecentClanWar second;
    second.members = {line(1, details({2})), line(0, {})};
    ClanSummary summary;
    summary.recentWars = {first, second};
    const TripleRate r = TripleRate::ofClan(summary);
    EXPECT_EQ(r, (TripleRate{3, 5, 7}));
    EXPECT_EQ(r.rate(), 0.6);

    ClanSummary bare;
    RecentClanWar undetailed;
    undetailed.members = {line(2, {}), line(1, {})};
    bare.recentWars = {undetailed};
    EXPECT_EQ(TripleRate::ofClan(bare), (TripleRate{0, 0, 3}));
    EXPECT_EQ(TripleRate::ofClan(bare).rate(), std::nullopt);
}

TEST(SeriesFillTest, CarriesTheLastValueForwardAndLeavesLeadingGaps)
{
    using Series = QList<std::optional<double>>;
    const std::optional<double> none;
    struct Case {
        Series in;
        Series out;
    };
    // A stored 0.0 is a value, not a gap, and is carried on like the others.
    const Case cases[] = {
        {{}, {}},
        {{none, 2.0, none, none, 5.0, none}, {none, 2.0, 2.0, 2.0, 5.0, 5.0}},
        {{none, none}, {none, none}},
        {{1.5, none, 0.0, none}, {1.5, 1.5, 0.0, 0.0}},
    };
    for (const Case &c : cases) {
        const Series before = c.in;
        EXPECT_EQ(series_fill::carryForward(c.in), c.out);
        EXPECT_EQ(c.in, before);
    }
}

} // namespace triple_rate_test
