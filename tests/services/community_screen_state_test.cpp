// The community screen's state: the scope and the remembered pages, the season, the fetches and
// what the content shows while they run, over a source that answers when the test says so.

#include "data/api_exception.h"
#include "services/community/community_screen_state.h"
#include "services/community/community_source.h"

#include "support/fetch_gate.h"
#include "support/recorded_usage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

namespace community_state_test {

namespace {

using Phase = CommunityScreenState::Phase;

using Gate = testsupport::FetchGate;

// Builds statistics that hold one scope with one clan, so a state showing another scope finds no
// entry.
CommunityStats statsWith(const QString &scope)
{
    CommunityStats stats;
    CommunityScope s;
    CommunityClanEntry clan;
    clan.rank = 1;
    clan.tag = QStringLiteral("#ABC");
    s.clans = {clan};
    stats.scopes[scope] = s;
    return stats;
}

// Every fetch waits for the gate; it then answers with the next scripted outcome.
class ScriptedSource final : public CommunitySource {
public:
    // An error takes precedence over stats. With neither set, the outcome means that the server
    // answered but has no statistics.
    struct Outcome {
        std::optional<CommunityStats> stats;
        std::optional<QString> error;
    };

    explicit ScriptedSource(Gate &gate) : m_gate(gate) {}

    QCoro::Task<std::optional<CommunityStats>> communityStats(CommunityStatsOptions o) override
    {
        // Recorded before the wait, so a test can check the options of a fetch while it is still
        // unanswered.
        calls.append(o);
        co_await m_gate.wait();
        // The outcome is taken after the gate opens, not when the fetch is asked for. A test may
        // therefore script answers for fetches that already wait, and they are used up in the
        // order in which the fetches resume. An empty queue answers with no stats.
        Outcome next = outcomes.empty() ? Outcome{} : outcomes.front();
        if (!outcomes.empty())
            outcomes.pop_front();
        if (next.error)
            throw ApiException(*next.error, 500);
        co_return next.stats;
    }

    QList<CommunityStatsOptions> calls;
    std::deque<Outcome> outcomes;

private:
    // Held by reference, so the gate has to outlive the source and any fetch still waiting on it.
    Gate &m_gate;
};

// A source for one state, and the gate of its fetches.
struct ScriptedFetch {
    // Declared before the source, whose initializer takes a reference to it; members are destroyed
    // in reverse order, so the gate also goes last.
    Gate gate;
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>(gate);
    // This and the next member refer into the source object. Once the last owner of the source
    // lets go, neither may be touched.
    QList<CommunityStatsOptions> &calls = source->calls;
    std::deque<ScriptedSource::Outcome> &outcomes = source->outcomes;

    std::shared_ptr<CommunitySource> fn() const { return source; }
    void open()
    {
        // Opening the gate releases the waiting fetches, and the event pass then runs what they
        // queued, so the state has settled when open() returns.
        gate.open();
        QCoreApplication::processEvents();
    }
};

TEST(CommunityStateTest, StartsFromTheInitialScopePageAndSeason)
{
    struct Case {
        std::optional<QString> scope;
        std::optional<QString> page;
        QString expectedScope;
        int expectedPage;
    };
    // Pages are numbered clans 0, attackers 1, defenders 2. An unknown scope such as "other" falls
    // back to competitive, and a missing page to 0.
    const Case cases[] = {
        {QStringLiteral("ranked:legend2"), QStringLiteral("defenders"), QStringLiteral("ranked:legend2"), 2},
        {QStringLiteral("competitive"), QStringLiteral("attackers"), QStringLiteral("competitive"), 1},
        {std::nullopt, QStringLiteral("clans"), QStringLiteral("competitive"), 0},
        {QStringLiteral("other"), std::nullopt, QStringLiteral("competitive"), 0},
    };
    for (const Case &c : cases) {
        ScriptedFetch fetch;
        CommunityScreenState state(fetch.fn(), {c.scope, c.page, true});
        EXPECT_EQ(state.scope(), c.expectedScope);
        EXPECT_EQ(state.page(), c.expectedPage);
        EXPECT_TRUE(state.previous());
        // The constructor itself starts the fetch, once and without force, so a screen need not
        // ask for it.
        ASSERT_EQ(fetch.calls.size(), 1);
        EXPECT_TRUE(fetch.calls[0].previous);
        EXPECT_FALSE(fetch.calls[0].force);
        EXPECT_EQ(state.phase(), Phase::loading);
        // Lets the pending fetch finish while the state and the gate still exist.
        fetch.open();
    }
}

TEST(CommunityStateTest, EachKindOfScopeRemembersItsPage)
{
    ScriptedFetch fetch;
    CommunityScreenState state(fetch.fn(), {});
    // Collects each page announced: 0 on entering the ranked scope, 1 from setPage, 0 back in
    // competitive, then 1 again, because legend3 shares the page remembered for legend1.
    QList<int> shown;
    QObject::connect(&state, &CommunityScreenState::pageChanged, [&](int page) { shown.append(page); });
    state.selectScope(QStringLiteral("ranked:legend1"));
    state.setPage(1);
    state.selectScope(QStringLiteral("competitive"));
    EXPECT_EQ(state.page(), 0);
    state.selectScope(QStringLiteral("ranked:legend3"));
    EXPECT_EQ(state.page(), 1);
    EXPECT_EQ(shown, (QList<int>{0, 1, 0, 1}));
    // The scope already shown changes nothing; scopes select no new fetch.
    state.selectScope(QStringLiteral("ranked:legend3"));
    EXPECT_EQ(shown.size(), 4);
    EXPECT_EQ(fetch.calls.size(), 1);
    fetch.open();
}

TEST(CommunityStateTest, TheSeasonFetchesOnlyWhenItChanges)
{
    ScriptedFetch fetch;
    fetch.outcomes = {{statsWith(QStringLiteral("competitive")), {}}, {statsWith(QStringLiteral("competitive")), {}}};
    CommunityScreenState state(fetch.fn(), {});
    fetch.open();
    // A state built without options already shows the current season, so this asks for nothing;
    // the change to the previous one does, and it goes back to loading rather than keeping the old
    // season's pages.
    state.setSeason(false);
    EXPECT_EQ(fetch.calls.size(), 1);
    state.setSeason(true);
    ASSERT_EQ(fetch.calls.size(), 2);
    EXPECT_TRUE(fetch.calls[1].previous);
    EXPECT_FALSE(fetch.calls[1].force);
    EXPECT_EQ(state.phase(), Phase::loading);
    fetch.open();
    EXPECT_EQ(state.phase(), Phase::data);
}

TEST(CommunityStateTest, ARefreshKeepsThePagesUntilItsAnswerAndAFailureThenShowsTheError)
{
    ScriptedFetch fetch;
    fetch.outcomes = {{statsWith(QStringLiteral("competitive")), {}}, {{}, QStringLiteral("Server error")}};
    CommunityScreenState state(fetch.fn(), {});
    fetch.open();
    ASSERT_EQ(state.phase(), Phase::data);
    // An unchanged version later proves that the content was not replaced while the refresh was
    // running.
    const quint64 version = state.version();
    bool done = false;
    // The closure outlives its coroutine, which reads the captures after resuming.
    auto body = [&]() -> QCoro::Task<void> {
        co_await state.refresh();
        done = true;
    };
    // A QCoro task starts running at once, so the refresh has already reached the gate when body()
    // returns and the checks below see it in flight.
    auto refresh = body();
    EXPECT_TRUE(state.refreshing());
    EXPECT_EQ(state.phase(), Phase::data);
    EXPECT_EQ(state.version(), version);
    ASSERT_EQ(fetch.calls.size(), 2);
    EXPECT_TRUE(fetch.calls[1].force);
    fetch.open();
    EXPECT_TRUE(done);
    EXPECT_FALSE(state.refreshing());
    // The pages are kept just for the wait: a failed answer replaces them with the error, although
    // an earlier fetch had succeeded.
    EXPECT_EQ(state.phase(), Phase::error);
    EXPECT_EQ(state.errorText(), QStringLiteral("Server error"));
    EXPECT_EQ(state.usageResult(), QStringLiteral("error"));
}

TEST(CommunityStateTest, NoStatsIsNotReadyAndAMissingScopeHasNoPages)
{
    ScriptedFetch fetch;
    fetch.outcomes = {{std::nullopt, {}}, {statsWith(QStringLiteral("ranked:legend1")), {}}};
    CommunityScreenState state(fetch.fn(), {});
    // While the first fetch is open there is no result to report, which differs from "empty", the
    // result of an answer without stats.
    EXPECT_EQ(state.usageResult(), std::nullopt);
    fetch.open();
    EXPECT_EQ(state.phase(), Phase::notReady);
    EXPECT_EQ(state.usageResult(), QStringLiteral("empty"));

    const testsupport::ActionMark mark;
    // A retry forces the fetch as a refresh does, but shows loading while it waits.
    state.retry();
    EXPECT_EQ(mark.since(), QStringList{QStringLiteral("retry:community")});
    EXPECT_TRUE(fetch.calls.last().force);
    EXPECT_EQ(state.phase(), Phase::loading);
    fetch.open();
    EXPECT_EQ(state.phase(), Phase::data);
    EXPECT_EQ(state.shownScope(), nullptr); // competitive has no entry
    state.selectScope(QStringLiteral("ranked:legend1"));
    EXPECT_NE(state.shownScope(), nullptr);
    EXPECT_EQ(state.usageResult(), QStringLiteral("ok"));
}

TEST(CommunityStateTest, OnlyTheLatestFetchIsApplied)
{
    ScriptedFetch fetch;
    CommunityScreenState state(fetch.fn(), {});
    state.setSeason(true);
    // Both wait; the first one's answer (no stats) comes after the second was asked.
    fetch.outcomes = {{std::nullopt, {}}, {statsWith(QStringLiteral("competitive")), {}}};
    fetch.open();
    EXPECT_EQ(state.phase(), Phase::data);
    EXPECT_TRUE(state.previous());
}

TEST(CommunityStateTest, PullToRefreshIsRecorded)
{
    ScriptedFetch fetch;
    CommunityScreenState state(fetch.fn(), {});
    fetch.open();
    const testsupport::ActionMark mark;
    auto pull = state.pullRefresh();
    // The action is recorded when the pull starts, before any answer arrives. The fetch is then
    // released so that the pull does not stay suspended.
    EXPECT_EQ(mark.since(), QStringList{QStringLiteral("pull_refresh:other")});
    fetch.open();
}

TEST(CommunityStateTest, AStateGoneBeforeTheAnswerKeepsItsSourceUntilTheFetchEnds)
{
    ScriptedFetch fetch;
    fetch.outcomes = {{statsWith(QStringLiteral("competitive")), {}}};
    // Created with new so that it can be destroyed in the middle of its fetch.
    auto *state = new CommunityScreenState(fetch.fn(), {});
    const std::weak_ptr<ScriptedSource> source = fetch.source;
    // Drops the test's own share, so after the delete just the suspended fetch can keep the source
    // alive. From here on the test uses the gate alone and leaves the references into the source
    // untouched.
    fetch.source.reset();
    delete state;
    // The waiting fetch still holds the source; its answer then reaches nobody.
    ASSERT_FALSE(source.expired());
    EXPECT_EQ(source.lock()->calls.size(), 1);
    fetch.open();
    // The end of the coroutine releases the last share; a source still alive here would mean that
    // something kept hold of it.
    EXPECT_TRUE(source.expired());
}

} // namespace

} // namespace community_state_test
