// The live board's memory: the grid fit, the squares and their visibility, the stored layout, the
// choice of view, maximise with its scroll offset, the focus rotation on the manual scheduler, and
// the feed.

#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "services/live/live_board_state.h"
#include "state/app_settings_state.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>

namespace live_board_state_test {

namespace {

// Entry end times and the manual clock both count from this instant, so ages and deadlines in the
// tests come out exact.
const QDateTime kStart(QDate(2026, 5, 10), QTime(12, 0));

// Builds a war that ends endsInSecs after kStart. A negative value gives one whose time has
// already passed, as the ended war in the news test uses with -60.
LiveEntry entry(const QString &clan, const QString &opponent, const QString &state = QStringLiteral("IN_WAR"),
                qint64 endsInSecs = 3600)
{
    LiveEntry e;
    e.name = QStringLiteral("Clan ") + clan;
    e.tag = QStringLiteral("#") + clan;
    e.war.state = state;
    // State and result start out equal. Tests that finish a war later change both together, so
    // that the two never disagree.
    e.war.result = state;
    e.war.opponentTag = QStringLiteral("#") + opponent;
    e.war.clanName = e.name;
    e.war.opponentName = QStringLiteral("Foe ") + opponent;
    e.war.date = kStart.addSecs(endsInSecs);
    e.war.teamSize = 15;
    return e;
}

// Asks the scanner's own function for the key, so expectations follow the key the app uses instead
// of spelling its format again.
QString keyOf(const LiveEntry &e)
{
    return live_scan::liveKeyOf(e);
}

// The key doubles as the text, so a feed item can be recognised by its key alone.
win_predictor::WarInsight insight(const QString &key)
{
    return win_predictor::WarInsight(key, win_predictor::InsightText(key), win_predictor::InsightSide::clan);
}

// A nullptr in the list stands for an empty square, which lets the tables write a whole layout in
// one line.
QList<LiveSlot> squares(std::initializer_list<const char *> keys)
{
    QList<LiveSlot> out;
    for (const char *k : keys)
        out.append(k ? LiveSlot(QString::fromUtf8(k)) : LiveSlot());
    return out;
}

// Runs a board on manual time with preferences held in memory. Member order matters: the clock
// comes before the scheduler and the overrides that refer to it, and since members are destroyed
// in reverse, both overrides end before the objects they point at.
class LiveBoardStateTest : public ::testing::Test {
protected:
    ManualClock clock{kStart};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};
    MemoryPreferencesStore prefs;
    // Boards read this flag through a callback, so a test can close or reopen the overlay while a
    // board is running.
    bool overlayOpen = true;
    LiveEntry a = entry("AAA", "A1");
    LiveEntry b = entry("BBB", "B1");
    LiveEntry c = entry("CCC", "C1");

    void SetUp() override
    {
        // The language and the insights setting are shared by the whole process. Both are set here
        // so that a test does not depend on what ran before it.
        L10n::setLang("en");
        AppSettingsState::liveInsights().setValue(true);
    }
    void TearDown() override { AppSettingsState::liveInsights().setValue(true); }

    // The board keeps a pointer to prefs and a callback that captures the fixture, so it must not
    // outlive the test. Stored layout is not read here: a test that wants it calls
    // loadLiveViewMode() itself.
    std::unique_ptr<LiveBoardState> board(const QList<LiveEntry> &entries)
    {
        auto s = std::make_unique<LiveBoardState>(&prefs);
        s->setOverlayOpen([this] { return overlayOpen; });
        s->setEntries(entries);
        return s;
    }

    // Focus on over A, B, C placed in three squares.
    std::unique_ptr<LiveBoardState> focusOnThree()
    {
        auto s = board({a, b, c});
        s->placeInSlot(0, keyOf(a));
        s->placeInSlot(1, keyOf(b));
        // A new board has two squares, so the third war needs one added before it can be placed.
        s->addSlot();
        s->placeInSlot(2, keyOf(c));
        // Focus goes on last, once the squares are filled, because the pool it rotates over comes
        // from them. It starts on A.
        s->setLiveAuto(true);
        return s;
    }
};

} // namespace

TEST(LiveBoardGridFit, FollowsTheTableAndLaysOutNothingWithoutUsableSpace)
{
    struct Case {
        int squares;
        qreal width, height;
        int columns, rows;
        qreal cellWidth, cellHeight, scale;
    };
    // Cells share what is left after gaps of 10 between them. Four squares in 1000x700 make 2x2,
    // so (1000 - 10) / 2 = 495 wide and (700 - 10) / 2 = 345 high. In 1380x225 they form one row,
    // (1380 - 30) / 4 = 337.5 wide, where two rows would leave a height of only 107.5.
    const Case cases[] = {
        {4, 1000, 700, 2, 2, 495, 345, 1.3},
        {4, 1380, 225, 4, 1, 337.5, 225, 1.0227},
        {5, 1200, 800, 3, 2, 393.33, 395, 1.2093},
        {2, 800, 600, 1, 2, 800, 295, 1.3},
        {1, 330, 215, 1, 1, 330, 215, 1.0},
        // Degenerate sizes: nothing laid out, scale 0.
        {4, 0, 700, 0, 0, 0, 0, 0},
        {4, 1000, 0, 0, 0, 0, 0, 0},
        {4, -50, 700, 0, 0, 0, 0, 0},
        {4, 1000, -1, 0, 0, 0, 0, 0},
        {12, 5, 5, 0, 0, 0, 0, 0}, // every cell would be negative
        {4, std::nan(""), 700, 0, 0, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.squares << " in " << k.width << "x" << k.height);
        const live_board::GridFit fit = live_board::gridFit(k.squares, k.width, k.height);
        EXPECT_EQ(fit.columns, k.columns);
        EXPECT_EQ(fit.rows, k.rows);
        // The tolerances match the digits written in the table: two decimals for the cell sizes,
        // four for the scale. An expected 393.33 therefore accepts the exact 393.333.
        EXPECT_NEAR(fit.cellWidth, k.cellWidth, 0.005);
        EXPECT_NEAR(fit.cellHeight, k.cellHeight, 0.005);
        EXPECT_NEAR(fit.scale, k.scale, 0.00005);
        // A NaN width must end as an empty fit with scale 0 and not leak into the scale.
        EXPECT_FALSE(std::isnan(fit.scale));
        EXPECT_GE(fit.scale, 0);
        EXPECT_EQ(fit.empty(), k.columns == 0);
        // There is one rectangle per square, not per grid position: five squares in a 3x2 grid
        // give five cells. An empty fit gives none.
        EXPECT_EQ(live_board::gridCells(fit, k.squares, k.width, k.height).size(), fit.empty() ? 0 : k.squares);
    }
}

TEST(LiveBoardGridFit, CellsFlowInCentredRows)
{
    // Three columns by two rows: each cell is (1200 - 20) / 3 = 393.33 wide. The lower row is 2 *
    // 393.33 + 10 = 796.67 wide, so it starts at (1200 - 796.67) / 2 = 201.67.
    const live_board::GridFit fit = live_board::gridFit(5, 1200, 800);
    const QList<QRectF> cells = live_board::gridCells(fit, 5, 1200, 800);
    ASSERT_EQ(cells.size(), 5);
    EXPECT_NEAR(cells[0].left(), 0, 1e-6);
    EXPECT_NEAR(cells[2].right(), 1200, 1e-6);
    EXPECT_NEAR(cells[1].left() - cells[0].right(), 10, 1e-6);
    EXPECT_NEAR(cells[3].top() - cells[0].bottom(), 10, 1e-6);
    // The second row holds two cells centred under the three above.
    const qreal rowWidth = cells[4].right() - cells[3].left();
    EXPECT_NEAR(cells[3].left(), (1200 - rowWidth) / 2, 1e-6);
    EXPECT_NEAR(cells[3].left() + rowWidth / 2, 600, 1e-6);
}

TEST(LiveBoardSlots, OperationsChangeACopyOfTheSquares)
{
    struct Case {
        const char *name;
        QList<LiveSlot> before;
        // The list is taken and returned by value, so each row works on its own copy and the
        // result is compared as a whole.
        std::function<QList<LiveSlot>(QList<LiveSlot>)> op;
        QList<LiveSlot> after;
    };
    const Case cases[] = {
        {"place swaps with the square holding the key", squares({"a", "b", "c"}),
         [](QList<LiveSlot> s) { return live_board::placeInSlot(s, 2, "a"); }, squares({"c", "b", "a"})},
        {"place onto an empty square leaves the source empty", squares({"a", nullptr, "c"}),
         [](QList<LiveSlot> s) { return live_board::placeInSlot(s, 1, "a"); }, squares({nullptr, "a", "c"})},
        {"place an unplaced war replaces the content", squares({"a", "b"}),
         [](QList<LiveSlot> s) { return live_board::placeInSlot(s, 1, "z"); }, squares({"a", "z"})},
        {"place on its own square changes nothing", squares({"a", "b"}),
         [](QList<LiveSlot> s) { return live_board::placeInSlot(s, 0, "a"); }, squares({"a", "b"})},
        {"clear empties the square", squares({"a", "b", "c"}),
         [](QList<LiveSlot> s) { return live_board::clearSlot(s, 1); }, squares({"a", nullptr, "c"})},
        {"remove moves the later squares up", squares({"a", nullptr, "c"}),
         [](QList<LiveSlot> s) { return live_board::removeSlot(s, 1); }, squares({"a", "c"})},
        {"add appends an empty square", squares({"a", "b"}),
         [](QList<LiveSlot> s) { return live_board::addSlot(s); }, squares({"a", "b", nullptr})},
        {"an index out of range changes nothing", squares({"a", "b"}),
         [](QList<LiveSlot> s) { return live_board::placeInSlot(live_board::removeSlot(s, 5), -1, "c"); },
         squares({"a", "b"})},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.op(k.before), k.after);
    }
}

TEST_F(LiveBoardStateTest, EmptySquaresShowOnlyWhileAWarIsUnplaced)
{
    const LiveEntry d = entry("DDD", "D1");
    // The squares read A, B, empty, C. With only A, B and C live, the empty one is hidden and
    // three remain.
    QList<LiveSlot> four = squares({nullptr, nullptr, nullptr, nullptr});
    four[0] = keyOf(a);
    four[1] = keyOf(b);
    four[3] = keyOf(c);
    QList<live_board::ShownSquare> shown = live_board::shownSquares(four, {a, b, c});
    ASSERT_EQ(shown.size(), 3);
    // The index is the position in the stored list, not among the shown squares: C is shown third
    // but still has index 3. Placing or clearing by the shown position would hit the wrong square.
    EXPECT_EQ(shown[2].index, 3);

    // D has no square, so the empty one at index 2 appears as a place to put it.
    shown = live_board::shownSquares(four, {a, b, c, d});
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[2].index, 2);
    EXPECT_FALSE(shown[2].entry.has_value());
    EXPECT_EQ(live_board::unplacedEntries(four, {a, b, c, d}), QList<LiveEntry>{d});

    // A square whose war left shows as empty, and its key stays.
    four[3] = QStringLiteral("#GONE|#X");
    shown = live_board::shownSquares(four, {a, b, c});
    // C lost its square to the departed key and is now unplaced, so both the empty square and the
    // one with the stale key are shown.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_FALSE(shown[3].entry.has_value());
}

TEST_F(LiveBoardStateTest, AddSquareIsOfferedWhileEveryWarIsPlacedAndSomeIsNotUpToTwelve)
{
    const QList<LiveEntry> five{a, b, c, entry("DDD", "D1"), entry("EEE", "E1")};
    auto s = board(five);
    // Two conditions must hold together: no square is free, and some war has no square. Here wars
    // are waiting, but both squares are still free.
    EXPECT_FALSE(s->mosaicCanAdd()); // two empty squares
    s->placeInSlot(0, keyOf(a));
    EXPECT_FALSE(s->mosaicCanAdd());
    s->placeInSlot(1, keyOf(b));
    EXPECT_TRUE(s->mosaicCanAdd());
    s->addSlot();
    EXPECT_EQ(s->liveSlots().size(), 3);
    EXPECT_FALSE(s->liveSlots()[2].has_value());
    // The added square is empty, and adding it places nothing: C, D and E are still waiting.
    EXPECT_EQ(live_board::unplacedEntries(s->liveSlots(), five).size(), 3);

    QList<LiveEntry> many;
    QList<LiveSlot> twelve;
    for (int i = 0; i < 13; ++i) {
        many.append(entry(QStringLiteral("K%1").arg(i), QStringLiteral("O%1").arg(i)));
        if (i < 12)
            twelve.append(keyOf(many.last()));
    }
    // Twelve full squares and a thirteenth war waiting: only the upper limit refuses. With eleven
    // squares the same war makes adding possible again.
    EXPECT_FALSE(live_board::mosaicCanAdd(twelve, many));
    twelve.removeLast();
    EXPECT_TRUE(live_board::mosaicCanAdd(twelve, many));
}

TEST_F(LiveBoardStateTest, LayoutSurvivesARestartAndBadStoredListsLoadAsTwoEmptySquares)
{
    {
        auto s = board({a, b, c});
        s->placeInSlot(0, keyOf(b));
        s->addSlot();
        s->placeInSlot(2, keyOf(a));
        s->toggleLiveMaximize(keyOf(c));
        // Lets the event loop finish pending writes before the board goes away and the store
        // restarts.
        QCoreApplication::processEvents();
    }
    prefs.restart();
    // An empty square is stored as an empty string, so the later squares keep their positions when
    // the list is read back.
    EXPECT_EQ(prefs.persistedValue(LiveBoardState::kSlotsKey),
              PreferencesValue(QStringList{keyOf(b), QString(), keyOf(a)}));
    {
        auto s = board({a, b, c});
        s->loadLiveViewMode();
        EXPECT_EQ(s->liveSlots(), (QList<LiveSlot>{keyOf(b), std::nullopt, keyOf(a)}));
        EXPECT_EQ(s->maximizedKey(), keyOf(c));
        EXPECT_FALSE(s->liveAuto());
        // Restoring from maximise must remove the stored key, not leave an old one that would
        // maximise the war again after the next start.
        s->toggleLiveMaximize(std::nullopt);
        s->setLiveAuto(true);
        QCoreApplication::processEvents();
    }
    prefs.restart();
    EXPECT_FALSE(prefs.contains(LiveBoardState::kMaxKey));
    EXPECT_EQ(prefs.getBool(LiveBoardState::kAutoKey), true);

    struct Case {
        const char *name;
        QStringList stored;
        QList<LiveSlot> loaded;
    };
    // Thirteen entries is one more than the board allows. The whole list is then refused, not cut
    // to twelve, and a list with a single entry is refused in the same way.
    QStringList thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.append(QStringLiteral("#K%1|#O").arg(i));
    const QList<LiveSlot> twoEmpty{std::nullopt, std::nullopt};
    // In the last row the second "#A|#B" turns into an empty square instead of being dropped, so
    // the list keeps its length of four and a war never sits in two squares.
    const Case cases[] = {
        {"13 strings", thirteen, twoEmpty},
        {"one string", {"#A|#B"}, twoEmpty},
        {"twelve strings", thirteen.mid(0, 12), live_board::slotsFromStored(thirteen.mid(0, 12))},
        {"a duplicated key keeps the first", {"#A|#B", "#C|#D", "#A|#B", ""},
         {QStringLiteral("#A|#B"), QStringLiteral("#C|#D"), std::nullopt, std::nullopt}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        prefs.seed(LiveBoardState::kSlotsKey, k.stored);
        prefs.seed(LiveBoardState::kMaxKey, QString());
        // Each case gets a new board, so what an earlier case loaded cannot show up in the next.
        auto s = board({a});
        s->loadLiveViewMode();
        EXPECT_EQ(s->liveSlots(), k.loaded);
        EXPECT_FALSE(s->maximizedKey().has_value()); // the empty string reads as none
    }
    EXPECT_EQ(live_board::slotsFromStored(thirteen.mid(0, 12)).size(), 12);
}

TEST_F(LiveBoardStateTest, FailingReadsAndWritesKeepTheLayoutInMemory)
{
    auto s = board({a, b});
    s->placeInSlot(1, keyOf(a));
    // A failed read must not be taken for an empty store, which would reset the squares the user
    // has already arranged.
    prefs.setFailReads(true);
    s->loadLiveViewMode();
    EXPECT_EQ(s->liveSlots(), (QList<LiveSlot>{std::nullopt, keyOf(a)}));
    prefs.setFailReads(false);
    // The square changes in memory whether or not the write succeeds. The event loop runs before
    // the check so that a late failure would still show.
    prefs.setFailWrites(true);
    s->placeInSlot(0, keyOf(b));
    QCoreApplication::processEvents();
    EXPECT_EQ(s->liveSlots(), (QList<LiveSlot>{keyOf(b), keyOf(a)}));
}

TEST_F(LiveBoardStateTest, ViewFollowsEntriesFocusAndTheMaximisedKey)
{
    auto s = board({});
    EXPECT_EQ(s->liveView(), LiveView::none);
    EXPECT_EQ(s->viewIdentity(), QString());

    // Both a maximised key and focus are stored, so the steps below show which one wins as the
    // entries change.
    prefs.seed(LiveBoardState::kMaxKey, keyOf(a));
    prefs.seed(LiveBoardState::kAutoKey, true);
    s->loadLiveViewMode();
    s->setEntries({a});
    // A lone war is shown as single even though its key is also the maximised one: the number of
    // entries is looked at first.
    EXPECT_EQ(s->liveView(), LiveView::single);
    EXPECT_EQ(s->viewIdentity(), QStringLiteral("one|") + keyOf(a));

    s->setEntries({a, b});
    // With two wars the maximised key takes precedence over focus, which is still on.
    EXPECT_EQ(s->liveView(), LiveView::maximized);
    EXPECT_EQ(s->viewIdentity(), QStringLiteral("max|") + keyOf(a));
    EXPECT_FALSE(s->liveMosaicFits());

    // A stored key of no current war is ignored and kept.
    s->setEntries({b, c});
    // A has left, so its key matches nothing and focus takes over. The key stays, so A can be
    // maximised again if it returns.
    EXPECT_EQ(s->liveView(), LiveView::focus);
    EXPECT_EQ(s->maximizedKey(), keyOf(a));

    s->setLiveAuto(false);
    EXPECT_FALSE(s->maximizedKey().has_value()); // every switch clears it
    EXPECT_EQ(s->liveView(), LiveView::mosaic);
    EXPECT_TRUE(s->liveMosaicFits());
}

TEST_F(LiveBoardStateTest, RestoringReturnsToTheRememberedScrollOffsetClampedToTheExtent)
{
    auto s = board({a, b});
    qreal offset = 420;
    qreal extent = 900;
    QList<qreal> jumps;
    // The callbacks capture by reference: the board sees later changes to offset and extent, and
    // its own jumps move offset just as a real scroll area would.
    s->setLiveScroll(LiveScrollPosition{[&] { return offset; }, [&] { return extent; },
                                        [&](qreal to) { jumps.append(to); offset = to; }});
    s->toggleLiveMaximize(keyOf(a));
    EXPECT_TRUE(jumps.isEmpty()); // after the frame
    // The jump is queued on the scheduler, because the view has to be rebuilt before its new
    // scroll range can be used.
    scheduler.runDue();
    EXPECT_EQ(jumps, QList<qreal>{0});
    s->toggleLiveMaximize(std::nullopt);
    scheduler.runDue();
    // The offset of 420 was noted on maximising, before the jump to 0 overwrote it.
    EXPECT_EQ(jumps.last(), 420);

    s->toggleLiveMaximize(keyOf(b));
    scheduler.runDue();
    extent = 300; // the board got shorter meanwhile
    s->toggleLiveMaximize(std::nullopt);
    scheduler.runDue();
    // 420 was remembered again, but the board now scrolls only to 300, so the smaller of the two
    // is used.
    EXPECT_EQ(jumps.last(), 300);
}

TEST_F(LiveBoardStateTest, FocusRotatesEveryFifteenSecondsOnlyWhileTheOverlayIsOpen)
{
    auto s = focusOnThree();
    EXPECT_EQ(s->focusKey(), keyOf(a));
    QStringList shown{*s->focusKey()};
    for (int i = 0; i < 3; ++i) {
        // Stops one millisecond short of the step, then takes the last one, which pins the
        // interval to exactly 15000 ms.
        scheduler.advance(14999);
        EXPECT_EQ(s->focusKey(), QStringList({keyOf(a), keyOf(b), keyOf(c)})[i]);
        scheduler.advance(1);
        shown.append(*s->focusKey());
    }
    EXPECT_EQ(shown, (QStringList{keyOf(a), keyOf(b), keyOf(c), keyOf(a)}));

    overlayOpen = false;
    // Three steps fall due while the overlay is closed. None moves the focus, but the timer goes
    // on, so rotation resumes without being started again.
    scheduler.advance(45000);
    EXPECT_EQ(s->focusKey(), keyOf(a));
    EXPECT_TRUE(s->focusTimerRunning()); // the step repeats every 15 s
    overlayOpen = true;
    scheduler.advance(15000);
    EXPECT_EQ(s->focusKey(), keyOf(b));

    s->setLiveAuto(false);
    EXPECT_FALSE(s->focusTimerRunning());
    scheduler.advance(60000);
    // Switching off stops the timer but keeps the last key, and nothing may stay queued on the
    // scheduler.
    EXPECT_EQ(s->focusKey(), keyOf(b));
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(LiveBoardStateTest, NewsJumpsToItsWarForTwentyFiveSeconds)
{
    auto s = focusOnThree();
    ASSERT_EQ(s->focusKey(), keyOf(a));
    scheduler.advance(5000);
    // The news arrives 5 s into A's turn, with A's own step due 10 s later. That step must be
    // replaced, or it would cut B's 25 s short.
    s->addLiveFeed(keyOf(b), live_board::warTitle(b), {insight("lead|1")});
    EXPECT_EQ(s->focusKey(), keyOf(b));
    scheduler.advance(24999);
    EXPECT_EQ(s->focusKey(), keyOf(b));
    scheduler.advance(1);
    EXPECT_EQ(s->focusKey(), keyOf(c));

    // A pick outside the rotation leaves focusKey on it; the view shows the first, the next step
    // starts from the list's start.
    const LiveEntry ended = entry("ZZZ", "Z1", QStringLiteral("WIN"), -60);
    s->setEntries({a, b, c, ended});
    s->autoShow(keyOf(ended), live_board::kNewsMs);
    EXPECT_EQ(s->focusKey(), keyOf(ended));
    // The ended war is not among A, B and C, so it cannot be drawn. The view falls back to the
    // first of the pool while focusKey keeps the pick.
    EXPECT_EQ(s->focusShown(), keyOf(a));
    scheduler.advance(25000);
    EXPECT_EQ(s->focusKey(), keyOf(a));
}

TEST_F(LiveBoardStateTest, FocusEndsWhenThePoolHasNoWarInBattleOrPreparation)
{
    // Squares holding only wars that left: the pool is empty and focus switches off.
    {
        auto s = board({a, b});
        // One square holds a key, so the pool is limited to placed wars, and that war is gone.
        // Unlike a board with only empty squares, it does not fall back to all live wars.
        s->placeInSlot(0, QStringLiteral("#OLD|#X"));
        s->setLiveAuto(true);
        EXPECT_FALSE(s->liveAuto());
        EXPECT_FALSE(s->focusTimerRunning());
    }
    // Empty squares: every live war is in the pool.
    {
        auto s = board({a, b});
        EXPECT_EQ(s->focusPool(), (QList<LiveEntry>{a, b}));
    }
    // Preparation only: they rotate; once over, focus ends at the next step.
    const LiveEntry p1 = entry("P1", "Q1", QStringLiteral("PREPARATION"));
    const LiveEntry p2 = entry("P2", "Q2", QStringLiteral("PREPARATION"));
    auto s = board({p1, p2});
    s->setLiveAuto(true);
    EXPECT_EQ(s->focusKey(), keyOf(p1));
    scheduler.advance(15000);
    EXPECT_EQ(s->focusKey(), keyOf(p2));
    LiveEntry over1 = p1, over2 = p2;
    over1.war.state = over1.war.result = QStringLiteral("WIN");
    over2.war.state = over2.war.result = QStringLiteral("LOSE");
    s->setEntries({over1, over2});
    // New entries alone do not end focus: the pool is looked at again when the 15 s step fires,
    // and it then finds no war in battle or preparation.
    scheduler.advance(15000);
    EXPECT_FALSE(s->liveAuto());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(LiveBoardStateTest, FocusSwitchesOffAtTheNextStepWhenItsWarsLeave)
{
    auto s = board({a, b});
    s->setLiveAuto(true);
    s->setEntries({});
    // Focus outlasts the empty list until its next step, so a list that is empty only for a moment
    // does not switch it off.
    EXPECT_TRUE(s->liveAuto());
    scheduler.advance(15000);
    EXPECT_FALSE(s->liveAuto());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(LiveBoardStateTest, SwipeNeedsThreeHundredPixelsPerSecondAndWraps)
{
    auto s = board({a, b, c});
    const QStringList keys{keyOf(a), keyOf(b), keyOf(c)};
    struct Case {
        QString current;
        qreal velocity;
        std::optional<QString> selected;
        int direction;
    };
    // A positive velocity goes to the previous war with direction -1, a negative one to the next
    // with direction 1. Exactly 300 counts. A refused swipe selects nothing and leaves the
    // direction as it was.
    const Case cases[] = {
        {keyOf(b), 299, std::nullopt, 1},
        {keyOf(b), -299.99, std::nullopt, 1},
        {keyOf(b), 300, keyOf(a), -1},
        {keyOf(b), -300, keyOf(c), 1},
        {keyOf(a), 300, keyOf(c), -1}, // from the first to the right: the last
        {keyOf(c), -800, keyOf(a), 1},
        {QStringLiteral("#NOPE|#X"), 900, std::nullopt, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.current.toStdString() << " at " << k.velocity);
        // The board is shared by all cases, so the direction is reset first. Otherwise an earlier
        // -1 would hide whether a refused swipe had touched it.
        s->setFocusDirection(1);
        std::optional<QString> picked;
        const bool moved = s->swipe(keys, k.current, k.velocity, [&](const QString &key) { picked = key; });
        EXPECT_EQ(moved, k.selected.has_value());
        EXPECT_EQ(picked, k.selected);
        EXPECT_EQ(s->focusDirection(), k.direction);
    }
    // With one war there is nowhere to go. The callback is empty, so the swipe has to be refused
    // before it is called.
    EXPECT_FALSE(s->swipe({keyOf(a)}, keyOf(a), 5000, {}));
}

TEST_F(LiveBoardStateTest, FeedKeepsThirtyNewestItemsAndShowsThemForThreeMinutes)
{
    auto s = board({a, b});
    s->addLiveFeed(keyOf(a), "A", {insight("first|1"), insight("second|1")});
    ASSERT_EQ(s->liveFeed().size(), 2);
    EXPECT_EQ(s->liveFeed()[0].insight.key(), QStringLiteral("second|1")); // the last of a delivery first
    EXPECT_EQ(s->liveFeed()[0].title, QStringLiteral("A"));
    EXPECT_EQ(s->liveFeed()[0].at, kStart);

    // The 2 items above plus 29 make 31, one over the limit, so the oldest, "first|1", drops out.
    // Item n|i arrives at kStart + (i + 1) s.
    for (int i = 0; i < 29; ++i) {
        clock.advance(1000);
        s->addLiveFeed(keyOf(b), "B", {insight(QStringLiteral("n|%1").arg(i))});
    }
    ASSERT_EQ(s->liveFeed().size(), 30);
    EXPECT_EQ(s->liveFeed().last().insight.key(), QStringLiteral("second|1"));
    s->addLiveFeed(keyOf(b), "B", {insight("n|29")});
    ASSERT_EQ(s->liveFeed().size(), 30);
    EXPECT_EQ(s->liveFeed().last().insight.key(), QStringLiteral("n|0"));

    // The first items came at kStart + 1 s .. ; at kStart + 181 s the one of +1 s is 180 s old.
    clock.set(kStart.addSecs(181));
    const QList<LiveFeedItem> visible = s->feedFor();
    // n|0 came at +1 s and is exactly 180 s old, which is already too old. The other 29 of the 30
    // stay visible.
    EXPECT_EQ(visible.size(), 29);
    EXPECT_EQ(visible.first().insight.key(), QStringLiteral("n|29"));
    for (const LiveFeedItem &item : visible)
        EXPECT_LT(item.at.msecsTo(clock.now()), 180000);

    // Items of a war whose time has passed leave the view.
    LiveEntry endedB = b;
    // The end at +100 s lies before the clock's +181 s. A's two items have already fallen out of
    // the thirty, so hiding B's leaves nothing.
    endedB.war.date = kStart.addSecs(100);
    s->setEntries({a, endedB});
    EXPECT_TRUE(s->feedFor().isEmpty());
}

TEST_F(LiveBoardStateTest, AlertsOffAddsNothingAndEmptiesTheFeed)
{
    auto s = board({a});
    s->addLiveFeed(keyOf(a), "A", {insight("x|1")});
    ASSERT_EQ(s->liveFeed().size(), 1);
    int rebuilds = 0;
    QObject::connect(s.get(), &LiveBoardState::changed, [&] { ++rebuilds; });
    // Switching alerts off acts on the existing board at once: the feed is emptied and views are
    // told once, not once per item removed.
    AppSettingsState::liveInsights().setValue(false);
    EXPECT_TRUE(s->liveFeed().isEmpty());
    EXPECT_EQ(rebuilds, 1);
    s->addLiveFeed(keyOf(a), "A", {insight("y|1")});
    EXPECT_TRUE(s->liveFeed().isEmpty());
}

TEST_F(LiveBoardStateTest, ScanDropsSquaresOfWarsThatLeftAndEndsAFinishedFocus)
{
    auto s = board({a, b, c});
    s->placeInSlot(0, keyOf(a));
    s->placeInSlot(1, keyOf(b));
    s->addSlot();
    // B's square is removed, not just emptied, and the free one moves up: A, B, empty becomes A,
    // empty.
    s->applyScan({a, c});
    EXPECT_EQ(s->liveSlots(), (QList<LiveSlot>{keyOf(a), std::nullopt}));
    QCoreApplication::processEvents();
    EXPECT_EQ(prefs.getStringList(LiveBoardState::kSlotsKey), (QStringList{keyOf(a), QString()}));

    // Removing A's square would leave one, so the board is filled up again to its minimum of two.
    s->applyScan({c});
    EXPECT_EQ(s->liveSlots(), (QList<LiveSlot>{std::nullopt, std::nullopt}));

    // Focus over squares whose wars are all over switches off.
    LiveEntry overC = c;
    overC.war.state = overC.war.result = QStringLiteral("WIN");
    s->setLiveAuto(true);
    ASSERT_TRUE(s->liveAuto());
    // A scan ends a finished focus at once, without the scheduler moving, whereas setEntries()
    // leaves that to the next step.
    s->applyScan({overC});
    EXPECT_FALSE(s->liveAuto());
}

TEST(LiveBoardResult, EndedWarsGetABadgeByStarsThenDestruction)
{
    L10n::setLang("en");
    // Builds only the fields the badge depends on: state, stars and destruction of both sides.
    const auto war = [](const char *state, qint64 stars, qint64 foeStars, double pct, double foePct) {
        LiveWar w;
        w.state = state;
        w.clan.stars = stars;
        w.opponent.stars = foeStars;
        w.clan.destructionPercentage = pct;
        w.opponent.destructionPercentage = foePct;
        return w;
    };
    using live_board::ResultBadge;
    using live_board::ResultTone;
    EXPECT_EQ(live_board::liveResult(std::nullopt), std::nullopt);
    EXPECT_EQ(live_board::liveResult(war("inWar", 9, 1, 0, 0)), std::nullopt);
    // Stars decide alone when they differ: 9 against 8 wins even with 0 against 99 percent.
    // Destruction counts only on equal stars, as with 71.5 against 70 below.
    EXPECT_EQ(live_board::liveResult(war("warEnded", 9, 8, 0, 99)), (ResultBadge{"Victory", ResultTone::good}));
    EXPECT_EQ(live_board::liveResult(war("warEnded", 8, 9, 99, 0)), (ResultBadge{"Defeat", ResultTone::bad}));
    EXPECT_EQ(live_board::liveResult(war("warEnded", 8, 8, 71.5, 70)), (ResultBadge{"Victory", ResultTone::good}));
    EXPECT_EQ(live_board::liveResult(war("warEnded", 8, 8, 70, 70)), (ResultBadge{"Draw", ResultTone::neutral}));
    // The label is looked up when the badge is made, so a language change shows in the next call.
    L10n::setLang("pt");
    EXPECT_EQ(live_board::liveResult(war("warEnded", 8, 9, 0, 0))->label, QStringLiteral("Derrota"));
    L10n::setLang("es");
    EXPECT_EQ(live_board::liveResult(war("warEnded", 8, 8, 0, 0))->label, QStringLiteral("Empate"));
    // The language outlives the test, and this one has no fixture to reset it.
    L10n::setLang("en");
}

TEST_F(LiveBoardStateTest, TitleFallsBackToTheEntryNameAndDropsABlankOpponent)
{
    LiveEntry e = entry("AAA", "A1");
    EXPECT_EQ(live_board::warTitle(e), QStringLiteral("Clan AAA x Foe A1"));
    // Names of spaces only count as missing. The clan side then uses the entry's own name, and a
    // blank opponent takes the " x " separator with it.
    e.war.clanName = "  ";
    e.name = "Saved";
    e.war.opponentName = " ";
    EXPECT_EQ(live_board::warTitle(e), QStringLiteral("Saved"));
}

TEST_F(LiveBoardStateTest, TickMovesOnlyWhenStarsChange)
{
    auto s = board({a});
    LiveWar w;
    w.clan.stars = 3;
    // With no earlier war to compare against, the first stars to arrive count as a change.
    s->noteLiveWar(std::nullopt, w);
    EXPECT_EQ(s->liveTick(), 1);
    LiveWar same = w;
    same.clan.destructionPercentage = 50;
    // Only destruction differs here, so the tick stays at 1. Stars on either side move it, as the
    // opponent's two do below.
    s->noteLiveWar(w, same);
    EXPECT_EQ(s->liveTick(), 1);
    LiveWar more = w;
    more.opponent.stars = 2;
    s->noteLiveWar(w, more);
    EXPECT_EQ(s->liveTick(), 2);
}

} // namespace live_board_state_test
