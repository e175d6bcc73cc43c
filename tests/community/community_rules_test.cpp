// The community rankings' rules: the texts of rows and podium cards per kind and language, the army
// cards, the medal's wording and the layout thresholds.

#include "core/l10n.h"
#include "services/community/community_rules.h"

#include <gtest/gtest.h>

namespace community_rules_test {

namespace {

using namespace community_rules;

// Feeds hand-built scopes, badges and army codes to the community rules and compares the exact
// texts and numbers that come back. No widget or service takes part: a test fills a scope, asks
// for a ranking and reads its entries or cards. Texts follow the process-wide language of L10n, so
// a test that switches language calls the rule again to get the new wording. The fixture puts the
// earlier language back after each test.
class CommunityRulesTest : public ::testing::Test {
protected:
    void SetUp() override { m_lang = L10n::lang(); }
    void TearDown() override { L10n::setLang(m_lang); }
    static void lang(const char *code) { L10n::setLang(QString::fromLatin1(code)); }

private:
    QString m_lang;
};

// Both clan fields are optional so that a test can leave out or blank either one. The rate is a
// fraction, 0.6, and is shown as 60%.
CommunityAttackerEntry attacker(std::optional<QString> clanName, std::optional<QString> clanTag)
{
    CommunityAttackerEntry a;
    a.rank = 1;
    a.tag = QStringLiteral("#P1");
    a.name = QStringLiteral("Ann");
    a.clanName = std::move(clanName);
    a.clanTag = std::move(clanTag);
    a.attacks = 24;
    a.averageStars = 2.5;
    a.threeStarRate = 0.6;
    return a;
}

CommunityArmyEntry army(const QString &code, qint64 attacks, double rate)
{
    CommunityArmyEntry e;
    e.shareCode = code;
    e.label = QStringLiteral("Label ") + code;
    e.attacks = attacks;
    e.threeStarRate = rate;
    e.averageStars = 2.3;
    return e;
}

TEST_F(CommunityRulesTest, InitialScopeAndPageTakeOnlyTheirKnownValues)
{
    EXPECT_EQ(scopeFrom(QStringLiteral("ranked:legend2")), QStringLiteral("ranked:legend2"));
    // No value, the competitive scope itself, an unknown legend and an empty text end in the
    // competitive scope.
    for (const std::optional<QString> &other :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("competitive")),
          std::optional<QString>(QStringLiteral("ranked:legend4")), std::optional<QString>(QString())})
        EXPECT_EQ(scopeFrom(other), kCompetitive);
    // Only these two names select a page other than the first. An absent value counts as page 0
    // too.
    EXPECT_EQ(pageFrom(QStringLiteral("attackers")), 1);
    EXPECT_EQ(pageFrom(QStringLiteral("defenders")), 2);
    EXPECT_EQ(pageFrom(QStringLiteral("players")), 0);
    EXPECT_EQ(pageFrom(QStringLiteral("clans")), 0);
    EXPECT_EQ(pageFrom(std::nullopt), 0);
}

TEST_F(CommunityRulesTest, AnAttackerReadsItsRateWithoutDecimalsAndItsStarsByLanguage)
{
    CommunityScope scope;
    scope.attackers = {attacker(QStringLiteral("Alpha"), QStringLiteral("#ABC"))};
    lang("pt");
    RankEntry e = competitiveRanking(scope, 1).entries.first();
    // The tag goes in brackets after the clan's name, and the podium has room for the name alone.
    // The 2.5 stars take two decimals, after a comma in Portuguese and a point in English.
    EXPECT_EQ(e.line, QStringLiteral("Alpha (#ABC) · 24 ataques · 3★ 60%"));
    EXPECT_EQ(e.value, QStringLiteral("2,50"));
    EXPECT_EQ(e.unit, QStringLiteral("★"));
    EXPECT_EQ(e.podiumLine, QStringLiteral("Alpha"));
    EXPECT_EQ(e.podiumDetail, QStringLiteral("3★ 60%"));
    lang("en");
    e = competitiveRanking(scope, 1).entries.first();
    EXPECT_EQ(e.value, QStringLiteral("2.50"));
    EXPECT_EQ(e.line, QStringLiteral("Alpha (#ABC) · 24 attacks · 3★ 60%"));
    EXPECT_FALSE(e.isClan);

    // A clan with only its tag shows the tag in both places.
    scope.attackers = {attacker(QStringLiteral("  "), QStringLiteral("#ABC"))};
    // Two spaces count as no name, so the line opens with the bare tag instead of a blank followed
    // by brackets.
    e = competitiveRanking(scope, 1).entries.first();
    EXPECT_TRUE(e.line.startsWith(QStringLiteral("#ABC · ")));
    EXPECT_EQ(e.podiumLine, QStringLiteral("#ABC"));
}

TEST_F(CommunityRulesTest, ClansAndDefendersFollowTheirOwnColumns)
{
    lang("en");
    CommunityScope scope;
    CommunityClanEntry c;
    c.rank = 4;
    c.tag = QStringLiteral("#ABC");
    c.wars = 12;
    c.starsPerAttack = 2.614;
    // Destruction is already a percentage, unlike threeStarRate, so 91.44 becomes 91.4% without
    // being multiplied. The stars 2.614 are cut to two decimals, 2.61.
    c.averageDestruction = 91.44;
    scope.clans = {c};
    RankEntry clan = competitiveRanking(scope, 0).entries.first();
    EXPECT_EQ(clan.name, QStringLiteral("#ABC")); // empty name: the tag
    EXPECT_EQ(clan.line, QStringLiteral("#ABC · 12 wars · 91.4%"));
    EXPECT_EQ(clan.value, QStringLiteral("2.61"));
    EXPECT_EQ(clan.unit, QStringLiteral("★/attack"));
    EXPECT_EQ(clan.podiumDetail, QStringLiteral("12 wars"));
    EXPECT_TRUE(clan.isClan);

    CommunityDefenderEntry d;
    d.rank = 1;
    d.tag = QStringLiteral("#P2");
    d.name = QStringLiteral(" ");
    d.defenses = 9;
    d.averageStars = 1.1;
    d.averageDestruction = 55;
    scope.defenders = {d};
    // Page 7 does not exist and gives the same defenders' ranking as page 2.
    for (const int page : {2, 7}) {
        const RankEntry def = competitiveRanking(scope, page).entries.first();
        EXPECT_EQ(def.name, QStringLiteral("#P2"));
        // A whole number keeps its decimal, 55 giving 55.0%, so the figures of a column keep one
        // form.
        EXPECT_EQ(def.line, QStringLiteral("9 defenses · 55.0%"));
        // A defender without a clan leaves the podium line empty; the tag is not used to fill it.
        EXPECT_EQ(def.podiumLine, QString());
        EXPECT_EQ(def.unit, QStringLiteral("★ received"));
        EXPECT_EQ(def.sentName, QStringLiteral(" ")); // handed on as received
    }
}

TEST_F(CommunityRulesTest, LegendPlayersShowTrophiesSignedOutsideLegendOneAndTheGlobalBoardOnlyWhenComplete)
{
    lang("en");
    CommunityScope scope;
    auto player = [](qint64 rank, qint64 trophies, std::optional<qint64> global, qint64 attacks) {
        CommunityPlayerEntry p;
        p.rank = rank;
        p.tag = QStringLiteral("#P") + QString::number(rank);
        p.trophies = trophies;
        p.globalRank = global;
        p.attacks = attacks;
        return p;
    };
    // The second player has no global rank, no trophies and no attacks, which covers the unsigned
    // zero, the empty podium detail and the incomplete global board at once.
    scope.players = {player(1, 35, 12, 30), player(2, 0, std::nullopt, 0), player(3, -4, 40, 1)};
    const Ranking two = playersRanking(QStringLiteral("ranked:legend2"), scope);
    EXPECT_EQ(two.entries[0].value, QStringLiteral("+35"));
    EXPECT_EQ(two.entries[1].value, QStringLiteral("0"));
    EXPECT_EQ(two.entries[2].value, QStringLiteral("-4"));
    EXPECT_EQ(two.entries[1].podiumDetail, QString());
    EXPECT_EQ(two.entries[2].podiumDetail, QStringLiteral("1 attacks"));
    EXPECT_EQ(two.title, QStringLiteral("Best players"));
    EXPECT_EQ(two.subtitle, QStringLiteral("Trophies won in the cycle, in attacks and defenses"));

    scope.players[0].trophies = 5120;
    const Ranking one = playersRanking(QStringLiteral("ranked:legend1"), scope);
    EXPECT_EQ(one.entries[0].value, QStringLiteral("5120"));
    EXPECT_EQ(one.title, QStringLiteral("Best players")); // one player lacks globalRank
    EXPECT_EQ(one.subtitle, QStringLiteral("Tournament trophies: 5000 + won − lost"));
    EXPECT_TRUE(footerText(QStringLiteral("ranked:legend1"), scope, 0).startsWith(QStringLiteral("Rankings among")));

    // This fills the one gap, so the three players now have global ranks 12, 90 and 40, and the
    // title and the footer change together.
    scope.players[1].globalRank = 90;
    EXPECT_TRUE(globalLegend(QStringLiteral("ranked:legend1"), scope));
    // The same complete list does not count as the global board in another legend.
    EXPECT_FALSE(globalLegend(QStringLiteral("ranked:legend2"), scope));
    EXPECT_EQ(playersRanking(QStringLiteral("ranked:legend1"), scope).title, QStringLiteral("Global ranking"));
    EXPECT_TRUE(footerText(QStringLiteral("ranked:legend1"), scope, 0).startsWith(QStringLiteral("List from the Tarvok")));
    // The global footer belongs to the players' page alone; page 1 of the same scope keeps the
    // general one.
    EXPECT_TRUE(footerText(QStringLiteral("ranked:legend1"), scope, 1).startsWith(QStringLiteral("Rankings among")));
    // An empty scope has no player without a global rank, yet it must not pass for a complete
    // board.
    EXPECT_FALSE(globalLegend(QStringLiteral("ranked:legend1"), CommunityScope{}));
}

TEST_F(CommunityRulesTest, PeriodSampleAndComputedLines)
{
    lang("en");
    CommunityScope scope;
    // Without season dates the middle part is left out together with its separator. The esport
    // note belongs to the competitive scope only.
    EXPECT_EQ(periodText(kCompetitive, scope, false), QStringLiteral("Current season · esport 5v5"));
    EXPECT_EQ(periodText(QStringLiteral("ranked:legend1"), scope, true), QStringLiteral("Previous season"));
    // Half past eleven at night makes the check strict: one hour east of UTC, 28/02 would already
    // read 01/03 if the date were turned into local time.
    scope.seasonStart = QDateTime(QDate(2026, 2, 28), QTime(23, 30), Qt::UTC);
    scope.seasonEnd = QDateTime(QDate(2026, 3, 31), QTime(23, 30), Qt::UTC);
    // Dates as stored, in UTC, whatever the zone.
    EXPECT_EQ(periodText(kCompetitive, scope, false), QStringLiteral("Current season · 28/02 → 31/03 · esport 5v5"));
    scope.samplePlayers = 120;
    scope.sampleClans = 14;
    EXPECT_EQ(sampleText(kCompetitive, scope), QStringLiteral("Sample: 120 players · 14 clans tracked"));
    // A ranked scope counts players only, even though the clan figure is filled in.
    EXPECT_EQ(sampleText(QStringLiteral("ranked:legend3"), scope), QStringLiteral("Sample: 120 players tracked"));
    // Without a computing time the line is empty, so no label stands alone.
    EXPECT_EQ(computedText(scope), QString());
    const QDateTime at(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    scope.computedAt = at;
    // Unlike the season dates this moment is shown in local time. The expected text is converted
    // in the same way, so the check holds in any time zone.
    EXPECT_EQ(computedText(scope), QStringLiteral("Computed at ") + at.toLocalTime().toString(QStringLiteral("dd/MM HH:mm")));
    lang("pt");
    EXPECT_EQ(sampleText(kCompetitive, scope), QStringLiteral("Amostra: 120 jogadores · 14 clãs acompanhados"));
    EXPECT_EQ(emptyScopeText(true), QStringLiteral("Ainda não há ranking da temporada anterior neste bloco."));
}

TEST_F(CommunityRulesTest, MostUsedArmiesShareByTheLargestGroupAndCountWithTheLanguagesSeparator)
{
    CommunityScope scope;
    // Three families (different heaviest troops), 1200, 600 and 30 attacks, given out of order.
    scope.armiesMostUsed = {army(QStringLiteral("u10x1"), 30, 0.5), army(QStringLiteral("u10x2"), 1200, 0.42),
                            army(QStringLiteral("u10x3"), 600, 0.3)};
    lang("en");
    // Page 1 reads the most used armies and page 2 those with the best rate.
    const ArmyRanking ranking = armyRanking(scope, 1);
    ASSERT_EQ(ranking.groups.size(), 3);
    // Each share is the group's attacks over the largest group's: 1200/1200, 600/1200 and 30/1200.
    // The largest therefore fills its bar, whatever the total is.
    const double shares[3] = {1.0, 0.5, 0.025};
    const char *values[3] = {"1,200×", "600×", "30×"};
    for (int i = 0; i < 3; ++i) {
        const ArmyCard card = armyCard(ranking, i);
        EXPECT_EQ(card.rank, i + 1);
        EXPECT_DOUBLE_EQ(card.share, shares[i]);
        // The multiplication sign is outside ASCII, so the literals are read as UTF-8.
        EXPECT_EQ(card.value, QString::fromUtf8(values[i]));
        EXPECT_EQ(card.unit, QStringLiteral("attacks"));
    }
    // A family of one variation shows its rate alone, with no count of variations.
    EXPECT_EQ(armyCard(ranking, 0).summary, QStringLiteral("3★ 42%"));
    lang("pt");
    // The ranking is built again after the switch, and 1200 now takes a point where English has a
    // comma.
    EXPECT_EQ(armyCard(armyRanking(scope, 1), 0).value, QStringLiteral("1.200×"));
    EXPECT_EQ(count(12345), QStringLiteral("12.345"));
}

TEST_F(CommunityRulesTest, BestRateArmiesShowTheFirstVariationsRateAndAnUnparsableCodeCannotOpen)
{
    lang("en");
    CommunityScope scope;
    // One family of two variations (same heaviest troop), then a code that does not parse.
    scope.armiesBestHitRate = {army(QStringLiteral("u10x11-2x5"), 40, 0.42), army(QStringLiteral("u9x11-3x5"), 200, 0.9),
                               army(QStringLiteral("not-an-army"), 50, 0.7)};
    const ArmyRanking ranking = armyRanking(scope, 2);
    ASSERT_EQ(ranking.groups.size(), 2);
    // The headline is the first variation's rate, 42%, and not the family's best, 90%, nor its
    // weighted mean, (0.42 × 40 + 0.9 × 200) / 240 = 82%. The attacks, however, are added up: 40 +
    // 200 = 240.
    const ArmyCard first = armyCard(ranking, 0);
    EXPECT_EQ(first.value, QStringLiteral("42%"));
    EXPECT_EQ(first.unit, QStringLiteral("3★"));
    EXPECT_DOUBLE_EQ(first.share, 0.42);
    EXPECT_EQ(first.summary, QStringLiteral("2 variations · 240 attacks"));
    EXPECT_TRUE(first.expandable);
    // An army whose code does not parse has no troops to be compared by, so it stands as a group
    // of its own and is found by its label.
    const ArmyCard broken = armyCard(ranking, 1);
    EXPECT_FALSE(broken.expandable);
    EXPECT_EQ(broken.label, QStringLiteral("Label not-an-army"));
    EXPECT_EQ(broken.summary, QStringLiteral("50 attacks"));
    // Its share text is the link alone.
    EXPECT_EQ(armyShareText(QStringLiteral("not-an-army"), std::nullopt), armyLink(QStringLiteral("not-an-army")));
    // With a name the text takes two lines, the name first and then the link.
    EXPECT_EQ(armyShareText(QStringLiteral("u1x1"), QStringLiteral("Hogs")),
              QStringLiteral("Hogs\n") + armyLink(QStringLiteral("u1x1")));
    EXPECT_EQ(variationStats(scope.armiesBestHitRate[1]), QStringLiteral("200 attacks · 2.30★ · 3★ 90%"));
    EXPECT_EQ(armyRanking(CommunityScope{}, 2).emptyNote, QStringLiteral("No army with enough attacks (minimum of 30)."));
}

TEST_F(CommunityRulesTest, AHeroWithoutCatalogNamesShowsItsIds)
{
    const std::optional<ParsedArmy> parsed = parseArmyCode(std::optional<QString>(QStringLiteral("h901p902e903u1x1")));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->heroes.size(), 1);
    // An id the catalog does not know is written with a # in front, the hero's 901 and then 902.
    // Only the start is compared, which leaves the rest of the chip open.
    EXPECT_TRUE(heroChip(parsed->heroes[0]).startsWith(QStringLiteral("#901 · #902")));
}

TEST_F(CommunityRulesTest, MedalsSkipThePreviousSeasonAndNameTheirRanking)
{
    lang("en");
    // Commas and semicolons both separate, and the spaces around a tag are dropped. A text made of
    // separators alone gives an empty list, not a list with an empty tag.
    EXPECT_EQ(splitTags(QStringLiteral("#AAA, #BBB;#CCC")),
              (QStringList{QStringLiteral("#AAA"), QStringLiteral("#BBB"), QStringLiteral("#CCC")}));
    EXPECT_EQ(splitTags(QStringLiteral(" ;, ")), QStringList());

    CommunityBadge previous{QStringLiteral("competitive"), QStringLiteral("clans"), 1, QStringLiteral("previous")};
    CommunityBadge current{QStringLiteral("ranked:legend2"), QStringLiteral("players"), 3, QStringLiteral("current")};
    CommunityHighlights h;
    h.players[QStringLiteral("#AAA")] = {previous, current};
    h.players[QStringLiteral("#BBB")] = {previous};
    // The previous season's badge is dropped although it holds the better place, 1 against 3.
    EXPECT_EQ(shownBadges(h, QStringLiteral("#AAA"), false), QList<CommunityBadge>{current});
    EXPECT_TRUE(shownBadges(h, QStringLiteral("#BBB"), false).isEmpty());
    // With true the players' map is not used, so a tag known only as a player's has no badge.
    EXPECT_TRUE(shownBadges(h, QStringLiteral("#AAA"), true).isEmpty());

    EXPECT_EQ(medalTooltip(current), QStringLiteral("#3 Ranked league · Legend II · Players"));
    // The season is left out of this badge, and the tooltip reads the same way without it.
    EXPECT_EQ(medalTooltip(CommunityBadge{QStringLiteral("competitive"), QStringLiteral("defenders"), 2}),
              QStringLiteral("#2 Competitive · Defense"));
    // A kind the rules have no wording for is shown as received, which keeps the text readable if
    // the service sends a new one.
    EXPECT_EQ(badgeWhere(CommunityBadge{QStringLiteral("competitive"), QStringLiteral("trophies"), 2}),
              QStringLiteral("Competitive · trophies"));
    lang("es");
    EXPECT_EQ(medalTooltip(current), QStringLiteral("#3 Batalla competitiva · Leyenda II · Jugadores"));
}

TEST_F(CommunityRulesTest, LayoutThresholds)
{
    // The body does not simply lose a fixed margin: 1000 leaves 60 over, 1100 leaves nothing and
    // 799 leaves 79.
    EXPECT_EQ(bodyWidthFor(1000), 940);
    EXPECT_EQ(bodyWidthFor(1100), 1100);
    EXPECT_EQ(bodyWidthFor(799), 720);
    // The title needs 8 more than its own width and the refresh button 40 more on top: with 300
    // the title fits from 308 and both fit from 348. From 308 to 347 the title has the band to
    // itself, and at 307 it gives way and the button is shown.
    const qreal need = 300;
    EXPECT_FALSE(titleFits(307, need));
    EXPECT_TRUE(refreshShown(307, need));
    EXPECT_TRUE(titleFits(308, need));
    EXPECT_FALSE(refreshShown(347, need));
    EXPECT_TRUE(refreshShown(348, need));
    // Either side of the limit: with 100 the bar still scrolls at 395 and stands still at 396.
    EXPECT_TRUE(tabBarScrolls(100, 395));
    EXPECT_FALSE(tabBarScrolls(100, 396));
}

TEST_F(CommunityRulesTest, DecimalsNeverShowANegativeZero)
{
    lang("en");
    // Plain formatting would round this to -0.00. A number that is still negative after rounding
    // keeps its sign, as -1.5 does.
    EXPECT_EQ(dec(-0.001), QStringLiteral("0.00"));
    EXPECT_EQ(dec(-1.5, 1), QStringLiteral("-1.5"));
    EXPECT_EQ(pct(91.44, 1), QStringLiteral("91.4%"));
    // Empty parts are skipped before joining, so no separator is left at the start or doubled in
    // the middle.
    EXPECT_EQ(join({QString(), QStringLiteral("a"), QString(), QStringLiteral("b")}), QStringLiteral("a · b"));
}

} // namespace

} // namespace community_rules_test
