/*
 * Checks the functions and state behind the war recap: reading the result, ranking the members,
 * choosing the cards, moving between them and building their short texts. standoutOrder() and
 * rosterOrder() rank only members who attacked, and recapStandout() takes the first of the
 * standout order. WarRecapScreenState builds its cards from that, so a war without attackers loses
 * both the standout and the roster card. Texts follow the global L10n language at the time of the
 * call, which is why the fixture sets English first and the tests switch it midway.
 */
#include "core/l10n.h"
#include "services/hub/war_recap_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace war_recap_model_test {

using namespace war_recap_screen;

namespace {

// The name repeats the tag, and the duration is given only where time decides the order.
ClanWarMemberPerformance member(const QString &tag, qint64 attacks, qint64 stars, double destruction,
                                qint64 durationSeconds = 60)
{
    ClanWarMemberPerformance m;
    m.tag = tag;
    m.name = tag;
    m.attacks = attacks;
    m.stars = stars;
    m.destruction = destruction;
    m.durationSeconds = durationSeconds;
    return m;
}

// Reduces a ranking to its tags, so one comparison checks both who is included and in which order.
QStringList tagsOf(const QList<ClanWarMemberPerformance> &members)
{
    QStringList out;
    for (const auto &m : members)
        out.append(m.tag);
    return out;
}

// The language is process-wide, so it is saved and put back; otherwise a test ending in Spanish or
// Portuguese would change the texts other tests expect.
class WarRecapModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_lang = L10n::lang();
        L10n::setLang(QStringLiteral("en"));
    }
    void TearDown() override { L10n::setLang(m_lang); }

private:
    QString m_lang;
};

} // namespace

TEST_F(WarRecapModelTest, ResultsAreReadInAnyCaseAndEverythingElseIsAPlainWar)
{
    struct Case {
        const char *result;
        RecapResult expected;
        const char *word;
    };
    // Both spellings of a loss, LOSE and Loss, and of a draw, DRAW and tie, are covered. A war
    // still running, IN_WAR, falls under unknown and gets the neutral word.
    const Case cases[] = {
        {"WIN", RecapResult::win, "Victory"},   {"win", RecapResult::win, "Victory"},
        {"LOSE", RecapResult::loss, "Defeat"},  {"Loss", RecapResult::loss, "Defeat"},
        {"DRAW", RecapResult::draw, "Draw"},    {"tie", RecapResult::draw, "Draw"},
        {"IN_WAR", RecapResult::unknown, "War"}, {"", RecapResult::unknown, "War"},
    };
    for (const Case &c : cases) {
        RecentClanWar war;
        war.result = QString::fromLatin1(c.result);
        const RecapResult r = recapResultOf(war);
        EXPECT_EQ(r, c.expected) << c.result;
        EXPECT_EQ(recapResultLabel(r), QString::fromUtf8(c.word)) << c.result;
    }
    // Draw and unknown share a tone, so only the word tells them apart.
    EXPECT_EQ(recapResultTone(RecapResult::win), HubTone::accent);
    EXPECT_EQ(recapResultTone(RecapResult::loss), HubTone::bad);
    EXPECT_EQ(recapResultTone(RecapResult::draw), HubTone::dim);
    EXPECT_EQ(recapResultTone(RecapResult::unknown), HubTone::dim);

    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(recapResultLabel(RecapResult::win), QStringLiteral("Vitória"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(recapResultLabel(RecapResult::unknown), QStringLiteral("Guerra"));
}

TEST_F(WarRecapModelTest, DestructionWithinTheToleranceFallsBackToTimeButTheRosterOrdersByDestructionAlone)
{
    // The two differ by 5e-10 in destruction. The standout order treats that as equal and prefers
    // 90 seconds to 150, so FAST leads; the roster order compares the exact values, so SLOW leads.
    const QList<ClanWarMemberPerformance> members{
        member("SLOW", 2, 5, 80.0 + 5e-10, 150),
        member("FAST", 2, 5, 80.0, 90),
    };
    EXPECT_EQ(tagsOf(standoutOrder(members)), (QStringList{"FAST", "SLOW"}));
    EXPECT_EQ(tagsOf(rosterOrder(members)), (QStringList{"SLOW", "FAST"}));

    // More stars beat more destruction; destruction further apart than the tolerance beats time.
    const QList<ClanWarMemberPerformance> spread{
        member("LOW", 2, 4, 99.0, 10),
        member("QUICK", 2, 5, 70.0, 20),
        member("BROAD", 2, 5, 70.001, 200),
        member("IDLE", 0, 0, 0.0, 0),
    };
    // LOW has the most destruction but 4 stars against 5, so it comes last. BROAD leads QUICK by
    // 0.001, well beyond the tolerance, so its 200 seconds against 20 do not matter. IDLE made no
    // attack and is left out of both lists.
    EXPECT_EQ(tagsOf(standoutOrder(spread)), (QStringList{"BROAD", "QUICK", "LOW"}));
    EXPECT_EQ(tagsOf(rosterOrder(spread)), (QStringList{"BROAD", "QUICK", "LOW"}));
}

TEST_F(WarRecapModelTest, TheStandoutIsTheSameWhateverTheMembersOrder)
{
    // 0, 0.6e-9 and 1.2e-9 above 75: each near its neighbour but the ends apart, where a comparator
    // with a tolerance is not transitive. Every order of the input must give one answer.
    std::vector<ClanWarMemberPerformance> members{
        member("A", 2, 6, 75.0, 100),
        member("B", 2, 6, 75.0 + 0.6e-9, 80),
        member("C", 2, 6, 75.0 + 1.2e-9, 120),
        member("D", 2, 6, 74.0, 10),
        member("E", 1, 3, 100.0, 30),
    };
    // next_permutation() stops after the last arrangement in its order, so it visits all 5! = 120
    // only when it starts from the sorted one. Both calls must use the same comparison.
    std::sort(members.begin(), members.end(),
              [](const auto &a, const auto &b) { return a.tag < b.tag; });
    std::optional<QStringList> first;
    do {
        RecentClanWar war;
        war.members = QList<ClanWarMemberPerformance>(members.begin(), members.end());
        const QStringList order = tagsOf(standoutOrder(war.members));
        if (!first)
            first = order;
        // The first arrangement sets the expected order and each later one must match it in full,
        // not just in its first place.
        ASSERT_EQ(order, *first);
        ASSERT_EQ(recapStandout(war)->tag, first->first());
    } while (std::next_permutation(members.begin(), members.end(),
                                   [](const auto &a, const auto &b) { return a.tag < b.tag; }));
    // B is the fastest of the three near 75, with 80 seconds. D's 10 seconds do not make up for
    // one point less destruction, and E's 100% does not make up for 3 stars against 6.
    EXPECT_EQ(first->first(), QStringLiteral("B"));
    EXPECT_EQ(first->last(), QStringLiteral("E"));
}

TEST_F(WarRecapModelTest, AWarWithoutAttackersHasTwoCardsAndAnyOtherFour)
{
    RecentClanWar quiet;
    quiet.result = QStringLiteral("LOSE");
    // A member who made no attack does not count as an attacker, so the list is not empty and
    // there is still no standout.
    quiet.members = {member("X", 0, 0, 0.0)};
    const WarRecapScreenState two(quiet, "Ana", "#X", RecentPlayerWar{});
    EXPECT_FALSE(two.standout().has_value());
    const QList<RecapCardEntry> few = two.cards();
    ASSERT_EQ(few.size(), 2);
    EXPECT_EQ(few[0].kind, RecapCardKind::result);
    // The result card takes its tint from the outcome, bad for a defeat, while the tints of the
    // other cards here do not depend on it.
    EXPECT_EQ(few[0].tint, HubTone::bad);
    EXPECT_EQ(few[1].kind, RecapCardKind::you);
    EXPECT_EQ(few[1].tint, HubTone::info);

    RecentClanWar busy = quiet;
    // One attacker is enough to bring both cards back; the standout goes between result and you,
    // the roster to the end.
    busy.members.append(member("Y", 1, 2, 60.0));
    const WarRecapScreenState four(busy, "Ana", "#X", RecentPlayerWar{});
    const QList<RecapCardEntry> all = four.cards();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[1].kind, RecapCardKind::standout);
    EXPECT_EQ(all[1].tint, HubTone::accent);
    EXPECT_EQ(all[2].kind, RecapCardKind::you);
    EXPECT_EQ(all[3].kind, RecapCardKind::roster);
    EXPECT_EQ(all[3].tint, HubTone::good);
    EXPECT_EQ(all[3].name, QStringLiteral("Roster"));
}

TEST_F(WarRecapModelTest, GoClampsToTheCardsAndReportsAChange)
{
    RecentClanWar war;
    // One attacker gives four cards, so the valid pages are 0 to 3.
    war.members = {member("Y", 1, 2, 60.0)};
    WarRecapScreenState state(war, "Ana", "#X", RecentPlayerWar{});
    EXPECT_EQ(state.page(), 0);
    // The target is clamped first and then compared with the current page: -1 becomes 0, which is
    // already shown, so nothing is reported.
    EXPECT_FALSE(state.go(-1));
    EXPECT_EQ(state.page(), 0);
    EXPECT_TRUE(state.go(2));
    EXPECT_EQ(state.page(), 2);
    // 40 is clamped to 3, and coming from page 2 that is a change; the next call ends at 3 again
    // and returns false.
    EXPECT_TRUE(state.go(40));
    EXPECT_EQ(state.page(), 3);
    EXPECT_FALSE(state.go(4));
    EXPECT_EQ(state.page(), 3);
}

TEST_F(WarRecapModelTest, TagsMatchAcrossCaseAndHashes)
{
    EXPECT_TRUE(sameTag("#abc12", "ABC12"));
    // Each hash is dropped, not just a leading one, so #A#bC becomes abc once case is ignored.
    // This is looser than applyTagging() in the war detail state, which takes #aaa and #AAA for
    // different members.
    EXPECT_TRUE(sameTag("#A#bC", "abc"));
    EXPECT_FALSE(sameTag("#ABC1", "#ABC2"));
    EXPECT_FALSE(sameTag("ABC", "ABCD"));

    RecentClanWar war;
    war.members = {member("#P2Q", 2, 6, 100.0), member("#Z", 1, 1, 20.0)};
    // #P2Q is the standout with 6 stars against 1, and the page's tag matches without its hash and
    // in lower case. #Z did take part but is not the standout.
    EXPECT_TRUE(WarRecapScreenState(war, "Me", "p2q", {}).standoutIsYou());
    EXPECT_FALSE(WarRecapScreenState(war, "Me", "#Z", {}).standoutIsYou());
}

TEST_F(WarRecapModelTest, SmallTextsOfTheCards)
{
    EXPECT_EQ(formatLine(15, "NORMAL"), QStringLiteral("15v15 · Normal"));
    // Only the first letter stays a capital, and the underscore is kept.
    EXPECT_EQ(formatLine(5, "LEGEND_1"), QStringLiteral("5v5 · Legend_1"));

    struct PerAttack {
        qint64 stars, attacks;
        int expected;
    };
    // Halves go up: 5 / 2 = 2.5 gives 3 and 1 / 2 = 0.5 gives 1. 9 / 2 = 4.5 is capped at 3, the
    // most an attack can earn, and no attacks give 0 instead of a division by zero.
    for (const PerAttack c : {PerAttack{5, 2, 3}, {3, 2, 2}, {1, 2, 1}, {9, 2, 3}, {0, 0, 0}, {4, 4, 1}, {2, 3, 1}})
        EXPECT_EQ(starsPerAttack(c.stars, c.attacks), c.expected) << c.stars << "/" << c.attacks;

    EXPECT_EQ(initialOf("  émile"), QStringLiteral("É"));
    // The accent here is a separate combining character. Taking just the first code unit would
    // lose it, so the initial has to be the whole visible letter.
    EXPECT_EQ(initialOf(QStringLiteral("e\u0301va")), QStringLiteral("E\u0301"));
    EXPECT_EQ(initialOf("   "), QStringLiteral("?"));

    ClanWarMemberPerformance one = member("A", 1, 3, 100.0);
    ClanWarMemberPerformance two = member("B", 2, 5, 1.0);
    // One attack takes the singular and two take the plural, so both forms of the sentence are
    // needed.
    EXPECT_EQ(standoutSentence(one), QStringLiteral("3 stars in 1 attack, with 100% destruction."));
    // A 1 % destruction is on the 0–100 scale, not a fraction.
    EXPECT_EQ(standoutSentence(two), QStringLiteral("5 stars in 2 attacks, with 1% destruction."));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(standoutSentence(one), QStringLiteral("3 estrellas en 1 ataque, con 100% de destrucción."));

    one.townhallLevel = 14;
    one.mapPosition = 3;
    // Spanish is still set from the lines above, hence AH. A town hall level of 0 counts as
    // unknown and is left out together with its separator.
    EXPECT_EQ(standoutCaption(one), QStringLiteral("AH 14 · #3"));
    one.townhallLevel = 0;
    EXPECT_EQ(standoutCaption(one), QStringLiteral("#3"));
}

TEST_F(WarRecapModelTest, AttackLinesLeaveOutUnknownTimesAndPositions)
{
    WarAttackDetail attack;
    attack.destructionPercentage = 71;
    // 130 seconds are 2 * 60 + 10, shown as 02:10. Only the word before the position changes with
    // the language.
    attack.duration = 130;
    attack.defenderMapPosition = 4;
    const struct {
        const char *lang;
        const char *line;
    } langs[] = {{"en", "71% · 02:10 · on #4"}, {"es", "71% · 02:10 · en #4"}, {"pt", "71% · 02:10 · na #4"}};
    for (const auto &c : langs) {
        L10n::setLang(QString::fromLatin1(c.lang));
        // The separator dot takes more than one byte in UTF-8, so the expected text cannot be read
        // as Latin-1.
        EXPECT_EQ(attackLine(attack), QString::fromUtf8(c.line));
    }
    L10n::setLang(QStringLiteral("en"));
    // Zero means unknown for both fields; each part disappears with its separator, leaving the
    // percentage alone.
    attack.duration = 0;
    attack.defenderMapPosition = 0;
    EXPECT_EQ(attackLine(attack), QStringLiteral("71%"));
}

TEST_F(WarRecapModelTest, TheSecondResultStatCountsTriplesOrFallsBackToStarEfficiency)
{
    RecentClanWar war;
    // hitRate is already a percentage: 1.0 reads as 1%, not 100%. It is used here because no
    // member has attack details yet.
    war.hitRate = 1.0;
    war.members = {member("A", 2, 4, 80.0), member("B", 1, 3, 100.0)};
    ResultStat stat = resultSecondStat(war);
    EXPECT_EQ(stat.value, QStringLiteral("1%"));
    EXPECT_EQ(stat.label, QStringLiteral("star efficiency"));

    WarAttackDetail triple;
    triple.stars = 3;
    WarAttackDetail two;
    two.stars = 2;
    // With details present the stat counts three-star attacks: one from A and one from B, out of
    // three attacks.
    war.members[0].attackDetails = {triple, two};
    war.members[1].attackDetails = {triple};
    stat = resultSecondStat(war);
    EXPECT_EQ(stat.value, QStringLiteral("2 of 3"));
    EXPECT_EQ(stat.label, QStringLiteral("3★ attacks"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(resultSecondStat(war).value, QStringLiteral("2 de 3"));

    // 64.4 is shown as 64, without decimals, and Portuguese is still set from above.
    war.opponentDestruction = 64.4;
    EXPECT_EQ(destructionLabel(war), QStringLiteral("destruição · 64% deles"));
}

TEST_F(WarRecapModelTest, TheSubtitleTakesTheClanNameFromEitherWar)
{
    RecentClanWar clan;
    clan.clanName = QStringLiteral("  Norte  ");
    RecentPlayerWar player;
    player.clanName = QStringLiteral("Sul");
    player.date = QDateTime(QDate(2026, 3, 14), QTime(18, 0));
    // The clan war's name comes first, trimmed of its spaces; the day and month come from the
    // player's war.
    EXPECT_EQ(headerSubtitle(clan, player), QStringLiteral("Norte · 14/03"));
    // A name of spaces alone counts as missing, so the player's war supplies it. Once both are
    // missing, the date stands without a separator.
    clan.clanName = QStringLiteral("   ");
    EXPECT_EQ(headerSubtitle(clan, player), QStringLiteral("Sul · 14/03"));
    player.clanName.clear();
    EXPECT_EQ(headerSubtitle(clan, player), QStringLiteral("14/03"));
    // The side names have their own fallback: the blank clan name gives Your clan, and the
    // opponent, never named here, gives Opponent.
    EXPECT_EQ(ownSideName(clan), QStringLiteral("Your clan"));
    EXPECT_EQ(opponentSideName(clan), QStringLiteral("Opponent"));
}

} // namespace war_recap_model_test
