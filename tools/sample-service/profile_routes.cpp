/*
 * Builds profiles and search hits by joining the clans and members of WarData with figures drawn
 * from a hash of each tag. The figures are not stored: clanFigures and playerFigures work them out
 * again for each request, and since the same tag yields the same draws, a clan's level or a
 * player's trophies agree between profile, member list and search. The war league of a clan in a
 * league group comes from LeagueData instead. Picture addresses are built on the base that
 * assetBase takes from the request.
 */
#include "profile_routes.h"

#include "asset_routes.h"
#include "clan_routes.h"
#include "league_data.h"
#include "router.h"
#include "war_data.h"

#include <QUrlQuery>

#include <algorithm>
#include <string>

namespace sample_service {

namespace {

constexpr int kSearchLimit = 20;

// FNV-1a of the tag, then SplitMix64 steps: the same figures for a tag on every run and compiler.
class TagFigures {
public:
    // Mixing in WarData::kSeed ties the figures to the seed of the generated data, so another seed
    // gives the same tags other figures.
    explicit TagFigures(const QString &tag)
    {
        quint64 hash = 0xCBF29CE484222325ull;
        for (const char c : tag.toUtf8()) {
            // The cast keeps bytes above 127 from being sign-extended where char is signed, which
            // would change the hash between platforms.
            hash ^= quint8(c);
            hash *= 0x100000001B3ull;
        }
        m_state = hash ^ WarData::kSeed;
    }

    // In lo..hi, both included.
    int between(int lo, int hi)
    {
        // Each call moves the state on, so a figure depends on how many draws came before it.
        // Adding, removing or reordering a call to between shifts the later figures of every tag.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Needs hi >= lo, since hi = lo - 1 would make the divisor zero. For between(-2, 5) the
        // divisor is 8, the remainder 0 to 7 and the result -2 to 5.
        return lo + int(z % quint64(hi - lo + 1));
    }

private:
    quint64 m_state;
};

// One row of the trophy table: minTrophies is the lowest count that belongs to the league, and
// slug is the part that goes into the picture address.
struct League {
    int minTrophies;
    const char *name;
    const char *slug;
};

// Home-village leagues by trophies; ids 29000000 + position.
const League kLeagues[] = {
    {0, "Unranked", "unranked"},
    {400, "Bronze League III", "bronze-3"},
    {500, "Bronze League II", "bronze-2"},
    {600, "Bronze League I", "bronze-1"},
    {800, "Silver League III", "silver-3"},
    {1000, "Silver League II", "silver-2"},
    {1200, "Silver League I", "silver-1"},
    {1400, "Gold League III", "gold-3"},
    {1600, "Gold League II", "gold-2"},
    {1800, "Gold League I", "gold-1"},
    {2000, "Crystal League III", "crystal-3"},
    {2200, "Crystal League II", "crystal-2"},
    {2400, "Crystal League I", "crystal-1"},
    {2600, "Master League III", "master-3"},
    {2800, "Master League II", "master-2"},
    {3000, "Master League I", "master-1"},
    {3200, "Champion League III", "champion-3"},
    {3500, "Champion League II", "champion-2"},
    {3800, "Champion League I", "champion-1"},
    {4100, "Titan League III", "titan-3"},
    {4400, "Titan League II", "titan-2"},
    {4700, "Titan League I", "titan-1"},
    {5000, "Legend League", "legend"},
};

// Clan war leagues; ids 48000000 + position (48000000 is unranked).
const char *const kWarLeagues[] = {
    "Unranked",          "Bronze League III",   "Bronze League II",
    "Bronze League I",   "Silver League III",   "Silver League II",
    "Silver League I",   "Gold League III",     "Gold League II",
    "Gold League I",     "Crystal League III",  "Crystal League II",
    "Crystal League I",  "Master League III",   "Master League II",
    "Master League I",   "Champion League III", "Champion League II",
    "Champion League I", "Titan League III",    "Titan League II",
    "Titan League I",    "Legend League",
};
constexpr int kWarLeagueCount = int(sizeof(kWarLeagues) / sizeof(kWarLeagues[0]));
// A clan in no league group draws its league from Bronze League III to Champion League I.
constexpr int kDrawnWarLeagues = 19;

// Picture addresses point at the service's own asset routes, as the client reached the service.
Json leagueIcons(const QString &base, const char *folder, const char *slug)
{
    const QString f = QLatin1String(folder);
    const QString s = QLatin1String(slug);
    return {{"small", leagueAddress(base, f, s, 72).toStdString()},
            {"tiny", leagueAddress(base, f, s, 36).toStdString()},
            {"medium", leagueAddress(base, f, s, 288).toStdString()}};
}

// Keeps the last row whose minimum is reached, so kLeagues must stay in ascending order. With 2700
// trophies the last such row is Master League III at position 13, giving id 29000013; anything
// below 400 stays at position 0. Because the id comes from the position, inserting a row renumbers
// those after it.
Json leagueOf(const QString &base, int trophies)
{
    int index = 0;
    for (int i = 0; i < int(sizeof(kLeagues) / sizeof(kLeagues[0])); ++i) {
        if (trophies >= kLeagues[i].minTrophies)
            index = i;
    }
    return {{"id", 29000000 + index},
            {"name", kLeagues[index].name},
            {"iconUrls", leagueIcons(base, "leagues", kLeagues[index].slug)}};
}

Json badgeUrls(const QString &base, const QString &clanTag)
{
    return {{"small", badgeAddress(base, clanTag, 70).toStdString()},
            {"large", badgeAddress(base, clanTag, 512).toStdString()},
            {"medium", badgeAddress(base, clanTag, 200).toStdString()}};
}

struct ClanFigures {
    int level = 1;
    int warWins = 0;
    int warWinStreak = 0;
    int warLeague = 0; // index into kWarLeagues
    bool warLogPublic = true;
};

// The draws below run in a fixed order from one generator, so a new figure is best drawn after the
// existing ones to leave them unchanged.
ClanFigures clanFigures(const WarData::Clan &clan)
{
    TagFigures f(clan.tag);
    ClanFigures out;
    out.level = f.between(6, 28);
    // At level 10 this gives 180 to 360 wins.
    out.warWins = out.level * 18 + f.between(0, 180);
    // The first draw picks the branch: about one clan in ten gets a long streak. Both branches
    // then take exactly one more draw, so the figures that follow do not depend on the choice.
    out.warWinStreak = f.between(0, 9) == 0 ? f.between(8, 25) : f.between(0, 6);
    // Level 6 gives 3 plus -2 to 5, so 1 to 8. Level 28 gives 12 to 19, and the clamp brings 19
    // down to 18, Champion League I.
    out.warLeague = std::clamp(out.level / 2 + f.between(-2, 5), 1, kDrawnWarLeagues - 1);
    // Every clan of a league group is in the group's league.
    if (const LeagueData::Group *group = LeagueData::shared().groupOf(clan.tag))
        out.warLeague = std::clamp(int(group->leagueId - 48000000), 0, kWarLeagueCount - 1);
    // The first clan keeps its log public; about one in five of the others does not.
    out.warLogPublic = clan.tag == QLatin1String("#2PQ8") || f.between(0, 4) != 0;
    // For "#2PQ8" the short circuit skips the log draw. It is the last one, so no other figure
    // shifts.
    return out;
}

// "leader" for the first member, then co-leaders and elders, the rest members.
const char *roleAt(size_t index, size_t memberCount)
{
    // With 30 members there are 3 co-leaders and 7 elders: index 0 leads, 1 to 3 are co-leaders, 4
    // to 10 elders and 11 to 29 plain members. The minimum of 1 gives clans of fewer than ten a
    // co-leader too, as soon as they have a second member.
    const size_t coLeaders = std::max<size_t>(1, memberCount / 10);
    const size_t elders = memberCount / 4;
    if (index == 0)
        return "leader";
    if (index <= coLeaders)
        return "coLeader";
    // Elders are sent as "admin".
    if (index <= coLeaders + elders)
        return "admin";
    return "member";
}

struct PlayerFigures {
    int expLevel = 1;
    int trophies = 0;
    int bestTrophies = 0;
    int warStars = 0;
    int donations = 0;
    int donationsReceived = 0;
    bool leagueTierKey = false; // sent under "leagueTier" instead of "league"
};

// Town hall level sets the base of most figures and the draws spread players around it, so
// stronger bases tend to show higher numbers.
PlayerFigures playerFigures(const WarData::Member &m)
{
    TagFigures f(m.tag);
    PlayerFigures out;
    const int th = m.townhall;
    out.expLevel = 40 + th * 12 + f.between(0, 50);
    // Town hall 12 gives 2750 to 3650 trophies, town hall 9 gives 1400 to 2300.
    out.trophies = 1400 + (th - 9) * 450 + f.between(0, 900);
    // Built on the current count, so the best is never below it.
    out.bestTrophies = out.trophies + f.between(0, 800);
    out.warStars = (th - 7) * 90 + int(m.skill * 400) + f.between(0, 600);
    // About one player in seven donates nothing. That branch takes no second draw, so the two
    // figures after it come from one step earlier in the sequence; they still repeat for the same
    // tag.
    out.donations = f.between(0, 6) == 0 ? 0 : f.between(20, 3200);
    out.donationsReceived = f.between(0, 2200);
    out.leagueTierKey = f.between(0, 4) == 0;
    return out;
}

// The role follows from the position, so index and count must be those of the clan's full member
// list. The league is sent under "league" here even for players whose own profile uses
// "leagueTier".
Json memberJson(const QString &base, const WarData::Member &m, size_t index, size_t count)
{
    const PlayerFigures f = playerFigures(m);
    return {{"tag", m.tag.toStdString()},    {"name", m.name.toStdString()},
            {"role", roleAt(index, count)},  {"townHallLevel", m.townhall},
            {"expLevel", f.expLevel},        {"trophies", f.trophies},
            {"donations", f.donations},      {"donationsReceived", f.donationsReceived},
            {"league", leagueOf(base, f.trophies)}};
}

// Clan and member are either both set or both null, so testing one is enough. They point into the
// shared WarData and are not owned; index is kept because roleAt needs it.
struct Found {
    const WarData::Clan *clan = nullptr;
    const WarData::Member *member = nullptr;
    size_t index = 0;
};

// Compares tags exactly, so the caller has to normalise first. It walks the clans in order and
// stops at the first match.
Found findPlayer(const QString &tag)
{
    for (const auto &clan : WarData::shared().clans()) {
        for (size_t i = 0; i < clan->members.size(); ++i) {
            if (clan->members[i].tag == tag)
                return {clan.get(), &clan->members[i], i};
        }
    }
    return {};
}

Response notFound(const char *message, const char *reason)
{
    return Response::json({{"message", message}, {"reason", reason}}, 404);
}

Response playerProfile(const Request &request, const PathParams &params)
{
    const QString base = assetBase(request);
    const Found found = findPlayer(normalizeClanTag(params.value(QStringLiteral("tag"))));
    if (!found.member)
        return notFound("Jogador não encontrado", "PLAYER_NOT_FOUND");
    const WarData::Member &m = *found.member;
    const WarData::Clan &clan = *found.clan;
    const PlayerFigures f = playerFigures(m);
    Json body = {{"tag", m.tag.toStdString()},
                 {"name", m.name.toStdString()},
                 {"townHallLevel", m.townhall},
                 {"expLevel", f.expLevel},
                 {"trophies", f.trophies},
                 {"bestTrophies", f.bestTrophies},
                 {"warStars", f.warStars},
                 {"role", roleAt(found.index, clan.members.size())},
                 {"donations", f.donations},
                 {"donationsReceived", f.donationsReceived},
                 {"clan",
                  {{"tag", clan.tag.toStdString()},
                   {"name", clan.name.toStdString()},
                   {"clanLevel", clanFigures(clan).level},
                   {"badgeUrls", badgeUrls(base, clan.tag)}}}};
    // About one player in five gets the other key. The value has the same shape under both, so a
    // client has to look for either.
    body[f.leagueTierKey ? "leagueTier" : "league"] = leagueOf(base, f.trophies);
    return Response::json(body);
}

Response clanProfile(const Request &request, const PathParams &params)
{
    const QString base = assetBase(request);
    const WarData::Clan *clan = WarData::shared().find(normalizeClanTag(params.value(QStringLiteral("tag"))));
    if (!clan)
        return notFound("Clã não encontrado", "CLAN_NOT_FOUND");
    const ClanFigures f = clanFigures(*clan);
    Json members = Json::array();
    // Members are written in stored order, the same order findPlayer counts in, so a player's role
    // here matches the one in his profile.
    for (size_t i = 0; i < clan->members.size(); ++i)
        members.push_back(memberJson(base, clan->members[i], i, clan->members.size()));
    // The index serves the slug, the id and the name alike: 5 gives "cwl-5", 48000005 and Silver
    // League II.
    const QString leagueSlug = QStringLiteral("cwl-%1").arg(f.warLeague);
    Json body = {{"tag", clan->tag.toStdString()},
                 {"name", clan->name.toStdString()},
                 {"type", f.warLogPublic ? "open" : "inviteOnly"},
                 {"clanLevel", f.level},
                 {"members", int(clan->members.size())},
                 {"warWins", f.warWins},
                 {"warWinStreak", f.warWinStreak},
                 {"isWarLogPublic", f.warLogPublic},
                 {"warLeague",
                  {{"id", 48000000 + f.warLeague},
                   {"name", kWarLeagues[f.warLeague]},
                   {"iconUrls", leagueIcons(base, "war-leagues", leagueSlug.toUtf8().constData())}}},
                 {"badgeUrls", badgeUrls(base, clan->tag)},
                 {"memberList", std::move(members)}};
    return Response::json(body);
}

// Surrounding blanks are cut, so a missing or blank "q" comes back empty and the searches answer
// an empty array. QUrlQuery leaves a plus sign as it is; a space has to arrive as "%20".
QString queryText(const Request &request)
{
    return QUrlQuery(request.query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
}

// Whether the hit with this tag and name answers the query: the exact tag, or the name containing it.
int matchRank(const QString &q, const QString &tag, const QString &name)
{
    // Returns 0 for the exact tag, 1 for a name hit and -1 for neither. The tag is tested first,
    // so a hit that fits both ways counts as exact. The query must not be empty, because every
    // name contains the empty string.
    if (normalizeClanTag(q) == tag)
        return 0;
    if (name.contains(q, Qt::CaseInsensitive))
        return 1;
    return -1;
}

Response searchClans(const Request &request, const PathParams &)
{
    const QString q = queryText(request);
    const QString base = assetBase(request);
    // Two lists keep exact hits ahead of name hits while each stays in the order of WarData.
    Json exact = Json::array();
    Json byName = Json::array();
    if (!q.isEmpty()) {
        for (const auto &clan : WarData::shared().clans()) {
            const int rank = matchRank(q, clan->tag, clan->name);
            if (rank < 0)
                continue;
            const ClanFigures f = clanFigures(*clan);
            // Here "warLeague" is just the name and "badgeUrl" a single address, where the profile
            // sends objects for both.
            Json hit = {{"tag", clan->tag.toStdString()},
                        {"name", clan->name.toStdString()},
                        {"clanLevel", f.level},
                        {"members", int(clan->members.size())},
                        {"warLeague", kWarLeagues[f.warLeague]},
                        {"badgeUrl", badgeUrls(base, clan->tag)["small"]}};
            (rank == 0 ? exact : byName).push_back(std::move(hit));
        }
    }
    for (auto &hit : byName)
        exact.push_back(std::move(hit));
    // The cut comes after the lists are joined, so an exact hit survives it: one exact and 30 name
    // hits leave the exact one and the first 19 names.
    if (int(exact.size()) > kSearchLimit)
        exact.erase(exact.begin() + kSearchLimit, exact.end());
    return Response::json(exact);
}

// Ranks, joins and cuts as searchClans does, but over the members of every clan, so the limit
// counts players across all clans together.
Response searchPlayers(const Request &request, const PathParams &)
{
    const QString q = queryText(request);
    Json exact = Json::array();
    Json byName = Json::array();
    if (!q.isEmpty()) {
        for (const auto &clan : WarData::shared().clans()) {
            for (const WarData::Member &m : clan->members) {
                const int rank = matchRank(q, m.tag, m.name);
                if (rank < 0)
                    continue;
                // The key is "townhallLevel" in a search hit but "townHallLevel" in the profile
                // and the member list.
                Json hit = {{"tag", m.tag.toStdString()},
                            {"name", m.name.toStdString()},
                            {"townhallLevel", m.townhall},
                            {"clanTag", clan->tag.toStdString()},
                            {"clanName", clan->name.toStdString()}};
                (rank == 0 ? exact : byName).push_back(std::move(hit));
            }
        }
    }
    for (auto &hit : byName)
        exact.push_back(std::move(hit));
    if (int(exact.size()) > kSearchLimit)
        exact.erase(exact.begin() + kSearchLimit, exact.end());
    return Response::json(exact);
}

} // namespace

void registerProfileRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/api/clans/search"), searchClans);
    // This path also fits "/api/players/{tag}" from player_routes.cpp with "search" as the tag, so
    // the search is reached only if the Router picks this route first.
    router.add("GET", QStringLiteral("/api/players/search"), searchPlayers);
    router.add("GET", QStringLiteral("/api/clans/{tag}/profile"), clanProfile);
    router.add("GET", QStringLiteral("/api/players/{tag}/profile"), playerProfile);
}

} // namespace sample_service
