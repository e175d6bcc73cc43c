#pragma once

// The options of a hub's summary and performance reads. The clan's and the player's option types
// of each read carry the same filter fields; both are filled here from any filters that name them
// (comparePeriod, modality, teamSize, warType).

#include <QStringList>

namespace hub_read_options {

template <typename Options, typename Filters>
Options summary(const Filters &f, const QStringList &clanTags, bool forceRefresh)
{
    Options options;
    options.clanTags = clanTags;
    options.comparePeriod = f.comparePeriod;
    options.forceRefresh = forceRefresh;
    options.modality = f.modality;
    options.teamSize = f.teamSize;
    options.warType = f.warType;
    return options;
}

// With the comparison period when its series is wanted too.
template <typename Options, typename Filters>
Options performance(const Filters &f, const QStringList &clanTags, bool withComparePeriod)
{
    Options options;
    options.clanTags = clanTags;
    options.modality = f.modality;
    options.teamSize = f.teamSize;
    options.warType = f.warType;
    if (withComparePeriod)
        options.comparePeriod = f.comparePeriod;
    return options;
}

} // namespace hub_read_options
