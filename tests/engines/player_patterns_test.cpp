// The player's war entries, the clanmates' maps, the attack and defence summaries and the ranking of
// the coaching list.

#include "data/engines/player_patterns.h"
#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"

#include "engine_builders.h"

#include <gtest/gtest.h>

namespace player_patterns_test {

namespace {

using namespace player_patterns;
using engine_test::Entry;
using engine_test::ScopedLang;
using engine_test::series;
using engine_test::times;

// Sets only the two values a slot is made of and leaves the other fields at their defaults:
// detail(3, 5) is expected back from slotOf as the slot {3, 5}.
WarAttackDetail detail(qint64 clanOrder, qint64 clanAttackCount)
{
    WarAttackDetail d;
    d.clanOrder = clanOrder;
    d.clanAttackCount = clanAttackCount;
    return d;
}

// A team of clanmates under tags #M1, #M2, …
TeamEntries mates(std::initializer_list<QList<PatternAttack>> entries)
{
    TeamEntries team;
    // Numbering starts at 1 and follows the argument order, so each list gets a key of its own and
    // none overwrites another.
    int i = 1;
    for (const auto &e : entries)
        team[QStringLiteral("#M%1").arg(i++)] = e;
    return team;
}

// The clanmates' entries with `triples` triples out of `n`, the rest one-star attacks.
QList<PatternAttack> mate(int triples, int n)
{
    // Expects triples to be at most n. A one-star attack is neither a triple nor a high two, so
    // both rates of a mate are the same: mate(2, 4) has 50% triples and 50% good attacks.
    QList<Entry> list = times(triples, Entry(3));
    list += times(n - triples, Entry(1));
    return series(list);
}

// Titles are translated, so the caller fixes the language first. The pointer leads into items and
// is valid only as long as that list; a caller that passes a temporary has to use the result
// within the same expression.
const PlayerPattern *findTitled(const QList<PlayerPattern> &items, const QString &title)
{
    for (const PlayerPattern &p : items) {
        if (p.title == title)
            return &p;
    }
    return nullptr;
}

} // namespace

TEST(PatternAttackSlot, ExistsOnlyForOneDetailedAttackInATeamOfAtMostTen)
{
    // n is the number of attacks the player may make in the war. An expected value of {} means
    // that the entry has no slot.
    struct Case {
        const char *what;
        QList<WarAttackDetail> details;
        qint64 n;
        qint64 teamSize;
        PatternAttack::Slot expected;
    };
    // The first three rows give a slot. The other six each break one condition: exactly one
    // detail, n of at most 1, a team of at most ten, at least two clan attacks, and no more clan
    // attacks than the team has members.
    const Case cases[] = {
        {"one attack of five", {detail(3, 5)}, 1, 5, {3, 5}},
        {"n of 0 still counts", {detail(1, 2)}, 0, 5, {1, 2}},
        {"a team of ten", {detail(10, 10)}, 1, 10, {10, 10}},
        {"two details", {detail(1, 5), detail(4, 5)}, 1, 5, {}},
        {"no detail", {}, 1, 5, {}},
        {"two attacks allowed", {detail(2, 5)}, 2, 5, {}},
        {"a team of fifteen", {detail(2, 10)}, 1, 15, {}},
        {"the clan made one attack", {detail(1, 1)}, 1, 5, {}},
        {"more clan attacks than the team", {detail(2, 6)}, 1, 5, {}},
    };
    // The checks go on after a failure, so the text of the row is added to tell which one failed.
    for (const Case &c : cases)
        EXPECT_EQ(PatternAttack::slotOf(c.details, c.n, c.teamSize), c.expected) << c.what;
}

TEST(PatternAttackConstruction, FromAPlayerWarDefaultsTheTeamSizeAndFromAClanWarKeepsIt)
{
    // Every field the conversion is checked on gets a value of its own, so that a mix-up between
    // attack and defence figures shows: 2 stars made against 3 given up, 91.5% against 100%.
    RecentPlayerWar pw;
    pw.date = engine_test::kDay0;
    pw.modality = QStringLiteral("ESPORT");
    // The missing size must be read as 5 before the slot is worked out: with a size of 0 the five
    // clan attacks in the detail below would exceed the team and orderSlot would be 0.
    pw.teamSize = 0;
    pw.attacks = 1;
    pw.possibleAttacks = 1;
    pw.stars = 2;
    pw.avgDestruction = 91.5;
    pw.durationSeconds = 140;
    pw.army = QStringLiteral("hydra");
    pw.opponentAttacks = 1;
    pw.defenseStars = 3;
    pw.defenseDestruction = 100;
    pw.attackDetails = {detail(2, 5)};
    const PatternAttack fromPlayer = PatternAttack::fromPlayerWar(pw);
    EXPECT_EQ(fromPlayer.teamSize, 5);
    EXPECT_EQ(fromPlayer.orderSlot, 2);
    EXPECT_EQ(fromPlayer.orderCount, 5);
    EXPECT_TRUE(fromPlayer.defended);
    EXPECT_EQ(fromPlayer.defenseStars, 3);
    EXPECT_EQ(fromPlayer.destruction, 91.5);
    EXPECT_EQ(fromPlayer.army, QStringLiteral("hydra"));
    EXPECT_FALSE(fromPlayer.baseStyle);
    // Two stars in one attack at 91.5% lie above the 90% bound of a high two.
    EXPECT_TRUE(fromPlayer.highTwo());
    // The defence stars of 3 stay set here, so it is the number of opponent attacks, not the
    // stars, that decides whether the entry counts as defended.
    pw.opponentAttacks = 0;
    // One attack was still made, but two were possible, and that alone takes the slot away.
    pw.possibleAttacks = 2;
    EXPECT_FALSE(PatternAttack::fromPlayerWar(pw).defended);
    EXPECT_EQ(PatternAttack::fromPlayerWar(pw).orderSlot, 0);

    RecentClanWar war;
    war.date = engine_test::kDay0;
    war.modality = QStringLiteral("esport");
    war.teamSize = 0;
    ClanWarMemberPerformance m;
    m.tag = QStringLiteral("#A");
    m.attacks = 1;
    m.stars = 3;
    m.destruction = 100;
    // Any number of opponent attacks from 1 up counts as a defended base, so two do as well.
    m.opponentAttacks = 2;
    m.defenseStars = 1;
    m.baseStyle = QStringLiteral("ring");
    m.attackDetails = {detail(1, 5)};
    const PatternAttack fromClan = PatternAttack::fromClanWar(war, m);
    EXPECT_EQ(fromClan.teamSize, 0);
    // A stored team size of 0 admits no clan attack count of 2 or more.
    EXPECT_EQ(fromClan.orderSlot, 0);
    EXPECT_TRUE(fromClan.defended);
    EXPECT_TRUE(fromClan.triple());
    EXPECT_EQ(fromClan.baseStyle, QStringLiteral("ring"));
    // Nothing but the size changes, which shows that the stored 0 was the only thing that kept
    // this member from having a slot.
    war.teamSize = 5;
    EXPECT_EQ(PatternAttack::fromClanWar(war, m).orderSlot, 1);
}

TEST(PatternAttackTests, TripleAndHighTwoGoByStarsPerAttack)
{
    // Stars are divided by attacks: 6 over 2 is 3 per attack, a triple, while 5 over 2 is 2.5,
    // which is no triple even at 100% destruction.
    EXPECT_TRUE(Entry(6).attacks(2, 6).value().triple());
    EXPECT_FALSE(Entry(5, 100).attacks(2, 5).value().triple());
    // An average of 2.5 still counts as a high two: the stars per attack need to reach 2 but stay
    // below 3.
    EXPECT_TRUE(Entry(5, 95).attacks(2, 5).value().highTwo());
    // The 90% bound is inclusive, so 89.9 misses it and 90 meets it.
    EXPECT_FALSE(Entry(2, 89.9).value().highTwo());
    EXPECT_TRUE(Entry(2, 90).value().highTwo());
    EXPECT_FALSE(Entry(3).value().highTwo());
    // With no attack made the average is defined as 0, which avoids a division by zero even though
    // stars are recorded.
    EXPECT_EQ(Entry(3).attacks(0, 3).value().starsPerAttack(), 0);
}

TEST(PlayerPatternsHardAttacks, KeepEsportsEntriesWithAnAttackInAnyCaseOldestFirst)
{
    // The days are out of order on purpose. Day 2 drops out for having no attack and day 3 for its
    // normal modality, which leaves days 1, 4 and 5.
    const QList<PatternAttack> entries =
        series({Entry(3).day(5), Entry(2).modality("esport").day(1), Entry(1).attacks(0, 0).day(2),
                Entry(3).modality("NORMAL").day(3), Entry(1).modality("Esport").day(4)});
    const QList<PatternAttack> hard = PlayerPatterns::hardAttacks(entries);
    // The size is asserted, not just expected, because the lines after it index the list.
    ASSERT_EQ(hard.size(), 3);
    // The stars identify the entries: 2 belongs to day 1, 1 to day 4 and 3 to day 5, so this order
    // proves the sorting by date.
    EXPECT_EQ(hard[0].stars, 2);
    EXPECT_EQ(hard[1].stars, 1);
    EXPECT_EQ(hard[2].stars, 3);
}

TEST(PlayerPatternsTeamFrom, SkipsTheExcludedTagInAnyCaseAndGathersAMemberAcrossWars)
{
    const auto member = [](const char *tag, const char *name, qint64 stars) {
        ClanWarMemberPerformance m;
        m.tag = QString::fromLatin1(tag);
        m.name = QString::fromLatin1(name);
        m.attacks = 1;
        m.stars = stars;
        return m;
    };
    RecentClanWar older;
    older.date = engine_test::kDay0;
    older.teamSize = 5;
    older.members = {member("#aa1", "Old name", 1), member("#BB2", "Me", 3)};
    // The copy takes over the team size; the date and the members are then replaced.
    RecentClanWar newer = older;
    newer.date = engine_test::kDay0.addDays(1);
    // The tags differ in case from the older war, so a member is found again only if tags are
    // compared without regard to case.
    newer.members = {member("#CC3", "Caio", 2), member("#AA1", "New name", 3), member("#bb2", "Me", 3)};

    // The excluded tag is written in lower case, while the wars hold it once in upper and once in
    // lower case; both spellings have to be skipped.
    const Team t = PlayerPatterns::teamFrom({older, newer}, QStringLiteral("#bb2"));
    QStringList tags;
    for (const auto &[tag, entries] : t.team)
        tags.append(tag);
    // The key is the upper-case tag, although the older war spells this member "#aa1".
    EXPECT_EQ(tags, (QStringList{QStringLiteral("#AA1"), QStringLiteral("#CC3")}));
    // Asserted because the pointer that find returns is dereferenced next.
    ASSERT_TRUE(t.team.find(QStringLiteral("#AA1")));
    const QList<PatternAttack> &aa = *t.team.find(QStringLiteral("#AA1"));
    ASSERT_EQ(aa.size(), 2);
    // The entries of a member run from the older war to the newer one, and the name kept for the
    // tag is the one from the newer war.
    EXPECT_EQ(aa[0].stars, 1);
    EXPECT_EQ(aa[1].stars, 3);
    EXPECT_EQ(*t.names.find(QStringLiteral("#AA1")), QStringLiteral("New name"));
    EXPECT_FALSE(t.names.contains(QStringLiteral("#BB2")));

    // Without an excluded tag the player is a member like the others, with the entries of both
    // spellings gathered under one key.
    const Team everyone = PlayerPatterns::teamFrom({older, newer});
    EXPECT_EQ(everyone.team.size(), 3);
    EXPECT_EQ(everyone.team.find(QStringLiteral("#BB2"))->size(), 2);
}

TEST(PlayerPatternsAnalyze, TwoHardEntriesGiveNothingWhateverTheTeam)
{
    // Four entries, but only two are hard: the third is a normal war and the fourth has no attack.
    // Three hard entries are the minimum for any result.
    const QList<PatternAttack> two =
        series({Entry(3), Entry(3), Entry(3).modality("NORMAL"), Entry(3).attacks(0, 0)});
    // Both mates have enough entries to count, so the empty result comes from the player's own
    // entries and not from the team.
    EXPECT_TRUE(PlayerPatterns::analyze(two, {}, mates({mate(2, 4), mate(1, 4)})).isEmpty());
    EXPECT_TRUE(PlayerPatterns::analyze(two, {}, {}).isEmpty());
}

TEST(PlayerPatternsAnalyze, WithoutAKeptMateTheAttackSummaryStandsAlone)
{
    // The language has to be set before analyze runs, because titles and texts are built in the
    // language in force at that moment.
    ScopedLang lang("en");
    // One triple, one high two and one plain one-star attack: 2 of 3 are good (67%) and 1 of 3 is
    // a triple (33%).
    const QList<PatternAttack> mine = series({Entry(3), Entry(2, 95), Entry(1)});
    // Two hard entries are not enough for a clanmate to count.
    const TeamEntries team = mates({series({Entry(3), Entry(3), Entry(3).modality("NORMAL")})});
    const QList<PlayerPattern> items = PlayerPatterns::analyze(mine, {}, team);
    ASSERT_EQ(items.size(), 2);
    // With no team to compare with there is no verdict, so the summary stays plain information,
    // without a tip and with a score of 0.
    EXPECT_EQ(items[0].kind, PatternKind::info);
    EXPECT_EQ(items[0].title, QStringLiteral("Attack"));
    EXPECT_EQ(items[0].text,
              QString::fromUtf8("Got 3★ or 2★ at 90%+ in 2 of 3 attacks (67%).\n3★ only: 1 of 3 (33%)."));
    EXPECT_EQ(items[0].badge, QStringLiteral("67%"));
    EXPECT_FALSE(items[0].tip);
    EXPECT_EQ(items[0].score, 0);
    // Nothing recorded: the army-and-base rule asks for it.
    EXPECT_EQ(items[1].kind, PatternKind::info);
    EXPECT_EQ(items[1].title, QStringLiteral("Army and layout not recorded"));
    EXPECT_EQ(items[1].text,
              QStringLiteral("None of the 3 attacks has an army or layout recorded. Record them on the "
                             "attacks (at least 3) and the feedback shows which army works against "
                             "each layout."));
    EXPECT_EQ(items[1].badge, QStringLiteral("0/3 recorded"));
}

TEST(PlayerPatternsAnalyze, OneKeptMateGivesTheTeamSentencesButNoRank)
{
    const QList<PatternAttack> mine = series({Entry(3), Entry(2, 95), Entry(1)});
    // Four hard entries are enough for this mate to count, and 2 of 4 puts the team at 50% in both
    // figures.
    const TeamEntries team = mates({mate(2, 4)});
    {
        ScopedLang lang("en");
        // The attack summary comes first in the list. It is copied out because the list is a
        // temporary that ends with this statement.
        const PlayerPattern p = PlayerPatterns::analyze(mine, {}, team).front();
        // 67% is 17 points above the team's 50%, more than the tenth that a verdict needs.
        EXPECT_EQ(p.kind, PatternKind::strength);
        EXPECT_EQ(p.title, QStringLiteral("Attack above the team"));
        EXPECT_EQ(p.text,
                  QString::fromUtf8("Got 3★ or 2★ at 90%+ in 2 of 3 attacks (67%). The team does it in 50%.\n"
                                    "3★ only: 1 of 3 (33%), vs 50% for the team."));
        EXPECT_EQ(p.badge, QString::fromUtf8("67% · team 50%"));
    }
    {
        ScopedLang lang("pt");
        const PlayerPattern p = PlayerPatterns::analyze(mine, {}, team).front();
        EXPECT_EQ(p.title, QStringLiteral("Ataque acima do time"));
        EXPECT_EQ(p.text,
                  QString::fromUtf8("Fez 3★ ou 2★ com 90%+ em 2 de 3 ataques (67%). O time consegue isso em "
                                    "50%.\nContando só 3★: 1 de 3 (33%), contra 50% do time."));
        EXPECT_EQ(p.badge, QString::fromUtf8("67% · time 50%"));
    }
    {
        ScopedLang lang("es");
        const PlayerPattern p = PlayerPatterns::analyze(mine, {}, team).front();
        EXPECT_EQ(p.text,
                  QString::fromUtf8("Hizo 3★ o 2★ con 90%+ en 2 de 3 ataques (67%). El equipo lo logra en un "
                                    "50%.\nContando solo 3★: 1 de 3 (33%), frente al 50% del equipo."));
        EXPECT_EQ(p.badge, QString::fromUtf8("67% · equipo 50%"));
    }
}

TEST(PlayerPatternsAnalyze, TheRankPhraseNeedsTwoMatesAndPutsTiesAtTheBetterPlace)
{
    ScopedLang lang("en");
    struct Case {
        QList<PatternAttack> mine;
        const char *ending;
    };
    const Case cases[] = {
        // Player at 1/3, mates at 2/3 and 1/3: places 2 and 3 are shared, the player takes 2.
        {series({Entry(3), Entry(1), Entry(1)}), " #2 of 3 on the team in 3★."},
        {series({Entry(3), Entry(3), Entry(3)}), " #1 of 3 on the team in 3★."},
        {series({Entry(1), Entry(1), Entry(1)}), " #3 of 3 on the team in 3★."},
    };
    // The mates have 3 triples in 6 attacks, so the team stands at 50% in each case, and with the
    // player there are three places.
    const TeamEntries team = mates({mate(2, 3), mate(1, 3)});
    for (const Case &c : cases) {
        const PlayerPattern p = PlayerPatterns::analyze(c.mine, {}, team).front();
        // The rank phrase closes the text, after the sentence that compares with the team.
        EXPECT_TRUE(p.text.endsWith(QString::fromUtf8(c.ending))) << p.text.toStdString();
        EXPECT_TRUE(p.text.contains(QStringLiteral("vs 50% for the team."))) << p.text.toStdString();
    }
}

TEST(PlayerPatternsAnalyze, TheAttackVerdictCountsAGapOfExactlyATenth)
{
    ScopedLang lang("en");
    // The team: 10 entries, 5 triples, so 50% good.
    const TeamEntries team = mates({mate(2, 4), mate(3, 6)});
    struct Case {
        int triples;
        int n;
        PatternKind kind;
        const char *title;
    };
    // Against the team's 50%, 3 of 5 is 60% and 2 of 5 is 40%, both exactly a tenth away, while
    // 55% and 45% stay within it.
    const Case cases[] = {
        {3, 5, PatternKind::strength, "Attack above the team"}, // 0.6 − 0.5 reads 0.0999… in doubles
        {2, 5, PatternKind::problem, "Attack below the team"},
        {11, 20, PatternKind::info, "Attack on par with the team"},
        {9, 20, PatternKind::info, "Attack on par with the team"},
    };
    for (const Case &c : cases) {
        // Here mate builds the player's own entries; without two-star attacks the good rate equals
        // the triple rate, so the row's fraction is the figure judged.
        const PlayerPattern p = PlayerPatterns::analyze(mate(c.triples, c.n), {}, team).front();
        EXPECT_EQ(p.kind, c.kind) << c.triples << "/" << c.n;
        EXPECT_EQ(p.title, QString::fromLatin1(c.title)) << c.triples << "/" << c.n;
    }
}

TEST(PlayerPatternsAnalyze, TheDefenceSummaryNeedsThreeDefendedEntries)
{
    ScopedLang lang("en");
    // The clanmate is kept but was never attacked, so there is no team figure.
    const TeamEntries team = mates({mate(2, 4)});
    // All three entries are hard, so analyze does return items; the defence summary is missing
    // only because just two of them were defended.
    const QList<PatternAttack> two = series({Entry(3).defended(3, 100), Entry(3).defended(2, 70), Entry(3)});
    EXPECT_FALSE(findTitled(PlayerPatterns::analyze(two, {}, team), QStringLiteral("Defense")));

    const QList<PatternAttack> three =
        series({Entry(3).defended(3, 100), Entry(3).defended(2, 70), Entry(3).defended(1, 40.5)});
    const QList<PlayerPattern> items = PlayerPatterns::analyze(three, {}, team);
    // The defence summary follows the attack summary, so it is looked up at index 1.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[1].title, QStringLiteral("Defense"));
    // A base holds when it gives up fewer than 3 stars, here in the second and third entries. With
    // no team figure there is no verdict.
    EXPECT_EQ(items[1].kind, PatternKind::info);
    // 210.5 / 3 = 70.17 taken on average.
    EXPECT_EQ(items[1].text, QString::fromUtf8("The base didn't give up 3★ in 2 of 3 defenses (67%).\n"
                                               "Average destruction taken: 70%."));
    EXPECT_EQ(items[1].badge, QStringLiteral("67%"));
    EXPECT_FALSE(items[1].tip);
}

TEST(PlayerPatternsAnalyze, TheDefenceVerdictWeighsHoldsThenHoldsAndDestructionTogether)
{
    ScopedLang lang("en");
    struct Case {
        int held; // of 20 defences
        double taken;
        double teamTaken;
        PatternKind kind;
        const char *title;
    };
    // e is the player's share of holds less the team's, f the team's average destruction less the
    // player's, and c = 100e + f. In the fourth row 5 − 10 = −5 stays between the bounds, so it
    // reads as on par.
    const Case cases[] = {
        // e = 0.05 and f = 6: c = 11.
        {11, 70, 76, PatternKind::strength, "Defense above the team"},
        // c = 10 exactly.
        {11, 70, 75, PatternKind::strength, "Defense above the team"},
        {11, 70, 74, PatternKind::info, "Defense on par with the team"},
        {11, 80, 70, PatternKind::info, "Defense on par with the team"},
        // e alone decides from 0.1 on, whatever the destruction.
        {12, 90, 70, PatternKind::strength, "Defense above the team"},
        {8, 50, 90, PatternKind::problem, "Defense below the team"},
        // e = −0.05 and f = 20: c = 15.
        {9, 70, 90, PatternKind::strength, "Defense above the team"},
    };
    for (const Case &c : cases) {
        // Every defence takes the same destruction, so the average is exactly c.taken, and c.held
        // of the 20 give up 2 stars instead of 3.
        QList<Entry> mine = times(c.held, Entry(3).defended(2, c.taken));
        mine += times(20 - c.held, Entry(3).defended(3, c.taken));
        // The mate holds 2 of 4, which fixes the team at 50%, and has enough hard entries to
        // count.
        QList<Entry> mateEntries = times(2, Entry(3).defended(2, c.teamTaken));
        mateEntries += times(2, Entry(3).defended(3, c.teamTaken));
        const QList<PlayerPattern> items =
            PlayerPatterns::analyze(series(mine), {}, mates({series(mateEntries)}));
        ASSERT_GE(items.size(), 2);
        const PlayerPattern &d = items[1];
        EXPECT_EQ(d.kind, c.kind) << c.held << " " << c.taken << " " << c.teamTaken;
        EXPECT_EQ(d.title, QString::fromLatin1(c.title)) << c.held << " " << c.taken << " " << c.teamTaken;
        // Only the verdict below the team comes with advice.
        EXPECT_EQ(d.tip.has_value(), c.kind == PatternKind::problem);
    }

    // The numbers of the first row again, this time to check the wording: 55% against 50% held,
    // 70% against 76% destruction taken.
    QList<Entry> mine = times(11, Entry(3).defended(2, 70));
    mine += times(9, Entry(3).defended(3, 70));
    QList<Entry> mateEntries = times(2, Entry(3).defended(2, 76));
    mateEntries += times(2, Entry(3).defended(3, 76));
    const PlayerPattern d = PlayerPatterns::analyze(series(mine), {}, mates({series(mateEntries)}))[1];
    EXPECT_EQ(d.text,
              QString::fromUtf8("The base didn't give up 3★ in 11 of 20 defenses (55%); team bases: 50%.\n"
                                "Average destruction taken: 70%, vs 76% for the team."));
    EXPECT_EQ(d.badge, QString::fromUtf8("55% · team 50%"));
}

TEST(PlayerPatternsAnalyze, OnlyTheFiveBestRankedCandidatesFollowTheSummaries)
{
    ScopedLang lang("en");
    // Six candidates: not working (problem 8), timeouts (problem 5), shallow (problem 5), near triples
    // (problem 2), works (strength 13) and formats (info 1). Days mix the kinds so that no trend shows.
    const QList<PatternAttack> mine = series({
        Entry(3).army("hydra").base("ring").seconds(100).day(6),
        Entry(3).army("hydra").base("ring").seconds(100).day(0),
        Entry(3).army("hydra").base("ring").seconds(100).day(1),
        Entry(1, 60).army("golem").base("box").seconds(180).day(7),
        Entry(1, 60).army("golem").base("box").seconds(180).day(2),
        Entry(1, 60).army("golem").base("box").seconds(180).day(3),
        Entry(2, 95).size(15).seconds(150).day(8),
        Entry(2, 95).size(15).seconds(150).day(4),
        Entry(0, 30).size(15).seconds(180).day(9),
        Entry(0, 30).size(15).seconds(180).day(5),
    });
    // No entry was defended, so one summary and at most five ranked items can come back.
    const QList<PlayerPattern> items = PlayerPatterns::analyze(mine, {}, {});
    QStringList titles;
    QList<double> scores;
    for (const PlayerPattern &p : items) {
        titles.append(p.title);
        scores.append(p.score);
    }
    // The strength comes last although its 13 is the highest score, since problems rank ahead of
    // it and the score orders items within a kind. The formats candidate is the sixth and falls
    // off.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Attack"), QStringLiteral("Not working: Golem vs Box"),
                                   QStringLiteral("Loses the 3rd star to the clock"),
                                   QStringLiteral("Attack doesn't reach the core"),
                                   QStringLiteral("Gets close but doesn't finish"),
                                   QStringLiteral("Works: Hydra vs Ring")}));
    // Equal scores keep the order in which the rules ran (timeouts before shallow).
    EXPECT_EQ(scores, (QList<double>{0, 8, 5, 5, 2, 13}));
    // The three golem attacks and the two without stars lasted 180 s, which makes 5 of 10; the
    // three triples took 100 s each.
    EXPECT_EQ(items[2].text,
              QString::fromUtf8("5 of 10 attacks ran out of time before the 3★. When it does get "
                                "3★, it finishes in 100s on average."));
    // Three attacks at 60% and two at 30% make the 5, and the three at 60% all used golem.
    EXPECT_EQ(items[3].text,
              QStringLiteral("5 of 10 attacks stopped below 75% destruction (3 of them with Golem)."));
    // Both two-star attacks reached 95% in 150 s, so they count as stopped short of the triple and
    // not as timeouts.
    EXPECT_EQ(items[4].text,
              QString::fromUtf8("2 of 2 2★ attacks went past 90% without the 3★, even with time left: "
                                "the last part of the base was missing."));
}

} // namespace player_patterns_test
