// Where a live war stands: trend, tie, closer, locked and out, need, duel, clutch, high and locked
// by chance.

#include "engine_builders.h"
#include "core/tag_form.h"
#include "insight_builders.h"

#include <gtest/gtest.h>

#include <set>

namespace war_insights_standing_test {

namespace standing_commentary_test {

using namespace insight_test;
using win_predictor::Clutch;
using win_predictor::InsightText;
using win_predictor::Side;

// The destruction can be left out where a test looks at stars; it is then 0, even for a triple.
struct Hit {
    const char *attacker;
    const char *defender;
    qint64 stars;
    double destruction = 0;
};

// Takes the war by value and applies the hits in their order, so the caller's war stays as it was
// and one base war can serve several cases. Attack order and duration are left to the defaults of
// hit().
LiveWar withHits(LiveWar w, std::initializer_list<Hit> hits)
{
    for (const Hit &h : hits)
        w = hit(w, h.attacker, h.defender, h.stars, h.destruction);
    return w;
}

// A call with no earlier snapshot, so that only the standing rules speak.
QList<WarInsight> standing(const LiveWar &w, const AttackHistory &history = {},
                           const WarContext &context = {}, std::optional<WinChance> now = std::nullopt)
{
    return WarInsights::diff(nullptr, now, std::nullopt, context, history, w);
}

// The English sentences of the first item of a kind over many wars.
std::set<QString> phrasings(LiveWar w, const QString &kind, const AttackHistory &history,
                            const WarContext &context)
{
    // The eighty start times lie ten minutes apart, and w is a copy in which nothing else changes,
    // so only the phrase choice varies. With at most six variants in these tests, that leaves room
    // for each to appear.
    std::set<QString> out;
    for (int i = 0; i < 80; ++i) {
        w.startTime = QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC).addSecs(600 * i);
        if (const auto item = firstOf(standing(w, history, context), kind))
            out.insert(item->textTriple().en);
    }
    return out;
}

// Samples whose average is 2.5 stars.
QList<AttackSample> twoAndAHalf()
{
    // Two triples and two attacks with 2 stars: (3 + 3 + 2 + 2) / 4 = 2.5.
    return record(4, 2);
}

// The clan 13 to 8 up, the opponent with #O5's two attacks left on bases whose best gains are 3
// (#C1, never tripled) and 1.
LiveWar lockedWar()
{
    // The clan has 3 + 3 + 3 + 3 + 1 = 13 stars; the opponent has none on #C1 and 2 on each other
    // base, so 8. Its two attacks can add 3 on #C1 and 1 elsewhere, at most 12 in all, which stays
    // below 13 even if the clan makes none of its own five attacks.
    return withHits(freshWar(), {{"#C1", "#O1", 3, 100},
                                 {"#C2", "#O2", 3, 100},
                                 {"#C3", "#O3", 3, 100},
                                 {"#C4", "#O4", 3, 100},
                                 {"#C5", "#O5", 1, 40},
                                 {"#O1", "#C2", 2, 80},
                                 {"#O1", "#C3", 2, 80},
                                 {"#O2", "#C4", 2, 80},
                                 {"#O2", "#C5", 2, 80},
                                 {"#O3", "#C1", 0, 20},
                                 {"#O3", "#C2", 1, 40},
                                 {"#O4", "#C3", 1, 40},
                                 {"#O4", "#C1", 0, 30}});
}

// Every opponent attack made; the clan with #C5's second attack left. The clan's bases: three
// triples at 100 %, 2 stars at 80 % on #O4, #O5 untouched (the target). The opponent one star
// ahead with 54.5 points more destruction than the clan has outside the target.
LiveWar clutchWar()
{
    // The hits without a star only use up attacks, as they do not better the best result on a
    // base. #C5 spends its first attack on #O1, so #O5 stays untouched. The clan ends at 3 + 3 + 3
    // + 2 = 11 stars and 380 points of destruction.
    LiveWar w = withHits(freshWar(), {{"#C1", "#O1", 3, 100},
                                      {"#C1", "#O1", 0, 10},
                                      {"#C2", "#O2", 3, 100},
                                      {"#C2", "#O2", 0, 10},
                                      {"#C3", "#O3", 3, 100},
                                      {"#C3", "#O3", 0, 10},
                                      {"#C4", "#O4", 2, 80},
                                      {"#C4", "#O4", 0, 10},
                                      {"#C5", "#O1", 0, 5}});
    // The opponent reaches 3 + 3 + 2 + 2 + 2 = 12 stars and 100 + 100 + 90 + 84.5 + 60 = 434.5
    // points. The half point makes the gap 54.5, so 55 is the first whole percentage that beats
    // it.
    w = withHits(w, {{"#O1", "#C1", 3, 100},
                     {"#O1", "#C1", 0, 10},
                     {"#O2", "#C2", 3, 100},
                     {"#O2", "#C2", 0, 10},
                     {"#O3", "#C3", 2, 90},
                     {"#O3", "#C3", 0, 10},
                     {"#O4", "#C4", 2, 84.5},
                     {"#O4", "#C4", 0, 10},
                     {"#O5", "#C5", 2, 60},
                     {"#O5", "#C5", 0, 10}});
    return w;
}

AttackHistory clutchHistory(const QList<AttackSample> &closer)
{
    // The insert below replaces #C5's entry from allPlayers(), so the success rate in the clutch
    // item comes from closer alone, while the other players keep their five attacks.
    AttackHistory h = allPlayers(record(5, 2));
    h.insert(QStringLiteral("#C5"), closer);
    return h;
}

} // namespace standing_commentary_test

TEST(StandingCommentary, TrendComparesTheSidesStarsWithItsPlayersUsualStars)
{
    using namespace standing_commentary_test;
    AttackHistory history;
    for (const char *p : {"#C1", "#C2", "#C3", "#O1", "#O2", "#O3"})
        history.insert(tag_form::request(tag(p)), twoAndAHalf());
    // Two attacks by members with history; #C4 has none and is left out.
    const LiveWar two = withHits(freshWar(), {{"#C1", "#O1", 2}, {"#C2", "#O2", 2}, {"#C4", "#O4", 0}});
    // Two attacks count here, one short of the three that bring the item below.
    EXPECT_FALSE(firstOf(standing(two, history), QStringLiteral("trend")));

    // The third counted attack gives an average of (2 + 2 + 2) / 3 = 2.0 against a usual 2.5. Half
    // a star below is enough for an item.
    const LiveWar three = hit(two, "#C3", "#O3", 2, 70);
    const auto down = firstOf(standing(three, history), QStringLiteral("trend"));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->key(), QStringLiteral("trend|clan|down"));
    // A clan below its form is good news for the opponent, so the item's side is not the one named
    // in the key.
    EXPECT_EQ(down->side(), InsightSide::opponent);
    // The decimal sign follows the language of the text: a comma in Portuguese and Spanish, a
    // point in English.
    EXPECT_TRUE(down->textTriple().pt.contains(QStringLiteral("2,0★")));
    EXPECT_TRUE(down->textTriple().pt.contains(QStringLiteral("2,5★")));
    EXPECT_TRUE(down->textTriple().en.contains(QStringLiteral("2.0★")));
    EXPECT_TRUE(down->textTriple().en.contains(QStringLiteral("2.5★")));
    EXPECT_TRUE(down->textTriple().es.contains(QStringLiteral("2,0★")));

    // The opponent above its form favours the opponent; 2.9 against 2.5 is no trend.
    const LiveWar up = withHits(freshWar(), {{"#O1", "#C1", 3}, {"#O2", "#C2", 3}, {"#O3", "#C3", 3}});
    // Calls the rule directly for one side, so no other rule can add to the result. Three triples
    // average 3.0, half a star above the usual 2.5.
    const auto rising = WarInsights::trend(up.opponent, history, InsightSide::opponent,
                                           QStringLiteral("Rivals"), win_predictor::PhraseChoice::of(up));
    ASSERT_TRUE(rising);
    EXPECT_EQ(rising->key(), QStringLiteral("trend|opponent|up"));
    EXPECT_EQ(rising->side(), InsightSide::opponent);
    const LiveWar close = withHits(freshWar(), {{"#C1", "#O1", 3}, {"#C2", "#O2", 3}, {"#C3", "#O3", 3}});
    // The usual value is the mean over the three attackers, (2.6 + 2.5 + 2.5) / 3. Three triples
    // lie 0.467 above it, short of the half star that was enough before.
    history[QStringLiteral("#C1")] = record(10, 6); // 2.6 on average: usual 2.533…, actual 3
    EXPECT_FALSE(WarInsights::trend(close.clan, history, InsightSide::clan, QStringLiteral("Clan"),
                                    win_predictor::PhraseChoice::of(close)));
}

TEST(StandingCommentary, ATieOnStarsIsToldFromHalfTheAttacksWithHalfAPointOfDestruction)
{
    using namespace standing_commentary_test;
    // Ten attacks a side (the war's total attacks): the tie is told from five attacks made.
    const LiveWar base = freshWar();
    const LiveWar four =
        withHits(base, {{"#C1", "#O1", 3}, {"#C2", "#O2", 3}, {"#O1", "#C1", 3}, {"#O2", "#C2", 3}});
    // An attack without a star raises the count to five and leaves the score at 6 stars each.
    const LiveWar five = hit(four, "#C3", "#O3", 0, 20);
    struct Case {
        const char *name;
        // The last row binds this reference to a temporary war, which lives as long as the array
        // because the aggregate is initialised with braces. A constructor in Case would end that
        // extension and leave the reference dangling.
        const LiveWar &war;
        double clan;
        double opponent;
        std::optional<InsightSide> ahead;
    };
    // The third row is about rounding: as doubles, 64.1 - 63.6 comes out a hair below 0.5, and the
    // item is still expected, so a bare comparison with 0.5 would not do. In the last row the
    // destruction is 20.5 apart with five attacks made, yet a level score without any star is not
    // told as a tie.
    const Case cases[] = {
        {"4 of 10 attacks", four, 60.5, 60.0, std::nullopt},
        {"5 of 10, 0.5 apart", five, 60.5, 60.0, InsightSide::clan},
        {"5 of 10, 0.5 apart in doubles", five, 63.6, 64.1, InsightSide::opponent},
        {"5 of 10, 0.4 apart", five, 60.4, 60.0, std::nullopt},
        {"level at no stars",
         withHits(
             base,
             {{"#C1", "#O1", 0}, {"#C2", "#O2", 0}, {"#C3", "#O3", 0}, {"#O1", "#C1", 0}, {"#O2", "#C2", 0}}),
         60.5, 40.0, std::nullopt},
    };
    for (const Case &c : cases) {
        LiveWar w = c.war;
        // Set by hand after the hits, so that each row controls the gap in destruction while the
        // stars stay those of the attacks.
        w.clan.destructionPercentage = c.clan;
        w.opponent.destructionPercentage = c.opponent;
        const auto tie = firstOf(standing(w), QStringLiteral("tie"));
        ASSERT_EQ(tie.has_value(), c.ahead.has_value()) << c.name;
        if (!tie)
            continue;
        // The key ends in the number of attacks made, so the same tie after another attack has a
        // new key.
        EXPECT_EQ(tie->key(), QStringLiteral("tie|5")) << c.name;
        EXPECT_EQ(tie->side(), *c.ahead) << c.name;
    }
    // 61.25 - 60 is exactly 1.25 in binary, so the expected 1.3% pins down that a half is rounded
    // up.
    LiveWar w = five;
    w.clan.destructionPercentage = 61.25;
    w.opponent.destructionPercentage = 60.0;
    const std::set<QString> texts = phrasings(w, QStringLiteral("tie"), {}, {});
    EXPECT_EQ(texts, (std::set<QString>{
                         QStringLiteral("Tied at 6★. On destruction, Clan is up by 1.3%"),
                         QStringLiteral("Stars level: destruction breaks the tie, and Clan is ahead"),
                         QStringLiteral("6★ vs 6★: if it ended now, Clan would win on destruction (+1.3%)"),
                         QStringLiteral("Down to the details: level on stars, Clan ahead on destruction")}));
}

TEST(StandingCommentary, TheCloserIsTheLastAttackerWithAClosingRecordOfThree)
{
    using namespace standing_commentary_test;
    // #C3 attacked once; its second attack is the clan's last.
    LiveWar w = freshWar();
    // Four members use up both attacks, which leaves #C3 as the one clan member who can still
    // attack. The opponent has not attacked at all, so it has no last attacker yet.
    for (const char *p : {"#C1", "#C2", "#C4", "#C5"})
        w = withHits(w, {{p, "#O1", 1}, {p, "#O2", 1}});
    w = hit(w, "#C3", "#O3", 2, 70);
    WarContext context;
    // Five closing attacks, three of them successes: 3 / 5 is the 60% in the badge.
    context.slotRecords[QStringLiteral("#C3")][0] = SlotRecord{5, 3};
    const auto closer = firstOf(standing(w, {}, context), QStringLiteral("closer"));
    ASSERT_TRUE(closer);
    EXPECT_EQ(closer->key(), QStringLiteral("closer|#C3"));
    EXPECT_EQ(closer->side(), InsightSide::clan);
    EXPECT_EQ(closer->playerTag(), QStringLiteral("#C3"));
    EXPECT_EQ(closer->badgeTriple(),
              InsightText(QStringLiteral("fecha · 60%"), QStringLiteral("closer · 60%"),
                          QStringLiteral("cierra · 60%")));
    EXPECT_TRUE(closer->textTriple().en.contains(QStringLiteral("3 of 5")));

    // Two closing attacks are below the minimum of three, even when both succeeded.
    context.slotRecords[QStringLiteral("#C3")][0] = SlotRecord{2, 2};
    EXPECT_FALSE(firstOf(standing(w, {}, context), QStringLiteral("closer")));
    // With the history's three closing attacks, the history's record serves.
    AttackHistory history;
    // In each sample the last two values are equal, which is what makes it a closing attack. The
    // context still holds its short record of two, so a rule that stopped there would stay silent.
    history.insert(QStringLiteral("#C3"), {{3, 100, 90, 10, 10}, {2, 80, 90, 9, 9}, {1, 50, 90, 10, 10}});
    EXPECT_TRUE(firstOf(standing(w, history, context), QStringLiteral("closer")));
}

TEST(StandingCommentary, LockedAndOutAreTheSameFactFromBothSides)
{
    using namespace standing_commentary_test;
    const LiveWar two = lockedWar();
    auto items = standing(two);
    const auto locked = firstOf(items, QStringLiteral("locked"));
    const auto out = firstOf(items, QStringLiteral("out"));
    ASSERT_TRUE(locked && out);
    EXPECT_EQ(locked->key(), QStringLiteral("locked|clan"));
    EXPECT_EQ(locked->side(), InsightSide::clan);
    EXPECT_EQ(out->key(), QStringLiteral("out|opponent"));
    // Both items take the leader's side: that the opponent is out favours the clan.
    EXPECT_EQ(out->side(), InsightSide::clan);
    // With two attacks left the item speaks of the whole side, so it carries neither a player nor
    // a badge.
    EXPECT_FALSE(out->playerTag());
    EXPECT_FALSE(out->badgeTriple());
    // The 5★ in the second sentence is 13 - 8 from lockedWar().
    EXPECT_EQ(
        phrasings(two, QStringLiteral("out"), {}, {}),
        (std::set<QString>{
            QStringLiteral("Rivals can no longer catch Clan"),
            QStringLiteral("Mathematically out: Rivals is 5★ behind, and the attacks left aren't enough"),
            QStringLiteral("Not even triples on every attack left gets Rivals level with Clan")}));

    // One attack left: the out item names the last attacker.
    const LiveWar one = hit(two, "#O5", "#C1", 0, 35);
    // The hit without a star keeps the opponent at 8, and its one attack left can add at most 3.
    // It would end at 11 against 13, so the clan stays locked.
    items = standing(one);
    const auto last = firstOf(items, QStringLiteral("out"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->key(), QStringLiteral("out|#O5"));
    EXPECT_EQ(last->side(), InsightSide::clan);
    EXPECT_EQ(last->playerTag(), QStringLiteral("#O5"));
    {
        // badge() follows the current language, unlike badgeTriple(), so English is set for this
        // block.
        engine_test::ScopedLang lang("en");
        EXPECT_EQ(last->badge(), QStringLiteral("no chance"));
    }
    EXPECT_TRUE(firstOf(items, QStringLiteral("locked")));
    for (const QString &text : phrasings(one, QStringLiteral("out"), {}, {}))
        EXPECT_TRUE(text.contains(QStringLiteral("Name #O5"))) << text.toStdString();

    // Nobody left to attack: neither.
    LiveWar done = one;
    // Uses up the clan's attacks by appending empty ones to the members; the opponent's last goes
    // through hit() below. With no attack left on either side, nothing is told about what can
    // still happen.
    for (LiveMember &m : done.clan.members) {
        while (m.attacks.size() < 2)
            m.attacks.append(engines_test::attack(QStringLiteral("#O1"), 0, 0));
    }
    done = hit(done, "#O5", "#C1", 0, 0);
    items = standing(done);
    EXPECT_FALSE(firstOf(items, QStringLiteral("locked")));
    EXPECT_FALSE(firstOf(items, QStringLiteral("out")));
}

TEST(StandingCommentary, NeedTellsWhatTheLastAttacksOfASideMustBring)
{
    using namespace standing_commentary_test;
    // The opponent finished; the clan has #C5's two attacks left.
    const auto finished = [](LiveWar w, qint64 extraStars) {
        // Puts the opponent at 9 stars plus extraStars on #C4, then spends its other attacks
        // without a star, so its score is final.
        w = withHits(w,
                     {{"#O1", "#C1", 3}, {"#O2", "#C2", 3}, {"#O3", "#C3", 3}, {"#O4", "#C4", extraStars}});
        for (const char *p : {"#O1", "#O2", "#O3", "#O4"})
            w = hit(w, p, "#C1", 0, 0);
        return withHits(w, {{"#O5", "#C1", 0}, {"#O5", "#C1", 0}});
    };
    // Applies the given hits, then fills #C1 to #C4 up to two attacks with empty ones. Eight
    // attacks are made and #C5's two are left, whatever the number of hits passed in.
    const auto eight = [](LiveWar w, std::initializer_list<Hit> best) {
        w = withHits(w, best);
        for (const char *p : {"#C1", "#C2", "#C3", "#C4"}) {
            // The count is read from the updated war in each round, since hit() hands back the
            // changed war and w is replaced by it.
            while (memberOf(w, tag(p)).attacks.size() < 2)
                w = hit(w, p, "#O1", 0, 0);
        }
        return w;
    };
    struct Case {
        const char *name;
        LiveWar war;
        std::optional<QString> key;
        const char *english; // a phrase of every variant of the expected family
    };
    // The scores, clan first: 9 to 9, where one more star wins; 3 to 9, where two triples on
    // untouched bases bring exactly the 6 that draw level; 3 to 10, where even those end at 9; and
    // 10 to 9, where the leader needs nothing. The key holds the side and its attacks left.
    const Case cases[] = {
        {"level, 2 left",
         finished(eight(freshWar(), {{"#C1", "#O1", 3}, {"#C2", "#O2", 3}, {"#C3", "#O3", 3}}), 0),
         QStringLiteral("need|clan|2"), "1★"},
        {"6 behind with 6 to gain", finished(eight(freshWar(), {{"#C1", "#O1", 3}}), 0),
         QStringLiteral("need|clan|2"), "triples on all 2 attacks left"},
        {"7 behind", finished(eight(freshWar(), {{"#C1", "#O1", 3}}), 1), std::nullopt, nullptr},
        {"ahead",
         finished(
             eight(freshWar(), {{"#C1", "#O1", 3}, {"#C2", "#O2", 3}, {"#C3", "#O3", 3}, {"#C4", "#O4", 1}}),
             0),
         std::nullopt, nullptr},
    };
    for (const Case &c : cases) {
        const auto items = standing(c.war);
        const auto need = firstOf(items, QStringLiteral("need"));
        ASSERT_EQ(need.has_value(), c.key.has_value()) << c.name;
        if (!need)
            continue;
        EXPECT_EQ(need->key(), *c.key) << c.name;
        EXPECT_EQ(need->side(), InsightSide::clan);
        // The star sign lies outside Latin-1, so the phrase has to be read as UTF-8.
        for (const QString &text : phrasings(c.war, QStringLiteral("need"), {}, {}))
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.english))) << c.name << ": " << text.toStdString();
    }
    // The third row, one star out of reach, gets the out item in place of a need.
    EXPECT_TRUE(firstOf(standing(cases[2].war), QStringLiteral("out")));
}

TEST(StandingCommentary, TheDuelOfAOneAttackWarIsTheLastAttackerAgainstTheLastBase)
{
    using namespace standing_commentary_test;
    LiveWar w = freshWar();
    // With one attack each, #C5 is the one clan member still to attack and #O5 the one base not
    // yet attacked. That #O2, #O3 and #O4 were not tripled does not make them open for the duel.
    // On the other side four members are still idle, so the opponent has no duel.
    w.attacksPerMember = 1;
    w = withHits(
        w, {{"#C1", "#O1", 3}, {"#C2", "#O2", 2}, {"#C3", "#O3", 1}, {"#C4", "#O4", 2}, {"#O1", "#C2", 2}});
    const auto duel = firstOf(standing(w), QStringLiteral("duel"));
    ASSERT_TRUE(duel);
    EXPECT_EQ(duel->key(), QStringLiteral("duel|#C5"));
    EXPECT_EQ(duel->side(), InsightSide::clan);
    EXPECT_EQ(duel->playerTag(), QStringLiteral("#C5"));
    // Without a history or a defence record, the two sentences that need no numbers are the whole
    // offer.
    EXPECT_EQ(phrasings(w, QStringLiteral("duel"), {}, {}),
              (std::set<QString>{QStringLiteral("Final duel: Name #C5 against Name #O5"),
                                 QStringLiteral("One attack left: Name #C5 goes for Name #O5")}));

    // With the attacker's history and the base's record, all six rows are offered.
    AttackHistory history;
    // Four triples in ten attacks give the 40% expected below.
    history.insert(QStringLiteral("#C5"), record(10, 4));
    WarContext context;
    context.defenseRecords.insert(QStringLiteral("#O5"), HoldRecord{4, 3});
    const std::set<QString> all = phrasings(w, QStringLiteral("duel"), history, context);
    EXPECT_EQ(all.size(), 6u);
    EXPECT_TRUE(all.count(QStringLiteral("Name #C5 vs Name #O5: triples 40% of the time")));
    EXPECT_TRUE(
        all.count(QStringLiteral("Tough one for Name #C5: Name #O5 avoided the triple in 3 of 4 defenses")));
    // Three defences are one short of the four that served above, so the two sentences about the
    // base drop out. The two plain ones and the two from the attacker's history remain.
    context.defenseRecords.insert(QStringLiteral("#O5"), HoldRecord{3, 3});
    EXPECT_EQ(phrasings(w, QStringLiteral("duel"), history, context).size(), 4u);

    // Two members without an attack, two bases left, or two attacks each: no duel.
    LiveWar twoIdle = w;
    // Index 3 is #C4, so #C4 and #C5 are now both without an attack.
    twoIdle.clan.members[3].attacks.clear();
    EXPECT_FALSE(firstOf(standing(twoIdle), QStringLiteral("duel")));
    LiveWar twoEach = w;
    twoEach.attacksPerMember = 2;
    EXPECT_FALSE(firstOf(standing(twoEach), QStringLiteral("duel")));
    LiveWar twoBases = w;
    // Moves #C4's attack from #O4 to #O1. #C5 is still the last attacker, but #O4 and #O5 are both
    // untouched, so the condition on the base is tested on its own.
    twoBases.clan.members[3].attacks[0].defenderTag = QStringLiteral("#O1");
    EXPECT_FALSE(firstOf(standing(twoBases), QStringLiteral("duel")));
}

TEST(StandingCommentary, TheClutchRequirementFollowsTheTargetAndTheDestructionSums)
{
    using namespace standing_commentary_test;
    // Target #O5 at no star, one star behind: 2 stars win, 1 star at 55 % or more levels and wins.
    const LiveWar w = clutchWar();
    // Two of the four would win: 2 stars make it 13 to 12, and 1 star at 60% levels at 12 with 380
    // + 60 = 440 points against 434.5. One star at 50% ends at 430, and without a star the clan
    // stays behind whatever the destruction. Hence the 50% in the badge and the "2 of 4".
    const QList<AttackSample> closer{
        {2, 70, 120, 0, 0}, {1, 60, 120, 0, 0}, {1, 50, 120, 0, 0}, {0, 90, 120, 0, 0}};
    const auto items = standing(w, clutchHistory(closer), {}, chance(0.3, 0.6));
    const auto clutch = firstOf(items, QStringLiteral("clutch"));
    ASSERT_TRUE(clutch);
    EXPECT_EQ(clutch->key(), QStringLiteral("clutch|#C5"));
    EXPECT_EQ(clutch->side(), InsightSide::clan);
    EXPECT_EQ(clutch->playerTag(), QStringLiteral("#C5"));
    // An InsightText made from one string has the same text in the three languages.
    EXPECT_EQ(clutch->badgeTriple(), InsightText(QStringLiteral("2★ / 1★ 55%+ · 50%")));
    EXPECT_TRUE(clutch->textTriple().en.contains(QStringLiteral("2★, or 1★ at 55%+")))
        << clutch->textTriple().en.toStdString();
    EXPECT_TRUE(clutch->textTriple().pt.contains(QStringLiteral("2★, ou 1★ com 55% ou mais")));
    EXPECT_TRUE(clutch->textTriple().es.contains(QStringLiteral("2★, o 1★ con 55% o más")));
    EXPECT_TRUE(clutch->textTriple().en.contains(QStringLiteral("2 of 4")));

    // Builds the states of both sides by hand, to look at the requirement itself and not just at
    // the sentence. stateOf() takes the side first and its enemy second.
    const auto clan = Side::stateOf(w.clan, w.opponent, 2, clutchHistory(closer));
    const auto opponent = Side::stateOf(w.opponent, w.clan, 2, clutchHistory(closer));
    ASSERT_TRUE(clan && opponent);
    EXPECT_FALSE(clan->simulation().drawable());
    // The last argument is the number of stars the side has to gain to win: 12 - 11 + 1 = 2.
    const auto need =
        Clutch::of(*clan, *opponent, Side::target(clan->bestStars(), clan->bestDestruction()), 2);
    ASSERT_TRUE(need);
    EXPECT_EQ(need->winStars, 2);
    EXPECT_EQ(need->levelStars, 1);
    // 380 + 55 = 435 is the first sum with a whole percentage that passes 434.5.
    EXPECT_EQ(need->levelDestruction, 55);
    EXPECT_TRUE(need->levelCanWin);
    EXPECT_EQ(need->bestStars, 0);

    // Without the chance, or with a member who lacks samples, there is no clutch item.
    EXPECT_FALSE(firstOf(standing(w, clutchHistory(closer)), QStringLiteral("clutch")));
    // Two samples for #C5 are too few, although a chance is given this time.
    EXPECT_FALSE(
        firstOf(standing(w, clutchHistory(record(2, 0)), {}, chance(0.3, 0.6)), QStringLiteral("clutch")));
}

TEST(StandingCommentary, AClutchThatCanOnlyLevelWinsOnDestructionOrNotAtAll)
{
    using namespace standing_commentary_test;
    // Two stars behind on a target at one star: only levelling with three stars can win, when the
    // destruction that it brings is enough.
    const auto war = [](double lastOpponentDestruction) {
        // The clan has 12 stars and 390 points of destruction outside the target #O5; the opponent
        // has 14 stars and 400 points plus the parameter. A win on stars would take 4 on the
        // target, which no attack can bring, so a triple levels at 14 and destruction decides: 490
        // points beat 460 with the parameter at 60 but lose to 499 at 99.
        LiveWar w = withHits(freshWar(), {{"#C1", "#O1", 3, 100},
                                          {"#C2", "#O2", 3, 100},
                                          {"#C3", "#O3", 3, 100},
                                          {"#C4", "#O4", 2, 90},
                                          {"#C5", "#O5", 1, 40}});
        // These empty hits leave #C5's second attack as the clan's last.
        for (const char *p : {"#C1", "#C2", "#C3", "#C4"})
            w = hit(w, p, "#O1", 0, 0);
        w = withHits(w, {{"#O1", "#C1", 3, 100},
                         {"#O2", "#C2", 3, 100},
                         {"#O3", "#C3", 3, 100},
                         {"#O4", "#C4", 3, 100},
                         {"#O5", "#C5", 2, lastOpponentDestruction}});
        for (const char *p : {"#O1", "#O2", "#O3", "#O4", "#O5"})
            w = hit(w, p, "#C1", 0, 0);
        return w;
    };
    // Of the three samples just the triple succeeds, which gives the 33% in the badge.
    const QList<AttackSample> closer{{3, 100, 120, 0, 0}, {2, 95, 120, 0, 0}, {1, 40, 120, 0, 0}};
    const auto possible =
        firstOf(standing(war(60), clutchHistory(closer), {}, chance(0.1, 0.8)), QStringLiteral("clutch"));
    ASSERT_TRUE(possible);
    EXPECT_EQ(possible->badgeTriple(), InsightText(QStringLiteral("3★ · 33%")));
    EXPECT_TRUE(possible->textTriple().es.contains(QStringLiteral("3★")));
    EXPECT_FALSE(
        firstOf(standing(war(99), clutchHistory(closer), {}, chance(0.1, 0.8)), QStringLiteral("clutch")));
}

TEST(StandingCommentary, OnATargetThatAlreadyHoldsTheLevelStarsOnlyTheAttacksOwnOutcomeWins)
{
    using namespace standing_commentary_test;
    // Level on 12 stars; the target #O5 holds 2 stars at 45 %, and the opponent has 2 points more
    // destruction than the clan: levelling needs 48 % or more on the target.
    LiveWar w = withHits(freshWar(), {{"#C1", "#O1", 3, 100},
                                      {"#C2", "#O2", 3, 100},
                                      {"#C3", "#O3", 2, 70},
                                      {"#C4", "#O4", 2, 60},
                                      {"#C5", "#O5", 2, 45}});
    // Uses up the second attacks of #C1 to #C4. The clan has 330 points outside the target and the
    // opponent will have 377, so 47% on the target would merely level the sums; 48 is the first
    // whole percentage that wins.
    for (const char *p : {"#C1", "#C2", "#C3", "#C4"})
        w = hit(w, p, "#O1", 0, 0);
    w = withHits(w, {{"#O1", "#C1", 3, 100},
                     {"#O2", "#C2", 3, 100},
                     {"#O3", "#C3", 2, 60},
                     {"#O4", "#C4", 2, 60},
                     {"#O5", "#C5", 2, 57}});
    for (const char *p : {"#O1", "#O2", "#O3", "#O4", "#O5"})
        w = hit(w, p, "#C1", 0, 0);

    struct Case {
        AttackSample sample;
        bool wins;
    };
    // The target already holds the level stars, so the better of old and new stars would reach the
    // level with each sample. The samples check that a weak attack does not count as a success on
    // that ground. The one at 47.5% beats 47 but stays below the whole 48, and fails.
    const Case cases[] = {
        {{0, 5, 120, 0, 0}, false},  // no longer a win only because the target holds 2 stars
        {{1, 30, 120, 0, 0}, false}, // its destruction stays below the target's 45 %
        {{1, 49, 120, 0, 0}, true},  // 49 % beats the threshold of 48 %
        {{2, 52, 120, 0, 0}, true},  {{2, 40, 120, 0, 0}, true}, // two stars imply 50 %
        {{3, 100, 120, 0, 0}, true}, {{1, 47.5, 120, 0, 0}, false},
    };
    QList<AttackSample> closer;
    int wins = 0;
    for (const Case &c : cases) {
        // The same samples become #C5's history, so the share told in the clutch item can be
        // checked against the outcomes expected here: 4 of 7.
        closer.append(c.sample);
        wins += c.wins ? 1 : 0;
    }
    const AttackHistory history = clutchHistory(closer);
    const auto clan = Side::stateOf(w.clan, w.opponent, 2, history);
    const auto opponent = Side::stateOf(w.opponent, w.clan, 2, history);
    ASSERT_TRUE(clan && opponent);
    // Three bases hold 2 stars, at 70%, 60% and 45%. The target chosen is #O5, at index 4, the one
    // with the least destruction.
    const int target = Side::target(clan->bestStars(), clan->bestDestruction());
    EXPECT_EQ(target, 4);
    // The sides are level on stars, so one more star wins and the last argument is 1.
    const auto need = Clutch::of(*clan, *opponent, target, 1);
    ASSERT_TRUE(need);
    EXPECT_EQ(need->winStars, 3);
    EXPECT_EQ(need->levelStars, 2);
    EXPECT_EQ(need->levelThreshold, 48);
    // The threshold of 48 exists, but no percentage has to be told: an attack with 2 stars has at
    // least 50% and passes it anyway. The badge below therefore shows the stars without a
    // percentage for the destruction.
    EXPECT_EQ(need->levelDestruction, std::nullopt);
    for (const Case &c : cases)
        EXPECT_EQ(need->wins(c.sample), c.wins) << c.sample.stars << "★ " << c.sample.destructionPercentage;

    const auto clutch = firstOf(standing(w, history, {}, chance(0.4, 0.5)), QStringLiteral("clutch"));
    ASSERT_TRUE(clutch);
    EXPECT_EQ(clutch->badgeTriple(),
              InsightText(QStringLiteral("2★ · ") +
                          win_predictor::insight_forms::percent(double(wins) / double(closer.size()))));
    EXPECT_TRUE(clutch->textTriple().en.contains(QStringLiteral("%1 of 7").arg(wins)));
}

TEST(StandingCommentary, BelowTheLevelStarsTheClutchCountsAsTheRuleAlwaysDid)
{
    using namespace standing_commentary_test;
    // The rule before the fix, for targets below the level stars: the better of the target's and
    // the sample's stars reaches the win, or the level with enough destruction.
    const auto before = [](const Clutch &c, qint64 stars, double destruction) {
        // The base keeps its best result, so an attack weaker than the earlier ones does not lower
        // the stars. The last line treats the destruction in the same way.
        const qint64 s = std::max(c.bestStars, stars);
        if (s >= c.winStars)
            return true;
        // Drawing level helps only if the destruction can then win the war; otherwise the stars
        // for a win are the one way.
        if (!c.levelCanWin || s < c.levelStars)
            return false;
        if (!c.levelDestruction)
            return true;
        return std::max(c.bestDestruction, destruction) >= double(*c.levelDestruction);
    };
    const LiveWar w = clutchWar();
    const AttackHistory history = clutchHistory(record(3, 1));
    const auto clan = Side::stateOf(w.clan, w.opponent, 2, history);
    const auto opponent = Side::stateOf(w.opponent, w.clan, 2, history);
    ASSERT_TRUE(clan && opponent);
    int checked = 0;
    // Goes through targets and needs beyond the war's own, so that the comparison meets more
    // requirements than the single one of the clutch test.
    for (int target = 0; target < 5; ++target) {
        for (qint64 need = 1; need <= 4; ++need) {
            const auto c = Clutch::of(*clan, *opponent, target, need);
            // Clutch::of() may give nothing. Targets that already hold the level stars are left to
            // the test above, where the attack's own outcome counts.
            if (!c || c->bestStars >= c->levelStars)
                continue;
            for (qint64 stars = 0; stars <= 3; ++stars) {
                // Steps of 2.5 are exact in binary, so the loop reaches 100 itself: 41 values for
                // each of the four star counts, 164 checks per requirement.
                for (double d = 0; d <= 100; d += 2.5) {
                    EXPECT_EQ(c->wins(AttackSample{stars, d, 120, 0, 0}), before(*c, stars, d))
                        << "target " << target << " need " << need << ": " << stars << "★ " << d;
                    ++checked;
                }
            }
        }
    }
    // Makes sure that the filter let enough through: more than 400 checks take at least three
    // requirements of 164 each.
    EXPECT_GT(checked, 400);
}

TEST(StandingCommentary, HighAndLockedByChanceWhileAttacksAreLeft)
{
    using namespace standing_commentary_test;
    const AttackHistory history = allPlayers(record(5, 2));
    // With one attack a side the score is still open, so a locked item can come only from the
    // chance.
    const LiveWar early = withHits(freshWar(), {{"#C1", "#O1", 3, 100}, {"#O1", "#C1", 1, 40}});
    struct Case {
        WinChance chance;
        QStringList keys;
    };
    // The limit is 0.9 for either side, and 0.89 is silent. At 1.0 the locked item takes the place
    // of the high one and does not stand beside it.
    const Case cases[] = {
        {chance(0.9, 0.1), {QStringLiteral("high|clan")}},
        {chance(0.89, 0.11), {}},
        {chance(0.05, 0.95), {QStringLiteral("high|opponent")}},
        {chance(1.0, 0.0), {QStringLiteral("locked|clan")}},
    };
    for (const Case &c : cases) {
        QStringList keys;
        for (const WarInsight &i : standing(early, history, {}, c.chance)) {
            if (i.kind() == QLatin1String("high") || i.kind() == QLatin1String("locked"))
                keys.append(i.key());
        }
        EXPECT_EQ(keys, c.keys) << c.chance.clan;
    }
    const auto high = firstOf(standing(early, history, {}, chance(0.9, 0.1)), QStringLiteral("high"));
    ASSERT_TRUE(high);
    EXPECT_EQ(high->side(), InsightSide::clan);

    // A lock the board already told is not told again.
    const QStringList locks =
        insightKeys(standing(lockedWar(), allPlayers(record(5, 2)), {}, chance(1.0, 0.0)))
            .filter(QStringLiteral("locked"));
    // The score of 13 to 8 and the chance of 1.0 would each lead to this key, so the list has to
    // hold it exactly once.
    EXPECT_EQ(locks, QStringList{QStringLiteral("locked|clan")});

    // After the last attack of both sides: nothing, whatever the chance.
    LiveWar over = freshWar();
    // Fills the attacks directly, without hit(). What they hit is of no matter here; two attacks
    // for each member leave none to come, and that alone has to silence both items.
    for (LiveWarSide *s : {&over.clan, &over.opponent}) {
        for (LiveMember &m : s->members)
            m.attacks = {engines_test::attack(QStringLiteral("#X"), 1, 50),
                         engines_test::attack(QStringLiteral("#X"), 1, 50)};
    }
    const auto ended = standing(over, history, {}, chance(1.0, 0.0));
    EXPECT_FALSE(firstOf(ended, QStringLiteral("high")));
    EXPECT_FALSE(firstOf(ended, QStringLiteral("locked")));
}

} // namespace war_insights_standing_test
