#pragma once

// The ranked analysis: a player's raw ranked reply turned into the ranked overview, the one document
// that every ranked view reads (through RankedOverview::fromJson). Pure computation over immutable
// input, safe on any thread: the analysis instant is the reply's own "fetchedAt", and the army names
// come from the catalog given (the current one when none is given).

#include "core/json/json_write.h"
#include "data/ranked/ranked_analyzer_records.h"

namespace ranked_analyzer {

// The ranked overview of the reply, as an object with the keys of the overview document.
json::Ordered analyzeRanked(const RankedRawData &raw);
json::Ordered analyzeRanked(const RankedRawData &raw, const ArmyCatalog &catalog);
// The light form for comparing players: "tag", "name", "townHallLevel", "leagueTier" and "current",
// exactly as analyzeRanked writes them, computed without the sections the form leaves out.
json::Ordered analyzeRankedCompare(const RankedRawData &raw);
json::Ordered analyzeRankedCompare(const RankedRawData &raw, const ArmyCatalog &catalog);

} // namespace ranked_analyzer
