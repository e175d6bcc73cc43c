// The lineup simulator's change of one member in compare mode (50 members a side: the figures of
// both sides, the changed side's picking block and the layout), and a module page from the tile's
// tap to its first painted frame with its data at hand: the page opened over a shown 1400 × 900
// window as the tap opens it, until the window has painted a frame with it, then the rest of the
// opening (the parts built on later turns, the entry transition), with its longest event.

#include "page_opening.h"

#include "ui/analytics/analytics_module.h"
#include "ui/analytics/lineup_simulator_card.h"
#include "ui/design/fonts.h"
#include "ui/nav/overlay_host.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

namespace {

QList<ClanMemberScouting> clan(int n, const QString &prefix)
{
    QList<ClanMemberScouting> out;
    for (int i = 0; i < n; ++i) {
        ClanMemberScouting m;
        m.tag = prefix + QString::number(i);
        m.name = QStringLiteral("Member %1").arg(i);
        m.wars = 8;
        m.attacks = 14 + i % 3;
        m.stars = 30 + i % 9;
        m.hitRate = 0.9 - 0.01 * i;
        m.avgStars = 2.4 - 0.01 * i;
        m.avgDestruction = 92 - 0.3 * i;
        m.avgDurationSeconds = 110 + i;
        m.fails = i % 4;
        m.defenses = 6 + i % 3;
        m.defenseHolds = 3 + i % 2;
        m.avgDefenseStars = 1.8;
        m.avgDefenseDestruction = 70;
        out << m;
    }
    return out;
}

// A bench member in and out again, alternately: every step is one change of the first side, which
// recomputes both sides' figures and rebuilds what shows them.
void BM_LineupChangeOfOneMember(benchmark::State &state)
{
    LineupSimulatorCard card({clan(50, QStringLiteral("#A")), clan(50, QStringLiteral("#B")), QStringLiteral("Alpha"),
                              QStringLiteral("Beta")});
    card.resize(1000, 2400);
    card.show();
    QCoreApplication::processEvents();
    bool in = false;
    for (auto _ : state) {
        if (in)
            card.remove(0, QStringLiteral("#A30"));
        else
            card.tapBench(0, QStringLiteral("#A30"));
        in = !in;
        // The new widgets laid out, as the next frame shows them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        card.layout()->activate();
        state.PauseTiming();
        // What the event loop does between frames: the old widgets go, queued calls run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_LineupChangeOfOneMember)->Unit(benchmark::kMillisecond)->MinTime(1.0);

HomeData clanHome()
{
    ClanSummary s;
    s.tag = QStringLiteral("#2PQ8");
    s.name = QStringLiteral("Alpha");
    s.metrics.hitRate = 0.62;
    s.metrics.avgDestruction = 84;
    s.metrics.safetyFloor = 0.8;
    s.metrics.attacks = 600;
    s.metrics.defenses = 300;
    s.metrics.defenseHolds = 140;
    s.scouting = clan(50, QStringLiteral("#A"));
    HomeData d;
    d.name = s.name;
    d.tag = s.tag;
    d.clanSummary = s;
    return d;
}

// The page pushed over the window's overlay as a tap on its tile pushes it.
void pageToFrame(benchmark::State &state, std::function<AnalyticsModuleScreen *()> build)
{
    page_opening::time<AnalyticsModuleScreen>(state, [build](QWidget *context) { AnalyticsModuleScreen::open(context, build); });
}

void BM_ModulePageToFirstFrame_VisualPanel(benchmark::State &state)
{
    const HomeData d = clanHome();
    pageToFrame(state, [&] { return analytics_module::visualPanelPage(d, ProfileEnv{}); });
}
BENCHMARK(BM_ModulePageToFirstFrame_VisualPanel)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_ModulePageToFirstFrame_Lineup(benchmark::State &state)
{
    const HomeData d = clanHome();
    pageToFrame(state, [&] { return analytics_module::lineupPage(d); });
}
BENCHMARK(BM_ModulePageToFirstFrame_Lineup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_ModulePageToFirstFrame_RosterScouting(benchmark::State &state)
{
    const HomeData d = clanHome();
    pageToFrame(state, [&] { return analytics_module::rosterScoutingPage(d, {}); });
}
BENCHMARK(BM_ModulePageToFirstFrame_RosterScouting)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Frames follow their update request at once, as a display's next refresh would.
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    event_probe::ProbingApplication<QApplication> app(argc, argv);
    fonts::registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
