#pragma once

// The Legend league rules that the ranked analysis and the ranked views share: the level of a Legend
// tier, its promotion and safe places, and the zone a rank lies in.

#include <QString>

#include <optional>
#include <utility>

namespace ranked_zones {

inline constexpr qint64 kSafeSlots = 85;
inline constexpr qint64 kLegendDemotionSlots = 10000;

// 1, 2 or 3 for a name starting with "legend" whose last word is i/1, ii/2 or iii/3; else none.
std::optional<int> legendLevel(const std::optional<QString> &name);
// 3 in Legend II, 5 in Legend III.
std::optional<qint64> rankedPromotionSlots(const std::optional<QString> &name);
// 85 in Legend II and III.
std::optional<qint64> rankedSafeSlots(const std::optional<QString> &name);
// (promotion, label in the current language) when the rank lies in a promotion or demotion zone.
std::optional<std::pair<bool, QString>> rankedZoneOf(const std::optional<QString> &name, qint64 rank);

} // namespace ranked_zones
