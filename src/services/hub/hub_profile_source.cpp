#include "services/hub/hub_profile_source.h"

#include "core/tag_form.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"

namespace {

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

template <typename Profile>
std::optional<Profile> heldProfile(const std::optional<json::Document> &stored)
{
    if (!stored)
        return std::nullopt;
    return Profile::fromJson(stored->root());
}

} // namespace

HubProfileSource HubProfileSource::of(StatsRepository &repository)
{
    StatsRepository *repo = &repository;
    HubProfileSource s;
    s.clanProfile = [repo](QString tag, bool force) { return repo->getClanProfile(std::move(tag), force); };
    s.playerProfile = [repo](QString tag, bool force) { return repo->getPlayerProfile(std::move(tag), force); };
    s.clanSummary = [repo](QString tag, DatePeriod period, ClanSummaryOptions options) {
        return repo->getClanSummary(std::move(tag), std::move(period), std::move(options));
    };
    s.playerSummary = [repo](QString tag, DatePeriod period, PlayerSummaryOptions options) {
        return repo->getPlayerSummary(std::move(tag), std::move(period), std::move(options));
    };
    s.clanSeries = [repo](QString tag, DatePeriod period, ClanPerformanceOptions options) {
        return clanSeriesOf(repo, std::move(tag), std::move(period), std::move(options));
    };
    s.playerSeries = [repo](QString tag, DatePeriod period, PlayerPerformanceOptions options) {
        return playerSeriesOf(repo, std::move(tag), std::move(period), std::move(options));
    };
    s.immediateClanSummary = [repo](const HubCacheQuery &q) {
        return repo->getImmediateCachedClanSummary(q.tag, q.period, q.clanTags, q.comparePeriod, q.modality,
                                                   q.teamSize, q.warType);
    };
    s.immediatePlayerSummary = [repo](const HubCacheQuery &q) {
        return repo->getImmediateCachedPlayerSummary(q.tag, q.period, q.clanTags, q.comparePeriod, q.modality,
                                                     q.teamSize, q.warType);
    };
    s.memoryClanProfile = [](const QString &tag) {
        return heldProfile<ClanProfile>(StatsCacheManager::getMemoryClanProfile(tag_form::request(tag)));
    };
    s.memoryPlayerProfile = [](const QString &tag) {
        return heldProfile<PlayerProfile>(StatsCacheManager::getMemoryPlayerProfile(tag_form::request(tag)));
    };
    s.playerClans = [repo](QString tag, DatePeriod period, std::optional<Modality> modality,
                           std::optional<int> teamSize, WarTypeFilter warType) {
        return repo->getPlayerClans(std::move(tag), std::move(period), modality, teamSize, warType);
    };
    s.staleSince = [repo](const QStringList &tags) { return repo->staleSince(tags); };
    s.registerClanWars = [repo](QString tag) { return repo->registerClanWars(std::move(tag)); };
    s.searchClans = [repo](QString query) { return repo->searchClans(std::move(query)); };
    s.searchPlayers = [repo](QString query) { return repo->searchPlayers(std::move(query)); };
    return s;
}
