// The live headline: its rotation on the manual scheduler (6 s per item, a new head item at once
// and highlighted for 10 s), the space it takes, items ageing out, the two-line cut, the history
// sheet's taps, and the strip rotating on a war card as pictures.

#include "core/l10n.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "services/live/live_war_tracker.h"
#include "state/app_settings_state.h"
#include "support/fake_live_source.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "ui/live/live_headline.h"
#include "ui/live/live_war_card.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/overlay_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include <memory>

namespace live_headline_test {

namespace {

using testsupport::FakeLiveSource;
using win_predictor::InsightSide;
using win_predictor::InsightText;
using win_predictor::WarInsight;

const QDateTime kHeadlineStart(QDate(2026, 5, 10), QTime(21, 5, 0));

// The age is counted back from Clock::current(), so call it only while the fixture's clock
// override is in place. The text is part of the insight's key, so items with different texts are
// different insights, while `key` names the war that a tap hands back.
LiveFeedItem feedItem(const QString &text, qint64 secondsAgo, const QString &key = "war-a",
                      InsightSide side = InsightSide::clan)
{
    return LiveFeedItem{Clock::current().now().addSecs(-secondsAgo),
                        WarInsight("swing|" + text, InsightText(text), side), key, "Lobos x Rubros"};
}

// The members depend on each other in the order they are declared: the scheduler runs on the
// clock, and each override points at the object before it. Destruction goes in reverse, so an
// override ends before its object does.
class LiveHeadlineTest : public ::testing::Test {
protected:
    ManualClock clock{kHeadlineStart};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};

    void SetUp() override
    {
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(true);
        L10n::setLang("en");
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the tickers go while the
        // manual scheduler still exists.
        AlignedTicker::resetInstancesForTests();
        AnimationDriver::setManualTimeForTesting(false);
    }

    // A shown strip with these items.
    std::unique_ptr<LiveHeadline> strip(QList<LiveFeedItem> items, QList<LiveScore> scores = {})
    {
        auto h = std::make_unique<LiveHeadline>();
        // The fields are the items, the tap callback, the war titles switch and the scores. No
        // callback is set here.
        h->setConfig(LiveHeadline::Config{std::move(items), {}, false, std::move(scores)});
        h->resize(420, 42);
        // A hidden strip has no timer, so without this nothing would rotate.
        h->show();
        return h;
    }

    static QString shownText(const LiveHeadline &h)
    {
        // No recent item gives an empty string, so that callers can compare texts without a check.
        const std::optional<LiveFeedItem> s = h.shown();
        return s ? s->insight.textTriple().en : QString();
    }

    // The folder lies in the system's temp directory. Pictures are there to be looked at; the
    // tests check that they could be written.
    static QString pictures()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-live-headline"));
        QDir().mkpath(dir);
        return dir;
    }
};

} // namespace

TEST_F(LiveHeadlineTest, ThreeRecentItemsRotateEverySixSeconds)
{
    // After the 24 s of steps and the 30 s hidden, the oldest item is 104 s old, so none leaves
    // the strip during the test.
    auto h = strip({feedItem("a", 30), feedItem("b", 40), feedItem("c", 50)});
    // The strip's first build is not an arrival: no highlight.
    EXPECT_FALSE(h->isFresh());
    EXPECT_EQ(shownText(*h), QStringLiteral("a"));
    EXPECT_EQ(h->counterText(), QStringLiteral("1/3"));
    QStringList seen;
    QStringList counters;
    // Each step replaces its own timer: nothing piles up.
    const int pending = scheduler.pendingCount();
    // Four steps over three items include the wrap from "c" back to "a".
    for (int i = 0; i < 4; ++i) {
        const QString before = shownText(*h);
        scheduler.advance(5999);
        EXPECT_EQ(shownText(*h), before) << i; // not yet
        scheduler.advance(1);
        seen.append(shownText(*h));
        counters.append(h->counterText());
        EXPECT_EQ(scheduler.pendingCount(), pending) << i;
        EXPECT_TRUE(h->hasTimer());
    }
    EXPECT_EQ(seen, (QStringList{"b", "c", "a", "b"}));
    EXPECT_EQ(counters, (QStringList{"2/3", "3/3", "1/3", "2/3"}));
    // Hidden, the strip cancels its timer and no expiry moves it on.
    h->hide();
    EXPECT_FALSE(h->hasTimer());
    // Five periods pass while hidden, and the strip must still stand on "b".
    scheduler.advance(30000);
    EXPECT_EQ(shownText(*h), QStringLiteral("b"));
}

TEST_F(LiveHeadlineTest, ANewHeadItemShowsAtOnceHighlightedForTenSeconds)
{
    const QList<LiveFeedItem> old{feedItem("a", 30), feedItem("b", 40)};
    auto h = strip(old);
    scheduler.advance(12000); // "b", then "a" again
    ASSERT_EQ(shownText(*h), QStringLiteral("a"));
    scheduler.advance(6000);
    ASSERT_EQ(shownText(*h), QStringLiteral("b"));
    ASSERT_FALSE(h->isFresh());

    // The same head again: nothing resets.
    h->setConfig(LiveHeadline::Config{old, {}, false, {}});
    EXPECT_EQ(shownText(*h), QStringLiteral("b"));
    EXPECT_FALSE(h->isFresh());

    // Only the clock moves, so the rotation timer does not fire between the check above and the
    // new item.
    clock.advance(2000);
    QList<LiveFeedItem> fresh = old;
    // Arrival is judged by the head of the list, so the item has to go in front.
    fresh.prepend(LiveFeedItem{clock.now(), WarInsight("lead|n", InsightText("new"), InsightSide::opponent),
                               "war-b", "x"});
    h->setConfig(LiveHeadline::Config{fresh, {}, false, {}});
    EXPECT_EQ(shownText(*h), QStringLiteral("new"));
    EXPECT_EQ(h->counterText(), QStringLiteral("1/3"));
    EXPECT_TRUE(h->isFresh());
    // The crossover has to end first, or the picture would mix the old item with the new.
    AnimationDriver::advanceForTesting(400);
    const QImage lit = h->grab().toImage();
    EXPECT_TRUE(lit.save(pictures() + "/fresh.png"));
    // The 1.4-px border in the item's side colour (the opponent's).
    const QColor edge = lit.pixelColor(lit.width() / 2, 1);
    // Sums the differences of the three channels. The edge is painted smoothly and can be a blend,
    // so the check asks which colour is nearer instead of asking for equality.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    EXPECT_LT(distance(edge, Hub::info()), distance(edge, Hub::outline()));
    // The new item holds its place for the full 10 s instead of the usual 6. The same expiry that
    // ends the highlight moves the strip on to 2/3.
    scheduler.advance(9999);
    EXPECT_TRUE(h->isFresh());
    scheduler.advance(1);
    EXPECT_FALSE(h->isFresh());
    EXPECT_EQ(h->counterText(), QStringLiteral("2/3"));
}

TEST_F(LiveHeadlineTest, TheStripTakesSpaceOnlyForARecentItemOrScores)
{
    struct Case {
        QList<LiveFeedItem> items;
        QList<LiveScore> scores;
        int height;
        QString counter;
    };
    const LiveScore score{"Lobos", "Rubros", 7, 9};
    // An item of 200 s is past the three minutes and counts as none. The counter needs two recent
    // items, and the case with items and scores together is the one that takes 58.
    const QList<Case> cases = {
        {{}, {}, 0, ""},
        {{feedItem("old", 200)}, {}, 0, ""},
        {{}, {score}, 42, ""},
        {{feedItem("old", 200)}, {score}, 42, ""},
        {{feedItem("one", 10)}, {}, 42, ""},
        {{feedItem("one", 10), feedItem("two", 20)}, {score}, 58, "1/2"},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        auto h = strip(cases[i].items, cases[i].scores);
        EXPECT_EQ(h->heightForWidth(420), cases[i].height) << i;
        EXPECT_EQ(h->counterText(), cases[i].counter) << i;
    }
}

TEST_F(LiveHeadlineTest, OneRecentItemStaysAndAgedItemsAreClampedUntilTheNextExpiry)
{
    // A single item has nowhere to go: 30 s pass and the index stays 0. It is 40 s old by then,
    // still recent.
    auto one = strip({feedItem("solo", 10)});
    for (int i = 0; i < 3; ++i) {
        scheduler.advance(10000);
        EXPECT_EQ(one->index(), 0);
        EXPECT_EQ(shownText(*one), QStringLiteral("solo"));
    }

    auto h = strip({feedItem("a", 10), feedItem("b", 100), feedItem("c", 160)});
    scheduler.advance(12000); // index 2: "c", 172 s old
    EXPECT_EQ(h->index(), 2);
    EXPECT_EQ(shownText(*h), QStringLiteral("c"));
    clock.advance(10000);
    // "c" has aged out before the next expiry: the shown item is clamped to the last recent one.
    EXPECT_EQ(h->index(), 2);
    // index() keeps the raw 2 while shown() falls back to the last of the two items left. "c" is
    // now 160 + 12 + 10 = 182 s old.
    EXPECT_EQ(shownText(*h), QStringLiteral("b"));
    EXPECT_EQ(h->counterText(), QStringLiteral("2/2"));
    // "b" reaches 100 + 12 + 10 + 60 = 182 s. One item is left, so the counter is empty.
    clock.advance(60000); // "b" goes too
    EXPECT_EQ(shownText(*h), QStringLiteral("a"));
    EXPECT_EQ(h->counterText(), QString());
    // "a" is now 212 s old, and with nothing recent the strip gives its height back.
    clock.advance(120000);
    EXPECT_FALSE(h->shown());
    EXPECT_EQ(h->stripHeight(), 0);
}

TEST_F(LiveHeadlineTest, TextsCarryTimeAndTitleAndLongOnesTakeTwoLines)
{
    // Seconds are cut, not rounded: 09:05:59 stays 09:05.
    EXPECT_EQ(live_headline::timeText(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 59))),
              QStringLiteral("09:05"));
    auto h = strip({feedItem("short", 10)});
    // Ten seconds before 21:05:00 is 21:04:50, hence 21:04.
    EXPECT_EQ(h->itemText(h->config().items.first()), QStringLiteral("21:04  short"));
    LiveHeadline::Config titled = h->config();
    titled.showTitles = true;
    h->setConfig(titled);
    EXPECT_EQ(h->itemText(h->config().items.first()), QStringLiteral("21:04  Lobos x Rubros  ·  short"));
    EXPECT_EQ(h->shownLines(), 1);
    const QString longText = QStringLiteral("An attack that decides everything ").repeated(8);
    h->setConfig(LiveHeadline::Config{{feedItem(longText, 5)}, {}, false, {}});
    EXPECT_EQ(h->shownLines(), 2);
    h->resize(420, h->heightForWidth(420));
    AnimationDriver::advanceForTesting(400); // the crossover ends
    EXPECT_TRUE(h->grab().save(pictures() + "/two_lines.png"));

    // The first number of a LiveScore belongs to the second name: {"A", "B", 3, 5} reads A 5, B 3.
    const QList<ScoreTicker::Run> span = live_headline::scoresSpan({{"A", "B", 3, 5}, {"C", "D", 1, 2}});
    QString joined;
    for (const ScoreTicker::Run &r : span)
        joined += r.text;
    EXPECT_EQ(joined, QStringLiteral("A 5  vs  B 3   •   C 2  vs  D 1"));
}

TEST_F(LiveHeadlineTest, PickingAHighlightOnTheBoardHandsItsKeyBackOnce)
{
    for (const bool board : {true, false}) {
        QWidget window;
        window.resize(500, 800);
        // The window owns the overlay host, and the sheet is found below among the window's
        // descendants.
        new OverlayHost(&window);
        auto *h = new LiveHeadline(&window);
        QStringList opened;
        // "b" is 400 s old: too old for the strip, yet the sheet must list it. `board` switches
        // the titles and, just below, the callback.
        LiveHeadline::Config c{{feedItem("a", 10, "war-a"), feedItem("b", 400, "war-b")}, {}, board, {}};
        if (board)
            c.onOpen = [&](const QString &key) { opened.append(key); };
        h->setConfig(c);
        h->setGeometry(10, 10, 460, h->heightForWidth(460));
        window.show();
        QApplication::processEvents();
        QTest::mouseClick(h, Qt::LeftButton, {}, QPoint(200, 20));
        AnimationDriver::advanceForTesting(600);
        QApplication::processEvents();
        QWidget *sheet = window.findChild<QWidget *>(QStringLiteral("warHighlights"));
        ASSERT_NE(sheet, nullptr) << board;
        // Every item given, also the one past the strip's three minutes.
        const QList<QWidget *> rows = sheet->findChildren<QWidget *>(QStringLiteral("highlightRow"));
        ASSERT_EQ(rows.size(), 2);
        if (board) {
            EXPECT_TRUE(sheet->grab().save(pictures() + "/sheet.png"));
        }
        QTest::mouseClick(rows[1], Qt::LeftButton, {}, rows[1]->rect().center());
        AnimationDriver::advanceForTesting(600);
        QApplication::processEvents();
        // processEvents alone does not carry out a deleteLater made at this level, so the closed
        // sheet could still be found without this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (board) {
            EXPECT_EQ(opened, QStringList{"war-b"});
            EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("warHighlights")), nullptr);
        } else {
            // On a card the rows do not respond: the sheet stays.
            EXPECT_NE(window.findChild<QWidget *>(QStringLiteral("warHighlights")), nullptr);
        }
    }
}

TEST_F(LiveHeadlineTest, TheCardShowsItsWarsHeadlineRotating)
{
    AppSettingsState::liveInsights().setValue(true);
    FakeLiveSource source;
    RecentClanWar row;
    row.state = "inWar";
    row.date = kHeadlineStart.addSecs(3600);
    row.teamSize = 5;
    row.clanName = "Lobos do Norte";
    row.opponentName = "Tempestade Rubra";
    LiveCardParams p;
    p.war = row;
    p.clanName = "Lobos";
    p.clanTag = "#2PPY";
    LiveEngines e = LiveEngines::real();
    // With predict and diff giving nothing, no insight of the tracker's own can join the three
    // items of form.feed.
    e.predict = [](const LiveWar &, const AttackHistory &) {
        return std::optional<win_predictor::WinChance>();
    };
    e.diff = [](auto &&...) { return QList<WarInsight>{}; };
    e.offload = false;
    LiveWarTracker tracker(p, source, e);
    tracker.start();
    LiveCardForm form;
    form.onToggleMaximize = [] {};
    form.feed = {feedItem("Lobo 3 triples the top base", 20),
                 feedItem("Rubros fall behind by 4", 50, "war-a", InsightSide::opponent),
                 feedItem("A calm start", 90, "war-a", InsightSide::neutral)};
    // Declared after the tracker, so the window and the card in it are destroyed first, while the
    // tracker the card refers to still lives.
    QWidget window;
    window.resize(480, 700);
    auto *card = new LiveWarCard(tracker, source, form, &window);
    card->resize(460, card->heightForWidth(460));
    window.show();
    QApplication::processEvents();
    ASSERT_NE(card->headline(), nullptr);
    ASSERT_TRUE(card->headline()->isVisible());
    EXPECT_FALSE(card->headline()->config().showTitles);
    EXPECT_GT(card->headline()->width(), 200);
    QStringList counters;
    for (int i = 0; i < 3; ++i) {
        AnimationDriver::advanceForTesting(400);
        EXPECT_TRUE(card->grab().save(pictures() + QStringLiteral("/card_%1.png").arg(i)));
        // Read before the scheduler moves, so the first of the three counters is the starting one.
        counters.append(card->headline()->counterText());
        scheduler.advance(6000);
    }
    EXPECT_EQ(counters, (QStringList{"1/3", "2/3", "3/3"}));
    // Without feed items the top row gives the headline no place.
    card->setFeed({});
    EXPECT_FALSE(card->headline()->isVisible());
}

} // namespace live_headline_test
