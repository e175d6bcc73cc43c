// The tactical section of a clan whose wars hold 3,000 tagged attacks: built, laid out at 1,000 px
// and its first screen painted, as the module page does on the event loop (budget 20 ms, and no
// single build may hold the loop past 16 ms); and the same for the decision flow's layout alone.

#include "ui/design/fonts.h"
#include "ui/design/motion.h"
#include "ui/tactical/sankey_layout.h"
#include "ui/tactical/tactical_analytics_section.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>

namespace {

constexpr int kTeam = 15;

ClanSummary clanOf(int attacks)
{
    static const char *const armies[] = {"super-bowler", "lancer", "hybrid", "lalo", "mass-dragons", "root-rider"};
    static const char *const bases[] = {"box", "ring", "ant-3", "island", "diamond"};
    ClanSummary s;
    s.tag = QStringLiteral("#BENCH");
    const int wars = (attacks + kTeam - 1) / kTeam;
    for (int w = 0; w < wars; ++w) {
        RecentClanWar war;
        war.warKey = QStringLiteral("W%1").arg(w);
        war.date = QDateTime(QDate(2026, 1, 1), QTime(20, 0)).addDays(-w);
        war.opponentName = QStringLiteral("Rival %1").arg(w % 17);
        war.result = w % 3 ? QStringLiteral("WIN") : QStringLiteral("LOSS");
        war.teamSize = kTeam;
        for (int m = 0; m < kTeam && w * kTeam + m < attacks; ++m) {
            const int i = w * kTeam + m;
            ClanWarMemberPerformance p;
            p.tag = QStringLiteral("#P%1").arg(i % 40);
            p.name = QStringLiteral("Player %1").arg(i % 40);
            p.attacks = 1;
            p.stars = (i * 7) % 4;
            p.destruction = 50 + (i * 13) % 50;
            p.durationSeconds = 60 + (i * 11) % 120;
            p.army = QString::fromLatin1(armies[(i * 5) % 6]);
            p.baseStyle = QString::fromLatin1(bases[(i * 3) % 5]);
            war.members << p;
        }
        s.recentWars << war;
    }
    return s;
}

void BM_TacticalSectionBuilds(benchmark::State &state)
{
    TacticalAnalyticsSection::Config config;
    config.isClan = true;
    config.clanSummary = clanOf(int(state.range(0)));
    config.onTagWarAttack = [] {};
    config.onOpenWar = [](const QString &) {};
    QImage image(1000, 1200, QImage::Format_ARGB32_Premultiplied);
    qint64 worstNs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TacticalAnalyticsSection section(config);
        section.resize(1000, section.heightForWidth(1000) > 0 ? section.heightForWidth(1000) : 1200);
        section.render(&image, QPoint(), QRegion(0, 0, 1000, 1200));
        benchmark::DoNotOptimize(image.bits());
        worstNs = std::max(worstNs, timer.nsecsElapsed());
    }
    state.counters["budget_ms"] = 20;
    state.counters["worst_ms"] = double(worstNs) / 1e6;
}
BENCHMARK(BM_TacticalSectionBuilds)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SankeyLayout(benchmark::State &state)
{
    const QList<TacticalAttackRecord> records = TacticalAttackRecord::fromClan(clanOf(int(state.range(0))));
    for (auto _ : state) {
        const SankeyLayout layout = SankeyLayout::compute(true, records, {1000, 280});
        benchmark::DoNotOptimize(layout.linkPaths.size());
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_SankeyLayout)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerAll();
    motion::setReducedOverride(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
