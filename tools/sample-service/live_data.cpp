/*
 * Makes up a war per sample clan from the clock alone. Each clan's time is cut into equal cycles,
 * counted from a fixed anchor and shifted by an offset from its tag; drawWar rebuilds the war of
 * the cycle that holds an instant and keeps the attacks made by then. warOf turns the result into
 * the live document and recordsOf into the raw record, so both tell of the same war. The shared
 * object holds what callers can change: a fixed clock and the attack tags that tagged writes into
 * records. Clan and cycle seed the generator, so the order of draws must stay.
 */
#include "live_data.h"

#include "sample_random.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sample_service {

namespace {

// The cycles of all clans count from here.
const QDateTime kAnchor(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);



const char *const kOpponentClans[] = {
    "Clash Kings", "Los Vikingos", "Royal Family",     "Ohana",        "Arsenal BR",  "Phoenix Rising",
    "Dark Empire", "Fuego Eterno", "Lobos Solitários", "Thunder Clan", "Los Pibes",   "Nova Ordem",
    "Golden Army", "Valhalla",     "Família Unida",    "Black Lotus",  "Os Imortais", "Hidden Leaf",
};
const char *const kOpponentFirstNames[] = {
    "Mago",  "Rayo",  "Bruxo", "Kraken", "Samurai", "Lince", "Toro",   "Neymar", "Chucho", "Gordo",
    "Alpha", "Omega", "Tigre", "Flash",  "Gigante", "Zorro", "Pirata", "Blaze",  "Coyote", "Fofão",
};
const char *const kOpponentEndings[] = {"", "", "", " BR", "_77", " MX", "XD", " Pro", "21", " ARG"};

QString freshTag(Random &rng, int length)
{
    QString tag = QStringLiteral("#");
    for (int i = 0; i < length; ++i)
        tag += QLatin1Char(kTagAlphabet[rng.between(0, kTagAlphabetSize - 1)]);
    return tag;
}

QString compactTime(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss.zzz")) + QLatin1Char('Z');
}

QString isoTime(const QDateTime &utc)
{
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// Common form of our members and the made-up opponents. It holds its own tag and name, so a drawn
// war does not point into the clan data.
struct Fighter {
    QString tag;
    QString name;
    int townhall = 0;
    double skill = 0;
};

// One attack of either side, planned for a moment of the battle day.
struct Hit {
    // False for the opponent's attacks on our bases.
    bool ours = false;
    int attacker = 0; // map position, from 1
    int defender = 0;
    int stars = 0;
    int destruction = 0;
    int duration = 0;
    qint64 atSecs = 0; // since the battle day started
};

// Every attack a side will make in the war, in no particular order.
void planAttacks(std::vector<Hit> &hits, bool ours, const std::vector<Fighter> &attackers,
                 const std::vector<Fighter> &defenders, int perMember, Random &rng)
{
    // Also bounds the defenders, so both lineups must have the same size, as drawWar makes them.
    const int n = int(attackers.size());
    for (int p = 1; p <= n; ++p) {
        const Fighter &a = attackers[std::size_t(p - 1)];
        // Most attack early in the day; the second attack follows the first.
        qint64 at = qint64(rng.unit() * 0.8 * LiveData::kBattleSecs);
        for (int k = 0; k < perMember; ++k) {
            // The second attack falls into the time left: after a first one at half of the battle
            // day, it lies somewhere in the other half.
            if (k > 0)
                at += qint64(rng.unit() * double(LiveData::kBattleSecs - at));
            // A missed attack leaves no entry, but the time drawn for it still holds back the next
            // one. A skill of 0.5 gives a chance of 0.04 + 0.05 = 0.09.
            if (rng.chance(0.04 + 0.1 * (1.0 - a.skill)))
                continue;
            Hit hit;
            hit.ours = ours;
            hit.attacker = p;
            // The first attack goes up to two places from the attacker's own position, most likely
            // straight across; the second goes up to three either way. Position 2 moved by -3 is
            // clamped to 1.
            hit.defender =
                std::clamp(p + (k == 0 ? rng.weighted({1, 2, 6, 2, 1}) - 2 : rng.between(-3, 3)), 1, n);
            hit.atSecs = at;
            const Fighter &d = defenders[std::size_t(hit.defender - 1)];
            playAttack(hit, a.skill, a.townhall, d.townhall, 0.3 + 0.4 * d.skill, 0.0, rng);
            hits.push_back(hit);
        }
    }
}

// A side's object; `hits` are the attacks made so far, in order, their orders from 1.
Json sideJson(const QString &tag, const QString &name, const std::vector<Fighter> &lineup,
              const std::vector<Fighter> &opponents, const std::vector<Hit> &hits, bool ours)
{
    // The vectors below have n + 1 elements, so that map positions from 1 index them directly.
    const int n = int(lineup.size());
    std::vector<int> bestStars(std::size_t(n + 1), 0), bestDestruction(std::size_t(n + 1), 0);
    std::vector<Json> attacks(std::size_t(n + 1), Json::array());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const Hit &h = hits[i];
        if (h.ours != ours)
            continue;
        // Only the best result on a base counts: 2 stars on a base that already gave 3 add
        // nothing.
        bestStars[std::size_t(h.defender)] = std::max(bestStars[std::size_t(h.defender)], h.stars);
        bestDestruction[std::size_t(h.defender)] =
            std::max(bestDestruction[std::size_t(h.defender)], h.destruction);
        // The order is the place among both sides' attacks, so the numbers within one side can
        // have gaps.
        attacks[std::size_t(h.attacker)].push_back(
            {{"stars", h.stars},
             {"destructionPercentage", h.destruction},
             {"duration", h.duration},
             {"defenderTag", opponents[std::size_t(h.defender - 1)].tag.toStdString()},
             {"order", int(i) + 1}});
    }
    int stars = 0;
    double destruction = 0;
    for (int p = 1; p <= n; ++p) {
        stars += bestStars[std::size_t(p)];
        destruction += bestDestruction[std::size_t(p)];
    }
    Json members = Json::array();
    for (int p = 1; p <= n; ++p) {
        const Fighter &f = lineup[std::size_t(p - 1)];
        Json member = {{"tag", f.tag.toStdString()},
                       {"townhallLevel", f.townhall},
                       {"name", f.name.toStdString()},
                       {"mapPosition", p}};
        // The game leaves "attacks" out for a member who has not attacked.
        if (!attacks[std::size_t(p)].empty())
            member["attacks"] = attacks[std::size_t(p)];
        members.push_back(std::move(member));
    }
    // Destruction is averaged over all n bases, those not attacked counting 0: results of 100 and
    // 50 on two of ten bases give 15.
    return {{"tag", tag.toStdString()},
            {"name", name.toStdString()},
            {"stars", stars},
            {"destructionPercentage", n > 0 ? round2(destruction / n) : 0.0},
            {"members", std::move(members)}};
}

// Draws a size the clan can fill. A league war has 15 a side, or 30 with a chance of 0.4 if the
// clan has that many; other wars draw until a size fits, so 22 members give 10, 15 or 20. The clan
// therefore needs at least 10 members, and the league clan 15, as drawWar takes that many.
int pickTeamSize(int members, bool league, Random &rng)
{
    if (league)
        return members >= 30 && rng.chance(0.4) ? 30 : 15;
    for (;;) {
        const int sizes[] = {10, 15, 20, 25, 30, 40, 50};
        const int size = sizes[rng.weighted({2, 5, 3, 2, 3, 1, 1})];
        if (size <= members)
            return size;
    }
}

} // namespace

LiveData &LiveData::shared()
{
    static LiveData data;
    return data;
}

// A moment set through setNow stands still; without one the system clock runs.
QDateTime LiveData::now() const
{
    return m_at ? *m_at : QDateTime::currentDateTimeUtc();
}

void LiveData::setNow(std::optional<QDateTime> at)
{
    m_at = at ? std::optional<QDateTime>(at->toUTC()) : std::nullopt;
}

// Back to the running clock, with the batch failure and all attack tags cleared.
void LiveData::reset()
{
    m_at.reset();
    m_batchFailure.reset();
    m_tags.clear();
}

// A second call for the same war and player replaces the first. The tags change no stored record;
// tagged adds them each time a record is asked for.
void LiveData::tagAttacks(const QString &warKey, const QString &playerTag, AttackTags tags)
{
    m_tags[warKey].insert(playerTag, std::move(tags));
}

// Adds the stored army and base style to the player lines of the record's war. The war key is
// found by text search first, so a record without tags comes back as it is, without the cost of
// parsing. One that does not parse or has no players array comes back unchanged too.
QByteArray LiveData::tagged(const QByteArray &record) const
{
    if (m_tags.isEmpty())
        return record;
    // Both generators write the war key first.
    static const QByteArray marker = "\"warKey\":\"";
    // The marker has no space after the colon and so fits compact JSON only, the form dumpJson
    // writes. The key runs up to the next quote.
    const qsizetype from = record.indexOf(marker);
    const qsizetype to = from < 0 ? -1 : record.indexOf('"', from + marker.size());
    if (to < 0)
        return record;
    const auto lines = m_tags.constFind(QString::fromUtf8(record.mid(from + marker.size(), to - from - marker.size())));
    if (lines == m_tags.constEnd())
        return record;
    // With exceptions off, broken text gives a discarded value, which is not an object and ends in
    // the return below.
    Json war = Json::parse(record.constData(), record.constData() + record.size(), nullptr, false);
    const auto players = war.is_object() ? war.find("players") : war.end();
    if (!war.is_object() || players == war.end() || !players->is_array())
        return record;
    // An absent tag becomes null, so both fields are present on each line that has an entry.
    const auto value = [](const std::optional<std::string> &tag) { return tag ? Json(*tag) : Json(nullptr); };
    for (Json &line : *players) {
        const auto tag = line.is_object() ? line.find("tag") : line.end();
        if (!line.is_object() || tag == line.end() || !tag->is_string())
            continue;
        const auto tags = lines->constFind(QString::fromStdString(tag->get<std::string>()));
        if (tags == lines->constEnd())
            continue;
        line["army"] = value(tags->army);
        line["baseStyle"] = value(tags->baseStyle);
    }
    // The ordered JSON type keeps the fields in place, so the war key stays where it was.
    return dumpJson(war);
}

// The second sample clan, or null if there are fewer than two. drawWar compares addresses, so it
// recognises only the object of the shared data, not a copy of the clan.
const WarData::Clan *LiveData::leagueClan()
{
    const auto &clans = WarData::shared().clans();
    return clans.size() > 1 ? clans[1].get() : nullptr;
}

namespace {

// The war of the clan's cycle that holds the instant, as drawn for that cycle: both lineups, the
// attacks made by the instant (every attack once the battle day is over) and its times.
struct DrawnWar {
    // Counted from the anchor; negative before it.
    qint64 cycle = 0;
    bool shown = true; // whether the live routes still show it at the instant
    bool league = false;
    int perMember = 2;
    const char *state = "preparation";
    QDateTime preparationStart, start, end, now, dataAt;
    QString opponentName, opponentTag, warTag;
    // By map position, position p at index p - 1, and of equal length.
    std::vector<Fighter> ours, theirs;
    std::vector<Hit> hits; // in the order they were made
};

// Draws in one fixed sequence from one generator: team size, our lineup, the opponent, both sides'
// attacks and the war tag. The instant decides only the cycle, the times, the state and which
// attacks are kept, so two instants of a cycle see the same war.
DrawnWar drawWar(const WarData::Clan &clan, const QDateTime &at)
{
    DrawnWar w;
    const quint64 clanHash = fnv1a(clan.tag.toUtf8());
    // Whole minutes, so that war times look like the game's.
    const qint64 offset = qint64(clanHash % quint64(LiveData::kCycleSecs / 60)) * 60;
    // Time since the clan's own cycle 0 began. The offset moves each clan's cycles, so that clans
    // can be in different phases at the same moment.
    const qint64 sinceAnchor = kAnchor.secsTo(at.toUTC()) - offset;
    const qint64 cycleSecs = LiveData::kCycleSecs;
    // Rounds down before the anchor too, where plain division would round towards zero. With
    // cycles of 100 seconds, -1 gives (-1 - 100 + 1) / 100 = -1, and the time into the cycle
    // becomes 99 instead of -1.
    w.cycle = sinceAnchor >= 0 ? sinceAnchor / cycleSecs : (sinceAnchor - cycleSecs + 1) / cycleSecs;
    const qint64 intoCycle = sinceAnchor - w.cycle * cycleSecs;
    // The rest of the cycle, after the ended war's showing time, is a gap without a live war.
    w.shown = intoCycle < LiveData::kPreparationSecs + LiveData::kBattleSecs + LiveData::kEndedShownSecs;

    w.preparationStart = kAnchor.addSecs(offset + w.cycle * cycleSecs);
    w.start = w.preparationStart.addSecs(LiveData::kPreparationSecs);
    w.end = w.start.addSecs(LiveData::kBattleSecs);
    w.now = at.toUTC();
    w.dataAt = w.now;
    // Drops the seconds: attacks are counted up to this minute, while the state follows the exact
    // time.
    w.dataAt.setTime(QTime(w.now.time().hour(), w.now.time().minute()));
    w.league = &clan == LiveData::leagueClan();
    w.state = w.now < w.start ? "preparation" : w.now < w.end ? "inWar" : "warEnded";

    // The product is unsigned, so it wraps in a defined way, also for negative cycles.
    Random rng(clanHash ^ (quint64(w.cycle) * 0xD1B54A32D192ED03ull));
    const int n = pickTeamSize(int(clan.members.size()), w.league, rng);
    w.perMember = w.league ? 1 : 2;

    // Our lineup: mostly the strongest members, strongest first on the map.
    std::vector<std::pair<double, const WarData::Member *>> ranked;
    // A bonus of up to 1.5 lets a weaker member in now and then: 14 + 0.5 + 1.4 = 15.9 passes 15 +
    // 0.6 + 0.1 = 15.7.
    for (const WarData::Member &m : clan.members)
        ranked.push_back({m.townhall + m.skill + rng.unit() * 1.5, &m});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (int i = 0; i < n; ++i) {
        const WarData::Member &m = *ranked[std::size_t(i)].second;
        w.ours.push_back(Fighter{m.tag, m.name, m.townhall, m.skill});
    }
    // The bonus only chooses who plays; map positions follow the real town hall and skill.
    std::stable_sort(w.ours.begin(), w.ours.end(), [](const Fighter &a, const Fighter &b) {
        return a.townhall != b.townhall ? a.townhall > b.townhall : a.skill > b.skill;
    });

    // The opponent, matched on town halls.
    w.opponentName = QString::fromUtf8(rng.pick(kOpponentClans));
    w.opponentTag = freshTag(rng, 8);
    // One shift between -0.15 and 0.15 for the whole opponent, which makes all its fighters
    // stronger or weaker together; each one's own spread of 0.2 either way comes on top.
    const double strength = (rng.unit() - 0.5) * 0.3;
    for (int p = 0; p < n; ++p) {
        Fighter f;
        f.tag = freshTag(rng, 9);
        // The ending is drawn first: every compiler then makes the same names.
        const char *ending = rng.pick(kOpponentEndings);
        f.name = QString::fromUtf8(rng.pick(kOpponentFirstNames)) + QString::fromUtf8(ending);
        // The same town hall as our member in that place in 5 of 7 cases, otherwise one level
        // lower or higher, within 9 to 17.
        f.townhall = std::clamp(w.ours[std::size_t(p)].townhall + rng.weighted({1, 5, 1}) - 1, 9, 17);
        f.skill = std::clamp(0.5 + strength + (rng.unit() - 0.5) * 0.4, 0.15, 0.95);
        w.theirs.push_back(f);
    }
    // The shifts can break the order, and map positions need the highest town hall first.
    std::stable_sort(w.theirs.begin(), w.theirs.end(),
                     [](const Fighter &a, const Fighter &b) { return a.townhall > b.townhall; });

    // The whole day's attacks are drawn before the later ones are removed. Stopping at the instant
    // instead would move the draws that follow and change the war with the time of asking.
    planAttacks(w.hits, true, w.ours, w.theirs, w.perMember, rng);
    planAttacks(w.hits, false, w.theirs, w.ours, w.perMember, rng);
    // Before the battle day this is 0, which removes every attack.
    const qint64 played = std::clamp<qint64>(w.start.secsTo(w.dataAt), 0, LiveData::kBattleSecs);
    std::erase_if(w.hits, [played](const Hit &h) { return h.atSecs >= played; });
    // Both outputs number the attacks by their index from 1, so the list has to be in time order.
    std::stable_sort(w.hits.begin(), w.hits.end(),
                     [](const Hit &a, const Hit &b) { return a.atSecs < b.atSecs; });
    // The last draw, made in league wars only, so it shifts no other.
    if (w.league)
        w.warTag = freshTag(rng, 9);
    return w;
}

// Both sides come from the same list of attacks; the flag chooses whose attacks count for the
// side.
Json liveJson(const WarData::Clan &clan, const DrawnWar &w)
{
    Json war;
    war["clan"] = sideJson(clan.tag, clan.name, w.ours, w.theirs, w.hits, true);
    war["opponent"] = sideJson(w.opponentTag, w.opponentName, w.theirs, w.ours, w.hits, false);
    war["state"] = w.state;
    war["endTime"] = compactTime(w.end).toStdString();
    war["startTime"] = compactTime(w.start).toStdString();
    war["preparationStartTime"] = compactTime(w.preparationStart).toStdString();
    if (!w.league)
        war["attacksPerMember"] = w.perMember;
    war["teamSize"] = int(w.ours.size());
    war["fetchedAt"] = isoTime(w.now).toStdString();
    war["dataAt"] = isoTime(w.dataAt).toStdString();
    war["nextDataAt"] = isoTime(w.dataAt.addSecs(60)).toStdString();
    if (w.league) {
        war["warType"] = "league";
        war["warTag"] = w.warTag.toStdString();
        // Rounds repeat every 7 cycles: cycle 9 is round 3.
        war["round"] = int(w.cycle % 7) + 1;
        war["season"] = w.start.toString(QStringLiteral("yyyy-MM")).toStdString();
    } else {
        war["warType"] = "random";
    }
    return war;
}

// The same war as the raw clan war record of the clan and player war routes: the clan's side, one
// line per member with his attacks, as made by the instant.
QByteArray recordJson(const WarData::Clan &clan, const DrawnWar &w)
{
    const int n = int(w.ours.size());
    const auto utcText = [](const QDateTime &t) {
        return (t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z')).toStdString();
    };
    // The tag without "#", then the start to the minute: "#2PQ8" starting on 1 March 2026 at 12:30
    // gives "2PQ82603011230". tagAttacks must be given this same key.
    const std::string warKey = (clan.tag.mid(1) + w.start.toString(QStringLiteral("yyMMddHHmm"))).toStdString();
    const bool ended = std::string_view(w.state) == "warEnded";
    // An ended war carries its end, so its record no longer changes with the time of asking;
    // before that it is the last whole minute.
    const std::string timestamp = utcText(ended ? w.end : w.dataAt);

    // Orders, the stars each attack added to its side's best on the base, and the sides' totals.
    struct Made {
        int order = 0, clanOrder = 0, previousBest = 0, newStars = 0;
        bool firstOnTarget = true;
    };
    std::vector<Made> made(w.hits.size());
    // -1 marks a base not attacked yet, to tell it from one attacked for 0 stars. The sums below
    // count it as 0.
    std::vector<int> bestOnTheirs(std::size_t(n + 1), -1), bestOnOurs(std::size_t(n + 1), -1);
    std::vector<int> destructionOnTheirs(std::size_t(n + 1), 0), destructionOnOurs(std::size_t(n + 1), 0);
    int clanAttacks = 0;
    int attackStars = 0; // every attack's stars, not only the new ones
    for (std::size_t i = 0; i < w.hits.size(); ++i) {
        const Hit &h = w.hits[i];
        std::vector<int> &best = h.ours ? bestOnTheirs : bestOnOurs;
        std::vector<int> &destruction = h.ours ? destructionOnTheirs : destructionOnOurs;
        const std::size_t d = std::size_t(h.defender);
        made[i].order = int(i) + 1;
        made[i].firstOnTarget = best[d] < 0;
        // Read before best is raised below: on a base with a best of 2, an attack with 3 stars
        // adds 1 and one with 1 star adds 0.
        made[i].previousBest = std::max(best[d], 0);
        made[i].newStars = std::max(h.stars - made[i].previousBest, 0);
        best[d] = std::max(best[d], h.stars);
        destruction[d] = std::max(destruction[d], h.destruction);
        if (h.ours) {
            made[i].clanOrder = ++clanAttacks;
            attackStars += h.stars;
        }
    }
    int clanStars = 0;
    double clanDestruction = 0, opponentDestruction = 0;
    for (int p = 1; p <= n; ++p) {
        clanStars += std::max(bestOnTheirs[std::size_t(p)], 0);
        clanDestruction += destructionOnTheirs[std::size_t(p)];
        opponentDestruction += destructionOnOurs[std::size_t(p)];
    }

    const std::string warType = w.league ? "LEAGUE" : "RANDOM";
    const std::string leagueGroup = w.start.toString(QStringLiteral("yyyy-MM")).toStdString();
    // Used for the record and each player line, so that they agree; round and group appear in
    // league wars only.
    const auto warShape = [&](Json &out) {
        out["warType"] = warType;
        out["teamSize"] = n;
        out["attacksPerMember"] = w.perMember;
        if (w.league) {
            out["round"] = int(w.cycle % 7) + 1;
            out["leagueGroup"] = leagueGroup;
        }
    };
    Json record;
    record["warKey"] = warKey;
    record["clanTag"] = clan.tag.toStdString();
    record["clanName"] = clan.name.toStdString();
    record["opponentName"] = w.opponentName.toStdString();
    record["opponentTag"] = w.opponentTag.toStdString();
    record["state"] = w.state;
    record["startTime"] = utcText(w.start);
    record["endTime"] = utcText(w.end);
    record["timestamp"] = timestamp;
    warShape(record);
    record["clanStars"] = clanStars;
    record["clanAttacks"] = clanAttacks;
    record["clanDestructionPercentage"] = n > 0 ? round2(clanDestruction / n) : 0.0;
    record["opponentAvgDestruction"] = n > 0 ? round2(opponentDestruction / n) : 0.0;
    // Counted stars over 3 possible per attack: 24 stars from 10 attacks give 24 / 30 = 0.8.
    record["hitRate"] = clanAttacks > 0 ? round2(double(clanStars) / (3.0 * clanAttacks)) : 0.0;
    // Takes the stars of all attacks, repeated ones on a base included, to three decimals: 20
    // stars in 7 attacks give 2.857.
    record["avgStars"] = clanAttacks > 0 ? std::round(1000.0 * attackStars / clanAttacks) / 1000.0 : 0.0;
    Json lines = Json::array();
    for (int p = 1; p <= n; ++p) {
        const Fighter &f = w.ours[std::size_t(p - 1)];
        int attacks = 0, stars = 0, received = 0, bestStars = 0, bestDestruction = 0, bestDuration = 0;
        double destruction = 0, duration = 0;
        Json details = Json::array();
        // made[i] belongs to hits[i], so the hits must keep their order from the first pass on.
        for (std::size_t i = 0; i < w.hits.size(); ++i) {
            const Hit &h = w.hits[i];
            if (h.ours && h.attacker == p) {
                ++attacks;
                stars += h.stars;
                destruction += h.destruction;
                duration += h.duration;
                const Fighter &defender = w.theirs[std::size_t(h.defender - 1)];
                details.push_back({{"order", made[i].order},
                                   {"clanOrder", made[i].clanOrder},
                                   {"clanAttackCount", clanAttacks},
                                   {"defenderTag", defender.tag.toStdString()},
                                   {"defenderMapPosition", h.defender},
                                   {"defenderTownhallLevel", defender.townhall},
                                   {"stars", h.stars},
                                   {"destructionPercentage", h.destruction},
                                   {"duration", h.duration},
                                   {"previousBestStars", made[i].previousBest},
                                   {"newStars", made[i].newStars},
                                   {"firstOnTarget", made[i].firstOnTarget}});
            } else if (!h.ours && h.defender == p) {
                ++received;
                // The three values change together, so the duration belongs to the attack with the
                // best result. They stay 0 for a member not attacked.
                if (h.stars > bestStars || (h.stars == bestStars && h.destruction > bestDestruction)) {
                    bestStars = h.stars;
                    bestDestruction = h.destruction;
                    bestDuration = h.duration;
                }
            }
        }
        Json line;
        line["tag"] = f.tag.toStdString();
        line["name"] = f.name.toStdString();
        line["townhallLevel"] = f.townhall;
        line["mapPosition"] = p;
        line["clanTag"] = clan.tag.toStdString();
        line["clanName"] = clan.name.toStdString();
        line["warKey"] = warKey;
        line["timestamp"] = timestamp;
        line["state"] = w.state;
        warShape(line);
        line["attacks"] = attacks;
        line["stars"] = stars;
        // Averages are 0 for a member without attacks, which avoids dividing by zero.
        line["avgStars"] = attacks > 0 ? round2(double(stars) / attacks) : 0.0;
        line["avgDestructionPercentage"] = attacks > 0 ? round2(destruction / attacks) : 0.0;
        line["avgDuration"] = attacks > 0 ? round2(duration / attacks) : 0.0;
        line["opponentAttacks"] = received;
        line["bestOpponentAttackStars"] = bestStars;
        line["bestOpponentAttackDestructionPercentage"] = bestDestruction;
        line["bestOpponentAttackDuration"] = bestDuration;
        line["opponentName"] = w.opponentName.toStdString();
        line["opponentTag"] = w.opponentTag.toStdString();
        line["attackDetails"] = std::move(details);
        lines.push_back(std::move(line));
    }
    record["players"] = std::move(lines);
    return dumpJson(record);
}

} // namespace

// Empty in the gap at the end of a cycle, when the old war is no longer shown and the next has not
// begun.
std::optional<Json> LiveData::warOf(const WarData::Clan &clan, const QDateTime &at)
{
    const DrawnWar war = drawWar(clan, at);
    if (!war.shown)
        return std::nullopt;
    return liveJson(clan, war);
}

// The drawn war is the current record while the live routes show it, and afterwards the first of
// the ended ones, ahead of the clan's stored wars.
LiveData::Records LiveData::recordsOf(const WarData::Clan &clan, const QDateTime &at)
{
    const DrawnWar war = drawWar(clan, at);
    Records out;
    const LiveData &data = shared();
    const QByteArray record = data.tagged(recordJson(clan, war));
    if (war.shown)
        out.current = record;
    else
        out.ended.push_back(WarData::War{war.end.date(), war.end, record});
    for (const WarData::War &w : clan.ended) {
        // Keeps only stored wars that were over before this one's preparation, so none overlaps it
        // or lies ahead of a clock set to the past.
        if (w.end < war.preparationStart)
            out.ended.push_back(WarData::War{w.day, w.end, data.tagged(w.json)});
    }
    return out;
}

} // namespace sample_service
