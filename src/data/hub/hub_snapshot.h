#pragma once

// Everything the metric detail screen shows of one clan or player under the current filters: the
// metric values of the period and of the comparison period, both performance series and the whole
// performance object. An immutable value.

#include "data/hub/hub_metric.h"
#include "data/models/performance.h"

#include <QList>

#include <optional>

struct HubSnapshot {
    // The clan or player metric set, plus tripleRate (a fraction) when it could be computed.
    MetricMap metrics;
    // The same set without tripleRate; none without a comparison period or when that period holds
    // no war and no attack.
    std::optional<MetricMap> compareMetrics;
    // The performance object's own lists (shared, not copied).
    QList<PerformanceSeriesPoint> series;
    QList<PerformanceSeriesPoint> compareSeries;
    // Exactly one of the two is set.
    std::optional<PlayerPerformance> playerPerformance;
    std::optional<ClanPerformance> clanPerformance;

    // The metric's normalised value minus its normalised comparison value (a pct change in points);
    // none when either is absent, so tripleRate never has a change.
    std::optional<double> delta(HubMetric metric) const;
};
