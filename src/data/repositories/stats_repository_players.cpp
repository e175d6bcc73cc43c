// The player side of the repository: a player's war records, synchronised through the stats cache and
// completed with the player's lines in cached clan wars, aggregated into a player summary.

#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/models/attack_outcome.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/stats_repository_internal.h"
#include "state/tactical_catalog.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <limits>

using stats_repository::round1;
using stats_repository::round2;

using stats_repository_detail::unexpectedReplyMessage;
using stats_repository_detail::kDefaultTownhallLevel;
using stats_repository_detail::kHighTwoDestruction;

namespace {

constexpr int kRecentRows = 30;

// The inclusive local days of a period as [fromMs, untilMs).
struct DayRange {
    qint64 fromMs = 0;
    qint64 untilMs = 0;
    qint64 nowMs = 0;

    explicit DayRange(const DatePeriod &period)
        : fromMs(period.from().toLocalTime().date().startOfDay().toMSecsSinceEpoch()),
          untilMs(period.to().toLocalTime().date().addDays(1).startOfDay().toMSecsSinceEpoch()),
          nowMs(Clock::current().msecsSinceEpoch())
    {}

    // A player record is dated by its "timestamp"; a missing or unreadable one dates it now.
    bool contains(const RawRecord &record) const
    {
        const RawRecord::Facts &f = record.facts();
        const qint64 at = f.hasTimestamp ? f.timestampMs.value_or(nowMs) : nowMs;
        return at >= fromMs && at < untilMs;
    }
};

struct PlayerFilter {
    DayRange days;
    const std::optional<QSet<QString>> &clanSet;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;

    bool passes(const RawRecord &r) const
    {
        return days.contains(r) && StatsRepository::matchesClanSet(r, clanSet) &&
               StatsRepository::matchesWarType(r, warType) && StatsRepository::matchesModality(r, modality) &&
               StatsRepository::matchesTeamSize(r, teamSize);
    }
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

// The records of a player reply: the object elements of an array. Anything else is no reply of this
// endpoint (a page turned into {"status": …}, null from a blank body) and must not pass for "no
// records", or a full sync would replace the stored history with nothing.
std::optional<RawRecords> playerRecordsOf(const json::Document &reply)
{
    const json::Element root = reply.root();
    if (!root.is_array())
        return std::nullopt;
    RawRecords out;
    // Bound first: value_unsafe() of a temporary result would dangle in the loop.
    const simdjson::dom::array items = root.get_array().value_unsafe();
    for (json::Element e : items) {
        if (auto r = RawRecord::fromElement(reply, e))
            out.push_back(std::move(*r));
    }
    return out;
}

} // namespace

QCoro::Task<PlayerSummary> StatsRepository::getPlayerSummary(QString playerTag, DatePeriod period,
                                                             PlayerSummaryOptions options)
{
    const QString tag = normalizeTag(playerTag);
    const RawRecords records = co_await fetchPlayerRecords(tag, period, options.forceRefresh);
    co_return buildPlayerSummaryFromRecords(records, options.clanTag, options.clanTags, options.comparePeriod,
                                            options.modality, tag, period, options.teamSize, options.warType);
}

PlayerSummary StatsRepository::buildPlayerSummaryFromRecords(
    const RawRecords &records, const QString &clanTag, const QStringList &clanTags,
    const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality, const QString &tag,
    const DatePeriod &period, std::optional<int> teamSize, std::optional<WarTypeFilter> warType)
{
    const std::optional<QSet<QString>> clanSet = resolveClanFilterSet(clanTag, clanTags);
    const RawRecords inPeriod =
        PlayerFilter{DayRange(period), clanSet, modality, teamSize, warType}.apply(records);

    PlayerSummary summary;
    summary.metrics = aggregatePlayerMetrics(inPeriod);
    if (comparePeriod) {
        summary.compareMetrics = aggregatePlayerMetrics(
            PlayerFilter{DayRange(*comparePeriod), clanSet, modality, teamSize, warType}.apply(records));
    }

    const qsizetype rows = std::min<qsizetype>(qsizetype(inPeriod.size()), kRecentRows);
    summary.recentWars.reserve(rows);
    QStringList armies;
    QStringList bases;
    for (qsizetype i = 0; i < rows; ++i) {
        summary.recentWars.append(RecentPlayerWar::fromRecord(inPeriod[size_t(i)].object()));
        const RecentPlayerWar &war = summary.recentWars.back();
        // Absent slugs travel as null texts, which the catalog skips.
        armies.append(war.army.value_or(QString()));
        bases.append(war.baseStyle.value_or(QString()));
    }
    // Not awaited: a dropped task detaches, and the coroutine runs on and frees itself.
    (void)TacticalCatalog::instance().ingestFromApi(armies, bases);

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

std::optional<PlayerSummary> StatsRepository::getImmediateCachedPlayerSummary(
    const QString &playerTag, const DatePeriod &period, const QStringList &clanTags,
    const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality,
    std::optional<int> teamSize, std::optional<WarTypeFilter> warType) const
{
    const QString tag = normalizeTag(playerTag);
    const auto held = StatsCacheManager::getMemoryPlayerRecords(tag);
    if (!held || (*held)->empty())
        return std::nullopt;
    return buildPlayerSummaryFromRecords(**held, QString(), clanTags, comparePeriod, modality, tag, period,
                                         teamSize, warType);
}

QCoro::Task<QList<PlayerClan>> StatsRepository::getPlayerClans(QString playerTag, DatePeriod period,
                                                               std::optional<Modality> modality,
                                                               std::optional<int> teamSize,
                                                               WarTypeFilter warType)
{
    const QString tag = normalizeTag(playerTag);
    QPointer<StatsRepository> self(this);
    RawRecords records;
    const auto stored = co_await StatsCacheManager::getCachedPlayerRecords(tag);
    if (stored && !(*stored)->empty()) {
        records = **stored;
    } else {
        if (!self)
            throw ApiException(unexpectedReplyMessage());
        records = co_await fetchPlayerRecords(tag, period, false);
    }

    const DayRange days(period);
    const QString category = war_type_filter::wireText(warType);
    const std::optional<QString> wantedModality =
        modality ? std::optional<QString>(modality::wireText(*modality).toUpper()) : std::nullopt;
    QList<PlayerClan> clans;
    QHash<QString, qsizetype> indexByTag;
    for (const RawRecord &r : records) {
        const QString clanTag = r.text("clanTag").trimmed();
        if (clanTag.isEmpty() || !days.contains(r))
            continue;
        if (warType != WarTypeFilter::all && resolveWarCategory(r) != category)
            continue;
        if (wantedModality && resolveModality(r) != *wantedModality)
            continue;
        if (!matchesTeamSize(r, teamSize))
            continue;
        const QString key = normalizeTag(clanTag);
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
        if (clan.name.isEmpty())
            clan.name = r.text("clanName").trimmed();
    }
    for (PlayerClan &clan : clans) {
        if (clan.name.isEmpty())
            clan.name = clan.tag;
    }
    std::stable_sort(clans.begin(), clans.end(),
                     [](const PlayerClan &a, const PlayerClan &b) { return a.wars > b.wars; });
    co_return clans;
}

QCoro::Task<RawRecords> StatsRepository::fetchPlayerRecords(QString tag, DatePeriod period, bool forceRefresh)
{
    tag = normalizeTag(tag);
    const QString key = tag + (forceRefresh ? QStringLiteral("|true") : QStringLiteral("|false"));
    const std::function<QCoro::Task<RawRecords>()> start = [this, tag, period, forceRefresh] {
        return doFetchPlayerRecords(tag, period, forceRefresh);
    };
    co_return co_await sharedFetch(&StatsRepository::m_playerFetches, key, start);
}

QCoro::Task<RawRecords> StatsRepository::doFetchPlayerRecords(QString tag, DatePeriod period, bool force)
{
    QPointer<StatsRepository> self(this);
    const RawRecords clanFound = co_await StatsCacheManager::extractPlayerRecordsFromCachedClans(tag);
    const QString mode = co_await StatsCacheManager::resolveSyncMode(tag, force, false);
    if (mode == QLatin1String("SKIP")) {
        const auto stored = co_await StatsCacheManager::getCachedPlayerRecords(tag);
        if (stored && !(*stored)->empty()) {
            QSet<QString> known;
            for (const RawRecord &r : **stored)
                known.insert(StatsCacheManager::playerRecordKey(r.object()));
            const bool novel = std::any_of(clanFound.begin(), clanFound.end(), [&known](const RawRecord &r) {
                return !known.contains(StatsCacheManager::playerRecordKey(r.object()));
            });
            if (!novel)
                co_return **stored;
            const SharedRawRecords merged =
                co_await StatsCacheManager::mergeAndSavePlayerRecords(tag, clanFound, period, false);
            co_return *merged;
        }
    }
    const bool full = mode == QLatin1String("FULL");
    const QString from = (full || mode == QLatin1String("SKIP")) ? StatsCacheManager::fullSyncFrom() : mode;

    RawRecords merged;
    std::exception_ptr failure;
    try {
        if (!self)
            throw ApiException(unexpectedReplyMessage());
        const QString path = QStringLiteral("/players/") + QString::fromLatin1(QUrl::toPercentEncoding(tag));
        // Built apart: GCC 12 cannot keep a string literal temporary across a co_await.
        ApiClient::Query query{{QStringLiteral("from"), from}};
        const json::Document reply = co_await m_api->get(path, std::move(query));
        const auto replied = playerRecordsOf(reply);
        if (!replied)
            throw ApiException(unexpectedReplyMessage());
        if (self)
            m_staleMarks.remove(tag);
        // The service's records come last, so that they win over the same wars found in clans.
        RawRecords incoming = clanFound;
        incoming.insert(incoming.end(), replied->begin(), replied->end());
        const SharedRawRecords saved =
            co_await StatsCacheManager::mergeAndSavePlayerRecords(tag, std::move(incoming), period, full);
        merged = *saved;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return merged;

    const auto stored = co_await StatsCacheManager::getCachedPlayerRecords(tag);
    if (stored && !(*stored)->empty()) {
        if (self) {
            if (const auto saved = StatsCacheManager::savedAt(tag, false))
                m_staleMarks.insert(tag, *saved);
        }
        co_return **stored;
    }
    if (clanFound.empty())
        std::rethrow_exception(failure);
    // Records found in cached clans only are as old as those clans' data: marked stale with the
    // entry's saved time, so that screens show them as not updated.
    const SharedRawRecords saved =
        co_await StatsCacheManager::mergeAndSavePlayerRecords(tag, clanFound, period, false);
    if (self)
        m_staleMarks.insert(tag, StatsCacheManager::savedAt(tag, false).value_or(Clock::current().now()));
    co_return *saved;
}

PlayerStatMetrics StatsRepository::aggregatePlayerMetrics(const RawRecords &records)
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
        possible += possibleAttacksForPlayerRecord(o);
        stars += json::readInt(o, "stars");
        if (a >= 1) {
            weightedDestruction +=
                json::toReal(json::member(o, {"avgDestructionPercentage", "avgDestruction"})) * double(a);
            weightedDuration += json::toReal(json::member(o, {"avgDuration", "durationSeconds"})) * double(a);
        }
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
    m.missedAttacks = std::max<qint64>(possible - attacks, 0);
    m.stars = stars;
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

std::optional<QSet<QString>> StatsRepository::resolveClanFilterSet(const QString &clanTag,
                                                                   const QStringList &clanTags)
{
    if (!clanTags.isEmpty()) {
        QSet<QString> set;
        for (const QString &t : clanTags)
            set.insert(normalizeTag(t));
        return set;
    }
    if (clanTag.trimmed().isEmpty())
        return std::nullopt;
    return QSet<QString>{normalizeTag(clanTag)};
}

bool StatsRepository::matchesClanSet(const RawRecord &record, const std::optional<QSet<QString>> &clanSet)
{
    if (!clanSet)
        return true;
    const QString clanTag = record.text("clanTag").trimmed();
    return clanTag.isEmpty() || clanSet->contains(normalizeTag(clanTag));
}

ClanMemberScouting StatsRepository::buildScoutingForPlayerSummary(const PlayerSummary &summary,
                                                                  const QString &displayName,
                                                                  qint64 townhallLevel)
{
    const PlayerStatMetrics &m = summary.metrics;
    ClanMemberScouting c;
    double bestDestruction = -std::numeric_limits<double>::infinity();
    double worstDestruction = std::numeric_limits<double>::infinity();
    double bestHitRate = -std::numeric_limits<double>::infinity();
    double worstHitRate = std::numeric_limits<double>::infinity();
    bool attacked = false;
    for (const RecentPlayerWar &war : summary.recentWars) {
        if (war.attacks <= 0)
            continue;
        attacked = true;
        const double hit = double(war.stars) / (3.0 * double(war.attacks));
        bestDestruction = std::max(bestDestruction, war.avgDestruction);
        worstDestruction = std::min(worstDestruction, war.avgDestruction);
        bestHitRate = std::max(bestHitRate, hit);
        worstHitRate = std::min(worstHitRate, hit);
        const AttackOutcomeSplit s = splitAttackOutcomes(war.attacks, war.stars);
        c.triples += s.triples;
        (war.avgDestruction >= kHighTwoDestruction ? c.highTwos : c.lowTwos) += s.twos;
        c.fails += s.oneStars + s.fails;
    }

    c.tag = summary.tag;
    c.name = !displayName.isEmpty() ? displayName : !summary.name.isEmpty() ? summary.name : summary.tag;
    c.townhallLevel = townhallLevel >= 1           ? townhallLevel
                      : summary.townhallLevel >= 1 ? summary.townhallLevel
                                                   : kDefaultTownhallLevel;
    c.wars = m.wars;
    c.attacks = m.attacks;
    c.missedAttacks = m.missedAttacks;
    c.stars = m.stars;
    c.avgStars = m.avgStars;
    c.hitRate = m.hitRate;
    c.avgDestruction = m.avgDestruction;
    c.avgDurationSeconds = m.avgDurationSeconds;
    c.avgDefenseDestruction = m.avgDefenseDestruction;
    c.avgDefenseStars = m.avgDefenseStars;
    c.defenses = m.defenses;
    c.defenseHolds = m.defenseHolds;
    c.bestDestruction = attacked ? bestDestruction : m.avgDestruction;
    c.worstDestruction = attacked ? worstDestruction : m.avgDestruction;
    c.bestHitRate = attacked ? bestHitRate : m.hitRate;
    c.worstHitRate = attacked ? worstHitRate : m.hitRate;
    return c;
}
