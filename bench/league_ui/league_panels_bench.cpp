// The league screen's standings, rounds and players panels of a group of 8 clans and 7 rounds
// (rosters of 20, 15 a side), built from the model into a shown window 1000 px wide, laid out and
// painted once over their whole height, as the screen does on every load and refresh; all three
// (target 16 ms) and each alone, with the share of building, layout and painting.

#include "ui/design/fonts.h"
#include "data/league/cwl_leagues.h"
#include "ui/league/league_players.h"
#include "ui/league/league_rounds.h"
#include "ui/league/league_standings.h"

#include "league/league_fixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

using namespace clan_war_league_screen;

enum Panels { kAll = 0, kStandings = 1, kRounds = 2, kPlayers = 3 };

void BM_LeaguePanelsBuiltAndPainted(benchmark::State &state)
{
    const league_fixture::Season season = league_fixture::fullSeason("2024-05", 3);
    const CwlData data = league_fixture::dataOf(season.group, season.wars);
    const QString own = data.group().clans.first().tag;
    const CwlLeague *league = CwlLeagues::byId(48000016);
    const int which = int(state.range(0));
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto *box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    window.resize(1000, 400);
    window.show();
    QApplication::processEvents();
    QImage image;
    qint64 buildNs = 0, layoutNs = 0, paintNs = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        const QList<CwlStanding> standings = CwlAnalyzer::standings(data);
        if (which == kAll || which == kStandings)
            l->addWidget(new StandingsCard(standings, own, league, true, {}));
        if (which == kAll || which == kRounds)
            l->addWidget(new RoundsPanel(data, own, standings, data.currentRound(), {}, {}));
        if (which == kAll || which == kPlayers)
            l->addWidget(new PlayersPanel(data, own, std::nullopt, CwlPlayerSort::stars, false, true, {}));
        l->addStretch(1);
        buildNs += t.nsecsElapsed();
        t.start();
        box->addWidget(page);
        page->show();
        // The window takes the panels' height; only the layouts run, the painting is render's.
        window.resize(1000, std::max(400, l->heightForWidth(1000)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        layoutNs += t.nsecsElapsed();
        t.start();
        if (image.size() != window.size())
            image = QImage(window.size(), QImage::Format_ARGB32_Premultiplied);
        window.render(&image);
        paintNs += t.nsecsElapsed();
        benchmark::DoNotOptimize(image.constBits());
        delete page;
    }
    const double n = double(std::max<qint64>(state.iterations(), 1));
    state.counters["build_ms"] = double(buildNs) / 1e6 / n;
    state.counters["layout_ms"] = double(layoutNs) / 1e6 / n;
    state.counters["paint_ms"] = double(paintNs) / 1e6 / n;
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_LeaguePanelsBuiltAndPainted)
    ->ArgName("panels")
    ->Arg(kAll)
    ->Arg(kStandings)
    ->Arg(kRounds)
    ->Arg(kPlayers)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });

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
