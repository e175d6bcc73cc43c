// Hostile backup codes: a gzip bomb (64 MiB of zeros in about 64 KiB) and a 100 MB paste are
// refused with the format error; the time of each refusal and the peak resident size above the
// state before it. Then a large real code (50 clans, 500 players): the time of its decoding (a
// worker's) and of writing it into empty stores (the event loop's, at most 16 ms).

#include "bench_support.h"
#include "platform/memory_preferences_store.h"
#include "services/tags_backup_service.h"
#include "state/saved_tags_state.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zlib.h>

#include <algorithm>

namespace {

QString backupBombCode()
{
    const QByteArray zeros(64 << 20, '\0');
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(zeros.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
    zs.avail_in = uInt(zeros.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return TagsBackupService::kPrefix + QString::fromLatin1(out.toBase64(QByteArray::Base64UrlEncoding));
}

void runRefusal(benchmark::State &state, const QString &text)
{
    MemoryPreferencesStore prefs;
    SavedTagsState clans(prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
    SavedTagsState players(prefs, SavedTagsState::kPlayerStorageKey);
    double peakAbove = 0;
    bool refused = true;
    for (auto _ : state) {
        const double idle = bench_support::statusKiB("VmRSS");
        bench_support::resetPeak();
        try {
            TagsBackupService::importBackup(clans, players, text);
            refused = false;
        } catch (const BackupFormatError &) {
        }
        peakAbove = std::max(peakAbove, (bench_support::statusKiB("VmHWM") - idle) / 1024.0);
    }
    if (!refused)
        state.SkipWithError("the code was read");
    state.counters["peak_above_MB"] = peakAbove;
}

void BM_BackupGzipBombRefused(benchmark::State &state)
{
    runRefusal(state, backupBombCode());
}
BENCHMARK(BM_BackupGzipBombRefused)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BackupHugePasteRefused(benchmark::State &state)
{
    runRefusal(state, TagsBackupService::kPrefix + QString(100'000'000, QLatin1Char('A')));
}
BENCHMARK(BM_BackupHugePasteRefused)->Unit(benchmark::kMicrosecond)->Iterations(10);

void BM_BackupLargeCodeDecode(benchmark::State &state)
{
    const QString code = bench_support::largeBackupCode();
    qsizetype players = 0;
    for (auto _ : state)
        players = TagsBackupService::decodeBackup(code).players.size();
    if (players != 500)
        state.SkipWithError("the code lost players");
}
BENCHMARK(BM_BackupLargeCodeDecode)->Unit(benchmark::kMillisecond)->Iterations(10);

// On the event loop, with a listener on each store that reads its shown list as a screen does.
void BM_BackupLargeCodeApply(benchmark::State &state)
{
    const BackupPayload payload = TagsBackupService::decodeBackup(bench_support::largeBackupCode());
    int players = 0;
    qint64 notices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            MemoryPreferencesStore prefs;
            SavedTagsState clans(prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems);
            SavedTagsState playerStore(prefs, SavedTagsState::kPlayerStorageKey);
            for (SavedTagsState *store : {&clans, &playerStore})
                QObject::connect(store, &SavedTagsState::changed, [store, &notices] {
                    ++notices;
                    benchmark::DoNotOptimize(store->visible());
                });
            state.ResumeTiming();
            players = TagsBackupService::applyBackup(clans, playerStore, payload).players;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    if (players != 500)
        state.SkipWithError("the stores refused players");
    state.counters["notices_per_apply"] = double(notices) / double(std::max<qint64>(state.iterations(), 1));
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_BackupLargeCodeApply)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
