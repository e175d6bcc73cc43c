#pragma once

// The stages of the ranked analysis, in the order the entry (ranked_analyzer.h) calls them: season
// building, projections and cuts, and the battle, history, statistics and army sections. Exposed for
// the tests; other callers use analyzeRanked.

#include "core/json/json_write.h"
#include "data/ranked/ranked_analyzer_records.h"

#include <QHash>
#include <QList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace ranked_analyzer {

// --- Projections (the running season's end).

// The week's battle cap: the newest history entry of the tier with "maxBattles" above 0, else the
// tier's cap by name or id; none without a tier.
std::optional<qint64> weeklyCap(const std::optional<Tier> &tier, const std::vector<json::Element> &history);
// Last week's averages in the same Legend II/III tier, else the season averages; none otherwise.
std::optional<Averages> projectionPrior(const QList<Log> &previousLogs, std::optional<qint64> previousId,
                                        const std::optional<Tier> &tier, const std::vector<json::Element> &history,
                                        const Averages &seasonAverages);
// The statistics' average pulled toward a usable (present, not 0) prior with `weight` pseudo-battles.
double expectedAvg(const LogStats &stats, std::optional<double> prior, double fallback, double weight);

struct ProjectionInput {
    LogStats attacks;
    qint64 todayAttacks = 0;
    RankedInstant weekStart = 0;
    RankedSpan cycle;
    LogStats defenses;
    qint64 todayDefenses = 0;
    Averages seasonAverages;
    bool legend = false;
    RankedInstant now = 0;
    std::optional<Averages> prior;
    qint64 startTrophies = 0;
    qint64 currentDay = 1;
    qint64 trophies = 0;
    std::optional<qint64> battleCap;
};
// The projection object: "BATTLE_CAP" from the remaining battles, or "PACE" from the trophy pace.
json::Ordered project(const ProjectionInput &in);
// One {"day", "cumulative"} point per day from `fromDay` to `toDay`, on the line from a to b.
json::Ordered linearPoints(qint64 fromTrophies, qint64 toTrophies, qint64 fromDay, qint64 toDay);
// The Legend I demotion line for the running tournament; none without a usable "legendCut".
std::optional<json::Ordered> legendDemotion(const Season &season, const json::Value &legendCut, RankedInstant now);
// The season JSON with the service's estimated rank when it has no rank.
json::Ordered withRankEstimate(json::Ordered season, json::Element reply);

// --- Sections.

json::Ordered toBattle(const Battle &battle);
// Season ids to the start of their weeks, by id.
using SeasonStarts = std::map<qint64, RankedInstant>;
json::Ordered toHistory(json::Element entry, const TierLookup &lookup, const SeasonStarts &starts);
// An instant inside the week of the id, counted back from the newest known week; none unless the two
// newest known ids count weeks.
std::optional<RankedInstant> sequentialWeek(qint64 seasonId, const SeasonStarts &starts);
LogStats stats(const QList<Log> &logs);
json::Ordered defenseSummary(const std::vector<const Battle *> &battles);
using BattleText = std::function<QString(const Battle &)>;
json::Ordered usage(const std::vector<const Battle *> &battles, const BattleText &groupKey, const BattleText &label,
                    const BattleText &key, bool withVariations = false);
json::Ordered variations(const std::vector<const Battle *> &battles);
json::Ordered attackArmies(const std::vector<const Battle *> &battles);
json::Ordered defenseArmies(const std::vector<const Battle *> &battles);

// --- Season building.

// The missed Legend I defences of a day: (count, trophies).
using MissedDefenses = std::map<qint64, std::pair<qint64, qint64>>;
// Logs by day (1-based) in their order.
using LogsByDay = std::map<qint64, QList<Log>>;
MissedDefenses missedLegendDefenses(const LogsByDay &logsByDay, std::optional<qint64> currentDay,
                                    std::optional<qint64> fromDay);
// The battles, in order, whose start lies in the span (a weekly battle starts its duration and
// 120 s before its time).
std::vector<const Battle *> inCycle(const std::vector<Battle> &battles, const RankedSpan &cycle);

struct SeasonInput {
    std::optional<Averages> seasonAverages;
    RankedInstant reference = 0;
    const Group *group = nullptr;
    std::optional<qint64> fallbackTrophies;
    bool current = false;
    QList<Log> logs;
    RankedInstant now = 0;
    QString tag;
    std::optional<qint64> seasonId;
    std::optional<Tier> tier;
    std::optional<qint64> battleCap;
    // Named.
    std::optional<RankedInstant> weekReference;
    std::optional<RankedSpan> cycleOverride;
    std::optional<qint64> coverageStartDayOverride;
    std::optional<qint64> missedDefensesFromDay;
    std::optional<qint64> rankOverride;
    std::optional<Averages> priorAvg;
    std::optional<QString> groupTag;
    const Group *lastWeekGroup = nullptr;
    const GroupBattles *groupBattles = nullptr;
};
Season buildSeason(const SeasonInput &in);

// The running Legend I tournament and the previous one (none without its history entry).
std::pair<Season, std::optional<Season>> buildLegend(json::Element player, const QString &tag,
                                                     const std::optional<Tier> &tier, const TierLookup &lookup,
                                                     const std::vector<json::Element> &history,
                                                     const std::vector<Battle> &battles, RankedInstant now,
                                                     const Averages &seasonAverages,
                                                     std::optional<qint64> globalRank, bool withPrevious = true);

} // namespace ranked_analyzer
