/*
 * Turns the last live data of a war into two stored records, the clan's and one player's. The
 * attacks of both sides are flattened into battle order: the clan's give the new stars of each
 * attack, the opponent's give the best attack suffered by each base. Both results then flow into
 * one performance per clan member, in member order, and the player's record is copied from the
 * performance at the same index. Tags are matched through tag_form::cacheKey throughout, so
 * lookups must build their keys the same way.
 */
#include "data/engines/live_recap.h"

#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/engines/live_reading.h"
#include "data/engines/tolerance.h"
#include "data/models/war_readings.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace live_recap {
namespace {

// Given to both records whatever state the live war reports; build does not check it.
const QString kEnded = QStringLiteral("WAR_ENDED");

// One attack of a side with its attacker, as the engines read it.
struct Flat {
    // Already limited by live_reading::readAttack, so the comparisons and sums below need no range
    // checks.
    LiveAttack attack;
    qsizetype member = 0;
    qsizetype index = 0; // among the member's attacks
};

// Lists a side's attacks by their order in the war. The sort is stable, so attacks with equal
// orders stay in member order, then in the member's own attack order.
std::vector<Flat> flatten(const LiveWarSide &side)
{
    std::vector<Flat> out;
    for (qsizetype m = 0; m < side.members.size(); ++m) {
        const QList<LiveAttack> &attacks = side.members[m].attacks;
        for (qsizetype i = 0; i < attacks.size(); ++i)
            out.push_back(Flat{live_reading::readAttack(attacks[i]), m, i});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Flat &a, const Flat &b) { return a.attack.order < b.attack.order; });
    return out;
}

// What a base suffered: count covers all attacks on it, while best holds one attack and means
// something only once count is at least 1.
struct Defence {
    qint64 count = 0;
    LiveAttack best;
};

// The best opponent attack on each base: more stars, then higher destruction; the earliest stays
// among equals.
QHash<QString, Defence> defencesOf(const std::vector<Flat> &opponentAttacks)
{
    QHash<QString, Defence> out;
    for (const Flat &f : opponentAttacks) {
        // Attacks without a usable defender tag are left out, otherwise they would pile up as the
        // defence of one nameless base.
        const QString key = tag_form::cacheKey(f.attack.defenderTag);
        if (key.isEmpty())
            continue;
        Defence &d = out[key];
        // The first attack is taken even with 0 stars and 0 destruction, since it beats nothing in
        // the default attack. After it, 2 stars at 90 replace 2 stars at 80, but a second 2 stars
        // at 90 does not.
        const bool better = d.count == 0 || f.attack.stars > d.best.stars ||
                            (f.attack.stars == d.best.stars &&
                             tolerance::gt(f.attack.destructionPercentage, d.best.destructionPercentage));
        if (better)
            d.best = f.attack;
        ++d.count;
    }
    return out;
}

} // namespace

// The Z in the format is quoted text, so the conversion to UTC is what makes it true; it also
// gives one key for the same instant in different time zones.
QString LiveRecap::warKey(const QString &clanTag, const QDateTime &end)
{
    // QDateTime holds milliseconds at most, so the microseconds form never arises.
    return clanTag + QLatin1Char('_') + end.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// The order of the checks decides: a league war is LEAGUE whatever its modifier, and a known
// modifier goes before the competitive check. Case and underscores are dropped first, so hardMode
// and HARD_MODE both read as ESPORT.
QString LiveRecap::modality(const LiveWar &war)
{
    if (war.isLeague())
        return QStringLiteral("LEAGUE");
    const QString modifier = war.battleModifier.toLower().remove(QLatin1Char('_'));
    if (modifier == QLatin1String("hardmode"))
        return QStringLiteral("ESPORT");
    if (modifier == QLatin1String("minusone"))
        return QStringLiteral("LEGEND_1");
    if (modifier == QLatin1String("minustwo"))
        return QStringLiteral("LEGEND_2");
    if (modifier == QLatin1String("minusthree"))
        return QStringLiteral("LEGEND_3");
    if (war.isCompetitive())
        return QStringLiteral("COMPETITIVE");
    return QStringLiteral("NORMAL");
}

// Works on the reported totals, not on a recount of the attacks. Destruction is compared both ways
// with a tolerance, so a difference within it is a draw.
QString LiveRecap::resultOf(const LiveWar &war)
{
    const QString win = QStringLiteral("WIN");
    const QString lose = QStringLiteral("LOSE");
    if (war.clan.stars != war.opponent.stars)
        return war.clan.stars > war.opponent.stars ? win : lose;
    if (tolerance::gt(war.clan.destructionPercentage, war.opponent.destructionPercentage))
        return win;
    if (tolerance::gt(war.opponent.destructionPercentage, war.clan.destructionPercentage))
        return lose;
    return QStringLiteral("DRAW");
}

LiveRecap LiveRecap::build(const LiveWar &war, const QString &fallbackClanName, const QString &clanTag,
                           const QString &playerTag)
{
    const qint64 size = war.teamSize >= 1 ? war.teamSize : qint64(war.clan.members.size());
    // Without an end time the key below contains the current time, so building the same war again
    // later gives another key.
    const QDateTime date = war.endTime ? *war.endTime : Clock::current().now();
    const QString key = warKey(clanTag.isEmpty() ? war.clan.tag : clanTag, date);
    const QString warModality = modality(war);
    const QString trimmedName = war.clan.name.trimmed();
    const QString clanName = trimmedName.isEmpty() ? fallbackClanName : trimmedName;
    const QString opponentName = war.opponent.name.trimmed();

    QHash<QString, qsizetype> opponentIndex;
    // When two members share a key, the later one replaces the earlier.
    for (qsizetype i = 0; i < war.opponent.members.size(); ++i)
        opponentIndex.insert(tag_form::cacheKey(war.opponent.members[i].tag), i);
    // Points into war, so the result is valid only while war lives; null when the tag matches no
    // opponent.
    auto defender = [&](const LiveAttack &a) -> const LiveMember * {
        const auto it = opponentIndex.constFind(tag_form::cacheKey(a.defenderTag));
        return it == opponentIndex.constEnd() ? nullptr : &war.opponent.members[*it];
    };

    const std::vector<Flat> clanAttacks = flatten(war.clan);
    const std::vector<Flat> opponentAttacks = flatten(war.opponent);

    // Details of the clan's attacks, by member and the member's own attack order.
    std::vector<std::vector<WarAttackDetail>> details(std::size_t(war.clan.members.size()));
    // Each member gets a slot per attack beforehand, because the loop below runs in battle order
    // and writes the slots out of sequence.
    for (qsizetype m = 0; m < war.clan.members.size(); ++m)
        details[std::size_t(m)].resize(std::size_t(war.clan.members[m].attacks.size()));
    // The highest stars so far on each target. With attacks of 2, 3 and 1 stars on one base, the
    // new stars are 2, 1 and 0, and the best stays 3.
    QHash<QString, qint64> bestOn;
    for (std::size_t i = 0; i < clanAttacks.size(); ++i) {
        const LiveAttack &a = clanAttacks[i].attack;
        const QString target = tag_form::cacheKey(a.defenderTag);
        const LiveMember *d = defender(a);
        const auto seen = bestOn.constFind(target);

        WarAttackDetail w;
        w.order = a.order;
        w.clanOrder = qint64(i) + 1;
        w.clanAttackCount = qint64(clanAttacks.size());
        w.defenderTag = a.defenderTag;
        w.defenderMapPosition = d ? d->mapPosition : 0;
        w.defenderTownhallLevel = d ? d->townhallLevel : 0;
        w.stars = a.stars;
        w.destructionPercentage = a.destructionPercentage;
        w.duration = a.duration;
        w.previousBestStars = seen == bestOn.constEnd() ? 0 : *seen;
        w.newStars = std::max<qint64>(0, a.stars - w.previousBestStars);
        w.firstOnTarget = seen == bestOn.constEnd();
        // Comes after the last use of seen, since inserting into the hash may invalidate that
        // iterator.
        bestOn.insert(target, std::max(a.stars, w.previousBestStars));
        details[std::size_t(clanAttacks[i].member)][std::size_t(clanAttacks[i].index)] = w;
    }
    // One attack without a positive order withholds the details of all members, because the battle
    // order, and with it the new stars, would be unreliable. The empty check is needed as all_of
    // is true for no attacks.
    const bool attachDetails =
        !clanAttacks.empty() && std::all_of(clanAttacks.begin(), clanAttacks.end(),
                                            [](const Flat &f) { return f.attack.order >= 1; });

    const QHash<QString, Defence> defences = defencesOf(opponentAttacks);

    QList<ClanWarMemberPerformance> performances;
    for (qsizetype m = 0; m < war.clan.members.size(); ++m) {
        const LiveMember &member = war.clan.members[m];
        ClanWarMemberPerformance p;
        p.tag = member.tag;
        p.name = member.name;
        p.townhallLevel = member.townhallLevel;
        p.mapPosition = member.mapPosition;
        p.attacks = member.attacks.size();
        double destruction = 0;
        double duration = 0;
        for (const LiveAttack &raw : member.attacks) {
            const LiveAttack a = live_reading::readAttack(raw);
            p.stars += a.stars;
            destruction += a.destructionPercentage;
            duration += double(a.duration);
        }
        // A member who did not attack keeps the default averages, which avoids a division by zero.
        if (p.attacks > 0) {
            p.destruction = destruction / double(p.attacks);
            p.durationSeconds = war_readings::roundedWhole(duration / double(p.attacks));
        }
        const QString own = tag_form::cacheKey(member.tag);
        // Stars, destruction and duration are those of the single best attack on the member,
        // whereas opponentAttacks counts them all.
        if (const auto it = defences.constFind(own); !own.isEmpty() && it != defences.constEnd()) {
            p.defenseStars = it->best.stars;
            p.defenseDestruction = it->best.destructionPercentage;
            p.defenseDurationSeconds = it->best.duration;
            p.opponentAttacks = it->count;
        }
        if (attachDetails)
            p.attackDetails =
                QList<WarAttackDetail>(details[std::size_t(m)].begin(), details[std::size_t(m)].end());
        performances.append(std::move(p));
    }

    LiveRecap r;
    RecentClanWar &c = r.clanWar;
    c.warKey = key;
    c.date = date;
    c.modality = warModality;
    c.result = resultOf(war);
    c.stars = war.clan.stars;
    c.opponentStars = war.opponent.stars;
    // A percentage of the stars attainable, three per base: 30 stars at size 15 give 3000 / 45,
    // about 66.7.
    c.hitRate = size > 0 ? double(war.clan.stars) * 100.0 / double(3 * size) : 0.0;
    c.avgDestruction = war.clan.destructionPercentage;
    c.opponentDestruction = war.opponent.destructionPercentage;
    c.clanName = clanName;
    c.opponentName = opponentName;
    c.opponentTag = war.opponent.tag;
    // The fallback of 5 applies only when there is neither a team size nor a member; the hit rate
    // above still uses the real size and is then 0.
    c.teamSize = size >= 1 ? size : 5;
    c.members = performances;
    c.state = kEnded;

    RecentPlayerWar &pw = r.playerWar;
    pw.warKey = key;
    pw.date = date;
    pw.modality = warModality;
    pw.clanName = clanName;
    pw.opponentName = opponentName;
    pw.teamSize = c.teamSize;
    pw.state = kEnded;
    const QString wanted = tag_form::cacheKey(playerTag);
    // An empty tag skips the search altogether, so it cannot match a member whose own tag is
    // empty.
    for (qsizetype m = 0; m < war.clan.members.size() && !wanted.isEmpty(); ++m) {
        const LiveMember &member = war.clan.members[m];
        if (tag_form::cacheKey(member.tag) != wanted)
            continue;
        // Holds because performances got exactly one entry per clan member, in the same order.
        const ClanWarMemberPerformance &p = performances[m];
        pw.attacks = p.attacks;
        // A league war allows one attack whatever attacksPerMember says; elsewhere a missing or
        // zero value counts as 1.
        pw.possibleAttacks = war.isLeague() ? 1 : std::max<qint64>(1, war.attacksPerMember);
        pw.stars = p.stars;
        pw.avgDestruction = p.destruction;
        pw.durationSeconds = p.durationSeconds;
        pw.defenseStars = p.defenseStars;
        pw.defenseDestruction = p.defenseDestruction;
        pw.defenseDurationSeconds = p.defenseDurationSeconds;
        pw.opponentAttacks = p.opponentAttacks;
        for (qsizetype i = 0; i < member.attacks.size(); ++i) {
            const LiveAttack a = live_reading::readAttack(member.attacks[i]);
            const LiveMember *d = defender(a);
            // An attack on an unknown defender is named by its own number, such as #2 for the
            // member's second attack.
            pw.attacksDetail.append(
                PlayerAttackDetail{i + 1, d ? d->name : QLatin1Char('#') + QString::number(i + 1), a.stars,
                                   a.destructionPercentage, a.duration});
        }
        pw.attackDetails = p.attackDetails;
        // The first matching member wins; going on would append a duplicate's attacks to the same
        // list.
        break;
    }
    return r;
}

} // namespace live_recap
