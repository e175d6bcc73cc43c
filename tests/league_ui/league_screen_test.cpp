// The league page, its clan switch and the clan league card against the sample service, with real
// clicks: the dashboard of a league clan, the messages without data, the picker replacing the page,
// and the card's rank, stars and pending attacks, or the next league's countdown.

#include "core/bool_notifier.h"
#include "core/l10n.h"
#include "data/league/cwl_next.h"
#include "data/repositories/stats_repository.h"
#include "state/saved_tags_state.h"
#include "ui/band/band_fold.h"
#include "ui/band/band_scroll_area.h"
#include "ui/band/section_rail.h"
#include "ui/band/section_spy.h"
#include "ui/nav/nav_item.h"
#include "ui/design/app_palette.h"
#include "ui/design/icons.h"
#include "ui/design/motion.h"
#include "ui/design/ui_events.h"
#include "ui/league/league_card.h"
#include "ui/league/league_parts.h"
#include "ui/league/league_picker.h"
#include "ui/league/league_screen.h"
#include "ui/league/league_standings.h"
#include "ui/nav/hub_page.h"
#include "ui/widgets/text_label.h"

#include "league_ui/no_pictures.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/overlay_window.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>

namespace league_screen_test {

namespace {

using namespace clan_war_league_screen;
using testsupport::await;
using testsupport::spinUntil;

// The shown child of the name: views of earlier builds wait hidden for their deletion.
template <typename T = QWidget>
T *shown(QObject *parent, const QString &name)
{
    // Null means either that there is no such child or that none is visible yet, so callers
    // waiting for a section call this inside spinUntil. A widget counts as visible only when all
    // its parents are shown too.
    for (T *w : parent->findChildren<T *>(name))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Round 2 on its battle day, round 3 in preparation.
const QDateTime kAt(QDate(2026, 12, 3), QTime(20, 0), QTimeZone::utc());

// Gives each test a window, a repository and a sample service whose clock stands at kAt. Tests
// open a page through openScreen(), which waits for its data, and find it again through screen()
// after closing or replacing it.
class LeagueScreenTest : public testsupport::RoadFixture, public testsupport::OverlayWindow {
protected:
    LeagueScreenTest() : RoadFixture(kAt) {}
    void SetUp() override
    {
        RoadFixture::SetUp();
        motion::setReducedOverride(true);
        // The service returns its clans with the new clock, and the tests tell them apart by
        // position: the first is in no league, the second and third share a group.
        service = testsupport::setLiveClock(kAt);
        inLeague = service.clans[1];
        groupMate = service.clans[2];
        noLeague = service.clans[0];
        repo = std::make_unique<StatsRepository>();
        // Clear of every width breakpoint, with or without the scroll bar.
        showWindow(QSize(1100, 800));
    }
    void TearDown() override
    {
        // Pages and cards were given the repository by reference, so the window that holds them is
        // destroyed before it.
        window.reset();
        QCoreApplication::processEvents();
        repo.reset();
        motion::setReducedOverride(std::nullopt);
        RoadFixture::TearDown();
    }
    // The page on top; none once it closed.
    ClanWarLeagueScreen *screen() const
    {
        // Only the top layer is searched, so a page lying under another layer is not found.
        OverlayLayer *top = host->topLayer();
        return top ? top->findChild<ClanWarLeagueScreen *>() : nullptr;
    }
    // Opens the page and waits up to ten seconds for its first load to end. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value. After a timeout the
    // pointer may be null, so callers assert it before use.
    ClanWarLeagueScreen *openScreen(const QString &tag, SavedTagsState *saved = nullptr)
    {
        ClanWarLeagueScreen::open(content, tag, QStringLiteral("Given"), *repo, saved);
        ClanWarLeagueScreen *s = nullptr;
        EXPECT_TRUE(spinUntil([&] {
            s = screen();
            return s && !s->state()->isLoading();
        }, 10000));
        return s;
    }

    league_ui_test::NoPictures noPictures;
    testsupport::LiveControlState service;
    QString inLeague, groupMate, noLeague;
    std::unique_ptr<StatsRepository> repo;
    // Built on the preferences of the base fixture. Only the clan switch test fills it and hands
    // it to the page; the others open the page without saved clans.
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey};
};

} // namespace

TEST_F(LeagueScreenTest, ALeagueClanShowsTheDashboardAndAStandingsRowRevealsItsPlayers)
{
    ClanWarLeagueScreen *s = openScreen(inLeague);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->state()->data().has_value());
    EXPECT_NE(s->findChild<QWidget *>(QStringLiteral("league-hero")), nullptr);
    EXPECT_EQ(s->findChild<QWidget *>(QStringLiteral("league-stale")), nullptr);
    // At kAt the second round is on its battle day, so the subtitle counts down to its end.
    EXPECT_TRUE(s->subtitle().contains(QStringLiteral("Round 2 · ends in"))) << s->subtitle().toStdString();
    auto *standings = s->findChild<StandingsCard *>();
    ASSERT_NE(standings, nullptr);
    ASSERT_EQ(standings->rows().size(), 8);
    TapSurface *row = standings->rows()[2];
    // The row's name carries the tag after a fixed prefix, so "standing-#ABC" gives "#ABC", the
    // value the players filter should take.
    const QString clanTag = row->objectName().mid(QStringLiteral("standing-").size());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_EQ(s->state()->playersFilter(), clanTag);
    // Revealing the players also folds the band. The fold is a fraction, so it is compared with a
    // value just below 1.
    ASSERT_TRUE(spinUntil([&] { return s->fold()->value() > 0.99; }));
    // The back arrow closes the page.
    auto *back = s->findChild<TapSurface *>(QStringLiteral("league-back"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    ASSERT_TRUE(spinUntil([this] { return screen() == nullptr; }));
}

TEST_F(LeagueScreenTest, ARefreshAndAChosenRoundShowInTheViewsThereAndANewSortBuildsOnlyThePlayers)
{
    ClanWarLeagueScreen *s = openScreen(inLeague);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->state()->data().has_value());
    // The refresh's own store write comes back after the page's wait; on a loaded machine the
    // fresh league may come later still.
    ASSERT_TRUE(spinUntil([&] { return !s->state()->isLoading(); }));
    // Waits out the debounce and a little more, so that a late rebuild does not replace the views
    // after their pointers are stored below.
    QTest::qWait(LeagueScreenState::kDebounceMs + 100);
    // The sections after the first come on later turns of the loop.
    QWidget *hero = nullptr, *header = nullptr;
    // These pointers are the reference for the rest of the test: the same address later means the
    // view was updated in place, a different one that it was built again.
    StandingsCard *standings = nullptr;
    RoundsPanel *rounds = nullptr;
    PlayersPanel *players = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        hero = shown(s, QStringLiteral("league-hero"));
        header = shown(s, QStringLiteral("league-clan"));
        standings = shown<StandingsCard>(s, QStringLiteral("league-standings"));
        rounds = shown<RoundsPanel>(s, QStringLiteral("league-rounds"));
        players = shown<PlayersPanel>(s, QStringLiteral("league-players"));
        return hero && header && standings && rounds && players;
    }));
    // Taken before the refresh on purpose. The click further down uses these circles, so it also
    // shows that they are still the live ones.
    const QList<TapSurface *> nodes = rounds->nodes();

    // Waiting for the refresh is not enough, as the views follow the state after its debounce.
    // Without the pause the comparisons below could pass before anything had changed.
    await(s->state()->refresh());
    QTest::qWait(LeagueScreenState::kDebounceMs + 100);
    EXPECT_EQ(shown(s, QStringLiteral("league-hero")), hero);
    EXPECT_EQ(shown(s, QStringLiteral("league-clan")), header);
    EXPECT_EQ(shown<StandingsCard>(s, QStringLiteral("league-standings")), standings);
    // The taps below go to these views.
    ASSERT_EQ(shown<RoundsPanel>(s, QStringLiteral("league-rounds")), rounds);
    ASSERT_EQ(shown<PlayersPanel>(s, QStringLiteral("league-players")), players);

    // A tap on another circle shows that round in the same section.
    QTest::mouseClick(nodes[0], Qt::LeftButton, {}, nodes[0]->rect().center());
    // The circles are in round order from index 0, so the first one is round 1.
    EXPECT_EQ(s->state()->shownRound(), 1);
    EXPECT_EQ(shown<RoundsPanel>(s, QStringLiteral("league-rounds")), rounds);
    EXPECT_TRUE(rounds->header().startsWith(QStringLiteral("Round 1"))) << rounds->header().toStdString();
    EXPECT_EQ(nodes[0]->accessibleDescription(), QStringLiteral("selected"));

    // A sort of the players builds that section again, the rest stays.
    ASSERT_GE(players->sortCells().size(), 2);
    QTest::mouseClick(players->sortCells()[1], Qt::LeftButton, {}, players->sortCells()[1]->rect().center());
    EXPECT_EQ(s->state()->playerSort(), CwlPlayerSort::destruction);
    // The replaced panel may still exist, hidden, until its deletion, so the lookup has to skip
    // hidden ones. While it exists the new panel cannot have its address, which gives the
    // comparison below its meaning.
    auto *sorted = shown<PlayersPanel>(s, QStringLiteral("league-players"));
    ASSERT_NE(sorted, nullptr);
    EXPECT_NE(sorted, players);
    EXPECT_EQ(shown<StandingsCard>(s, QStringLiteral("league-standings")), standings);
    EXPECT_EQ(shown<RoundsPanel>(s, QStringLiteral("league-rounds")), rounds);
    // In the old one's place, under the rounds.
    QCoreApplication::processEvents();
    // The new panel must start at or below the bottom of the rounds. With rounds at 300 and 200
    // high, its top has to be more than 499. A panel added at the wrong place in the layout would
    // fail here.
    EXPECT_GT(sorted->mapTo(s, QPoint()).y(), rounds->mapTo(s, QPoint()).y() + rounds->height() - 1);
}

TEST_F(LeagueScreenTest, TabFollowsThePageAfterARoundBuildsItsSectionAgainAndBringsEveryStopIntoView)
{
    // Narrower than the fixture's window. The content is given the new size by hand before the
    // page opens.
    window->resize(500, 800);
    content->setGeometry(window->rect());
    ClanWarLeagueScreen *s = openScreen(inLeague);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !s->state()->isLoading() && layerSettled(s); }));
    QTest::qWait(LeagueScreenState::kDebounceMs + 100);
    RoundsPanel *rounds = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        rounds = shown<RoundsPanel>(s, QStringLiteral("league-rounds"));
        return rounds && shown(s, QStringLiteral("league-players"));
    }));
    ASSERT_EQ(rounds->nodes().size(), 7);
    // Round 5 is not drawn yet: choosing it by keyboard builds the section again, the keyboard
    // stays on its circle.
    TapSurface *node = rounds->nodes()[4];
    // Focus is set as if Tab had brought it, and Space then presses the circle, so no mouse event
    // takes part.
    node->setFocus(Qt::TabFocusReason);
    QTest::keyClick(node, Qt::Key_Space);
    ASSERT_EQ(s->state()->shownRound(), 5);
    auto *fresh = shown<RoundsPanel>(s, QStringLiteral("league-rounds"));
    ASSERT_NE(fresh, nullptr);
    // Unlike the tap on round 1 in the test before, this choice replaces the panel. The focused
    // circle goes with the old one, so the page has to put the focus on the same circle of the new
    // panel.
    ASSERT_NE(fresh, rounds);
    EXPECT_EQ(QApplication::focusWidget(), fresh->nodes()[4]);

    // The band folded and the list at its end: every stop Tab reaches from the back button is in
    // view when it gets there, standings before rounds before players.
    QCoreApplication::processEvents();
    s->fold()->foldTo(true);
    ASSERT_TRUE(spinUntil([&] { return s->fold()->value() > 0.99; }));
    BandScrollArea *list = s->list();
    ASSERT_NE(list, nullptr);
    // Starting from the end puts the first stops above the visible part, so they pass only if the
    // page scrolls to them as focus arrives.
    list->scrollTo(list->verticalScrollBar()->maximum(), 0);
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    QWidget *back = shown(s, QStringLiteral("league-back"));
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // The walk ends when focus comes back to the back button or leaves the page. The limit of 120
    // stops it if neither happens.
    for (int i = 0; i < 120; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        if (f == back || !s->isAncestorOf(f))
            break;
        visited << f->objectName();
        // Stops outside the list, such as those in the header, are recorded for the order but not
        // measured, since they do not scroll.
        if (list->widget()->isAncestorOf(f)) {
            // The position is taken relative to the viewport, so a top below 0 means the stop is
            // still scrolled out above.
            const QRect box(f->mapTo(list->viewport(), QPoint()), f->size());
            EXPECT_GE(box.top(), 0) << f->objectName().toStdString();
            EXPECT_LE(box.bottom(), list->viewport()->height()) << f->objectName().toStdString();
        }
    }
    // Gives the place of the first visited stop whose name starts with the prefix, or -1. Both
    // returns must have the same type for the lambda to compile, hence the cast.
    const auto first = [&](const QString &prefix) {
        for (qsizetype i = 0; i < visited.size(); ++i)
            if (visited[i].startsWith(prefix))
                return i;
        return qsizetype(-1);
    };
    const qsizetype standing = first(QStringLiteral("standing-"));
    const qsizetype round1 = visited.indexOf(QStringLiteral("round-1"));
    const qsizetype round7 = visited.indexOf(QStringLiteral("round-7"));
    const qsizetype chip = first(QStringLiteral("clan-chip-"));
    ASSERT_GE(standing, 0) << visited.join(u' ').toStdString();
    // A missing round-1 would be -1 and fail here too, because the standing index is known to be
    // at least 0.
    EXPECT_GT(round1, standing) << visited.join(u' ').toStdString();
    // Six places apart means the seven circles follow one another with no other stop between them.
    EXPECT_EQ(round7, round1 + 6) << visited.join(u' ').toStdString();
    EXPECT_GT(chip, round7) << visited.join(u' ').toStdString();
}

TEST_F(LeagueScreenTest, AnOpenPageTakesANewLanguageInEveryText)
{
    L10n::setLang(QStringLiteral("en"));
    // A shared pointer runs its deleter even when it holds null, so the language is put back at
    // the end of the scope, also when an ASSERT leaves the test early.
    const std::shared_ptr<void> restore(nullptr, [](void *) { L10n::setLang(QStringLiteral("en")); });
    ClanWarLeagueScreen *s = openScreen(inLeague);
    ASSERT_NE(s, nullptr);
    // Reads only visible labels, so texts left in hidden views of an earlier build do not count.
    const auto titles = [s] {
        QStringList out;
        for (TextLabel *t : s->findChildren<TextLabel *>())
            if (t->isVisible())
                out << t->text();
        return out;
    };
    ASSERT_TRUE(titles().contains(QStringLiteral("Standings")));
    L10n::setLang(QStringLiteral("es"));
    // The test sends the signal itself after changing the language; the open page is expected to
    // renew its texts from it.
    emit UiEvents::instance().languageChanged();
    QCoreApplication::processEvents();
    const QStringList now = titles();
    EXPECT_TRUE(now.contains(QStringLiteral("Clasificación"))) << now.join(u'|').toStdString();
    EXPECT_TRUE(now.contains(QStringLiteral("Rondas")));
    // The old title must be gone as well, which rules out a second set of sections beside the old
    // ones.
    EXPECT_FALSE(now.contains(QStringLiteral("Standings")));
    EXPECT_TRUE(s->subtitle().contains(QStringLiteral("Ronda"))) << s->subtitle().toStdString();
}

TEST_F(LeagueScreenTest, WithoutDataTheSheetTellsNotInLeagueOrTheErrorWithTryAgain)
{
    ClanWarLeagueScreen *s = openScreen(noLeague);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->findChild<QWidget *>(QStringLiteral("league-not-in-league")), nullptr);
    EXPECT_EQ(s->subtitle(), QStringLiteral("Clan War League"));
    HubPage::pop(s);
    // The page must be gone before the next one opens, or openScreen() could find the old page in
    // the top layer and return it.
    ASSERT_TRUE(spinUntil([this] { return screen() == nullptr; }));

    // The service stops before a clan not yet opened in this test is asked for, so the page has no
    // league to show and must give the error.
    serviceDown();
    s = openScreen(groupMate);
    ASSERT_NE(s, nullptr);
    auto *error = s->findChild<Message *>(QStringLiteral("league-error"));
    ASSERT_NE(error, nullptr);
    ASSERT_NE(error->retryButton(), nullptr);
    // Back up before the click, so the retry is the request that succeeds.
    serviceUp();
    // The click goes to the tap area inside the button, not to the button widget around it.
    TapSurface *retry = error->retryButton()->tap();
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    ASSERT_TRUE(spinUntil([&] { return s->state()->data().has_value() && !s->state()->isLoading(); }, 10000));
    EXPECT_NE(s->findChild<QWidget *>(QStringLiteral("league-standings")), nullptr);
}

TEST_F(LeagueScreenTest, TheClanSwitchOpensATypedTagASavedClanAndASearchHitAndReplacesThePage)
{
    // The profile is fetched only to learn the clan's name. The search further down types its
    // first four letters, hence the minimum length.
    const std::optional<ClanProfile> found = await(repo->getClanProfile(service.clans[3]));
    ASSERT_TRUE(found.has_value() && found->name.size() >= 4);
    ASSERT_TRUE(clans.add(noLeague, QStringLiteral("Saved one")));
    ClanWarLeagueScreen *s = openScreen(inLeague, &clans);
    ASSERT_NE(s, nullptr);
    // Opens the picker, types the text when given, clicks the entry; the page is then that clan's.
    const auto pick = [&](const QString &typed, const QString &entryName, const QString &tag) {
        // Remembered so that the last wait can tell the new page from the one being replaced.
        ClanWarLeagueScreen *before = screen();
        TapSurface *control = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            control = shown<TapSurface>(before, QStringLiteral("league-clan"));
            return control != nullptr;
        }));
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        ClanPickerSheet *picker = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            // Searched from the window, because the picker is not a child of the page.
            picker = shown<ClanPickerSheet>(window.get(), QStringLiteral("league-picker"));
            return picker != nullptr;
        }, 10000));
        if (!typed.isEmpty()) {
            picker->field()->setFocus();
            QTest::keyClicks(picker->field(), typed);
        }
        QWidget *entry = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            entry = picker->findChild<QWidget *>(entryName);
            return entry && entry->isVisible();
        }, 10000)) << entryName.toStdString();
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
        // A page with the right tag is not enough: it must also be another object than before and
        // have finished loading.
        ASSERT_TRUE(spinUntil([&] {
            ClanWarLeagueScreen *now = screen();
            return now && now != before && now->state()->tag() == tag && !now->state()->isLoading();
        }, 10000));
    };
    // An ASSERT inside the lambda leaves only the lambda, so each call is wrapped to stop the
    // whole test when one fails. The tag is typed in lower case and must still open the clan under
    // its usual form.
    ASSERT_NO_FATAL_FAILURE(pick(groupMate.toLower(), QStringLiteral("pick-tag"), groupMate));
    // With nothing typed the picker already offers the saved clans.
    ASSERT_NO_FATAL_FAILURE(pick(QString(), QStringLiteral("pick-saved-") + noLeague, noLeague));
    EXPECT_TRUE(screen()->state()->notInLeague());
    // Only a part of the name is typed, so this entry has to come from the search and not from
    // reading the text as a tag.
    ASSERT_NO_FATAL_FAILURE(pick(found->name.left(4), QStringLiteral("pick-found-") + found->tag, found->tag));
    // Replaced, not stacked: closing it leaves no league page.
    HubPage::pop(screen());
    ASSERT_TRUE(spinUntil([this] { return screen() == nullptr; }));
    EXPECT_TRUE(icons::has(QStringLiteral("tag")));
}

TEST_F(LeagueScreenTest, AShortLandscapeWindowWithALeagueUsesTheSectionRail)
{
    // Same width as at the end of the test, where only the height changes, so the switch between
    // rail and band there depends on the height.
    window->resize(900, 480);
    content->setGeometry(window->rect());
    ClanWarLeagueScreen *s = openScreen(noLeague);
    ASSERT_NE(s, nullptr);
    // Without a league the band layout stays, with its message.
    EXPECT_FALSE(s->railLayout());
    EXPECT_NE(s->findChild<QWidget *>(QStringLiteral("league-not-in-league")), nullptr);
    HubPage::pop(s);
    ASSERT_TRUE(spinUntil([this] { return screen() == nullptr; }));

    s = openScreen(inLeague);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(spinUntil([&] { return s->railLayout() && s->rail() && layerSettled(s); }));
    // The rail's entries and the spy's keys must agree in number, since a position in the rail
    // stands for a section of the list.
    ASSERT_EQ(s->rail()->count(), 4);
    EXPECT_EQ(s->spy()->keyCount(), 4);
    EXPECT_EQ(s->rail()->active(), 0);
    // The summary scrolls with the sections; the header keeps only the clan row.
    ASSERT_TRUE(spinUntil([&] { return shown(s, QStringLiteral("league-hero")) != nullptr; }));
    QWidget *summary = shown(s, QStringLiteral("league-rail-summary"));
    ASSERT_NE(summary, nullptr);
    QWidget *hero = shown(s, QStringLiteral("league-hero"));
    ASSERT_NE(hero, nullptr);
    EXPECT_TRUE(summary->isAncestorOf(hero));
    // A tap on Players marks it and scrolls the list there.
    // The list measures its sections on its own.
    ASSERT_TRUE(spinUntil([&] { return s->list()->verticalScrollBar()->maximum() > 0; }));
    // Players is the last of the four entries, so its index is 3.
    QWidget *players = s->rail()->item(3);
    QTest::mouseClick(players, Qt::LeftButton, {}, players->rect().center());
    // The entry is marked at once, before the list has finished moving.
    EXPECT_EQ(s->rail()->active(), 3);
    ASSERT_TRUE(spinUntil([&] { return s->list()->verticalScrollBar()->value() > 0; }));
    // The players section may still come on a later turn of the loop.
    QWidget *panel = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (panel = shown(s, QStringLiteral("league-players"))) != nullptr; }));
    // The panel's top should reach the top of the view, within 4 pixels. When too little content
    // follows it to scroll that far, the end of the list counts as arrival.
    ASSERT_TRUE(spinUntil([&] {
        return std::abs(panel->mapTo(s->list()->viewport(), QPoint()).y()) < 4 ||
               s->list()->verticalScrollBar()->value() == s->list()->verticalScrollBar()->maximum();
    }));
    // A state change keeps the rail and the place in the list.
    const int offset = s->list()->verticalScrollBar()->value();
    s->state()->toggleShowAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->railLayout());
    EXPECT_EQ(s->list()->verticalScrollBar()->value(), offset);

    // A tall window goes back to the band.
    window->resize(900, 800);
    content->setGeometry(window->rect());
    ASSERT_TRUE(spinUntil([&] { return !s->railLayout(); }));
    // The summary has to be visible in the band again, and the rail's page must no longer be.
    EXPECT_NE(shown(s, QStringLiteral("league-hero")), nullptr);
    EXPECT_EQ(shown(s, QStringLiteral("league-rail-page")), nullptr);
}

TEST_F(LeagueScreenTest, TheCardShowsRankStarsAndPendingAttacksAndTheNextLeagueOutsideOne)
{
    // In this test the name hides the shown() helper, so the card's parts are looked up with
    // findChild.
    BoolNotifier shown;
    ClanLeagueCard::Options options;
    int taps = 0;
    options.onTap = [&] { ++taps; };
    options.shown = &shown;
    auto *card = new ClanLeagueCard(inLeague, *repo, options, content);
    card->resize(420, 300);
    card->show();
    // Waits for both the data and the notifier, because the host learns through the notifier that
    // the card has something to show.
    ASSERT_TRUE(spinUntil([&] { return card->view().has_value() && shown.value(); }, 10000));
    auto *rank = card->findChild<QWidget *>(QStringLiteral("league-card-rank"));
    ASSERT_NE(rank, nullptr);
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("league-card-stars")), nullptr);
    const auto pending = pendingAttacks(card->view()->data, inLeague);
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->second, 15);
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("league-card-pending")), nullptr);
    auto *frame = card->findChild<TapSurface *>(QStringLiteral("league-card-frame"));
    ASSERT_NE(frame, nullptr);
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->rect().center());
    EXPECT_EQ(taps, 1);

    // Outside a league: nothing on the profile tab, the countdown where the host asks for it.
    for (const bool next : {false, true}) {
        // The same clan is tried with showNext off and on. Once the card knows the clan is in no
        // league, this option alone decides whether it shows and holds a countdown.
        ClanLeagueCard::Options o;
        o.showNext = next;
        auto *outside = new ClanLeagueCard(noLeague, *repo, o, content);
        ASSERT_TRUE(spinUntil([&] { return outside->notInLeague(); }, 10000));
        auto *nextCard = outside->findChild<NextLeagueCard *>();
        EXPECT_EQ(nextCard != nullptr, next);
        EXPECT_EQ(outside->isShown(), next);
        if (nextCard) {
            // The countdown runs on the system clock and not on kAt, so the expected text is
            // worked out from the current time in the same way.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            EXPECT_EQ(nextCard->countdown(), CwlNext::remaining(now.msecsTo(CwlNext::startAfter(now))));
        }
        // Removed at once, so the next round of the loop starts without this card in the content.
        delete outside;
    }
}

TEST_F(LeagueScreenTest, ThePageInBothThemesThreeLanguagesNarrowAndWide)
{
    const QString dir = qEnvironmentVariable("VELLORAN_SHOT_DIR");
    // Two themes, three languages and two widths make twelve pages, each opened afresh after its
    // settings are in place.
    for (const bool dark : {false, true}) {
        AppPalette::setPaintOverride(dark ? &AppPalette::dark() : &AppPalette::light());
        for (const char *lang : {"pt", "en", "es"}) {
            L10n::setLang(QString::fromLatin1(lang));
            for (const int width : {500, 1400}) {
                // Adds the combination to any failure message, as all twelve run inside one test.
                SCOPED_TRACE(std::string(lang) + " " + std::to_string(width) + (dark ? " dark" : " light"));
                window->resize(width, 900);
                content->setGeometry(window->rect());
                ClanWarLeagueScreen *s = openScreen(inLeague);
                ASSERT_NE(s, nullptr);
                ASSERT_TRUE(spinUntil([&] { return layerSettled(s) && s->findChild<StandingsCard *>(); }));
                QCoreApplication::processEvents();
                auto *standings = s->findChild<StandingsCard *>();
                ASSERT_NE(standings, nullptr);
                // The breakpoint of 560 plus 32 at the sides is 592, so 500 gives the narrow table
                // and 1400 the wide one.
                EXPECT_EQ(standings->isWide(), width >= 560 + 32);
                const QImage shot = window->grab().toImage();
                EXPECT_FALSE(shot.isNull());
                if (!dir.isEmpty()) {
                    QDir().mkpath(dir);
                    // Gives names such as league-page-light-pt-500.png. Without the environment
                    // variable the page is still drawn and checked, but nothing is written.
                    shot.save(QStringLiteral("%1/league-page-%2-%3-%4.png")
                                  .arg(dir, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                       QString::fromLatin1(lang))
                                  .arg(width));
                }
                HubPage::pop(s);
                // Each page must close before the next opens, so that openScreen() cannot pick up
                // one drawn with the previous settings.
                ASSERT_TRUE(spinUntil([this] { return screen() == nullptr; }));
            }
        }
    }
    // The TearDown of this class resets only the motion override itself, so the theme and the
    // language are put back here.
    AppPalette::setPaintOverride(nullptr);
    L10n::setLang(QStringLiteral("en"));
}

} // namespace league_screen_test
