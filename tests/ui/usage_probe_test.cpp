/*
 * Drives the usage widgets on a clock that moves only when a test advances it, so visible times
 * come out exact. A card registers with the probes it is given, which poll its visibility and,
 * after enough visible time, mark its name as seen. For a name on the allow list this also puts a
 * "seen" event in the recorder's queue, where the tests count it. A screen takes a handle from a
 * started recorder and queues a "screen" event when it turns inactive.
 */
#include "core/time/clock.h"
#include "services/usage/usage.h"
#include "services/usage/usage_probes.h"
#include "services/usage/usage_screen_handle.h"
#include "platform/memory_preferences_store.h"
#include "support/await_task.h"
#include "support/fixed_moment.h"
#include "ui/widgets/usage_screen.h"
#include "ui/widgets/usage_seen.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace usage_probe_test {

namespace {

using testsupport::kFixedMoment;

// A started recorder and its probes on a manual clock, and a shown 400 x 400 window.
class UsageWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usage = std::make_unique<Usage>(store);
        testsupport::await(usage->start(false));
        // Moves the clock a whole kOriginMaxAgeMs past the recorder's start before any probe, card
        // or screen exists.
        scheduler.advance(UsageScreenHandle::kOriginMaxAgeMs);
        probes = std::make_unique<UsageProbes>(*usage);
        window = std::make_unique<QWidget>();
        window->resize(400, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The order matters: the cards are children of the window and hold a raw pointer to the
        // probes, and the probes were built on the recorder. Each goes before what it points to.
        window.reset();
        probes.reset();
        usage.reset();
    }

    // A 200 x 300 card at the given place in the window.
    UsageSeen *card(const QPoint &at, const QString &name = QStringLiteral("clan.metrics"))
    {
        auto *seen = new UsageSeen(name, new QWidget, window.get(), probes.get());
        seen->setGeometry(QRect(at, QSize(200, 300)));
        seen->show();
        return seen;
    }
    int seenEvents() const
    {
        int n = 0;
        for (const auto &entry : usage->queue())
            n += entry["e"]["type"] == "seen";
        return n;
    }

    // The scheduler refers to the clock and both overrides refer to these objects, so the
    // declaration order must stay. Members are destroyed in reverse, which lifts the overrides
    // first.
    ManualClock clock{kFixedMoment};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    MemoryPreferencesStore store;
    std::unique_ptr<Usage> usage;
    std::unique_ptr<UsageProbes> probes;
    std::unique_ptr<QWidget> window;
};

TEST_F(UsageWidgetTest, ACardIsSeenOnlyWhenEnoughOfItsHeightIsInsideTheWindow)
{
    struct Case {
        int top;
        bool seen;
    };
    // The window is 400 px tall: a top of 300 shows 100 of the 300 px, 270 shows 130.
    for (const Case c : {Case{300, false}, Case{270, true}}) {
        SCOPED_TRACE(c.top);
        // Fresh probes for each case: a name seen in one case would otherwise still count as seen
        // in the next.
        UsageProbes local(*usage);
        auto *seen = new UsageSeen(QStringLiteral("clan.metrics"), new QWidget, window.get(), &local);
        seen->setGeometry(50, c.top, 200, 300);
        seen->show();
        EXPECT_TRUE(seen->registered());
        EXPECT_EQ(seen->usageVisible(), c.seen);
        scheduler.advance(2000);
        EXPECT_EQ(local.isSeen(QStringLiteral("clan.metrics")), c.seen);
        // Deleting the card must unregister it. With no card left, polling stops.
        delete seen;
        EXPECT_FALSE(local.isPolling());
    }
    // Two cases ran on the same recorder, but only the one with a top of 270 may queue an event.
    EXPECT_EQ(seenEvents(), 1);
}

TEST_F(UsageWidgetTest, ACardWhoseCentreAndQuarterPointsAreCoveredIsNotSeen)
{
    struct Case {
        QRect cover;
        bool visible;
    };
    // The card spans y 50..349: its points are at y 125, 200 and 275.
    const Case cases[] = {
        {QRect(0, 100, 400, 200), false}, // covers all three points
        {QRect(0, 150, 400, 100), true},  // the centre only; the quarter points show
        {QRect(0, 0, 40, 400), true},     // beside the card
    };
    UsageSeen *seen = card(QPoint(50, 50));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cover.y());
        // A child of the window, raised above the card. It dies at the end of each round, so the
        // covers never add up and the card is uncovered again after the loop.
        QWidget sheet(window.get());
        sheet.setGeometry(c.cover);
        sheet.show();
        sheet.raise();
        EXPECT_EQ(seen->usageVisible(), c.visible);
    }
    EXPECT_TRUE(seen->usageVisible());
}

TEST_F(UsageWidgetTest, AHiddenOrDisabledCardIsNeitherVisibleNorWatched)
{
    UsageSeen *seen = card(QPoint(0, 0));
    seen->hide();
    EXPECT_FALSE(seen->usageVisible());
    seen->show();
    seen->setProbeEnabled(false);
    EXPECT_FALSE(seen->registered());
    EXPECT_FALSE(probes->isPolling());
    seen->setProbeEnabled(true);
    EXPECT_TRUE(probes->isPolling());
}

TEST_F(UsageWidgetTest, TheCardPassesClicksToItsContentAndRunsItsCallbackOncePerSession)
{
    auto *button = new QPushButton(QStringLiteral("x"));
    auto *seen = new UsageSeen(QStringLiteral("unlock.gate"), button, window.get(), probes.get());
    seen->setGeometry(0, 0, 300, 300);
    seen->show();
    int calls = 0;
    seen->setOnSeen([&calls] { ++calls; });
    QSignalSpy clicked(button, &QPushButton::clicked);
    // The click goes to the native window, not to the button, so Qt itself finds the widget under
    // the point. A card that swallowed mouse events would fail here.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(clicked.count(), 1);

    // Long enough for several polls after the card counts as seen, so a callback that ran on each
    // of them would raise calls above 1.
    scheduler.advance(5000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenEvents(), 0); // not an allow-listed probe
}

TEST_F(UsageWidgetTest, AStatusInsideAScreenReportsItsLoadAndResult)
{
    auto *status = new UsageStatus(true, std::nullopt, new QWidget);
    UsageScreen screen(QStringLiteral("clan"), status, window.get(), usage.get());
    ASSERT_NE(screen.handle(), nullptr);
    // Two seconds of loading, then one second showing the error: loadMs stops at 2000 while
    // activeMs runs on to 3000.
    scheduler.advance(2000);
    status->setStatus(false, QStringLiteral("error"));
    scheduler.advance(1000);
    screen.setActive(false);

    const json::Ordered e = usage->queue().back()["e"];
    EXPECT_EQ(e["type"], "screen");
    EXPECT_EQ(e["name"], "clan");
    EXPECT_EQ(e["activeMs"], 3000);
    EXPECT_EQ(e["loadMs"], 2000);
    EXPECT_EQ(e["result"], "error");
}

TEST(UsageScreenBeforeStart, AScreenShownBeforeTheRecorderStartsGetsNoHandle)
{
    MemoryPreferencesStore store;
    Usage usage(store);
    UsageScreen screen(QStringLiteral("clan"), new QWidget, nullptr, &usage);
    screen.setLoading(true);
    EXPECT_EQ(screen.handle(), nullptr);
}

} // namespace

} // namespace usage_probe_test
