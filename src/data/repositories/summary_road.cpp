/*
 * Turns war records into clan and player summaries and performance series. The asynchronous
 * methods normalize the tags, await the records and hand them to the engines in clan_metrics,
 * player_metrics and performance_series; the held variants do the same from memory, without
 * waiting. Summaries pass through a helper that feeds their army and base texts to the tactical
 * catalog before they are returned. Long record lists go to a worker for clan summaries and both
 * performance series, while player summaries are built inline.
 */
#include "data/repositories/summary_road.h"
#include "data/repositories/road_support.h"

#include "core/async/worker.h"
#include "core/tag_form.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/engines/clan_metrics.h"
#include "data/engines/performance_series.h"
#include "data/engines/player_metrics.h"
#include "data/models/clan_summary.h"
#include "data/models/performance.h"
#include "data/models/player_summary.h"
#include "data/repositories/war_records_road.h"
#include "state/tactical_catalog.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <utility>

using road_support::unexpectedReplyMessage;

namespace {

// The bound is inclusive: 149 records are aggregated inline, 150 go to the worker.
constexpr qsizetype kWorkerAggregationFrom = 150;

// A plain bool suffices because clanSummary copies it into the job before the job starts, so the
// worker never reads it.
bool g_failHeavyWorker = false;
// Counts clan summary jobs as they are handed over, so a job that then fails counts too. The
// performance series do not add to it.
std::atomic<int> g_workerAggregations{0};

QStringList normalizedTags(const QStringList &tags)
{
    QStringList out;
    out.reserve(tags.size());
    for (const QString &t : tags)
        out.append(tag_form::request(t));
    return out;
}

// A non-empty clanTags list replaces clanTag altogether; the single tag is not added to it.
QStringList summaryTags(const QString &clanTag, const QStringList &clanTags)
{
    return clanTags.isEmpty() ? QStringList{tag_form::request(clanTag)} : normalizedTags(clanTags);
}

// The army and base texts of the summary's rows, each once, in the order first met.
struct SlugTexts {
    QStringList armies;
    QStringList bases;
};

SlugTexts clanSlugTextsOf(const ClanSummary &summary)
{
    SlugTexts out;
    QSet<QString> seenArmies;
    QSet<QString> seenBases;
    // The set answers whether a text was met and the list keeps the order: A, B, A leaves A, B.
    const auto keep = [](QStringList &list, QSet<QString> &seen, const QString &text) {
        if (!seen.contains(text)) {
            seen.insert(text);
            list.append(text);
        }
    };
    for (const RecentClanWar &war : summary.recentWars) {
        for (const ClanWarMemberPerformance &m : war.members) {
            // A row without an army may still give a base text, so the two are tested separately.
            if (m.army)
                keep(out.armies, seenArmies, *m.army);
            if (m.baseStyle)
                keep(out.bases, seenBases, *m.baseStyle);
        }
    }
    return out;
}

// Feeds the tactical catalog with the slugs of the summary's rows and gives the summary back.
ClanSummary withClanSlugsIngested(ClanSummary summary, SlugTexts slugs)
{
    // Not awaited: a dropped task detaches, and the coroutine runs on and frees itself.
    (void)TacticalCatalog::instance().ingestFromApi(std::move(slugs.armies), std::move(slugs.bases));
    return summary;
}

// The slugs are taken in a statement of their own because the next call moves the summary; as
// arguments of one call, the two could be evaluated in either order.
ClanSummary withClanSlugsIngested(ClanSummary summary)
{
    SlugTexts slugs = clanSlugTextsOf(summary);
    return withClanSlugsIngested(std::move(summary), std::move(slugs));
}

// Unlike the clan's texts, these are not reduced to distinct ones: both lists get one entry per
// recent war, so equal positions belong to the same war.
PlayerSummary withPlayerSlugsIngested(PlayerSummary summary)
{
    QStringList armies;
    QStringList bases;
    for (const RecentPlayerWar &war : summary.recentWars) {
        // Absent slugs travel as null texts, which the catalog skips.
        armies.append(war.army.value_or(QString()));
        bases.append(war.baseStyle.value_or(QString()));
    }
    (void)TacticalCatalog::instance().ingestFromApi(armies, bases);
    return summary;
}

} // namespace

SummaryRoad::SummaryRoad(WarRecordsRoad &records) : m_records(records) {}

int SummaryRoad::workerAggregations()
{
    return g_workerAggregations.load();
}

void SummaryRoad::setFailHeavyWorkerForTesting(bool fail)
{
    g_failHeavyWorker = fail;
}

QCoro::Task<ClanSummary> SummaryRoad::clanSummary(QString clanTag, DatePeriod period,
                                                  ClanSummaryOptions options)
{
    const QStringList tags = summaryTags(clanTag, options.clanTags);
    // The member is used before the coroutine suspends; from here on it works on its own
    // parameters and locals.
    const RawRecords records = co_await m_records.clansWars(tags, period, options.forceRefresh);

    // A large summary is built whole on the worker: the filter, the metrics and the rows' members.
    std::optional<std::pair<ClanSummary, SlugTexts>> built;
    if (qsizetype(records.size()) >= kWorkerAggregationFrom) {
        const bool fail = g_failHeavyWorker;
        // Everything is captured by value, so the job works on its own copies, and records stays
        // available here for the inline build if the job fails.
        auto job = [records, period, options, tags, fail] {
            if (fail)
                throw std::runtime_error("falha de teste");
            ClanSummary summary = clan_metrics::buildClanSummaryFromWars(
                records, options.comparePeriod, options.modality, period, tags, options.teamSize, options.warType);
            // Collected on the worker as well, so that the loop need not walk the members of a
            // large summary again.
            SlugTexts slugs = clanSlugTextsOf(summary);
            return std::pair{std::move(summary), std::move(slugs)};
        };
        // A null text means no failure, hence the placeholder for exceptions that carry no
        // message.
        QString failure;
        ++g_workerAggregations;
        try {
            built = co_await worker::run(job);
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("?");
        }
        if (!failure.isNull())
            qDebug().noquote() << QStringLiteral("Agregação em isolate falhou, usando thread principal: ") +
                                      failure;
    }
    // Empty for two reasons: the list was below the threshold, or the worker failed. Both take the
    // same inline build, whose own exceptions reach the caller.
    if (!built) {
        co_return withClanSlugsIngested(clan_metrics::buildClanSummaryFromWars(
            records, options.comparePeriod, options.modality, period, tags, options.teamSize, options.warType));
    }
    co_return withClanSlugsIngested(std::move(built->first), std::move(built->second));
}

// Answers at once from memory, and gives nothing when none of the tags has records there. With
// several clans, those held are enough: if only the second of two is in memory, the summary rests
// on that one's records, though both tags are still passed to the engine.
std::optional<ClanSummary>
SummaryRoad::heldClanSummary(const QString &clanTag, const DatePeriod &period, const QStringList &clanTags,
                             const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality,
                             std::optional<int> teamSize, std::optional<WarTypeFilter> warType) const
{
    const QStringList tags = summaryTags(clanTag, clanTags);
    const std::optional<RawRecords> records = m_records.heldClansWars(tags);
    if (!records)
        return std::nullopt;
    return withClanSlugsIngested(clan_metrics::buildClanSummaryFromWars(*records, comparePeriod, modality,
                                                                        period, tags, teamSize, warType));
}

// The aggregation runs inline whatever the number of records; a failed fetch reaches the caller as
// an exception.
QCoro::Task<PlayerSummary> SummaryRoad::playerSummary(QString playerTag, DatePeriod period,
                                                      PlayerSummaryOptions options)
{
    const QString tag = tag_form::request(playerTag);
    const RawRecords records = co_await m_records.playerRecords(tag, period, options.forceRefresh);
    co_return withPlayerSlugsIngested(player_metrics::buildPlayerSummaryFromRecords(
        records, options.clanTag, options.clanTags, options.comparePeriod, options.modality, tag, period,
        options.teamSize, options.warType));
}

std::optional<PlayerSummary>
SummaryRoad::heldPlayerSummary(const QString &playerTag, const DatePeriod &period,
                               const QStringList &clanTags, const std::optional<DatePeriod> &comparePeriod,
                               std::optional<Modality> modality, std::optional<int> teamSize,
                               std::optional<WarTypeFilter> warType) const
{
    const QString tag = tag_form::request(playerTag);
    const auto held = StatsCacheManager::getMemoryPlayerRecords(tag);
    // An entry without records counts as not held, so the caller gets no summary rather than an
    // empty one.
    if (!held || (*held)->empty())
        return std::nullopt;
    return withPlayerSlugsIngested(player_metrics::buildPlayerSummaryFromRecords(
        **held, QString(), clanTags, comparePeriod, modality, tag, period, teamSize, warType));
}

// Stored records are taken as they are, without a sync and whatever period they were saved for;
// the period is applied by the engine. WarRecordsRoad is asked only when nothing is stored.
QCoro::Task<QList<PlayerClan>> SummaryRoad::playerClans(QString playerTag, DatePeriod period,
                                                        std::optional<Modality> modality,
                                                        std::optional<int> teamSize, WarTypeFilter warType)
{
    const QString tag = tag_form::request(playerTag);
    // Taken before the first suspension, because this object may be destroyed while the cache is
    // read and m_records is reached through it afterwards.
    QPointer<SummaryRoad> self(this);
    RawRecords records;
    const auto stored = co_await StatsCacheManager::getCachedPlayerRecords(tag);
    if (stored && !(*stored)->empty()) {
        records = **stored;
    } else {
        if (!self)
            throw ApiException(unexpectedReplyMessage());
        records = co_await m_records.playerRecords(tag, period, false);
    }

    co_return player_metrics::playerClans(records, period, modality, teamSize, warType);
}

// Fetches without forcing a refresh. Unlike clanSummary, it has no inline fallback: an exception
// from the worker job goes to the caller.
QCoro::Task<ClanPerformance> SummaryRoad::clanPerformance(QString clanTag, DatePeriod period,
                                                          ClanPerformanceOptions options)
{
    const QStringList tags = summaryTags(clanTag, options.clanTags);
    const RawRecords records = co_await m_records.clansWars(tags, period, false);
    // A long list's series is built on the worker, as its summary is: on the loop it is several ms.
    if (qsizetype(records.size()) >= kWorkerAggregationFrom) {
        auto job = [records, period, options] {
            return performance_series::buildClanPerformance(records, period, options);
        };
        co_return co_await worker::run(job);
    }
    co_return performance_series::buildClanPerformance(records, period, options);
}

QCoro::Task<PlayerPerformance> SummaryRoad::playerPerformance(QString playerTag, DatePeriod period,
                                                              PlayerPerformanceOptions options)
{
    const QString tag = tag_form::request(playerTag);
    const RawRecords records = co_await m_records.playerRecords(tag, period, false);
    // Same threshold and same failure rule as the clan's series.
    if (qsizetype(records.size()) >= kWorkerAggregationFrom) {
        auto job = [records, period, options] {
            return performance_series::buildPlayerPerformance(records, period, options);
        };
        co_return co_await worker::run(job);
    }
    co_return performance_series::buildPlayerPerformance(records, period, options);
}
