/*
 * Turns war records into a flat list of attacks, each tied to its place in the clan's order, and
 * derives statistics, roles, advice and a suggested order from that list. The conversion filters
 * out wars that don't fit; the analyses then split the attacks by team size and build one result
 * per size, since place 5 closes a war of 5 but is in the middle of a war of 10. Grouping is done
 * on pointers into the attack list, so the list has to stay alive and unchanged during an
 * analysis, while the results hold values only. Labels and tips come from a constant table filled
 * in at the end.
 */
#include "data/engines/attack_order.h"

#include "core/l10n.h"
#include "data/engines/tolerance.h"
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "data/models/recent_clan_war.h"
#include "data/models/recent_player_war.h"

#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// Each entry holds its texts in the order Portuguese, English, Spanish, the same order that
// ordinal passes to L10n::tr. A swapped pair would compile and show the wrong language.
constexpr KeyedText kTexts[] = {
    {"tip.opener",
     {"Abrindo, você ataca sem referência e com menos tempo para estudar: chegue com a base já estudada e "
      "use "
      "o exército em que tem mais confiança.",
      "As the opener you attack with no reference and less time to scout: come in with the base already "
      "studied and use the army you trust most.",
      "Abriendo, atacas sin referencia y con menos tiempo para estudiar: llega con la base ya estudiada y "
      "usa "
      "el ejército en el que más confías."}},
    {"tip.closer",
     {"Fechando, a base costuma ser a mais difícil: use o tempo a mais para planejar o ataque e treine esse "
      "tipo de base em amistosos.",
      "As the closer you usually get the hardest base: use the extra time to plan the attack and practice "
      "that kind of base in friendlies.",
      "Cerrando, la base suele ser la más difícil: usa el tiempo extra para planear el ataque y entrena ese "
      "tipo de base en amistosos."}},
    {"tip.middle",
     {"No meio, a pressão é garantir o resultado: prefira o plano mais seguro, que garanta ao menos 2★ com "
      "destruição alta.",
      "In the middle the pressure is to secure the result: go for the safest plan, one that guarantees at "
      "least 2★ with high destruction.",
      "En el medio la presión es asegurar el resultado: prefiere el plan más seguro, que garantice al menos "
      "2★ con destrucción alta."}},
    {"role.opener", {"Abertura", "Opener", "Apertura"}},
    {"role.middle", {"Meio", "Middle", "Medio"}},
    {"role.closer", {"Fechamento", "Closer", "Cierre"}},
};

// Runs at compile time only, so the key has to be a constant expression; a key held in a runtime
// variable does not compile.
consteval TextTriple tx(std::string_view key)
{
    return text_fill::lookup(kTexts, key);
}

// Trimmed, upper case, "#" in front when missing; nothing else changes.
QString slotTag(const QString &tag)
{
    // " abc1 " becomes "#ABC1". An empty tag becomes a lone "#", so attacks without a tag are
    // grouped as one player.
    QString t = tag.trimmed().toUpper();
    if (!t.startsWith(QLatin1Char('#')))
        t.prepend(QLatin1Char('#'));
    return t;
}

// Copies the war's key, date and size into the attack, so that later steps can group and filter
// attacks without going back to the war.
SlotAttack slotAttackOf(const QString &warKey, const QDateTime &date, qint64 teamSize, const QString &tag,
                        const QString &name, const std::optional<QString> &army, const WarAttackDetail &d)
{
    SlotAttack a;
    a.tag = slotTag(tag);
    a.name = name;
    a.warKey = warKey;
    a.date = date;
    a.teamSize = teamSize;
    a.clanOrder = d.clanOrder;
    a.clanAttackCount = d.clanAttackCount;
    a.stars = d.stars;
    a.destruction = d.destructionPercentage;
    // Negative durations, like negative map positions below, are stored as 0, which SlotStats::of
    // treats as unknown and leaves out of its averages.
    a.duration = std::max<qint64>(0, d.duration);
    a.newStars = d.newStars;
    a.defenderMapPosition = std::max<qint64>(0, d.defenderMapPosition);
    a.army = army;
    return a;
}

// The pointers refer to the elements of the given list: they dangle once it is destroyed, and may
// do so once it is changed.
QList<const SlotAttack *> pointersTo(const QList<SlotAttack> &attacks)
{
    QList<const SlotAttack *> out;
    out.reserve(attacks.size());
    for (const SlotAttack &a : attacks)
        out.append(&a);
    return out;
}

// A war comes up once per attack, so its key goes through a set: five attacks from one war count
// as 1.
qint64 distinctWars(std::span<const SlotAttack *const> attacks)
{
    QSet<QString> keys;
    for (const SlotAttack *a : attacks)
        keys.insert(a->warKey);
    return keys.size();
}

// Gives an entry for each slot from 1 to teamSize, with zeros where nobody attacked, so slot s is
// at index s - 1. Attacks with an order outside that range are left out here, though the overall
// figures still count them.
QList<SlotStats> slotsOf(std::span<const SlotAttack *const> attacks, qint64 teamSize)
{
    QList<SlotStats> list;
    for (qint64 s = 1; s <= teamSize; ++s) {
        QList<const SlotAttack *> at;
        for (const SlotAttack *a : attacks)
            if (a->clanOrder == s)
                at.append(a);
        list.append(SlotStats::of(s, at));
    }
    return list;
}

// The player's statistics by slot, slots in order of first appearance.
OrderedMap<qint64, SlotStats> bySlot(std::span<const SlotAttack *const> attacks)
{
    OrderedMap<qint64, QList<const SlotAttack *>> groups;
    for (const SlotAttack *a : attacks)
        groups[a->clanOrder].append(a);
    OrderedMap<qint64, SlotStats> out;
    // Unlike in slotsOf, a slot without attacks gets no entry, so looking one up can find nothing.
    for (const auto &[slot, group] : groups)
        out[slot] = SlotStats::of(slot, group);
    return out;
}

// Groups by slot, then by army, and ranks the armies inside each slot.
ArmiesBySlot armiesOf(std::span<const SlotAttack *const> attacks)
{
    OrderedMap<qint64, OrderedMap<QString, QList<const SlotAttack *>>> groups;
    for (const SlotAttack *a : attacks) {
        // An attack with no known army can't be credited to one; it still counts in the slot's
        // other statistics.
        if (!a->army || a->army->isEmpty())
            continue;
        groups[a->clanOrder][*a->army].append(a);
    }
    ArmiesBySlot out;
    for (const auto &[slot, byArmy] : groups) {
        QList<ArmyAtSlot> list;
        // With a single attack the rate of triples could only be 0 or 1, so an army needs two at
        // the same slot to be listed.
        for (const auto &[army, group] : byArmy)
            if (group.size() >= 2)
                list.append(ArmyAtSlot{army, SlotStats::of(slot, group)});
        // A slot whose armies were all used once is dropped, so a slot that is present has a list
        // with at least one army.
        if (list.isEmpty())
            continue;
        // The rate of triples decides first and efficiency breaks ties: 2 triples in 3 attacks
        // (0.67) rank above 1 in 2 (0.5), whatever their efficiency.
        std::stable_sort(list.begin(), list.end(), [](const ArmyAtSlot &x, const ArmyAtSlot &y) {
            if (x.stats.threeRate() != y.stats.threeRate())
                return x.stats.threeRate() > y.stats.threeRate();
            return x.stats.efficiency > y.stats.efficiency;
        });
        out[slot] = list;
    }
    return out;
}

// Returns copies. The callers pass the result straight into an analysis, where the temporary lives
// until that call returns and so outlasts the pointers taken into it.
QList<SlotAttack> ofTeamSize(const QList<SlotAttack> &attacks, qint64 teamSize)
{
    QList<SlotAttack> out;
    for (const SlotAttack &a : attacks)
        if (a.teamSize == teamSize)
            out.append(a);
    return out;
}

PlayerOrderAnalysis playerAnalysis(const QList<SlotAttack> &attacks, qint64 teamSize)
{
    const QList<const SlotAttack *> all = pointersTo(attacks);
    PlayerOrderAnalysis p;
    p.teamSize = teamSize;
    p.wars = distinctWars(all);
    p.slotStats = slotsOf(all, teamSize);
    // Slot 0 marks figures that belong to no single place; the role figures below use it too.
    p.overall = SlotStats::of(0, all);
    for (const OrderRole role : {OrderRole::opener, OrderRole::middle, OrderRole::closer}) {
        QList<const SlotAttack *> inRole;
        // The role comes from the number of attacks the clan made, not from the team size: the 4th
        // of 4 attacks in a war of 5 is a closer here, yet is counted under slot 4 above.
        for (const SlotAttack *a : all)
            if (a->role() == role)
                inRole.append(a);
        if (!inRole.isEmpty())
            p.roles[role] = SlotStats::of(0, inRole);
    }
    // Only slots with two attacks or more compete for best and worst, so one lucky or failed
    // attack can't decide either.
    QList<SlotStats> eligible;
    for (const SlotStats &s : p.slotStats)
        if (s.attacks >= 2)
            eligible.append(s);
    // The stable sort keeps equal slots in ascending order, so on a tie the lowest slot becomes
    // the best and the highest the worst.
    std::stable_sort(eligible.begin(), eligible.end(),
                     [](const SlotStats &x, const SlotStats &y) { return x.efficiency > y.efficiency; });
    // Best and worst are set together or not at all. Efficiencies of 2.9 and 2.5 differ by 0.4 and
    // set both; 2.8 and 2.7 differ by 0.1 and leave both empty.
    if (eligible.size() >= 2 && tolerance::geq(eligible.first().efficiency - eligible.last().efficiency, 0.25)) {
        p.best = eligible.first();
        p.worst = eligible.last();
    }
    p.armies = armiesOf(all);
    return p;
}

// Groups the attacks by player, rebuilds the order of the latest war, and suggests a better one
// for the same roster when there is enough data.
ClanOrderAnalysis clanAnalysis(const QList<SlotAttack> &attacks, qint64 teamSize)
{
    const QList<const SlotAttack *> all = pointersTo(attacks);
    ClanOrderAnalysis c;
    c.teamSize = teamSize;
    OrderedMap<QString, QList<const SlotAttack *>> byPlayer;
    for (const SlotAttack *a : all) {
        // Insert replaces the earlier value, so a player who changed name keeps the one from the
        // last attack in the list.
        c.names.insert(a->tag, a->name);
        byPlayer[a->tag].append(a);
    }
    for (const auto &[tag, group] : byPlayer)
        c.players[tag] = bySlot(group);

    // est: (S + 2m) / (k + 2) over the player's attacks, S and k at the slot, m the player's mean.
    const auto est = [&](const QString &tag, qint64 slot, auto value) {
        const auto *group = byPlayer.find(tag);
        if (!group || group->isEmpty())
            return 0.0;
        double total = 0;
        double atSlot = 0;
        qint64 k = 0;
        for (const SlotAttack *a : *group) {
            total += value(*a);
            if (a->clanOrder == slot) {
                atSlot += value(*a);
                ++k;
            }
        }
        const double m = total / double(group->size());
        // The mean counts as two extra attacks, which pulls thin data towards it. With stars 3, 2
        // and 1 the mean is 2; if the 3 was at this slot the result is (3 + 4) / 3 = 2.33, and a
        // slot not yet played gives (0 + 4) / 2 = 2, the mean itself.
        return (atSlot + 2.0 * m) / double(k + 2);
    };
    const auto stars = [](const SlotAttack &a) { return double(a.stars); };
    const auto efficiency = [](const SlotAttack &a) { return double(a.stars) + a.destruction / 100.0; };
    const auto pick = [&](qint64 slot, const QString &tag) {
        OrderPick p;
        p.slot = slot;
        p.tag = tag;
        p.name = c.names.value(tag, tag);
        const auto *bySlotOf = c.players.find(tag);
        const SlotStats *stats = bySlotOf ? bySlotOf->find(slot) : nullptr;
        // A player who has not attacked at the slot gets empty statistics that still carry the
        // slot number; expectedStars is then the player's mean.
        p.stats = stats ? *stats : SlotStats{.slot = slot};
        p.expectedStars = est(tag, slot, stars);
        return p;
    };

    if (!all.isEmpty()) {
        // Only a strictly later date replaces the candidate, so between wars of equal date the one
        // that comes first in the list is used.
        const SlotAttack *latest = all.first();
        for (const SlotAttack *a : all)
            if (a->date > latest->date)
                latest = a;
        QList<const SlotAttack *> roster;
        for (const SlotAttack *a : all)
            if (a->warKey == latest->warKey)
                roster.append(a);
        std::stable_sort(roster.begin(), roster.end(),
                         [](const SlotAttack *x, const SlotAttack *y) { return x->clanOrder < y->clanOrder; });
        // Slots are numbered by position in the sorted roster, not by clanOrder: attacks with
        // orders 1, 2 and 4 become slots 1, 2 and 3. The suggestion numbers its slots the same
        // way, so the two lists compare index by index.
        for (qsizetype i = 0; i < roster.size(); ++i)
            c.lastOrder.append(pick(i + 1, roster[i]->tag));

        // The count covers all of the player's attacks in this format, not just the latest war.
        // The lookup can't come back null, because the roster was taken from the same attacks that
        // filled byPlayer.
        const bool enough = roster.size() >= 2 && std::all_of(roster.begin(), roster.end(), [&](const SlotAttack *a) {
                                return byPlayer.find(a->tag)->size() >= AttackOrder::kMinRosterAttacks;
                            });
        if (enough) {
            const std::size_t n = std::size_t(roster.size());
            std::vector<std::vector<double>> matrix(n, std::vector<double>(n));
            // Rows are the roster's players in last war's order and columns are slots, so the
            // diagonal stands for keeping that order.
            for (std::size_t r = 0; r < n; ++r)
                for (std::size_t col = 0; col < n; ++col)
                    matrix[r][col] = est(roster[qsizetype(r)]->tag, qint64(col) + 1, efficiency);
            const std::vector<int> assigned = AttackOrder::bestAssignment(matrix);
            std::vector<QString> atColumn(n);
            // The assignment maps player to slot; this turns it round, so that the picks can be
            // appended in slot order.
            for (std::size_t r = 0; r < n; ++r)
                atColumn[std::size_t(assigned[r])] = roster[qsizetype(r)]->tag;
            for (std::size_t col = 0; col < n; ++col)
                c.suggested.append(pick(qint64(col) + 1, atColumn[col]));
            const auto sum = [](const QList<OrderPick> &picks) {
                return std::accumulate(picks.begin(), picks.end(), 0.0,
                                       [](double t, const OrderPick &p) { return t + p.expectedStars; });
            };
            // The matrix is scored by efficiency but the gain is measured in expected stars, so a
            // suggestion that wins through destruction can show a gain of zero or less.
            c.gain = sum(c.suggested) - sum(c.lastOrder);
        }
    }
    c.wars = distinctWars(all);
    c.slotStats = slotsOf(all, teamSize);
    c.armies = armiesOf(all);
    return c;
}

// Tries each free column for the row at depth and recurses, so a full run visits n! assignments.
// The caller sets best and bestTotal to a valid starting assignment, which stays unless something
// beats it.
void searchAssignment(const std::vector<std::vector<double>> &m, std::size_t depth, double total,
                      std::vector<int> &current, std::vector<bool> &used, std::vector<int> &best,
                      double &bestTotal)
{
    const std::size_t n = m.size();
    if (depth == n) {
        // The margin keeps rounding noise from replacing an equally good assignment, so on a tie
        // the earlier one stands.
        if (total > bestTotal + tolerance::kEpsilon) {
            bestTotal = total;
            best = current;
        }
        return;
    }
    for (std::size_t col = 0; col < n; ++col) {
        if (used[col])
            continue;
        used[col] = true;
        current[depth] = int(col);
        searchAssignment(m, depth + 1, total + m[depth][col], current, used, best, bestTotal);
        // The column has to be freed for the next branch. The entry in current needs no reset, as
        // the next column overwrites it.
        used[col] = false;
    }
}

} // namespace

OrderRole SlotAttack::role() const
{
    // Tested before the closer, so a clan's only attack, 1 of 1, counts as an opener.
    if (clanOrder == 1)
        return OrderRole::opener;
    if (clanOrder == clanAttackCount)
        return OrderRole::closer;
    return OrderRole::middle;
}

SlotStats SlotStats::of(qint64 slot, std::span<const SlotAttack *const> attacks)
{
    SlotStats s;
    s.slot = slot;
    s.attacks = qint64(attacks.size());
    // Leaving here keeps the divisions below from working on 0 / 0; the slot number is already
    // set.
    if (attacks.empty())
        return s;
    double stars = 0, destruction = 0, efficiency = 0, duration = 0, position = 0;
    qint64 timed = 0, placed = 0;
    for (const SlotAttack *a : attacks) {
        if (a->stars > 2)
            ++s.threes;
        stars += double(a->stars);
        destruction += a->destruction;
        // Two stars with 80% destruction give 2.8, so destruction separates attacks with equal
        // stars.
        efficiency += double(a->stars) + a->destruction / 100.0;
        if (a->duration > 0) {
            duration += double(a->duration);
            ++timed;
        }
        if (a->defenderMapPosition > 0) {
            position += double(a->defenderMapPosition);
            ++placed;
        }
    }
    const double n = double(attacks.size());
    s.avgStars = stars / n;
    s.avgDestruction = destruction / n;
    s.efficiency = efficiency / n;
    // Divides by the attacks with a known duration, not by all of them: 120, 0 and 60 average 90,
    // not 60. Target positions work the same way.
    s.avgDuration = timed > 0 ? duration / double(timed) : 0.0;
    s.avgTargetPosition = placed > 0 ? position / double(placed) : 0.0;
    return s;
}

SlotStats SlotStats::of(qint64 slot, const QList<SlotAttack> &attacks)
{
    const QList<const SlotAttack *> ptrs = pointersTo(attacks);
    return of(slot, ptrs);
}

bool ClanOrderAnalysis::keepsLastOrder() const
{
    // Without a suggestion there is nothing to compare, so the answer is false rather than "same
    // order".
    if (suggested.isEmpty() || suggested.size() != lastOrder.size())
        return false;
    for (qsizetype i = 0; i < suggested.size(); ++i)
        if (suggested[i].tag != lastOrder[i].tag)
            return false;
    return true;
}

QList<SlotAttack> AttackOrder::fromClanWars(const QList<RecentClanWar> &wars)
{
    QList<SlotAttack> out;
    for (const RecentClanWar &war : wars) {
        // One member with a second attack rules out the whole war, since the order is only studied
        // in wars with one attack per member.
        const bool single = std::all_of(war.members.begin(), war.members.end(), [](const ClanWarMemberPerformance &m) {
            return m.attacks <= 1 && m.attackDetails.size() <= 1;
        });
        if (!single || war.teamSize < 2 || war.teamSize > 10)
            continue;
        // The clan's attack count must lie between 2 and the team size. With a single attack,
        // opener and closer would be the same place.
        for (const ClanWarMemberPerformance &m : war.members)
            for (const WarAttackDetail &d : m.attackDetails)
                if (d.clanAttackCount > 1 && d.clanAttackCount <= war.teamSize)
                    out.append(slotAttackOf(war.warKey, war.date, war.teamSize, m.tag, m.name, m.army, d));
    }
    return out;
}

QList<SlotAttack> AttackOrder::fromPlayerWars(const QString &playerTag, const QString &playerName,
                                              const QList<RecentPlayerWar> &wars)
{
    QList<SlotAttack> out;
    for (const RecentPlayerWar &war : wars) {
        // A player's war carries only that player's line, so the one-attack rule is checked on it
        // alone; a possibleAttacks of 0 passes.
        if (war.possibleAttacks > 1 || war.attackDetails.size() != 1)
            continue;
        // A missing team size is taken as 5 before the range check, which would otherwise drop the
        // war.
        const qint64 teamSize = war.teamSize < 1 ? 5 : war.teamSize;
        const WarAttackDetail &d = war.attackDetails.first();
        if (teamSize < 2 || teamSize > 10 || d.clanAttackCount <= 1 || d.clanAttackCount > teamSize)
            continue;
        out.append(slotAttackOf(war.warKey, war.date, teamSize, playerTag, playerName, war.army, d));
    }
    return out;
}

QList<qint64> AttackOrder::formats(const QList<SlotAttack> &attacks)
{
    // Sets of keys make each war count once, however many attacks it has. Four wars of 8, three of
    // 5 and three of 10 give the order 8, 5, 10.
    std::map<qint64, QSet<QString>> warsBySize;
    for (const SlotAttack &a : attacks)
        warsBySize[a.teamSize].insert(a.warKey);
    std::vector<std::pair<qint64, qsizetype>> sizes;
    for (const auto &[size, keys] : warsBySize)
        sizes.emplace_back(size, keys.size());
    // The map walks sizes ascending, so a stable sort by count keeps the smaller size first on ties.
    std::stable_sort(sizes.begin(), sizes.end(), [](const auto &x, const auto &y) { return x.second > y.second; });
    QList<qint64> out;
    for (const auto &[size, count] : sizes)
        out.append(size);
    return out;
}

QList<ClanOrderAnalysis> AttackOrder::ofClan(const ClanSummary &summary)
{
    return ofClanWars(summary.recentWars);
}

QList<ClanOrderAnalysis> AttackOrder::ofClanWars(const QList<RecentClanWar> &wars)
{
    const QList<SlotAttack> attacks = fromClanWars(wars);
    QList<ClanOrderAnalysis> out;
    // The analyses follow the order of formats, so the first one covers the most played team size.
    for (const qint64 size : formats(attacks))
        out.append(clanAnalysis(ofTeamSize(attacks, size), size));
    return out;
}

QList<PlayerOrderAnalysis> AttackOrder::ofPlayer(const PlayerSummary &summary)
{
    const QList<SlotAttack> attacks = fromPlayerWars(summary.tag, summary.name, summary.recentWars);
    QList<PlayerOrderAnalysis> out;
    for (const qint64 size : formats(attacks))
        out.append(playerAnalysis(ofTeamSize(attacks, size), size));
    return out;
}

SlotHistory AttackOrder::history(const QList<SlotAttack> &attacks, qint64 teamSize)
{
    SlotHistory out;
    const auto count = [&out](const SlotAttack &a, qint64 position) {
        SlotRecord &r = out[a.tag][position];
        ++r.attacks;
        if (a.stars > 2)
            ++r.triples;
    };
    for (const SlotAttack &a : attacks) {
        if (a.teamSize != teamSize)
            continue;
        count(a, a.clanOrder);
        // A closing attack is counted twice, at its own place and at 0: the 5th of 5 adds to
        // positions 5 and 0. Summing over all positions would therefore count closers double.
        if (a.clanOrder == a.clanAttackCount)
            count(a, 0);
    }
    return out;
}

QHash<QString, QHash<qint64, SlotRecord>> AttackOrder::historyByTag(const SlotHistory &history)
{
    QHash<QString, QHash<qint64, SlotRecord>> out;
    for (const auto &[tag, positions] : history)
        for (const auto &[position, record] : positions)
            out[tag].insert(position, record);
    return out;
}

// Attacks of different team sizes are pooled by slot number; pass a list of one size to keep them
// apart.
ArmiesBySlot AttackOrder::armiesBySlot(const QList<SlotAttack> &attacks)
{
    const QList<const SlotAttack *> ptrs = pointersTo(attacks);
    return armiesOf(ptrs);
}

// The matrix has to be square, as the diagonal is read for each row. An empty one gives an empty
// result.
std::vector<int> AttackOrder::bestAssignment(const std::vector<std::vector<double>> &matrix)
{
    const std::size_t n = matrix.size();
    std::vector<int> best(n);
    std::iota(best.begin(), best.end(), 0);
    double bestTotal = 0;
    for (std::size_t r = 0; r < n; ++r)
        bestTotal += matrix[r][r];
    // Up to 8 rows the search is exhaustive, at most 8! = 40320 assignments; 9 rows would already
    // mean 362880.
    if (n <= 8) {
        std::vector<int> current(n);
        std::vector<bool> used(n, false);
        searchAssignment(matrix, 0, 0.0, current, used, best, bestTotal);
        return best;
    }
    // Larger rosters start from the identity and swap pairs until no swap helps. Each swap raises
    // the total, so the loop ends, but the result may be one that only a change of three or more
    // places could improve.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                // Read again for each pair, because a swap earlier in the inner loop changes
                // best[i].
                const auto pi = std::size_t(best[i]);
                const auto pj = std::size_t(best[j]);
                // What both rows score after trading columns, less what they score now: if i has 2
                // now and 3 after, and j has 1 either way, the gain is 3 + 1 - 2 - 1 = 1.
                const double gain = matrix[i][pj] + matrix[j][pi] - matrix[i][pi] - matrix[j][pj];
                if (gain > tolerance::kEpsilon) {
                    std::swap(best[i], best[j]);
                    swapped = true;
                }
            }
    }
    return best;
}

QString AttackOrder::ordinal(qint64 n)
{
    const QString digits = QString::number(n);
    if (L10n::lang() != QLatin1String("en"))
        return L10n::tr(digits + QStringLiteral("º"), digits, digits + QStringLiteral(".º"));
    // The last two digits settle the exceptions 11 to 13 before the last digit is looked at: 111
    // gives "111th", while 121 gives "121st".
    const qint64 lastTwo = (n < 0 ? -n : n) % 100;
    if (lastTwo >= 11 && lastTwo <= 13)
        return digits + QStringLiteral("th");
    switch (lastTwo % 10) {
    case 1:
        return digits + QStringLiteral("st");
    case 2:
        return digits + QStringLiteral("nd");
    case 3:
        return digits + QStringLiteral("rd");
    default:
        return digits + QStringLiteral("th");
    }
}

QString AttackOrder::roleLabel(OrderRole role)
{
    switch (role) {
    case OrderRole::opener:
        return text_fill::fill(tx("role.opener"));
    case OrderRole::closer:
        return text_fill::fill(tx("role.closer"));
    case OrderRole::middle:
        break;
    }
    // The middle leaves the switch by break, so this return serves it and also gives the function
    // a value on each path.
    return text_fill::fill(tx("role.middle"));
}

QString AttackOrder::slotLabel(qint64 slot, qint64 teamSize)
{
    const QString ord = ordinal(slot);
    if (slot == 1)
        return ord + QStringLiteral(" · ") + roleLabel(OrderRole::opener).toLower();
    // The closer is judged by the team size here, not by the clan's attack count as in
    // SlotAttack::role, because a label has no particular war behind it. In English, slot 5 of 5
    // reads "5th · closer".
    if (slot == teamSize)
        return ord + QStringLiteral(" · ") + roleLabel(OrderRole::closer).toLower();
    return ord;
}

QString AttackOrder::tipFor(qint64 slot, qint64 teamSize)
{
    // Slot 1 is tested first, and a slot at or beyond the team size gets the closer's tip.
    const OrderRole role = slot == 1 ? OrderRole::opener : slot < teamSize ? OrderRole::middle : OrderRole::closer;
    return tipForRole(role);
}

QString AttackOrder::tipForRole(OrderRole role)
{
    switch (role) {
    case OrderRole::opener:
        return text_fill::fill(tx("tip.opener"));
    case OrderRole::closer:
        return text_fill::fill(tx("tip.closer"));
    case OrderRole::middle:
        break;
    }
    return text_fill::fill(tx("tip.middle"));
}

std::span<const KeyedText> AttackOrder::texts()
{
    // The span points at a table with static storage, so it stays valid for the whole run.
    return kTexts;
}
