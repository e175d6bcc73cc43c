// The ranked league screen against the sample service, offscreen with real events: the first
// opening and the cached one, the connection note over shown data, the error view and its retry,
// the tabs (Group first, the last tab remembered, the rail in a short landscape window, the pull
// only with the band open), the compare list through the add-player sheet, switching player and a
// rival's page, and the embedded ranked and main army cards. With VELLORAN_SHOT_DIR set the pages
// are written there as pictures.

#include "core/bool_notifier.h"
#include "core/int_notifier.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "services/ranked/ranked_screen_state.h"
#include "data/ranked/ranked_screen_logic.h"
#include "state/ranked_prefs.h"
#include "state/saved_tags_state.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/band/section_rail.h"
#include "ui/components/cards.h"
#include "ui/design/app_palette.h"
#include "ui/design/motion.h"
#include "ui/design/scroll_bar_style.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/snack_bar.h"
#include "ui/ranked/add_player_sheet.h"
#include "ui/ranked/main_army_card.h"
#include "ui/ranked/ranked_league_card.h"
#include "ui/ranked/ranked_league_screen.h"
#include "ui/ranked/ranked_notes.h"
#include "ui/ranked/ranked_shared.h"
#include "ui/ranked/ranked_tabs.h"
#include "ui/ranked/season_chart_card.h"
#include "ui/widgets/text_label.h"

#include "support/await_task.h"
#include "support/overlay_window.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QNetworkProxy>
#include "ui/widgets/network_image.h"

namespace ranked_screen_test {

namespace {

using namespace ranked_league_screen;
using testsupport::await;
using testsupport::requestsTo;
using testsupport::spinUntil;

// Taken once, during static initialization, so every test in one run of the program hands the
// fixture the same instant.
const QDateTime kNow = QDateTime::currentDateTime();
const QString kPlayer = QStringLiteral("#2PQ8YV");
// The tag's "#" is written as %23 because a bare "#" in a URL would start the fragment. This must
// be kPlayer in its encoded form, or the delay scenario in the first test would not match that
// player's request.
const QString kRawPath = QStringLiteral("/api/players/%232PQ8YV/ranked/raw");

// Base fixture of the tests below. A new object is built for each test, so the repository starts
// with nothing in memory; a test that needs a "new start" midway makes a second repository
// instead.
class RankedScreenTest : public testsupport::RoadFixture, public testsupport::OverlayWindow {
protected:
    RankedScreenTest() : RoadFixture(kNow) {}
    void SetUp() override
    {
        RoadFixture::SetUp();
        motion::setReducedOverride(true);
        RankedPrefs::resetForTesting();
        // The preferences are read and written through static calls, so they outlive a test
        // object. They are reset before this load so that a tab or a compare list stored by one
        // test cannot decide what the next one opens on.
        RankedPrefs::load(&prefs);
        showWindow(QSize(1000, 760));
        // League icons point at the game's asset host: keep the pictures off the network.
        NetworkImage::network().setProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), testsupport::unusedLocalPort()));
    }
    void TearDown() override
    {
        // The window goes first: its pages were given references to repo and players, and should
        // be destroyed while those, the preferences and the base fixture are still in place.
        window.reset();
        RankedPrefs::resetForTesting();
        motion::setReducedOverride(std::nullopt);
        RoadFixture::TearDown();
    }

    // Opens a page and waits until it can be found in the window, since open() hands nothing back
    // here. The search compares the tag exactly as it was passed in, so "2pq8yv" and "#2PQ8YV" are
    // different keys here although they name the same player. Without a repository argument the
    // fixture's own is used.
    RankedLeagueScreen *openScreen(const QString &tag = QStringLiteral("2pq8yv"), StatsRepository *with = nullptr)
    {
        RankedLeagueScreen::open(content, tag, QStringLiteral("Torko"), with ? *with : repo, players);
        RankedLeagueScreen *screen = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            const auto all = window->findChildren<RankedLeagueScreen *>();
            for (RankedLeagueScreen *s : all) {
                // Pages returned earlier are skipped, so a second opening with the same tag yields
                // the new page even while the old one is still in the window.
                if (s->state()->inputTag() == tag && !pages.contains(s))
                    screen = s;
            }
            return screen != nullptr;
        }));
        pages << screen;
        return screen;
    }
    // Both halves are needed: the state must hold an overview and the page must have its tabs.
    // Tests wait for this before they dereference either.
    static bool shown(RankedLeagueScreen *s) { return s->state()->overview() && s->tabs(); }
    void clickOn(QWidget *w)
    {
        // A fatal assertion inside a helper leaves only the helper: with a null widget the click
        // is skipped, the test is marked failed, and the calling test goes on.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // The visible descendants of root that reach past its right edge.
    static QStringList overflowing(QWidget *root)
    {
        QStringList out;
        for (QWidget *w : root->findChildren<QWidget *>()) {
            // isVisibleTo(root) asks whether the widget would show if root were shown, so hidden
            // branches are left out without depending on root's own visibility.
            if (!w->isVisibleTo(root) || w->width() <= 0)
                continue;
            const QRect r(w->mapTo(root, QPoint()), w->size());
            bool clipped = false;
            // Content inside a scroll area may be wider than the page without spilling out of it,
            // so any widget with such an ancestor below root is excused. The walk starts at the
            // parent, so the scroll area itself is still measured.
            for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
                if (qobject_cast<QAbstractScrollArea *>(p))
                    clipped = true;
            }
            // QRect::right() is left + width - 1. In a root 500 px wide, a widget at x = 400 with
            // width 100 ends at 499 and fits; with width 101 it ends at 500 and is listed.
            if (!clipped && r.right() >= root->width())
                out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        }
        return out;
    }
    void shoot(QWidget *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VELLORAN_SHOT_DIR");
        if (dir.isEmpty())
            return;
        // mkpath also creates missing parent directories and succeeds when the directory is
        // already there, so each picture can call it again.
        QDir().mkpath(dir);
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    StatsRepository repo;
    // Built on the inherited prefs, which exist by now because base classes are constructed before
    // members.
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    // QPointer turns null when its page is deleted. openScreen() uses the list to tell new pages
    // from old, and the switching test uses it to see that the first page is really gone.
    QList<QPointer<RankedLeagueScreen>> pages;
};

} // namespace

TEST_F(RankedScreenTest, AFirstOpeningLoadsThenASecondShowsTheCacheAtOnceAndTheConnectionNote)
{
    RankedLeagueScreen *screen = openScreen();
    // Either state is accepted: openScreen() has already run the event loop, so the overview may
    // have arrived before this check.
    EXPECT_TRUE(screen->loader() || screen->state()->overview()) << "the loading mark before an overview";
    ASSERT_TRUE(spinUntil([&] { return shown(screen); }));
    EXPECT_FALSE(screen->fold()->folded()) << "a 760-px window opens with the band open";
    EXPECT_EQ(screen->tabs()->tabs().first(), RankedTab::group) << "a player with standings opens on Group";
    EXPECT_EQ(screen->tabs()->selectedTab(), RankedTab::group);
    auto *name = screen->findChild<QWidget *>(QStringLiteral("ranked-band-name"));
    ASSERT_TRUE(name);
    shoot(window.get(), QStringLiteral("screen-group"));

    // The History tab is chosen by a click on the bar and remembered.
    RankedTabBar *bar = screen->tabs()->bar();
    ASSERT_TRUE(bar);
    // The position is looked up rather than written down, because the list of tabs depends on the
    // player: one without a group has no Group tab, which shifts the others.
    const int history = int(screen->tabs()->tabs().indexOf(RankedTab::history));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(history).center().toPoint());
    EXPECT_EQ(screen->tabs()->selectedTab(), RankedTab::history);
    EXPECT_EQ(RankedPrefs::get(RankedPrefs::kTab), QStringLiteral("history"));
    // The tab and the stored preference change within the click itself, but the usage screen and
    // the state's tab name may follow later, so these are waited for.
    ASSERT_TRUE(spinUntil([&] { return screen->usageScreen() && screen->state()->tabName() == QStringLiteral("history"); }));
    HubPage::pop(screen);
    ASSERT_TRUE(spinUntil([&] { return host->layers().isEmpty(); })) << "the back action closes the page";
    // The second opening depends on the stored overview, so the test waits until it can be read
    // back. It is looked up under "#2PQ8YV" although the page was opened with "2pq8yv".
    ASSERT_TRUE(spinUntil([] { return await(StatsCacheManager::loadRankedOverview(kPlayer)).has_value(); }));

    // A new start: nothing in memory, the service slow; the cached overview shows at once, updating.
    StatsRepository later;
    // The delay is longer than the wait below: the service's answer takes at least 600 ms and the
    // page gets 500 ms to appear. An overview shown in that time can therefore only come from the
    // cache, and the load is still running when isLoading() is checked.
    testsupport::addScenario({{"method", "GET"}, {"path", kRawPath.toStdString()}, {"delayMs", 600}, {"count", 1}});
    RankedLeagueScreen *again = openScreen(QStringLiteral("#2PQ8YV"), &later);
    ASSERT_TRUE(spinUntil([&] { return shown(again); }, 500));
    EXPECT_TRUE(again->state()->isLoading());
    auto *note = again->findChild<RefreshNote *>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), QStringLiteral("Updating…"));
    EXPECT_EQ(again->tabs()->selectedTab(), RankedTab::group) << "Group first even with History remembered";
    ASSERT_TRUE(spinUntil([&] { return !again->state()->isLoading(); }));
    // The end of loading and the removal of the note are separate steps, so each has its own wait.
    // From here on the earlier note pointer must not be used; later checks search for the note
    // again.
    ASSERT_TRUE(spinUntil([&] { return !again->findChild<RefreshNote *>(); }));

    // The service gone: a pull shows the connection note over the cached data, on the tab in view.
    RankedTabBar *againBar = again->tabs()->bar();
    const int attack = int(again->tabs()->tabs().indexOf(RankedTab::attack));
    QTest::mouseClick(againBar, Qt::LeftButton, {}, againBar->tabRect(attack).center().toPoint());
    serviceDown();
    await(again->state()->pullToRefresh());
    ASSERT_TRUE(spinUntil([&] {
        auto *n = again->findChild<RefreshNote *>();
        return n && n->offline();
    }));
    // Only the beginning is compared, because the rest of the text depends on when the data was
    // stored.
    EXPECT_TRUE(again->findChild<RefreshNote *>()->text().startsWith(QStringLiteral("No connection: showing data from ")));
    EXPECT_TRUE(again->state()->overview().has_value());
    EXPECT_EQ(again->tabs()->selectedTab(), RankedTab::attack);
    shoot(window.get(), QStringLiteral("screen-offline"));
    // A fresh overview builds the pages again on the same tab.
    serviceUp();
    // Read before the pull so that the wait can ask for a higher number. Comparing the data would
    // not do, as a fresh answer may equal the one already shown.
    const int revision = again->state()->overviewRevision();
    await(again->state()->pullToRefresh());
    ASSERT_TRUE(spinUntil([&] { return again->state()->overviewRevision() > revision && again->tabs(); }));
    // The rebuild is forced here so that the checks after it look at the new pages, not at those
    // from before the refresh.
    again->rebuildNow();
    EXPECT_EQ(again->tabs()->selectedTab(), RankedTab::attack);
    EXPECT_FALSE(again->findChild<RefreshNote *>());
}

// The visit strip: none on a first visit; on the next one, after the trophies went down by 35 and
// the rank up by 2 since the stored snapshot, "−35 · up 2" in the bad colour on the Week tab.
TEST_F(RankedScreenTest, TheVisitStripShowsOnTheNextVisitAfterTheTrophiesChanged)
{
    RankedLeagueScreen *first = openScreen();
    // The end of loading is waited for as well, so that the snapshot checked below is taken from
    // the same season numbers that the state holds at the end.
    ASSERT_TRUE(spinUntil([&] { return shown(first) && !first->state()->isLoading(); }));
    EXPECT_FALSE(first->state()->visitDelta().has_value());
    first->tabs()->go(RankedTab::week);
    first->rebuildNow();
    EXPECT_EQ(first->findChild<VisitStrip *>(), nullptr) << "nothing stored before the first visit";
    // A copy, not a reference: the page and its state are closed before these numbers are used
    // again.
    const RankedSeason before = first->state()->overview()->current;
    ASSERT_TRUE(before.rank.has_value());
    const QString key = RankedPrefs::visit(kPlayer);
    const std::optional<QString> stored = RankedPrefs::get(key);
    ASSERT_TRUE(stored.has_value());
    // The expected text comes from the same function the page uses, so this checks which season is
    // stored and not how the snapshot is spelled.
    EXPECT_EQ(*stored, ranked_screen_logic::rankedVisitSnapshot(before));
    HubPage::pop(first);
    ASSERT_TRUE(spinUntil([&] { return host->layers().isEmpty(); }));

    // As if the last visit had seen 35 trophies more and a rank 2 places lower.
    RankedSeason earlier = before;
    earlier.trophies += 35;
    // A larger rank number is a lower place. Going from r + 2 to r is a climb of two, while going
    // from t + 35 to t trophies is a loss of 35, so the two parts of the strip point in opposite
    // directions.
    earlier.rank = *before.rank + 2;
    // Must be stored before the page opens: the visit compares against this snapshot and then
    // overwrites it with the current season, as the last check shows.
    RankedPrefs::set(key, ranked_screen_logic::rankedVisitSnapshot(earlier));
    RankedLeagueScreen *again = openScreen(QStringLiteral("#2PQ8YV"));
    ASSERT_TRUE(spinUntil([&] { return shown(again) && again->state()->visitDelta().has_value(); }));
    again->tabs()->go(RankedTab::week);
    again->rebuildNow();
    auto *strip = again->findChild<VisitStrip *>();
    ASSERT_TRUE(strip);
    const RankedSeason &now = again->state()->overview()->current;
    // The exact text holds only if the second load brought the same trophies and rank as the
    // first. With other numbers the differences would not be 35 and 2.
    if (now.trophies == before.trophies && now.rank == before.rank)
        EXPECT_EQ(strip->piecesText(), QStringLiteral("−35 · up 2"));
    // The colour follows the trophies alone. With 35 lost it is the bad one, even though the rank
    // improved.
    EXPECT_EQ(strip->good(), now.trophies > earlier.trophies);
    EXPECT_EQ(RankedPrefs::get(key), ranked_screen_logic::rankedVisitSnapshot(now)) << "the snapshot is rewritten";
    shoot(window.get(), QStringLiteral("screen-visit"));
}

TEST_F(RankedScreenTest, AFirstLoadFailureShowsTheErrorViewAndTryAgainRecovers)
{
    // Set before the page opens, so that its very first load fails and there is no overview to
    // show in place of the error view.
    serviceDown();
    RankedLeagueScreen *screen = openScreen();
    ASSERT_TRUE(spinUntil([&] { return screen->errorView() != nullptr; }));
    auto *error = qobject_cast<ErrorState *>(screen->errorView());
    ASSERT_TRUE(error);
    auto *subtitle = screen->findChild<QWidget *>(QStringLiteral("ranked-band-subtitle"));
    ASSERT_TRUE(subtitle);
    shoot(window.get(), QStringLiteral("screen-error"));
    // The service must be back before the click, because the retry sends its request from there.
    serviceUp();
    clickOn(error->retryButton());
    ASSERT_TRUE(spinUntil([&] { return shown(screen); }));
    EXPECT_FALSE(screen->state()->error().has_value());
}

TEST_F(RankedScreenTest, AShortLandscapeWindowUsesTheRailAndPullsNeedTheBandOpen)
{
    // The content widget is sized by hand after each window resize. Here both are done before
    // opening, so the page is built in the short layout from the start.
    window->resize(900, 480);
    content->setGeometry(window->rect());
    // With no Group tab to take first place, the remembered tab decides. For a player who has a
    // group this stored value would be passed over.
    RankedPrefs::set(RankedPrefs::kTab, QStringLiteral("defense"));
    RankedLeagueScreen *screen = openScreen(QStringLiteral("#2PQ8YR"));
    ASSERT_TRUE(spinUntil([&] { return shown(screen); }));
    ASSERT_TRUE(spinUntil([&] { return screen->tabs()->shortLandscape(); }));
    ASSERT_TRUE(screen->tabs()->rail());
    EXPECT_EQ(screen->tabs()->tabs().first(), RankedTab::week) << "a Legend I player has no group";
    EXPECT_EQ(screen->tabs()->selectedTab(), RankedTab::defense);
    // Counted from zero with Week first, so Defense is the third entry. The rail has to agree with
    // the tab selected above.
    EXPECT_EQ(screen->tabs()->rail()->active(), 2);
    shoot(window.get(), QStringLiteral("screen-landscape"));

    // The pull predicate: only a pull that began with the band fully open and stayed so.
    bool armed = false;
    // The armed flag is carried from call to call and changed by pullable(). A start at fold 0.3
    // leaves it false, so the overscroll at 0.0 is refused; a start at 0.0 sets it, and the very
    // same overscroll is then accepted.
    ScrollNote start;
    start.kind = ScrollNote::Kind::start;
    ScrollNote over;
    over.kind = ScrollNote::Kind::overscroll;
    EXPECT_FALSE(ranked_tabs::pullable(start, 0.3, armed));
    EXPECT_FALSE(ranked_tabs::pullable(over, 0.0, armed)) << "the band opened during the pull";
    EXPECT_TRUE(ranked_tabs::pullable(start, 0.0, armed));
    EXPECT_TRUE(ranked_tabs::pullable(over, 0.0, armed));
    ScrollNote nested = over;
    // A note from a scroll area nested inside the list is refused even while the pull is armed.
    nested.depth = 1;
    EXPECT_FALSE(ranked_tabs::pullable(nested, 0.0, armed));
    ScrollNote end;
    end.kind = ScrollNote::Kind::end;
    // The end of an armed pull is let through even at fold 0.5, unlike a start at 0.3.
    EXPECT_TRUE(ranked_tabs::pullable(end, 0.5, armed));
    // A remembered name that is not among the player's tabs falls back to the first one.
    EXPECT_EQ(ranked_tabs::initialIndex({RankedTab::week, RankedTab::attack}, QStringLiteral("group")), 0);
}

// The band folded by scrolling one tab down; on another tab whose list is at its top, a wheel burst
// upward opens the band again (the fold follows the list in view, not the one it last heard of).
TEST_F(RankedScreenTest, AfterATabSwitchAWheelUpAtTheTopOpensTheFoldedBand)
{
    RankedLeagueScreen *screen = openScreen();
    ASSERT_TRUE(spinUntil([&] { return shown(screen); }));
    RankedTabs *tabs = screen->tabs();
    ASSERT_FALSE(tabs->shortLandscape());
    tabs->go(RankedTab::week);
    const int week = int(tabs->tabs().indexOf(RankedTab::week));
    const int history = int(tabs->tabs().indexOf(RankedTab::history));
    // indexOf gives -1 for a missing tab, and that must not reach list() below.
    ASSERT_GE(week, 0);
    ASSERT_GE(history, 0);
    ASSERT_EQ(tabs->selectedTab(), RankedTab::week);
    // Event times are set by hand, 16 ms apart, so the spacing within a burst does not depend on
    // how fast the test runs.
    qulonglong stamp = 1000;
    const auto wheel = [&](BandScrollArea *list, int angle) {
        QWidget *viewport = list->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        // The pixel delta is empty and there is no scroll phase, as with a plain mouse wheel. An
        // angle of 120 is one notch; negative turns the content down, positive up.
        QWheelEvent event(at, viewport->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        event.setTimestamp(stamp);
        stamp += 16;
        QCoreApplication::sendEvent(viewport, &event);
        QCoreApplication::processEvents();
    };
    BandScrollArea *weekList = tabs->list(week);
    ASSERT_TRUE(weekList);
    // Stops as soon as the list itself has moved, since the first notches may be spent on folding
    // the band. Twelve is only an upper bound that keeps the loop finite.
    for (int i = 0; i < 12 && weekList->offset() <= 0; ++i)
        wheel(weekList, -120);
    ASSERT_TRUE(spinUntil([&] { return screen->fold()->folded() && weekList->offset() > 0; }));

    tabs->go(RankedTab::history);
    ASSERT_EQ(tabs->selectedTab(), RankedTab::history);
    BandScrollArea *historyList = tabs->list(history);
    ASSERT_TRUE(historyList);
    // This list has to be at its top: then an upward notch has nothing to scroll there, and
    // opening the band is what it is left to do.
    ASSERT_LE(historyList->offset(), 0);
    stamp += 1000; // a new burst
    for (int i = 0; i < 3; ++i)
        wheel(historyList, 120);
    EXPECT_TRUE(spinUntil([&] { return !screen->fold()->folded(); })) << "the band stays folded";
}

// Entering the short-landscape layout with a tab other than the first selected, the list jumps to
// that tab's section after the first frame: at opening, and when a window turns short and wide; the
// section then stays in place while the layout above it changes.
TEST_F(RankedScreenTest, TheShortLandscapeListJumpsToTheSelectedTabsSection)
{
    // Gives the distance from the top of the list's viewport to the top of a section: 0 means the
    // section sits exactly at the top, a positive value lower, a negative one scrolled past. It is
    // empty while the section or the list is missing or the section is hidden, so the waits below
    // simply try again.
    const auto sectionTop = [](RankedLeagueScreen *screen, const char *name) {
        QWidget *section = screen->findChild<QWidget *>(QStringLiteral("ranked-section-") + QLatin1String(name));
        auto *list = screen->findChild<BandScrollArea *>(QStringLiteral("ranked-landscape-list"));
        if (!section || !list || !section->isVisible())
            return std::optional<int>{};
        return std::optional<int>{section->mapTo(list->viewport(), QPoint()).y()};
    };
    window->resize(900, 480);
    content->setGeometry(window->rect());
    RankedPrefs::set(RankedPrefs::kTab, QStringLiteral("defense"));
    RankedLeagueScreen *screen = openScreen(QStringLiteral("#2PQ8YR"));
    ASSERT_TRUE(spinUntil([&] { return shown(screen) && screen->tabs()->shortLandscape(); }));
    EXPECT_TRUE(spinUntil([&] {
        const std::optional<int> top = sectionTop(screen, "defense");
        // Two pixels either way are tolerated. In the failure text, -9999 means that the section
        // could not be measured at all.
        return top && std::abs(*top) <= 2;
    })) << "at opening: " << sectionTop(screen, "defense").value_or(-9999);
    // What comes or grows above the section later does not move it out of place.
    auto *note = new QWidget;
    note->setFixedHeight(63);
    screen->tabs()->setNote(note);
    EXPECT_TRUE(spinUntil([&] {
        const std::optional<int> top = sectionTop(screen, "defense");
        // The note must be visible at its full 63 px before the position counts; otherwise the
        // check could pass on the layout from before the note. Without a correction the section
        // would then lie about 63 px too low, far outside the 2 px allowed.
        return note->isVisible() && note->height() == 63 && top && std::abs(*top) <= 2;
    })) << "with a note above: " << sectionTop(screen, "defense").value_or(-9999);
    screen->tabs()->setNote(nullptr);
    EXPECT_TRUE(spinUntil([&] {
        const std::optional<int> top = sectionTop(screen, "defense");
        return !screen->tabs()->note() && top && std::abs(*top) <= 2;
    })) << "without the note: " << sectionTop(screen, "defense").value_or(-9999);

    window->resize(1000, 760);
    content->setGeometry(window->rect());
    // The tabs are fetched and tested for null each time, because the page may replace them when
    // its layout changes.
    ASSERT_TRUE(spinUntil([&] { return screen->tabs() && !screen->tabs()->shortLandscape(); }));
    // A different tab from the one at opening, so the next jump has to find a new section and
    // cannot pass on a leftover position.
    screen->tabs()->go(RankedTab::attack);
    window->resize(900, 480);
    content->setGeometry(window->rect());
    ASSERT_TRUE(spinUntil([&] { return screen->tabs() && screen->tabs()->shortLandscape(); }));
    EXPECT_TRUE(spinUntil([&] {
        const std::optional<int> top = sectionTop(screen, "attack");
        return top && std::abs(*top) <= 2;
    })) << "after the resize: " << sectionTop(screen, "attack").value_or(-9999);
}

TEST_F(RankedScreenTest, PlayersAreComparedThroughTheSheetUpToSeven)
{
    players.add(QStringLiteral("#2PQ8YC"), QStringLiteral("Ana"));
    RankedLeagueScreen *screen = openScreen();
    ASSERT_TRUE(spinUntil([&] { return shown(screen); }));
    screen->tabs()->go(RankedTab::week);
    ASSERT_TRUE(screen->seasonCard());
    QWidget *add = screen->seasonCard()->addButton();
    ASSERT_TRUE(add);
    add->setVisible(true);
    screen->openAddPlayer();
    AddPlayerSheet *sheet = nullptr;
    // The assignment inside the condition keeps the pointer found by the last try, so it is valid
    // once the wait succeeds.
    ASSERT_TRUE(spinUntil([&] { return (sheet = window->findChild<AddPlayerSheet *>()) != nullptr; }));
    ASSERT_TRUE(sheet->row(QStringLiteral("#2PQ8YC")));
    shoot(window.get(), QStringLiteral("sheet-add"));
    // A long paste is cut to the field's length, and the field says so until the text is shorter.
    QWidget *tooLong = sheet->findChild<QWidget *>(QStringLiteral("ranked-add-player-too-long"));
    ASSERT_TRUE(tooLong);
    EXPECT_FALSE(tooLong->isVisible());
    sheet->field()->setFocus();
    QGuiApplication::clipboard()->setText(QString(10000, QLatin1Char('Q')));
    // The paste goes through the platform's own key binding, so the field's real input path does
    // the cutting: of 10000 characters, tag_form::kMaxFieldLength remain.
    QTest::keySequence(sheet->field(), QKeySequence::Paste);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->field()->text(), QString(tag_form::kMaxFieldLength, QLatin1Char('Q')));
    EXPECT_TRUE(tooLong->isVisible());
    EXPECT_EQ(static_cast<TextLabel *>(tooLong)->text(), QStringLiteral("At most 32 characters."));
    sheet->field()->selectAll();
    QTest::keyClick(sheet->field(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tooLong->isVisible());
    // A typed tag through the keyboard.
    QTest::keyClicks(sheet->field(), QStringLiteral("2ppq"));
    EXPECT_TRUE(sheet->state()->showTypedTag());
    QTest::keyClick(sheet->field(), Qt::Key_Return);
    // The typed text had small letters and no "#"; the compare list receives it as "#2PPQ".
    ASSERT_TRUE(spinUntil([&] { return screen->state()->others().contains(QStringLiteral("#2PPQ")); }));
    // A saved player by a click on his row.
    ASSERT_TRUE(spinUntil([&] { return window->findChild<AddPlayerSheet *>() == nullptr; }));
    // The first sheet must be gone before the second is opened, or the search below could find the
    // closing one.
    screen->openAddPlayer();
    ASSERT_TRUE(spinUntil([&] { return (sheet = window->findChild<AddPlayerSheet *>()) != nullptr && sheet->row("#2PQ8YC"); }));
    // Waits for the sheet to come to rest so that the click lands on the row where it is finally
    // placed.
    ASSERT_TRUE(spinUntil([&] { return OverlayWindow::layerSettled(sheet); }));
    clickOn(sheet->row(QStringLiteral("#2PQ8YC")));
    ASSERT_TRUE(spinUntil([&] { return screen->state()->others().contains(QStringLiteral("#2PQ8YC")); }));
    // Entries are kept in the order they were added, each as tag and number joined by a colon: the
    // typed player got 0 and the saved one 1.
    EXPECT_EQ(RankedPrefs::get(RankedPrefs::compare(kPlayer)), QStringLiteral("#2PPQ:0,#2PQ8YC:1"));
    // The comparison load and the card are waited for together: the load must have left its
    // pending state, and the card must have received both tags.
    ASSERT_TRUE(spinUntil([&] {
        const auto &load = screen->state()->compare();
        return load && load->state != RankedCompareLoad::State::pending &&
               screen->seasonCard()->inputs().compareTags.size() == 2;
    }));
    // Two players are already in the list, so these five fill it to seven. The next one is the
    // eighth and is answered with the message.
    for (const QString &t : {"#P2PP", "#P2PY", "#P2PL", "#P2PG", "#P2PR"})
        screen->state()->addToCompare(t);
    screen->state()->addToCompare(QStringLiteral("#P2PJ"));
    ASSERT_TRUE(spinUntil([&] { return host->currentSnack() != nullptr; }));
    EXPECT_EQ(host->currentSnack()->text(), QStringLiteral("Compare up to 7 players with the one on screen."));
    EXPECT_EQ(host->currentSnack()->durationMs(), 4000);
}

TEST_F(RankedScreenTest, SwitchingReplacesThePageAndARivalOpensOnTop)
{
    players.add(QStringLiteral("#2PQ8YR"), QStringLiteral("Lenda"));
    RankedLeagueScreen *screen = openScreen();
    ASSERT_TRUE(spinUntil([&] { return shown(screen); }));
    // A click on the name opens the same kind of sheet as adding a player; its title tells which
    // of the two uses it serves.
    clickOn(screen->nameBlock());
    AddPlayerSheet *sheet = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (sheet = window->findChild<AddPlayerSheet *>()) != nullptr; }));
    EXPECT_EQ(sheet->state()->title(), QStringLiteral("Switch player"));
    ASSERT_TRUE(spinUntil([&] { return sheet->row(QStringLiteral("#2PQ8YR")) && OverlayWindow::layerSettled(sheet); }));
    clickOn(sheet->row(QStringLiteral("#2PQ8YR")));
    RankedLeagueScreen *switched = nullptr;
    // The new page is opened by the sheet, so it is searched for by its main tag. The wait also
    // needs the first page's QPointer to be null: switching replaces that page and does not stack
    // on it.
    ASSERT_TRUE(spinUntil([&] {
        for (RankedLeagueScreen *s : window->findChildren<RankedLeagueScreen *>())
            if (s->state()->mainTag() == QStringLiteral("#2PQ8YR"))
                switched = s;
        return switched && pages.first().isNull();
    })) << "the first page left";
    EXPECT_EQ(switched->state()->playerName(), QStringLiteral("Lenda"));

    switched->openRival(QStringLiteral("#2PQ8YC"));
    // Unlike switching, a rival leaves the page beneath in place, so two are expected.
    ASSERT_TRUE(spinUntil([&] { return window->findChildren<RankedLeagueScreen *>().size() == 2; }));
}

TEST_F(RankedScreenTest, TheEmbeddedCardsShowTheirStatesAndTheArmyLinkOpens)
{
    auto *box = new QWidget(content);
    auto *col = new QVBoxLayout(box);
    // Starts false and is handed to the first card, which turns it true once it has something to
    // show. Inside this test the name hides the fixture's shown() helper.
    BoolNotifier shown(false);
    bool opened = false;
    auto *card = new RankedLeagueCard({kPlayer, &repo, [&] { opened = true; }, nullptr, &shown, false});
    auto *low = new RankedLeagueCard({QStringLiteral("#2PQ8YG"), &repo, {}, nullptr, nullptr, true});
    col->addWidget(card);
    col->addWidget(low);
    PlayerSummary summary;
    summary.tag = kPlayer;
    QList<QUrl> links;
    // openLink() returns a handler that can be replaced. This one collects the links, so the copy
    // button opens nothing outside the test.
    main_army_card::MainArmyCard::openLink() = [&links](const QUrl &url) { links << url; };
    auto *army = new main_army_card::MainArmyCard(summary, repo);
    col->addWidget(army);
    col->addStretch(1);
    box->setGeometry(content->rect());
    box->show();
    ASSERT_TRUE(spinUntil([&] { return card->face() == RankedCardState::Face::detailed; }));
    ASSERT_TRUE(spinUntil([&] { return shown.value(); }));
    ASSERT_TRUE(spinUntil([&] { return low->face() == RankedCardState::Face::notRanked; }));
    ASSERT_TRUE(spinUntil([&] { return army->rankedSummary().has_value(); }));
    EXPECT_FALSE(army->warSummary().has_value()) << "no tactical access here";
    // With only the ranked army available there is nothing to switch between, so no source switch
    // is made.
    EXPECT_EQ(army->sourceSwitch(), nullptr);
    // Applies any pending layout now, so the picture and the clicks at widget centres use final
    // positions.
    box->layout()->activate();
    shoot(box, QStringLiteral("cards"));
    clickOn(card->current()->findChild<AppCard *>());
    EXPECT_TRUE(opened);
    // The copy button is expected only when the service's army carries a share code; one click
    // must then produce exactly one link.
    if (army->rankedSummary()->main.shareCode) {
        ASSERT_TRUE(army->copyButton());
        clickOn(army->copyButton());
        ASSERT_EQ(links.size(), 1);
    }
    // The handler above refers to the local list of links, so it is replaced before that list goes
    // out of scope.
    main_army_card::MainArmyCard::openLink() = [](const QUrl &) {};
}

TEST_F(RankedScreenTest, AtFiveHundredPixelsTheTabsTheSheetAndTheCardsStayInsideInBothThemes)
{
    L10n::setLang(QStringLiteral("es"));
    // The application's own scroll bars, as the program installs them at start.
    AppScrollBarStyle::install();
    window->resize(500, 900);
    content->setGeometry(window->rect());
    // A long name, to put the width of the sheet's row to the test.
    players.add(QStringLiteral("#2PQ8YC"), QStringLiteral("Ana Beatriz dos Santos Oliveira"));
    RankedLeagueScreen *screen = openScreen();
    ASSERT_TRUE(spinUntil([&] { return shown(screen); }));
    for (const bool dark : {false, true}) {
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        const QString theme = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        for (const RankedTab tab : screen->tabs()->tabs()) {
            if (tab == RankedTab::group)
                continue;
            // The same assertion runs for several tabs, so the trace tells which one failed.
            SCOPED_TRACE(ranked_tabs::name(tab).toStdString());
            screen->tabs()->go(tab);
            // Runs the event loop for a moment so that the newly chosen tab is laid out before it
            // is measured.
            QTest::qWait(50);
            // Compared with an empty list rather than tested for emptiness, so a failure prints
            // the class and object name of each widget that sticks out.
            EXPECT_EQ(overflowing(screen), QStringList{});
            shoot(window.get(), QStringLiteral("narrow-tab-") + ranked_tabs::name(tab) + theme);
        }
        screen->openAddPlayer();
        AddPlayerSheet *sheet = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (sheet = window->findChild<AddPlayerSheet *>()) && sheet->row("#2PQ8YC"); }));
        ASSERT_TRUE(spinUntil([&] { return OverlayWindow::layerSettled(sheet); }));
        EXPECT_EQ(overflowing(sheet), QStringList{});
        shoot(window.get(), QStringLiteral("narrow-sheet") + theme);
        QTest::keyClick(sheet->field(), Qt::Key_Escape);
        // The sheet must be gone before the next theme opens its own, or the search would find
        // this one again.
        ASSERT_TRUE(spinUntil([&] { return window->findChild<AddPlayerSheet *>() == nullptr; }));
    }
    // The override is global, so it is taken off for the tests that follow.
    AppPalette::setPaintOverride(nullptr);
}

TEST_F(RankedScreenTest, AtFiveHundredPixelsTheLeagueAndArmyCardsStayInsideInBothThemes)
{
    L10n::setLang(QStringLiteral("es"));
    auto *box = new QWidget(content);
    auto *col = new QVBoxLayout(box);
    auto *card = new RankedLeagueCard({kPlayer, &repo, [] {}, nullptr, nullptr, false});
    col->addWidget(card);
    PlayerSummary summary;
    summary.tag = kPlayer;
    auto *army = new main_army_card::MainArmyCard(summary, repo);
    col->addWidget(army);
    col->addStretch(1);
    // The window keeps its width of 1000 px; it is the box that is narrow, and overflowing()
    // measures against the box.
    box->setGeometry(0, 0, 500, 900);
    box->setAutoFillBackground(true);
    box->show();
    ASSERT_TRUE(spinUntil([&] { return card->face() == RankedCardState::Face::detailed; }));
    ASSERT_TRUE(spinUntil([&] { return army->rankedSummary().has_value(); }));
    for (const bool dark : {false, true}) {
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        // The box is a plain widget and does not follow the app's palette, so its background is
        // set again for each theme. Together with the auto-fill flag this gives the pictures the
        // theme's own background.
        QPalette back = box->palette();
        back.setColor(QPalette::Window, AppPalette::color(AppPalette::current().bg));
        box->setPalette(back);
        // overflowing() skips hidden widgets, so a card whose content is not visible yet would
        // pass without being measured.
        ASSERT_TRUE(spinUntil([&] { return army->content() && army->content()->isVisible() && army->height() > 0; }));
        EXPECT_EQ(overflowing(box), QStringList{});
        shoot(box, dark ? QStringLiteral("narrow-cards-dark") : QStringLiteral("narrow-cards-light"));
    }
    AppPalette::setPaintOverride(nullptr);
}

} // namespace ranked_screen_test
