/*
 * Parses army share codes into heroes, troops, spells and clan-castle units, and derives labels,
 * grouping keys, JSON and links from them. A parse scans the text once into per-thread scratch
 * lists, then fill builds those units into one reference-counted block of exactly the needed size.
 * The army's lists are runs that point into that block, so copying an army shares the units and
 * the last army to let go destroys them. Labels and keys are computed from the runs on request.
 * Parts of a code that do not match are skipped and do not fail the parse.
 */
#include "data/ranked/ranked_army.h"

#include "core/app_config.h"
#include "core/saturating.h"
#include "core/uri_component.h"

#include <QVarLengthArray>

#include <atomic>
#include <memory>
#include <new>
#include <utility>

#include <algorithm>
#include <limits>
#include <vector>

// The scanner's helpers have internal linkage, so that they inline into the parse.
namespace ranked_army_parse {
namespace {

bool isItemChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'x' || c == u'-';
}

// These letters open the other sections, so the first of them ends the hero section. The letters
// used inside a hero part, "m", "p" and "e", must stay out of this set.
bool endsHeroes(QChar c)
{
    return c == u'i' || c == u'd' || c == u'u' || c == u's';
}

// Copies the name out of the catalog, so a finished army no longer depends on the catalog pointer
// held in the scratch.
std::optional<QString> nameOf(const QString *name)
{
    return name ? std::optional<QString>(*name) : std::nullopt;
}

// A cursor over the content of one section.
class Scan {
public:
    // Only pointers are kept, so the text must outlive the scan.
    explicit Scan(QStringView text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    bool done() const { return m_at == m_end; }
    // Neither peek nor skip checks for the end, so done must be false before either is called.
    QChar peek() const { return *m_at; }
    void skip() { ++m_at; }
    bool take(char16_t c)
    {
        if (m_at != m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Consumes a run of ASCII digits; whether there was one.
    bool digits()
    {
        const QChar *from = m_at;
        // The unsigned subtraction wraps for characters below "0" to a huge value, so one
        // comparison rejects both sides of the digit range.
        while (m_at != m_end && unsigned(m_at->unicode()) - unsigned(u'0') <= 9)
            ++m_at;
        return m_at != from;
    }
    // Consumes a run of ASCII digits and reads it; false when the run is empty or beyond 64 bits.
    bool number(qint64 &out)
    {
        const QChar *from = m_at;
        qint64 value = 0;
        bool fits = true;
        for (; m_at != m_end; ++m_at) {
            const unsigned digit = unsigned(m_at->unicode()) - unsigned(u'0');
            if (digit > 9)
                break;
            // Once a step overflows, fits stays false and the arithmetic stops, but the loop still
            // consumes the remaining digits. The cursor therefore ends after the whole run even
            // when the number is refused.
            fits = fits && !__builtin_mul_overflow(value, qint64(10), &value) &&
                   !__builtin_add_overflow(value, qint64(digit), &value);
        }
        out = value;
        return m_at != from && fits;
    }
    // How far the cursor is into the text it was made over.
    qsizetype position(QStringView text) const { return m_at - text.data(); }

private:
    const QChar *m_at;
    const QChar *m_end;
};

// The units of one parse before they are built into the army's block, kept per thread so that
// their lists grow only the first times. Names point into the catalog.
struct RawItem {
    qint64 id = 0;
    qint64 count = 0;
    qint64 weight = 0;
    const QString *name = nullptr;
};

// The hero's pet and equipment are held inline with a count of two slots at most, matching the
// grammar read by heroPart.
struct RawHero {
    qint64 id = 0;
    const QString *name = nullptr;
    bool pet = false;
    RawItem petItem;
    int equipment = 0;
    RawItem eq[2];
};

struct Scratch {
    // Troops, spells, clan-castle troops, clan-castle spells.
    std::vector<RawItem> items[4];
    std::vector<RawHero> heroes;

    // Clearing a vector keeps its capacity, which is what lets later parses on the thread run
    // without growing the lists.
    void clear()
    {
        for (auto &list : items)
            list.clear();
        heroes.clear();
    }
};

// Each thread has one instance, shared by successive parses, so a parse must clear it first and
// must not start another parse while using it.
Scratch &scratch()
{
    thread_local Scratch s;
    return s;
}

// One hero part: id, optionally "m" and digits, "p" and a pet id, "e" and an equipment id with
// optionally "_" and a second one. A part that does not match in full, or whose numbers do not fit
// in 64 bits, is skipped.
void heroPart(QStringView part, const ArmyCatalog &catalog, std::vector<RawHero> &out)
{
    Scan scan(part);
    qint64 heroId = 0;
    if (!scan.number(heroId))
        return;
    // The digits after "m" are checked and then dropped; they are not kept in the hero.
    if (scan.take(u'm') && !scan.digits())
        return;
    // A parsed number cannot be negative, so -1 marks the absence of a pet and leaves 0 usable as
    // a pet id.
    qint64 petId = -1;
    if (scan.take(u'p') && !scan.number(petId))
        return;
    qint64 eq[2] = {0, 0};
    int equipment = 0;
    if (scan.take(u'e')) {
        if (!scan.number(eq[0]))
            return;
        equipment = 1;
        if (scan.take(u'_')) {
            if (!scan.number(eq[1]))
                return;
            equipment = 2;
        }
    }
    // Leftover text means the part did not match. The order is fixed, so "5m10p3e7_8" is accepted,
    // while "5e7p3" stops at "p" and is dropped.
    if (!scan.done())
        return;

    // The hero is added only now that the whole part has matched, so a rejected part leaves
    // nothing behind.
    RawHero &hero = out.emplace_back();
    hero.id = heroId;
    hero.name = catalog.heroName(heroId);
    if (petId >= 0) {
        hero.pet = true;
        hero.petItem = RawItem{petId, 1, 1, catalog.petName(petId)};
    }
    hero.equipment = equipment;
    for (int k = 0; k < equipment; ++k)
        hero.eq[k] = RawItem{eq[k], 1, 1, catalog.equipmentName(eq[k])};
}

// The heroes of a section's content: parts between "-", empty ones dropped.
void addHeroes(QStringView content, const ArmyCatalog &catalog, std::vector<RawHero> &out)
{
    qsizetype from = 0;
    // The loop runs one step past the last character so that the final part, which has no "-"
    // after it, is handled too.
    for (qsizetype k = 0; k <= content.size(); ++k) {
        if (k == content.size() || content[k] == u'-') {
            if (k > from)
                heroPart(content.mid(from, k - from), catalog, out);
            from = k + 1;
        }
    }
}

// The items of a section whose content starts at `text`: the longest run of digits, "x" and "-".
// Its parts between "-" count when they are exactly "count x id" with both numbers within 64 bits;
// empty ones are dropped. Returns where the content ends.
qsizetype addItems(QStringView text, std::vector<RawItem> &out, bool troops, const ArmyCatalog &catalog)
{
    Scan scan(text);
    while (!scan.done()) {
        if (scan.take(u'-'))
            continue;
        if (!isItemChar(scan.peek()))
            break;
        qint64 count = 0;
        qint64 id = 0;
        const bool countRead = scan.number(count);
        const bool idRead = scan.take(u'x') && scan.number(id);
        // A complete pair must be followed by the end, a "-" or a character outside the section.
        // "3x12" passes; "x5" lacks a count, "3x" lacks an id, and "3x12x4" has an "x" left over.
        if (!countRead || !idRead || !(scan.done() || scan.peek() == u'-' || !isItemChar(scan.peek()))) {
            // Skips the rest of the bad part up to its separator, so that a tail such as "x4" is
            // not read as a new item.
            while (!scan.done() && scan.peek() != u'-' && isItemChar(scan.peek()))
                scan.skip();
            continue;
        }
        const ArmyCatalogUnit *row = troops ? catalog.troopRow(id) : catalog.spellRow(id);
        // The weight starts as the plain count, which remains the value for ids the catalog does
        // not know or that have no positive housing space.
        RawItem &item = out.emplace_back(RawItem{id, count, count, row ? &row->name : nullptr});
        if (row && row->housingSpace > 0)
            item.weight = saturating::mul(count, row->housingSpace);
    }
    return scan.position(text);
}

} // namespace

// The units of one army in a single allocation: a counted header, the heroes, then every item
// (troops, spells, clan-castle troops and spells, the heroes' equipment).
class UnitBlock {
public:
    // Allocates room for the header and both arrays but constructs only the header, whose
    // reference count starts at one. The units are raw memory until fill constructs them.
    static UnitBlock *make(size_t heroes, size_t items)
    {
        const size_t bytes = itemsOffset(heroes) + items * sizeof(ParsedItem);
        return new (::operator new(bytes)) UnitBlock;
    }

    ParsedHero *heroes() { return reinterpret_cast<ParsedHero *>(reinterpret_cast<char *>(this) + heroesOffset()); }
    // The items lie behind the heroes, so the capacity passed here must be the hero count given to
    // make, or the address is wrong.
    ParsedItem *items(size_t heroCapacity)
    {
        return reinterpret_cast<ParsedItem *>(reinterpret_cast<char *>(this) + itemsOffset(heroCapacity));
    }
    // The units are constructed by the parse; the block destroys as many as were counted here.
    void built(size_t heroes, ParsedItem *items, size_t itemCount)
    {
        m_heroes = heroes;
        m_items = items;
        m_itemCount = itemCount;
    }

    // Hands over the block's initial reference without releasing any earlier block, so the army
    // must not hold one yet.
    static void attach(ParsedArmy &army, UnitBlock *block) { army.m_block = block; }
    static void ref(UnitBlock *block)
    {
        // Relaxed order is enough here, because the caller already holds a reference that keeps
        // the block alive.
        if (block)
            block->m_refs.fetch_add(1, std::memory_order_relaxed);
    }
    static void deref(UnitBlock *block)
    {
        // fetch_sub returns the previous value, so 1 identifies the last holder. The acquire and
        // release order makes the other holders' earlier use of the units happen before they are
        // destroyed.
        if (!block || block->m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        // The units go before the header, since their counts and the item pointer are read from
        // it.
        std::destroy_n(block->heroes(), block->m_heroes);
        std::destroy_n(block->m_items, block->m_itemCount);
        block->~UnitBlock();
        ::operator delete(block);
    }

private:
    // Rounds n up to a multiple of a: 20 with an alignment of 8 gives (20 + 7) / 8 * 8 = 24.
    static constexpr size_t alignUp(size_t n, size_t a) { return (n + a - 1) / a * a; }
    static constexpr size_t heroesOffset() { return alignUp(sizeof(UnitBlock), alignof(ParsedHero)); }
    static constexpr size_t itemsOffset(size_t heroes)
    {
        return alignUp(heroesOffset() + heroes * sizeof(ParsedHero), alignof(ParsedItem));
    }
    // Plain operator new promises only the default alignment, so a unit type that needed more
    // could not be placed in the block.
    static_assert(alignof(ParsedHero) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    static_assert(alignof(ParsedItem) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    std::atomic<int> m_refs{1};
    size_t m_heroes = 0;
    ParsedItem *m_items = nullptr;
    size_t m_itemCount = 0;
};

namespace {

ParsedItem *build(ParsedItem *at, const RawItem &raw)
{
    return new (at) ParsedItem{raw.id, nameOf(raw.name), raw.count,
                               raw.weight};
}

// Builds the scratch units into the army's block.
void fill(const Scratch &s, ParsedArmy &army)
{
    size_t units = 0;
    for (const auto &list : s.items)
        units += list.size();
    // Equipment takes slots in the item array, but a pet is stored inside its hero and is not
    // counted.
    for (const RawHero &h : s.heroes)
        units += size_t(h.equipment);
    UnitBlock *block = UnitBlock::make(s.heroes.size(), units);
    UnitBlock::attach(army, block);
    ParsedItem *const items = block->items(s.heroes.size());
    ParsedItem *at = items;
    // Each run takes the next slots of the one array. Two troops, one spell and a hero with two
    // equipments use slots 0 to 1, 2, and 3 to 4.
    const auto run = [&](const std::vector<RawItem> &list) {
        ParsedItem *begin = at;
        for (const RawItem &raw : list)
            build(at++, raw);
        return ParsedItems(begin, qsizetype(list.size()));
    };
    army.troops = run(s.items[0]);
    army.spells = run(s.items[1]);
    army.clanCastleTroops = run(s.items[2]);
    army.clanCastleSpells = run(s.items[3]);
    ParsedHero *heroes = block->heroes();
    for (size_t k = 0; k < s.heroes.size(); ++k) {
        const RawHero &from = s.heroes[k];
        ParsedHero *hero = new (heroes + k) ParsedHero;
        hero->id = from.id;
        if (from.name)
            hero->name = *from.name;
        if (from.pet)
            hero->pet = ParsedItem{from.petItem.id,
                                   nameOf(from.petItem.name), 1, 1};
        ParsedItem *begin = at;
        for (int e = 0; e < from.equipment; ++e)
            build(at++, from.eq[e]);
        hero->equipment = ParsedItems(begin, from.equipment);
    }
    army.heroes = ParsedRun<ParsedHero>(heroes, qsizetype(s.heroes.size()));
    // The counts are stored after the last unit has been constructed, so that deref destroys
    // exactly the units that exist.
    block->built(s.heroes.size(), items, size_t(at - items));
}

// Whether a goes before b in weight order: heavier first, ties by id ascending.
bool heavier(const ParsedItem &a, const ParsedItem &b)
{
    if (a.weight != b.weight)
        return a.weight > b.weight;
    return a.id < b.id;
}

// The first two troops of the weight order (a stable sort's first two), without sorting a copy.
struct TopTwo {
    const ParsedItem *first = nullptr;
    const ParsedItem *second = nullptr;
};

// The pointers refer to the given run and are null where it has too few troops. For weights 50,
// 80, 60 the first becomes 50, then 80 pushes 50 to second place, and finally 60 replaces 50.
TopTwo topTwo(const ParsedItems &troops)
{
    TopTwo top;
    for (const ParsedItem &item : troops) {
        if (!top.first || heavier(item, *top.first)) {
            top.second = top.first;
            top.first = &item;
        } else if (!top.second || heavier(item, *top.second)) {
            top.second = &item;
        }
    }
    return top;
}

template <typename Items>
json::Ordered itemsJson(const Items &items)
{
    json::Ordered out = json::Ordered::array();
    for (const ParsedItem &item : items)
        out.push_back(item.toJson());
    return out;
}

// Makes the key independent of the order in the code by sorting on id: 2 of id 7 and 1 of id 3
// give "1x3-2x7". Only pointers are sorted, so the army keeps its own order.
QString itemsKey(const ParsedItems &items)
{
    QVarLengthArray<const ParsedItem *, 8> sorted;
    for (const ParsedItem &item : items)
        sorted.append(&item);
    std::stable_sort(sorted.begin(), sorted.end(), [](const ParsedItem *a, const ParsedItem *b) { return a->id < b->id; });
    QString out;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i)
            out += QLatin1Char('-');
        out += QString::number(sorted[i]->count) + QLatin1Char('x') + QString::number(sorted[i]->id);
    }
    return out;
}

} // namespace
} // namespace ranked_army_parse

using namespace ranked_army_parse;

// The copied runs point into the same block, so the copy needs its own reference to keep the units
// alive.
ParsedArmy::ParsedArmy(const ParsedArmy &other)
    : heroes(other.heroes), troops(other.troops), spells(other.spells), clanCastleTroops(other.clanCastleTroops),
      clanCastleSpells(other.clanCastleSpells), m_block(other.m_block)
{
    UnitBlock::ref(m_block);
}

// The source is left empty with a null block, so its destructor releases nothing and the reference
// count does not change.
ParsedArmy::ParsedArmy(ParsedArmy &&other) noexcept
    : heroes(std::exchange(other.heroes, {})), troops(std::exchange(other.troops, {})),
      spells(std::exchange(other.spells, {})), clanCastleTroops(std::exchange(other.clanCastleTroops, {})),
      clanCastleSpells(std::exchange(other.clanCastleSpells, {})), m_block(std::exchange(other.m_block, nullptr))
{
}

ParsedArmy &ParsedArmy::operator=(const ParsedArmy &other)
{
    if (this != &other) {
        // The copy takes its reference before the move assignment releases the old block.
        ParsedArmy copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ParsedArmy &ParsedArmy::operator=(ParsedArmy &&other) noexcept
{
    if (this != &other) {
        // The old block is released first. If both armies share it, the reference held by the
        // other one keeps it alive through the transfer.
        UnitBlock::deref(m_block);
        heroes = std::exchange(other.heroes, {});
        troops = std::exchange(other.troops, {});
        spells = std::exchange(other.spells, {});
        clanCastleTroops = std::exchange(other.clanCastleTroops, {});
        clanCastleSpells = std::exchange(other.clanCastleSpells, {});
        m_block = std::exchange(other.m_block, nullptr);
    }
    return *this;
}

ParsedArmy::~ParsedArmy()
{
    UnitBlock::deref(m_block);
}

// A unit the catalog does not know is shown by its id, for example "#12".
QString ParsedItem::display() const
{
    return name ? *name : QLatin1Char('#') + QString::number(id);
}

json::Ordered ParsedItem::toJson() const
{
    json::Ordered out = json::Ordered::object();
    out["id"] = id;
    out["name"] = name ? json::Ordered(name->toStdString()) : json::Ordered(nullptr);
    out["count"] = count;
    return out;
}

json::Ordered ParsedHero::toJson() const
{
    json::Ordered out = json::Ordered::object();
    out["id"] = id;
    out["name"] = name ? json::Ordered(name->toStdString()) : json::Ordered(nullptr);
    out["pet"] = pet ? pet->toJson() : json::Ordered(nullptr);
    out["equipment"] = itemsJson(equipment);
    return out;
}

// Sorts a copy, so the order from the code stays untouched. Its first two entries are the ones
// topTwo finds.
QList<ParsedItem> ParsedArmy::troopsByWeight() const
{
    QList<ParsedItem> out = troops.toList();
    std::stable_sort(out.begin(), out.end(), heavier);
    return out;
}

// Names the army after its heaviest one or two troops; the heaviest comes first.
QString ParsedArmy::label() const
{
    const TopTwo top = topTwo(troops);
    if (!top.first)
        return QStringLiteral("Sem tropas");
    QString out = top.first->display();
    if (top.second)
        out += QStringLiteral(" + ") + top.second->display();
    return out;
}

// Puts the two top ids in ascending order, so armies with the same pair share a key whichever is
// heavier: 7 before 3 and 3 before 7 both give "3+7". Without troops the key is empty.
QString ParsedArmy::familyKey() const
{
    const TopTwo top = topTwo(troops);
    if (!top.first)
        return QString();
    if (!top.second)
        return QString::number(top.first->id);
    const auto [low, high] = std::minmax(top.first->id, top.second->id);
    return QString::number(low) + QLatin1Char('+') + QString::number(high);
}

// Unlike familyKey, this keeps the weight order, so 7 ahead of 3 gives "style:7+3" and the reverse
// gives "style:3+7". Without troops only the prefix remains.
QString ParsedArmy::styleKey() const
{
    const TopTwo top = topTwo(troops);
    QString out = QStringLiteral("style:");
    if (top.first)
        out += QString::number(top.first->id);
    if (top.second)
        out += QLatin1Char('+') + QString::number(top.second->id);
    return out;
}

// Identifies the army by heroes, pets, equipment, troops and spells with their counts, regardless
// of the order in the code; clan-castle units are not part of it. Hero 1 with pet 4 and equipment
// 9 and 2, five of troop 7 and one of spell 3 give "h1p4e2_9u5x7s1x3".
QString ParsedArmy::compositionKey() const
{
    QVarLengthArray<const ParsedHero *, 4> sorted;
    for (const ParsedHero &h : heroes)
        sorted.append(&h);
    std::stable_sort(sorted.begin(), sorted.end(), [](const ParsedHero *a, const ParsedHero *b) { return a->id < b->id; });
    QString out = QStringLiteral("h");
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const ParsedHero &h = *sorted[i];
        if (i)
            out += QLatin1Char('-');
        out += QString::number(h.id) + QLatin1Char('p');
        // The letters "p" and "e" are written even when nothing follows, which keeps a missing pet
        // distinct from a missing equipment.
        if (h.pet)
            out += QString::number(h.pet->id);
        out += QLatin1Char('e');
        qint64 eq[2] = {0, 0};
        const qsizetype n = std::min<qsizetype>(h.equipment.size(), 2);
        for (qsizetype k = 0; k < n; ++k)
            eq[k] = h.equipment[k].id;
        // Equipment is ordered by id, so the two slots can be swapped without changing the key.
        if (n == 2 && eq[1] < eq[0])
            std::swap(eq[0], eq[1]);
        for (qsizetype k = 0; k < n; ++k) {
            if (k)
                out += QLatin1Char('_');
            out += QString::number(eq[k]);
        }
    }
    out += QLatin1Char('u') + itemsKey(troops) + QLatin1Char('s') + itemsKey(spells);
    return out;
}

// Returns a copy of the heaviest troop, so the result does not depend on the army staying alive.
std::optional<ParsedItem> ParsedArmy::mainTroop() const
{
    const TopTwo top = topTwo(troops);
    if (!top.first)
        return std::nullopt;
    return *top.first;
}

json::Ordered ParsedArmy::toJson() const
{
    json::Ordered out = json::Ordered::object();
    json::Ordered heroList = json::Ordered::array();
    for (const ParsedHero &h : heroes)
        heroList.push_back(h.toJson());
    out["heroes"] = std::move(heroList);
    out["troops"] = itemsJson(troops);
    out["spells"] = itemsJson(spells);
    out["clanCastleTroops"] = itemsJson(clanCastleTroops);
    out["clanCastleSpells"] = itemsJson(clanCastleSpells);
    return out;
}

std::optional<ParsedArmy> parseArmyCode(const std::optional<QString> &code)
{
    return parseArmyCode(code, ArmyCatalog::current());
}

std::optional<ParsedArmy> parseArmyCode(const std::optional<QString> &code, const ArmyCatalog &catalog)
{
    if (!code)
        return std::nullopt;
    return parseArmyCode(*code, catalog);
}

std::optional<ParsedArmy> parseArmyCode(const QString &code, const ArmyCatalog &catalog)
{
    std::optional<ParsedArmy> out;
    const QStringView text(code);
    // all_of is true for an empty range, so an empty code takes this exit as well as a blank one.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return out;
    Scratch &parts = scratch();
    parts.clear();
    qsizetype pos = 0;
    // Reads section by section: a known letter hands its content to the matching helper, and other
    // characters are stepped over. A letter that occurs twice appends to the same list.
    while (pos < text.size()) {
        const QChar letter = text[pos];
        qsizetype end = pos + 1;
        if (letter == u'h') {
            while (end < text.size() && !endsHeroes(text[end]))
                ++end;
            if (end == pos + 1) {
                ++pos;
                continue;
            }
            addHeroes(text.mid(pos + 1, end - pos - 1), catalog, parts.heroes);
        } else if (letter == u'i' || letter == u'd' || letter == u'u' || letter == u's') {
            const QStringView content = text.mid(pos + 1);
            // The helper returns a length relative to the content, which begins at end, so adding
            // it gives the position after the section.
            if (letter == u'i')
                end += addItems(content, parts.items[2], true, catalog);
            else if (letter == u'd')
                end += addItems(content, parts.items[3], false, catalog);
            else if (letter == u'u')
                end += addItems(content, parts.items[0], true, catalog);
            else
                end += addItems(content, parts.items[1], false, catalog);
            if (end == pos + 1) {
                ++pos;
                continue;
            }
        } else {
            ++pos;
            continue;
        }
        pos = end;
    }
    // Clan-castle units alone do not make an army; at least one hero, troop or spell is required.
    if (parts.heroes.empty() && parts.items[0].empty() && parts.items[1].empty())
        return out;
    // emplace creates the army without a block, which is the state fill needs to attach a new one.
    fill(parts, out.emplace());
    return out;
}

// The code is encoded because it becomes the value of a query parameter.
QString armyLink(const QString &code)
{
    return AppConfig::gameLinkBase() + QStringLiteral("/en?action=CopyArmy&army=") + uri_component::encode(code);
}

bool isArmyLink(const QString &link)
{
    const QString base = AppConfig::gameLinkBase();
    if (!link.startsWith(base) || link.size() == base.size())
        return false;
    // The base must be followed by a path or a query, so a longer host name that merely starts
    // with the same text is refused. A link made by armyLink continues with "/" and passes.
    const QChar next = link[base.size()];
    return next == u'/' || next == u'?';
}
