// The attack order section's rules and state, without widgets: the rate's texts and tones, the
// requirement and slot texts, the player grid's order, and analyses computed once per state.

#include "services/hub/attack_order_state.h"

#include "core/l10n.h"

#include <gtest/gtest.h>

namespace attack_order_state_test {

namespace {

// The defaults give plausible averages even to a slot with 0 attacks, which lets a test tell "no
// attacks" apart from "averages are zero". Duration and target position start at 0, so a test that
// needs them sets them itself.
SlotStats stats(qint64 slot, qint64 attacks, qint64 threes, double avgStars = 2, double destruction = 1)
{
    SlotStats s;
    s.slot = slot;
    s.attacks = attacks;
    s.threes = threes;
    s.avgStars = avgStars;
    s.avgDestruction = destruction;
    s.avgDuration = 0;
    s.avgTargetPosition = 0;
    return s;
}

// The name is derived from the tag by swapping its first character for "N": "#A" becomes "NA".
// These names must match the ones analysis() puts in its names map.
OrderPick pick(qint64 slot, const char *tag, qint64 attacks = 3)
{
    return {slot, QString::fromUtf8(tag), QStringLiteral("N") + QString::fromUtf8(tag).mid(1),
            stats(slot, attacks, 1), 2.0};
}

// One format, last order #A then #B, the players' attack counts as given.
ClanOrderAnalysis analysis(qint64 attacksA, qint64 attacksB)
{
    ClanOrderAnalysis a;
    a.teamSize = 2;
    a.wars = 3;
    a.slotStats = {stats(1, attacksA, 1), stats(2, 0, 0)};
    a.players[QStringLiteral("#A")][1] = stats(1, attacksA, 1);
    // With 0 attacks #B is left out of the players map instead of being stored with a zero, while
    // the last order below still holds it. That builds the roster player without statistics.
    if (attacksB > 0)
        a.players[QStringLiteral("#B")][2] = stats(2, attacksB, 0);
    a.names = {{QStringLiteral("#A"), QStringLiteral("NA")}, {QStringLiteral("#B"), QStringLiteral("NB")}};
    // Both picks carry the default of 3 attacks whatever the arguments say, so a count taken from
    // the last order instead of the players map would show up as a wrong missing list.
    a.lastOrder = {pick(1, "#A"), pick(2, "#B")};
    return a;
}

// The language is global state and the expected texts are English, so each test sets it first and
// hands Portuguese back afterwards, even when the test itself switched languages.
class AttackOrderStateTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

} // namespace

TEST_F(AttackOrderStateTest, RateTonesAndTexts)
{
    struct Row {
        qint64 threes, attacks;
        HubTone tone;
        const char *text;
    };
    // The rows sit around the tone limits: 7/10 is good, 2/5 is accent, 39/100 falls just short of
    // accent. 0/0 must give 0% and not a division by zero, and 1/8 is 12.5%, shown as 13%.
    const Row rows[] = {
        {7, 10, HubTone::good, "70%"}, {2, 5, HubTone::accent, "40%"}, {39, 100, HubTone::bad, "39%"},
        {1, 1, HubTone::good, "100%"}, {0, 0, HubTone::bad, "0%"},     {1, 8, HubTone::bad, "13%"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        const SlotStats s = stats(1, r.attacks, r.threes);
        EXPECT_EQ(attack_order::rateTone(attack_order::rate(s)), r.tone);
        EXPECT_EQ(attack_order::rateText(attack_order::rate(s)), QString::fromUtf8(r.text));
        EXPECT_EQ(attack_order::hits(s),
                  QString::number(r.threes) + QStringLiteral("/") + QString::number(r.attacks));
    }
    // Both limits are inclusive: exactly 0.7 is already good and exactly 0.4 already accent.
    EXPECT_EQ(attack_order::rateTone(0.7), HubTone::good);
    EXPECT_EQ(attack_order::rateTone(0.4), HubTone::accent);
    EXPECT_EQ(attack_order::rateTone(0.39), HubTone::bad);
    EXPECT_EQ(attack_order::rateText(0.125), QStringLiteral("13%")) << "halves away from zero";
}

TEST_F(AttackOrderStateTest, TheRequirementNamesRosterPlayersWithTooFewAttacks)
{
    // A player absent from the statistics counts as 0 attacks; order follows the last war.
    EXPECT_EQ(attack_order::missingNames(analysis(1, 0)),
              (QStringList{QStringLiteral("NA"), QStringLiteral("NB")}));
    // Three attacks are enough and two are not, so #A with 3 drops out and #B with 2 is still
    // named.
    EXPECT_EQ(attack_order::missingNames(analysis(3, 2)), QStringList{QStringLiteral("NB")});
    EXPECT_TRUE(attack_order::missingNames(analysis(3, 3)).isEmpty());

    // A single attacker with enough attacks: the requirement without a missing list.
    ClanOrderAnalysis single = analysis(4, 0);
    // The roster is the last order, so taking #B out of it also removes the demand on #B, although
    // the names map still lists that player.
    single.lastOrder = {pick(1, "#A")};
    EXPECT_EQ(attack_order::requirementText(single),
              QStringLiteral(
                  "Shows up once each roster player has 3 attacks with the order recorded in this format."));
    // The text follows the language at the moment of the call, so no new analysis is needed after
    // a switch.
    L10n::setLang(QStringLiteral("es"));
    EXPECT_TRUE(attack_order::requirementText(analysis(3, 2)).endsWith(QStringLiteral(" Faltan: NB.")));
}

TEST_F(AttackOrderStateTest, SlotCellsDashUnknownsAndKeepPercentOnItsScale)
{
    // 3 of 4 gives 75%, and a destruction of 1 reads as 1%, since it is already a percentage,
    // unlike the rate, which is a fraction. A duration of 0 counts as unknown and becomes a dash;
    // position 2.25 rounds to #2.3.
    SlotStats slow = stats(1, 4, 3, 2.5, 1);
    slow.avgDuration = 0;
    slow.avgTargetPosition = 2.25;
    EXPECT_EQ(attack_order::slotCells(slow),
              (QStringList{QStringLiteral("75%"), QStringLiteral("2.5"), QStringLiteral("1%"),
                           QStringLiteral("—"), QStringLiteral("#2.3")}));
    // Without attacks the five cells are dashes, even though stats() filled in 2 stars and 1%
    // destruction.
    EXPECT_EQ(attack_order::slotCells(stats(2, 0, 0)), QStringList(5, QStringLiteral("—")));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(attack_order::slotCells(slow)[1], QStringLiteral("2,5"));
    EXPECT_EQ(attack_order::attackCount(0), QStringLiteral("0 ataques"));
}

TEST_F(AttackOrderStateTest, TheGridListsMostAttacksFirstAndTiesInOrderOfFirstAppearance)
{
    ClanOrderAnalysis wide = analysis(3, 3);
    wide.teamSize = 10;
    // #C joins last but has 5 attacks, so it leads; #A and #B tie at 3 and keep their relative
    // order.
    wide.players[QStringLiteral("#C")][3] = stats(3, 5, 1);
    EXPECT_EQ(attack_order::gridPlayers(wide),
              (QStringList{QStringLiteral("#C"), QStringLiteral("#A"), QStringLiteral("#B")}));
    EXPECT_EQ(attack_order::gateKey(true, QStringLiteral("#CLAN"), 4), QStringLiteral("order|clan|#CLAN|4"));
    EXPECT_EQ(attack_order::gateKey(false, QStringLiteral("#ME"), 0), QStringLiteral("order|player|#ME|0"));
}

TEST_F(AttackOrderStateTest, TheAnalysesRunOnceAndTheSelectionIsClampedToThem)
{
    int runs = 0;
    AttackOrderSectionState state(ClanSummary{}, std::nullopt, nullptr, [&runs](const ClanSummary &) {
        ++runs;
        return QList<ClanOrderAnalysis>{analysis(3, 3), analysis(3, 3)};
    });
    EXPECT_TRUE(state.isClanView());
    // Must come before count(), the first call here that needs the analyses and so triggers the
    // run.
    EXPECT_EQ(runs, 0) << "nothing is computed before it is asked for";
    EXPECT_EQ(state.count(), 2);
    EXPECT_TRUE(state.player().isEmpty());
    int changes = 0;
    QObject::connect(&state, &AttackOrderSectionState::selectionChanged, [&changes] { ++changes; });
    state.selectFormat(5);
    EXPECT_EQ(changes, 1);
    // The requested format is kept as given, and just the index is clamped: with two analyses, 5
    // leads to index 1 and -3 to index 0.
    EXPECT_EQ(state.selectedFormat(), 5);
    EXPECT_EQ(state.selectedIndex(), 1);
    state.selectFormat(-3);
    EXPECT_EQ(state.selectedIndex(), 0);
    (void)state.clan();
    EXPECT_EQ(runs, 1);

    // Without a clan summary the player view; without either, nothing to show.
    AttackOrderSectionState none(std::nullopt, std::nullopt);
    EXPECT_FALSE(none.isClanView());
    EXPECT_EQ(none.count(), 0);
    // The index is 0 even with no analyses, so a caller has to check count() before using it.
    EXPECT_EQ(none.selectedIndex(), 0);
}

} // namespace attack_order_state_test
