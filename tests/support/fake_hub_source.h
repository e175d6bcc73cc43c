/*
 * Code under test talks to an Adapter, which holds a plain pointer back to the FakeHubSource where
 * the test sets replies and reads the call lists. A method that returns a task notes the call and
 * copies the reply at once, and only then starts the replyAfter coroutine, so a field changed
 * later affects later calls only. The memory reads answer synchronously from the fields as they
 * stand.
 */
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
#include <memory>
#include <optional>

namespace testsupport {

// Awaitable delay. Zero or less does not suspend at all, so such a reply is ready without the
// scheduler being advanced.
struct SchedulerPause {
    qint64 ms;
    bool await_ready() const noexcept { return ms <= 0; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        // The scheduler is looked up at the moment of suspension, so a test's override has to be
        // in force before the call is made.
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
    // make is a by-value parameter and so lives in the coroutine frame across the pause. What it
    // throws is kept by the task and reaches the code that awaits it.
    co_return make();
}

// Clan and player calls share much of this state: both kinds of summary use the same delay, error
// and call list, and profiles, series and searches each have one list for both kinds.
struct FakeHubSource {
    // The adapter fills this by position, so the order of the members must match its braces. The
    // main period of the call is not kept.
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
    // When set, it wins over the prepared summary, for clans and players alike, and is thrown once
    // summaryDelayMs has passed.
    std::optional<ApiException> summaryError;
    std::optional<ApiException> seriesError;
    std::optional<ClanSummary> immediateClan;
    std::optional<PlayerSummary> immediatePlayer;
    // The one answer to both searches, whatever the query.
    QList<SearchHit> searchHits;
    bool registerResult = false;
    std::optional<ApiException> registerError;
    qint64 summaryDelayMs = 0;
    qint64 seriesDelayMs = 0;
    qint64 registerDelayMs = 0;
    // Memory by request tag, looked up before immediateClan.
    QHash<QString, ClanSummary> immediateClans;
    // Given by staleSince for whatever tags it is asked about.
    std::optional<QDateTime> stale;
    QList<PlayerClan> playerClans;
    std::optional<ApiException> playerClansError;

    // Calls.
    QList<SummaryCall> summaryCalls;
    // Tag and force flag of the asynchronous profile requests; the memory profile reads leave no
    // entry.
    QList<std::pair<QString, bool>> profileCalls;
    QStringList seriesCalls;
    // Counts clan and player reads together, hits and misses alike.
    int immediateCalls = 0;
    QStringList playerClansCalls;
    QList<QStringList> staleCalls;
    QStringList registerCalls;
    QStringList searchCalls;

    // A tag without an entry gets a summary with data in it, so the caller does not see an empty
    // clan: "#A" becomes "Clan #A" with 3 wars and 40 attacks.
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

    // Same fallback for players: "#A" becomes "Player #A" with 2 wars and 4 attacks.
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

    // A source answering from this fake, which must outlive the calls made through it.
    std::shared_ptr<HubProfileSource> source() { return std::make_shared<Adapter>(this); }

private:
    // Keeps no state of its own, so several sources made from one fake give the same replies and
    // write to the same lists.
    class Adapter final : public HubProfileSource {
    public:
        explicit Adapter(FakeHubSource *fake) : f(fake) {}

        QCoro::Task<std::optional<ClanProfile>> clanProfile(QString tag, bool force) override
        {
            f->profileCalls.append({tag, force});
            // Copied into the closure, so the reply stays valid and unchanged whatever the test
            // does to the field afterwards.
            const auto profile = f->clanProfile;
            return replyAfter<std::optional<ClanProfile>>(0, [profile] { return profile; });
        }
        QCoro::Task<std::optional<PlayerProfile>> playerProfile(QString tag, bool force) override
        {
            f->profileCalls.append({tag, force});
            const auto profile = f->playerProfile;
            return replyAfter<std::optional<PlayerProfile>>(0, [profile] { return profile; });
        }
        QCoro::Task<ClanSummary> clanSummary(QString tag, DatePeriod, ClanSummaryOptions o) override
        {
            // Runs at the call itself, since this method is no coroutine: the entry is there even
            // while the reply is still delayed.
            f->summaryCalls.append({tag, o.clanTags, o.comparePeriod, o.teamSize, o.forceRefresh, o.modality});
            return failingOr<ClanSummary>(f->summaryDelayMs, f->summaryError, f->clanSummaryOf(tag));
        }
        QCoro::Task<PlayerSummary> playerSummary(QString tag, DatePeriod, PlayerSummaryOptions o) override
        {
            f->summaryCalls.append({tag, o.clanTags, o.comparePeriod, o.teamSize, o.forceRefresh, o.modality});
            return failingOr<PlayerSummary>(f->summaryDelayMs, f->summaryError, f->playerSummaryOf(tag));
        }
        QCoro::Task<HubSeries> clanSeries(QString tag, DatePeriod, ClanPerformanceOptions) override
        {
            return series(tag);
        }
        QCoro::Task<HubSeries> playerSeries(QString tag, DatePeriod, PlayerPerformanceOptions) override
        {
            return series(tag);
        }
        std::optional<ClanSummary> immediateClanSummary(const HubCacheQuery &q) override
        {
            ++f->immediateCalls;
            // A tag's own entry wins; other tags get immediateClan, whose empty default means
            // nothing is in memory.
            if (f->immediateClans.contains(q.tag))
                return f->immediateClans.value(q.tag);
            return f->immediateClan;
        }
        std::optional<PlayerSummary> immediatePlayerSummary(const HubCacheQuery &) override
        {
            ++f->immediateCalls;
            return f->immediatePlayer;
        }
        // Reads the same field as the asynchronous clanProfile, so setting it fills both the
        // memory and the fetched answer.
        std::optional<ClanProfile> memoryClanProfile(const QString &) override { return f->clanProfile; }
        std::optional<PlayerProfile> memoryPlayerProfile(const QString &) override { return f->playerProfile; }
        std::optional<QDateTime> staleSince(const QStringList &tags) override
        {
            f->staleCalls.append(tags);
            return f->stale;
        }
        QCoro::Task<QList<PlayerClan>> playerClans(QString tag, DatePeriod, std::optional<Modality>,
                                                   std::optional<int>, WarTypeFilter) override
        {
            // Only the tag is noted; period, modality, team size and war type are ignored.
            f->playerClansCalls.append(tag);
            return failingOr<QList<PlayerClan>>(0, f->playerClansError, f->playerClans);
        }
        QCoro::Task<bool> registerClanWars(QString tag) override
        {
            f->registerCalls.append(tag);
            return failingOr<bool>(f->registerDelayMs, f->registerError, f->registerResult);
        }
        QCoro::Task<QList<SearchHit>> searchClans(QString query) override { return search(query); }
        QCoro::Task<QList<SearchHit>> searchPlayers(QString query) override { return search(query); }

    private:
        // The value after the delay, or the error thrown then.
        template <typename T>
        static QCoro::Task<T> failingOr(qint64 delayMs, std::optional<ApiException> error, T value)
        {
            // Captured by value, because the closure runs after this function has returned when
            // there is a delay.
            return replyAfter<T>(delayMs, [error, value] {
                if (error)
                    throw *error;
                return value;
            });
        }
        // A reference is enough here, as the function is no coroutine and is done with the tag
        // before it returns.
        QCoro::Task<HubSeries> series(const QString &tag)
        {
            f->seriesCalls.append(tag);
            // A successful series is always one default point; tests can set its delay and its
            // error, not its content.
            return failingOr<HubSeries>(f->seriesDelayMs, f->seriesError, HubSeries{PerformanceSeriesPoint{}});
        }
        QCoro::Task<QList<SearchHit>> search(const QString &query)
        {
            f->searchCalls.append(query);
            const QList<SearchHit> hits = f->searchHits;
            return replyAfter<QList<SearchHit>>(0, [hits] { return hits; });
        }

        // Not owned.
        FakeHubSource *f;
    };
};

} // namespace testsupport
