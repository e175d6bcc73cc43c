// The backward-looking sections of the overview: battles, history, statistics, the defence summary
// and the army usage lists.

#include "data/ranked/ranked_analyzer_parts.h"

#include "core/json/json_read.h"
#include "core/saturating.h"
#include "data/engines/ordered_map.h"
#include "data/ranked/ranked_read.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

using namespace ranked_read;

namespace ranked_analyzer {

namespace {

// QString's toStdString converts to UTF-8, so names with accents or other scripts reach the JSON
// intact.
json::Ordered jsonText(const QString &s)
{
    return json::Ordered(s.toStdString());
}

// An absent value becomes an explicit JSON null, so the member is still present in the object.
json::Ordered textOrNull(const std::optional<QString> &s)
{
    return s ? jsonText(*s) : json::Ordered(nullptr);
}

json::Ordered intOrNull(const std::optional<qint64> &v)
{
    return v ? json::Ordered(*v) : json::Ordered(nullptr);
}

// Turns a span into start and end texts plus its length in days. The room reserved matches the
// three members set here.
json::Ordered window(const RankedSpan &span)
{
    json::Ordered out = json::objectWithRoom(3);
    out["start"] = json::Ordered(ranked_cycle::isoText(span.start));
    out["end"] = json::Ordered(ranked_cycle::isoText(span.end));
    out["days"] = span.days();
    return out;
}

// The copy link of a code that is present and not blank.
json::Ordered linkOf(const std::optional<QString> &code)
{
    // Trimming only decides whether the code is blank; the link is made from the code exactly as
    // given.
    if (!code || code->trimmed().isEmpty())
        return json::Ordered(nullptr);
    return jsonText(armyLink(*code));
}

// Sums of one group of battles.
struct Tally {
    qint64 count = 0;
    qint64 trophies = 0;
    // The averages divide these double sums and not the saturating total above, so a total that
    // has hit its limit does not distort the average.
    double trophiesSum = 0;
    double starsSum = 0;
    double destructionSum = 0;
    qint64 threeStars = 0;

    void add(const Battle &b)
    {
        ++count;
        trophies = saturating::add(trophies, b.trophies);
        trophiesSum += double(b.trophies);
        starsSum += double(b.entry.stars);
        destructionSum += double(b.entry.destruction);
        // Counts everything from three stars up.
        if (b.entry.stars > 2)
            ++threeStars;
    }
    double avgTrophies() const { return ranked_cycle::round2(mean(trophiesSum, count)); }
    double avgStars() const { return ranked_cycle::round2(mean(starsSum, count)); }
    double avgDestruction() const { return ranked_cycle::round2(mean(destructionSum, count)); }
};

} // namespace

// Trophies and their estimated flag come from the battle itself, the rest mostly from its log
// entry. Optional fields turn into null, so each battle has the same members whatever was known
// about it.
json::Ordered toBattle(const Battle &battle)
{
    const Entry &e = battle.entry;
    json::Ordered out = json::objectWithRoom(13);
    out["attack"] = e.attack;
    out["timestamp"] = e.time ? json::Ordered(ranked_cycle::isoText(*e.time)) : json::Ordered(nullptr);
    out["opponentTag"] = jsonText(e.opponentTag);
    out["opponentName"] = textOrNull(e.opponentName);
    out["opponentTownHallLevel"] = intOrNull(e.opponentTownHallLevel);
    out["stars"] = e.stars;
    out["destruction"] = e.destruction;
    out["durationSeconds"] = intOrNull(e.durationSeconds);
    out["trophies"] = battle.trophies;
    out["trophiesEstimated"] = battle.estimated;
    out["armyShareCode"] = textOrNull(e.armyShareCode);
    out["armyKey"] = nullptr;
    out["armyLabel"] = battle.army ? jsonText(battle.army->label) : json::Ordered(nullptr);
    return out;
}

// Guesses a season's start from the two newest known starts, on the assumption that season ids
// rise by one a week. It answers nothing unless those two starts bear the assumption out.
std::optional<RankedInstant> sequentialWeek(qint64 seasonId, const SeasonStarts &starts)
{
    // std::prev is taken twice from the end below, which needs at least two entries.
    if (starts.size() < 2)
        return std::nullopt;
    const auto newest = std::prev(starts.end());
    const auto second = std::prev(newest);
    const double weeks = double(saturating::sub(newest->second, second->second)) / double(ranked_cycle::kWeek);
    // Rounding tolerates starts that are not exactly whole weeks apart: a gap of 1.01 weeks counts
    // as 1.
    const qint64 w = ranked_cycle::roundEvenWhole(weeks);
    // The ids must differ by as much as the weeks do. Ids 100 and 101 a week apart pass; ids 100
    // and 105 a week apart do not, since their ids are not weekly numbers.
    if (w <= 0 || w != saturating::sub(newest->first, second->first))
        return std::nullopt;
    // Only seasons at or before the newest known one are derived, and at most 520 weeks back,
    // which also keeps the multiplication below small.
    const qint64 back = saturating::sub(newest->first, seasonId);
    if (back < 0 || back > 520)
        return std::nullopt;
    // With newest id 101 and a wanted id of 98, back is 3, so the result is the newest start minus
    // three weeks plus 43200 seconds, or twelve hours. The caller passes it to weekOf, which picks
    // the week around it.
    return newest->second - back * ranked_cycle::kWeek + 43200 * ranked_cycle::kSecond;
}

// Builds one season of the history. The dates come from the Legend tournament ending at the season
// id when the tier is a Legend one and such a tournament exists; otherwise they come from a season
// start found by the fallbacks below, and stay null when none of them answers.
json::Ordered toHistory(json::Element entry, const TierLookup &lookup, const SeasonStarts &starts)
{
    // The values are read back by position, f[0] for the season id up to f[10] for maxBattles, so
    // reordering or inserting a key means renumbering the reads below.
    static constexpr std::array<std::string_view, 11> keys{
        "leagueSeasonId", "leagueTierId", "leagueTrophies", "placement",     "attackWins", "attackLosses",
        "attackStars",    "defenseWins",  "defenseLosses",  "defenseStars", "maxBattles"};
    const auto f = json::pick(entry, keys);
    const qint64 id = i(f[0]);
    constexpr size_t kHistoryMembers = 14;
    const Tier tier = tierOf(i(f[1]), lookup);
    const bool legend = ranked_cycle::isLegendTournamentTier(tier.name);
    json::Ordered cycle(nullptr);
    json::Ordered week(nullptr);
    const auto tournament = legend ? ranked_cycle::legendTournamentEndingAt(id) : std::nullopt;
    if (tournament) {
        cycle = window(*tournament);
    } else {
        // The sources are tried in order of directness: the start derived from the id alone, then
        // the known start for that id, then the weekly guess.
        std::optional<RankedInstant> start = ranked_cycle::seasonStart(id);
        if (!start) {
            if (const auto it = starts.find(id); it != starts.end())
                start = it->second;
        }
        if (!start)
            start = sequentialWeek(id, starts);
        if (start) {
            // The start is first widened to its week, and the cycle is derived from the start of
            // that week, so both windows agree even if the start lies somewhere inside the week.
            const RankedSpan w = ranked_cycle::weekOf(*start);
            week = window(w);
            cycle = window(ranked_cycle::cycleOf(legend, w.start));
        }
    }
    json::Ordered out = json::objectWithRoom(kHistoryMembers);
    out["leagueSeasonId"] = id;
    out["leagueTier"] = tier.toJson();
    // The kind follows the tier alone. A Legend tier for which no tournament was found keeps this
    // kind although its dates came from the weekly path.
    out["kind"] = legend ? "LEGEND_TOURNAMENT" : "WEEKLY";
    out["cycle"] = std::move(cycle);
    out["week"] = std::move(week);
    out["trophies"] = i(f[2]);
    out["placement"] = i(f[3]);
    out["attackWins"] = i(f[4]);
    out["attackLosses"] = i(f[5]);
    out["attackStars"] = i(f[6]);
    out["defenseWins"] = i(f[7]);
    out["defenseLosses"] = i(f[8]);
    out["defenseStars"] = i(f[9]);
    out["maxBattles"] = i(f[10]);
    return out;
}

// Totals one list of logs. Each log lands in exactly one star bucket, so the four buckets add up
// to the count.
LogStats stats(const QList<Log> &logs)
{
    LogStats out;
    double trophies = 0;
    double stars = 0;
    double destruction = 0;
    for (const Log &log : logs) {
        ++out.count;
        // The integer total saturates, while the average is taken from the separate double sum.
        out.trophies = saturating::add(out.trophies, log.trophies);
        trophies += double(log.trophies);
        stars += double(log.stars);
        destruction += double(log.destruction);
        if (log.stars >= 3)
            ++out.threeStars;
        else if (log.stars == 2)
            ++out.twoStars;
        else if (log.stars == 1)
            ++out.oneStar;
        else
            ++out.zeroStars;
    }
    out.avgTrophies = ranked_cycle::round2(mean(trophies, out.count));
    out.avgStars = ranked_cycle::round2(mean(stars, out.count));
    out.avgDestruction = ranked_cycle::round2(mean(destruction, out.count));
    return out;
}

// Summarises the defences in a mixed list of battles; attacks are skipped before anything is
// counted.
json::Ordered defenseSummary(const std::vector<const Battle *> &battles)
{
    qint64 count = 0;
    std::optional<RankedInstant> from;
    std::optional<RankedInstant> to;
    double stars = 0;
    double destruction = 0;
    qint64 kept = 0;
    double keptSum = 0;
    qint64 three = 0, two = 0, one = 0, zero = 0;
    for (const Battle *b : battles) {
        const Entry &e = b->entry;
        if (e.attack)
            continue;
        ++count;
        // A defence without a time still counts in the totals but does not move the from and to
        // bounds, which stay null if no defence has a time.
        if (e.time) {
            from = from ? std::min(*from, *e.time) : *e.time;
            to = to ? std::max(*to, *e.time) : *e.time;
        }
        stars += double(e.stars);
        destruction += double(e.destruction);
        kept = saturating::add(kept, b->trophies);
        keptSum += double(b->trophies);
        if (e.stars > 2)
            ++three;
        else if (e.stars == 2)
            ++two;
        else if (e.stars == 1)
            ++one;
        else
            ++zero;
    }
    json::Ordered out = json::Ordered::object();
    out["count"] = count;
    out["from"] = from ? json::Ordered(ranked_cycle::isoText(*from)) : json::Ordered(nullptr);
    out["to"] = to ? json::Ordered(ranked_cycle::isoText(*to)) : json::Ordered(nullptr);
    out["avgStarsConceded"] = ranked_cycle::round2(mean(stars, count));
    out["avgDestructionConceded"] = ranked_cycle::round2(mean(destruction, count));
    out["trophiesKept"] = kept;
    out["avgTrophiesKept"] = ranked_cycle::round2(mean(keptSum, count));
    out["threeStarsConceded"] = three;
    out["twoStarsConceded"] = two;
    out["oneStarConceded"] = one;
    out["zeroStarsConceded"] = zero;
    // The share of defences that did not concede three stars: with four defences and one
    // three-star, 100 * 3 / 4 gives 75. With no defences it is 0, which avoids dividing by zero.
    out["holdRate"] = count >= 1 ? ranked_cycle::round2(100.0 * double(two + one + zero) / double(count)) : 0.0;
    return out;
}

// Splits one usage group by exact composition, largest group first. Battles without an army are
// left out, so the counts here can add up to less than the count of the enclosing row.
json::Ordered variations(const std::vector<const Battle *> &battles)
{
    OrderedMap<QString, std::vector<const Battle *>> byComposition;
    for (const Battle *b : battles) {
        if (b->army)
            byComposition[b->army->compositionKey].push_back(b);
    }
    // Sorting pointers avoids moving the lists. They stay valid because the map is not changed
    // after this point.
    std::vector<const std::vector<const Battle *> *> groups;
    for (const auto &[key, list] : byComposition)
        groups.push_back(&list);
    // The stable sort leaves groups of equal size in the map's order.
    std::stable_sort(groups.begin(), groups.end(), [](auto *a, auto *b) { return a->size() > b->size(); });
    json::Ordered out = json::Ordered::array();
    for (const auto *list : groups) {
        Tally t;
        for (const Battle *b : *list)
            t.add(*b);
        // A group exists only because a battle was pushed into it, so front is valid, and that
        // battle has an army, so the army can be read below without a check.
        const Battle &f = *list->front();
        json::Ordered v = json::Ordered::object();
        v["count"] = t.count;
        v["avgStars"] = t.avgStars();
        v["avgDestruction"] = t.avgDestruction();
        v["avgTrophies"] = t.avgTrophies();
        v["threeStars"] = t.threeStars;
        v["shareCode"] = textOrNull(f.entry.armyShareCode);
        v["link"] = linkOf(f.entry.armyShareCode);
        v["army"] = f.army->json;
        out.push_back(std::move(v));
    }
    return out;
}

// Groups battles by groupKey and writes one row per group. The displayed key and label are taken
// from the group's first battle, so they may be finer than the grouping: battles with different
// keys can share a row.
json::Ordered usage(const std::vector<const Battle *> &battles, const BattleText &groupKey, const BattleText &label,
                    const BattleText &key, bool withVariations)
{
    OrderedMap<QString, std::vector<const Battle *>> groups;
    for (const Battle *b : battles)
        groups[groupKey(*b)].push_back(b);
    // The sort values are kept beside the finished JSON so that sorting need not read them back
    // out of it.
    struct Row {
        qint64 count;
        double avgTrophies;
        json::Ordered json;
    };
    std::vector<Row> rows;
    for (const auto &[k, list] : groups) {
        Tally t;
        for (const Battle *b : list)
            t.add(*b);
        const Battle &f = *list.front();
        json::Ordered u = json::Ordered::object();
        u["key"] = jsonText(key(f));
        u["label"] = jsonText(label(f));
        u["count"] = t.count;
        u["trophies"] = t.trophies;
        u["avgTrophies"] = t.avgTrophies();
        u["avgStars"] = t.avgStars();
        u["avgDestruction"] = t.avgDestruction();
        u["threeStars"] = t.threeStars;
        u["shareCode"] = textOrNull(f.entry.armyShareCode);
        u["link"] = linkOf(f.entry.armyShareCode);
        // The army is that of the first battle and may be null, since groups here can hold battles
        // without one.
        u["army"] = f.army ? f.army->json : json::Ordered(nullptr);
        if (withVariations)
            u["variations"] = variations(list);
        rows.push_back(Row{t.count, t.avgTrophies(), std::move(u)});
    }
    // More battles come first, and equal counts are ordered by higher average trophies: 5 battles
    // at 20 precede 3 at 40, and 3 at 40 precede 3 at 30.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.avgTrophies > b.avgTrophies;
    });
    json::Ordered out = json::Ordered::array();
    for (Row &r : rows)
        out.push_back(std::move(r.json));
    return out;
}

// Usage over the attacks only. Attacks without an army share the "unknown" group and are still
// counted.
json::Ordered attackArmies(const std::vector<const Battle *> &battles)
{
    std::vector<const Battle *> attacks;
    for (const Battle *b : battles) {
        if (b->entry.attack)
            attacks.push_back(b);
    }
    const QString unknown = QStringLiteral("unknown");
    return usage(
        attacks, [&](const Battle &b) { return b.army ? b.army->familyKey : unknown; },
        [](const Battle &b) { return b.army ? b.army->label : QStringLiteral("Desconhecido"); },
        [&](const Battle &b) { return b.army ? b.army->styleKey : unknown; }, true);
}

// Usage over the defences only, with a stricter test than for attacks on what counts as a known
// army.
json::Ordered defenseArmies(const std::vector<const Battle *> &battles)
{
    std::vector<const Battle *> defenses;
    for (const Battle *b : battles) {
        if (!b->entry.attack)
            defenses.push_back(b);
    }
    const QString unknown = QStringLiteral("unknown");
    // An army without a main troop is grouped as unknown as well. Its row can still carry army
    // JSON, because usage takes that from the first battle whenever an army is present.
    auto usable = [](const Battle &b) { return b.army && b.army->hasMainTroop; };
    return usage(
        defenses, [&](const Battle &b) { return usable(b) ? b.army->familyKey : unknown; },
        [&](const Battle &b) { return usable(b) ? b.army->label : QStringLiteral("Desconhecido"); },
        [&](const Battle &b) { return usable(b) ? b.army->styleKey : unknown; });
}

} // namespace ranked_analyzer
