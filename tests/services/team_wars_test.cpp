/*
 * Checks that TeamWars turns a player's clan tag and the filter period into one shared request for
 * that clan's recent wars. The fixture installs a manual clock and scheduler and a fake hub source
 * that answers after a set delay, so a test starts a request, moves the scheduler and then awaits
 * the shared task. Requests are counted through fake.summaryCalls, and isSameAs tells whether two
 * calls were given the same task.
 */
#include "services/hub/team_wars.h"

#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "state/filter_state.h"
#include "support/await_task.h"
#include "support/fake_hub_source.h"

#include <gtest/gtest.h>

namespace team_wars_test {

PlayerSummary playerOf(const QString &clanTag)
{
    PlayerSummary s;
    s.tag = QStringLiteral("#LQ9P2");
    s.clanTag = clanTag;
    return s;
}

// Takes the shared task by value, so the coroutine frame holds its own copy while it waits.
QCoro::Task<int> countOf(SharedTask<QList<RecentClanWar>> wars)
{
    co_return int((co_await wars).size());
}

class TeamWarsTest : public ::testing::Test {
protected:
    TeamWarsTest()
    {
        ClanSummary clan;
        clan.tag = QStringLiteral("#8YJU");
        clan.recentWars = {RecentClanWar{}, RecentClanWar{}};
        // The key is lower case because the request carries the player's tag trimmed but not
        // upper-cased.
        fake.clanSummaries.insert(QStringLiteral("#8yju"), clan);
        fake.summaryDelayMs = 100;
        filters.period = DatePeriod::lastDays(30, clock.now());
    }
    // Lets a request still waiting at the end of a test run out while the fake and the scheduler
    // exist; the sharing test leaves its 7-day request open.
    void TearDown() override { scheduler.advance(60'000); }

    ManualClock clock{QDateTime(QDate(2026, 3, 14), QTime(12, 0))};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    MemoryPreferencesStore prefs;
    FilterState filters{prefs};
    testsupport::FakeHubSource fake;
};

TEST_F(TeamWarsTest, APlayerWithoutClanAsksForNothing)
{
    TeamWars teamWars(fake.source(), filters);
    EXPECT_FALSE(teamWars.of(std::nullopt).has_value());
    EXPECT_FALSE(teamWars.of(playerOf(QStringLiteral("   "))).has_value());
    EXPECT_TRUE(fake.summaryCalls.isEmpty());
}

TEST_F(TeamWarsTest, CallsForTheSameClanAndPeriodShareOneEsportRequestOfThatClanAlone)
{
    TeamWars teamWars(fake.source(), filters);
    const auto first = teamWars.of(playerOf(QStringLiteral(" #8yju ")));
    const auto second = teamWars.of(playerOf(QStringLiteral("#8yju")));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isSameAs(*second)) << "a request under way is joined";
    ASSERT_EQ(fake.summaryCalls.size(), 1);
    EXPECT_EQ(fake.summaryCalls[0].tag, QStringLiteral("#8yju"));
    EXPECT_EQ(fake.summaryCalls[0].clanTags, QStringList{QStringLiteral("#8yju")});
    EXPECT_EQ(fake.summaryCalls[0].modality, Modality::esport);
    EXPECT_FALSE(fake.summaryCalls[0].comparePeriod.has_value());
    EXPECT_FALSE(fake.summaryCalls[0].teamSize.has_value());
    // The key joins the upper-cased tag and the period's two ends with '|', although the request
    // itself kept the lower case.
    EXPECT_TRUE(teamWars.holds(QStringLiteral("#8YJU|") + filters.period.fromQuery() + QLatin1Char('|') +
                               filters.period.toQuery()));

    scheduler.advance(100);
    EXPECT_EQ(testsupport::await(countOf(*first)), 2);
    const auto done = teamWars.of(playerOf(QStringLiteral("#8yju")));
    EXPECT_TRUE(done->isSameAs(*first)) << "a finished one is reused";
    EXPECT_EQ(fake.summaryCalls.size(), 1);

    filters.period = DatePeriod::lastDays(7, clock.now());
    teamWars.of(playerOf(QStringLiteral("#8yju")));
    EXPECT_EQ(fake.summaryCalls.size(), 2) << "another period is another request";
}

TEST_F(TeamWarsTest, AFailedRequestIsForgottenSoTheNextCallAsksAgain)
{
    // A failure must be forgotten both when it arrives after 100 ms and when no time has to pass.
    // A new TeamWars and an emptied call list keep the two rounds apart.
    for (const qint64 delay : {qint64(100), qint64(0)}) {
        SCOPED_TRACE(delay);
        fake.summaryCalls.clear();
        fake.summaryDelayMs = delay;
        fake.summaryError = ApiException(QStringLiteral("down"), 500);
        TeamWars teamWars(fake.source(), filters);
        const auto failing = teamWars.of(playerOf(QStringLiteral("#8yju")));
        ASSERT_TRUE(failing.has_value());
        scheduler.advance(delay);
        EXPECT_THROW(testsupport::await(countOf(*failing)), ApiException);

        fake.summaryError.reset();
        const auto again = teamWars.of(playerOf(QStringLiteral("#8yju")));
        EXPECT_FALSE(again->isSameAs(*failing));
        EXPECT_EQ(fake.summaryCalls.size(), 2);
        scheduler.advance(delay);
        EXPECT_EQ(testsupport::await(countOf(*again)), 2);
    }
}

} // namespace team_wars_test
