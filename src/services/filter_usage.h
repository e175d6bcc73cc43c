#pragma once

// What the shell compares around one opening of the global filter sheet: five values taken from
// the filters before it opens and again after it closed. A key is reported when its value differs,
// so a value changed and changed back before closing reports nothing.

#include <QString>
#include <QStringList>

class FilterState;

namespace filter_usage {

struct Snapshot {
    // The all-clans flag ("true"/"false"), "|", the selected tags sorted and joined with ",".
    QString scope;
    // The war type's name ("all", "random", ...).
    QString warType;
    // The team size's number; empty for none.
    QString teamSize;
    // The modality's name; empty for none.
    QString modality;
    // The preset code.
    QString period;

    bool operator==(const Snapshot &) const = default;
};

Snapshot take(const FilterState &filters);

// The keys whose value differs, in the order scope, war_type, team_size, modality, period.
QStringList changedKeys(const Snapshot &before, const Snapshot &after);

} // namespace filter_usage
