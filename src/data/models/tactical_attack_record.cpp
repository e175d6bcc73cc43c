/*
 * Flattens the recent wars of a clan or player summary into one record per attack. Both builders
 * walk the wars in order and pass over entries with nothing to record. Each detailed attack
 * becomes a record of its own, and an entry without details gives a single record made from its
 * totals. A local lambda then adds what the attack itself does not know: the war, the attacker and
 * the slugs.
 */
#include "data/models/tactical_attack_record.h"

#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"
#include "data/models/tactical_slug.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in for the team size of a player's war that gives none of at least 1.
constexpr qint64 kDefaultTeamSize = 5;

// Absent and empty slugs end up the same, because normalize() answers a label without letters or
// digits with an empty text, not with nullopt.
QString slugOrUnclassified(const std::optional<QString> &slug)
{
    return slug && !slug->isEmpty() ? *slug : TacticalAttackRecord::kUnclassified;
}

// A record of one detailed attack; the caller fills in who attacked and in which war.
TacticalAttackRecord fromDetail(const WarAttackDetail &d)
{
    TacticalAttackRecord r;
    r.stars = d.stars;
    r.destruction = d.destructionPercentage;
    r.durationSeconds = d.duration;
    r.defenderMapPosition = d.defenderMapPosition;
    r.defenderTownhallLevel = d.defenderTownhallLevel;
    r.attackOrder = d.clanOrder;
    r.clanAttackCount = d.clanAttackCount;
    r.newStars = d.newStars;
    r.firstOnTarget = d.firstOnTarget;
    return r;
}

// A record of a member's totals: the stars per attack, rounded half away from zero, as one attack.
TacticalAttackRecord fromTotals(qint64 stars, qint64 attacks, double destruction, qint64 durationSeconds)
{
    TacticalAttackRecord r;
    // 5 stars in 2 attacks are 2.5 per attack and give 3; 4 stars in 3 attacks give 1. With 0 or 1
    // attacks nothing is divided, which also keeps zero out of the divisor.
    const double perAttack = attacks > 1 ? std::round(double(stars) / double(attacks)) : double(stars);
    r.stars = qint64(std::clamp(perAttack, 0.0, 3.0));
    r.destruction = destruction;
    r.durationSeconds = durationSeconds;
    return r;
}

} // namespace

bool TacticalAttackRecord::isClassified() const
{
    // Relies on the builders storing kUnclassified for a missing tag; an empty text here would
    // count as a tag.
    return army != kUnclassified || baseStyle != kUnclassified;
}

QList<TacticalAttackRecord> TacticalAttackRecord::fromClan(const ClanSummary &summary)
{
    QList<TacticalAttackRecord> out;
    for (const RecentClanWar &war : summary.recentWars) {
        // A war without a team size takes the number of its member lines, so 0 with 15 members
        // gives 15.
        const qint64 teamSize = war.teamSize >= 1        ? war.teamSize
                                : !war.members.isEmpty() ? qint64(war.members.size())
                                                         : kDefaultTeamSize;
        for (const ClanWarMemberPerformance &m : war.members) {
            // Either sign of an attack is enough: details count even when the total says 0.
            if (m.attacks <= 0 && m.attackDetails.isEmpty())
                continue;
            const QString army = slugOrUnclassified(tactical_slug::normalize(m.army.value_or(QString())));
            const QString baseStyle =
                slugOrUnclassified(tactical_slug::normalize(m.baseStyle.value_or(QString())));
            // The slugs are worked out once per member, outside the lambda, since all the member's
            // attacks in a war share them.
            auto complete = [&](TacticalAttackRecord r) {
                r.warKey = war.warKey;
                r.playerTag = m.tag;
                r.playerName = m.name;
                r.army = army;
                r.baseStyle = baseStyle;
                r.date = war.date;
                r.townhallLevel = m.townhallLevel;
                r.opponentName = war.opponentName;
                r.result = war.result;
                r.teamSize = teamSize;
                out.append(std::move(r));
            };
            if (!m.attackDetails.isEmpty()) {
                for (const WarAttackDetail &d : m.attackDetails)
                    complete(fromDetail(d));
            } else {
                complete(fromTotals(m.stars, m.attacks, m.destruction, m.durationSeconds));
            }
        }
    }
    return out;
}

QList<TacticalAttackRecord> TacticalAttackRecord::fromPlayer(const PlayerSummary &summary,
                                                             bool onlyClassified)
{
    QList<TacticalAttackRecord> out;
    for (const RecentPlayerWar &war : summary.recentWars) {
        // A label such as "--" has nothing to make a slug of, so it counts as no tag at all.
        const std::optional<QString> army = tactical_slug::normalizeOrNull(war.army.value_or(QString()));
        const std::optional<QString> baseStyle =
            tactical_slug::normalizeOrNull(war.baseStyle.value_or(QString()));
        const bool labelled = army || baseStyle;
        // A tagged war stays even without attacks and then gives one record from its totals. An
        // untagged war needs attacks, and onlyClassified drops it in either case.
        if (!labelled && (onlyClassified || (war.attacks <= 0 && war.attackDetails.isEmpty())))
            continue;
        const qint64 teamSize = war.teamSize >= 1 ? war.teamSize : kDefaultTeamSize;
        auto complete = [&](TacticalAttackRecord r) {
            r.warKey = war.warKey;
            r.playerTag = summary.tag;
            r.playerName = summary.name;
            r.army = slugOrUnclassified(army);
            r.baseStyle = slugOrUnclassified(baseStyle);
            r.date = war.date;
            // The level comes from the summary, not the war, so every record of one call carries
            // the same one.
            r.townhallLevel = summary.townhallLevel;
            r.opponentName = war.opponentName;
            r.teamSize = teamSize;
            out.append(std::move(r));
        };
        if (!war.attackDetails.isEmpty()) {
            for (const WarAttackDetail &d : war.attackDetails)
                complete(fromDetail(d));
        } else {
            complete(fromTotals(war.stars, war.attacks, war.avgDestruction, war.durationSeconds));
        }
    }
    return out;
}
