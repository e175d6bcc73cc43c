/*
 * Turns one set of filters into two repository requests, a summary and a performance object, and
 * merges their answers into one snapshot. The overloads that take a repository wrap it in a
 * HubSource and pass on to the ones that take a source; these build the options, start both
 * requests and hand the tasks to snapshotOf. That template serves clans and players alike, because
 * small overloads choose the matching conversion, triple rate and snapshot field by type. An error
 * in either request leaves through the awaits and no partial snapshot is returned.
 */
#include "data/hub/hub_loader.h"

#include "core/async/shared_task.h"
#include "data/engines/triple_rate.h"
#include "data/hub/hub_data.h"
#include "data/hub/hub_read_options.h"
#include "data/models/performance.h"
#include "data/repositories/stats_repository.h"

namespace {

// A comparison period counts only when it holds a war or an attack.
template <typename Metrics>
bool holdsAnything(const std::optional<Metrics> &m)
{
    // The optional is tested first, so an absent period is never dereferenced. One count is
    // enough: 0 wars with 2 attacks counts, 0 and 0 does not.
    return m && (m->wars > 0 || m->attacks > 0);
}

// The filters of a hub read, as the option builders take them.
struct HubFilters {
    // The option builders read these fields by name, while clan() and player() fill them by
    // position, so a rename or a new order has to be carried through in both places.
    std::optional<DatePeriod> comparePeriod;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    WarTypeFilter warType;
};

// Overloaded by type so that snapshotOf can convert current and comparison metrics without knowing
// whether it handles a clan or a player.
MetricMap metricsOf(const ClanStatMetrics &m)
{
    return hub_data::clanMetrics(m);
}

MetricMap metricsOf(const PlayerStatMetrics &m)
{
    return hub_data::playerMetrics(m);
}

triple_rate::TripleRate tripleRateOf(const ClanSummary &summary)
{
    return triple_rate::TripleRate::ofClan(summary);
}

triple_rate::TripleRate tripleRateOf(const PlayerSummary &summary)
{
    return triple_rate::TripleRate::ofPlayer(summary);
}

// Sets only the field of its own type; the other performance field of the snapshot keeps its
// default.
void keepPerformance(HubSnapshot &snapshot, ClanPerformance performance)
{
    snapshot.clanPerformance = std::move(performance);
}

void keepPerformance(HubSnapshot &snapshot, PlayerPerformance performance)
{
    snapshot.playerPerformance = std::move(performance);
}

// The snapshot of a clan's or a player's summary and performance, both requested already. The
// performance is held by a shared task so that its outcome is still taken (and dropped) when the
// summary fails first.
template <typename Summary, typename Performance>
QCoro::Task<HubSnapshot> snapshotOf(QCoro::Task<Summary> summaryTask, SharedTask<Performance> performanceTask)
{
    // If this await throws, the rest is skipped and the load fails; a failing performance request
    // fails it too, even with the summary at hand.
    const Summary summary = co_await std::move(summaryTask);
    Performance performance = co_await performanceTask;

    HubSnapshot snapshot;
    snapshot.metrics = metricsOf(summary.metrics);
    // Without a rate the key stays absent rather than 0. It is added to the current metrics only,
    // so HubSnapshot::delta has no comparison value for tripleRate and gives none.
    if (const auto rate = tripleRateOf(summary).rate())
        snapshot.metrics[HubMetric::tripleRate] = *rate;
    // An empty comparison period leaves compareMetrics unset, so no change is reported against a
    // row of zeros.
    if (holdsAnything(summary.compareMetrics))
        snapshot.compareMetrics = metricsOf(*summary.compareMetrics);
    snapshot.series = performance.series;
    // Copied whatever the check above decided about the comparison metrics.
    snapshot.compareSeries = performance.compareSeries;
    // Has to come last: it moves the performance away, and both series are read from it before.
    keepPerformance(snapshot, std::move(performance));
    co_return snapshot;
}

} // namespace

HubSource HubSource::of(StatsRepository &repository)
{
    HubSource source;
    // Each function captures this non-owning pointer by value, so the source can be copied and
    // moved freely.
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

// The parameters are taken by value because a coroutine keeps such copies in its frame; a
// reference could dangle after the first suspension.
QCoro::Task<HubSnapshot> HubLoader::clan(HubSource source, QString clanTag, std::optional<QStringList> clanTags,
                                         std::optional<Modality> modality, DatePeriod period,
                                         std::optional<int> teamSize, WarTypeFilter warType,
                                         std::optional<DatePeriod> comparePeriod)
{
    const HubFilters filters{comparePeriod, modality, teamSize, warType};
    // No tags and an empty list reach the options alike, as an empty list.
    const QStringList scope = clanTags.value_or(QStringList());
    // The last argument differs between the two builders: here false means no forced refresh,
    // below true means that the comparison period is included.
    ClanSummaryOptions summaryOptions = hub_read_options::summary<ClanSummaryOptions>(filters, scope, false);
    ClanPerformanceOptions performanceOptions =
        hub_read_options::performance<ClanPerformanceOptions>(filters, scope, true);

    // Both requests are under way before either is awaited.
    QCoro::Task<ClanSummary> summaryTask = source.clanSummary(clanTag, period, std::move(summaryOptions));
    // The tag and the period are copied into both calls; moving them into the first would leave
    // the second with emptied values.
    SharedTask<ClanPerformance> performanceTask(source.clanPerformance(clanTag, period, std::move(performanceOptions)));
    co_return co_await snapshotOf(std::move(summaryTask), std::move(performanceTask));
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
    const HubFilters filters{options.comparePeriod, modality, teamSize, warType};
    const QStringList scope = options.clanTags.value_or(QStringList());
    PlayerSummaryOptions summaryOptions =
        hub_read_options::summary<PlayerSummaryOptions>(filters, scope, false);
    // The shared builder does not know this field, so it is set by hand on both option objects.
    // Setting it on one only would let the figures and the series cover different wars.
    summaryOptions.clanTag = options.clanTag;
    PlayerPerformanceOptions performanceOptions =
        hub_read_options::performance<PlayerPerformanceOptions>(filters, scope, true);
    performanceOptions.clanTag = options.clanTag;

    QCoro::Task<PlayerSummary> summaryTask = source.playerSummary(playerTag, period, std::move(summaryOptions));
    SharedTask<PlayerPerformance> performanceTask(
        source.playerPerformance(playerTag, period, std::move(performanceOptions)));
    co_return co_await snapshotOf(std::move(summaryTask), std::move(performanceTask));
}
