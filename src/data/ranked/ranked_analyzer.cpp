/*
 * Assembles the ranked overview from one raw reply by running the analysis stages in dependency
 * order. The player, tiers, history and groups are read first, then the battles are matched to the
 * group logs, and these feed the season objects. A tournament tier without a current group goes
 * through buildLegend, everything else through buildSeason. The light form shares this path up to
 * the current season and returns before the remaining sections, which is what keeps its members
 * equal to those of the full form.
 */
#include "data/ranked/ranked_analyzer.h"

#include "core/json/json_read.h"
#include "data/ranked/ranked_analyzer_parts.h"
#include "data/ranked/ranked_read.h"

#include <algorithm>
#include <array>
#include <string_view>

using namespace ranked_read;

namespace ranked_analyzer {

namespace {

// The members of the overview object, room made for them at once: an ordered object that grows copies
// its members (its keys are constant), and by then they hold the battles and the history.
constexpr size_t kOverviewMembers = 19;

// The whole overview, or only what the compare form needs (the light form skips the previous
// season, the history, the battles and the army and defence sections).
json::Ordered analysis(const RankedRawData &raw, const ArmyCatalog &catalog, bool light)
{
    const RankedInstant now = raw.fetchedAt;
    const json::Element reply = raw.reply;
    static constexpr std::array<std::string_view, 10> keys{
        "player",       "tiers",    "history",      "currentGroup",        "previousGroup",
        "groupBattles", "legendCut", "globalRank", "estimatedGlobalRank", "estimatedBelowRank"};
    // The results follow the order of the keys, so f[3] is "currentGroup" and p[4] is
    // "leagueTier". A key inserted in the middle shifts the indexes used below.
    const auto f = json::pick(reply, keys);
    const json::Element player = *m(f[0]);
    static constexpr std::array<std::string_view, 9> playerKeys{
        "tag",  "name", "townHallLevel", "clan", "leagueTier", "currentLeagueSeasonId", "previousLeagueSeasonId",
        "currentLeagueGroupTag", "previousLeagueGroupTag"};
    const auto p = json::pick(player, playerKeys);

    // 1–4: the player, tiers, history and groups.
    const QString ownTag = tag(p[0]);
    // A reply without a player tag falls back to the tag of the raw data.
    const QString playerTag = ownTag.isEmpty() ? raw.tag : ownTag;
    const TierLookup lookup = tierLookup(l(f[1]), p[4]);
    std::optional<Tier> tier;
    if (json::isObject(p[4]))
        tier = tierFrom(*p[4]);
    std::vector<json::Element> history = l(f[2]);
    std::vector<std::pair<qint64, json::Element>> keyed;
    keyed.reserve(history.size());
    for (json::Element h : history)
        keyed.emplace_back(i(json::member(h, "leagueSeasonId")), h);
    // Newest season first. The ids are read once into pairs rather than in every comparison, and
    // entries with equal ids keep the order of the reply. weeklyCap relies on this order to find
    // the newest cap.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (size_t k = 0; k < keyed.size(); ++k)
        history[k] = keyed[k].second;
    const std::optional<Group> currentGroup = groupFrom(f[3]);
    const std::optional<Group> previousGroup = groupFrom(f[4]);
    const QList<Log> currentLogs = currentGroup ? currentGroup->logs : QList<Log>();
    const QList<Log> previousLogs = previousGroup ? previousGroup->logs : QList<Log>();

    // 5–6: battles, averages and season ids.
    ArmyMemo armies(catalog);
    // The logs of both weeks are passed together, since the battle list is not yet divided into
    // seasons; inCycle does that later.
    const std::vector<Battle> battles = matchBattles(entries(reply), currentLogs + previousLogs, armies);
    const Averages averages = seasonAverages(battles);
    const std::optional<qint64> currentId = iOrNull(p[5]);
    const std::optional<qint64> previousId = iOrNull(p[6]);

    // 7–8: the seasons.
    Season current;
    std::optional<Season> previous;
    // A current group takes precedence: with one present, even a tournament tier is built as a
    // weekly season.
    if (tier && ranked_cycle::isLegendTournamentTier(tier->name) && !currentGroup) {
        auto [now_, past] = buildLegend(player, playerTag, tier, lookup, history, battles, now, averages,
                                        iOrNull(f[7]), !light);
        // The demotion line reads the projection, current day and day list of the finished season,
        // so the season must be built before it is attached.
        current = now_.withDemotion(legendDemotion(now_, f[6], now));
        previous = std::move(past);
    } else {
        const std::optional<GroupBattles> groupBattles = groupBattlesFrom(f[5]);
        const bool sameTier = sameTierLastWeek(previousId, tier, history);
        SeasonInput in;
        in.seasonAverages = averages;
        in.reference = now;
        // The input only borrows the groups and group battles. They are locals that outlive the
        // buildSeason call, and the pointers must not be kept beyond them.
        in.group = currentGroup ? &*currentGroup : nullptr;
        in.current = true;
        in.logs = currentLogs;
        in.now = now;
        in.tag = playerTag;
        in.seasonId = currentId;
        in.tier = tier;
        in.battleCap = weeklyCap(tier, history);
        in.groupTag = s(p[7]);
        in.priorAvg = projectionPrior(previousLogs, previousId, tier, history, averages);
        // Last week's group is passed on only when the player was in the same tier.
        in.lastWeekGroup = tier && sameTier && previousGroup ? &*previousGroup : nullptr;
        in.groupBattles = groupBattles ? &*groupBattles : nullptr;
        current = buildSeason(in);
        // A known previous id is enough to build the season even when its group is absent;
        // trophies and tier can then come from the history entry.
        if (!light && (previousGroup || previousId)) {
            std::optional<json::Element> entry;
            for (json::Element h : history) {
                if (previousId && i(json::member(h, "leagueSeasonId")) == *previousId) {
                    entry = h;
                    break;
                }
            }
            SeasonInput past;
            // One hour before the current week starts is an instant in the week before it: a start
            // at 05:00 gives 04:00 of that day. This needs the current season to be built already.
            past.reference = current.week.start - 3600 * ranked_cycle::kSecond;
            past.group = previousGroup ? &*previousGroup : nullptr;
            if (entry)
                past.fallbackTrophies = i(json::member(*entry, "leagueTrophies"));
            past.logs = previousLogs;
            past.now = now;
            past.tag = playerTag;
            past.seasonId = previousId;
            // The tier of that season comes from its own history entry, as the player may have
            // moved since; without an entry the present tier stands in.
            past.tier = entry ? std::optional(tierOf(i(json::member(*entry, "leagueTierId")), lookup)) : tier;
            past.groupTag = s(p[8]);
            previous = buildSeason(past);
        }
    }

    // 11: the overview.
    json::Ordered out = json::objectWithRoom(kOverviewMembers);
    // The members are written in the order of the document. The full form sets 19 of them, the
    // number kOverviewMembers reserves, so a new member should raise that constant too.
    out["tag"] = playerTag.toStdString();
    out["name"] = textOrEmpty(p[1]).toStdString();
    out["townHallLevel"] = i(p[2]);
    if (!light) {
        const json::Value clan = m(p[3]);
        const auto clanTag = clan ? s(json::member(*clan, "tag")) : std::nullopt;
        const auto clanName = clan ? s(json::member(*clan, "name")) : std::nullopt;
        out["clanTag"] = clanTag ? json::Ordered(clanTag->toStdString()) : json::Ordered(nullptr);
        out["clanName"] = clanName ? json::Ordered(clanName->toStdString()) : json::Ordered(nullptr);
    }
    out["leagueTier"] = tier ? tier->toJson() : json::Ordered(nullptr);
    if (!light)
        out["fetchedAt"] = ranked_cycle::isoText(now);
    out["current"] = withRankEstimate(current.toJson(), reply);
    // Everything above is shared by both forms; a member meant for the full form alone has to be
    // written below this or under a test of `light`.
    if (light)
        return out;

    // 9–10: season starts and the battles of each cycle.
    SeasonStarts starts;
    // The current season is entered first, and emplace leaves an existing key alone, so it wins if
    // both seasons carry the same id.
    if (current.seasonId)
        starts.emplace(*current.seasonId, current.week.start);
    if (previous && previous->seasonId)
        starts.emplace(*previous->seasonId, previous->week.start);
    // These are pointers into `battles`, which must therefore not grow or be moved while the
    // sections are built.
    const std::vector<const Battle *> currentBattles = inCycle(battles, current.cycle);

    out["previous"] = previous ? previous->toJson() : json::Ordered(nullptr);
    json::Ordered historyJson = json::Ordered::array();
    // Reserving on the underlying array avoids moving or copying finished entries as it grows.
    historyJson.get_ref<json::Ordered::array_t &>().reserve(history.size());
    for (json::Element h : history)
        historyJson.push_back(toHistory(h, lookup, starts));
    out["history"] = std::move(historyJson);
    json::Ordered battlesJson = json::Ordered::array();
    battlesJson.get_ref<json::Ordered::array_t &>().reserve(battles.size());
    for (const Battle &b : battles)
        battlesJson.push_back(toBattle(b));
    out["battles"] = std::move(battlesJson);
    out["attackArmies"] = attackArmies(currentBattles);
    out["defenseArmies"] = defenseArmies(currentBattles);
    out["defense"] = defenseSummary(currentBattles);
    if (previous) {
        const std::vector<const Battle *> previousBattles = inCycle(battles, previous->cycle);
        out["previousAttackArmies"] = attackArmies(previousBattles);
        out["previousDefenseArmies"] = defenseArmies(previousBattles);
        out["previousDefense"] = defenseSummary(previousBattles);
    } else {
        // The keys are written as null rather than left out, so the full form has the same members
        // with or without a previous season.
        out["previousAttackArmies"] = nullptr;
        out["previousDefenseArmies"] = nullptr;
        out["previousDefense"] = nullptr;
    }
    out["supported"] = raw.supported;
    out["trackedSince"] = raw.trackedSince ? json::Ordered(ranked_cycle::isoText(*raw.trackedSince))
                                           : json::Ordered(nullptr);
    return out;
}

} // namespace

// Uses the catalog that is current at the time of the call; pass one explicitly for results that
// do not depend on it.
json::Ordered analyzeRanked(const RankedRawData &raw)
{
    return analyzeRanked(raw, ArmyCatalog::current());
}

json::Ordered analyzeRanked(const RankedRawData &raw, const ArmyCatalog &catalog)
{
    return analysis(raw, catalog, false);
}

json::Ordered analyzeRankedCompare(const RankedRawData &raw)
{
    return analyzeRankedCompare(raw, ArmyCatalog::current());
}

json::Ordered analyzeRankedCompare(const RankedRawData &raw, const ArmyCatalog &catalog)
{
    return analysis(raw, catalog, true);
}

} // namespace ranked_analyzer
