/*
 * Checks the recap that turns a live war into the two history records, one for the clan and one
 * for a chosen member. Nearly all cases start from one ended war whose tags, names and values are
 * deliberately untidy, and change just the fields they are about. The expected numbers depend on
 * the attack orders in that war, which interleave both sides, so changing an attack there shifts
 * results in several tests. Both records of a recap share the war key, date and modality.
 */
#include "war_builder.h"

#include "core/time/clock.h"
#include "data/engines/live_recap.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace live_recap_test {

using namespace engines_test;
using live_recap::LiveRecap;

namespace {

// Gives the instant in local time, so on a machine outside UTC the war key is right only if the
// code converts back to UTC.
QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toLocalTime();
}

// Takes the member by value and returns it changed, so that it can wrap a member inside the roster
// expression.
LiveMember withTownhall(LiveMember m, qint64 th)
{
    m.townhallLevel = th;
    return m;
}

// An ended war of three against three: #C1 attacks twice, #C2 once, #C3 not at all.
LiveWar endedWar()
{
    // The clan holds the orders 1, 3 and 5 and the opponents 2, 4, 6 and 7, which makes the place
    // within the clan differ from the order in the war. The tags "o2", "C1" and "#c3 " need
    // normalising before they match anyone. The totals of each side are set by hand: the clan has
    // 7 stars although its members' attacks add up to 8, so a test can tell which source a value
    // comes from.
    LiveWar w =
        war(side(QStringLiteral("#CLAN"),
                 {member(QStringLiteral("#C1"),
                         {attack(QStringLiteral("#O2"), 2, 70, 100, 1),
                          attack(QStringLiteral("o2"), 3, 100, 101, 5)},
                         1, QStringLiteral("Ana")),
                  member(QStringLiteral("#C2"), {attack(QStringLiteral("#O9"), 5, 130, 88, 3)}, 2,
                         QStringLiteral("Bia")),
                  member(QStringLiteral("#c3 "), {}, 3, QStringLiteral("Cai"))},
                 7, 87.5, QStringLiteral("  Lusitanos  ")),
            side(QStringLiteral("#OPP"),
                 {withTownhall(member(QStringLiteral("#O1"), {attack(QStringLiteral("#C1"), 2, 80, 150, 2)},
                                      1, QStringLiteral("Oto")),
                               15),
                  withTownhall(member(QStringLiteral("#O2"),
                                      {attack(QStringLiteral("#C1"), 2, 80, 120, 4),
                                       attack(QStringLiteral("#C3"), 1, 50, 90, 6)},
                                      2, QStringLiteral("Pia")),
                               14),
                  withTownhall(member(QStringLiteral("#O3"), {attack(QStringLiteral("C1"), 1, 99, 60, 7)}, 3,
                                      QStringLiteral("Quim")),
                               13)},
                 5, 70.0, QStringLiteral("Rivals ")),
            QStringLiteral("warEnded"));
    w.teamSize = 3;
    w.endTime = utc(2025, 3, 14, 18, 30);
    return w;
}

} // namespace

TEST(LiveRecapTest, TheWarKeyIsTheClanTagAndTheEndInUtc)
{
    const LiveWar w = endedWar();
    // The caller's tag takes precedence over the war's own "#CLAN".
    EXPECT_EQ(LiveRecap::build(w, QString(), QStringLiteral("#2PQ0LVY8"), QString()).clanWar.warKey,
              QStringLiteral("#2PQ0LVY8_2025-03-14T18:30:00.000Z"));
    // Without a tag from the caller, the war's own clan tag.
    EXPECT_EQ(LiveRecap::build(w, QString(), QString(), QString()).clanWar.warKey,
              QStringLiteral("#CLAN_2025-03-14T18:30:00.000Z"));
    // Every part has a fixed width, with milliseconds always in three digits: 7 ms becomes ".007".
    EXPECT_EQ(LiveRecap::warKey(QStringLiteral("#A"), utc(2025, 12, 1, 3, 4, 5, 7)),
              QStringLiteral("#A_2025-12-01T03:04:05.007Z"));

    // Without an end time, now takes its place in the key and as the date.
    LiveWar open = w;
    open.endTime.reset();
    // A fixed clock lets the key and the date be compared to the millisecond. The override is
    // declared after the clock and so is destroyed first, never leaving it pointing at a dead
    // object.
    ManualClock clock(utc(2025, 3, 15, 9, 0, 1, 250));
    ScopedClockOverride useClock(clock);
    const LiveRecap r = LiveRecap::build(open, QString(), QStringLiteral("#CLAN"), QStringLiteral("#C1"));
    EXPECT_EQ(r.clanWar.warKey, QStringLiteral("#CLAN_2025-03-15T09:00:01.250Z"));
    EXPECT_EQ(r.clanWar.date, clock.now());
    // Clan and player record carry the same key, by which the two can be matched.
    EXPECT_EQ(r.playerWar.warKey, r.clanWar.warKey);
    EXPECT_EQ(r.playerWar.date, clock.now());
}

TEST(LiveRecapTest, ModalityFollowsTheWarTypeAndBattleModifier)
{
    struct Case {
        QString warType;
        QString modifier;
        qint64 attacksPerMember;
        QString expected;
    };
    // The rows follow the precedence: a league war stays one even in hard mode, then the modifier
    // decides, read without regard to case or underscores. With no telling modifier, one attack
    // per member makes the war competitive and two make it normal; halfTime is competitive even
    // with two.
    const Case cases[] = {
        {QStringLiteral("league"), QStringLiteral("hardMode"), 1, QStringLiteral("LEAGUE")},
        {QString(), QStringLiteral("hardMode"), 2, QStringLiteral("ESPORT")},
        {QString(), QStringLiteral("HARD_MODE"), 2, QStringLiteral("ESPORT")},
        {QString(), QStringLiteral("hardmode"), 2, QStringLiteral("ESPORT")},
        {QString(), QStringLiteral("minusOne"), 2, QStringLiteral("LEGEND_1")},
        {QString(), QStringLiteral("MINUS_TWO"), 2, QStringLiteral("LEGEND_2")},
        {QString(), QStringLiteral("minus_three"), 2, QStringLiteral("LEGEND_3")},
        {QString(), QStringLiteral("halfTime"), 2, QStringLiteral("COMPETITIVE")},
        {QString(), QStringLiteral("none"), 1, QStringLiteral("COMPETITIVE")},
        {QStringLiteral("random"), QStringLiteral("none"), 2, QStringLiteral("NORMAL")},
        {QString(), QString(), 2, QStringLiteral("NORMAL")},
    };
    for (const Case &c : cases) {
        LiveWar w = endedWar();
        w.warType = c.warType;
        w.battleModifier = c.modifier;
        w.attacksPerMember = c.attacksPerMember;
        EXPECT_EQ(LiveRecap::modality(w), c.expected)
            << c.warType.toStdString() << "/" << c.modifier.toStdString();
        // The value must reach both records of the recap and not just the static function.
        const LiveRecap r = LiveRecap::build(w, QString(), QString(), QStringLiteral("#C1"));
        EXPECT_EQ(r.clanWar.modality, c.expected);
        EXPECT_EQ(r.playerWar.modality, c.expected);
    }
}

TEST(LiveRecapTest, ResultIsByStarsThenDestruction)
{
    struct Case {
        qint64 stars;
        qint64 opponentStars;
        double destruction;
        double opponentDestruction;
        const char *expected;
    };
    // The first two rows give the side with fewer stars far more destruction, so they fail if
    // destruction is weighed before a star lead. A tenth of a percent is enough to decide once the
    // stars are equal.
    const Case cases[] = {
        {8, 7, 50.0, 99.0, "WIN"},  {7, 8, 99.0, 50.0, "LOSE"}, {7, 7, 87.5, 87.4, "WIN"},
        {7, 7, 87.4, 87.5, "LOSE"}, {7, 7, 87.5, 87.5, "DRAW"}, {0, 0, 0.0, 0.0, "DRAW"},
    };
    for (const Case &c : cases) {
        LiveWar w = endedWar();
        w.clan.stars = c.stars;
        w.opponent.stars = c.opponentStars;
        w.clan.destructionPercentage = c.destruction;
        w.opponent.destructionPercentage = c.opponentDestruction;
        EXPECT_EQ(LiveRecap::resultOf(w), QString::fromLatin1(c.expected))
            << c.stars << "-" << c.opponentStars << " " << c.destruction << "-" << c.opponentDestruction;
        EXPECT_EQ(LiveRecap::build(w, QString(), QString(), QString()).clanWar.result,
                  QString::fromLatin1(c.expected));
    }
}

TEST(LiveRecapTest, TheClanWarCarriesEveryMembersPerformanceAndAttackDetails)
{
    const RecentClanWar c =
        LiveRecap::build(endedWar(), QStringLiteral("Fallback"), QString(), QString()).clanWar;
    EXPECT_EQ(c.state, QStringLiteral("WAR_ENDED"));
    EXPECT_EQ(c.result, QStringLiteral("WIN"));
    EXPECT_EQ(c.stars, 7);
    EXPECT_EQ(c.opponentStars, 5);
    // The rate is the share of the stars the war could give: three members at three stars each
    // make 9, so 7 stars are about 77.8 %. A member's second attack does not raise the maximum.
    EXPECT_DOUBLE_EQ(c.hitRate, 7 * 100.0 / 9);
    EXPECT_EQ(c.avgDestruction, 87.5);
    EXPECT_EQ(c.opponentDestruction, 70.0);
    // Blanks around both names are removed.
    EXPECT_EQ(c.clanName, QStringLiteral("Lusitanos"));
    EXPECT_EQ(c.opponentName, QStringLiteral("Rivals"));
    EXPECT_EQ(c.opponentTag, QStringLiteral("#OPP"));
    EXPECT_EQ(c.teamSize, 3);
    EXPECT_EQ(c.date, utc(2025, 3, 14, 18, 30));
    ASSERT_EQ(c.members.size(), 3);

    const ClanWarMemberPerformance &ana = c.members[0];
    EXPECT_EQ(ana.tag, QStringLiteral("#C1"));
    EXPECT_EQ(ana.name, QStringLiteral("Ana"));
    EXPECT_EQ(ana.mapPosition, 1);
    EXPECT_EQ(ana.attacks, 2);
    // Both hits on #O2 count in full, 2 + 3 stars, though the second added only one new star for
    // the clan. The destruction beside it is the mean of 70 and 100.
    EXPECT_EQ(ana.stars, 5);
    EXPECT_DOUBLE_EQ(ana.destruction, 85.0);
    EXPECT_EQ(ana.durationSeconds, 101); // 100.5, half away from zero
    // Attacked three times (one tag written without "#"); 2 stars at 80 % twice: the earlier stays.
    EXPECT_EQ(ana.opponentAttacks, 3);
    // The defense shown is the strongest attack suffered, by stars first: the hit with 1 star at
    // 99 % does not replace 2 stars at 80 %.
    EXPECT_EQ(ana.defenseStars, 2);
    EXPECT_EQ(ana.defenseDestruction, 80.0);
    EXPECT_EQ(ana.defenseDurationSeconds, 150);
    EXPECT_FALSE(ana.army);
    EXPECT_FALSE(ana.baseStyle);

    // #C2's one hit on a tag outside the roster, sent with 5 stars and 130 %.
    const ClanWarMemberPerformance &bia = c.members[1];
    // Values beyond the limits are cut to 3 stars and 100 % before they are added up.
    EXPECT_EQ(bia.stars, 3);
    EXPECT_EQ(bia.destruction, 100.0);
    EXPECT_EQ(bia.opponentAttacks, 0);
    EXPECT_EQ(bia.defenseStars, 0);
    EXPECT_EQ(bia.defenseDurationSeconds, 0);

    // #C3 did not attack; its tag is matched without "#" and blanks, in any case.
    const ClanWarMemberPerformance &cai = c.members[2];
    EXPECT_EQ(cai.attacks, 0);
    EXPECT_EQ(cai.destruction, 0.0);
    EXPECT_EQ(cai.durationSeconds, 0);
    EXPECT_EQ(cai.opponentAttacks, 1);
    EXPECT_EQ(cai.defenseStars, 1);
    EXPECT_TRUE(cai.attackDetails.isEmpty());

    // Details in the member's own attack order, counted in the clan's order of attacks.
    ASSERT_EQ(ana.attackDetails.size(), 2);
    // order is the place among the attacks of both sides, clanOrder the place among the clan's
    // own. The clan's orders 1, 3 and 5 become 1, 2 and 3, so Ana's second attack has order 5 and
    // clanOrder 3.
    const WarAttackDetail &first = ana.attackDetails[0];
    EXPECT_EQ(first.order, 1);
    EXPECT_EQ(first.clanOrder, 1);
    EXPECT_EQ(first.clanAttackCount, 3);
    EXPECT_EQ(first.defenderTag, QStringLiteral("#O2"));
    // Position and town hall are looked up in the opponent's roster, where #O2 is second with
    // level 14.
    EXPECT_EQ(first.defenderMapPosition, 2);
    EXPECT_EQ(first.defenderTownhallLevel, 14);
    EXPECT_EQ(first.previousBestStars, 0);
    EXPECT_EQ(first.newStars, 2);
    EXPECT_TRUE(first.firstOnTarget);
    // The second hit on the same base, at 2 stars before: 3 stars add 1.
    const WarAttackDetail &second = ana.attackDetails[1];
    EXPECT_EQ(second.order, 5);
    EXPECT_EQ(second.clanOrder, 3);
    // The tag is kept as it was sent, although it was matched as "#O2" to find the earlier hit on
    // the same base.
    EXPECT_EQ(second.defenderTag, QStringLiteral("o2"));
    EXPECT_EQ(second.stars, 3);
    EXPECT_EQ(second.duration, 101);
    EXPECT_EQ(second.previousBestStars, 2);
    EXPECT_EQ(second.newStars, 1);
    EXPECT_FALSE(second.firstOnTarget);
    ASSERT_EQ(bia.attackDetails.size(), 1);
    EXPECT_EQ(bia.attackDetails[0].clanOrder, 2);
    EXPECT_EQ(bia.attackDetails[0].stars, 3);
    EXPECT_EQ(bia.attackDetails[0].destructionPercentage, 100.0);
    // A defender outside the roster leaves position and town hall at 0, and the attack is still
    // counted.
    EXPECT_EQ(bia.attackDetails[0].defenderMapPosition, 0);
    EXPECT_EQ(bia.attackDetails[0].defenderTownhallLevel, 0);

    // Without a clan name in the war, the fallback; without a team size, the clan side's members.
    LiveWar unnamed = endedWar();
    // A name of blanks alone is empty once trimmed, so it counts as missing.
    unnamed.clan.name = QStringLiteral("  ");
    unnamed.teamSize = 0;
    unnamed.clan.stars = 3;
    const RecentClanWar u =
        LiveRecap::build(unnamed, QStringLiteral("Fallback"), QString(), QString()).clanWar;
    EXPECT_EQ(u.clanName, QStringLiteral("Fallback"));
    EXPECT_EQ(u.teamSize, 3);
    EXPECT_DOUBLE_EQ(u.hitRate, 3 * 100.0 / 9);
    LiveWar empty = unnamed;
    empty.clan.members.clear();
    const RecentClanWar e = LiveRecap::build(empty, QString(), QString(), QString()).clanWar;
    // With no members either, the team size falls back to 5. The rate is 0 even though the side
    // still has 3 stars: it is not worked out against that fallback, which would give 3 of 15.
    EXPECT_EQ(e.teamSize, 5);
    EXPECT_EQ(e.hitRate, 0.0);
}

TEST(LiveRecapTest, AClanAttackWithoutAnOrderLeavesEveryMemberWithoutDetails)
{
    LiveWar w = endedWar();
    // An order of 0 means unknown. One such attack makes every place in the clan's order
    // uncertain, so the details go for all members and not just for this one.
    w.clan.members[1].attacks[0].order = 0;
    const RecentClanWar c = LiveRecap::build(w, QString(), QString(), QString()).clanWar;
    for (const ClanWarMemberPerformance &m : c.members)
        EXPECT_TRUE(m.attackDetails.isEmpty()) << m.tag.toStdString();
    // Totals do not depend on the order of attacks and therefore stay complete.
    EXPECT_EQ(c.members[0].attacks, 2);
    EXPECT_EQ(c.members[0].stars, 5);
    EXPECT_EQ(c.members[0].opponentAttacks, 3);
    EXPECT_EQ(c.members[1].attacks, 1);
    EXPECT_EQ(c.members[1].stars, 3);
}

// The chosen tag is matched like the others, so " c1" finds #C1. The values repeat those of Ana in
// the clan record, which keeps the two views of one war in agreement.
TEST(LiveRecapTest, ThePlayerWarIsThatOfTheChosenMember)
{
    const LiveRecap r =
        LiveRecap::build(endedWar(), QString(), QStringLiteral("#CLAN"), QStringLiteral(" c1"));
    const RecentPlayerWar &p = r.playerWar;
    EXPECT_EQ(p.state, QStringLiteral("WAR_ENDED"));
    EXPECT_EQ(p.warKey, r.clanWar.warKey);
    EXPECT_EQ(p.modality, QStringLiteral("ESPORT"));
    EXPECT_EQ(p.attacks, 2);
    EXPECT_EQ(p.possibleAttacks, 2);
    EXPECT_EQ(p.stars, 5);
    EXPECT_DOUBLE_EQ(p.avgDestruction, 85.0);
    EXPECT_EQ(p.durationSeconds, 101);
    EXPECT_EQ(p.defenseStars, 2);
    EXPECT_EQ(p.defenseDestruction, 80.0);
    EXPECT_EQ(p.defenseDurationSeconds, 150);
    EXPECT_EQ(p.opponentAttacks, 3);
    EXPECT_EQ(p.clanName, QStringLiteral("Lusitanos"));
    EXPECT_EQ(p.opponentName, QStringLiteral("Rivals"));
    EXPECT_EQ(p.teamSize, 3);
    // Each entry is numbered in the player's own sequence and names the defender from the
    // opponent's roster; both "#O2" and "o2" lead to Pia.
    EXPECT_EQ(p.attacksDetail, (QList<PlayerAttackDetail>{{1, QStringLiteral("Pia"), 2, 70.0, 100},
                                                          {2, QStringLiteral("Pia"), 3, 100.0, 101}}));
    EXPECT_EQ(p.attackDetails, r.clanWar.members[0].attackDetails);

    // A defender outside the roster is named by the attack's position.
    const RecentPlayerWar bia =
        LiveRecap::build(endedWar(), QString(), QString(), QStringLiteral("#C2")).playerWar;
    // The number is the player's own: Bia's only attack gives "#1", though it was the third of the
    // war and the second of the clan.
    EXPECT_EQ(bia.attacksDetail, (QList<PlayerAttackDetail>{{1, QStringLiteral("#1"), 3, 100.0, 88}}));
}

TEST(LiveRecapTest, APlayerOutsideTheClanSideGetsAnEmptyPlayerWar)
{
    // The three tags cover a member of the other side, a tag found nowhere, and none at all.
    for (const QString &tag : {QStringLiteral("#O1"), QStringLiteral("#NOBODY"), QString()}) {
        SCOPED_TRACE(tag.toStdString());
        LiveWar w = endedWar();
        // Without this line no member would have an empty tag, and a plain comparison of tags
        // would pass unnoticed for the empty request.
        w.clan.members[2].tag.clear(); // an empty tag names nobody either
        const RecentPlayerWar p = LiveRecap::build(w, QString(), QString(), tag).playerWar;
        EXPECT_EQ(p.attacks, 0);
        EXPECT_EQ(p.possibleAttacks, 0);
        EXPECT_EQ(p.stars, 0);
        EXPECT_EQ(p.avgDestruction, 0.0);
        EXPECT_EQ(p.defenseStars, 0);
        EXPECT_EQ(p.opponentAttacks, 0);
        EXPECT_TRUE(p.attacksDetail.isEmpty());
        EXPECT_TRUE(p.attackDetails.isEmpty());
        // What belongs to the war itself is still filled in; only the player's part stays empty.
        EXPECT_EQ(p.state, QStringLiteral("WAR_ENDED"));
        EXPECT_EQ(p.clanName, QStringLiteral("Lusitanos"));
    }
}

TEST(LiveRecapTest, PossibleAttacksOfAPlayerFollowTheWarsRules)
{
    struct Case {
        QString warType;
        qint64 attacksPerMember;
        qint64 expected;
    };
    // A league war allows one attack whatever the field says, and the type is read in any case.
    // Elsewhere the field is used but raised to at least 1, so 0 gives 1 and 3 stays 3.
    for (const Case &c : {Case{QStringLiteral("league"), 0, 1}, Case{QStringLiteral("LEAGUE"), 2, 1},
                          Case{QString(), 0, 1}, Case{QString(), 2, 2}, Case{QString(), 3, 3}}) {
        LiveWar w = endedWar();
        w.warType = c.warType;
        w.attacksPerMember = c.attacksPerMember;
        // #C3 made no attack, so the number must come from the war's rules and not from the
        // attacks made.
        EXPECT_EQ(LiveRecap::build(w, QString(), QString(), QStringLiteral("#C3")).playerWar.possibleAttacks,
                  c.expected)
            << c.warType.toStdString() << " " << c.attacksPerMember;
    }
}

} // namespace live_recap_test
