#pragma once

// The data-access facade of one app session: the only road to the statistics service. It shares
// requests under way, serves stored war records when a refresh fails (marking them stale), and
// aggregates raw war records into the summaries that the screens show. The operations forward to
// the roads, which own their state and state the contracts; awaiting a result needs its model header.

#include "data/models/date_period.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtContainerFwd>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

template <typename T>
class SharedTask;
class AccountsApi;
class ApiClient;
class BoolNotifier;
class FeedRoad;
class IntNotifier;
class LeagueRoad;
class LeagueStore;
class LiveWarRoad;
class ProfileCache;
class RankedRoad;
class RawRecord;
class SummaryRoad;
class WarRecordsRoad;
enum class Modality;
enum class WarTypeFilter;
struct AttackSample;
struct ClanPerformance;
struct ClanPerformanceOptions;
struct ClanProfile;
struct ClanSummary;
struct ClanSummaryOptions;
struct CwlPastSeason;
struct CommunityHighlights;
struct CommunityStats;
struct CommunityStatsOptions;
struct HubHealth;
struct LeagueOpen;
struct LeagueResponse;
struct LeagueSnapshot;
struct LiveWar;
struct LiveWarsResult;
struct NewsPost;
struct PlayerClan;
struct PlayerPerformance;
struct PlayerPerformanceOptions;
struct PlayerProfile;
struct PlayerSummary;
struct PlayerSummaryOptions;
struct RankedCompare;
struct RankedOverview;
struct SearchHit;
struct UpcomingMatch;
struct VerifiedAccount;
using RawRecords = std::vector<RawRecord>; // as in raw_record.h

class StatsRepository : public QObject {
    Q_OBJECT

public:
    // Reaches no network and no storage.
    StatsRepository();
    ~StatsRepository() override;

    ApiClient &api();

    // --- Clan and player records and summaries (war_records_road.h, summary_road.h).
    QCoro::Task<ClanSummary> getClanSummary(QString clanTag, DatePeriod period);
    QCoro::Task<ClanSummary> getClanSummary(QString clanTag, DatePeriod period, ClanSummaryOptions options);
    std::optional<ClanSummary> getImmediateCachedClanSummary(const QString &clanTag, const DatePeriod &period,
                                                             const QStringList &clanTags,
                                                             const std::optional<DatePeriod> &comparePeriod,
                                                             std::optional<Modality> modality,
                                                             std::optional<int> teamSize,
                                                             std::optional<WarTypeFilter> warType) const;
    std::optional<QDateTime> staleSince(const QStringList &tags) const;
    QCoro::Task<PlayerSummary> getPlayerSummary(QString playerTag, DatePeriod period);
    QCoro::Task<PlayerSummary> getPlayerSummary(QString playerTag, DatePeriod period,
                                                PlayerSummaryOptions options);
    std::optional<PlayerSummary> getImmediateCachedPlayerSummary(
        const QString &playerTag, const DatePeriod &period, const QStringList &clanTags = {},
        const std::optional<DatePeriod> &comparePeriod = std::nullopt,
        std::optional<Modality> modality = std::nullopt, std::optional<int> teamSize = std::nullopt,
        std::optional<WarTypeFilter> warType = std::nullopt) const;
    QCoro::Task<QList<PlayerClan>> getPlayerClans(QString playerTag, DatePeriod period,
                                                  std::optional<Modality> modality,
                                                  std::optional<int> teamSize, WarTypeFilter warType);
    // Shared per tag and force flag while under way; the period only decides "lastSyncTo".
    QCoro::Task<RawRecords> fetchPlayerRecords(QString tag, DatePeriod period, bool forceRefresh = false);
    // Unforced: they share a fetch under way with an unforced summary of the same tag.
    QCoro::Task<ClanPerformance> getClanPerformance(QString clanTag, DatePeriod period);
    QCoro::Task<ClanPerformance> getClanPerformance(QString clanTag, DatePeriod period,
                                                    ClanPerformanceOptions options);
    QCoro::Task<PlayerPerformance> getPlayerPerformance(QString playerTag, DatePeriod period);
    QCoro::Task<PlayerPerformance> getPlayerPerformance(QString playerTag, DatePeriod period,
                                                        PlayerPerformanceOptions options);
    static int workerAggregations();
    static void setFailHeavyWorkerForTesting(bool fail);

    // --- Profiles and search (profile_cache.h).
    // With a stored profile, how long a caller waits for the fetch before it gets the stored one.
    static constexpr qint64 kProfileWaitMs = 4000;
    QCoro::Task<std::optional<PlayerProfile>> getPlayerProfile(QString tag, bool forceRefresh = false);
    QCoro::Task<std::optional<ClanProfile>> getClanProfile(QString tag, bool forceRefresh = false);
    std::optional<PlayerProfile> cachedPlayerProfile(const QString &tag) const;
    QCoro::Task<QList<SearchHit>> searchClans(QString query);
    QCoro::Task<QList<SearchHit>> searchPlayers(QString query);

    // --- Schedule, news and community (feed_road.h).
    QCoro::Task<QList<UpcomingMatch>> getScheduleBetween(QDateTime from, QDateTime to);
    QCoro::Task<QList<UpcomingMatch>> getUpcomingMatches(QString teamName);
    QCoro::Task<QList<NewsPost>> getTarvokNews();
    QCoro::Task<std::optional<CommunityStats>> getCommunityStats();
    QCoro::Task<std::optional<CommunityStats>> getCommunityStats(CommunityStatsOptions options);
    SharedTask<CommunityHighlights> getCommunityHighlights();
    QCoro::Task<void> ensureArmyCatalog();

    // --- Ranked overviews and comparison (ranked_road.h).
    QCoro::Task<RankedOverview> getRankedOverview(QString tag, bool force = false);
    QCoro::Task<std::optional<RankedOverview>> cachedRankedOverview(QString tag);
    QCoro::Task<RankedCompare> getRankedCompare(QStringList tags);
    IntNotifier &rankedRevision();

    // --- Live wars (live_war_road.h).
    QCoro::Task<std::optional<LiveWar>> getLiveWar(QString clanTag, bool force = false);
    QCoro::Task<LiveWarsResult>
    getLiveWarsWithFailures(QStringList clanTags, std::optional<std::chrono::milliseconds> endedWithin = {});
    std::function<void()> watchLiveWar(const QString &clanTag, std::function<void(const LiveWar &)> callback);
    BoolNotifier &liveHubConnected();
    // Where pushed league wars go (failures ignored); the league store unless replaced.
    void setLeagueWarSink(std::function<void(const LiveWar &)> sink);
    static void setLiveRetryDelayForTesting(std::optional<qint64> ms);

    // --- Clan war league (league_road.h).
    LeagueStore &leagueStore();
    QCoro::Task<LeagueOpen> openLeague(QString clanTag, std::function<void(const LeagueSnapshot &)> onCached = {});
    QCoro::Task<std::optional<LeagueResponse>> fetchLeague(QString clanTag, QStringList knownWarTags);
    QCoro::Task<bool> clanHasLeague(QString clanTag);
    QCoro::Task<std::optional<LeagueSnapshot>> cachedLeague(QString clanTag);
    QCoro::Task<QList<CwlPastSeason>> getPlayerLeagueSeasons(QString playerTag, QString shownSeason = {});

    // --- Registration, verification, tagging and health (accounts_api.h).
    QCoro::Task<bool> registerClanWars(QString clanTag);
    QCoro::Task<void> verifyAccount(QString playerTag, QString token);
    QCoro::Task<void> updatePlayerAttackInfo(QString army, QString baseStyle, const VerifiedAccount &editor,
                                             QString playerTag, QString warKey);
    QCoro::Task<bool> isLeaderOrCoLeader(QString clanTag, QString playerTag);
    QCoro::Task<QSet<QString>> cachedWarParticipants(QString clanTag, std::optional<QString> warKey = {});
    QCoro::Task<QMap<QString, QList<AttackSample>>> getAttackHistory(QStringList tags);
    QCoro::Task<HubHealth> getHealth();

private:
    // The client first: the roads hold it, and go before it.
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<WarRecordsRoad> m_records;
    std::unique_ptr<SummaryRoad> m_summaries;
    std::unique_ptr<ProfileCache> m_profiles;
    std::unique_ptr<FeedRoad> m_feed;
    std::unique_ptr<RankedRoad> m_ranked;
    std::unique_ptr<LiveWarRoad> m_live;
    std::unique_ptr<LeagueRoad> m_league;
    std::unique_ptr<AccountsApi> m_accounts;
};
