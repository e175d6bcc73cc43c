/*
 * Projects each group member's final trophies and derives from those projections the trophies a
 * given place will need. projectMember blends battles, counts and fixed priors into average
 * trophies per attack and defense, then extends them over the battles left under the cap.
 * estimateCut takes ready projections by tag, computes a plain one for a member without an entry,
 * sorts the results and reads the cut at the wanted place. Nothing is stored between calls.
 */
#include "data/ranked/ranked_group_cuts.h"

#include "core/saturating.h"
#include "data/engines/tolerance.h"

#include <algorithm>
#include <vector>

namespace ranked_group_cuts {

namespace {

constexpr double kAttackPrior = 27.5;
constexpr double kDefensePrior = 12.5;
constexpr double kShrinkWeight = 2;
constexpr double kUnloggedAttackWeight = 6;
constexpr double kMaxTrophiesPerAttack = 40;
constexpr double kAttackAverageCap = 39;
constexpr qint64 kWindow = 5;
constexpr qint64 kTrophiesPerDefense = 15;

double shrunk(const std::vector<double> &values, double prior)
{
    if (values.empty())
        return prior;
    double sum = 0;
    for (double v : values)
        sum += v;
    // The prior counts as two extra battles, so a few results cannot swing the average: two
    // attacks of 40 with a prior of 27.5 give (80 + 55) / 4 = 33.75.
    return (sum + kShrinkWeight * prior) / (double(values.size()) + kShrinkWeight);
}

} // namespace

json::Ordered CutEstimate::toJson() const
{
    json::Ordered out = json::Ordered::object();
    out["slots"] = places;
    out["cutTrophies"] = cutTrophies;
    out["missing"] = missing;
    out["projectedFinal"] = projectedFinal;
    out["reachable"] = reachable;
    return out;
}

MemberProjection projectMember(const MemberSummary &m, qint64 cap, const QList<ranked_analyzer::GroupBattle> &battles,
                               bool fullWeek, RankedInstant now, const std::optional<RankedSpan> &week)
{
    std::vector<double> thisAttacks, thisDefenses, lastAttacks, lastDefenses;
    bool anyAttack = false;
    bool anyDefense = false;
    for (const ranked_analyzer::GroupBattle &b : battles) {
        // Only the start is compared, so everything older goes to last week's lists, and without a
        // week every battle counts as this week's.
        const bool thisWeek = !week || b.time >= week->start;
        (b.attack ? (thisWeek ? thisAttacks : lastAttacks) : (thisWeek ? thisDefenses : lastDefenses))
            .push_back(double(b.trophies));
        (b.attack ? anyAttack : anyDefense) = true;
    }
    // The averages form a chain: last week's battles shrink toward the fixed priors, and the
    // results serve as priors for this week. The order of these lines matters for that reason.
    const double attackPrior = shrunk(lastAttacks, kAttackPrior);
    const double defensePrior = shrunk(lastDefenses, kDefensePrior);
    const double defenseAvg = shrunk(thisDefenses, defensePrior);

    // Attacks count as known from the member's total too, even when no battle is listed; defenses
    // need a listed battle.
    const bool attackKnown = anyAttack || m.attacks > 0;
    const QString basis = attackKnown && anyDefense    ? QStringLiteral("player")
                          : !attackKnown && !anyDefense ? QStringLiteral("group")
                                                        : QStringLiteral("mixed");
    const bool thisWeekData = !thisAttacks.empty() || !thisDefenses.empty();
    const bool lastWeekData = !lastAttacks.empty() || !lastDefenses.empty();
    const QString source = thisWeekData || m.attacks > 0 ? QStringLiteral("week")
                           : lastWeekData                ? QStringLiteral("last")
                                                         : QStringLiteral("group");

    std::optional<double> progress;
    if (week) {
        const qint64 elapsed = saturating::sub(now, week->start) / ranked_cycle::kSecond;
        const qint64 length = saturating::sub(week->end, week->start) / ranked_cycle::kSecond;
        // Before the week starts the ratio is negative and clamps to 0, after its end it clamps to
        // 1. A zero-length week gives 0 instead of a division by zero.
        progress = length == 0 ? 0.0 : std::clamp(double(elapsed) / double(length), 0.0, 1.0);
    }
    const double defenseGain = double(std::max<qint64>(saturating::sub(cap, m.defenses), 0)) * defenseAvg;
    const double trophies = double(m.trophies);

    if (m.attacks != 0) {
        double attackAvg = 0;
        if (!thisAttacks.empty()) {
            attackAvg = shrunk(thisAttacks, attackPrior);
        } else {
            const double attacks = double(m.attacks);
            // Without listed attacks, their trophies are what remains of the total after the
            // estimated defense share, held to 0 through 40 per attack. With 400 trophies, 10
            // attacks, 8 defenses and both default priors, that is 400 - 100 = 300, and the
            // average becomes (300 + 6 * 27.5) / 16, about 29.06.
            const double earned = std::clamp(trophies - double(m.defenses) * defenseAvg, 0.0,
                                             std::max(0.0, kMaxTrophiesPerAttack * attacks));
            attackAvg = (earned + kUnloggedAttackWeight * attackPrior) / (attacks + kUnloggedAttackWeight);
        }
        attackAvg = std::min(attackAvg, kAttackAverageCap);
        double remaining = double(std::max<qint64>(saturating::sub(cap, m.attacks), 0));
        // A member behind the even pace is expected to leave more attacks unused. Halfway through
        // with a cap of 30, 6 attacks give activity 6 / 15 = 0.4 and a factor of 0.97 - 0.09 =
        // 0.88. Zero progress is skipped because it would be a divisor.
        if (progress && *progress > 0) {
            const double w = *progress;
            const double activity = std::min(double(m.attacks) / (double(cap) * w), 1.0);
            remaining *= 0.97 - 0.3 * w * (1 - activity);
        }
        return MemberProjection{trophies + remaining * attackAvg + defenseGain, attackAvg, defenseAvg, basis, source};
    }
    const double t = std::min(attackPrior, kAttackAverageCap);
    // A full-week projection counts every attack of the cap, with no discount for idleness.
    if (fullWeek)
        return MemberProjection{trophies + double(cap) * t + defenseGain, t, defenseAvg, basis, source};
    // With no week to measure against, no future attacks are added, only the remaining defenses.
    if (!progress)
        return MemberProjection{trophies + defenseGain, attackPrior, defenseAvg, basis, source};
    const double w = *progress;
    // The share of the cap still expected from a member who has not attacked: 0.77 halfway
    // through. The second factor stays at 1 until the last seventh of the week, then falls
    // linearly to 0 at its end.
    const double idle = (0.91 - 0.28 * w) * std::min(7 * (1 - w), 1.0);
    return MemberProjection{trophies + double(cap) * idle * t + defenseGain, t, defenseAvg, basis, source};
}

std::optional<CutEstimate> estimateCut(const QHash<QString, MemberProjection> &projections, bool allMembers,
                                       const QList<MemberSummary> &members, const QString &playerTag,
                                       bool preparing, std::optional<qint64> lastClosing, qint64 projectedFinal,
                                       std::optional<qint64> remainingAttacks,
                                       std::optional<qint64> remainingDefenses, std::optional<qint64> places,
                                       qint64 trophies, qint64 cap)
{
    if (!places || *places < 1 || cap <= 0)
        return std::nullopt;
    struct Rival {
        double closing = 0;
        qint64 attacks = 0;
    };
    std::vector<Rival> rivals;
    rivals.reserve(size_t(members.size()));
    qint64 attacks = 0;
    for (const MemberSummary &m : members) {
        // The player's attacks are added before the skip, because coverage below is measured over
        // the whole group.
        attacks = saturating::add(attacks, m.attacks);
        if (!allMembers && m.tag == playerTag)
            continue;
        const auto it = projections.constFind(m.tag);
        const double closing = it != projections.cend() ? it->projected : projectMember(m, cap).projected;
        rivals.push_back(Rival{closing, m.attacks});
    }
    // This also rules out an empty group, so the coverage division below has a positive divisor.
    if (qint64(rivals.size()) < *places)
        return std::nullopt;
    if (attacks == 0 && !preparing)
        return std::nullopt;
    const double coverage =
        std::clamp(double(attacks) / (double(cap) * double(members.size())), 0.0, 1.0);
    if (!allMembers && !lastClosing && tolerance::lt(coverage, 0.25))
        return std::nullopt;

    std::stable_sort(rivals.begin(), rivals.end(), [](const Rival &a, const Rival &b) { return a.closing > b.closing; });
    const qint64 place = *places;
    // Rivals are sorted from highest to lowest, so this is the closing total at the wanted place;
    // the cut lies one trophy above its rounded value.
    const double e = rivals[size_t(place - 1)].closing;
    qint64 cut = 0;
    if (allMembers) {
        cut = saturating::add(ranked_cycle::roundAwayWhole(e), 1);
    } else {
        // The window spans up to five rivals on either side of the place: place 10 among 12 rivals
        // uses 5 to 12.
        const qint64 from = std::max<qint64>(place - kWindow, 1);
        const qint64 to = std::min<qint64>(place + kWindow, qint64(rivals.size()));
        double played = 0;
        for (qint64 k = from; k <= to; ++k)
            played += double(std::min(rivals[size_t(k - 1)].attacks, cap));
        // h is the share of their allowed attacks these rivals have played. The fewer they have
        // played, the more last week's closing counts: 600 now, 500 then and h = 0.4 give 240 +
        // 300 = 540, so a cut of 541.
        const double h = played / (double(cap) * double(to - from + 1));
        const double value = lastClosing ? e * h + (1 - h) * double(*lastClosing) : e;
        cut = saturating::add(ranked_cycle::roundEvenWhole(value), 1);
    }
    const qint64 missing = std::max<qint64>(saturating::sub(cut, trophies), 0);
    // The reach assumes 40 trophies for each remaining attack and 15 for each remaining defense;
    // 400 with 5 and 4 left reaches 660. Unknown counts add nothing.
    const qint64 reach =
        saturating::add(saturating::add(trophies, saturating::mul(40, remainingAttacks.value_or(0))),
                        saturating::mul(kTrophiesPerDefense, remainingDefenses.value_or(0)));
    return CutEstimate{place, cut, missing, projectedFinal, reach >= cut};
}

} // namespace ranked_group_cuts
