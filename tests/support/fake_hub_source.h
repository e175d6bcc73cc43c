#pragma once

// A repository for the profile hub's state whose replies a test sets and whose timing follows the
// current Scheduler: a reply with a delay arrives when a ManualScheduler is advanced past it. Every
// call is recorded with its arguments.

#include "core/time/clock.h"
#include "data/api_exception.h"
#include "services/hub/hub_profile_source.h"

#include <QCoroTask>
#include <QHash>
#include <QList>

#include <coroutine>
#include <functional>
#include <optional>

namespace testsupport {

struct SchedulerPause {
    qint64 ms;
    bool await_ready() const noexcept { return ms <= 0; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        Scheduler::current().schedule(ms, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

// `make` runs when the reply is due; what it throws fails the reply.
template <typename T>
QCoro::Task<T> replyAfter(qint64 ms, std::function<T()> make)
{
    const SchedulerPause pause{ms};
    co_await pause;
    co_return make();
}

struct FakeHubSource {
    struct SummaryCall {
        QString tag;
        QStringList clanTags;
        std::optional<DatePeriod> comparePeriod;
        std::optional<int> teamSize;
        bool forceRefresh = false;
        std::optional<Modality> modality;
    };

    // Replies; a summary of a tag without an entry names the tag.
    QHash<QString, ClanSummary> clanSummaries;
    QHash<QString, PlayerSummary> playerSummaries;
    std::optional<ClanProfile> clanProfile;
    std::optional<PlayerProfile> playerProfile;
    std::optional<ApiException> summaryError;
    std::optional<ApiException> seriesError;
    std::optional<ClanSummary> immediateClan;
    std::optional<PlayerSummary> immediatePlayer;
    QList<SearchHit> searchHits;
    bool registerResult = false;
    std::optional<ApiException> registerError;
    qint64 summaryDelayMs = 0;
    qint64 seriesDelayMs = 0;
    qint64 registerDelayMs = 0;
    // Memory by request tag, looked up before immediateClan.
    QHash<QString, ClanSummary> immediateClans;
    std::optional<QDateTime> stale;
    QList<PlayerClan> playerClans;
    std::optional<ApiException> playerClansError;

    // Calls.
    QList<SummaryCall> summaryCalls;
    QList<std::pair<QString, bool>> profileCalls;
    QStringList seriesCalls;
    int immediateCalls = 0;
    QStringList playerClansCalls;
    QList<QStringList> staleCalls;
    QStringList registerCalls;
    QStringList searchCalls;

    ClanSummary clanSummaryOf(const QString &tag) const
    {
        if (clanSummaries.contains(tag))
            return clanSummaries.value(tag);
        ClanSummary s;
        s.tag = tag;
        s.name = QStringLiteral("Clan ") + tag;
        s.metrics.wars = 3;
        s.metrics.attacks = 40;
        return s;
    }

    PlayerSummary playerSummaryOf(const QString &tag) const
    {
        if (playerSummaries.contains(tag))
            return playerSummaries.value(tag);
        PlayerSummary s;
        s.tag = tag;
        s.name = QStringLiteral("Player ") + tag;
        s.metrics.wars = 2;
        s.metrics.attacks = 4;
        return s;
    }

    HubProfileSource source()
    {
        FakeHubSource *f = this;
        HubProfileSource s;
        s.clanProfile = [f](QString tag, bool force) {
            f->profileCalls.append({tag, force});
            const auto profile = f->clanProfile;
            return replyAfter<std::optional<ClanProfile>>(0, [profile] { return profile; });
        };
        s.playerProfile = [f](QString tag, bool force) {
            f->profileCalls.append({tag, force});
            const auto profile = f->playerProfile;
            return replyAfter<std::optional<PlayerProfile>>(0, [profile] { return profile; });
        };
        s.clanSummary = [f](QString tag, DatePeriod, ClanSummaryOptions o) {
            f->summaryCalls.append({tag, o.clanTags, o.comparePeriod, o.teamSize, o.forceRefresh, o.modality});
            const ClanSummary summary = f->clanSummaryOf(tag);
            const auto error = f->summaryError;
            return replyAfter<ClanSummary>(f->summaryDelayMs, [summary, error] {
                if (error)
                    throw *error;
                return summary;
            });
        };
        s.playerSummary = [f](QString tag, DatePeriod, PlayerSummaryOptions o) {
            f->summaryCalls.append({tag, o.clanTags, o.comparePeriod, o.teamSize, o.forceRefresh, o.modality});
            const PlayerSummary summary = f->playerSummaryOf(tag);
            const auto error = f->summaryError;
            return replyAfter<PlayerSummary>(f->summaryDelayMs, [summary, error] {
                if (error)
                    throw *error;
                return summary;
            });
        };
        const auto series = [f](const QString &tag) {
            f->seriesCalls.append(tag);
            const auto error = f->seriesError;
            return replyAfter<HubSeries>(f->seriesDelayMs, [error] {
                if (error)
                    throw *error;
                return HubSeries{PerformanceSeriesPoint{}};
            });
        };
        s.clanSeries = [series](QString tag, DatePeriod, ClanPerformanceOptions) { return series(tag); };
        s.playerSeries = [series](QString tag, DatePeriod, PlayerPerformanceOptions) { return series(tag); };
        s.immediateClanSummary = [f](const HubCacheQuery &q) {
            ++f->immediateCalls;
            if (f->immediateClans.contains(q.tag))
                return std::optional<ClanSummary>(f->immediateClans.value(q.tag));
            return f->immediateClan;
        };
        s.immediatePlayerSummary = [f](const HubCacheQuery &) {
            ++f->immediateCalls;
            return f->immediatePlayer;
        };
        s.memoryClanProfile = [f](const QString &) { return f->clanProfile; };
        s.memoryPlayerProfile = [f](const QString &) { return f->playerProfile; };
        s.staleSince = [f](const QStringList &tags) {
            f->staleCalls.append(tags);
            return f->stale;
        };
        s.playerClans = [f](QString tag, DatePeriod, std::optional<Modality>, std::optional<int>, WarTypeFilter) {
            f->playerClansCalls.append(tag);
            const auto clans = f->playerClans;
            const auto error = f->playerClansError;
            return replyAfter<QList<PlayerClan>>(0, [clans, error] {
                if (error)
                    throw *error;
                return clans;
            });
        };
        s.registerClanWars = [f](QString tag) {
            f->registerCalls.append(tag);
            const bool result = f->registerResult;
            const auto error = f->registerError;
            return replyAfter<bool>(f->registerDelayMs, [result, error] {
                if (error)
                    throw *error;
                return result;
            });
        };
        const auto search = [f](const QString &query) {
            f->searchCalls.append(query);
            const QList<SearchHit> hits = f->searchHits;
            return replyAfter<QList<SearchHit>>(0, [hits] { return hits; });
        };
        s.searchClans = [search](QString query) { return search(query); };
        s.searchPlayers = [search](QString query) { return search(query); };
        return s;
    }
};

} // namespace testsupport
