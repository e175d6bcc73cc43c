// The army code parser over 10,000 shared codes (in the services' benchmark program: it needs
// nothing of the interface).

#include "bench_support.h"

#include "data/ranked/ranked_army.h"
#include "data/ranked/ranked_catalog.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QString>

namespace {

// 10,000 codes, about 80 % valid and 20 % malformed.
void BM_ParseTenThousandArmyCodes(benchmark::State &state)
{
    // The fixed seed gives every run the same list of codes, so times can be compared between
    // runs.
    bench_support::SplitMix64 rng(7);
    const char *valid[] = {"h0p1e0_3-1p4e13_40-2e14-4e12u10x11-5x22-2x7s2x2-1x9-2x5i1x23d1x0",
                           "h0p16-1p4e3_13-2e14_40-6p17u8x59-4x8-3x10s3x2-2x5",
                           "h0p1e0-1p10e13_3-2e14_40-4p17e61u10x110-4x123-2x3s2x2-2x11-1x53i1x23d1x0",
                           "u20x24-4x7-3x12s2x2-2x1-1x9"};
    const char *broken[] = {"U5x0", "i5x0", "h-xx-broken", "u5x0-x3-3x-2x3x4-abc", "   "};
    QList<QString> codes;
    for (int k = 0; k < 10000; ++k) {
        // One draw in five picks a malformed code, and a second draw picks which one.
        QString code = rng.below(5) == 0 ? QString::fromLatin1(broken[rng.below(5)])
                                         : QString::fromLatin1(valid[rng.below(4)]);
        // Only the first and third valid codes contain "10x". A draw of 4 turns "u10x11" into
        // "u12x11", so their troop counts run from 8 to 12.
        code.replace(QStringLiteral("10x"), QString::number(8 + rng.below(5)) + QLatin1Char('x'));
        codes.append(code);
    }
    // Built once outside the timed loop, so only parsing is measured.
    const ArmyCatalog catalog = ArmyCatalog::builtIn();
    for (auto _ : state) {
        int parsed = 0;
        for (const QString &code : codes)
            parsed += parseArmyCode(code, catalog).has_value();
        // Keeps the count observable, so the compiler cannot drop the parsing.
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_ParseTenThousandArmyCodes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
