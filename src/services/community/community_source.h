#pragma once

// What the community screen's state reads: the season's statistics behind one small interface, so
// that its rules run against a scripted source as well as against the repository.

#include "data/models/schedule.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

class StatsRepository;

class CommunitySource {
public:
    virtual ~CommunitySource() = default;

    // The statistics of the season asked for; none while they are not computed yet. Fails with
    // ApiException.
    virtual QCoro::Task<std::optional<CommunityStats>> communityStats(CommunityStatsOptions options) = 0;
};

// The application's source: the repository. Once the repository is gone every answer is none.
class RepositoryCommunitySource final : public CommunitySource {
public:
    explicit RepositoryCommunitySource(StatsRepository &repository);

    QCoro::Task<std::optional<CommunityStats>> communityStats(CommunityStatsOptions options) override;

private:
    QPointer<StatsRepository> m_repository;
};
