// The live board's views offscreen: the mosaic's squares and their controls under real events, a
// dropped live key swapping two squares with the cards (and their trackers) kept, the grid without
// usable space, the focus view's stack and swipe, the feed bar, and pictures in both themes.

#include "core/app_lifecycle.h"
#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "services/live/live_board_state.h"
#include "services/live/live_war_tracker.h"
#include "services/live/war_pair_stats.h"
#include "state/app_settings_state.h"
#include "support/fake_live_source.h"
#include "ui/design/animation.h"
#include "ui/design/app_palette.h"
#include "ui/design/hub.h"
#include "ui/design/ui_events.h"
#include "ui/design/window_compositing.h"
#include "ui/live/live_feed_bar.h"
#include "ui/live/live_focus_view.h"
#include "ui/live/live_headline.h"
#include "ui/live/live_mosaic.h"
#include "ui/live/live_mosaic_view.h"
#include "ui/live/live_war_card.h"
#include "ui/widgets/region_focus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPalette>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace live_mosaic_test {

namespace {

using testsupport::FakeLiveSource;

// Runs the board's widgets against one LiveBoardState and checks both directions between them. A
// test puts entries and slots into the state; the views then build their cards through
// cardFactory(), which gives each card a tracker of its own, and their strip through headlines().
// Clicks, drops, swipes and keys go to the widgets, and the result is read from the state again.
// Many changes reach the widgets through posted events, so settle() usually stands between an
// action and the next look. The live wars that cards start with come from `lives`, which has to be
// filled before the cards are built.
const QDateTime kStart(QDate(2026, 5, 10), QTime(12, 0, 0));

// Tags are made from the first three letters, "Lobos do Norte" giving "#LOB", so two names that
// begin alike would share a tag. The war's date lies three hours after kStart, which leaves it
// running for the length of a test.
LiveEntry mosaicEntry(const QString &clan, const QString &opponent, const QString &state = QStringLiteral("IN_WAR"))
{
    LiveEntry e;
    e.name = clan;
    e.tag = QStringLiteral("#") + clan.left(3).toUpper();
    e.war.state = state;
    e.war.result = state;
    e.war.opponentTag = QStringLiteral("#") + opponent.left(3).toUpper();
    e.war.clanName = clan;
    e.war.opponentName = opponent;
    e.war.date = kStart.addSecs(3 * 3600);
    e.war.teamSize = 5;
    e.war.modality = QStringLiteral("ESPORT");
    return e;
}

// Builds the live side of an entry, with the same tags and names so that the two belong together.
// Destruction follows the stars at 20 points each, so the side with more stars is ahead in both.
// The ten members have not attacked; tests that need attacks add them afterwards.
LiveWar mosaicLive(const LiveEntry &e, qint64 stars, qint64 foeStars)
{
    LiveWar w;
    // The entry and the live war spell the state differently, "PREPARATION" against "preparation",
    // so it is mapped here.
    w.state = e.war.isPreparation() ? QStringLiteral("preparation") : QStringLiteral("inWar");
    w.teamSize = 5;
    w.attacksPerMember = 2;
    w.clan.tag = e.tag;
    w.clan.name = e.war.clanName;
    w.opponent.tag = e.war.opponentTag;
    w.opponent.name = e.war.opponentName;
    w.clan.stars = stars;
    w.opponent.stars = foeStars;
    w.clan.destructionPercentage = 20.0 * double(stars);
    w.opponent.destructionPercentage = 20.0 * double(foeStars);
    w.dataAt = kStart;
    w.nextDataAt = kStart.addSecs(60);
    w.endTime = e.war.date;
    for (int i = 0; i < 5; ++i) {
        w.clan.members.append(LiveMember{QStringLiteral("#C%1").arg(i), 15, QStringLiteral("c%1").arg(i), i + 1, {}});
        w.opponent.members.append(LiveMember{QStringLiteral("#O%1").arg(i), 15, QStringLiteral("o%1").arg(i), i + 1, {}});
    }
    return w;
}

win_predictor::WarInsight mosaicInsight(const QString &key, const QString &text, win_predictor::InsightSide side)
{
    return win_predictor::WarInsight(key, win_predictor::InsightText(text), side);
}

// Holds all that the cards refer to. Boards and views are locals of the test bodies, so they go
// before these members do. Among the members, the trackers go before the source they read from,
// and the overrides before the clock and scheduler they point at.
class LiveMosaicTest : public ::testing::Test {
protected:
    ManualClock clock{kStart};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};
    MemoryPreferencesStore prefs;
    FakeLiveSource source;
    // Owns the trackers, as the cards hold only references. Nothing is removed during a test, so a
    // card built earlier never loses its tracker.
    std::map<QString, std::unique_ptr<LiveWarTracker>> trackers;
    // Live wars by live key. A war missing here gives a card that starts without live data.
    QMap<QString, LiveWar> lives;
    // A log of the factory's calls in order, with the mode asked for. It tells a card that was
    // moved from one that was built again.
    QList<std::pair<QString, LiveCardMode>> built;
    // Takes a pointer to `prefs`, which is therefore declared earlier and outlives it.
    LiveBoardState state{&prefs};
    // Theme and language are read here, before SetUp sets English, so that TearDown can give both
    // back to the tests that follow.
    bool wasLight = PaletteFlag::isLight();
    QString wasLang = L10n::lang();

    const LiveEntry a = mosaicEntry("Lobos do Norte", "Tempestade Rubra");
    const LiveEntry b = mosaicEntry("Corvos de Aço", "Dragões Azuis");
    const LiveEntry c = mosaicEntry("Falcões", "Titãs do Sul");
    // The one war in preparation; the other three are in battle.
    const LiveEntry d = mosaicEntry("Ursos Pardos", "Lanças", QStringLiteral("PREPARATION"));

    void SetUp() override
    {
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(true);
        AppSettingsState::liveInsights().setValue(true);
        // These statistics are shared by the whole process, so they are cleared before and after
        // each test.
        WarPairStats::reset();
        L10n::setLang("en");
        // Tells the state that its overlay is open for the whole test.
        state.setOverlayOpen([] { return true; });
    }

    void TearDown() override
    {
        // The state is disposed of first and the event queue emptied next, so that what is still
        // posted runs while the manual clock and scheduler are in place.
        state.dispose();
        QApplication::processEvents();
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(false);
        WarPairStats::reset();
        PaletteFlag::setLight(wasLight);
        L10n::setLang(wasLang);
    }

    LiveWarTracker &trackerFor(const LiveEntry &e)
    {
        const QString key = live_scan::liveKeyOf(e);
        // The map's size is read before the new slot is added, so every call gets a fresh suffix:
        // a first card might have "...0" and the next "...1". A war shown by two views therefore
        // has two trackers, and building the second leaves the first alone.
        auto &slot = trackers[key + QString::number(trackers.size())];
        LiveCardParams p;
        p.war = e.war;
        p.clanName = e.name;
        p.clanTag = e.tag;
        // Without an entry in `lives` initialLive stays unset, which is how a test gets a card
        // before its first live war.
        if (lives.contains(key))
            p.initialLive = lives.value(key);
        LiveEngines engines = LiveEngines::real();
        // Predict and diff return nothing, so feed items come only from what a test adds itself.
        engines.predict = [](const LiveWar &, const AttackHistory &) { return std::optional<win_predictor::WinChance>{}; };
        engines.diff = [](auto &&...) { return QList<win_predictor::WarInsight>{}; };
        slot = std::make_unique<LiveWarTracker>(p, source, engines);
        slot->start();
        return *slot;
    }

    // Real cards over trackers, as the board's factory makes them.
    LiveCardFactory cardFactory()
    {
        // The closure captures the fixture, so it must not be used after the test. Cards in the
        // mosaic are compact, the maximized and the focus view share the large form, and a single
        // war gets neither flag.
        return [this](const LiveEntry &e, LiveCardMode mode) -> QWidget * {
            built.append({live_scan::liveKeyOf(e), mode});
            LiveCardForm form;
            form.compact = mode == LiveCardMode::compact;
            form.maximized = mode == LiveCardMode::maximized || mode == LiveCardMode::focus;
            // The card is made without a parent; the view that asked for it takes it in.
            return new LiveWarCard(trackerFor(e), source, form);
        };
    }

    // The score lines of the wars in battle, from the live wars the cards start with.
    QList<LiveScore> scoresOf(const QList<LiveEntry> &entries) const
    {
        QList<LiveScore> out;
        for (const LiveEntry &e : entries) {
            const QString key = live_scan::liveKeyOf(e);
            // Wars in preparation and wars without live data have no score line.
            if (e.war.isInWar() && lives.contains(key))
                out.append(LiveScore{e.war.clanName, e.war.opponentName, lives[key].opponent.stars,
                                     lives[key].clan.stars});
        }
        return out;
    }

    // The real headline strip, as the board's factory makes it.
    LiveHeadlineFactory headlines()
    {
        // Returning null means there is nothing to show, and the bar hides on it. An existing
        // strip is given the new config instead of being replaced, so its place in the rotation
        // and its highlight are not lost with each rebuild.
        return [this](const QList<LiveFeedItem> &items, bool withScores, std::function<void(const QString &)> onOpen,
                      QWidget *existing) -> QWidget * {
            const QList<LiveScore> scores = withScores ? scoresOf(state.entries()) : QList<LiveScore>{};
            if (items.isEmpty() && scores.isEmpty())
                return nullptr;
            // A cast from null gives null, so a first build and a foreign widget both end in a new
            // strip.
            auto *strip = qobject_cast<LiveHeadline *>(existing);
            if (!strip)
                strip = new LiveHeadline;
            strip->setConfig(LiveHeadline::Config{items, std::move(onOpen), true, scores});
            return strip;
        };
    }

    void place(const QList<LiveEntry> &entries)
    {
        // The entries go in first, so that the state knows the wars before their keys are placed.
        state.setEntries(entries);
        // The board starts with two slots, so this adds some only for three wars or more. Each
        // addSlot has to add one or the loop would not end.
        while (state.liveSlots().size() < entries.size())
            state.addSlot();
        for (int i = 0; i < entries.size(); ++i)
            state.placeInSlot(i, live_scan::liveKeyOf(entries[i]));
    }

    // Runs the events that are posted by now; it does not wait for timers, which belong to the
    // manual scheduler.
    static void settle() { QApplication::processEvents(); }

    static QString pictures()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-live-board"));
        QDir().mkpath(dir);
        return dir;
    }

    static void save(QWidget &w, const QString &name)
    {
        // The check is that the picture could be written; its content is left to the eye.
        EXPECT_TRUE(w.grab().save(pictures() + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    // Sends enter, move and drop straight to the widget, in the order a real drag would. An ASSERT
    // in here ends only this helper, not the test that called it, so the callers check the result
    // for themselves.
    static void dropOn(QWidget *target, const QString &key)
    {
        QMimeData mime;
        mime.setData(live_mosaic::kLiveKeyMime, key.toUtf8());
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Qt offers the move and the drop only to a widget that accepted the enter, so a refusal
        // here makes the rest pointless.
        ASSERT_TRUE(enter.isAccepted());
        QDragMoveEvent move(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        ASSERT_TRUE(drop.isAccepted());
    }
};

} // namespace

TEST_F(LiveMosaicTest, DroppedLiveKeySwapsTwoSquaresAndTheCardsKeepTheirTrackers)
{
    place({a, b, c});
    LiveMosaicBoard board(state, cardFactory());
    board.resize(1000, 700);
    board.show();
    settle();
    ASSERT_EQ(board.squares().size(), 3);
    const QString ka = live_scan::liveKeyOf(a), kc = live_scan::liveKeyOf(c);
    // The card pointers are taken before the drop, since the test is about the same two objects
    // changing places.
    auto *cardA = qobject_cast<LiveWarCard *>(board.squareOfSlot(0)->card());
    auto *cardC = qobject_cast<LiveWarCard *>(board.squareOfSlot(2)->card());
    ASSERT_TRUE(cardA && cardC);
    const int cardsBuilt = int(built.size());

    dropOn(board.squareOfSlot(2), ka);
    settle();
    // A dropped war and the one already in the target square trade slots: {a, b, c} becomes {c, b,
    // a}, and b is not touched.
    EXPECT_EQ(state.liveSlots(), (QList<LiveSlot>{kc, live_scan::liveKeyOf(b), ka}));
    EXPECT_EQ(board.squareOfSlot(2)->card(), cardA);
    EXPECT_EQ(board.squareOfSlot(0)->card(), cardC);
    // The card must really have moved to the other square as a child widget, not just be reported
    // by it.
    EXPECT_EQ(cardA->parentWidget(), board.squareOfSlot(2));
    EXPECT_EQ(board.cardOf(ka), cardA);
    EXPECT_EQ(built.size(), cardsBuilt); // no card was made again
    // The square's geometry is the card's, at the board's scale.
    EXPECT_EQ(cardA->geometry(), board.squareOfSlot(2)->rect());

    // Other payloads are refused.
    QMimeData text;
    // The same key as plain text, without the live key's own format: the format decides, not the
    // content.
    text.setText(ka);
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(board.squareOfSlot(1), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(LiveMosaicTest, PressAndMoveOnACardStartsDraggingItsWar)
{
    place({a, b});
    LiveMosaicBoard board(state, cardFactory());
    board.resize(800, 300);
    board.show();
    settle();
    LiveMosaicSquare *square = board.squareOfSlot(1);
    QWidget *card = square->card();
    ASSERT_NE(card, nullptr);
    QStringList started;
    QObject::connect(square, &LiveMosaicSquare::dragStarted, [&](const QString &key) { started.append(key); });
    const QPoint from = card->rect().center();
    QTest::mousePress(card, Qt::LeftButton, {}, from);
    // Two pixels are within the slack that a press may have and still be a click.
    QTest::mouseMove(card, from + QPoint(2, 0));
    EXPECT_TRUE(started.isEmpty()); // below the drag distance
    // Four pixels past Qt's own drag distance, whatever the platform sets it to.
    QTest::mouseMove(card, from + QPoint(QApplication::startDragDistance() + 4, 0));
    EXPECT_EQ(started, QStringList{live_scan::liveKeyOf(b)});
    QTest::mouseRelease(card, Qt::LeftButton, {}, from + QPoint(QApplication::startDragDistance() + 4, 0));
    settle();
    // After the release the square must be out of its dragging state and show the card again.
    EXPECT_FALSE(square->dragging());
    EXPECT_TRUE(card->isVisible());
    EXPECT_FALSE(state.maximizedKey().has_value()); // a drag is no tap
}

TEST_F(LiveMosaicTest, DroppingOnAnEmptySquareLeavesTheSourceEmpty)
{
    // place() is not used, since it would put c on the board too and leave no empty square.
    state.setEntries({a, b, c});
    state.addSlot();
    state.placeInSlot(0, live_scan::liveKeyOf(a));
    state.placeInSlot(1, live_scan::liveKeyOf(b));
    LiveMosaicBoard board(state, cardFactory());
    board.resize(1000, 700);
    board.show();
    settle();
    ASSERT_EQ(board.squares().size(), 3); // c is unplaced, so the empty square shows
    QWidget *cardA = board.squareOfSlot(0)->card();
    dropOn(board.squareOfSlot(2), live_scan::liveKeyOf(a));
    settle();
    // There is nothing to trade with an empty square, so the slot that a came from becomes empty
    // and the number of slots stays 3.
    EXPECT_EQ(state.liveSlots(), (QList<LiveSlot>{std::nullopt, live_scan::liveKeyOf(b), live_scan::liveKeyOf(a)}));
    EXPECT_EQ(board.squareOfSlot(2)->card(), cardA);
    ASSERT_NE(board.squareOfSlot(0), nullptr);
    EXPECT_EQ(board.squareOfSlot(0)->card(), nullptr);
}

TEST_F(LiveMosaicTest, EmptySquareListsUnplacedWarsAndATapPlacesOne)
{
    state.setEntries({a, b, c});
    state.placeInSlot(0, live_scan::liveKeyOf(a));
    // The live war has ended 7 to 5, while the entry for b still says it is in battle.
    LiveWar ended = mosaicLive(b, 7, 5);
    ended.state = QStringLiteral("warEnded");
    // The state asks this function for the live war of a key. Only b has one; c is listed without.
    state.setBoardWars([&](const QString &key) -> std::optional<LiveWar> {
        if (key == live_scan::liveKeyOf(b))
            return ended;
        return std::nullopt;
    });
    LiveMosaicBoard board(state, cardFactory());
    board.resize(900, 400);
    board.show();
    settle();
    LiveMosaicSquare *empty = board.squareOfSlot(1);
    ASSERT_TRUE(empty && !empty->entry());
    EXPECT_FALSE(empty->hasClose()); // two squares: no remove control
    const QList<LiveMosaicOption *> options = empty->options();
    ASSERT_EQ(options.size(), 2);
    // The unplaced wars come in the order of the entries, so b is first and c second.
    EXPECT_EQ(options[0]->entry(), b);
    QStringList badges;
    for (LiveMosaicBadge *badge : options[0]->badges())
        badges.append(badge->text());
    // "Victory" comes from the ended live war, not from the entry's own state; the other two come
    // from the entry's modality and team size.
    EXPECT_EQ(badges, (QStringList{"Victory", "Esport", "x5"}));

    QTest::mouseClick(options[1], Qt::LeftButton, {}, options[1]->rect().center());
    settle();
    // The war goes into the square whose list was tapped, here slot 1.
    EXPECT_EQ(state.liveSlots(), (QList<LiveSlot>{live_scan::liveKeyOf(a), live_scan::liveKeyOf(c)}));
    // Every war but b is placed, so no empty square; b is unplaced, so the add control is offered.
    EXPECT_TRUE(state.mosaicCanAdd());
}

TEST_F(LiveMosaicTest, AnEmptySquaresListLetsTheSquaresFillShowUnderABlackWindow)
{
    // The main window is black; the list of unplaced wars must not fill itself with that colour.
    QWidget window;
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.setAutoFillBackground(true);
    window.resize(900, 400);
    // Neither war is placed, so the first square is empty and its list has both.
    state.setEntries({a, b});
    auto *board = new LiveMosaicBoard(state, cardFactory(), &window);
    board->setGeometry(window.rect());
    window.show();
    settle();
    LiveMosaicSquare *empty = board->squareOfSlot(0);
    ASSERT_TRUE(empty && !empty->entry());
    const QList<LiveMosaicOption *> options = empty->options();
    ASSERT_EQ(options.size(), 2);
    // A point of the list below its last option row.
    const QPoint below = options.back()->mapTo(&window, QPoint(options.back()->width() / 2, options.back()->height() + 30));
    // The point must lie inside the square, at least 40 px above its lower edge, or the colour
    // read there would not be the square's.
    ASSERT_LT(below.y(), empty->mapTo(&window, QPoint(0, empty->height() - 40)).y());
    // The whole window is grabbed, because its black could only show through when the widgets are
    // painted together.
    const QColor seen = window.grab().toImage().pixelColor(below);
    const QColor fill = Hub::bg();
    // Up to 6 steps over the three channels are allowed, which black would miss by far against a
    // light fill or a dark one that is not nearly black.
    EXPECT_LE(std::abs(seen.red() - fill.red()) + std::abs(seen.green() - fill.green()) + std::abs(seen.blue() - fill.blue()), 6)
        << seen.name().toStdString() << " instead of " << fill.name().toStdString();
}

TEST_F(LiveMosaicTest, TheAddControlTakesClicksOnItsCircleAndLetsTheRestReachWhatLiesBeneath)
{
    // Only the add control's circle takes the pointer: the rest of its room lets presses through
    // to whatever lies beneath.
    struct Beneath : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent *event) override
        {
            ++presses;
            event->accept();
        }
    };
    QWidget window;
    window.resize(300, 200);
    auto *beneath = new Beneath;
    beneath->setParent(&window);
    beneath->setGeometry(window.rect());
    auto *fab = new LiveMosaicAddButton(state, &window);
    fab->move(window.width() - 20 - fab->width(), window.height() - 20 - fab->height());
    fab->raise();
    window.show();
    // The clicks below go through the native window, which must be exposed to take part in
    // delivery.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int squares = int(state.liveSlots().size());

    // The bottom-right corner of the control's room, outside its circle.
    const QPoint corner = fab->geometry().bottomRight() - QPoint(6, 4);
    // The click is given to the window and not to the button, so Qt itself picks the widget under
    // the point. A click sent to the button directly would skip the choice that is tested here.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, corner);
    settle();
    EXPECT_EQ(beneath->presses, 1);
    EXPECT_EQ(state.liveSlots().size(), squares);

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, fab->geometry().center());
    settle();
    // Still one press: on the circle the button keeps the click, and the widget below hears
    // nothing.
    EXPECT_EQ(beneath->presses, 1);
    EXPECT_EQ(state.liveSlots().size(), squares + 1);
}

TEST_F(LiveMosaicTest, CloseControlsEmptyAnOccupiedSquareAndRemoveAnEmptyOneFromThree)
{
    state.setEntries({a, b, c});
    // Two slots become three, the number from which an empty square has a close control.
    state.addSlot();
    state.placeInSlot(0, live_scan::liveKeyOf(a));
    LiveMosaicBoard board(state, cardFactory());
    board.resize(1000, 700);
    board.show();
    settle();
    LiveMosaicSquare *occupied = board.squareOfSlot(0);
    ASSERT_TRUE(occupied->hasClose());
    const QRect close = occupied->closeRect();
    EXPECT_EQ(close.size(), QSize(18, 18));
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. In a square 300 px
    // wide, right() is 293 and the margin 300 - 293 - 1 = 6.
    EXPECT_EQ(occupied->width() - close.right() - 1, 6);
    EXPECT_EQ(occupied->height() - close.bottom() - 1, 6);
    ASSERT_TRUE(board.squareOfSlot(2)->hasClose()); // three squares: empty ones can go

    // The control is a child widget of the square, so the click has to go to it and not to the
    // square.
    QWidget *removeButton = board.squareOfSlot(2)->childAt(board.squareOfSlot(2)->closeRect().center());
    ASSERT_NE(removeButton, nullptr);
    QTest::mouseClick(removeButton, Qt::LeftButton, {}, removeButton->rect().center());
    settle();
    settle();
    // Closing an empty square takes its slot away: three become two, and a stays in the first.
    EXPECT_EQ(state.liveSlots(), (QList<LiveSlot>{live_scan::liveKeyOf(a), std::nullopt}));

    QWidget *clearButton = board.squareOfSlot(0)->childAt(board.squareOfSlot(0)->closeRect().center());
    ASSERT_NE(clearButton, nullptr);
    QTest::mouseClick(clearButton, Qt::LeftButton, {}, clearButton->rect().center());
    settle();
    settle();
    // Closing an occupied square only empties it. The number of slots stays 2.
    EXPECT_EQ(state.liveSlots(), (QList<LiveSlot>{std::nullopt, std::nullopt}));
}

namespace {

// The keyboard focus over a widget's painted controls, if it has one.
RegionFocus *regionFocusOf(QWidget *w)
{
    // No widget may have the focus at all, and callers pass that null straight in.
    if (!w)
        return nullptr;
    // Only direct children are looked at, so the keyboard focus of a nested widget is not taken
    // for this one's.
    for (QObject *child : w->children())
        if (auto *keys = dynamic_cast<RegionFocus *>(child))
            return keys;
    return nullptr;
}

// The painted controls of a card whose runs tell the form, and the stream and collapse controls,
// which run nothing the form hears of.
const std::pair<LiveWarCard::Hit, const char *> kCardControls[] = {
    {LiveWarCard::Hit::openClan, "clan"},   {LiveWarCard::Hit::openOpponent, "opponent"},
    {LiveWarCard::Hit::recap, "recap"},     {LiveWarCard::Hit::download, "download"},
    {LiveWarCard::Hit::league, "league"},   {LiveWarCard::Hit::toggle, "toggle"},
    {LiveWarCard::Hit::compare, "compare"}, {LiveWarCard::Hit::stream, nullptr},
    {LiveWarCard::Hit::collapse, nullptr},
};

} // namespace

// Tab walks the whole board: every painted control of every card one by one, every square's close
// control and the "Add square" button, each with the focus ring; Return and Space run the control
// the ring is on.
TEST_F(LiveMosaicTest, TabReachesEveryCardControlAndTheAddButtonWithTheRingAndTheKeysRunThem)
{
    lives[live_scan::liveKeyOf(a)] = mosaicLive(a, 4, 2);
    lives[live_scan::liveKeyOf(c)] = mosaicLive(c, 1, 3);
    // Placing a and c first fills both slots; adding b to the entries afterwards leaves it without
    // a square.
    place({a, c});
    state.setEntries({a, b, c}); // b unplaced: the board can take another square
    ASSERT_TRUE(state.mosaicCanAdd());
    QStringList ran;
    // A factory of its own, because cardFactory() sets no callbacks. Each run adds the clan's name
    // and the control to `ran`, so the same control on two cards can be told apart.
    const LiveCardFactory factory = [this, &ran](const LiveEntry &e, LiveCardMode mode) -> QWidget * {
        LiveCardForm form;
        form.compact = mode == LiveCardMode::compact;
        const QString who = e.name + QLatin1Char(':');
        form.onOpenClan = [&ran, who] { ran << who + "clan"; };
        form.onOpenOpponent = [&ran, who] { ran << who + "opponent"; };
        form.onOpenLeague = [&ran, who] { ran << who + "league"; };
        form.onToggleMaximize = [&ran, who] { ran << who + "toggle"; };
        form.onCompare = [&ran, who] { ran << who + "compare"; };
        form.onDownload = [&ran, who] { ran << who + "download"; };
        form.canRecap = [](const LiveWar &) { return true; };
        form.onOpenRecap = [&ran, who](const LiveWar &) { ran << who + "recap"; };
        form.onOpenPlayer = [&ran, who](const LiveMember &) { ran << who + "player"; };
        return new LiveWarCard(trackerFor(e), source, form);
    };
    QWidget window;
    // The two labels enclose the board. By default Tab follows the order in which widgets are
    // created, so `before` is made first and `after` last.
    auto *before = new QLabel(QStringLiteral("before"), &window);
    before->setFocusPolicy(Qt::StrongFocus);
    before->setGeometry(0, 0, 60, 20);
    auto *board = new LiveMosaicBoard(state, factory, &window);
    board->setGeometry(0, 30, 1000, 560);
    auto *fab = new LiveMosaicAddButton(state, &window);
    fab->move(1000 - 20 - fab->width(), 600);
    auto *after = new QLabel(QStringLiteral("after"), &window);
    after->setFocusPolicy(Qt::StrongFocus);
    after->setGeometry(0, 690, 60, 20);
    window.resize(1000, 720);
    window.show();
    // Key focus moves only in an active window, and the walk below depends on it.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();

    // What each card offers, and what its runs must tell.
    QHash<LiveWarCard *, int> controls;
    QSet<QString> expected;
    for (LiveMosaicSquare *square : board->squares()) {
        auto *card = qobject_cast<LiveWarCard *>(square->card());
        ASSERT_NE(card, nullptr);
        const QString who = square->entry()->name + QLatin1Char(':');
        // An empty rectangle means that the card does not offer the control now. It is then
        // neither counted nor expected.
        for (const auto &[hit, name] : kCardControls) {
            if (card->hitRect(hit).isEmpty())
                continue;
            ++controls[card];
            // Controls without a name are counted as stops, but their run leaves no trace in
            // `ran`.
            if (name)
                expected.insert(who + QString::fromLatin1(name));
        }
        // Players are asked for by index until the first one without a rectangle.
        for (int i = 0; !card->hitRect(LiveWarCard::Hit::player, i).isEmpty(); ++i) {
            ++controls[card];
            expected.insert(who + "player");
        }
        ASSERT_GT(controls[card], 0);
    }

    // One walk from `before` to `after`, every stop with its ring.
    const auto walk = [&](int stop) -> QWidget * {
        // Every walk starts afresh from `before`. The stop counts from 0, so stop 2 takes three
        // presses of Tab.
        before->setFocus(Qt::OtherFocusReason);
        for (int i = 0; i <= stop; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget();
    };
    QList<std::pair<QWidget *, int>> stops;
    before->setFocus(Qt::OtherFocusReason);
    // The limit keeps a walk that never reaches `after` from running on for ever.
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *w = QApplication::focusWidget();
        if (w == after || w == before)
            break;
        RegionFocus *keys = regionFocusOf(w);
        // Each stop between the labels must have a RegionFocus. One widget can take several stops
        // in a row, told apart by current().
        ASSERT_NE(keys, nullptr) << "stop " << i << " on a " << w->metaObject()->className();
        EXPECT_TRUE(keys->ringShown()) << "stop " << i << " on a " << w->metaObject()->className();
        stops.append({w, keys->current()});
    }
    // Fails both when the walk came round to `before` and when it ran into the limit.
    ASSERT_EQ(QApplication::focusWidget(), after) << "the walk ends past the board";

    QHash<QWidget *, QSet<int>> reached;
    for (const auto &[w, at] : stops)
        reached[w].insert(at);
    for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
        // A card with 3 controls must have been reached at exactly 0, 1 and 2.
        QSet<int> all;
        for (int i = 0; i < it.value(); ++i)
            all.insert(i);
        EXPECT_EQ(reached.value(it.key()), all) << "every control of the card, once each";
    }
    for (LiveMosaicSquare *square : board->squares()) {
        ASSERT_TRUE(square->hasClose());
        QWidget *close = square->childAt(square->closeRect().center());
        EXPECT_TRUE(reached.contains(close)) << "the close control of square " << square->index();
    }
    EXPECT_TRUE(reached.contains(fab)) << "the add button";

    // Return and Space run each card control; a control that tells nothing (collapse) is run
    // twice so that the card stands as before.
    for (int k = 0; k < stops.size(); ++k) {
        if (!qobject_cast<LiveWarCard *>(stops[k].first))
            continue;
        // Running a control can move the focus or change the card, so the stop is looked up anew
        // by its number every time.
        QWidget *w = walk(k);
        ASSERT_EQ(w, stops[k].first);
        const qsizetype told = ran.size();
        // Even stops get Return and odd ones Space, so both keys are used along the board.
        QTest::keyClick(w, k % 2 ? Qt::Key_Space : Qt::Key_Return);
        settle();
        // Nothing was told, so this is one of the unnamed controls. The second press turns it
        // back, which keeps the numbers of the later stops valid.
        if (ran.size() == told) {
            QTest::keyClick(w, Qt::Key_Return);
            settle();
        }
    }
    // Compared as sets: several players of one card all tell the same word, and the order does not
    // matter.
    EXPECT_EQ(QSet<QString>(ran.cbegin(), ran.cend()), expected);

    // Return on the add button adds a square; Space on a close control empties its square.
    const qsizetype squares = state.liveSlots().size();
    qsizetype fabStop = -1;
    for (qsizetype k = 0; k < stops.size(); ++k)
        if (stops[k].first == fab)
            fabStop = k;
    ASSERT_GE(fabStop, 0);
    // The card controls have been put back as they were, so the stop number found in the first
    // walk still leads to the add button.
    ASSERT_EQ(walk(int(fabStop)), fab);
    QTest::keyClick(fab, Qt::Key_Return);
    settle();
    settle();
    EXPECT_EQ(state.liveSlots().size(), squares + 1);

    LiveMosaicSquare *first = board->squareOfSlot(0);
    ASSERT_TRUE(first && first->entry());
    // The close control is looked up again, since the board has been laid out anew with one more
    // square.
    QWidget *close = first->childAt(first->closeRect().center());
    ASSERT_NE(close, nullptr);
    QWidget *w = nullptr;
    before->setFocus(Qt::OtherFocusReason);
    // With a new square the old stop numbers no longer hold, so this walk goes on until it meets
    // the widget itself.
    for (int i = 0; i < 200 && w != close; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        w = QApplication::focusWidget();
    }
    ASSERT_EQ(w, close);
    QTest::keyClick(close, Qt::Key_Space);
    settle();
    settle();
    EXPECT_FALSE(state.liveSlots().first().has_value()) << "the square is emptied";
}

TEST_F(LiveMosaicTest, TappingACardOutsideItsControlsMaximisesAWarInBattleOnly)
{
    place({a, d});
    LiveMosaicBoard board(state, cardFactory());
    board.resize(1000, 400);
    board.show();
    settle();
    auto *prepCard = qobject_cast<LiveWarCard *>(board.squareOfSlot(1)->card());
    ASSERT_NE(prepCard, nullptr);
    const QPoint middle = prepCard->rect().center();
    QTest::mouseClick(prepCard, Qt::LeftButton, {}, middle);
    settle();
    // The same tap on a war in preparation leaves the state alone.
    EXPECT_FALSE(state.maximizedKey().has_value());

    auto *card = qobject_cast<LiveWarCard *>(board.squareOfSlot(0)->card());
    QPoint blank = card->rect().center();
    // If the centre lay on one of these controls, the click would run that control and prove
    // nothing about the blank card.
    for (const LiveWarCard::Hit h : {LiveWarCard::Hit::openClan, LiveWarCard::Hit::openOpponent, LiveWarCard::Hit::toggle})
        ASSERT_FALSE(card->hitRect(h).contains(blank));
    QTest::mouseClick(card, Qt::LeftButton, {}, blank);
    settle();
    EXPECT_EQ(state.maximizedKey(), live_scan::liveKeyOf(a));
}

TEST_F(LiveMosaicTest, BoardWithoutUsableSpaceLaysOutNothingUntilTheSizeIsReal)
{
    place({a, b});
    LiveMosaicBoard board(state, cardFactory());
    board.resize(0, 0);
    board.show();
    settle();
    // Without room there is no arrangement at all, and the squares that exist stay hidden instead
    // of getting sizes of zero or less.
    EXPECT_TRUE(board.fit().empty());
    for (LiveMosaicSquare *s : board.squares())
        EXPECT_FALSE(s->isVisible());
    board.grab(); // paints without a square
    board.resize(800, 600);
    settle();
    EXPECT_EQ(board.fit().columns, 1);
    EXPECT_EQ(board.fit().rows, 2);
    for (LiveMosaicSquare *s : board.squares()) {
        EXPECT_TRUE(s->isVisible());
        // One column of two: 600 less the gap of 10, halved, is 295.
        EXPECT_EQ(s->size(), QSize(800, 295));
    }
}

TEST_F(LiveMosaicTest, FeedBarGivesTheHeadlineTheVisibleItemsAndHidesWithoutThem)
{
    state.setEntries({a, b});
    lives.insert(live_scan::liveKeyOf(a), mosaicLive(a, 3, 1));
    int opened = 0;
    QString openedKey;
    QWidget page;
    // The 8 is the space above the strip, checked further down, and false leaves out the scores.
    // The page owns the bar.
    auto *bar = new LiveFeedBar(state, headlines(), [&](const QString &k) { ++opened; openedKey = k; }, 8, false, &page);
    page.resize(600, 200);
    page.show();
    // Hidden, although a has a live war with a score: without the scores switch only items count.
    EXPECT_FALSE(bar->isVisible());

    state.addLiveFeed(live_scan::liveKeyOf(b), live_board::warTitle(b),
                      {mosaicInsight("lead|1", "Corvos take the lead", win_predictor::InsightSide::clan)});
    // Visible without a settle(): the bar reacts to the state's change within the call.
    ASSERT_TRUE(bar->isVisible());
    auto *strip = qobject_cast<LiveHeadline *>(bar->headline());
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->config().items.size(), 1);
    EXPECT_TRUE(strip->config().showTitles);
    EXPECT_TRUE(strip->config().scores.isEmpty()); // the mosaic's bar has no scores
    EXPECT_EQ(bar->layout()->contentsMargins().top(), 8);
    strip->config().onOpen(live_scan::liveKeyOf(b));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(openedKey, live_scan::liveKeyOf(b));

    // A score tick rebuilds the bar around the same strip.
    const int before = bar->rebuildCount();
    state.noteLiveWar(std::nullopt, mosaicLive(a, 3, 1));
    // One tick makes exactly one rebuild, and the strip after it is the same object.
    EXPECT_EQ(bar->rebuildCount(), before + 1);
    EXPECT_EQ(bar->headline(), strip);

    // The item is now exactly 180 s old, which is already too old to show.
    clock.advance(180 * 1000);
    // Moving the clock alone fires no timer, so the rebuild is asked for by hand.
    bar->rebuild();
    EXPECT_FALSE(bar->isVisible());

    // With scores the bar stays while a war is in battle, even without items.
    auto *focusBar = new LiveFeedBar(state, headlines(), {}, 0, true, &page);
    focusBar->show();
    EXPECT_TRUE(focusBar->isVisible());
    // One line only, since b has no live war. The opponent's 1 star comes before the clan's 3.
    EXPECT_EQ(qobject_cast<LiveHeadline *>(focusBar->headline())->config().scores,
              (QList<LiveScore>{LiveScore{a.war.clanName, a.war.opponentName, 1, 3}}));
}

TEST_F(LiveMosaicTest, FocusViewShowsOneCardOfTheStackAndSwipesByVelocity)
{
    place({a, b, c});
    // Turns the board over to the focus view, which begins with the first entry.
    state.setLiveAuto(true);
    LiveFocusView view(state, cardFactory(), headlines());
    view.resize(700, 600);
    view.show();
    settle();
    ASSERT_EQ(state.focusKey(), live_scan::liveKeyOf(a));
    QWidget *shown = view.shownCard();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    int visible = 0;
    for (const LiveEntry &e : {a, b, c}) {
        QWidget *card = view.cardOf(live_scan::liveKeyOf(e));
        ASSERT_NE(card, nullptr);
        visible += card->isVisible() ? 1 : 0;
    }
    // All three cards are built and kept in the stack, but a single one shows.
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(view.feedBar()->withScores());

    // Swipes with the events' own timestamps: 29.9 px in 100 ms does nothing, 30 px moves on.
    LiveSwipeArea *area = view.swipeArea();
    // Press and move are 100 ms apart by their own timestamps, so the speed does not depend on how
    // fast the test runs: 30 px make 300 px/s and 29.9 px make 299. The release has the time of
    // the move and so adds no pause.
    const auto swipe = [&](qreal dx, quint64 startMs) {
        const QPointF from(350, 300);
        const QPointF to = from + QPointF(dx, 0);
        QMouseEvent press(QEvent::MouseButtonPress, from, area->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        press.setTimestamp(startMs);
        QApplication::sendEvent(area, &press);
        QMouseEvent move(QEvent::MouseMove, to, area->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        move.setTimestamp(startMs + 100);
        QApplication::sendEvent(area, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, area->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        release.setTimestamp(startMs + 100);
        QApplication::sendEvent(area, &release);
        settle();
    };
    swipe(-29.9, 1000);
    EXPECT_EQ(state.focusKey(), live_scan::liveKeyOf(a));
    swipe(-30, 2000);
    // A swipe to the left goes to the next war, with direction 1 for the change of cards.
    EXPECT_EQ(state.focusKey(), live_scan::liveKeyOf(b));
    EXPECT_EQ(state.focusDirection(), 1);
    settle();
    EXPECT_TRUE(view.cardOf(live_scan::liveKeyOf(b))->isVisible());
    EXPECT_FALSE(view.cardOf(live_scan::liveKeyOf(a))->isVisible());
    // The picked war stays 25 s.
    scheduler.advance(24999);
    // One millisecond before the 25 s are over, the picked war is still there.
    EXPECT_EQ(state.focusKey(), live_scan::liveKeyOf(b));
    swipe(30, 3000); // to the right: the previous
    EXPECT_EQ(state.focusKey(), live_scan::liveKeyOf(a));
    EXPECT_EQ(state.focusDirection(), -1);
    swipe(45, 4000); // from the first to the right: the last
    // The stack is a ring: going back from the first war lands on the last.
    EXPECT_EQ(state.focusKey(), live_scan::liveKeyOf(c));
}

TEST_F(LiveMosaicTest, AreaViewFollowsTheStatesViewIdentity)
{
    LiveAreaView area(state, cardFactory(), headlines());
    area.resize(1000, 700);
    area.show();
    // Without a war there is nothing to build.
    EXPECT_EQ(area.content(), nullptr);
    state.setEntries({a});
    settle();
    ASSERT_NE(area.content(), nullptr);
    // The identity is the form and, where one war fills the area, its key. Another key would make
    // it a different view.
    EXPECT_EQ(area.identity(), QStringLiteral("one|") + live_scan::liveKeyOf(a));
    EXPECT_EQ(built.last().second, LiveCardMode::single);

    state.setEntries({a, b});
    settle();
    // Two wars switch to the mosaic even though none of them has been placed yet.
    EXPECT_EQ(area.identity(), QStringLiteral("mosaic"));
    EXPECT_NE(qobject_cast<LiveMosaicView *>(area.content()), nullptr);

    state.toggleLiveMaximize(live_scan::liveKeyOf(b));
    settle();
    EXPECT_EQ(area.identity(), QStringLiteral("max|") + live_scan::liveKeyOf(b));
    EXPECT_EQ(built.last(), std::make_pair(live_scan::liveKeyOf(b), LiveCardMode::maximized));

    state.setLiveAuto(true);
    settle();
    // The focus view goes before the maximized war, which has not been closed here.
    EXPECT_EQ(area.identity(), QStringLiteral("focus"));
    EXPECT_NE(qobject_cast<LiveFocusView *>(area.content()), nullptr);
}

// Hosted over the main window's black, the board's page, the gaps between squares and the room under
// a focused card take the theme's background, and follow a theme change at once.
TEST_F(LiveMosaicTest, TheBoardsPageAndGapsTakeTheThemesBackgroundOverABlackHost)
{
    QWidget black;
    black.setAutoFillBackground(true);
    QPalette pal = black.palette();
    pal.setColor(QPalette::Window, Qt::black);
    black.setPalette(pal);
    black.resize(1000, 900);
    auto *area = new LiveAreaView(state, cardFactory(), headlines(), &black);
    area->setGeometry(black.rect());
    black.show();
    state.setEntries({a, b});
    settle();
    const struct {
        const char *form;
        bool focus;
    } forms[] = {{"mosaic", false}, {"focus", true}};
    for (const auto &f : forms) {
        state.setLiveAuto(f.focus);
        settle();
        // Light comes twice, so that both directions of the change are seen and each form ends
        // where the next one begins.
        for (const AppPalette *palette : {&AppPalette::light(), &AppPalette::dark(), &AppPalette::light()}) {
            AppPalette::setPaintOverride(palette);
            emit UiEvents::instance().paletteChanged();
            // Grabbed right after the signal, with no settle() between, so a view that changed
            // only later would be caught.
            const QImage shot = black.grab().toImage();
            // The picture counts device pixels while the widgets count logical ones, so the point
            // is scaled before it is read.
            const qreal dpr = shot.devicePixelRatio();
            // Below a focused card, or in the gap between the mosaic's two squares.
            QPoint probe(500, 898);
            QList<QRect> squares;
            for (LiveMosaicSquare *square : area->findChildren<LiveMosaicSquare *>())
                if (square->isVisible())
                    squares.append(QRect(square->mapTo(&black, QPoint()), square->size()));
            if (!f.focus) {
                ASSERT_GE(squares.size(), 2);
                // findChildren says nothing about where squares lie. Sorted by left and then top,
                // the first two are neighbours.
                std::sort(squares.begin(), squares.end(),
                          [](const QRect &x, const QRect &y) { return std::pair(x.left(), x.top()) < std::pair(y.left(), y.top()); });
                const QRect first = squares[0];
                const QRect second = squares[1];
                // Side by side, the point lies halfway between them across; one above the other,
                // halfway between them down.
                probe = second.left() > first.right()
                            ? QPoint((first.right() + second.left()) / 2, first.center().y())
                            : QPoint(first.center().x(), (first.bottom() + second.top()) / 2);
                ASSERT_FALSE(first.contains(probe) || second.contains(probe)) << "a gap between the squares";
            }
            const QColor bottom = shot.pixelColor(probe * dpr);
            EXPECT_EQ(bottom, Hub::bg()) << f.form << (palette == &AppPalette::dark() ? " dark" : " light");
        }
    }
    // The override is static, and without this later tests would go on painting in the light
    // palette.
    AppPalette::setPaintOverride(nullptr);
}

TEST_F(LiveMosaicTest, PicturesOfTheMosaicWithItsFeedAndOfTheFocusViewInBothThemes)
{
    // The live wars have to be there before the cards are built below, as a card takes its first
    // live war from them.
    lives.insert(live_scan::liveKeyOf(a), mosaicLive(a, 7, 4));
    lives.insert(live_scan::liveKeyOf(b), mosaicLive(b, 3, 5));
    lives.insert(live_scan::liveKeyOf(c), mosaicLive(c, 0, 0));
    place({a, b, c, d});
    state.addLiveFeed(live_scan::liveKeyOf(a), live_board::warTitle(a),
                      {mosaicInsight("lead|1", "Lobos do Norte open a two-star lead", win_predictor::InsightSide::clan)});
    for (const bool light : {false, true}) {
        PaletteFlag::setLight(light);
        const QString theme = light ? QStringLiteral("light") : QStringLiteral("dark");
        {
            QWidget page;
            // The page fills itself with the theme's background, so the pictures do not show the
            // platform's default colour around the view.
            page.setAutoFillBackground(true);
            QPalette pal = page.palette();
            pal.setColor(QPalette::Window, Hub::bg());
            page.setPalette(pal);
            auto *column = new QVBoxLayout(&page);
            column->setContentsMargins(16, 16, 16, 16);
            auto *view = new LiveMosaicView(state, cardFactory(), headlines());
            column->addWidget(view);
            page.resize(1000, 620);
            page.show();
            settle();
            settle();
            ASSERT_EQ(view->board()->squares().size(), 4);
            // Four squares in this wide page come out as two by two.
            EXPECT_EQ(view->board()->fit().columns, 2);
            EXPECT_TRUE(view->feedBar()->isVisible());
            save(page, QStringLiteral("mosaic_four_") + theme);
        }
        {
            state.setLiveAuto(true);
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette pal = page.palette();
            pal.setColor(QPalette::Window, Hub::bg());
            page.setPalette(pal);
            auto *column = new QVBoxLayout(&page);
            column->setContentsMargins(16, 16, 16, 16);
            column->addWidget(new LiveFocusView(state, cardFactory(), headlines()));
            page.resize(620, 720);
            page.show();
            settle();
            save(page, QStringLiteral("focus_") + theme);
            // Back to the mosaic, so that the second theme starts like the first.
            state.setLiveAuto(false);
        }
        {
            // An empty square among three, with its options.
            state.clearSlot(2);
            LiveMosaicBoard board(state, cardFactory());
            board.resize(1000, 460);
            board.show();
            settle();
            save(board, QStringLiteral("mosaic_empty_square_") + theme);
            // Puts c back into its slot for the same reason: the next round expects four occupied
            // squares.
            state.placeInSlot(2, live_scan::liveKeyOf(c));
        }
    }
    const QPixmap pill = live_mosaic::dragPill(live_board::warTitle(a), 2);
    EXPECT_TRUE(pill.save(pictures() + QStringLiteral("/drag_pill.png")));
    // Built without a window, which is enough for a picture and the tooltip.
    LiveMosaicAddButton fab(state);
    save(fab, QStringLiteral("add_square"));
    EXPECT_EQ(fab.toolTip(), QStringLiteral("Add square"));
}

// The drag pill floats with a soft shadow where windows are composited; elsewhere it is opaque, laid
// on the board's colour, so no rectangle of its transparent margin shows around it.
TEST_F(LiveMosaicTest, TheDragPillIsOpaqueOnTheBoardsColourWithoutACompositor)
{
    EXPECT_TRUE(windowCompositingActive()) << "the offscreen platform has nothing to blend";
    const QString title = QStringLiteral("Corvos x Lobos");
    const QImage floating = live_mosaic::dragPill(title, 1).toImage();
    const QColor board(0xED, 0xF0, 0xF6);
    // The third argument is the colour to lay the pill on; without it the margin stays
    // transparent.
    const QImage laid = live_mosaic::dragPill(title, 1, board).toImage();
    // Must hold before the two pictures are compared point by point.
    ASSERT_EQ(floating.size(), laid.size());
    EXPECT_EQ(qAlpha(floating.pixel(0, 0)), 0);
    EXPECT_EQ(laid.pixelColor(0, 0), board) << "the margin is the board's colour";
    // Every pixel is looked at, since a single one that is not opaque would show. ASSERT stops at
    // the first instead of reporting thousands.
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            ASSERT_EQ(qAlpha(laid.pixel(x, y)), 255) << x << "," << y;
    const QPoint centre(laid.width() / 2, 14);
    EXPECT_EQ(laid.pixelColor(centre), floating.pixelColor(centre)) << "the pill itself is the same";
}

// Four tall squares have room for the lineup: a war of 5 slots shows its 5 rows, one of 15 as many
// rows as fit with the thumb; a war in preparation and one before its first live war show none.
TEST_F(LiveMosaicTest, TallSquaresShowTheLineupRowsThatFitInBothThemes)
{
    LiveWar five = mosaicLive(a, 4, 2);
    // A few attacks on both sides give the lineup rows something to paint; the other members have
    // none.
    five.clan.members[0].attacks = {LiveAttack{3, 100, 95, "#O0", 1}};
    five.clan.members[1].attacks = {LiveAttack{1, 62, 170, "#O1", 2}};
    five.opponent.members[0].attacks = {LiveAttack{2, 81, 140, "#C0", 3}};
    // It has the same names as b and so stands in for it; b itself is not placed in this test.
    LiveEntry big = mosaicEntry("Corvos de Aço", "Dragões Azuis");
    big.war.teamSize = 15;
    LiveWar fifteen = mosaicLive(big, 6, 9);
    fifteen.teamSize = 15;
    // mosaicLive made members 0 to 4, and ten more bring both sides to 15.
    for (int i = 5; i < 15; ++i) {
        fifteen.clan.members.append(LiveMember{QStringLiteral("#C%1").arg(i), 14, QStringLiteral("c%1").arg(i), i + 1, {}});
        fifteen.opponent.members.append(LiveMember{QStringLiteral("#O%1").arg(i), 14, QStringLiteral("o%1").arg(i), i + 1, {}});
    }
    fifteen.opponent.members[2].attacks = {LiveAttack{3, 100, 88, "#C2", 1}};
    lives.insert(live_scan::liveKeyOf(a), five);
    lives.insert(live_scan::liveKeyOf(big), fifteen);
    place({a, big, c, d}); // c has no live war yet, d is in preparation
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        PaletteFlag::setLight(light);
        LiveMosaicBoard board(state, cardFactory());
        board.resize(1000, 1400);
        board.show();
        settle();
        ASSERT_EQ(board.squares().size(), 4);
        EXPECT_EQ(board.fit().columns, 2);
        // Looks the card up on each use, as every theme builds a new board with new cards.
        const auto cardOf = [&](const LiveEntry &e) { return qobject_cast<LiveWarCard *>(board.cardOf(live_scan::liveKeyOf(e))); };
        ASSERT_TRUE(cardOf(a) && cardOf(big) && cardOf(c) && cardOf(d));
        // Cells of 495 by 695 at the scale 1.3: a body of 695 / 1.3 − 24 px, room for 7 rows.
        for (LiveWarCard *card : {cardOf(a), cardOf(big)}) {
            // The number of rows with room depends on the square and not on the team, so both wars
            // give 7. The cell size comes from (1000 - 10) / 2 = 495 and (1400 - 10) / 2 = 695,
            // and 695 / 1.3 - 24 is about 510 px.
            EXPECT_EQ(card->rosterRows(), 7);
            ASSERT_TRUE(card->rosterBox().has_value());
            EXPECT_EQ(card->rosterBox()->visible, 7);
        }
        // The box is only as high as its 5 rows, less than the 7 that would fit, so there is
        // nothing to scroll and no thumb. With 15 rows for 7 places the other war needs one.
        EXPECT_NEAR(cardOf(a)->rosterBox()->height, 5 * match_centre::kLineupRowHeight, 0.01);
        EXPECT_FALSE(cardOf(a)->rosterBox()->thumb);
        EXPECT_TRUE(cardOf(big)->rosterBox()->thumb);
        // Without a live war there are no members to list, so the room goes unused.
        EXPECT_EQ(cardOf(c)->rosterRows(), 0);
        EXPECT_FALSE(cardOf(c)->rosterBox().has_value());
        EXPECT_FALSE(cardOf(d)->rosterBox().has_value());
        save(board, QStringLiteral("mosaic_four_lineups_") + (light ? QStringLiteral("light") : QStringLiteral("dark")));
    }
}

} // namespace live_mosaic_test
