#pragma once

// Player and clan profiles, kept in the stats cache, and the search of both.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ApiClient;
struct ClanProfile;
struct PlayerProfile;
struct SearchHit;

class ProfileCache : public QObject {
public:
    // A stored profile younger than this is served without a request.
    static constexpr qint64 kFreshSecs = 120;
    // With a stored profile, how long a caller waits for the fetch before it gets the stored one.
    static constexpr qint64 kWaitMs = 4000;

    explicit ProfileCache(ApiClient &api);

    // Never fail: a failed or unreadable fetch gives the stored profile, or none. A fetch that
    // outlives the wait still saves its reply. Only a reply that converts is stored, and a stored
    // reply that no longer converts counts as absent.
    QCoro::Task<std::optional<PlayerProfile>> playerProfile(QString tag, bool forceRefresh);
    QCoro::Task<std::optional<ClanProfile>> clanProfile(QString tag, bool forceRefresh);
    // The stored player profile, whatever its age, without a request.
    std::optional<PlayerProfile> storedPlayerProfile(const QString &tag) const;
    // Hits in the reply's order. Fail with the unexpected-reply text when the reply is no array, with the client's
    // ApiException, and with an ApiException without status when a player hit's "townhallLevel" is of
    // the wrong kind.
    QCoro::Task<QList<SearchHit>> searchClans(QString query);
    QCoro::Task<QList<SearchHit>> searchPlayers(QString query);

    ApiClient &api() const { return m_api; }

private:
    ApiClient &m_api;
};
