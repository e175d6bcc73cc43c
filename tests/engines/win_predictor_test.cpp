/*
 * Checks the war win predictor from its public entry points down to its simulation core, mostly
 * through tables of cases run in a loop. Small builders make a live war and a history of samples
 * per player; WinPredictor::predict turns both into a chance for clan, opponent and draw, or into
 * nothing. The Side tests look at the stage in between: best values per base, time used, attacks
 * left and the samples they draw from. Results are seeded from the state of the war, so the
 * fixture war can be compared exactly with a pinned value. History keys go through
 * tag_form::request wherever a tag may hold the letter O.
 */
#include "allocation_counter.h"
#include "core/tag_form.h"
#include "war_builder.h"

#include "data/engines/win_predictor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace win_predictor_test {

using namespace engines_test;
using win_predictor::Result;
using win_predictor::Side;
using win_predictor::WinChance;
using win_predictor::WinPredictor;
namespace sim = win_predictor::sim;

namespace {

// Both sides' rosters with the given attacks, each member attacking the same-numbered base.
struct Made {
    qint64 stars = 0;
    double destruction = 0;
    // Seconds of the first attack. With the default second attack of 60 seconds a side of five
    // uses 5 * (120 + 60) = 900 seconds.
    qint64 duration = 120;
};

// Every member of a side makes both attacks on the base of its own number: the first as given, the
// second a 0-star, 0 % hit (it never raises the best values but adds its duration).
QList<LiveMember> allMade(const QString &own, const QString &other, const QList<Made> &first,
                          qint64 secondDuration = 60)
{
    QList<LiveMember> out;
    for (int i = 0; i < 5; ++i) {
        const QString target = QLatin1Char('#') + other + QString::number(i + 1);
        // value(i) yields a default Made past the end of the list, so a short list leaves the
        // remaining members with a 0-star, 0 % first attack instead of reading out of range.
        const Made m = first.value(i);
        // Two attacks per member leave nobody with an attack to play in a war of two attacks each;
        // tests that need one left remove it afterwards.
        out.append(member(
            QLatin1Char('#') + own + QString::number(i + 1),
            {attack(target, m.stars, m.destruction, m.duration), attack(target, 0, 0, secondDuration)}));
    }
    return out;
}

// The same first attack for all five members, so side totals are five times the arguments:
// uniform(2, 70) is 10 stars and 350 %.
QList<Made> uniform(qint64 stars, double destruction, qint64 duration = 120)
{
    return QList<Made>(5, Made{stars, destruction, duration});
}

// Samples for every member of both rosters.
AttackHistory everyone(const QList<AttackSample> &list)
{
    // The keys are put into request form here, because the lookup reads the letter O as 0 and a
    // plain "#O1" key would not match it.
    AttackHistory h;
    for (const QString &p : {QStringLiteral("C"), QStringLiteral("O")}) {
        for (int i = 1; i <= 5; ++i)
            h.insert(tag_form::request(QLatin1Char('#') + p + QString::number(i)), list);
    }
    return h;
}

// The fields are stars, destruction, duration, the attack's order in its war and the number of
// attacks there; an order of 0 means it has none. Five samples are more than the three a member
// with attacks left needs, so a refused war in the tests below is refused for another reason.
const QList<AttackSample> kMixed{
    {3, 100, 90, 1, 10}, {2, 80, 170, 4, 10}, {1, 50, 180, 8, 10}, {2, 70, 160, 0, 0}, {0, 30, 100, 10, 10}};

} // namespace

TEST(WinPredictorTest, EdgeCasesOfTheWarAndItsAttacks)
{
    // The war is a function, so each row builds its own when its turn comes. An expected
    // std::nullopt means that predict must give no chance at all, which is different from a draw.
    struct Case {
        const char *name;
        std::function<LiveWar()> war;
        AttackHistory history;
        std::optional<WinChance> expected;
    };
    const QString C = QStringLiteral("C"), O = QStringLiteral("O");
    // Nobody has attacked yet, so all members still need samples, and the state given is the only
    // thing that varies.
    auto fresh = [&](const QString &state) {
        return war(side(QStringLiteral("#CLAN"), roster(C)), side(QStringLiteral("#OPP"), roster(O)), state);
    };
    // A finished war: both rosters have made two attacks each. The last two arguments change only
    // the time a side used, by five seconds for each second given.
    auto made = [&](QList<Made> clan, QList<Made> opponent, qint64 clanSecond = 60,
                    qint64 opponentSecond = 60) {
        return war(side(QStringLiteral("#CLAN"), allMade(C, O, clan, clanSecond)),
                   side(QStringLiteral("#OPP"), allMade(O, C, opponent, opponentSecond)));
    };
    // Clan: three stars on every base. Opponent: only the first two members attacked.
    auto clanFar = [&](int opponentAttacksLeft) {
        // The clan stands at 15 stars and 500 %, the opponent at 0 with its attacks made.
        LiveWar w = made(uniform(3, 100), uniform(0, 0));
        // Takes attacks back from the last member upwards, two per member: i = 0 and 1 hit index
        // 4, i = 2 and 3 hit index 3. With 10 nobody of the opponent has attacked; with 1 only the
        // last member has one attack left. More than 10 would index below zero.
        for (int i = 0; i < opponentAttacksLeft; ++i)
            w.opponent.members[4 - i / 2].attacks.removeLast();
        return w;
    };

    // Rows fall into three groups: wars that get no chance, finished wars decided by comparing
    // totals, and open wars where the cap on a sure win matters. The finished ones pass an empty
    // history, since no member needs samples.
    const Case cases[] = {
        {"an ended war", [&] { return fresh(QStringLiteral("warEnded")); }, everyone(kMixed), std::nullopt},
        {"an unknown state", [&] { return fresh(QStringLiteral("notInWar")); }, everyone(kMixed),
         std::nullopt},
        {"a war under the usual rules",
         [&] {
             LiveWar w = fresh(QStringLiteral("inWar"));
             w.battleModifier = QStringLiteral("none");
             return w;
         },
         everyone(kMixed), std::nullopt},
        {"a league war",
         [&] {
             LiveWar w = fresh(QStringLiteral("inWar"));
             w.warType = QStringLiteral("league");
             return w;
         },
         everyone(kMixed), std::nullopt},
        {"team size 4",
         [&] {
             LiveWar w = fresh(QStringLiteral("inWar"));
             // The rosters still hold five members each, so the size field alone has to make
             // predict refuse.
             w.teamSize = 4;
             return w;
         },
         everyone(kMixed), std::nullopt},
        {"team size 6",
         [&] {
             LiveWar w = fresh(QStringLiteral("preparation"));
             w.teamSize = 6;
             return w;
         },
         everyone(kMixed), std::nullopt},
        {"no attacks per member",
         [&] {
             LiveWar w = fresh(QStringLiteral("inWar"));
             // With zero attacks allowed nobody would have one left, and the war would otherwise
             // look finished.
             w.attacksPerMember = 0;
             return w;
         },
         everyone(kMixed), std::nullopt},
        {"a member with an attack left and two samples",
         [&] {
             LiveWar w = made(uniform(2, 60), uniform(2, 60));
             // Only #O4 has an attack to play, so its two samples alone decide that there is no
             // chance to give, however many samples the others have.
             w.opponent.members[3].attacks.removeLast();
             return w;
         },
         [] {
             AttackHistory h = everyone(samples(300, 2, 70));
             // insert replaces the 300 samples stored under the same key, leaving exactly two, one
             // short of the minimum.
             h.insert(tag_form::request(QStringLiteral("#O4")), samples(2, 2, 70));
             return h;
         }(),
         std::nullopt},
        {"members with all attacks made need no samples",
         [&] {
             LiveWar w = made(uniform(2, 60), uniform(2, 60));
             // The history below holds #O4 alone. The other nine members are absent from it, which
             // must not matter because their attacks are made.
             w.opponent.members[3].attacks.removeLast();
             return w;
         },
         AttackHistory{{tag_form::request(QStringLiteral("#O4")), samples(3, 3, 100, 10)}},
         // The one attack left is a sure third star on the clan's weakest base: the opponent leads.
         WinChance{0.01, 0.99, 0}},
        {"all made: fewer stars loses",
         [&] {
             // The clan has 10 stars and 495 %, the opponent 11 stars and 250 %: one star
             // outweighs any lead in destruction.
             return made(uniform(2, 99), {{3, 10}, {2, 60}, {2, 60}, {2, 60}, {2, 60}});
         },
         {},
         WinChance{0, 1, 0}},
        {"all made: more stars wins",
         [&] {
             return made({{3, 10}, {2, 60}, {2, 60}, {2, 60}, {2, 60}}, uniform(2, 90));
         },
         {},
         WinChance{1, 0, 0}},
        {"all made: equal stars, higher destruction",
         [&] { return made(uniform(2, 70.5), uniform(2, 70.4)); },
         {},
         WinChance{1, 0, 0}},
        {"all made: destruction 2e-9 apart still counts",
         [&] {
             // The totals are 350.000000002 and 350, more than the 1e-9 tolerance apart. The clan
             // used 5 * (120 + 300) = 2100 seconds against 900, so it would lose if time were
             // consulted.
             return made({{2, 70.000000002}, {2, 70}, {2, 70}, {2, 70}, {2, 70}}, uniform(2, 70), 300, 60);
         },
         {},
         WinChance{1, 0, 0}},
        {"all made: destruction within 1e-9, less time wins",
         [&] {
             // The totals differ by 5e-10 and count as equal, so time decides: 5 * (120 + 59) =
             // 895 seconds against 900.
             return made({{2, 70.0000000005}, {2, 70}, {2, 70}, {2, 70}, {2, 70}}, uniform(2, 70), 59, 60);
         },
         {},
         WinChance{1, 0, 0}},
        {"all made: destruction within 1e-9, more time loses",
         [&] {
             // The same totals with the times the other way round, 905 seconds against 900. The
             // tiny lead in destruction must not save the clan.
             return made({{2, 70.0000000005}, {2, 70}, {2, 70}, {2, 70}, {2, 70}}, uniform(2, 70), 61, 60);
         },
         {},
         WinChance{0, 1, 0}},
        {"all made: everything equal is a draw",
         [&] { return made(uniform(2, 70), uniform(2, 70)); },
         {},
         WinChance{0, 0, 1}},
        {"a sure win is capped while the opponent can still catch up", [&] { return clanFar(10); },
         everyone(samples(3, 0, 10)), WinChance{0.99, 0.01, 0}},
        {"an uncatchable lead is certain", [&] { return clanFar(1); }, everyone(samples(3, 3, 100)),
         WinChance{1, 0, 0}},
    };
    // The last two rows differ in what the opponent can still gain. Ten attacks on five bases
    // without stars could add 15 and reach the clan's 15, so 0.99 is the limit; a single attack
    // adds at most 3, and the lead is reported as a full 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = WinPredictor::predict(c.war(), c.history);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        // Both are empty here, as the assertion above has shown, and reading either value would be
        // undefined.
        if (!got)
            continue;
        EXPECT_NEAR(got->clan, c.expected->clan, 1e-12);
        EXPECT_NEAR(got->opponent, c.expected->opponent, 1e-12);
        EXPECT_NEAR(got->draw, c.expected->draw, 1e-12);
        // The tolerance above would accept a draw slightly below zero left by rounding, so the
        // lower bound is checked on its own.
        EXPECT_GE(got->draw, 0.0);
    }
}

TEST(WinPredictorTest, TheCapMovesTheExcessToTheOtherSideNotToTheDraw)
{
    // Wins are out of 2000 rounds; the rounds won by neither side are draws. 1985 to 0 leaves 15
    // draws, which is 0.0075.
    struct Case {
        int clanWins;
        int opponentWins;
        bool capApplies;
        WinChance expected;
    };
    // With the cap, 1985 wins are 0.9925, cut to 0.99; the excess of 0.0025 goes to the opponent
    // and the draw stays at 0.0075. 1980 wins are exactly 0.99 and lose nothing. Without the cap
    // 1990 wins stay at 0.995.
    const Case cases[] = {
        {1990, 10, true, {0.99, 0.01, 0}},       {10, 1990, true, {0.01, 0.99, 0}},
        {1990, 10, false, {0.995, 0.005, 0}},    {1980, 20, true, {0.99, 0.01, 0}},
        {1985, 0, true, {0.99, 0.0025, 0.0075}}, {2000, 0, true, {0.99, 0.01, 0}},
        {1000, 600, true, {0.5, 0.3, 0.2}},      {0, 0, true, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clanWins << "/" << c.opponentWins << " cap " << c.capApplies);
        // capApplies is passed in directly, so the arithmetic is tested apart from the decision
        // whether the trailing side can still catch up.
        const WinChance got = sim::chanceOf(sim::Tally{c.clanWins, c.opponentWins, 2000}, c.capApplies);
        EXPECT_NEAR(got.clan, c.expected.clan, 1e-12);
        EXPECT_NEAR(got.opponent, c.expected.opponent, 1e-12);
        EXPECT_NEAR(got.draw, c.expected.draw, 1e-12);
        EXPECT_GE(got.draw, 0.0);
    }
}

TEST(WinPredictorTest, TheFixtureWarGivesItsPinnedChanceEveryTime)
{
    const LiveWar w = fixtureWar();
    const AttackHistory history = toHistory(predictor_fixture::history());
    // Pinned: the Windows cross build prints the same (see the predictor probe test).
    const WinChance pinned{607.0 / 2000, 1393.0 / 2000, 0};
    // Repeated calls must not influence each other: a generator or buffer that kept its state
    // between calls would change a later result. The comparison is exact, without a tolerance.
    for (int i = 0; i < 100; ++i) {
        const auto got = WinPredictor::predict(w, history);
        ASSERT_TRUE(got);
        ASSERT_EQ(*got, pinned) << "call " << i;
    }
    // The simulation core alone, on the fixture's own types, gives the same.
    EXPECT_EQ(sim::predict(predictor_fixture::clan(), predictor_fixture::opponent(),
                           predictor_fixture::kAttacksPerMember, predictor_fixture::history(),
                           predictor_fixture::poolKeys()),
              pinned);

    // Another state of the war seeds another draw.
    LiveWar later = w;
    // Uses one of the two attacks #C4 had left and puts a first star on #O5, so the best values,
    // the time used and the attacks still to play all change.
    later.clan.members[3].attacks.append(attack(QStringLiteral("#O5"), 1, 40, 170));
    const auto moved = WinPredictor::predict(later, history);
    ASSERT_TRUE(moved);
    EXPECT_NE(*moved, pinned);
}

TEST(WinPredictorTest, SamplesReadWhereTheHistoryKeepsThemGiveWhatACopiedHistoryGives)
{
    // predict(war, history) draws from the pool's forms of the samples, or from its own where a
    // member is not pooled (an empty tag); prepare() copies the whole history first.
    AttackHistory history = toHistory(predictor_fixture::history());
    // Samples with impossible stars and destruction, and a NaN below, have to be read alike on
    // both paths; limiting them on only one would make the results differ.
    history[tag_form::request(QStringLiteral("#O2"))].append(AttackSample{7, 250, 140, 3, 10});
    history[QStringLiteral("#C3")].append(AttackSample{-2, std::nan(""), 90, 0, 0});
    // The key under which a member with an empty tag finds its samples. Without it the unnamed war
    // would give no chance, and the count at the end would fail.
    history.insert(QStringLiteral("#"), kMixed);
    LiveWar unnamed = fixtureWar();
    unnamed.clan.members[3].tag = QString();

    std::vector<LiveWar> states;
    for (const LiveWar &base : {fixtureWar(), unnamed}) {
        // The war as it stands, and with each made attack taken back in turn.
        states.push_back(base);
        // A pointer to member picks the side, so the same loops serve clan and opponent and can be
        // applied to the copy as well as to the base.
        for (LiveWarSide LiveWar::*s : {&LiveWar::clan, &LiveWar::opponent}) {
            for (qsizetype m = 0; m < (base.*s).members.size(); ++m) {
                for (qsizetype a = 0; a < (base.*s).members[m].attacks.size(); ++a) {
                    // A fresh copy for each removal, so every state lacks exactly one attack and
                    // the loop bounds, read from base, stay valid.
                    LiveWar w = base;
                    (w.*s).members[m].attacks.removeAt(a);
                    states.push_back(w);
                }
            }
        }
    }
    // Two empty results compare equal, so the states that gave a chance are counted to show that
    // the comparison was made on real values.
    int predicted = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        const auto direct = WinPredictor::predict(states[i], history);
        EXPECT_EQ(direct, WinPredictor::predict(states[i], WinPredictor::prepare(states[i], history)))
            << "state " << i;
        predicted += direct ? 1 : 0;
    }
    EXPECT_EQ(predicted, int(states.size()));
}

TEST(WinPredictorTest, TagsAreReadInTheEnginesKeyForm)
{
    // Lower case, blanks, no "#": the same war as the fixture, the same chance.
    LiveWar w = fixtureWar();
    for (LiveWarSide *s : {&w.clan, &w.opponent}) {
        for (LiveMember &m : s->members) {
            // mid(1) drops the "#" and the blanks are added around the rest: "#C1" becomes "  c1
            // ". The attacked tags keep their "#" and change only in case.
            m.tag = QStringLiteral("  ") + m.tag.mid(1).toLower() + QStringLiteral(" ");
            for (LiveAttack &a : m.attacks)
                a.defenderTag = a.defenderTag.toLower();
        }
    }
    const AttackHistory history = toHistory(predictor_fixture::history());
    EXPECT_EQ(WinPredictor::predict(w, history), WinPredictor::predict(fixtureWar(), history));
}

// The history is keyed as the repository keys its reply (O read as 0); a member whose tag keeps the
// letter O, as a mistyped tag does, still finds its samples.
TEST(WinPredictorTest, AMemberTagWithTheLetterOFindsItsHistory)
{
    const AttackHistory history = toHistory(predictor_fixture::history());
    const std::optional<WinChance> expected = WinPredictor::predict(fixtureWar(), history);
    // Without this the rows below could pass by comparing one empty result with another.
    ASSERT_TRUE(expected.has_value());
    struct Case {
        const char *name;
        // Applied to member tags and attacked tags alike, so each attack still names a base of the
        // roster after the change.
        std::function<QString(QString)> typed;
    };
    const Case cases[] = {
        {"the letter O as the fixture has it", [](QString t) { return t; }},
        {"a zero in its place", [](QString t) { return t.replace(QLatin1Char('O'), QLatin1Char('0')); }},
        {"lower case", [](QString t) { return t.toLower(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveWar w = fixtureWar();
        for (LiveWarSide *s : {&w.clan, &w.opponent}) {
            for (LiveMember &m : s->members) {
                m.tag = c.typed(m.tag);
                for (LiveAttack &a : m.attacks)
                    a.defenderTag = c.typed(a.defenderTag);
            }
        }
        EXPECT_EQ(WinPredictor::predict(w, history), expected);
        // Every member of both rosters has samples.
        EXPECT_EQ(WinPredictor::prepare(w, history).history.size(), size_t(w.clan.members.size() + w.opponent.members.size()));
    }
}

TEST(WinPredictorTest, LiveAttacksAreLimitedToThreeStarsAndFullDestruction)
{
    LiveWar w = fixtureWar();
    // Copied before w is changed below. Afterwards w holds the values at the limits and odd holds
    // those beyond them, for the same two attacks.
    LiveWar odd = w;
    // #C1 hit #O2 for 3 stars, 100 %; as sent with impossible values it must read the same.
    odd.clan.members[0].attacks[0].stars = 7;
    odd.clan.members[0].attacks[0].destructionPercentage = 250;
    // #O5 hit #C2 for 1 star, 38 %; below zero reads 0 and 0 %.
    w.opponent.members[4].attacks[0].stars = 0;
    w.opponent.members[4].attacks[0].destructionPercentage = 0;
    odd.opponent.members[4].attacks[0].stars = -4;
    odd.opponent.members[4].attacks[0].destructionPercentage = -10;
    const AttackHistory history = toHistory(predictor_fixture::history());
    ASSERT_TRUE(WinPredictor::predict(w, history));
    EXPECT_EQ(WinPredictor::predict(odd, history), WinPredictor::predict(w, history));

    // Equal chances alone would not show which values were used, so the side is built directly.
    // Index 1 is the second base, #O2, hit for 7 stars and 250 %.
    const auto side = Side::of(odd.clan, odd.opponent, 2, history);
    ASSERT_TRUE(side);
    EXPECT_EQ(side->bestStars()[1], 3);
    EXPECT_EQ(side->bestDestruction()[1], 100.0);
}

TEST(WinPredictorTest, PlayerTagsListBothRostersAsTheyStand)
{
    LiveWar w = war(side(QStringLiteral("#A"),
                         {member(QStringLiteral(" #c1")), member(QString()), member(QStringLiteral("C2"))}),
                    side(QStringLiteral("#B"), {member(QStringLiteral("#O1"))}));
    // The clan comes first, then the opponent. Blanks, case and a missing "#" are left alone, and
    // only the member with an empty tag is skipped.
    EXPECT_EQ(WinPredictor::playerTags(w),
              (QStringList{QStringLiteral(" #c1"), QStringLiteral("C2"), QStringLiteral("#O1")}));
}

TEST(WinPredictorSideTest, BuildsBestValuesTimeAndPendingAttacks)
{
    const LiveWar w = fixtureWar();
    const AttackHistory history = toHistory(predictor_fixture::history());
    const auto clan = Side::of(w.clan, w.opponent, 2, history);
    ASSERT_TRUE(clan);
    // One entry per base of the opponent, in roster order; a base nobody has hit stands at 0.
    EXPECT_EQ(clan->bestStars(), (std::vector<std::int64_t>{2, 3, 1, 2, 0}));
    EXPECT_EQ(clan->bestDestruction(), (std::vector<double>{88, 100, 45.5, 71, 0}));
    // The hit on a tag outside the roster adds its 30 seconds all the same.
    EXPECT_EQ(clan->timeUsed(), 95 + 174 + 180 + 160 + 30);
    // The list has one entry per attack left, not per member, so #C4 appears twice. The index
    // taken by plainSamples and weightedSamples counts in this list: 2 is the first entry of #C4.
    QStringList pending;
    for (const LiveMember &m : clan->pendingMembers())
        pending.append(m.tag);
    EXPECT_EQ(pending, (QStringList{QStringLiteral("#C2"), QStringLiteral("#C3"), QStringLiteral("#C4"),
                                    QStringLiteral("#C4"), QStringLiteral("#C5")}));
    EXPECT_EQ(clan->plainSamples(2), history.value(QStringLiteral("#C4")));
    EXPECT_EQ(clan->stars(), 8);
    EXPECT_DOUBLE_EQ(clan->destruction(), 304.5);
    // Gains 1, 0, 2, 1, 3: the five attacks left could add all seven.
    EXPECT_EQ(clan->maxGain(), 7);

    // The state hash follows the state, not the object.
    const auto again = Side::of(w.clan, w.opponent, 2, history);
    EXPECT_EQ(again->stateHash(), clan->stateHash());
    LiveWar slower = w;
    // One second more is enough to change the hash, so time used belongs to the state that seeds
    // the simulation.
    slower.clan.members[4].attacks[0].duration += 1;
    EXPECT_NE(Side::of(slower.clan, slower.opponent, 2, history)->stateHash(), clan->stateHash());
}

TEST(WinPredictorSideTest, LiveAttackDurationsAreHeldTo32BitsLikeTheSamples)
{
    const LiveWar w = fixtureWar();
    const AttackHistory history = toHistory(predictor_fixture::history());
    // Values beyond 32 bits are held at the nearest limit instead of wrapping: hi + 1 reads as
    // 2147483647, not as a negative number.
    const std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    struct Case {
        qint64 duration;
        std::int64_t read;
    };
    for (const Case c : {Case{std::numeric_limits<qint64>::max(), hi}, Case{hi + 1, hi},
                         Case{std::numeric_limits<qint64>::min(), -hi - 1}, Case{95, 95}}) {
        SCOPED_TRACE(c.duration);
        // The first two attacks take that length: a sum of 64-bit durations would overflow.
        LiveWar odd = w;
        // Two durations at the upper limit add up to 4294967294, which no longer fits 32 bits, so
        // the sum itself is kept in 64.
        std::int64_t expected = 0;
        int changed = 0;
        for (LiveMember &m : odd.clan.members) {
            for (LiveAttack &a : m.attacks) {
                // Only the first two attacks in roster order are changed; the rest count with
                // their own durations.
                if (changed < 2) {
                    a.duration = c.duration;
                    ++changed;
                    expected += c.read;
                } else {
                    expected += a.duration;
                }
            }
        }
        // Makes sure the fixture had two attacks to change, or the overflow would not be
        // exercised.
        ASSERT_EQ(changed, 2);
        const auto clan = Side::of(odd.clan, odd.opponent, 2, history);
        ASSERT_TRUE(clan);
        EXPECT_EQ(clan->timeUsed(), expected);
        EXPECT_EQ(sim::to32(c.duration), c.read);
    }
}

TEST(WinPredictorSideTest, TheStateAloneIsTheSameSideWithoutItsDraws)
{
    const LiveWar w = fixtureWar();
    AttackHistory history = toHistory(predictor_fixture::history());
    // Each side is built once as attacker and once as the side attacked.
    for (const auto &[a, b] : {std::pair(&w.clan, &w.opponent), std::pair(&w.opponent, &w.clan)}) {
        const auto full = Side::of(*a, *b, 2, history);
        const auto state = Side::stateOf(*a, *b, 2, history);
        ASSERT_TRUE(full && state);
        EXPECT_TRUE(full->simulation().drawable());
        EXPECT_FALSE(state->simulation().drawable());
        EXPECT_EQ(state->bestStars(), full->bestStars());
        EXPECT_EQ(state->bestDestruction(), full->bestDestruction());
        EXPECT_EQ(state->timeUsed(), full->timeUsed());
        EXPECT_EQ(state->stateHash(), full->stateHash());
        EXPECT_EQ(state->maxGain(), full->maxGain());
        ASSERT_EQ(state->pendingMembers(), full->pendingMembers());
        for (qsizetype i = 0; i < full->pendingMembers().size(); ++i) {
            EXPECT_EQ(state->plainSamples(i), full->plainSamples(i));
            // stateOf leaves out the weighted lists that draws are taken from but keeps the plain
            // ones, which is why its simulation is not drawable.
            EXPECT_TRUE(state->weightedSamples(i).isEmpty());
            EXPECT_FALSE(full->weightedSamples(i).isEmpty());
        }
    }
    // A member with attacks left and two samples: neither can be built.
    history[QStringLiteral("#C4")].resize(2);
    EXPECT_FALSE(Side::of(w.clan, w.opponent, 2, history));
    EXPECT_FALSE(Side::stateOf(w.clan, w.opponent, 2, history));
}

TEST(WinPredictorSideTest, MaxGainSumsTheLargestGainsOfThePendingAttacks)
{
    // Three bases at best stars 3, 1 and 0; #A2's hits land outside the roster.
    const LiveWarSide bases =
        side(QStringLiteral("#B"),
             {member(QStringLiteral("#B1")), member(QStringLiteral("#B2")), member(QStringLiteral("#B3"))});
    const LiveWarSide attackers =
        side(QStringLiteral("#A"), {member(QStringLiteral("#A1"), {attack(QStringLiteral("#B1"), 3, 100),
                                                                   attack(QStringLiteral("#B2"), 1, 40)}),
                                    member(QStringLiteral("#A2"), {attack(QStringLiteral("#X"), 3, 100),
                                                                   attack(QStringLiteral("#X"), 3, 100)}),
                                    member(QStringLiteral("#A3"))});
    AttackHistory history;
    for (const QString &t : {QStringLiteral("#A1"), QStringLiteral("#A2"), QStringLiteral("#A3")})
        history.insert(t, samples(3, 1, 50));
    struct Case {
        qint64 attacksPerMember;
        qsizetype pending;
        qint64 maxGain;
    };
    // The gains possible are 0, 2 and 3. With one attack each only #A3 has one left and takes the
    // 3; with two it has two, 3 + 2 = 5. With three there are five attacks left but no further
    // gain, so it stays 5. In the first row #A1 and #A2 have made more than allowed, which counts
    // as none left.
    for (const Case c : {Case{1, 1, 3}, Case{2, 2, 5}, Case{3, 5, 5}}) {
        SCOPED_TRACE(c.attacksPerMember);
        const auto s = Side::of(attackers, bases, c.attacksPerMember, history);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->bestStars(), (std::vector<std::int64_t>{3, 1, 0}));
        EXPECT_EQ(s->pendingMembers().size(), c.pending);
        EXPECT_EQ(s->maxGain(), c.maxGain);
    }
}

TEST(WinPredictorSideTest, TargetIsFewestStarsThenLowestDestructionThenFirst)
{
    struct Case {
        std::vector<std::int64_t> stars;
        std::vector<double> destruction;
        int expected;
    };
    // In the third row base 0 has the lowest destruction but one star, so only the two bases
    // without stars compete and 40 beats 50. Equal bases go to the lowest index, and an empty list
    // gives -1.
    const Case cases[] = {
        {{}, {}, -1},
        {{2}, {90}, 0},
        {{1, 0, 0}, {0, 50, 40}, 2},
        {{0, 0, 0}, {30, 30, 30}, 0},
        {{3, 3, 2, 2}, {100, 100, 70, 60}, 3},
        {{0, 1, 0}, {80, 0, 80}, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Side::target(c.stars, c.destruction), c.expected);
    }
}

TEST(WinPredictorSideTest, TheOrderWindowWeightsSamplesOfTheStagesStillToPlay)
{
    // The last two fields decide the weight: the order of the attack and the number its clan made
    // in that war. Equal values mark the closing attack.
    const AttackSample unordered{2, 60, 100, 0, 0};
    const AttackSample early{3, 100, 90, 3, 10};
    const AttackSample late{1, 40, 170, 9, 10};
    const AttackSample closing{2, 80, 160, 4, 4};  // its clan's last attack of that war
    const AttackSample beyond{0, 20, 100, 12, 15}; // past the ten attacks of this side
    const QList<AttackSample> mixed{unordered, early, late, closing, beyond};
    auto historyWith = [](const QList<AttackSample> &list) {
        AttackHistory h;
        // The other members get three samples each, the minimum, because in preparation they have
        // attacks left too and the side could not be built without them.
        for (int i = 2; i <= 5; ++i)
            h.insert(QStringLiteral("#A") + QString::number(i), samples(3, 1, 50));
        h.insert(QStringLiteral("#A1"), list);
        return h;
    };
    auto weighted = [&](const LiveWarSide &s, const QList<AttackSample> &list) {
        const auto built =
            Side::of(s, side(QStringLiteral("#B"), roster(QStringLiteral("B"))), 2, historyWith(list));
        EXPECT_TRUE(built);
        // Index 0 is the first attack left of #A1, the first member. The empty list avoids reading
        // a side that was not built, after the failure has been recorded.
        return built ? built->weightedSamples(0) : QList<AttackSample>();
    };
    // Four members have attacked twice each; #A1 has both attacks left.
    QList<LiveMember> members = roster(QStringLiteral("A"));
    // Eight of the ten attacks are used, so the window covers orders 9 and 10. The sample at order
    // 3 falls out of it; the closing one at order 4 keeps its extra weight.
    for (int i = 1; i < 5; ++i)
        members[i].attacks = {attack(QStringLiteral("#B1"), 1, 30), attack(QStringLiteral("#B2"), 1, 30)};
    const LiveWarSide eightUsed = side(QStringLiteral("#A"), members);
    const LiveWarSide preparation = side(QStringLiteral("#A"), roster(QStringLiteral("A")));

    // In preparation: every sample with an order from 1 to 10, and every closing one.
    EXPECT_EQ(weighted(preparation, mixed), (QList<AttackSample>{unordered, early, early, early, late, late,
                                                                 late, closing, closing, closing, beyond}));
    // With eight attacks used: only what comes after the eighth, and the closing attack.
    EXPECT_EQ(weighted(eightUsed, mixed),
              (QList<AttackSample>{unordered, early, late, late, late, closing, closing, closing, beyond}));
    // All in the window or none: the plain list.
    EXPECT_EQ(weighted(preparation, {early, late, closing}), (QList<AttackSample>{early, late, closing}));
    // A sample in the window is listed three times and any other once; with none inside there is
    // nothing to weight. The unordered sample is repeated only to reach three samples.
    EXPECT_EQ(weighted(preparation, {unordered, beyond, unordered}),
              (QList<AttackSample>{unordered, beyond, unordered}));
    // The plain list stays as the history holds it.
    const auto built =
        Side::of(eightUsed, side(QStringLiteral("#B"), roster(QStringLiteral("B"))), 2, historyWith(mixed));
    ASSERT_TRUE(built);
    // Both attacks left belong to #A1, so both entries must see the same samples, plain and
    // weighted.
    EXPECT_EQ(built->pendingMembers().size(), 2);
    EXPECT_EQ(built->plainSamples(0), mixed);
    EXPECT_EQ(built->plainSamples(1), mixed);
    EXPECT_EQ(built->weightedSamples(1), built->weightedSamples(0));
}

TEST(WinPredictorTest, CompareDecidesByStarsThenDestructionThenTime)
{
    struct Case {
        Result a;
        Result b;
        // Positive when a is the better result. Only the sign is part of the expectation, so the
        // value returned is reduced to -1, 0 or 1 before comparing.
        int sign;
    };
    const Case cases[] = {
        {{10, 100, 900}, {9, 400, 100}, 1},
        {{9, 400, 100}, {10, 100, 900}, -1},
        {{10, 300.5, 900}, {10, 300.4, 100}, 1},
        {{10, 300, 900}, {10, 300.000000002, 100}, -1},
        {{10, 300.0000000005, 900}, {10, 300, 100}, -1},
        {{10, 300, 100}, {10, 300.0000000005, 900}, 1},
        {{10, 300, 500}, {10, 300, 500}, 0},
        // 0.6 - 0.5 and 0.1 as sums: within rounding, so time decides.
        {{3, 0.6 - 0.5, 100}, {3, 0.1, 100}, 0},
    };
    for (const Case &c : cases) {
        const int got = WinPredictor::compare(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign)
            << c.a.stars << "/" << c.a.destruction << "/" << c.a.time << " vs " << c.b.stars << "/"
            << c.b.destruction << "/" << c.b.time;
    }
}

TEST(WinPredictorTest, TheRoundLoopAllocatesNothing)
{
    const std::vector<sim::Member> clan = predictor_fixture::clan();
    const std::vector<sim::Member> opponent = predictor_fixture::opponent();
    const sim::History history = predictor_fixture::history();
    const auto a = sim::Side::of(clan, opponent, 2, history);
    const auto b = sim::Side::of(opponent, clan, 2, history);
    ASSERT_TRUE(a && b);
    sim::Pool pool;
    for (const auto &key : predictor_fixture::poolKeys())
        pool.append(history.at(key));
    // The working copies of the best values are made before counting starts, like the sides and
    // the pool, so only what the rounds themselves allocate can be counted.
    sim::Side::Scratch sa{a->bestStars(), a->bestDestruction()};
    sim::Side::Scratch sb{b->bestStars(), b->bestDestruction()};
    stable_random::SplitMix64 random(sim::seedOf(*a, *b));

    {
        // The counter sees an allocation when there is one.
        CountedAllocations counted;
        // Runs in a scope of its own, so this counter and its one allocation are gone before the
        // real count begins. Without this check a counter that never counts would let the test
        // pass.
        auto probe = std::make_unique<int>(1);
        EXPECT_EQ(counted.count(), 1);
    }
    CountedAllocations counted;
    std::int64_t stars = 0;
    for (int round = 0; round < sim::kRounds; ++round) {
        stars += a->simulate(random, pool, sa).stars;
        stars += b->simulate(random, pool, sb).stars;
    }
    EXPECT_EQ(counted.count(), 0);
    // Shows that the rounds really produced attacks with stars, so the zero count does not come
    // from a loop that did nothing.
    EXPECT_GT(stars, 0);
}

} // namespace win_predictor_test
