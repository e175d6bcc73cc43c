/*
 * Builds the raw ranked reply as JSON from a tag, an instant and a size. rankedPlayer() turns text
 * into a normalised tag with its kind and size; rankedRaw() gives these to a fresh Generator,
 * whose build() picks a reply shape by kind. One random stream, seeded by the tag, feeds every
 * draw, so adding, dropping or moving a draw changes the values drawn after it. Battles are
 * simulated once and then written to the group logs, the battle list and the stored battles, so
 * that these agree. The player's own row is settled from his battles before the groups are
 * written.
 */
#include "ranked_data.h"

#include "sample_random.h"

#include <QTimeZone>

#include <algorithm>
#include <vector>

namespace sample_service {

namespace {

constexpr qint64 kDay = 86400;
constexpr qint64 kWeek = 7 * kDay;
constexpr qint64 kTournament = 28 * kDay;
// A Monday at 05:00 UTC, so tournaments counted from here in steps of 28 days also begin on league
// week boundaries.
constexpr qint64 kLegendAnchor = 1759726800; // 2025-10-06 05:00 UTC
constexpr qint64 kLegend3 = 105000031;
constexpr qint64 kLegend2 = 105000032;
constexpr qint64 kLegend1 = 105000034;
constexpr qint64 kTitan2 = 105000028;

// Rounds down where plain division rounds toward zero: floorDiv(-1, 7) is -1, not 0. This keeps
// instants before an anchor in the right period. The divisor must be positive.
qint64 floorDiv(qint64 n, qint64 d)
{
    return n / d - ((n % d != 0) && (n < 0));
}

// Monday 05:00 UTC of the league week of t (seconds).
qint64 weekStart(qint64 t)
{
    // The shift by five hours makes the day begin at 05:00: Monday 04:59 still counts as Sunday,
    // weekday 6, and so belongs to the week that began seven days before that Monday.
    const qint64 dayStart = floorDiv(t - 5 * 3600, kDay) * kDay + 5 * 3600;
    const qint64 epochDay = floorDiv(dayStart, kDay);
    // Day 0 of the epoch was a Thursday, so adding 3 makes Monday 0.
    const qint64 weekday = (epochDay + 3) - floorDiv(epochDay + 3, 7) * 7; // Monday 0
    return dayStart - weekday * kDay;
}

// Start of the 28-day window that holds t. One second before the anchor, floorDiv gives -1 and the
// result is the anchor less 28 days.
qint64 tournamentStart(qint64 t)
{
    return kLegendAnchor + floorDiv(t - kLegendAnchor, kTournament) * kTournament;
}

QDateTime at(qint64 seconds, int ms = 0)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + ms, QTimeZone::utc());
}

// The game's stamp: 20251008T103012.000Z.
std::string stamp(qint64 seconds, int ms = 0)
{
    return at(seconds, ms).toString(QStringLiteral("yyyyMMddTHHmmss.zzzZ")).toStdString();
}

std::string isoText(qint64 seconds, int ms = 0)
{
    return at(seconds, ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

// Trophies the attacker earns for stars and destruction d. Three stars give 40; two stars give 16
// at 50% and 32 at 99%; one star at 50% gives 5 + 5 = 10; no star gives at most 4. Callers derive
// the defender's share from this value.
int attackTrophies(int stars, int d)
{
    if (stars >= 3)
        return 40;
    if (stars == 2)
        return std::clamp(16 + (d - 50) / 3, 16, 32);
    if (stars == 1)
        return std::clamp(5 + d / 9, 5, 15);
    return d < 10 ? 0 : std::min(d / 10, 4);
}

std::string makeTag(Random &rng, int length = 8)
{
    std::string tag = "#";
    for (int i = 0; i < length; ++i)
        tag += kTagAlphabet[rng.next() % kTagAlphabetSize];
    return tag;
}

// There are at most 144 different names, so a group of 100 will usually repeat some; members are
// told apart by their tags.
std::string makeName(Random &rng)
{
    static const char *kFirst[] = {"Ka", "Dor", "Ae", "Vel", "Mi", "Tor", "Sa", "Lu", "Ra", "Is", "Bel", "No"};
    static const char *kSecond[] = {"strel", "in", "relia", "ran", "ko", "vak", "dra", "nis", "mar", "eth", "go", "lie"};
    return std::string(rng.pick(kFirst)) + rng.pick(kSecond);
}

// A family of armies: its troops and spells with counts; variations move a few counts.
struct ArmyBase {
    std::vector<std::pair<int, int>> troops; // (id, count)
    std::vector<std::pair<int, int>> spells;
    const char *heroes;
};
const ArmyBase kArmies[] = {
    {{{11, 10}, {22, 5}, {7, 2}}, {{2, 2}, {9, 1}, {5, 2}}, "0p1e0_3-1p4e13_40-2e14-4e12"},
    {{{59, 8}, {8, 4}, {10, 3}}, {{2, 3}, {5, 2}}, "0p16-1p4e3_13-2e14_40-6p17"},
    {{{110, 10}, {123, 4}, {3, 2}}, {{2, 2}, {11, 2}, {53, 1}}, "0p1e0-1p10e13_3-2e14_40-4p17e61"},
    {{{104, 6}, {120, 3}, {10, 6}}, {{2, 2}, {5, 3}}, "1p4e13_40-2e14-4-7"},
    {{{24, 20}, {7, 4}, {12, 3}}, {{2, 2}, {1, 2}, {9, 1}}, "0-1p4e3-2e14-4p10"},
    {{{95, 4}, {58, 2}, {6, 8}}, {{2, 2}, {120, 1}}, "0p1-1e13_40-4p16"},
};

// Writes count before id, the reverse of the pair: {11, 10}, {22, 5}, {7, 2} becomes
// "10x11-5x22-2x7".
std::string itemsCode(const std::vector<std::pair<int, int>> &items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += '-';
        out += std::to_string(items[i].second) + 'x' + std::to_string(items[i].first);
    }
    return out;
}

// An army code of one family, with a small variation; sometimes none at all or a broken one.
Json armyCode(Random &rng, int family)
{
    const int roll = rng.between(0, 99);
    // Rolls below 6 give a JSON null and rolls 6 and 7 a malformed code, so readers of the reply
    // meet both cases.
    if (roll < 6)
        return nullptr;
    if (roll < 8)
        return "h-xx-broken";
    const ArmyBase &base = kArmies[size_t(family) % std::size(kArmies)];
    // Copies, so that the variation below leaves the shared table as it is.
    auto troops = base.troops;
    auto spells = base.spells;
    if (rng.chance(0.4)) {
        // The floor of 1 keeps an item from vanishing or going negative: a troop count of 2 ends
        // between 1 and 4.
        troops[2].second = std::max(1, troops[2].second + rng.between(-1, 2));
        spells[0].second = std::max(1, spells[0].second + rng.between(-1, 1));
    }
    return "h" + std::string(base.heroes) + "u" + itemsCode(troops) + "s" + itemsCode(spells) + "i1x23d1x0";
}

// The outcome of one attack, whoever made it. Trophies are not kept here, since they depend on the
// side and on the league.
struct Hit {
    int stars = 0;
    int destruction = 0;
    int duration = 0;
};

Hit playHit(Random &rng, double skill)
{
    Hit h;
    playAttack(h, skill, 17, 17, 0.45, 0.0, rng);
    return h;
}

struct Member {
    std::string tag;
    std::string name;
    double skill = 0.5;
    // Scales the number of attacks only; a member at 0 never attacks but is still attacked.
    double activity = 1.0;
    int family = 0;
    int trophies = 0;
    int attackWins = 0, attackLosses = 0, defenseWins = 0, defenseLosses = 0;
    // Each entry is [time in seconds, 1 for an attack or 0 for a defence, trophies].
    Json triples = Json::array();
};

// One of the player's battles, as the group logs it and as the battle list tells it.
struct Own {
    bool attack = true;
    qint64 time = 0;
    int ms = 0;
    std::string opponent;
    std::string opponentName;
    Hit hit;
    // From the player's side; negative for a Legend defence, which costs him what the attacker
    // gains.
    int trophies = 0;
    Json army;
    bool legend = false;
};

Json tierJson(qint64 id, const char *name)
{
    // "Titan League II" becomes "titan-league-ii" in the icon paths.
    const std::string slug = QString::fromLatin1(name).toLower().replace(u' ', u'-').toStdString();
    return Json{{"id", id},
                {"name", name},
                {"iconUrls",
                 {{"small", "https://assets.tarvokofclans.com/leagues/" + slug + "-s.png"},
                  {"medium", "https://assets.tarvokofclans.com/leagues/" + slug + "-m.png"}}}};
}

Json tiers()
{
    return Json::array({tierJson(kTitan2, "Titan League II"), tierJson(kLegend3, "Legend III"),
                        tierJson(kLegend2, "Legend II"), tierJson(kLegend1, "Legend League")});
}

// The stamp lies `offset` seconds before the battle's own time, which groupJson() writes
// unshifted. A battle logged at 12:00:00 with offset 90 is listed at 11:58:30, with the same
// milliseconds.
Json battleLogEntry(const Own &b, int offset)
{
    Json e = {{"battleType", b.legend ? "legend" : "ranked"},
              {"battleTimestamp", stamp(b.time - offset, b.ms)},
              {"opponentPlayerTag", b.opponent},
              {"attack", b.attack},
              {"opponentName", b.opponentName},
              {"opponentTownHallLevel", 16},
              {"stars", b.hit.stars},
              {"destructionPercentage", b.hit.destruction},
              {"battleTime", b.hit.duration},
              {"armyShareCode", b.army}};
    return e;
}

// The same battle under the field names of the store, with an ISO time. Given the same offset as
// battleLogEntry(), both name the same millisecond.
Json storedBattle(const Own &b, int offset)
{
    return Json{{"time", isoText(b.time - offset, b.ms)},
                {"opponentTag", b.opponent},
                {"attack", b.attack},
                {"legend", b.legend},
                {"opponentName", b.opponentName},
                {"opponentTownHall", 16},
                {"stars", b.hit.stars},
                {"destruction", b.hit.destruction},
                {"durationSeconds", b.hit.duration},
                {"armyShareCode", b.army}};
}

// How far before its log a battle-list entry is stamped: mostly seconds, now and then too far to
// be paired (the trophies are then estimated).
int listOffset(Random &rng)
{
    return rng.chance(0.06) ? rng.between(1300, 2000) : rng.between(5, 240);
}

class Generator {
public:
    // The seed depends on the tag alone, not on the instant or the kind. The clock is cut to whole
    // seconds.
    Generator(const RankedPlayer &player, const QDateTime &now)
        : m_player(player), m_now(now.toUTC().toSecsSinceEpoch()),
          m_rng(fnv1a(player.tag.toUtf8()) ^ 0x52414E4B45440001ull)
    {}

    // Meant for one call per Generator: it uses up the random stream, and legend() and lowTier()
    // change the size held in m_player.
    Json build()
    {
        switch (m_player.kind) {
        case RankedKind::minimal:
            return Json{{"tag", m_player.tag.toStdString()},
                        {"fetchedAt", stamp(m_now)},
                        {"player", {{"tag", m_player.tag.toStdString()}, {"name", makeName(m_rng)}}}};
        case RankedKind::legend1:
            return legend();
        case RankedKind::lowTier:
            return lowTier();
        default:
            return weekly();
        }
    }

private:
    // Tracking starts four weeks before the oldest week that historyWeeks allows: with 12 weeks,
    // 16 weeks before the current one. The size is read at the time of the call, so lowTier() gets
    // the value from before its own cut.
    Json head(bool supported)
    {
        return Json{{"tag", m_player.tag.toStdString()},
                    {"fetchedAt", stamp(m_now)},
                    {"supported", supported},
                    {"trackedSince", isoText(weekStart(m_now) - qint64(m_player.size.historyWeeks + 4) * kWeek)}};
    }

    // m_name must be set before this call. The season ids come in as Json because their meaning
    // differs: the start of a week, a running number or the end of a Legend tournament.
    Json playerBlock(qint64 tierId, const char *tierName, Json currentId, Json previousId)
    {
        Json p = {{"tag", m_player.tag.toStdString()},
                  {"name", m_name},
                  {"townHallLevel", 17},
                  {"clan", {{"tag", "#2PQ8"}, {"name", "Os Invictos"}}},
                  {"leagueTier", tierJson(tierId, tierName)},
                  {"currentLeagueSeasonId", currentId},
                  {"previousLeagueSeasonId", previousId}};
        return p;
    }

    // Members of a group with their battles in [from, to): attacks up to `cap` at the member's pace.
    std::vector<Member> members(int count, int cap, double progress, bool preparing, qint64 from, qint64 to,
                                int triples, qint64 lastFrom)
    {
        std::vector<Member> out;
        for (int k = 0; k < count; ++k) {
            Member m;
            if (k == 0) {
                m.tag = m_player.tag.toStdString();
                m.name = m_name;
                m.skill = 0.72;
            } else {
                m.tag = makeTag(m_rng);
                m.name = makeName(m_rng);
                m.skill = 0.35 + m_rng.unit() * 0.55;
            }
            // About one member in eight makes no attacks; the others run at 0.6 to 1.05 of the
            // expected pace.
            m.activity = m_rng.chance(0.12) ? 0.0 : 0.6 + m_rng.unit() * 0.45;
            m.family = m_rng.between(0, int(std::size(kArmies)) - 1);
            // Last week's battles first: the priors of the projections.
            const int lastCount = std::max(0, triples - int(double(triples) * progress));
            for (int b = 0; b < lastCount; ++b) {
                const bool attack = b % 2 == 0;
                const Hit h = playHit(m_rng, attack ? m.skill : 0.6);
                const int t = attackTrophies(h.stars, h.destruction);
                const qint64 when = lastFrom + qint64(m_rng.unit() * double(kWeek - 60));
                // A defence keeps what the attacker left of 40: against two stars at 80% the
                // attacker gets 26 and the defender 14.
                m.triples.push_back(Json::array({when, attack ? 1 : 0, attack ? t : 40 - t}));
            }
            // The player's counts stay at zero here, because settleOwn() fills them from his own
            // battles; adding random ones would make the row disagree with the logs.
            if (preparing || k == 0) {
                out.push_back(std::move(m));
                continue;
            }
            // The 0.5 rounds to the nearest whole number. The cap matters because the pace can
            // exceed 1: 30 * 1.05 would give 32 attacks.
            const int attacks = std::min(cap, int(double(cap) * progress * m.activity + 0.5));
            const int defenses = std::min(cap, int(double(cap) * progress * (0.7 + m_rng.unit() * 0.3) + 0.5));
            for (int b = 0; b < attacks + defenses; ++b) {
                const bool attack = b < attacks;
                const Hit h = playHit(m_rng, attack ? m.skill : 0.6);
                const int t = attack ? attackTrophies(h.stars, h.destruction) : 40 - attackTrophies(h.stars, h.destruction);
                m.trophies += t;
                // Two stars decide a battle: they are a win for the attacker and a loss for the
                // defender.
                if (attack)
                    ++(h.stars >= 2 ? m.attackWins : m.attackLosses);
                else
                    ++(h.stars >= 2 ? m.defenseLosses : m.defenseWins);
                // Once the slots are full, further battles still count for trophies and wins but
                // leave no triple.
                if (int(m.triples.size()) < triples) {
                    // The span is at least a minute, since `to` equals `from` at the very start of
                    // a week.
                    const qint64 when = from + qint64(m_rng.unit() * double(std::max<qint64>(to - from, 60)));
                    m.triples.push_back(Json::array({when, attack ? 1 : 0, t}));
                }
            }
            out.push_back(std::move(m));
        }
        return out;
    }

    // The player's own battles between from and to, `attacks` and `defenses` of them, in time order.
    std::vector<Own> ownBattles(int attacks, int defenses, qint64 from, qint64 to, const std::vector<Member> &group,
                                bool legend)
    {
        std::vector<Own> out;
        const int total = attacks + defenses;
        if (total <= 0)
            return out;
        for (int b = 0; b < total; ++b) {
            Own o;
            // The attacks spread evenly among the battles.
            o.attack = (qint64(b + 1) * attacks / total) != (qint64(b) * attacks / total);
            o.legend = legend;
            // Each battle sits in the middle of an equal slot and is then moved up to ten minutes
            // earlier; two battles in 1000 seconds start from 250 and 750.
            o.time = from + (to - from) * (2 * qint64(b) + 1) / (2 * qint64(total)) - m_rng.between(0, 600);
            o.ms = m_rng.between(0, 999);
            // Rivals are drawn from index 1 on, so the player never meets himself. A group of one
            // only stands for the player, and then each battle gets a new opponent. The group must
            // not be empty, because front() is read.
            const Member &rival = group.size() > 1 ? group[1 + m_rng.next() % (group.size() - 1)] : group.front();
            o.opponent = group.size() > 1 ? rival.tag : makeTag(m_rng);
            o.opponentName = group.size() > 1 ? rival.name : makeName(m_rng);
            o.hit = playHit(m_rng, o.attack ? 0.72 : 0.62);
            const int t = attackTrophies(o.hit.stars, o.hit.destruction);
            // For two stars at 80%, an attack brings 26; a defence brings 14 in a weekly league
            // and -26 in Legend.
            o.trophies = o.attack ? t : (legend ? -t : 40 - t);
            // The player attacks with the first three families only. A rival from the group uses
            // its own family every time, so repeated defences against it show related armies.
            o.army = armyCode(m_rng, o.attack ? m_rng.between(0, 2) : (group.size() > 1 ? rival.family : m_rng.between(0, 5)));
            out.push_back(std::move(o));
        }
        // The shift of up to ten minutes can swap neighbours when slots are short.
        std::sort(out.begin(), out.end(), [](const Own &a, const Own &b) { return a.time < b.time; });
        return out;
    }

    // Both logs hold only the player's own battles, at their true times; the other members appear
    // just as totals.
    static Json groupJson(const std::vector<Member> &members, const std::vector<Own> &own)
    {
        Json list = Json::array();
        for (const Member &m : members) {
            list.push_back({{"playerTag", m.tag},
                            {"playerName", m.name},
                            {"leagueTrophies", m.trophies},
                            {"attackWinCount", m.attackWins},
                            {"attackLoseCount", m.attackLosses},
                            {"defenseWinCount", m.defenseWins},
                            {"defenseLoseCount", m.defenseLosses}});
        }
        Json attacks = Json::array();
        Json defenses = Json::array();
        for (const Own &o : own) {
            Json log = {{"creationTime", stamp(o.time, o.ms)},
                        {"opponentPlayerTag", o.opponent},
                        {"stars", o.hit.stars},
                        {"destructionPercentage", o.hit.destruction},
                        {"trophies", o.trophies}};
            (o.attack ? attacks : defenses).push_back(std::move(log));
        }
        return Json{{"members", std::move(list)}, {"attackLogs", std::move(attacks)}, {"defenseLogs", std::move(defenses)}};
    }

    // The player's row of a group follows his own battles.
    static void settleOwn(Member &me, const std::vector<Own> &own, int triples)
    {
        me.trophies = 0;
        for (const Own &o : own) {
            me.trophies += o.trophies;
            if (o.attack)
                ++(o.hit.stars >= 2 ? me.attackWins : me.attackLosses);
            else
                ++(o.hit.stars >= 2 ? me.defenseLosses : me.defenseWins);
            if (int(me.triples.size()) < triples)
                me.triples.push_back(Json::array({o.time, o.attack ? 1 : 0, o.trophies}));
        }
    }

    // The battle list (the newest 32, and a type the analysis skips) and the stored battles (a few
    // repeats of the list, the rest of the battles, then older ones up to the size).
    void battleLists(Json &out, std::vector<Own> battles, bool legend)
    {
        std::sort(battles.begin(), battles.end(), [](const Own &a, const Own &b) { return a.time > b.time; });
        Json log = Json::array();
        Json stored = Json::array();
        const size_t listed = std::min<size_t>(32, battles.size());
        for (size_t k = 0; k < battles.size(); ++k) {
            // One offset per battle, drawn outside the branches, so the list and the store give a
            // repeated battle the same time.
            const int offset = listOffset(m_rng);
            if (k < listed) {
                log.push_back(battleLogEntry(battles[k], offset));
                // The service keeps some of what the list shows: the same battle, to the millisecond.
                if (k % 5 == 1)
                    stored.push_back(storedBattle(battles[k], offset));
            } else if (int(stored.size()) < m_player.size.storedBattles) {
                stored.push_back(storedBattle(battles[k], offset));
            }
        }
        log.push_back({{"battleType", "homeVillage"},
                       {"battleTimestamp", stamp(m_now - 3600)},
                       {"opponentPlayerTag", makeTag(m_rng)},
                       {"attack", true},
                       {"stars", 1},
                       {"destructionPercentage", 40}});
        // Older battles, before the groups, down to the size.
        qint64 t = battles.empty() ? m_now - 8 * kDay : battles.back().time - 3600;
        // Fills the store backwards from an hour before the oldest battle. A preparing player has
        // 48 battles: 7 repeats and the 16 past the list make 23, so 97 are added to reach 120.
        while (int(stored.size()) < m_player.size.storedBattles) {
            Own o;
            o.attack = m_rng.chance(0.5);
            o.legend = legend;
            t -= m_rng.between(1800, legend ? 10800 : 20000);
            o.time = t;
            o.ms = m_rng.between(0, 999);
            o.opponent = makeTag(m_rng);
            o.opponentName = makeName(m_rng);
            o.hit = playHit(m_rng, o.attack ? 0.72 : 0.62);
            o.army = armyCode(m_rng, m_rng.between(0, 5));
            // No offset, as these battles appear in no group log that they could be matched with.
            stored.push_back(storedBattle(o, 0));
        }
        out["battleLog"] = std::move(log);
        out["storedBattles"] = std::move(stored);
    }

    Json history(qint64 fromWeek, qint64 tierId, int cap, bool sequential, qint64 firstId)
    {
        Json out = Json::array();
        for (int k = 1; k <= m_player.size.historyWeeks; ++k) {
            // Newest first. Sequential ids count down from firstId; otherwise the id is the start
            // of the week, k weeks back.
            const qint64 id = sequential ? firstId - (k - 1) : fromWeek - qint64(k) * kWeek;
            // The condition groups as (k <= 3 || k % 4), so weeks 4, 8, 12 and so on are in
            // another tier: Legend III for a Legend II player, Legend II for everyone else.
            const qint64 tier = k <= 3 || k % 4 ? tierId : (tierId == kLegend2 ? kLegend3 : kLegend2);
            const int wins = m_rng.between(cap / 2, cap);
            const int dWins = m_rng.between(cap / 4, cap * 3 / 4);
            out.push_back({{"leagueSeasonId", id},
                           {"leagueTierId", tier},
                           {"leagueTrophies", m_rng.between(700, 1700)},
                           {"placement", m_rng.between(1, 100)},
                           {"attackWins", wins},
                           {"attackLosses", cap - wins},
                           {"attackStars", wins * 2 + m_rng.between(0, wins)},
                           {"defenseWins", dWins},
                           {"defenseLosses", cap - dWins},
                           {"defenseStars", (cap - dWins) * 2 + m_rng.between(0, cap)},
                           {"maxBattles", k % 7 == 3 ? 0 : cap}});
        }
        return out;
    }

    Json weekly()
    {
        const bool preparing = m_player.kind == RankedKind::legend3Preparing;
        const bool sequential = m_player.kind == RankedKind::sequential;
        const bool legend3 = preparing || sequential;
        const qint64 tierId = legend3 ? kLegend3 : kLegend2;
        const char *tierName = legend3 ? "Legend III" : "Legend II";
        const int cap = legend3 ? 24 : 30;
        const qint64 week = weekStart(m_now);
        // Share of the week gone by, from 0 up to but not including 1; it scales the battles of
        // the members and of the player.
        const double progress = preparing ? 0.0 : double(m_now - week) / double(kWeek);
        const int triples = m_player.size.groupBattlesPerMember;

        m_name = makeName(m_rng);
        std::vector<Member> current = members(100, cap, progress, preparing, week, m_now, triples, week - kWeek);
        // A finished week at full progress, without triples: groupBattles is built from the
        // current group alone. Apart from the player, its members are drawn anew.
        std::vector<Member> previous = members(100, cap, 1.0, false, week - kWeek, week, 0, week - 2 * kWeek);
        const int ownAttacks = preparing ? 0 : std::min(cap, int(double(cap) * progress * 0.95 + 0.5));
        const int ownDefenses = preparing ? 0 : std::min(cap, int(double(cap) * progress * 0.9 + 0.5));
        // Starting ten minutes in keeps the earlier shift in ownBattles() from crossing the weekly
        // reset. The lower bound on the end keeps the span from turning negative in the first
        // minutes, when no battles are due yet.
        std::vector<Own> own = ownBattles(ownAttacks, ownDefenses, week + 600, std::max(week + 1200, m_now - 300), current, false);
        std::vector<Own> last = ownBattles(cap, cap, week - kWeek + 600, week - 600, previous, false);
        if (!preparing)
            settleOwn(current.front(), own, triples);
        settleOwn(previous.front(), last, 0);

        // Either way the previous id equals that of the first history entry: 45, or the start of
        // last week.
        const Json currentId = sequential ? Json(46) : Json(week);
        const Json previousId = sequential ? Json(45) : Json(week - kWeek);
        Json out = head(true);
        out["player"] = playerBlock(tierId, tierName, currentId, previousId);
        out["player"]["currentLeagueGroupTag"] = makeTag(m_rng);
        out["player"]["previousLeagueGroupTag"] = makeTag(m_rng);
        out["player"]["trophies"] = 0;
        out["player"]["legendStatistics"] = Json::object();
        out["tiers"] = tiers();
        out["history"] = history(week, tierId, cap, sequential, 45);
        // Last week's entry tells what the previous group shows.
        if (!out["history"].empty()) {
            // One more than the number of members with strictly more trophies, so ties share the
            // better place. This needs settleOwn() to have run on the previous group.
            int place = 1;
            for (const Member &m : previous)
                place += m.trophies > previous.front().trophies ? 1 : 0;
            out["history"][0]["leagueTrophies"] = previous.front().trophies;
            out["history"][0]["placement"] = place;
            out["history"][0]["leagueTierId"] = tierId;
        }
        out["currentGroup"] = groupJson(current, own);
        out["previousGroup"] = groupJson(previous, last);
        std::vector<Own> all = own;
        all.insert(all.end(), last.begin(), last.end());
        battleLists(out, std::move(all), false);
        Json groupBattles = Json::array();
        for (const Member &m : current)
            groupBattles.push_back({{"playerTag", m.tag}, {"battles", m.triples}});
        out["groupBattles"] = std::move(groupBattles);
        out["globalRank"] = nullptr;
        out["legendCut"] = nullptr;
        out["estimatedGlobalRank"] = nullptr;
        out["estimatedBelowRank"] = nullptr;
        return out;
    }

    Json legend()
    {
        m_name = makeName(m_rng);
        const qint64 tournament = tournamentStart(m_now);
        const qint64 previous = tournament - kTournament;
        // One element, not none, because ownBattles() reads front(); with no rivals it makes up an
        // opponent for each battle.
        std::vector<Member> nobody(1);
        nobody.front().tag = m_player.tag.toStdString();
        std::vector<Own> battles;
        int gained = 0;
        // Eight attacks a day and most defences, from the previous tournament's start to now; a few
        // days miss defences in the log (the analysis estimates them).
        for (qint64 day = previous; day < m_now; day += kDay) {
            const qint64 end = std::min(day + kDay, m_now);
            const qint64 span = end - day;
            // The running day counts in proportion: after 12 hours 4 battles a side, and under
            // three hours none, so the short span passed below is not used then.
            const int share = int(8 * span / kDay);
            const int defenses = m_rng.chance(0.25) ? m_rng.between(3, 7) : share;
            std::vector<Own> todays = ownBattles(share, std::min(defenses, share), day + 300, end - 60, nobody, true);
            for (const Own &o : todays) {
                // Only the current tournament counts toward the trophies, though battles of the
                // previous one are listed too.
                if (o.time >= tournament)
                    gained += o.trophies;
            }
            battles.insert(battles.end(), todays.begin(), todays.end());
        }
        const int trophies = 5100 + gained;
        Json out = head(true);
        // A Legend season is named by its end, so the previous id is the start of the running
        // tournament.
        out["player"] = playerBlock(kLegend1, "Legend League", Json(tournament + kTournament), Json(tournament));
        out["player"]["trophies"] = trophies - 20;
        out["player"]["legendStatistics"] = {{"currentSeason", {{"trophies", trophies}, {"rank", nullptr}}}};
        out["tiers"] = tiers();
        Json history = Json::array();
        // The finished tournament: 180 + 44 attacks and 60 + 164 defences are 224 each, eight a
        // day for 28 days.
        history.push_back({{"leagueSeasonId", tournament},
                           {"leagueTierId", kLegend1},
                           {"leagueTrophies", 5000 + m_rng.between(100, 700)},
                           {"placement", m_rng.between(2000, 20000)},
                           {"attackWins", 180},
                           {"attackLosses", 44},
                           {"attackStars", 600},
                           {"defenseWins", 60},
                           {"defenseLosses", 164},
                           {"defenseStars", 560},
                           {"maxBattles", 0}});
        // Needs `this->`, because the local variable hides the method. These weekly entries lie
        // before the previous tournament; the last argument is not used without sequential ids.
        Json older = this->history(weekStart(previous), kLegend2, 30, false, 0);
        for (Json &h : older)
            history.push_back(std::move(h));
        out["history"] = std::move(history);
        // Must come before battleLists(), which reads the size. At up to 16 battles a day, 120
        // would cover little more than a week.
        m_player.size.storedBattles = std::max(m_player.size.storedBattles, 600);
        battleLists(out, std::move(battles), true);
        out["globalRank"] = nullptr;
        // Taken from the hash and not from the stream, so the rank of a tag stays the same at
        // every instant, between 40000 and 59999.
        out["estimatedGlobalRank"] = 40000 + int(fnv1a(m_player.tag.toUtf8()) % 20000);
        out["estimatedBelowRank"] = nullptr;
        // The latest 05:00 UTC, shifted as in weekStart(): at 04:00 it is still yesterday's, and
        // the cut is dated an hour after it.
        const qint64 today = floorDiv(m_now - 5 * 3600, kDay) * kDay + 5 * 3600;
        out["legendCut"] = {{"trophies", 5000 + m_rng.between(50, 250)}, {"computedAt", isoText(today + 3600)}};
        return out;
    }

    Json lowTier()
    {
        m_name = makeName(m_rng);
        const qint64 week = weekStart(m_now);
        std::vector<Member> nobody(1);
        nobody.front().tag = m_player.tag.toStdString();
        std::vector<Own> battles = ownBattles(6, 5, week - 2 * kWeek, m_now - 600, nobody, false);
        Json out = head(false);
        out["player"] = playerBlock(kTitan2, "Titan League II", Json(week), Json(week - kWeek));
        out["tiers"] = tiers();
        m_player.size.historyWeeks = std::min(m_player.size.historyWeeks, 4);
        out["history"] = history(week, kTitan2, 24, false, 0);
        // All 11 battles fit the list; the store gets 2 repeats of them and, with the default
        // size, 18 older ones to reach 20.
        m_player.size.storedBattles = std::min(m_player.size.storedBattles, 20);
        battleLists(out, std::move(battles), false);
        return out;
    }

    // A copy, so the changes that legend() and lowTier() make to the size do not reach the caller.
    RankedPlayer m_player;
    qint64 m_now;
    Random m_rng;
    std::string m_name;
};

// Tags must be in normalised form, since rankedPlayer() compares them after normalising. An empty
// size means the defaults of RankedSize.
struct Fixture {
    const char *tag;
    RankedKind kind;
    RankedSize size;
};

const Fixture kFixtures[] = {
    {"#2PQ8YV", RankedKind::legend2, {}},         {"#2PQ8YC", RankedKind::legend3Preparing, {}},
    {"#2PQ8YR", RankedKind::legend1, {}},         {"#2PQ8YG", RankedKind::lowTier, {}},
    {"#2PQ8YJ", RankedKind::minimal, {}},         {"#2PQ8YU", RankedKind::sequential, {}},
    {"#2PQ8YP", RankedKind::legend2, RankedSize::medium()}, {"#2PQ8YQ", RankedKind::legend2, RankedSize::large()},
};

} // namespace

std::optional<RankedPlayer> rankedPlayer(const QString &text)
{
    QString tag = text.trimmed().toUpper().replace(u'O', u'0');
    if (!tag.startsWith(u'#'))
        tag.prepend(u'#');
    // The length includes the "#", so a tag has 3 to 12 characters after it.
    if (tag.size() < 4 || tag.size() > 13)
        return std::nullopt;
    for (qsizetype k = 1; k < tag.size(); ++k) {
        // The second test limits tags to ASCII, whatever toLatin1() made of the character.
        if (!QByteArray(kTagAlphabet).contains(char(tag[k].toLatin1())) || tag[k].unicode() > 127)
            return std::nullopt;
    }
    for (const Fixture &f : kFixtures) {
        if (tag == QLatin1String(f.tag))
            return RankedPlayer{tag, f.kind, f.size};
    }
    // The hash is taken from the normalised tag, so every spelling of it gets the same kind.
    // Remainder 0 gives Legend I, 1 preparing, and 2 to 4 weekly Legend II; the other kinds come
    // from the fixtures only.
    const quint64 h = fnv1a(tag.toUtf8());
    const RankedKind kind = h % 5 == 0 ? RankedKind::legend1 : h % 5 == 1 ? RankedKind::legend3Preparing : RankedKind::legend2;
    return RankedPlayer{tag, kind, {}};
}

Json rankedRaw(const RankedPlayer &player, const QDateTime &now)
{
    // A new Generator for each call, so no random state carries over from one reply to the next.
    return Generator(player, now).build();
}

} // namespace sample_service
