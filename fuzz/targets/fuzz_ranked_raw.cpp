// A raw ranked reply as the service sends it: the wrapping, the whole analysis and its light form,
// and the overview it writes, which always reads back as an overview with the same current season.

#include "core/json/json_document.h"
#include "data/ranked/ranked_analyzer.h"
#include "data/ranked/ranked_overview.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto doc = json::Document::parse(text);
    if (!doc)
        return 0;
    const auto raw = RankedRawData::fromJson(*doc);
    FUZZ_CHECK(!raw || doc->root().is_object());
    if (!raw)
        return 0;
    const ArmyCatalog catalog = ArmyCatalog::builtIn();
    const json::Ordered overview = ranked_analyzer::analyzeRanked(*raw, catalog);
    const auto written = json::Document::parse(json::dump(overview));
    FUZZ_CHECK(written.has_value());
    const auto read = RankedOverview::fromJson(written->root());
    FUZZ_CHECK(read.has_value());
    (void)read->current.projectedRank();
    (void)read->current.curve();
    (void)read->battlesOf(read->current);

    const json::Ordered light = ranked_analyzer::analyzeRankedCompare(*raw, catalog);
    FUZZ_CHECK(light.size() == 5);
    FUZZ_CHECK(light.at("current") == overview.at("current"));
    return 0;
}
