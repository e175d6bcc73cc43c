#pragma once

// The data-access facade of one app session: the only road to the statistics service. It shares
// requests under way, serves stored war records when a refresh fails (marking them stale), and
// aggregates raw war records into the summaries that the screens show.

#include "core/async/shared_task.h"
#include "data/api_client.h"
#include "data/models/clan_summary.h"
#include "data/models/raw_record.h"
#include "data/models/recent_player_war.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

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

// Rounding half away from zero to one and two decimals.
namespace stats_repository {
double round1(double value);
double round2(double value);
} // namespace stats_repository

class StatsRepository : public QObject {
    Q_OBJECT

public:
    // Reaches no network and no storage.
    StatsRepository();
    ~StatsRepository() override;

    ApiClient &api() { return *m_api; }

    // Trimmed, upper-cased, every letter O read as the digit 0, "#" in front.
    static QString normalizeTag(const QString &tag);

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

    // Newest first by "endTime", else "timestamp", else "startTime" (unreadable counts as now).
    static RawRecords sortWarsDesc(RawRecords records);

    // --- Record readings shared by the aggregation, the series and the player records.
    // None or an unparsable text give the current local time.
    static QDateTime parseDate(const json::Value &value);
    // "endTime" or "timestamp" or "startTime": the first present one, parsed; now when it does not.
    static QDateTime clanWarDate(const RawRecord &record);
    static QString resolveModality(const RawRecord &record);

    // --- Player war records.
    static QList<PlayerAttackDetail> buildPlayerAttackDetails(json::Element record);
    static qint64 possibleAttacksForPlayerRecord(json::Element record);

    // --- Clan war filtering and clan metrics.
    static ClanSummary buildClanSummaryFromWars(const RawRecords &records,
                                                const std::optional<DatePeriod> &comparePeriod,
                                                std::optional<Modality> modality, const DatePeriod &period,
                                                const QStringList &clanTags, std::optional<int> teamSize,
                                                std::optional<WarTypeFilter> warType,
                                                std::optional<ClanHeavyOut> heavy = std::nullopt);
    // inRange, when given, is the records already filtered by the input's period and filters.
    static ClanHeavyOut clanHeavy(const ClanHeavyIn &in, const RawRecords *inRange = nullptr);
    // The background worker's entry.
    static ClanHeavyOut clanHeavyEntry(const ClanHeavyIn &in);
    static RawRecords filterClanWars(const RawRecords &records, const DatePeriod &period,
                                     std::optional<Modality> modality = std::nullopt,
                                     std::optional<int> teamSize = std::nullopt,
                                     std::optional<WarTypeFilter> warType = std::nullopt);
    static bool isLiveClanWar(const RawRecord &record);
    static QString resolveWarCategory(const RawRecord &record);
    static bool matchesModality(const RawRecord &record, std::optional<Modality> modality);
    static bool matchesTeamSize(const RawRecord &record, std::optional<int> teamSize);
    static bool matchesWarType(const RawRecord &record, std::optional<WarTypeFilter> warType);
    // The result of a war by its own player lines.
    static QString computeClanWarResult(const RawRecord &record);
    static ClanStatMetrics aggregateClanMetrics(const RawRecords &records);
    // The row of a record; `first` is the first record of the whole list (fallback clan name).
    static RecentClanWar recentWarRow(const RawRecord &record, const RawRecord &first);

    // --- Member scouting: one card per member seen in `all`, best first.
    static QList<ClanMemberScouting> buildClanMembersScouting(const RawRecords &inRange,
                                                              const RawRecords &all);

    // How many aggregations ran on a background worker (a diagnostic counter).
    static int workerAggregations();
    // Makes the background aggregation fail, so that the inline road is taken.
    static void setFailHeavyWorkerForTesting(bool fail);

private:
    QCoro::Task<RawRecords> fetchClanWars(QString tag, DatePeriod period, bool force);
    QCoro::Task<RawRecords> doFetchClanWars(QString tag, DatePeriod period, bool force);

    std::unique_ptr<ApiClient> m_api;
    QHash<QString, SharedTask<RawRecords>> m_clanFetches;
    QHash<QString, QDateTime> m_staleMarks;
};
