/*
 * Answers the two usage POST routes with fixed JSON after checking the outer shape of the body;
 * the handlers keep no state.
 */
#include "usage_routes.h"

#include "router.h"

namespace sample_service {

namespace {

// A batch is accepted when it is a JSON object with a "batchId" and a "sessions" array.
Response events(const Request &request, const PathParams &)
{
    // With exceptions off, malformed text parses to a discarded value, which is not an object and
    // so gets the 400.
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    // contains must come before the indexing, since operator[] on a const object requires the key
    // to exist.
    if (!body.is_object() || !body.contains("batchId") || !body.contains("sessions") ||
        !body["sessions"].is_array())
        return Response::json({{"error", "invalid batch"}, {"reason", "INVALID_BATCH"}}, 400);
    return Response::json({{"collect", true}});
}

Response forget(const Request &request, const PathParams &)
{
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("installId") || !body["installId"].is_string())
        return Response::json({{"error", "invalid installId"}, {"reason", "INVALID_INSTALL_ID"}}, 400);
    return Response::json({{"ok", true}});
}

} // namespace

void registerUsageRoutes(Router &router)
{
    router.add("POST", QStringLiteral("/api/usage/events"), events);
    router.add("POST", QStringLiteral("/api/usage/forget"), forget);
}

} // namespace sample_service
