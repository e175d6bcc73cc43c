#pragma once

// The war records of clans and players, synchronised through the stats cache. Fetches of the same
// tag and force flag share one request under way; when a refresh fails, stored records stand in and
// the tag is marked stale with their saved time.

#include "core/async/shared_task.h"
#include "data/models/raw_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class ApiClient;
class DatePeriod;

class WarRecordsRoad : public QObject {
public:
    explicit WarRecordsRoad(ApiClient &api);

    // The clan's whole stored list after the sync. Fails with ApiException when nothing stored can
    // stand in for a failed fetch.
    QCoro::Task<RawRecords> clanWars(QString tag, DatePeriod period, bool force);
    // The records of several clans fetched at once, merged by war and newest first; the failure that
    // settled first fails the call. One tag is the clan's own list.
    QCoro::Task<RawRecords> clansWars(QStringList tags, DatePeriod period, bool force);
    // The records held in memory for the clans, merged as above; none when no clan has any.
    std::optional<RawRecords> heldClansWars(const QStringList &tags) const;
    // The player's whole stored list after the sync, completed with his lines in cached clan wars.
    QCoro::Task<RawRecords> playerRecords(QString tag, DatePeriod period, bool force);
    // The oldest saved time of stored data served after a failed refresh, among the tags.
    std::optional<QDateTime> staleSince(const QStringList &tags) const;

private:
    using FetchMap = QHash<QString, SharedTask<RawRecords>>;
    // Shares the fetch under `key` of `map` while it runs: callers arriving meanwhile await its
    // outcome; `start` runs only when none is under way.
    QCoro::Task<RawRecords> sharedFetch(FetchMap &map, QString key,
                                        std::function<QCoro::Task<RawRecords>()> start);
    // What one sync with the service gave: the stored records after it, or why it failed.
    struct Synced {
        RawRecords records;
        std::exception_ptr failure;
    };
    // Requests the tag's records from the mode's day on ("FULL" and "SKIP": the full span), reads the
    // reply, judges it against the stored history on a full sync and stores it merged behind
    // `first`; lifts the tag's stale mark. Never throws: a failed step gives its failure.
    static QCoro::Task<Synced> syncWithService(QPointer<WarRecordsRoad> self, QString tag, bool clan,
                                               DatePeriod period, QString mode, RawRecords first);
    // The stored records standing in for a failed sync, the tag marked stale with their saved time;
    // none when nothing is stored.
    static QCoro::Task<std::optional<RawRecords>> storedStandIn(QPointer<WarRecordsRoad> self, QString tag,
                                                                bool clan);
    QCoro::Task<RawRecords> doFetchClanWars(QString tag, DatePeriod period, bool force);
    QCoro::Task<RawRecords> doFetchPlayerRecords(QString tag, DatePeriod period, bool force);

    ApiClient &m_api;
    FetchMap m_clanFetches;   // keyed by tag "|" force flag
    FetchMap m_playerFetches; // keyed by tag "|" force flag
    QHash<QString, QDateTime> m_staleMarks;
};
