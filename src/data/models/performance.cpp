/*
 * Turns attack counts by stars into shares; dividing by a real n keeps fractions, so 1 triple in 4
 * gives 0.25.
 */
#include "data/models/performance.h"

StarDistribution StarDistribution::of(const AttackOutcomeSplit &split)
{
    StarDistribution d;
    d.attacks = split.classified();
    if (d.attacks < 1)
        return d;
    const double n = double(d.attacks);
    d.threeStarShare = split.triples / n;
    d.twoStarShare = split.twos / n;
    d.oneStarShare = split.oneStars / n;
    d.zeroStarShare = split.fails / n;
    return d;
}
