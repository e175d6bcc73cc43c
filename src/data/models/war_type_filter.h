#pragma once

#include <QString>

// Which kinds of war the statistics count, in declaration order.
enum class WarTypeFilter {
    all,         // no war-type filter
    random,      // ordinary (regular) wars
    competitive, // friendly and esport wars
    league,      // Clan War League wars
};

namespace war_type_filter {

// The filter for a stored or service text. A null or empty text gives `all`. The text is upper-cased
// and trimmed; "CWL" reads as league, "FRIENDLY" and "ESPORT" as competitive, "REGULAR" and "NORMAL"
// as random; otherwise a value matches by its wire text or its upper-cased name; nothing matching
// gives `all`.
WarTypeFilter fromString(const QString &text);

// "RANDOM", "COMPETITIVE", "LEAGUE"; a null text for `all`, which has none. This is the text compared
// with a war's resolved category and stored by the global filters.
QString wireText(WarTypeFilter value);

// The value's name: "all", "random", "competitive", "league".
QString name(WarTypeFilter value);

// The printed form: "WarTypeFilter." and the name ("WarTypeFilter.league").
QString toString(WarTypeFilter value);

// The filter label, by the value name; all reads "Todos" / "All".
QString label(WarTypeFilter value);

} // namespace war_type_filter
