// A war record as the service sends it and the cache stores it: the record's readings, every
// tolerant reading of every value in it, and the record read again from its stored (compact) text.

#include "core/json/json_read.h"
#include "data/models/raw_record.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Compares two lines field by field. A field added to RawLine needs its own check here, or its
// loss on the way through the stored text goes unnoticed.
void sameLine(const RawLine &a, const RawLine &b)
{
    FUZZ_CHECK(a.tag == b.tag);
    FUZZ_CHECK(a.tagHash == b.tagHash);
    FUZZ_CHECK(a.townhallLevel == b.townhallLevel);
    FUZZ_CHECK(a.mapPosition == b.mapPosition);
    FUZZ_CHECK(a.attacks == b.attacks);
    FUZZ_CHECK(a.hasAttacks == b.hasAttacks);
    FUZZ_CHECK(a.stars == b.stars);
    FUZZ_CHECK(sameReal(a.destruction, b.destruction));
    FUZZ_CHECK(sameReal(a.duration, b.duration));
    FUZZ_CHECK(a.opponentAttacks == b.opponentAttacks);
    FUZZ_CHECK(a.bestStars == b.bestStars);
    FUZZ_CHECK(sameReal(a.bestStarsReal, b.bestStarsReal));
    FUZZ_CHECK(sameReal(a.bestDestruction, b.bestDestruction));
}

void sameFacts(const RawRecord::Facts &a, const RawRecord::Facts &b)
{
    // The flags are compared beside the values, so a missing time is not taken for a time of 0.
    FUZZ_CHECK(a.hasEnd == b.hasEnd && a.hasTimestamp == b.hasTimestamp && a.hasStart == b.hasStart);
    FUZZ_CHECK(a.endMs == b.endMs && a.timestampMs == b.timestampMs && a.startMs == b.startMs);
    FUZZ_CHECK(a.state == b.state);
    FUZZ_CHECK(a.teamSize == b.teamSize && a.hasTeamSize == b.hasTeamSize);
    FUZZ_CHECK(a.attacksPerMember == b.attacksPerMember);
    FUZZ_CHECK(a.clanStars == b.clanStars && a.clanAttacks == b.clanAttacks);
    FUZZ_CHECK(sameReal(a.hitRate, b.hitRate));
    FUZZ_CHECK(sameReal(a.clanDestruction, b.clanDestruction));
    FUZZ_CHECK(sameReal(a.opponentAvgDestruction, b.opponentAvgDestruction));
    FUZZ_CHECK(a.modality == b.modality && a.category == b.category);
    FUZZ_CHECK(a.hasPlayersArray == b.hasPlayersArray && a.playersArraySize == b.playersArraySize);
    // Comes before the loop, which reads b at the indices of a.
    FUZZ_CHECK(a.players.size() == b.players.size());
    for (size_t i = 0; i < a.players.size(); ++i)
        sameLine(a.players[i], b.players[i]);
    FUZZ_CHECK(a.opponentStarsSum == b.opponentStarsSum);
    FUZZ_CHECK(sameReal(a.opponentDestructionSum, b.opponentDestructionSum));
    sameLine(a.self, b.self);
}

// Every tolerant reading of a value and, down the tree, of everything inside it.
void readEverything(json::Element e)
{
    const json::Value v = e;
    (void)json::toInt(v);
    // Text, huge numbers and missing values included, the result must be a finite number.
    FUZZ_CHECK(std::isfinite(json::toReal(v)));
    (void)json::toBool(v);
    (void)json::toText(v);
    if (e.is_string()) {
        // The is_string test above is what makes value_unsafe valid, as it skips simdjson's error
        // check.
        const std::string_view text = e.get_string().value_unsafe();
        (void)json::parseInt(text);
        if (const auto real = json::parseReal(text))
            FUZZ_CHECK(std::isfinite(*real));
    }
    // The function calls itself for each item and, further down, for each member value, so it goes
    // as deep as the input is nested.
    for (json::Element item : json::elements(v))
        readEverything(item);
    simdjson::dom::object object;
    // Anything but an object ends here; its own value and its items have been read by now.
    if (e.get_object().get(object) != simdjson::SUCCESS)
        return;
    for (auto field : object) {
        // One pass over the members reads as a lookup of each key does.
        const std::array<std::string_view, 1> key{field.key};
        // The two ways of looking up a key are compared with each other and not with field.value,
        // because a key may occur twice. In {"a":1,"a":2} the loop meets "a" two times, and both
        // lookups must settle on the same one.
        const json::Value looked = json::member(e, field.key);
        const json::Value picked = json::pick<1>(e, key)[0];
        FUZZ_CHECK(looked.has_value() == picked.has_value());
        // The check above has made sure that picked is there whenever looked is.
        FUZZ_CHECK(!looked || json::compact(*looked) == json::compact(*picked));
        // Reads the member met by the loop, so the values of repeated keys are covered as well.
        readEverything(field.value);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto doc = json::Document::parse(text);
    if (!doc)
        return 0;
    // Runs for any root, before the record check below turns away what is not an object.
    readEverything(doc->root());

    const auto record = RawRecord::fromElement(*doc, doc->root());
    FUZZ_CHECK(record.has_value() == doc->root().is_object());
    if (!record)
        return 0;
    const RawRecord::Facts &facts = record->facts();
    // The facts kept in the record must match what the resolvers work out afresh from its object.
    FUZZ_CHECK(facts.modality == raw_record::resolveModality(record->object()));
    FUZZ_CHECK(facts.category == raw_record::resolveCategory(record->object()));
    (void)raw_record::categoryText(facts.category);

    // The cache keeps the compact text; read back, it gives the same record.
    const std::string stored = record->compact();
    const auto reread = RawRecord::parse(stored);
    FUZZ_CHECK(reread.has_value());
    // Compact text is a fixed point: parsing and writing it once more changes nothing.
    FUZZ_CHECK(reread->compact() == stored);
    // Equal text does not show that the derived facts are equal, so they are compared on their
    // own.
    sameFacts(facts, reread->facts());
    return 0;
}
