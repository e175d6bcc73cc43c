/*
 * Turns the parsed group and its wars into the rows the league screens show. The standings and the
 * player totals follow one scheme: seed an accumulator per clan or player from the group, walk the
 * rounds upwards and add both sides of each war by tag, then sort. The upward walk matters,
 * because a later war overwrites a player's name, level and clan. Tags inside the model are
 * already normalised, so only the tags callers pass in are normalised here. Sums of stars and
 * points saturate instead of overflowing.
 */
#include "data/league/cwl_analyzer.h"

#include "core/saturating.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Added once per won war: 40 stars and 2 wins give 60 points.
constexpr qint64 kWinBonus = 10;

// Sums of outside figures may meet infinities of both signs; NaN then ranks lowest instead of
// breaking the sort.
double orderKey(double value)
{
    // NaN compares false with every number, so it would tie with all of them at once and break the
    // strict weak ordering that std::stable_sort requires.
    return std::isnan(value) ? -std::numeric_limits<double>::infinity() : value;
}

// Running totals of one clan. The clan pointer refers into the group held by the CwlData, so an
// Acc must not outlive it. Slot k - 1 of results belongs to round k.
struct Acc {
    const CwlGroupClan *clan = nullptr;
    qint64 stars = 0;
    qint64 bonus = 0;
    double destruction = 0;
    qint64 wins = 0, draws = 0, losses = 0;
    QList<std::optional<CwlResult>> results;

    qint64 points() const { return saturating::add(stars, bonus); }
};

} // namespace

std::optional<CwlAttack> CwlPlayerRound::attack() const
{
    // A member with several attacks listed yields just the first one.
    if (member.attacks.isEmpty())
        return std::nullopt;
    return member.attacks.first();
}

QList<CwlStanding> CwlAnalyzer::standings(const CwlData &data)
{
    const CwlGroup &group = data.group();
    // Equals the number of rounds whenever the group has any, so the write to results[k - 1] below
    // stays in range.
    const int slotCount = data.totalRounds();
    std::vector<Acc> accs(std::size_t(group.clans.size()));
    QHash<QString, std::size_t> index;
    for (std::size_t i = 0; i < accs.size(); ++i) {
        // accs has its final size from the start and never grows, so the indexes stored here and
        // the pointers taken for sorting stay valid.
        accs[i].clan = &group.clans[qsizetype(i)];
        accs[i].results = QList<std::optional<CwlResult>>(slotCount, std::nullopt);
        index.insert(accs[i].clan->tag, i);
    }
    for (int k = 1; k <= int(group.rounds.size()); ++k) {
        for (const CwlWar *war : data.warsOfRound(k)) {
            for (const CwlWarSide *side : {&war->clan, &war->opponent}) {
                // A side that is absent or whose clan is not in the group is skipped, while the
                // other side of the same war still counts.
                const auto it = side->present ? index.constFind(side->tag) : index.cend();
                if (it == index.cend())
                    continue;
                Acc &acc = accs[*it];
                // Stars and destruction also count while a war is still running; the bonus waits,
                // because resultFor() gives a win only once the war has ended.
                acc.stars = saturating::add(acc.stars, side->stars);
                // Weighted by the team size: 80 percent in a war of 15 adds 1200.
                acc.destruction += side->destructionPercentage * double(war->teamSize);
                const std::optional<CwlResult> result = war->resultFor(side->tag);
                acc.results[k - 1] = result;
                // Live and pending results, and none, match no branch: they fill the round's slot
                // but change neither the tallies nor the bonus.
                if (result == CwlResult::win) {
                    ++acc.wins;
                    acc.bonus = saturating::add(acc.bonus, kWinBonus);
                } else if (result == CwlResult::loss) {
                    ++acc.losses;
                } else if (result == CwlResult::draw) {
                    ++acc.draws;
                }
            }
        }
    }
    std::vector<const Acc *> order;
    order.reserve(accs.size());
    for (const Acc &acc : accs)
        order.push_back(&acc);
    // The accumulators are in the group's order, which the stable sort keeps between equals.
    std::stable_sort(order.begin(), order.end(), [](const Acc *a, const Acc *b) {
        if (a->points() != b->points())
            return a->points() > b->points();
        return orderKey(a->destruction) > orderKey(b->destruction);
    });
    QList<CwlStanding> out;
    out.reserve(qsizetype(order.size()));
    for (const Acc *acc : order) {
        CwlStanding row;
        // The size before the append, plus 1, so equal rows still get successive ranks.
        row.rank = int(out.size()) + 1;
        row.clan = *acc->clan;
        row.points = acc->points();
        row.destruction = acc->destruction;
        row.wins = acc->wins;
        row.draws = acc->draws;
        row.losses = acc->losses;
        row.results = acc->results;
        out.append(std::move(row));
    }
    return out;
}

CwlRound CwlAnalyzer::round(const CwlData &data, int round, const QString &focusTag)
{
    CwlRound out;
    out.index = round;
    out.state = data.roundState(round);
    const QList<const CwlWar *> wars = data.warsOfRound(round);
    if (!wars.isEmpty()) {
        out.startTime = wars.first()->startTime;
        out.endTime = wars.first()->endTime;
    }
    // CwlWar::side() normalises its argument too; doing it once here lets the repeated calls take
    // the short path.
    const QString focus = cwl_analyzer::normalizeTag(focusTag);
    // Two passes split the wars without sorting: first those with the focus clan, then the rest,
    // each in round order. A focus clan that is in no war leaves the order as it was.
    for (const bool focused : {true, false}) {
        for (const CwlWar *war : wars) {
            if ((war->side(focus) != nullptr) == focused)
                out.wars.append(*war);
        }
    }
    return out;
}

QList<CwlPlayer> CwlAnalyzer::players(const CwlData &data)
{
    const CwlGroup &group = data.group();
    std::vector<CwlPlayer> accs;
    QHash<QString, std::size_t> index;
    // Finds the player by tag or adds him with the details given, which are ignored for a known
    // tag. The reference holds only until the next call, since push_back may move the vector's
    // elements; the index stores positions rather than pointers for the same reason.
    const auto accOf = [&](const QString &tag, const QString &name, qint64 townHall, const QString &clanTag,
                           const QString &clanName) -> CwlPlayer & {
        const auto it = index.constFind(tag);
        if (it != index.cend())
            return accs[*it];
        CwlPlayer p;
        p.tag = tag;
        p.name = name;
        p.townHallLevel = townHall;
        p.clanTag = clanTag;
        p.clanName = clanName;
        index.insert(tag, accs.size());
        accs.push_back(std::move(p));
        return accs.back();
    };
    // Seeding from the rosters gives a row to players who never stood in a lineup, with 0 wars.
    for (const CwlGroupClan &clan : group.clans) {
        for (const CwlGroupMember &m : clan.members)
            accOf(m.tag, m.name, m.townHallLevel, clan.tag, clan.name);
    }
    for (int k = 1; k <= int(group.rounds.size()); ++k) {
        for (const CwlWar *war : data.warsOfRound(k)) {
            const bool preparation = war->isPreparation();
            const bool inWar = war->isInWar();
            for (const CwlWarSide *side : {&war->clan, &war->opponent}) {
                for (const CwlWarMember &m : side->members) {
                    CwlPlayer &p = accOf(m.tag, m.name, m.townHallLevel, side->tag, side->name);
                    if (!m.name.isEmpty())
                        p.name = m.name;
                    if (m.townHallLevel > 0)
                        p.townHallLevel = m.townHallLevel;
                    // Taken over from each lineup even when empty, unlike the name and the level
                    // above.
                    p.clanTag = side->tag;
                    p.clanName = side->name;
                    // A war in preparation only marks the lineup; the continue keeps it out of the
                    // war, attack and defense totals.
                    if (preparation) {
                        p.linedUpNow = true;
                        continue;
                    }
                    ++p.wars;
                    if (inWar)
                        p.linedUpNow = true;
                    for (const CwlAttack &a : m.attacks) {
                        ++p.attacks;
                        p.stars = saturating::add(p.stars, a.stars);
                        p.destruction += a.destructionPercentage;
                        if (a.stars == 3)
                            ++p.threeStars;
                    }
                    // Adds at most one defense per war, with the stars of the best attack only.
                    // Both conditions are needed so that defenseStars divided by defenses is a
                    // mean over wars with a known best attack.
                    if (m.opponentAttacks > 0 && m.bestOpponentAttack) {
                        ++p.defenses;
                        p.defenseStars = saturating::add(p.defenseStars, m.bestOpponentAttack->stars);
                    }
                }
            }
        }
    }
    QList<CwlPlayer> out(accs.begin(), accs.end());
    sortPlayers(out, CwlPlayerSort::stars);
    return out;
}

void CwlAnalyzer::sortPlayers(QList<CwlPlayer> &players, CwlPlayerSort sort)
{
    const auto concededAverage = [](const CwlPlayer &p) {
        // The 0.0 for a player never attacked only guards the division: the defense order has
        // already separated such players before it compares averages.
        return p.defenses > 0 ? double(p.defenseStars) / double(p.defenses) : 0.0;
    };
    // -1 when a goes first, 1 when b does, 0 when the chosen order ties.
    const auto chosen = [&](const CwlPlayer &a, const CwlPlayer &b) -> int {
        // Puts the larger value first, so a negated result puts the smaller one first.
        const auto more = [](auto x, auto y) { return x > y ? -1 : x < y ? 1 : 0; };
        switch (sort) {
        case CwlPlayerSort::stars:
            if (const int c = more(a.stars, b.stars))
                return c;
            return more(orderKey(a.destruction), orderKey(b.destruction));
        case CwlPlayerSort::destruction:
            if (const int c = more(orderKey(a.destruction), orderKey(b.destruction)))
                return c;
            return more(a.stars, b.stars);
        case CwlPlayerSort::attacks:
            if (const int c = more(a.attacks, b.attacks))
                return c;
            return more(a.stars, b.stars);
        case CwlPlayerSort::defense:
            // True is greater than false, so players who were attacked go ahead of those who were
            // not.
            if (const int c = more(a.defenses > 0, b.defenses > 0))
                return c;
            // Fewer conceded stars are better: 4 over 2 defenses (2.0) goes before 5 over 2 (2.5).
            if (const int c = -more(concededAverage(a), concededAverage(b)))
                return c;
            return more(a.stars, b.stars);
        }
        return 0;
    };
    std::stable_sort(players.begin(), players.end(), [&](const CwlPlayer &a, const CwlPlayer &b) {
        // Checked before the chosen order, so a player without wars stays at the end whichever
        // order is picked.
        if ((a.wars > 0) != (b.wars > 0))
            return a.wars > 0;
        if (const int c = chosen(a, b))
            return c < 0;
        return a.name.toLower() < b.name.toLower();
    });
}

QList<CwlPlayerRound> CwlAnalyzer::playerRounds(const CwlData &data, const QString &playerTag)
{
    const QString tag = cwl_analyzer::normalizeTag(playerTag);
    QList<CwlPlayerRound> out;
    const auto memberOf = [](const CwlWarSide &side, const QString &wanted) -> const CwlWarMember * {
        for (const CwlWarMember &m : side.members) {
            // An exact comparison, which works because the wanted tag and the members' tags are
            // all in normalised form.
            if (m.tag == wanted)
                return &m;
        }
        return nullptr;
    };
    for (int k = 1; k <= int(data.group().rounds.size()); ++k) {
        for (const CwlWar *war : data.warsOfRound(k)) {
            for (const bool clanSide : {true, false}) {
                const CwlWarSide &side = clanSide ? war->clan : war->opponent;
                const CwlWarSide &other = clanSide ? war->opponent : war->clan;
                const CwlWarMember *member = memberOf(side, tag);
                if (!member)
                    continue;
                const QHash<QString, int> ownPlaces = side.positions();
                const QHash<QString, int> otherPlaces = other.positions();
                CwlPlayerRound r;
                r.round = k;
                // The war, sides and members are copied, so the result does not depend on the
                // CwlData staying alive.
                r.war = *war;
                r.side = side;
                r.opponent = other;
                r.member = *member;
                r.position = ownPlaces.value(member->tag, 0);
                if (!member->attacks.isEmpty()) {
                    // When the defender's tag is not in the other lineup, both defender fields
                    // stay unset; the attacker below is handled the same way.
                    if (const CwlWarMember *d = memberOf(other, member->attacks.first().defenderTag)) {
                        r.defender = *d;
                        r.defenderPosition = otherPlaces.value(d->tag);
                    }
                }
                if (member->bestOpponentAttack) {
                    if (const CwlWarMember *a = memberOf(other, member->bestOpponentAttack->attackerTag)) {
                        r.attacker = *a;
                        r.attackerPosition = otherPlaces.value(a->tag);
                    }
                }
                // Rounds in which the player stood in no lineup add no entry, so the list can be
                // shorter than the number of rounds.
                out.append(std::move(r));
            }
        }
    }
    return out;
}
