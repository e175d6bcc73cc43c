/*
 * Turns the ranked JSON reply into typed records and derives a few views from them.
 * RankedOverview::fromJson is the entry for a full reply and RankedCompareEntry::fromJson for a
 * compared player; both hand nested values to the fromJson of the matching record. A reader either
 * returns none when its value is not an object or falls back to defaults, and a missing current
 * season rejects the whole record. projectedRank, curve and battlesOf then work purely on the
 * parsed fields.
 */
#include "data/ranked/ranked_overview.h"

#include "core/time/clock.h"
#include "data/ranked/ranked_army.h"
#include "data/ranked/ranked_read.h"

#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

using namespace ranked_read;

namespace ranked_overview_read {

// Each reader lists its keys once and addresses the picked values by position, so f[n] belongs to
// the n-th key. Inserting or reordering a key means renumbering the uses below it.
template <size_t N>
using Keys = std::array<std::string_view, N>;

// An address safe to fetch or open: http or https with a host.
std::optional<QString> webAddress(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Strict mode rejects malformed text instead of repairing it. The caller gets the original
    // text back, not a normalised address.
    const QUrl url(*text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> armyLinkOf(const std::optional<QString> &text)
{
    // A text that isArmyLink refuses is dropped, so the record then carries no link rather than an
    // unusable one.
    if (!text || !isArmyLink(*text))
        return std::nullopt;
    return text;
}

// A JSON number as a real; texts and everything else are none.
std::optional<double> numberOnly(const json::Value &v)
{
    if (!json::isNumber(v))
        return std::nullopt;
    double d = 0;
    // The value must also convert to a finite double, so callers can use the result in arithmetic
    // without checking it again.
    if (v->get_double().get(d) != simdjson::SUCCESS || !std::isfinite(d))
        return std::nullopt;
    return d;
}

template <typename T>
QList<T> listOf(const json::Value &v)
{
    QList<T> out;
    const std::vector<json::Element> items = l(v);
    out.reserve(qsizetype(items.size()));
    // Every array item yields one row in the same order; none is filtered out here. T therefore
    // needs a fromJson that accepts any element and returns a T, not an optional.
    for (json::Element e : items)
        out.append(T::fromJson(e));
    return out;
}

RankedInstant nowMicros()
{
    // The clock counts milliseconds while RankedInstant counts microseconds, hence the factor of
    // 1000.
    return Clock::current().msecsSinceEpoch() * 1000;
}

} // namespace ranked_overview_read

using namespace ranked_overview_read;

std::optional<RankedTier> RankedTier::fromJson(const json::Value &v)
{
    if (!json::isObject(v))
        return std::nullopt;
    static constexpr Keys<2> keys{"name", "iconUrl"};
    const auto f = json::pick(*v, keys);
    // An icon address that is not http or https is dropped, but the tier itself is kept.
    return RankedTier{textOrEmpty(f[0]), webAddress(s(f[1]))};
}

std::optional<RankedWindow> RankedWindow::fromJson(const json::Value &v)
{
    if (!json::isObject(v))
        return std::nullopt;
    const auto start = date(json::member(*v, "start"));
    const auto end = date(json::member(*v, "end"));
    // Half a window is useless for comparisons, so both ends must be readable. RankedCycle below
    // fills in missing ends instead.
    if (!start || !end)
        return std::nullopt;
    return RankedWindow{*start, *end};
}

RankedCycle RankedCycle::fromJson(const json::Value &v)
{
    const json::Value obj = m(v);
    static constexpr Keys<6> keys{"kind", "start", "end", "days", "currentDay", "week"};
    // A value that yields no object is read as six empty fields, so the defaults below still
    // produce a usable cycle.
    const auto f = obj ? json::pick(*obj, keys) : std::array<json::Value, 6>{};
    RankedCycle c;
    c.kind = s(f[0]).value_or(QStringLiteral("WEEKLY"));
    // The start must be settled first: the default end is one week after it, and the day count and
    // the week fall back on both ends.
    c.start = date(f[1]).value_or(nowMicros());
    c.end = date(f[2]).value_or(c.start + ranked_cycle::kWeek);
    c.days = i(f[3]);
    // A day count of 0 is replaced by the length of the span. The division drops a partial day, so
    // a span of 6 days and 23 hours gives 6.
    if (c.days == 0)
        c.days = (c.end - c.start) / ranked_cycle::kDay;
    c.currentDay = iOrNull(f[4]);
    const json::Value week = m(f[5]);
    static constexpr Keys<3> weekKeys{"index", "start", "end"};
    const auto w = week ? json::pick(*week, weekKeys) : std::array<json::Value, 3>{};
    c.weekIndex = i(w[0]);
    // Week numbers start at 1, so 0 is read as the first week.
    if (c.weekIndex == 0)
        c.weekIndex = 1;
    // Without dates of its own, the week covers the entire cycle.
    c.weekStart = date(w[1]).value_or(c.start);
    c.weekEnd = date(w[2]).value_or(c.end);
    return c;
}

qint64 RankedCycle::weeks() const
{
    // 7 days give 1 week and 28 give 4. 11 days are 1.57 weeks and round to 2, while 0 days are
    // still held to 1 so that a cycle has at least one week.
    return std::clamp<qint64>(ranked_cycle::roundAwayWhole(double(days) / 7.0), 1, 4);
}

RankedBattleStats RankedBattleStats::fromJson(const json::Value &v)
{
    const json::Value obj = m(v);
    // Without an object the statistics keep their default values, so a season can hold them
    // directly rather than as an optional.
    if (!obj)
        return {};
    static constexpr Keys<2> keys{"count", "avgTrophies"};
    const auto f = json::pick(*obj, keys);
    return RankedBattleStats{i(f[0]), real(f[1])};
}

RankedDay RankedDay::fromJson(json::Element obj)
{
    static constexpr Keys<7> keys{"day", "attacks", "defenses", "trophies", "attackTrophies", "defenseTrophies",
                                  "cumulative"};
    const auto f = json::pick(obj, keys);
    // The cumulative total may be absent, unlike the other numbers. RankedSeason::curve relies on
    // that to skip days without one.
    return RankedDay{i(f[0]), i(f[1]), i(f[2]), i(f[3]), i(f[4]), i(f[5]), iOrNull(f[6])};
}

std::optional<RankedProjection> RankedProjection::fromJson(const json::Value &v)
{
    if (!json::isObject(v))
        return std::nullopt;
    static constexpr Keys<8> keys{"finalTrophies", "basis", "method", "remainingAttacks", "remainingDefenses",
                                  "avgAttackTrophies", "avgDefenseTrophies", "points"};
    const auto f = json::pick(*v, keys);
    RankedProjection p;
    p.finalTrophies = i(f[0]);
    p.basis = textOnly(f[1]);
    p.method = textOrEmpty(f[2]);
    p.remainingAttacks = iOrNull(f[3]);
    p.remainingDefenses = iOrNull(f[4]);
    p.avgAttackTrophies = real(f[5]);
    p.avgDefenseTrophies = real(f[6]);
    // A point is built with the cumulative total first and the day second, the same order curve
    // uses. Swapping them would still compile, since both are whole numbers.
    for (json::Element point : l(f[7]))
        p.points.append({i(json::member(point, "cumulative")), i(json::member(point, "day"))});
    return p;
}

std::optional<RankedCut> RankedCut::fromJson(const json::Value &v)
{
    if (!json::isObject(v))
        return std::nullopt;
    static constexpr Keys<5> keys{"cutTrophies", "missing", "projectedFinal", "reachable", "computedAt"};
    const auto f = json::pick(*v, keys);
    // Four of these keys are also written by CutEstimate::toJson in the group cuts; its "slots"
    // value is not read here.
    return RankedCut{i(f[0]), i(f[1]), i(f[2]), flag(f[3]), date(f[4])};
}

RankedStanding RankedStanding::fromJson(json::Element obj)
{
    static constexpr Keys<10> keys{"tag",       "name",      "trophies",   "attacks", "defenses",
                                   "projected", "avgAttack", "avgDefense", "me",      "source"};
    const auto f = json::pick(obj, keys);
    // The two averages stay absent unless they are real JSON numbers, so an unknown average can be
    // told apart from an average of 0.
    return RankedStanding{textOrEmpty(f[0]), textOrEmpty(f[1]), i(f[2]),           i(f[3]),  i(f[4]),
                          i(f[5]),           numberOnly(f[6]),  numberOnly(f[7]), flag(f[8]), textOnly(f[9])};
}

std::optional<RankedSeason> RankedSeason::fromJson(const json::Value &v)
{
    if (!json::isObject(v))
        return std::nullopt;
    static constexpr Keys<17> keys{"leagueTier", "cycle",     "trophies",  "startTrophies", "rank",
                                   "rankEstimated", "rankBelow", "groupSize", "attacks",    "defenses",
                                   "days",       "projection", "promotion", "demotion",     "standings",
                                   "battleCap",  "preparing"};
    const auto f = json::pick(*v, keys);
    RankedSeason out;
    out.leagueTier = RankedTier::fromJson(f[0]);
    // The cycle is not optional: even a season without one gets a window from the defaults, which
    // battlesOf needs for its comparison.
    out.cycle = RankedCycle::fromJson(f[1]);
    out.trophies = i(f[2]);
    out.startTrophies = i(f[3]);
    out.rank = iOrNull(f[4]);
    out.rankEstimated = flag(f[5]);
    out.rankBelow = iOrNull(f[6]);
    out.groupSize = i(f[7]);
    out.attacks = RankedBattleStats::fromJson(f[8]);
    out.defenses = RankedBattleStats::fromJson(f[9]);
    out.days = listOf<RankedDay>(f[10]);
    out.projection = RankedProjection::fromJson(f[11]);
    out.promotion = RankedCut::fromJson(f[12]);
    out.demotion = RankedCut::fromJson(f[13]);
    out.standings = listOf<RankedStanding>(f[14]);
    out.battleCap = iOrNull(f[15]);
    out.preparing = flag(f[16]);
    return out;
}

std::optional<qint64> RankedSeason::projectedRank() const
{
    const RankedStanding *me = nullptr;
    // The first row marked as the player is taken, and the scan stops there. The pointer refers
    // into standings, which must not change while it is in use.
    for (const RankedStanding &s : standings) {
        if (s.me) {
            me = &s;
            break;
        }
    }
    if (!me)
        return std::nullopt;
    qint64 ahead = 0;
    for (const RankedStanding &s : standings) {
        // The player's row is recognised by its address, so another row with the same tag would
        // still be compared.
        if (&s == me)
            continue;
        // Ties go to the smaller tag, which makes the rank independent of the row order. If the
        // player is #B with 500 and the others are #C with 520, #A with 500 and #D with 480, two
        // are ahead and the rank is 3.
        if (s.projected > me->projected || (s.projected == me->projected && s.tag < me->tag))
            ++ahead;
    }
    return ahead + 1;
}

QList<RankedPoint> RankedSeason::curve() const
{
    QList<RankedPoint> out;
    for (const RankedDay &d : days) {
        if (!d.cumulative)
            continue;
        // The first known day also supplies the point before it, so the curve starts from the
        // total held before that day's battles. Day 3 with a cumulative 300 and 80 trophies gives
        // 220 at day 2, then 300 at day 3.
        if (out.isEmpty())
            out.append({*d.cumulative - d.trophies, d.day - 1});
        out.append({*d.cumulative, d.day});
    }
    return out;
}

RankedBattle RankedBattle::fromJson(json::Element obj)
{
    static constexpr Keys<10> keys{"attack", "timestamp", "opponentTag", "opponentName", "opponentTownHallLevel",
                                   "stars",  "destruction", "trophies",  "trophiesEstimated", "armyLabel"};
    const auto f = json::pick(obj, keys);
    // The timestamp may be absent. Such a battle stays in the overview's list but belongs to no
    // season in battlesOf.
    return RankedBattle{flag(f[0]), date(f[1]), textOrEmpty(f[2]), s(f[3]), iOrNull(f[4]),
                        i(f[5]),    i(f[6]),    i(f[7]),           flag(f[8]), s(f[9])};
}

RankedHistoryEntry RankedHistoryEntry::fromJson(json::Element obj)
{
    static constexpr Keys<14> keys{"leagueSeasonId", "leagueTier",  "kind",        "cycle",      "week",
                                   "trophies",       "placement",   "attackWins",  "attackLosses", "attackStars",
                                   "defenseWins",    "defenseLosses", "defenseStars", "maxBattles"};
    const auto f = json::pick(obj, keys);
    RankedHistoryEntry h;
    h.leagueSeasonId = i(f[0]);
    h.leagueTier = RankedTier::fromJson(f[1]);
    h.kind = s(f[2]).value_or(QStringLiteral("WEEKLY"));
    // Both windows are optional here, and an incomplete one stays absent. Past entries thus never
    // borrow the current time as a start, as RankedCycle would.
    h.cycle = RankedWindow::fromJson(f[3]);
    h.week = RankedWindow::fromJson(f[4]);
    h.trophies = i(f[5]);
    h.placement = i(f[6]);
    h.attackWins = i(f[7]);
    h.attackLosses = i(f[8]);
    h.attackStars = i(f[9]);
    h.defenseWins = i(f[10]);
    h.defenseLosses = i(f[11]);
    h.defenseStars = i(f[12]);
    h.maxBattles = i(f[13]);
    return h;
}

ArmyUnit ArmyUnit::fromJson(json::Element obj)
{
    static constexpr Keys<3> keys{"id", "name", "count"};
    const auto f = json::pick(obj, keys);
    const qint64 count = i(f[2]);
    // A listed unit stands for at least one piece, so a count of 0 becomes 1. A negative count is
    // passed through unchanged.
    return ArmyUnit{i(f[0]), s(f[1]), count == 0 ? 1 : count};
}

QString ArmyUnit::label() const
{
    // A unit without a name is shown by its number, for example #42. A name that is present but
    // empty is returned as it is.
    return name ? *name : QLatin1Char('#') + QString::number(id);
}

ArmyHero ArmyHero::fromJson(json::Element obj)
{
    static constexpr Keys<4> keys{"id", "name", "pet", "equipment"};
    const auto f = json::pick(obj, keys);
    ArmyHero h;
    h.id = i(f[0]);
    h.name = s(f[1]);
    // The unit reader takes an element, not an optional value, so the object check must come
    // before the dereference. Without a pet object the field keeps its default.
    if (json::isObject(f[2]))
        h.pet = ArmyUnit::fromJson(*f[2]);
    h.equipment = listOf<ArmyUnit>(f[3]);
    return h;
}

std::optional<ArmyComposition> ArmyComposition::fromJson(const json::Value &v)
{
    if (!json::isObject(v))
        return std::nullopt;
    static constexpr Keys<5> keys{"heroes", "troops", "spells", "clanCastleTroops", "clanCastleSpells"};
    const auto f = json::pick(*v, keys);
    // Clan castle troops and spells are kept apart from the player's own, so code that wants the
    // whole army has to combine the lists.
    return ArmyComposition{listOf<ArmyHero>(f[0]), listOf<ArmyUnit>(f[1]), listOf<ArmyUnit>(f[2]),
                           listOf<ArmyUnit>(f[3]), listOf<ArmyUnit>(f[4])};
}

RankedArmyVariation RankedArmyVariation::fromJson(json::Element obj)
{
    static constexpr Keys<7> keys{"count", "avgStars", "avgDestruction", "threeStars", "shareCode", "link", "army"};
    const auto f = json::pick(obj, keys);
    // The link passes through armyLinkOf, while the share code is kept without that check, so a
    // variation can have a code but no link.
    return RankedArmyVariation{i(f[0]), real(f[1]), real(f[2]), i(f[3]), s(f[4]), armyLinkOf(s(f[5])),
                               ArmyComposition::fromJson(f[6])};
}

RankedArmyUsage RankedArmyUsage::fromJson(json::Element obj)
{
    static constexpr Keys<11> keys{"key",        "label",     "count", "avgTrophies", "avgStars",  "avgDestruction",
                                   "threeStars", "shareCode", "link",  "army",        "variations"};
    const auto f = json::pick(obj, keys);
    RankedArmyUsage u;
    u.key = textOrEmpty(f[0]);
    u.label = textOrEmpty(f[1]);
    u.count = i(f[2]);
    u.avgTrophies = real(f[3]);
    u.avgStars = real(f[4]);
    u.avgDestruction = real(f[5]);
    u.threeStars = i(f[6]);
    u.shareCode = s(f[7]);
    u.link = armyLinkOf(s(f[8]));
    u.army = ArmyComposition::fromJson(f[9]);
    // Variations have their own averages, link and army, and are read as given; nothing is summed
    // or checked against the totals of the usage above them.
    u.variations = listOf<RankedArmyVariation>(f[10]);
    return u;
}

RankedDefenseSummary RankedDefenseSummary::fromJson(const json::Value &v)
{
    const json::Value obj = m(v);
    // No object gives a default summary, so defense and previousDefense in the overview can be
    // used without a presence test.
    if (!obj)
        return {};
    static constexpr Keys<12> keys{"count",         "from",         "to",
                                   "avgStarsConceded", "avgDestructionConceded", "trophiesKept",
                                   "avgTrophiesKept", "threeStarsConceded", "twoStarsConceded",
                                   "oneStarConceded", "zeroStarsConceded", "holdRate"};
    const auto f = json::pick(*obj, keys);
    // The values fill the struct by position, so the order of the keys has to match the order of
    // its fields. Many neighbours share a type, and a swap among them would go unnoticed by the
    // compiler.
    return RankedDefenseSummary{i(f[0]), date(f[1]), date(f[2]), real(f[3]), real(f[4]),  i(f[5]),
                                real(f[6]), i(f[7]), i(f[8]),    i(f[9]),    i(f[10]),    real(f[11])};
}

std::optional<RankedOverview> RankedOverview::fromJson(const json::Value &v)
{
    if (!json::isObject(v))
        return std::nullopt;
    static constexpr Keys<16> keys{"tag",          "name",          "leagueTier",           "fetchedAt",
                                   "current",      "previous",      "history",              "battles",
                                   "attackArmies", "defenseArmies", "defense",              "previousAttackArmies",
                                   "previousDefenseArmies", "previousDefense", "supported", "trackedSince"};
    const auto f = json::pick(*v, keys);
    // The current season is read first because the overview cannot exist without it; the previous
    // season may be absent.
    auto current = RankedSeason::fromJson(f[4]);
    if (!current)
        return std::nullopt;
    RankedOverview o;
    o.tag = textOrEmpty(f[0]);
    o.name = textOrEmpty(f[1]);
    o.leagueTier = RankedTier::fromJson(f[2]);
    o.fetchedAt = date(f[3]);
    // The season is moved, not copied, as its lists can be long. The local current must not be
    // read after this line.
    o.current = std::move(*current);
    o.previous = RankedSeason::fromJson(f[5]);
    o.history = listOf<RankedHistoryEntry>(f[6]);
    o.battles = listOf<RankedBattle>(f[7]);
    o.attackArmies = listOf<RankedArmyUsage>(f[8]);
    o.defenseArmies = listOf<RankedArmyUsage>(f[9]);
    o.defense = RankedDefenseSummary::fromJson(f[10]);
    o.previousAttackArmies = listOf<RankedArmyUsage>(f[11]);
    o.previousDefenseArmies = listOf<RankedArmyUsage>(f[12]);
    o.previousDefense = RankedDefenseSummary::fromJson(f[13]);
    // Only an explicit false says unsupported: a reply without the key comes from a service that
    // supports every player.
    o.supported = !(f[14] && f[14]->is_bool() && !f[14]->get_bool().value_unsafe());
    o.trackedSince = date(f[15]);
    return o;
}

QList<RankedBattle> RankedOverview::battlesOf(const RankedSeason &season) const
{
    QList<RankedBattle> out;
    for (const RankedBattle &b : battles) {
        // The start is included and the end excluded, so a battle exactly on the boundary of two
        // adjoining seasons belongs to the later one only. The order of the battles is kept.
        if (b.timestamp && *b.timestamp >= season.cycle.start && *b.timestamp < season.cycle.end)
            out.append(b);
    }
    return out;
}

std::optional<RankedCompareEntry> RankedCompareEntry::fromJson(const json::Value &v)
{
    if (!json::isObject(v))
        return std::nullopt;
    static constexpr Keys<4> keys{"tag", "name", "leagueTier", "current"};
    const auto f = json::pick(*v, keys);
    auto current = RankedSeason::fromJson(f[3]);
    // As in the overview, an entry without a readable current season is rejected as a whole, while
    // a missing tier is accepted.
    if (!current)
        return std::nullopt;
    return RankedCompareEntry{textOrEmpty(f[0]), textOrEmpty(f[1]), RankedTier::fromJson(f[2]), std::move(*current)};
}
