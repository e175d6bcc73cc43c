// The war engines: the win predictor by attacks left and history length, a full timeline, the
// recap of a large war, one step of the live commentary, and the allocations of the predictor's
// round loop (which must be none). Targets: a prediction of 20 attacks left within 1 ms, a full
// timeline within 25 ms, a commentary step on a 50-member war within 1 ms.

#include "engines/allocation_counter.h"

#include "data/engines/live_recap.h"
#include "data/engines/live_timeline.h"
#include "data/engines/stable_random.h"
#include "data/engines/war_insights.h"
#include "data/engines/win_predictor.h"

#include <benchmark/benchmark.h>

namespace {

namespace sim = win_predictor::sim;
using win_predictor::WinPredictor;

QString tagOf(char side, int i)
{
    return QStringLiteral("#") + QLatin1Char(side) + QString::number(i + 1);
}

// `size` against `size`, two attacks each, with the first `made` attacks of the war made in turn
// (clan first), each on the base of the same number; hard-mode rules.
LiveWar benchWar(int size, int made, const QString &state = QStringLiteral("inWar"))
{
    LiveWar w;
    w.state = made == 0 ? QStringLiteral("preparation") : state;
    w.attacksPerMember = 2;
    w.teamSize = size;
    w.battleModifier = QStringLiteral("hardMode");
    stable_random::SplitMix64 random(7);
    for (int i = 0; i < size; ++i) {
        w.clan.members.append(
            LiveMember{tagOf('C', i), 16, QStringLiteral("C") + QString::number(i), i + 1, {}});
        w.opponent.members.append(
            LiveMember{tagOf('O', i), 16, QStringLiteral("O") + QString::number(i), i + 1, {}});
    }
    for (int order = 1; order <= made; ++order) {
        const bool clan = order % 2 == 1;
        const int k = (order - 1) / 2; // attacks of this side so far
        const int attacker = k % size;
        const int target = (k + k / size) % size;
        LiveAttack a{qint64(random.below(4)), double(random.below(101)), 60 + qint64(random.below(121)),
                     tagOf(clan ? 'O' : 'C', target), order};
        (clan ? w.clan : w.opponent).members[attacker].attacks.append(a);
    }
    w.clan.tag = QStringLiteral("#CLAN");
    w.opponent.tag = QStringLiteral("#OPP");
    for (LiveWarSide *s : {&w.clan, &w.opponent}) {
        for (const LiveMember &m : s->members) {
            for (const LiveAttack &a : m.attacks)
                s->stars += a.stars;
        }
    }
    return w;
}

AttackHistory benchHistory(int size, int samplesPerPlayer)
{
    AttackHistory h;
    stable_random::SplitMix64 random(11);
    for (char side : {'C', 'O'}) {
        for (int i = 0; i < size; ++i) {
            QList<AttackSample> list;
            for (int s = 0; s < samplesPerPlayer; ++s) {
                const qint64 count = 6 + qint64(random.below(5));
                list.append(AttackSample{qint64(random.below(4)), double(random.below(101)),
                                         30 + qint64(random.below(151)),
                                         qint64(random.below(std::uint64_t(count) + 1)), count});
            }
            h.insert(tagOf(side, i), list);
        }
    }
    return h;
}

void BM_Predict(benchmark::State &state)
{
    const int pending = int(state.range(0));
    const int samplesPerPlayer = int(state.range(1));
    const LiveWar war = benchWar(5, 20 - pending);
    const AttackHistory history = benchHistory(5, samplesPerPlayer);

    const auto first = WinPredictor::predict(war, history);
    if (!first) {
        state.SkipWithError("no prediction");
        return;
    }
    for (int i = 0; i < 100; ++i) {
        if (WinPredictor::predict(war, history) != first) {
            state.SkipWithError("not the same chance on every call");
            return;
        }
    }
    std::int64_t allocations = 0;
    {
        CountedAllocations counting;
        benchmark::DoNotOptimize(WinPredictor::predict(war, history));
        allocations = counting.count();
    }

    for (auto _ : state)
        benchmark::DoNotOptimize(WinPredictor::predict(war, history));

    const double attacks = double(sim::kRounds) * pending;
    state.counters["per_sim_attack"] = benchmark::Counter(
        attacks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_predict"] = double(allocations);
    state.counters["clan"] = first->clan;
}
BENCHMARK(BM_Predict)
    ->ArgNames({"pending", "samples"})
    ->ArgsProduct({{20, 10, 1}, {3, 30, 300}})
    ->Unit(benchmark::kMicrosecond);

// The rounds alone, with their scratch lists made beforehand: counts what the loop allocates.
void BM_RoundLoop(benchmark::State &state)
{
    const LiveWar war = benchWar(5, 0);
    const AttackHistory history = benchHistory(5, 30);
    const auto clan = win_predictor::Side::of(war.clan, war.opponent, 2, history);
    const auto opponent = win_predictor::Side::of(war.opponent, war.clan, 2, history);
    if (!clan || !opponent) {
        state.SkipWithError("no sides");
        return;
    }
    sim::Pool pool;
    for (const QList<AttackSample> &list : history) {
        for (const AttackSample &s : list)
            pool.append(std::vector<sim::Sample>{win_predictor::simSample(s)});
    }
    const sim::Side &a = clan->simulation();
    const sim::Side &b = opponent->simulation();
    sim::Side::Scratch sa{a.bestStars(), a.bestDestruction()};
    sim::Side::Scratch sb{b.bestStars(), b.bestDestruction()};
    stable_random::SplitMix64 random(sim::seedOf(a, b));

    std::int64_t allocations = 0;
    for (auto _ : state) {
        CountedAllocations counting;
        int wins = 0;
        for (int round = 0; round < sim::kRounds; ++round)
            wins += sim::compare(a.simulate(random, pool, sa), b.simulate(random, pool, sb)) > 0;
        benchmark::DoNotOptimize(wins);
        allocations += counting.count();
    }
    if (allocations != 0)
        state.SkipWithError("the round loop allocates");
    state.counters["allocations"] = double(allocations);
    state.counters["per_sim_attack"] =
        benchmark::Counter(double(sim::kRounds) * 20,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoundLoop)->Unit(benchmark::kMicrosecond);

void BM_TimelineBuild(benchmark::State &state)
{
    const LiveWar war = benchWar(5, 20);
    const AttackHistory history = benchHistory(5, int(state.range(0)));
    const live_timeline::LiveTimeline first = live_timeline::LiveTimeline::build(war, &history);
    if (first.plays.size() != 20 || !first.hasChance()) {
        state.SkipWithError("not a full timeline with chances");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(live_timeline::LiveTimeline::build(war, &history));
    state.counters["target_ms"] = 25;
}
BENCHMARK(BM_TimelineBuild)->ArgName("samples")->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_RecapBuild(benchmark::State &state)
{
    const int size = int(state.range(0));
    const LiveWar war = benchWar(size, 4 * size, QStringLiteral("warEnded"));
    const QString player = tagOf('C', size / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            live_recap::LiveRecap::build(war, QStringLiteral("Clan"), QString(), player));
}
BENCHMARK(BM_RecapBuild)->ArgName("members")->Arg(50)->Unit(benchmark::kMicrosecond);

// One commentary step, two attacks after the previous snapshot, with 300 past attacks per player,
// a defence record and position records for everybody and a chance that swings. The team size is
// kept at five, the only size the commentary speaks of, while the rosters hold `members` each, so
// that every rule runs over all of them.
void BM_InsightsDiff(benchmark::State &state)
{
    const int size = int(state.range(0));
    const int made = size + size / 5;
    LiveWar before = benchWar(size, made);
    LiveWar after = benchWar(size, made + 2);
    before.teamSize = after.teamSize = 5;
    const AttackHistory history = benchHistory(size, 300);
    win_predictor::WarContext context;
    context.meetings = {QStringLiteral("WIN"), QStringLiteral("LOSS"), QStringLiteral("WIN")};
    for (char side : {'C', 'O'}) {
        for (int i = 0; i < size; ++i) {
            const QString tag = tagOf(side, i);
            context.defenseRecords.insert(tag, win_predictor::HoldRecord{8, 3 + i % 6});
            context.slotRecords[tag][1] = SlotRecord{4, 1 + i % 3};
            context.slotRecords[tag][0] = SlotRecord{3, i % 4};
        }
    }
    const win_predictor::WinChance was{0.55, 0.4, 0.05};
    const win_predictor::WinChance now{0.72, 0.25, 0.03};
    const QList<win_predictor::WarInsight> first =
        win_predictor::WarInsights::diff(&before, now, was, context, history, after);
    if (first.isEmpty()) {
        state.SkipWithError("no items");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(win_predictor::WarInsights::diff(&before, now, was, context, history, after));
    state.counters["items"] = double(first.size());
    state.counters["target_us"] = 1000;
}
BENCHMARK(BM_InsightsDiff)->ArgName("members")->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
