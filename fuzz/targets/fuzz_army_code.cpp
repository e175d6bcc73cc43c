// An army code as players share it: the parse, the keys and label, and the JSON form of what parsed.

#include "data/ranked/ranked_army.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

// Decodes the bytes as UTF-8, parses them against the built-in catalog and checks that the
// resulting army's lists, order, label and keys agree. Text that yields no army is a normal
// outcome and ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString code = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto army = parseArmyCode(code, ArmyCatalog::builtIn());
    if (!army)
        return 0;
    FUZZ_CHECK(!army->heroes.isEmpty() || !army->troops.isEmpty() || !army->spells.isEmpty());
    const QList<ParsedItem> byWeight = army->troopsByWeight();
    FUZZ_CHECK(byWeight.size() == army->troops.size());
    // Compares neighbours, so lists of none or one pass; ties are allowed: weights 5, 5, 2 pass,
    // while 2, 5 aborts.
    for (qsizetype k = 1; k < byWeight.size(); ++k)
        FUZZ_CHECK(byWeight[k - 1].weight >= byWeight[k].weight);
    for (const ParsedHero &h : army->heroes)
        FUZZ_CHECK(h.equipment.size() <= 2);
    FUZZ_CHECK(!army->label().isEmpty());
    FUZZ_CHECK(army->styleKey().startsWith(QLatin1String("style:")));
    // Holds both ways: an army of only heroes or spells must report no main troop.
    FUZZ_CHECK(army->mainTroop().has_value() == !army->troops.isEmpty());
    (void)army->familyKey();
    (void)army->compositionKey();
    (void)army->toJson().dump();
    (void)armyLink(code);
    return 0;
}
