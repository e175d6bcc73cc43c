/*
 * Picks a player's most used army from one of two inputs. fromRanked chooses among army families
 * that are already counted; fromWar counts single attacks by army through group, then runs group
 * again over the main army's attacks, keyed by base layout. Both put volume before success and
 * sort stably, so full ties keep the input order. Either gives none when nothing usable is left,
 * so a returned summary has a main army with at least one attack.
 */
#include "services/ranked/army_summary.h"

#include "core/l10n.h"
#include "data/models/tactical_slug.h"

#include <QHash>

#include <algorithm>
#include <cmath>

double ArmyStat::hitRate() const
{
    return attacks == 0 ? 0.0 : double(triples) / double(attacks);
}

QString ArmySummary::pct(double fraction)
{
    // 0.125 becomes 12.5, which rounds to 13 and reads "13%".
    return QString::number(qint64(std::round(fraction * 100))) + QLatin1Char('%');
}

std::optional<ArmySummary> ArmySummary::fromRanked(const std::optional<RankedOverview> &overview)
{
    if (!overview || !overview->supported)
        return std::nullopt;
    // The previous armies step in only when the current list itself is empty. A current list whose
    // entries are all dropped by the filter below gives none.
    const QList<RankedArmyUsage> &armies =
        overview->attackArmies.isEmpty() ? overview->previousAttackArmies : overview->attackArmies;
    QList<RankedArmyUsage> kept;
    // Dropping zero counts also keeps the rate in the sort below from dividing by zero.
    for (const RankedArmyUsage &usage : armies) {
        if (usage.count > 0 && usage.key != QLatin1String("unknown"))
            kept << usage;
    }
    if (kept.isEmpty())
        return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(), [](const RankedArmyUsage &a, const RankedArmyUsage &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return double(a.threeStars) * 100 / double(a.count) > double(b.threeStars) * 100 / double(b.count);
    });
    const RankedArmyUsage &first = kept.first();
    ArmySummary summary;
    const QString label = first.label.trimmed();
    summary.main.label = label.isEmpty() ? L10n::tr("Exército", "Army", "Ejército") : label;
    summary.main.attacks = first.count;
    summary.main.triples = first.threeStars;
    summary.main.trophiesPerAttack = first.avgTrophies;
    const QString code = first.shareCode.value_or(QString()).trimmed();
    if (!code.isEmpty())
        summary.main.shareCode = code;
    return summary;
}

QList<ArmyStat> ArmySummary::group(const QList<TacticalAttackRecord> &records,
                                   const std::function<QString(const TacticalAttackRecord &)> &key)
{
    QList<ArmyStat> stats;
    // Maps each key to its position in stats. The positions hold because stats only grows until
    // the sort, after which the map is no longer used.
    QHash<QString, qsizetype> at;
    for (const TacticalAttackRecord &record : records) {
        const QString k = key(record);
        auto it = at.constFind(k);
        qsizetype index;
        if (it == at.constEnd()) {
            index = stats.size();
            at.insert(k, index);
            ArmyStat stat;
            stat.label = tactical_slug::label(k);
            stats << stat;
        } else {
            index = *it;
        }
        ++stats[index].attacks;
        if (record.stars > 2)
            ++stats[index].triples;
    }
    std::stable_sort(stats.begin(), stats.end(), [](const ArmyStat &a, const ArmyStat &b) {
        if (a.attacks != b.attacks)
            return a.attacks > b.attacks;
        return a.hitRate() > b.hitRate();
    });
    return stats;
}

std::optional<ArmySummary> ArmySummary::fromWar(const QList<TacticalAttackRecord> &records)
{
    QList<TacticalAttackRecord> classified;
    for (const TacticalAttackRecord &record : records) {
        if (record.army != TacticalAttackRecord::kUnclassified)
            classified << record;
    }
    if (classified.isEmpty())
        return std::nullopt;
    const QList<ArmyStat> stats = group(classified, [](const TacticalAttackRecord &r) { return r.army; });
    ArmySummary summary;
    summary.main = stats.first();
    QList<TacticalAttackRecord> same;
    for (const TacticalAttackRecord &record : std::as_const(classified)) {
        // The stat keeps only the label, so attacks are matched back to the main army by label,
        // not by key.
        if (tactical_slug::label(record.army) == summary.main.label &&
            record.baseStyle != TacticalAttackRecord::kUnclassified)
            same << record;
    }
    // group has already sorted the layouts, so the cut keeps the four attacked most.
    summary.breakdown = group(same, [](const TacticalAttackRecord &r) { return r.baseStyle; }).mid(0, 4);
    return summary;
}
