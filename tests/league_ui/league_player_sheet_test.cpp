/*
 * Checks one player's league sheet, first on a generated season alone and then with its second tab
 * loading the season before from the sample service. The fixture makes a repository for each test
 * and wraps it in the function the sheet calls for past seasons. Tests that use the service look
 * up a real member's tag first, reset the service, and only then let the sheet ask. They compare
 * the sheet's own request count with the one the service kept, so a request repeated out of sight
 * would show. The last test covers the month and number helpers without a sheet.
 */
#include "league/league_fixture.h"

#include "core/json/json_read.h"
#include "core/l10n.h"
#include "league_ui/no_pictures.h"
#include "data/api_client.h"
#include "data/repositories/stats_repository.h"
#include "support/await_task.h"
#include "support/overlay_window.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"
#include "ui/design/motion.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_player_sheet.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/velloran_loader.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUrl>

namespace league_player_sheet_test {

namespace {

using namespace clan_war_league_screen;
using testsupport::await;
using testsupport::spinUntil;

// The season is fixed at 2024-05, so the previous league is always April 2024, whatever the clock
// says.
CwlData season()
{
    const league_fixture::Season s = league_fixture::fullSeason("2024-05", 3);
    return league_fixture::dataOf(s.group, s.wars);
}

// Collects labels at any depth, hidden ones included, so finding a text here does not prove that
// it is visible.
QStringList texts(const QWidget *root)
{
    QStringList out;
    for (const TextLabel *l : root->findChildren<TextLabel *>())
        out << l->text();
    return out;
}

class PlayerLeagueSheetTest : public testsupport::RoadFixture, public testsupport::OverlayWindow {
protected:
    league_ui_test::NoPictures noPictures;
    PlayerLeagueSheetTest() : RoadFixture(QDateTime::currentDateTime()) {}

    void SetUp() override
    {
        RoadFixture::SetUp();
        motion::setReducedOverride(true);
        repo = std::make_unique<StatsRepository>();
    }
    void TearDown() override
    {
        // The window goes first because sheets inside it may still hold the repository, by
        // reference or through the raw pointer in fromService(). The repository is released only
        // after the pending events have run.
        window.reset();
        QCoreApplication::processEvents();
        repo.reset();
        motion::setReducedOverride(std::nullopt);
        RoadFixture::TearDown();
    }

    // Returns the tag of the first member in the profile of clan #2PQ8 (%23 is the encoded #), or
    // an empty string when the list has no members. Callers assert that it is not empty before
    // going on.
    QString servicePlayer()
    {
        const json::Document profile = await(repo->api().get(QStringLiteral("/clans/%232PQ8/profile")));
        const auto members = json::objects(json::member(profile.root(), "memberList"));
        return members.empty() ? QString() : json::readText(members[0], "tag");
    }
    // The path as the service records it, with the tag percent-encoded: "#ABC" becomes
    // /api/players/%23ABC. An unencoded # would start a fragment and cut the tag off the path.
    static QString playerPath(const QString &tag)
    {
        return QStringLiteral("/api/players/") + QString::fromLatin1(QUrl::toPercentEncoding(tag));
    }

    // The function captures a plain pointer, so it must not be called once TearDown has released
    // the repository.
    PastSeasonsFn fromService()
    {
        StatsRepository *r = repo.get();
        return [r](QString tag, QString shown) { return r->getPlayerLeagueSeasons(std::move(tag), std::move(shown)); };
    }

    std::unique_ptr<StatsRepository> repo;
};

TEST_F(PlayerLeagueSheetTest, ThisLeagueShowsOneRoundCardPerRoundWithTheSummaryTiles)
{
    const CwlData data = season();
    // A reference into `data`, which therefore has to stay in scope for the rest of the test.
    const CwlGroupMember &first = data.group().clans.first().members.first();
    // No function for past seasons is given. The first tab works from the group alone, which the
    // request count of zero below confirms.
    PlayerLeagueSheet sheet(data, {}, first.tag);
    EXPECT_EQ(sheet.findChild<TextLabel *>(QStringLiteral("player-name"))->text(), first.name);
    // Rounds 1 to 5 drew him: three ended, one in war, one preparing.
    for (int r = 1; r <= 5; ++r)
        EXPECT_NE(sheet.findChild<QWidget *>(QStringLiteral("player-round-%1").arg(r)), nullptr) << r;
    EXPECT_EQ(sheet.findChild<QWidget *>(QStringLiteral("player-round-6")), nullptr);
    EXPECT_NE(sheet.findChild<QWidget *>(QStringLiteral("summary-tiles")), nullptr);
    EXPECT_EQ(sheet.pastRequests(), 0);

    // Someone in no roster and no lineup: the tag as his name, no hall level, the not-lined-up note.
    PlayerLeagueSheet stranger(data, {}, QStringLiteral("#nobody"));
    // The tag was given in lower case and is shown in upper case, and the clan label falls back to
    // it as well.
    EXPECT_EQ(stranger.findChild<TextLabel *>(QStringLiteral("player-name"))->text(), QStringLiteral("#NOBODY"));
    EXPECT_EQ(stranger.findChild<TextLabel *>(QStringLiteral("player-clan"))->text(), QStringLiteral("#NOBODY"));
    EXPECT_TRUE(texts(&stranger).contains(QStringLiteral("Not lined up in this league yet.")));
}

TEST_F(PlayerLeagueSheetTest, ThePreviousTabAsksTheServiceOnceHoweverOftenItIsChosen)
{
    const QString player = servicePlayer();
    ASSERT_FALSE(player.isEmpty());
    // The tag lookup went through the same service, so the reset stands after it and before the
    // sheet asks for anything.
    testsupport::resetService();
    showWindow(QSize(1000, 900));
    showPlayerLeague(content, season(), *repo, player);
    PlayerLeagueSheet *sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (sheet = window->findChild<PlayerLeagueSheet *>()) && sheet->isVisible(); }));
    TapSurface *previous = sheet->tabs()->tab(1);
    QTest::mouseClick(previous, Qt::LeftButton, {}, previous->rect().center());
    // Read straight after the click, with no turn of the event loop between, so the tab and the
    // loading state must be set inside the click itself.
    EXPECT_EQ(sheet->tab(), 1);
    EXPECT_EQ(sheet->pastState(), PlayerLeagueSheet::PastState::loading);
    EXPECT_NE(sheet->findChild<VelloranLoader *>(QStringLiteral("past-loader")), nullptr);
    ASSERT_TRUE(spinUntil([&] { return sheet->pastState() == PlayerLeagueSheet::PastState::done; }));
    // The sheet's season is 2024-05, far behind the service's: no record of April 2024.
    EXPECT_TRUE(spinUntil([&] {
        return texts(sheet).contains(QStringLiteral(
            "No record of this player in the previous league. The app only shows wars the server followed."));
    }));
    // Goes away and back three times after the answer has arrived. The sheet must keep what it has
    // and not ask again on each visit.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(sheet->tabs()->tab(0), Qt::LeftButton, {}, sheet->tabs()->tab(0)->rect().center());
        QTest::mouseClick(previous, Qt::LeftButton, {}, previous->rect().center());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->pastRequests(), 1);
    EXPECT_EQ(testsupport::requestsTo(playerPath(player)), 1);

    // Esc closes the sheet.
    QTest::keyClick(previous, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([this] { return host->topLayer() == nullptr; }));
}

TEST_F(PlayerLeagueSheetTest, AFailedRequestShowsTheNoteAndTryAgainAsksOnceMore)
{
    const QString player = servicePlayer();
    ASSERT_FALSE(player.isEmpty());
    testsupport::resetService();
    // The player's path answers 503 once and then normally, so the first request fails and the one
    // from the retry button succeeds.
    testsupport::addScenario({{"path", playerPath(player).toStdString()}, {"status", 503}, {"count", 1}});
    showWindow(QSize(420, 800));
    // Built directly with `content` as its parent, which deletes it along with the window.
    PlayerLeagueSheet *sheet = new PlayerLeagueSheet(season(), fromService(), player, content);
    sheet->resize(400, 700);
    sheet->show();
    sheet->select(1);
    ASSERT_TRUE(spinUntil([&] { return sheet->pastState() == PlayerLeagueSheet::PastState::failed; }));
    EXPECT_TRUE(texts(sheet).contains(QStringLiteral("Could not load the previous league.")));
    auto *retry = sheet->findChild<TapSurface *>(QStringLiteral("note-retry"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    ASSERT_TRUE(spinUntil([&] { return sheet->pastState() == PlayerLeagueSheet::PastState::done; }));
    // One failed request and one retry make two. The equal count at the service shows that the
    // client does not repeat a 503 by itself.
    EXPECT_EQ(sheet->pastRequests(), 2);
    EXPECT_EQ(testsupport::requestsTo(playerPath(player)), 2);
}

TEST_F(PlayerLeagueSheetTest, ThePreviousSeasonOfJanuaryIsTheDecemberBefore)
{
    CwlGroup g;
    g.season = QStringLiteral("2025-01");
    // January has no month before it in its own year, so the step must lower the year too: 2025-01
    // gives 2024-12.
    EXPECT_EQ(previousMonth(seasonYearMonth(g)), (YearMonth{2024, 12}));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_EQ(monthName(12), QStringLiteral("dezembro"));
    // The decimal mark stays a point in Portuguese too.
    EXPECT_EQ(oneDecimalStars(1.5), QStringLiteral("1.5★"));
    L10n::setLang(QStringLiteral("es"));
    EXPECT_EQ(monthName(12), QStringLiteral("diciembre"));
    // A month below the range is taken as the first one.
    EXPECT_EQ(monthName(0), QStringLiteral("enero"));
    // A season that does not read as year and month falls back to the current month.
    g.season = QStringLiteral("May 2024");
    const QDate today = QDate::currentDate();
    EXPECT_EQ(seasonYearMonth(g), (YearMonth{today.year(), today.month()}));
    // A month above the range is held at the last one, so 13 becomes 12.
    g.season = QStringLiteral("2024-13");
    EXPECT_EQ(seasonYearMonth(g).month, 12);
}

} // namespace

} // namespace league_player_sheet_test
