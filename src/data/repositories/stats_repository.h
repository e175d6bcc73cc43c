#pragma once

// The data-access facade of one app session: the only road to the statistics service. It shares
// requests under way, serves stored war records when a refresh fails (marking them stale), and
// aggregates raw war records into the summaries that the screens show.

#include "core/async/shared_task.h"
#include "data/api_client.h"
#include "data/models/attack_sample.h"
#include "data/models/clan_summary.h"
#include "data/models/hub_health.h"
#include "data/models/live_war.h"
#include "data/models/performance.h"
#include "data/models/player_summary.h"
#include "data/models/profiles.h"
#include "data/models/raw_record.h"
#include "data/models/recent_player_war.h"
#include "data/models/schedule.h"

#include <QCoroTask>

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

// The named, optional arguments of StatsRepository::getClanSummary.
struct ClanSummaryOptions {
    QStringList clanTags; // when not empty, replaces the first argument
    std::optional<DatePeriod> comparePeriod;
    bool forceRefresh = false;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;
};

class BoolNotifier;
class LiveWarHub;
struct VerifiedAccount;

// --- Live wars: what StatsRepository::getLiveWarsWithFailures answers, keyed by normalised tag.
struct LiveWarsResult {
    QSet<QString> failed;
    QMap<QString, LiveWar> wars;
};

class StatsRepository : public QObject {
    Q_OBJECT

public:
    // Reaches no network and no storage.
    StatsRepository();
    ~StatsRepository() override;

    ApiClient &api() { return *m_api; }

    // Fails with ApiException when a clan's records can neither be fetched nor served from the cache.
    QCoro::Task<ClanSummary> getClanSummary(QString clanTag, DatePeriod period,
                                            ClanSummaryOptions options = {});
    // A summary of the records held in memory, at once; none when nothing is held.
    std::optional<ClanSummary> getImmediateCachedClanSummary(const QString &clanTag, const DatePeriod &period,
                                                             const QStringList &clanTags,
                                                             const std::optional<DatePeriod> &comparePeriod,
                                                             std::optional<Modality> modality,
                                                             std::optional<int> teamSize,
                                                             std::optional<WarTypeFilter> warType) const;
    // The oldest saved time of stored data served after a failed refresh, among the tags.
    std::optional<QDateTime> staleSince(const QStringList &tags) const;

    // --- Player records and summaries.
    // Fails with the fetch's ApiException only when the player has neither a reply, nor stored
    // records, nor lines in cached clan wars.
    QCoro::Task<PlayerSummary> getPlayerSummary(QString playerTag, DatePeriod period,
                                                PlayerSummaryOptions options = {});
    // A summary of the records held in memory, at once; none when nothing is held.
    std::optional<PlayerSummary> getImmediateCachedPlayerSummary(
        const QString &playerTag, const DatePeriod &period, const QStringList &clanTags = {},
        const std::optional<DatePeriod> &comparePeriod = std::nullopt,
        std::optional<Modality> modality = std::nullopt, std::optional<int> teamSize = std::nullopt,
        std::optional<WarTypeFilter> warType = std::nullopt) const;
    // The clans of the player's records in the period, most wars first.
    QCoro::Task<QList<PlayerClan>> getPlayerClans(QString playerTag, DatePeriod period,
                                                  std::optional<Modality> modality,
                                                  std::optional<int> teamSize, WarTypeFilter warType);
    // The player's whole stored list after the sync, newest first. Calls with the same tag and force
    // flag share one fetch under way; the period only decides the entry's "lastSyncTo".
    QCoro::Task<RawRecords> fetchPlayerRecords(QString tag, DatePeriod period, bool forceRefresh = false);

private:
    QCoro::Task<RawRecords> doFetchPlayerRecords(QString tag, DatePeriod period, bool force);
    QHash<QString, SharedTask<RawRecords>> m_playerFetches; // keyed by tag "|" force flag

public:
    // --- Profiles and search.
    // A stored profile younger than this is served without a request.
    static constexpr qint64 kProfileFreshSecs = 120;
    // With a stored profile, how long a caller waits for the fetch before it gets the stored one.
    static constexpr qint64 kProfileWaitMs = 4000;
    // Never fail: a failed or unreadable fetch gives the stored profile, or none. A fetch that
    // outlives the wait still saves its reply. Only a reply that converts is stored, and a stored
    // reply that no longer converts counts as absent.
    QCoro::Task<std::optional<PlayerProfile>> getPlayerProfile(QString tag, bool forceRefresh = false);
    QCoro::Task<std::optional<ClanProfile>> getClanProfile(QString tag, bool forceRefresh = false);
    // The stored player profile, whatever its age, without a request.
    std::optional<PlayerProfile> cachedPlayerProfile(const QString &tag) const;
    // Hits in the reply's order; a reply that is no array gives none. Fail with the client's
    // ApiException, and with an ApiException without status when a player hit's "townhallLevel" is of
    // the wrong kind.
    QCoro::Task<QList<SearchHit>> searchClans(QString query);
    QCoro::Task<QList<SearchHit>> searchPlayers(QString query);

    // --- Performance series: one point per war of the period, oldest first.
    // Both fetch unforced, so they share a fetch under way with an unforced summary of the same tag,
    // and fail with the fetch's ApiException only when nothing stored can stand in (with several
    // clans, one failing clan fails the call).
    QCoro::Task<ClanPerformance> getClanPerformance(QString clanTag, DatePeriod period,
                                                    ClanPerformanceOptions options = {});
    QCoro::Task<PlayerPerformance> getPlayerPerformance(QString playerTag, DatePeriod period,
                                                        PlayerPerformanceOptions options = {});

    // --- Schedule, news and community: short memory lifetimes, nothing on disk.
    // Never kept; fails with the client's ApiException, and with an ApiException without status when
    // a match's strict field is of the wrong kind.
    QCoro::Task<QList<UpcomingMatch>> getScheduleBetween(QDateTime from, QDateTime to);
    // Kept 60 s under the trimmed, lower-cased name; a blank name gives none without a request.
    // Fails like getScheduleBetween and then keeps nothing.
    QCoro::Task<QList<UpcomingMatch>> getUpcomingMatches(QString teamName);
    // At most the first 3 posts when served from memory; never fails (previous posts or none).
    QCoro::Task<QList<NewsPost>> getTarvokNews();
    // After the army catalog; none for a 404 or a reply that is not an object. Other failures reach
    // the caller.
    QCoro::Task<std::optional<CommunityStats>> getCommunityStats(CommunityStatsOptions options = {});
    // Callers within the lifetime get the same task, finished or not; never fails (empty highlights).
    SharedTask<CommunityHighlights> getCommunityHighlights();
    // Completes when the army catalog is loaded or was tried (at most 5 s); never fails.
    QCoro::Task<void> ensureArmyCatalog();

private:
    QCoro::Task<CommunityHighlights> loadCommunityHighlights(quint64 generation);
    QCoro::Task<bool> loadArmyCatalog();

    struct UpcomingEntry {
        QDateTime at;
        QList<UpcomingMatch> matches;
    };
    struct NewsEntry {
        QDateTime at;
        QList<NewsPost> posts;
        qint64 ttlSecs = 0;
    };
    struct CommunityStatsEntry {
        QDateTime at;
        std::optional<CommunityStats> data;
    };
    struct HighlightsEntry {
        QDateTime at;
        SharedTask<CommunityHighlights> task;
        quint64 generation = 0;
    };
    QHash<QString, UpcomingEntry> m_upcoming;          // by lower-cased team
    QHash<QString, NewsEntry> m_news;                  // by language code
    QHash<bool, CommunityStatsEntry> m_communityStats; // by the previous-season flag
    std::optional<HighlightsEntry> m_highlights;
    quint64 m_highlightsGeneration = 0;
    std::optional<QDateTime> m_armyCatalogLoadedAt;
    qint64 m_armyCatalogLifetimeSecs = 1800;
    SharedTask<bool> m_armyCatalogLoad; // valid while a load is under way
    // The army catalog's own client: its whole request is limited to 5 s. Shared with the load under
    // way, so that a repository going away does not abort the load that its callers still await.
    std::shared_ptr<ApiClient> m_catalogApi;

public:
    // --- Live wars: one short-lived entry per clan (fresh for 25 s), shared fetches under way, a
    // pause of 20, 40 or 60 s after failures, one batch request when several clans are due, and the
    // push channel, whose wars refresh the same entries.
    // The war, or none when the service answered without one. Fails with the fetch's ApiException,
    // or at once with the recorded one while the clan is paused (unless forced).
    QCoro::Task<std::optional<LiveWar>> getLiveWar(QString clanTag, bool force = false);
    // Never fails as a whole: failing clans are in `failed`. Wars in preparation or in battle are
    // kept; ended ones only when they ended less than `endedWithin` ago.
    QCoro::Task<LiveWarsResult>
    getLiveWarsWithFailures(QStringList clanTags, std::optional<std::chrono::milliseconds> endedWithin = {});
    // Subscribes to pushed wars of the clan; the function returned ends this subscription. Creates
    // the push channel on first use.
    std::function<void()> watchLiveWar(const QString &clanTag, std::function<void(const LiveWar &)> callback);
    // True while the push connection is up. Creates the push channel on first use.
    BoolNotifier &liveHubConnected();
    // Seam until the league store lands: pushed league wars go here (failures ignored).
    void setLeagueWarSink(std::function<void(const LiveWar &)> sink);
    // The wait before the one retry of a failed single fetch (1500 ms); none restores it.
    static void setLiveRetryDelayForTesting(std::optional<qint64> ms);

private:
    struct LiveEntry {
        QDateTime at;
        std::optional<LiveWar> war;
    };
    struct LiveFailure {
        QDateTime at;
        int count = 0; // failures since the last success
        std::exception_ptr error;
    };
    // Per normalised tag: the war or none; absent when the map does not name the tag.
    using LiveBatch = std::optional<QHash<QString, std::optional<LiveWar>>>;
    using LiveFetch = SharedTask<std::optional<LiveWar>>;

    QCoro::Task<std::optional<LiveWar>> fetchLiveWar(QString tag);
    QCoro::Task<void> fetchLiveWarsBatch(QStringList tags);
    QCoro::Task<LiveBatch> requestLiveBatch(QStringList tags);
    QCoro::Task<std::optional<LiveWar>> liveFromBatch(QString tag, SharedTask<LiveBatch> batch);
    // Enters the task as the clan's fetch under way until it settles.
    LiveFetch enterLiveFetch(const QString &tag, QCoro::Task<std::optional<LiveWar>> task);
    bool needsLiveFetch(const QString &tag, const QDateTime &now) const;
    bool isLiveFresh(const QString &tag, const QDateTime &now) const;
    bool isLivePaused(const QString &tag, const QDateTime &now) const;
    void storeLiveWar(const QString &tag, std::optional<LiveWar> war);
    void recordLiveFailure(const QString &tag, std::exception_ptr error);
    void onPushedLiveWar(const QString &tag, const LiveWar &war);
    LiveWarHub &liveHub();

    QHash<QString, LiveEntry> m_liveWars;
    QHash<QString, LiveFetch> m_liveFetches;
    QHash<QString, LiveFailure> m_liveFailures;
    bool m_liveBatchUnsupported = false;
    std::function<void(const LiveWar &)> m_leagueWarSink;
    // Declared last of these: it goes first, before the state its push handler writes.
    std::shared_ptr<LiveWarHub> m_liveHub;

public:
    // --- Registration, verification, tagging and health.
    // True when the service can follow only the clan's league wars.
    QCoro::Task<bool> registerClanWars(QString clanTag);
    // True only for an object whose "warLog" is "private" and whose "scope" is "league" (any case).
    static bool isLeagueOnlyRegistration(json::Element reply);
    // Completes when VerifiedAccounts holds the proof. The token is sent once and never kept, and
    // neither the token nor the proof reaches a message or a log. Fails with the client's
    // ApiException, with "Resposta inesperada da validação." for a reply without a proof and a
    // readable expiry, and with an ApiException carrying the accounts' message when the proof
    // cannot be stored.
    QCoro::Task<void> verifyAccount(QString playerTag, QString token);
    // Sends the slugs under the editor's credentials, then adds them to the tactical catalog and
    // writes them into the stored war records. An empty war key or player tag fails with "invalid
    // attack" before anything is sent; a refusal (401 with the service's reason) changes nothing
    // locally. The editor is copied before the call returns.
    QCoro::Task<void> updatePlayerAttackInfo(QString army, QString baseStyle, const VerifiedAccount &editor,
                                             QString playerTag, QString warKey);
    // Answers are kept 300 s, false ones too; an ApiException gives false and is not kept.
    QCoro::Task<bool> isLeaderOrCoLeader(QString clanTag, QString playerTag);
    // The normalised tags of the players of the clan's stored wars (of one war when warKey is
    // given); no request, never fails.
    QCoro::Task<QSet<QString>> cachedWarParticipants(QString clanTag, std::optional<QString> warKey = {});
    // By normalised tag. The same set of tags within 1800 s shares one request, finished or not; a
    // failed request is forgotten.
    QCoro::Task<QMap<QString, QList<AttackSample>>> getAttackHistory(QStringList tags);
    // An ApiException counts as unhealthy; the time runs until the answer or the failure.
    QCoro::Task<HubHealth> getHealth();

private:
    using AttackHistory = QMap<QString, QList<AttackSample>>;
    struct LeadershipEntry {
        QDateTime at;
        bool leader = false;
    };
    struct AttackHistoryEntry {
        QDateTime at;
        SharedTask<AttackHistory> data;
        quint64 generation = 0; // the request that made it
    };
    // A failure removes the entry of `key` when it is still the one of `generation`.
    QCoro::Task<AttackHistory> fetchAttackHistory(QString key, QString joinedTags, quint64 generation);

    QHash<QString, LeadershipEntry> m_leadership;       // by clan tag "|" player tag
    QHash<QString, AttackHistoryEntry> m_attackHistory; // by "5|" and the joined tags
    quint64 m_attackHistoryGeneration = 0;

public:
    // How many aggregations ran on a background worker (a diagnostic counter).
    static int workerAggregations();
    // Makes the background aggregation fail, so that the inline road is taken.
    static void setFailHeavyWorkerForTesting(bool fail);

private:
    using FetchMap = QHash<QString, SharedTask<RawRecords>>;
    // Shares the fetch under `key` of `map` while it runs: callers arriving meanwhile await its
    // outcome; `start` runs only when none is under way.
    QCoro::Task<RawRecords> sharedFetch(FetchMap StatsRepository::*map, QString key,
                                        std::function<QCoro::Task<RawRecords>()> start);
    QCoro::Task<RawRecords> fetchClanWars(QString tag, DatePeriod period, bool force);
    QCoro::Task<RawRecords> doFetchClanWars(QString tag, DatePeriod period, bool force);

    std::unique_ptr<ApiClient> m_api;
    QHash<QString, SharedTask<RawRecords>> m_clanFetches;
    QHash<QString, QDateTime> m_staleMarks;
};
