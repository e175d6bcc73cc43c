// The context cards of the tactical section: when each shows, their texts in three languages and
// their colours, the profile sheet opened by a real click, and the section's fixed order of cards
// for a clan and for a player.

#include "core/format.h"
#include "core/l10n.h"
#include "data/engines/tactical_text.h"
#include "support/await_task.h"
#include "support/overlay_window.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/nav/hub_sheet.h"
#include "ui/tactical/sankey_flow_card.h"
#include "ui/tactical/tactical_analytics_section.h"
#include "ui/tactical/tactical_card_frame.h"
#include "ui/tactical/tactical_insights_cards.h"
#include "ui/tactical/tactical_module.h"
#include "ui/tactical/tactical_profiles_card.h"
#include "ui/tactical/tactical_war_cards.h"
#include "ui/widgets/text_label.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace tactical_context_cards_test {

namespace {

using namespace tactical_insights;
using namespace tactical_war_insights;
using namespace tactical_war_cards;
using namespace tactical_context;
// Marks a missing army or layout in records made by hand. Cards must treat it as no name at all,
// never as an army called that.
const QString kUntagged = TacticalAttackRecord::kUnclassified;

// Language and reduced motion are both settings of the whole process. SetUp fixes them so that
// texts are English and animations don't hold a test up; TearDown restores the language and
// removes the override, also after a failed ASSERT.
class TacticalContextCardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        motion::setReducedOverride(true);
    }
    void TearDown() override
    {
        L10n::setLang(QStringLiteral("pt"));
        motion::setReducedOverride(std::nullopt);
    }
};

// The war number gives both the key and the date, so a higher number is a newer war, and it must
// stay within March. Destruction follows the stars, 100 for a triple and 70 otherwise, which keeps
// a record from contradicting itself.
TacticalAttackRecord rec(int war, const QString &player, const QString &army, const QString &base, qint64 stars)
{
    TacticalAttackRecord r;
    r.warKey = QStringLiteral("W%1").arg(war);
    r.date = QDateTime(QDate(2026, 3, 1 + war), QTime(20, 0));
    r.playerTag = QStringLiteral("#") + player;
    r.playerName = player;
    r.army = army;
    r.baseStyle = base;
    r.stars = stars;
    r.destruction = stars >= 3 ? 100 : 70;
    r.teamSize = 10;
    return r;
}

// Builds n records from a common pattern and lets the caller change each one before it is added.
// Unchanged, they rotate over three wars, two players and 0 to 3 stars, all with hybrid on box;
// many(6) has the stars 0, 1, 2, 3, 0, 1. The tests rely on this pattern for what they don't set.
Records many(int n, const std::function<void(TacticalAttackRecord &, int)> &shape)
{
    Records out;
    for (int i = 0; i < n; ++i) {
        TacticalAttackRecord r = rec(i % 3, QStringLiteral("P%1").arg(i % 2), QStringLiteral("hybrid"), QStringLiteral("box"), i % 4);
        shape(r, i);
        out << r;
    }
    return out;
}

// Members and wars both rotate in threes, so defence i belongs to member i % 3. The fixed 80 and
// 100 come back in the card's tiles as 80% and 01:40.
DefenseRecord defense(int i, qint64 stars)
{
    return {QStringLiteral("W%1").arg(i % 3), QStringLiteral("#D%1").arg(i % 3), QStringLiteral("D%1").arg(i % 3), i % 10 + 1, 10, stars, 80, 100};
}

// The score is 30 to 28 whatever the result says, so result and score are independent here. The
// attack and defence figures stay at their defaults until a test fills them.
WarRecap recap(const QString &opponent, const QString &result, int day)
{
    WarRecap r;
    r.date = QDateTime(QDate(2026, 3, day), QTime(20, 0));
    r.opponent = opponent;
    r.result = result;
    r.stars = 30;
    r.opponentStars = 28;
    return r;
}

TEST_F(TacticalContextCardsTest, EveryCardShowsFromItsOwnThreshold)
{
    // Leaves the pattern of many() as it is: three wars and two players, but no attack order,
    // target position or duration. That is why twelve such records still give no order card.
    const auto none = [](TacticalAttackRecord &, int) {};
    // Cases come mostly in pairs around a threshold: 5 positions hide the order card and 6 show
    // it, 3 timed attacks are too few and 4 enough, and likewise 3 and 4 defences, 1 and 2 recaps,
    // 2 and 3 wars. A duration of 0 means not timed, so "3 timed" has six records. Each case
    // builds its card when called and drops it at once.
    const struct {
        const char *name;
        std::function<bool()> shown;
        bool expected;
    } cases[] = {
        {"profiles: nothing tagged", [] { return TacticalProfilesCard(many(4, [](TacticalAttackRecord &r, int) { r.army = r.baseStyle = kUntagged; }), true).hasContent(); }, false},
        {"profiles: one army", [] { return TacticalProfilesCard(many(1, [](TacticalAttackRecord &r, int) { r.baseStyle = kUntagged; }), true).hasContent(); }, true},
        {"player armies: one member", [] { return TacticalPlayerArmyCard(many(6, [](TacticalAttackRecord &r, int) { r.playerTag = QStringLiteral("#A"); })).hasContent(); }, false},
        {"player armies: two members", [none] { return TacticalPlayerArmyCard(many(2, none)).hasContent(); }, true},
        {"player armies: armies untagged", [] { return TacticalPlayerArmyCard(many(6, [](TacticalAttackRecord &r, int) { r.army = kUntagged; })).hasContent(); }, false},
        {"order: nothing recorded", [none] { return TacticalOrderTargetCard(many(12, none)).hasContent(); }, false},
        {"order: 5 positions", [] { return TacticalOrderTargetCard(many(5, [](TacticalAttackRecord &r, int i) { r.defenderMapPosition = i + 1; })).hasContent(); }, false},
        {"order: 6 positions", [] { return TacticalOrderTargetCard(many(6, [](TacticalAttackRecord &r, int i) { r.defenderMapPosition = i + 1; })).hasContent(); }, true},
        {"order: 6 town halls", [] { return TacticalOrderTargetCard(many(6, [](TacticalAttackRecord &r, int i) { r.townhallLevel = 14; r.defenderTownhallLevel = 13 + i % 3; })).hasContent(); }, true},
        {"order: 3 first hits, 3 clean-ups", [] { return TacticalOrderTargetCard(many(6, [](TacticalAttackRecord &r, int i) { r.newStars = i % 3; r.firstOnTarget = i < 3; })).hasContent(); }, true},
        {"timing: 3 timed", [] { return TacticalTimingCard(many(6, [](TacticalAttackRecord &r, int i) { r.durationSeconds = i < 3 ? 100 : 0; })).hasContent(); }, false},
        {"timing: 4 timed", [] { return TacticalTimingCard(many(6, [](TacticalAttackRecord &r, int i) { r.durationSeconds = i < 4 ? 100 : 0; })).hasContent(); }, true},
        {"defense: 3", [] { return TacticalDefenseCard({defense(0, 3), defense(1, 2), defense(2, 1)}).hasContent(); }, false},
        {"defense: 4", [] { return TacticalDefenseCard({defense(0, 3), defense(1, 2), defense(2, 1), defense(3, 0)}).hasContent(); }, true},
        {"wars: 1 recap", [] { return TacticalWarsCard({recap(QStringLiteral("A"), QStringLiteral("WIN"), 3)}, {}).hasContent(); }, false},
        {"wars: 2 recaps", [] { return TacticalWarsCard({recap(QStringLiteral("A"), QStringLiteral("WIN"), 3), recap(QStringLiteral("B"), QStringLiteral("LOSS"), 2)}, {}).hasContent(); }, true},
        {"evolution: 2 wars", [] { return TacticalEvolutionCard(many(6, [](TacticalAttackRecord &r, int i) { r.warKey = QStringLiteral("W%1").arg(i % 2); })).hasContent(); }, false},
        {"evolution: 3 wars", [none] { return TacticalEvolutionCard(many(6, none)).hasContent(); }, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.shown(), c.expected) << c.name;

    // A card without content takes no space.
    TacticalTimingCard hidden(many(2, [](TacticalAttackRecord &r, int) { r.durationSeconds = 100; }));
    EXPECT_TRUE(hidden.isHidden());
    EXPECT_TRUE(hidden.findChildren<QWidget *>().isEmpty());
}

// Calls the text functions directly, without building cards. They read the language at the time of
// the call, so one set of values serves all three languages.
TEST_F(TacticalContextCardsTest, TextsOfTheCardsInThreeLanguages)
{
    // The share falls from 0.6 to 0.35, which selects the "lost" wording; the opposite direction
    // is checked after the loop.
    UsageShift shift{QStringLiteral("lalo"), 0.6, 0.35};
    RepeatOpponent alpha{QStringLiteral("Alpha"), 2, 1, 0};
    const struct {
        const char *lang;
        QString more;
        QString newStars;
        QString timedOut;
        QString timedOutNear;
        QString record;
        QString shift;
        QString army;
        QString overall;
    } langs[] = {
        {"en", QStringLiteral("+1 players with fewer attacks."), QStringLiteral("1.4★ gained per attack"),
         QStringLiteral("2 of 10 attacks (20%) used the full 3 minutes."),
         QStringLiteral("2 of 10 attacks (20%) used the full 3 minutes; 1 ended at 2★ with 90%+ (ran out of time, not attack)."),
         QStringLiteral("2W · 1L · 0D"),
         QStringLiteral("Lalo lost share: from 60% to 35% of attacks in the most recent wars."),
         QStringLiteral("won 3 of 5 wars (60%)"),
         QStringLiteral("Overall the clan won 5 of 10 wars (50%). It is correlation: an army does not win a war by itself.")},
        {"pt", QStringLiteral("+1 jogadores com menos ataques."), QStringLiteral("1.4★ novas por ataque"),
         QStringLiteral("2 de 10 ataques (20%) usaram os 3 minutos inteiros."),
         QStringLiteral("2 de 10 ataques (20%) usaram os 3 minutos inteiros; 1 ficaram em 2★ com 90%+ (faltou tempo, não ataque)."),
         QStringLiteral("2V · 1D · 0E"),
         QStringLiteral("Lalo perdeu espaço: de 60% para 35% dos ataques nas guerras mais recentes."),
         QStringLiteral("ganhou 3 de 5 guerras (60%)"),
         QStringLiteral("No geral o clã ganhou 5 de 10 guerras (50%). É correlação: o exército não ganha a guerra sozinho.")},
        {"es", QStringLiteral("+1 jugadores con menos ataques."), QStringLiteral("1.4★ nuevas por ataque"),
         QStringLiteral("2 de 10 ataques (20%) usaron los 3 minutos completos."),
         QStringLiteral("2 de 10 ataques (20%) usaron los 3 minutos completos; 1 quedaron en 2★ con 90%+ (faltó tiempo, no ataque)."),
         QStringLiteral("2V · 1D · 0E"),
         QStringLiteral("Lalo perdió espacio: de 60% a 35% de los ataques en las guerras más recientes."),
         QStringLiteral("ganó 3 de 5 guerras (60%)"),
         QStringLiteral("En general el clan ganó 5 de 10 guerras (50%). Es correlación: un ejército no gana la guerra solo.")},
    };
    for (const auto &l : langs) {
        SCOPED_TRACE(l.lang);
        L10n::setLang(QString::fromLatin1(l.lang));
        EXPECT_EQ(morePlayersNote(1), l.more);
        // One decimal is kept, so 1.44 becomes 1.4.
        EXPECT_EQ(newStarsCaption(1.44), l.newStars);
        // The last argument is how many of the timed-out attacks came close. With 0 the second
        // half of the sentence is left out, and with 1 it is added.
        EXPECT_EQ(timedOutNote(2, 10, 0), l.timedOut);
        EXPECT_EQ(timedOutNote(2, 10, 1), l.timedOutNear);
        EXPECT_EQ(recordText(alpha), l.record);
        EXPECT_EQ(shiftNote(shift), l.shift);
        // The wars come before the wins in the value, 5 and then 3, while the sentence says 3 of
        // 5.
        EXPECT_EQ(armyLine({QStringLiteral("lalo"), 5, 3}), l.army);
        EXPECT_EQ(overallNote(5, 10), l.overall);
    }
    L10n::setLang(QStringLiteral("en"));
    // A share that rises from 0.2 to 0.45 takes the "gained" wording.
    EXPECT_EQ(shiftNote({QStringLiteral("mass-dragons"), 0.2, 0.45}),
              QStringLiteral("Mass Dragons gained share: from 20% to 45% of attacks in the most recent wars."));
    // The mean time is rounded to the nearest second before it is split: 95.6 becomes 96, which is
    // 1:36. The 3 in front of "3★" is the number of triples.
    EXPECT_EQ(fastestText({QStringLiteral("hybrid"), 95.6, 3}), QStringLiteral("1:36 · 3 3★"));
    // One triple in four attacks gives 25%. The line is built from the same statistic the cards
    // use.
    EXPECT_EQ(playerLine(TacticStat::of(many(4, [](TacticalAttackRecord &r, int i) { r.stars = i == 0 ? 3 : 1; }))),
              QStringLiteral("4 attacks · 25% 3★"));
    // This format pads the minutes to two digits, unlike the 1:36 above, so the two are not
    // interchangeable.
    EXPECT_EQ(Format::duration(95), QStringLiteral("01:35"));

    // War rows: the letter and colour of the result, "Opponent" for an empty name, the parts.
    WarRecap r = recap(QString(), QStringLiteral("LOSS"), 14);
    EXPECT_EQ(resultLetter(r.result), QStringLiteral("L"));
    // Both "LOSS" and "LOSE" occur as results, and each must be shown as a defeat.
    EXPECT_EQ(resultColor(QStringLiteral("LOSE")), Hub::bad());
    EXPECT_EQ(resultColor(QStringLiteral("DRAW")), Hub::warn());
    EXPECT_EQ(warTitle(r), QStringLiteral("Opponent · 14/03"));
    // Without attack or defence figures the line ends after the score; the two parts are added
    // once there is something to count.
    EXPECT_EQ(warLine(r), QStringLiteral("30★ × 28★"));
    // Two triples in five attacks make 40%.
    r.attack = TacticStat::of(many(5, [](TacticalAttackRecord &x, int i) { x.stars = i < 2 ? 3 : 2; }));
    // A defence holds when it gives up fewer than three stars. Of 3, 1 and 2 stars the last two
    // hold, so 2 of 3 is 67%.
    r.defense = DefenseStat::of(QList<DefenseRecord>{defense(0, 3), defense(1, 1), defense(2, 2)});
    EXPECT_EQ(warLine(r), QStringLiteral("30★ × 28★ · attacks 40% 3★ · defense 67%"));
    L10n::setLang(QStringLiteral("pt"));
    // The letters are translated too: a win is V and a draw is E in Portuguese.
    EXPECT_EQ(resultLetter(QStringLiteral("WIN")), QStringLiteral("V"));
    EXPECT_EQ(resultLetter(QStringLiteral("DRAW")), QStringLiteral("E"));
}

TEST_F(TacticalContextCardsTest, PlayerArmiesRowsChipsAndNotes)
{
    // 13 members; M0 uses A once (a triple) and B twice (no triple): B is his best army.
    Records records;
    // One attack with lalo for each of M00 to M12. The number is padded to two digits, so the
    // first member is M00, the tag used for the extra attacks below.
    for (int m = 0; m < 13; ++m)
        records << rec(0, QStringLiteral("M%1").arg(m, 2, 10, QLatin1Char('0')), QStringLiteral("lalo"), QStringLiteral("box"), 2);
    // With these, M00 has lalo once, army-a once and army-b twice. A single triple with army-a
    // does not outweigh the two attacks with army-b.
    records << rec(1, QStringLiteral("M00"), QStringLiteral("army-a"), QStringLiteral("box"), 3)
            << rec(1, QStringLiteral("M00"), QStringLiteral("army-b"), QStringLiteral("box"), 1)
            << rec(2, QStringLiteral("M00"), QStringLiteral("army-b"), QStringLiteral("box"), 0);
    TacticalPlayerArmyCard card(records);
    ASSERT_TRUE(card.hasContent());
    // Thirteen members qualify but twelve rows are drawn, and the note below accounts for the
    // remaining one.
    EXPECT_EQ(card.findChildren<QWidget *>(QStringLiteral("player_army_row")).size(), 12);
    auto *more = card.findChild<TacticalNote *>(QStringLiteral("player_army_more"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->label()->text(), QStringLiteral("+1 players with fewer attacks."));
    ASSERT_NE(card.findChild<TacticalNote *>(QStringLiteral("player_army_legend")), nullptr);
    const auto best = card.findChildren<QWidget *>(QStringLiteral("player_army_best"));
    // The other twelve members have a single army, so there is nothing to single out and M00 has
    // the one marked chip. Its text gives triples over attacks, 0/2.
    ASSERT_EQ(best.size(), 1);
    EXPECT_EQ(best[0]->findChild<TextLabel *>(QStringLiteral("player_army_text"))->text(), QStringLiteral("Army B 0/2"));

    // Exactly 12 members and nobody with two armies: neither note.
    Records twelve;
    // Each member uses lalo twice, so the chips have enough attacks, but a best army needs a
    // second one to be compared with. Twelve members also fit exactly, so no "more" note is due.
    for (int m = 0; m < 12; ++m)
        twelve << rec(0, QStringLiteral("M%1").arg(m), QStringLiteral("lalo"), QStringLiteral("box"), 2)
               << rec(1, QStringLiteral("M%1").arg(m), QStringLiteral("lalo"), QStringLiteral("box"), 2);
    TacticalPlayerArmyCard plain(twelve);
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("player_army_more")), nullptr);
    EXPECT_EQ(plain.findChild<QWidget *>(QStringLiteral("player_army_legend")), nullptr);

    // Chip colours follow the army's own rate.
    const struct {
        int triples;
        int attacks;
        QColor colour;
    } rates[] = {{1, 4, Hub::warn()}, {2, 4, Hub::good()}, {0, 3, Hub::bad()}};
    for (const auto &c : rates) {
        TacticStat s;
        s.attacks = c.attacks;
        s.triples = c.triples;
        EXPECT_EQ(tactical_frame::tacticalRateColor(s), c.colour) << c.triples << "/" << c.attacks;
    }
}

TEST_F(TacticalContextCardsTest, OrderTimingDefenseWarsAndEvolutionContent)
{
    // Order: 3 openers, 3 closers, nobody in between; 4 of 5 mirror hits warn.
    Records ordered = many(6, [](TacticalAttackRecord &r, int i) {
        r.clanAttackCount = 10;
        r.attackOrder = i < 3 ? 1 : 10;
        r.defenderMapPosition = i < 4 ? r.attackOrder : 7;
    });
    // The sixth record is swapped for one with an order but no target position. This leaves six
    // attacks for the order rows and five for the comparison with the position, of which four
    // match.
    ordered.removeLast();
    ordered << many(1, [](TacticalAttackRecord &r, int) { r.clanAttackCount = 10; r.attackOrder = 10; })[0];
    TacticalOrderTargetCard order(ordered);
    ASSERT_TRUE(order.hasContent());
    QStringList labels;
    // A group without attacks still exists as a row, but it is empty and takes no space. Skipping
    // such rows leaves what the user sees, in the order the rows were added.
    for (TacticalResultRow *row : order.findChildren<TacticalResultRow *>())
        if (!row->isEmpty())
            labels << row->label();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Opened the war"), QStringLiteral("Closed the war")}));
    EXPECT_NE(order.findChild<QWidget *>(QStringLiteral("order_confounded")), nullptr) << "4 of 5 mirror hits";
    // Here three attacks have order 1 on position 1, and the fourth has order 10 on position 9.
    // The last two have a position of 0 and lose their order below, so they can't take part.
    Records threeOfFour = many(6, [](TacticalAttackRecord &r, int i) {
        r.clanAttackCount = 10;
        r.attackOrder = i < 3 ? 1 : 10;
        r.defenderMapPosition = i < 3 ? 1 : (i == 3 ? 9 : 0);
    });
    threeOfFour[4].attackOrder = 0;
    threeOfFour[5].attackOrder = 0;
    // Three exact matches among four usable attacks are not enough for the warning, whereas four
    // among five were.
    EXPECT_FALSE(TacticalInsights::orderTargetConfounded(threeOfFour));

    // Timing: bucket edges, the warning from two timed-out attacks, the fastest armies.
    Records timed;
    // The values sit on the edges of the groups: 120 is the last second of the first group and 121
    // opens the second; 177 still counts as in time and 178 already as timed out. That makes six,
    // one, one and two attacks.
    const qint64 seconds[] = {120, 121, 177, 178, 180, 95, 96, 60, 80, 100};
    for (int i = 0; i < 10; ++i) {
        TacticalAttackRecord r = rec(0, QStringLiteral("P"), i < 5 ? QStringLiteral("lalo") : QStringLiteral("hybrid"), QStringLiteral("box"), 3);
        r.durationSeconds = seconds[i];
        // The attack of 178 seconds ends at two stars and 92%, so it is the one counted as close.
        // The other timed-out attack, at 180 seconds, is a triple and is not.
        if (i == 3) {
            r.stars = 2;
            r.destruction = 92;
        }
        timed << r;
    }
    TacticalTimingCard timing(timed);
    ASSERT_TRUE(timing.hasContent());
    labels.clear();
    for (TacticalResultRow *row : timing.findChildren<TacticalResultRow *>())
        if (!row->isEmpty())
            labels << row->label();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Up to 2:00"), QStringLiteral("2:00 – 2:40"), QStringLiteral("2:40 – 2:57"),
                                   QStringLiteral("Ran out of time (3:00)")}));
    auto *warning = timing.findChild<TacticalNote *>(QStringLiteral("timing_timed_out"));
    // Two timed-out attacks are enough for the note to appear.
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->label()->text(), QStringLiteral("2 of 10 attacks (20%) used the full 3 minutes; 1 ended at 2★ with 90%+ "
                                                       "(ran out of time, not attack)."));
    const auto fastest = timing.findChildren<TacticalValueLine *>(QStringLiteral("timing_fastest"));
    ASSERT_EQ(fastest.size(), 2);
    // Hybrid has the five times 95, 96, 60, 80 and 100, in total 431 seconds, so the mean is 86.2
    // or 1:26. It stands before lalo, whose four triples took about 150 seconds on average; lalo's
    // two-star attack is not counted.
    EXPECT_EQ(fastest[0]->value(), QStringLiteral("1:26 · 5 3★"));

    // Defence: the tiles, holds by third, and members with 3 or more defences, lowest rate first.
    QList<DefenseRecord> defenses;
    // Four defences give up two stars and hold, and six give up three. This gives the tiles 10, "4
    // · 40%" and 6, followed by the fixed destruction and duration.
    for (int i = 0; i < 10; ++i)
        defenses << defense(i, i < 4 ? 2 : 3);
    TacticalDefenseCard card(defenses);
    ASSERT_TRUE(card.hasContent());
    QStringList tiles;
    for (TacticalTile *t : card.findChildren<TacticalTile *>())
        tiles << t->value();
    EXPECT_EQ(tiles, (QStringList{QStringLiteral("10"), QStringLiteral("4 · 40%"), QStringLiteral("6"), QStringLiteral("80%"),
                                  QStringLiteral("01:40")}));
    qsizetype memberRows = 0;
    // The rows for the thirds of the map share this object name with the rows for members, so a
    // property tells them apart. Hidden rows are not counted.
    for (QWidget *row : card.findChildren<QWidget *>(QStringLiteral("defense_hold_row")))
        memberRows += row->property("member").toBool() && !row->isHidden();
    EXPECT_EQ(memberRows, 3);
    const QStringList members = card.memberHolds();
    ASSERT_EQ(members.size(), 3);
    // D0 has the defences 0, 3, 6 and 9 and holds two of four, while D1 and D2 each hold one of
    // three. The lowest rate comes first, so the list opens with 33%.
    EXPECT_EQ(members.first(), QStringLiteral("held 1/3 · 33%"));
    DefenseStat s;
    // One hold in four (25%) is on the edge and warns, and none in three is bad.
    s.defenses = 4;
    s.holds = 1;
    EXPECT_EQ(holdColor(s), Hub::warn());
    s.defenses = 3;
    s.holds = 0;
    EXPECT_EQ(holdColor(s), Hub::bad());

    // Wars: repeat opponents in any case, named as most recently; army results against the overall.
    const QList<WarRecap> recaps{recap(QStringLiteral("Alpha"), QStringLiteral("WIN"), 9), recap(QString(), QStringLiteral("DRAW"), 8),
                                 recap(QStringLiteral("alpha"), QStringLiteral("LOSS"), 7)};
    const QList<RepeatOpponent> repeats = repeatOpponents(recaps);
    ASSERT_EQ(repeats.size(), 1);
    EXPECT_EQ(repeats[0], (RepeatOpponent{QStringLiteral("Alpha"), 1, 1, 0}));
    Records finished;
    // One attack per war, lalo in wars 0 to 4 and hybrid in 5 to 9. Wins fall on 0 to 2 and on 5
    // and 6, which makes 3 of 5, 2 of 5 and 5 of 10 overall.
    for (int w = 0; w < 10; ++w) {
        TacticalAttackRecord r = rec(w, QStringLiteral("P"), w < 5 ? QStringLiteral("lalo") : QStringLiteral("hybrid"), QStringLiteral("box"), 2);
        // Lalo 3 of 5, hybrid 2 of 5; "LOSE" counts as a loss.
        r.result = (w < 5 ? w < 3 : w < 7) ? QStringLiteral("WIN") : (w % 2 ? QStringLiteral("LOSE") : QStringLiteral("LOSS"));
        finished << r;
    }
    // The two arguments feed different parts: the recaps give the three war rows, the attacks give
    // the army lines and the overall note.
    TacticalWarsCard wars(recaps, finished);
    ASSERT_TRUE(wars.hasContent());
    EXPECT_EQ(wars.findChildren<QWidget *>(QStringLiteral("war_row")).size(), 3);
    const auto armyValues = wars.findChildren<TacticalValueLine *>(QStringLiteral("war_army"));
    ASSERT_EQ(armyValues.size(), 2);
    EXPECT_EQ(armyValues[0]->value(), QStringLiteral("won 3 of 5 wars (60%)"));
    EXPECT_EQ(wars.findChild<TacticalNote *>(QStringLiteral("war_overall"))->label()->text(),
              QStringLiteral("Overall the clan won 5 of 10 wars (50%). It is correlation: an army does not win a war by itself."));

    // Evolution: 15 wars draw the 12 newest; bar heights; eight armies, seven in the legend.
    EXPECT_EQ(barHeight(10, 10), 96);
    EXPECT_NEAR(barHeight(2, 10), 19.2, 1e-9);
    EXPECT_EQ(barHeight(1, 20), 6);
    Records fifteen;
    // The newest twelve are wars 3 to 14. They still contain all eight armies, numbers 3 to 6
    // twice and the rest once, so cutting the older wars does not remove an army.
    for (int w = 0; w < 15; ++w)
        fifteen << rec(w, QStringLiteral("P"), QStringLiteral("army-%1").arg(w % 8), QStringLiteral("box"), 3);
    TacticalEvolutionCard evolution(fifteen);
    ASSERT_TRUE(evolution.hasContent());
    EXPECT_EQ(evolution.points().size(), 12);
    // Each war takes a column of 42 pixels, so the strip is 504 wide whatever the card's own
    // width; what does not fit is reached by scrolling sideways.
    EXPECT_EQ(evolution.strip()->width(), 12 * 42);
    EXPECT_EQ(evolution.findChildren<QWidget *>(QStringLiteral("evolution_legend_item")).size(), 7);
    const QStringList ranked = armyOrder(evolution.points());
    const QHash<QString, QColor> colours = armyColors(ranked);
    // The palette differs between the light and the dark theme, so the expected colour is read for
    // the current one and not written out.
    EXPECT_EQ(colours.value(ranked[0]), armyPalette(AppPalette::current().isLight)[0]);
    // Six armies get a colour of their own. The seventh and the eighth share the dim text colour,
    // which is why the legend needs fewer entries than there are armies.
    EXPECT_EQ(colours.value(ranked[6]), Hub::textDim());
    EXPECT_EQ(colours.value(ranked[7]), Hub::textDim());
}

TEST_F(TacticalContextCardsTest, ProfileChipOpensItsSheetWithTheSampleNote)
{
    using namespace tactical_profiles;
    // Counting: untagged left out, ties in first-seen order.
    const Records tied{rec(0, QStringLiteral("A"), QStringLiteral("lalo"), kUntagged, 3), rec(0, QStringLiteral("A"), QStringLiteral("hybrid"), kUntagged, 3),
                       rec(1, QStringLiteral("A"), QStringLiteral("lalo"), kUntagged, 3), rec(1, QStringLiteral("A"), QStringLiteral("hybrid"), kUntagged, 3)};
    EXPECT_EQ(countNames(tied, true), (QList<NameCount>{{2, QStringLiteral("lalo")}, {2, QStringLiteral("hybrid")}}));
    // The flag selects what is counted, armies when true and layouts when false. All four layouts
    // are untagged, so the second list is empty.
    EXPECT_TRUE(countNames(tied, false).isEmpty());
    TacticalProfilesCard armiesOnly(tied, true);
    EXPECT_NE(armiesOnly.findChild<QWidget *>(QStringLiteral("profiles_armies")), nullptr);
    // A group with nothing in it is not created at all, so no heading stands over an empty line.
    EXPECT_EQ(armiesOnly.findChild<QWidget *>(QStringLiteral("profiles_layouts")), nullptr);

    // The confidence line of one triple in one attack, and of 12 in 12, in three languages.
    TacticStat one;
    // Both samples have a plain rate of 100%, so the adjusted figures show how size counts. They
    // agree with the lower end of a 95% Wilson interval, which without a miss is n / (n + 3.84): 1
    // / 4.84 is 21% and 12 / 15.84 is 76%.
    one.attacks = one.triples = 1;
    TacticStat twelve;
    twelve.attacks = twelve.triples = 12;
    EXPECT_EQ(confidenceLine(one), QStringLiteral("small sample · 3★ adjusted for sample size: 21%"));
    EXPECT_EQ(confidenceLine(twelve), QStringLiteral("good sample · 3★ adjusted for sample size: 76%"));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(confidenceLine(one), QStringLiteral("amostra pequena · 3★ ajustado pela amostra: 21%"));
    // The older wars are passed first, though the sentence names the recent ones first. One triple
    // of three is 33% and three of six is 50%.
    EXPECT_EQ(trendSentence({TacticStat::of(many(3, [](TacticalAttackRecord &r, int i) { r.stars = i ? 1 : 3; })),
                             TacticStat::of(many(6, [](TacticalAttackRecord &r, int i) { r.stars = i < 3 ? 3 : 1; }))}),
              QStringLiteral("Guerras recentes: 50% de 3★ (6 ataques) · anteriores: 33% (3)."));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(confidenceLine(one), QStringLiteral("muestra pequeña · 3★ ajustado por la muestra: 21%"));
    L10n::setLang(QStringLiteral("en"));
    EXPECT_EQ(trendSentence({TacticStat::of(many(3, [](TacticalAttackRecord &r, int i) { r.stars = i ? 1 : 3; })),
                             TacticStat::of(many(6, [](TacticalAttackRecord &r, int i) { r.stars = i < 3 ? 3 : 1; }))}),
              QStringLiteral("Recent wars: 50% 3★ (6 attacks) · earlier: 33% (3)."));

    // A real click on the single army chip opens the sheet with the sample-size note.
    testsupport::OverlayWindow w;
    w.showWindow({900, 800});
    const Records single{rec(0, QStringLiteral("Ana"), QStringLiteral("super-bowler"), QStringLiteral("ant-3"), 3)};
    // The card is created with new because the window's content widget owns it as its parent and
    // deletes it.
    auto *card = new TacticalProfilesCard(single, true, w.content);
    // No layout manages the card here, so it gets its geometry by hand, with the size hint as
    // fallback when the height does not depend on the width.
    card->setGeometry(0, 0, 600, card->heightForWidth(600) > 0 ? card->heightForWidth(600) : card->sizeHint().height());
    card->show();
    const auto chips = card->findChildren<QWidget *>(QStringLiteral("profile_chip"));
    // One chip is for the army and one for the layout. Armies come first, so chips[0] is the
    // super-bowler chip.
    ASSERT_EQ(chips.size(), 2);
    // The chip is opened with focus and Return, the way a keyboard user would do it.
    chips[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chips[0], Qt::Key_Return);
    // Moves the animation clock by hand instead of waiting, so the sheet has finished opening; the
    // events after it settle layout and focus.
    AnimationDriver::advanceForTesting(1000);
    QCoreApplication::processEvents();
    auto *sheet = w.window->findChild<TacticalProfileSheet *>();
    ASSERT_NE(sheet, nullptr) << "the keyboard opens the sheet";
    EXPECT_EQ(sheet->findChild<TextLabel *>(QStringLiteral("profile_sheet_title"))->text(), QStringLiteral("Super Bowler"));
    EXPECT_EQ(sheet->findChild<TextLabel *>(QStringLiteral("profile_confidence"))->text(),
              QStringLiteral("small sample · 3★ adjusted for sample size: 21%"));
    // One attack can't be split into earlier and recent wars, so there is no trend.
    EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("profile_trend")), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("profile_players")), nullptr) << "one member";
    QStringList tiles;
    // The tiles are read in the order they stand. The final 100% is the destruction rec() gives a
    // triple, and parts without data add no tile.
    for (TacticalTile *t : sheet->findChildren<TacticalTile *>())
        tiles << t->value();
    EXPECT_EQ(tiles, (QStringList{QStringLiteral("1"), QStringLiteral("1 · 100%"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("100%")}))
        << "no time and no near-triple tiles";
    // Closing is animated as well, and the sheet is deleted later. Advancing the clock, running
    // the events and sending the deferred deletes finishes all of it before more sheets are built.
    closeHubSheet(sheet);
    AnimationDriver::advanceForTesting(1000);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A clan army used by 7 members: the five best; a player's sheet never lists members.
    Records seven;
    // Each of the seven members attacks twice with lalo, once in each of two wars. M0 to M2 triple
    // both times and the others never.
    for (int m = 0; m < 7; ++m)
        for (int k = 0; k < 2; ++k)
            seven << rec(k, QStringLiteral("M%1").arg(m), QStringLiteral("lalo"), QStringLiteral("box"), m < 3 ? 3 : 1);
    // The helper returns all seven members with the best first, so the first one has two triples.
    // Limiting the list to five is left to the sheet.
    const QList<GroupRow> players = playerGroups(selection(seven, QStringLiteral("lalo"), true));
    EXPECT_EQ(players.size(), 7);
    EXPECT_EQ(players.first().stat.triples, 2);
    TacticalProfileSheet clanSheet(QStringLiteral("lalo"), true, seven, true);
    int listed = 0;
    // Different lists in the sheet use the same row name, so the property picks out those of
    // members.
    for (QWidget *row : clanSheet.findChildren<QWidget *>(QStringLiteral("profile_row")))
        listed += row->property("player").toBool() ? 1 : 0;
    EXPECT_EQ(listed, 5);
    // The records still hold seven members, so the missing list comes from the last argument,
    // which marks a player's sheet.
    TacticalProfileSheet playerSheet(QStringLiteral("box"), false, seven, false);
    EXPECT_EQ(playerSheet.findChild<QWidget *>(QStringLiteral("profile_players")), nullptr);
    // Rows are coloured by their sample size.
    for (TextLabel *result : clanSheet.findChildren<TextLabel *>(QStringLiteral("profile_row_result")))
        EXPECT_FALSE(result->text().isEmpty());
}

// Four wars of six members, each with a detailed attack, defences, tags and results.
ClanSummary clanFixture()
{
    ClanSummary s;
    s.tag = QStringLiteral("#2PQ8");
    const char *armies[] = {"hybrid", "lalo", "super-bowler"};
    const char *bases[] = {"box", "ring"};
    const char *results[] = {"WIN", "LOSS", "WIN", "DRAW"};
    for (int w = 0; w < 4; ++w) {
        RecentClanWar war;
        war.warKey = QStringLiteral("K%1").arg(w);
        war.date = QDateTime(QDate(2026, 3, 10 + w), QTime(20, 0));
        // Two names take turns over four wars, so each opponent is met twice and the wars card has
        // repeats to show.
        war.opponentName = QStringLiteral("Rival %1").arg(w % 2);
        war.result = QString::fromLatin1(results[w]);
        war.teamSize = 6;
        war.stars = 14;
        war.opponentStars = 12;
        for (int m = 0; m < 6; ++m) {
            ClanWarMemberPerformance p;
            p.tag = QStringLiteral("#M%1").arg(m);
            p.name = QStringLiteral("Member %1").arg(m);
            p.mapPosition = m + 1;
            p.townhallLevel = 14;
            p.attacks = 1;
            // The shift by w gives a member a different army from one war to the next, so the
            // player-army card has something to compare.
            p.army = QString::fromLatin1(armies[(m + w) % 3]);
            // m * 2 is even, so the layout depends on the war alone: box in wars 0 and 2, ring in
            // 1 and 3.
            p.baseStyle = QString::fromLatin1(bases[(m * 2 + w) % 2]);
            p.opponentAttacks = 1;
            p.defenseStars = (m + w) % 4;
            p.defenseDestruction = 70;
            p.defenseDurationSeconds = 150;
            WarAttackDetail d;
            d.clanOrder = m + 1;
            d.clanAttackCount = 6;
            // The target lies two places further down and wraps round, so member 1 attacks
            // position 3 and member 6 position 2. No attack hits the member's own number.
            d.defenderMapPosition = (m + 2) % 6 + 1;
            // Targets of level 13, 14 and 15 against attackers of level 14 give one case below,
            // one equal and one above.
            d.defenderTownhallLevel = 13 + m % 3;
            d.stars = (m * 3 + w) % 4;
            d.destructionPercentage = 60 + m * 6;
            // The times run from 90 to 165 seconds in steps of 15, so all attacks are timed and
            // none ran out of time.
            d.duration = 90 + m * 15;
            d.newStars = d.stars;
            // The first three members are first on their target and the other three clean up, so
            // both groups are filled in each war.
            d.firstOnTarget = m < 3;
            p.attackDetails << d;
            war.members << p;
        }
        s.recentWars << war;
    }
    return s;
}

// Lists the cards in the order the section holds them. isHidden() looks at the widget's own flag,
// so the list is also right for a section that was never shown. The plain name "tactical_card"
// passes both the prefix and the suffix test, because they share the underscore, so it is excluded
// by name.
QStringList shownCards(const TacticalAnalyticsSection &section)
{
    QStringList out;
    for (QWidget *w : section.findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.startsWith(QStringLiteral("tactical_")) && name.endsWith(QStringLiteral("_card")) && !w->isHidden() &&
            name != QStringLiteral("tactical_card"))
            out << name;
    }
    return out;
}

TEST_F(TacticalContextCardsTest, TheSectionStacksEveryCardInItsOrder)
{
    TacticalAnalyticsSection::Config clan;
    clan.isClan = true;
    clan.clanSummary = clanFixture();
    TacticalAnalyticsSection section(clan);
    // The height for a width is right only once all cards exist, so the building is finished
    // before the resize.
    section.finishBuilding();
    section.resize(1000, section.heightForWidth(1000));
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    EXPECT_EQ(shownCards(section),
              (QStringList{QStringLiteral("tactical_findings_card"), QStringLiteral("tactical_profiles_card"),
                           QStringLiteral("tactical_matrix_card"), QStringLiteral("tactical_sankey_card"),
                           QStringLiteral("tactical_army_comfort_card"), QStringLiteral("tactical_star_conversion_card"),
                           QStringLiteral("tactical_player_army_card"), QStringLiteral("tactical_order_target_card"),
                           QStringLiteral("tactical_timing_card"), QStringLiteral("tactical_defense_card"),
                           QStringLiteral("tactical_wars_card"), QStringLiteral("tactical_evolution_card")}));
    // The cards stand one under the other in that order.
    qreal lastTop = -1;
    for (const QString &name : shownCards(section)) {
        if (name == QStringLiteral("tactical_star_conversion_card"))
            continue; // beside army comfort at this width
        QWidget *w = section.findChild<QWidget *>(name);
        // The cards don't all have the same parent, so their own y values can't be compared;
        // mapping to the section gives one common scale.
        const qreal top = w->mapTo(&section, QPoint()).y();
        EXPECT_GT(top, lastTop) << name.toStdString();
        lastTop = top;
    }

    // A player's section: no player armies, defence or wars.
    PlayerSummary player;
    player.tag = QStringLiteral("#P1");
    player.name = QStringLiteral("Ana");
    // A player's war holds totals for its attacks and no details: two attacks, four stars and a
    // mean of 80%. Four wars are more than the three the evolution card needs.
    for (int w = 0; w < 4; ++w) {
        RecentPlayerWar war;
        war.warKey = QStringLiteral("K%1").arg(w);
        war.date = QDateTime(QDate(2026, 3, 10 + w), QTime(20, 0));
        war.army = QStringLiteral("hybrid");
        war.baseStyle = QStringLiteral("box");
        war.attacks = 2;
        war.stars = 4;
        war.avgDestruction = 80;
        war.teamSize = 10;
        player.recentWars << war;
    }
    TacticalAnalyticsSection::Config config;
    config.isClan = false;
    config.playerSummary = player;
    TacticalAnalyticsSection mine(config);
    mine.finishBuilding();
    // This section is never shown, which the helper allows for.
    const QStringList cards = shownCards(mine);
    EXPECT_FALSE(cards.contains(QStringLiteral("tactical_player_army_card")));
    EXPECT_FALSE(cards.contains(QStringLiteral("tactical_defense_card")));
    EXPECT_FALSE(cards.contains(QStringLiteral("tactical_wars_card")));
    EXPECT_TRUE(cards.contains(QStringLiteral("tactical_evolution_card")));
    EXPECT_TRUE(cards.contains(QStringLiteral("tactical_profiles_card")));
}

// The top of the section comes at once, the other cards over the next turns of the event loop; a
// new build drops the turns of the old one.
TEST_F(TacticalContextCardsTest, TheLowerCardsFollowOverTheNextTurns)
{
    TacticalAnalyticsSection::Config clan;
    clan.isClan = true;
    clan.clanSummary = clanFixture();
    TacticalAnalyticsSection section(clan);
    // The constructor returns with part of the cards still to come, so callers that need them all
    // must wait or call finishBuilding().
    EXPECT_FALSE(section.isComplete());
    // Counts by object name, hidden widgets included, so a card built twice would be noticed.
    const auto count = [&section](const char *name) {
        return section.findChildren<QWidget *>(QString::fromLatin1(name)).size();
    };
    EXPECT_EQ(count("tactical_findings_card"), 1);
    EXPECT_EQ(count("tactical_profiles_card"), 1);
    EXPECT_EQ(count("tactical_matrix_card"), 0);
    EXPECT_EQ(count("tactical_sankey_card"), 0);
    EXPECT_EQ(count("tactical_evolution_card"), 0);

    // A turn each: the matrix, the decision flow, the pair; two more: the rest.
    struct Turn {
        const char *card;
        const char *notYet;
    };
    for (const Turn &t : {Turn{"tactical_matrix_card", "tactical_sankey_card"},
                          Turn{"tactical_sankey_card", "tactical_army_comfort_card"},
                          Turn{"tactical_army_comfort_card", "tactical_player_army_card"}}) {
        SCOPED_TRACE(t.card);
        // Delivers the calls queued for this section and nothing else, so the test goes forward
        // one turn at a time without a running event loop.
        QCoreApplication::sendPostedEvents(&section, QEvent::MetaCall);
        EXPECT_EQ(count(t.card), 1);
        EXPECT_EQ(count(t.notYet), 0);
    }
    EXPECT_FALSE(section.isComplete());

    // The filter builds again while turns are pending: the old ones do nothing.
    section.setCatalogedOnly(true);
    EXPECT_EQ(count("tactical_sankey_card"), 0);
    // From here the real event loop runs the turns, those left over from the old build among them.
    ASSERT_TRUE(testsupport::spinUntil([&section] { return section.isComplete(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A leftover turn that still did its work would add a second copy of a card, so each count
    // must be exactly one.
    for (const char *name : {"tactical_findings_card", "tactical_sankey_card", "tactical_player_army_card",
                             "tactical_timing_card", "tactical_defense_card", "tactical_wars_card",
                             "tactical_evolution_card"})
        EXPECT_EQ(count(name), 1) << name;
    // Nothing more comes.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(count("tactical_evolution_card"), 1);
}

// The place in the section's column of the block (header, coverage, a card or the pair) that holds w.
int blockOf(const TacticalAnalyticsSection &section, QWidget *w)
{
    QWidget *body = nullptr;
    for (QWidget *child : section.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            body = child;
    if (!body || !body->layout())
        return -1;
    for (QWidget *at = w; at; at = at->parentWidget())
        if (at->parentWidget() == body)
            return body->layout()->indexOf(at);
    return -1;
}

// Tab from the filter goes down the section card by card: the matrix's cells (built again when the
// width changes) come right after its switch, before the decision flow, which is one stop; the
// evolution card's sideways row is no stop.
TEST_F(TacticalContextCardsTest, TabGoesThroughTheCardsInTheirOrderAfterAResize)
{
    TacticalAnalyticsSection::Config clan;
    clan.isClan = true;
    clan.clanSummary = clanFixture();
    TacticalAnalyticsSection section(clan);
    // All cards must exist before the walk, since a card added later could join the Tab chain at
    // another place.
    section.finishBuilding();
    section.resize(1000, section.heightForWidth(1000));
    section.show();
    section.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&section));
    // A narrower width builds the matrix's table again.
    section.resize(700, section.heightForWidth(700));
    // Lets the work caused by the resize finish, so the cells found below are the new ones.
    QCoreApplication::processEvents();
    auto *matrix = section.findChild<QWidget *>(QStringLiteral("tactical_matrix_card"));
    auto *flow = section.findChild<TacticalSankeyFlowCard *>();
    auto *evolution = section.findChild<QWidget *>(QStringLiteral("tactical_evolution_card"));
    ASSERT_TRUE(matrix && flow && evolution);
    ASSERT_FALSE(matrix->findChildren<QWidget *>(QStringLiteral("matrix_cell")).isEmpty());
    EXPECT_EQ(evolution->findChild<QWidget *>(QStringLiteral("evolution_scroll"))->focusPolicy(), Qt::NoFocus);

    QWidget *filter = section.findChild<QWidget *>(QStringLiteral("tactical_filter"));
    filter->setFocus(Qt::TabFocusReason);
    QList<QWidget *> stops{filter};
    // The limit keeps a focus chain that never returns to the filter from hanging the test; the
    // check after the loop then reports it.
    for (int step = 0; step < 400; ++step) {
        // Each press goes to the widget that has the focus now, as it would from a keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        if (at == filter)
            break;
        stops << at;
    }
    ASSERT_EQ(QApplication::focusWidget(), filter) << "the walk came round";
    int last = -1;
    int cells = 0;
    int flowStops = 0;
    bool cellsDone = false;
    for (QWidget *stop : std::as_const(stops)) {
        // Several stops may lie in one block, so the block number may stay the same but must not
        // fall. It starts at -1, which lets the first stop pass.
        const int block = blockOf(section, stop);
        SCOPED_TRACE(stop->objectName().toStdString());
        EXPECT_GE(block, last);
        last = std::max(last, block);
        // Once a stop that is not a cell follows the cells, their run is over, and a later cell
        // would mean the chain jumped back. New cells put at the end of the chain would fail here.
        if (stop->objectName() == QStringLiteral("matrix_cell")) {
            EXPECT_FALSE(cellsDone) << "the cells in one run";
            ++cells;
        } else if (cells > 0) {
            cellsDone = true;
        }
        // Counts the canvas alone, since the flow card may contain other stops such as buttons.
        flowStops += flow->isAncestorOf(stop) && stop == flow->canvas() ? 1 : 0;
        EXPECT_FALSE(evolution->isAncestorOf(stop));
    }
    // Every cell must have been reached; the order checks would pass even if some were skipped.
    EXPECT_EQ(cells, matrix->findChildren<QWidget *>(QStringLiteral("matrix_cell")).size());
    EXPECT_EQ(flowStops, 1);
}

// At 1,400 px the page's column keeps to 1,040 px, and a wheel in the margin beside it scrolls the
// page as it does over the cards.
TEST_F(TacticalContextCardsTest, AWheelInThePagesMarginScrollsIt)
{
    HomeData data;
    data.tag = QStringLiteral("#2PQ8");
    data.name = QStringLiteral("Clan");
    data.clanSummary = clanFixture();
    ProfileEnv env;
    env.isClan = true;
    // The page has no parent, so the pointer owns it and destroys it at the end of the test.
    std::unique_ptr<QWidget> page(tactical_module::page(data, env));
    page->resize(1400, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto *section = page->findChild<TacticalAnalyticsSection *>();
    ASSERT_NE(section, nullptr);
    // With cards still missing the page would be shorter, and the scroll range checked below would
    // not be the final one.
    section->finishBuilding();
    QCoreApplication::processEvents();
    // The way up is the column that holds the section, the viewport and then the scroll area. The
    // cast gives null if the nesting is different, and the next check stops the test.
    auto *scroll = qobject_cast<QScrollArea *>(section->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // Measured in the page's coordinates, because the wheel points below are given in them too.
    const QRect cards(section->mapTo(page.get(), QPoint()), section->size());
    EXPECT_LE(cards.width(), 1000);
    // A column of 1,040 in a page of 1,400 leaves 360, so 180 on each side.
    EXPECT_GE(cards.left(), 180);

    // Delivered as a real wheel is: to the widget under the point, then up its parents until one
    // takes it.
    const auto wheelAt = [&page](QPoint at) {
        QWidget *target = page->childAt(at);
        for (QWidget *w = target; w; w = w->parentWidget()) {
            const QPointF local = w->mapFrom(page.get(), QPointF(at));
            // The position is converted for each receiver, as a widget expects it in its own
            // coordinates. An angle of -120 is one notch downwards.
            QWheelEvent event(local, w->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &event);
            if (event.isAccepted())
                return;
        }
    };
    // The first two points lie 60 pixels from the left and right edges, well inside the 180 of
    // margin, and the third is over the cards.
    for (const QPoint at : {QPoint(60, 400), QPoint(1400 - 60, 400), QPoint(700, 400)}) {
        SCOPED_TRACE(at.x());
        // Read again for each point, because the page stays where the last notch left it; the
        // range must have room for all three.
        const int before = scroll->verticalScrollBar()->value();
        wheelAt(at);
        EXPECT_GT(scroll->verticalScrollBar()->value(), before);
    }
}

} // namespace

} // namespace tactical_context_cards_test
