// The match centre: its tabs and the tab remembered per clan for the whole process, the plays
// list's rows and box, the chance changes it shows, the lineup by slot, the deciding player, the
// attack counts, taps, and the sheet painted in both themes.

#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "data/models/attack_sample.h"
#include "services/live/live_war_tracker.h"
#include "state/app_settings_state.h"
#include "support/fake_live_source.h"
#include "ui/components/waiting_loader.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/ui_events.h"
#include "ui/live/live_war_card.h"
#include "ui/live/match_centre.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace match_centre_test {

namespace {

using live_timeline::KeyPlayKind;
using live_timeline::LivePlay;
using live_timeline::LiveTimeline;
using testsupport::FakeLiveSource;
using win_predictor::InsightSide;
using win_predictor::InsightText;
using win_predictor::WarInsight;

// Both the manual clock and the war data start from this moment, so the war from matchWar() has
// exactly three hours left when a test begins.
const QDateTime kMatchStart(QDate(2026, 5, 10), QTime(12, 0, 0));

// `order` counts over both sides together and starts at 1. The duration is the same for each hit,
// as no test here depends on it.
LiveAttack hitOn(const QString &defender, qint64 order, qint64 stars, double destruction)
{
    LiveAttack a;
    a.stars = stars;
    a.destructionPercentage = destruction;
    a.duration = 95;
    a.defenderTag = defender;
    a.order = order;
    return a;
}

// Five against five, one attack each; the first `attacks` attacks alternate, ours first.
LiveWar matchWar(int attacks)
{
    LiveWar w;
    w.state = "inWar";
    w.teamSize = 5;
    w.attacksPerMember = 1;
    // Upper case on purpose for the tests: the cards get "#2ppy", so the tag of the war data and
    // the tag a card is keyed by differ in case.
    w.clan.tag = "#2PPY";
    w.clan.name = "Lobos do Norte";
    w.opponent.tag = "#LLL";
    w.opponent.name = "Tempestade Rubra";
    w.dataAt = kMatchStart;
    w.endTime = kMatchStart.addSecs(3 * 3600);
    for (int i = 0; i < 5; ++i) {
        w.clan.members.append(
            LiveMember{QStringLiteral("#C%1").arg(i), 15, QStringLiteral("Lobo %1").arg(i + 1), i + 1, {}});
        w.opponent.members.append(
            LiveMember{QStringLiteral("#O%1").arg(i), 15, QStringLiteral("Rubro %1").arg(i + 1), i + 1, {}});
    }
    // Attack k is made by member k / 2 of its side on the member with the same index opposite.
    // With 4 attacks: Lobo 1 hits Rubro 1, Rubro 1 hits Lobo 1, Lobo 2 hits Rubro 2, Rubro 2 hits
    // Lobo 2. Five members a side allow at most 10 attacks; an eleventh would index past the list.
    for (int k = 0; k < attacks; ++k) {
        const bool ours = k % 2 == 0;
        const int who = k / 2;
        LiveWarSide &side = ours ? w.clan : w.opponent;
        const LiveWarSide &other = ours ? w.opponent : w.clan;
        // Stars run 1, 2, 3, 1 and so on, with destruction 60, 80 and 100. Four attacks give us 1
        // + 3 = 4 stars and them 2 + 1 = 3.
        const qint64 stars = (k % 3) + 1;
        side.members[who].attacks.append(hitOn(other.members[who].tag, k + 1, stars, 40 + 20 * stars));
        // The side's total has to grow with its attacks, or the score and the list of hits would
        // disagree.
        side.stars += stars;
    }
    return w;
}

// The war row a tracker starts from. Its names, opponent tag, team size and end time repeat those
// of matchWar(), so the row and the live data describe one war.
RecentClanWar matchRow()
{
    RecentClanWar r;
    r.state = "inWar";
    r.result = "inWar";
    r.date = kMatchStart.addSecs(3 * 3600);
    r.teamSize = 5;
    r.modality = "ESPORT";
    r.clanName = "Lobos do Norte";
    r.opponentName = "Tempestade Rubra";
    r.opponentTag = "#LLL";
    return r;
}

// Holds the process-wide state still for each test: time, scheduler, animations, language and
// remembered tabs. Members are declared in the order they depend on each other, the overrides
// after the objects they install, since destruction runs the other way round.
class MatchCentreTest : public ::testing::Test {
protected:
    ManualClock clock{kMatchStart};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};
    FakeLiveSource source;
    // Owned through pointers so that the references tracker() hands out stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<LiveWarTracker>> trackers;

    void SetUp() override
    {
        AlignedTicker::resetInstancesForTests();
        // With manual time an animation moves only when a test calls advanceForTesting(), which
        // makes frames repeatable.
        AnimationDriver::setManualTimeForTesting(true);
        AppSettingsState::liveInsights().setValue(true);
        // The remembered tab outlives its widgets, so a tab chosen in one test would otherwise
        // decide the first tab of the next.
        resetLiveWarMemory();
        L10n::setLang("en");
    }

    void TearDown() override
    {
        // The trackers hold the fake source and were started under the overridden clock, so they
        // go first, while both still exist.
        trackers.clear();
        resetLiveWarMemory();
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Makes and starts a tracker and keeps it until TearDown. Without `live` it starts with no war
    // data, which is how the placeholder tests begin. As start() has already run, a load may be
    // under way when this returns.
    LiveWarTracker &tracker(std::optional<LiveWar> live, const QString &clanTag = "#2ppy",
                            bool offload = false)
    {
        LiveCardParams p;
        p.war = matchRow();
        p.clanName = "Lobos";
        p.clanTag = clanTag;
        p.initialLive = std::move(live);
        LiveEngines e = LiveEngines::real();
        // The prediction gives no value and the diff below no insights, so neither can add content
        // to the cards under test. The other engines stay real.
        e.predict = [](const LiveWar &, const AttackHistory &) {
            return std::optional<win_predictor::WinChance>();
        };
        // Takes any arguments, so the signature of the real diff need not be repeated here.
        e.diff = [](auto &&...) { return QList<WarInsight>{}; };
        e.offload = offload;
        trackers.push_back(std::make_unique<LiveWarTracker>(p, source, e));
        trackers.back()->start();
        return *trackers.back();
    }

    // No callbacks are set. A test adds the ones it needs, and without onOpenPlayer no name or
    // play can be tapped.
    static MatchCentre::Options options(const QString &clanTag = "#2ppy")
    {
        MatchCentre::Options o;
        o.clanTag = clanTag;
        return o;
    }

    static void click(QWidget *w, const QRectF &r)
    {
        // A fatal assertion leaves this helper but not the calling test, so a test goes on after a
        // click that found no region and fails at its next check as well.
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(w, Qt::LeftButton, {}, r.center().toPoint());
        // Animation time does not run by itself here, so the helper moves it on after the press,
        // before the caller looks at the result.
        AnimationDriver::advanceForTesting(400);
    }

    static QList<int> ids(const QList<match_centre::MatchTab> &tabs)
    {
        QList<int> out;
        for (const match_centre::MatchTab &t : tabs)
            out.append(t.id);
        return out;
    }

    // The folder is kept between runs and the file names are fixed, so each run replaces the
    // pictures of the one before.
    static QString pictures()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-match-centre"));
        QDir().mkpath(dir);
        return dir;
    }
};

} // namespace

TEST_F(MatchCentreTest, TheChosenTabIsSharedByEveryCardOfTheClanUntilTheAppReset)
{
    LiveWarTracker &a = tracker(matchWar(4));
    // A second tracker for the same clan: the tab must be shared through the clan tag, not through
    // a common tracker.
    LiveWarTracker &b = tracker(matchWar(4));
    LiveWarTracker &other = tracker(matchWar(4), "#OTHER");
    QWidget window;
    window.resize(900, 700);
    auto *first = new MatchCentre(a, options(), &window);
    auto *second = new MatchCentre(b, options(), &window);
    auto *third = new MatchCentre(other, options("#OTHER"), &window);
    int rebuilds = 0;
    MatchCentre::Options counted = options();
    counted.onChanged = [&] { ++rebuilds; };
    // Set after construction, so the count starts at zero and what follows can be put down to the
    // click.
    first->setOptions(counted);
    for (MatchCentre *m : {first, second, third})
        m->resize(420, m->heightForWidth(420));
    second->move(440, 0);
    third->move(0, 400);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(ids(first->tabs()), (QList<int>{0, 1, 2}));
    EXPECT_EQ(first->tabs().first().text(), QStringLiteral("Plays · 4"));
    EXPECT_EQ(first->selectedTab(), match_centre::kPlaysTab);

    click(first, first->tabRect(match_centre::kLineupTab));
    EXPECT_EQ(first->selectedTab(), match_centre::kLineupTab);
    EXPECT_EQ(rebuilds, 1);                                    // the card where it was chosen rebuilds
    EXPECT_EQ(second->selectedTab(), match_centre::kPlaysTab); // the other follows from its next rebuild
    // sync() reads the remembered tab again. Until then a card keeps the tab it shows, even if
    // another card of the clan has changed it.
    second->sync();
    EXPECT_EQ(second->selectedTab(), match_centre::kLineupTab);
    third->sync();
    EXPECT_EQ(third->selectedTab(), match_centre::kPlaysTab); // another clan keeps its own
    // Kept by the tag exactly as the card got it.
    EXPECT_EQ(match_centre::rememberedTab("#2ppy"), match_centre::kLineupTab);
    // The lookup does not normalise case: the tag in the war data finds nothing, although it
    // differs from the key in case alone.
    EXPECT_FALSE(match_centre::rememberedTab("#2PPY"));
    // A card created later opens on it too.
    MatchCentre later(a, options());
    EXPECT_EQ(later.selectedTab(), match_centre::kLineupTab);

    // With the memory empty, the next sync() falls back to Plays instead of keeping the lineup tab
    // that was showing.
    resetLiveWarMemory();
    second->sync();
    EXPECT_EQ(second->selectedTab(), match_centre::kPlaysTab);
}

TEST_F(MatchCentreTest, BeforeTheFirstAttackLineupStandsInAndPlaysReturnsByItself)
{
    // The remembered tab is one the centre cannot offer yet, because a war without attacks has no
    // plays.
    match_centre::rememberTab("#2ppy", match_centre::kPlaysTab);
    LiveWarTracker &t = tracker(matchWar(0));
    MatchCentre centre(t, options());
    centre.resize(420, centre.heightForWidth(420));
    EXPECT_EQ(ids(centre.tabs()), (QList<int>{1, 2}));
    EXPECT_EQ(centre.selectedTab(), match_centre::kLineupTab);
    EXPECT_TRUE(centre.chart()->isHidden());
    EXPECT_EQ(match_centre::rememberedTab("#2ppy"), match_centre::kPlaysTab); // not overwritten

    // The pointers are compared, not the contents: asking twice must give the same object, since
    // its users tell a new timeline by identity.
    const LiveTimelinePtr before = centre.timelineOf(t.live());
    EXPECT_EQ(centre.timelineOf(t.live()), before); // the memo: same war object, same timeline
    // From now on the source answers with a war of one attack, which the forced load below
    // fetches.
    source.liveAnswer = [](const QString &, bool) { return std::optional<LiveWar>(matchWar(1)); };
    t.load(true);
    QApplication::processEvents();
    centre.sync(); // the card does this on every change of its tracker
    EXPECT_NE(centre.timelineOf(t.live()), before);
    EXPECT_EQ(centre.selectedTab(), match_centre::kPlaysTab);
    EXPECT_FALSE(centre.chart()->isHidden());
}

TEST_F(MatchCentreTest, WithOffloadedEnginesTheChancesOfTheTimelineLandFromAWorker)
{
    // Gives each requested player the same six samples, stored under the request form of the tag.
    source.historyAnswer = [](const QStringList &tags) {
        AttackHistory h;
        for (const QString &tag : tags)
            h.insert(tag_form::request(tag), QList<AttackSample>(6, AttackSample{2, 80, 100, 1, 1}));
        return h;
    };
    LiveWarTracker &t = tracker(matchWar(4), "#2ppy", true);
    // The history comes in through the event loop, so the test waits in real time; the manual
    // clock has no part in this limit of five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.history() != nullptr; }, 5000));
    int rebuilds = 0;
    MatchCentre::Options o = options();
    o.onChanged = [&] { ++rebuilds; };
    MatchCentre centre(t, o);
    // The first call returns without blocking. The check below compares it by value with a build
    // that had no history.
    const LiveTimelinePtr interim = centre.timelineOf(t.live());
    // The scores stand in at once; the build with the history comes from the worker.
    EXPECT_EQ(*interim, LiveTimeline::build(*t.live(), nullptr));
    // Polls by pointer: the worker's result replaces the object, so a different pointer means that
    // the build has landed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return centre.timelineOf(t.live()) != interim; }, 5000));
    EXPECT_EQ(*centre.timelineOf(t.live()), LiveTimeline::build(*t.live(), t.history()));
    // The chart must hold the very object the centre hands out, or the two could show different
    // builds.
    EXPECT_EQ(centre.chart()->timeline(), centre.timelineOf(t.live()));
    // One notification for the worker's build. Neither the constructor nor the repeated polling
    // adds to it.
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(MatchCentreTest, ThePlaysListIsFiveRowsHighWithTheNewestOnTop)
{
    struct Case {
        int plays;
        qreal height;
        bool thumb;
    };
    // Rows are 58 high. Six plays would need 348 but the box stops at 290 and shows a thumb; five
    // fit exactly and need none; two shrink the box to 116.
    const Case cases[] = {{6, 5 * 58, true}, {5, 5 * 58, false}, {2, 2 * 58, false}};
    for (const Case &c : cases) {
        LiveWarTracker &t = tracker(matchWar(c.plays));
        MatchCentre centre(t, options());
        centre.resize(420, centre.heightForWidth(420));
        // The centre is never shown, so grab() is what makes it lay out and paint here.
        centre.grab();
        EXPECT_EQ(centre.listRows(), c.plays);
        EXPECT_DOUBLE_EQ(centre.box().height, c.height) << c.plays;
        EXPECT_EQ(centre.thumbVisible(), c.thumb) << c.plays;
    }
    // Every row when a maximised card is captured; the scroll form fills what it is given.
    EXPECT_EQ(match_centre::listBox(12, 58, true, false).height, 12 * 58);
    // Twelve rows are more than five, yet neither form has a thumb: the captured one shows all 696
    // px, and the scroll form leaves scrolling to what is around it.
    EXPECT_FALSE(match_centre::listBox(12, 58, true, false).thumb);
    EXPECT_FALSE(match_centre::listBox(12, 58, false, true).thumb);
}

TEST_F(MatchCentreTest, ChanceChangesBelowHalfAPointAreNotShown)
{
    struct Case {
        std::optional<double> change;
        std::optional<QString> text;
    };
    // The limit lies at 0.005, which is shown and rounds up to 1%, while 0.004 is dropped in both
    // directions. 0.2549 becomes 25.49 and rounds to 25. The minus is U+2212, not a hyphen.
    const Case cases[] = {
        {0.004, std::nullopt},
        {-0.004, std::nullopt},
        {0.005, QStringLiteral("+1%")},
        {-0.12, QStringLiteral("\u221212%")},
        {0.2549, QStringLiteral("+25%")},
        {std::nullopt, std::nullopt},
    };
    // The -9 merely labels the case without a change in a failure message.
    for (const Case &c : cases)
        EXPECT_EQ(match_centre::chanceChangeText(c.change), c.text) << c.change.value_or(-9);
}

TEST_F(MatchCentreTest, RowTextsNameTheTargetTheKeyPlayAndTheAttacksLeft)
{
    LivePlay p;
    p.targetPosition = 3;
    EXPECT_EQ(match_centre::targetLabel(p), QStringLiteral("#3"));
    p.target = LiveMember{"#O2", 15, "Rubro 3", 3, {}};
    EXPECT_EQ(match_centre::targetLabel(p), QStringLiteral("#3 Rubro 3"));
    // Position 0 means no position, and it wins over the target: the label is empty although the
    // member is still set.
    p.targetPosition = 0;
    EXPECT_EQ(match_centre::targetLabel(p), QString());
    EXPECT_EQ(match_centre::keyBadge(KeyPlayKind::swing), QStringLiteral("Key play"));
    EXPECT_EQ(match_centre::keyBadge(KeyPlayKind::lead), QStringLiteral("Takes lead"));

    LiveTimeline t;
    // Nine default plays are enough, because the text depends on their number alone: 10 expected
    // less 9 made leaves 1.
    t.plays.resize(9);
    t.expected = 10;
    EXPECT_EQ(match_centre::remainingText(t, false), QStringLiteral("1 attack left in the war"));
    // With the second argument true there is no text, even though one attack is still left.
    EXPECT_FALSE(match_centre::remainingText(t, true));
    L10n::setLang("pt");
    EXPECT_EQ(match_centre::remainingText(t, false), QStringLiteral("Falta 1 ataque na guerra"));
    // 12 less 9 leaves 3. Portuguese changes the verb as well as the noun, so singular and plural
    // need whole sentences of their own.
    t.expected = 12;
    EXPECT_EQ(match_centre::remainingText(t, false), QStringLiteral("Faltam 3 ataques na guerra"));
    L10n::setLang("en");
    // With 9 of 9 made the result is no value, not a text about zero attacks.
    t.expected = 9;
    EXPECT_FALSE(match_centre::remainingText(t, false));
}

TEST_F(MatchCentreTest, TheDecidingPlayerIsTheFirstClutchOrOutInsightWithAPlayer)
{
    // The kind is the part of the id before the bar. This one has a player but the wrong kind; the
    // next has the right kind but no player. Both must be passed over.
    const WarInsight swing("swing|x", InsightText("a"), InsightSide::clan, std::nullopt,
                           QStringLiteral("#C1"));
    const WarInsight clutchNoPlayer("clutch|y", InsightText("b"), InsightSide::clan);
    const WarInsight out("out|z", InsightText("c"), InsightSide::opponent, InsightText("Last hope"),
                         QStringLiteral("#o3"));
    const WarInsight clutch("clutch|w", InsightText("d"), InsightSide::clan, std::nullopt,
                            QStringLiteral("#C2"));
    // Among the insights that qualify, list order decides. Here `out` comes before `clutch`; the
    // next check turns them round and gets `clutch`.
    EXPECT_EQ(match_centre::decisive({swing, clutchNoPlayer, out, clutch}), out);
    EXPECT_EQ(match_centre::decisive({clutch, out}), clutch);
    EXPECT_FALSE(match_centre::decisive({swing, clutchNoPlayer}));
    EXPECT_FALSE(match_centre::decisive({}));
}

// Outside a league war the slots are the map positions found on either side, so a row can lack one
// member. In a league war the map positions are ignored.
TEST_F(MatchCentreTest, TheLineupNumbersSlotsByListPositionInALeagueWarOnlyAndCountsAttacks)
{
    LiveWar w = matchWar(2);
    w.clan.members[1].mapPosition = 7;     // a gap on our side
    // Ours now stand at 1, 7, 3, 4, 5 and theirs at 1, 2, 3, 4, 1. Together that makes the slots
    // 1, 2, 3, 4, 5 and 7.
    w.opponent.members[4].mapPosition = 1; // repeats the first slot: replaces the earlier member
    QList<match_centre::LineupRow> rows = match_centre::lineupRows(w);
    QList<qint64> slotList;
    for (const auto &r : rows)
        slotList.append(r.slot);
    EXPECT_EQ(slotList, (QList<qint64>{1, 2, 3, 4, 5, 7}));
    EXPECT_EQ(rows[0].opponent->name, QStringLiteral("Rubro 5"));
    EXPECT_FALSE(rows[1].clan);     // slot 2: only the opponent's member
    EXPECT_FALSE(rows[5].opponent); // slot 7: only ours
    EXPECT_EQ(rows[5].clan->name, QStringLiteral("Lobo 2"));

    // The same members, now numbered by their index: Lobo 2 is back in slot 2 in spite of map
    // position 7, and the gap closes.
    w.warType = "LEAGUE";
    rows = match_centre::lineupRows(w);
    slotList.clear();
    for (const auto &r : rows)
        slotList.append(r.slot);
    EXPECT_EQ(slotList, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rows[1].clan->name, QStringLiteral("Lobo 2"));

    // The pair is attacks available, then attacks used. Five members with one attack each give 5,
    // and attacks 1 and 3 of the three are ours, so 2.
    const LiveWar counted = matchWar(3);
    EXPECT_EQ(match_centre::attacksOf(&counted, &counted.clan), (std::pair<qint64, qint64>{5, 2}));
    EXPECT_FALSE(match_centre::attacksOf(nullptr, &counted.clan));
    EXPECT_FALSE(match_centre::attacksOf(&counted, nullptr));
    LiveWar noTeam = counted;
    // The team size is now counted from our five members even when the opponent is asked about: 5
    // × 2 = 10, with their single attack used.
    noTeam.teamSize = 0; // falls back to our members
    noTeam.attacksPerMember = 2;
    EXPECT_EQ(match_centre::attacksOf(&noTeam, &noTeam.opponent), (std::pair<qint64, qint64>{10, 1}));
    // No attacks per member leaves no total to count against, so the result is no value and not a
    // pair of zeros.
    noTeam.attacksPerMember = 0;
    EXPECT_FALSE(match_centre::attacksOf(&noTeam, &noTeam.clan));
}

TEST_F(MatchCentreTest, OnlyOurPlaysAndNamesOpenAPlayer)
{
    LiveWarTracker &t = tracker(matchWar(4));
    QStringList opened;
    MatchCentre::Options o = options();
    o.onOpenPlayer = [&](const LiveMember &m) { opened.append(m.name); };
    QWidget window;
    window.resize(460, 700);
    auto *centre = new MatchCentre(t, o, &window);
    centre->resize(420, centre->heightForWidth(420));
    window.show();
    QApplication::processEvents();
    // Newest first: play 4 (theirs) on top, play 3 (ours) below it.
    EXPECT_TRUE(centre->hitRect(MatchCentre::Hit::play, 3).isEmpty());
    // Hit::play takes the index in order of time, not the row on screen. Index 2 is the third
    // attack, made by our second member, Lobo 2.
    click(centre, centre->hitRect(MatchCentre::Hit::play, 2));
    EXPECT_EQ(opened, QStringList{"Lobo 2"});
    // Their play has no region of its own to ask for, so its place is found by going one row of 58
    // px up from ours.
    const QRectF theirs(centre->hitRect(MatchCentre::Hit::play, 2).translated(0, -58));
    QTest::mouseClick(centre, Qt::LeftButton, {}, theirs.center().toPoint());
    EXPECT_EQ(opened.size(), 1);

    click(centre, centre->tabRect(match_centre::kLineupTab));
    click(centre, centre->hitRect(MatchCentre::Hit::clanName, 0));
    EXPECT_EQ(opened.last(), QStringLiteral("Lobo 1"));

    // In the floating window nothing opens.
    centre->setOptions(options());
    // The regions follow the new options at once, without a sync() or a paint in between.
    EXPECT_TRUE(centre->hitRect(MatchCentre::Hit::clanName, 0).isEmpty());
}

TEST_F(MatchCentreTest, TheLineupPlaceholderLoadsWithForce)
{
    // Live reads now stay open in heldLive until the test resolves them, which lets it look at the
    // state during a load.
    source.holdLive = true;
    LiveWarTracker &t = tracker(std::nullopt);
    QWidget window;
    window.resize(460, 300);
    auto *centre = new MatchCentre(t, options(), &window);
    centre->resize(420, centre->heightForWidth(420));
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(centre->showsPlaceholder());
    // The start's own load is under way: no button while it runs.
    if (t.loading()) {
        EXPECT_TRUE(centre->hitRect(MatchCentre::Hit::load).isEmpty());
        // Ending the load without a war keeps the placeholder and brings back its button.
        source.heldLive.first().resolve(std::nullopt);
        QApplication::processEvents();
    }
    ASSERT_FALSE(t.loading());
    centre->grab();
    const int reads = source.liveReads;
    click(centre, centre->hitRect(MatchCentre::Hit::load));
    EXPECT_EQ(source.liveReads, reads + 1);
    // The tap asks for a forced read, as opposed to one that may do without the force flag.
    EXPECT_TRUE(source.liveForces.last());
    source.heldLive.last().resolve(std::nullopt);
    QApplication::processEvents();
}

// A paint runs what the last layout recorded: repaints lay nothing out, and each change (a new read
// of the tracker, a scroll, a tab, a language) lays the centre out once. A theme change repaints in
// the new colours without a layout.
TEST_F(MatchCentreTest, PaintsLayNothingOutAndEachChangeLaysItOutOnce)
{
    // Eight plays are three more than the list shows, so there is a thumb and room to scroll.
    LiveWarTracker &t = tracker(matchWar(8));
    QWidget window;
    window.resize(460, 700);
    MatchCentre::Options o = options();
    // Needed for the hit regions: without this callback the play looked up below would have none.
    o.onOpenPlayer = [](const LiveMember &) {};
    auto *centre = new MatchCentre(t, o, &window);
    centre->resize(420, centre->heightForWidth(420));
    window.show();
    QApplication::processEvents();
    ASSERT_EQ(centre->selectedTab(), match_centre::kPlaysTab);
    ASSERT_TRUE(centre->thumbVisible());

    // The counter only grows, so each step takes a new baseline and checks the difference.
    quint64 passes = centre->layoutPasses();
    for (int i = 0; i < 3; ++i) {
        centre->repaint();
        centre->repaint(centre->contentRect().toAlignedRect());
        (void)centre->grab();
    }
    EXPECT_EQ(centre->layoutPasses(), passes) << "paints lay nothing out";

    // Even a sync() that finds nothing new costs one layout, and no more than one.
    centre->sync();
    EXPECT_EQ(centre->layoutPasses(), passes + 1);

    // A scroll moves the rows' hit regions at once, before any paint.
    const QRectF before = centre->hitRect(MatchCentre::Hit::play, 6);
    passes = centre->layoutPasses();
    // One notch of the wheel, 120 units down, has to move the list by exactly one row.
    QWheelEvent wheel(QPointF(100, centre->contentRect().center().y()),
                      centre->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(centre, &wheel);
    EXPECT_EQ(centre->layoutPasses(), passes + 1);
    EXPECT_EQ(centre->scrollOffset(), match_centre::kPlayRowHeight);
    EXPECT_EQ(centre->hitRect(MatchCentre::Hit::play, 6),
              before.translated(0, -match_centre::kPlayRowHeight));

    passes = centre->layoutPasses();
    // Not the click() helper: it would move the animation on by 400, and the frames below could no
    // longer be checked one by one.
    QTest::mouseClick(centre, Qt::LeftButton, {},
                      centre->tabRect(match_centre::kLineupTab).center().toPoint());
    EXPECT_EQ(centre->layoutPasses(), passes + 1);
    passes = centre->layoutPasses();
    for (int frame = 0; frame < 4; ++frame) {
        AnimationDriver::advanceForTesting(50);
        QApplication::processEvents();
    }
    EXPECT_EQ(centre->layoutPasses(), passes) << "the tab's slide and fade only repaint";

    AppPalette::setPaintOverride(&AppPalette::dark());
    emit UiEvents::instance().paletteChanged();
    // Both pictures come from the same layout, so the colours must be taken from the palette when
    // painting and not kept from an earlier paint.
    const QImage dark = centre->grab().toImage();
    AppPalette::setPaintOverride(&AppPalette::light());
    emit UiEvents::instance().paletteChanged();
    const QImage light = centre->grab().toImage();
    AppPalette::setPaintOverride(nullptr);
    EXPECT_EQ(centre->layoutPasses(), passes);
    EXPECT_NE(dark, light);

    // The language is switched before the signal goes out, since the layout it causes reads the
    // texts at once.
    L10n::setLang("pt");
    emit UiEvents::instance().languageChanged();
    EXPECT_EQ(centre->layoutPasses(), passes + 1);
    EXPECT_EQ(centre->tabs().first().text(), QStringLiteral("Lances · 8"));
    L10n::setLang("en");
}

// A load that the service keeps waiting names the wait after a few seconds, in the language shown.
TEST_F(MatchCentreTest, ThePlaceholderSaysItWaitsForTheServerWhenALoadLasts)
{
    source.holdLive = true;
    LiveWarTracker &t = tracker(std::nullopt);
    QWidget window;
    window.resize(460, 300);
    auto *centre = new MatchCentre(t, options(), &window);
    centre->resize(420, centre->heightForWidth(420));
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(centre->showsPlaceholder());
    // The test needs a load in progress. If the tracker's start did not leave one running, it
    // begins one itself.
    if (!t.loading()) {
        auto load = t.load(true);
        QApplication::processEvents();
    }
    ASSERT_TRUE(t.loading());
    EXPECT_EQ(centre->placeholderText(), QStringLiteral("Loading players…"));
    // Stops one millisecond short of the limit, so the single step below proves the exact moment
    // of the change.
    scheduler.advance(WaitingLoader::kSayAfterMs - 1);
    EXPECT_EQ(centre->placeholderText(), QStringLiteral("Loading players…"));
    const quint64 passes = centre->layoutPasses();
    scheduler.advance(1);
    EXPECT_EQ(centre->placeholderText(), QStringLiteral("Waiting for the server…"));
    EXPECT_GT(centre->layoutPasses(), passes) << "the placeholder is laid out with its new word";
    // No event is processed between the switch and the check: the text is made in the current
    // language when it is asked for.
    L10n::setLang("pt");
    EXPECT_EQ(centre->placeholderText(), QStringLiteral("Aguardando o servidor…"));
    L10n::setLang("en");

    source.heldLive.last().resolve(std::nullopt);
    QApplication::processEvents();
    ASSERT_FALSE(t.loading());
    EXPECT_EQ(centre->placeholderText(), QStringLiteral("Load players"));
    EXPECT_FALSE(centre->hitRect(MatchCentre::Hit::load).isEmpty());

    // A new load starts its own wait.
    auto again = t.load(true);
    QApplication::processEvents();
    ASSERT_TRUE(t.loading());
    // The earlier load had already passed the limit. If its wait carried over, the server text
    // would show here from the start.
    EXPECT_EQ(centre->placeholderText(), QStringLiteral("Loading players…"));
    EXPECT_TRUE(centre->hitRect(MatchCentre::Hit::load).isEmpty());
    source.heldLive.last().resolve(std::nullopt);
    QApplication::processEvents();
}

TEST_F(MatchCentreTest, TheSheetIsPaintedInBothThemes)
{
    L10n::setLang("en");
    for (const bool dark : {false, true}) {
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        LiveWarTracker &t = tracker(matchWar(7));
        LiveCardForm form;
        form.onCompare = [] {};
        form.onOpenPlayer = [](const LiveMember &) {};
        LiveWarCard card(t, source, form);
        card.resize(460, card.heightForWidth(460));
        ASSERT_NE(card.matchCentre(), nullptr);
        // The card is never shown, so isVisible() would be false. isVisibleTo() tells whether the
        // centre would appear together with the card.
        EXPECT_TRUE(card.matchCentre()->isVisibleTo(&card));
        const QString theme = dark ? "dark" : "light";
        // What is checked is that the picture can be saved; its content is for a person to look
        // at.
        EXPECT_TRUE(card.grab().save(pictures() + "/card_plays_" + theme + ".png"));
        click(card.matchCentre(), card.matchCentre()->tabRect(match_centre::kLineupTab));
        EXPECT_TRUE(card.grab().save(pictures() + "/card_lineup_" + theme + ".png"));
        click(card.matchCentre(), card.matchCentre()->tabRect(match_centre::kCompareTab));
        EXPECT_TRUE(card.grab().save(pictures() + "/card_compare_" + theme + ".png"));
        // The last click left the compare tab remembered for this clan. Without the reset the dark
        // card would open on it, and its plays picture would show the wrong tab.
        resetLiveWarMemory();
    }
    AppPalette::setPaintOverride(nullptr);
}

} // namespace match_centre_test
