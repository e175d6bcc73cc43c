/*
 * Pins the rules that turn schedules, community statistics and war data into what is shown: which
 * matches enter the agenda and in what order, which tops belong to the player, how a war stands
 * and what a widget request leads to. The rules are free functions that take the current time and
 * the data as arguments, so the tests build small values, call one and compare, with no clock or
 * store to override. The language is the one shared setting; the fixture puts it to English and
 * restores Portuguese afterwards.
 */
#include "services/now/now_rules.h"

#include "core/l10n.h"

#include <gtest/gtest.h>

namespace now_rules_test {

namespace {

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 16), QTime(12, 0));
}

// The offset counts from localNow(), and a negative one gives a match already under way. The
// default team names are in no followed set used here, so a match is followed only when a test
// names a team for it.
UpcomingMatch match(const char *id, qint64 offsetSecs, const char *a = "Team A", const char *b = "Team B",
                    bool streamed = false)
{
    UpcomingMatch m;
    m.matchId = QString::fromUtf8(id);
    m.startsAt = localNow().addSecs(offsetSecs);
    m.teamA = QString::fromUtf8(a);
    m.teamB = QString::fromUtf8(b);
    m.streamed = streamed;
    return m;
}

// Flattens the agenda into ids in their order, with a star behind a followed match, so one list
// comparison covers selection, order and the followed mark.
QStringList idsOf(const QList<AgendaEntry> &entries)
{
    QStringList ids;
    for (const AgendaEntry &e : entries)
        ids.append(e.match.matchId + (e.followed ? QStringLiteral("*") : QString()));
    return ids;
}

// Only the number of attacks matters to the pending counts, so the attacks themselves are left at
// their defaults.
LiveMember member(const char *tag, int attacks)
{
    LiveMember m;
    m.tag = QString::fromUtf8(tag);
    for (int i = 0; i < attacks; ++i)
        m.attacks.append(LiveAttack{});
    return m;
}

// The expected labels are English, and a test may switch the language midway; TearDown undoes that
// even after a failed assertion.
class NowRulesTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }
};

} // namespace

TEST_F(NowRulesTest, TheAgendaKeepsItsWindowEdgesAndTieOrder)
{
    // The name is already trimmed and lower-case, the form in which followedNames returns them.
    // Team names are brought to that form when compared, so " Our Clan " and "OUR CLAN" both
    // match.
    const QSet<QString> followed{QStringLiteral("our clan")};
    const qint64 h = 3600;
    struct Case {
        const char *what;
        QList<UpcomingMatch> schedule;
        QList<UpcomingMatch> clan;
        QStringList expected;
    };
    // Window edges are exclusive: a start exactly 30 minutes back, 47 hours ahead or, if followed,
    // 7 days ahead is out. In the tie case "late" is inside the window yet missing from the
    // expected list, as three entries already precede it. In the last case the clan's copy at 2 h
    // wins over the scheduled one at 5 h, which is why "same" comes before "other" at 3 h.
    const QList<Case> cases = {
        {"a match that started 30 minutes ago exactly is dropped, one minute later is kept",
         {match("back", -30 * 60), match("inside", -29 * 60)},
         {},
         {QStringLiteral("inside")}},
        {"a non-followed match at 47 h exactly is dropped; a followed one stays",
         {match("far", 47 * h), match("near", 47 * h - 60), match("own", 47 * h, " Our Clan ", "Them")},
         {},
         {QStringLiteral("near"), QStringLiteral("own*")}},
        {"a followed match at 7 days exactly is dropped",
         {},
         {match("week", 7 * 24 * h, "Them", "OUR CLAN"), match("six", 6 * 24 * h, "Them", "our clan")},
         {QStringLiteral("six*")}},
        {"equal starts: streamed first, then followed first, then list order",
         {match("plain", h), match("own", h, "our clan", "X"), match("tv", h, "X", "Y", true),
          match("late", 2 * h)},
         {},
         {QStringLiteral("tv"), QStringLiteral("own*"), QStringLiteral("plain")}},
        {"a streamed and followed match against a followed one keeps the streamed first",
         {match("own", h, "our clan", "X")},
         {match("ownTv", h, "Y", "our clan", true)},
         {QStringLiteral("ownTv*"), QStringLiteral("own*")}},
        {"the clan's list replaces a scheduled match of the same id",
         {match("same", 5 * h), match("other", 3 * h)},
         {match("same", 2 * h, "our clan", "X")},
         {QStringLiteral("same*"), QStringLiteral("other")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(idsOf(now_rules::buildAgenda(c.schedule, c.clan, followed, localNow())), c.expected) << c.what;
    }
}

TEST_F(NowRulesTest, StreamsCountAsStreamedAndTheEntriesFadeThirtyMinutesAfterTheStart)
{
    UpcomingMatch withStream = match("s", 3600);
    // The streamed flag stays false here; having a stream in the list is enough. That is why "s"
    // moves ahead of "p", which starts at the same time and is listed first.
    withStream.streams.append(MatchStream{QStringLiteral("TV"), {}});
    const QList<AgendaEntry> agenda =
        now_rules::buildAgenda({match("p", 3600), withStream}, {}, {}, localNow());
    EXPECT_EQ(idsOf(agenda), (QStringList{QStringLiteral("s"), QStringLiteral("p")}));

    // Built at localNow(), shown 90 and 91 minutes later (the matches start at +60).
    EXPECT_EQ(now_rules::agendaShownAt(agenda, localNow().addSecs(89 * 60)).size(), 2);
    // At +89 min the matches are 29 minutes old and both stay; at +90 min they reach exactly 30
    // and go, the same edge that buildAgenda uses. An agenda built earlier can therefore be
    // filtered again as time passes.
    EXPECT_TRUE(now_rules::agendaShownAt(agenda, localNow().addSecs(90 * 60)).isEmpty());
}

// Names are trimmed and lower-cased before they enter the set, and one that is blank after
// trimming is left out; otherwise a match with an unnamed team could count as followed.
TEST_F(NowRulesTest, TheFollowedNamesAreTheSavedClansAndThePlayersClan)
{
    TagItem a;
    a.name = QStringLiteral("  Alpha  ");
    TagItem blank;
    blank.name = QStringLiteral("   ");
    const QSet<QString> names = now_rules::followedNames({a, blank}, QStringLiteral("Beta Clan"));
    EXPECT_EQ(names, (QSet<QString>{QStringLiteral("alpha"), QStringLiteral("beta clan")}));
    EXPECT_TRUE(now_rules::isFollowed(match("x", 0, "x", " ALPHA"), names));
    // The whole name must be equal: "alphas" contains "alpha" but does not match it.
    EXPECT_FALSE(now_rules::isFollowed(match("x", 0, "alphas", "gamma"), names));
}

// Spaces around the name and letter case do not matter. A Legend name without a numeral counts as
// Legend I, while the numeral alone means nothing: "Titan League I" falls back to competitive, as
// does an empty name.
TEST_F(NowRulesTest, TheLeagueNameGivesTheCommunityScope)
{
    const QList<std::pair<const char *, const char *>> cases = {
        {"Legend League", "ranked:legend1"}, {"Legend I", "ranked:legend1"},   {"Legend II", "ranked:legend2"},
        {" legend iii ", "ranked:legend3"},  {"", "competitive"},              {"Titan League I", "competitive"},
        {"Legend", "ranked:legend1"},        {"LEGEND LEAGUE II", "ranked:legend2"},
    };
    for (const auto &[league, scope] : cases)
        EXPECT_EQ(now_rules::communityScopeFor(QString::fromUtf8(league)), QString::fromUtf8(scope)) << league;
}

TEST_F(NowRulesTest, TopValuesAreSignedPerWeekAndWholeInLegendOne)
{
    EXPECT_EQ(now_rules::playerValue(QStringLiteral("ranked:legend2"), 0), QStringLiteral("0"));
    EXPECT_EQ(now_rules::playerValue(QStringLiteral("ranked:legend2"), -4), QStringLiteral("-4"));
    EXPECT_EQ(now_rules::playerValue(QStringLiteral("ranked:legend3"), 12), QStringLiteral("+12"));
    EXPECT_EQ(now_rules::playerValue(QStringLiteral("ranked:legend1"), 5230), QStringLiteral("5230"));

    EXPECT_EQ(now_rules::starsPerAttackValue(2.5), QStringLiteral("2.50\u2605"));
    // The two decimals stay, but the separator follows the language: a comma in Portuguese and
    // Spanish.
    for (const char *lang : {"pt", "es"}) {
        L10n::setLang(QString::fromUtf8(lang));
        EXPECT_EQ(now_rules::starsPerAttackValue(2.5), QStringLiteral("2,50\u2605")) << lang;
    }
}

// The league name picks the player's scope, and the tops are then split into his own and the
// others. The cases go through Legend I, competitive, a scope that is present but empty, and one
// that is absent.
TEST_F(NowRulesTest, CommunityTopsFollowThePlayersScopeAndMarkTheUser)
{
    CommunityStats stats;
    CommunityScope competitive;
    // Four clans, one more than a top shows, with values 2.75, 2.50, 2.25 and 2.00.
    for (int i = 1; i <= 4; ++i) {
        CommunityClanEntry clan;
        clan.rank = i;
        clan.tag = QStringLiteral("#C%1").arg(i);
        clan.name = QStringLiteral("Clan %1").arg(i);
        clan.starsPerAttack = 3.0 - i * 0.25;
        competitive.clans.append(clan);
    }
    stats.scopes.insert(QStringLiteral("competitive"), competitive);
    CommunityScope legend1;
    CommunityPlayerEntry p1;
    p1.rank = 1;
    p1.tag = QStringLiteral("#P1");
    // A name of spaces only is as good as none, so the row is expected to show the tag instead.
    p1.name = QStringLiteral("  ");
    p1.trophies = 5230;
    CommunityPlayerEntry p2;
    p2.rank = 2;
    // Written with the letter O, while the call below passes "p02" with a zero, in lower case and
    // without the hash. Both must normalise to the same tag for the row to be marked.
    p2.tag = QStringLiteral("#PO2");
    p2.name = QStringLiteral(" Me ");
    p2.trophies = 5100;
    legend1.players = {p1, p2};
    stats.scopes.insert(QStringLiteral("ranked:legend1"), legend1);
    // Present but empty, unlike Legend III, which is not inserted at all; the last two checks rest
    // on this difference.
    stats.scopes.insert(QStringLiteral("ranked:legend2"), CommunityScope{});

    // A legend-one player: the main top is his players top; the extras lose the legend-one repeat.
    CommunityTops tops = now_rules::communityTops(stats, QStringLiteral("Legend League"), QStringLiteral("p02"),
                                                   QStringLiteral("#C3"));
    ASSERT_TRUE(tops.mainTop);
    EXPECT_EQ(tops.mainTop->kind, QStringLiteral("players"));
    EXPECT_EQ(tops.mainTop->title, QStringLiteral("Top 3 · Legend I"));
    EXPECT_EQ(tops.mainTop->metric, QStringLiteral("Trophies"));
    ASSERT_EQ(tops.mainTop->rows.size(), 2);
    // Row fields are the user mark, the name, the rank and the formatted value.
    EXPECT_EQ(tops.mainTop->rows[0], (CommunityTopRow{false, QStringLiteral("#P1"), 1, QStringLiteral("5230")}));
    EXPECT_EQ(tops.mainTop->rows[1], (CommunityTopRow{true, QStringLiteral("Me"), 2, QStringLiteral("5100")}));
    QStringList others;
    for (const CommunityTop &top : now_rules::otherTops(tops))
        others.append(top.scope + QLatin1Char('|') + top.kind);
    EXPECT_EQ(others, QStringList{QStringLiteral("competitive|clans")});

    // A competitive player: the clans top is the main one, at most three rows, his clan marked.
    tops = now_rules::communityTops(stats, QString(), QStringLiteral("#P1"), QStringLiteral("#C3"));
    ASSERT_TRUE(tops.mainTop);
    EXPECT_EQ(tops.mainTop->title, QStringLiteral("Top 3 · competitive clans"));
    ASSERT_EQ(tops.mainTop->rows.size(), 3);
    // 3.0 - 3 * 0.25 = 2.25. In a clans top the mark goes by the clan tag, not by the player's.
    EXPECT_EQ(tops.mainTop->rows[2], (CommunityTopRow{true, QStringLiteral("Clan 3"), 3, QStringLiteral("2.25\u2605")}));
    EXPECT_FALSE(tops.mainTop->rows[0].me);
    EXPECT_EQ(now_rules::myTops(tops).size(), 1);
    others.clear();
    for (const CommunityTop &top : now_rules::otherTops(tops))
        others.append(top.scope + QLatin1Char('|') + top.kind);
    EXPECT_EQ(others, QStringList{QStringLiteral("ranked:legend1|players")});

    // A legend-two player whose scope is present but empty: a top without rows; a missing scope: none.
    tops = now_rules::communityTops(stats, QStringLiteral("Legend II"), QStringLiteral("#P1"), QString());
    ASSERT_TRUE(tops.mainTop);
    EXPECT_TRUE(tops.mainTop->rows.isEmpty());
    EXPECT_EQ(tops.mainTop->metric, QStringLiteral("Trophies this week"));
    EXPECT_FALSE(now_rules::communityTops(stats, QStringLiteral("Legend III"), QStringLiteral("#P1"), QString()).mainTop);
}

// Armies made of the same units are merged into one family, their hit rates are averaged by
// attacks, and the families with the most attacks come first.
TEST_F(NowRulesTest, ArmyTopsFoldTheMostUsedArmiesIntoFamiliesByAttacks)
{
    CommunityStats stats;
    CommunityScope legend1;
    // Five armies make four families. The codes of "A" and "B" hold the same two units in other
    // amounts and order, so they merge. By attacks the order is 400, 60, 50, 0, and "Mystery" with
    // none falls outside the three rows.
    legend1.armiesMostUsed = {
        {QStringLiteral("nonsense"), QStringLiteral("Mystery"), 0, 0.9, 2},
        {QStringLiteral("u10x11-5x22"), QStringLiteral("A"), 100, 0.5, 2.5},
        {QStringLiteral("u1x0"), QStringLiteral("Barbs"), 50, 0.333, 2},
        {QStringLiteral("u5x22-12x11"), QStringLiteral("B"), 300, 0.1, 2.1},
        {QStringLiteral("u1x1"), QStringLiteral("Archers"), 60, 0.125, 2},
    };
    stats.scopes.insert(QStringLiteral("ranked:legend1"), legend1);
    CommunityScope legend2;
    // One player but no armies: the scope can give a players top and still no armies top.
    legend2.players.append(CommunityPlayerEntry{});
    stats.scopes.insert(QStringLiteral("ranked:legend2"), legend2);
    stats.scopes.insert(QStringLiteral("competitive"), CommunityScope{});

    const auto top = now_rules::armiesTop(stats, QStringLiteral("ranked:legend1"));
    ASSERT_TRUE(top);
    EXPECT_EQ(top->kind, QStringLiteral("attackers"));
    EXPECT_EQ(top->title, QStringLiteral("Most used armies · Legend I"));
    EXPECT_EQ(top->metric, QStringLiteral("Hit rate"));
    // The two hog variations weigh 400 attacks at 20%; rates round half up.
    ASSERT_EQ(top->rows.size(), 3);
    // (100 * 0.5 + 300 * 0.1) / 400 = 0.2, where a plain average of the two rates would give 30%.
    // The row is named after its units, not after "A" or "B".
    EXPECT_EQ(top->rows[0], (CommunityTopRow{false, QStringLiteral("Hog Rider + Bowler"), 1, QStringLiteral("20%")}));
    EXPECT_EQ(top->rows[1].rank, 2);
    // 0.125 is 12.5%, which rounds up to 13%; 0.333 below goes down to 33%.
    EXPECT_EQ(top->rows[1].value, QStringLiteral("13%"));
    EXPECT_EQ(top->rows[2].value, QStringLiteral("33%"));

    // Hit rate keeps its English text; the title follows the language.
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(now_rules::armiesTop(stats, QStringLiteral("ranked:legend1"))->title,
              QStringLiteral("Ejércitos más usados · Leyenda I"));
    EXPECT_EQ(now_rules::armiesTop(stats, QStringLiteral("ranked:legend1"))->metric, QStringLiteral("Hit rate"));
    L10n::setLang(QStringLiteral("en"));

    // An empty or missing list gives no top at all; a family without attacks shows 0%.
    EXPECT_FALSE(now_rules::armiesTop(stats, QStringLiteral("ranked:legend2")));
    EXPECT_FALSE(now_rules::armiesTop(stats, QStringLiteral("ranked:legend3")));
    CommunityStats idle;
    CommunityScope legend3;
    // The rate of 0.9 has no attacks behind it, so it has no weight. Dividing by the zero total
    // must be avoided, and 0% is shown. The code names no units, so the army's own name is used.
    legend3.armiesMostUsed = {{QStringLiteral("nonsense"), QStringLiteral("Mystery"), 0, 0.9, 2}};
    idle.scopes.insert(QStringLiteral("ranked:legend3"), legend3);
    const auto idleTop = now_rules::armiesTop(idle, QStringLiteral("ranked:legend3"));
    ASSERT_TRUE(idleTop);
    EXPECT_EQ(idleTop->title, QStringLiteral("Most used armies · Legend III"));
    EXPECT_EQ(idleTop->rows, (QList<CommunityTopRow>{{false, QStringLiteral("Mystery"), 1, QStringLiteral("0%")}}));

    // Legend two: his own armies top is empty, the legend-one one is an extra after the players top.
    CommunityTops tops = now_rules::communityTops(stats, QStringLiteral("Legend II"), QStringLiteral("#P1"), QString());
    EXPECT_FALSE(tops.myArmiesTop);
    ASSERT_TRUE(tops.legendArmiesTop);
    QStringList others;
    for (const CommunityTop &t : now_rules::otherTops(tops))
        others.append(t.scope + QLatin1Char('|') + t.kind);
    // The first two have no rows, since neither scope was given clans or players. Being present is
    // enough for a players or clans top, while an armies top needs at least one army.
    EXPECT_EQ(others, (QStringList{QStringLiteral("competitive|clans"), QStringLiteral("ranked:legend1|players"),
                                   QStringLiteral("ranked:legend1|attackers")}));

    // Legend one: his armies top follows the main top; the legend-one extras drop out.
    tops = now_rules::communityTops(stats, QStringLiteral("Legend I"), QStringLiteral("#P1"), QString());
    QStringList mine;
    for (const CommunityTop &t : now_rules::myTops(tops))
        mine.append(t.scope + QLatin1Char('|') + t.kind);
    EXPECT_EQ(mine, (QStringList{QStringLiteral("ranked:legend1|players"), QStringLiteral("ranked:legend1|attackers")}));
    // What remains is the competitive clans top.
    EXPECT_EQ(now_rules::otherTops(tops).size(), 1);

    // A competitive player has no armies top of his own.
    EXPECT_FALSE(now_rules::communityTops(stats, QString(), QStringLiteral("#P1"), QString()).myArmiesTop);
}

// A war is left out when the player's clan is on either side, and the tags compare without case,
// so "#aaa" as the opponent counts as "#AAA".
TEST_F(NowRulesTest, TheBandLeavesOutThePlayersOwnClanAndTakesUpToThreePerView)
{
    LiveStripWar mine{.clanTag = QStringLiteral("#AAA"), .opponentTag = QStringLiteral("#BBB")};
    LiveStripWar againstUs{.clanTag = QStringLiteral("#CCC"), .opponentTag = QStringLiteral("#aaa")};
    LiveStripWar other{.clanTag = QStringLiteral("#DDD"), .opponentTag = QStringLiteral("#EEE")};
    const QList<LiveStripWar> wars{mine, againstUs, other};
    EXPECT_EQ(now_rules::otherWars(wars, QStringLiteral("#AAA")), QList<LiveStripWar>{other});
    // Without a clan there is nothing to leave out, and the list comes back unchanged.
    EXPECT_EQ(now_rules::otherWars(wars, QString()), wars);

    // The results fit one, plus the number given, plus one for each true flag, with a ceiling of
    // three: 0 with one flag gives 2, and 4 with both would give 7 but stays at 3.
    EXPECT_EQ(now_rules::bandPerView(1, false, false), 2);
    EXPECT_EQ(now_rules::bandPerView(0, false, false), 1);
    EXPECT_EQ(now_rules::bandPerView(0, true, false), 2);
    EXPECT_EQ(now_rules::bandPerView(4, true, true), 3);
}

// Destruction counts only when the stars are equal: 19 against 20 stars is a defeat even at 99%
// against 10%. A draw needs both to be equal.
TEST_F(NowRulesTest, TheWarResultGoesByStarsThenByDestruction)
{
    LiveWar war;
    war.state = QStringLiteral("warEnded");
    struct Case {
        qint64 stars, opStars;
        double destruction, opDestruction;
        now_rules::WarOutcome outcome;
    };
    const Case cases[] = {
        {20, 20, 71.5, 70.0, now_rules::WarOutcome::victory},
        {20, 20, 70.0, 70.0, now_rules::WarOutcome::draw},
        {20, 20, 69.9, 70.0, now_rules::WarOutcome::defeat},
        {19, 20, 99.0, 10.0, now_rules::WarOutcome::defeat},
        {21, 20, 10.0, 99.0, now_rules::WarOutcome::victory},
    };
    // One war object serves all the cases, so each round sets all four values that the outcome is
    // judged by.
    for (const Case &c : cases) {
        war.clan.stars = c.stars;
        war.opponent.stars = c.opStars;
        war.clan.destructionPercentage = c.destruction;
        war.opponent.destructionPercentage = c.opDestruction;
        EXPECT_EQ(now_rules::warOutcome(war), c.outcome) << c.stars << " " << c.destruction;
    }
    EXPECT_EQ(now_rules::warOutcomeText(now_rules::WarOutcome::victory), QStringLiteral("Victory"));
    EXPECT_EQ(now_rules::warOutcomeText(now_rules::WarOutcome::draw), QStringLiteral("Draw"));
}

TEST_F(NowRulesTest, AttacksLeftAndPendingCountPerMemberWithTheLeagueAndZeroRules)
{
    LiveWar war;
    war.state = QStringLiteral("inWar");
    war.attacksPerMember = 2;
    war.clan.members = {member("#P0Q", 0), member("#B", 2), member("#C", 1)};

    // The tag matches after normalisation (O read as 0).
    EXPECT_EQ(now_rules::attacksLeft(war, QStringLiteral("poq")), 2);
    // No value stands both for a member with no attacks left and, below, for a tag that is not in
    // the war; the number zero is not returned.
    EXPECT_EQ(now_rules::attacksLeft(war, QStringLiteral("#B")), std::nullopt);
    EXPECT_EQ(now_rules::attacksLeft(war, QStringLiteral("#NOT")), std::nullopt);
    // Pending first, then the total: 2 + 0 + 1 = 3 of 3 members times 2 attacks.
    EXPECT_EQ(now_rules::clanPending(war), (now_rules::PendingAttacks{3, 6}));

    // A league war has one attack per member, whatever it says; zero per member counts as one.
    war.warType = QStringLiteral("league");
    ASSERT_TRUE(war.isLeague());
    EXPECT_EQ(now_rules::attacksLeft(war, QStringLiteral("#P0Q")), 1);
    // The field still says 2, but one attack each gives a total of 3. Only #P0Q has yet to attack,
    // and #B with two done counts as zero left, not as minus one.
    EXPECT_EQ(now_rules::clanPending(war), (now_rules::PendingAttacks{1, 3}));
    war.warType.clear();
    // Zero would otherwise leave everybody with nothing to do and a total of zero.
    war.attacksPerMember = 0;
    EXPECT_EQ(now_rules::attacksLeft(war, QStringLiteral("#P0Q")), 1);

    // Everybody done: zero pending of the total.
    war.attacksPerMember = 1;
    // #B has done three attacks where one is allowed. The surplus must not be taken off what
    // others still owe.
    war.clan.members = {member("#A", 1), member("#B", 3)};
    EXPECT_EQ(now_rules::clanPending(war), (now_rules::PendingAttacks{0, 2}));

    // Attacks are counted only while the war is on; before and after it there is no value, rather
    // than a zero.
    for (const char *state : {"preparation", "warEnded"}) {
        war.state = QString::fromUtf8(state);
        EXPECT_FALSE(now_rules::clanPending(war)) << state;
        EXPECT_FALSE(now_rules::attacksLeft(war, QStringLiteral("#A"))) << state;
    }
    war.state = QStringLiteral("inWar");
    war.clan.members.clear();
    // An empty member list gives no value, so nobody is shown "0 of 0".
    EXPECT_FALSE(now_rules::clanPending(war));
}

// Case is ignored but the whole word must match: "notInWar" contains "inWar", and "ended" is part
// of "warEnded", yet neither is a war state.
TEST_F(NowRulesTest, WarStatesCompareWithoutCase)
{
    for (const char *s : {"inWar", "INWAR", "preparation", "warEnded", "warended"})
        EXPECT_TRUE(now_rules::isWarState(QString::fromUtf8(s))) << s;
    for (const char *s : {"notInWar", "", "ended"})
        EXPECT_FALSE(now_rules::isWarState(QString::fromUtf8(s))) << s;
}

TEST_F(NowRulesTest, TheWhenLabelGoesByCalendarDays)
{
    // Ten minutes before midnight, where elapsed hours and calendar days give different answers:
    // 00:30 is only 40 minutes away but already tomorrow.
    const QDateTime lateEvening(QDate(2026, 12, 16), QTime(23, 50));
    EXPECT_EQ(now_rules::whenLabel(lateEvening, lateEvening), QStringLiteral("Now"));
    // A start in the past reads the same as one at this very moment; there is no separate label
    // for it.
    EXPECT_EQ(now_rules::whenLabel(lateEvening.addSecs(-60), lateEvening), QStringLiteral("Now"));
    EXPECT_EQ(now_rules::whenLabel(lateEvening.addSecs(60), lateEvening), QStringLiteral("Today"));
    EXPECT_EQ(now_rules::whenLabel(QDateTime(QDate(2026, 12, 17), QTime(0, 30)), lateEvening),
              QStringLiteral("Tomorrow"));
    // Beyond tomorrow the label is the day and month, here three days ahead.
    EXPECT_EQ(now_rules::whenLabel(QDateTime(QDate(2026, 12, 19), QTime(9, 0)), lateEvening), QStringLiteral("19/12"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(now_rules::whenLabel(QDateTime(QDate(2026, 12, 17), QTime(0, 30)), lateEvening), QStringLiteral("Mañana"));
}

// Wait means that the answer may still change once data arrives; drop means that the request can
// no longer be met.
TEST_F(NowRulesTest, WidgetRequestsWaitDropOrOpen)
{
    using now_rules::WidgetStep;
    struct Case {
        const char *request;
        bool player, clan, profileLoaded, war;
        WidgetStep step;
    };
    // The flags are player, clan, loaded profile and war. For "cwl" a missing clan means wait
    // until the profile is loaded and drop afterwards, because only then is it certain that there
    // is none. "war" needs a clan as well as a war, so a war without a clan is dropped. "match" is
    // not among the requests handled here and is dropped even with everything present.
    const Case cases[] = {
        {"ranked", false, false, false, false, WidgetStep::wait},
        {"ranked", true, false, true, false, WidgetStep::openRanked},
        {"cwl", true, false, false, false, WidgetStep::wait},
        {"cwl", true, false, true, false, WidgetStep::drop},
        {"cwl", true, true, true, false, WidgetStep::openLeague},
        {"war", true, false, false, false, WidgetStep::wait},
        {"war", true, false, true, true, WidgetStep::drop},
        {"war", true, true, true, false, WidgetStep::drop},
        {"war", true, true, true, true, WidgetStep::openWar},
        {"match", true, true, true, true, WidgetStep::drop},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(now_rules::widgetStep(QString::fromUtf8(c.request), c.player, c.clan, c.profileLoaded, c.war), c.step)
            << c.request << c.player << c.clan << c.profileLoaded << c.war;
    }
}

} // namespace now_rules_test
