#pragma once

// The repository operations the profile hub's state uses, as replaceable calls: StatsRepository's
// own through of(), fakes whose replies a test controls otherwise.

#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/performance.h"
#include "data/models/player_summary.h"
#include "data/models/profiles.h"
#include "data/models/war_type_filter.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class StatsRepository;

// The arguments of a lookup of what memory already holds.
struct HubCacheQuery {
    QString tag;
    DatePeriod period{QDateTime(), QDateTime()};
    QStringList clanTags;
    std::optional<DatePeriod> comparePeriod;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    WarTypeFilter warType = WarTypeFilter::all;
};

using HubSeries = QList<PerformanceSeriesPoint>;

struct HubProfileSource {
    // Never fail: a failure gives the stored profile or none.
    std::function<QCoro::Task<std::optional<ClanProfile>>(QString tag, bool forceRefresh)> clanProfile;
    std::function<QCoro::Task<std::optional<PlayerProfile>>(QString tag, bool forceRefresh)> playerProfile;
    std::function<QCoro::Task<ClanSummary>(QString tag, DatePeriod period, ClanSummaryOptions options)>
        clanSummary;
    std::function<QCoro::Task<PlayerSummary>(QString tag, DatePeriod period, PlayerSummaryOptions options)>
        playerSummary;
    // The war-by-war series of the period.
    std::function<QCoro::Task<HubSeries>(QString tag, DatePeriod period, ClanPerformanceOptions options)>
        clanSeries;
    std::function<QCoro::Task<HubSeries>(QString tag, DatePeriod period, PlayerPerformanceOptions options)>
        playerSeries;
    std::function<std::optional<ClanSummary>(const HubCacheQuery &query)> immediateClanSummary;
    std::function<std::optional<PlayerSummary>(const HubCacheQuery &query)> immediatePlayerSummary;
    // The profile held in memory, whatever its age; none when absent or unreadable.
    std::function<std::optional<ClanProfile>(const QString &tag)> memoryClanProfile;
    std::function<std::optional<PlayerProfile>(const QString &tag)> memoryPlayerProfile;
    std::function<std::optional<QDateTime>(const QStringList &tags)> staleSince;
    // The clans the player fought for in the period, most wars first.
    std::function<QCoro::Task<QList<PlayerClan>>(QString tag, DatePeriod period, std::optional<Modality> modality,
                                                 std::optional<int> teamSize, WarTypeFilter warType)>
        playerClans;
    // True when the clan's war log is private and only league wars are followed; fails with
    // ApiException (403: private log).
    std::function<QCoro::Task<bool>(QString tag)> registerClanWars;
    // Search by name (the compare selector's remote search).
    std::function<QCoro::Task<QList<SearchHit>>(QString query)> searchClans;
    std::function<QCoro::Task<QList<SearchHit>>(QString query)> searchPlayers;

    // The repository's calls; it must outlive every call made through the source.
    static HubProfileSource of(StatsRepository &repository);
};
