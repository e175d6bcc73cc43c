/*
 * Answers id lookups for army units by trying a replaceable set of overrides first and tables
 * compiled into the program second. A JSON reply is turned into a complete new set, which is then
 * swapped in under a mutex, so a set is filled before it is published and not edited afterwards. A
 * catalog holds one such set through a shared pointer, and its row and name lookups return
 * pointers into that set or into the built-in tables. The optional-returning methods wrap those
 * lookups and hand out copies, and the free functions at the end do the same on a fresh catalog
 * for single queries.
 */
#include "data/ranked/ranked_catalog.h"

#include "core/json/json_read.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using Maps = ArmyCatalogExtras::Maps;

// Source form of a built-in entry. Ids must not be negative, because Table uses them directly as
// vector positions, and names must be Latin-1, because that is how Table decodes them.
struct Row {
    int id;
    const char *name;
    int space;
};

// Ids are unique only within one table: 1 is Archer Queen here, Archer in kTroops and Healing
// Spell in kSpells. The space is 0 throughout because hero lookups read only the name, and the
// same holds for pets and equipment.
const Row kHeroes[] = {
    {0, "Barbarian King", 0}, {1, "Archer Queen", 0},   {2, "Grand Warden", 0}, {3, "Battle Machine", 0},
    {4, "Royal Champion", 0}, {5, "Battle Copter", 0}, {6, "Minion Prince", 0}, {7, "Dragon Duke", 0},
};

const Row kPets[] = {
    {0, "L.A.S.S.I", 0}, {1, "Mighty Yak", 0},     {2, "Electro Owl", 0}, {3, "Unicorn", 0},
    {4, "Phoenix", 0},   {7, "Poison Lizard", 0},  {8, "Diggy", 0},       {9, "Frosty", 0},
    {10, "Spirit Fox", 0}, {11, "Angry Jelly", 0}, {16, "Sneezy", 0},     {17, "Greedy Raven", 0},
};

const Row kEquipment[] = {
    {0, "Barbarian Puppet", 0},  {1, "Rage Vial", 0},        {2, "Archer Puppet", 0},
    {3, "Invisibility Vial", 0}, {4, "Eternal Tome", 0},     {5, "Life Gem", 0},
    {6, "Seeking Shield", 0},    {7, "Royal Gem", 0},        {8, "Earthquake Boots", 0},
    {9, "Hog Rider Puppet", 0},  {10, "Giant Gauntlet", 0},  {11, "Vampstache", 0},
    {12, "Haste Vial", 0},       {13, "Rocket Spear", 0},    {14, "Spiky Ball", 0},
    {15, "Frozen Arrow", 0},     {16, "Monolith Arrow", 0},  {17, "Giant Arrow", 0},
    {19, "Heroic Torch", 0},     {20, "Healer Puppet", 0},   {22, "Fireball", 0},
    {24, "Rage Gem", 0},         {32, "Snake Bracelet", 0},  {34, "Healing Tome", 0},
    {35, "Dark Crown", 0},       {39, "Magic Mirror", 0},    {40, "Electro Boots", 0},
    {41, "Lavaloon Puppet", 0},  {42, "Henchmen Puppet", 0}, {43, "Dark Orb", 0},
    {44, "Metal Pants", 0},      {47, "Noble Iron", 0},      {48, "Action Figure", 0},
    {49, "Meteor Staff", 0},     {50, "Frost Flake", 0},     {51, "Stick Horse", 0},
    {52, "Fire Heart", 0},       {53, "Rocket Backpack", 0}, {56, "Stun Blaster", 0},
    {57, "Flame Blower", 0},     {59, "Electro Fangs", 0},   {60, "Revenge Deck", 0},
    {61, "Portal Pendant", 0},
};

const Row kSpells[] = {
    {0, "Lightning Spell", 1},  {1, "Healing Spell", 2},     {2, "Rage Spell", 2},
    {3, "Jump Spell", 2},       {5, "Freeze Spell", 1},      {6, "Santa's Surprise", 2},
    {9, "Poison Spell", 1},     {10, "Earthquake Spell", 1}, {11, "Haste Spell", 1},
    {16, "Clone Spell", 3},     {17, "Skeleton Spell", 1},   {28, "Bat Spell", 1},
    {35, "Invisibility Spell", 1}, {53, "Recall Spell", 2},  {70, "Overgrowth Spell", 2},
    {73, "Bag of Frostmites", 1}, {98, "Revive Spell", 2},   {109, "Ice Block Spell", 1},
    {120, "Totem Spell", 1},    {123, "Angry Spell", 1},
};

// A name does not identify a troop. Baby Dragon is both id 23 with space 10 and id 41 with space
// 0, and YEETer is both 159 and 164, so lookups and comparisons have to go by id.
const Row kTroops[] = {
    {0, "Barbarian", 1},          {1, "Archer", 1},              {2, "Goblin", 1},
    {3, "Giant", 5},              {4, "Wall Breaker", 2},        {5, "Balloon", 5},
    {6, "Wizard", 4},             {7, "Healer", 14},             {8, "Dragon", 20},
    {9, "P.E.K.K.A", 25},         {10, "Minion", 2},             {11, "Hog Rider", 5},
    {12, "Valkyrie", 8},          {13, "Golem", 30},             {15, "Witch", 12},
    {17, "Lava Hound", 30},       {22, "Bowler", 6},             {23, "Baby Dragon", 10},
    {24, "Miner", 6},             {26, "Super Barbarian", 5},    {27, "Super Archer", 12},
    {28, "Super Wall Breaker", 8}, {29, "Super Giant", 10},      {30, "Ice Wizard", 4},
    {31, "Raged Barbarian", 0},   {32, "Sneaky Archer", 0},      {33, "Beta Minion", 0},
    {34, "Boxer Giant", 0},       {35, "Bomber", 0},             {36, "Power P.E.K.K.A", 0},
    {37, "Cannon Cart", 0},       {38, "Drop Ship", 0},          {41, "Baby Dragon", 0},
    {42, "Night Witch", 0},       {45, "Battle Ram", 4},         {47, "Royal Ghost", 8},
    {48, "Pumpkin Barbarian", 1}, {50, "Giant Skeleton", 20},    {51, "Wall Wrecker", 1},
    {52, "Battle Blimp", 1},      {53, "Yeti", 18},              {55, "Sneaky Goblin", 3},
    {56, "Super Miner", 24},      {57, "Rocket Balloon", 8},     {58, "Ice Golem", 15},
    {59, "Electro Dragon", 30},   {61, "Skeleton Barrel", 5},    {62, "Stone Slammer", 1},
    {63, "Inferno Dragon", 15},   {64, "Super Valkyrie", 20},    {65, "Dragon Rider", 25},
    {66, "Super Witch", 40},      {67, "M.E.C.H.A", 10},         {70, "Hog Glider", 0},
    {72, "Party Wizard", 4},      {75, "Siege Barracks", 1},     {76, "Ice Hound", 40},
    {80, "Super Bowler", 30},     {81, "Super Dragon", 40},      {82, "Headhunter", 6},
    {83, "Super Wizard", 10},     {84, "Super Minion", 12},      {87, "Log Launcher", 1},
    {91, "Flame Flinger", 1},     {92, "Battle Drill", 1},       {94, "Ram Rider", 12},
    {95, "Electro Titan", 32},    {97, "Apprentice Warden", 20}, {98, "Super Hog Rider", 12},
    {101, "Barcher", 3},          {102, "Witch Golem", 41},      {103, "Hog Wizard", 7},
    {104, "Lavaloon", 35},        {106, "Electrofire Wizard", 0}, {109, "Ruin Witch", 26},
    {110, "Root Rider", 20},      {118, "C.O.O.K.I.E", 10},      {119, "Firecracker", 10},
    {120, "Azure Dragon", 40},    {121, "Barbarian Kicker", 12}, {122, "Giant Thrower", 15},
    {123, "Druid", 16},           {125, "Broom Witch", 20},      {130, "Ice Minion", 4},
    {132, "Thrower", 16},         {135, "Troop Launcher", 1},    {136, "Debt Collector", 4},
    {142, "Snake Barrel", 8},     {147, "Super Yeti", 35},       {150, "Furnace", 18},
    {156, "Giant Giant", 50},     {157, "K.A.N.E", 75},          {158, "The Disarmer", 60},
    {159, "YEETer", 45},          {164, "YEETer", 45},           {165, "The Disarmer", 60},
    {167, "Meteor Golem", 40},    {177, "Meteor Golem", 40},     {188, "Sky Wagon", 1},
};

// A built-in table indexed by id, its names made once. The names are raw text over characters the
// table owns: copying one (every parsed unit carries its name) touches no reference count.
class Table {
public:
    // Sizes the vector by the highest id rather than by the row count, which makes find() a plain
    // index at the cost of empty slots. kPets has 12 rows and a highest id of 17, so it gets 18
    // slots, 6 of them empty. If two rows shared an id, the later one would win.
    template <size_t N>
    explicit Table(const Row (&rows)[N])
    {
        int top = 0;
        for (const Row &r : rows)
            top = std::max(top, r.id);
        m_units.resize(size_t(top) + 1);
        m_text.reserve(N);
        for (const Row &r : rows) {
            const QString name = QString::fromLatin1(r.name);
            // Each name gets its own heap array, so its characters stay at the same address even
            // if the vector holding the pointers moves.
            auto &chars = m_text.emplace_back(std::make_unique<QChar[]>(size_t(name.size())));
            std::copy(name.cbegin(), name.cend(), chars.get());
            // fromRawData does not copy the characters, so this name and its copies point into the
            // array above and must not outlive the table.
            m_units[size_t(r.id)] = ArmyCatalogUnit{QString::fromRawData(chars.get(), name.size()), r.space};
        }
    }
    // Returns null for an id below 0, past the highest one or in a gap. With the pets, 17 finds
    // Greedy Raven, while 5 (a gap) and 18 (past the end) give null. The range test has to come
    // before the slot is read.
    const ArmyCatalogUnit *find(qint64 id) const
    {
        if (id < 0 || id >= qint64(m_units.size()) || !m_units[size_t(id)])
            return nullptr;
        return &*m_units[size_t(id)];
    }

private:
    // Declared before m_units so that it is destroyed after it: the units' names point into these
    // arrays.
    std::vector<std::unique_ptr<QChar[]>> m_text;
    std::vector<std::optional<ArmyCatalogUnit>> m_units;
};

struct BuiltIn {
    Table heroes{kHeroes};
    Table pets{kPets};
    Table equipment{kEquipment};
    Table spells{kSpells};
    Table troops{kTroops};
};

// Built on the first call and constant from then on. The static lifetime is what lets row pointers
// and copied names refer to table memory after the lookup has returned.
const BuiltIn &builtInTables()
{
    static const BuiltIn tables;
    return tables;
}

// The overrides: replaced whole by apply(), read through snapshots.
std::mutex &extrasMutex()
{
    static std::mutex m;
    return m;
}
// Starts as an empty set rather than a null pointer, so readers can dereference it before any
// reply has been applied.
std::shared_ptr<const Maps> &extras()
{
    static std::shared_ptr<const Maps> current = std::make_shared<const Maps>();
    return current;
}

// A JSON integer that fits in 64 bits; reals such as 3.0 and texts do not count.
std::optional<qint64> jsonInteger(json::Element e)
{
    int64_t i = 0;
    if (e.is_int64() && e.get_int64().get(i) == simdjson::SUCCESS)
        return qint64(i);
    return std::nullopt;
}

} // namespace

const QHash<qint64, ArmyCatalogUnit> &ArmyCatalogExtras::troops()
{
    return extras()->troops;
}

const QHash<qint64, ArmyCatalogUnit> &ArmyCatalogExtras::spells()
{
    return extras()->spells;
}

const QHash<qint64, QString> &ArmyCatalogExtras::heroes()
{
    return extras()->heroes;
}

const QHash<qint64, QString> &ArmyCatalogExtras::pets()
{
    return extras()->pets;
}

const QHash<qint64, QString> &ArmyCatalogExtras::equipment()
{
    return extras()->equipment;
}

// The lock covers only the copying of the pointer. The caller then shares ownership, so its set
// stays alive and unchanged even when install() puts another in place.
std::shared_ptr<const ArmyCatalogExtras::Maps> ArmyCatalogExtras::snapshot()
{
    const std::lock_guard<std::mutex> lock(extrasMutex());
    return extras();
}

// A reply that read() rejects leaves the current overrides as they are.
void ArmyCatalogExtras::apply(json::Element reply)
{
    if (std::shared_ptr<const Maps> maps = read(reply))
        install(std::move(maps));
}

// Returns the set that was replaced. Handing it back also means that, if this was its last owner,
// its maps are freed after the lock is released. The argument must not be null, since catalog
// lookups dereference the set without a check.
std::shared_ptr<const ArmyCatalogExtras::Maps> ArmyCatalogExtras::install(std::shared_ptr<const Maps> maps)
{
    const std::lock_guard<std::mutex> lock(extrasMutex());
    std::swap(extras(), maps);
    return maps;
}

// Null means the reply has no usable list, which differs from an empty set: an "extras" array
// without valid rows still gives a set, and applying it clears all earlier overrides. Bad rows are
// skipped one by one without rejecting the rest.
std::shared_ptr<const ArmyCatalogExtras::Maps> ArmyCatalogExtras::read(json::Element reply)
{
    if (!reply.is_object())
        return nullptr;
    const json::Value list = json::member(reply, "extras");
    if (!json::isArray(list))
        return nullptr;

    auto next = std::make_shared<Maps>();
    for (json::Element row : json::objects(list)) {
        const json::Value idValue = json::member(row, "id");
        const json::Value nameValue = json::member(row, "name");
        const std::optional<qint64> id = idValue ? jsonInteger(*idValue) : std::nullopt;
        if (!id || !json::isString(nameValue))
            continue;
        // Kept as received, blanks included; only a blank name is refused.
        const QString name = json::toText(nameValue);
        if (name.trimmed().isEmpty())
            continue;
        const json::Value housingValue = json::member(row, "housingSpace");
        // A missing or non-integer housing space becomes 0 and the row is still kept.
        const qint64 housing = housingValue ? jsonInteger(*housingValue).value_or(0) : 0;

        // The category picks the map, so the same id can appear once in each. A repeated id within
        // a category keeps the last row, and a row with another category is dropped.
        const QString category = json::readText(row, "category");
        if (category == QLatin1String("troop"))
            next->troops.insert(*id, ArmyCatalogUnit{name, housing});
        else if (category == QLatin1String("spell"))
            next->spells.insert(*id, ArmyCatalogUnit{name, housing});
        else if (category == QLatin1String("hero"))
            next->heroes.insert(*id, name);
        else if (category == QLatin1String("pet"))
            next->pets.insert(*id, name);
        else if (category == QLatin1String("equipment"))
            next->equipment.insert(*id, name);
    }
    return next;
}

// The catalog keeps the set that was current at this moment. Using one catalog for a whole job
// gives consistent answers even if new overrides arrive meanwhile.
ArmyCatalog ArmyCatalog::current()
{
    return ArmyCatalog(ArmyCatalogExtras::snapshot());
}

// Uses one shared empty set, so every lookup falls through to the built-in tables whatever has
// been applied.
ArmyCatalog ArmyCatalog::builtIn()
{
    static const std::shared_ptr<const ArmyCatalogExtras::Maps> none = std::make_shared<const Maps>();
    return ArmyCatalog(none);
}

// An override replaces the whole row and is not merged with the built-in one: an override for id 8
// without a housing space yields 0, not Dragon's 20. The pointer may lead into this catalog's set,
// so it should be used only while the catalog lives.
const ArmyCatalogUnit *ArmyCatalog::troopRow(qint64 id) const
{
    if (!m_extras->troops.isEmpty()) {
        if (const auto it = m_extras->troops.constFind(id); it != m_extras->troops.cend())
            return &*it;
    }
    return builtInTables().troops.find(id);
}

const ArmyCatalogUnit *ArmyCatalog::spellRow(qint64 id) const
{
    if (!m_extras->spells.isEmpty()) {
        if (const auto it = m_extras->spells.constFind(id); it != m_extras->spells.cend())
            return &*it;
    }
    return builtInTables().spells.find(id);
}

namespace {

// The lookup shared by heroes, pets and equipment, with the same order and pointer lifetime as
// troopRow(). The emptiness test spares hashing the id when there are no overrides of that kind.
const QString *nameIn(const QHash<qint64, QString> &extras, const Table &table, qint64 id)
{
    if (!extras.isEmpty()) {
        if (const auto it = extras.constFind(id); it != extras.cend())
            return &*it;
    }
    const ArmyCatalogUnit *row = table.find(id);
    return row ? &row->name : nullptr;
}

// Turns a borrowed pointer into a value of its own, with null becoming an empty optional, so the
// result can outlive the catalog it came from.
template <typename T>
std::optional<T> copyOf(const T *p)
{
    return p ? std::optional<T>(*p) : std::nullopt;
}

} // namespace

const QString *ArmyCatalog::heroName(qint64 id) const
{
    return nameIn(m_extras->heroes, builtInTables().heroes, id);
}

const QString *ArmyCatalog::petName(qint64 id) const
{
    return nameIn(m_extras->pets, builtInTables().pets, id);
}

const QString *ArmyCatalog::equipmentName(qint64 id) const
{
    return nameIn(m_extras->equipment, builtInTables().equipment, id);
}

std::optional<ArmyCatalogUnit> ArmyCatalog::troop(qint64 id) const
{
    return copyOf(troopRow(id));
}

std::optional<ArmyCatalogUnit> ArmyCatalog::spell(qint64 id) const
{
    return copyOf(spellRow(id));
}

std::optional<QString> ArmyCatalog::hero(qint64 id) const
{
    return copyOf(heroName(id));
}

std::optional<QString> ArmyCatalog::pet(qint64 id) const
{
    return copyOf(petName(id));
}

std::optional<QString> ArmyCatalog::equipment(qint64 id) const
{
    return copyOf(equipmentName(id));
}

// The catalog here is a temporary that ends with the statement, so the result has to be a copy and
// not a row pointer. Each call takes a new snapshot under the lock, so two calls in a row may see
// different overrides.
std::optional<ArmyCatalogUnit> armyTroop(qint64 id)
{
    return ArmyCatalog::current().troop(id);
}

std::optional<ArmyCatalogUnit> armySpell(qint64 id)
{
    return ArmyCatalog::current().spell(id);
}

std::optional<QString> armyPetName(qint64 id)
{
    return ArmyCatalog::current().pet(id);
}

std::optional<QString> armyEquipmentName(qint64 id)
{
    return ArmyCatalog::current().equipment(id);
}
