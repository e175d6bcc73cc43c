// A live war as the live endpoint, its batch form and the push channel send it: read strictly
// (an unreadable war is an ApiException, nothing else), and every reading the screens take of it.

#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "data/api_exception.h"
#include "data/models/live_war.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

std::optional<LiveWar> read(json::Element e)
{
    try {
        return LiveWar::fromJson(e);
    } catch (const ApiException &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto doc = json::Document::parse(text);
    if (!doc)
        return 0;
    const std::optional<LiveWar> war = read(doc->root());
    if (!war)
        return 0;

    (void)war->isLeague();
    (void)war->isEnded();
    (void)war->isPreparation();
    (void)war->isCompetitive();
    (void)war->attacksTotal();
    for (const LiveWarSide *side : {&war->clan, &war->opponent}) {
        FUZZ_CHECK(side->attacksUsed() >= 0);
        (void)side->attackersAvgDestruction();
        (void)side->attackersAvgDuration();
        for (qsizetype i = 1; i < side->members.size(); ++i)
            FUZZ_CHECK(side->members[i - 1].mapPosition <= side->members[i].mapPosition);
    }
    FUZZ_CHECK(*war == *war);

    // Pushes and the kept league object travel as compact text: read again, the war is the same.
    const auto again = json::Document::parse(json::compact(doc->root()));
    FUZZ_CHECK(again.has_value());
    const std::optional<LiveWar> reread = read(again->root());
    FUZZ_CHECK(reread.has_value());
    FUZZ_CHECK(*reread == *war);
    return 0;
}
