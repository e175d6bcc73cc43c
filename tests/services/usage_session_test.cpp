/*
 * Checks how the usage recorder opens sessions, filters and numbers events, and keeps its state
 * and queue in the preferences store. Fixture tests start a recorder at a fixed moment, then send
 * it actions and lifecycle changes while moving the manual scheduler, and compare the queue in the
 * short form kinds() gives. Starting queues a session event at once and an app-open event 1500 ms
 * later, so tests that count later events let that delay pass first. The tests on loading and on a
 * lost store build their own recorder, because they need control over the store before or after
 * the start.
 */
#include "core/time/clock.h"
#include "services/usage/usage.h"
#include "services/usage/usage_id.h"
#include "platform/memory_preferences_store.h"
#include "platform/preferences_store.h"
#include "support/await_task.h"
#include "support/fixed_moment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <memory>

namespace usage_session_test {

namespace {

using testsupport::kFixedMoment;
constexpr qint64 kMinute = 60'000;
constexpr qint64 kDay = 86'400'000;

// A recorder on a manual clock and scheduler over an in-memory store. The notice is never
// acknowledged here, so nothing is ever sent.
class UsageSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usage = std::make_unique<Usage>(store);
        testsupport::await(usage->start(false));
    }
    void TearDown() override
    {
        // Destroyed before the event loop is run, so that leftover work finishes while the store
        // and scheduler still exist.
        usage.reset();
        QCoreApplication::processEvents();
    }

    // "type[:name[:option-or-step]]" of every queued event, oldest first.
    QStringList kinds() const
    {
        QStringList out;
        for (const auto &entry : usage->queue()) {
            const auto &e = entry["e"];
            QString text = QString::fromStdString(e["type"].get<std::string>());
            if (e.contains("name"))
                text += ":" + QString::fromStdString(e["name"].get<std::string>());
            for (const char *key : {"option", "step"})
                if (e.contains(key))
                    text += ":" + QString::fromStdString(e[key].get<std::string>());
            out.append(text);
        }
        return out;
    }
    // Gives the whole queue entry, so the event's own fields are reached through "e".
    const json::Ordered &last() const { return usage->queue().back(); }

    // Goes to the background, stays away for awayMs, comes back and lets the app-open delay pass.
    void leaveFor(qint64 awayMs)
    {
        usage->onLifecycle(Usage::Lifecycle::Paused);
        scheduler.advance(awayMs);
        usage->onLifecycle(Usage::Lifecycle::Resumed);
        scheduler.advance(1500);
    }

    // The clock and scheduler overrides stand before the recorder, so they are in place when SetUp
    // creates it and are taken back after it is gone.
    ManualClock clock{kFixedMoment};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    MemoryPreferencesStore store;
    std::unique_ptr<Usage> usage;
};

TEST(UsageId, SetsVersionAndVariantBitsAndGroupsLowerCaseHex)
{
    std::array<std::uint8_t, 16> ones{};
    ones.fill(0xFF);
    // Byte 6 gets 4 as its high half and byte 8 gets 10 as its top two bits, so 0xFF becomes 4f
    // and bf, and zero becomes 40 and 80.
    EXPECT_EQ(usage_id::fromBytes(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(usage_id::fromBytes({}), "00000000-0000-4000-8000-000000000000");
    std::array<std::uint8_t, 16> counting{};
    for (int i = 0; i < 16; ++i)
        counting[size_t(i)] = std::uint8_t(i * 17);
    // Byte 6 is 6 * 17 = 0x66 and becomes 46; byte 8 is 0x88, whose top bits are already 10, so it
    // stays.
    EXPECT_EQ(usage_id::fromBytes(counting), "00112233-4455-4677-8899-aabbccddeeff");

    // The fourth group starts with 8, 9, a or b because two bits of that digit are fixed and two
    // are free.
    const QRegularExpression form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const QString a = usage_id::make();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, usage_id::make());
}

TEST_F(UsageSessionTest, LaunchOpensASessionNumberedFromZeroAndRecordsTheLaunchAfterTheDelay)
{
    EXPECT_EQ(kinds(), QStringList{"session"});
    EXPECT_EQ(usage->queue()[0]["e"]["n"], 0);
    EXPECT_EQ(usage->queue()[0]["e"]["t"], 0);
    EXPECT_EQ(usage->queue()[0]["e"]["first"], false);
    // One millisecond short of the app-open delay, to fix the limit exactly.
    scheduler.advance(1499);
    EXPECT_EQ(kinds().size(), 1);
    scheduler.advance(1);
    EXPECT_EQ(kinds(), (QStringList{"session", "action:app_open:launch"}));
    EXPECT_EQ(last()["e"]["n"], 1);
    // Time in an event counts from the start of its session.
    EXPECT_EQ(last()["e"]["t"], 1500);
    EXPECT_FALSE(last()["e"].contains("at"));
}

TEST_F(UsageSessionTest, KeepsOnlyAllowListedActionsAndOptions)
{
    scheduler.advance(1500);
    usage->action("unknown_action", "clan");
    // An unknown option is dropped but the action is kept, whereas an unknown action or flow step
    // leaves no event.
    usage->action("share", "qr");
    EXPECT_EQ(kinds().back(), "action:share");
    usage->action("share", "war");
    EXPECT_EQ(kinds().back(), "action:share:war");
    usage->flow("unlock", "nope");
    usage->flow("unlock", "gate_seen", true);
    // With the last argument set, repeating the step adds nothing.
    usage->flow("unlock", "gate_seen", true);
    // Skips the session and launch events.
    EXPECT_EQ(kinds().mid(2), (QStringList{"action:share", "action:share:war", "flow:unlock:gate_seen"}));
}

TEST_F(UsageSessionTest, AReturnAfterFiveSecondsRecordsResumeAndSooner_Nothing)
{
    struct Case {
        qint64 awayMs;
        QStringList added;
    };
    // Five seconds away is enough for a resume event and 30 minutes for a new session, both limits
    // included. The session event then comes before the app-open.
    const Case cases[] = {
        {5000, {"action:app_open:resume"}},
        {4900, {}},
        {29 * kMinute, {"action:app_open:resume"}},
        {30 * kMinute, {"session", "action:app_open:resume"}},
        {kDay, {"session", "action:app_open:resume"}},
    };
    // Gets the launch event out of the way, which would otherwise be recorded by the first pause
    // and counted in the first case.
    scheduler.advance(1500);
    for (const Case &c : cases) {
        const auto before = kinds().size();
        const QString session = usage->sessionId();
        leaveFor(c.awayMs);
        EXPECT_EQ(kinds().mid(before), c.added) << "away " << c.awayMs;
        EXPECT_EQ(usage->sessionId() != session, c.added.contains("session")) << "away " << c.awayMs;
    }
}

TEST_F(UsageSessionTest, AnEventExactlyADayAfterTheSessionStartOpensANewSessionFirst)
{
    // A session ends by age, not by quiet time in front: after almost a day without events, the
    // next action still belongs to it.
    scheduler.advance(kDay - 1);
    const QString first = usage->sessionId();
    usage->action("theme", "dark");
    EXPECT_EQ(usage->sessionId(), first);
    scheduler.advance(1);
    usage->action("theme", "light");
    EXPECT_NE(usage->sessionId(), first);
    EXPECT_EQ(kinds().mid(kinds().size() - 2), (QStringList{"session", "action:theme:light"}));
    // Numbering starts again with the new session's own event.
    EXPECT_EQ(usage->queue()[usage->queue().size() - 2]["e"]["n"], 0);
}

TEST_F(UsageSessionTest, GoingToTheBackgroundRecordsAPendingLaunchAtOnce)
{
    scheduler.advance(1000);
    usage->onLifecycle(Usage::Lifecycle::Hidden);
    EXPECT_EQ(kinds(), (QStringList{"session", "action:app_open:launch"}));
    // The time is that of the hiding, not the 1500 ms at which the launch was due.
    EXPECT_EQ(last()["e"]["t"], 1000);
}

TEST_F(UsageSessionTest, ADeepLinkNotedWithinTenSecondsBecomesTheAppOpenOption)
{
    scheduler.advance(1500);
    usage->onLifecycle(Usage::Lifecycle::Paused);
    scheduler.advance(60'000);
    // Noted before the return, as a link that brings the app to the front would be. After a minute
    // away the option would otherwise be "resume".
    usage->externalOpen("deep_link");
    usage->onLifecycle(Usage::Lifecycle::Resumed);
    scheduler.advance(1500);
    EXPECT_EQ(kinds().back(), "action:app_open:deep_link");
}

TEST_F(UsageSessionTest, StateIsWrittenWithItsKeysInOrderAndReadBack)
{
    usage->action("theme", "dark");
    testsupport::await(usage->persist());
    const QString text = store.getString(Usage::kStateKey).value_or(QString());
    const auto state = json::Ordered::parse(text.toStdString());
    QStringList keys;
    for (auto it = state.begin(); it != state.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    EXPECT_EQ(keys, (QStringList{"enabled", "noticeDone", "noticeSeen", "installId", "forget", "pausedUntil",
                                 "sessionId", "sessionStart", "lastActive", "nextN", "hadSession",
                                 "newInstall", "flows", "seen", "batchId", "batchCount"}));

    // A second recorder on the same store takes up the saved session: the queue is no longer than
    // before, so its start added no session event.
    Usage again(store);
    testsupport::await(again.start(false));
    EXPECT_EQ(again.installId(), usage->installId());
    EXPECT_EQ(again.queue().size(), usage->queue().size());
}

TEST_F(UsageSessionTest, OnboardingRecordsEachStepOncePerInstallAndOnlyAfterOpen)
{
    scheduler.advance(1500);
    const auto before = kinds().size();
    // Ignored because "open" has not been recorded yet; the same step counts further down, once it
    // has.
    usage->onboarding("search");
    usage->onboarding("open");
    usage->onboarding("open");
    usage->onboarding("search");
    usage->onboarding("bogus");
    usage->onLifecycle(Usage::Lifecycle::Paused);
    scheduler.advance(31 * kMinute);
    usage->onLifecycle(Usage::Lifecycle::Resumed);
    // A new session does not allow a step again. The list below ends with "session" and has no
    // resume event because the app-open delay has not passed since the return.
    usage->onboarding("search");
    EXPECT_EQ(kinds().mid(before),
              (QStringList{"flow:onboarding:open", "flow:onboarding:search", "session"}));
}

TEST_F(UsageSessionTest, SwitchingOffEmptiesTheQueueAndOnAgainOpensASessionWithoutAppOpen)
{
    // This also cancels the launch still waiting for its delay, so no app-open follows even after
    // switching on again.
    testsupport::await(usage->setEnabled(false));
    EXPECT_TRUE(usage->queue().empty());
    scheduler.advance(1500);
    usage->action("theme", "dark");
    EXPECT_TRUE(usage->queue().empty());
    EXPECT_FALSE(usage->noticeVisible());

    testsupport::await(usage->setEnabled(true));
    scheduler.advance(1500);
    EXPECT_EQ(kinds(), QStringList{"session"});
}

TEST_F(UsageSessionTest, PruningKeepsAtMostAThousandEntriesAndNoneOlderThanAWeek)
{
    // With the session event that makes 1006 entries, of which the six oldest are dropped.
    for (int i = 0; i < 1005; ++i)
        usage->action("theme", "dark");
    EXPECT_EQ(usage->queue().size(), 1000u);
    EXPECT_EQ(usage->queue().back()["e"]["type"], "action");

    // Only the clock moves, not the scheduler, so the launch event still waiting is not recorded
    // and is absent from the final list.
    clock.advance(7 * kDay - 1);
    usage->action("theme", "light"); // opens a new session as well
    EXPECT_EQ(usage->queue().size(), 1000u);
    // The first entries are now a week and 1 ms old and are dropped, while the session and action
    // added 2 ms ago stay.
    clock.advance(2);
    usage->action("theme", "light");
    EXPECT_EQ(kinds(), (QStringList{"session", "action:theme:light", "action:theme:light"}));
}

TEST(UsageLoad, UnreadableStoredStateOrQueueStartsOver)
{
    struct Case {
        const char *state;
        const char *queue;
        const char *installId; // expected, or "" for a new one
        size_t queued;         // besides the launch's session event
    };
    // Unreadable state costs the install id, but an unreadable queue does not. In the second case
    // the queue parses and its entries are the wrong shape; in the third it does not parse at all.
    // State without "enabled" counts as on, since the session event is still queued.
    const Case cases[] = {
        {"not json", R"([{"s":"x","a":"","at":0,"e":{}}])", "", 0},
        {R"({"installId":"kept","enabled":true})", R"([{"s":"x"}, 3])", "kept", 0},
        {R"({"installId":"kept"})", "[", "kept", 0},
    };
    for (const Case &c : cases) {
        ManualClock clock{kFixedMoment};
        ManualScheduler scheduler{clock};
        ScopedClockOverride clockOverride{clock};
        ScopedSchedulerOverride schedulerOverride{scheduler};
        MemoryPreferencesStore store;
        // Seeded before the start, which is when the recorder reads both keys.
        store.seed(Usage::kStateKey, QString::fromUtf8(c.state));
        store.seed(Usage::kQueueKey, QString::fromUtf8(c.queue));
        Usage usage(store);
        testsupport::await(usage.start(false));
        if (*c.installId)
            EXPECT_EQ(usage.installId(), c.installId) << c.state;
        else
            EXPECT_EQ(usage.installId().size(), 36) << c.state;
        EXPECT_EQ(usage.queue().size(), c.queued + 1) << c.state;
    }
}

// The store goes while a save waits for its write (a reset's new store, a test's own one): the
// save ends without touching the old store again.
TEST(UsageStoreGone, ASaveWaitingForItsWriteWhenTheStoreGoesEndsWithoutTouchingIt)
{
    ManualClock clock{kFixedMoment};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    auto store = std::make_unique<MemoryPreferencesStore>();
    Usage usage(*store);
    testsupport::await(usage.start(false));
    // Lets work left over from the start finish, so the count taken next covers just the writes of
    // the switch.
    QCoreApplication::processEvents();
    const int writesBefore = store->writeCount();

    // Both keys are handed to the store before the save waits: after the wait it is never used.
    auto saving = usage.setEnabled(false);
    // The task has run up to its first wait without being awaited, so both writes are already
    // counted. This has to be read before the store goes.
    EXPECT_EQ(store->writeCount() - writesBefore, 2);
    store.reset();
    testsupport::await(std::move(saving));
    // The switch holds in memory although the store is gone.
    EXPECT_FALSE(usage.enabled());
}

} // namespace

} // namespace usage_session_test
