// The community screen with a season's statistics in memory: a switch of scope or page until the
// new page is painted, and one frame of a podium card's shine.

#include "services/community/community_source.h"
#include "ui/community/community_chrome.h"
#include "ui/community/community_screen.h"
#include "ui/design/animation.h"
#include "ui/design/fonts.h"
#include "ui/design/motion.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <memory>

namespace {

// Ten entries of every list and eight armies in every scope, as the service sends a season.
CommunityStats season()
{
    CommunityStats stats;
    const QStringList keys{QStringLiteral("competitive"), QStringLiteral("ranked:legend1"),
                           QStringLiteral("ranked:legend2"), QStringLiteral("ranked:legend3")};
    for (const QString &key : keys) {
        CommunityScope s;
        s.seasonStart = QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC);
        s.seasonEnd = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
        s.computedAt = QDateTime(QDate(2026, 12, 17), QTime(6, 0), Qt::UTC);
        s.samplePlayers = 420;
        s.sampleClans = 13;
        for (int i = 0; i < 10; ++i) {
            const QString tag = QStringLiteral("#P%1Q").arg(i);
            CommunityClanEntry c{i + 1, QStringLiteral("#C%1Q").arg(i), QStringLiteral("Clan %1").arg(i), 12 + i, 2.6 - i * 0.05, 91.0 - i};
            s.clans.append(c);
            CommunityAttackerEntry a;
            a.rank = i + 1;
            a.tag = tag;
            a.name = QStringLiteral("Attacker %1").arg(i);
            a.clanName = QStringLiteral("Os Invictos");
            a.clanTag = QStringLiteral("#2PQ8");
            a.attacks = 30 - i;
            a.averageStars = 2.7 - i * 0.04;
            a.threeStarRate = 0.7 - i * 0.02;
            s.attackers.append(a);
            CommunityDefenderEntry d;
            d.rank = i + 1;
            d.tag = tag;
            d.name = a.name;
            d.defenses = 20;
            d.averageStars = 1.2 + i * 0.05;
            d.averageDestruction = 60 + i;
            s.defenders.append(d);
            if (key != QLatin1String("competitive")) {
                CommunityPlayerEntry p;
                p.rank = i + 1;
                p.tag = tag;
                p.name = a.name;
                p.trophies = 5400 - i * 30;
                p.attacks = 40;
                s.players.append(p);
            }
        }
        for (int i = 0; i < 8; ++i) {
            CommunityArmyEntry e;
            e.shareCode = QStringLiteral("h0p1e0_3u10x%1-5x22s2x2").arg(11 + i % 4);
            e.label = QStringLiteral("Army %1").arg(i);
            e.attacks = 900 - i * 90;
            e.threeStarRate = 0.6 - i * 0.03;
            e.averageStars = 2.5;
            s.armiesMostUsed.append(e);
            s.armiesBestHitRate.append(e);
        }
        stats.scopes[key] = s;
    }
    return stats;
}

// The season in memory, whatever is asked.
class SeasonSource final : public CommunitySource {
public:
    explicit SeasonSource(CommunityStats stats) : m_stats(std::move(stats)) {}

    // A copy: co_return moves from what it is given.
    QCoro::Task<std::optional<CommunityStats>> communityStats(CommunityStatsOptions) override
    {
        co_return std::optional<CommunityStats>(m_stats);
    }

private:
    CommunityStats m_stats;
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The screen at 1000 × 800 with the season in memory; each step selects the next scope or page and
// paints the window, as the next frame shows it.
void BM_CommunitySwitchToPaintedFrame(benchmark::State &state)
{
    const CommunityStats stats = season();
    CommunityScreen::Options options;
    CommunityScreen screen(std::make_shared<SeasonSource>(stats), options);
    screen.resize(1000, 800);
    screen.show();
    settle();
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    const QStringList scopes{QStringLiteral("competitive"), QStringLiteral("ranked:legend1"),
                             QStringLiteral("ranked:legend2"), QStringLiteral("ranked:legend3")};
    int step = 0;
    for (auto _ : state) {
        const int i = step++ % 8;
        if (i % 2 == 0)
            screen.state().selectScope(scopes[(i / 2) % 4]);
        else
            screen.state().setPage((i / 2) % 3);
        QCoreApplication::processEvents();
        screen.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_CommunitySwitchToPaintedFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The first visit of a scope, whose pages are not built yet: a fresh screen each time (not timed),
// then the switch to Legend I and its painted frame.
void BM_CommunityFirstVisitToPaintedFrame(benchmark::State &state)
{
    const CommunityStats stats = season();
    QImage frame(QSize(1000, 800), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<CommunityScreen>(std::make_shared<SeasonSource>(stats), CommunityScreen::Options{});
        screen->resize(1000, 800);
        screen->show();
        settle();
        state.ResumeTiming();
        screen->state().selectScope(QStringLiteral("ranked:legend1"));
        QCoreApplication::processEvents();
        screen->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        state.PauseTiming();
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["budget_ms"] = 16;
}
BENCHMARK(BM_CommunityFirstVisitToPaintedFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One frame of the first place's sweep: the face, the rim and the streak halfway across.
void BM_PodiumShineFrame(benchmark::State &state)
{
    motion::setReducedOverride(false);
    AnimationDriver::setManualTimeForTesting(true);
    CommunityChromeSurface surface(1, QMargins(8, 22, 8, 12), new QLabel(QStringLiteral("Os Invictos")), 0);
    surface.resize(220, 230);
    surface.show();
    settle();
    AnimationDriver::advanceForTesting(CommunityChromeSurface::kShineMs / 2);
    QImage frame(surface.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        surface.render(&frame);
        benchmark::DoNotOptimize(frame.bits());
    }
    AnimationDriver::setManualTimeForTesting(false);
    motion::setReducedOverride(true);
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_PodiumShineFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
