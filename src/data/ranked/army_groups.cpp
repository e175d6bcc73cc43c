/*
 * Sorts community armies into families and works out what sets each member apart from the first
 * one of its family. groupArmies parses every share code, picks a key, and calls armyChanges
 * against the first variation already stored under that key. armyChanges nets troops and spells by
 * id and compares heroes by presence, pet and equipment. Order matters throughout: the first entry
 * of a family is the baseline and supplies the label, and ranks are given after the optional sort.
 */
#include "data/ranked/army_groups.h"

#include "core/saturating.h"
#include "data/engines/ordered_map.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace army_groups_detail {

// Adds the counts of the "to" list and subtracts those of the "from" list per id, so repeated
// items merge before they are compared. With 3 of a troop before and 5 now the delta is 2; an item
// missing from "to" ends at minus its old count.
QList<ArmyChange> itemChanges(ArmyChangeKind kind, const ParsedItems &from, const ParsedItems &to)
{
    struct Tally {
        qint64 delta = 0;
        QString name;
        bool named = false; // a name of the "to" list, which wins
    };
    OrderedMap<qint64, Tally> tallies;
    for (const ParsedItem &item : to) {
        Tally &t = tallies[item.id];
        t.delta = saturating::add(t.delta, item.count);
        if (!t.named) {
            t.name = item.display();
            t.named = true;
        }
    }
    for (const ParsedItem &item : from) {
        Tally &t = tallies[item.id];
        t.delta = saturating::sub(t.delta, item.count);
        // A name from the old list is used just for items the new list lacks; a later duplicate
        // may still fill in a name that came out empty.
        if (!t.named && t.name.isEmpty())
            t.name = item.display();
    }
    QList<ArmyChange> out;
    for (const auto &[id, t] : tallies) {
        if (t.delta != 0)
            out.append(ArmyChange{kind, t.name, t.delta, true});
    }
    // Additions come before removals, then larger amounts first, then names: +3, +1, −4, −2.
    std::stable_sort(out.begin(), out.end(), [](const ArmyChange &a, const ArmyChange &b) {
        const bool addA = a.delta > 0;
        const bool addB = b.delta > 0;
        if (addA != addB)
            return addA;
        // The saturating subtraction gives the absolute value without overflowing on the smallest
        // qint64, which has no positive counterpart.
        const qint64 absA = a.delta > 0 ? a.delta : saturating::sub(0, a.delta);
        const qint64 absB = b.delta > 0 ? b.delta : saturating::sub(0, b.delta);
        if (absA != absB)
            return absA > absB;
        return a.name < b.name;
    });
    return out;
}

// As an optional, two heroes without a pet compare equal, while a hero without one differs from a
// hero with any pet.
std::optional<qint64> petId(const ParsedHero &h)
{
    return h.pet ? std::optional<qint64>(h.pet->id) : std::nullopt;
}

bool hasEquipment(const ParsedHero &h, qint64 id)
{
    return std::any_of(h.equipment.cbegin(), h.equipment.cend(), [id](const ParsedItem &e) { return e.id == id; });
}

// The extras of `a` against `b`: its pet when the pets differ, then its equipment that `b` lacks.
void heroExtras(const ParsedHero &a, const ParsedHero &b, qint64 delta, QList<ArmyChange> &out)
{
    // When `a` has no pet nothing is added here; the call with the heroes swapped reports the pet
    // that the other one had.
    if (petId(a) != petId(b) && a.pet)
        out.append(ArmyChange{ArmyChangeKind::hero, a.pet->display(), delta, false});
    QSet<qint64> seen;
    for (const ParsedItem &e : a.equipment) {
        if (hasEquipment(b, e.id) || seen.contains(e.id))
            continue;
        seen.insert(e.id);
        out.append(ArmyChange{ArmyChangeKind::hero, e.display(), delta, false});
    }
}

// Returns the first hero with the id as a pointer into the given run, so the run must outlive its
// use.
const ParsedHero *heroById(const ParsedRun<ParsedHero> &heroes, qint64 id)
{
    for (const ParsedHero &h : heroes) {
        if (h.id == id)
            return &h;
    }
    return nullptr;
}

// Four passes fix the order: heroes added, extras gained by heroes in both armies, heroes removed,
// extras lost. A hero that was added or removed is one line, without its pet and equipment.
QList<ArmyChange> heroChanges(const ParsedRun<ParsedHero> &from, const ParsedRun<ParsedHero> &to)
{
    QList<ArmyChange> out;
    auto heroName = [](const ParsedHero &h) { return h.name ? *h.name : QLatin1Char('#') + QString::number(h.id); };
    for (const ParsedHero &h : to) {
        if (!heroById(from, h.id))
            out.append(ArmyChange{ArmyChangeKind::hero, heroName(h), 1, false});
    }
    for (const ParsedHero &h : to) {
        if (const ParsedHero *old = heroById(from, h.id))
            heroExtras(h, *old, 1, out);
    }
    for (const ParsedHero &h : from) {
        if (!heroById(to, h.id))
            out.append(ArmyChange{ArmyChangeKind::hero, heroName(h), -1, false});
    }
    for (const ParsedHero &h : to) {
        // The arguments are swapped against the second pass, so what the old hero had and the new
        // one lacks is listed with −1.
        if (const ParsedHero *old = heroById(from, h.id))
            heroExtras(*old, h, -1, out);
    }
    return out;
}

} // namespace army_groups_detail

QString ArmyChange::text() const
{
    const QString sign = delta >= 1 ? QStringLiteral("+") : QString(QChar(0x2212));
    if (!hasCount)
        return sign + name;
    const qint64 amount = delta >= 0 ? delta : saturating::sub(0, delta);
    return sign + QString::number(amount) + QLatin1Char(' ') + name;
}

qint64 ArmyGroup::attacks() const
{
    qint64 sum = 0;
    for (const ArmyVariation &v : variations)
        sum = saturating::add(sum, v.entry.attacks);
    return sum;
}

// Weighting keeps a rarely used variation from counting as much as a popular one: rates of 50 over
// 10 attacks and 100 over 30 give 3500 / 40 = 87.5.
double ArmyGroup::threeStarRate() const
{
    double weighted = 0;
    double total = 0;
    for (const ArmyVariation &v : variations) {
        weighted += v.entry.threeStarRate * double(v.entry.attacks);
        total += double(v.entry.attacks);
    }
    return total == 0 ? 0.0 : weighted / total;
}

QString ArmyGroup::label() const
{
    if (variations.isEmpty())
        return QString();
    const ArmyVariation &first = variations.first();
    return first.army ? first.army->label() : first.entry.label;
}

namespace army_groups {

QList<ArmyGroup> groupArmies(const QList<CommunityArmyEntry> &entries, bool sortByAttacks)
{
    OrderedMap<QString, QList<ArmyVariation>> byKey;
    for (const CommunityArmyEntry &entry : entries) {
        std::optional<ParsedArmy> army = parseArmyCode(entry.shareCode);
        // An entry whose code does not parse, or parses without troops, has no troops to form a
        // family from and is grouped with entries of the same label.
        const QString key = army && !army->troops.isEmpty() ? army->familyKey()
                                                             : QStringLiteral("label:") + entry.label;
        QList<ArmyVariation> &list = byKey[key];
        QList<ArmyChange> changes;
        // The comparison has to come before the append below, which moves the army away. The first
        // entry of a key finds an empty list and so keeps no changes.
        if (!list.isEmpty() && list.first().army && army)
            changes = armyChanges(*list.first().army, *army);
        list.append(ArmyVariation{entry, std::move(army), std::move(changes)});
    }
    QList<ArmyGroup> groups;
    for (const auto &[key, variations] : byKey)
        groups.append(ArmyGroup{0, variations});
    if (sortByAttacks) {
        std::stable_sort(groups.begin(), groups.end(),
                         [](const ArmyGroup &a, const ArmyGroup &b) { return a.attacks() > b.attacks(); });
    }
    // Ranks follow the final order, so this has to stay after the sort.
    for (qsizetype i = 0; i < groups.size(); ++i)
        groups[i].rank = i + 1;
    return groups;
}

QList<ArmyChange> armyChanges(const ParsedArmy &from, const ParsedArmy &to)
{
    using namespace army_groups_detail;
    QList<ArmyChange> out = itemChanges(ArmyChangeKind::troop, from.troops, to.troops);
    out += itemChanges(ArmyChangeKind::spell, from.spells, to.spells);
    out += heroChanges(from.heroes, to.heroes);
    return out;
}

} // namespace army_groups
