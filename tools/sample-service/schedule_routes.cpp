/*
 * Serves a made-up match schedule, blog news and community data. The schedule is built in layers:
 * agendaAround makes a regular run of matches and addBusyDay adds a denser day, agenda caches the
 * sorted result, and agendaNow copies it and adds the matches of wars in battle at this moment.
 * The two schedule routes filter that list and pass each match they keep through served, which
 * turns logo names into addresses. The cache depends on the live wars' clock, so setting that
 * clock moves the whole agenda.
 */
#include "schedule_routes.h"

#include "asset_routes.h"
#include "community_data.h"
#include "live_data.h"
#include "router.h"
#include "war_data.h"

#include <QUrlQuery>

#include <algorithm>
#include <vector>

namespace sample_service {

namespace {

// At one match every 6 hours, starting 24 hours back, 30 matches reach 150 hours past the base
// hour.
constexpr int kMatches = 30;
constexpr int kUpcomingMax = 10;
// Keeps a match that started up to three hours ago in the upcoming list, so one under way does not
// vanish at its start.
constexpr qint64 kUpcomingPastSecs = 3 * 3600;

struct Team {
    QString name;
    int elo = 0; // 0: the team has no rating yet
};

struct Competition {
    const char *name;
    const char *logoUrl; // null: no logo
};

// Matches refer to these by index, so their order matters: the busy day's slots use entries 2 and
// 3, and the sample clan's matches cycle through the first three, which all have a logo.
const Competition kCompetitions[] = {
    {"Tarvok World Championship", "asset:cwl-18"},
    {"Tarvok Pro League", "asset:cwl-12"},
    {"Liga Brasileira de Tarvok", "asset:cwl-7"},
    {"Copa América de Clanes", nullptr},
};

QString query(const Request &request, const char *key)
{
    return QUrlQuery(request.query).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

std::vector<Team> teams()
{
    std::vector<Team> out = {
        {QStringLiteral("Tribe Gaming"), 2140},  {QStringLiteral("Queen Walkers"), 2095},
        {QStringLiteral("Team Vitality"), 2010}, {QStringLiteral("MGP Esports"), 1985},
        {QStringLiteral("Nova Esports"), 1960},  {QStringLiteral("Spacestation Gaming"), 1902},
        {QStringLiteral("ATN aTTaX"), 1871},     {QStringLiteral("Vivo Keyd Stars"), 1844},
        {QStringLiteral("Los Grandes"), 1790},   {QStringLiteral("Fluxo Esports"), 0}};
    // The first clans of the war data play too, without a rating of their own.
    const auto &clans = WarData::shared().clans();
    for (size_t i = 0; i < clans.size() && i < 2; ++i)
        out.push_back({clans[i]->name, 0});
    return out;
}

Json streamsFor(const Competition &competition, int index)
{
    Json streams = Json::array();
    // This test comes first, so index 5, 11 or 17 has no streams whatever the competition.
    if (index % 6 == 5)
        return streams; // a qualifier nobody casts
    streams.push_back({{"name", "Tarvok Esports"},
                       {"links",
                        {{{"platform", "youtube"}, {"url", "https://www.youtube.com/@TarvokEsports"}},
                         {{"platform", "twitch"}, {"url", "https://www.twitch.tv/tarvokesports"}}}}});
    // In the regular agenda, index 3 gets the second channel as a multiple of three, index 2
    // through its competition's name, and index 1 has just the first channel.
    if (std::string_view(competition.name).find("Brasileira") != std::string_view::npos || index % 3 == 0) {
        streams.push_back({{"name", "Tarvok Esports BR"},
                           {"links",
                            {{{"platform", "twitch"}, {"url", "https://www.twitch.tv/tarvokesportsbr"}},
                             {{"platform", "kick"}, {"url", "https://kick.com/tarvokesportsbr"}}}}});
    }
    return streams;
}

// The start and the team names repeat what json holds, so that sorting and filtering need not read
// it; json is what a client receives.
struct Match {
    QDateTime startsAt; // UTC
    QString teamA;
    QString teamB;
    Json json;
};

// streamed is passed apart from streams because the busy day has a match marked as streamed whose
// list is empty. A rating of 0 becomes null, and an id that begins with "QUAL" gets an empty url.
Json match(const std::string &id, const QDateTime &startsAt, const Team &a, const Team &b, const char *competition,
           Json logo, Json streams, bool streamed)
{
    return {{"matchId", id},
            {"startsAt", (startsAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z')).toStdString()},
            {"teamA", a.name.toStdString()},
            {"teamB", b.name.toStdString()},
            {"eloA", a.elo > 0 ? Json(a.elo) : Json(nullptr)},
            {"eloB", b.elo > 0 ? Json(b.elo) : Json(nullptr)},
            {"competition", competition},
            {"competitionLogoUrl", std::move(logo)},
            {"streamed", streamed},
            {"url", id.rfind("QUAL", 0) == 0 ? std::string() : "https://esports.tarvokofclans.com/matches/" + id},
            {"streams", std::move(streams)}};
}

// Links as a scraped agenda carries them: platforms outside the known ones, a key in capitals, no
// key at all, and addresses that must never leave the app (ftp, script, no scheme).
Json oddStreams()
{
    Json streams = Json::array();
    streams.push_back({{"name", "Canal Tarvok ES"},
                       {"links",
                        {{{"platform", "TWITCH"}, {"url", "https://www.twitch.tv/tarvokes"}},
                         {{"platform", "huya"}, {"url", "https://www.huya.com/tarvok"}},
                         {{"platform", ""}, {"url", "https://esports.tarvokofclans.com/watch"}},
                         {{"platform", "bilibili"}, {"url", "ftp://files.example.org/stream"}},
                         {{"platform", "discord"}, {"url", "javascript:alert(1)"}},
                         {{"platform", "tiktok"}, {"url", "www.tiktok.com/@tarvok"}}}}});
    streams.push_back({{"name", "Tarvok Esports"},
                       {"links", {{{"platform", "x"}, {"url", "https://x.com/TarvokEsports"}}}}});
    return streams;
}

// A busy day around the service's start: matches of teams named in Portuguese and Spanish, two
// under way, a streamed match whose streams are missing, a blank and a missing competition, a logo
// that does not load, odd stream links, and the next matches of the first sample clan.
void addBusyDay(std::vector<Match> &out, const QDateTime &now, const std::vector<Team> &list)
{
    const std::vector<Team> local = {
        {QStringLiteral("Águias do Norte"), 1750},   {QStringLiteral("Dragões de São Paulo"), 1810},
        {QStringLiteral("Los Cóndores"), 1705},      {QStringLiteral("Leones de Peñarol"), 1688},
        {QStringLiteral("Jaguares Ñandú"), 0},       {QStringLiteral("Guerreiros da Amazônia"), 1642},
    };
    // Rounds down to ten minutes by integer division: 14:37 gives 37 / 10 * 10 = 30, so the base
    // is 14:30 and the first slots start at 13:40, 14:10 and 14:55. now must be in UTC already,
    // because its date and time are relabelled and not converted.
    const QDateTime base(now.date(), QTime(now.time().hour(), now.time().minute() / 10 * 10), Qt::UTC);
    struct Slot {
        int minutes;
        int a;
        int b;
        int competition;
        int kind; // 0 normal, 1 streamed without streams, 2 blank competition, 3 no competition, 4 broken logo, 5 odd links
    };
    // Each slot holds minutes from base, two positions in local, a position in kCompetitions and
    // the kind. The last one starts 1560 minutes, or 26 hours, after base.
    const Slot busySlots[] = {
        {-50, 0, 1, 2, 0},  {-20, 2, 3, 3, 5},  {25, 4, 5, 2, 1},   {70, 0, 2, 3, 0},   {115, 1, 3, 2, 2},
        {160, 5, 0, 3, 4},  {230, 3, 4, 2, 0},  {300, 2, 5, 3, 3},  {380, 1, 4, 2, 0},  {460, 0, 3, 3, 5},
        {560, 4, 2, 2, 0},  {690, 3, 5, 3, 0},  {840, 5, 1, 2, 0},  {1000, 0, 4, 3, 0}, {1200, 2, 1, 2, 0},
        {1380, 4, 3, 3, 0}, {1560, 1, 0, 2, 0},
    };
    int n = 0;
    for (const Slot &slot : busySlots) {
        const QDateTime at = base.addSecs(qint64(slot.minutes) * 60);
        const Competition &c = kCompetitions[size_t(slot.competition)];
        // n is raised here, so the numbers start at 01 and the choice of streams below sees the
        // raised value. With a base of 14:30 the first slot's id ends in "1340-01".
        const std::string id = QStringLiteral("%1-%2-%3")
                                   .arg(slot.kind == 3 ? QStringLiteral("QUAL") : QStringLiteral("LAT"))
                                   .arg(at.toString(QStringLiteral("yyyyMMddHHmm")))
                                   .arg(++n, 2, 10, QLatin1Char('0'))
                                   .toStdString();
        // n % 5 stays below 5, so streamsFor never takes its branch without streams here.
        Json streams = slot.kind == 5 ? oddStreams() : streamsFor(c, n % 5);
        bool streamed = !streams.empty();
        const char *competition = slot.kind == 2 ? "   " : slot.kind == 3 ? "" : c.name;
        // The null test must come first: building a Json text from a null character pointer would
        // read through it.
        Json logo = c.logoUrl ? Json(c.logoUrl) : Json(nullptr);
        if (slot.kind == 4)
            logo = "asset:missing";
        // This comes after streamed was worked out from the list and sets both by hand, since an
        // empty list would otherwise mean not streamed.
        if (slot.kind == 1) {
            streams = Json::array();
            streamed = true;
        }
        out.push_back({at, local[size_t(slot.a)].name, local[size_t(slot.b)].name,
                       match(id, at, local[size_t(slot.a)], local[size_t(slot.b)], competition, logo, streams, streamed)});
    }
    // The first sample clan's next matches: enough that its tile counts more than it shows.
    const auto &clans = WarData::shared().clans();
    if (clans.empty())
        return;
    const Team own{clans[0]->name, 0};
    // Nine matches 330 minutes apart: the first starts 90 minutes after base, the last at 90 + 8 *
    // 330 = 2730 minutes, or 45.5 hours.
    for (int i = 0; i < 9; ++i) {
        const QDateTime at = base.addSecs(qint64(90 + i * 330) * 60);
        // The first is against the second sample clan, so that both teams of it have data.
        const Team second = clans.size() > 1 ? Team{clans[1]->name, 0} : list[0];
        // Odd turns take a rival from local (1, 3, 5, 1), later even ones from the main list (2,
        // 4, 6, 0). Staying below 8 keeps to the rated teams at the front, so the list's own entry
        // for this clan, which sits at the end, is not picked.
        const Team &rival = i == 0 ? second : i % 2 ? local[size_t(i % local.size())] : list[size_t(i % 8)];
        const Competition &c = kCompetitions[size_t(i % 3)];
        const std::string id = QStringLiteral("CLAN-%1-%2")
                                   .arg(at.toString(QStringLiteral("yyyyMMddHHmm")))
                                   .arg(i + 1, 2, 10, QLatin1Char('0'))
                                   .toStdString();
        const Json streams = streamsFor(c, i);
        // On turns 2, 5 and 8 the clan is team B in the json. The names kept beside it are always
        // clan first, which is enough because scheduleUpcoming tests both.
        out.push_back({at, own.name, rival.name,
                       match(id, at, i % 3 == 2 ? rival : own, i % 3 == 2 ? own : rival, c.name,
                             c.logoUrl ? Json(c.logoUrl) : Json(nullptr), streams, !streams.empty())});
    }
}

// The agenda around an instant: a match every 6 hours.
std::vector<Match> agendaAround(const QDateTime &now)
{
    const std::vector<Team> list = teams();
    const QDateTime base(now.date(), QTime(now.time().hour(), 0), Qt::UTC);
    std::vector<Match> out;
    for (int i = 0; i < kMatches; ++i) {
        // A step of 7 shares no factor with a list of 10, 11 or 12 teams, so 30 turns bring each
        // team up as the first side.
        const Team &a = list[size_t(i * 7) % list.size()];
        // The second team sits 1 to 5 places after the first, less than the length of the list, so
        // the two are never the same entry. With 12 teams, i = 3 gives 21 % 12 = 9 and 25 % 12 =
        // 1.
        const Team &b = list[size_t(i * 7 + 1 + i % 5) % list.size()];
        const Competition &c = kCompetitions[size_t(i) % std::size(kCompetitions)];
        const QDateTime startsAt = base.addSecs(qint64(i - 4) * 6 * 3600);
        const Json streams = streamsFor(c, i);
        const std::string id = QStringLiteral("TWC-%1-%2")
                                   .arg(startsAt.date().toString(QStringLiteral("yyyyMMdd")))
                                   .arg(i + 1, 3, 10, QLatin1Char('0'))
                                   .toStdString();
        Json m = {
            {"matchId", id},
            {"startsAt",
             (startsAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z')).toStdString()},
            {"teamA", a.name.toStdString()},
            {"teamB", b.name.toStdString()},
            {"eloA", a.elo > 0 ? Json(a.elo) : Json(nullptr)},
            {"eloB", b.elo > 0 ? Json(b.elo) : Json(nullptr)},
            {"competition", c.name},
            {"competitionLogoUrl", c.logoUrl ? Json(c.logoUrl) : Json(nullptr)},
            {"streamed", !streams.empty()},
            {"url", "https://esports.tarvokofclans.com/matches/" + id},
            {"streams", streams}};
        out.push_back({startsAt, a.name, b.name, std::move(m)});
    }
    addBusyDay(out, now, list);
    std::stable_sort(out.begin(), out.end(),
                     [](const Match &x, const Match &y) { return x.startsAt < y.startsAt; });
    return out;
}

// On real time the agenda is fixed at the first request; on a set clock it lies around the instant
// the clock stands at.
const std::vector<Match> &agenda()
{
    static const QDateTime started = QDateTime::currentDateTimeUtc();
    static QDateTime builtAt;
    static std::vector<Match> matches;
    const LiveData &live = LiveData::shared();
    // The agenda is rebuilt when this instant differs from the one it was built at. On real time
    // the instant is always started, so one build lasts; moving a set clock causes a rebuild, and
    // so does going back to real time.
    const QDateTime around = live.frozen() ? live.now() : started;
    if (around != builtAt || matches.empty()) {
        matches = agendaAround(around);
        builtAt = around;
    }
    return matches;
}

// The match a sample clan plays live now, against the opponent of its war in battle; none while it
// is not in battle. It follows the live wars' clock.
std::vector<Match> liveMatches()
{
    std::vector<Match> out;
    const QDateTime now = LiveData::shared().now().toUTC();
    const auto &clans = WarData::shared().clans();
    for (size_t i = 0; i < clans.size() && i < 2; ++i) {
        const std::optional<Json> war = LiveData::warOf(*clans[i], now);
        if (!war || (*war)["state"] != "inWar")
            continue;
        const QString opponent = QString::fromStdString((*war)["opponent"]["name"].get<std::string>());
        // The start is the current full hour, so it is less than an hour past and lies within the
        // window of scheduleUpcoming. At 14:37 it is 14:00 and the id ends in 14; from 15:00 the
        // same war gives a new id.
        const QDateTime startsAt(now.date(), QTime(now.time().hour(), 0), Qt::UTC);
        const std::string id = ("LIVE-" + clans[i]->tag.mid(1) + "-" + startsAt.toString(QStringLiteral("yyyyMMddHH")))
                                   .toStdString();
        Json streams = Json::array();
        streams.push_back({{"name", "Tarvok Esports"},
                           {"links",
                            {{{"platform", "youtube"}, {"url", "https://www.youtube.com/@TarvokEsports/live"}},
                             {{"platform", "twitch"}, {"url", "https://www.twitch.tv/tarvokesports"}}}}});
        Json m = {{"matchId", id},
                  {"startsAt", (startsAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z')).toStdString()},
                  {"teamA", clans[i]->name.toStdString()},
                  {"teamB", opponent.toStdString()},
                  {"eloA", nullptr},
                  {"eloB", nullptr},
                  {"competition", "Tarvok Pro League"},
                  {"competitionLogoUrl", "asset:cwl-12"},
                  {"streamed", true},
                  {"url", "https://esports.tarvokofclans.com/matches/" + id},
                  {"streams", streams}};
        out.push_back({startsAt, clans[i]->name, opponent, std::move(m)});
    }
    return out;
}

// The agenda with the live matches of this moment, by start.
std::vector<Match> agendaNow()
{
    // This is a copy, so that live matches, which change with the clock, do not pile up in the
    // cache.
    std::vector<Match> out = agenda();
    for (Match &m : liveMatches())
        out.push_back(std::move(m));
    // Puts the live matches in their place among the others, since scheduleUpcoming takes the
    // first ten it meets. The sort is stable, so at equal starts the agenda's own matches stay
    // ahead of the live ones.
    std::stable_sort(out.begin(), out.end(), [](const Match &x, const Match &y) { return x.startsAt < y.startsAt; });
    return out;
}

// An empty text means no limit. A text that does not parse clears valid but still returns a value,
// so the caller must check valid before using either bound; one flag serves both. A time without
// an offset is read as local time.
std::optional<QDateTime> bound(const QString &text, bool &valid)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        valid = false;
    return t.toUTC();
}

// Competition logos are the service's own war-league icons ("asset:<slug>"), at the address the
// client reached the service by; "asset:missing" names none and answers 404.
Json served(Json match, const Request &request)
{
    // This refers into the match being rewritten, so the name is copied to text before the entry
    // is replaced. A null logo is no string and is passed on as it is.
    const Json &logo = match["competitionLogoUrl"];
    if (logo.is_string()) {
        const QString text = QString::fromStdString(logo.get<std::string>());
        // Tested before the prefix, which this name also has. For the other names mid(6) cuts off
        // "asset:", so "asset:cwl-12" asks for "cwl-12".
        if (text == QLatin1String("asset:missing"))
            match["competitionLogoUrl"] = (assetBase(request) + QStringLiteral("/war-leagues/missing.png")).toStdString();
        else if (text.startsWith(QLatin1String("asset:")))
            match["competitionLogoUrl"] =
                leagueAddress(assetBase(request), QStringLiteral("war-leagues"), text.mid(6), 64).toStdString();
    }
    return match;
}

Response scheduleMatches(const Request &request, const PathParams &)
{
    bool valid = true;
    const auto from = bound(query(request, "from"), valid);
    const auto to = bound(query(request, "to"), valid);
    if (!valid)
        return Response::json({{"message", "Intervalo inválido"}, {"reason", "INVALID_RANGE"}}, 400);
    Json out = Json::array();
    for (const Match &m : agendaNow()) {
        // Both ends are included, and a missing bound sets no limit on its side. When from lies
        // after to, no match fits and the reply is an empty list.
        if ((from && m.startsAt < *from) || (to && m.startsAt > *to))
            continue;
        out.push_back(served(m.json, request));
    }
    return Response::json(out);
}

Response scheduleUpcoming(const Request &request, const PathParams &)
{
    const QString team = query(request, "team").trimmed();
    Json out = Json::array();
    if (team.isEmpty())
        return Response::json(out);
    const QDateTime since = LiveData::shared().now().addSecs(-kUpcomingPastSecs);
    for (const Match &m : agendaNow()) {
        // The list runs by start time, so stopping here keeps the ten earliest matches of the team
        // in the window.
        if (int(out.size()) == kUpcomingMax)
            break;
        const bool plays = m.teamA.compare(team, Qt::CaseInsensitive) == 0 ||
                           m.teamB.compare(team, Qt::CaseInsensitive) == 0;
        if (plays && m.startsAt >= since)
            out.push_back(served(m.json, request));
    }
    return Response::json(out);
}

struct Post {
    const char *slug;
    const char *pt;
    const char *en;
    const char *es;
    // Counted back from the day of the request, so the posts stay recent whenever the service
    // runs.
    int daysAgo;
};

const Post kPosts[] = {
    {"winter-update-2026", "Atualização de inverno: novo nível de Centro de Vila",
     "Winter update: a new Town Hall level", "Actualización de invierno: nuevo nivel de Ayuntamiento", 1},
    {"balance-changes-december", "Ajustes de equilíbrio de dezembro", "December balance changes",
     "Cambios de equilibrio de diciembre", 4},
    {"world-championship-finals", "Finais do Mundial: datas e formato",
     "World Championship finals: dates and format", "Finales del Mundial: fechas y formato", 9},
    {"clan-war-league-rewards", "Novas recompensas da Liga de Guerras de Clãs", "New Clan War League rewards",
     "Nuevas recompensas de la Liga de Guerras de Clanes", 15},
    {"legend-league-season", "Temporada da Liga Lendária: o que muda", "Legend League season: what changes",
     "Temporada de la Liga Leyenda: qué cambia", 22},
};

// at must be in UTC: the Z is appended to its plain text and nothing is converted.
Json post(const char *title, const std::string &url, const QDateTime &at)
{
    return Json{{"title", title},
                {"url", url},
                {"publishedAt",
                 (at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z')).toStdString()}};
}

Response news(const Request &request, const PathParams &)
{
    QString lang = query(request, "lang");
    if (lang != QLatin1String("pt") && lang != QLatin1String("es"))
        lang = QStringLiteral("en");
    bool ok = false;
    // Absent, unreadable and non-positive limits all become 3; a limit above the number of posts
    // gives all five.
    int limit = query(request, "limit").toInt(&ok);
    if (!ok || limit < 1)
        limit = 3;
    const QDateTime today(QDateTime::currentDateTimeUtc().date(), QTime(15, 0), Qt::UTC);
    const std::string site = "https://tarvokofclans.com/" + lang.toStdString() + "/blog/";

    Json out = Json::array();
    // limit counts the real posts alone. With the default of 3 the reply has six entries: three
    // posts, the extra ones after the first and second, and the undated draft at the end; with 1
    // it has three.
    for (int i = 0; i < limit && i < int(std::size(kPosts)); ++i) {
        const Post &p = kPosts[i];
        const char *title = lang == QLatin1String("pt") ? p.pt : lang == QLatin1String("es") ? p.es : p.en;
        out.push_back(post(title, site + p.slug, today.addDays(-p.daysAgo)));
        // The feed leaks entries a client must not show, among the real posts.
        if (i == 0)
            out.push_back(post("Tarvok Creator Program 2026", "http://tarvokofclans.com/blog/make-2026",
                               today.addDays(-2)));
        if (i == 1)
            out.push_back(post("   ", site + "untitled-draft", today.addDays(-5)));
    }
    Json undated = post("Patch notes (draft)", site + "patch-notes-draft", today);
    // The key stays, with a null value, so a client meets an entry whose date is present but
    // unusable.
    undated["publishedAt"] = nullptr;
    out.push_back(std::move(undated));
    return Response::json(out);
}

Response stats(const Request &request, const PathParams &)
{
    QString season = query(request, "season");
    if (season.isEmpty())
        season = QStringLiteral("current");
    if (season != QLatin1String("current") && season != QLatin1String("previous"))
        return Response::json({{"message", "Temporada inválida"}, {"reason", "INVALID_SEASON"}}, 400);
    return Response::json(
        communityStats(season == QLatin1String("previous"), QDateTime::currentDateTimeUtc()));
}

Response highlights(const Request &, const PathParams &)
{
    return Response::json(communityHighlights(QDateTime::currentDateTimeUtc()));
}

Response catalog(const Request &, const PathParams &)
{
    return Response::json(armyCatalog());
}

} // namespace

// All these paths are literal and differ from each other, so the order in which they are added
// does not matter.
void registerScheduleRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/api/schedule/matches"), scheduleMatches);
    router.add("GET", QStringLiteral("/api/schedule/upcoming"), scheduleUpcoming);
    router.add("GET", QStringLiteral("/api/news/tarvok-blog"), news);
    router.add("GET", QStringLiteral("/api/community/stats"), stats);
    router.add("GET", QStringLiteral("/api/community/highlights"), highlights);
    router.add("GET", QStringLiteral("/api/army-catalog"), catalog);
}

} // namespace sample_service
