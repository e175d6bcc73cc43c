#include "schedule_routes.h"

#include "community_data.h"
#include "router.h"
#include "war_data.h"

#include <QUrlQuery>

#include <algorithm>
#include <vector>

namespace sample_service {

namespace {

constexpr int kMatches = 30;
constexpr int kUpcomingMax = 10;
constexpr qint64 kUpcomingPastSecs = 3 * 3600;

struct Team {
    QString name;
    int elo = 0; // 0: the team has no rating yet
};

struct Competition {
    const char *name;
    const char *logoUrl; // null: no logo
};

const Competition kCompetitions[] = {
    {"Tarvok World Championship", "https://esports.tarvokofclans.com/logos/world-championship.png"},
    {"Tarvok Pro League", "https://esports.tarvokofclans.com/logos/pro-league.png"},
    {"Liga Brasileira de Tarvok", "https://esports.tarvokofclans.com/logos/liga-brasileira.png"},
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
    if (index % 6 == 5)
        return streams; // a qualifier nobody casts
    streams.push_back({{"name", "Tarvok Esports"},
                       {"links",
                        {{{"platform", "youtube"}, {"url", "https://www.youtube.com/@TarvokEsports"}},
                         {{"platform", "twitch"}, {"url", "https://www.twitch.tv/tarvokesports"}}}}});
    if (std::string_view(competition.name).find("Brasileira") != std::string_view::npos || index % 3 == 0) {
        streams.push_back({{"name", "Tarvok Esports BR"},
                           {"links",
                            {{{"platform", "twitch"}, {"url", "https://www.twitch.tv/tarvokesportsbr"}},
                             {{"platform", "kick"}, {"url", "https://kick.com/tarvokesportsbr"}}}}});
    }
    return streams;
}

struct Match {
    QDateTime startsAt; // UTC
    QString teamA;
    QString teamB;
    Json json;
};

// The agenda, fixed at the first request: a match every 6 hours around the service's start.
const std::vector<Match> &agenda()
{
    static const std::vector<Match> matches = [] {
        const std::vector<Team> list = teams();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime base(now.date(), QTime(now.time().hour(), 0), Qt::UTC);
        std::vector<Match> out;
        for (int i = 0; i < kMatches; ++i) {
            const Team &a = list[size_t(i * 7) % list.size()];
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
        return out;
    }();
    return matches;
}

std::optional<QDateTime> bound(const QString &text, bool &valid)
{
    if (text.isEmpty())
        return std::nullopt;
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        valid = false;
    return t.toUTC();
}

Response scheduleMatches(const Request &request, const PathParams &)
{
    bool valid = true;
    const auto from = bound(query(request, "from"), valid);
    const auto to = bound(query(request, "to"), valid);
    if (!valid)
        return Response::json({{"message", "Intervalo inválido"}, {"reason", "INVALID_RANGE"}}, 400);
    Json out = Json::array();
    for (const Match &m : agenda()) {
        if ((from && m.startsAt < *from) || (to && m.startsAt > *to))
            continue;
        out.push_back(m.json);
    }
    return Response::json(out);
}

Response scheduleUpcoming(const Request &request, const PathParams &)
{
    const QString team = query(request, "team").trimmed();
    Json out = Json::array();
    if (team.isEmpty())
        return Response::json(out);
    const QDateTime since = QDateTime::currentDateTimeUtc().addSecs(-kUpcomingPastSecs);
    for (const Match &m : agenda()) {
        if (int(out.size()) == kUpcomingMax)
            break;
        const bool plays = m.teamA.compare(team, Qt::CaseInsensitive) == 0 ||
                           m.teamB.compare(team, Qt::CaseInsensitive) == 0;
        if (plays && m.startsAt >= since)
            out.push_back(m.json);
    }
    return Response::json(out);
}

struct Post {
    const char *slug;
    const char *pt;
    const char *en;
    const char *es;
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
    int limit = query(request, "limit").toInt(&ok);
    if (!ok || limit < 1)
        limit = 3;
    const QDateTime today(QDateTime::currentDateTimeUtc().date(), QTime(15, 0), Qt::UTC);
    const std::string site = "https://tarvokofclans.com/" + lang.toStdString() + "/blog/";

    Json out = Json::array();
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
