/*
 * Builds two league groups once from the war data and derives the wars of a season from them on
 * demand. seasonStart fixes the season for an instant, pairings draws its 28 wars with their tags,
 * and a WarView rebuilds one of them: lineups from the rosters, attacks from a generator seeded by
 * the war tag, cut to those made by the instant. reply gathers the views into the league document,
 * while changedLiveWars compares the views of two instants. Only the groups are stored, so the
 * order of the random draws is part of the data.
 */
#include "league_data.h"

#include "asset_routes.h"
#include "sample_random.h"

#include <algorithm>
#include <array>

namespace sample_service {

namespace {

constexpr qint64 kDaySecs = 24 * 3600;
// The 7 seats that turn in the circle method, clan 0 keeping its own.
constexpr int kCircle = LeagueData::kClans - 1;

const char *const kOtherClans[] = {
    "Lendas do Sul", "Los Halcones", "Mjolnir",   "Tempestade",      "Reyes Magos", "Guardiões", "Kraken BR",
    "Los Lobos",     "Fênix Negra",  "Sparta MX", "Northern Wolves", "Aliança",     "El Dorado", "Raio Azul",
};
const char *const kPlayerNames[] = {
    "Toto",   "Rayo",  "Bruxa",  "Kiki",  "Samu",  "Lince", "Tito", "Nando",
    "Chucho", "Gordo", "Alfa",   "Beto",  "Tigre", "Flash", "Gigi", "Zorro",
    "Pirata", "Blaze", "Coyote", "Fofão", "Dani",  "Lupe",  "Vini", "Ozzy",
};

// Converts to UTC before the "Z" is added, so that a time in another zone still names the right
// instant, as in "2026-03-01T08:00:00.000Z".
QString isoTime(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

std::string compactTime(const QDateTime &t)
{
    return (t.toUTC().toString(QStringLiteral("yyyyMMddTHHmmss.zzz")) + QLatin1Char('Z')).toStdString();
}

// Draws one alphabet character per place after the "#", so a length of 8 gives 9 characters.
// Whether the tag is already in use is left to the caller.
QString freshTag(Random &rng, int length)
{
    QString tag = QStringLiteral("#");
    for (int i = 0; i < length; ++i)
        tag += QLatin1Char(kTagAlphabet[rng.between(0, kTagAlphabetSize - 1)]);
    return tag;
}

std::string text(const QString &s)
{
    return s.toStdString();
}

Json badges(const QString &base, const QString &tag)
{
    return {{"small", text(badgeAddress(base, tag, 70))},
            {"large", text(badgeAddress(base, tag, 512))},
            {"medium", text(badgeAddress(base, tag, 200))}};
}

// Takes a sample clan into a group. Its level comes from a seed made of the tag, so it is the same
// at each start, and the roster is cut to the 20 strongest, or holds all members if there are
// fewer.
LeagueData::GroupClan fromSample(const WarData::Clan &clan)
{
    LeagueData::GroupClan out;
    out.tag = clan.tag;
    out.name = clan.name;
    Random rng(fnv1a(clan.tag.toUtf8()) ^ WarData::kSeed);
    out.level = rng.between(10, 25);
    out.roster = clan.members;
    // Strength is town hall plus skill: 15 + 0.7 ranks above 15 + 0.4. The cut below relies on
    // this order.
    std::stable_sort(out.roster.begin(), out.roster.end(),
                     [](const WarData::Member &a, const WarData::Member &b) {
                         return a.townhall + a.skill > b.townhall + b.skill;
                     });
    if (out.roster.size() > std::size_t(LeagueData::kRosterSize))
        out.roster.resize(std::size_t(LeagueData::kRosterSize));
    return out;
}

// Makes up a clan for a free place in a group. Group and position form the seed, so the same place
// gets the same clan at each start.
LeagueData::GroupClan generated(int group, int position, const WarData &data)
{
    Random rng(
        fnv1a(QByteArray("league clan ") + QByteArray::number(group) + ' ' + QByteArray::number(position)) ^
        WarData::kSeed);
    LeagueData::GroupClan out;
    // Draws again while the tag belongs to a clan of the sample data, as a lookup by tag could
    // otherwise mean either clan.
    do {
        out.tag = freshTag(rng, 8);
    } while (data.find(out.tag));
    out.name = QString::fromUtf8(rng.pick(kOtherClans));
    out.level = rng.between(10, 25);
    const int baseTh = rng.between(13, 16);
    for (int i = 0; i < LeagueData::kRosterSize; ++i) {
        WarData::Member m;
        m.tag = freshTag(rng, 9);
        m.name = QString::fromUtf8(rng.pick(kPlayerNames)) + QString::number(rng.between(1, 99));
        // The weighted draw is an index from 0 to 3, so members range from two levels below the
        // base to one above it: a base of 14 gives 12 to 15.
        m.townhall = std::clamp(baseTh + rng.weighted({1, 3, 4, 2}) - 2, 9, 17);
        m.skill = std::clamp(0.25 + rng.unit() * 0.6, 0.15, 0.95);
        out.roster.push_back(m);
    }
    // Skill stays below 1 here, so the town hall decides and skill only ranks members of the same
    // level.
    std::stable_sort(out.roster.begin(), out.roster.end(),
                     [](const WarData::Member &a, const WarData::Member &b) {
                         return a.townhall + a.skill > b.townhall + b.skill;
                     });
    return out;
}

// One attack of either side, planned for a moment of the battle day.
struct Hit {
    int side = 0;     // 0 the war's "clan", 1 its "opponent"
    int attacker = 0; // map position, from 1
    int defender = 0;
    int stars = 0;
    int destruction = 0;
    int duration = 0;
    qint64 atSecs = 0; // into the battle day
    // Place among the attacks of both sides, set once all of them are sorted.
    int order = 0;
};

// Owns nothing: the pointers lead into a clan's roster, so the group must outlive the lineup. Map
// position p is members[p - 1].
struct Lineup {
    std::vector<const WarData::Member *> members; // by map position
};

// Takes the first 15 of the roster, which is sorted by strength, and puts them in map order:
// higher town hall first, then higher skill. A shorter roster gives a shorter lineup.
Lineup lineupOf(const LeagueData::GroupClan &clan)
{
    Lineup out;
    for (std::size_t i = 0; i < clan.roster.size() && int(i) < LeagueData::kTeamSize; ++i)
        out.members.push_back(&clan.roster[i]);
    std::stable_sort(out.members.begin(), out.members.end(),
                     [](const WarData::Member *a, const WarData::Member *b) {
                         return a->townhall != b->townhall ? a->townhall > b->townhall : a->skill > b->skill;
                     });
    return out;
}

// Every attack of the war, in time order, each with its order from 1.
std::vector<Hit> planHits(const QString &warTag, const std::array<Lineup, 2> &lineups)
{
    // The war tag alone makes the seed, so the plan is the same for any instant asked about.
    // Adding, dropping or moving a draw below changes the wars.
    Random rng(fnv1a(warTag.toUtf8()) ^ WarData::kSeed);
    std::vector<Hit> hits;
    for (int side = 0; side < 2; ++side) {
        const Lineup &own = lineups[std::size_t(side)];
        const Lineup &other = lineups[std::size_t(1 - side)];
        // Only positions that both lineups have take part: with 15 against 12, positions 13 to 15
        // neither attack nor are attacked. This also keeps the indexes below in range.
        const int n = int(std::min(own.members.size(), other.members.size()));
        for (int p = 1; p <= n; ++p) {
            const WarData::Member &a = *own.members[std::size_t(p - 1)];
            // Low skill makes a missed attack likelier: a skill of 0.8 gives 0.04 + 0.1 * 0.2 =
            // 0.06.
            if (rng.chance(0.04 + 0.1 * (1.0 - a.skill)))
                continue;
            Hit hit;
            hit.side = side;
            hit.attacker = p;
            // The draw from 0 to 4, less 2, moves the target by up to two places, the attacker's
            // own position being likeliest with a weight of 6 in 12. Clamping keeps it on the map:
            // position 1 moved by -2 still attacks 1.
            hit.defender = std::clamp(p + rng.weighted({1, 2, 6, 2, 1}) - 2, 1, n);
            // Stays within the first 82080 of the day's 86400 seconds, so each attack falls before
            // the war ends.
            hit.atSecs = qint64(rng.unit() * 0.95 * double(kDaySecs));
            const WarData::Member &d = *other.members[std::size_t(hit.defender - 1)];
            playAttack(hit, a.skill, a.townhall, d.townhall, 0.3 + 0.4 * d.skill, 0.0, rng);
            hits.push_back(hit);
        }
    }
    // Must come before the numbering, as orders follow time. Attacks at the same second keep the
    // order of planning, side 0 first.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit &a, const Hit &b) { return a.atSecs < b.atSecs; });
    for (std::size_t i = 0; i < hits.size(); ++i)
        hits[i].order = int(i) + 1;
    return hits;
}

struct WarTimes {
    QDateTime preparation, start, end;
};

// With a season start on 1 March at 08:00, round 3 prepares from 3 March, fights from 4 March and
// ends on 5 March, each at 08:00. One round's battle day is thus the next one's preparation day.
WarTimes timesOf(const QDateTime &seasonStart, int round)
{
    WarTimes t;
    t.preparation = seasonStart.addSecs(qint64(round - 1) * kDaySecs);
    t.start = t.preparation.addSecs(kDaySecs);
    t.end = t.start.addSecs(kDaySecs);
    return t;
}

// The war at an instant, in the game's form or the live form.
class WarView {
public:
    // Takes the state from the exact instant but the attacks from its last whole minute. The full
    // plan is drawn first and cut afterwards, so a later view of the war only adds attacks to an
    // earlier one. The group must outlive the view, which points into it.
    WarView(const LeagueData::Group &group, int round, int clan, int opponent, const QString &warTag,
            const QDateTime &seasonStart, const QDateTime &at)
        : m_round(round), m_warTag(warTag), m_times(timesOf(seasonStart, round)), m_season(seasonStart)
    {
        m_clans = {&group.clans[std::size_t(clan)], &group.clans[std::size_t(opponent)]};
        m_lineups = {lineupOf(*m_clans[0]), lineupOf(*m_clans[1])};
        const QDateTime utc = at.toUTC();
        m_dataAt = utc;
        m_dataAt.setTime(QTime(utc.time().hour(), utc.time().minute()));
        m_state = utc < m_times.start ? "preparation" : utc < m_times.end ? "inWar" : "warEnded";
        // Before the battle day this is 0, which removes every attack; from the end on it is
        // 86400, which keeps them all.
        const qint64 played = std::clamp<qint64>(m_times.start.secsTo(m_dataAt), 0, kDaySecs);
        m_hits = planHits(warTag, m_lineups);
        // The list is in time order, so only its tail goes and the remaining orders still run from
        // 1 without gaps.
        std::erase_if(m_hits, [played](const Hit &h) { return h.atSecs >= played; });
        m_at = utc;
    }

    // Holds no time of asking, neither "fetchedAt" nor "dataAt", so that equal documents mean an
    // unchanged war; changedLiveWars depends on this.
    Json game(const QString &assetBase) const
    {
        Json war;
        war["state"] = m_state;
        war["teamSize"] = LeagueData::kTeamSize;
        war["preparationStartTime"] = compactTime(m_times.preparation);
        war["startTime"] = compactTime(m_times.start);
        war["endTime"] = compactTime(m_times.end);
        war["clan"] = side(0, true, assetBase);
        war["opponent"] = side(1, true, assetBase);
        return war;
    }

    // Seen by the clan of the given side.
    Json live(int seenBy) const
    {
        // The clan asking becomes "clan" whichever side of the pairing it has, so the sides can be
        // swapped against the game's form.
        Json war;
        war["clan"] = side(seenBy, false, QString());
        war["opponent"] = side(1 - seenBy, false, QString());
        war["state"] = m_state;
        war["endTime"] = compactTime(m_times.end);
        war["startTime"] = compactTime(m_times.start);
        war["preparationStartTime"] = compactTime(m_times.preparation);
        war["teamSize"] = LeagueData::kTeamSize;
        war["fetchedAt"] = text(isoTime(m_at));
        war["dataAt"] = text(isoTime(m_dataAt));
        war["nextDataAt"] = text(isoTime(m_dataAt.addSecs(60)));
        war["warType"] = "league";
        war["warTag"] = text(m_warTag);
        war["round"] = m_round;
        war["season"] = text(m_season.toString(QStringLiteral("yyyy-MM")));
        return war;
    }

    // Gives 1 for any tag other than side 0's, so the caller must know that the clan plays in this
    // war.
    int sideOf(const QString &tag) const { return m_clans[0]->tag == tag ? 0 : 1; }

private:
    // Builds one side in a single pass over the attacks: its own give stars, destruction and
    // attack lists, the opponent's give what each member received. The vectors have n + 1
    // elements, so that map positions from 1 index them directly.
    Json side(int s, bool game, const QString &assetBase) const
    {
        const Lineup &own = m_lineups[std::size_t(s)];
        const Lineup &other = m_lineups[std::size_t(1 - s)];
        const int n = int(own.members.size());
        std::vector<int> bestStars(std::size_t(n + 1), 0), bestDestruction(std::size_t(n + 1), 0);
        std::vector<Json> attacks(std::size_t(n + 1), Json::array());
        std::vector<int> received(std::size_t(n + 1), 0);
        // Points into m_hits, which does not change during the call; null for a member not
        // attacked yet.
        std::vector<const Hit *> best(std::size_t(n + 1), nullptr);
        int made = 0;
        for (const Hit &h : m_hits) {
            if (h.side == s) {
                ++made;
                const std::size_t d = std::size_t(h.defender);
                // Only the best result on a base counts: attacks with 2 and then 3 stars add 3,
                // not 5.
                bestStars[d] = std::max(bestStars[d], h.stars);
                bestDestruction[d] = std::max(bestDestruction[d], h.destruction);
                Json attack = Json::object();
                if (game)
                    attack["attackerTag"] = text(own.members[std::size_t(h.attacker - 1)]->tag);
                attack["defenderTag"] = text(other.members[std::size_t(h.defender - 1)]->tag);
                attack["stars"] = h.stars;
                attack["destructionPercentage"] = h.destruction;
                attack["order"] = h.order;
                attack["duration"] = h.duration;
                attacks[std::size_t(h.attacker)].push_back(std::move(attack));
            } else {
                const std::size_t d = std::size_t(h.defender);
                ++received[d];
                // More stars win, then more destruction; on a full tie the earlier attack stays.
                if (!best[d] || h.stars > best[d]->stars ||
                    (h.stars == best[d]->stars && h.destruction > best[d]->destruction))
                    best[d] = &h;
            }
        }
        int stars = 0;
        double destruction = 0;
        for (int p = 1; p <= n; ++p) {
            stars += bestStars[std::size_t(p)];
            destruction += bestDestruction[std::size_t(p)];
        }
        Json members = Json::array();
        for (int p = 1; p <= n; ++p) {
            const WarData::Member &m = *own.members[std::size_t(p - 1)];
            Json member = {{"tag", text(m.tag)},
                           {"name", text(m.name)},
                           {"townhallLevel", m.townhall},
                           {"mapPosition", p}};
            // The game leaves "attacks" out for a member who has not attacked.
            if (!attacks[std::size_t(p)].empty())
                member["attacks"] = attacks[std::size_t(p)];
            if (game) {
                member["opponentAttacks"] = received[std::size_t(p)];
                if (const Hit *h = best[std::size_t(p)]) {
                    member["bestOpponentAttack"] = {
                        {"attackerTag", text(other.members[std::size_t(h->attacker - 1)]->tag)},
                        {"defenderTag", text(m.tag)},
                        {"stars", h->stars},
                        {"destructionPercentage", h->destruction},
                        {"order", h->order},
                        {"duration", h->duration}};
                }
            }
            members.push_back(std::move(member));
        }
        const LeagueData::GroupClan &clan = *m_clans[std::size_t(s)];
        Json out = {{"tag", text(clan.tag)}, {"name", text(clan.name)}};
        if (game) {
            out["clanLevel"] = clan.level;
            out["badgeUrls"] = badges(assetBase, clan.tag);
            out["attacks"] = made;
        }
        out["stars"] = stars;
        // Bases not attacked count as 0: best results adding up to 900 on 15 bases give 60.
        out["destructionPercentage"] = n > 0 ? round2(destruction / n) : 0.0;
        out["members"] = std::move(members);
        return out;
    }

    int m_round;
    QString m_warTag;
    WarTimes m_times;
    QDateTime m_season;
    std::array<const LeagueData::GroupClan *, 2> m_clans{};
    std::array<Lineup, 2> m_lineups;
    QDateTime m_at, m_dataAt;
    const char *m_state = "preparation";
    std::vector<Hit> m_hits;
};

} // namespace

const LeagueData &LeagueData::shared()
{
    static const LeagueData data(WarData::shared());
    return data;
}

LeagueData::LeagueData(const WarData &data)
{
    struct Plan {
        qint64 id;
        const char *name;
        // Counts from 0 in the data's clan list, so 1 with 4 samples takes the second to the fifth
        // clan.
        int firstSample, samples;
    };
    const Plan plans[] = {{48000016, "Champion League III", 1, 4}, {48000022, "Legend League", 5, 3}};
    const auto &clans = data.clans();
    for (int g = 0; g < int(std::size(plans)); ++g) {
        Group group;
        group.index = g;
        group.leagueId = plans[g].id;
        group.leagueName = QString::fromLatin1(plans[g].name);
        for (int i = 0; i < plans[g].samples; ++i) {
            const std::size_t at = std::size_t(plans[g].firstSample + i);
            if (at < clans.size())
                group.clans.push_back(fromSample(*clans[at]));
        }
        // Fills the group up to 8 clans, also when the data set holds fewer samples than planned,
        // because pairings indexes all 8 places.
        for (int position = int(group.clans.size()); position < kClans; ++position)
            group.clans.push_back(generated(g, position, data));
        // Stores an index, not a pointer, since m_groups may move its elements as it grows.
        for (const GroupClan &clan : group.clans)
            m_groupOf.insert(clan.tag, g);
        m_groups.push_back(std::move(group));
    }
}

const LeagueData::Group *LeagueData::groupOf(const QString &tag) const
{
    const auto it = m_groupOf.constFind(tag);
    return it == m_groupOf.cend() ? nullptr : &m_groups[std::size_t(*it)];
}

QDateTime LeagueData::seasonStart(const QDateTime &at)
{
    const QDateTime utc = at.toUTC();
    const QDate first(utc.date().year(), utc.date().month(), 1);
    const QDateTime start(first, QTime(8, 0), Qt::UTC);
    // On 1 March at 07:59 UTC this gives 1 February 08:00, and from 08:00 sharp 1 March.
    return utc < start ? QDateTime(first.addMonths(-1), QTime(8, 0), Qt::UTC) : start;
}

std::vector<LeagueData::Pairing> LeagueData::pairings(const Group &group, const QDateTime &seasonStart) const
{
    // The circle method: clan 0 stays, the others turn one place a round.
    std::vector<Pairing> out;
    const QByteArray season = seasonStart.toString(QStringLiteral("yyyy-MM")).toUtf8();
    for (int round = 1; round <= kRounds; ++round) {
        std::array<int, kClans> seats{};
        seats[0] = 0;
        // Round 1 seats clans 1 to 7 in order, round 2 seats 2, 3, 4, 5, 6, 7, 1.
        for (int i = 1; i < kClans; ++i)
            seats[std::size_t(i)] = 1 + (i - 1 + round - 1) % kCircle;
        for (int slot = 0; slot < kClans / 2; ++slot) {
            Pairing p;
            p.round = round;
            p.slot = slot;
            // Pairs the seats from both ends inwards: round 1 gives 0-7, 1-6, 2-5 and 3-4, round 2
            // gives 0-1, 2-7, 3-6 and 4-5.
            const int a = seats[std::size_t(slot)];
            const int b = seats[std::size_t(kClans - 1 - slot)];
            // Sides alternate so that no clan is always the war's "clan".
            p.clan = (round + slot) % 2 == 0 ? a : b;
            p.opponent = p.clan == a ? b : a;
            // Season, group, round and slot fix the tag, so each call within a season finds the
            // same war and, through planHits, the same attacks.
            Random rng(fnv1a(season + ' ' + QByteArray::number(group.index) + ' ' +
                             QByteArray::number(round) + ' ' + QByteArray::number(slot)) ^
                       WarData::kSeed);
            p.warTag = freshTag(rng, 9);
            out.push_back(p);
        }
    }
    return out;
}

Json LeagueData::reply(const Group &group, const QDateTime &at, const QSet<QString> &known,
                       const QString &assetBase) const
{
    const QDateTime start = seasonStart(at);
    const QDateTime utc = at.toUTC();
    const std::vector<Pairing> pairs = pairings(group, start);

    Json clans = Json::array();
    for (const GroupClan &clan : group.clans) {
        Json members = Json::array();
        for (const WarData::Member &m : clan.roster)
            members.push_back({{"tag", text(m.tag)}, {"name", text(m.name)}, {"townHallLevel", m.townhall}});
        clans.push_back({{"tag", text(clan.tag)},
                         {"name", text(clan.name)},
                         {"clanLevel", clan.level},
                         {"badgeUrls", badges(assetBase, clan.tag)},
                         {"members", std::move(members)}});
    }
    Json rounds = Json::array();
    Json wars = Json::object();
    for (int round = 1; round <= kRounds; ++round) {
        const WarTimes times = timesOf(start, round);
        Json tags = Json::array();
        for (const Pairing &p : pairs) {
            if (p.round != round)
                continue;
            // A round not drawn yet still lists four entries, and puts nothing into the wars.
            if (utc < times.preparation) {
                tags.push_back("#0");
                continue;
            }
            tags.push_back(text(p.warTag));
            // Only the document is left out; the tag stays in its round. A known war that is still
            // running is sent again, as it can change.
            if (utc >= times.end && known.contains(p.warTag))
                continue;
            wars[text(p.warTag)] =
                WarView(group, round, p.clan, p.opponent, p.warTag, start, utc).game(assetBase);
        }
        rounds.push_back({{"warTags", std::move(tags)}});
    }
    // The last round ends 8 days after the season's start, on the 9th at 08:00 UTC.
    const char *state = utc < timesOf(start, 1).start       ? "preparation"
                        : utc < timesOf(start, kRounds).end ? "inWar"
                                                            : "ended";
    Json groupJson = {{"state", state},
                      {"season", text(start.toString(QStringLiteral("yyyy-MM")))},
                      {"clans", std::move(clans)},
                      {"rounds", std::move(rounds)}};
    return {{"fetchedAt", text(isoTime(utc))}, {"group", std::move(groupJson)}, {"wars", std::move(wars)}};
}

std::vector<Json> LeagueData::changedLiveWars(const QString &clanTag, const QDateTime &from,
                                              const QDateTime &to) const
{
    std::vector<Json> out;
    const Group *group = groupOf(clanTag);
    if (!group)
        return out;
    int own = -1;
    for (std::size_t i = 0; i < group->clans.size(); ++i) {
        if (group->clans[i].tag == clanTag)
            own = int(i);
    }
    // If from lies in an earlier season, no war counts as drawn before, and each of the clan's
    // wars drawn by now is reported.
    const QDateTime start = seasonStart(to);
    const bool sameSeason = seasonStart(from) == start;
    for (const Pairing &p : pairings(*group, start)) {
        if (p.clan != own && p.opponent != own)
            continue;
        const WarTimes times = timesOf(start, p.round);
        if (to < times.preparation)
            continue;
        const bool drawnBefore = sameSeason && from >= times.preparation;
        // An ended war no longer changes, so there is no need to build both views.
        if (drawnBefore && from >= times.end && to >= times.end)
            continue;
        const WarView now(*group, p.round, p.clan, p.opponent, p.warTag, start, to);
        if (drawnBefore) {
            const WarView before(*group, p.round, p.clan, p.opponent, p.warTag, start, from);
            // Compared in the game's form, because the live form holds times that differ at each
            // instant. The asset base can be empty, as both documents use the same one.
            if (before.game(QString()) == now.game(QString()))
                continue;
        }
        out.push_back(now.live(now.sideOf(clanTag)));
    }
    return out;
}

} // namespace sample_service
