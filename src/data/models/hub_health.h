#pragma once

// How the statistics service answered a health check.

#include <QtGlobal>

struct HubHealth {
    bool ok = false;      // the service answered and called itself healthy
    qint64 elapsedMs = 0; // from the start of the request to its answer or failure

    bool operator==(const HubHealth &) const = default;
};
