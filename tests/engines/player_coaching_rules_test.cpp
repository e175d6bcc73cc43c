// The coaching rules one by one, at the edges of their thresholds.

#include "data/engines/attack_order.h"
#include "data/engines/player_coaching_rules.h"

#include "engine_builders.h"

#include <gtest/gtest.h>

namespace player_coaching_rules_test {

namespace {

using namespace player_patterns;
using engine_test::Entry;
using engine_test::ScopedLang;
using engine_test::series;
using engine_test::times;

// Groups the mates' attacks by player tag. A tag listed twice would keep only its last list,
// because operator[] assigns over the first.
TeamEntries team(std::initializer_list<std::pair<const char *, QList<PatternAttack>>> list)
{
    TeamEntries t;
    for (const auto &[tag, entries] : list)
        t[QString::fromLatin1(tag)] = entries;
    return t;
}

// Tags and names go through Latin-1, so they must be plain ASCII here: an accented name in a UTF-8
// source would not match the fromUtf8 texts expected below.
TagNames names(std::initializer_list<std::pair<const char *, const char *>> list)
{
    TagNames n;
    for (const auto &[tag, name] : list)
        n[QString::fromLatin1(tag)] = QString::fromLatin1(name);
    return n;
}

// Joins the parts as Entry lists and calls series once on the result, so the attacks form one run
// in the order written. The trend test relies on that order. A single attack is passed as a
// one-element part in braces.
QList<PatternAttack> concat(std::initializer_list<QList<Entry>> parts)
{
    QList<Entry> all;
    for (const auto &p : parts)
        all += p;
    return series(all);
}

// Fixture shared by the rule tests. GoogleTest builds a new one for each test, so nothing found in
// one test reaches the next. Within a test, out must be cleared by hand before another call whose
// findings are to be counted alone.
class CoachingRules : public ::testing::Test {
protected:
    // The rules write their texts while they run, in the language in force at that moment, so
    // English has to be set before the first call.
    ScopedLang lang{"en"};
    QList<PlayerPattern> out;
};

} // namespace

TEST_F(CoachingRules, TeamCountersNameTheArmyThatTriplesTheLayoutAndItsPlayers)
{
    // The player: 1 triple of 2 against the ring (x = 0.5). The team: 3 of 4 with hydra (0.75 ≥ 0.75).
    const QList<PatternAttack> mine =
        series({Entry(3).army("golem").base("ring"), Entry(1).army("golem").base("ring"), Entry(3)});
    // On the ring, hydra has 2 triples of 2 for #M1 and 1 of 2 for #M2, which makes 3 of 4. The
    // closing Entry(1) of each mate has no layout and stays out of that count. Both mates tripled,
    // so both are named in the text and the tip.
    const TeamEntries mates = team(
        {{"#M1",
          series({Entry(3).army("hydra").base("ring"), Entry(3).army("hydra").base("ring"), Entry(1)})},
         {"#M2",
          series({Entry(3).army("hydra").base("ring"), Entry(2).army("hydra").base("ring"), Entry(1)})}});
    coaching::teamCounters(mine, out, mates, names({{"#M1", "Ana"}, {"#M2", "Bia"}}));
    ASSERT_EQ(out.size(), 1);
    const PlayerPattern &p = out.front();
    EXPECT_EQ(p.kind, PatternKind::problem);
    // Ten times the gap between team and player, on top of 20: (0.75 - 0.5) * 10 + 20 = 22.5.
    EXPECT_DOUBLE_EQ(p.score, 22.5);
    EXPECT_EQ(p.baseStyle, QStringLiteral("ring"));
    EXPECT_EQ(p.title, QStringLiteral("Against Ring, the team uses Hydra"));
    // The player's third attack is a triple without a layout. It does not count, or this would
    // read 2 of 3.
    EXPECT_EQ(p.text,
              QString::fromUtf8("Against Ring: 3★ in 1 of 2 attacks, mostly with Golem. The team got 3★ in "
                                "3 of 4 with Hydra (Ana, Bia)."));
    EXPECT_EQ(p.badge, QString::fromUtf8("1/2 · team 3/4"));
    EXPECT_EQ(p.tip, QString::fromUtf8(
                         "Try Hydra against Ring bases in Friendly Challenges, or ask Ana, Bia for tips, "
                         "who tripled that way."));

    // At 3 of 5 (x = 0.6) the player is not judged on that layout.
    out.clear();
    const QList<PatternAttack> better =
        concat({times(3, Entry(3).base("ring")), times(2, Entry(1).base("ring"))});
    coaching::teamCounters(better, out, mates, {});
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(CoachingRules, TeamCountersKeepTheFirstOfEqualArmiesAndIgnoreSingleAttacks)
{
    const QList<PatternAttack> mine = series({Entry(1).base("ring"), Entry(1).base("ring"), Entry(3)});
    // Queen tripled in its one attack, but a single attack is not enough to beat the others. Hydra
    // and golem both stand at 2 of 3, and hydra, which comes first, is kept.
    const TeamEntries mates = team({
        {"#M1", series({Entry(3).army("queen").base("ring"), Entry(3).army("hydra").base("ring"),
                        Entry(3).army("hydra").base("ring"), Entry(1).army("hydra").base("ring")})},
        {"#M2", series({Entry(3).army("golem").base("ring"), Entry(3).army("golem").base("ring"),
                        Entry(1).army("golem").base("ring")})},
    });
    // No names: the tag stands in.
    coaching::teamCounters(mine, out, mates, {});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].title, QStringLiteral("Against Ring, the team uses Hydra"));
    // Same sum as in the test above, with the player at 0: (2/3 - 0) * 10 + 20, about 26.67.
    EXPECT_NEAR(out[0].score, 2.0 / 3.0 * 10 + 20, 1e-9);
    // The player's ring attacks have no army recorded, so the "mostly with" part is dropped.
    EXPECT_EQ(out[0].text,
              QString::fromUtf8("Against Ring: 3★ in 0 of 2 attacks. The team got 3★ in 2 of 3 with Hydra "
                                "(#M1)."));
}

TEST_F(CoachingRules, TeamReferenceIsAMateWithFourEntriesAndFifteenPointsMore)
{
    // The player at 7 of 20 (0.35).
    const QList<PatternAttack> mine = concat({times(7, Entry(3)), times(13, Entry(1))});
    // Two triples of 4 give 0.5, exactly 0.15 above the player's 0.35. Hydra is used twice and
    // golem once, so hydra is the army named. The average time comes from the two triples: (90 +
    // 100) / 2 = 95 s.
    const QList<PatternAttack> reference =
        series({Entry(3).army("hydra").seconds(90), Entry(3).army("hydra").seconds(100),
                Entry(1).army("golem"), Entry(1)});
    const TeamEntries mates = team({{"#M1", series({Entry(3), Entry(3), Entry(3)})}, {"#M2", reference}});
    coaching::teamReference(mine, out, mates, names({{"#M2", "Bia"}}));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, PatternKind::info);
    EXPECT_EQ(out[0].title, QStringLiteral("Team reference: Bia"));
    EXPECT_EQ(out[0].text,
              QString::fromUtf8("Bia gets 3★ in 2 of 4 attacks (50%), vs 35% for this player. Most used "
                                "army: Hydra. Closes 3★ in 95s on average."));
    EXPECT_EQ(out[0].badge, QString::fromUtf8("35% · ref. 50%"));
    EXPECT_FALSE(out[0].tip);
    // Ten times the gap: (0.5 - 0.35) * 10 = 1.5.
    EXPECT_NEAR(out[0].score, 1.5, 1e-9);

    // Below 0.5 there is no reference; the 100% mate has only 3 entries.
    out.clear();
    // #M2 now has 9 of 20 (0.45), only ten points above the player, although it has plenty of
    // entries.
    const TeamEntries weaker = team({{"#M1", series({Entry(3), Entry(3), Entry(3)})},
                                     {"#M2", concat({times(9, Entry(3)), times(11, Entry(1))})}});
    coaching::teamReference(mine, out, weaker, {});
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(CoachingRules, TimeoutsNeedThreeAndAThirdAndAHalfOfTheAttacks)
{
    // 3 of 9 (0.333): nothing, and no entries handed on.
    const QList<PatternAttack> nine =
        concat({times(3, Entry(2).seconds(175)), times(6, Entry(3).seconds(100))});
    // The rule does two things: it adds a finding to out and returns the attacks behind it. When
    // it stays silent it returns nothing, so nearTriples can still count those attacks.
    EXPECT_TRUE(coaching::timeouts(nine, out).isEmpty());
    EXPECT_TRUE(out.isEmpty());

    // 3 of 8 (0.375), one of them at 92%: 3.75 + 1.
    const QList<PatternAttack> eight = concat(
        {{Entry(2, 92).seconds(175)}, times(2, Entry(2).seconds(176)), times(5, Entry(3).seconds(100))});
    const QList<const PatternAttack *> timedOut = coaching::timeouts(eight, out);
    ASSERT_EQ(timedOut.size(), 3);
    // The result points into the list that was passed in and does not copy the attacks, so that
    // list must outlive it and stay unchanged while it is used.
    EXPECT_EQ(timedOut[0], &eight[0]);
    ASSERT_EQ(out.size(), 1);
    EXPECT_DOUBLE_EQ(out[0].score, 4.75);
    EXPECT_EQ(out[0].badge, QStringLiteral("3/8"));
    EXPECT_EQ(out[0].text,
              QString::fromUtf8("3 of 8 attacks ran out of time before the 3★ (1 of them already at 90% or "
                                "more). When it does get 3★, it finishes in 100s on average."));
    EXPECT_TRUE(out[0].tip);

    out.clear();
    const QList<PatternAttack> allHigh = series(times(4, Entry(2, 95).seconds(180)));
    EXPECT_EQ(coaching::timeouts(allHigh, out).size(), 4);
    ASSERT_EQ(out.size(), 1);
    // All 4 timed out, which gives 10, and each of the 4 at 90% or more adds one: 10 + 4 = 14.
    EXPECT_DOUBLE_EQ(out[0].score, 14);
    // No attack here is a triple, so there is no finishing time to average and the second sentence
    // is left out.
    EXPECT_EQ(out[0].text,
              QString::fromUtf8(
                  "4 of 4 attacks ran out of time before the 3★ (all of them already at 90% or more)."));
}

TEST_F(CoachingRules, NearTriplesLeaveOutTheTimedOutAttacks)
{
    // All three two-star attacks are near triples and also timed out, so both rules could claim
    // them.
    const QList<PatternAttack> mine = concat({times(3, Entry(2, 95).seconds(180)), times(5, Entry(3))});
    const QList<const PatternAttack *> timedOut = coaching::timeouts(mine, out);
    ASSERT_EQ(timedOut.size(), 3);
    // Drops the timeouts finding, so that the isEmpty check below speaks for nearTriples alone.
    // The pointers in timedOut refer to mine and are not affected.
    out.clear();
    coaching::nearTriples(mine, out, timedOut);
    EXPECT_TRUE(out.isEmpty());

    // With the timeouts rule silent they count, and the time they took picks the shorter text.
    coaching::nearTriples(mine, out, {});
    ASSERT_EQ(out.size(), 1);
    EXPECT_DOUBLE_EQ(out[0].score, 3);
    // The second number counts the two-star attacks only, not all 8.
    EXPECT_EQ(out[0].badge, QStringLiteral("3/3"));
    EXPECT_EQ(out[0].text, QString::fromUtf8("3 of 3 2★ attacks went past 90% without the 3★."));

    out.clear();
    // Two edges at once: exactly 90% still counts as near, and 174 s still counts as time left,
    // while 175 s was a timeout in the test above. The 80% attack only adds to the total, giving
    // 2/3.
    const QList<PatternAttack> timeLeft =
        series({Entry(2, 95).seconds(150), Entry(2, 90).seconds(174), Entry(2, 80), Entry(3)});
    coaching::nearTriples(timeLeft, out, {});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].badge, QStringLiteral("2/3"));
    EXPECT_TRUE(
        out[0].text.endsWith(QStringLiteral("even with time left: the last part of the base was missing.")));

    // 2 of 6 two-star attacks (0.33) are too few.
    out.clear();
    // Two near triples were enough in the case before, at 2 of 3, so here it is the share that
    // fails and not the count.
    coaching::nearTriples(concat({times(2, Entry(2, 95)), times(4, Entry(2, 80))}), out, {});
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(CoachingRules, ShallowAttacksStopBelowSeventyFivePercent)
{
    // 74.9 sits just under the limit. Two attacks of 8 are already enough for a finding.
    const QList<PatternAttack> mine = concat({times(2, Entry(1, 74.9).army("golem")), times(6, Entry(3))});
    coaching::shallow(mine, out);
    ASSERT_EQ(out.size(), 1);
    // Ten times the share of shallow attacks: 2 / 8 * 10 = 2.5.
    EXPECT_DOUBLE_EQ(out[0].score, 2.5);
    EXPECT_EQ(out[0].badge, QStringLiteral("2/8"));
    EXPECT_EQ(out[0].text,
              QStringLiteral("2 of 8 attacks stopped below 75% destruction (2 of them with Golem)."));

    out.clear();
    // Exactly 75% is not below the limit, so the same 2 of 8 give nothing.
    coaching::shallow(concat({times(2, Entry(1, 75)), times(6, Entry(3))}), out);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(CoachingRules, ArmyAndBaseAskToRecordBelowThreeRecordedEntries)
{
    // One attack has only an army and the other only a layout. Either is enough to count as
    // recorded, which makes 2 of 7, one short of the three needed for a judgement.
    coaching::armyBase(concat({{Entry(3).army("hydra"), Entry(3).base("ring")}, times(5, Entry(3))}), out,
                       {});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, PatternKind::info);
    EXPECT_EQ(out[0].badge, QStringLiteral("2/7 recorded"));
    EXPECT_TRUE(out[0].text.startsWith(
        QStringLiteral("Only 2 of 7 attacks have an army or layout recorded. Record")));
    EXPECT_EQ(out[0].score, 0);
    EXPECT_FALSE(out[0].tip);
}

TEST_F(CoachingRules, ArmyAndBaseFallBackToSingleGroupsWhenEveryPairIsNew)
{
    // Each army and layout pair occurs once, too few to judge. Grouped by army alone, golem has 0
    // of 2 and hydra 2 of 2. Each layout stands at 1 of 2, the same as the overall 50%, and gets
    // no item.
    const QList<PatternAttack> mine =
        series({Entry(3).army("hydra").base("ring"), Entry(3).army("hydra").base("box"),
                Entry(1).army("golem").base("ring"), Entry(1).army("golem").base("box")});
    coaching::armyBase(mine, out, {});
    // The problem comes before the strength although its score is lower (7 against 12): the list
    // is not sorted by score here.
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].kind, PatternKind::problem);
    EXPECT_EQ(out[0].title, QStringLiteral("Not working: Golem"));
    EXPECT_EQ(out[0].text,
              QString::fromUtf8("3★ in 0 of 2 attacks, with 50% average destruction. Across all recorded "
                                "attacks, 3★ comes in 50%."));
    EXPECT_EQ(out[0].badge, QString::fromUtf8("3★ 0/2"));
    EXPECT_EQ(out[0].tip,
              QStringLiteral("Practice Golem in Friendly Challenges before using it in war again."));
    // The overall rate of 0.5 gives 5, and the group's 2 attacks add 2.
    EXPECT_DOUBLE_EQ(out[0].score, 7);
    EXPECT_EQ(out[1].kind, PatternKind::strength);
    EXPECT_EQ(out[1].title, QStringLiteral("Works: Hydra"));
    // Hydra's full rate gives 10, and its 2 attacks add 2.
    EXPECT_DOUBLE_EQ(out[1].score, 12);
    EXPECT_FALSE(out[1].tip);
}

TEST_F(CoachingRules, ArmyAndBaseSkipTheNotWorkingItemOnACoveredLayoutButNotTheWorksItem)
{
    // Two pairs have three attacks, so pairs are judged this time and not single groups. Hydra
    // against box has just one attack: it gets no item of its own but is still offered as the
    // alternative to golem. Overall there are 4 triples of 7, or 57%.
    const QList<PatternAttack> mine = concat({times(3, Entry(3).army("hydra").base("ring")),
                                              times(3, Entry(1).army("golem").base("box")),
                                              {Entry(3).army("hydra").base("box")}});
    coaching::armyBase(mine, out, {});
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].title, QStringLiteral("Not working: Golem vs Box"));
    EXPECT_EQ(out[0].text,
              QString::fromUtf8("3★ in 0 of 3 attacks, with 50% average destruction. Across all recorded "
                                "attacks, 3★ comes in 57%. Against Box, Hydra got 3★ in 1 of 1."));
    EXPECT_EQ(out[0].tip,
              QStringLiteral("Against Box bases, bring Hydra, or practice Golem on that kind of base in "
                             "Friendly Challenges before using it in war again."));
    EXPECT_NEAR(out[0].score, 4.0 / 7.0 * 10 + 3, 1e-9);
    EXPECT_EQ(out[1].title, QStringLiteral("Works: Hydra vs Ring"));
    EXPECT_DOUBLE_EQ(out[1].score, 13);

    out.clear();
    // The last argument holds layouts that are already covered. Only the problem on box goes; the
    // strength on ring stays.
    coaching::armyBase(mine, out, {QStringLiteral("box")});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].title, QStringLiteral("Works: Hydra vs Ring"));

    out.clear();
    // Takes over from the fixture's English for the rest of this test, so the same attacks now
    // give a Portuguese title.
    ScopedLang pt("pt");
    coaching::armyBase(mine, out, {});
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].title, QStringLiteral("Não rende: Golem contra Box"));
}

TEST_F(CoachingRules, FormatsCompareFormatsOfThreeEntriesOrMore)
{
    // 5v5 at 2.4 stars per attack, 15v15 at 2.0; the 10v10 pair of zeros never takes part.
    const QList<PatternAttack> mine =
        series({Entry(3), Entry(3), Entry(2), Entry(2), Entry(2), Entry(2).size(15), Entry(2).size(15),
                Entry(2).size(15), Entry(0).size(10), Entry(0).size(10)});
    coaching::formats(mine, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, PatternKind::info);
    EXPECT_EQ(out[0].title, QStringLiteral("Better in 5v5"));
    // 5v5 has 3 + 3 + 2 + 2 + 2 = 12 stars in 5 attacks, or 2.4. Entries without a size count as
    // 5v5. The score is the difference in stars per attack, 2.4 - 2.0 = 0.4.
    EXPECT_EQ(out[0].text,
              QString::fromUtf8("In 5v5: 2.4★ per attack, 3★ in 2 of 5. In 15v15: 2.0★ per attack, 3★ in 0 "
                                "of 3."));
    EXPECT_EQ(out[0].badge, QString::fromUtf8("5v5 2.4★ · 15v15 2.0★"));
    EXPECT_NEAR(out[0].score, 0.4, 1e-9);
    EXPECT_FALSE(out[0].tip);
    {
        // The inner scope limits Portuguese to this block. It changes the decimal sign too, not
        // only the words: 2,4 for 2.4.
        ScopedLang pt("pt");
        QList<PlayerPattern> ptOut;
        coaching::formats(mine, ptOut);
        ASSERT_EQ(ptOut.size(), 1);
        EXPECT_EQ(ptOut[0].badge, QString::fromUtf8("5v5 2,4★ · 15v15 2,0★"));
    }

    out.clear();
    // With one triple in 15v15 the averages are 2.4 and 7 / 3, about 2.33. Both formats have
    // enough entries, but the difference is too small to report.
    coaching::formats(series({Entry(3), Entry(3), Entry(2), Entry(2), Entry(2), Entry(3).size(15),
                              Entry(2).size(15), Entry(2).size(15)}),
                      out);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(CoachingRules, AttackOrderNamesTheWeakerRoleWithItsAdvice)
{
    // Slot 1 of 5 opens and slot 5 of 5 closes. The attack from slot 3 and the one without a slot
    // belong to neither role, so the closer stays at 1 of 3 although two more attacks failed to
    // triple.
    const QList<PatternAttack> mine =
        series({Entry(3).slot(1, 5), Entry(3).slot(1, 5), Entry(3).slot(1, 5), Entry(3).slot(5, 5),
                Entry(1).slot(5, 5), Entry(1).slot(5, 5), Entry(1).slot(3, 5), Entry(1)});
    coaching::order(mine, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, PatternKind::problem);
    EXPECT_EQ(out[0].title, QStringLiteral("Weaker closing for the clan"));
    EXPECT_EQ(out[0].text,
              QString::fromUtf8("3★ in 3/3 (100%) opening for the clan, but 1/3 (33%) closing for the "
                                "clan."));
    EXPECT_EQ(out[0].badge, QStringLiteral("1/3"));
    EXPECT_NEAR(out[0].score, 2.0, 1e-9);
    // Compared with the shared advice for the role and not with a written text, so rewording that
    // advice does not break this test.
    EXPECT_EQ(out[0].tip, AttackOrder::tipForRole(OrderRole::closer));

    // One role with three entries is not a comparison.
    out.clear();
    coaching::order(series({Entry(3).slot(1, 5), Entry(3).slot(1, 5), Entry(3).slot(1, 5),
                            Entry(1).slot(5, 5), Entry(1).slot(5, 5)}),
                    out);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(CoachingRules, TrendComparesTheLastFourWithTheEarlierEntries)
{
    const QList<Entry> earlier = times(4, Entry(2, 80));
    // Seven entries leave only three before the last four, which is not enough to compare.
    coaching::trend(concat({times(3, Entry(2, 80)), {Entry(3), Entry(3), Entry(2, 80), Entry(2, 80)}}), out);
    EXPECT_TRUE(out.isEmpty());

    // The newest attacks come last in the list. The last four average (3 + 3 + 2 + 2) / 4 = 2.5
    // stars and (100 + 100 + 80 + 80) / 4 = 90%, against 2.0 and 80% before.
    coaching::trend(concat({earlier, {Entry(3), Entry(3), Entry(2, 80), Entry(2, 80)}}), out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, PatternKind::strength);
    EXPECT_EQ(out[0].title, QStringLiteral("Trending up lately"));
    EXPECT_EQ(out[0].text,
              QString::fromUtf8("Last 4 attacks: 2.5★ per attack and 90% average destruction. The 4 "
                                "before: 2.0★ and 80%."));
    EXPECT_EQ(out[0].badge, QString::fromUtf8("2.5★ · before 2.0★"));
    EXPECT_FALSE(out[0].tip);
    EXPECT_DOUBLE_EQ(out[0].score, 5);

    out.clear();
    // Stars are level at 2.0 on both sides, so the fall from 92% to 80% destruction is enough by
    // itself to report a downward trend.
    coaching::trend(concat({times(4, Entry(2, 92)), times(4, Entry(2, 80))}), out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].kind, PatternKind::problem);
    EXPECT_EQ(out[0].title, QStringLiteral("Trending down lately"));
    EXPECT_TRUE(out[0].tip);
    EXPECT_DOUBLE_EQ(out[0].score, 3);
}

} // namespace player_coaching_rules_test
