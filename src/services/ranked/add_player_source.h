#pragma once

// What the ranked add-player sheet reads: the service's player search and the players' profiles,
// fetched or remembered, behind one small interface, so that the sheet's rules run against a
// scripted source as well as against the repository.

#include "data/models/profiles.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class StatsRepository;

class AddPlayerSource {
public:
    virtual ~AddPlayerSource() = default;

    // The service's players whose name matches the query; may fail with ApiException.
    virtual QCoro::Task<QList<SearchHit>> searchPlayers(QString query) = 0;
    // The player's profile; may fail with ApiException.
    virtual QCoro::Task<std::optional<PlayerProfile>> playerProfile(QString tag) = 0;
    // The profile already at hand (memory or the stored copy), without a request; none when absent.
    virtual std::optional<PlayerProfile> cachedPlayerProfile(const QString &tag) = 0;
};

// The application's source: the repository, which must outlive every call made through it.
class RepositoryAddPlayerSource final : public AddPlayerSource {
public:
    explicit RepositoryAddPlayerSource(StatsRepository &repository) : m_repository(repository) {}

    QCoro::Task<QList<SearchHit>> searchPlayers(QString query) override;
    QCoro::Task<std::optional<PlayerProfile>> playerProfile(QString tag) override;
    std::optional<PlayerProfile> cachedPlayerProfile(const QString &tag) override;

private:
    StatsRepository &m_repository;
};
