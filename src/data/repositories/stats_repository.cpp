/*
 * Gives the rest of the program one door to the statistics service: it owns the API client and one
 * object for each group of data, and its methods pass their calls straight on to those. Tasks are
 * returned without being awaited here, so results and failures reach the caller just as the road
 * produced them. All roads lead to one ApiClient, and the summaries and the league also share one
 * WarRecordsRoad. The constructor adds two links between roads: the ranked road loads the army
 * catalog through the feed, and pushed live wars flow into the league.
 */
#include "data/repositories/stats_repository.h"

#include "data/api_client.h"
#include "data/models/clan_summary.h"
#include "data/league/cwl_history.h"
#include "data/models/hub_health.h"
#include "data/models/performance.h"
#include "data/models/player_summary.h"
#include "data/models/profiles.h"
#include "data/repositories/accounts_api.h"
#include "data/repositories/feed_road.h"
#include "data/repositories/league_road.h"
#include "data/repositories/live_war_road.h"
#include "data/repositories/profile_cache.h"
#include "data/repositories/ranked_road.h"
#include "data/repositories/summary_road.h"
#include "data/repositories/war_records_road.h"

#include <QPointer>

// StatsRepository publishes the wait under its own name; a change to one constant without the
// other stops the build here.
static_assert(StatsRepository::kProfileWaitMs == ProfileCache::kWaitMs);

// Members are built in the order the class declares them, not the order of this list. The
// declarations must therefore keep m_api ahead of every road, m_records ahead of m_summaries and
// m_league, and m_feed ahead of m_ranked, whose lambda holds a plain pointer to the feed.
StatsRepository::StatsRepository()
    : m_api(std::make_unique<ApiClient>()), m_records(std::make_unique<WarRecordsRoad>(*m_api)),
      m_summaries(std::make_unique<SummaryRoad>(*m_records)),
      m_profiles(std::make_unique<ProfileCache>(*m_api)), m_feed(std::make_unique<FeedRoad>(*m_api)),
      m_ranked(std::make_unique<RankedRoad>(*m_api, [feed = m_feed.get()] { return feed->ensureArmyCatalog(); })),
      m_live(std::make_unique<LiveWarRoad>(*m_api)), m_league(std::make_unique<LeagueRoad>(*m_api, *m_records)),
      m_accounts(std::make_unique<AccountsApi>(*m_api))
{
    // The QPointer turns null when the league road is destroyed, so a war pushed after that is
    // dropped instead of reaching a dead object.
    m_live->setLeagueWarSink([league = QPointer<LeagueRoad>(m_league.get())](const LiveWar &war) {
        if (league)
            league->ingestPushedWar(war);
    });
}

// Defaulted in this file, where the includes make the type behind each unique_ptr complete.
StatsRepository::~StatsRepository() = default;

// The same client the roads use. The repository owns it, so the reference must not be kept longer
// than the repository lives.
ApiClient &StatsRepository::api()
{
    return *m_api;
}

// --- Clan and player records and summaries.

QCoro::Task<ClanSummary> StatsRepository::getClanSummary(QString clanTag, DatePeriod period)
{
    // The empty braces stand for default options, which makes this the same as the overload below
    // with nothing set.
    return m_summaries->clanSummary(std::move(clanTag), std::move(period), {});
}

QCoro::Task<ClanSummary> StatsRepository::getClanSummary(QString clanTag, DatePeriod period,
                                                         ClanSummaryOptions options)
{
    return m_summaries->clanSummary(std::move(clanTag), std::move(period), std::move(options));
}

// Answers within the call instead of through a task, so it can be used where waiting is not
// possible. No filter is filled in here: an unset optional reaches the road unset.
std::optional<ClanSummary> StatsRepository::getImmediateCachedClanSummary(
    const QString &clanTag, const DatePeriod &period, const QStringList &clanTags,
    const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality,
    std::optional<int> teamSize, std::optional<WarTypeFilter> warType) const
{
    return m_summaries->heldClanSummary(clanTag, period, clanTags, comparePeriod, modality, teamSize,
                                        warType);
}

// Asks the records road directly, since that is where the summary road gets its records;
// SummaryRoad is given no client of its own.
std::optional<QDateTime> StatsRepository::staleSince(const QStringList &tags) const
{
    return m_records->staleSince(tags);
}

QCoro::Task<PlayerSummary> StatsRepository::getPlayerSummary(QString playerTag, DatePeriod period)
{
    return m_summaries->playerSummary(std::move(playerTag), std::move(period), {});
}

QCoro::Task<PlayerSummary> StatsRepository::getPlayerSummary(QString playerTag, DatePeriod period,
                                                             PlayerSummaryOptions options)
{
    return m_summaries->playerSummary(std::move(playerTag), std::move(period), std::move(options));
}

std::optional<PlayerSummary> StatsRepository::getImmediateCachedPlayerSummary(
    const QString &playerTag, const DatePeriod &period, const QStringList &clanTags,
    const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality,
    std::optional<int> teamSize, std::optional<WarTypeFilter> warType) const
{
    return m_summaries->heldPlayerSummary(playerTag, period, clanTags, comparePeriod, modality, teamSize,
                                          warType);
}

// Modality and team size may be left unset, but the war type is a plain value that the caller has
// to choose.
QCoro::Task<QList<PlayerClan>> StatsRepository::getPlayerClans(QString playerTag, DatePeriod period,
                                                               std::optional<Modality> modality,
                                                               std::optional<int> teamSize,
                                                               WarTypeFilter warType)
{
    return m_summaries->playerClans(std::move(playerTag), std::move(period), modality, teamSize, warType);
}

// Bypasses the summary road and gives the records themselves, not figures computed from them.
QCoro::Task<RawRecords> StatsRepository::fetchPlayerRecords(QString tag, DatePeriod period, bool forceRefresh)
{
    return m_records->playerRecords(std::move(tag), std::move(period), forceRefresh);
}

QCoro::Task<ClanPerformance> StatsRepository::getClanPerformance(QString clanTag, DatePeriod period)
{
    return m_summaries->clanPerformance(std::move(clanTag), std::move(period), {});
}

QCoro::Task<ClanPerformance> StatsRepository::getClanPerformance(QString clanTag, DatePeriod period,
                                                                 ClanPerformanceOptions options)
{
    return m_summaries->clanPerformance(std::move(clanTag), std::move(period), std::move(options));
}

QCoro::Task<PlayerPerformance> StatsRepository::getPlayerPerformance(QString playerTag, DatePeriod period)
{
    return m_summaries->playerPerformance(std::move(playerTag), std::move(period), {});
}

QCoro::Task<PlayerPerformance> StatsRepository::getPlayerPerformance(QString playerTag, DatePeriod period,
                                                                     PlayerPerformanceOptions options)
{
    return m_summaries->playerPerformance(std::move(playerTag), std::move(period), std::move(options));
}

// Counted on the SummaryRoad class, not on m_summaries, so the number is not tied to this
// repository.
int StatsRepository::workerAggregations()
{
    return SummaryRoad::workerAggregations();
}

// Static on SummaryRoad too: the switch affects every repository in the process, so a test that
// sets it should set it back.
void StatsRepository::setFailHeavyWorkerForTesting(bool fail)
{
    SummaryRoad::setFailHeavyWorkerForTesting(fail);
}

// --- Profiles and search.

QCoro::Task<std::optional<PlayerProfile>> StatsRepository::getPlayerProfile(QString tag, bool forceRefresh)
{
    // Unforced, a profile stored 119 s ago comes back without a request. One stored 130 s ago
    // starts a fetch and stands in if that takes more than 4000 ms. Forcing skips only the age
    // test, so the stored profile still stands in. With nothing stored, the caller waits for the
    // fetch however long it takes.
    return m_profiles->playerProfile(std::move(tag), forceRefresh);
}

// Runs the same steps as the player profile, but against the clan entries of the stats cache and
// the "clans" path.
QCoro::Task<std::optional<ClanProfile>> StatsRepository::getClanProfile(QString tag, bool forceRefresh)
{
    return m_profiles->clanProfile(std::move(tag), forceRefresh);
}

// Reads the copy the stats cache has in memory and does not look at its age, so the result may be
// older than getPlayerProfile would accept without a fetch.
std::optional<PlayerProfile> StatsRepository::cachedPlayerProfile(const QString &tag) const
{
    return m_profiles->storedPlayerProfile(tag);
}

// Unlike the profile calls, a search has no stored result to fall back on, so callers must handle
// its exceptions.
QCoro::Task<QList<SearchHit>> StatsRepository::searchClans(QString query)
{
    return m_profiles->searchClans(std::move(query));
}

QCoro::Task<QList<SearchHit>> StatsRepository::searchPlayers(QString query)
{
    return m_profiles->searchPlayers(std::move(query));
}

// --- Schedule, news and community.

QCoro::Task<QList<UpcomingMatch>> StatsRepository::getScheduleBetween(QDateTime from, QDateTime to)
{
    return m_feed->scheduleBetween(std::move(from), std::move(to));
}

QCoro::Task<QList<UpcomingMatch>> StatsRepository::getUpcomingMatches(QString teamName)
{
    return m_feed->upcomingMatches(std::move(teamName));
}

QCoro::Task<QList<NewsPost>> StatsRepository::getTarvokNews()
{
    return m_feed->tarvokNews();
}

QCoro::Task<std::optional<CommunityStats>> StatsRepository::getCommunityStats()
{
    return m_feed->communityStats({});
}

QCoro::Task<std::optional<CommunityStats>> StatsRepository::getCommunityStats(CommunityStatsOptions options)
{
    return m_feed->communityStats(options);
}

// Returns a SharedTask, which several callers can await, where the neighbouring methods return a
// task for a single caller.
SharedTask<CommunityHighlights> StatsRepository::getCommunityHighlights()
{
    return m_feed->communityHighlights();
}

// The same call that m_ranked makes through the constructor's lambda before each overview fetch
// and comparison.
QCoro::Task<void> StatsRepository::ensureArmyCatalog()
{
    return m_feed->ensureArmyCatalog();
}

// --- Ranked overviews and comparison.

QCoro::Task<RankedOverview> StatsRepository::getRankedOverview(QString tag, bool force)
{
    // An overview fetched 60 s ago comes from memory unless `force` is set. Even a forced call
    // joins a fetch already running for the tag.
    return m_ranked->overview(std::move(tag), force);
}

QCoro::Task<std::optional<RankedOverview>> StatsRepository::cachedRankedOverview(QString tag)
{
    return m_ranked->cachedOverview(std::move(tag));
}

// Repeated tags are merged before the request, so the result can have fewer players than `tags`
// has items.
QCoro::Task<RankedCompare> StatsRepository::getRankedCompare(QStringList tags)
{
    return m_ranked->compare(std::move(tags));
}

// Moves only when a fetch has produced a new overview; answers from memory, cachedRankedOverview
// and comparisons leave it alone. The notifier belongs to m_ranked.
IntNotifier &StatsRepository::rankedRevision()
{
    return m_ranked->revision();
}

// --- Live wars.

QCoro::Task<std::optional<LiveWar>> StatsRepository::getLiveWar(QString clanTag, bool force)
{
    return m_live->liveWar(std::move(clanTag), force);
}

QCoro::Task<LiveWarsResult>
StatsRepository::getLiveWarsWithFailures(QStringList clanTags,
                                         std::optional<std::chrono::milliseconds> endedWithin)
{
    return m_live->liveWarsWithFailures(std::move(clanTags), endedWithin);
}

// The callback moves into the live road, so whatever it captures must stay valid for as long as
// the road may call it.
std::function<void()> StatsRepository::watchLiveWar(const QString &clanTag,
                                                    std::function<void(const LiveWar &)> callback)
{
    return m_live->watch(clanTag, std::move(callback));
}

BoolNotifier &StatsRepository::liveHubConnected()
{
    return m_live->hubConnected();
}

// This is the setter the constructor uses to link live wars to m_league, so consider that link
// before handing in another sink.
void StatsRepository::setLeagueWarSink(std::function<void(const LiveWar &)> sink)
{
    m_live->setLeagueWarSink(std::move(sink));
}

// Set on the LiveWarRoad class, so it is not limited to this repository's m_live.
void StatsRepository::setLiveRetryDelayForTesting(std::optional<qint64> ms)
{
    LiveWarRoad::setRetryDelayForTesting(ms);
}

// --- Clan war league.

LeagueStore &StatsRepository::leagueStore()
{
    return m_league->leagueStore();
}

// Cached data arrives through `onCached`, apart from the LeagueOpen the task gives. What the
// callback captures has to last until the task is done.
QCoro::Task<LeagueOpen> StatsRepository::openLeague(QString clanTag,
                                                    std::function<void(const LeagueSnapshot &)> onCached)
{
    return m_league->openLeague(std::move(clanTag), std::move(onCached));
}

QCoro::Task<std::optional<LeagueResponse>> StatsRepository::fetchLeague(QString clanTag, QStringList knownWarTags)
{
    return m_league->fetchLeague(std::move(clanTag), std::move(knownWarTags));
}

QCoro::Task<bool> StatsRepository::clanHasLeague(QString clanTag)
{
    return m_league->clanHasLeague(std::move(clanTag));
}

QCoro::Task<std::optional<LeagueSnapshot>> StatsRepository::cachedLeague(QString clanTag)
{
    return m_league->cachedLeague(std::move(clanTag));
}

QCoro::Task<QList<CwlPastSeason>> StatsRepository::getPlayerLeagueSeasons(QString playerTag, QString shownSeason)
{
    return m_league->playerLeagueSeasons(std::move(playerTag), std::move(shownSeason));
}

// --- Registration, verification, tagging and health.

QCoro::Task<bool> StatsRepository::registerClanWars(QString clanTag)
{
    return m_accounts->registerClanWars(std::move(clanTag));
}

QCoro::Task<void> StatsRepository::verifyAccount(QString playerTag, QString token)
{
    return m_accounts->verifyAccount(std::move(playerTag), std::move(token));
}

// `editor` is passed on by reference and not copied here, unlike the strings, so the caller should
// keep it alive until the task finishes.
QCoro::Task<void> StatsRepository::updatePlayerAttackInfo(QString army, QString baseStyle,
                                                          const VerifiedAccount &editor, QString playerTag,
                                                          QString warKey)
{
    return m_accounts->updatePlayerAttackInfo(std::move(army), std::move(baseStyle), editor,
                                              std::move(playerTag), std::move(warKey));
}

QCoro::Task<bool> StatsRepository::isLeaderOrCoLeader(QString clanTag, QString playerTag)
{
    return m_accounts->isLeaderOrCoLeader(std::move(clanTag), std::move(playerTag));
}

// An unset `warKey` is passed on as it is; no war is chosen here.
QCoro::Task<QSet<QString>> StatsRepository::cachedWarParticipants(QString clanTag,
                                                                  std::optional<QString> warKey)
{
    return m_accounts->cachedWarParticipants(std::move(clanTag), std::move(warKey));
}

QCoro::Task<QMap<QString, QList<AttackSample>>> StatsRepository::getAttackHistory(QStringList tags)
{
    return m_accounts->attackHistory(std::move(tags));
}

QCoro::Task<HubHealth> StatsRepository::getHealth()
{
    return m_accounts->health();
}
