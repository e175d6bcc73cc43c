#pragma once

// The statistics API under "/api". Each route is one line in registerApiRoutes plus its handler.

namespace sample_service {

class Router;

void registerApiRoutes(Router &router);

} // namespace sample_service
