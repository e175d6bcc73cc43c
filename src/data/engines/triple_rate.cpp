/*
 * Counts three-star attacks over a summary's recent wars by feeding each war, or each member of
 * each war, through one shared add step, and derives the rate from the detailed attacks alone.
 */
#include "data/engines/triple_rate.h"

namespace triple_rate {
namespace {

void add(TripleRate &r, const QList<WarAttackDetail> &details, qint64 attackCount)
{
    r.detailed += details.size();
    for (const WarAttackDetail &d : details) {
        if (d.stars >= 3)
            ++r.triples;
    }
    // Two details with a count of 3 add 2; no details with a count of 3 add 3, so attacks can
    // exceed detailed.
    r.attacks += details.isEmpty() ? attackCount : qint64(details.size());
}

} // namespace

std::optional<double> TripleRate::rate() const
{
    if (detailed < 1)
        return std::nullopt;
    return double(triples) / double(detailed);
}

TripleRate TripleRate::ofPlayer(const PlayerSummary &summary)
{
    TripleRate r;
    for (const RecentPlayerWar &w : summary.recentWars)
        add(r, w.attackDetails, w.attacks);
    return r;
}

TripleRate TripleRate::ofClan(const ClanSummary &summary)
{
    TripleRate r;
    for (const RecentClanWar &w : summary.recentWars) {
        for (const ClanWarMemberPerformance &m : w.members)
            add(r, m.attackDetails, m.attacks);
    }
    return r;
}

} // namespace triple_rate
