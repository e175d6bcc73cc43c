/*
 * Passes the statistics request on to the repository through a guarded pointer, so a request made
 * after the repository is destroyed yields none, not a crash.
 */
#include "services/community/community_source.h"

#include "data/repositories/stats_repository.h"

RepositoryCommunitySource::RepositoryCommunitySource(StatsRepository &repository) : m_repository(&repository) {}

QCoro::Task<std::optional<CommunityStats>> RepositoryCommunitySource::communityStats(CommunityStatsOptions options)
{
    const QPointer<StatsRepository> repository = m_repository;
    if (!repository)
        co_return std::nullopt;
    co_return co_await repository->getCommunityStats(options);
}
