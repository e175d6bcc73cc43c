/*
 * Serves live war answers out of two shared stores: WarData decides which clans exist, while
 * LiveData holds the clock, works out the war at that clock and keeps the batch failure setting.
 * The control handler changes those LiveData settings and the public handlers read them afresh on
 * each request, so a moved clock or a forced failure shows from the next call on. No state is kept
 * here, which is why the reset only has to reset LiveData.
 */
#include "live_routes.h"

#include "clan_routes.h"
#include "live_data.h"
#include "router.h"

#include <QUrlQuery>

namespace sample_service {

namespace {

Response clanNotFound()
{
    return Response::json({{"message", "Clã não encontrado"}, {"reason", "CLAN_NOT_FOUND"}}, 404);
}

// JSON null means a known clan without a war, which keeps it apart from an unknown clan: that one
// gets a 404 on the single route and no key in the batch.
Json warOrNull(const WarData::Clan &clan, const QDateTime &at)
{
    const std::optional<Json> war = LiveData::warOf(clan, at);
    return war ? *war : Json(nullptr);
}

Response liveWar(const Request &, const PathParams &params)
{
    const WarData::Clan *clan = WarData::shared().find(normalizeClanTag(params.value(QStringLiteral("tag"))));
    if (!clan)
        return clanNotFound();
    return Response::json(warOrNull(*clan, LiveData::shared().now()));
}

Response liveWars(const Request &request, const PathParams &)
{
    // Checked before the query is read, so the forced status applies whatever tags are asked for.
    // The single route does not consult it.
    if (const auto status = LiveData::shared().batchFailure())
        return Response::empty(*status);
    const QUrlQuery query(request.query);
    // Full decoding happens before the split, so "%23A%2C%23B" gives the two tags "#A" and "#B".
    const QString tags = query.queryItemValue(QStringLiteral("tags"), QUrl::FullyDecoded);
    // Read once, so that every war in the answer belongs to the same instant even while the clock
    // runs.
    const QDateTime now = LiveData::shared().now();
    Json wars = Json::object();
    for (const QString &t : tags.split(u',', Qt::SkipEmptyParts)) {
        const QString tag = normalizeClanTag(t);
        if (const WarData::Clan *clan = WarData::shared().find(tag))
            wars[tag.toStdString()] = warOrNull(*clan, now);
    }
    return Response::json({{"wars", std::move(wars)}});
}

Response badControl(const char *message)
{
    return Response::json({{"message", message}}, 400);
}

Response liveControl(const Request &request, const PathParams &)
{
    // With exceptions off, malformed text parses to a discarded value, which is not an object and
    // so ends in the same 400.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object())
        return badControl("expected a JSON object");
    LiveData &live = LiveData::shared();
    if (body.contains("at")) {
        const Json &at = body["at"];
        if (at.is_null()) {
            live.setNow(std::nullopt);
        } else {
            // A value that is not a string becomes an invalid date, so it shares the error below
            // with unreadable text.
            const QDateTime parsed =
                at.is_string()
                    ? QDateTime::fromString(QString::fromStdString(at.get<std::string>()), Qt::ISODateWithMs)
                    : QDateTime();
            if (!parsed.isValid())
                return badControl("\"at\" must be an ISO-8601 instant or null");
            live.setNow(parsed);
        }
    }
    if (body.contains("batch")) {
        const Json &batch = body["batch"];
        if (batch.is_null())
            live.setBatchFailure(std::nullopt);
        else if (batch == 404 || batch == 405)
            live.setBatchFailure(batch.get<int>());
        else
            return badControl("\"batch\" must be 404, 405 or null");
    }
    // The answer is built from LiveData after the changes, so it reports the settings in force,
    // including those the request left out.
    const WarData::Clan *league = LiveData::leagueClan();
    const auto failure = live.batchFailure();
    Json clans = Json::array();
    for (const auto &clan : WarData::shared().clans())
        clans.push_back(clan->tag.toStdString());
    return Response::json({{"ok", true},
                           {"at", live.now().toString(Qt::ISODateWithMs).toStdString()},
                           {"frozen", live.frozen()},
                           {"batch", failure ? Json(*failure) : Json(nullptr)},
                           {"leagueClan", league ? league->tag.toStdString() : std::string()},
                           {"clans", std::move(clans)}});
}

} // namespace

void registerLiveRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/api/clans/live-wars"), liveWars);
    router.add("GET", QStringLiteral("/api/clans/{tag}/war/live"), liveWar);
}

void registerLiveControlRoutes(Router &control)
{
    control.add("POST", QStringLiteral("/_control/live"), liveControl);
}

void resetLiveControl()
{
    LiveData::shared().reset();
}

} // namespace sample_service
