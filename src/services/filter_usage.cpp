/*
 * Reduces the filters to five strings and names those that differ between two such snapshots. Both
 * snapshots must come from take, since the comparison is plain text equality.
 */
#include "services/filter_usage.h"

#include "data/models/modality.h"
#include "data/models/war_type_filter.h"
#include "state/filter_state.h"

namespace filter_usage {

Snapshot take(const FilterState &filters)
{
    QStringList tags = filters.selectedClans;
    // Sorting the copy makes the order of selection irrelevant: picking #B then #A gives
    // "false|#A,#B", the same as #A then #B, and the filters' own list keeps its order.
    tags.sort();
    Snapshot s;
    s.scope = (filters.allClans ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') +
              tags.join(QLatin1Char(','));
    s.warType = war_type_filter::name(filters.warType);
    s.teamSize = filters.teamSize ? QString::number(*filters.teamSize) : QString();
    s.modality = filters.modality ? modality::name(*filters.modality) : QString();
    s.period = filters.preset;
    return s;
}

QStringList changedKeys(const Snapshot &before, const Snapshot &after)
{
    QStringList keys;
    if (before.scope != after.scope)
        keys.append(QStringLiteral("scope"));
    if (before.warType != after.warType)
        keys.append(QStringLiteral("war_type"));
    if (before.teamSize != after.teamSize)
        keys.append(QStringLiteral("team_size"));
    if (before.modality != after.modality)
        keys.append(QStringLiteral("modality"));
    if (before.period != after.period)
        keys.append(QStringLiteral("period"));
    return keys;
}

} // namespace filter_usage
