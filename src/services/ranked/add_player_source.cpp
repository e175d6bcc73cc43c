/*
 * Hands the sheet's three reads on to the repository unchanged. The tasks returned are the
 * repository's own, so a failed request surfaces where the sheet awaits it.
 */
#include "services/ranked/add_player_source.h"

#include "data/repositories/stats_repository.h"

QCoro::Task<QList<SearchHit>> RepositoryAddPlayerSource::searchPlayers(QString query)
{
    return m_repository.searchPlayers(std::move(query));
}

QCoro::Task<std::optional<PlayerProfile>> RepositoryAddPlayerSource::playerProfile(QString tag)
{
    return m_repository.getPlayerProfile(std::move(tag));
}

std::optional<PlayerProfile> RepositoryAddPlayerSource::cachedPlayerProfile(const QString &tag)
{
    return m_repository.cachedPlayerProfile(tag);
}
