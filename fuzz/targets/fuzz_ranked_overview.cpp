// A ranked overview as the cache stores it or as a service may send it: the tolerant reading of
// every section and the getters of what it read.

#include "core/json/json_document.h"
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
    const auto overview = RankedOverview::fromJson(doc->root());
    // One direction only: an overview needs an object as its root, but an object need not give an
    // overview.
    FUZZ_CHECK(!overview || doc->root().is_object());
    const auto compare = RankedCompareEntry::fromJson(doc->root());
    // Both readers must agree on which inputs count as ranked data.
    FUZZ_CHECK(overview.has_value() == compare.has_value());
    if (!overview)
        return 0;
    // The previous season is optional; a null pointer stands for a missing one and is skipped.
    for (const RankedSeason *season : {&overview->current, overview->previous ? &*overview->previous : nullptr}) {
        if (!season)
            continue;
        (void)season->projectedRank();
        (void)season->curve();
        const qint64 weeks = season->cycle.weeks();
        // Holds whatever cycle the input claims, including a missing or reversed one.
        FUZZ_CHECK(weeks >= 1 && weeks <= 4);
        (void)overview->battlesOf(*season);
    }
    for (const RankedArmyUsage &u : overview->attackArmies) {
        if (u.army) {
            // Each troop of an army that was read needs a label that can be shown, even when the
            // input names none.
            for (const ArmyUnit &t : u.army->troops)
                FUZZ_CHECK(!t.label().isEmpty());
        }
    }
    // Passes without a tier or an icon. An address that is present must start with "http" in
    // either case, which also lets "https" through.
    FUZZ_CHECK(!overview->leagueTier || !overview->leagueTier->iconUrl ||
               overview->leagueTier->iconUrl->startsWith(QLatin1String("http"), Qt::CaseInsensitive));
    return 0;
}
