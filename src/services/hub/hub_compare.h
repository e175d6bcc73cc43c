#pragma once

// What the compare page shows for each side, without widgets: the metric rows in their order, one
// text per side and metric, and how much of a side's war list the page lists.

#include "data/hub/home_data.h"

#include <QList>
#include <QString>

namespace hub_compare {

// Rows of the war list on the compare page; more lines add the link to the whole history.
inline constexpr int kWarRows = 8;

// The triple rate first, then the clan or the player metrics.
QList<HubMetric> metricRows(bool isClan);
// The triple rate as a whole percentage (clamped to 0…100), any other metric as HubMetric::format;
// "—" without a value.
QString valueText(const HomeData &data, HubMetric metric);
// The side whose war history the page lists: the main side for 0, the compared side otherwise.
const HomeData &historySide(int compareSide, const HomeData &main, const HomeData &compared);
// The lines listed as rows: the first kWarRows.
QList<WarLine> listedLines(const HomeData &side);
// The side has more lines than rows: the list ends with the link to its whole history.
bool hasHistoryLink(const HomeData &side);

} // namespace hub_compare
