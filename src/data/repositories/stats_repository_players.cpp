// The player side of the repository: a player's war records, synchronised through the stats cache and
// completed with the player's lines in cached clan wars, aggregated into a player summary.

#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/engines/player_metrics.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/stats_repository_internal.h"
#include "state/tactical_catalog.h"

#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <limits>

using stats_repository_detail::unexpectedReplyMessage;

namespace {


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

// Feeds the tactical catalog with the slugs of the summary's rows and gives the summary back.
PlayerSummary withSlugsIngested(PlayerSummary summary)
{
    QStringList armies;
    QStringList bases;
    for (const RecentPlayerWar &war : summary.recentWars) {
        // Absent slugs travel as null texts, which the catalog skips.
        armies.append(war.army.value_or(QString()));
        bases.append(war.baseStyle.value_or(QString()));
    }
    // Not awaited: a dropped task detaches, and the coroutine runs on and frees itself.
    (void)TacticalCatalog::instance().ingestFromApi(armies, bases);
    return summary;
}

} // namespace

QCoro::Task<PlayerSummary> StatsRepository::getPlayerSummary(QString playerTag, DatePeriod period,
                                                             PlayerSummaryOptions options)
{
    const QString tag = tag_form::request(playerTag);
    const RawRecords records = co_await fetchPlayerRecords(tag, period, options.forceRefresh);
    co_return withSlugsIngested(player_metrics::buildPlayerSummaryFromRecords(
        records, options.clanTag, options.clanTags, options.comparePeriod, options.modality, tag, period,
        options.teamSize, options.warType));
}

std::optional<PlayerSummary> StatsRepository::getImmediateCachedPlayerSummary(
    const QString &playerTag, const DatePeriod &period, const QStringList &clanTags,
    const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality,
    std::optional<int> teamSize, std::optional<WarTypeFilter> warType) const
{
    const QString tag = tag_form::request(playerTag);
    const auto held = StatsCacheManager::getMemoryPlayerRecords(tag);
    if (!held || (*held)->empty())
        return std::nullopt;
    return withSlugsIngested(player_metrics::buildPlayerSummaryFromRecords(
        **held, QString(), clanTags, comparePeriod, modality, tag, period, teamSize, warType));
}

QCoro::Task<QList<PlayerClan>> StatsRepository::getPlayerClans(QString playerTag, DatePeriod period,
                                                               std::optional<Modality> modality,
                                                               std::optional<int> teamSize,
                                                               WarTypeFilter warType)
{
    const QString tag = tag_form::request(playerTag);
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

    co_return player_metrics::playerClans(records, period, modality, teamSize, warType);
}

QCoro::Task<RawRecords> StatsRepository::fetchPlayerRecords(QString tag, DatePeriod period, bool forceRefresh)
{
    tag = tag_form::request(tag);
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

