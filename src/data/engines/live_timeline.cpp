/*
 * Replays a war attack by attack into plays that carry the running stars of both sides and, where
 * the predictor applies, the clan's chance after each play. The attacks of both sides are merged
 * by order, and each chance comes from a copy of the war cut at that order. For an ended war the
 * last chance is replaced by the real outcome. The key play is chosen last, because it reads the
 * finished changes and star counts.
 */
#include "data/engines/live_timeline.h"

#include "data/engines/tolerance.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace live_timeline {
namespace {

using live_reading::tagKey;
using win_predictor::WinPredictor;

// On the chance scale of 0 to 1, so a play must move the chance by 5 points to count as a swing.
constexpr double kSwingMin = 0.05;

// An attack with its side and the attacker's index in that side's member list, kept because
// sorting mixes the two sides.
struct Collected {
    LiveAttack attack;
    bool ours = false;
    qsizetype member = 0;
};

// Lookups must use tagKey as well. If two members share a key, the later index stays.
QHash<QString, qsizetype> indexByTag(const LiveWarSide &side)
{
    QHash<QString, qsizetype> out;
    for (qsizetype i = 0; i < side.members.size(); ++i)
        out.insert(tagKey(side.members[i].tag), i);
    return out;
}

// Keeps the attacks with an order from 1 up to `order` (all of them when none is given).
LiveWar cut(const LiveWar &war, std::optional<qint64> order)
{
    LiveWar out;
    auto side = [&](const LiveWarSide &s) {
        LiveWarSide c;
        c.tag = s.tag;
        c.name = s.name;
        // The reported totals are copied whole, not recounted from the attacks kept.
        c.stars = s.stars;
        c.destructionPercentage = s.destructionPercentage;
        for (const LiveMember &m : s.members) {
            LiveMember k;
            k.tag = m.tag;
            k.townhallLevel = m.townhallLevel;
            k.name = m.name;
            k.mapPosition = m.mapPosition;
            for (const LiveAttack &a : m.attacks) {
                // Without an order even attacks numbered below 1 stay; with one they are dropped.
                if (!order || (a.order >= 1 && a.order <= *order))
                    k.attacks.append(a);
            }
            c.members.append(std::move(k));
        }
        return c;
    };
    out.clan = side(war.clan);
    out.opponent = side(war.opponent);
    // Set whatever the state of the source, so that an ended war can be put to the predictor as a
    // running one.
    out.state = QStringLiteral("inWar");
    out.endTime = war.endTime;
    out.startTime = war.startTime;
    out.preparationStartTime = war.preparationStartTime;
    out.attacksPerMember = war.attacksPerMember;
    out.teamSize = war.teamSize;
    out.battleModifier = war.battleModifier;
    out.warType = war.warType;
    return out;
}

std::optional<double> clanChance(const LiveWar &war, const WinPredictor::Prepared &prepared)
{
    const auto chance = WinPredictor::predict(war, prepared);
    if (!chance)
        return std::nullopt;
    return chance->clan;
}

// 1 for a clan win, 0 for a loss, 0.5 for a draw: reported stars, then destruction.
double outcomeOf(const LiveWar &war)
{
    if (war.clan.stars != war.opponent.stars)
        return war.clan.stars > war.opponent.stars ? 1.0 : 0.0;
    if (tolerance::gt(war.clan.destructionPercentage, war.opponent.destructionPercentage))
        return 1.0;
    if (tolerance::gt(war.opponent.destructionPercentage, war.clan.destructionPercentage))
        return 0.0;
    return 0.5;
}

int sign(qint64 v)
{
    return (v > 0) - (v < 0);
}

// Looks first for the largest swing in chance, up or down, which needs a chance on all plays.
// Failing that, it takes the last play that put a side ahead. If neither exists, as in a war
// without stars, the key play stays unset.
void chooseKeyPlay(LiveTimeline &t)
{
    if (t.plays.isEmpty())
        return;
    if (t.hasChance()) {
        std::optional<qsizetype> best;
        double bestSize = 0;
        for (qsizetype i = 0; i < t.plays.size(); ++i) {
            // A play without a change counts as 0 and so falls below the minimum.
            const double size = std::abs(t.plays[i].change.value_or(0.0));
            // Ties go to the later play.
            if (tolerance::geq(size, kSwingMin) && (!best || tolerance::geq(size, bestSize))) {
                best = i;
                bestSize = size;
            }
        }
        if (best) {
            t.keyIndex = best;
            t.keyKind = KeyPlayKind::swing;
            return;
        }
    }
    // Walks backwards. With scores of 3-0, 3-3, 3-5 and 3-6 it picks the third play: the fourth
    // only extends a lead, and a play that levels the score has no leader.
    for (qsizetype i = t.plays.size() - 1; i >= 0; --i) {
        const LivePlay &p = t.plays[i];
        const int lead = sign(p.clanStars - p.opponentStars);
        const int previous = i == 0 ? 0 : sign(t.plays[i - 1].clanStars - t.plays[i - 1].opponentStars);
        if (lead != 0 && lead != previous) {
            t.keyIndex = i;
            t.keyKind = KeyPlayKind::lead;
            return;
        }
    }
}

} // namespace

// A single play without a chance makes this false. The empty check is needed because all_of is
// true for an empty list.
bool LiveTimeline::hasChance() const
{
    return !plays.isEmpty() &&
           std::all_of(plays.begin(), plays.end(), [](const LivePlay &p) { return p.chance.has_value(); });
}

qint64 LiveTimeline::remaining() const
{
    return std::max<qint64>(0, expected - plays.size());
}

// Size 15 with 2 attacks each gives 30; if attacksPerMember is 0, one attack per member is
// assumed, giving 15.
qint64 attacksPerSide(const LiveWar &war)
{
    const qint64 size = war.teamSize >= 1 ? war.teamSize : qint64(war.clan.members.size());
    const qint64 product = size * war.attacksPerMember;
    return product > 0 ? product : size;
}

LiveWar upTo(const LiveWar &war, qint64 order)
{
    // Order 0 keeps no attack at all, which gives the war as it stood before the first one.
    return cut(war, order);
}

LiveWar asInWar(const LiveWar &war)
{
    return cut(war, std::nullopt);
}

LiveTimeline LiveTimeline::build(const LiveWar &war, const AttackHistory *history)
{
    LiveTimeline t;
    const qint64 perSide = attacksPerSide(war);
    // Set before the early return, so that a war without attacks still tells how many are
    // expected.
    t.expected = 2 * perSide;

    std::vector<Collected> collected;
    for (const bool ours : {true, false}) {
        const LiveWarSide &side = ours ? war.clan : war.opponent;
        for (qsizetype i = 0; i < side.members.size(); ++i) {
            for (const LiveAttack &a : side.members[i].attacks) {
                if (a.order >= 1)
                    collected.push_back(Collected{live_reading::readAttack(a), ours, i});
            }
        }
    }
    if (collected.empty())
        return t;
    // The clan's attacks were collected first, and the stable sort keeps them ahead of opponent
    // attacks with the same order.
    std::stable_sort(collected.begin(), collected.end(),
                     [](const Collected &a, const Collected &b) { return a.attack.order < b.attack.order; });

    const QHash<QString, qsizetype> clanIndex = indexByTag(war.clan);
    const QHash<QString, qsizetype> opponentIndex = indexByTag(war.opponent);
    QHash<QString, qint64> clanBest;
    QHash<QString, qint64> opponentBest;

    // An ended war may be refused by the predictor as it stands, so its in-war copy is asked too.
    const bool chances =
        history && (WinPredictor::appliesTo(war) || (war.isEnded() && WinPredictor::appliesTo(asInWar(war))));
    // Every cut has the war's members: the history is read for them once.
    const WinPredictor::Prepared prepared =
        chances ? WinPredictor::prepare(war, *history) : WinPredictor::Prepared();
    if (chances)
        t.startChance = clanChance(upTo(war, 0), prepared);

    qint64 clanStars = 0;
    qint64 opponentStars = 0;
    std::optional<double> previous = t.startChance;
    t.plays.reserve(qsizetype(collected.size()));
    for (const Collected &c : collected) {
        const LiveWarSide &own = c.ours ? war.clan : war.opponent;
        const LiveWarSide &other = c.ours ? war.opponent : war.clan;
        QHash<QString, qint64> &best = c.ours ? clanBest : opponentBest;

        LivePlay p;
        p.order = c.attack.order;
        p.ours = c.ours;
        p.attacker = own.members[c.member];
        p.attackerPosition = c.member + 1;
        p.attack = c.attack;

        const QString defender = tagKey(c.attack.defenderTag);
        // Only stars above the best so far on the base count: 2 stars followed by 3 add 1, and a
        // later 2 adds 0.
        const qint64 before = best.value(defender, 0);
        if (c.attack.stars > before)
            best.insert(defender, c.attack.stars);
        p.newStars = std::max<qint64>(0, c.attack.stars - before);
        (c.ours ? clanStars : opponentStars) += p.newStars;
        p.clanStars = clanStars;
        p.opponentStars = opponentStars;

        const QHash<QString, qsizetype> &targets = c.ours ? opponentIndex : clanIndex;
        // An attack on a tag missing from the other side still becomes a play, with its target
        // fields left at their defaults.
        if (const auto it = targets.constFind(defender); it != targets.constEnd()) {
            p.target = other.members[*it];
            p.targetPosition = *it + 1;
        }

        // The cut includes all attacks up to this order, so plays sharing an order get the same
        // chance.
        if (chances)
            p.chance = clanChance(upTo(war, c.attack.order), prepared);
        if (p.chance && previous)
            p.change = *p.chance - *previous;
        // Assigned even when empty, so a change is only ever measured between neighbouring plays.
        previous = p.chance;
        t.plays.append(std::move(p));
    }

    // The result is known now, so it replaces the last prediction: after a chance of 0.8, a lost
    // war ends at 0 with a change of -0.8. A last play without a chance is left alone. last() is
    // valid because an empty war returned earlier.
    if (war.isEnded() && t.plays.last().chance) {
        LivePlay &last = t.plays.last();
        last.chance = outcomeOf(war);
        const std::optional<double> before =
            t.plays.size() >= 2 ? t.plays[t.plays.size() - 2].chance : t.startChance;
        last.change = before ? std::optional<double>(*last.chance - *before) : std::nullopt;
    }

    chooseKeyPlay(t);
    // More plays than the rules allow for raise the total: 11 plays where 10 were expected give
    // 11.
    t.expected = std::max<qint64>(2 * perSide, t.plays.size());
    return t;
}

} // namespace live_timeline
