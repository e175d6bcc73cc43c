#include "data/hub/hub_loader.h"

#include "core/async/shared_task.h"
#include "data/engines/triple_rate.h"
#include "data/hub/hub_data.h"
#include "data/models/performance.h"
#include "data/repositories/stats_repository.h"

namespace {

// A comparison period counts only when it holds a war or an attack.
template <typename Metrics>
bool holdsAnything(const std::optional<Metrics> &m)
{
    return m && (m->wars > 0 || m->attacks > 0);
}

} // namespace

HubSource HubSource::of(StatsRepository &repository)
{
    HubSource source;
    StatsRepository *repo = &repository;
    source.clanSummary = [repo](QString tag, DatePeriod period, ClanSummaryOptions options) {
        return repo->getClanSummary(std::move(tag), std::move(period), std::move(options));
    };
    source.clanPerformance = [repo](QString tag, DatePeriod period, ClanPerformanceOptions options) {
        return repo->getClanPerformance(std::move(tag), std::move(period), std::move(options));
    };
    source.playerSummary = [repo](QString tag, DatePeriod period, PlayerSummaryOptions options) {
        return repo->getPlayerSummary(std::move(tag), std::move(period), std::move(options));
    };
    source.playerPerformance = [repo](QString tag, DatePeriod period, PlayerPerformanceOptions options) {
        return repo->getPlayerPerformance(std::move(tag), std::move(period), std::move(options));
    };
    return source;
}

QCoro::Task<HubSnapshot> HubLoader::clan(StatsRepository &repository, QString clanTag,
                                         std::optional<QStringList> clanTags, std::optional<Modality> modality,
                                         DatePeriod period, std::optional<int> teamSize, WarTypeFilter warType,
                                         std::optional<DatePeriod> comparePeriod)
{
    return clan(HubSource::of(repository), std::move(clanTag), std::move(clanTags), modality, std::move(period),
                teamSize, warType, std::move(comparePeriod));
}

QCoro::Task<HubSnapshot> HubLoader::clan(HubSource source, QString clanTag, std::optional<QStringList> clanTags,
                                         std::optional<Modality> modality, DatePeriod period,
                                         std::optional<int> teamSize, WarTypeFilter warType,
                                         std::optional<DatePeriod> comparePeriod)
{
    ClanSummaryOptions summaryOptions;
    summaryOptions.clanTags = clanTags.value_or(QStringList());
    summaryOptions.comparePeriod = comparePeriod;
    summaryOptions.forceRefresh = false;
    summaryOptions.modality = modality;
    summaryOptions.teamSize = teamSize;
    summaryOptions.warType = warType;
    ClanPerformanceOptions performanceOptions;
    performanceOptions.clanTags = summaryOptions.clanTags;
    performanceOptions.modality = modality;
    performanceOptions.teamSize = teamSize;
    performanceOptions.warType = warType;
    performanceOptions.comparePeriod = comparePeriod;

    // Both requests are under way before either is awaited. The performance request is held by a
    // shared task so that its outcome is still taken (and dropped) when the summary fails first.
    QCoro::Task<ClanSummary> summaryTask = source.clanSummary(clanTag, period, std::move(summaryOptions));
    const SharedTask<ClanPerformance> performanceTask(
        source.clanPerformance(clanTag, period, std::move(performanceOptions)));

    const ClanSummary summary = co_await std::move(summaryTask);
    ClanPerformance performance = co_await performanceTask;

    HubSnapshot snapshot;
    snapshot.metrics = hub_data::clanMetrics(summary.metrics);
    if (const auto rate = triple_rate::TripleRate::ofClan(summary).rate())
        snapshot.metrics[HubMetric::tripleRate] = *rate;
    if (holdsAnything(summary.compareMetrics))
        snapshot.compareMetrics = hub_data::clanMetrics(*summary.compareMetrics);
    snapshot.series = performance.series;
    snapshot.compareSeries = performance.compareSeries;
    snapshot.clanPerformance = std::move(performance);
    co_return snapshot;
}

QCoro::Task<HubSnapshot> HubLoader::player(StatsRepository &repository, QString playerTag,
                                           std::optional<Modality> modality, DatePeriod period,
                                           std::optional<int> teamSize, WarTypeFilter warType,
                                           HubPlayerOptions options)
{
    return player(HubSource::of(repository), std::move(playerTag), modality, std::move(period), teamSize, warType,
                  std::move(options));
}

QCoro::Task<HubSnapshot> HubLoader::player(HubSource source, QString playerTag, std::optional<Modality> modality,
                                           DatePeriod period, std::optional<int> teamSize, WarTypeFilter warType,
                                           HubPlayerOptions options)
{
    PlayerSummaryOptions summaryOptions;
    summaryOptions.clanTag = options.clanTag;
    summaryOptions.clanTags = options.clanTags.value_or(QStringList());
    summaryOptions.comparePeriod = options.comparePeriod;
    summaryOptions.forceRefresh = false;
    summaryOptions.modality = modality;
    summaryOptions.teamSize = teamSize;
    summaryOptions.warType = warType;
    PlayerPerformanceOptions performanceOptions;
    performanceOptions.clanTags = summaryOptions.clanTags;
    performanceOptions.modality = modality;
    performanceOptions.teamSize = teamSize;
    performanceOptions.warType = warType;
    performanceOptions.clanTag = options.clanTag;
    performanceOptions.comparePeriod = options.comparePeriod;

    QCoro::Task<PlayerSummary> summaryTask = source.playerSummary(playerTag, period, std::move(summaryOptions));
    const SharedTask<PlayerPerformance> performanceTask(
        source.playerPerformance(playerTag, period, std::move(performanceOptions)));

    const PlayerSummary summary = co_await std::move(summaryTask);
    PlayerPerformance performance = co_await performanceTask;

    HubSnapshot snapshot;
    snapshot.metrics = hub_data::playerMetrics(summary.metrics);
    if (const auto rate = triple_rate::TripleRate::ofPlayer(summary).rate())
        snapshot.metrics[HubMetric::tripleRate] = *rate;
    if (holdsAnything(summary.compareMetrics))
        snapshot.compareMetrics = hub_data::playerMetrics(*summary.compareMetrics);
    snapshot.series = performance.series;
    snapshot.compareSeries = performance.compareSeries;
    snapshot.playerPerformance = std::move(performance);
    co_return snapshot;
}
