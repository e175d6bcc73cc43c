// The attack rules of the live commentary: swing, flip, fell and held, perf, open, first3, fast3
// and triple, perfect, lead and the triple notes, on wars of two five-member rosters.

#include "engine_builders.h"
#include "insight_builders.h"

#include <gtest/gtest.h>

namespace war_insights_live_test {

namespace live_commentary_test {

using namespace insight_test;

// The items that name this player.
QStringList kindsFor(const QList<WarInsight> &items, const char *player)
{
    // Keeps the order of the items, so the expected lists below are compared in order too. An item
    // without a player never matches, which leaves out swings even when their text names the
    // player.
    QStringList out;
    for (const WarInsight &i : items) {
        if (i.playerTag() == tag(player))
            out.append(i.kind());
    }
    return out;
}

// A war with one earlier attack each, and the same war after #C1 and #O1 attacked.
struct TwoSnapshots {
    LiveWar before;
    LiveWar after;
};

// The hits carry their place in the war's order as the last number. The first two leave the sides
// level at 1 star; the next two, at places 3 and 4, make it 3 to 2. A comparison of the snapshots
// therefore sees exactly two new attacks, one per side.
TwoSnapshots oneRound()
{
    LiveWar w = hit(freshWar(), "#C2", "#O2", 1, 40, 1);
    w = hit(w, "#O2", "#C2", 1, 40, 2);
    LiveWar after = hit(w, "#C1", "#O1", 2, 80, 3);
    after = hit(after, "#O1", "#C1", 1, 50, 4);
    return {w, after};
}

} // namespace live_commentary_test

// Each case spoils a single property of a war that does produce items, so an empty result can be
// put down to that property.
TEST(LiveCommentary, WarsThePredictorDoesNotCoverGetNoItems)
{
    using namespace live_commentary_test;
    const auto [before, after] = oneRound();
    const AttackHistory history = allPlayers(record(10, 5));
    struct Case {
        const char *name;
        // Edits the war in place and so must be handed a copy, as the loop does; otherwise one
        // case's change would leak into the next.
        std::function<void(LiveWar &)> change;
    };
    const Case cases[] = {
        {"ordinary rules", [](LiveWar &w) { w.battleModifier = QStringLiteral("none"); }},
        {"team size 4", [](LiveWar &w) { w.teamSize = 4; }},
        {"ended", [](LiveWar &w) { w.state = QStringLiteral("warEnded"); }},
        {"in preparation with team size 6",
         [](LiveWar &w) {
             w.state = QStringLiteral("preparation");
             w.teamSize = 6;
         }},
    };
    // The control run: the same snapshots, history and chances yield items while the war is
    // unchanged. Without it the loop would also pass if the commentary never said anything.
    ASSERT_FALSE(step(before, after, history, {}, chance(0.5, 0.5), chance(0.9, 0.1)).isEmpty());
    for (const Case &c : cases) {
        LiveWar w = after;
        c.change(w);
        EXPECT_TRUE(step(before, w, history, {}, chance(0.5, 0.5), chance(0.9, 0.1)).isEmpty()) << c.name;
    }
}

// With no earlier snapshot there are no new attacks to speak of, so a first call must not replay
// the whole war as news.
TEST(LiveCommentary, AFirstCallSpeaksOnlyOfWhereTheWarStands)
{
    using namespace live_commentary_test;
    // Three triples by players who usually make two stars: the clan is above its form.
    LiveWar w = hit(freshWar(), "#C1", "#O1", 3, 100, 1);
    // The duration of 40 s and the records below are bait: with an earlier snapshot, this war
    // could give first3, fast3, fell or open items.
    w = hit(w, "#C2", "#O2", 3, 100, 3, 40);
    w = hit(w, "#C3", "#O3", 3, 100, 5);
    w = hit(w, "#O1", "#C1", 0, 10, 2);
    WarContext context;
    context.defenseRecords.insert(QStringLiteral("#O1"), HoldRecord{10, 9});
    context.slotRecords[QStringLiteral("#C1")][1] = SlotRecord{5, 4};
    // One triple in ten for each player, against three triples in three attacks now, is what lifts
    // the clan above its form.
    const AttackHistory history = allPlayers(record(10, 1));

    // The null pointer stands for the missing earlier snapshot, and the empty optional for one of
    // the two chances, so nothing can be compared on either count.
    const QList<WarInsight> items =
        WarInsights::diff(nullptr, chance(0.8, 0.2), std::nullopt, context, history, w);
    // The opponent's one attack is too few for a trend of its own.
    EXPECT_EQ(insightKeys(items), QStringList{QStringLiteral("trend|clan|up")});
    for (const WarInsight &i : items)
        EXPECT_FALSE(i.tripleNote()) << i.key().toStdString();

    // A flip needs both chances, even without an earlier snapshot.
    const QList<WarInsight> flipped =
        WarInsights::diff(nullptr, chance(0.8, 0.2), chance(0.3, 0.7), context, history, w);
    EXPECT_TRUE(firstOf(flipped, QStringLiteral("flip")));
    // The chance moved by 50 points, far beyond a swing's threshold, but a swing is told per new
    // attack and there is none.
    EXPECT_FALSE(firstOf(flipped, QStringLiteral("swing")));
}

// The threshold of 15 points is inclusive, and an item is made for each attack between the
// snapshots, since the change in chance cannot be assigned to one of them.
TEST(LiveCommentary, ASwingOfFifteenPointsSpeaksOfEveryNewAttack)
{
    using namespace live_commentary_test;
    const auto [before, after] = oneRound();
    struct Case {
        double from;
        double to;
        int items;
        InsightSide side;
    };
    // 0.60 to 0.75 is exactly 15 points and counts; 0.749 is 14.9 and does not. The side is the
    // one whose chance rose, so 0.30 to 0.15 belongs to the opponent even though it was the
    // favourite already.
    const Case cases[] = {
        {0.60, 0.75, 2, InsightSide::clan},     {0.60, 0.749, 0, InsightSide::clan},
        {0.75, 0.60, 2, InsightSide::opponent}, {0.30, 0.15, 2, InsightSide::opponent},
        {0.50, 0.64, 0, InsightSide::clan},
    };
    for (const Case &c : cases) {
        const QList<WarInsight> items =
            step(before, after, {}, {}, chance(c.from, 1 - c.from), chance(c.to, 1 - c.to));
        QList<WarInsight> swings;
        for (const WarInsight &i : items) {
            if (i.kind() == QLatin1String("swing"))
                swings.append(i);
        }
        // Must be an ASSERT: the checks below index the first two swings and would read past the
        // end of a shorter list.
        ASSERT_EQ(swings.size(), c.items) << c.from << " -> " << c.to;
        if (c.items == 0)
            continue;
        // The key holds the attacker and the number of that player's own attack, not the place in
        // the war: #C1 attacked third overall, but it was their first.
        EXPECT_EQ(swings[0].key(), QStringLiteral("swing|#C1|1"));
        EXPECT_EQ(swings[1].key(), QStringLiteral("swing|#O1|1"));
        for (const WarInsight &s : swings) {
            // Both items take the side from the direction of the chance. With 0.60 to 0.75 the
            // swing on #O1's attack is therefore the clan's as well.
            EXPECT_EQ(s.side(), c.side);
            EXPECT_FALSE(s.playerTag());
            EXPECT_FALSE(s.badgeTriple());
            // Hides the later snapshot of the same name inside this loop; here it is the new
            // chance as text, "75%" for 0.75.
            const QString after = win_predictor::insight_forms::percent(c.to);
            EXPECT_TRUE(s.textTriple().en.contains(after)) << s.textTriple().en.toStdString();
            EXPECT_TRUE(s.textTriple().pt.contains(after));
            EXPECT_TRUE(s.textTriple().es.contains(after));
        }
        if (c.side == InsightSide::clan) {
            EXPECT_TRUE(swings[0].textTriple().en.contains(QStringLiteral("Name #C1")));
        }
    }
    // Every exact swing of 300 rounds out of 2000 counts, whichever way it goes.
    int missed = 0;
    // Covers 1701 pairs in both directions. Fractions such as k / 2000 are mostly inexact in
    // binary, so a difference can land just under 0.15; a bare comparison with the threshold would
    // miss some of these swings.
    for (int k = 0; k + 300 <= 2000; ++k) {
        const double a = k / 2000.0;
        const double b = (k + 300) / 2000.0;
        const auto up = step(before, after, {}, {}, chance(a, 0), chance(b, 0));
        const auto down = step(before, after, {}, {}, chance(b, 0), chance(a, 0));
        missed += firstOf(up, QStringLiteral("swing")) ? 0 : 1;
        missed += firstOf(down, QStringLiteral("swing")) ? 0 : 1;
    }
    EXPECT_EQ(missed, 0);
}

// Two conditions have to meet: the favourite changes, and the new one leads by more than 2 points.
// The margin keeps a war that hovers around level from announcing a flip with each update.
TEST(LiveCommentary, AFlipNeedsANewFavouriteAheadByMoreThanTwoPoints)
{
    using namespace live_commentary_test;
    const auto [before, after] = oneRound();
    struct Case {
        WinChance was;
        WinChance now;
        std::optional<InsightSide> flip;
    };
    // From level, 50.5 to 49.5 is a lead of 1 point and stays silent, while 52 to 48 is 4 points
    // and flips. 49 to 51 is a lead of just 2, which is not enough, and 45 to 55 has no new
    // favourite.
    const Case cases[] = {
        // Level: the opponent counts as favourite.
        {chance(0.50, 0.50), chance(0.505, 0.495), std::nullopt},
        {chance(0.50, 0.50), chance(0.52, 0.48), InsightSide::clan},
        {chance(0.60, 0.40), chance(0.49, 0.51), std::nullopt},
        {chance(0.60, 0.40), chance(0.48, 0.52), InsightSide::opponent},
        {chance(0.40, 0.60), chance(0.45, 0.55), std::nullopt},
        {chance(0.60, 0.40), chance(0.50, 0.50), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto items = step(before, after, {}, {}, c.was, c.now);
        const auto flip = firstOf(items, QStringLiteral("flip"));
        ASSERT_EQ(flip.has_value(), c.flip.has_value()) << c.now.clan;
        if (!flip)
            continue;
        // The number is 4, as many attacks as the war has by then, so a later flip back gets a key
        // of its own.
        EXPECT_EQ(flip->key(), QStringLiteral("flip|4"));
        EXPECT_EQ(flip->side(), *c.flip);
        const QString name = *c.flip == InsightSide::clan ? QStringLiteral("Clan") : QStringLiteral("Rivals");
        // The sentence quotes the new favourite's chance, not always the clan's: for 0.48 to 0.52
        // it says 52%.
        const double p = *c.flip == InsightSide::clan ? c.now.clan : c.now.opponent;
        EXPECT_TRUE(flip->textTriple().en.contains(name));
        EXPECT_TRUE(flip->textTriple().es.contains(win_predictor::insight_forms::percent(p)));
    }
}

// A defender counts as strong from four defences with at least 70% held. The attack then decides
// the item: a triple gives fell for the attacker, fewer stars give held for the defender.
TEST(LiveCommentary, FellAndHeldNeedFourDefencesHeldSevenTimesInTen)
{
    using namespace live_commentary_test;
    // #C1's triple on #O1 is the clan's first attack, after one triple of the opponent.
    const LiveWar before = hit(freshWar(), "#O2", "#C2", 3, 100, 1);
    // The opponent's earlier triple matters: without it this one would be the first of the war and
    // could not end up as a plain triple.
    const LiveWar tripled = hit(before, "#C1", "#O1", 3, 100, 2);
    const LiveWar twoStars = hit(before, "#C1", "#o1 ", 2, 90, 2);
    struct Case {
        const char *name;
        // Defences first, then those held: {4, 3} is 75% and qualifies, {3, 3} is 100% from too
        // few.
        HoldRecord record;
        bool opener; // #C1 has a record as the opener
        // A reference to one of the two wars above, which outlive the table.
        const LiveWar &after;
        QStringList forAttacker;
        QStringList forDefender;
    };
    const QStringList fell{QStringLiteral("fell")};
    const QStringList open{QStringLiteral("open")};
    // Where fell applies it takes the place of open for the same attack, and without either the
    // triple is told plainly. Held does not compete with open, because it names the defender and
    // open the attacker. {10, 7} sits exactly on the limit, {10, 6} below it.
    const Case cases[] = {
        {"fell", {4, 3}, true, tripled, fell, {}},
        {"fell, no opener", {4, 3}, false, tripled, fell, {}},
        {"three defences", {3, 3}, true, tripled, open, {}},
        {"three defences, no opener", {3, 3}, false, tripled, {QStringLiteral("triple")}, {}},
        {"held", {4, 3}, true, twoStars, open, {QStringLiteral("held")}},
        {"seven in ten", {10, 7}, true, twoStars, open, {QStringLiteral("held")}},
        {"six in ten", {10, 6}, true, twoStars, open, {}},
    };
    for (const Case &c : cases) {
        WarContext context;
        context.defenseRecords.insert(QStringLiteral("#O1"), c.record);
        // Five opening attacks are enough of a record for an open item, so its absence in the fell
        // row is a matter of precedence and not of missing data.
        if (c.opener)
            context.slotRecords[QStringLiteral("#C1")][1] = SlotRecord{5, 2};
        const auto items = step(before, c.after, {}, context);
        EXPECT_EQ(kindsFor(items, "#C1"), c.forAttacker) << c.name;
        EXPECT_EQ(kindsFor(items, "#O1"), c.forDefender) << c.name;
        if (const auto fell = firstOf(items, QStringLiteral("fell"))) {
            EXPECT_EQ(fell->key(), QStringLiteral("fell|#C1|1"));
            EXPECT_EQ(fell->side(), InsightSide::clan);
            EXPECT_EQ(fell->badgeTriple(), win_predictor::InsightText(QStringLiteral("3★")));
        }
        if (const auto held = firstOf(items, QStringLiteral("held"))) {
            // The key names the attacker #C1 while the item's player and side are those of the
            // defender #O1. Code that takes the player from the key would show the wrong one.
            EXPECT_EQ(held->key(), QStringLiteral("held|#C1|1"));
            EXPECT_EQ(held->side(), InsightSide::opponent);
            EXPECT_FALSE(held->badgeTriple());
            EXPECT_TRUE(held->textTriple().en.contains(QStringLiteral("Name #O1")));
        }
    }
}

TEST(LiveCommentary, PerfComparesTheAttackWithThePlayersHistoryInOrder)
{
    using namespace live_commentary_test;
    // One star leaves the base untripled, and place 1 goes to the opponent, so #C1's attack
    // follows at place 2.
    const LiveWar before = hit(freshWar(), "#O2", "#C2", 1, 40, 1);
    struct Case {
        const char *name;
        QList<AttackSample> history;
        qint64 stars;
        double destruction;
        qint64 duration;
        // An empty side means that no perf item is expected. The side is the one the surprise
        // helps, so a weak attack by the clan counts for the opponent.
        std::optional<InsightSide> side;
        std::optional<QString> badge;
    };
    // Triples in 100 s on average, two-star attacks at 70 %.
    const Case cases[] = {
        {"surprise at 0.3", record(10, 3, 70, 100), 3, 100, 95, InsightSide::clan, std::nullopt},
        {"fast at 0.31", record(100, 31, 70, 100), 3, 100, 70, InsightSide::clan, QStringLiteral("1:10")},
        {"fast by 29 s is not", record(100, 31, 70, 100), 3, 100, 71, std::nullopt, std::nullopt},
        {"stumble at 0.7", record(10, 7, 70, 100), 1, 50, 120, InsightSide::opponent, std::nullopt},
        {"two stars at 0.7", record(10, 7, 70, 100), 2, 81, 120, std::nullopt, std::nullopt},
        {"deep by 20", record(10, 5, 60, 100), 2, 100, 120, InsightSide::clan, std::nullopt},
        {"shallow by 20", record(10, 5, 70, 100), 2, 65, 120, InsightSide::opponent, std::nullopt},
        {"shallow by 19", record(10, 5, 70, 100), 2, 66, 120, std::nullopt, std::nullopt},
        {"two samples", record(2, 0), 3, 100, 60, std::nullopt, std::nullopt},
    };
    // The limits work out as follows. Ten attacks with five triples and the rest at 60% average
    // 80%, so 100% is deep by 20. With the rest at 70% the average is 85%, so 65% is shallow by 20
    // and 66% misses by a point. For a fast triple, 100 s less 70 s is the 30 s needed; 71 s
    // leaves 29.
    for (const Case &c : cases) {
        AttackHistory history;
        history.insert(QStringLiteral("#C1"), c.history);
        const LiveWar after = hit(before, "#C1", "#O1", c.stars, c.destruction, 2, c.duration);
        // No context is passed, so no defence or position record can bring in a fell or open item
        // that would displace perf.
        const auto items = step(before, after, history);
        const auto perf = firstOf(items, QStringLiteral("perf"));
        ASSERT_EQ(perf.has_value(), c.side.has_value()) << c.name;
        if (!perf)
            continue;
        EXPECT_EQ(perf->key(), QStringLiteral("perf|#C1|1")) << c.name;
        EXPECT_EQ(perf->side(), *c.side) << c.name;
        // The player stays the attacker even when the item's side is the opponent.
        EXPECT_EQ(perf->playerTag(), QStringLiteral("#C1")) << c.name;
        // A badge comes with the fast triple alone, where it shows the time: 70 s is "1:10".
        EXPECT_EQ(perf->badge(), c.badge) << c.name;
    }
}

// The opener is found by the attacks' order, separately for each side, and needs a large enough
// record for position 1.
TEST(LiveCommentary, OnlyTheSidesFirstAttackInTheOrderOpens)
{
    using namespace live_commentary_test;
    WarContext context;
    for (const char *p : {"#C1", "#C2", "#C3"})
        context.slotRecords[tag(p)][1] = SlotRecord{5, 3};
    // Overwrites the record set by the loop. Two triples in two attacks is a perfect rate, so if
    // #C3 gets no item it is the sample size that rules it out.
    context.slotRecords[QStringLiteral("#C3")][1] = SlotRecord{2, 2};
    const LiveWar before = freshWar();
    struct Case {
        const char *name;
        LiveWar after;
        QStringList opened;
    };
    // In the first row #C2's hit is added first but carries place 3, so going by insertion would
    // name the wrong opener. In the last row #C1 attacks second in the war yet first for the clan.
    // Place 0 means that the order is not known, and nobody can be called the opener.
    const Case cases[] = {
        {"two members",
         hit(hit(before, "#C2", "#O2", 2, 70, 3), "#C1", "#O1", 2, 70, 1),
         {QStringLiteral("#C1")}},
        {"one member twice", hit(hit(before, "#C1", "#O1", 2, 70, 1), "#C1", "#O2", 2, 70, 3), {}},
        {"a record of two attacks", hit(before, "#C3", "#O3", 2, 70, 1), {}},
        {"no order", hit(before, "#C1", "#O1", 2, 70, 0), {}},
        {"after the opponent",
         hit(hit(before, "#O1", "#C1", 2, 70, 1), "#C1", "#O1", 2, 70, 2),
         {QStringLiteral("#C1")}},
    };
    for (const Case &c : cases) {
        const auto items = step(before, c.after, {}, context);
        QStringList opened;
        for (const WarInsight &i : items) {
            if (i.kind() == QLatin1String("open")) {
                // Read without a check because an open item names its player; a rule change that
                // drops the tag would make this undefined.
                opened.append(*i.playerTag());
                EXPECT_EQ(i.key(), QStringLiteral("open|#C1"));
                // The badge joins the position and the stars of this attack, and the ordinal
                // differs in all three languages, so it cannot be a single shared text.
                EXPECT_EQ(i.badgeTriple(),
                          win_predictor::InsightText(QStringLiteral("1º · 2★"), QStringLiteral("1st · 2★"),
                                                     QStringLiteral("1.º · 2★")));
                // From the record {5, 3}: three triples in five opening attacks, quoted with the
                // triples first.
                EXPECT_TRUE(i.textTriple().pt.contains(QStringLiteral("3★ em 3 de 5")));
                EXPECT_TRUE(i.textTriple().en.contains(QStringLiteral("3 of 5")));
            }
        }
        EXPECT_EQ(opened, c.opened) << c.name;
    }
}

// A triple is first3 while the earlier snapshot has none, fast3 if it beats the best recorded
// time, and otherwise a plain triple.
TEST(LiveCommentary, FirstFastestAndPlainTriples)
{
    using namespace live_commentary_test;
    const LiveWar level = hit(freshWar(), "#C5", "#O5", 1, 40, 1);
    // Both triples of one snapshot after none are first triples.
    {
        // #O1's triple comes second in the order but in the same update, so neither side's is told
        // as a later one. Its duration of 0 must not matter here.
        const LiveWar after = hit(hit(level, "#C1", "#O1", 3, 100, 2, 80), "#O1", "#C1", 3, 100, 3, 0);
        const auto items = step(level, after);
        // The filter looks for "3|" in the key and so lets fast3 through as well; the exact list
        // shows that #C1's timed triple is not told as fastest too.
        EXPECT_EQ(insightKeys(items).filter(QStringLiteral("3|")),
                  (QStringList{QStringLiteral("first3|#C1"), QStringLiteral("first3|#O1")}));
        for (const WarInsight &i : items) {
            if (i.kind() == QLatin1String("first3")) {
                EXPECT_EQ(i.badge(), QStringLiteral("3★"));
            }
        }
    }
    // Earlier triples in 100 s and in no recorded time.
    const LiveWar before = hit(hit(level, "#O2", "#C2", 3, 100, 2, 100), "#O3", "#C3", 3, 100, 3, 0);
    struct Case {
        qint64 duration;
        const char *key;
        const char *badge;
    };
    // The time to beat is 100 s: 99 s does it, and an equal time does not. A duration of 0 means
    // unrecorded and must not win as the smallest number; nor may the earlier untimed triple,
    // which would make 0 the time to beat.
    const Case cases[] = {
        {99, "fast3|#C1", "1:39"},
        {100, "triple|#C1|1", "3★"},
        {0, "triple|#C1|1", "3★"},
    };
    for (const Case &c : cases) {
        const auto items = step(before, hit(before, "#C1", "#O1", 3, 100, 4, c.duration));
        // Filtering by tag also catches other items keyed by #C1, so this checks that the attack
        // is told once.
        ASSERT_EQ(insightKeys(items).filter(QStringLiteral("#C1")), QStringList{QString::fromLatin1(c.key)})
            << c.duration;
        // The part of the key before the first '|' is the kind to look up. The badge needs the
        // UTF-8 conversion because of its star, whereas the keys are plain ASCII.
        EXPECT_EQ(firstOf(items, QString::fromLatin1(c.key).section(QLatin1Char('|'), 0, 0))->badge(),
                  QString::fromUtf8(c.badge));
    }
    // Earlier triples without a time: no fastest.
    const LiveWar untimed = hit(level, "#O2", "#C2", 3, 100, 2, 0);
    // A 30 s triple has no recorded time to be compared with, so being the sole timed one does not
    // make it the fastest.
    EXPECT_EQ(
        insightKeys(step(untimed, hit(untimed, "#C1", "#O1", 3, 100, 3, 30))).filter(QStringLiteral("#C1")),
        QStringList{QStringLiteral("triple|#C1|1")});

    // The first-triple phrasing with the time is offered only when the attack has one.
    const QString timed = QStringLiteral("First 3★ of the war is in!");
    int withTime = 0;
    // The wording depends on the war and the key, and the key is the same throughout, so the start
    // time is varied to reach different phrases. The remainders keep the day within 1 to 28 and
    // the hour within 0 to 23, and the 40 starts all differ.
    for (int day = 1; day <= 40; ++day) {
        LiveWar from = level;
        from.startTime = QDateTime(QDate(2026, 1, day % 28 + 1), QTime(day % 24, 0), Qt::UTC);
        // Both durations run on the same start, so the untimed attack is tried on wars whose timed
        // counterpart may pick the phrase with the time.
        for (qint64 duration : {0, 75}) {
            LiveWar to = hit(from, "#C1", "#O1", 3, 100, 2, duration);
            const auto first = firstOf(step(from, to), QStringLiteral("first3"));
            ASSERT_TRUE(first);
            const bool usesTime = first->textTriple().en.startsWith(timed);
            if (duration == 0)
                EXPECT_FALSE(usesTime);
            else if (usesTime) {
                ++withTime;
                EXPECT_TRUE(first->textTriple().en.endsWith(QStringLiteral("in 1:15")));
            }
        }
    }
    // Without this the loop would prove nothing if the timed phrase were never chosen or its
    // opening words changed.
    EXPECT_GT(withTime, 0);
}

TEST(LiveCommentary, APerfectSideAndATakenLead)
{
    using namespace live_commentary_test;
    // The clan has two triples in two attacks, one short of what a perfect item needs, and leads 6
    // to 2.
    LiveWar two = hit(hit(freshWar(), "#C1", "#O1", 3, 100, 1), "#C2", "#O2", 3, 100, 3);
    two = hit(two, "#O1", "#C1", 2, 80, 2);
    const LiveWar three = hit(two, "#C3", "#O3", 3, 100, 5);
    auto items = step(two, three);
    const auto perfect = firstOf(items, QStringLiteral("perfect"));
    ASSERT_TRUE(perfect);
    // The number is the side's count of attacks, all of them triples, so a fourth triple would get
    // a new key.
    EXPECT_EQ(perfect->key(), QStringLiteral("perfect|clan|3"));
    EXPECT_EQ(perfect->side(), InsightSide::clan);
    EXPECT_TRUE(perfect->textTriple().en.contains(QStringLiteral("3")));
    // The clan was already ahead (6 to 2): no lead item.
    EXPECT_FALSE(firstOf(items, QStringLiteral("lead")));

    // A non-triple among the attacks, or only two attacks: not perfect.
    EXPECT_FALSE(firstOf(step(two, hit(two, "#C3", "#O3", 2, 90, 5)), QStringLiteral("perfect")));
    const LiveWar one = hit(freshWar(), "#C1", "#O1", 3, 100, 1);
    // Two triples in two attacks are flawless too, but three attacks are required.
    EXPECT_FALSE(firstOf(step(one, hit(one, "#C2", "#O2", 3, 100, 3)), QStringLiteral("perfect")));

    // Level at 2, then the opponent goes ahead 5 to 2.
    LiveWar level = hit(hit(freshWar(), "#C1", "#O1", 2, 80, 1), "#O1", "#C1", 2, 80, 2);
    // The opponent's stars go from 2 to 2 + 3 = 5 on a second base, while the clan stays at 2.
    const LiveWar behind = hit(level, "#O2", "#C2", 3, 100, 3);
    items = step(level, behind);
    const auto lead = firstOf(items, QStringLiteral("lead"));
    ASSERT_TRUE(lead);
    EXPECT_EQ(lead->key(), QStringLiteral("lead|3"));
    EXPECT_EQ(lead->side(), InsightSide::opponent);
    // The leader's stars come first, here the opponent's 5 before the clan's 2; a fixed clan-first
    // order would read "2★ x 5★".
    EXPECT_TRUE(lead->textTriple().en.contains(QStringLiteral("5★ x 2★")))
        << lead->textTriple().en.toStdString();
    EXPECT_TRUE(lead->textTriple().en.contains(QStringLiteral("Rivals")));
    // Back to level: no lead item; the clan ahead again: one.
    const LiveWar levelAgain = hit(behind, "#C2", "#O2", 3, 100, 4);
    // Catching up to 5 all ends a lead without giving one to the clan, so there is nothing to
    // announce.
    EXPECT_FALSE(firstOf(step(behind, levelAgain), QStringLiteral("lead")));
    // Two attacks fall into this step and the level score between them is never seen: the
    // snapshots go from 2 against 5 to 6 against 5, which is a lead for the clan.
    const auto back = firstOf(step(behind, hit(levelAgain, "#C3", "#O3", 1, 50, 5)), QStringLiteral("lead"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->side(), InsightSide::clan);
}

// The note gives the share of triples among all attacks of the side that attacked, the new ones
// included.
TEST(LiveCommentary, TripleNotesCountTheAttackingSidesAttacksSoFar)
{
    using namespace live_commentary_test;
    LiveWar before = hit(hit(freshWar(), "#C1", "#O1", 3, 100, 1), "#C2", "#O2", 1, 40, 3);
    before = hit(before, "#O1", "#C1", 1, 40, 2);
    LiveWar after = hit(before, "#C3", "#O3", 3, 100, 5);
    after = hit(after, "#O2", "#C4", 2, 60, 4);
    WarContext context;
    // Eight defences held out of eight make #C4 a strong base, so #O2's two stars on it yield a
    // held item next to the clan's triple in the same step.
    context.defenseRecords.insert(QStringLiteral("#C4"), HoldRecord{8, 8});
    const auto items = step(before, after, {}, context);

    const auto triple = firstOf(items, QStringLiteral("triple"));
    ASSERT_TRUE(triple);
    ASSERT_TRUE(triple->tripleNote());
    // The clan has attacked three times, with triples by #C1 and #C3 and one star by #C2: 2 / 3 is
    // 67%. Counting the earlier snapshot alone would give 1 of 2.
    EXPECT_EQ(*triple->tripleNote(),
              win_predictor::InsightText(QStringLiteral("Taxa de 3★ de Clan: 2 de 3 (67%)"),
                                         QStringLiteral("Clan 3★ rate: 2 of 3 (67%)"),
                                         QStringLiteral("Tasa de 3★ de Clan: 2 de 3 (67%)")));
    {
        engine_test::ScopedLang lang("en");
        EXPECT_TRUE(triple->text().endsWith(QStringLiteral(" · Clan 3★ rate: 2 of 3 (67%)")));
    }
    // The held item is keyed by the attacker, so it takes the attacker's side's note.
    const auto held = firstOf(items, QStringLiteral("held"));
    ASSERT_TRUE(held);
    // The item belongs to the clan, whose #C4 defended, while its note speaks of the opponent's
    // attacks: one star and two stars, so 0 of 2. A note chosen by the item's side would wrongly
    // show the clan's rate.
    EXPECT_EQ(held->side(), InsightSide::clan);
    ASSERT_TRUE(held->tripleNote());
    EXPECT_EQ(held->tripleNote()->en, QStringLiteral("Rivals 3★ rate: 0 of 2 (0%)"));
    // Items of other kinds in this step must stay without a note, so that the rate is not repeated
    // on items that do not tell of a triple or a held base.
    for (const WarInsight &i : items) {
        if (i.kind() != QLatin1String("triple") && i.kind() != QLatin1String("held")) {
            EXPECT_FALSE(i.tripleNote()) << i.key().toStdString();
        }
    }
}

} // namespace war_insights_live_test
