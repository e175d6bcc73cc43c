/*
 * Brings live war values to common ranges and tags to comparable forms, so that engines calling
 * these functions work on the same figures.
 */
#include "data/engines/live_reading.h"

#include "core/tag_form.h"

#include <algorithm>

namespace live_reading {

QString tagKey(const QString &tag)
{
    return tag_form::light(tag);
}

QString historyKey(const QString &tag)
{
    return tag_form::request(tag);
}

std::int64_t clampStars(std::int64_t stars)
{
    return std::clamp<std::int64_t>(stars, 0, 3);
}

double clampDestruction(double destruction)
{
    // NaN fails the comparison and reads as 0.
    if (!(destruction > 0))
        return 0;
    return std::min(destruction, 100.0);
}

LiveAttack readAttack(const LiveAttack &attack)
{
    LiveAttack a = attack;
    // Only the two figures are limited; the order, defender tag and duration pass through the copy
    // unchanged.
    a.stars = clampStars(a.stars);
    a.destructionPercentage = clampDestruction(a.destructionPercentage);
    return a;
}

} // namespace live_reading
