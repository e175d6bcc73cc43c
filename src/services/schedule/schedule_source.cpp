/*
 * Forwards each call to the repository and hands back its task without awaiting it, so results and
 * failures pass through unchanged.
 */
#include "services/schedule/schedule_source.h"

#include "data/repositories/stats_repository.h"

QCoro::Task<QList<UpcomingMatch>> RepositoryScheduleSource::matchesBetween(QDateTime from, QDateTime to)
{
    // A plain function, not a coroutine: this object is not touched again once the task is
    // returned.
    return m_repository.getScheduleBetween(std::move(from), std::move(to));
}

QCoro::Task<QList<UpcomingMatch>> RepositoryScheduleSource::upcomingMatches(QString teamName)
{
    return m_repository.getUpcomingMatches(std::move(teamName));
}

QCoro::Task<QList<SearchHit>> RepositoryScheduleSource::searchClans(QString query)
{
    return m_repository.searchClans(std::move(query));
}

QCoro::Task<bool> RepositoryScheduleSource::registerClanWars(QString tag)
{
    return m_repository.registerClanWars(std::move(tag));
}
