// The tactical section of a clan whose wars hold 3,000 tagged attacks: built, laid out at 1,000 px
// and its first screen painted, as the module page does on the event loop, turn by turn (budget
// 20 ms in all, and no turn may hold the loop past 16 ms); the decision flow's layout (2 ms), its paint (4 ms),
// its first paint after new records (no budget of its own) and the repaint after a tap moves its
// highlight (2 ms); the context cards built and laid out (10 ms); and every card alone, built and
// painted. After every run the posted layout requests and deferred deletes are handled, as the event
// loop would, inside the measured time.

#include "data/engines/tactical_war_insights.h"
#include "ui/design/fonts.h"
#include "ui/design/motion.h"
#include "ui/tactical/sankey_flow_card.h"
#include "ui/tactical/sankey_layout.h"
#include "ui/tactical/tactical_analytics_section.h"
#include "ui/tactical/tactical_bar_cards.h"
#include "ui/tactical/tactical_coverage_card.h"
#include "ui/tactical/tactical_efficiency_matrix_card.h"
#include "ui/tactical/tactical_findings_card.h"
#include "ui/tactical/tactical_insights_cards.h"
#include "ui/tactical/tactical_profiles_card.h"
#include "ui/tactical/tactical_war_cards.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kTeam = 15;

// What the event loop does after a build: the posted layout requests and the deferred deletes.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shown off the screen at the given width, so that its resizes reach it as on a page.
void showOffscreen(QWidget &widget, int width)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.resize(width, widget.sizeHint().height());
    widget.show();
}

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
            p.townhallLevel = 14 + i % 3;
            p.mapPosition = m + 1;
            p.opponentAttacks = 1;
            p.defenseStars = (i * 5) % 4;
            p.defenseDestruction = 40 + (i * 7) % 60;
            p.defenseDurationSeconds = 90 + (i * 3) % 90;
            WarAttackDetail d;
            d.clanOrder = m + 1;
            d.clanAttackCount = kTeam;
            d.defenderMapPosition = (m + w) % kTeam + 1;
            d.defenderTownhallLevel = 14 + (i + 1) % 3;
            d.stars = p.stars;
            d.destructionPercentage = p.destruction;
            d.duration = p.durationSeconds;
            d.newStars = std::max<qint64>(0, p.stars - (m % 3 == 2 ? 1 : 0));
            d.firstOnTarget = m % 3 != 2;
            p.attackDetails << d;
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
    // The page the section lies on, shown: the cards get their sizes as they are laid out.
    QWidget page;
    showOffscreen(page, 1000);
    qint64 worstNs = 0;
    qint64 turns = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        const auto turn = [&] {
            worstNs = std::max(worstNs, timer.nsecsElapsed());
            ++turns;
            timer.restart();
        };
        timer.start();
        {
            // The first turn builds the top cards and lays them out, the next paints the first
            // screen, then one turn per group of cards still to come.
            TacticalAnalyticsSection section(config);
            section.setParent(&page);
            section.resize(1000, section.heightForWidth(1000) > 0 ? section.heightForWidth(1000) : 1200);
            section.show();
            turn();
            section.render(&image, QPoint(), QRegion(0, 0, 1000, 1200));
            benchmark::DoNotOptimize(image.bits());
            turn();
            while (!section.isComplete()) {
                settle();
                turn();
            }
            section.resize(1000, section.heightForWidth(1000));
            settle();
        }
        settle();
    }
    state.counters["budget_ms"] = 20;
    state.counters["worst_turn_ms"] = double(worstNs) / 1e6;
    state.counters["turns"] = benchmark::Counter(double(turns), benchmark::Counter::kAvgIterations);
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

// The flow card's canvas painted again with no highlight (its bands' coverage and layers kept).
void BM_SankeyPaint(benchmark::State &state)
{
    const QList<TacticalAttackRecord> records = TacticalAttackRecord::fromClan(clanOf(int(state.range(0))));
    TacticalSankeyFlowCard card(records, true);
    showOffscreen(card, 1032);
    QWidget *canvas = card.canvas();
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        canvas->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["budget_ms"] = 4;
}
BENCHMARK(BM_SankeyPaint)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The first paint after new records: the layout, the bands' coverage and the resting layer made
// again (the labels, drawn per text, stay), then painted.
void BM_SankeyFirstPaint(benchmark::State &state)
{
    const QList<TacticalAttackRecord> records = TacticalAttackRecord::fromClan(clanOf(int(state.range(0))));
    TacticalSankeyFlowCard card(records, true);
    showOffscreen(card, 1032);
    QWidget *canvas = card.canvas();
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        card.setRecords(records);
        canvas->render(&image);
        benchmark::DoNotOptimize(image.bits());
        settle();
    }
}
BENCHMARK(BM_SankeyFirstPaint)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A tap on an army node moves the highlight: the card's rebuild and the canvas painted again.
void BM_SankeyTapRepaint(benchmark::State &state)
{
    const QList<TacticalAttackRecord> records = TacticalAttackRecord::fromClan(clanOf(int(state.range(0))));
    TacticalSankeyFlowCard card(records, true);
    showOffscreen(card, 1032);
    QWidget *canvas = card.canvas();
    QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    QList<QPointF> taps;
    for (const auto &[value, rect] : card.layout().nodeRects[1])
        taps << rect.center();
    qsizetype next = 0;
    for (auto _ : state) {
        card.handleTap(taps[next++ % taps.size()]);
        canvas->render(&image);
        benchmark::DoNotOptimize(image.bits());
        settle();
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_SankeyTapRepaint)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The context cards of a clan section: profiles, player armies, order and target, timing,
// defence, wars and evolution, built and laid out at 1,000 px.
void BM_ContextCards(benchmark::State &state)
{
    const ClanSummary summary = clanOf(int(state.range(0)));
    const QList<TacticalAttackRecord> records = TacticalAttackRecord::fromClan(summary);
    using tactical_war_insights::TacticalWarInsights;
    for (auto _ : state) {
        {
        QWidget column;
        auto *box = new QVBoxLayout(&column);
        box->addWidget(new TacticalProfilesCard(records, true));
        box->addWidget(new TacticalPlayerArmyCard(records));
        box->addWidget(new TacticalOrderTargetCard(records));
        box->addWidget(new TacticalTimingCard(records));
        box->addWidget(new TacticalDefenseCard(TacticalWarInsights::defensesFromClan(summary)));
        box->addWidget(new TacticalWarsCard(TacticalWarInsights::warRecaps(summary, records), records));
        box->addWidget(new TacticalEvolutionCard(records));
        column.resize(1000, box->totalHeightForWidth(1000));
        box->activate();
        settle();
        benchmark::DoNotOptimize(column.height());
        }
        settle();
    }
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_ContextCards)->Arg(3000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Every card of the section alone, built and laid out at 1,000 px, then (with argument 1) its
// first 1,200 px painted: where the section's time goes.
using MakeCard = std::function<QWidget *(const ClanSummary &, const QList<TacticalAttackRecord> &)>;

void BM_TacticalCard(benchmark::State &state, MakeCard make)
{
    const ClanSummary summary = clanOf(3000);
    const QList<TacticalAttackRecord> records = TacticalAttackRecord::fromClan(summary);
    QImage image(1000, 1200, QImage::Format_ARGB32_Premultiplied);
    QWidget page;
    showOffscreen(page, 1000);
    for (auto _ : state) {
        {
            QWidget column(&page);
            auto *box = new QVBoxLayout(&column);
            box->addWidget(make(summary, records));
            column.resize(1000, box->totalHeightForWidth(1000));
            column.show();
            box->activate();
            settle();
            if (state.range(0))
                column.render(&image, QPoint(), QRegion(0, 0, 1000, 1200));
            benchmark::DoNotOptimize(column.height());
        }
        settle();
    }
}

void registerCards()
{
    using tactical_war_insights::TacticalWarInsights;
    using R = const QList<TacticalAttackRecord> &;
    using S = const ClanSummary &;
    const std::vector<std::pair<const char *, MakeCard>> cards{
        {"coverage", [](S, R r) -> QWidget * { return new TacticalCoverageCard(r, true, [](const QString &) {}); }},
        {"findings", [](S, R r) -> QWidget * { return new TacticalFindingsCard(r); }},
        {"profiles", [](S, R r) -> QWidget * { return new TacticalProfilesCard(r, true); }},
        {"matrix", [](S, R r) -> QWidget * { return new TacticalEfficiencyMatrixCard(r); }},
        {"flow", [](S, R r) -> QWidget * { return new TacticalSankeyFlowCard(r, true); }},
        {"army_comfort", [](S, R r) -> QWidget * { return new ArmyComfortEfficiencyCard(r); }},
        {"star_conversion", [](S, R r) -> QWidget * { return new StarConversionStackedCard(r); }},
        {"player_armies", [](S, R r) -> QWidget * { return new TacticalPlayerArmyCard(r); }},
        {"order_target", [](S, R r) -> QWidget * { return new TacticalOrderTargetCard(r); }},
        {"timing", [](S, R r) -> QWidget * { return new TacticalTimingCard(r); }},
        {"defense", [](S s, R) -> QWidget * { return new TacticalDefenseCard(TacticalWarInsights::defensesFromClan(s)); }},
        {"wars", [](S s, R r) -> QWidget * { return new TacticalWarsCard(TacticalWarInsights::warRecaps(s, r), r); }},
        {"evolution", [](S, R r) -> QWidget * { return new TacticalEvolutionCard(r); }},
    };
    for (const auto &[name, make] : cards)
        benchmark::RegisterBenchmark((std::string("BM_TacticalCard/") + name).c_str(), BM_TacticalCard, make)
            ->Arg(0)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::registerAll();
    motion::setReducedOverride(true);
    registerCards();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
