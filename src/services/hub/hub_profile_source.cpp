/*
 * Serves the profile hub's reads from StatsRepository and from what StatsCacheManager holds in
 * memory. Most calls move their arguments on and hand back the repository's own task, so no
 * coroutine frame here refers to the source object. The series reads need a step after the await,
 * which free coroutines do with a repository pointer instead of this object. The memory lookups
 * finish at once and parse a stored document into a profile.
 */
#include "services/hub/hub_profile_source.h"

#include "core/tag_form.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"

namespace {

// Reads the whole performance answer and keeps its series alone. The arguments are taken by value
// because a coroutine's frame holds its parameters: references could dangle once the caller
// returned and the read was still waiting. The repository pointer must stay valid until the task
// ends.
QCoro::Task<HubSeries> clanSeriesOf(StatsRepository *repo, QString tag, DatePeriod period,
                                    ClanPerformanceOptions options)
{
    const ClanPerformance performance =
        co_await repo->getClanPerformance(std::move(tag), std::move(period), std::move(options));
    co_return performance.series;
}

QCoro::Task<HubSeries> playerSeriesOf(StatsRepository *repo, QString tag, DatePeriod period,
                                      PlayerPerformanceOptions options)
{
    const PlayerPerformance performance =
        co_await repo->getPlayerPerformance(std::move(tag), std::move(period), std::move(options));
    co_return performance.series;
}

// Turns a document from memory into a profile. No document gives none, and for a held one the
// profile's own fromJson decides the result.
template <typename Profile>
std::optional<Profile> heldProfile(const std::optional<json::Document> &stored)
{
    if (!stored)
        return std::nullopt;
    return Profile::fromJson(stored->root());
}

} // namespace

// Not a coroutine: the repository's task is returned as it is, so nothing in this layer runs after
// the read.
QCoro::Task<std::optional<ClanProfile>> RepositoryHubSource::clanProfile(QString tag, bool forceRefresh)
{
    return m_repository.getClanProfile(std::move(tag), forceRefresh);
}

QCoro::Task<std::optional<PlayerProfile>> RepositoryHubSource::playerProfile(QString tag, bool forceRefresh)
{
    return m_repository.getPlayerProfile(std::move(tag), forceRefresh);
}

QCoro::Task<ClanSummary> RepositoryHubSource::clanSummary(QString tag, DatePeriod period, ClanSummaryOptions options)
{
    return m_repository.getClanSummary(std::move(tag), std::move(period), std::move(options));
}

QCoro::Task<PlayerSummary> RepositoryHubSource::playerSummary(QString tag, DatePeriod period,
                                                             PlayerSummaryOptions options)
{
    return m_repository.getPlayerSummary(std::move(tag), std::move(period), std::move(options));
}

// Passes the repository's address and not this, so a series still being read needs the repository
// to live on but not this source.
QCoro::Task<HubSeries> RepositoryHubSource::clanSeries(QString tag, DatePeriod period, ClanPerformanceOptions options)
{
    return clanSeriesOf(&m_repository, std::move(tag), std::move(period), std::move(options));
}

QCoro::Task<HubSeries> RepositoryHubSource::playerSeries(QString tag, DatePeriod period,
                                                        PlayerPerformanceOptions options)
{
    return playerSeriesOf(&m_repository, std::move(tag), std::move(period), std::move(options));
}

// Spreads the query over the repository's parameters; it returns a plain optional, so the caller
// can use the answer without awaiting.
std::optional<ClanSummary> RepositoryHubSource::immediateClanSummary(const HubCacheQuery &q)
{
    return m_repository.getImmediateCachedClanSummary(q.tag, q.period, q.clanTags, q.comparePeriod, q.modality,
                                                      q.teamSize, q.warType);
}

std::optional<PlayerSummary> RepositoryHubSource::immediatePlayerSummary(const HubCacheQuery &q)
{
    return m_repository.getImmediateCachedPlayerSummary(q.tag, q.period, q.clanTags, q.comparePeriod, q.modality,
                                                        q.teamSize, q.warType);
}

// The lookup goes to the static cache and past the repository. The tag is first brought to its
// request form, so the caller need not do it.
std::optional<ClanProfile> RepositoryHubSource::memoryClanProfile(const QString &tag)
{
    return heldProfile<ClanProfile>(StatsCacheManager::getMemoryClanProfile(tag_form::request(tag)));
}

std::optional<PlayerProfile> RepositoryHubSource::memoryPlayerProfile(const QString &tag)
{
    return heldProfile<PlayerProfile>(StatsCacheManager::getMemoryPlayerProfile(tag_form::request(tag)));
}

std::optional<QDateTime> RepositoryHubSource::staleSince(const QStringList &tags)
{
    return m_repository.staleSince(tags);
}

QCoro::Task<QList<PlayerClan>> RepositoryHubSource::playerClans(QString tag, DatePeriod period,
                                                               std::optional<Modality> modality,
                                                               std::optional<int> teamSize, WarTypeFilter warType)
{
    return m_repository.getPlayerClans(std::move(tag), std::move(period), modality, teamSize, warType);
}

QCoro::Task<bool> RepositoryHubSource::registerClanWars(QString tag)
{
    return m_repository.registerClanWars(std::move(tag));
}

QCoro::Task<QList<SearchHit>> RepositoryHubSource::searchClans(QString query)
{
    return m_repository.searchClans(std::move(query));
}

QCoro::Task<QList<SearchHit>> RepositoryHubSource::searchPlayers(QString query)
{
    return m_repository.searchPlayers(std::move(query));
}
