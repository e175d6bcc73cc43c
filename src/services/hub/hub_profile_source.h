#pragma once

// What the profile hub's state reads: the repository's profiles, summaries, series, memory and
// searches behind one small interface, so that the tab's rules run against a scripted source as
// well as against the repository.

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

class HubProfileSource {
public:
    virtual ~HubProfileSource() = default;

    // Never fail: a failure gives the stored profile or none.
    virtual QCoro::Task<std::optional<ClanProfile>> clanProfile(QString tag, bool forceRefresh) = 0;
    virtual QCoro::Task<std::optional<PlayerProfile>> playerProfile(QString tag, bool forceRefresh) = 0;
    virtual QCoro::Task<ClanSummary> clanSummary(QString tag, DatePeriod period, ClanSummaryOptions options) = 0;
    virtual QCoro::Task<PlayerSummary> playerSummary(QString tag, DatePeriod period,
                                                     PlayerSummaryOptions options) = 0;
    // The war-by-war series of the period.
    virtual QCoro::Task<HubSeries> clanSeries(QString tag, DatePeriod period, ClanPerformanceOptions options) = 0;
    virtual QCoro::Task<HubSeries> playerSeries(QString tag, DatePeriod period, PlayerPerformanceOptions options) = 0;
    virtual std::optional<ClanSummary> immediateClanSummary(const HubCacheQuery &query) = 0;
    virtual std::optional<PlayerSummary> immediatePlayerSummary(const HubCacheQuery &query) = 0;
    // The profile held in memory, whatever its age; none when absent or unreadable.
    virtual std::optional<ClanProfile> memoryClanProfile(const QString &tag) = 0;
    virtual std::optional<PlayerProfile> memoryPlayerProfile(const QString &tag) = 0;
    virtual std::optional<QDateTime> staleSince(const QStringList &tags) = 0;
    // The clans the player fought for in the period, most wars first.
    virtual QCoro::Task<QList<PlayerClan>> playerClans(QString tag, DatePeriod period, std::optional<Modality> modality,
                                                       std::optional<int> teamSize, WarTypeFilter warType) = 0;
    // True when the clan's war log is private and only league wars are followed; fails with
    // ApiException (403: private log).
    virtual QCoro::Task<bool> registerClanWars(QString tag) = 0;
    // Search by name (the compare selector's remote search).
    virtual QCoro::Task<QList<SearchHit>> searchClans(QString query) = 0;
    virtual QCoro::Task<QList<SearchHit>> searchPlayers(QString query) = 0;
};

// The application's source: the repository, which must outlive every call made through it.
class RepositoryHubSource final : public HubProfileSource {
public:
    explicit RepositoryHubSource(StatsRepository &repository) : m_repository(repository) {}

    QCoro::Task<std::optional<ClanProfile>> clanProfile(QString tag, bool forceRefresh) override;
    QCoro::Task<std::optional<PlayerProfile>> playerProfile(QString tag, bool forceRefresh) override;
    QCoro::Task<ClanSummary> clanSummary(QString tag, DatePeriod period, ClanSummaryOptions options) override;
    QCoro::Task<PlayerSummary> playerSummary(QString tag, DatePeriod period, PlayerSummaryOptions options) override;
    QCoro::Task<HubSeries> clanSeries(QString tag, DatePeriod period, ClanPerformanceOptions options) override;
    QCoro::Task<HubSeries> playerSeries(QString tag, DatePeriod period, PlayerPerformanceOptions options) override;
    std::optional<ClanSummary> immediateClanSummary(const HubCacheQuery &query) override;
    std::optional<PlayerSummary> immediatePlayerSummary(const HubCacheQuery &query) override;
    std::optional<ClanProfile> memoryClanProfile(const QString &tag) override;
    std::optional<PlayerProfile> memoryPlayerProfile(const QString &tag) override;
    std::optional<QDateTime> staleSince(const QStringList &tags) override;
    QCoro::Task<QList<PlayerClan>> playerClans(QString tag, DatePeriod period, std::optional<Modality> modality,
                                               std::optional<int> teamSize, WarTypeFilter warType) override;
    QCoro::Task<bool> registerClanWars(QString tag) override;
    QCoro::Task<QList<SearchHit>> searchClans(QString query) override;
    QCoro::Task<QList<SearchHit>> searchPlayers(QString query) override;

private:
    StatsRepository &m_repository;
};
