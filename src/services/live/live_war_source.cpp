/*
 * Passes the live reads, the push subscription, the attack histories and the clan summaries
 * straight to the statistics repository, adding no caching, timing or error handling of its own,
 * so a failure in a repository call reaches whoever awaits the task.
 */
#include "services/live/live_war_source.h"

#include "core/bool_notifier.h"
#include "data/repositories/stats_repository.h"

QCoro::Task<std::optional<LiveWar>> RepositoryLiveSource::liveWar(QString clanTag, bool force)
{
    return m_repository.getLiveWar(std::move(clanTag), force);
}

QCoro::Task<LiveWarsResult> RepositoryLiveSource::liveWarsWithFailures(QStringList clanTags,
                                                                       std::chrono::milliseconds endedWithin)
{
    return m_repository.getLiveWarsWithFailures(std::move(clanTags), endedWithin);
}

std::function<void()> RepositoryLiveSource::watch(const QString &clanTag,
                                                  std::function<void(const LiveWar &)> callback)
{
    return m_repository.watchLiveWar(clanTag, std::move(callback));
}

bool RepositoryLiveSource::hubConnected()
{
    // This is the notifier's value at the moment of the call; a caller that needs the current
    // state asks again, as the tracker does on its second tick.
    return m_repository.liveHubConnected().value();
}

QCoro::Task<AttackHistory> RepositoryLiveSource::attackHistory(QStringList playerTags)
{
    return m_repository.getAttackHistory(std::move(playerTags));
}

QCoro::Task<ClanSummary> RepositoryLiveSource::clanSummary(QString clanTag, DatePeriod period,
                                                           ClanSummaryOptions options)
{
    return m_repository.getClanSummary(std::move(clanTag), period, std::move(options));
}
