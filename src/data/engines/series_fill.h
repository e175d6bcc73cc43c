#pragma once

// Gaps of a chart series filled with the last known value.

#include <QList>

#include <optional>

namespace series_fill {

// Each missing value becomes the last present one before it; leading gaps stay missing. The input
// is not changed.
QList<std::optional<double>> carryForward(const QList<std::optional<double>> &values);

} // namespace series_fill
