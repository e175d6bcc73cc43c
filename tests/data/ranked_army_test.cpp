// Army codes parsed into named units, their keys and label, the catalog overrides, the copy link,
// and the grouping of community armies with their changes.

#include "core/app_config.h"
#include "core/json/json_document.h"
#include "data/ranked/army_groups.h"
#include "data/ranked/ranked_army.h"

#include <gtest/gtest.h>

namespace ranked_army_test {

namespace {

// Pins the built-in catalog, so names and housing here do not depend on overrides. Tests that need
// a reply's names call parseArmyCode with the code alone, which picks up what applyCatalog
// installed.
std::optional<ParsedArmy> parse(const char *code)
{
    return parseArmyCode(QString::fromUtf8(code), ArmyCatalog::builtIn());
}

QStringList displays(const QList<ParsedItem> &items)
{
    QStringList out;
    // The count is added here because display() gives only the unit's name, or "#" and the id when
    // the catalog has no row for it.
    for (const ParsedItem &i : items)
        out << QString::number(i.count) + QLatin1Char('x') + i.display();
    return out;
}

void applyCatalog(const char *json)
{
    ArmyCatalogExtras::apply(json::Document::parse(json)->root());
}

class RankedArmy : public ::testing::Test {
protected:
    // Overrides are process-wide and would leak into the next test. An empty array is needed to
    // clear them, since a reply without an "extras" array leaves the current ones in place.
    void TearDown() override { applyCatalog(R"({"extras":[]})"); }
};

} // namespace

TEST_F(RankedArmy, TheExampleCodeHoldsHeroesPetsEquipmentTroopsSpellsAndTheClanCastle)
{
    // Letters open sections and dashes separate entries. In "h", 0p1e0_3 is hero 0 with pet 1 and
    // equipment 0 and 3, then 4e12 is hero 4 with equipment 12. In "u", "s", "i" and "d" an entry
    // is count x id, so 10x11 is ten of troop 11.
    const auto army = parse("h0p1e0_3-4e12u10x11-5x22s2x2-1x9i1x23d1x0");
    ASSERT_TRUE(army.has_value());
    ASSERT_EQ(army->heroes.size(), 2);
    EXPECT_EQ(army->heroes[0].name, QStringLiteral("Barbarian King"));
    ASSERT_TRUE(army->heroes[0].pet.has_value());
    // The table is the data: pet 1 is the Mighty Yak.
    EXPECT_EQ(army->heroes[0].pet->name, QStringLiteral("Mighty Yak"));
    ASSERT_EQ(army->heroes[0].equipment.size(), 2);
    EXPECT_EQ(army->heroes[0].equipment[0].name, QStringLiteral("Barbarian Puppet"));
    EXPECT_EQ(army->heroes[0].equipment[1].name, QStringLiteral("Invisibility Vial"));
    EXPECT_EQ(army->heroes[1].name, QStringLiteral("Royal Champion"));
    EXPECT_FALSE(army->heroes[1].pet.has_value());
    EXPECT_EQ(army->heroes[1].equipment[0].name, QStringLiteral("Haste Vial"));
    EXPECT_EQ(displays(army->troops), (QStringList{"10xHog Rider", "5xBowler"}));
    EXPECT_EQ(displays(army->spells), (QStringList{"2xRage Spell", "1xPoison Spell"}));
    EXPECT_EQ(displays(army->clanCastleTroops), (QStringList{"1xBaby Dragon"}));
    EXPECT_EQ(displays(army->clanCastleSpells), (QStringList{"1xLightning Spell"}));
    EXPECT_EQ(army->label(), QStringLiteral("Hog Rider + Bowler"));
    EXPECT_EQ(army->familyKey(), QStringLiteral("11+22"));
    EXPECT_EQ(army->styleKey(), QStringLiteral("style:11+22"));
    EXPECT_EQ(army->mainTroop()->name, QStringLiteral("Hog Rider"));
    // The clan castle sections are left out, so armies differing only there share this key. A hero
    // without a pet still writes a bare "p", as in 4pe12.
    EXPECT_EQ(army->compositionKey(), QStringLiteral("h0p1e0_3-4pe12u10x11-5x22s2x2-1x9"));
    const json::Ordered j = army->toJson();
    // A missing pet stays in the JSON as an explicit null, so readers can rely on the key being
    // there.
    EXPECT_EQ(j.at("heroes").at(1).at("pet"), nullptr);
    EXPECT_EQ(j.at("troops").at(0).dump(), R"({"id":11,"name":"Hog Rider","count":10})");
}

TEST_F(RankedArmy, MalformedCodesKeepWhatParsesOrGiveNone)
{
    EXPECT_EQ(displays(parse("u5x0")->troops), QStringList{"5xBarbarian"});
    EXPECT_EQ(parse("u5x0")->label(), QStringLiteral("Barbarian"));
    // Castle troops alone do not make an army.
    EXPECT_FALSE(parse("i5x0").has_value());
    EXPECT_FALSE(parse("").has_value());
    EXPECT_FALSE(parse("   ").has_value());
    EXPECT_FALSE(parseArmyCode(std::nullopt).has_value());
    // A bad entry costs only itself: x3 has no count, 3x has no id, 2x3x4 has one part too many
    // and abc is no pair, yet 5x0 survives.
    EXPECT_EQ(displays(parse("u5x0-x3-3x-2x3x4-abc")->troops), QStringList{"5xBarbarian"});
    EXPECT_FALSE(parse("U5x0").has_value());
    // A third piece of equipment drops the whole hero instead of being cut to two, while the troop
    // section after it is still read.
    const auto thirdEquipment = parse("h0p1e0_3_4u1x0");
    EXPECT_TRUE(thirdEquipment->heroes.isEmpty());
    EXPECT_EQ(thirdEquipment->troops.size(), 1);
    // An "m" part is accepted without losing the hero, and it is not taken for a pet or equipment.
    const auto modifier = parse("h0m5u1x0");
    ASSERT_EQ(modifier->heroes.size(), 1);
    EXPECT_FALSE(modifier->heroes[0].pet.has_value());
    EXPECT_TRUE(modifier->heroes[0].equipment.isEmpty());
    // Repeated ids stay as separate rows in the parsed army; armyChanges adds them up when it
    // compares.
    EXPECT_EQ(parse("u2x0-3x0")->troops.size(), 2);
    // Numbers beyond 64 bits are skipped on both paths.
    const auto huge = parse("h99999999999999999999p1-0p99999999999999999999-1u99999999999999999999x1-2x0");
    // Hero 0 goes too, because its pet number overflows; only the plain hero 1 is left.
    ASSERT_EQ(huge->heroes.size(), 1);
    EXPECT_EQ(huge->heroes[0].id, 1);
    EXPECT_EQ(displays(huge->troops), QStringList{"2xBarbarian"});
    EXPECT_FALSE(parse("h-u-s").has_value());
}

TEST_F(RankedArmy, TroopsAreOrderedByWeightWithTiesByIdAscending)
{
    // Weight is count times housing space, so the twenty of id 6 lead the label although the ten
    // of id 11 are written first.
    const auto wizards = parse("u10x11-20x6");
    EXPECT_EQ(wizards->label(), QStringLiteral("Wizard + Hog Rider"));
    EXPECT_EQ(wizards->familyKey(), QStringLiteral("6+11"));
    EXPECT_EQ(wizards->styleKey(), QStringLiteral("style:6+11"));
    const auto giants = parse("u10x11-10x3");
    EXPECT_EQ(giants->styleKey(), QStringLiteral("style:3+11"));
    EXPECT_EQ(giants->familyKey(), QStringLiteral("3+11"));
    // An id without a catalog row weighs its count, so 40 of it outweigh five Hog Riders.
    const auto unknown = parse("u40x999-5x11");
    EXPECT_EQ(unknown->troopsByWeight().first().display(), QStringLiteral("#999"));
    EXPECT_EQ(unknown->troopsByWeight().first().weight, 40);
    EXPECT_EQ(parse("u30x31-5x11")->troopsByWeight().first().weight, 30);
    // Heroes alone are a valid army, with a fallback label and an empty family key. All such
    // armies therefore share the style key "style:".
    EXPECT_EQ(parse("h0")->label(), QStringLiteral("Sem tropas"));
    EXPECT_EQ(parse("h0")->familyKey(), QString());
    EXPECT_EQ(parse("h0")->styleKey(), QStringLiteral("style:"));
}

TEST_F(RankedArmy, CatalogOverridesReplaceTheBuiltInRowsUntilTheNextReply)
{
    applyCatalog(R"({"extras":[{"id":0,"name":"Barbarian Prime","category":"troop"}]})");
    const auto renamed = parseArmyCode(QStringLiteral("u3x0-1x3"));
    EXPECT_EQ(renamed->troops[0].name, QStringLiteral("Barbarian Prime"));
    // No housing space given: the Barbarians weigh their count.
    EXPECT_EQ(renamed->troopsByWeight().first().id, 3);
    EXPECT_EQ(renamed->troops[0].weight, 3);
    // Neither body is an object holding an "extras" array, so both are ignored and the earlier
    // override stays.
    for (const char *ignored : {R"([{"id":0,"name":"X","category":"troop"}])", R"({"extras":{}})"}) {
        applyCatalog(ignored);
        EXPECT_EQ(armyTroop(0)->name, QStringLiteral("Barbarian Prime")) << ignored;
    }
    applyCatalog(R"({"extras":[]})");
    EXPECT_EQ(armyTroop(0)->name, QStringLiteral("Barbarian"));
    EXPECT_EQ(armyTroop(0)->housingSpace, 1);
    // A snapshot taken before a reply keeps the names it had.
    const ArmyCatalog before = ArmyCatalog::current();
    // Ids are separate per category: this row renames pet 1 and leaves troop 1 alone.
    applyCatalog(R"({"extras":[{"id":1,"name":"Mighty Yak II","category":"pet"}]})");
    EXPECT_EQ(before.pet(1), QStringLiteral("Mighty Yak"));
    EXPECT_EQ(armyPetName(1), QStringLiteral("Mighty Yak II"));
    EXPECT_EQ(armyEquipmentName(61), QStringLiteral("Portal Pendant"));
    EXPECT_EQ(armySpell(16)->housingSpace, 3);
}

TEST_F(RankedArmy, CopiesShareTheUnitsAndOutliveTheArmyTheyCameFrom)
{
    // Names from a reply are counted strings: the last copy frees them, not the first.
    applyCatalog(R"({"extras":[{"id":0,"name":"Barbarian Prime","category":"troop"},
                               {"id":1,"name":"Yak Prime","category":"pet"}]})");
    std::optional<ParsedArmy> army = parseArmyCode(QStringLiteral("h0p1e0u3x0-1x3s1x9"));
    ASSERT_TRUE(army.has_value());
    ParsedArmy copy = *army;
    ParsedArmy assigned;
    assigned = copy;
    ParsedArmy moved = std::move(*army);
    // The optional still holds a value after the move, so reading it is valid until reset(); the
    // moved-from lists must be empty.
    EXPECT_TRUE(army->troops.isEmpty());
    EXPECT_TRUE(army->heroes.isEmpty());
    // The original, the first copy and the catalog row all let go of the names here, leaving only
    // assigned and moved to keep them alive.
    army.reset();
    copy = ParsedArmy();
    applyCatalog(R"({"extras":[]})");
    for (const ParsedArmy *a : {&assigned, &moved}) {
        ASSERT_EQ(a->troops.size(), 2);
        EXPECT_EQ(a->troops[0].name, QStringLiteral("Barbarian Prime"));
        EXPECT_EQ(a->heroes[0].pet->name, QStringLiteral("Yak Prime"));
        EXPECT_EQ(a->heroes[0].equipment[0].name, QStringLiteral("Barbarian Puppet"));
        EXPECT_EQ(a->spells[0].display(), QStringLiteral("Poison Spell"));
    }
    EXPECT_TRUE(copy.troops.isEmpty());
}

TEST_F(RankedArmy, TheCopyLinkEncodesTheCodeAsAUriComponent)
{
    const QString base = AppConfig::gameLinkBase();
    EXPECT_TRUE(base.startsWith(QLatin1String("https://")));
    EXPECT_EQ(armyLink(QStringLiteral("u5x0")), base + QStringLiteral("/en?action=CopyArmy&army=u5x0"));
    // An unescaped & would end the army parameter and cut the code short at "u5 x0".
    EXPECT_EQ(armyLink(QStringLiteral("u5 x0&s1x2")), base + QStringLiteral("/en?action=CopyArmy&army=u5%20x0%26s1x2"));
    // Non-ASCII text is escaped byte by byte as UTF-8, while the marks *'()!~ stay as they are, as
    // in JavaScript's encodeURIComponent.
    EXPECT_EQ(armyLink(QStringLiteral("ü*'()!~")), base + QStringLiteral("/en?action=CopyArmy&army=%C3%BC*'()!~"));
    EXPECT_TRUE(isArmyLink(armyLink(QStringLiteral("u5x0"))));
    // Starting with the base is not enough, since the text after it can extend the host name into
    // a different one.
    EXPECT_FALSE(isArmyLink(base + QStringLiteral(".evil.example/x")));
    EXPECT_FALSE(isArmyLink(QStringLiteral("file:///etc/passwd")));
}

TEST_F(RankedArmy, CommunityArmiesFoldIntoFamiliesWithTheirChanges)
{
    EXPECT_TRUE(army_groups::groupArmies({}, true).isEmpty());
    const QList<CommunityArmyEntry> entries = {
        {QStringLiteral("u10x11-5x22"), QStringLiteral("A"), 100, 0.5, 2.5},
        {QStringLiteral("u5x22-12x11"), QStringLiteral("B"), 300, 0.1, 2.1},
        {QStringLiteral("nonsense"), QStringLiteral("Mystery"), 7, 0.3, 2},
        {QStringLiteral("h0"), QStringLiteral("Mystery"), 0, 0.9, 2},
    };
    const QList<ArmyGroup> groups = army_groups::groupArmies(entries, false);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].rank, 1);
    EXPECT_EQ(groups[0].attacks(), 400);
    // The rate is weighted by attacks: (100 x 0.5 + 300 x 0.1) / 400 = 0.2, where a plain mean
    // would give 0.3.
    EXPECT_NEAR(groups[0].threeStarRate(), 0.2, 1e-12);
    // The first variation is the one the others are compared with, so it has no changes. Here it
    // is A with ten Hog Riders, and B's twelve give +2.
    EXPECT_TRUE(groups[0].variations[0].changes.isEmpty());
    ASSERT_EQ(groups[0].variations[1].changes.size(), 1);
    EXPECT_EQ(groups[0].variations[1].changes[0].text(), QStringLiteral("+2 Hog Rider"));
    EXPECT_EQ(groups[0].label(), QStringLiteral("Hog Rider + Bowler"));
    // One code does not parse and the other has no troops, so there is no troop family to go by
    // and the shared name joins them.
    EXPECT_EQ(groups[1].variations.size(), 2);
    EXPECT_TRUE(groups[1].hasVariations());
    EXPECT_TRUE(groups[1].variations[1].changes.isEmpty());
    EXPECT_EQ(groups[1].label(), QStringLiteral("Mystery"));
    EXPECT_EQ(groups[1].rank, 2);

    // The smaller group comes first in the input, so this shows that sorting puts 400 attacks
    // ahead of 7 and that ranks follow the sorted order.
    const QList<ArmyGroup> sorted =
        army_groups::groupArmies({entries[2], entries[0], entries[1]}, true);
    EXPECT_EQ(sorted[0].attacks(), 400);
    EXPECT_EQ(sorted[1].rank, 2);
    // With no attacks the weighted rate would divide by zero; it is 0, and the entry's own 0.7 is
    // not used.
    EXPECT_EQ(army_groups::groupArmies({{QStringLiteral("u1x0"), {}, 0, 0.7, 0}}, true)[0].threeStarRate(), 0);
}

TEST_F(RankedArmy, ChangesListTroopsThenSpellsThenHeroesAdditionsFirst)
{
    // Both codes must parse, because the results are dereferenced unchecked.
    auto texts = [](const char *from, const char *to) {
        QStringList out;
        for (const ArmyChange &c : army_groups::armyChanges(*parse(from), *parse(to)))
            out << c.text();
        return out;
    };
    // Removals are written with the Unicode minus sign U+2212, not the ASCII hyphen.
    const QString minus(QChar(0x2212));
    EXPECT_EQ(texts("u5x11s2x2", "u8x11-2x22s1x2"),
              (QStringList{"+3 Hog Rider", "+2 Bowler", minus + "1 Rage Spell"}));
    EXPECT_EQ(texts("h0p1u1x0", "h0p4u1x0"), (QStringList{"+Phoenix", minus + "Mighty Yak"}));
    EXPECT_EQ(texts("h0u1x0", "h0p4u1x0"), QStringList{"+Phoenix"});
    // Rows of the same id are summed first: 2 + 3 Barbarians equal the earlier 5, so only the
    // Archer is new.
    EXPECT_EQ(texts("u5x0", "u2x0-3x0-1x1"), QStringList{"+1 Archer"});
    // When a hero is swapped, the equipment that comes or goes with it is not listed separately.
    EXPECT_EQ(texts("h0e1u1x0", "h4e12u1x0"),
              (QStringList{"+Royal Champion", minus + "Barbarian King"}));
    // Equipment is compared regardless of position, so piece 1 moving to second place is no
    // change.
    EXPECT_EQ(texts("h0e1u1x0", "h0e12_1u1x0"), QStringList{"+Haste Vial"});
}

} // namespace ranked_army_test
