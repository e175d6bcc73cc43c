// Projections of the running season, the Legend I demotion line and the rank estimate.

#include "data/ranked/ranked_analyzer_parts.h"

#include "core/json/json_read.h"
#include "core/saturating.h"
#include "data/ranked/ranked_read.h"

#include <algorithm>

using namespace ranked_read;

namespace ranked_analyzer {

namespace {

// Counted per side: a day has up to 8 attacks and, separately, 8 defences.
constexpr qint64 kLegendBattlesPerDay = 8;
// The prior counts as this many extra battles when it is mixed with the player's own average in
// expectedAvg.
constexpr double kLegendPriorWeight = 6;
constexpr double kWeeklyPriorWeight = 2;
// Keeps the pace finite just after the week starts: 40 trophies gained in the first hour count as
// 80 a day, not 960.
constexpr double kMinElapsedDays = 0.5;

// A missing or non-numeric member reads as 0, and a real number is converted with saturation,
// since a plain cast out of range is undefined.
qint64 jsonInt(const json::Ordered &obj, const char *key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_number())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    return saturating::fromReal(it->get<double>());
}

double jsonReal(const json::Ordered &obj, const char *key)
{
    const auto it = obj.find(key);
    return it != obj.end() && it->is_number() ? it->get<double>() : 0.0;
}

} // namespace

std::optional<qint64> weeklyCap(const std::optional<Tier> &tier, const std::vector<json::Element> &history)
{
    if (!tier)
        return std::nullopt;
    for (json::Element h : history) {
        if (i(json::member(h, "leagueTierId")) != tier->id)
            continue;
        // An entry of the right tier with no cap, or a cap of 0, is passed over in favour of an
        // older one.
        const auto cap = iOrNull(json::member(h, "maxBattles"));
        if (cap && *cap > 0)
            return cap;
    }
    return ranked_cycle::weeklyBattles(tier->id, tier->name);
}

std::optional<Averages> projectionPrior(const QList<Log> &previousLogs, std::optional<qint64> previousId,
                                        const std::optional<Tier> &tier, const std::vector<json::Element> &history,
                                        const Averages &seasonAverages)
{
    // Tournament tiers and tiers below Legend get no prior, so expectedAvg works from their own
    // statistics or the season average.
    if (!tier || !ranked_cycle::isLegendTier(tier->name) || ranked_cycle::isLegendTournamentTier(tier->name))
        return std::nullopt;
    const bool same = sameTierLastWeek(previousId, tier, history);
    // Each side falls back by itself: with attacks logged last week but no defences, the attack
    // average comes from the logs and the defence average from the season. The count test also
    // avoids a division by zero.
    auto side = [&](bool attack, double fallback) {
        if (!same)
            return fallback;
        double sum = 0;
        qint64 count = 0;
        for (const Log &log : previousLogs) {
            if (log.attack == attack) {
                sum += double(log.trophies);
                ++count;
            }
        }
        return count == 0 ? fallback : mean(sum, count);
    };
    return Averages{side(true, seasonAverages.attack), side(false, seasonAverages.defense)};
}

// Without battles the result is the prior, or the fallback when the prior is absent or 0.
// Otherwise it is a weighted mean: an average of 30 over 4 battles with a prior of 24 and weight 2
// gives (120 + 48) / 6 = 28. The prior matters less as battles add up.
double expectedAvg(const LogStats &stats, std::optional<double> prior, double fallback, double weight)
{
    const bool usable = prior && *prior != 0;
    const qint64 n = stats.count;
    if (n == 0)
        return usable ? *prior : fallback;
    const double a = stats.avgTrophies;
    if (!usable)
        return a;
    return (a * double(n) + *prior * weight) / (double(n) + weight);
}

json::Ordered project(const ProjectionInput &in)
{
    const double weight = in.legend ? kLegendPriorWeight : kWeeklyPriorWeight;
    const double avgA = expectedAvg(in.attacks, in.prior ? std::optional(in.prior->attack) : std::nullopt,
                                    in.seasonAverages.attack, weight);
    const double avgD = expectedAvg(in.defenses, in.prior ? std::optional(in.prior->defense) : std::nullopt,
                                    in.seasonAverages.defense, weight);
    std::optional<qint64> remainingAttacks;
    std::optional<qint64> remainingDefenses;
    if (in.legend) {
        // Whole days after today, plus what is left of today. On day 3 of a 7-day cycle with 5
        // attacks made, 4 × 8 + 3 = 35 attacks remain. The lower bound of 0 covers a day with more
        // than 8 logged.
        const qint64 fullDays = saturating::sub(in.cycle.days(), in.currentDay);
        remainingAttacks = saturating::add(saturating::mul(fullDays, kLegendBattlesPerDay),
                                           std::max<qint64>(kLegendBattlesPerDay - in.todayAttacks, 0));
        remainingDefenses = saturating::add(saturating::mul(fullDays, kLegendBattlesPerDay),
                                            std::max<qint64>(kLegendBattlesPerDay - in.todayDefenses, 0));
    } else if (in.battleCap) {
        // The weekly cap applies to attacks and defences separately, and a count above it leaves 0
        // remaining.
        remainingAttacks = std::max<qint64>(saturating::sub(*in.battleCap, in.attacks.count), 0);
        remainingDefenses = std::max<qint64>(saturating::sub(*in.battleCap, in.defenses.count), 0);
    }
    qint64 final = 0;
    const bool byCap = remainingAttacks && remainingDefenses;
    if (byCap) {
        // Trophies now plus the remaining battles of each side at their expected averages, rounded
        // once on the sum so that rounding errors do not add up.
        final = saturating::add(in.trophies, ranked_cycle::roundEvenWhole(double(*remainingAttacks) * avgA +
                                                                          double(*remainingDefenses) * avgD));
    } else {
        // Without a cap the trophy pace so far is continued to the end of the cycle: 120 gained in
        // 3 days with 4 days left adds 160. After the end nothing is left to add.
        const double day = double(ranked_cycle::kDay);
        const double elapsed = std::max(double(saturating::sub(in.now, in.weekStart)) / day, kMinElapsedDays);
        const double left = std::max(double(saturating::sub(in.cycle.end, in.now)) / day, 0.0);
        const double gained = double(saturating::sub(in.trophies, in.startTrophies));
        final = saturating::add(in.trophies, ranked_cycle::roundEvenWhole(gained / elapsed * left));
    }
    json::Ordered out = json::Ordered::object();
    out["finalTrophies"] = final;
    out["method"] = byCap ? "BATTLE_CAP" : "PACE";
    out["remainingAttacks"] = byCap ? json::Ordered(*remainingAttacks) : json::Ordered(nullptr);
    out["remainingDefenses"] = byCap ? json::Ordered(*remainingDefenses) : json::Ordered(nullptr);
    out["avgAttackTrophies"] = ranked_cycle::round2(avgA);
    out["avgDefenseTrophies"] = ranked_cycle::round2(avgD);
    // Both averages at 0 mean there is nothing from the player to base the projection on, which is
    // shown as null.
    out["basis"] = avgA != 0 || avgD != 0 ? json::Ordered("player") : json::Ordered(nullptr);
    out["points"] = linearPoints(in.trophies, final, in.currentDay, in.cycle.days());
    return out;
}

json::Ordered linearPoints(qint64 a, qint64 b, qint64 s, qint64 e)
{
    json::Ordered out = json::Ordered::array();
    auto point = [&out](qint64 day, qint64 cumulative) {
        json::Ordered p = json::Ordered::object();
        p["day"] = day;
        p["cumulative"] = cumulative;
        out.push_back(std::move(p));
    };
    // On the last day, or past it, there is no line to draw and the single point carries the final
    // value.
    if (saturating::sub(e, s) < 1) {
        point(s, b);
        return out;
    }
    // A cycle has at most 28 days; a longer span is no calendar and is drawn from its ends.
    const qint64 span = std::min<qint64>(saturating::sub(e, s), 366);
    const qint64 rise = saturating::sub(b, a);
    for (qint64 k = 0; k <= span; ++k) {
        // Each point is computed from the start rather than from the one before, so rounding does
        // not accumulate. From 100 on day 2 to 130 on day 5, day 3 is 100 + 1 × 30 / 3 = 110.
        const qint64 product = saturating::mul(k, rise);
        point(s + k, saturating::add(a, ranked_cycle::roundEvenWhole(double(product) / double(e - s))));
    }
    // When the span was shortened to 366 the loop stops before the last day, which then gets its
    // own point with the final value.
    if (span < e - s)
        point(e, b);
    return out;
}

std::optional<json::Ordered> legendDemotion(const Season &season, const json::Value &legendCut, RankedInstant now)
{
    // The line needs the season's projection for its averages and the current day to find today's
    // battles, so only a season that has both can get one.
    if (!json::isObject(legendCut) || !season.projection || !season.currentDay)
        return std::nullopt;
    const qint64 cut = i(json::member(*legendCut, "trophies"));
    if (cut <= 0)
        return std::nullopt;
    // A day missing from the list leaves both counts at 0, so all of today's battles count as
    // still to come.
    qint64 todayAttacks = 0;
    qint64 todayDefenses = 0;
    for (const json::Ordered &day : season.days) {
        if (jsonInt(day, "day") == *season.currentDay) {
            todayAttacks = jsonInt(day, "attacks");
            todayDefenses = jsonInt(day, "defenses");
            break;
        }
    }
    // Counts days from the start of today's league day to the end of the week, unlike project,
    // which counts to the end of the cycle. Today is included, hence the 1 taken off below: 3 days
    // until the end are 2 full days and the rest of today.
    const qint64 untilWeekEnd =
        ranked_cycle::floorDiv(saturating::sub(season.week.end, ranked_cycle::leagueDayStart(now)), ranked_cycle::kDay);
    const qint64 fullDays = std::max<qint64>(untilWeekEnd - 1, 0);
    const qint64 remainingAttacks = fullDays * kLegendBattlesPerDay + std::max<qint64>(kLegendBattlesPerDay - todayAttacks, 0);
    const qint64 remainingDefenses =
        fullDays * kLegendBattlesPerDay + std::max<qint64>(kLegendBattlesPerDay - todayDefenses, 0);
    // The averages are read back from the projection object, where they are already rounded to two
    // decimals.
    const double expected = double(remainingAttacks) * jsonReal(*season.projection, "avgAttackTrophies") +
                            double(remainingDefenses) * jsonReal(*season.projection, "avgDefenseTrophies");
    json::Ordered out = json::Ordered::object();
    out["slots"] = 10000;
    out["cutTrophies"] = cut;
    out["missing"] = std::max<qint64>(saturating::sub(cut, season.trophies), 0);
    out["projectedFinal"] = saturating::add(season.trophies, ranked_cycle::roundEvenWhole(expected));
    // The best case: 40 trophies for each remaining attack and no change from defences. With 4000
    // trophies and 10 attacks left, a cut of 4400 is still reachable and 4401 is not.
    out["reachable"] = saturating::add(season.trophies, saturating::mul(40, remainingAttacks)) >= cut;
    const auto computedAt = s(json::member(*legendCut, "computedAt"));
    out["computedAt"] = computedAt ? json::Ordered(computedAt->toStdString()) : json::Ordered(nullptr);
    return out;
}

json::Ordered withRankEstimate(json::Ordered season, json::Element reply)
{
    const auto rank = season.find("rank");
    // A rank that is already known is kept and no estimate is added beside it; a null rank counts
    // as missing.
    if (rank != season.end() && !rank->is_null())
        return season;
    const auto global = iOrNull(json::member(reply, "estimatedGlobalRank"));
    const auto below = iOrNull(json::member(reply, "estimatedBelowRank"));
    if (!global && !below)
        return season;
    if (global) {
        season["rank"] = *global;
        season["rankEstimated"] = true;
    }
    // Independent of the estimate above: with only "estimatedBelowRank" in the reply, the season
    // gets "rankBelow" but neither a rank nor the estimated mark.
    if (below)
        season["rankBelow"] = *below;
    return season;
}

} // namespace ranked_analyzer
