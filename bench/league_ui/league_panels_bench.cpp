// The league screen's standings, rounds and players panels of a group of 8 clans and 7 rounds
// (rosters of 20, 15 a side), built from the model and painted once at 1000 px, as the screen does
// on every load and refresh.

#include "ui/design/fonts.h"
#include "data/league/cwl_leagues.h"
#include "ui/league/league_players.h"
#include "ui/league/league_rounds.h"
#include "ui/league/league_standings.h"

#include "league/league_fixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using namespace clan_war_league_screen;

void BM_LeaguePanelsBuiltAndPainted(benchmark::State &state)
{
    const league_fixture::Season season = league_fixture::fullSeason("2024-05", 3);
    const CwlData data = league_fixture::dataOf(season.group, season.wars);
    const QString own = data.group().clans.first().tag;
    const CwlLeague *league = CwlLeagues::byId(48000016);
    QImage image(1000, 3600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QWidget page;
        auto *l = new QVBoxLayout(&page);
        const QList<CwlStanding> standings = CwlAnalyzer::standings(data);
        l->addWidget(new StandingsCard(standings, own, league, true, {}));
        l->addWidget(new RoundsPanel(data, own, standings, data.currentRound(), {}, {}));
        l->addWidget(new PlayersPanel(data, own, std::nullopt, CwlPlayerSort::stars, false, true, {}));
        page.setAttribute(Qt::WA_DontShowOnScreen);
        page.resize(1000, l->heightForWidth(1000) > 0 ? l->heightForWidth(1000) : 3600);
        page.show();
        page.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_LeaguePanelsBuiltAndPainted)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
