#pragma once

// The summaries and performance series of clans and players, built from the war records of
// WarRecordsRoad. Large clan aggregations run on a background worker; the summaries' tactical
// slugs are fed to the tactical catalog.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class DatePeriod;
class WarRecordsRoad;
enum class Modality;
enum class WarTypeFilter;
struct ClanPerformance;
struct ClanPerformanceOptions;
struct ClanSummary;
struct ClanSummaryOptions;
struct PlayerClan;
struct PlayerPerformance;
struct PlayerPerformanceOptions;
struct PlayerSummary;
struct PlayerSummaryOptions;

class SummaryRoad : public QObject {
public:
    explicit SummaryRoad(WarRecordsRoad &records);

    QCoro::Task<ClanSummary> clanSummary(QString clanTag, DatePeriod period, ClanSummaryOptions options);
    std::optional<ClanSummary> heldClanSummary(const QString &clanTag, const DatePeriod &period,
                                               const QStringList &clanTags,
                                               const std::optional<DatePeriod> &comparePeriod,
                                               std::optional<Modality> modality, std::optional<int> teamSize,
                                               std::optional<WarTypeFilter> warType) const;
    QCoro::Task<PlayerSummary> playerSummary(QString playerTag, DatePeriod period,
                                             PlayerSummaryOptions options);
    std::optional<PlayerSummary>
    heldPlayerSummary(const QString &playerTag, const DatePeriod &period, const QStringList &clanTags,
                      const std::optional<DatePeriod> &comparePeriod, std::optional<Modality> modality,
                      std::optional<int> teamSize, std::optional<WarTypeFilter> warType) const;
    QCoro::Task<QList<PlayerClan>> playerClans(QString playerTag, DatePeriod period,
                                               std::optional<Modality> modality, std::optional<int> teamSize,
                                               WarTypeFilter warType);
    QCoro::Task<ClanPerformance> clanPerformance(QString clanTag, DatePeriod period,
                                                 ClanPerformanceOptions options);
    QCoro::Task<PlayerPerformance> playerPerformance(QString playerTag, DatePeriod period,
                                                     PlayerPerformanceOptions options);

    // How many aggregations ran on a background worker (a diagnostic counter).
    static int workerAggregations();
    // Makes the background aggregation fail, so that the inline road is taken.
    static void setFailHeavyWorkerForTesting(bool fail);

private:
    WarRecordsRoad &m_records;
};
