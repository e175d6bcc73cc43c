/*
 * Reads count themselves before they answer. With the hold flag of its kind set, a read puts a
 * HeldReply in the matching list and suspends on it until the test calls resolve or fail;
 * otherwise it calls the test's function, or gives an empty answer when none is set. History reads
 * have no hold. Pushes take a separate way: watch stores a callback by clan tag and push calls it
 * directly.
 */
#pragma once

// A scripted LiveWarSource: answers at once from functions the test sets, or holds chosen reads
// until the test settles them; counts every read and keeps the push subscriptions.

#include "services/live/live_war_source.h"

#include <QHash>
#include <QList>

#include <coroutine>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace testsupport {

// An answer that the test gives later.
template <typename T>
class HeldReply {
    // Shared by the copies of a reply and their awaiters, so settling the copy in the test's list
    // also settles the one a suspended read waits on.
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    void resolve(T value)
    {
        // The value is stored before finish(), which resumes the waiters at once, and they read it
        // then.
        m_state->value.emplace(std::move(value));
        finish();
    }
    void fail() { fail(std::make_exception_ptr(std::runtime_error("held reply failed"))); }
    void fail(std::exception_ptr error)
    {
        m_state->error = std::move(error);
        finish();
    }
    bool done() const { return m_state->done; }

    struct Awaiter {
        std::shared_ptr<State> state;
        // A reply that was settled before being awaited passes straight through.
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() const
        {
            // Looked at first, because a failed reply has no value to dereference.
            if (state->error)
                std::rethrow_exception(state->error);
            // Returned as a copy, so each of several waiters gets the value.
            return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    void finish()
    {
        // Set before anyone resumes, so a coroutine that awaits this reply again during the loop
        // goes straight on instead of joining a list that is no longer walked.
        m_state->done = true;
        // Moved to a local, so the loop does not depend on members that a resumed coroutine may
        // change.
        auto waiters = std::move(m_state->waiters);
        for (auto h : waiters)
            h.resume();
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class FakeLiveSource final : public LiveWarSource {
public:
    // Immediate answers; a function that throws fails the read.
    std::function<std::optional<LiveWar>(const QString &tag, bool force)> liveAnswer;
    std::function<LiveWarsResult(const QStringList &tags)> batchAnswer;
    std::function<ClanSummary(const QString &tag)> summaryAnswer;
    std::function<AttackHistory(const QStringList &tags)> historyAnswer;
    // While set, reads of that kind wait in the list below.
    bool holdLive = false;
    bool holdSummary = false;
    bool holdBatch = false;
    // Oldest first. The fake only appends, so settled replies keep their index until the test
    // removes them.
    QList<HeldReply<std::optional<LiveWar>>> heldLive;
    QList<HeldReply<LiveWarsResult>> heldBatch;
    QList<HeldReply<ClanSummary>> heldSummary;

    bool connected = false;
    int liveReads = 0;
    int batchReads = 0;
    int summaryReads = 0;
    int historyReads = 0;
    QList<bool> liveForces;
    QList<QStringList> batchTags;
    QStringList summaryTags;
    int unwatches = 0;
    // One callback per clan tag; watching a tag again replaces the earlier one.
    QHash<QString, std::function<void(const LiveWar &)>> watchers;

    QCoro::Task<std::optional<LiveWar>> liveWar(QString clanTag, bool force) override
    {
        ++liveReads;
        liveForces.append(force);
        if (holdLive) {
            HeldReply<std::optional<LiveWar>> reply;
            // The list gets a copy that shares its state with the local reply awaited next.
            heldLive.append(reply);
            co_return co_await reply;
        }
        co_return liveAnswer ? liveAnswer(clanTag, force) : std::nullopt;
    }

    QCoro::Task<LiveWarsResult> liveWarsWithFailures(QStringList clanTags, std::chrono::milliseconds) override
    {
        ++batchReads;
        batchTags.append(clanTags);
        if (holdBatch) {
            HeldReply<LiveWarsResult> reply;
            heldBatch.append(reply);
            co_return co_await reply;
        }
        co_return batchAnswer ? batchAnswer(clanTags) : LiveWarsResult{};
    }

    std::function<void()> watch(const QString &clanTag, std::function<void(const LiveWar &)> callback) override
    {
        watchers.insert(clanTag, std::move(callback));
        // The returned function uses this fake, which must therefore outlive it.
        return [this, clanTag] {
            ++unwatches;
            watchers.remove(clanTag);
        };
    }

    bool hubConnected() override { return connected; }

    QCoro::Task<AttackHistory> attackHistory(QStringList playerTags) override
    {
        ++historyReads;
        co_return historyAnswer ? historyAnswer(playerTags) : AttackHistory{};
    }

    QCoro::Task<ClanSummary> clanSummary(QString clanTag, DatePeriod, ClanSummaryOptions) override
    {
        ++summaryReads;
        summaryTags.append(clanTag);
        if (holdSummary) {
            HeldReply<ClanSummary> reply;
            heldSummary.append(reply);
            co_return co_await reply;
        }
        co_return summaryAnswer ? summaryAnswer(clanTag) : ClanSummary{};
    }

    // Sends a pushed war to the clan's subscriber, when there is one.
    bool push(const QString &clanTag, const LiveWar &war)
    {
        const auto it = watchers.constFind(clanTag);
        if (it == watchers.cend())
            return false;
        // Copied before the call, since the callback may unwatch itself and so remove the stored
        // function while it runs.
        const auto callback = *it;
        callback(war);
        return true;
    }
};

} // namespace testsupport
