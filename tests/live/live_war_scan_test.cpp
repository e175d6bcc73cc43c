// The scan of the saved clans for live wars: which clans it reads, what it lists, how long it keeps
// entries, and what it tells the shell.

#include "core/app_lifecycle.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/repositories/stats_repository.h"
#include "platform/memory_preferences_store.h"
#include "services/home_shell_state.h"
#include "services/live/live_war_scan.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/fake_live_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace live_war_scan_test {

namespace {

using testsupport::FakeLiveSource;

// Fixed noon that the manual clock starts at. War times are set as offsets from it, so the real
// time of day plays no part in the scans.
const QDateTime kStart(QDate(2026, 5, 10), QTime(12, 0));

// Builds a war as the service would report it. The start is set 24 h before the end, so `end`
// alone fixes both times: an end at 13:00 gives a start at 13:00 the day before.
LiveWar liveWar(const QString &clan, const QString &opponent, const QString &state, const QDateTime &end,
                const QString &modifier = QString())
{
    LiveWar w;
    w.clan.tag = clan;
    w.clan.name = QStringLiteral("Clan ") + clan;
    w.opponent.tag = opponent;
    w.opponent.name = QStringLiteral("Foe ") + opponent;
    w.state = state;
    w.endTime = end;
    w.startTime = end.addSecs(-24 * 3600);
    w.teamSize = 5;
    w.battleModifier = modifier;
    w.clan.stars = 3;
    return w;
}

class LiveWarScanTest : public ::testing::Test {
protected:
    // The order of these members matters, since C++ builds them top down and destroys them in
    // reverse. The clock has to exist before the scheduler made from it, and the store before the
    // states that read from it.
    ManualClock clock{kStart};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    FilterState filters{prefs};
    StatsRepository repo;
    HomeShellState shell{HomeShellDeps{players, clans, filters, repo}};
    FakeLiveSource source;
    // Normalised tag -> the war the service answers.
    QMap<QString, LiveWar> wars;
    // Normalised tags whose read fails. This set is checked before `wars`, so a tag in both counts
    // as failed, and a test can break a read without removing the war.
    QSet<QString> failing;

    void SetUp() override
    {
        // Each requested tag ends in one of three ways: failed, with a war, or in neither map,
        // which means read and not at war. The maps are looked up at the time of the call, so a
        // change made by a test shows in the next read.
        source.batchAnswer = [this](const QStringList &tags) {
            LiveWarsResult r;
            for (const QString &t : tags) {
                const QString norm = tag_form::request(t);
                if (failing.contains(norm))
                    r.failed.insert(norm);
                else if (wars.contains(norm))
                    r.wars.insert(norm, wars.value(norm));
            }
            return r;
        };
    }

    // The lifecycle object is shared by the whole process, so a test that ended while paused would
    // otherwise leave the next one without scans.
    void TearDown() override { AppLifecycle::instance().setState(AppLifecycle::State::resumed); }

    void save(const QString &tag, const QString &name = QString())
    {
        // Events posted by the change are run before returning, so the scan under test sees the
        // saved list in its final form.
        clans.add(tag, name);
        QCoreApplication::processEvents();
    }

    // Returns a scan whose first read has been made. `runDue` then runs what `start` left due at
    // the present moment, such as the notice to the shell, without moving the clock.
    std::unique_ptr<LiveWarScan> started()
    {
        auto scan = std::make_unique<LiveWarScan>(clans, source, &shell);
        scan->start();
        scheduler.runDue();
        return scan;
    }

    static QStringList keysOf(const LiveWarScan &scan)
    {
        // No scan yet and a scan that found nothing both give an empty list here, so tests that
        // need the difference check `lastScan` themselves.
        QStringList out;
        if (scan.lastScan())
            for (const LiveEntry &e : *scan.lastScan())
                out.append(live_scan::liveKeyOf(e));
        return out;
    }
};

} // namespace

TEST_F(LiveWarScanTest, TwoSavedClansAtWarWithEachOtherAreListedOnceUnderTheActiveOne)
{
    save("#2PPY", "Alpha");
    save("#8QQG", "Beta");
    clans.select("#8QQG");
    QCoreApplication::processEvents();
    // Each clan reports the same war from its own side. Without merging, the list would hold both
    // #2PPY|#8QQG and #8QQG|#2PPY.
    wars.insert("#2PPY", liveWar("#2PPY", "#8QQG", "inWar", kStart.addSecs(3600)));
    wars.insert("#8QQG", liveWar("#8QQG", "#2PPY", "inWar", kStart.addSecs(3600)));
    const auto scan = started();
    // #2PPY was saved first, so this key shows that the selected clan decides the side, not the
    // order of saving.
    EXPECT_EQ(keysOf(*scan), (QStringList{"#8QQG|#2PPY"}));
    const LiveEntry &e = scan->lastScan()->first();
    EXPECT_EQ(e.name, QStringLiteral("Beta"));
    EXPECT_TRUE(e.war.isInWar());
    EXPECT_EQ(e.war.warKey, QStringLiteral("#8QQG_live"));
    // In battle the row's date is the end of the war. For a war in preparation it is the start, as
    // the last test here checks.
    EXPECT_EQ(e.war.date, kStart.addSecs(3600));
}

TEST_F(LiveWarScanTest, QuickScansReadOnlyLiveClansAndNothingWhenNoneIsLive)
{
    save("#2PPY");
    save("#8QQG");
    save("#9RRC");
    const auto scan = started();
    ASSERT_EQ(source.batchReads, 1);
    EXPECT_EQ(source.batchTags.last().size(), 3);
    // No live clan: the quick scans at 30, 60 and 90 s send nothing at all.
    scheduler.advance(90 * 1000);
    EXPECT_EQ(source.batchReads, 1);
    EXPECT_EQ(source.summaryReads, 0);
    // At 120 s the quick scan turns full.
    scheduler.advance(30 * 1000);
    EXPECT_EQ(source.batchReads, 2);

    // The war appears just after the full scan at 120 s. As no clan is known to be live, it goes
    // unnoticed until the next full scan.
    wars.insert("#8QQG", liveWar("#8QQG", "#LLL", "inWar", kStart.addSecs(3600)));
    scheduler.advance(120 * 1000); // full at 240 s finds the war
    ASSERT_EQ(source.batchReads, 3); // 150, 180 and 210 sent nothing; 240 was full
    scheduler.advance(30 * 1000);
    // This is the quick scan at 270 s. It asks for the one live clan and leaves out the two that
    // had no war at 240 s.
    EXPECT_EQ(source.batchReads, 4);
    EXPECT_EQ(source.batchTags.last(), (QStringList{"#8QQG"}));
}

TEST_F(LiveWarScanTest, AFailedReadKeepsTheEntryFor900SecondsAfterBattleAnd300AfterPreparation)
{
    save("#2PPY");
    save("#8QQG");
    // Both limits count from 60 s: the battle ends then, so its entry lasts until 60 + 900 = 960
    // s, and the preparation ends then, so its entry lasts until 60 + 300 = 360 s.
    const QDateTime end = kStart.addSecs(60);
    const QDateTime startOfBattle = kStart.addSecs(60);
    wars.insert("#2PPY", liveWar("#2PPY", "#LLL", "inWar", end));
    LiveWar prep = liveWar("#8QQG", "#UUU", "preparation", startOfBattle.addSecs(24 * 3600));
    prep.startTime = startOfBattle;
    wars.insert("#8QQG", prep);
    const auto scan = started();
    ASSERT_EQ(scan->lastScan()->size(), 2);
    // Set after the first scan, because an entry can be kept only if an earlier read delivered it.
    failing = {"#2PPY", "#8QQG"};
    struct Step {
        qint64 at; // seconds from the start
        QStringList listed;
    };
    // The quick scans every 30 s (full every 120 s) go on reading both failing clans.
    qint64 now = 0;
    // The steps stand one second before and exactly at each limit, which shows that the entry is
    // already gone at the limit itself. 360 and 960 are also multiples of 30, so a scan falls on
    // them.
    for (const Step &s : {Step{359, {"#2PPY|#LLL", "#8QQG|#UUU"}}, Step{360, {"#2PPY|#LLL"}},
                          Step{959, {"#2PPY|#LLL"}}, Step{960, {}}}) {
        // `at` counts from the start while `advance` takes a distance, so the time already passed
        // is subtracted: 360 after 359 moves one second.
        scheduler.advance((s.at - now) * 1000);
        now = s.at;
        EXPECT_EQ(keysOf(*scan), s.listed) << s.at;
        // The month's recorded wars are read only for a failing clan with nothing kept.
        EXPECT_EQ(source.summaryTags.contains("#8QQG"), s.at >= 360) << s.at;
        EXPECT_EQ(source.summaryTags.contains("#2PPY"), s.at >= 960) << s.at;
    }
}

TEST_F(LiveWarScanTest, TheMonthsRecordedWarsStandInOnlyForAFailedReadWithoutAnEntry)
{
    save("#2PPY", "Alpha");
    save("#8QQG", "Beta");
    failing = {"#8QQG"};
    // The finished war comes first and has no state, so taking simply the newest record would list
    // the wrong one. The running war behind it is the one expected.
    source.summaryAnswer = [](const QString &) {
        ClanSummary s;
        RecentClanWar done;
        done.result = "WIN";
        RecentClanWar running;
        running.state = "inWar";
        running.result = "IN_WAR";
        running.opponentTag = "#VVV";
        running.date = kStart.addSecs(600);
        s.recentWars = {done, running};
        return s;
    };
    const auto scan = started();
    EXPECT_EQ(source.summaryTags, (QStringList{"#8QQG"})); // not for the clan without a war
    ASSERT_EQ(scan->lastScan()->size(), 1);
    EXPECT_EQ(scan->lastScan()->first().name, QStringLiteral("Beta"));
    EXPECT_EQ(scan->lastScan()->first().war.opponentTag, QStringLiteral("#VVV"));
}

TEST_F(LiveWarScanTest, AnEndedWarIsListedUnder300SecondsAndDoesNotComeBackWhileStillReported)
{
    save("#2PPY");
    // The war ended 10 s before the first scan, so the clan enters the list without having been
    // seen in battle.
    wars.insert("#2PPY", liveWar("#2PPY", "#LLL", "warEnded", kStart.addSecs(-10)));
    const auto scan = started();
    EXPECT_EQ(keysOf(*scan), (QStringList{"#2PPY|#LLL"}));
    ASSERT_TRUE(scan->boardWar("#2PPY|#LLL"));
    EXPECT_TRUE(scan->boardWar("#2PPY|#LLL")->isEnded());
    // Counted as in war (available), but neither live now nor followed.
    scheduler.runDue();
    EXPECT_TRUE(shell.liveAvailable());
    EXPECT_FALSE(shell.liveNow());
    EXPECT_TRUE(shell.followedWars().isEmpty());
    // The service keeps reporting the ended war for 1200 s; it is gone from 300 s on for good.
    qint64 now = 0;
    // 299 and 300 stand on either side of the limit. The later times check that the full scans,
    // which still receive the ended war, do not list it again.
    for (const qint64 at : {299, 300, 360, 600, 1190}) {
        scheduler.advance((at - now) * 1000);
        now = at;
        EXPECT_EQ(keysOf(*scan).size(), at < 300 ? 1 : 0) << at;
    }
    // Full scans fall every 120 s from 120 to 1080 s, which makes nine besides the first. The
    // bound holds even if the quick scans add nothing.
    EXPECT_GE(source.batchReads, 9); // the full scans kept asking
    EXPECT_FALSE(shell.liveAvailable());
}

TEST_F(LiveWarScanTest, RebuildsAndPublishesOnlyWhenSomethingChanged)
{
    save("#2PPY", "Alpha");
    wars.insert("#2PPY", liveWar("#2PPY", "#LLL", "inWar", kStart.addSecs(3600), "hardMode"));
    // Built by hand instead of through `started`, because the signals have to be connected before
    // `start` for the first change to be counted.
    auto scan = std::make_unique<LiveWarScan>(clans, source, &shell);
    int rebuilds = 0;
    int available = 0;
    int followed = 0;
    QObject::connect(scan.get(), &LiveWarScan::entriesChanged, [&] { ++rebuilds; });
    QObject::connect(&shell, &HomeShellState::liveAvailableChanged, [&] { ++available; });
    QObject::connect(&shell, &HomeShellState::followedWarsChanged, [&] { ++followed; });
    scan->start();
    // The shell hears of it after the current turn.
    EXPECT_EQ(available, 0);
    scheduler.runDue();
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(available, 1);
    EXPECT_EQ(followed, 1);
    EXPECT_TRUE(shell.liveNow());
    EXPECT_TRUE(shell.livePriority()); // the active clan's war
    ASSERT_EQ(shell.followedWars().size(), 1);
    // The shell gets the name the service reported, although the clan was saved as Alpha. The
    // saved name steps in when the service gives none.
    EXPECT_EQ(shell.followedWars().first().clanName, QStringLiteral("Clan #2PPY"));

    // The same war is read three more times. Equal results must leave all three counters alone, or
    // the shell would be redrawn at every scan.
    for (int i = 0; i < 3; ++i) {
        scan->scanLiveWars();
        scheduler.runDue();
    }
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(available, 1);
    EXPECT_EQ(followed, 1);

    // One star more is enough for a rebuild and a new list of followed wars. Availability stays
    // true, so its counter is not expected to move.
    wars["#2PPY"].opponent.stars = 4;
    scan->scanLiveWars();
    scheduler.runDue();
    EXPECT_EQ(rebuilds, 2);
    EXPECT_EQ(followed, 2);
    EXPECT_EQ(shell.followedWars().first().opponentStars, 4);

    // Nothing is written once the scan is gone, even what was due.
    wars.remove("#2PPY");
    // This scan finds no war and would turn availability off. The scan object is destroyed before
    // the notice falls due, so the shell keeps its last value.
    scan->scanLiveWars();
    scan.reset();
    scheduler.runDue();
    EXPECT_EQ(available, 1);
    EXPECT_TRUE(shell.liveAvailable());
}

TEST_F(LiveWarScanTest, BackgroundStopsTheQuickScanAndTheReturnScansInFull)
{
    save("#2PPY");
    wars.insert("#2PPY", liveWar("#2PPY", "#LLL", "inWar", kStart.addSecs(3600)));
    const auto scan = started();
    EXPECT_TRUE(scan->hasScanTimer());
    AppLifecycle::instance().setState(AppLifecycle::State::paused);
    EXPECT_FALSE(scan->hasScanTimer());
    // 300 s would cover several quick scans and two full ones, so a timer that survived the pause
    // would show in the read count.
    scheduler.advance(300 * 1000);
    EXPECT_EQ(source.batchReads, 1);
    AppLifecycle::instance().setState(AppLifecycle::State::resumed);
    scheduler.runDue();
    EXPECT_EQ(source.batchReads, 2);
    EXPECT_TRUE(scan->hasScanTimer());
}

TEST_F(LiveWarScanTest, ARemovedClanLeavesTheListAtOnceAndTheNextScanIsFull)
{
    save("#2PPY");
    save("#8QQG");
    wars.insert("#2PPY", liveWar("#2PPY", "#LLL", "inWar", kStart.addSecs(3600)));
    wars.insert("#8QQG", liveWar("#8QQG", "#UUU", "inWar", kStart.addSecs(3600)));
    const auto scan = started();
    ASSERT_EQ(scan->lastScan()->size(), 2);
    // Nothing moves the clock after this, so the second read comes from the removal itself and not
    // from the 30 s timer.
    clans.remove("#8QQG");
    QCoreApplication::processEvents();
    scheduler.runDue();
    EXPECT_EQ(keysOf(*scan), (QStringList{"#2PPY|#LLL"}));
    EXPECT_EQ(source.batchReads, 2);
    EXPECT_EQ(source.batchTags.last(), (QStringList{"#2PPY"}));
}

TEST(LiveScanRules, BoardOrderAndTheWarRowOfALiveWar)
{
    // All entries carry the same key and clan tag, so the names alone can decide their order.
    const auto entry = [](const QString &clan, const QString &opponent) {
        RecentClanWar w;
        w.clanName = clan;
        w.opponentName = opponent;
        return LiveEntry{QStringLiteral("saved"), QStringLiteral("#2PPY"), w};
    };
    // Names compare without outer spaces and case, so "Alpha" and "alpha " tie and the opponents
    // decide: ant before Zed. The empty name goes last, where a plain text comparison would put it
    // first.
    const QList<LiveEntry> sorted =
        live_scan::byLiveName({entry(" beta", "x"), entry("Alpha", "Zed"), entry("alpha ", "ant"), entry("", "b")});
    QStringList order;
    for (const LiveEntry &e : sorted)
        order.append(e.war.clanName + "/" + e.war.opponentName);
    EXPECT_EQ(order, (QStringList{"alpha /ant", "Alpha/Zed", " beta/x", "/b"}));

    struct Case {
        const char *modifier;
        const char *modality;
    };
    // The spellings mix lower case, capitals and an underscore, and each must still find its
    // modality. An empty or unknown modifier falls back to NORMAL.
    for (const Case &c : {Case{"hardMode", "ESPORT"}, Case{"minus_one", "LEGEND_1"}, Case{"MinusTwo", "LEGEND_2"},
                          Case{"minusThree", "LEGEND_3"}, Case{"", "NORMAL"}, Case{"other", "NORMAL"}}) {
        LiveWar w = liveWar("#2PPY", "#LLL", "preparation", kStart.addSecs(7200), c.modifier);
        // With the service's name empty, the row has to take the saved name passed below.
        w.clan.name.clear();
        // The tag goes in with lower-case letters and comes out in the key unchanged, so the
        // caller's spelling is kept and not the one in the war.
        const RecentClanWar row = live_scan::recentFromLive(w, "#2ppy", "Saved name");
        EXPECT_EQ(row.modality, QString::fromLatin1(c.modality)) << c.modifier;
        EXPECT_TRUE(row.isPreparation());
        EXPECT_EQ(row.date, w.startTime);
        EXPECT_EQ(row.clanName, QStringLiteral("Saved name"));
        EXPECT_EQ(row.warKey, QStringLiteral("#2ppy_live"));
    }
}

} // namespace live_war_scan_test
