#pragma once

// What the live war scan and the live war cards read: the repository's live reads, push
// subscriptions, attack histories and clan summaries behind one small interface, so that the
// board's timing rules run against a scripted source as well as against the repository.

#include "data/engines/win_predictor.h"
#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/models/live_war.h"
#include "data/repositories/live_war_road.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class BoolNotifier;
class StatsRepository;

class LiveWarSource {
public:
    virtual ~LiveWarSource() = default;

    virtual QCoro::Task<std::optional<LiveWar>> liveWar(QString clanTag, bool force) = 0;
    virtual QCoro::Task<LiveWarsResult> liveWarsWithFailures(QStringList clanTags,
                                                             std::chrono::milliseconds endedWithin) = 0;
    // The function returned ends the subscription.
    virtual std::function<void()> watch(const QString &clanTag, std::function<void(const LiveWar &)> callback) = 0;
    // True while the push connection is up.
    virtual bool hubConnected() = 0;
    virtual QCoro::Task<AttackHistory> attackHistory(QStringList playerTags) = 0;
    virtual QCoro::Task<ClanSummary> clanSummary(QString clanTag, DatePeriod period, ClanSummaryOptions options) = 0;
};

// The application's source: the repository.
class RepositoryLiveSource final : public LiveWarSource {
public:
    explicit RepositoryLiveSource(StatsRepository &repository) : m_repository(repository) {}

    QCoro::Task<std::optional<LiveWar>> liveWar(QString clanTag, bool force) override;
    QCoro::Task<LiveWarsResult> liveWarsWithFailures(QStringList clanTags,
                                                     std::chrono::milliseconds endedWithin) override;
    std::function<void()> watch(const QString &clanTag, std::function<void(const LiveWar &)> callback) override;
    bool hubConnected() override;
    QCoro::Task<AttackHistory> attackHistory(QStringList playerTags) override;
    QCoro::Task<ClanSummary> clanSummary(QString clanTag, DatePeriod period, ClanSummaryOptions options) override;

private:
    StatsRepository &m_repository;
};
