// The clan summary road: aggregation, decoding of war-list replies, cache entry encoding and
// loading, cache start-up, and how long the event loop stays blocked while a summary is made.

#include "bench_support.h"

#include "core/json/json_document.h"
#include "core/time/iso8601.h"
#include "data/api_client.h"
#include "data/cache/file_cache_blob_store.h"
#include "data/cache/stats_cache.h"
#include "data/engines/clan_metrics.h"
#include "data/engines/member_scouting.h"
#include "data/engines/war_filter.h"
#include "data/repositories/stats_repository.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <map>

namespace {

using bench_support::await;

// Fixed at the first call and shared by the generated records and bodies, so benchmarks that run
// later still build their wars around the same moment, however long the earlier ones took.
const QDateTime &benchNow()
{
    static const QDateTime now = QDateTime::currentDateTime();
    return now;
}

// --- Aggregation.

void BM_BuildClanSummaryFromWars(benchmark::State &state)
{
    bench_support::app();
    const int count = int(state.range(0));
    const RawRecords wars = bench_support::clanWars(count, 1, benchNow());
    // The generator spreads its wars over 60 days by default; the 62-day period leaves two days of
    // slack, so wars at the old edge stay inside it while time passes during the run.
    const DatePeriod period = DatePeriod::lastDays(62);
    const QStringList tags{bench_support::clanTag(1)};
    int seen = 0;
    for (auto _ : state) {
        ClanSummary summary = clan_metrics::buildClanSummaryFromWars(
            wars, std::nullopt, std::nullopt, period, tags, std::nullopt, std::nullopt);
        seen = summary.metrics.wars;
        benchmark::DoNotOptimize(summary);
    }
    // A war left out by the period would make the timing cover less work than the "wars" counter
    // claims, so a differing count turns the result into an error. The check reads the last
    // iteration's summary.
    if (seen != count)
        state.SkipWithError("not every war fell in the period");
    state.counters["wars"] = count;
    state.counters["target_ms"] = 1.0;
}
// 149 and 150 differ by a single war, so a clear gap between their times cannot come from the
// amount of data alone.
BENCHMARK(BM_BuildClanSummaryFromWars)
    ->Arg(149)
    ->Arg(150)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond);

// The first summary of records just made: nothing worked out for an earlier summary is kept with
// them yet. The records are made while the timing is paused.
void BM_BuildClanSummaryFromFreshWars(benchmark::State &state)
{
    bench_support::app();
    const int count = int(state.range(0));
    const std::vector<std::string> texts = bench_support::clanWarTexts(count, 1, benchNow());
    const DatePeriod period = DatePeriod::lastDays(62);
    const QStringList tags{bench_support::clanTag(1)};
    int seen = 0;
    for (auto _ : state) {
        // Parsing the texts again gives records that no summary has touched. Reusing one list, as
        // BM_BuildClanSummaryFromWars does, would let the second iteration profit from what the
        // first left with the records.
        state.PauseTiming();
        RawRecords wars;
        wars.reserve(texts.size());
        for (const std::string &text : texts)
            wars.push_back(*RawRecord::parse(text));
        state.ResumeTiming();
        ClanSummary summary = clan_metrics::buildClanSummaryFromWars(
            wars, std::nullopt, std::nullopt, period, tags, std::nullopt, std::nullopt);
        seen = int(summary.metrics.wars);
        benchmark::DoNotOptimize(summary);
        // The summary and the records are emptied while the clock stands still; otherwise freeing
        // them at the end of the scope would be timed along with the aggregation.
        state.PauseTiming();
        summary = ClanSummary();
        wars.clear();
        state.ResumeTiming();
    }
    if (seen != count)
        state.SkipWithError("not every war fell in the period");
    state.counters["wars"] = count;
}
BENCHMARK(BM_BuildClanSummaryFromFreshWars)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ClanHeavy(benchmark::State &state)
{
    bench_support::app();
    const int count = int(state.range(0));
    // The input is filled by position, so its order must follow the struct. It is built once
    // before the loop, which leaves generating the wars out of the time.
    const ClanHeavyIn in{bench_support::clanWars(count, 1, benchNow()),
                         DatePeriod::lastDays(62),
                         std::nullopt,
                         std::nullopt,
                         std::nullopt,
                         std::nullopt};
    for (auto _ : state) {
        ClanHeavyOut out = clan_metrics::clanHeavy(in);
        benchmark::DoNotOptimize(out);
    }
    state.counters["wars"] = count;
}
BENCHMARK(BM_ClanHeavy)->Arg(149)->Arg(150)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The parts of the aggregation, to see where its time goes.
void BM_AggregationPart(benchmark::State &state)
{
    bench_support::app();
    const int count = int(state.range(0));
    const RawRecords wars = bench_support::clanWars(count, 1, benchNow());
    // Filtered ahead of the loops, so cases 1 to 3 do not pay for the filter; case 0 runs the same
    // call again inside its loop to time it.
    const RawRecords inRange = war_filter::filterClanWars(wars, DatePeriod::lastDays(62));
    // The second argument picks the part. Each case has a timed loop of its own because a
    // benchmark state can be iterated just once per run, and this also keeps the switch itself out
    // of the timing.
    switch (state.range(1)) {
    case 0:
        state.SetLabel("filterClanWars");
        for (auto _ : state)
            benchmark::DoNotOptimize(war_filter::filterClanWars(wars, DatePeriod::lastDays(62)));
        break;
    case 1:
        state.SetLabel("aggregateClanMetrics");
        for (auto _ : state)
            benchmark::DoNotOptimize(clan_metrics::aggregateClanMetrics(inRange));
        break;
    case 2:
        state.SetLabel("buildClanMembersScouting");
        for (auto _ : state)
            benchmark::DoNotOptimize(member_scouting::buildClanMembersScouting(inRange, wars));
        break;
    default:
        state.SetLabel("recentWarRow x30");
        for (auto _ : state) {
            // One iteration makes up to 30 rows, so the reported time is for the whole batch;
            // divide by 30 for one row. The bound keeps the index valid when fewer wars are in
            // range.
            for (size_t i = 0; i < std::min<size_t>(30, inRange.size()); ++i)
                benchmark::DoNotOptimize(clan_metrics::recentWarRow(inRange[i], wars.front()));
        }
        break;
    }
    // Worked out after the timed loop: the sum of player lines over the filtered wars. Three wars
    // with 10, 15 and 20 players would give 45, a better measure of the load than the number of
    // wars.
    state.counters["lines"] = [&] {
        double n = 0;
        for (const RawRecord &r : inRange)
            n += double(r.facts().players.size());
        return n;
    }();
}
// The product of {1000} and {0, 1, 2, 3} registers four runs, one for each case of the switch.
BENCHMARK(BM_AggregationPart)->ArgsProduct({{1000}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);

// --- Decoding of war-list replies.

const std::string &body(std::size_t bytes, int *wars = nullptr)
{
    // Bodies are kept by the requested size, so benchmarks asking for the same size share one text
    // and it is generated once. Map nodes do not move on insertion, so a reference returned
    // earlier stays valid when another size is added.
    static std::map<std::size_t, std::pair<std::string, int>> bodies;
    auto it = bodies.find(bytes);
    if (it == bodies.end()) {
        int count = 0;
        std::string text = bench_support::warListBody(bytes, benchNow(), &count);
        it = bodies.emplace(bytes, std::make_pair(std::move(text), count)).first;
    }
    // The count is stored beside the text because a later call finds the body ready and does not
    // run the generator that would report it.
    if (wars)
        *wars = it->second.second;
    return it->second.first;
}

// Collects the records under /ended/wars of a parsed reply. A missing path or a value that is not
// an array gives an empty list, and an element that makes no record is skipped without a sign, so
// callers compare the size of the result with the known number of wars.
RawRecords recordsOf(const json::Document &doc)
{
    RawRecords out;
    simdjson::dom::element wars;
    if (doc.root().at_pointer("/ended/wars").get(wars) != simdjson::SUCCESS || !wars.is_array())
        return out;
    // value_unsafe does not check the type; the is_array test above is what makes this read valid.
    const simdjson::dom::array list = wars.get_array().value_unsafe();
    for (simdjson::dom::element e : list) {
        if (auto r = RawRecord::fromElement(doc, e))
            out.push_back(std::move(*r));
    }
    return out;
}

// Times the parse and the making of records together. The document and the records are also
// destroyed inside the loop, so freeing them counts too.
void BM_DecodeWarList(benchmark::State &state)
{
    int wars = 0;
    const std::string &text = body(std::size_t(state.range(0)), &wars);
    size_t made = 0;
    for (auto _ : state) {
        const auto doc = json::Document::parse(text);
        if (!doc) {
            state.SkipWithError("body did not parse");
            // Reporting the error does not leave the loop; without the break the next statement
            // would dereference an empty document.
            break;
        }
        RawRecords records = recordsOf(*doc);
        made = records.size();
        benchmark::DoNotOptimize(records);
    }
    if (int(made) != wars)
        state.SkipWithError("not every war became a record");
    // Throughput is taken from the real length of the text, not from the argument, since the
    // generator promises at least that many bytes and may give more.
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
    state.counters["wars"] = wars;
}
BENCHMARK(BM_DecodeWarList)->Arg(64 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMicrosecond);

// The reply road as the client takes it: bytes, UTF-8 check and parse, then the records.
void BM_DecodeWarListViaApiClient(benchmark::State &state)
{
    int wars = 0;
    const std::string &text = body(std::size_t(state.range(0)), &wars);
    // Converted once before the loop, so copying the text into a QByteArray is not charged to the
    // decoding.
    const QByteArray bytes = QByteArray::fromStdString(text);
    const json::Document empty;
    size_t made = 0;
    for (auto _ : state) {
        RawRecords records = recordsOf(ApiClient::decodeBody(bytes, empty));
        made = records.size();
        benchmark::DoNotOptimize(records);
    }
    if (int(made) != wars)
        state.SkipWithError("not every war became a record");
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}
BENCHMARK(BM_DecodeWarListViaApiClient)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMicrosecond);

// Touches every element once; the sum keeps the walk from being optimised away.
std::uint64_t walk(simdjson::dom::element e)
{
    // Each container adds 1, each key its length and each scalar a value drawn from its content.
    // For {"a":[1,2]} the array gives 1+1+2 = 4 and the object 1+1+4 = 6.
    switch (e.type()) {
    case simdjson::dom::element_type::ARRAY: {
        std::uint64_t sum = 1;
        // Named: a range over a member of the temporary result would dangle.
        const simdjson::dom::array array = e.get_array().value_unsafe();
        for (simdjson::dom::element child : array)
            sum += walk(child);
        return sum;
    }
    case simdjson::dom::element_type::OBJECT: {
        std::uint64_t sum = 1;
        const simdjson::dom::object object = e.get_object().value_unsafe();
        for (auto field : object)
            sum += field.key.size() + walk(field.value);
        return sum;
    }
    case simdjson::dom::element_type::STRING:
        return e.get_string().value_unsafe().size();
    case simdjson::dom::element_type::INT64:
        // A negative number wraps modulo 2^64. That is harmless here: the sum is unsigned, its
        // overflow is defined, and its value has no use beyond keeping the walk alive.
        return std::uint64_t(e.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return e.get_uint64().value_unsafe();
    case simdjson::dom::element_type::DOUBLE:
        return std::uint64_t(e.get_double().value_unsafe());
    case simdjson::dom::element_type::BOOL:
        return e.get_bool().value_unsafe() ? 1 : 0;
    case simdjson::dom::element_type::NULL_VALUE:
        return 0;
    }
    return 0;
}

// The floor: simdjson's own parse of the same bytes (copied to padded memory as the string
// overload does) and a walk over every element, with one parser kept across iterations.
void BM_DecodeWarListSimdjsonFloor(benchmark::State &state)
{
    const std::string &text = body(std::size_t(state.range(0)));
    // Lives outside the loop so that its buffers are reused. The parsed root points into the
    // parser, and the next parse overwrites it, so the walk must finish within the same iteration.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the body");
            break;
        }
        benchmark::DoNotOptimize(walk(root));
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
}
BENCHMARK(BM_DecodeWarListSimdjsonFloor)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->Unit(benchmark::kMicrosecond);

// Both roads in each iteration, so that the ratio holds even when the machine's load drifts.
void BM_DecodeWarListRatioToFloor(benchmark::State &state)
{
    const std::string &text = body(std::size_t(state.range(0)));
    simdjson::dom::parser parser;
    double oursNs = 0, floorNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto doc = json::Document::parse(text);
        RawRecords records = recordsOf(*doc);
        benchmark::DoNotOptimize(records);
        // Read before the floor's work starts. The document and the records live until the end of
        // the iteration, so freeing them falls into neither of the two measured times.
        const qint64 ours = t.nsecsElapsed();
        t.restart();
        simdjson::dom::element root;
        if (parser.parse(text).get(root) == simdjson::SUCCESS)
            benchmark::DoNotOptimize(walk(root));
        const qint64 floor = t.nsecsElapsed();
        oursNs += double(ours);
        floorNs += double(floor);
        // Just our road is reported as the iteration's time, turned from nanoseconds into the
        // seconds the library expects. It goes together with UseManualTime in the registration
        // below.
        state.SetIterationTime(double(ours) / 1e9);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(text.size()));
    // A ratio of sums, not a mean of ratios, so long iterations weigh more: 300 and 500 ns against
    // 200 and 200 ns give 800/400 = 2. The test avoids dividing by zero when nothing was measured.
    state.counters["ratio_to_floor"] = floorNs > 0 ? oursNs / floorNs : 0;
    // Printed beside the measured ratio for comparison; a result above it does not fail the
    // benchmark.
    state.counters["target_ratio"] = 1.5;
}
BENCHMARK(BM_DecodeWarListRatioToFloor)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(8 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// --- Cache entries.

QString todayText()
{
    return benchNow().date().toString(Qt::ISODate);
}

void BM_CacheEncodeEntry(benchmark::State &state)
{
    bench_support::app();
    const RawRecords records = bench_support::clanWars(int(state.range(0)), 2, benchNow());
    const QString savedAt = iso8601::write(benchNow());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // The day's text is formatted anew in each iteration, so that small cost is part of the
        // time, while the save time was written beforehand.
        std::string text = StatsCacheManager::encodeEntry(todayText(), savedAt, true, records);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(bytes));
    state.counters["entry_bytes"] = double(bytes);
}
// 100 and 101 differ by one record, so a jump between their times points to something other than
// volume.
BENCHMARK(BM_CacheEncodeEntry)->Arg(30)->Arg(100)->Arg(101)->Arg(300)->Unit(benchmark::kMicrosecond);

// How long the event loop stays blocked while an entry is written: records that start within the
// first 65536 bytes are encoded on the loop, the rest on a worker.
void BM_CacheWriteLoopBlock(benchmark::State &state)
{
    bench_support::ScratchApp scratch;
    const RawRecords records = bench_support::clanWars(int(state.range(0)), 4, benchNow());
    const QString key = StatsCacheManager::clanKey(bench_support::clanTag(4));
    const QString savedAt = iso8601::write(benchNow());
    double maxBusy = 0, busySum = 0;
    for (auto _ : state) {
        // The captures belong to the lambda, not to the coroutine's frame, so the lambda must
        // outlive the task. It does, because probeWhile returns after the task has ended.
        auto run = [&]() -> QCoro::Task<void> {
            co_await StatsCacheManager::writeEntryForTesting(key, todayText(), savedAt, true, records);
        };
        const bench_support::LoopProbe probe = bench_support::probeWhile(run);
        maxBusy = std::max(maxBusy, probe.maxBusyMs);
        busySum += probe.maxBusyMs;
    }
    state.counters["max_block_ms"] = maxBusy;
    // The mean of each iteration's longest stretch, next to the worst one over the run: stretches
    // of 2, 3 and 7 ms give a mean of 4 and a maximum of 7. The lower bound of 1 prevents a
    // division by zero.
    state.counters["mean_block_ms"] = busySum / double(std::max<qint64>(state.iterations(), 1));
    state.counters["target_ms"] = 16;
}
// Wall time is used because part of the work may run on a worker, where the CPU time of the
// benchmark's own thread would miss it.
BENCHMARK(BM_CacheWriteLoopBlock)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load road of a process start: the entry is on disk only, read and decoded on first use.
void BM_CacheLoadEntry(benchmark::State &state)
{
    bench_support::ScratchApp scratch;
    const int count = int(state.range(0));
    const QString tag = bench_support::clanTag(3);
    RawRecords records = bench_support::clanWars(count, 3, benchNow());
    await(StatsCacheManager::writeEntryForTesting(StatsCacheManager::clanKey(tag), todayText(),
                                                  iso8601::write(QDateTime::currentDateTime()), true,
                                                  std::move(records)));
    const qint64 fileBytes =
        QFileInfo(FileCacheBlobStore(scratch.cacheFolder()).fileOf(StatsCacheManager::clanKey(tag))).size();
    // The counter runs on for the whole process, so its value is taken here, after the set-up, and
    // subtracted at the end.
    const int decodesBefore = StatsCacheManager::workerDecodes();
    std::size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Needed before each load: the previous iteration has already brought the entry into
        // memory, and without the reset later iterations would not take the road from disk.
        StatsCacheManager::resetForTesting();
        state.ResumeTiming();
        const auto held = await(StatsCacheManager::getCachedClanWars(tag));
        // A load that finds nothing counts as 0 records, which the check after the loop reports as
        // an error.
        loaded = held ? (*held)->size() : 0;
    }
    if (int(loaded) != count)
        state.SkipWithError("the entry did not load whole");
    state.SetBytesProcessed(qint64(state.iterations()) * fileBytes);
    state.counters["file_bytes"] = double(fileBytes);
    // The average number of worker decodes per load: 200 more decodes over 200 iterations give 1,
    // and none give 0.
    state.counters["worker_decodes_per_op"] = double(StatsCacheManager::workerDecodes() - decodesBefore) /
                                              double(std::max<qint64>(state.iterations(), 1));
}
BENCHMARK(BM_CacheLoadEntry)
    ->Arg(30)
    ->Arg(100)
    ->Arg(101)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// --- Start-up of the cache over 110 entries.

void BM_CacheInit(benchmark::State &state)
{
    bench_support::ScratchApp scratch;
    constexpr int kClans = 30, kPlayers = 80;
    const QString savedAt = iso8601::write(QDateTime::currentDateTime());
    QStringList keys;
    for (int c = 0; c < kClans; ++c) {
        const QString key = StatsCacheManager::clanKey(bench_support::clanTag(100 + c));
        // The remainder varies the entry sizes from 36 to 44 records, so that the 30 clans do not
        // all have files of one length; clan 10 gets 36+1 = 37.
        await(StatsCacheManager::writeEntryForTesting(
            key, todayText(), savedAt, true, bench_support::clanWars(36 + c % 9, 100 + c, benchNow())));
        keys.append(key);
    }
    for (int p = 0; p < kPlayers; ++p) {
        const QString key = StatsCacheManager::playerKey(bench_support::playerTag(p));
        await(StatsCacheManager::writeEntryForTesting(
            key, todayText(), savedAt, true, bench_support::playerRecords(36 + p % 9, p, benchNow())));
        keys.append(key);
    }
    // What init reads of each entry: its head.
    FileCacheBlobStore files(scratch.cacheFolder());
    qint64 headBytes = 0, fileBytes = 0;
    for (const QString &key : keys) {
        // Converted to UTF-8 because a QString counts UTF-16 units, not bytes. A head that cannot
        // be read adds nothing to the sum.
        headBytes += await(files.readHead(key)).value_or(QString()).toUtf8().size();
        fileBytes += QFileInfo(files.fileOf(key)).size();
    }

    for (auto _ : state) {
        state.PauseTiming();
        StatsCacheManager::resetForTesting();
        state.ResumeTiming();
        await(StatsCacheManager::init());
    }
    // Counted on disk after the last init. Had a start-up removed entries, the iterations after it
    // would have gone over fewer than 110 files and the time would look too good.
    const int kept =
        int(QDir(scratch.cacheFolder()).entryList({QStringLiteral("*.json")}, QDir::Files).size());
    if (kept != kClans + kPlayers)
        state.SkipWithError("init dropped entries");
    state.counters["entries"] = double(keys.size());
    state.counters["head_bytes_per_entry"] = double(headBytes) / double(keys.size());
    state.counters["file_bytes_per_entry"] = double(fileBytes) / double(keys.size());
}
BENCHMARK(BM_CacheInit)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Event-loop blocking while a summary is made from stored entries (the skip road).

void BM_ClanSummaryLoopBlock(benchmark::State &state)
{
    bench_support::ScratchApp scratch;
    const int clans = int(state.range(0));
    constexpr int kWarsPerClan = 60;
    const DatePeriod window = DatePeriod::lastDays(62);
    QStringList tags;
    for (int c = 0; c < clans; ++c) {
        const QString tag = bench_support::clanTag(200 + c);
        // Saved now, so the next 45 s take the skip road.
        await(StatsCacheManager::mergeAndSaveClanWars(
            tag, bench_support::clanWars(kWarsPerClan, 200 + c, benchNow()), window, true));
        tags.append(tag);
    }
    StatsRepository repo;
    ClanSummaryOptions options;
    // A single clan is named by the first argument of getClanSummary alone; with several, the
    // whole list is passed as well, the first tag included.
    if (clans > 1)
        options.clanTags = tags;
    const int aggregationsBefore = StatsRepository::workerAggregations();
    double maxBusy = 0, maxEvent = 0, maxGap = 0, busySum = 0, maxEventCpu = 0;
    std::string maxCpuEvent;
    int wars = 0;
    for (auto _ : state) {
        ClanSummary summary;
        auto run = [&]() -> QCoro::Task<void> {
            // The result goes to a variable outside the coroutine, as the probed task itself
            // returns nothing; it can be read once probeWhile is back.
            summary = co_await repo.getClanSummary(tags.first(), window, options);
        };
        const bench_support::LoopProbe probe = bench_support::probeWhile(run);
        maxBusy = std::max(maxBusy, probe.maxBusyMs);
        busySum += probe.maxBusyMs;
        maxEvent = std::max(maxEvent, probe.maxEventMs);
        maxGap = std::max(maxGap, probe.maxTickGapMs);
        // The time and the event's name are replaced together, so the label printed at the end
        // names the very event whose CPU time is reported.
        if (probe.maxEventCpuMs > maxEventCpu) {
            maxEventCpu = probe.maxEventCpuMs;
            maxCpuEvent = probe.maxCpuEvent;
        }
        wars = summary.metrics.wars;
        // Checked after each summary, since a slow run can outlast the skip window; from then on
        // the timings would describe another road, so the run stops with an error.
        if (repo.staleSince(tags)) {
            state.SkipWithError("the road left the cache (saved entries no longer skipped)");
            break;
        }
    }
    // The clans have distinct numbers and 60 wars each, so the merged summary must count their
    // sum: 50 clans give 3000.
    if (wars != clans * kWarsPerClan)
        state.SkipWithError("the summary did not count every war");
    state.counters["max_block_ms"] = maxBusy;
    state.counters["mean_block_ms"] = busySum / double(std::max<qint64>(state.iterations(), 1));
    state.counters["max_event_ms"] = maxEvent;
    state.counters["max_tick_gap_ms"] = maxGap;
    state.counters["max_event_cpu_ms"] = maxEventCpu;
    state.SetLabel(maxCpuEvent);
    state.counters["target_ms"] = 16;
    state.counters["worker_aggregations_per_op"] =
        double(StatsRepository::workerAggregations() - aggregationsBefore) /
        double(std::max<qint64>(state.iterations(), 1));
}
BENCHMARK(BM_ClanSummaryLoopBlock)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Fixed iterations: one summary of 50 clans takes about 0.1 s, and the entries must stay within
// the 45 s skip window.
BENCHMARK(BM_ClanSummaryLoopBlock)->Arg(50)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
