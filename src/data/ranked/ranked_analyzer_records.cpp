/*
 * Turns the raw reply for one player into typed records and writes tiers, log statistics and
 * seasons back as JSON. RankedRawData checks the wrapper first; then entries and groupFrom read
 * battles and group logs, and matchBattles pairs the two so that a battle gets logged trophies, or
 * an estimate when no log fits. ArmyMemo is the one object here that keeps state between calls, so
 * passing the same memo on avoids parsing a share code again. Fields are picked by position from
 * fixed key lists, which ties each f[n] to the order of its list.
 */
#include "data/ranked/ranked_analyzer_records.h"

#include "core/json/json_read.h"
#include "core/saturating.h"
#include "core/time/clock.h"
#include "data/ranked/ranked_read.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <string_view>

using namespace ranked_read;

namespace ranked_records_detail {

// Key list for json::pick, whose results are read by index: f[2] is the value of the third key.
// Reordering or inserting a key means renumbering the reads below it.
template <size_t N>
using Keys = std::array<std::string_view, N>;

json::Ordered text(const QString &s)
{
    return json::Ordered(s.toStdString());
}

// An absent value becomes an explicit JSON null, so the key stays in the output.
json::Ordered orNull(const std::optional<qint64> &v)
{
    return v ? json::Ordered(*v) : json::Ordered(nullptr);
}

json::Ordered orNull(const std::optional<QString> &v)
{
    return v ? text(*v) : json::Ordered(nullptr);
}

// The level as sent plus 1.
std::optional<qint64> levelPlusOne(const json::Value &v)
{
    const auto level = iOrNull(v);
    if (!level)
        return std::nullopt;
    // Saturating, so a level at the top of the integer range stays there instead of overflowing.
    return saturating::add(*level, 1);
}

// A battle's identity across the battle log and the stored battles.
struct Identity {
    // Keeps a battle without a time apart from one at instant 0, since both have ms == 0.
    bool timed = false;
    qint64 ms = 0;
    QString opponent;
    bool attack = false;

    bool operator==(const Identity &) const = default;
};

// QSet finds this overload through the argument's namespace. It mixes the same four fields that
// operator== compares; equal identities must hash equally, so a field left out of the comparison
// must leave the hash too.
size_t qHash(const Identity &id, size_t seed = 0)
{
    return ::qHash(id.opponent, seed) ^ (::qHash(id.ms, seed) * 31) ^ size_t(id.timed) ^ (size_t(id.attack) << 1);
}

// Instants are in microseconds and are floored to milliseconds, so 1234567 and 1234999 both give
// 1234 and count as the same moment. An entry without a time gets ms 0 with timed false.
Identity identityOf(const ranked_analyzer::Entry &e)
{
    return Identity{bool(e.time), e.time ? ranked_cycle::floorDiv(*e.time, 1000) : 0, e.opponentTag, e.attack};
}

// Saturating in both steps: far-apart instants cannot overflow the difference, and negating the
// smallest integer cannot overflow either.
qint64 absDistance(RankedInstant a, RankedInstant b)
{
    const qint64 d = saturating::sub(a, b);
    return d >= 0 ? d : saturating::sub(0, d);
}

} // namespace ranked_records_detail

using namespace ranked_records_detail;

// Only the presence of the "player" object is checked here; its contents are read later from the
// kept reply. The other fields may be missing without failing the read.
std::optional<RankedRawData> RankedRawData::fromJson(const json::Document &document, json::Element value)
{
    if (!value.is_object())
        return std::nullopt;
    static constexpr Keys<5> keys{"player", "tag", "fetchedAt", "supported", "trackedSince"};
    const auto f = json::pick(value, keys);
    if (!json::isObject(f[0]))
        return std::nullopt;
    RankedRawData raw;
    raw.tag = ranked_read::tag(f[1]);
    // The clock gives milliseconds, while instants are microseconds, hence the factor 1000.
    raw.fetchedAt = time(f[2]).value_or(Clock::current().msecsSinceEpoch() * 1000);
    raw.supported = flag(f[3]);
    raw.trackedSince = time(f[4]);
    // The document is stored beside the element because the element only refers into the parsed
    // document and must not outlive it.
    raw.document = document;
    raw.reply = value;
    return raw;
}

namespace ranked_analyzer {

// Null means no code or a code that does not parse. Callers share one ArmyInfo per distinct code,
// which is why it is handed out as const.
ArmyRef ArmyMemo::parse(const std::optional<QString> &code)
{
    if (!code)
        return nullptr;
    if (const auto it = m_parsed.constFind(*code); it != m_parsed.cend())
        return *it;
    ArmyRef ref;
    if (auto army = parseArmyCode(code, m_catalog)) {
        auto info = std::make_shared<ArmyInfo>();
        info->label = army->label();
        info->familyKey = army->familyKey();
        info->styleKey = army->styleKey();
        info->compositionKey = army->compositionKey();
        info->hasMainTroop = army->mainTroop().has_value();
        info->json = army->toJson();
        // Moved last: the label, keys and JSON above are all computed from the army, which must
        // still be whole at that point.
        info->army = std::move(*army);
        ref = std::move(info);
    }
    // A failed parse is stored as a null reference too, so a bad code repeated over many battles
    // is parsed once.
    m_parsed.insert(*code, ref);
    return ref;
}

json::Ordered Tier::toJson() const
{
    json::Ordered out = json::objectWithRoom(3);
    out["id"] = id;
    out["name"] = text(name);
    out["iconUrl"] = orNull(iconUrl);
    return out;
}

json::Ordered LogStats::toJson() const
{
    json::Ordered out = json::objectWithRoom(9);
    out["count"] = count;
    out["trophies"] = trophies;
    out["avgTrophies"] = avgTrophies;
    out["avgStars"] = avgStars;
    out["avgDestruction"] = avgDestruction;
    out["threeStars"] = threeStars;
    out["twoStars"] = twoStars;
    out["oneStar"] = oneStar;
    out["zeroStars"] = zeroStars;
    return out;
}

// Two kinds of absence are used. The season id, group tag, tier, current day, rank and projection
// are written as null when unknown, whereas promotion, demotion, standings, battleCap and
// preparing are left out altogether.
json::Ordered Season::toJson() const
{
    // Room for every member and the rank estimate's three.
    json::Ordered out = json::objectWithRoom(20);
    out["leagueSeasonId"] = orNull(seasonId);
    out["leagueGroupTag"] = orNull(groupTag);
    out["leagueTier"] = tier ? tier->toJson() : json::Ordered(nullptr);
    json::Ordered c = json::objectWithRoom(6);
    c["kind"] = legend ? "LEGEND_TOURNAMENT" : "WEEKLY";
    c["start"] = json::Ordered(ranked_cycle::isoText(cycle.start));
    c["end"] = json::Ordered(ranked_cycle::isoText(cycle.end));
    c["days"] = cycle.days();
    c["currentDay"] = orNull(currentDay);
    json::Ordered w = json::objectWithRoom(3);
    w["index"] = index;
    w["start"] = json::Ordered(ranked_cycle::isoText(week.start));
    w["end"] = json::Ordered(ranked_cycle::isoText(week.end));
    c["week"] = std::move(w);
    out["cycle"] = std::move(c);
    out["trophies"] = trophies;
    out["startTrophies"] = startTrophies;
    out["rank"] = orNull(rank);
    out["groupSize"] = groupSize;
    out["attacks"] = attacks.toJson();
    out["defenses"] = defenses.toJson();
    out["days"] = days;
    out["projection"] = projection ? *projection : json::Ordered(nullptr);
    if (promotion)
        out["promotion"] = *promotion;
    if (demotion)
        out["demotion"] = *demotion;
    if (standings)
        out["standings"] = *standings;
    if (battleCap)
        out["battleCap"] = *battleCap;
    if (preparing)
        out["preparing"] = true;
    return out;
}

// Works on a full copy, so the season it is called on keeps its own demotion value.
Season Season::withDemotion(std::optional<json::Ordered> next) const
{
    if (!next)
        return *this;
    Season copy = *this;
    copy.demotion = std::move(next);
    return copy;
}

// The battle log is read before the stored battles, so when both hold the same battle the log's
// version is kept. Both sources fill the same Entry fields from differently named keys.
std::vector<Entry> entries(json::Element reply)
{
    std::vector<Entry> out;
    QSet<Identity> recorded;
    static constexpr Keys<10> logKeys{"battleType", "battleTimestamp", "opponentPlayerTag", "attack",
                                      "opponentName", "opponentTownHallLevel", "stars", "destructionPercentage",
                                      "battleTime", "armyShareCode"};
    const std::vector<json::Element> log = l(json::member(reply, "battleLog"));
    const std::vector<json::Element> stored = l(json::member(reply, "storedBattles"));
    out.reserve(log.size() + stored.size());
    recorded.reserve(qsizetype(log.size() + stored.size()));
    for (json::Element item : log) {
        const auto f = json::pick(item, logKeys);
        const std::optional<QString> type = s(f[0]);
        if (!type)
            continue;
        // The type is compared without regard to case. Entries with no type, or a type other than
        // legend and ranked, are dropped before they can reach the set of recorded battles.
        const QString kind = type->toLower();
        const bool legend = kind == QLatin1String("legend");
        if (!legend && kind != QLatin1String("ranked"))
            continue;
        Entry e;
        e.attack = flag(f[3]);
        e.legend = legend;
        e.time = time(f[1]);
        e.opponentTag = tag(f[2]);
        e.opponentName = s(f[4]);
        e.opponentTownHallLevel = levelPlusOne(f[5]);
        e.stars = i(f[6]);
        e.destruction = i(f[7]);
        e.durationSeconds = iOrNull(f[8]);
        e.armyShareCode = s(f[9]);
        // Entries of the battle log are never dropped as duplicates of each other.
        recorded.insert(identityOf(e));
        out.push_back(std::move(e));
    }
    static constexpr Keys<10> storedKeys{"time",  "opponentTag", "attack",          "legend",       "opponentName",
                                         "opponentTownHall", "stars", "destruction", "durationSeconds",
                                         "armyShareCode"};
    // Stored battles carry no type to filter on; their legend flag is read directly.
    for (json::Element item : stored) {
        const auto f = json::pick(item, storedKeys);
        Entry e;
        e.time = time(f[0]);
        e.opponentTag = tag(f[1]);
        e.attack = flag(f[2]);
        e.legend = flag(f[3]);
        e.opponentName = s(f[4]);
        e.opponentTownHallLevel = levelPlusOne(f[5]);
        e.stars = i(f[6]);
        e.destruction = i(f[7]);
        e.durationSeconds = iOrNull(f[8]);
        e.armyShareCode = s(f[9]);
        // Taken before the entry is moved into the list. Adding it to the set also removes repeats
        // among the stored battles themselves, unlike in the battle log.
        const Identity id = identityOf(e);
        if (recorded.contains(id))
            continue;
        recorded.insert(id);
        out.push_back(std::move(e));
    }
    // Two untimed entries compare as equal, which keeps the ordering consistent. Being stable, the
    // sort leaves entries of equal time in reading order, log before stored.
    std::stable_sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) {
        if (a.time && b.time)
            return *a.time > *b.time;
        return a.time.has_value() && !b.time.has_value();
    });
    return out;
}

// Missing lists simply add nothing, so an empty object still yields a Group; only a value that is
// not an object gives none.
std::optional<Group> groupFrom(const json::Value &value)
{
    if (!json::isObject(value))
        return std::nullopt;
    static constexpr Keys<3> groupKeys{"members", "attackLogs", "defenseLogs"};
    const auto g = json::pick(*value, groupKeys);
    Group group;
    static constexpr Keys<7> memberKeys{"playerTag",        "playerName",       "leagueTrophies", "attackWinCount",
                                        "attackLoseCount", "defenseWinCount", "defenseLoseCount"};
    for (json::Element m : l(g[0])) {
        const auto f = json::pick(m, memberKeys);
        // Attacks and defences are the battles fought, won or lost: 5 wins and 1 loss give 6.
        group.members.append(Member{tag(f[0]), textOrEmpty(f[1]), i(f[2]), saturating::add(i(f[3]), i(f[4])),
                                    saturating::add(i(f[5]), i(f[6]))});
    }
    static constexpr Keys<5> logKeys{"creationTime", "opponentPlayerTag", "stars", "destructionPercentage",
                                     "trophies"};
    // The side number is also the index into groupKeys: 1 reads attackLogs and 2 reads
    // defenseLogs. The attack flag comes from the list a log stands in, not from the log.
    for (int side = 1; side <= 2; ++side) {
        for (json::Element item : l(g[size_t(side)])) {
            const auto f = json::pick(item, logKeys);
            group.logs.append(Log{side == 1, time(f[0]), tag(f[1]), i(f[2]), i(f[3]), i(f[4])});
        }
    }
    return group;
}

Tier tierFrom(json::Element tierValue)
{
    static constexpr Keys<3> keys{"id", "name", "iconUrls"};
    const auto f = json::pick(tierValue, keys);
    Tier t{i(f[0]), textOrEmpty(f[1]), std::nullopt};
    const json::Value icons = m(f[2]);
    if (icons) {
        static constexpr Keys<4> sizes{"medium", "small", "large", "tiny"};
        const auto icon = json::pick(*icons, sizes);
        // The sizes are tried in order of preference. Without "medium", "small" is taken even if
        // "large" is there, and the search ends at the first size found.
        for (const json::Value &v : icon) {
            if (v) {
                t.iconUrl = s(v);
                break;
            }
        }
    }
    return t;
}

TierLookup tierLookup(const std::vector<json::Element> &tiers, const json::Value &playerTier)
{
    TierLookup lookup;
    for (json::Element e : tiers) {
        Tier t = tierFrom(e);
        lookup.insert(t.id, std::move(t));
    }
    // Inserted after the list so that the player's own tier replaces a listed one with the same
    // id.
    if (json::isObject(playerTier)) {
        Tier t = tierFrom(*playerTier);
        lookup.insert(t.id, std::move(t));
    }
    return lookup;
}

// The fallback lets callers go on with an id the lookup does not know: 105 becomes a tier named
// "#105" without an icon.
Tier tierOf(qint64 id, const TierLookup &lookup)
{
    if (const auto it = lookup.constFind(id); it != lookup.cend())
        return *it;
    return Tier{id, QLatin1Char('#') + QString::number(id), std::nullopt};
}

// The pairing is greedy: entries choose in list order, and a log taken by one is gone for those
// after it. The result has one battle per entry, in the same order.
std::vector<Battle> matchBattles(const std::vector<Entry> &list, const QList<Log> &logs, ArmyMemo &armies)
{
    constexpr qint64 kMaxDistance = 1200 * ranked_cycle::kSecond;
    // The pool in its order, indexed by opponent so that an entry scans only its candidates.
    QHash<QString, std::vector<qsizetype>> byOpponent;
    for (qsizetype k = 0; k < logs.size(); ++k)
        byOpponent[logs[k].opponentTag].push_back(k);
    // Indexed like logs; a set flag means that log already belongs to an earlier entry.
    std::vector<bool> used(size_t(logs.size()), false);

    std::vector<Battle> out;
    out.reserve(list.size());
    for (const Entry &e : list) {
        std::optional<qsizetype> best;
        qint64 bestDistance = 0;
        if (const auto it = byOpponent.constFind(e.opponentTag); it != byOpponent.cend()) {
            for (qsizetype k : *it) {
                const Log &log = logs[k];
                if (used[size_t(k)] || log.attack != e.attack || log.stars != e.stars ||
                    log.destruction != e.destruction)
                    continue;
                // With a time missing on either side the distance counts as 0, so such a log
                // passes the limit and is preferred to a dated one that is some way off.
                const qint64 distance =
                    log.creationTime && e.time ? absDistance(*log.creationTime, *e.time) : 0;
                if (distance > kMaxDistance)
                    continue;
                // Strictly smaller, so of two equally near logs the one earlier in the pool is
                // kept.
                if (!best || distance < bestDistance) {
                    best = k;
                    bestDistance = distance;
                }
            }
        }
        Battle b;
        b.entry = e;
        if (best) {
            used[size_t(*best)] = true;
            b.trophies = logs[*best].trophies;
        } else {
            b.estimated = true;
            // The estimate depends on the kind of battle. If the formula gives 15, an attack
            // counts 15, a legend defence -15 and a weekly defence 40 - 15 = 25; a weekly defence
            // that gave up no star keeps the full 40.
            const qint64 t = ranked_cycle::trophiesAttack(e.stars, e.destruction);
            if (e.attack)
                b.trophies = t;
            else if (e.legend)
                b.trophies = -t;
            else
                b.trophies = e.stars <= 0 ? 40 : 40 - t;
        }
        b.army = armies.parse(e.armyShareCode);
        out.push_back(std::move(b));
    }
    return out;
}

// Estimated trophies count like logged ones, and defences keep their sign, so the legend defence
// average can be negative. A side without battles averages 0.
Averages seasonAverages(const std::vector<Battle> &battles)
{
    double attackSum = 0;
    double defenseSum = 0;
    qint64 attacks = 0;
    qint64 defenses = 0;
    for (const Battle &b : battles) {
        if (b.entry.attack) {
            attackSum += double(b.trophies);
            ++attacks;
        } else {
            defenseSum += double(b.trophies);
            ++defenses;
        }
    }
    return Averages{mean(attackSum, attacks), mean(defenseSum, defenses)};
}

double avg(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return mean(sum, qint64(values.size()));
}

// The check for zero keeps an empty set from producing a NaN that would spread into later sums and
// the JSON.
double mean(double sum, qint64 count)
{
    return count == 0 ? 0.0 : sum / double(count);
}

// Each battle is an array read by position: seconds, kind, trophies. Items beyond the third are
// ignored, and a shorter array or a value that is not an array is skipped alone.
std::optional<GroupBattles> groupBattlesFrom(const json::Value &value)
{
    if (!json::isArray(value))
        return std::nullopt;
    GroupBattles out;
    static constexpr Keys<2> keys{"playerTag", "battles"};
    for (json::Element entry : l(value)) {
        const auto f = json::pick(entry, keys);
        const QString member = tag(f[0]);
        if (member.isEmpty())
            continue;
        // Creates the list before any battle is read, so a member without usable battles still
        // appears, with an empty list. A tag that occurs twice adds to the same list.
        QList<GroupBattle> &list = out[member];
        for (json::Element triple : json::elements(f[1])) {
            simdjson::dom::array items;
            if (triple.get_array().get(items) != simdjson::SUCCESS || items.size() < 3)
                continue;
            auto it = items.begin();
            const qint64 seconds = i(json::Value(*it));
            const qint64 kind = i(json::Value(*++it));
            const qint64 trophies = i(json::Value(*++it));
            // A time outside the range of instants skips this triple only (checked before it is
            // turned into microseconds, which could overflow).
            if (seconds > ranked_cycle::kMaxAbsSeconds || seconds < -ranked_cycle::kMaxAbsSeconds)
                continue;
            // Kind 1 is an attack; any other number is taken as a defence.
            list.append(GroupBattle{kind == 1, seconds * ranked_cycle::kSecond, trophies});
        }
    }
    return out;
}

bool sameTierLastWeek(std::optional<qint64> previousId, const std::optional<Tier> &tier,
                      const std::vector<json::Element> &history)
{
    if (!previousId || !tier)
        return false;
    for (json::Element h : history) {
        // Both ids must match within the same history entry; the right season with another tier
        // does not count.
        if (i(json::member(h, "leagueSeasonId")) == *previousId && i(json::member(h, "leagueTierId")) == tier->id)
            return true;
    }
    return false;
}

std::optional<qint64> closingTrophies(const std::optional<Group> &group, std::optional<qint64> places)
{
    // The size check also guards the index at the end: places lies between 1 and the number of
    // members once this is passed.
    if (!group || !places || *places < 1 || group->members.size() < *places)
        return std::nullopt;
    std::vector<qint64> trophies;
    trophies.reserve(size_t(group->members.size()));
    for (const Member &m : group->members)
        trophies.push_back(m.trophies);
    std::sort(trophies.begin(), trophies.end(), std::greater<>());
    // With trophies 100, 300 and 200 and places 2, the sorted list is 300, 200, 100 and the result
    // is 200.
    return trophies[size_t(*places - 1)];
}

} // namespace ranked_analyzer
