#pragma once

// Loads, for one clan or one player under the current filters, everything the metric detail screen
// shows, as a HubSnapshot. The summary and the performance object are requested together; the
// loader owns no cache, no timer and no state (the repository caches and shares requests, the
// caller decides when to load again) and catches nothing: a failing request fails the load.

#include "data/hub/hub_snapshot.h"
#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/player_summary.h"
#include "data/models/war_type_filter.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class StatsRepository;
struct ClanPerformanceOptions;
struct ClanSummaryOptions;
struct PlayerPerformanceOptions;

// The four repository calls the loader makes; StatsRepository's own by default, fakes in tests.
struct HubSource {
    std::function<QCoro::Task<ClanSummary>(QString tag, DatePeriod period, ClanSummaryOptions options)>
        clanSummary;
    std::function<QCoro::Task<ClanPerformance>(QString tag, DatePeriod period, ClanPerformanceOptions options)>
        clanPerformance;
    std::function<QCoro::Task<PlayerSummary>(QString tag, DatePeriod period, PlayerSummaryOptions options)>
        playerSummary;
    std::function<QCoro::Task<PlayerPerformance>(QString tag, DatePeriod period,
                                                 PlayerPerformanceOptions options)>
        playerPerformance;

    // The repository's calls; it must outlive every load started through the source.
    static HubSource of(StatsRepository &repository);
};

// The named arguments of HubLoader::player.
struct HubPlayerOptions {
    QString clanTag; // restricts to the player's wars in that clan; empty for none
    std::optional<QStringList> clanTags;
    std::optional<DatePeriod> comparePeriod;
};

class HubLoader {
public:
    // clanTags: the clans of a merged view, or none.
    static QCoro::Task<HubSnapshot> clan(StatsRepository &repository, QString clanTag,
                                         std::optional<QStringList> clanTags, std::optional<Modality> modality,
                                         DatePeriod period, std::optional<int> teamSize, WarTypeFilter warType,
                                         std::optional<DatePeriod> comparePeriod = std::nullopt);
    static QCoro::Task<HubSnapshot> clan(HubSource source, QString clanTag, std::optional<QStringList> clanTags,
                                         std::optional<Modality> modality, DatePeriod period,
                                         std::optional<int> teamSize, WarTypeFilter warType,
                                         std::optional<DatePeriod> comparePeriod = std::nullopt);

    static QCoro::Task<HubSnapshot> player(StatsRepository &repository, QString playerTag,
                                           std::optional<Modality> modality, DatePeriod period,
                                           std::optional<int> teamSize, WarTypeFilter warType,
                                           HubPlayerOptions options = {});
    static QCoro::Task<HubSnapshot> player(HubSource source, QString playerTag, std::optional<Modality> modality,
                                           DatePeriod period, std::optional<int> teamSize, WarTypeFilter warType,
                                           HubPlayerOptions options = {});
};
