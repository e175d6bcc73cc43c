/*
 * Builds the community rankings, medals and army catalog as JSON from the shared war data.
 * seasonOf turns a time into a month's window; communityStats then calls scopeJson for each scope,
 * which ranks the players with rankedPlayers and adds armies, attackers, defenders and clans.
 * communityHighlights runs communityStats for both seasons and picks the medals out of its
 * finished rankings, so the two replies agree for the same time and war data. Nothing is cached:
 * figures come from member skill and from unitOf, a hash of a text key, so the make-up of each key
 * decides which figures stay equal between lists.
 */
#include "community_data.h"

#include "sample_random.h"
#include "war_data.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sample_service {

namespace {

// This order is also the order of a tag's medals within one season. rankedPlayers reads the last
// character of a ranked scope as its league number, so a ranked name has to end in a digit from 1
// up.
const char *const kScopes[] = {"competitive", "ranked:legend1", "ranked:legend2", "ranked:legend3"};
constexpr int kTop = 10;
constexpr int kMedals = 3;

// In [0, 1), fixed by the key.
double unitOf(const QString &key)
{
    // The shift leaves 53 bits of the 64-bit hash, as many as a double holds exactly, and the
    // factor 2^-53 scales them below 1. int(unitOf(key) * 40) therefore gives 0 to 39.
    return double(fnv1a(key.toUtf8()) >> 11) * 0x1.0p-53;
}

double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

double round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

std::string iso(const QDateTime &utc)
{
    // The time is converted first because the "Z" is plain text added to whatever the format
    // yields.
    return (utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z')).toStdString();
}

struct Season {
    QString name; // "current" or "previous"
    QDateTime start;
    QDateTime end;
    QDateTime computedAt;
    bool closed = false;
};

// The window is half open: `end` is the first moment of the next month. At 10:42 UTC in mid-March
// the current season runs from 1 March to 1 April and was computed at 10:00; the previous one runs
// from 1 February to 1 March and was computed an hour before its end.
Season seasonOf(bool previous, const QDateTime &now)
{
    // The month is read from the UTC time; a local time close to midnight on the first could name
    // the neighbouring month.
    const QDateTime utc = now.toUTC();
    QDate first(utc.date().year(), utc.date().month(), 1);
    if (previous)
        first = first.addMonths(-1);
    Season s;
    s.name = previous ? QStringLiteral("previous") : QStringLiteral("current");
    s.start = QDateTime(first, QTime(0, 0), Qt::UTC);
    s.end = QDateTime(first.addMonths(1), QTime(0, 0), Qt::UTC);
    s.closed = previous;
    // Rankings are recomputed at the top of every hour; a closed season kept its last run.
    const QDateTime hour(utc.date(), QTime(utc.time().hour(), 0), Qt::UTC);
    s.computedAt = previous ? s.end.addSecs(-3600) : hour;
    return s;
}

// Borrowed pointers into the shared war data: a Ranked is for use within one call and must not
// outlive the clans and member lists it points to.
struct Ranked {
    const WarData::Member *member;
    const WarData::Clan *clan;
    double score;
};

// The tracked players ranked for one scope of one season: war skill, nudged per season and scope.
// The players of the top town halls share the three legend leagues by a season's score, a third each.
std::vector<Ranked> rankedPlayers(const QString &scope, const Season &season)
{
    const bool competitive = scope == QLatin1String("competitive");
    std::vector<Ranked> out;
    for (const auto &clan : WarData::shared().clans()) {
        for (const WarData::Member &m : clan->members) {
            if (!competitive && m.townhall < 15)
                continue;
            // The ranked scopes leave their name out of the key, so that the three calls for one
            // season build the same order and cut it into leagues that do not overlap. With the
            // scope in the key a player could land in two leagues or in none.
            const QString key = m.tag + (competitive ? scope : QString()) + season.name;
            // The weights add up to 1, so a skill within 0..1 gives a score within 0..1. A skill
            // of 0.8 with a hash of 0.4 gives 0.6 + 0.1 = 0.7.
            out.push_back({&m, clan.get(), m.skill * 0.75 + unitOf(key) * 0.25});
        }
    }
    const auto byScore = [](const Ranked &a, const Ranked &b) { return a.score > b.score; };
    // Stable, so that equal scores keep the order of the war data and the leagues are cut at the
    // same places in each call.
    std::stable_sort(out.begin(), out.end(), byScore);
    if (competitive)
        return out;
    const int league = scope.back().digitValue(); // 1..3
    // Rounded up so that no player is left over: 10 players give 4, and the leagues take 0..3,
    // 4..7 and 8..9. The two min() calls below keep the later leagues within the list; with a
    // single player, leagues 2 and 3 are empty.
    const size_t third = (out.size() + 2) / 3;
    const size_t from = std::min(out.size(), third * size_t(league - 1));
    const size_t to = std::min(out.size(), from + third);
    std::vector<Ranked> members(out.begin() + qsizetype(from), out.begin() + qsizetype(to));
    // The scope enters the score after the cut, so it moves players within their league but not
    // between leagues. The clamp keeps the score at 1 or below for the trophies and rates worked
    // out from it, and the changed scores call for the second sort.
    for (Ranked &r : members)
        r.score = std::clamp(r.score + unitOf(r.member->tag + scope) * 0.1, 0.0, 1.0);
    std::stable_sort(members.begin(), members.end(), byScore);
    return members;
}

// The members common to the player, attacker and defender rows; the caller adds its own figures to
// the returned object. `rank` counts from 1.
Json identity(int rank, const Ranked &r)
{
    return Json{{"rank", rank},
                {"tag", r.member->tag.toStdString()},
                {"name", r.member->name.toStdString()},
                {"clanTag", r.clan->tag.toStdString()},
                {"clanName", r.clan->name.toStdString()}};
}

struct Army {
    // armies() takes a code that does not begin with "h" for the old one and gives it a smaller
    // count, so a new current code has to begin with "h".
    const char *code;
    const char *label;
};

// Common war armies of the top town halls, as share codes.
const Army kArmies[] = {
    {"h0p1e0_3-1p4e6_7-2p2e4_5-4p10e13_14u10x11-5x22-2x7s2x2-3x9-1x10", "Hog Rider + Bowler"},
    {"h0p8e10_1-1p3e7_6-2p2e4_5-4p4e13_14u6x95-8x7-4x58s5x1-2x2", "Electro Titan + Healer"},
    {"h0p1e0_3-1p4e6_7-2p2e4_5-4p10e13_14u8x65-4x59s4x1-3x2-3x11", "Dragon Rider + Electro Dragon"},
    {"h0p8e10_1-1p3e7_6-2p2e4_5-4p4e13_14u5x110-4x7-6x22s3x1-2x2-2x9", "Root Rider + Healer"},
    {"h0p1e0_3-1p4e6_7-2p2e4_5-4p10e13_14u2x104-10x5-2x17s4x0-3x28", "Lavaloon + Lava Hound"},
    {"h0p8e10_1-1p3e7_6-2p2e4_5-4p4e13_14u14x24-6x15-3x7s3x1-2x2-3x11", "Miner + Witch"},
    {"h0p1e0_3-1p4e6_7-2p2e4_5-4p10e13_14u3x120-2x23s5x2-2x5", "Azure Dragon + Baby Dragon"},
    {"h0p8e10_1-1p3e7_6-2p2e4_5-4p4e13_14u15x98-4x7s4x2-2x9", "Super Hog Rider + Healer"},
    // Variations of the families above: other counts and spells, the same two heaviest troops.
    {"h0p1e0_3-1p4e6_7-2p2e4_5-4p10e13_14u10x11-4x22-3x7s3x2-2x9-1x10", "Hog Rider + Bowler"},
    {"h0p8e10_1-1p3e7_6-2p2e4_5-4p4e13_14u6x95-7x7-5x58s4x1-3x2", "Electro Titan + Healer"},
    {"h0p1e0_3-1p4e6_7-2p2e4_5-4p10e13_14u8x65-5x59s3x1-4x2-2x11", "Dragon Rider + Electro Dragon"},
    // A code from an older game version that no longer reads as an army.
    {"legacy-queen-walk", "Queen Walk"},
};

Json armies(const QString &scope, const Season &season, bool byHitRate)
{
    struct Row {
        const Army *army;
        int attacks;
        double threeStarRate;
        double averageStars;
    };
    std::vector<Row> rows;
    const bool ranked = scope != QLatin1String("competitive");
    for (const Army &a : kArmies) {
        // byHitRate is not part of the key: both army lists hold the same figures and differ in
        // order alone. The endings "n" and "r" draw the count and the rate independently.
        const QString key = QString::fromLatin1(a.code) + scope + season.name;
        // Gives 40 to 939 attacks in a ranked scope and 40 to 299 in the competitive one.
        int attacks = 40 + int(unitOf(key + QStringLiteral("n")) * (ranked ? 900 : 260));
        // The old code is still used now and then, by a few.
        if (a.code[0] != 'h')
            attacks = 31 + int(unitOf(key + QStringLiteral("n")) * 40);
        // Between 0.35 and 0.75. The average stars follow from this unrounded rate, so that both
        // figures rise together: 0.5 gives 2.1 + 0.45 = 2.55 stars.
        const double rate = 0.35 + unitOf(key + QStringLiteral("r")) * 0.4;
        rows.push_back({&a, attacks, round2(rate), round2(2.1 + rate * 0.9)});
    }
    // The rates are compared as rounded for the reply, so rows that show the same rate keep the
    // order of kArmies.
    std::stable_sort(rows.begin(), rows.end(), [byHitRate](const Row &x, const Row &y) {
        return byHitRate ? x.threeStarRate > y.threeStarRate : x.attacks > y.attacks;
    });
    Json out = Json::array();
    for (const Row &r : rows) {
        out.push_back({{"shareCode", r.army->code},
                       {"label", r.army->label},
                       {"attacks", r.attacks},
                       {"threeStarRate", r.threeStarRate},
                       {"averageStars", r.averageStars}});
    }
    return out;
}

Json clanRanking(const Season &season)
{
    struct Row {
        const WarData::Clan *clan;
        int wars;
        double starsPerAttack;
        double destruction;
    };
    std::vector<Row> rows;
    for (const auto &clan : WarData::shared().clans()) {
        int wars = 0;
        for (const WarData::War &w : clan->ended) {
            // A war has a day but no hour here, so noon UTC stands for its end. With the half-open
            // window, a war of the first of a month counts for the new month and not for the one
            // before.
            const QDateTime end(w.day, QTime(12, 0), Qt::UTC);
            if (end >= season.start && end < season.end)
                ++wars;
        }
        // A clan without a war in the season is left out rather than ranked with zero wars.
        if (wars == 0)
            continue;
        double skill = 0;
        for (const WarData::Member &m : clan->members)
            skill += m.skill;
        // The max avoids a division by zero for a clan without members, whose skill then stays 0.
        skill /= double(std::max<size_t>(1, clan->members.size()));
        double nudge = unitOf(clan->tag + season.name) * 0.2;
        // The showcase clan (its war log is public) had a strong current season, so that its
        // profile band carries a medal.
        if (clan->tag == QLatin1String("#2PQ8") && !season.closed)
            nudge += 0.3;
        // A skill of 0.5 with a nudge of 0.1 gives 1.45 + 0.72 = 2.17 stars per attack and 62 + 18
        // = 80 percent destruction. The sort below compares the rounded stars.
        rows.push_back(
            {clan.get(), wars, round2(1.45 + (skill + nudge) * 1.2), round1(62 + (skill + nudge) * 30)});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.starsPerAttack > b.starsPerAttack; });
    Json out = Json::array();
    int rank = 0;
    for (const Row &r : rows) {
        out.push_back({{"rank", ++rank},
                       {"tag", r.clan->tag.toStdString()},
                       {"name", r.clan->name.toStdString()},
                       {"wars", r.wars},
                       {"starsPerAttack", r.starsPerAttack},
                       {"averageDestruction", r.destruction}});
        if (rank == kTop)
            break;
    }
    return out;
}

// The trophies at score 0; scopeJson adds up to 500 for the score. Any scope other than the first
// two gets the last value.
int trophyFloor(const QString &scope)
{
    if (scope == QLatin1String("ranked:legend1"))
        return 5400;
    if (scope == QLatin1String("ranked:legend2"))
        return 5000;
    return 4600;
}

// samplePlayers and sampleClans count the whole war data. The ranked scopes report the size of
// their own league as players instead, and take just the clan count from here.
Json scopeJson(const QString &scope, const Season &season, int samplePlayers, int sampleClans)
{
    const bool competitive = scope == QLatin1String("competitive");
    const std::vector<Ranked> ranked = rankedPlayers(scope, season);

    Json players = Json::array();
    Json attackers = Json::array();
    Json defenders = Json::array();
    for (int i = 0; i < int(ranked.size()) && i < kTop; ++i) {
        const Ranked &r = ranked[size_t(i)];
        const QString key = r.member->tag + scope + season.name;
        // Drawn once for both rows below, so that a player shows the same count in "players" and
        // "attackers": 12 to 41 in the competitive scope, 12 to 161 in a ranked one.
        const int attacks = 12 + int(unitOf(key + QStringLiteral("a")) * (competitive ? 30 : 150));
        if (!competitive) {
            Json p = identity(i + 1, r);
            p["trophies"] = trophyFloor(scope) + int(r.score * 500);
            p["attacks"] = attacks;
            // Only the best few also hold a place on the game's global board; at the close of a
            // season the board lists every Legend I player.
            const bool onBoard = scope == QLatin1String("ranked:legend1") && (i < 3 || season.closed);
            // The first three places give 40, 97 and 154, and the tenth of a closed season 553.
            // Off the board the member is sent as null, not left out.
            p["globalRank"] = onBoard ? Json(40 + i * 57) : Json(nullptr);
            players.push_back(std::move(p));
        }
        Json a = identity(i + 1, r);
        a["attacks"] = attacks;
        a["averageStars"] = round2(std::min(3.0, 1.7 + r.score * 1.3));
        a["threeStarRate"] = round2(std::min(1.0, r.score * 0.85));
        attackers.push_back(std::move(a));
    }
    // Defenders: the hardest bases to beat, a ranking of its own.
    std::vector<Ranked> walls = ranked;
    // The sort key here and `hold` below have to be the same text, or ranks and figures would
    // disagree. It leaves the scope out, so a player's hold is the same in each scope of a season.
    std::stable_sort(walls.begin(), walls.end(), [&](const Ranked &a, const Ranked &b) {
        return unitOf(a.member->tag + QStringLiteral("d") + season.name) >
               unitOf(b.member->tag + QStringLiteral("d") + season.name);
    });
    for (int i = 0; i < int(walls.size()) && i < kTop; ++i) {
        const Ranked &r = walls[size_t(i)];
        const double hold = unitOf(r.member->tag + QStringLiteral("d") + season.name);
        Json d = identity(i + 1, r);
        // One defender left the tracked clans during the season.
        if (i == 5) {
            d["clanTag"] = nullptr;
            d["clanName"] = nullptr;
        }
        d["defenses"] = 8 + int(unitOf(r.member->tag + scope + QStringLiteral("n")) * 40);
        // A higher hold means fewer stars and less destruction: 0.5 gives 2.4 - 0.55 = 1.85 stars
        // and 86 - 12 = 74 percent.
        d["averageStars"] = round2(2.4 - hold * 1.1);
        d["averageDestruction"] = round1(86 - hold * 24);
        defenders.push_back(std::move(d));
    }

    Json data = {{"seasonStart", iso(season.start)}, {"seasonEnd", iso(season.end)}};
    if (!competitive)
        data["players"] = std::move(players);
    data["armiesMostUsed"] = armies(scope, season, false);
    data["armiesBestHitRate"] = armies(scope, season, true);
    // The empty list matters: communityHighlights reads "clans" from a const Json, where
    // operator[] needs the key to exist.
    data["clans"] = competitive ? clanRanking(season) : Json::array();
    data["attackers"] = std::move(attackers);
    data["defenders"] = std::move(defenders);

    Json out = {{"computedAt", iso(season.computedAt)}, {"closed", season.closed}};
    if (competitive) {
        out["sample"] = {{"players", samplePlayers}, {"clans", sampleClans}};
    } else {
        // The ranked scopes carry their sample inside "data" (an older form clients still read).
        data["samplePlayers"] = int(ranked.size());
        data["sampleClans"] = sampleClans;
    }
    // Has to follow the branch above, which may still write into `data`; after the move it is
    // spent.
    out["data"] = std::move(data);
    return out;
}

// Appends to what `map` already holds, so one map gathers the medals of many rankings and a tag
// can hold several. Tags without a medal get no entry.
void addMedals(Json &map, const Json &ranking, const char *scope, const char *category, const QString &season)
{
    for (const Json &row : ranking) {
        const int rank = row["rank"].get<int>();
        if (rank > kMedals)
            continue;
        const std::string tag = row["tag"].get<std::string>();
        if (!map.contains(tag))
            map[tag] = Json::array();
        map[tag].push_back(
            {{"scope", scope}, {"category", category}, {"rank", rank}, {"season", season.toStdString()}});
    }
}

} // namespace

Json communityStats(bool previous, const QDateTime &now)
{
    const Season season = seasonOf(previous, now);
    // Counted over all clans, whether or not they are ranked in the season, and passed on to each
    // scope.
    int players = 0;
    int clans = 0;
    for (const auto &clan : WarData::shared().clans()) {
        ++clans;
        players += int(clan->members.size());
    }
    Json scopes = Json::object();
    for (const char *scope : kScopes)
        scopes[scope] = scopeJson(QString::fromLatin1(scope), season, players, clans);
    return Json{{"season", season.name.toStdString()}, {"scopes", std::move(scopes)}};
}

Json communityHighlights(const QDateTime &now)
{
    Json players = Json::object();
    Json clans = Json::object();
    // The current season goes first, so its medals stand before those of the previous one in each
    // tag's list.
    for (const bool previous : {false, true}) {
        const Json stats = communityStats(previous, now);
        const QString season = previous ? QStringLiteral("previous") : QStringLiteral("current");
        for (const char *scope : kScopes) {
            const Json &data = stats["scopes"][scope]["data"];
            // The competitive scope has no "players" list, and reading a missing key of a const
            // Json is undefined, so it is tested first.
            if (data.contains("players"))
                addMedals(players, data["players"], scope, "players", season);
            addMedals(players, data["attackers"], scope, "attackers", season);
            addMedals(players, data["defenders"], scope, "defenders", season);
            addMedals(clans, data["clans"], scope, "clans", season);
        }
    }
    // The time of the current season's run stands for the whole reply, though it holds medals of
    // both seasons.
    return Json{{"computedAt", iso(seasonOf(false, now).computedAt)},
                {"players", std::move(players)},
                {"clans", std::move(clans)}};
}

Json armyCatalog()
{
    struct Row {
        int id;
        const char *name;
        const char *category;
        int housingSpace; // -1: none sent
    };
    // An id is unique within its category but not across them: 0 is the Barbarian, the Lightning
    // Spell and the Barbarian King. A reader has to look rows up by category and id together.
    static const Row kRows[] = {
        {0, "Barbarian", "troop", 1},
        {3, "Giant", "troop", 5},
        {5, "Balloon", "troop", 5},
        {7, "Healer", "troop", 14},
        {11, "Hog Rider", "troop", 5},
        {22, "Bowler", "troop", 6},
        {24, "Miner", "troop", 6},
        {58, "Ice Golem", "troop", 15},
        {59, "Electro Dragon", "troop", 30},
        {65, "Dragon Rider", "troop", 25},
        {95, "Electro Titan", "troop", 32},
        {104, "Lavaloon", "troop", 35},
        {110, "Root Rider", "troop", 20},
        {120, "Azure Dragon", "troop", 40},
        {123, "Druid", "troop", 16},
        {132, "Thrower", "troop", 16},
        {0, "Lightning Spell", "spell", 1},
        {1, "Healing Spell", "spell", 2},
        {2, "Rage Spell", "spell", 2},
        {5, "Freeze Spell", "spell", 1},
        {9, "Poison Spell", "spell", 1},
        {11, "Haste Spell", "spell", 1},
        {53, "Recall Spell", "spell", 2},
        {120, "Totem Spell", "spell", 1},
        {0, "Barbarian King", "hero", -1},
        {1, "Archer Queen", "hero", -1},
        {2, "Grand Warden", "hero", -1},
        {4, "Royal Champion", "hero", -1},
        {6, "Minion Prince", "hero", -1},
        {7, "Dragon Duke", "hero", -1},
        {1, "Mighty Yak", "pet", -1},
        {4, "Phoenix", "pet", -1},
        {10, "Spirit Fox", "pet", -1},
        {16, "Sneezy", "pet", -1},
        {17, "Greedy Raven", "pet", -1},
        {3, "Invisibility Vial", "equipment", -1},
        {13, "Rocket Spear", "equipment", -1},
        {14, "Spiky Ball", "equipment", -1},
        {40, "Electro Boots", "equipment", -1},
        {61, "Portal Pendant", "equipment", -1},
    };
    Json extras = Json::array();
    for (const Row &r : kRows) {
        Json row = {{"id", r.id}, {"name", r.name}, {"category", r.category}};
        if (r.housingSpace >= 0)
            row["housingSpace"] = r.housingSpace;
        extras.push_back(std::move(row));
    }
    return Json{{"version", "2026.12.1"}, {"extras", std::move(extras)}};
}

} // namespace sample_service
