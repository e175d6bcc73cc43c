#pragma once

// The clan war league through the repository: its one league store (created on first use), the
// league request that the store calls back, whether a clan plays the current league (remembered,
// and one check at a time per clan), a player's past league seasons, and pushed league wars into
// the store.
//
// Clan tags get the request form first (tag_form.h: O read as 0), then the league rule, so that a
// tag typed with "O" stores, ranks and highlights as the clan whose league it fetched.

#include "core/async/shared_task.h"
#include "data/league/league_store.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ApiClient;
class WarRecordsRoad;
struct CwlPastSeason;
struct LiveWar;

class LeagueRoad : public QObject {
public:
    // How long an answer of clanHasLeague holds.
    static constexpr qint64 kInLeagueSecs = 1800;
    static constexpr qint64 kNotInLeagueSecs = 300;

    LeagueRoad(ApiClient &api, WarRecordsRoad &records);
    ~LeagueRoad() override;

    LeagueStore &leagueStore();
    // The league tag of a clan tag as typed.
    static QString leagueTag(const QString &clanTag);

    QCoro::Task<LeagueOpen> openLeague(QString clanTag, LeagueStore::OnCached onCached);
    // GET /clans/{tag}/league, with "known" (the tags joined by ",") when there are any. None for
    // a reply that is no object and for 404 with the reason "notInLeague"; other failures, and a
    // page where JSON belongs, fail.
    QCoro::Task<std::optional<LeagueResponse>> fetchLeague(QString clanTag, QStringList knownWarTags);
    // Never fails. True without a request while a season of this UTC month is stored; false without
    // one while the clan's not-in-league marker counts; else whether opening its league gives a
    // season. A true answer holds 30 minutes, a false one 5.
    QCoro::Task<bool> clanHasLeague(QString clanTag);
    // The newest stored season, without a request.
    QCoro::Task<std::optional<LeagueSnapshot>> cachedLeague(QString clanTag);
    // The player's league seasons among his war records from the 1st day of the month before the
    // shown season ("2024-05"), or of last month when that is earlier, to today.
    QCoro::Task<QList<CwlPastSeason>> playerLeagueSeasons(QString playerTag, QString shownSeason);
    // Hands a pushed war to the store; failures are dropped.
    void ingestPushedWar(const LiveWar &war);

private:
    struct Answer {
        QDateTime at;
        bool has = false;
    };

    LeagueStore::Fetch fetcher();
    QCoro::Task<bool> checkLeague(QString tag);
    std::shared_ptr<LeagueStore> store();

    ApiClient &m_api;
    WarRecordsRoad &m_records;
    std::shared_ptr<LeagueStore> m_store;
    QHash<QString, Answer> m_answers;
    QHash<QString, SharedTask<bool>> m_checks;
};
