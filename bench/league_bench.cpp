// A stored clan war league season of 8 clans and 7 rounds read and analysed as the league screen does
// on every load: the entry decoded, the model built, the table, the players and every round; once from
// the entry's bytes, once through the league store from its file.

#include "bench_support.h"

#include "data/cache/file_cache_blob_store.h"
#include "data/league/cwl_analyzer.h"
#include "data/league/league_store.h"

#include "league/league_fixture.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

const QString kTag = QStringLiteral("#C1330");

LeagueSnapshot storedSeason()
{
    const league_fixture::Season season = league_fixture::fullSeason("2024-05", 7);
    const LeagueResponse reply =
        LeagueResponse::fromJson(league_fixture::doc({{"group", season.group}, {"wars", season.wars}}));
    LeagueSnapshot s;
    s.tag = kTag;
    s.season = QStringLiteral("2024-05");
    s.savedAt = QDateTime::currentDateTime();
    s.group = reply.group;
    s.wars = reply.wars;
    return s;
}

// What the screen computes of a snapshot; the count of rows, players and wars seen.
qsizetype analyse(const LeagueSnapshot &snapshot)
{
    const CwlData data = snapshot.data();
    const QList<CwlStanding> table = CwlAnalyzer::standings(data);
    const QList<CwlPlayer> players = CwlAnalyzer::players(data);
    qsizetype wars = 0;
    for (int r = 1; r <= data.totalRounds(); ++r)
        wars += CwlAnalyzer::round(data, r, snapshot.tag).wars.size();
    benchmark::DoNotOptimize(table);
    benchmark::DoNotOptimize(players);
    return table.size() + players.size() + wars;
}

void BM_LeagueStoredSeasonDecodeAndAnalyse(benchmark::State &state)
{
    const QByteArray entry = league_entry::encode(storedSeason());
    const QDateTime now = QDateTime::currentDateTime();
    qsizetype seen = 0;
    for (auto _ : state) {
        const auto snapshot =
            league_entry::decode(std::string_view(entry.constData(), std::size_t(entry.size())), kTag,
                                 QStringLiteral("2024-05"), now);
        seen = analyse(*snapshot);
    }
    // 8 rows, 160 roster players, 28 wars.
    if (seen != 8 + 160 + 28)
        state.SkipWithError("the season is not whole");
    state.counters["entry_kB"] = double(entry.size()) / 1024.0;
    state.counters["target_ms"] = 2.0;
}
BENCHMARK(BM_LeagueStoredSeasonDecodeAndAnalyse)->Unit(benchmark::kMillisecond);

void BM_LeagueStoreLoadAndAnalyse(benchmark::State &state)
{
    bench_support::app();
    QTemporaryDir dir;
    const auto store = std::make_shared<LeagueStore>(std::make_unique<FileCacheBlobStore>(dir.path()));
    const LeagueSnapshot season = storedSeason();
    const LeagueStore::Fetch fetch = [season](QString,
                                              QStringList) -> QCoro::Task<std::optional<LeagueResponse>> {
        LeagueResponse r;
        r.group = season.group;
        r.wars = season.wars;
        co_return r;
    };
    if (!bench_support::await(store->open(kTag, fetch)).snapshot) {
        state.SkipWithError("nothing stored");
        return;
    }
    qsizetype seen = 0;
    for (auto _ : state) {
        const std::optional<LeagueSnapshot> snapshot = bench_support::await(store->load(kTag));
        seen = snapshot ? analyse(*snapshot) : 0;
    }
    if (seen != 8 + 160 + 28)
        state.SkipWithError("the season is not whole");
    state.counters["target_ms"] = 2.0;
}
BENCHMARK(BM_LeagueStoreLoadAndAnalyse)->Unit(benchmark::kMillisecond);

} // namespace
