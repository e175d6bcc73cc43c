// The ranked analysis: raw replies of the sample service's generator analysed (size M: 500 stored
// battles, 100 × 60 group battles, 52 weeks; size L: 5,000, 100 × 120, 520), the growth with the
// stored battles, a 7-player comparison, 10,000 army codes, and the longest stretch the event loop
// is kept busy while a size-L overview is fetched, analysed and cached against the service.

#include "bench_support.h"

#include "core/app_config.h"
#include "data/cache/stats_cache.h"
#include "data/ranked/ranked_analyzer.h"
#include "data/ranked/ranked_army.h"
#include "data/ranked/ranked_overview.h"
#include "data/repositories/stats_repository.h"
#include "ranked_data.h"

#include <benchmark/benchmark.h>

#include <QCoroTimer>
#include <QDir>
#include <QProcess>
#include <QTimeZone>

#include <chrono>

namespace {

// Apart from the last benchmark, each one builds its input before the timed loop, from the sample
// generator or a seeded random source, so that only the analysis or the parsing is measured. The
// last drives the repository on the event loop against a started service process and keeps the
// worst figures of its runs. Every generated reply is made for this one fixed instant, so runs on
// different days analyse the same data. The budget and target counters are only printed beside the
// results: exceeding one fails nothing.
const QDateTime kAt(QDate(2025, 10, 8), QTime(12, 0), QTimeZone::utc());

// Writes the generated reply out as text and parses it again, so the analysis starts from a parsed
// document. The result is dereferenced unchecked, which relies on the generator writing valid
// JSON.
json::Document rawReply(sample_service::RankedSize size, const char *tag = "#2PQ8YV")
{
    const sample_service::RankedPlayer player{QString::fromLatin1(tag), sample_service::RankedKind::legend2, size};
    return *json::Document::parse(sample_service::rankedRaw(player, kAt).dump());
}

// The catalog is built once, outside the timing, while wrapping the raw reply is part of each
// timed pass. The reply must be one that RankedRawData accepts, as the wrapped value is
// dereferenced without a check.
void analyse(benchmark::State &state, const json::Document &raw)
{
    const ArmyCatalog catalog = ArmyCatalog::builtIn();
    size_t battles = 0;
    for (auto _ : state) {
        const auto wrapped = RankedRawData::fromJson(raw);
        const json::Ordered overview = ranked_analyzer::analyzeRanked(*wrapped, catalog);
        battles = overview.at("battles").size();
        benchmark::DoNotOptimize(overview);
    }
    // Counted in the overview, not in the input, so it shows how many battles came out of the
    // analysis.
    state.counters["battles"] = double(battles);
}

void BM_AnalyseSizeM(benchmark::State &state)
{
    const json::Document raw = rawReply(sample_service::RankedSize::medium());
    analyse(state, raw);
    state.counters["budget_ms"] = 10;
}
BENCHMARK(BM_AnalyseSizeM)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_AnalyseSizeL(benchmark::State &state)
{
    const json::Document raw = rawReply(sample_service::RankedSize::large());
    analyse(state, raw);
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_AnalyseSizeL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Size L with the stored battles at the argument: doubling them must not much more than double the
// time (no quadratic dedup or pairing).
void BM_AnalyseStoredBattles(benchmark::State &state)
{
    sample_service::RankedSize size = sample_service::RankedSize::large();
    // Only the stored battles change; the group battles and weeks keep their large size. Their
    // cost is a fixed share of each time, so linear growth shows as slightly less than double from
    // 5,000 to 10,000.
    size.storedBattles = int(state.range(0));
    const json::Document raw = rawReply(size);
    analyse(state, raw);
}
BENCHMARK(BM_AnalyseStoredBattles)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the comparison's worker does for 7 players of size M: the light analysis, its JSON text and
// the compare entry read from it.
void BM_CompareSevenOfSizeM(benchmark::State &state)
{
    std::vector<json::Document> replies;
    const char *tags[] = {"#2PQ8YV", "#2PQ8YC", "#2PQ8YR", "#2PQ8YG", "#2PQ8YU", "#2PQ8YP", "#2PQ8YQ"};
    for (const char *tag : tags)
        replies.push_back(rawReply(sample_service::RankedSize::medium(), tag));
    const ArmyCatalog catalog = ArmyCatalog::builtIn();
    for (auto _ : state) {
        int read = 0;
        for (const json::Document &raw : replies) {
            const auto wrapped = RankedRawData::fromJson(raw);
            // The text round trip is timed too: the light analysis is dumped, parsed again and
            // only then read as an entry.
            const auto form = json::Document::parse(json::dump(ranked_analyzer::analyzeRankedCompare(*wrapped, catalog)));
            // Adds 1 for an entry that could be read and 0 otherwise, so a full pass over the
            // seven replies gives 7.
            read += RankedCompareEntry::fromJson(form->root()).has_value();
        }
        benchmark::DoNotOptimize(read);
    }
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_CompareSevenOfSizeM)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// 10,000 codes, about 80 % valid and 20 % malformed.
void BM_ParseTenThousandArmyCodes(benchmark::State &state)
{
    // The fixed seed gives the same list of codes in every run, which keeps timings comparable.
    bench_support::SplitMix64 rng(7);
    const char *valid[] = {"h0p1e0_3-1p4e13_40-2e14-4e12u10x11-5x22-2x7s2x2-1x9-2x5i1x23d1x0",
                           "h0p16-1p4e3_13-2e14_40-6p17u8x59-4x8-3x10s3x2-2x5",
                           "h0p1e0-1p10e13_3-2e14_40-4p17e61u10x110-4x123-2x3s2x2-2x11-1x53i1x23d1x0",
                           "u20x24-4x7-3x12s2x2-2x1-1x9"};
    const char *broken[] = {"U5x0", "i5x0", "h-xx-broken", "u5x0-x3-3x-2x3x4-abc", "   "};
    QList<QString> codes;
    for (int k = 0; k < 10000; ++k) {
        // One draw in five picks a broken code, so about 2,000 of the 10,000 are malformed.
        QString code = rng.below(5) == 0 ? QString::fromLatin1(broken[rng.below(5)])
                                         : QString::fromLatin1(valid[rng.below(4)]);
        // Varies the counts between 8 and 12: with a draw of 4, "u10x11-5x22" becomes
        // "u12x11-5x22". Codes without "10x" stay as they are but still use up a draw.
        code.replace(QStringLiteral("10x"), QString::number(8 + rng.below(5)) + QLatin1Char('x'));
        codes.append(code);
    }
    const ArmyCatalog catalog = ArmyCatalog::builtIn();
    for (auto _ : state) {
        int parsed = 0;
        for (const QString &code : codes)
            parsed += parseArmyCode(code, catalog).has_value();
        benchmark::DoNotOptimize(parsed);
    }
    // For the whole list, which leaves about 200 ns a code.
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_ParseTenThousandArmyCodes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SizeLOverviewLoopBlock(benchmark::State &state)
{
    // Declared before the service, so it is destroyed after it.
    bench_support::ScratchApp scratch;
    bench_support::ServiceProcess service{QStringLiteral(VELLORAN_SAMPLE_SERVICE)};
    if (service.base().isEmpty()) {
        state.SkipWithError("the sample service did not start");
        return;
    }
    AppConfig::setApiBaseUrl(service.base() + QStringLiteral("/api"));
    double maxBusy = 0, maxGap = 0, maxEvent = 0, maxEventCpu = 0, maxStall = 0;
    std::string cpuEvent;
    size_t battles = 0;
    for (auto _ : state) {
        StatsRepository repo;
        // The coroutine reads its captures by reference through this lambda, so the lambda, the
        // repository and the counters must outlive its run.
        auto run = [&]() -> QCoro::Task<void> {
            const RankedOverview overview = co_await repo.getRankedOverview(QStringLiteral("#2PQ8YQ"), true);
            battles = size_t(overview.battles.size());
            // Until the stored copy is written.
            for (int k = 0; k < 500; ++k) {
                // Looks up to 500 times with 10 ms between, so the waits add up to at most about 5
                // seconds. If no copy turns up, the run simply ends.
                if (co_await StatsCacheManager::loadRankedOverview(QStringLiteral("#2PQ8YQ")))
                    break;
                // Suspends the coroutine instead of blocking the thread, so the wait itself does
                // not count as a busy loop.
                co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            }
        };
        const bench_support::LoopProbe probe = bench_support::probeWhile(run);
        maxBusy = std::max(maxBusy, probe.maxBusyMs);
        maxGap = std::max(maxGap, probe.maxTickGapMs);
        maxEvent = std::max(maxEvent, probe.maxEventMs);
        maxStall = std::max(maxStall, probe.maxStallMs);
        // The name is replaced only together with its maximum, so the label names the event that
        // the CPU figure belongs to.
        if (probe.maxEventCpuMs > maxEventCpu) {
            maxEventCpu = probe.maxEventCpuMs;
            cpuEvent = probe.maxCpuEvent;
        }
    }
    if (battles == 0)
        state.SkipWithError("no overview");
    state.SetLabel("longest on CPU: " + cpuEvent);
    state.counters["battles"] = double(battles);
    state.counters["max_block_ms"] = maxBusy;
    state.counters["max_tick_gap_ms"] = maxGap;
    state.counters["max_event_ms"] = maxEvent;
    state.counters["max_event_cpu_ms"] = maxEventCpu;
    state.counters["max_stall_ms"] = maxStall;
    state.counters["target_ms"] = 16;
}
// Wall time is used because much of a run is spent waiting for the service and the timers, which
// the CPU time of this thread would leave out.
BENCHMARK(BM_SizeLOverviewLoopBlock)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
