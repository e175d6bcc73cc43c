#pragma once

// Ties the global filters to the clan store: the store's active clan follows a single selected saved
// clan, and the caption of the clan scope comes from the filters and the store's entries.

#include <QString>

#include <functional>

class FilterState;
class SavedTagsState;

class ActiveClanSync {
public:
    // Both must outlive the object.
    ActiveClanSync(const FilterState &filters, SavedTagsState &clans);

    // When the filters select exactly one clan that the store holds (shown or hidden) and it is not
    // the active one, selects it with `automatic` set. Otherwise changes nothing.
    void sync();

private:
    const FilterState &m_filters;
    SavedTagsState &m_clans;
};

// The caption of the clan scope: pluralLabel(count) for several selected clans; otherwise the name of
// the entry of the one selected clan (normalised) or of the active clan, the tag itself when that
// entry is missing or unnamed, and "" without a tag. The all-clans flag is not consulted.
QString clanScopeName(const FilterState &filters, const SavedTagsState &clans,
                      const std::function<QString(int)> &pluralLabel);
