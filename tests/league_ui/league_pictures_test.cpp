// The league panels and sheets drawn from the generated group in both themes and the three
// languages, narrow and wide: the summary and the table (Champion III with zones, Legend without),
// the rounds panel in war and in preparation, the players panel, the war sheet and the player's
// sheet. With VELLORAN_SHOT_DIR set the pictures are written there for review.

#include "league/league_fixture.h"

#include "core/l10n.h"
#include "league_ui/no_pictures.h"
#include "data/league/cwl_leagues.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/motion.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_player_sheet.h"
#include "ui/league/league_players.h"
#include "ui/league/league_rounds.h"
#include "ui/league/league_standings.h"
#include "ui/league/league_war_sheet.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

namespace league_pictures_test {

namespace {

using namespace clan_war_league_screen;

// Builds the group on the first call and keeps it until the process ends, so every case draws the
// same data and references into it stay valid for the widgets.
const CwlData &group()
{
    static const CwlData data = [] {
        const league_fixture::Season s = league_fixture::fullSeason("2024-05", 3);
        return league_fixture::dataOf(s.group, s.wars);
    }();
    return data;
}

// Fills itself with the theme's background on each paint, so the picture shows the pieces on the
// colour they have in the app, dark or light.
class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Hub::bg()); }
};

// The first parameter chooses the dark theme when true, the second is the language code. Each test
// body thus runs once per pair.
class LeaguePictures : public ::testing::TestWithParam<std::tuple<bool, const char *>> {
protected:
    league_ui_test::NoPictures noPictures;
    void SetUp() override
    {
        // The overrides come before the test body builds a widget, since texts and colours are
        // read from this shared state.
        motion::setReducedOverride(true);
        AppPalette::setPaintOverride(std::get<0>(GetParam()) ? &AppPalette::dark() : &AppPalette::light());
        L10n::setLang(QString::fromLatin1(std::get<1>(GetParam())));
        own = group().group().clans.first().tag;
        standings = CwlAnalyzer::standings(group());
    }
    void TearDown() override
    {
        // Theme, motion and language are process-wide, so they are put back here or the next test
        // would inherit them. An empty optional lifts the motion override, which is not the same
        // as setting it to false.
        AppPalette::setPaintOverride(nullptr);
        motion::setReducedOverride(std::nullopt);
        L10n::setLang(QStringLiteral("pt"));
    }

    // Lays the pieces into a page `width` wide, writes it when asked and hands it back.
    std::unique_ptr<Page> shoot(const QString &name, int width, const QList<QWidget *> &pieces)
    {
        // The page takes ownership: adding a piece to its layout makes it a child of the page. A
        // caller that drops the returned pointer deletes the pieces with it, so one that still
        // reads a piece must hold on to the page.
        auto page = std::make_unique<Page>();
        auto *l = new QVBoxLayout(page.get());
        // The side margins take 32 of the width, which is why the tests compare `width - 32` with
        // the breakpoints.
        l->setContentsMargins(16, 16, 16, 16);
        l->setSpacing(20);
        for (QWidget *w : pieces)
            l->addWidget(w);
        // The stretch takes up spare height, so a short piece is not pulled tall on a page held at
        // the minimum height.
        l->addStretch(1);
        // Lets show() lay out and polish the widgets without a window appearing on the desktop.
        page->setAttribute(Qt::WA_DontShowOnScreen);
        // The height follows from the width because wrapped texts grow as the page narrows. The
        // floor of 200 also covers the -1 a layout returns when its height does not depend on the
        // width.
        page->resize(width, std::max(200, l->heightForWidth(width)));
        page->show();
        // Runs the pending layout and paint events, so the grab sees the final geometry.
        QCoreApplication::processEvents();
        const QImage image = page->grab().toImage();
        EXPECT_FALSE(image.isNull());
        const QString dir = qEnvironmentVariable("VELLORAN_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            // The four strings are filled in together and the number after them, giving for
            // example league-standings-dark-pt-360.png.
            image.save(QStringLiteral("%1/league-%2-%3-%4-%5.png")
                           .arg(dir, name, std::get<0>(GetParam()) ? QStringLiteral("dark") : QStringLiteral("light"),
                                QString::fromLatin1(std::get<1>(GetParam())))
                           .arg(width));
        }
        return page;
    }

    QString own;
    QList<CwlStanding> standings;
};

TEST_P(LeaguePictures, StandingsNarrowAndWide)
{
    const CwlLeague *champ = CwlLeagues::byId(48000016);
    const CwlLeague *legend = CwlLeagues::byId(48000022);
    // The table has 328 to draw in at 360, and exactly 560 at 592, so the second width tests the
    // breakpoint itself.
    for (const int width : {360, 592}) {
        const bool wide = width - 32 >= 560;
        // The second pair looks at the same table from the clan in last place, so the marked row
        // moves as well as the league.
        auto page = shoot(QStringLiteral("standings"), width,
                          {new HeroCard(group(), own, standings, champ->name(), {}, champ, nullptr, {}),
                           new StandingsCard(standings, own, champ, wide, {}),
                           new HeroCard(group(), standings.last().clan.tag, standings, legend->name(), {}, legend, nullptr, {}),
                           new StandingsCard(standings, standings.last().clan.tag, legend, wide, {})});
        // Wide rows keep the destruction beside the points.
        const StandingsCard *card = page->findChild<StandingsCard *>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->isWide(), wide);
    }
}

TEST_P(LeaguePictures, RoundsInWarAndInPreparation)
{
    for (const int width : {500, 920}) {
        // The same panel is drawn for the current round, round 5 and round 7. The circles must
        // number seven whichever round is shown.
        auto page = shoot(QStringLiteral("rounds"), width,
                          {new RoundsPanel(group(), own, standings, group().currentRound(), {}, {}),
                           new RoundsPanel(group(), own, standings, 5, {}, {}),
                           new RoundsPanel(group(), own, standings, 7, {}, {})});
        EXPECT_EQ(page->findChildren<RoundsPanel *>().first()->nodes().size(), 7);
    }
}

TEST_P(LeaguePictures, PlayersNarrowAndWide)
{
    // These leave 368 and 728 beside the breakpoint of 700, one on each side.
    for (const int width : {400, 760}) {
        const bool wide = width - 32 >= 700;
        auto page = shoot(QStringLiteral("players"), width,
                          {new PlayersPanel(group(), own, std::nullopt, CwlPlayerSort::stars, false, wide, {}),
                           new PlayersPanel(group(), own, kAllClans, CwlPlayerSort::destruction, false, wide, {})});
        EXPECT_EQ(page->findChildren<PlayersPanel *>().first()->rows().size(), 10);
    }
}

// Takes the service's place and ignores both arguments. April 2024 is the month before the group's
// season of 2024-05, the one the sheet treats as previous. One war has its figures filled in and
// the other has zeros and an empty value, so both forms get drawn.
QCoro::Task<QList<CwlPastSeason>> lastApril(QString, QString)
{
    CwlPastSeason s{2024, 4, {}};
    const QDateTime day(QDate(2024, 4, 2), QTime(10, 0), QTimeZone::utc());
    s.wars.append(CwlPastWar{day, QStringLiteral("Clan 1"), QStringLiteral("Lobos do Norte"), 1, 3, 100, 4, 2, 71, true});
    s.wars.append(CwlPastWar{day.addDays(1), QStringLiteral("Clan 1"), QStringLiteral("Tarvok Elite"), 0, 0, 0, {}, 0, 0, false});
    co_return QList<CwlPastSeason>{s};
}

TEST_P(LeaguePictures, TheSheets)
{
    const CwlRound live = CwlAnalyzer::round(group(), group().currentRound(), own);
    const CwlRound prep = CwlAnalyzer::round(group(), 5, own);
    const QString player = group().group().clans.first().members.first().tag;
    // Has no parent until shoot() puts it in a page. The tab is chosen first, so the request is
    // under way before the picture is taken.
    auto *previous = new PlayerLeagueSheet(group(), PastSeasonsFn(lastApril), player);
    previous->select(1);
    // The returned page is dropped at the end of the statement, and the sheet goes with it.
    shoot(QStringLiteral("war-sheet"), 440, {new WarSheet(live.wars.first(), own, {})});
    shoot(QStringLiteral("war-sheet-preparation"), 440, {new WarSheet(prep.wars.first(), own, {})});
    shoot(QStringLiteral("player-sheet"), 440, {new PlayerLeagueSheet(group(), {}, player)});
    // This page is kept because `previous` belongs to it and is read on the next line.
    auto page = shoot(QStringLiteral("player-sheet-previous"), 440, {previous});
    EXPECT_EQ(previous->pastState(), PlayerLeagueSheet::PastState::done);
}

// Two themes by three languages give six runs of each test.
INSTANTIATE_TEST_SUITE_P(ThemesAndLanguages, LeaguePictures,
                         ::testing::Combine(::testing::Bool(), ::testing::Values("pt", "en", "es")));

} // namespace

} // namespace league_pictures_test
