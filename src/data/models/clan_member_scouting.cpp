/*
 * Rates a player's war attacks with one score and writes the figures as JSON. The score builds up
 * in steps: pillars() turns the totals into three percentages, rawRating() weighs them, and
 * ovrScore() pulls the result toward a baseline and scales it by participation. Each step handles
 * a player without attacks itself, before it divides by the attack count.
 */
#include "data/models/clan_member_scouting.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoAttacksRating = 45;
constexpr int kNoAttacksScore = 45;
// A baseline rating of 50 weighted as 3 attacks pulls players with few attacks toward it.
constexpr double kBaselineWeight = 3;
constexpr double kBaselineRating = 50;

double pillar(double value)
{
    return std::clamp(value, 0.0, 100.0);
}

} // namespace

ClanMemberScouting::Pillars ClanMemberScouting::pillars() const
{
    if (attacks < 1)
        return {};
    const double n = double(attacks);
    double hit = double(stars) / (3.0 * n) * 100.0;
    // Without counted stars the stored hitRate stands in; 24 stars in 10 attacks need no fallback
    // and give 24 / 30 = 80.
    if (!(hit > 0))
        hit = hitRatePercent();
    const double quality = double(triples + highTwos) / n * 100.0;
    return {pillar(hit), pillar(avgDestruction), pillar(quality)};
}

double ClanMemberScouting::hitRatePercent() const
{
    const double h = hitRate;
    return (h > 1.05 || (h > 1.0 && avgDestruction <= 1.5)) ? h : h * 100.0;
}

double ClanMemberScouting::rawRating() const
{
    if (attacks < 1)
        return kNoAttacksRating;
    const Pillars p = pillars();
    // The weights add up to 1, so pillars within 0..100 keep the rating within 0..100.
    return 0.35 * p.starEfficiency + 0.35 * p.destruction + 0.30 * p.winContribution;
}

int ClanMemberScouting::ovrScore() const
{
    if (attacks < 1)
        return kNoAttacksScore;
    const double n = double(attacks);
    const double made = n + double(missedAttacks);
    // With at least one attack, made drops below 1 only for a negative missedAttacks; the guard
    // avoids dividing by zero or a negative participation.
    const double participation = made < 1 ? 1.0 : n / made;
    // One attack rated 100 with one missed gives (100 + 150) / 4 = 62.5, halved by participation
    // to 31.25, so the score is 31.
    const double score =
        (rawRating() * n + kBaselineRating * kBaselineWeight) / (n + kBaselineWeight) * participation;
    // A non-finite score (from figures set by hand) reads as 0, so the score stays within 1..99.
    return int(std::clamp(std::round(std::isfinite(score) ? score : 0.0), 1.0, 99.0));
}

json::Ordered ClanMemberScouting::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["tag"] = json::toStd(tag);
    o["name"] = json::toStd(name);
    o["townhallLevel"] = townhallLevel;
    o["wars"] = wars;
    o["attacks"] = attacks;
    o["missedAttacks"] = missedAttacks;
    o["stars"] = stars;
    o["avgStars"] = avgStars;
    o["hitRate"] = hitRate;
    o["avgDestruction"] = avgDestruction;
    o["avgDurationSeconds"] = avgDurationSeconds;
    o["bestDestruction"] = bestDestruction;
    o["worstDestruction"] = worstDestruction;
    o["bestHitRate"] = bestHitRate;
    o["worstHitRate"] = worstHitRate;
    o["triples"] = triples;
    o["highTwos"] = highTwos;
    o["lowTwos"] = lowTwos;
    o["fails"] = fails;
    o["avgDefenseDestruction"] = avgDefenseDestruction;
    o["avgDefenseStars"] = avgDefenseStars;
    o["defenses"] = defenses;
    o["defenseHolds"] = defenseHolds;
    return o;
}
