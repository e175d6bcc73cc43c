/*
 * Checks how home_data::buildClan and home_data::buildPlayer turn a summary, an optional profile
 * and the tags in scope into the HomeData that a home screen reads. Small factory functions supply
 * a fixed clan and a fixed player, and the tests alter just the fields their case is about before
 * comparing names, labels, chips and optional members. When the builders receive the saved tag
 * stores they also write names and levels back to them, so several tests look at the stores after
 * the build. Tests that read saved players run the event loop first, while the saved clan's new
 * name is read straight after the call.
 */
#include "data/hub/home_data.h"

#include "core/l10n.h"
#include "platform/memory_preferences_store.h"
#include "state/saved_tags_state.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace home_data_test {

const QString kTag = QStringLiteral("#2PQ8");

// Fills the fields that the single clan test expects to see again, such as 47 members becoming
// "47/50 clan members". The war log is public here, so no lock chip joins the others unless a test
// changes that.
ClanProfile clanProfile()
{
    ClanProfile p;
    p.tag = kTag;
    p.name = QStringLiteral("Alpha");
    p.clanLevel = 12;
    p.members = 47;
    p.warWins = 210;
    p.warWinStreak = 4;
    p.warLeagueName = QStringLiteral("Crystal League I");
    p.badgeUrl = QStringLiteral("https://img/badge.png");
    p.warLeagueIconUrl = QStringLiteral("https://img/league.png");
    p.isWarLogPublic = true;
    return p;
}

ClanSummary clanSummary()
{
    ClanSummary s;
    s.tag = kTag;
    // Differs from the profile's "Alpha" so that a test can tell which of the two sources supplied
    // the name.
    s.name = QStringLiteral("Alpha (summary)");
    s.metrics.wars = 5;
    s.metrics.attacks = 60;
    // The group test expects this 3 as "3 combined wins", not the profile's 210 war wins.
    s.metrics.wins = 3;
    // A fraction, not a percentage: 0.55 stands for 55 %, which the delta test relies on.
    s.metrics.hitRate = 0.55;
    return s;
}

ClanMemberScouting member(const char *tag, const char *name, qint64 th)
{
    ClanMemberScouting m;
    m.tag = QString::fromUtf8(tag);
    m.name = QString::fromUtf8(name);
    m.townhallLevel = th;
    return m;
}

// Drops the chip texts, so a test can ask whether a kind of chip is present whatever its wording.
QList<HomeChipIcon> iconsOf(const HomeData &d)
{
    QList<HomeChipIcon> icons;
    for (const HomeChip &chip : d.chips)
        icons.append(chip.icon);
    return icons;
}

// The language is global state shared by every test in the process. It is set to English because
// the expected texts are English, and set to Portuguese afterwards, which also undoes any switch
// made inside a test.
class HomeDataTest : public ::testing::Test {
protected:
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }
    void TearDown() override { L10n::setLang(QStringLiteral("pt")); }

    // Must stay declared before the two stores: members are constructed in declaration order, and
    // both stores take prefs in their constructors.
    MemoryPreferencesStore prefs;
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
};

TEST_F(HomeDataTest, ASingleClanShowsItsLeagueLevelAndChipsInOrder)
{
    // Saved under an outdated name, so that the check on the active item below proves the build
    // replaced it with the profile's name.
    clans.add(kTag, QStringLiteral("old name"));
    const HomeData d = home_data::buildClan(kTag, clanSummary(), clanProfile(), QStringList{kTag}, &clans, &players);
    EXPECT_EQ(d.name, QStringLiteral("Alpha"));
    EXPECT_EQ(d.tag, kTag);
    EXPECT_EQ(d.subtitle, QStringLiteral("Crystal League I"));
    EXPECT_EQ(d.levelLabel, QStringLiteral("LV 12"));
    EXPECT_EQ(d.avatarUrl, QStringLiteral("https://img/badge.png"));
    EXPECT_EQ(d.leagueIconUrl, QStringLiteral("https://img/league.png"));
    // Comparing whole lists checks the order of the chips as well as their icons and texts, and
    // fails on any extra chip.
    const QList<HomeChip> expected = {
        {HomeChipIcon::trophy, QStringLiteral("Crystal League I")},
        {HomeChipIcon::people, QStringLiteral("47/50 clan members")},
        {HomeChipIcon::medal, QStringLiteral("210 war wins")},
        {HomeChipIcon::flame, QStringLiteral("Streak: 4W")},
    };
    EXPECT_EQ(d.chips, expected);
    EXPECT_EQ(clans.activeItem()->name, QStringLiteral("Alpha"));
    ASSERT_TRUE(d.clanSummary);
    EXPECT_FALSE(d.playerSummary);
    EXPECT_FALSE(d.scouting);
}

// The league name is matched without regard to case, and an empty name counts as no league. The
// profile keeps its league icon URL throughout, so the missing icon has to follow from the name
// alone.
TEST_F(HomeDataTest, AnUnrankedOrMissingLeagueShowsNoLeague)
{
    for (const char *league : {"Unranked", "UNRANKED", ""}) {
        SCOPED_TRACE(league);
        ClanProfile p = clanProfile();
        p.warLeagueName = QString::fromUtf8(league);
        const HomeData d = home_data::buildClan(kTag, clanSummary(), p, QStringList{kTag}, nullptr, nullptr);
        EXPECT_TRUE(d.subtitle.isEmpty());
        EXPECT_FALSE(d.leagueIconUrl);
        EXPECT_FALSE(iconsOf(d).contains(HomeChipIcon::trophy));
    }
}

TEST_F(HomeDataTest, TheLockChipShowsOnlyForAWarLogKnownToBePrivate)
{
    struct Case {
        std::optional<bool> isPublic;
        bool lock;
    };
    // The flag has three states: an absent value means the log's visibility is unknown, and that
    // must not be shown as private.
    for (const Case c : {Case{std::nullopt, false}, Case{true, false}, Case{false, true}}) {
        ClanProfile p = clanProfile();
        p.isWarLogPublic = c.isPublic;
        const HomeData d = home_data::buildClan(kTag, clanSummary(), p, QStringList{kTag}, nullptr, nullptr);
        const bool hasLock = d.chips.contains(HomeChip{HomeChipIcon::lock, QStringLiteral("private log · league only")});
        EXPECT_EQ(hasLock, c.lock) << (c.isPublic ? (*c.isPublic ? "public" : "private") : "unknown");
    }
}

// The name falls back in steps: the profile's name, then the summary's, then the tag itself.
TEST_F(HomeDataTest, AClanWithoutProfileFallsBackToTheSummaryNameAndShowsNoChips)
{
    ClanSummary s = clanSummary();
    HomeData d = home_data::buildClan(kTag, s, std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(d.name, QStringLiteral("Alpha (summary)"));
    EXPECT_TRUE(d.chips.isEmpty());
    EXPECT_FALSE(d.levelLabel);
    EXPECT_FALSE(d.avatarUrl);
    // With no profile and now no summary name either, only the tag is left to show.
    s.name.clear();
    d = home_data::buildClan(kTag, s, std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(d.name, kTag);
}

TEST_F(HomeDataTest, AGroupOfClansIsNamedByItsSizeAndMergesTheMembersWithoutRenamingClans)
{
    const QString other = QStringLiteral("#8YJU");
    // Beta is added first, so it is expected at index 0 and Alpha at index 1 in the checks below.
    clans.add(other, QStringLiteral("Beta"));
    clans.add(kTag, QStringLiteral("Alpha"));
    // Already saved with level 12 and a clan name; the build then brings level 13 and a new name
    // for the same tag, so this entry must be updated rather than duplicated.
    players.add(QStringLiteral("#PQ22"), QStringLiteral("Known"), 12, QStringLiteral("Alpha"));
    ClanSummary s = clanSummary();
    s.scouting = {member("#PQ22", "Known renamed", 13), member("#PQ33", "New one", 11)};

    // The profile of one clan is passed although two tags are in scope. Its name, league, badge
    // and level must not appear, since they describe one clan and not the group.
    const HomeData d = home_data::buildClan(kTag, s, clanProfile(), QStringList{kTag, other}, &clans, &players);
    // Lets queued work on the event loop run before the saved players are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(d.name, QStringLiteral("2 Grouped Clans"));
    EXPECT_EQ(d.levelLabel, QStringLiteral("2 Clans"));
    EXPECT_TRUE(d.subtitle.isEmpty());
    EXPECT_FALSE(d.avatarUrl);
    EXPECT_FALSE(d.leagueIconUrl);
    // The figures are those of the group: 2 players, not the profile's 47 members, and 3 wins, not
    // its 210.
    const QList<HomeChip> expected = {
        {HomeChipIcon::network, QStringLiteral("2 clans managed")},
        {HomeChipIcon::people, QStringLiteral("2 total players")},
        {HomeChipIcon::medal, QStringLiteral("3 combined wins")},
    };
    EXPECT_EQ(d.chips, expected);
    EXPECT_EQ(clans.items()[0].name, QStringLiteral("Beta"));
    EXPECT_EQ(clans.items()[1].name, QStringLiteral("Alpha"));

    // Stops the test here on a wrong size, because the checks below index both entries.
    ASSERT_EQ(players.items().size(), 2);
    EXPECT_EQ(players.items()[0].name, QStringLiteral("Known renamed"));
    EXPECT_EQ(players.items()[0].clanName, QStringLiteral("Alpha")); // a group hands no clan name
    EXPECT_EQ(players.items()[0].thLevel, 13);
    EXPECT_EQ(players.items()[1].tag, QStringLiteral("#PQ33"));
    // A member that the merge adds by itself is saved but not marked as shown.
    EXPECT_FALSE(players.items()[1].shown);
}

TEST_F(HomeDataTest, ASingleClansMembersCarryItsName)
{
    ClanSummary s = clanSummary();
    s.scouting = {member("#PQ33", "New one", 11)};
    // The result is dropped on purpose: only the effect on the saved players matters. With a
    // single tag in scope, the new player gets the profile's "Alpha", not "Alpha (summary)".
    home_data::buildClan(kTag, s, clanProfile(), QStringList{kTag}, nullptr, &players);
    QCoreApplication::processEvents();
    ASSERT_EQ(players.items().size(), 1);
    EXPECT_EQ(players.items()[0].clanName, QStringLiteral("Alpha"));
}

// No profile is given, yet the group chips still appear, unlike for a single clan without one. The
// 3 in each text comes from the three tags in scope.
TEST_F(HomeDataTest, TheGroupTextsFollowTheLanguage)
{
    struct Case {
        const char *lang;
        const char *name;
        const char *level;
        const char *managed;
    };
    for (const Case c : {Case{"pt", "3 Clãs Agrupados", "3 Clãs", "3 clãs sob gestão"},
                         Case{"en", "3 Grouped Clans", "3 Clans", "3 clans managed"},
                         Case{"es", "3 Clanes Agrupados", "3 Clanes", "3 clanes gestionados"}}) {
        L10n::setLang(QString::fromUtf8(c.lang));
        const HomeData d = home_data::buildClan(kTag, clanSummary(), std::nullopt,
                                                QStringList{kTag, QStringLiteral("#A"), QStringLiteral("#B")},
                                                nullptr, nullptr);
        EXPECT_EQ(d.name, QString::fromUtf8(c.name)) << c.lang;
        EXPECT_EQ(d.levelLabel, QString::fromUtf8(c.level)) << c.lang;
        ASSERT_FALSE(d.chips.isEmpty());
        EXPECT_EQ(d.chips[0].text, QString::fromUtf8(c.managed)) << c.lang;
    }
}

// Its name and town hall level 14 differ from the profile's "Rook" and 16, so each check reveals
// which source was used.
PlayerSummary playerSummary()
{
    PlayerSummary s;
    s.tag = QStringLiteral("#LQ9P2");
    s.name = QStringLiteral("Summary name");
    s.townhallLevel = 14;
    s.metrics.wars = 4;
    s.metrics.attacks = 8;
    return s;
}

PlayerProfile playerProfile()
{
    PlayerProfile p;
    p.tag = QStringLiteral("#LQ9P2");
    p.name = QStringLiteral("Rook");
    p.townHallLevel = 16;
    p.expLevel = 230;
    p.trophies = 5120;
    p.bestTrophies = 5600;
    p.warStars = 1800;
    // The raw role value; the subtitle is expected to show it as "Co-leader".
    p.role = QStringLiteral("coLeader");
    p.donations = 900;
    p.donationsReceived = 0;
    p.clanTag = QStringLiteral("#2PQ8");
    p.clanName = QStringLiteral("Alpha");
    p.clanLevel = 12;
    p.clanBadgeUrl = QStringLiteral("https://img/badge.png");
    p.leagueName = QStringLiteral("Legend League");
    return p;
}

TEST_F(HomeDataTest, APlayerWithAProfileShowsItsClanLineLevelAndChips)
{
    // Saved with the tag alone, so the name, level and clan name checked at the end can only come
    // from the build.
    players.add(QStringLiteral("#LQ9P2"));
    const HomeData d =
        home_data::buildPlayer(QStringLiteral("#LQ9P2"), playerSummary(), playerProfile(), std::nullopt, &players);
    QCoreApplication::processEvents();
    EXPECT_EQ(d.name, QStringLiteral("Rook"));
    EXPECT_EQ(d.subtitle, QStringLiteral("Alpha (Lv. 12) · Co-leader"));
    EXPECT_EQ(d.levelLabel, QStringLiteral("TH 16"));
    // No league icon: the clan badge stands in.
    EXPECT_EQ(d.avatarUrl, QStringLiteral("https://img/badge.png"));
    EXPECT_FALSE(d.leagueIconUrl);
    const QList<HomeChip> expected = {
        {HomeChipIcon::trophy, QStringLiteral("Legend League")},
        {HomeChipIcon::medal, QStringLiteral("5120 trophies (Best: 5600)")},
        {HomeChipIcon::star, QStringLiteral("1800 ★ war stars")},
        {HomeChipIcon::bolt, QStringLiteral("XP Lv. 230")},
        {HomeChipIcon::upDown, QStringLiteral("Donated: 900 / Rec: 0")},
    };
    EXPECT_EQ(d.chips, expected);
    // The scouting entry of a player follows the profile: "Rook" and 16, not the summary's name
    // and 14.
    ASSERT_TRUE(d.scouting);
    EXPECT_EQ(d.scouting->name, QStringLiteral("Rook"));
    EXPECT_EQ(d.scouting->townhallLevel, 16);
    // value(0) yields a default item on an empty list, so a lost entry shows up as failed
    // comparisons rather than an out-of-range access.
    const TagItem saved = players.items().value(0);
    EXPECT_EQ(saved.name, QStringLiteral("Rook"));
    EXPECT_EQ(saved.thLevel, 16);
    EXPECT_EQ(saved.clanName, QStringLiteral("Alpha"));
}

TEST_F(HomeDataTest, APlayerWithoutBestTrophiesOrAnythingOptionalShowsOnlyTheTrophyChip)
{
    PlayerProfile p;
    p.name = QStringLiteral("Bare");
    p.trophies = 1200;
    p.leagueIconUrl = QStringLiteral("https://img/league.png");
    const HomeData d = home_data::buildPlayer(QStringLiteral("#LQ9P2"), playerSummary(), p, std::nullopt, nullptr);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(d.chips, (QList<HomeChip>{{HomeChipIcon::medal, QStringLiteral("1200 trophies")}}));
    EXPECT_EQ(d.avatarUrl, QStringLiteral("https://img/league.png"));
    EXPECT_EQ(d.levelLabel, QStringLiteral("TH 14")); // the profile's level 0 gives way to the summary's
}

TEST_F(HomeDataTest, APlayerWithoutProfileUsesTheSummary)
{
    const HomeData d =
        home_data::buildPlayer(QStringLiteral("#LQ9P2"), playerSummary(), std::nullopt, std::nullopt, nullptr);
    EXPECT_TRUE(d.chips.isEmpty());
    EXPECT_EQ(d.name, QStringLiteral("Summary name"));
    EXPECT_EQ(d.levelLabel, QStringLiteral("TH 14"));
    EXPECT_FALSE(d.avatarUrl);
    ASSERT_TRUE(d.playerSummary);
    EXPECT_FALSE(d.clanSummary);
}

TEST_F(HomeDataTest, APlayersClanLineWithoutAClanNameDependsOnTheScope)
{
    struct Case {
        const char *name;
        std::optional<QStringList> scope;
        const char *subtitle;
    };
    // Neither the summary nor the absent profile names a clan here, so the scope decides: the
    // filter text appears for three tags, while one tag or no scope gives "No clan".
    const QList<Case> cases = {
        {"three clans", QStringList{QStringLiteral("#A"), QStringLiteral("#B"), QStringLiteral("#C")},
         "3 clans selected in filter"},
        {"one clan", QStringList{QStringLiteral("#A")}, "No clan"},
        {"no scope", std::nullopt, "No clan"},
    };
    for (const Case &c : cases) {
        const HomeData d = home_data::buildPlayer(QStringLiteral("#LQ9P2"), playerSummary(), std::nullopt, c.scope,
                                                  nullptr);
        EXPECT_EQ(d.subtitle, QString::fromUtf8(c.subtitle)) << c.name;
    }
}

TEST_F(HomeDataTest, DeltasNeedAComparePeriodWithAWarOrAnAttack)
{
    struct Case {
        const char *name;
        qint64 wars;
        qint64 attacks;
        bool compared;
    };
    // One war or one attack is enough for a comparison; only when both counts are zero is the
    // period dropped.
    for (const Case c : {Case{"empty", 0, 0, false}, Case{"one attack", 0, 1, true}, Case{"one war", 1, 0, true}}) {
        SCOPED_TRACE(c.name);
        ClanSummary s = clanSummary();
        ClanStatMetrics before;
        before.wars = c.wars;
        before.attacks = c.attacks;
        // Set in the empty case too, so a missing delta there is due to the counts and not to a
        // missing rate.
        before.hitRate = 0.40;
        s.compareMetrics = before;
        const HomeData d = home_data::buildClan(kTag, s, std::nullopt, std::nullopt, nullptr, nullptr);
        EXPECT_EQ(d.compareMetrics.has_value(), c.compared);
        // The fractions are subtracted and scaled to points: (0.55 - 0.40) * 100 = 15.
        const std::optional<double> delta = d.delta(HubMetric::hitRate);
        ASSERT_EQ(delta.has_value(), c.compared);
        if (delta)
            EXPECT_NEAR(*delta, 15.0, 1e-9); // 55 % against 40 %, in points
    }
    const HomeData none = home_data::buildClan(kTag, clanSummary(), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_FALSE(none.compareMetrics);
    EXPECT_FALSE(none.delta(HubMetric::hitRate));
}

TEST_F(HomeDataTest, WarLinesFollowTheSummarysOrder)
{
    ClanSummary s = clanSummary();
    for (int i = 0; i < 3; ++i) {
        RecentClanWar w;
        w.warKey = QStringLiteral("war%1").arg(i);
        // The dates run backwards, 10, 9 and 8 March, so the summary lists the newest war first
        // and the lines must keep that order.
        w.date = QDateTime(QDate(2026, 3, 10 - i), QTime(20, 0));
        // Only the middle war differs, so a line paired with the wrong war would also show in its
        // modality.
        w.modality = i == 1 ? QStringLiteral("ESPORT") : QStringLiteral("NORMAL");
        s.recentWars.append(w);
    }
    const HomeData d = home_data::buildClan(kTag, s, std::nullopt, std::nullopt, nullptr, nullptr);
    ASSERT_EQ(d.warLines.size(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(d.warLines[i].clanWar);
        EXPECT_FALSE(d.warLines[i].playerWar);
        EXPECT_EQ(d.warLines[i].clanWar->warKey, s.recentWars[i].warKey);
        EXPECT_EQ(d.warLines[i].date, s.recentWars[i].date);
        EXPECT_EQ(d.warLines[i].modality, s.recentWars[i].modality);
    }
}

TEST_F(HomeDataTest, TheTripleRateComesFromWhicheverSummaryIsThere)
{
    // With neither a clan nor a player summary, the rate equals a default-constructed one.
    const HomeData empty;
    EXPECT_EQ(empty.tripleRate(), triple_rate::TripleRate());
    const HomeData clan = home_data::buildClan(kTag, clanSummary(), std::nullopt, std::nullopt, nullptr, nullptr);
    EXPECT_EQ(clan.tripleRate(), triple_rate::TripleRate::ofClan(clanSummary()));
    const HomeData player =
        home_data::buildPlayer(QStringLiteral("#LQ9P2"), playerSummary(), std::nullopt, std::nullopt, nullptr);
    EXPECT_EQ(player.tripleRate(), triple_rate::TripleRate::ofPlayer(playerSummary()));
}

} // namespace home_data_test
