// Season building: one league week or one Legend I tournament turned into the season record.

#include "data/ranked/ranked_analyzer_parts.h"

#include "core/json/json_read.h"
#include "core/saturating.h"
#include "data/ranked/ranked_group_cuts.h"
#include "data/ranked/ranked_read.h"
#include "data/ranked/ranked_zones.h"

#include <algorithm>
#include <array>
#include <string_view>

using namespace ranked_read;

namespace ranked_analyzer {

namespace {

// Serves as the full number of attacks and of defences in a legend day.
constexpr qint64 kLegendDailyAttacks = 8;
// Subtracted, with the battle's duration, from the time of a weekly battle to find when it began
// for the choice of cycle.
constexpr RankedInstant kWeeklyBattleLead = 120 * ranked_cycle::kSecond;
constexpr RankedInstant kHour = 3600 * ranked_cycle::kSecond;

ranked_group_cuts::MemberSummary summaryOf(const Member &m)
{
    return ranked_group_cuts::MemberSummary{m.attacks, m.defenses, m.tag, m.trophies};
}

} // namespace

// Estimates defences that a finished legend day lacks, as day to {count, trophies}. Only days that
// have logs are looked at, and without a starting day nothing is estimated. buildSeason adds the
// result both to the season total and to the day rows.
MissedDefenses missedLegendDefenses(const LogsByDay &logsByDay, std::optional<qint64> currentDay,
                                    std::optional<qint64> fromDay)
{
    MissedDefenses out;
    if (!fromDay)
        return out;
    for (const auto &[day, logs] : logsByDay) {
        // Days before fromDay may be only partly recorded, and the current day is still open, so a
        // low defence count there proves nothing.
        if (day < *fromDay || (currentDay && day >= *currentDay))
            continue;
        qint64 attacks = 0;
        qint64 defenses = 0;
        double defenseTrophies = 0;
        for (const Log &log : logs) {
            if (log.attack) {
                ++attacks;
            } else {
                ++defenses;
                defenseTrophies += double(log.trophies);
            }
        }
        // All 8 attacks must be present, as a sign that the day was recorded in full. At least one
        // defence is needed for an average, and with 8 none is missing.
        if (attacks < kLegendDailyAttacks || defenses < 1 || defenses >= kLegendDailyAttacks)
            continue;
        const qint64 count = kLegendDailyAttacks - defenses;
        // Each missing defence is valued at the day's rounded average. With 6 defences totalling
        // -150, the average is -25, and the 2 missing ones give {2, -50}.
        const qint64 each = ranked_cycle::roundAwayWhole(defenseTrophies / double(defenses));
        out[day] = {count, saturating::mul(count, each)};
    }
    return out;
}

// Returns pointers into the given vector, in its order; they hold only while that vector lives and
// is not resized. Battles without a time cannot be placed and are left out.
std::vector<const Battle *> inCycle(const std::vector<Battle> &battles, const RankedSpan &cycle)
{
    std::vector<const Battle *> out;
    for (const Battle &b : battles) {
        if (!b.entry.time)
            continue;
        RankedInstant start = *b.entry.time;
        if (!b.entry.legend) {
            // A missing or negative duration counts as 0, so it can never move the start later.
            const qint64 duration = std::max<qint64>(b.entry.durationSeconds.value_or(0), 0);
            // A weekly battle timed 100 s into a cycle with a duration of 150 s is placed at 100 -
            // 150 - 120 = -170 s, before the cycle, and is left out. Legend battles are placed by
            // their time as it stands.
            start = saturating::sub(saturating::sub(start, saturating::mul(duration, ranked_cycle::kSecond)),
                                    kWeeklyBattleLead);
        }
        if (cycle.contains(start))
            out.push_back(&b);
    }
    return out;
}

// Works in stages that build on each other: calendar place, logs by day, trophies and day rows,
// projection, rank, and then the group part. The group part rewrites fields of the projection, so
// it has to come after project().
Season buildSeason(const SeasonInput &in)
{
    using namespace ranked_cycle;
    Season season;
    const std::optional<QString> tierName = in.tier ? std::optional(in.tier->name) : std::nullopt;
    season.legend = isLegendTournamentTier(tierName);

    // The calendar place.
    std::optional<RankedInstant> reference = in.weekReference;
    // The week is fixed by the first of these that is known: the given week reference, the start
    // of the season id, the earliest dated log, and finally the general reference instant.
    if (!reference)
        reference = seasonStart(in.seasonId);
    if (!reference) {
        for (const Log &log : in.logs) {
            if (log.creationTime && (!reference || *log.creationTime < *reference))
                reference = log.creationTime;
        }
    }
    season.week = weekOf(reference.value_or(in.reference));
    season.cycle = in.cycleOverride.value_or(cycleOf(season.legend, season.week.start));
    const qint64 cycleDays = season.cycle.days();
    // First day of the cycle for which the running total is meaningful; unless overridden, the day
    // on which the week starts.
    const qint64 coverageStart = in.coverageStartDayOverride.value_or(dayOfCycle(season.cycle, season.week.start));
    // Stays empty for a past season, and also when now lies outside the cycle. Without it there is
    // no projection, and hence no cuts or standings.
    if (in.current && season.cycle.contains(in.now))
        season.currentDay = dayOfCycle(season.cycle, in.now);

    LogsByDay logsByDay;
    qint64 lastLogDay = 0;
    QList<Log> attackLogs;
    QList<Log> defenseLogs;
    for (const Log &log : in.logs) {
        // A log without a time is booked on the first covered day. The limit to the cycle's length
        // matters when the coverage start lies one past the last day.
        const qint64 day = log.creationTime ? dayOfCycle(season.cycle, *log.creationTime)
                                            : std::min(coverageStart, cycleDays);
        logsByDay[day].append(log);
        lastLogDay = std::max(lastLogDay, day);
        (log.attack ? attackLogs : defenseLogs).append(log);
    }
    // A past season without logs has its coverage start past its last day: it still shows every
    // day of its cycle, and no more.
    const qint64 shown = season.currentDay
                             ? *season.currentDay
                             : std::min(std::max(dayOfCycle(season.cycle, season.week.end - 1),
                                                 in.logs.isEmpty() ? coverageStart : lastLogDay),
                                        cycleDays);

    // Points into the group's own list, which is not changed here; the rank and the standings rely
    // on that. Stays null without a group or when the player is not in it.
    const Member *me = nullptr;
    if (in.group) {
        for (const Member &m : in.group->members) {
            if (m.tag == in.tag) {
                me = &m;
                break;
            }
        }
    }

    // The player's trophies, day by day.
    const MissedDefenses missed = missedLegendDefenses(logsByDay, season.currentDay, in.missedDefensesFromDay);
    // Sums the logged changes and the estimated missed defences. The estimates are included
    // because the day rows below count them as well.
    qint64 gained = 0;
    for (const Log &log : in.logs)
        gained = saturating::add(gained, log.trophies);
    for (const auto &[day, estimate] : missed)
        gained = saturating::add(gained, estimate.second);
    // The group's figure for the player is preferred, then the fallback; the sum of the changes is
    // the last resort.
    season.trophies = me ? me->trophies : in.fallbackTrophies.value_or(gained);
    // Worked backwards from the end: 500 trophies now with 120 gained means a start of 380. A gain
    // larger than the total gives 0 rather than a negative start.
    season.startTrophies = std::max<qint64>(saturating::sub(season.trophies, gained), 0);

    qint64 running = season.startTrophies;
    for (qint64 day = 1; day <= shown; ++day) {
        qint64 attacks = 0, defenses = 0, attackTrophies = 0, defenseTrophies = 0;
        // Looked up with find, so days without logs still get a row of zeros and no empty entry is
        // added to the map.
        if (const auto it = logsByDay.find(day); it != logsByDay.end()) {
            for (const Log &log : it->second) {
                if (log.attack) {
                    ++attacks;
                    attackTrophies = saturating::add(attackTrophies, log.trophies);
                } else {
                    ++defenses;
                    defenseTrophies = saturating::add(defenseTrophies, log.trophies);
                }
            }
        }
        const auto estimate = missed.find(day);
        if (estimate != missed.end())
            defenseTrophies = saturating::add(defenseTrophies, estimate->second.second);
        const qint64 trophies = saturating::add(attackTrophies, defenseTrophies);
        json::Ordered d = json::objectWithRoom(10);
        d["day"] = day;
        // Day 1 is the start of the cycle itself, hence day - 1.
        d["date"] = dateText(season.cycle.start + (day - 1) * kDay).toStdString();
        d["attacks"] = attacks;
        d["defenses"] = defenses;
        d["attackTrophies"] = attackTrophies;
        d["defenseTrophies"] = defenseTrophies;
        if (estimate != missed.end()) {
            d["missedDefenses"] = estimate->second.first;
            d["missedDefenseTrophies"] = estimate->second.second;
        }
        d["trophies"] = trophies;
        // Earlier days have no known running total and get null, and their trophies do not move
        // it. From the coverage start on it grows from startTrophies: 380 and a day of 50 give
        // 430.
        if (day < coverageStart) {
            d["cumulative"] = nullptr;
        } else {
            running = saturating::add(running, trophies);
            d["cumulative"] = running;
        }
        season.days.push_back(std::move(d));
    }
    season.attacks = stats(attackLogs);
    season.defenses = stats(defenseLogs);

    if (season.currentDay) {
        ProjectionInput p;
        p.attacks = season.attacks;
        p.defenses = season.defenses;
        // Today's battles are counted separately from the season's, so the projection knows how
        // many have been fought on the current day.
        if (const auto it = logsByDay.find(*season.currentDay); it != logsByDay.end()) {
            for (const Log &log : it->second)
                ++(log.attack ? p.todayAttacks : p.todayDefenses);
        }
        p.weekStart = season.week.start;
        p.cycle = season.cycle;
        p.seasonAverages = in.seasonAverages.value_or(Averages{});
        p.legend = season.legend;
        p.now = in.now;
        p.prior = in.priorAvg;
        p.startTrophies = season.startTrophies;
        p.currentDay = *season.currentDay;
        p.trophies = season.trophies;
        p.battleCap = in.battleCap;
        season.projection = project(p);
    }
    // Number of the week within the cycle, from 1: a week starting two weeks after the cycle does
    // is number 3. Rounding absorbs an offset that is not a whole number of weeks.
    season.index = roundEvenWhole(double(season.week.start - season.cycle.start) / double(kWeek)) + 1;

    if (in.rankOverride) {
        season.rank = in.rankOverride;
    } else if (me) {
        const auto &members = in.group->members;
        // While the whole group stands at 0 trophies, everyone would share first place, so no rank
        // is given.
        const bool allZero = std::all_of(members.cbegin(), members.cend(), [](const Member &m) { return m.trophies == 0; });
        if (!allZero) {
            // Rank is one more than the number of members strictly ahead, so ties share a place:
            // 300, 300 and 250 rank as 1, 1 and 3.
            qint64 ahead = 0;
            for (const Member &m : members) {
                if (m.trophies > me->trophies)
                    ++ahead;
            }
            season.rank = ahead + 1;
        }
    }

    // The group: preparing, member projections, cuts and standings.
    const bool grouped = season.projection && in.battleCap && in.group;
    const qint64 cap = in.battleCap.value_or(0);
    if (grouped) {
        const auto &members = in.group->members;
        // True while no member has fought or holds trophies. An empty group is excluded
        // explicitly, since all_of is true for an empty range.
        season.preparing = !members.isEmpty() && std::all_of(members.cbegin(), members.cend(), [](const Member &m) {
            return m.attacks == 0 && m.defenses == 0 && m.trophies == 0;
        });
        QHash<QString, ranked_group_cuts::MemberProjection> projections;
        QList<ranked_group_cuts::MemberSummary> summaries;
        // Stands in for members without listed battles, so that the pointer below can be
        // dereferenced in either case. It must outlive the loop.
        const QList<GroupBattle> none;
        for (const Member &m : members) {
            const QList<GroupBattle> *battles = &none;
            if (in.groupBattles) {
                if (const auto it = in.groupBattles->constFind(m.tag); it != in.groupBattles->cend())
                    battles = &*it;
            }
            // A tag that occurs twice is projected once, from its first member, while the
            // summaries keep both rows.
            if (!projections.contains(m.tag)) {
                projections.insert(m.tag, ranked_group_cuts::projectMember(summaryOf(m), cap, *battles, season.preparing,
                                                                           in.now, season.week));
            }
            summaries.append(summaryOf(m));
        }
        json::Ordered &projection = *season.projection;
        // Replaces the general projection's result with the player's own member projection, so
        // that the projection agrees with the player's row in the standings. Other fields, such as
        // the remaining battles, stay as project() set them.
        if (in.groupBattles && me && season.currentDay) {
            const ranked_group_cuts::MemberProjection &own = projections[me->tag];
            const qint64 final = roundAwayWhole(own.projected);
            projection["finalTrophies"] = final;
            projection["avgAttackTrophies"] = round2(own.attackAvg);
            projection["avgDefenseTrophies"] = round2(own.defenseAvg);
            projection["basis"] = own.basis.toStdString();
            projection["points"] = linearPoints(season.trophies, final, *season.currentDay, cycleDays);
        }
        // Gives none for a key that is missing or not an integer, so a projection without that
        // field does not throw.
        auto optionalInt = [&projection](const char *key) -> std::optional<qint64> {
            const auto it = projection.find(key);
            if (it == projection.end() || !it->is_number_integer())
                return std::nullopt;
            return it->get<qint64>();
        };
        // Read after the replacement above, so the cuts work with the new final trophies where
        // there are any.
        const qint64 projectedFinal = optionalInt("finalTrophies").value_or(0);
        // Shared by both cuts. Last week's closing trophies are looked up only for the demotion
        // cut, where fromGroupList is false; the promotion cut is estimated without them. No
        // estimate leaves the season's field empty, and toJson then omits it.
        auto cutAt = [&](std::optional<qint64> places, bool fromGroupList) -> std::optional<json::Ordered> {
            const std::optional<qint64> lastClosing =
                fromGroupList || !in.lastWeekGroup ? std::nullopt
                                                   : closingTrophies(*in.lastWeekGroup, places);
            const auto cut = ranked_group_cuts::estimateCut(
                projections, fromGroupList, summaries, in.tag, season.preparing, lastClosing, projectedFinal,
                optionalInt("remainingAttacks"), optionalInt("remainingDefenses"), places, season.trophies, cap);
            if (!cut)
                return std::nullopt;
            return cut->toJson();
        };
        season.promotion = cutAt(ranked_zones::rankedPromotionSlots(tierName), true);
        season.demotion = cutAt(ranked_zones::rankedSafeSlots(tierName), false);

        const bool someAttacked =
            std::any_of(members.cbegin(), members.cend(), [](const Member &m) { return m.attacks >= 1; });
        // Standings are given for a group that is still preparing or has at least one attack. A
        // group with defences or trophies but no attack gets none.
        if (season.preparing || someAttacked) {
            json::Ordered standings = json::Ordered::array();
            for (const Member &m : members) {
                const ranked_group_cuts::MemberProjection &p = projections[m.tag];
                json::Ordered row = json::objectWithRoom(10);
                row["tag"] = m.tag.toStdString();
                row["name"] = m.name.toStdString();
                row["trophies"] = m.trophies;
                row["attacks"] = m.attacks;
                row["defenses"] = m.defenses;
                row["projected"] = roundAwayWhole(p.projected);
                row["source"] = p.source.toStdString();
                row["avgAttack"] = round2(p.attackAvg);
                row["avgDefense"] = round2(p.defenseAvg);
                // Compared by address rather than by tag, so a single row is marked even if the
                // tag occurs twice.
                if (&m == me)
                    row["me"] = true;
                standings.push_back(std::move(row));
            }
            season.standings = std::move(standings);
            // Set together with the standings, so battleCap appears in the JSON only beside them.
            season.battleCap = in.battleCap;
        }
    }

    season.seasonId = in.seasonId;
    // A blank tag counts as no group and is written as null.
    if (in.groupTag && !in.groupTag->trimmed().isEmpty())
        season.groupTag = in.groupTag;
    season.tier = in.tier;
    season.groupSize = in.group ? in.group->members.size() : 0;
    return season;
}

// Builds the running tournament and, on request, the one before it. There is no league group here:
// the logs are made from the player's own battles, and trophies and rank come from the player
// object, the given global rank or the history.
std::pair<Season, std::optional<Season>> buildLegend(json::Element player, const QString &tag,
                                                     const std::optional<Tier> &tier, const TierLookup &lookup,
                                                     const std::vector<json::Element> &history,
                                                     const std::vector<Battle> &battles, RankedInstant now,
                                                     const Averages &seasonAverages,
                                                     std::optional<qint64> globalRank, bool withPrevious)
{
    using namespace ranked_cycle;
    // Pointers into battles, which must stay unchanged while this runs. Only timed legend battles
    // are kept, so the time can be read below without another check.
    std::vector<const Battle *> legendBattles;
    std::optional<RankedInstant> first;
    for (const Battle &b : battles) {
        if (b.entry.legend && b.entry.time) {
            legendBattles.push_back(&b);
            if (!first || *b.entry.time < *first)
                first = b.entry.time;
        }
    }
    const RankedSpan tournament = tournamentOf(now);
    // Turns battles within a span into logs for buildSeason. Their trophies may be estimates from
    // matchBattles, and from here on they count like logged ones.
    auto logsIn = [&legendBattles](const RankedSpan &span) {
        QList<Log> logs;
        for (const Battle *b : legendBattles) {
            if (span.contains(*b->entry.time)) {
                logs.append(Log{b->entry.attack, b->entry.time, b->entry.opponentTag, b->entry.stars,
                                b->entry.destruction, b->trophies});
            }
        }
        return logs;
    };

    // Averages over the battles before this tournament, passed on as the prior for its projection.
    // If there are none at all, the prior stays absent rather than being two zeros.
    double beforeAttack = 0, beforeDefense = 0;
    qint64 attacksBefore = 0, defensesBefore = 0;
    for (const Battle *b : legendBattles) {
        if (*b->entry.time >= tournament.start)
            continue;
        if (b->entry.attack) {
            beforeAttack += double(b->trophies);
            ++attacksBefore;
        } else {
            beforeDefense += double(b->trophies);
            ++defensesBefore;
        }
    }
    std::optional<Averages> priorAvg;
    if (attacksBefore > 0 || defensesBefore > 0)
        priorAvg = Averages{mean(beforeAttack, attacksBefore), mean(beforeDefense, defensesBefore)};

    // Day from which the tournament is covered: today without battles, day 1 if a recorded battle
    // predates the tournament, else the day of the first battle.
    const qint64 firstDay = !first                       ? dayOfCycle(tournament, now)
                            : *first < tournament.start ? 1
                                                        : dayOfCycle(tournament, *first);
    std::optional<qint64> missedFrom;
    // The day of the first recorded battle may have begun before recording did, so missed defences
    // are estimated from the next day: a first battle on day 3 gives 4. With an earlier battle on
    // record, day 1 is already complete.
    if (first)
        missedFrom = *first < tournament.start ? 1 : firstDay + 1;

    static constexpr std::array<std::string_view, 3> playerKeys{"legendStatistics", "trophies",
                                                                "currentLeagueSeasonId"};
    const auto pf = json::pick(player, playerKeys);
    json::Value statistics;
    if (const json::Value legendStatistics = m(pf[0]))
        statistics = m(json::member(*legendStatistics, "currentSeason"));
    // An empty statistics object counts as absent, and the trophies then come from the player
    // object.
    const bool hasStatistics = statistics && statistics->get_object().value_unsafe().size() > 0;
    const qint64 fallback = hasStatistics ? i(json::member(*statistics, "trophies")) : i(pf[1]);
    std::optional<qint64> rank = globalRank;
    // The given global rank comes first; the rank in the season statistics is used only without
    // one.
    if (!rank && statistics)
        rank = iOrNull(json::member(*statistics, "rank"));

    SeasonInput current;
    current.seasonAverages = seasonAverages;
    current.reference = now;
    current.fallbackTrophies = fallback;
    current.current = true;
    current.logs = logsIn(tournament);
    current.now = now;
    current.tag = tag;
    current.seasonId = iOrNull(pf[2]);
    current.tier = tier;
    // Fixes the week by now, so the season id does not decide it.
    current.weekReference = now;
    current.cycleOverride = tournament;
    current.coverageStartDayOverride = firstDay;
    current.missedDefensesFromDay = missedFrom;
    current.rankOverride = rank;
    current.priorAvg = priorAvg;
    Season currentSeason = buildSeason(current);
    if (!withPrevious)
        return {std::move(currentSeason), std::nullopt};

    // One second before this tournament starts lies in the preceding one.
    const RankedSpan previous = tournamentOf(tournament.start - kSecond);
    std::optional<json::Element> entry;
    for (json::Element h : history) {
        const auto id = iOrNull(json::member(h, "leagueSeasonId"));
        // Entries whose id does not give a season start, or whose tier is not a legend tournament
        // tier, are passed over before the dates are compared.
        if (!seasonInstant(id))
            continue;
        if (!isLegendTournamentTier(tierOf(i(json::member(h, "leagueTierId")), lookup).name))
            continue;
        const auto ending = legendTournamentEndingAt(id);
        // The entry is the one whose tournament starts exactly where the previous one does; the
        // first match is taken.
        if (ending && ending->start == previous.start) {
            entry = h;
            break;
        }
    }
    // Without a history entry there is no previous season, even if battles from that time are on
    // record.
    if (!entry)
        return {std::move(currentSeason), std::nullopt};

    static constexpr std::array<std::string_view, 4> entryKeys{"leagueSeasonId", "leagueTierId", "leagueTrophies",
                                                               "placement"};
    const auto ef = json::pick(*entry, entryKeys);
    SeasonInput past;
    // An hour before the end is still inside the tournament, while the end itself may already
    // belong to what follows.
    past.reference = previous.end - kHour;
    past.fallbackTrophies = i(ef[2]);
    past.logs = logsIn(previous);
    past.now = now;
    past.tag = tag;
    past.seasonId = iOrNull(ef[0]);
    past.tier = tierOf(i(ef[1]), lookup);
    past.weekReference = previous.end - kHour;
    past.cycleOverride = previous;
    if (!past.logs.isEmpty()) {
        // Logs in the previous tournament imply a timed legend battle, so first is set here.
        // Coverage follows the same rule as for the current tournament.
        const bool before = *first < previous.start;
        const qint64 covered = before ? 1 : dayOfCycle(previous, *first);
        past.coverageStartDayOverride = covered;
        past.missedDefensesFromDay = before ? 1 : covered + 1;
    } else {
        // One past the last day: for a tournament of 28 days, coverage starts on 29, so all 28
        // rows have a null running total.
        past.coverageStartDayOverride = previous.days() + 1;
    }
    const qint64 placement = i(ef[3]);
    // A placement below 1 is no rank, and without a group to rank within, the season's rank then
    // stays null.
    if (placement >= 1)
        past.rankOverride = placement;
    return {std::move(currentSeason), buildSeason(past)};
}

} // namespace ranked_analyzer
