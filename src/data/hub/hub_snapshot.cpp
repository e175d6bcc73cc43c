/*
 * Computes a metric's change against the comparison period, or none when either value is missing.
 */
#include "data/hub/hub_snapshot.h"

std::optional<double> HubSnapshot::delta(HubMetric metric) const
{
    const double *current = metrics.find(metric);
    const double *previous = compareMetrics ? compareMetrics->find(metric) : nullptr;
    if (!current || !previous)
        return std::nullopt;
    // 0.6 against 55 gives 5 points.
    return metric.normalize(*current) - metric.normalize(*previous);
}
