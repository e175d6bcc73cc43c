// The tactical statistics over 300 and 3,000 attack records (every operation alone and all of them
// together, target 5 ms at 3,000), and the player coaching list with 0 and 50 clanmates.

#include "bench_support.h"

#include "data/engines/player_patterns.h"
#include "data/engines/tactical_insights.h"
#include "data/engines/tactical_war_insights.h"
#include "data/models/clan_summary.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using namespace tactical_insights;
using namespace tactical_war_insights;
using namespace player_patterns;
using bench_support::SplitMix64;

// Also the number of attack records a full war yields, since each member makes one attack.
constexpr int kTeamSize = 15;
// Only printed beside the result; nothing fails above it. The times are shown in microseconds, so
// the target reads as 5000 there.
constexpr double kTargetMs = 5.0;

const std::array<const char *, 8> kArmies{"hydra-rush",   "queen-walk",  "golem-witch", "super-archer",
                                          "electro-drag", "lalo-hounds", "yeti-smash",  "root-rider"};
const std::array<const char *, 6> kBases{"ring-base", "box-core", "anti-3-star",
                                         "island",    "spiral",   "diamond"};
// Both LOSS and LOSE are present, so the input holds two spellings of a defeat and about half the
// wars are lost.
const std::array<const char *, 4> kResults{"WIN", "LOSS", "LOSE", "DRAW"};

// Out of 100 draws about 45 give three stars, 30 two, 15 one and 10 none. A draw of 74 still gives
// two stars, 75 gives one.
qint64 starsOf(SplitMix64 &rng)
{
    const int r = rng.below(100);
    return r < 45 ? 3 : (r < 75 ? 2 : (r < 90 ? 1 : 0));
}

// A clan's wars of 15 members with one detailed attack each, so that `records` attack records come
// out of it; about a fifth of the armies and layouts are untagged.
ClanSummary clanOf(int records)
{
    // Seeded inside the function, so the same number of records always yields the same summary.
    SplitMix64 rng(20260301);
    ClanSummary summary;
    summary.tag = QStringLiteral("#BENCH");
    // Rounded up, so that a remainder gets a war of its own: 300 records need 20 wars, 301 would
    // need 21.
    const int wars = (records + kTeamSize - 1) / kTeamSize;
    const QDateTime start(QDate(2026, 1, 1), QTime(18, 0));
    for (int w = 0; w < wars; ++w) {
        RecentClanWar war;
        war.warKey = QStringLiteral("BENCH%1").arg(w);
        // Newest first: with 20 wars the first is dated 21 January and the last 2 January. The
        // dates are fixed, not taken from the clock, so the input does not change from day to day.
        war.date = start.addDays(wars - w);
        war.result = QString::fromLatin1(kResults[std::size_t(rng.below(4))]);
        war.opponentName = QStringLiteral("Rival %1").arg(rng.below(40));
        war.teamSize = kTeamSize;
        // The war's stars are drawn apart from its result and its members' attacks, so they need
        // not add up.
        war.stars = rng.below(45);
        war.opponentStars = rng.below(45);
        // The war being filled is not in the list yet, so the size counts finished wars only. With
        // 301 records the 21st war starts at 300 and takes a single member.
        for (int m = 0; m < kTeamSize && summary.recentWars.size() * kTeamSize + m < records; ++m) {
            ClanWarMemberPerformance p;
            // Only 40 tags exist for all the wars, so players recur and the per-player statistics
            // have something to group.
            p.tag = QStringLiteral("#P%1").arg(rng.below(40));
            p.name = QStringLiteral("Player ") + p.tag;
            p.townhallLevel = 13 + rng.below(4);
            p.mapPosition = m + 1;
            p.attacks = 1;
            // Army and layout are decided by separate draws, so about 16 attacks in 25 carry both
            // tags and 1 in 25 carries neither.
            if (rng.below(5) != 0)
                p.army = QString::fromLatin1(kArmies[std::size_t(rng.below(int(kArmies.size())))]);
            if (rng.below(5) != 0)
                p.baseStyle = QString::fromLatin1(kBases[std::size_t(rng.below(int(kBases.size())))]);
            p.opponentAttacks = rng.below(3);
            p.defenseStars = starsOf(rng);
            // Three stars always go with 100 percent and fewer stars with less. The attack below
            // keeps the same rule.
            p.defenseDestruction = p.defenseStars == 3 ? 100 : rng.real(30, 99);
            p.defenseDurationSeconds = 60 + rng.below(121);
            WarAttackDetail d;
            d.clanOrder = 1 + rng.below(kTeamSize);
            d.clanAttackCount = kTeamSize;
            d.defenderMapPosition = 1 + rng.below(kTeamSize);
            d.defenderTownhallLevel = 13 + rng.below(4);
            d.stars = starsOf(rng);
            d.destructionPercentage = d.stars == 3 ? 100 : rng.real(20, 99.9);
            d.duration = 40 + rng.below(141);
            // The bound is one more than the stars, so new stars run from 0 up to the stars won.
            // An attack without stars draws below 1 and gets 0.
            d.newStars = rng.below(int(d.stars) + 1);
            d.firstOnTarget = rng.below(3) != 0;
            // The member's totals repeat the only attack. With more than one detail per member
            // they would have to become sums, and the count of records per war would change too.
            p.stars = d.stars;
            p.destruction = d.destructionPercentage;
            p.durationSeconds = d.duration;
            p.attackDetails = {d};
            war.members.append(std::move(p));
        }
        // Appended only once its members are complete, because the member loop derives its offset
        // from the size of this list.
        summary.recentWars.append(std::move(war));
    }
    return summary;
}

// Keeps the summary together with the two lists derived from it, so that every benchmark of one
// size works on the same data.
struct Input {
    ClanSummary clan;
    Records records;
    QList<DefenseRecord> defenses;
};

const Input &inputOf(int records)
{
    // The library may call a benchmark function several times while it looks for a suitable
    // iteration count, so the input is built once per size. The returned reference stays valid as
    // other sizes are added, because a std::map does not move its elements.
    static std::map<int, Input> cache;
    auto it = cache.find(records);
    if (it == cache.end()) {
        Input in;
        in.clan = clanOf(records);
        in.records = TacticalAttackRecord::fromClan(in.clan);
        in.defenses = TacticalWarInsights::defensesFromClan(in.clan);
        it = cache.emplace(records, std::move(in)).first;
    }
    return it->second;
}

void describe(benchmark::State &state, const Input &in)
{
    // The number of records actually extracted, not the number asked for, so a mismatch with the
    // argument shows in the output.
    state.counters["records"] = double(in.records.size());
    state.counters["target_ms"] = kTargetMs;
}

// The operation is a template argument, so each one gets its own instantiation and its own name in
// the output. It must be callable with the records alone; one that needs more, such as warRecaps,
// has its own function.
template <auto Op>
void BM_Records(benchmark::State &state)
{
    const Input &in = inputOf(int(state.range(0)));
    for (auto _ : state) {
        // The result is destroyed at the end of each pass, so freeing it is part of the measured
        // time.
        auto result = Op(in.records);
        benchmark::DoNotOptimize(result);
    }
    describe(state, in);
}

template <auto Op>
void BM_Defenses(benchmark::State &state)
{
    const Input &in = inputOf(int(state.range(0)));
    for (auto _ : state) {
        auto result = Op(in.defenses);
        benchmark::DoNotOptimize(result);
    }
    // The counter still shows the attack records, not the defenses, so that rows of the same size
    // can be matched across benchmarks.
    describe(state, in);
}

#define TACTICAL_BENCH(kind, op)                                                                             \
    BENCHMARK_TEMPLATE(kind, op)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond)

// Each operation in this list also runs in BM_AllTacticalOperations, so a new one belongs in both
// places.
TACTICAL_BENCH(BM_Records, &TacticalInsights::counters);
TACTICAL_BENCH(BM_Records, &TacticalInsights::orderTargetConfounded);
TACTICAL_BENCH(BM_Records, &TacticalInsights::timeBuckets);
TACTICAL_BENCH(BM_Records, &TacticalInsights::townhallBands);
TACTICAL_BENCH(BM_Records, &TacticalInsights::targetBands);
TACTICAL_BENCH(BM_Records, &TacticalInsights::cleanupSplit);
TACTICAL_BENCH(BM_Records, &TacticalInsights::orderSplit);
TACTICAL_BENCH(BM_Records, &TacticalInsights::playerArmies);
TACTICAL_BENCH(BM_Records, &TacticalInsights::gaps);
TACTICAL_BENCH(BM_Records, &TacticalInsights::findings);
TACTICAL_BENCH(BM_Records, &TacticalInsights::fastestTriples);
TACTICAL_BENCH(BM_Records, &TacticalInsights::trend);
TACTICAL_BENCH(BM_Records, &TacticalWarInsights::coverage);
TACTICAL_BENCH(BM_Records, &TacticalWarInsights::overallWins);
TACTICAL_BENCH(BM_Records, &TacticalWarInsights::armyResults);
TACTICAL_BENCH(BM_Records, &TacticalWarInsights::timeline);
TACTICAL_BENCH(BM_Defenses, &TacticalWarInsights::defenseByPlayer);
TACTICAL_BENCH(BM_Defenses, &TacticalWarInsights::defenseByBand);

void BM_WarRecaps(benchmark::State &state)
{
    const Input &in = inputOf(int(state.range(0)));
    for (auto _ : state) {
        auto recaps = TacticalWarInsights::warRecaps(in.clan, in.records);
        benchmark::DoNotOptimize(recaps);
    }
    describe(state, in);
}
BENCHMARK(BM_WarRecaps)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_DefensesFromClan(benchmark::State &state)
{
    const Input &in = inputOf(int(state.range(0)));
    for (auto _ : state) {
        // Extracts the defenses again on each pass; the cached list in the input is not used here.
        auto defenses = TacticalWarInsights::defensesFromClan(in.clan);
        benchmark::DoNotOptimize(defenses);
    }
    describe(state, in);
}
BENCHMARK(BM_DefensesFromClan)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_UsageShift(benchmark::State &state)
{
    const Input &in = inputOf(int(state.range(0)));
    // Prepared outside the loop, so only the shift is timed. The timeline has a benchmark of its
    // own.
    const QList<WarPoint> points = TacticalWarInsights::timeline(in.records);
    for (auto _ : state) {
        auto shift = TacticalWarInsights::usageShift(points);
        benchmark::DoNotOptimize(shift);
    }
    describe(state, in);
}
BENCHMARK(BM_UsageShift)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The records themselves, built from the summary (not part of the 5 ms).
void BM_RecordsFromClan(benchmark::State &state)
{
    const Input &in = inputOf(int(state.range(0)));
    for (auto _ : state) {
        auto records = TacticalAttackRecord::fromClan(in.clan);
        benchmark::DoNotOptimize(records);
    }
    describe(state, in);
}
BENCHMARK(BM_RecordsFromClan)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Every operation that the tactical section and the report run for one clan, over its records.
void BM_AllTacticalOperations(benchmark::State &state)
{
    const Input &in = inputOf(int(state.range(0)));
    const Records &records = in.records;
    // The defenses and the timeline are built inside the loop, since they are part of the work for
    // one clan. Each is built once per pass and handed on, while the attack records come ready
    // made.
    for (auto _ : state) {
        benchmark::DoNotOptimize(TacticalInsights::counters(records));
        benchmark::DoNotOptimize(TacticalInsights::orderTargetConfounded(records));
        benchmark::DoNotOptimize(TacticalInsights::timeBuckets(records));
        benchmark::DoNotOptimize(TacticalInsights::townhallBands(records));
        benchmark::DoNotOptimize(TacticalInsights::targetBands(records));
        benchmark::DoNotOptimize(TacticalInsights::cleanupSplit(records));
        benchmark::DoNotOptimize(TacticalInsights::orderSplit(records));
        benchmark::DoNotOptimize(TacticalInsights::playerArmies(records));
        benchmark::DoNotOptimize(TacticalInsights::gaps(records));
        benchmark::DoNotOptimize(TacticalInsights::findings(records));
        benchmark::DoNotOptimize(TacticalInsights::fastestTriples(records));
        benchmark::DoNotOptimize(TacticalInsights::trend(records));
        const QList<DefenseRecord> defenses = TacticalWarInsights::defensesFromClan(in.clan);
        benchmark::DoNotOptimize(TacticalWarInsights::warRecaps(in.clan, records));
        benchmark::DoNotOptimize(TacticalWarInsights::coverage(records));
        benchmark::DoNotOptimize(TacticalWarInsights::defenseByPlayer(defenses));
        benchmark::DoNotOptimize(TacticalWarInsights::defenseByBand(defenses));
        benchmark::DoNotOptimize(TacticalWarInsights::overallWins(records));
        benchmark::DoNotOptimize(TacticalWarInsights::armyResults(records));
        const QList<WarPoint> points = TacticalWarInsights::timeline(records);
        benchmark::DoNotOptimize(TacticalWarInsights::usageShift(points));
    }
    describe(state, in);
}
BENCHMARK(BM_AllTacticalOperations)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// --- Player patterns.

// 30 esports entries of one player, tagged like the clan's, with single-attack slots.
QList<PatternAttack> entriesOf(SplitMix64 &rng)
{
    // The generator is passed by reference and runs on from call to call, so each player gets
    // different entries.
    QList<PatternAttack> out;
    const QDateTime start(QDate(2026, 1, 1), QTime(18, 0));
    for (int i = 0; i < 30; ++i) {
        PatternAttack e;
        e.date = start.addDays(i);
        e.modality = QStringLiteral("ESPORT");
        // Ten of the 30 entries are for teams of ten and the other 20 for teams of five.
        e.teamSize = i % 3 == 0 ? 10 : 5;
        e.attacks = 1;
        e.stars = starsOf(rng);
        e.destruction = e.stars == 3 ? 100 : rng.real(20, 99.9);
        e.durationSeconds = 60 + rng.below(121);
        if (rng.below(5) != 0)
            e.army = QString::fromLatin1(kArmies[std::size_t(rng.below(int(kArmies.size())))]);
        if (rng.below(5) != 0)
            e.baseStyle = QString::fromLatin1(kBases[std::size_t(rng.below(int(kBases.size())))]);
        e.defended = rng.below(5) != 0;
        e.defenseStars = starsOf(rng);
        e.defenseDestruction = rng.real(30, 100);
        // The slot lies between 1 and the team size, so it never exceeds the order count set next
        // to it.
        e.orderSlot = 1 + rng.below(int(e.teamSize));
        e.orderCount = e.teamSize;
        out.append(e);
    }
    return out;
}

void BM_PlayerPatternsAnalyze(benchmark::State &state)
{
    const int mateCount = int(state.range(0));
    SplitMix64 rng(7);
    // Drawn before any clanmate's, so the player's own entries are identical with 0 and with 50
    // mates and the two runs differ only by the team.
    const QList<PatternAttack> mine = entriesOf(rng);
    TagNames names;
    TeamEntries team;
    for (int m = 0; m < mateCount; ++m) {
        // The same tag is the key in both maps, so each mate's entries can be matched with a name.
        const QString tag = QStringLiteral("#M%1").arg(m);
        names[tag] = QStringLiteral("Mate %1").arg(m);
        team[tag] = entriesOf(rng);
    }
    qsizetype items = 0;
    for (auto _ : state) {
        const QList<PlayerPattern> patterns = PlayerPatterns::analyze(mine, names, team);
        // Reported after the loop to show how many patterns the analysis returned, since a fast
        // run that found nothing would otherwise look like a good one.
        items = patterns.size();
        benchmark::DoNotOptimize(patterns);
    }
    state.counters["mates"] = mateCount;
    state.counters["items"] = double(items);
}
BENCHMARK(BM_PlayerPatternsAnalyze)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

// The clanmates' maps out of 30 wars of a clan with 50 members besides the player.
void BM_PlayerPatternsTeamFrom(benchmark::State &state)
{
    // 450 records, which makes exactly 30 full wars of 15.
    ClanSummary clan = clanOf(30 * kTeamSize);
    // clanOf knows only 40 tags, so the members are tagged again from #M0 to #M50: the player and
    // 50 mates. With 450 places each tag comes up about nine times.
    SplitMix64 rng(11);
    for (RecentClanWar &war : clan.recentWars) {
        for (ClanWarMemberPerformance &m : war.members)
            m.tag = QStringLiteral("#M%1").arg(rng.below(51));
    }
    for (auto _ : state) {
        // The player is asked for as #m0, in lower case, while the wars hold #M0.
        const Team t = PlayerPatterns::teamFrom(clan.recentWars, QStringLiteral("#m0"));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_PlayerPatternsTeamFrom)->Unit(benchmark::kMicrosecond);

} // namespace
