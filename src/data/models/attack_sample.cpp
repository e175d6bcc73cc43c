/*
 * Reads one attack from a JSON object: the picked values come back in key order, and the limits
 * apply after conversion, so 5 stars read as 3.
 */
#include "data/models/attack_sample.h"

#include "core/json/json_read.h"

#include <algorithm>

AttackSample AttackSample::fromJson(json::Element obj)
{
    const auto f =
        json::pick<5>(obj, {"stars", "destructionPercentage", "duration", "clanOrder", "clanAttackCount"});
    AttackSample s;
    s.stars = std::clamp<qint64>(json::toInt(f[0]), 0, 3);
    s.destructionPercentage = std::clamp(json::toReal(f[1]), 0.0, 100.0);
    s.duration = json::toInt(f[2]);
    s.clanOrder = json::toInt(f[3]);
    s.clanAttackCount = json::toInt(f[4]);
    return s;
}
