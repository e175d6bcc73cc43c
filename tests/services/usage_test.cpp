/*
 * Exercises Usage, the event recorder, from queueing through batching to handling replies, with a
 * sample service answering the requests and time moved by hand. Events gather under sessions in a
 * queue; flush() posts a batch of them under a batch identifier, and the reply decides whether
 * they are removed, kept for a retry or dropped. Every test starts from the fixture's recorder,
 * whose queue already holds the launch's session and app_open, and calls noticeAcknowledged()
 * itself before it flushes. A scenario must be added before the flush it is meant for.
 */
#include "core/app_config.h"
#include "core/app_info.h"
#include "core/time/clock.h"
#include "services/usage/usage.h"
#include "platform/memory_preferences_store.h"
#include "support/await_task.h"
#include "support/fixed_moment.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace usage_test {

namespace {

using testsupport::kFixedMoment;
// Milliseconds, the unit scheduler.advance() takes: an absence of 30 minutes is 30 * 60'000 =
// 1'800'000.
constexpr qint64 kMinute = 60'000;
constexpr qint64 kDay = 86'400'000;

// A started recorder on a manual clock and scheduler, talking to the sample service, with the notice
// acknowledged so that batches may go out.
class UsageServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Base URL and app version are process-wide, so the old values are saved before being
        // replaced, and all of it is in place before start(). The reset comes first because the
        // tests count logged requests exactly.
        testsupport::resetService();
        m_previousBaseUrl = AppConfig::apiBaseUrl();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        m_previousVersion = AppInfo::version();
        m_previousBuild = AppInfo::build();
        AppInfo::setForTesting(QStringLiteral("2.4.0"), QStringLiteral("7"));
        usage = std::make_unique<Usage>(store);
        testsupport::await(usage->start(false));
        scheduler.advance(1500); // the launch's app_open
    }
    void TearDown() override
    {
        // The recorder goes first, and pending events then run while the manual clock, the
        // scheduler and the sample URL still apply. The overrides end later, when the fixture's
        // members are destroyed.
        usage.reset();
        QCoreApplication::processEvents();
        AppInfo::setForTesting(m_previousVersion, m_previousBuild);
        AppConfig::setApiBaseUrl(m_previousBaseUrl);
    }

    // A new session: away for 30 minutes, back, and the resume's app_open recorded.
    void newSessionByReturn()
    {
        // The clock has to move between Paused and Resumed, since the time away decides whether a
        // new session starts. Each call of this helper adds two events, session and app_open.
        usage->onLifecycle(Usage::Lifecycle::Paused);
        scheduler.advance(30 * kMinute);
        usage->onLifecycle(Usage::Lifecycle::Resumed);
        scheduler.advance(1500);
    }
    void actions(int count)
    {
        // Identical actions are not merged: each call adds one event, and the first one after a
        // wipe also brings a session event, so 49 calls give 50 events.
        for (int i = 0; i < count; ++i)
            usage->action("theme", "dark");
    }

    // The bodies of the logged requests to a path.
    static std::vector<json::Ordered> posted(const QString &path)
    {
        // Results keep the order of the log, so index 0 is the earliest request, and a request
        // answered with an error is included too.
        std::vector<json::Ordered> out;
        for (const auto &request : testsupport::requestLog())
            if (request.method == "POST" && request.path == path)
                out.push_back(json::Ordered::parse(request.body.toStdString()));
        return out;
    }
    static int eventCount(const json::Ordered &batch)
    {
        // Events are nested in sessions, so the batch total is a sum: two sessions of 50 count as
        // 100.
        int n = 0;
        for (const auto &session : batch["sessions"])
            n += int(session["events"].size());
        return n;
    }

    // Declaration order matters: the scheduler is built on the clock and the overrides on both.
    // Members are destroyed in reverse, so the recorder, declared after them, goes before anything
    // it works with.
    ManualClock clock{kFixedMoment};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    MemoryPreferencesStore store;
    std::unique_ptr<Usage> usage;

private:
    QString m_previousBaseUrl;
    QString m_previousVersion;
    QString m_previousBuild;
};

TEST_F(UsageServiceTest, SendsQueuedEventsInBatchesOfAtMostAHundredEventsAndTwentySessions)
{
    // Held back by the unseen notice while the queue fills: 150 events from 25 sessions.
    Usage &u = *usage;
    // Clears the session and app_open queued by SetUp. The advance after it gives a new app_open
    // the chance to appear; if one did, the total below would not be 150.
    testsupport::await(u.wipe());
    scheduler.advance(1500);
    actions(49); // session 1: session + 49 actions (the launch's app_open came before the wipe)
    newSessionByReturn();
    actions(48); // session 2: session + app_open + 48
    for (int i = 0; i < 22; ++i)
        newSessionByReturn(); // sessions 3 to 24: session + app_open
    newSessionByReturn();
    actions(4); // session 25
    // 50 + 50 + 22 * 2 + 6 = 150 events in 1 + 1 + 22 + 1 = 25 sessions.
    ASSERT_EQ(u.queue().size(), 150u);
    EXPECT_TRUE(posted("/api/usage/events").empty());
    u.noticeAcknowledged();

    // A failed first attempt keeps the batch; the retry repeats its identifier.
    testsupport::addScenario({{"path", "/api/usage/events"}, {"status", 500}});
    // The 500 answers this request only; the next flush gets the service's normal reply.
    testsupport::await(u.flush());
    EXPECT_EQ(u.queue().size(), 150u);
    const QString firstId = u.batchId();
    EXPECT_EQ(u.batchCount(), 100);
    testsupport::await(u.flush());

    // 50 left after the first batch: that send stops; the next ones go out on later flushes.
    EXPECT_EQ(u.queue().size(), 50u);
    // Here the session limit is reached before the event limit: 20 sessions of two events make 40,
    // and 50 - 40 leaves 10.
    testsupport::await(u.flush());
    EXPECT_EQ(u.queue().size(), 10u);
    testsupport::await(u.flush());
    EXPECT_TRUE(u.queue().empty());
    EXPECT_TRUE(u.batchId().isEmpty());

    const auto batches = posted("/api/usage/events");
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[0]["batchId"], firstId.toStdString());
    EXPECT_EQ(batches[1]["batchId"], firstId.toStdString());
    EXPECT_NE(batches[2]["batchId"], batches[1]["batchId"]);
    struct Expect {
        size_t sessions;
        int events;
    };
    // Rows one and two are the failed attempt and its retry, both with sessions 1 and 2. Row three
    // is sessions 3 to 22, and row four is sessions 23, 24 and 25 with 2 + 2 + 6 events.
    const Expect expected[] = {{2, 100}, {2, 100}, {20, 40}, {3, 10}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(batches[i]["sessions"].size(), expected[i].sessions) << "batch " << i;
        EXPECT_EQ(eventCount(batches[i]), expected[i].events) << "batch " << i;
    }
    const json::Ordered &body = batches[3];
    QStringList keys;
    // Collecting the keys into a list makes the comparison cover their order as well as their
    // names.
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    EXPECT_EQ(keys, (QStringList{"v", "batchId", "installId", "sentAt", "app", "sessions"}));
    EXPECT_EQ(body["v"], 1);
    EXPECT_EQ(body["installId"], u.installId().toStdString());
    EXPECT_EQ(body["app"], (json::Ordered{{"version", "2.4.0"},
                                          {"platform", AppInfo::platform().toStdString()},
                                          {"layout", "narrow"}}));
    // Index 2 is session 25, the one still open, which is why its id equals sessionId().
    const auto &lastSession = body["sessions"][2];
    EXPECT_EQ(lastSession["id"], u.sessionId().toStdString());
    EXPECT_EQ(lastSession["events"].size(), 6u);
    EXPECT_EQ(lastSession["events"][0]["type"], "session");
    // Events are numbered from 0 within their session: session is 0, app_open 1 and the four
    // actions 2 to 5.
    EXPECT_EQ(lastSession["events"][5]["n"], 5);
}

TEST_F(UsageServiceTest, CollectFalseEmptiesTheQueueAndStopsRecordingForADay)
{
    usage->noticeAcknowledged();
    actions(3);
    testsupport::addScenario(
        {{"path", "/api/usage/events"}, {"body", "raw"}, {"rawBody", "{\"collect\":false}"}});
    testsupport::await(usage->flush());
    EXPECT_TRUE(usage->queue().empty());
    ASSERT_TRUE(usage->pausedUntil().has_value());
    // The pause counts from the manual clock, which stands still during the flush, so its end can
    // be compared exactly.
    EXPECT_EQ(usage->pausedUntil()->toMSecsSinceEpoch(), clock.msecsSinceEpoch() + kDay);

    // One millisecond before the end an action is still ignored; at exactly pausedUntil()
    // recording works again.
    scheduler.advance(kDay - 1);
    actions(1);
    EXPECT_TRUE(usage->queue().empty());
    scheduler.advance(1);
    actions(1);
    EXPECT_EQ(usage->queue().size(), 2u); // a new session and the action
}

TEST_F(UsageServiceTest, Status413DropsTheBatch)
{
    usage->noticeAcknowledged();
    actions(3);
    testsupport::addScenario({{"path", "/api/usage/events"}, {"status", 413}});
    // Too large is final for a batch, since the same content would be refused again. It is dropped
    // after one request and, unlike with collect false, recording is not paused.
    testsupport::await(usage->flush());
    EXPECT_TRUE(usage->queue().empty());
    EXPECT_TRUE(usage->batchId().isEmpty());
    EXPECT_FALSE(usage->pausedUntil().has_value());
    EXPECT_EQ(posted("/api/usage/events").size(), 1u);
}

TEST_F(UsageServiceTest, ABlankReplyKeepsTheBatchForTheSameIdentifier)
{
    usage->noticeAcknowledged();
    actions(2);
    testsupport::addScenario({{"path", "/api/usage/events"}, {"body", "blank"}});
    testsupport::await(usage->flush());
    // Session, app_open and two actions: a reply without content does not count as confirmation,
    // so nothing is removed.
    EXPECT_EQ(usage->queue().size(), 4u);
    const QString id = usage->batchId();
    testsupport::await(usage->flush());
    EXPECT_TRUE(usage->queue().empty());
    const auto batches = posted("/api/usage/events");
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1]["batchId"], id.toStdString());
}

TEST_F(UsageServiceTest, DeleteSentWithoutTheServiceKeepsTheOldIdentifierUntilTheNextSend)
{
    usage->noticeAcknowledged();
    actions(2);
    const QString old = usage->installId();
    // Nothing listens on this port, so the forget request fails. Changing the URL after start()
    // works because it is picked up by later requests.
    AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(testsupport::unusedLocalPort()));
    EXPECT_FALSE(testsupport::await(usage->deleteSent()));
    EXPECT_EQ(usage->forgetList(), QStringList{old});
    // The new identifier applies at once, while the old one waits in the forget list until the
    // service can be told.
    EXPECT_NE(usage->installId(), old);
    EXPECT_TRUE(usage->queue().empty());

    AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
    actions(1);
    // One flush delivers both the outstanding forget, naming the old identifier, and the batch
    // under the new one.
    testsupport::await(usage->flush());
    EXPECT_TRUE(usage->forgetList().isEmpty());
    const auto forgets = posted("/api/usage/forget");
    ASSERT_EQ(forgets.size(), 1u);
    EXPECT_EQ(forgets[0], (json::Ordered{{"installId", old.toStdString()}}));
    const auto batches = posted("/api/usage/events");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0]["installId"], usage->installId().toStdString());
    EXPECT_EQ(eventCount(batches[0]), 2); // the new session and the action
}

TEST_F(UsageServiceTest, SwitchingOffWhileABatchIsInFlightRemovesNothingAndKeepsTheQueueEmpty)
{
    usage->noticeAcknowledged();
    actions(2);
    testsupport::addScenario({{"path", "/api/usage/events"}, {"delayMs", 200}});
    // Deliberately not awaited yet: the reply is delayed by 200 ms so that setEnabled(false)
    // empties the queue first. Awaiting the task afterwards makes sure the late reply has been
    // handled before the checks, with its events already gone.
    auto sending = usage->flush();
    testsupport::await(usage->setEnabled(false));
    testsupport::await(std::move(sending));
    EXPECT_EQ(posted("/api/usage/events").size(), 1u);
    EXPECT_TRUE(usage->queue().empty());
    EXPECT_TRUE(usage->batchId().isEmpty());
    EXPECT_FALSE(usage->pausedUntil().has_value());
}

} // namespace

} // namespace usage_test
