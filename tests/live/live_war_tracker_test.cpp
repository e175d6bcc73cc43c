// The data half of a live war card: when it loads, what it keeps, when it stops, and the win
// chance, commentary, headline and swing it derives.

#include "core/app_lifecycle.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "services/live/live_war_tracker.h"
#include "services/live/war_pair_stats.h"
#include "state/app_settings_state.h"
#include "support/fake_live_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <QEventLoop>
#include <QTimer>

namespace live_war_tracker_test {

namespace {

using testsupport::FakeLiveSource;
using win_predictor::InsightSide;
using win_predictor::WarInsight;
using win_predictor::WinChance;

const QDateTime kStart(QDate(2026, 5, 10), QTime(12, 0));

// The recorded war a card is opened with. `date` follows the state, as in the scan: the end of a
// war in battle, the start of one in preparation. The opponent tag matches the one in
// `competitive`.
RecentClanWar row(const QString &state, const QDateTime &date, qint64 teamSize = 5)
{
    RecentClanWar w;
    w.state = state;
    w.result = state;
    w.date = date;
    w.teamSize = teamSize;
    w.opponentTag = "#LLL";
    w.modality = "NORMAL";
    return w;
}

// A competitive five-against-five war in battle, its data taken at `dataAt`.
LiveWar competitive(const QDateTime &dataAt, qint64 stars = 0, const QString &state = "inWar")
{
    // The modifier together with one attack per member gives the war its chance and commentary.
    // Tests that want neither clear the modifier. The end time hangs on `kStart` and not on
    // `dataAt`, and the rosters are the same in every call, so successive wars differ just in
    // stars, state and data time.
    LiveWar w;
    w.state = state;
    w.teamSize = 5;
    w.attacksPerMember = 1;
    w.battleModifier = "hardMode";
    w.clan.tag = "#2PPY";
    w.opponent.tag = "#LLL";
    w.clan.stars = stars;
    w.dataAt = dataAt;
    w.endTime = kStart.addSecs(3600);
    for (int i = 1; i <= 5; ++i) {
        w.clan.members.append(LiveMember{QStringLiteral("#C%1").arg(i), 15, "c", i, {}});
        w.opponent.members.append(LiveMember{QStringLiteral("#O%1").arg(i), 15, "o", i, {}});
    }
    return w;
}

// The part of the key before the bar names the kind of item, from which its priority and duration
// follow. The part after it keeps two items of one kind apart.
WarInsight insight(const QString &key, InsightSide side = InsightSide::clan)
{
    return WarInsight(key, win_predictor::InsightText(key), side);
}

class LiveWarTrackerTest : public ::testing::Test {
protected:
    ManualClock clock{kStart};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};
    FakeLiveSource source;
    // Held by the fixture and not by the card, so a card that is destroyed and made again still
    // finds what was delivered before.
    QSet<QString> seen;
    int ended = 0;
    QList<QList<WarInsight>> delivered;
    // Counts the calls and at the same time picks the next value from `chances`, so a test that
    // sets new chances may have to zero it first.
    int predictions = 0;
    QList<double> chances; // the clan's chance of each prediction, in turn
    QList<QList<WarInsight>> diffs; // the items of each comparison, in turn (the last repeats)
    QList<QDateTime> readTimes;

    void SetUp() override
    {
        // The tickers, the setting and the pair statistics are shared by the whole process. They
        // are put back before and after each test, so neither an earlier test nor a failed one can
        // leak into the next.
        AlignedTicker::resetInstancesForTests();
        AppSettingsState::liveInsights().setValue(true);
        WarPairStats::reset();
        // The default answer is no war, which the tracker treats as a failed load. Tests that only
        // care about timing read the moments from `readTimes`.
        source.liveAnswer = [this](const QString &, bool) -> std::optional<LiveWar> {
            readTimes.append(clock.now());
            return std::nullopt;
        };
    }

    // The cards are locals of the test bodies and so are already destroyed here, which is why the
    // shared tickers can be reset.
    void TearDown() override
    {
        AlignedTicker::resetInstancesForTests();
        AppLifecycle::instance().setState(AppLifecycle::State::resumed);
        AppSettingsState::liveInsights().setValue(true);
        WarPairStats::reset();
    }

    LiveEngines engines()
    {
        LiveEngines e;
        e.predict = [this](const LiveWar &, const AttackHistory &) -> std::optional<WinChance> {
            // Past the end of the list the last value repeats. With {0.40, 0.46} the first
            // prediction gives 0.40 and all later ones 0.46; an empty list gives 0.5.
            const double c = chances.isEmpty() ? 0.5 : chances.at(std::min<qsizetype>(predictions, chances.size() - 1));
            ++predictions;
            return WinChance{c, 1 - c, 0};
        };
        e.diff = [this](const LiveWar *, const std::optional<WinChance> &, const std::optional<WinChance> &,
                        const win_predictor::WarContext &, const AttackHistory &, const LiveWar &) {
            if (diffs.isEmpty())
                return QList<WarInsight>{};
            // The first list is handed out and dropped unless it is the last one, so further
            // comparisons keep getting the final list.
            const QList<WarInsight> out = diffs.first();
            if (diffs.size() > 1)
                diffs.removeFirst();
            return out;
        };
        return e;
    }

    // The callbacks and the seen set point into the fixture, so a card must not outlive the test
    // that made it.
    LiveCardParams params(const RecentClanWar &war, std::optional<LiveWar> initial = std::nullopt)
    {
        LiveCardParams p;
        p.war = war;
        p.clanName = "Alpha";
        p.clanTag = "#2PPY";
        p.initialLive = std::move(initial);
        p.seenInsightKeys = &seen;
        p.onEnded = [this] { ++ended; };
        p.onInsights = [this](const QList<WarInsight> &items) { delivered.append(items); };
        return p;
    }

    // Unless the source holds its replies, the first load is already answered when this returns,
    // which lets tests check the result without advancing the clock.
    std::unique_ptr<LiveWarTracker> started(LiveCardParams p)
    {
        auto t = std::make_unique<LiveWarTracker>(std::move(p), source, engines());
        t->start();
        return t;
    }

    QList<qint64> readSeconds() const
    {
        QList<qint64> out;
        for (const QDateTime &t : readTimes)
            out.append(kStart.secsTo(t));
        return out;
    }
};

} // namespace

TEST(LiveWarTrackerRules, NextRefreshFollowsTheAnnouncedDataTimeWithinFiveTo660Seconds)
{
    const QDateTime t = kStart;
    struct Case {
        std::optional<qint64> nextDataIn; // seconds from t
        qint64 expected;
    };
    // The refresh comes 2 s after the announced data time, then held within 5 to 660 s: 20 gives
    // 22, 2 gives 4 and is raised to 5, and 700 gives 702 and is cut to 660. Without an
    // announcement it is 30 s.
    for (const Case &c : {Case{std::nullopt, 30}, Case{-50, 5}, Case{2, 5}, Case{3, 5}, Case{20, 22},
                          Case{658, 660}, Case{700, 660}}) {
        LiveWar w;
        if (c.nextDataIn)
            w.nextDataAt = t.addSecs(*c.nextDataIn);
        EXPECT_EQ(t.secsTo(LiveWarTracker::nextRefreshFor(&w, t)), c.expected) << c.nextDataIn.value_or(-1);
    }
    EXPECT_EQ(t.secsTo(LiveWarTracker::nextRefreshFor(nullptr, t)), 30);
    // Whole seconds rounded up, within 0..660.
    EXPECT_EQ(LiveWarTracker::secondsUntil(t.addMSecs(29001), t), 30);
    EXPECT_EQ(LiveWarTracker::secondsUntil(t.addMSecs(1), t), 1);
    EXPECT_EQ(LiveWarTracker::secondsUntil(t.addSecs(-5), t), 0);
    EXPECT_EQ(LiveWarTracker::secondsUntil(t.addSecs(5000), t), 660);
}

TEST_F(LiveWarTrackerTest, LoadsOnTheServersScheduleAndLaterWhileThePushConnectionIsUp)
{
    struct Case {
        std::optional<qint64> nextDataIn;
        bool hub;
        qint64 gap;
    };
    // An open push connection puts the load off by 15 s, so 30 becomes 45 and 5 becomes 20.
    // Without push the gaps are those of the rule above.
    for (const Case &c : {Case{std::nullopt, false, 30}, Case{std::nullopt, true, 45}, Case{-10, false, 5},
                          Case{-10, true, 20}, Case{900, false, 660}, Case{20, false, 22}}) {
        SCOPED_TRACE(testing::Message() << c.nextDataIn.value_or(-1) << (c.hub ? " with push" : ""));
        // Every case starts at the same moment again, so the read times can be compared with the
        // bare gaps.
        clock.set(kStart);
        readTimes.clear();
        source.liveForces.clear();
        source.connected = c.hub;
        source.liveAnswer = [&](const QString &, bool) -> std::optional<LiveWar> {
            readTimes.append(clock.now());
            LiveWar w = competitive(clock.now());
            w.battleModifier.clear(); // no commentary here
            if (c.nextDataIn)
                w.nextDataAt = clock.now().addSecs(*c.nextDataIn);
            return w;
        };
        auto tracker = started(params(row("inWar", kStart.addSecs(7200))));
        ASSERT_EQ(readSeconds(), (QList<qint64>{0}));
        // The countdown shows the moment new data is due, not the load. With push the 15 s of
        // delay are therefore taken off: a gap of 45 still reads 30.
        EXPECT_EQ(tracker->countdown(), c.hub ? c.gap - 15 : c.gap);
        // Long enough for two more loads and too short for a third, whatever the gap.
        scheduler.advance((2 * c.gap + 1) * 1000);
        EXPECT_EQ(readSeconds(), (QList<qint64>{0, c.gap, 2 * c.gap}));
        // An announced data time bypasses the repository's short cache; no announcement does not.
        EXPECT_EQ(source.liveForces.value(1), c.nextDataIn.has_value());
        // 700 s is more than the longest gap of 660, so a timer left behind by the destroyed card
        // would cause a fourth read.
        tracker.reset();
        EXPECT_EQ(AlignedTicker::seconds().listenerCount(), 0);
        scheduler.advance(700 * 1000);
        EXPECT_EQ(readTimes.size(), 3);
    }
}

TEST_F(LiveWarTrackerTest, APushCountsAsALoadAndAFailedLoadRetriesIn30Seconds)
{
    auto tracker = started(params(row("inWar", kStart.addSecs(7200))));
    ASSERT_TRUE(source.watchers.contains("#2PPY"));
    scheduler.advance(10 * 1000);
    LiveWar pushed = competitive(clock.now(), 4);
    pushed.battleModifier.clear();
    // Data announced 100 s ahead gives a refresh in 102 s, counted from the push at 10 s. The load
    // is therefore due at 112 s, and the retry planned for 30 s no longer happens.
    pushed.nextDataAt = clock.now().addSecs(100);
    ASSERT_TRUE(source.push("#2PPY", pushed));
    EXPECT_EQ(tracker->countdown(), 102);
    EXPECT_EQ(tracker->live()->clan.stars, 4);
    scheduler.advance(101 * 1000);
    EXPECT_EQ(readSeconds(), (QList<qint64>{0}));
    scheduler.advance(1000);
    EXPECT_EQ(readSeconds(), (QList<qint64>{0, 112}));
    // That load failed (no war): the last war stays, the next try 30 s after it began.
    EXPECT_EQ(tracker->live()->clan.stars, 4);
    scheduler.advance(30 * 1000);
    EXPECT_EQ(readSeconds(), (QList<qint64>{0, 112, 142}));
}

TEST_F(LiveWarTrackerTest, AHeldLoadGivesUpAfter20SecondsAndItsLateAnswerIsIgnored)
{
    // The source now keeps each request open until the test resolves or fails it, so answers can
    // arrive late or out of order.
    source.holdLive = true;
    auto tracker = started(params(row("inWar", kStart.addSecs(7200))));
    ASSERT_EQ(source.heldLive.size(), 1);
    EXPECT_TRUE(tracker->loading());
    scheduler.advance(20 * 1000);
    EXPECT_FALSE(tracker->loading());
    // The interval runs from the start of the load and not from its time-out, so the next one
    // begins at 30 s and not at 50 s.
    scheduler.advance(10 * 1000); // 30 s after the first began: the next one
    ASSERT_EQ(source.heldLive.size(), 2);
    // Both answers carry the same data time, so age cannot be what rules this one out. It is
    // dropped because its load was already given up.
    source.heldLive[0].resolve(competitive(kStart, 9));
    EXPECT_FALSE(tracker->live());
    source.heldLive[1].resolve(competitive(kStart, 2));
    ASSERT_TRUE(tracker->live());
    EXPECT_EQ(tracker->live()->clan.stars, 2);
}

TEST_F(LiveWarTrackerTest, TheEndIsReportedOnceAndNeitherAnOlderLoadNorARunningWarUndoesIt)
{
    source.holdLive = true;
    auto tracker = started(params(row("inWar", kStart.addSecs(7200))));
    ASSERT_EQ(source.heldLive.size(), 1);
    // A newer push while the load is out, then the load's older answer.
    ASSERT_TRUE(source.push("#2PPY", competitive(kStart.addSecs(5), 5)));
    // The data time decides, not the order of arrival: this answer is from 0 s and the push from 5
    // s, so the five stars stay.
    source.heldLive[0].resolve(competitive(kStart, 3));
    EXPECT_EQ(tracker->live()->clan.stars, 5);

    scheduler.advance(30 * 1000);
    ASSERT_EQ(source.heldLive.size(), 2);
    // The end arrives by push while the second load is still out. The card has to report it and
    // close both the polling and the watch at once.
    ASSERT_TRUE(source.push("#2PPY", competitive(kStart.addSecs(40), 7, "warEnded")));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(tracker->polling());
    EXPECT_FALSE(tracker->watching());
    // The load sent before the end answers with the war still running, even with a later time.
    source.heldLive[1].resolve(competitive(kStart.addSecs(50), 6));
    EXPECT_TRUE(tracker->live()->isEnded());
    EXPECT_EQ(tracker->live()->clan.stars, 7);
    EXPECT_EQ(ended, 1);
    scheduler.advance(600 * 1000);
    EXPECT_EQ(source.heldLive.size(), 2);
    EXPECT_EQ(ended, 1);
}

TEST_F(LiveWarTrackerTest, ACardThatStartsEndedNeverPollsNorReports)
{
    // The recorded row still says inWar, but the live war handed in has ended and takes
    // precedence. The card did not see the war end, so `onEnded` is not called.
    auto tracker = started(params(row("inWar", kStart.addSecs(7200)), competitive(kStart, 1, "warEnded")));
    scheduler.advance(120 * 1000);
    EXPECT_EQ(source.liveReads, 0);
    EXPECT_TRUE(source.watchers.isEmpty());
    EXPECT_EQ(ended, 0);
}

TEST_F(LiveWarTrackerTest, PollingStops900SecondsAfterTheEndOfBattle)
{
    // The row's date is the end of battle, 60 s, so the limit is 960 s. The load at 960 s finds
    // the end exactly 900 s past, which is not yet over the limit; the one at 990 s is.
    auto tracker = started(params(row("inWar", kStart.addSecs(60))));
    scheduler.advance(995 * 1000);
    const int reads = source.liveReads;
    // Every 30 s; the load at 990 s is the first to find the end 900 s past, and the last.
    EXPECT_EQ(readSeconds().last(), 990);
    EXPECT_FALSE(tracker->polling());
    scheduler.advance(600 * 1000);
    EXPECT_EQ(source.liveReads, reads);
    // A card made after that never starts.
    auto late = started(params(row("inWar", kStart.addSecs(60))));
    EXPECT_EQ(source.liveReads, reads);
    EXPECT_FALSE(late->watching());
}

TEST_F(LiveWarTrackerTest, PollingStops900SecondsAfterTheEndOfBattleAlsoWhenNoLoadIsAnswered)
{
    // With no answers coming in, the stop must not depend on a load being answered. A check made
    // only on arrival would let this card poll for ever.
    source.holdLive = true;
    auto tracker = started(params(row("inWar", kStart.addSecs(60))));
    scheduler.advance(995 * 1000);
    // Every load waits 20 s and gives up; the one at 990 s, timed out at 1010 s, is the last.
    scheduler.advance(30 * 1000);
    EXPECT_FALSE(tracker->polling());
    // Counted once polling has stopped. Another 600 s must not add to it, though twenty intervals
    // of 30 s would fit in.
    const qsizetype reads = source.heldLive.size();
    scheduler.advance(600 * 1000);
    EXPECT_EQ(source.heldLive.size(), reads);
    EXPECT_FALSE(tracker->loading());
    // The reads given up on end, so that nothing waits past the test.
    for (auto &reply : source.heldLive)
        reply.fail();
}

TEST_F(LiveWarTrackerTest, NothingRunsWhileHiddenMinimisedOrWithTickersOff)
{
    LiveCardParams hidden = params(row("inWar", kStart.addSecs(7200)));
    hidden.visible = false;
    auto tracker = started(hidden);
    scheduler.advance(100 * 1000);
    EXPECT_EQ(source.liveReads, 0);
    EXPECT_FALSE(tracker->watching());
    EXPECT_EQ(AlignedTicker::seconds().listenerCount(), 0);

    // Becoming visible starts the card through `setParams` alone, with a load at once and no
    // second call to `start`.
    tracker->setParams(params(row("inWar", kStart.addSecs(7200))));
    EXPECT_EQ(readSeconds(), (QList<qint64>{100}));
    EXPECT_TRUE(tracker->watching());

    AppLifecycle::instance().setState(AppLifecycle::State::paused);
    EXPECT_FALSE(tracker->watching());
    EXPECT_FALSE(tracker->polling());
    scheduler.advance(100 * 1000);
    EXPECT_EQ(source.liveReads, 1);
    // Back in the foreground the refresh is overdue: a load at once.
    AppLifecycle::instance().setState(AppLifecycle::State::resumed);
    EXPECT_EQ(readSeconds(), (QList<qint64>{100, 200}));

    // Turning the tickers off has the same effect as hiding the card: no loads and no watch until
    // they are on again.
    tracker->setTickerEnabled(false);
    scheduler.advance(100 * 1000);
    EXPECT_EQ(source.liveReads, 2);
    EXPECT_FALSE(tracker->watching());
    // On again with the refresh overdue: a load at once.
    tracker->setTickerEnabled(true);
    EXPECT_EQ(source.liveReads, 3);
}

TEST_F(LiveWarTrackerTest, TheLineupIsReadEvery300SecondsInPreparationForFiveOrUnknownTeams)
{
    auto five = started(params(row("preparation", kStart.addSecs(7200), 5)));
    EXPECT_EQ(readSeconds(), (QList<qint64>{0}));
    // A war in preparation has no score to push, so the card does not watch the clan and reads on
    // its own 300 s timer.
    EXPECT_FALSE(five->watching());
    scheduler.advance(600 * 1000);
    EXPECT_EQ(readSeconds(), (QList<qint64>{0, 300, 600}));
    five.reset();
    readTimes.clear();

    // The second card already holds a war and its row has 15 players, so there is no line-up left
    // to wait for and not even a first read.
    LiveWar known = competitive(kStart);
    known.state = "preparation";
    auto fifteen = started(params(row("preparation", kStart.addSecs(7200), 15), known));
    scheduler.advance(600 * 1000);
    EXPECT_TRUE(readTimes.isEmpty());
    EXPECT_FALSE(fifteen->hasLineupTimer());
}

TEST_F(LiveWarTrackerTest, PredictsOncePerWarObjectAndTheHistoryOncePerRoster)
{
    auto tracker = started(params(row("inWar", kStart.addSecs(7200)), competitive(kStart)));
    EXPECT_EQ(source.historyReads, 1);
    EXPECT_EQ(predictions, 1); // the history arrived: the first comparison
    // Asking again must return the kept result. A prediction is made for a new war object, not for
    // each caller.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(tracker->winChance());
    EXPECT_EQ(predictions, 1);
    // The new war needs a new prediction, but its members are the same, so the history already
    // read serves again.
    ASSERT_TRUE(source.push("#2PPY", competitive(kStart.addSecs(10), 3)));
    EXPECT_EQ(predictions, 2);
    tracker->winChance();
    EXPECT_EQ(predictions, 2);
    EXPECT_EQ(source.historyReads, 1); // same roster
    // A normal war gets no history, chance or commentary.
    LiveWar normal = competitive(kStart.addSecs(20));
    normal.battleModifier.clear();
    normal.attacksPerMember = 2;
    auto plain = started(params(row("inWar", kStart.addSecs(7200)), normal));
    EXPECT_EQ(source.historyReads, 1);
    EXPECT_FALSE(plain->winChance());
}

TEST_F(LiveWarTrackerTest, AnOffloadedPredictionLandsLaterAndTheCommentaryWaitsForIt)
{
    // Atomic because the prediction adds to them from another thread while the test reads them
    // here.
    std::atomic<int> onWorker = 0;
    std::atomic<int> onLoop = 0;
    // Each prediction on a worker waits for the test to let it finish, so that what happens
    // meanwhile does not hang on how fast the worker is.
    QSemaphore gate;
    LiveEngines e = engines();
    const QThread *loop = QThread::currentThread();
    // The stars choose the chance: 0.4 for the first war without stars and 0.7 for the pushed
    // ones. That tells an old result from a new one.
    e.predict = [&](const LiveWar &w, const AttackHistory &) -> std::optional<WinChance> {
        if (QThread::currentThread() != loop) {
            ++onWorker;
            gate.acquire();
        } else {
            ++onLoop;
        }
        return WinChance{w.clan.stars > 0 ? 0.7 : 0.4, 0.3, 0};
    };
    int comparisons = 0;
    // Takes any arguments, as only the number of calls matters. The count goes into the key, so
    // each comparison yields an item of its own.
    e.diff = [&](auto &&...) {
        ++comparisons;
        return QList<WarInsight>{insight(QStringLiteral("trend|%1").arg(comparisons))};
    };
    e.offload = true;
    // `started` would use the fixture's plain engines, so this card is built by hand with the
    // offloading ones.
    auto tracker = std::make_unique<LiveWarTracker>(params(row("inWar", kStart.addSecs(7200)), competitive(kStart)),
                                                    source, e);
    tracker->start();
    EXPECT_TRUE(tracker->predicting());
    EXPECT_EQ(comparisons, 0);
    // Lets one waiting prediction finish, then turns the event loop, through which the result
    // comes back to this thread. The 5 s are only there to keep a failure from hanging the test.
    const auto settle = [&] {
        gate.release();
        QDeadlineTimer deadline(5000);
        while (tracker->predicting() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    settle();
    ASSERT_FALSE(tracker->predicting());
    EXPECT_EQ(comparisons, 1);
    EXPECT_NEAR(tracker->winChance()->clan, 0.4, 1e-12);

    ASSERT_TRUE(source.push("#2PPY", competitive(kStart.addSecs(5), 3)));
    // The last chance stays until the new one lands; the comparison waits for it.
    EXPECT_TRUE(tracker->predicting());
    EXPECT_NEAR(tracker->winChance()->clan, 0.4, 1e-12);
    EXPECT_EQ(comparisons, 1);
    settle();
    EXPECT_EQ(comparisons, 2);
    EXPECT_NEAR(tracker->winChance()->clan, 0.7, 1e-12);
    // The swing is the new chance less the one before, 0.7 - 0.4 = 0.3.
    EXPECT_NEAR(*tracker->swing(), 0.3, 1e-12);
    EXPECT_EQ(onLoop.load(), 0);
    EXPECT_EQ(onWorker.load(), 2);
    // A card gone before its prediction lands leaves nothing behind.
    ASSERT_TRUE(source.push("#2PPY", competitive(kStart.addSecs(10), 4)));
    // The card goes while its worker still waits at the gate, so a destructor that waited for the
    // worker would hang here. The release must follow, because the worker is using a semaphore
    // that lives in this function.
    tracker.reset();
    gate.release();
    // Gives the orphaned result 300 ms to arrive. Had it reached the card's engines, the
    // comparison count would rise to three.
    QDeadlineTimer deadline(300);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(comparisons, 2);
}

TEST_F(LiveWarTrackerTest, ASwingOfFivePointsOrMoreShowsFor90Seconds)
{
    struct Case {
        double from;
        double to;
        std::optional<double> swing;
    };
    // The three cases are a rise of 6 points, a fall of 10 and a rise of 4. The first two reach
    // the limit of 5 points in either direction, and the last stays below it.
    for (const Case &c : {Case{0.40, 0.46, 0.06}, Case{0.60, 0.50, -0.10}, Case{0.40, 0.44, std::nullopt}}) {
        SCOPED_TRACE(c.to);
        // The counter indexes `chances`, so without this the second case would begin at its last
        // value and show no swing.
        predictions = 0;
        chances = {c.from, c.to};
        // Data times come from the clock here, since the earlier cases have already moved it by 90
        // s each.
        auto tracker = started(params(row("inWar", kStart.addSecs(7200)), competitive(clock.now())));
        ASSERT_TRUE(source.push("#2PPY", competitive(clock.now().addSecs(1), 1)));
        ASSERT_EQ(tracker->swing().has_value(), c.swing.has_value());
        if (!c.swing)
            continue;
        EXPECT_NEAR(*tracker->swing(), *c.swing, 1e-12);
        scheduler.advance(89 * 1000);
        EXPECT_TRUE(tracker->swing());
        scheduler.advance(1000);
        EXPECT_FALSE(tracker->swing());
    }
}

TEST_F(LiveWarTrackerTest, TheHeadlinePrefersPriorityThenStandingAndAMomentaryItemLasts120Seconds)
{
    // First comparison: a standing trend; then a triple and a flip arrive (the later one counts).
    diffs = {{insight("trend|c")}, {insight("trend|c"), insight("triple|a"), insight("flip|b", InsightSide::opponent)}};
    auto tracker = started(params(row("inWar", kStart.addSecs(7200)), competitive(kStart)));
    ASSERT_TRUE(tracker->headline());
    EXPECT_EQ(tracker->headline()->key(), QStringLiteral("trend|c"));
    ASSERT_TRUE(source.push("#2PPY", competitive(kStart.addSecs(1), 1)));
    EXPECT_EQ(tracker->headline()->key(), QStringLiteral("flip|b"));
    // Only the trend is standing. The other two are momentary, which is why the headline falls
    // back to it after 120 s.
    ASSERT_EQ(tracker->standing().size(), 1);
    scheduler.advance(119 * 1000);
    EXPECT_EQ(tracker->headline()->key(), QStringLiteral("flip|b"));
    scheduler.advance(1000);
    EXPECT_EQ(tracker->headline()->key(), QStringLiteral("trend|c"));
    // Equal priorities: the standing item holds the headline.
    diffs = {{insight("h2h|x"), insight("lead|y")}};
    ASSERT_TRUE(source.push("#2PPY", competitive(kStart.addSecs(200), 2)));
    EXPECT_EQ(tracker->headline()->key(), QStringLiteral("h2h|x"));
}

TEST_F(LiveWarTrackerTest, InsightsAreDeliveredOnceAcrossARecreatedCardAndCountedWhileAlertsAreOff)
{
    // A single list repeats for each comparison, so the second card works out exactly the items
    // the first one delivered.
    diffs = {{insight("trend|c"), insight("triple|a")}};
    auto first = started(params(row("inWar", kStart.addSecs(7200)), competitive(kStart)));
    ASSERT_EQ(delivered.size(), 1);
    EXPECT_EQ(delivered.first().size(), 2);
    first.reset();
    // The board rebuilt the card in another form: the same items are not news.
    auto second = started(params(row("inWar", kStart.addSecs(7200)), competitive(kStart)));
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_TRUE(second->headline());

    AppSettingsState::liveInsights().setValue(false);
    // Switching the alerts off hides the headline at once, without waiting for another war.
    EXPECT_FALSE(second->headline());
    diffs = {{insight("h2h|w"), insight("fell|z")}};
    // One value is enough, since the index stops at the last. Earlier predictions gave the default
    // 0.5, so the next one makes a swing of 0.3, well over the limit.
    chances = {0.8};
    ASSERT_TRUE(source.push("#2PPY", competitive(kStart.addSecs(1), 1)));
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_FALSE(second->headline());
    // Items found while alerts are off are marked as seen though not delivered. Otherwise
    // switching them on again would send a batch of old news.
    EXPECT_TRUE(seen.contains("fell|z"));
    EXPECT_TRUE(second->swing()); // the swing does not depend on the alerts
    // On again: recomputed at once, but what was counted meanwhile is not sent.
    AppSettingsState::liveInsights().setValue(true);
    ASSERT_TRUE(second->headline());
    EXPECT_EQ(second->headline()->key(), QStringLiteral("h2h|w"));
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(LiveWarTrackerTest, ThePairStatisticsBuildTheContextAndAFailedReadDropsOnlyItsOwnEntry)
{
    // Each card reads two summaries, its own clan first and then the opponent. In `heldSummary` 0
    // and 1 belong to the first card, 2 and 3 to the second.
    source.holdSummary = true;
    auto tracker = started(params(row("inWar", kStart.addSecs(7200)), competitive(kStart)));
    ASSERT_EQ(source.heldSummary.size(), 2);
    const QString key = WarPairStats::keyOf("#2PPY", "NORMAL", 5);
    EXPECT_EQ(key, QStringLiteral("#2PPY|NORMAL|5"));
    // The tag is put in upper case, while a modality or team size that is not recognised becomes
    // NULL in the key.
    EXPECT_EQ(WarPairStats::keyOf("#x", "nonsense", 35), QStringLiteral("#X|NULL|NULL"));
    // 600 s on, another card reads the clan anew; then the first read fails.
    clock.advance(601 * 1000);
    auto other = started(params(row("inWar", kStart.addSecs(7200)), competitive(kStart)));
    ASSERT_EQ(source.heldSummary.size(), 4);
    // By now the key belongs to the second card's read. The old failure may remove an entry only
    // if it is still its own, or the newer read would be lost.
    source.heldSummary[0].fail();
    EXPECT_TRUE(WarPairStats::contains(key));

    ClanSummary mine;
    ClanMemberScouting defender;
    defender.tag = "#c1";
    defender.defenses = 4;
    defender.defenseHolds = 3;
    mine.scouting = {defender};
    // LOSE and TIE come out as LOSS and DRAW, and WAITING is left out because it has no result
    // yet. The lower-case #lll and #c1 must still match #LLL and #C1.
    for (const char *result : {"WIN", "LOSE", "TIE", "WAITING"}) {
        RecentClanWar met;
        met.opponentTag = "#lll";
        met.result = result;
        mine.recentWars.append(met);
    }
    source.heldSummary[2].resolve(mine);
    source.heldSummary[3].resolve(ClanSummary{});
    EXPECT_EQ(other->context().meetings, (QStringList{"WIN", "LOSS", "DRAW"}));
    EXPECT_EQ(other->context().defenseRecords.value("#C1").holds, 3);
    // The first card's failed read left it without a context.
    EXPECT_TRUE(tracker->context().meetings.isEmpty());
    // Ends the last open read, so no reply is left waiting when the source is destroyed.
    source.heldSummary[1].fail();
}

// Runs without the fixture, so the real clock, timers and engines are in use and the test takes
// about five seconds. It also has to reset the tickers by itself.
TEST(LiveWarTrackerRealTimers, TheProductionTimersTickInOrderAndStopWithTheCard)
{
    AlignedTicker::resetInstancesForTests();
    FakeLiveSource source;
    int reads = 0;
    source.liveAnswer = [&](const QString &, bool) -> std::optional<LiveWar> {
        ++reads;
        return std::nullopt;
    };
    LiveCardParams p;
    p.war = row("inWar", QDateTime::currentDateTime().addSecs(3600));
    p.clanTag = "#2PPY";
    auto tracker = std::make_unique<LiveWarTracker>(p, source, LiveEngines::real());
    QList<int> seen;
    QObject::connect(tracker.get(), &LiveWarTracker::countdownChanged, [&](int s) { seen.append(s); });
    tracker->start();
    EXPECT_EQ(reads, 1);
    QEventLoop loop;
    // Ticks at whole seconds: the first may still read 30 (rounded up), the next ones count down.
    QTimer::singleShot(3600, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GE(seen.size(), 2);
    // Each value must be exactly one less than the one before, so a tick that is skipped or sent
    // twice fails here.
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[i - 1] - 1);
    // Starting from 30, at most four steps down fit into the wait, which gives 26. A lower value
    // would mean the ticks ran too fast.
    EXPECT_GE(seen.last(), 26);
    EXPECT_TRUE(AlignedTicker::seconds().hasPendingTick());
    tracker.reset();
    EXPECT_EQ(AlignedTicker::seconds().listenerCount(), 0);
    EXPECT_FALSE(AlignedTicker::seconds().hasPendingTick());
    // 1.2 s cover at least one more whole second, so a tick that outlived the card would have had
    // time to run.
    QTimer::singleShot(1200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reads, 1);
    AlignedTicker::resetInstancesForTests();
}

} // namespace live_war_tracker_test
