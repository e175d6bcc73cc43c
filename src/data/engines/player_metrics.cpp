// A player summary of the player's war records: the filtered metrics, the compared period and the
// recent war rows.

#include "data/engines/player_metrics.h"

#include "core/json/json_read.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_filter.h"

#include <QHash>

#include <algorithm>

using record_readings::round1;
using record_readings::round2;

namespace player_metrics {

namespace {

// Caps only the rows listed in recentWars; the metrics still count each record that passes the
// filter.
constexpr int kRecentRows = 30;

// The inclusive local days of a period as [fromMs, untilMs).
struct DayRange {
    // Half-open so that the last day counts in full: a period from 4 to 6 March runs from local
    // midnight on the 4th up to, but not including, local midnight on the 7th. Taking startOfDay
    // after addDays, rather than adding 24 hours, keeps the bound right on days when the clocks
    // change.
    qint64 fromMs = 0;
    qint64 untilMs = 0;
    // Read once per range, so the undated records of one pass share the same instant.
    qint64 nowMs = 0;

    explicit DayRange(const DatePeriod &period)
        : fromMs(period.from().toLocalTime().date().startOfDay().toMSecsSinceEpoch()),
          untilMs(period.to().toLocalTime().date().addDays(1).startOfDay().toMSecsSinceEpoch()),
          nowMs(Clock::current().msecsSinceEpoch())
    {}

    // A player record is dated by its "timestamp"; a missing or unreadable one dates it now.
    bool contains(const RawRecord &record) const
    {
        // Both an absent timestamp and one without a value end up as nowMs, so such a record
        // passes only when the period includes the present moment.
        const RawRecord::Facts &f = record.facts();
        const qint64 at = f.hasTimestamp ? f.timestampMs.value_or(nowMs) : nowMs;
        return at >= fromMs && at < untilMs;
    }
};

// Holds clanSet by reference, so the set must outlive the filter; buildPlayerSummaryFromRecords
// keeps it in a local that serves both periods.
struct PlayerFilter {
    DayRange days;
    const std::optional<QSet<QString>> &clanSet;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;

    bool passes(const RawRecord &r) const
    {
        return days.contains(r) && war_filter::matchesClanSet(r, clanSet) &&
               war_filter::matchesWarType(r, warType) && war_filter::matchesModality(r, modality) &&
               war_filter::matchesTeamSize(r, teamSize);
    }
    // Keeps the input order, which recentWars relies on when it takes its rows from the front.
    RawRecords apply(const RawRecords &records) const
    {
        RawRecords out;
        out.reserve(records.size());
        for (const RawRecord &r : records) {
            if (passes(r))
                out.push_back(r);
        }
        return out;
    }
};

} // namespace

// Both periods are cut from the same records with the same criteria apart from the days, so their
// metrics can be compared directly.
PlayerSummary buildPlayerSummaryFromRecords(
    const RawRecords &records, const QString &clanTag, const QStringList &clanTags,
    const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality, const QString &tag,
    const DatePeriod &period, std::optional<int> teamSize, std::optional<WarTypeFilter> warType)
{
    const std::optional<QSet<QString>> clanSet = war_filter::resolveClanFilterSet(clanTag, clanTags);
    const RawRecords inPeriod =
        PlayerFilter{DayRange(period), clanSet, modality, teamSize, warType}.apply(records);

    PlayerSummary summary;
    summary.metrics = aggregatePlayerMetrics(inPeriod);
    if (comparePeriod) {
        // Assigned only when a compared period is given; if none of its records pass, it gets the
        // default metrics of an empty aggregation.
        summary.compareMetrics = aggregatePlayerMetrics(
            PlayerFilter{DayRange(*comparePeriod), clanSet, modality, teamSize, warType}.apply(records));
    }

    const qsizetype rows = std::min<qsizetype>(qsizetype(inPeriod.size()), kRecentRows);
    summary.recentWars.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i)
        summary.recentWars.append(RecentPlayerWar::fromRecord(inPeriod[size_t(i)].object()));

    // Tests the unfiltered records, so filters that reject everything still leave the player
    // identified. With no records at all, the requested tag also serves as the name.
    if (records.empty()) {
        summary.tag = tag;
        summary.name = tag;
    } else {
        const RawRecord &first = records.front();
        summary.tag = first.text("tag", tag);
        summary.name = first.text("name", tag);
        summary.townhallLevel = json::toInt(first.member("townhallLevel"));
        summary.clanTag = first.text("clanTag");
        summary.clanName = first.text("clanName");
    }
    return summary;
}

// Averages are weighted by attacks, not by record: two attacks at 80% and one at 50% give (160 +
// 50) / 3 = 70, where a plain mean of the records would give 65.
PlayerStatMetrics aggregatePlayerMetrics(const RawRecords &records)
{
    PlayerStatMetrics m;
    if (records.empty())
        return m;
    qint64 attacks = 0, possible = 0, stars = 0, defenses = 0, holds = 0;
    double weightedDestruction = 0, weightedDuration = 0, defenseDestruction = 0, defenseStars = 0;
    for (const RawRecord &r : records) {
        const json::Element o = r.object();
        const qint64 a = json::readInt(o, "attacks");
        attacks += a;
        possible += record_readings::possibleAttacksForPlayerRecord(o);
        stars += json::readInt(o, "stars");
        // A record without attacks adds no weight to the averages, but its possible attacks are
        // already counted above and so raise missedAttacks.
        if (a >= 1) {
            weightedDestruction +=
                json::toReal(json::member(o, {"avgDestructionPercentage", "avgDestruction"})) * double(a);
            weightedDuration += json::toReal(json::member(o, {"avgDuration", "durationSeconds"})) * double(a);
        }
        // A record counts as one defense however many times the base was attacked, and it is a
        // hold when the stars read for it stay below 3.
        if (json::readInt(o, "opponentAttacks") >= 1) {
            const double ds = json::toReal(json::member(o, {"bestOpponentAttackStars", "defenseStars"}));
            ++defenses;
            if (ds < 3)
                ++holds;
            defenseStars += ds;
            defenseDestruction += json::toReal(
                json::member(o, {"bestOpponentAttackDestructionPercentage", "defenseDestruction"}));
        }
    }
    m.wars = qint64(records.size());
    m.attacks = attacks;
    // Clamped because a record can list more attacks than the possible count derived for it.
    m.missedAttacks = std::max<qint64>(possible - attacks, 0);
    m.stars = stars;
    // Without attacks the averages keep their defaults, which avoids a division by zero. With 7
    // stars in 3 attacks, avgStars is 7 / 3 = 2.333 and hitRate is 7 / 9 = 0.778 before rounding.
    if (attacks >= 1) {
        const double n = double(attacks);
        m.avgStars = round2(double(stars) / n);
        m.hitRate = round2(double(stars) / (3.0 * n));
        m.avgDestruction = round2(weightedDestruction / n);
        m.avgDurationSeconds = round1(weightedDuration / n);
    }
    if (defenses >= 1) {
        m.avgDefenseDestruction = round2(defenseDestruction / double(defenses));
        m.avgDefenseStars = round2(defenseStars / double(defenses));
    }
    m.defenses = defenses;
    m.defenseHolds = holds;
    return m;
}

QString currentClanName(const std::optional<PlayerProfile> &profile, const QString &fallback)
{
    // Tests the player's name, not the clan's: testing clanName would bring the fallback back for
    // a player who is in no clan.
    if (profile && !profile->name.isEmpty())
        return profile->clanName;
    return fallback;
}

QList<PlayerClan> playerClans(const RawRecords &records, const DatePeriod &period,
                              std::optional<Modality> modality, std::optional<int> teamSize,
                              WarTypeFilter warType)
{
    const DayRange days(period);
    const QString category = war_type_filter::wireText(warType);
    // Upper-cased once before the loop, for the comparison with what resolveModality returns.
    const std::optional<QString> wantedModality =
        modality ? std::optional<QString>(modality::wireText(*modality).toUpper()) : std::nullopt;
    QList<PlayerClan> clans;
    QHash<QString, qsizetype> indexByTag;
    for (const RawRecord &r : records) {
        const QString clanTag = r.text("clanTag").trimmed();
        if (clanTag.isEmpty() || !days.contains(r))
            continue;
        if (warType != WarTypeFilter::all && war_filter::resolveWarCategory(r) != category)
            continue;
        if (wantedModality && record_readings::resolveModality(r) != *wantedModality)
            continue;
        if (!war_filter::matchesTeamSize(r, teamSize))
            continue;
        // Records whose tags reduce to the same key share one entry, and this key, not the
        // record's own spelling, becomes the clan's tag.
        const QString key = tag_form::request(clanTag);
        // The hash stores positions rather than pointers, because appending to clans may move its
        // elements.
        auto it = indexByTag.constFind(key);
        qsizetype index = 0;
        if (it == indexByTag.constEnd()) {
            index = clans.size();
            indexByTag.insert(key, index);
            clans.append(PlayerClan{QString(), key, 0});
        } else {
            index = *it;
        }
        PlayerClan &clan = clans[index];
        ++clan.wars;
        // The first record with a non-blank name decides; later ones only add to the war count.
        if (clan.name.isEmpty())
            clan.name = r.text("clanName").trimmed();
    }
    // Runs after the whole pass, since a later record may still supply the name.
    for (PlayerClan &clan : clans) {
        if (clan.name.isEmpty())
            clan.name = clan.tag;
    }
    std::stable_sort(clans.begin(), clans.end(),
                     [](const PlayerClan &a, const PlayerClan &b) { return a.wars > b.wars; });
    return clans;
}

} // namespace player_metrics
