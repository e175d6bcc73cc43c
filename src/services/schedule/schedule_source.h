#pragma once

// What the esports schedule's and the upcoming matches' states read: the repository's schedule,
// clan search and war registration behind one small interface, so that their rules run against a
// scripted source as well as against the repository.

#include "data/models/profiles.h"
#include "data/models/schedule.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

class StatsRepository;

class ScheduleSource {
public:
    virtual ~ScheduleSource() = default;

    // The matches starting between two local times. Fails with ApiException.
    virtual QCoro::Task<QList<UpcomingMatch>> matchesBetween(QDateTime from, QDateTime to) = 0;
    // The upcoming matches of a team, by its name. Fails with ApiException.
    virtual QCoro::Task<QList<UpcomingMatch>> upcomingMatches(QString teamName) = 0;
    // Clans found by name. Fails with ApiException.
    virtual QCoro::Task<QList<SearchHit>> searchClans(QString query) = 0;
    // Registers the clan's wars for tracking (a request tag). Fails with ApiException.
    virtual QCoro::Task<bool> registerClanWars(QString tag) = 0;
};

// The application's source: the repository, which must outlive every call made through it.
class RepositoryScheduleSource final : public ScheduleSource {
public:
    explicit RepositoryScheduleSource(StatsRepository &repository) : m_repository(repository) {}

    QCoro::Task<QList<UpcomingMatch>> matchesBetween(QDateTime from, QDateTime to) override;
    QCoro::Task<QList<UpcomingMatch>> upcomingMatches(QString teamName) override;
    QCoro::Task<QList<SearchHit>> searchClans(QString query) override;
    QCoro::Task<bool> registerClanWars(QString tag) override;

private:
    StatsRepository &m_repository;
};
