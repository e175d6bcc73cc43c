/*
 * Checks how screen visits and probes become usage events. A UsageScreenHandle is told its state
 * through update() and reports a visit to the shared Usage recorder when the visit ends;
 * UsageProbes polls its probes and reports a name once it has been visible long enough. Tests move
 * the manual scheduler between calls, so durations are exact, and then read the recorder's queue
 * through events() or screens(). Handles and probes work on the recorder by reference and so must
 * go before TearDown destroys it, which locals of a test body do.
 */
#include "core/time/clock.h"
#include "services/usage/usage.h"
#include "services/usage/usage_probe.h"
#include "services/usage/usage_probes.h"
#include "services/usage/usage_screen_handle.h"
#include "platform/memory_preferences_store.h"
#include "support/await_task.h"
#include "support/fixed_moment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <vector>

namespace usage_screen_test {

namespace {

using std::nullopt;

using testsupport::kFixedMoment;

// A started recorder on a manual clock and scheduler, past its app-open delay and old enough that
// the launch origin is no longer given to a screen.
class UsageVisitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usage = std::make_unique<Usage>(store);
        testsupport::await(usage->start(false));
        scheduler.advance(UsageScreenHandle::kOriginMaxAgeMs);
    }
    void TearDown() override
    {
        // The recorder goes first, so that what it leaves in the event loop is run here, before
        // the store and the scheduler are destroyed.
        usage.reset();
        QCoreApplication::processEvents();
    }

    // The queued events of one type, without their sequence number and time.
    std::vector<json::Ordered> events(const char *type) const
    {
        std::vector<json::Ordered> out;
        for (const auto &entry : usage->queue()) {
            // A copy, so erasing the two fields leaves the recorder's queue as it is.
            json::Ordered e = entry["e"];
            if (e["type"] != type)
                continue;
            e.erase("n");
            e.erase("t");
            out.push_back(std::move(e));
        }
        return out;
    }
    std::vector<json::Ordered> screens() const { return events("screen"); }

    // Shows a screen in front, not loading.
    std::unique_ptr<UsageScreenHandle> open(const QString &name, bool loading = false,
                                            const std::optional<QString> &sub = nullopt)
    {
        auto handle = std::make_unique<UsageScreenHandle>(*usage);
        // The first flag turns false when another tab is selected, the second when a page covers
        // the screen. After the loading flag and the name come the result and the sub view.
        handle->update(true, true, loading, name, nullopt, sub);
        return handle;
    }

    ManualClock clock{kFixedMoment};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    MemoryPreferencesStore store;
    std::unique_ptr<Usage> usage;
};

// The visit is recorded as soon as the screen stops being in front, without dispose(). Time in
// front is 2300 + 2700 = 5000 ms, while the load ends at the update that clears the loading flag,
// at 2300 ms.
TEST_F(UsageVisitTest, AVisitReportsItsOriginResultTimeInFrontAndLoadTime)
{
    usage->externalOpen(QStringLiteral("deep_link"));
    auto clan = open(QStringLiteral("clan"), true);
    scheduler.advance(2300);
    clan->update(true, true, false, QStringLiteral("clan"), QStringLiteral("ok"), nullopt);
    scheduler.advance(2700);
    clan->update(false, true, false, QStringLiteral("clan"), QStringLiteral("ok"), nullopt);

    ASSERT_EQ(screens().size(), 1u);
    EXPECT_EQ(screens()[0], json::Ordered::parse(R"({"type":"screen","name":"clan","from":"deep_link",
                                                     "activeMs":5000,"loadMs":2300,"result":"ok"})"));
}

TEST_F(UsageVisitTest, AReselectedTabComesFromTheScreenInFrontMeanwhileAndTheOriginIsTakenOnce)
{
    usage->externalOpen(QStringLiteral("deep_link"));
    auto now = open(QStringLiteral("now"));
    scheduler.advance(5000);
    now->update(false, true, false, QStringLiteral("now"), nullopt, nullopt);
    // The deep link is 5 s old here and would still be young enough to be given, but the first
    // visit has used it up, so this one comes from "now".
    auto clan = open(QStringLiteral("clan"));
    scheduler.advance(1000);
    clan->update(false, true, false, QStringLiteral("clan"), nullopt, nullopt);
    // The same handle starts a second visit when its tab is selected again. Disposing it at once
    // still records that visit, with 0 ms.
    now->update(true, true, false, QStringLiteral("now"), nullopt, nullopt);
    now->dispose();

    const auto s = screens();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0],
              json::Ordered::parse(R"({"type":"screen","name":"now","from":"deep_link","activeMs":5000})"));
    EXPECT_EQ(s[1], json::Ordered::parse(R"({"type":"screen","name":"clan","from":"now","activeMs":1000})"));
    EXPECT_EQ(s[2], json::Ordered::parse(R"({"type":"screen","name":"now","from":"clan","activeMs":0})"));
}

TEST_F(UsageVisitTest, AnOriginOlderThanTenSecondsIsNotGiven)
{
    usage->externalOpen(QStringLiteral("widget"));
    // The limit itself counts as too old: at exactly 10 s the origin is dropped.
    scheduler.advance(10'000);
    open(QStringLiteral("clan"))->dispose();
    ASSERT_EQ(screens().size(), 1u);
    EXPECT_FALSE(screens()[0].contains("from"));
}

TEST_F(UsageVisitTest, ACoveringPagePausesTheScreenAndComesFromIt)
{
    auto clan = open(QStringLiteral("clan"));
    scheduler.advance(1000);
    // Covering pauses the visit instead of ending it, so nothing is recorded yet and the visit can
    // be resumed.
    clan->update(true, false, false, QStringLiteral("clan"), nullopt, nullopt);
    auto page = open(QStringLiteral("war_detail"));
    scheduler.advance(2000);
    // Still the 1000 ms from before the page opened; the page's 2000 ms are not added.
    EXPECT_EQ(clan->visit()->activeMs, 1000);
    page->dispose();
    clan->update(true, true, false, QStringLiteral("clan"), nullopt, nullopt);
    scheduler.advance(500);
    clan->dispose();

    // Events stand in the order in which visits end, so the page comes before the screen that was
    // opened first. The clan visit has 1000 + 500 = 1500 ms and gains no origin from the page's
    // return.
    const auto s = screens();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0],
              json::Ordered::parse(R"({"type":"screen","name":"war_detail","from":"clan","activeMs":2000})"));
    EXPECT_EQ(s[1], json::Ordered::parse(R"({"type":"screen","name":"clan","activeMs":1500})"));
}

TEST_F(UsageVisitTest, ASubViewChangeRecordsTheOldSubViewAndStartsWithoutAnOrigin)
{
    auto ranked = open(QStringLiteral("ranked"), false, QStringLiteral("week"));
    scheduler.advance(1000);
    // One update both ends the "week" visit at 1000 ms and starts the "group" visit, which counts
    // its 400 ms from zero.
    ranked->update(true, true, false, QStringLiteral("ranked"), nullopt, QStringLiteral("group"));
    scheduler.advance(400);
    ranked->dispose();

    const auto s = screens();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0],
              json::Ordered::parse(R"({"type":"screen","name":"ranked","sub":"week","activeMs":1000})"));
    EXPECT_EQ(s[1],
              json::Ordered::parse(R"({"type":"screen","name":"ranked","sub":"group","activeMs":400})"));
}

TEST_F(UsageVisitTest, ALoadCountsFromTheVisitStartOnlyWhenReportedWithinHalfASecond)
{
    struct Case {
        qint64 loadingAfterMs;
        std::optional<qint64> loadMs;
    };
    // Both visits last 2300 ms. Loading reported after 300 ms counts from the start of the visit,
    // giving 2300 rather than 2000; reported after 600 ms it gives no load time, though the result
    // is still recorded.
    for (const Case c : {Case{300, 2300}, Case{600, nullopt}}) {
        SCOPED_TRACE(c.loadingAfterMs);
        auto clan = open(QStringLiteral("clan"));
        scheduler.advance(c.loadingAfterMs);
        clan->update(true, true, true, QStringLiteral("clan"), nullopt, nullopt);
        scheduler.advance(2300 - c.loadingAfterMs);
        clan->update(true, true, false, QStringLiteral("clan"), QStringLiteral("empty"), nullopt);
        clan->dispose();
        // The queue keeps the first round's event, so the latest one is taken.
        const json::Ordered last = screens().back();
        EXPECT_EQ(last["result"], "empty");
        if (c.loadMs)
            EXPECT_EQ(last["loadMs"], *c.loadMs);
        else
            EXPECT_FALSE(last.contains("loadMs"));
    }
}

TEST_F(UsageVisitTest, GoingToTheBackgroundWhileLoadingRecordsTheLoadSoFarAndNoResult)
{
    auto clan = open(QStringLiteral("clan"), true);
    // A result passed while the loading flag is still set is not reported, which is why "ok" is
    // absent below.
    clan->update(true, true, true, QStringLiteral("clan"), QStringLiteral("ok"), nullopt);
    scheduler.advance(1200);
    usage->onLifecycle(Usage::Lifecycle::Paused);

    ASSERT_EQ(screens().size(), 1u);
    EXPECT_EQ(screens()[0],
              json::Ordered::parse(R"({"type":"screen","name":"clan","activeMs":1200,"loadMs":1200})"));
    // The pause ended the visit although the handle itself got no update.
    EXPECT_FALSE(clan->visit().has_value());
}

TEST_F(UsageVisitTest, OnlyAllowListedScreensAreRecorded)
{
    // Both screens are shown and closed alike; "about" leaves no event because its name is not on
    // the list.
    open(QStringLiteral("support"))->dispose();
    open(QStringLiteral("about"))->dispose();
    ASSERT_EQ(screens().size(), 1u);
    EXPECT_EQ(screens()[0]["name"], "support");
}

TEST_F(UsageVisitTest, OptingOutDropsTheVisitAndOptingInStartsANewOne)
{
    auto clan = open(QStringLiteral("clan"));
    scheduler.advance(1000);
    testsupport::await(usage->setEnabled(false));
    EXPECT_FALSE(clan->visit().has_value());
    // The handle gets no update in between: switching the recorder on is enough to start a visit
    // for the screen still in front. The queue stays empty, as the old visit was dropped and the
    // new one has not ended.
    testsupport::await(usage->setEnabled(true));
    EXPECT_TRUE(clan->visit().has_value());
    EXPECT_TRUE(screens().empty());
}

// A probe whose visibility the test sets.
class FakeProbe : public UsageProbe {
public:
    explicit FakeProbe(QString name) : m_name(std::move(name)) {}
    QString usageName() const override { return m_name; }
    bool usageVisible() const override { return visible; }
    // Counts the calls, so a test can tell a probe that was told once from one told again.
    void onUsageSeen() override { ++seenCalls; }

    bool visible = true;
    int seenCalls = 0;

private:
    QString m_name;
};

// Polls come every 500 ms. The card is visible at 500 and 1000, hidden at 1500, and visible again
// from 2000. At 2500 the two stretches add up to a second, but the hidden poll started the count
// anew, so it is seen at 3000.
TEST_F(UsageVisitTest, AProbeNeedsOneFullSecondOfContinuousVisibility)
{
    UsageProbes probes(*usage);
    FakeProbe card(QStringLiteral("clan.metrics"));
    probes.addProbe(&card);
    scheduler.advance(1000); // visible from the first poll at 500 ms
    card.visible = false;
    scheduler.advance(500);
    card.visible = true;
    scheduler.advance(1000);
    EXPECT_FALSE(probes.isSeen(card.usageName()));
    scheduler.advance(500);
    EXPECT_TRUE(probes.isSeen(card.usageName()));
    EXPECT_EQ(card.seenCalls, 1);
    EXPECT_EQ(events("seen").size(), 1u);
    // Polling stops once no probe is left to be seen.
    EXPECT_FALSE(probes.isPolling());
    // The card is destroyed before probes, which holds a pointer to it, so it has to be taken out
    // first.
    probes.removeProbe(&card);
}

TEST_F(UsageVisitTest, AProbeNameIsSeenOncePerSessionAndAgainAfterANewSession)
{
    UsageProbes probes(*usage);
    FakeProbe first(QStringLiteral("clan.metrics"));
    FakeProbe second(QStringLiteral("clan.metrics"));
    FakeProbe gate(QStringLiteral("unlock.gate"));
    for (FakeProbe *p : {&first, &second, &gate})
        probes.addProbe(p);
    scheduler.advance(2000);
    // Probes sharing a name count as one: just one of the two is told, whichever it is.
    EXPECT_EQ(first.seenCalls + second.seenCalls, 1);
    EXPECT_EQ(gate.seenCalls, 1);
    ASSERT_EQ(events("seen").size(), 1u); // the gate is not allow-listed
    EXPECT_EQ(events("seen")[0]["name"], "clan.metrics");

    usage->onLifecycle(Usage::Lifecycle::Paused);
    EXPECT_FALSE(probes.isPolling());
    // Long enough away for the return to open a new session, which makes the names unseen again.
    scheduler.advance(31 * 60'000);
    usage->onLifecycle(Usage::Lifecycle::Resumed);
    scheduler.advance(2000);
    EXPECT_EQ(events("seen").size(), 2u);
    // The gate is told in both sessions even though its name never becomes an event.
    EXPECT_EQ(gate.seenCalls, 2);
    for (FakeProbe *p : {&first, &second, &gate})
        probes.removeProbe(p);
}

} // namespace

} // namespace usage_screen_test
