// The preview of a war in preparation: forecast, earlier meetings, line-ups, defences, the
// toughest base, the standout attacker and weak link, and missing history.

#include "engine_builders.h"
#include "core/tag_form.h"
#include "insight_builders.h"

#include <gtest/gtest.h>

#include <set>

namespace war_insights_prewar_test {

namespace prewar_commentary_test {

using namespace insight_test;

// Changes just the state of the war from freshWar(). That string is what makes the engine answer
// with the preview, while names and members stay those of the shared builder.
LiveWar preparation()
{
    LiveWar w = freshWar();
    w.state = QStringLiteral("preparation");
    return w;
}

// Runs the engine as for a first sight of the war: no earlier snapshot and no earlier chance, so
// nothing can be reported as a change. Watch the order of the arguments: the history comes before
// the context here, while WarInsights::diff takes the context first.
QList<WarInsight> preview(const std::optional<WinChance> &chance, const AttackHistory &history = {},
                          const WarContext &context = {}, const LiveWar &war = preparation())
{
    return WarInsights::diff(nullptr, chance, std::nullopt, context, history, war);
}

// The English sentences an item of this kind takes over many wars (the phrase choice follows the
// war), so that the whole list of offered variants shows.
std::set<QString> phrasings(const QString &kind, const std::optional<WinChance> &chance,
                            const AttackHistory &history, const WarContext &context)
{
    // A set, because many of the sixty wars land on the same sentence. A war without an item of
    // the kind adds nothing, so a rule that stays silent gives an empty set.
    std::set<QString> out;
    for (int i = 0; i < 60; ++i) {
        LiveWar w = preparation();
        // The start times lie an hour apart and nothing else differs between the wars, so a new
        // sentence can come only from the phrase choice. Sixty wars for at most four variants
        // leave room for each to turn up, which the exact set comparisons rely on.
        w.startTime = QDateTime(QDate(2026, 2, 1), QTime(0, 0), Qt::UTC).addSecs(3600 * i);
        if (const auto item = firstOf(preview(chance, history, context, w), kind))
            out.insert(item->textTriple().en);
    }
    return out;
}

// Gives a history to the named players alone; a player who is not listed has no entry at all,
// rather than an empty list.
AttackHistory withSamples(std::initializer_list<std::pair<const char *, QList<AttackSample>>> players)
{
    AttackHistory h;
    for (const auto &[player, samples] : players)
        h.insert(tag_form::request(tag(player)), samples);
    return h;
}

} // namespace prewar_commentary_test

TEST(PreWarCommentary, TheForecastNamesAFavouriteFromTenPointsApart)
{
    using namespace prewar_commentary_test;
    struct Case {
        WinChance chance;
        InsightSide side;
        const char *mentions;
    };
    // The gap between the two chances decides: 0.55 against 0.45 is ten points and names the clan,
    // 0.54 against 0.46 is eight and stays neutral. The last row mirrors the first, so the limit
    // is the same for both sides.
    const Case cases[] = {
        {chance(0.55, 0.45), InsightSide::clan, "55%"},
        {chance(0.54, 0.46), InsightSide::neutral, nullptr},
        {chance(0.30, 0.70), InsightSide::opponent, "70%"},
        {chance(0.45, 0.55), InsightSide::opponent, "55%"},
    };
    for (const Case &c : cases) {
        const auto items = preview(c.chance);
        // Comparing the whole key list also shows that an empty history and context add no item
        // beside the forecast. The assertion ends the test before items[0] could be read from an
        // empty list.
        ASSERT_EQ(insightKeys(items), QStringList{QStringLiteral("prefav")}) << c.chance.clan;
        EXPECT_EQ(items[0].side(), c.side);
        EXPECT_FALSE(items[0].badgeTriple());
        EXPECT_FALSE(items[0].playerTag());
        // The even forecast is skipped here, since some of its phrasings carry no percentage, as
        // the set below shows.
        if (c.mentions) {
            EXPECT_TRUE(items[0].textTriple().pt.contains(QString::fromLatin1(c.mentions)));
            EXPECT_TRUE(items[0].textTriple().en.contains(
                c.side == InsightSide::clan ? QStringLiteral("Clan") : QStringLiteral("Rivals")));
        }
    }
    // Equality works both ways: each of the four sentences must appear within the sixty wars, and
    // no fifth one may.
    EXPECT_EQ(
        phrasings(QStringLiteral("prefav"), chance(0.54, 0.46), {}, {}),
        (std::set<QString>{QStringLiteral("Even forecast: Clan 54% vs 46% Rivals"),
                           QStringLiteral("A close war on paper: likely decided by the details"),
                           QStringLiteral("No clear favorite between Clan and Rivals"),
                           QStringLiteral("The numbers don't pick a side: Clan vs Rivals is wide open")}));
    // Without a chance there is no forecast at all.
    EXPECT_TRUE(preview(std::nullopt, allPlayers(record(5, 2))).isEmpty());
}

TEST(PreWarCommentary, EarlierMeetingsOfferTheirVariantsBySideAndCount)
{
    using namespace prewar_commentary_test;
    struct Case {
        QStringList meetings;
        std::optional<InsightSide> side;
        std::set<QString> texts;
    };
    // The list starts with the latest meeting: LOSS, WIN gives "Rivals won the last meeting". A
    // draw counts as a meeting but as a win for neither side, so DRAW, LOSS leads to meeting 3 at
    // 0-1, and with a draw as the latest result the sentence about the last winner drops out. One
    // draw on its own leaves nothing to tell, and after a single win just the two sentences about
    // that win are offered.
    const Case cases[] = {
        {{QStringLiteral("DRAW")}, std::nullopt, {}},
        {{QStringLiteral("WIN")},
         InsightSide::clan,
         {QStringLiteral("Rematch: Clan won the last meeting"), QStringLiteral("Clan won the last meeting")}},
        {{QStringLiteral("LOSS"), QStringLiteral("WIN")},
         InsightSide::neutral,
         {QStringLiteral("Meeting #3. So far: Clan 1-1 Rivals"),
          QStringLiteral("They've met 2 times in the last 90 days"),
          QStringLiteral("Dead even head-to-head: 1 wins each"),
          QStringLiteral("Rivals won the last meeting")}},
        {{QStringLiteral("WIN"), QStringLiteral("WIN"), QStringLiteral("LOSS")},
         InsightSide::clan,
         {QStringLiteral("Meeting #4. So far: Clan 2-1 Rivals"),
          QStringLiteral("They've met 3 times in the last 90 days"),
          QStringLiteral("Clan has the edge head-to-head: 2 wins in 3 wars"),
          QStringLiteral("Clan won the last meeting")}},
        {{QStringLiteral("DRAW"), QStringLiteral("LOSS")},
         InsightSide::opponent,
         {QStringLiteral("Meeting #3. So far: Clan 0-1 Rivals"),
          QStringLiteral("They've met 2 times in the last 90 days"),
          QStringLiteral("Rivals has the edge head-to-head: 1 wins in 2 wars")}},
    };
    for (const Case &c : cases) {
        WarContext context;
        context.meetings = c.meetings;
        const auto h2h = firstOf(preview(std::nullopt, {}, context), QStringLiteral("h2h"));
        // An empty side in the table stands for no item at all. Comparing has_value() first lets
        // such a row end at the continue instead of reading an empty optional.
        ASSERT_EQ(h2h.has_value(), c.side.has_value()) << c.meetings.join(QLatin1Char(',')).toStdString();
        if (!h2h)
            continue;
        EXPECT_EQ(h2h->key(), QStringLiteral("h2h"));
        EXPECT_EQ(h2h->side(), *c.side);
        EXPECT_EQ(phrasings(QStringLiteral("h2h"), std::nullopt, {}, context), c.texts)
            << c.meetings.join(QLatin1Char(',')).toStdString();
    }
}

TEST(PreWarCommentary, LineUpsAndDefencesCompareSidesWithThreeQualifiedMembers)
{
    using namespace prewar_commentary_test;
    // clanRated is how many of the five clan members get a history, while the opponent's five
    // always get one. An empty stronger means that no line-up item may appear.
    struct Case {
        const char *name;
        int clanRated;
        QList<AttackSample> clan;
        QList<AttackSample> opponent;
        std::optional<InsightSide> stronger;
    };
    // record(n, t) gives n attacks with t triples. The line-ups differ enough at 11 of 20 against
    // 8 of 20, which is 15 points, but not at 27 of 50 against 8 of 20, which is 14. In the last
    // row the gap is 80 points, yet two rated members are one short of the three a side needs.
    const Case cases[] = {
        {"0.6 against 0.4", 3, record(10, 6), record(10, 4), InsightSide::clan},
        {"0.55 against 0.40", 5, record(20, 11), record(20, 8), InsightSide::clan},
        {"0.54 against 0.40", 5, record(50, 27), record(20, 8), std::nullopt},
        {"0.2 against 0.9", 4, record(10, 2), record(10, 9), InsightSide::opponent},
        {"two rated members", 2, record(10, 9), record(10, 1), std::nullopt},
    };
    for (const Case &c : cases) {
        AttackHistory history;
        for (int i = 1; i <= 5; ++i) {
            if (i <= c.clanRated)
                history.insert(QStringLiteral("#C%1").arg(i), c.clan);
            // The history is keyed by the form that tag_form::request gives a tag, so the
            // opponent's tags go through it before the insert; the #C tags are used as they stand.
            history.insert(tag_form::request(QStringLiteral("#O%1").arg(i)), c.opponent);
        }
        const auto lineup = firstOf(preview(chance(0.5, 0.5), history), QStringLiteral("prelineup"));
        ASSERT_EQ(lineup.has_value(), c.stronger.has_value()) << c.name;
        if (lineup) {
            EXPECT_EQ(lineup->side(), *c.stronger) << c.name;
            EXPECT_EQ(lineup->key(), QStringLiteral("prelineup"));
        }
    }
    // Three rated members a side are enough: 18 triples in 30 attacks give the 60% that the
    // sentence must show.
    const auto lineup = firstOf(preview(chance(0.5, 0.5), withSamples({{"#C1", record(10, 6)},
                                                                       {"#C2", record(10, 6)},
                                                                       {"#C3", record(10, 6)},
                                                                       {"#O1", record(10, 4)},
                                                                       {"#O2", record(10, 4)},
                                                                       {"#O3", record(10, 4)}})),
                                QStringLiteral("prelineup"));
    ASSERT_TRUE(lineup);
    EXPECT_TRUE(lineup->textTriple().en.contains(QStringLiteral("60%")));

    // Defences: members with at least 3 defences count; two such members are too few.
    WarContext context;
    // A HoldRecord has the number of defences first and the number held second, so 10 and 9 make
    // 90%. These records are keyed by the plain tag, unlike the attack history.
    for (const char *p : {"#C1", "#C2", "#C3"})
        context.defenseRecords.insert(tag(p), HoldRecord{10, 9});
    for (const char *p : {"#O1", "#O2"})
        context.defenseRecords.insert(tag(p), HoldRecord{10, 5});
    // With two defences #O3 does not qualify, so the opponent stays at two members and no
    // comparison is made, however wide the gap.
    context.defenseRecords.insert(QStringLiteral("#O3"), HoldRecord{2, 0});
    EXPECT_FALSE(firstOf(preview(std::nullopt, {}, context), QStringLiteral("predef")));
    // The insert replaces #O3's record. A third defence makes it the third member that counts, and
    // a poor 1 of 3 serves for that as well as a good record.
    context.defenseRecords.insert(QStringLiteral("#O3"), HoldRecord{3, 1});
    const auto defence = firstOf(preview(std::nullopt, {}, context), QStringLiteral("predef"));
    ASSERT_TRUE(defence);
    EXPECT_EQ(defence->side(), InsightSide::clan);
    EXPECT_TRUE(defence->textTriple().en.contains(QStringLiteral("90%")));
}

TEST(PreWarCommentary, TheToughestBaseNeedsFiveDefencesHeldSevenTimesInTen)
{
    using namespace prewar_commentary_test;
    WarContext context;
    context.defenseRecords.insert(QStringLiteral("#C1"), HoldRecord{4, 4}); // too few defences
    // Six of ten is 0.6, below the 0.7 asked for, so neither of the two records makes a candidate.
    context.defenseRecords.insert(QStringLiteral("#C2"), HoldRecord{10, 6});
    EXPECT_FALSE(firstOf(preview(std::nullopt, {}, context), QStringLiteral("prewall")));

    // The rates are now 0.8 for #C3 and #O2 and 0.9 for #O4 and #O5. The rate decides before the
    // member order does: #C3 comes earlier but loses to the opponent's bases.
    context.defenseRecords.insert(QStringLiteral("#C3"), HoldRecord{10, 8});
    context.defenseRecords.insert(QStringLiteral("#O2"), HoldRecord{5, 4});
    context.defenseRecords.insert(QStringLiteral("#O4"), HoldRecord{20, 18});
    context.defenseRecords.insert(QStringLiteral("#O5"), HoldRecord{10, 9});
    const auto wall = firstOf(preview(std::nullopt, {}, context), QStringLiteral("prewall"));
    ASSERT_TRUE(wall);
    // 0.9 twice: the earlier candidate (by member order) stays first.
    EXPECT_EQ(wall->key(), QStringLiteral("prewall|#O4"));
    EXPECT_EQ(wall->side(), InsightSide::opponent);
    EXPECT_EQ(wall->playerTag(), QStringLiteral("#O4"));
    EXPECT_TRUE(wall->textTriple().pt.contains(QStringLiteral("18 de 20")));
    EXPECT_TRUE(wall->textTriple().en.contains(QStringLiteral("18 of 20")));
}

TEST(PreWarCommentary, TheStandoutAndTheWeakLinkNeedFiveSamples)
{
    using namespace prewar_commentary_test;
    struct Case {
        const char *name;
        AttackHistory history;
        QStringList keys;
    };
    // A standout needs a triple rate of at least 0.7 and a weak link one of at most 0.3, limits
    // included: 7 of 10 and 3 of 10 count, 0.69 and 0.31 do not. In the tie at 0.9 the clan's #C5
    // beats #O1, although #O1 is listed first, since the clan's members come before the
    // opponent's.
    const Case cases[] = {
        {"four triples are too few samples", withSamples({{"#C1", record(4, 4)}}), {}},
        {"a single candidate can stand out",
         withSamples({{"#C1", record(5, 4)}}),
         {QStringLiteral("prestar|#C1")}},
        {"a single weak candidate is no weak link", withSamples({{"#C1", record(5, 1)}}), {}},
        {"standout and weak link",
         withSamples({{"#O2", record(10, 7)}, {"#C1", record(10, 5)}, {"#C4", record(10, 3)}}),
         {QStringLiteral("prestar|#O2"), QStringLiteral("preweak|#C4")}},
        {"ties keep the member order",
         withSamples({{"#O1", record(10, 9)}, {"#C5", record(10, 9)}, {"#C2", record(5, 0)}}),
         {QStringLiteral("prestar|#C5"), QStringLiteral("preweak|#C2")}},
        {"0.69 and 0.31", withSamples({{"#C1", record(100, 69)}, {"#C2", record(100, 31)}}), {}},
    };
    for (const Case &c : cases) {
        // Other kinds, such as the forecast, are dropped. The remaining keys keep the engine's
        // order, so the comparison also fixes the standout before the weak link.
        QStringList keys;
        for (const WarInsight &i : preview(chance(0.5, 0.5), c.history)) {
            if (i.kind() == QLatin1String("prestar") || i.kind() == QLatin1String("preweak"))
                keys.append(i.key());
        }
        EXPECT_EQ(keys, c.keys) << c.name;
    }
    // The weak link of a clan member favours the opponent; the standout favours its own side.
    const auto items =
        preview(chance(0.5, 0.5),
                withSamples({{"#O2", record(10, 7)}, {"#C1", record(10, 5)}, {"#C4", record(10, 3)}}));
    const auto star = firstOf(items, QStringLiteral("prestar"));
    const auto weak = firstOf(items, QStringLiteral("preweak"));
    ASSERT_TRUE(star && weak);
    EXPECT_EQ(star->side(), InsightSide::opponent);
    EXPECT_EQ(weak->side(), InsightSide::opponent);
    EXPECT_EQ(weak->playerTag(), QStringLiteral("#C4"));
    EXPECT_TRUE(weak->textTriple().en.contains(QStringLiteral("Name #C4")));
}

TEST(PreWarCommentary, MissingHistoryIsToldOnlyWithoutAForecast)
{
    using namespace prewar_commentary_test;
    // Three attacks are enough to count as known, so at first nobody lacks history. Then #O2 loses
    // its entry and #O4 is cut to two attacks; both count as unknown, which gives the 2 in the
    // text. The other players share the rate of 1 in 3, so no line-up item joins the list.
    AttackHistory history = allPlayers(record(3, 1));
    history.remove(tag_form::request(QStringLiteral("#O2")));
    history[tag_form::request(QStringLiteral("#O4"))] = record(2, 1);
    const auto items = preview(std::nullopt, history);
    ASSERT_EQ(insightKeys(items), QStringList{QStringLiteral("prenodata|opponent")});
    EXPECT_EQ(items[0].side(), InsightSide::neutral);
    EXPECT_TRUE(items[0].textTriple().en.contains(QStringLiteral("2 Rivals players")));
    EXPECT_TRUE(items[0].textTriple().pt.contains(QStringLiteral("2 jogadores de Rivals")));

    // Now #C5 is the clan's one unknown player, and #O4 is back at three attacks, which leaves #O2
    // for the opponent. Each side gets its own item, the clan's first.
    history.remove(QStringLiteral("#C5"));
    history[tag_form::request(QStringLiteral("#O4"))] = record(3, 1);
    const auto one = preview(std::nullopt, history);
    ASSERT_EQ(insightKeys(one),
              (QStringList{QStringLiteral("prenodata|clan"), QStringLiteral("prenodata|opponent")}));
    EXPECT_TRUE(one[0].textTriple().en.contains(QStringLiteral("1 Clan player")));
    EXPECT_TRUE(one[1].textTriple().es.contains(QStringLiteral("1 jugador de Rivals")));

    EXPECT_FALSE(firstOf(preview(chance(0.5, 0.5), history), QStringLiteral("prenodata")));
}

TEST(PreWarCommentary, TheRulesRunInTheirOrderAndUseTheDefaultNames)
{
    using namespace prewar_commentary_test;
    LiveWar w = preparation();
    // With empty names the engine falls back to its default ones.
    w.clan.name.clear();
    w.opponent.name.clear();
    AttackHistory history;
    for (int i = 1; i <= 5; ++i) {
        // #C5 triples once in ten and the other four eight times, so the clan averages 0.66
        // against 0.4. That is enough for the line-up item, with #C1 as the first of four equal
        // standouts and #C5 as the weak link.
        history.insert(QStringLiteral("#C%1").arg(i), record(10, i == 5 ? 1 : 8));
        history.insert(tag_form::request(QStringLiteral("#O%1").arg(i)), record(10, 4));
    }
    WarContext context;
    context.meetings = {QStringLiteral("WIN")};
    for (const char *p : {"#C1", "#C2", "#C3"})
        context.defenseRecords.insert(tag(p), HoldRecord{10, 9});
    for (const char *p : {"#O1", "#O2", "#O3"})
        context.defenseRecords.insert(tag(p), HoldRecord{10, 3});
    // The default names follow the current language, so it is set before the engine runs.
    engine_test::ScopedLang lang("en");
    const auto items = preview(chance(0.7, 0.3), history, context, w);
    EXPECT_EQ(insightKeys(items),
              (QStringList{QStringLiteral("prefav"), QStringLiteral("h2h"), QStringLiteral("prelineup"),
                           QStringLiteral("predef"), QStringLiteral("prewall|#C1"),
                           QStringLiteral("prestar|#C1"), QStringLiteral("preweak|#C5")}));
    // The default name is put into the three texts alike, so the Portuguese and Spanish sentences
    // also say "Your clan" while the language is English.
    EXPECT_TRUE(items[0].textTriple().pt.contains(QStringLiteral("Your clan")));
    EXPECT_TRUE(items[0].textTriple().es.contains(QStringLiteral("Your clan")));
    // The same through preWar, with the names given.
    const auto direct = WarInsights::preWar(w, chance(0.7, 0.3), history, context,
                                            QStringLiteral("Your clan"), QStringLiteral("Opponent"));
    // Ties the two entry points together: for a war in preparation, diff must neither add to nor
    // drop from what preWar gives.
    EXPECT_EQ(direct, items);
}

} // namespace war_insights_prewar_test
