#pragma once

// The usage statistics endpoints: batches of events and forget requests. Both are recorded by the
// request log; the scenario control supplies the refusals and the {"collect": false} answer.

namespace sample_service {

class Router;

void registerUsageRoutes(Router &router);

} // namespace sample_service
