/*
 * Checks how clan and player summaries are flattened into lists of TacticalAttackRecord. Small
 * builders make wars and members with fixed values; a test wraps them in a summary, passes it to
 * fromClan or fromPlayer and compares the records that come back. A war or member line with attack
 * details gives one record per detail, and one without them gives a single record from its totals.
 * The expected values lean on the constants in the builders, so a change to a builder changes what
 * several tests expect.
 */
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "data/models/tactical_attack_record.h"

#include <gtest/gtest.h>

namespace tactical_attack_record_test {

namespace {

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localWarDate()
{
    return QDateTime(QDate(2025, 2, 14), QTime(21, 30));
}

WarAttackDetail detail(qint64 clanOrder, qint64 stars, double destruction, qint64 duration, qint64 newStars,
                       bool first)
{
    WarAttackDetail d;
    // Kept different from clanOrder, so a record shows which of the two was copied: clan order 3
    // has order 6, and the test below expects attackOrder 3.
    d.order = clanOrder * 2;
    d.clanOrder = clanOrder;
    d.clanAttackCount = 9;
    d.defenderTag = QStringLiteral("#LQ%1").arg(clanOrder);
    // One above the clan order, again to tell the fields apart: clan order 3 is at map position 4.
    d.defenderMapPosition = clanOrder + 1;
    d.defenderTownhallLevel = 15;
    d.stars = stars;
    d.destructionPercentage = destruction;
    d.duration = duration;
    // Keeps previous best plus new stars equal to the stars: 3 stars with 3 new give a previous
    // best of 0, 1 star with none new gives 1.
    d.previousBestStars = stars - newStars;
    d.newStars = newStars;
    d.firstOnTarget = first;
    return d;
}

// The destruction of 74.5 and duration of 131 differ from those of the details used below, so a
// record shows whether it was made from the totals or from a detail.
ClanWarMemberPerformance member(const char *tag, qint64 attacks, qint64 stars,
                                QList<WarAttackDetail> details = {})
{
    ClanWarMemberPerformance m;
    m.tag = QString::fromLatin1(tag);
    m.name = QStringLiteral("Player ") + m.tag;
    m.townhallLevel = 16;
    m.mapPosition = 1;
    m.attacks = attacks;
    m.stars = stars;
    m.destruction = 74.5;
    m.durationSeconds = 131;
    m.attackDetails = std::move(details);
    return m;
}

// The default size equals the size the model falls back to for a war without one, so a test of the
// fallback must pass its own size.
RecentClanWar clanWar(QList<ClanWarMemberPerformance> members, qint64 teamSize = 5)
{
    RecentClanWar w;
    w.warKey = QStringLiteral("2PQ0LVY8-20250214");
    w.date = localWarDate();
    w.result = QStringLiteral("WIN");
    w.clanName = QStringLiteral("Lusitanos BR");
    w.opponentName = QStringLiteral("Guerreiros do Sul");
    w.teamSize = teamSize;
    w.members = std::move(members);
    return w;
}

ClanSummary clanOf(QList<RecentClanWar> wars)
{
    ClanSummary s;
    s.tag = QStringLiteral("#2PQ0LVY8");
    s.recentWars = std::move(wars);
    return s;
}

} // namespace

// Without details a member gives one record however many attacks were made. Its stars are the mean
// per attack, rounded half up and then held to 0..3: 5 stars in 2 attacks are 2.5 and give 3,
// while 5 stars in 1 attack are cut to 3.
TEST(TacticalAttackRecordTest, ClanMemberTotalsGiveOneAttackWithRoundedStars)
{
    struct Case {
        qint64 attacks;
        qint64 stars;
        qint64 expected;
    };
    const Case cases[] = {
        {2, 5, 3},             // 2.5 rounds up
        {2, 1, 1},             // 0.5 rounds up
        {2, 4, 2},  {3, 4, 1}, // 1.33
        {1, 3, 3},  {1, 5, 3}, // clamped
        {1, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stars << " stars in " << c.attacks << " attacks");
        const auto records =
            TacticalAttackRecord::fromClan(clanOf({clanWar({member("#9QJ2", c.attacks, c.stars)})}));
        // Stops the test on a wrong size, because indexing an empty list on the next line would be
        // out of range.
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].stars, c.expected);
    }

    ClanWarMemberPerformance m = member("#9QJ2", 2, 5);
    m.army = QStringLiteral("Hybrid Lalo");
    const TacticalAttackRecord r = TacticalAttackRecord::fromClan(clanOf({clanWar({m}, 15)}))[0];
    // The whole record is compared, so the fields not set here must come back with their defaults.
    // A new field that the conversion fills from totals has to be added here too.
    TacticalAttackRecord expected;
    expected.warKey = QStringLiteral("2PQ0LVY8-20250214");
    expected.playerTag = QStringLiteral("#9QJ2");
    expected.playerName = QStringLiteral("Player #9QJ2");
    // Labels are stored as slugs: lower case, with the space turned into a hyphen.
    expected.army = QStringLiteral("hybrid-lalo");
    expected.baseStyle = TacticalAttackRecord::kUnclassified;
    expected.stars = 3;
    expected.destruction = 74.5;
    expected.durationSeconds = 131;
    expected.date = localWarDate();
    expected.townhallLevel = 16;
    expected.opponentName = QStringLiteral("Guerreiros do Sul");
    expected.result = QStringLiteral("WIN");
    expected.teamSize = 15;
    EXPECT_EQ(r, expected); // no defender, order or count; no new stars; first on target
    // The army label is enough on its own; the base style is still kUnclassified here.
    EXPECT_TRUE(r.isClassified());
}

// Details win over totals: the detailed member has 4 stars in total, but its two records carry 3
// and 1. Of the four members, two give nothing, so the three records are two from the detailed
// member and one from the late detail.
TEST(TacticalAttackRecordTest, ClanMembersWithDetailsGiveOneRecordPerAttackAndIdleMembersNone)
{
    ClanWarMemberPerformance detailed =
        member("#8YY0", 2, 4, {detail(3, 3, 100, 142, 3, true), detail(7, 1, 55.5, 180, 0, false)});
    // The slug also drops the outer spaces and the exclamation mark, leaving anel-duplo.
    detailed.baseStyle = QStringLiteral("  Anel Duplo! ");
    const ClanWarMemberPerformance idle = member("#PL0C", 0, 0);
    // No attacks in the totals, yet the detail still gives a record. A member is skipped only when
    // it has neither a positive attack count nor details.
    const ClanWarMemberPerformance lateDetail = member("#CV2R", 0, 0, {detail(9, 2, 81, 120, 1, true)});
    const ClanWarMemberPerformance negative = member("#L0L0", -1, 0);

    // Skipped members stand first and in the middle, so the indexes below also check that they
    // leave no gap and that the order is kept.
    const auto records =
        TacticalAttackRecord::fromClan(clanOf({clanWar({idle, detailed, negative, lateDetail})}));
    ASSERT_EQ(records.size(), 3);

    const TacticalAttackRecord &first = records[0];
    EXPECT_EQ(first.playerTag, QStringLiteral("#8YY0"));
    EXPECT_EQ(first.army, TacticalAttackRecord::kUnclassified);
    EXPECT_EQ(first.baseStyle, QStringLiteral("anel-duplo"));
    EXPECT_TRUE(first.isClassified());
    EXPECT_EQ(first.stars, 3);
    EXPECT_DOUBLE_EQ(first.destruction, 100);
    EXPECT_EQ(first.durationSeconds, 142);
    EXPECT_EQ(first.defenderMapPosition, 4);
    EXPECT_EQ(first.defenderTownhallLevel, 15);
    EXPECT_EQ(first.attackOrder, 3);
    EXPECT_EQ(first.clanAttackCount, 9);
    EXPECT_EQ(first.newStars, 3);
    EXPECT_TRUE(first.firstOnTarget);
    EXPECT_EQ(first.result, QStringLiteral("WIN"));

    EXPECT_EQ(records[1].attackOrder, 7);
    EXPECT_EQ(records[1].newStars, 0); // present, even when 0
    EXPECT_FALSE(records[1].firstOnTarget);
    EXPECT_DOUBLE_EQ(records[1].destruction, 55.5);

    EXPECT_EQ(records[2].playerTag, QStringLiteral("#CV2R"));
    EXPECT_EQ(records[2].attackOrder, 9);
    EXPECT_FALSE(records[2].isClassified());
}

// A positive team size is used as it is; otherwise the members are counted before the idle ones
// are dropped, so one active and two idle members give 3 although only one record comes out.
TEST(TacticalAttackRecordTest, ClanTeamSizeFallsBackToMemberCountThenFive)
{
    const ClanWarMemberPerformance a = member("#A", 1, 2);
    const ClanWarMemberPerformance idle = member("#B", 0, 0);
    RecentClanWar noMembers = clanWar({}, 0);
    struct Case {
        RecentClanWar war;
        qint64 expected;
    };
    const Case cases[] = {
        {clanWar({a, idle}, 10), 10},
        {clanWar({a, idle, idle}, 0), 3}, // skipped members still count
        {clanWar({a}, -2), 1},
    };
    for (const Case &c : cases) {
        const auto records = TacticalAttackRecord::fromClan(clanOf({c.war}));
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0].teamSize, c.expected);
    }
    // With no members there is nothing to make a record from, whatever the team size.
    EXPECT_TRUE(TacticalAttackRecord::fromClan(clanOf({noMembers})).isEmpty());

    // Wars come in the summary's order, members in the war's.
    RecentClanWar older = clanWar({member("#C", 1, 1), member("#D", 1, 2)});
    older.warKey = QStringLiteral("older");
    // Both wars have the same date, so only their place in the list can decide the order of the
    // records.
    const auto records = TacticalAttackRecord::fromClan(clanOf({clanWar({a}), older}));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].playerTag, QStringLiteral("#A"));
    EXPECT_EQ(records[1].warKey, QStringLiteral("older"));
    EXPECT_EQ(records[1].playerTag, QStringLiteral("#C"));
    EXPECT_EQ(records[2].playerTag, QStringLiteral("#D"));
}

namespace {

// The stars are 2 per attack plus 1, so even a war with no attacks has a star. That lets the idle
// war below show that stars alone do not get a war into the list. An absent label is nullopt,
// which is a different input from a blank one.
RecentPlayerWar playerWar(const char *key, qint64 attacks, std::optional<QString> army = std::nullopt,
                          std::optional<QString> baseStyle = std::nullopt,
                          QList<WarAttackDetail> details = {})
{
    RecentPlayerWar w;
    w.warKey = QString::fromLatin1(key);
    w.date = localWarDate();
    w.attacks = attacks;
    w.stars = attacks * 2 + 1;
    w.avgDestruction = 88.25;
    w.durationSeconds = 97;
    w.clanName = QStringLiteral("Lusitanos BR");
    w.opponentName = QStringLiteral("Guerreiros do Sul");
    w.teamSize = 10;
    w.army = std::move(army);
    w.baseStyle = std::move(baseStyle);
    w.attackDetails = std::move(details);
    return w;
}

// The summary holds the player's tag, name and town hall once; each record made from its wars must
// carry them.
PlayerSummary playerOf(QList<RecentPlayerWar> wars)
{
    PlayerSummary s;
    s.tag = QStringLiteral("#9QJ2");
    s.name = QStringLiteral("Rafa");
    s.townhallLevel = 15;
    s.clanTag = QStringLiteral("#2PQ0LVY8");
    s.recentWars = std::move(wars);
    return s;
}

QStringList keysOf(const QList<TacticalAttackRecord> &records)
{
    QStringList keys;
    for (const TacticalAttackRecord &r : records)
        keys << r.warKey;
    return keys;
}

} // namespace

// A war is taken when it has a usable label, a positive attack count or details; the idle one has
// none of these. With the second argument true only a usable label counts, so blank-label, which
// got in through its 1 attack, drops out because its text slugs to nothing.
TEST(TacticalAttackRecordTest, PlayerWarsAreTakenByLabelsOrAttacks)
{
    const PlayerSummary summary = playerOf({
        playerWar("labelled-idle", 0, QStringLiteral("super-archers")),
        playerWar("base-only", 2, std::nullopt, QStringLiteral("Anti 3 Estrelas")),
        playerWar("untagged", 2),
        playerWar("blank-label", 1, QStringLiteral("  ?? ")),
        playerWar("idle", 0),
        playerWar("details-only", 0, std::nullopt, std::nullopt, {detail(4, 2, 90, 150, 2, true)}),
    });
    EXPECT_EQ(keysOf(TacticalAttackRecord::fromPlayer(summary)),
              (QStringList{"labelled-idle", "base-only", "untagged", "blank-label", "details-only"}));
    EXPECT_EQ(keysOf(TacticalAttackRecord::fromPlayer(summary, true)),
              (QStringList{"labelled-idle", "base-only"}));

    for (const TacticalAttackRecord &r : TacticalAttackRecord::fromPlayer(summary, true))
        EXPECT_TRUE(r.isClassified()) << r.warKey.toStdString();
}

// The first war gives one record from its totals and the second gives two from its details, hence
// three in all.
TEST(TacticalAttackRecordTest, PlayerRecordsCarryTheSummaryAndNoResult)
{
    RecentPlayerWar sized = playerWar("totals", 2, QStringLiteral("Hybrid"), QStringLiteral("anel"));
    sized.stars = 5;
    RecentPlayerWar unsized = playerWar("details", 2, std::nullopt, std::nullopt,
                                        {detail(1, 3, 100, 88, 3, true), detail(6, 0, 31, 180, 0, false)});
    // A player war has no member list to count, so a size of 0 goes straight to 5, as checked on
    // the last record.
    unsized.teamSize = 0;
    const auto records = TacticalAttackRecord::fromPlayer(playerOf({sized, unsized}));
    ASSERT_EQ(records.size(), 3);

    TacticalAttackRecord expected;
    expected.warKey = QStringLiteral("totals");
    expected.playerTag = QStringLiteral("#9QJ2");
    expected.playerName = QStringLiteral("Rafa");
    expected.army = QStringLiteral("hybrid");
    expected.baseStyle = QStringLiteral("anel");
    expected.stars = 3; // 5 / 2 rounds half away from zero
    expected.destruction = 88.25;
    expected.durationSeconds = 97;
    expected.date = localWarDate();
    expected.townhallLevel = 15;
    expected.opponentName = QStringLiteral("Guerreiros do Sul");
    expected.teamSize = 10;
    // The result is left unset above, so this also requires it to stay empty although the record
    // is otherwise complete.
    EXPECT_EQ(records[0], expected);

    // The second detail of the second war. Its zeros and false must come through as read, not be
    // replaced by the totals or by defaults such as first on target.
    const TacticalAttackRecord &d = records[2];
    EXPECT_EQ(d.warKey, QStringLiteral("details"));
    EXPECT_EQ(d.army, TacticalAttackRecord::kUnclassified);
    EXPECT_EQ(d.baseStyle, TacticalAttackRecord::kUnclassified);
    EXPECT_EQ(d.stars, 0);
    EXPECT_DOUBLE_EQ(d.destruction, 31);
    EXPECT_EQ(d.durationSeconds, 180);
    EXPECT_EQ(d.attackOrder, 6);
    EXPECT_EQ(d.defenderMapPosition, 7);
    EXPECT_EQ(d.newStars, 0);
    EXPECT_FALSE(d.firstOnTarget);
    EXPECT_EQ(d.teamSize, 5);
    EXPECT_TRUE(d.result.isEmpty());
    EXPECT_EQ(d.townhallLevel, 15);
}

} // namespace tactical_attack_record_test
