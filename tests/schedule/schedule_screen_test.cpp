// The esports schedule on the streams page and the upcoming matches tile against the sample
// service, driven with real mouse and key events.

#include "ui/hub/upcoming_matches_section.h"
#include "ui/schedule/esports_schedule_screen.h"
#include "ui/schedule/lazy_row_list.h"
#include "ui/shell/streams_screen.h"

#include "core/app_config.h"
#include "core/palette_flag.h"
#include "core/l10n.h"
#include "services/schedule/match_links.h"
#include "data/repositories/stats_repository.h"
#include "platform/url_launcher.h"
#include "services/schedule/esports_schedule_rules.h"
#include "services/schedule/esports_schedule_state.h"
#include "services/schedule/schedule_source.h"
#include "services/schedule/upcoming_matches_state.h"
#include "ui/design/animation.h"
#include "ui/design/motion.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/hub_sheet.h"
#include "ui/nav/snack_bar.h"
#include "ui/sheets/upcoming_match_streams.h"
#include "ui/widgets/glyph_icon.h"
#include "ui/widgets/text_label.h"
#include "support/await_task.h"
#include "support/live_control.h"
#include "support/overlay_window.h"
#include "support/road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>

#include <vector>

namespace schedule_screen_test {

namespace {

using testsupport::spinUntil;

// The clan the tile is opened for, and the first team of the pair the compare test looks for. It
// has to be spelled exactly as in the sample data.
const QString kClan = QStringLiteral("Tropa do Trovão");
// The service's agenda lies around the instant its clock is stopped at.
const QDateTime kAt(QDate(2026, 12, 15), QTime(14, 0), QTimeZone::utc());

// Visibility is judged relative to the root, so a label counts even if something above the root is
// hidden, but not if it or a parent below the root is.
QStringList texts(QWidget *root, const QString &objectName)
{
    QStringList out;
    for (TextLabel *l : root->findChildren<TextLabel *>(objectName)) {
        if (l->isVisibleTo(root))
            out << l->text();
    }
    return out;
}

// Returns the first match that is really shown, which needs all its parents shown too. Without a
// pick function the name alone decides. Null means nothing fitted, and click() reports that as a
// failure.
QWidget *visibleChild(QWidget *root, const QString &objectName, const std::function<bool(QWidget *)> &pick = {})
{
    for (QWidget *w : root->findChildren<QWidget *>(objectName)) {
        if (w->isVisible() && (!pick || pick(w)))
            return w;
    }
    return nullptr;
}

// The day headers of the whole list, each row built in turn (only rows near the viewport exist).
QStringList allHeaders(EsportsScheduleScreen *screen)
{
    QStringList out;
    LazyRowList *rows = screen->rows();
    for (int i = 0; i < rows->count(); ++i) {
        // A row may be another kind of widget, for which the cast gives null, or a label with
        // another name, such as a message. Only labels named as day headers are collected.
        if (auto *header = qobject_cast<TextLabel *>(rows->showRow(i));
            header && header->objectName() == QLatin1String("schedule_day_header"))
            out << header->text();
    }
    return out;
}

// The assertion leaves only this helper. A missing widget marks the test as failed, but the
// calling test goes on with its next line.
void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Each test gets a stopped clock, so the agenda is the same on every run, and animation time that
// moves only when the test advances it. Pages are opened through open() or hostAt(), and both
// return once loading is over and the animations have run out.
class ScheduleScreenTest : public testsupport::RoadFixture, protected testsupport::OverlayWindow {
protected:
    ScheduleScreenTest() : RoadFixture(kAt) {}

    void SetUp() override
    {
        // The base comes first, and the repository last, when the clock and the animation time are
        // already under the test's control.
        RoadFixture::SetUp();
        testsupport::setLiveClock(kAt);
        AnimationDriver::setManualTimeForTesting(true);
        repository = std::make_unique<StatsRepository>();
    }
    void TearDown() override
    {
        // The page tasks go before the window that holds their pages, and the events left over are
        // handled while animation time is still manual. The overrides are lifted after that, and
        // the base fixture is taken down last. The repository, which the pages refer to, outlives
        // the window.
        pushes.clear();
        window.reset();
        QCoreApplication::processEvents();
        AnimationDriver::setManualTimeForTesting(false);
        motion::setReducedOverride(std::nullopt);
        RoadFixture::TearDown();
    }

    // Moves animation time on by one second in five steps of 200 ms. Several rounds are needed
    // because the end of one animation may cause a new layout, another animation or a deletion
    // that only the next round carries out. Deferred deletions are sent by hand, since processing
    // events outside a running event loop leaves them waiting.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            AnimationDriver::advanceForTesting(200);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The streams page pushed over a window of that width, its schedule loaded.
    EsportsScheduleScreen *open(int width, int height = 900)
    {
        showWindow({width, height});
        // The task of the push is kept, as the page stays open while the test works on it. The two
        // callbacks only record what the page asks for, so a test can read the compared pair or
        // the chosen teams.
        pushes.push_back(HubPage::push(content, [this] {
            return new StreamsScreen(
                *repository, [this](SearchHit a, SearchHit b) { compared.append({a, b}); },
                [this](QString team) { teams.append(team); });
        }));
        settle();
        auto *screen = window->findChild<EsportsScheduleScreen *>();
        EXPECT_NE(screen, nullptr);
        // A function that returns a value cannot use a fatal assertion, so the failure is recorded
        // above and the caller checks for null.
        if (!screen)
            return nullptr;
        // Waits until loading has ended, whichever way it ended. A test that needs matches checks
        // for them itself.
        EXPECT_TRUE(spinUntil([&] { return screen->state().status() != EsportsScheduleState::Status::loading; }));
        settle();
        return screen;
    }

    // The screen alone in the window, its list exactly `listWidth` wide.
    EsportsScheduleScreen *hostAt(int listWidth, int height = 900)
    {
        // The window is 100 wider than the list, which leaves room for the scroll bar once the
        // screen is widened by it.
        showWindow({listWidth + 100, height});
        auto *screen = new EsportsScheduleScreen(*repository, {}, {}, {}, 16, content);
        screen->setGeometry(0, 0, listWidth, height);
        screen->show();
        EXPECT_TRUE(spinUntil([&] { return screen->state().status() != EsportsScheduleState::Status::loading; }));
        settle();
        // The list's scroll bar stands beside it: the screen is wider by it.
        screen->resize(listWidth + screen->width() - screen->list()->viewport()->width(), height);
        // The resize above adds what the viewport lacks. If a screen 1100 wide had a viewport of
        // 1085, it would become 1115 wide and the viewport 1100. The new layout has to settle
        // before its width is read.
        settle();
        return screen;
    }

    // Cards per row of the grid (the fullest row).
    static int cardsPerRow(EsportsScheduleScreen *screen)
    {
        // A day's last row may be short, so the largest count is taken as the number of columns.
        // Only rows that are built at the moment can be counted.
        int most = 0;
        QWidget *content = screen->list()->widget();
        for (QWidget *row : content->findChildren<QWidget *>(QStringLiteral("schedule_cards_row"))) {
            int n = 0;
            // Direct children only, so that widgets nested inside a card are not counted as cards.
            for (QObject *c : row->children())
                n += c->objectName() == QLatin1String("schedule_card") ? 1 : 0;
            most = std::max(most, n);
        }
        // With one column a card can stand in the list without a row widget around it. Finding
        // cards but no row therefore means one per row, and finding neither gives 0.
        if (most == 0 && !content->findChildren<QWidget *>(QStringLiteral("schedule_card")).isEmpty())
            most = 1;
        return most;
    }

    // Handed to the pages and to the tile's source by reference, so it must live longer than each
    // window a test opens.
    std::unique_ptr<StatsRepository> repository;
    std::vector<QCoro::Task<QVariant>> pushes;
    QList<QPair<SearchHit, SearchHit>> compared;
    QStringList teams;
};

} // namespace

TEST_F(ScheduleScreenTest, DaysGetTheirHeadersAndTheGridItsColumnsByWidth)
{
    const QDateTime now = clock.now();
    const QString today = QStringLiteral("Today · ") + now.date().toString(QStringLiteral("dd/MM"));
    const QString tomorrow = QStringLiteral("Tomorrow · ") + now.date().addDays(1).toString(QStringLiteral("dd/MM"));
    struct Case {
        int window;
        int columns;
    };
    // These windows stay clear of the upper breakpoint, because the scroll bar takes part of the
    // width. The exact limits are tested with hostAt(), which sets the width of the viewport
    // itself.
    for (const Case c : {Case{1500, 3}, Case{900, 2}, Case{639, 1}}) {
        SCOPED_TRACE(c.window);
        EsportsScheduleScreen *screen = open(c.window);
        ASSERT_NE(screen, nullptr);
        // Ties the screen to the shared rule at the width it really has; the line after it checks
        // that the cards were laid out to match.
        EXPECT_EQ(screen->columns(), esports_schedule::columnsFor(screen->list()->viewport()->width()));
        EXPECT_EQ(cardsPerRow(screen), c.columns);
        const QStringList headers = allHeaders(screen);
        // The sample agenda covers two calendar days at the stopped clock. Checking the size first
        // protects the two index reads below.
        ASSERT_EQ(headers.size(), 2);
        EXPECT_EQ(headers[0], today);
        EXPECT_EQ(headers[1], tomorrow);
        // The cards keep the side margins of the grid.
        QWidget *card = visibleChild(screen->list()->widget(), QStringLiteral("schedule_card"));
        ASSERT_NE(card, nullptr);
        // Measured against the list's content and not the viewport, so the scroll position left by
        // walking through the rows has no influence.
        const int left = card->mapTo(screen->list()->widget(), QPoint(0, 0)).x();
        // The margin can be a fraction while widgets stand on whole pixels, so it is cut off: a
        // viewport of 1485 would give (1485 - 1368) / 2 = 58.5, and the card would stand at 58.
        EXPECT_EQ(left, int(esports_schedule::sideMargin(screen->list()->viewport()->width())));
        // Each width gets a new page in a new window, closed in the same order as in TearDown.
        pushes.clear();
        window.reset();
    }
}

TEST_F(ScheduleScreenTest, TheGridTakesThreeTwoOrOneColumnsAtTheListsWidth)
{
    struct Case {
        int width;
        int columns;
    };
    // One pixel on either side of each breakpoint: 1100 has three columns and 1099 two, 640 has
    // two and 639 one.
    for (const Case c : {Case{1100, 3}, Case{1099, 2}, Case{640, 2}, Case{639, 1}}) {
        SCOPED_TRACE(c.width);
        EsportsScheduleScreen *screen = hostAt(c.width);
        // At a breakpoint a single pixel changes the answer, so the test stops here if the
        // viewport did not get exactly the width asked for.
        ASSERT_EQ(screen->list()->viewport()->width(), c.width);
        EXPECT_EQ(screen->columns(), c.columns);
        EXPECT_EQ(cardsPerRow(screen), c.columns);
        window.reset();
    }
}

TEST_F(ScheduleScreenTest, OnlyRowsNearTheViewportAreBuiltAndTabWalksEveryCardInOrder)
{
    // One column: a card a row, most of them below the viewport.
    EsportsScheduleScreen *screen = hostAt(600, 700);
    LazyRowList *rows = screen->rows();
    // The list must be much longer than the viewport, or building fewer than half of its rows
    // would prove nothing.
    ASSERT_GT(rows->count(), 20);
    EXPECT_LT(rows->builtCount(), rows->count() / 2);
    // The built rows follow each other with their gaps and never overlap.
    int bottom = -1;
    for (int i = 0; i < rows->count(); ++i) {
        // Rows that are not built have no widget and are passed over. The tops of the others must
        // still agree with the positions the list computes for all its rows.
        if (QWidget *w = rows->rowWidget(i)) {
            EXPECT_EQ(w->y(), rows->rowTop(i));
            EXPECT_GE(w->y(), bottom);
            // A rectangle's bottom is its last pixel, so one is added to get the first free one: a
            // row at 0 with a height of 50 has its bottom at 49, and the next may start at 50.
            bottom = w->geometry().bottom() + 1;
        }
    }

    // From the refresh button, Tab goes through the cards in the list's order, down to the last.
    QStringList expected;
    // The expected order comes from the rules applied to the screen's own matches in one column,
    // so it does not depend on which widgets happen to exist.
    for (const esports_schedule::ScheduleRow &r : esports_schedule::rows(screen->state().filtered(), 1)) {
        for (const UpcomingMatch &m : r.matches)
            expected << m.matchId;
    }
    QWidget *refresh = visibleChild(screen, QStringLiteral("schedule_refresh"));
    ASSERT_NE(refresh, nullptr);
    refresh->setFocus(Qt::TabFocusReason);
    QStringList reached;
    bool entered = false;
    // The limit ends the walk even if the focus never leaves the list. Normally it stops at the
    // first control outside the list after having been inside.
    for (int i = 0; i < 600; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Gives the list the chance to build the rows around the new focus before the next Tab
        // looks for its target.
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Controls between the refresh button and the list are stepped over. Once the list has
        // been entered, leaving it means that the last card is done.
        if (!screen->list()->isAncestorOf(focus)) {
            if (entered)
                break;
            continue;
        }
        entered = true;
        // The focused control is on screen.
        const QRect shown(focus->mapTo(screen->list()->viewport(), QPoint(0, 0)), focus->size());
        // It is enough that part of the control shows; a control taller than the space left would
        // fail a stricter check.
        EXPECT_TRUE(screen->list()->viewport()->rect().intersects(shown));
        const QString key = focus->property("focusKey").toString();
        // A card has several controls that take the focus, so only its compare button is counted,
        // which gives one entry per card. The key is the match id, a bar and the button's name,
        // and the part before the bar is kept.
        if (key.endsWith(QLatin1String("|compare")))
            reached << key.section(QLatin1Char('|'), 0, 0);
    }
    // Comparing whole lists also catches a card that was skipped, visited twice or reached out of
    // turn.
    EXPECT_EQ(reached, expected);
    // Tab has been in every card by now, yet not all rows are built: rows left far behind are
    // given up again instead of piling up.
    EXPECT_LT(rows->builtCount(), rows->count());
}

// A page hidden while it is laid out (as during its entrance) gets one resize on show whose old
// size is already the new one: the grid still takes the new width.
TEST_F(ScheduleScreenTest, AListResizedWhileHiddenLaysItsRowsOutWhenShown)
{
    EsportsScheduleScreen *screen = hostAt(900);
    EXPECT_EQ(screen->columns(), 2);
    screen->hide();
    // Moves from two columns to three while hidden. Qt holds back the resize event of a hidden
    // widget until it is shown, so nothing has told the grid of its new width yet.
    screen->resize(1300, 900);
    settle();
    screen->show();
    settle();
    EXPECT_EQ(screen->columns(), 3);
    EXPECT_EQ(cardsPerRow(screen), 3);
    // Guards against an empty list, which would leave no card to measure.
    ASSERT_GT(screen->rows()->builtCount(), 0);
    QWidget *card = visibleChild(screen->list()->widget(), QStringLiteral("schedule_card"));
    ASSERT_NE(card, nullptr);
    const int width = screen->list()->viewport()->width();
    // The margin is worked out again from the width after showing, so a grid that kept its old
    // layout would be noticed here.
    EXPECT_EQ(card->mapTo(screen->list()->widget(), QPoint(0, 0)).x(), int(esports_schedule::sideMargin(width)));
}

TEST_F(ScheduleScreenTest, SearchFiltersBadgeAndClearWorkWithMouseAndKeys)
{
    EsportsScheduleScreen *screen = open(1200);
    ASSERT_NE(screen, nullptr);
    // The size without any filter, against which the search below must come out smaller.
    const int all = screen->state().filtered().size();
    ASSERT_GT(all, 5);

    // Typing filters the list; the field keeps its text across a refresh.
    click(screen->searchField());
    // The blanks and capitals are typed on purpose: the search has to ignore them, while the field
    // must keep them exactly as typed.
    QTest::keyClicks(screen->searchField(), QStringLiteral("  TROPA"));
    settle();
    // Makes sure something was found, as the loop below would pass without checking anything on an
    // empty result.
    ASSERT_FALSE(texts(screen->list()->widget(), QStringLiteral("schedule_team_name")).isEmpty());
    // The bar between the names keeps a hit from being made up of the end of one team and the
    // start of the other.
    for (const UpcomingMatch &m : screen->state().filtered())
        EXPECT_TRUE((m.teamA + QLatin1Char('|') + m.teamB).toLower().contains(QStringLiteral("tropa")));
    EXPECT_LT(screen->state().filtered().size(), all);
    click(visibleChild(screen, QStringLiteral("schedule_refresh")));
    ASSERT_TRUE(spinUntil([&] { return screen->state().status() == EsportsScheduleState::Status::loaded; }));
    settle();
    EXPECT_EQ(screen->searchField()->text(), QStringLiteral("  TROPA"));
    // The state holds the raw text, blanks included. They are left out only when the search
    // compares.
    EXPECT_EQ(screen->state().query(), screen->searchField()->text());

    // A search that keeps nothing says so.
    screen->searchField()->selectAll();
    // Typing over the selection replaces the old search instead of adding to it.
    QTest::keyClicks(screen->searchField(), QStringLiteral("zzzz"));
    settle();
    EXPECT_EQ(texts(screen->list()->widget(), QStringLiteral("schedule_message")),
              QStringList{QStringLiteral("No matches found for this clan.")});
    // Back to the full list, so that the filters below are the only thing narrowing it.
    screen->searchField()->clear();
    settle();

    // The filters page: two selections, the badge, Clear, and Esc back to the list.
    click(visibleChild(screen, QStringLiteral("schedule_filters_button")));
    settle();
    QWidget *page = visibleChild(screen, QStringLiteral("schedule_filters_page"));
    ASSERT_NE(page, nullptr);
    // Chips share one object name, so the accessible name tells them apart. A selected chip has a
    // different object name, which is why it is looked up under that one further down.
    click(visibleChild(page, QStringLiteral("schedule_chip"), [](QWidget *w) {
        return w->accessibleName() == QLatin1String("With stream");
    }));
    settle();
    // The option from the matches is the code in small letters, while the chip shows the
    // platform's proper name. If no match offered that platform, the lookup would give null and
    // the click would fail.
    click(visibleChild(page, QStringLiteral("schedule_chip"), [&](QWidget *w) {
        return screen->state().options().platforms.contains(QStringLiteral("twitch")) &&
               w->accessibleName() == QLatin1String("Twitch");
    }));
    settle();
    EXPECT_EQ(screen->state().activeCount(), 2);
    for (const UpcomingMatch &m : screen->state().filtered())
        EXPECT_TRUE(esports_schedule::hasStream(m));
    // Kept for the check after the click: the button is expected to remain as a widget and merely
    // be hidden once no filter is set.
    QWidget *clear = visibleChild(page, QStringLiteral("schedule_filters_clear"));
    ASSERT_NE(clear, nullptr);
    // Tapping the selected chip turns its filter off.
    click(visibleChild(page, QStringLiteral("schedule_chip_selected"), [](QWidget *w) {
        return w->accessibleName() == QLatin1String("Twitch");
    }));
    settle();
    EXPECT_EQ(screen->state().activeCount(), 1);
    click(visibleChild(page, QStringLiteral("schedule_filters_clear")));
    settle();
    EXPECT_EQ(screen->state().activeCount(), 0);
    EXPECT_FALSE(clear->isVisible());
    // The control that had the focus may have been hidden with the last filter, so the key goes to
    // the page when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : page, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(screen->state().filtersOpen());
    EXPECT_NE(window->findChild<StreamsScreen *>(), nullptr) << "Esc closes the filters page, not the page";
    // With the search empty and no filter left, the list must hold everything that was loaded.
    EXPECT_EQ(screen->state().filtered().size(), screen->state().data().size());
}

TEST_F(ScheduleScreenTest, StreamsUnfoldAndOnlyWebLinksAndTheCalendarLeaveTheApp)
{
    // Takes the place of the real launcher while the test runs. Links are noted instead of being
    // opened, and the order of the clicks is kept.
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride scoped(launcher);
    EsportsScheduleScreen *screen = open(1200);
    ASSERT_NE(screen, nullptr);
    // A match with the odd links: unfold it.
    std::optional<UpcomingMatch> odd;
    std::optional<UpcomingMatch> silent;
    // Finds the first match with the sample's odd links and the first one without any stream. Both
    // must exist, or the test has nothing to work on and stops.
    for (const UpcomingMatch &m : screen->state().data()) {
        for (const MatchStream &s : m.streams) {
            if (s.name == QLatin1String("Canal Tarvok ES") && !odd)
                odd = m;
        }
        if (!esports_schedule::hasStream(m) && !silent)
            silent = m;
    }
    ASSERT_TRUE(odd && silent);
    // The card may lie far below the viewport and not be built yet, so it is brought up by its
    // match id before its buttons are looked for.
    ASSERT_NE(screen->showMatch(odd->matchId), nullptr);
    // Buttons of the same kind share an object name on all cards. The focus key, made of match id
    // and button name, picks the one on this card.
    const QString oddKey = odd->matchId + QStringLiteral("|stream");
    QWidget *stream = visibleChild(screen->list()->widget(), QStringLiteral("schedule_stream"),
                                   [&](QWidget *w) { return w->property("focusKey").toString() == oddKey; });
    ASSERT_NE(stream, nullptr);
    click(stream);
    settle();
    EXPECT_TRUE(screen->state().isExpanded(odd->matchId));
    QList<QWidget *> chips;
    // Only this match is unfolded, so all link chips in the list belong to it.
    for (QWidget *w : screen->list()->widget()->findChildren<QWidget *>(QStringLiteral("stream_link_chip")))
        chips << w;
    ASSERT_EQ(chips.size(), 7);
    for (QWidget *chip : chips) {
        // With seven chips some may lie outside the viewport, so each is scrolled into view before
        // the click.
        screen->list()->ensureWidgetVisible(chip);
        QCoreApplication::processEvents();
        click(chip);
    }
    QStringList opened;
    for (const QUrl &u : launcher.opened())
        opened << u.toString();
    // Seven chips are clicked but four addresses arrive, in the order of the chips. The other
    // three must open nothing at all.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://www.twitch.tv/tarvokes"), QStringLiteral("https://www.huya.com/tarvok"),
                                   QStringLiteral("https://esports.tarvokofclans.com/watch"), QStringLiteral("https://x.com/TarvokEsports")}));

    // A match without streams has a disabled Stream button.
    ASSERT_NE(screen->showMatch(silent->matchId), nullptr);
    const QString silentKey = silent->matchId + QStringLiteral("|stream");
    QWidget *off = nullptr;
    // Looked up by key among all cards, because other cards near it have an enabled button of the
    // same name.
    for (QWidget *w : screen->list()->widget()->findChildren<QWidget *>(QStringLiteral("schedule_stream"))) {
        if (w->property("focusKey").toString() == silentKey)
            off = w;
    }
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->isEnabled());

    // The calendar button of the unfolded match opens the calendar page.
    launcher.clear();
    ASSERT_NE(screen->showMatch(odd->matchId), nullptr);
    const QString calendarKey = odd->matchId + QStringLiteral("|calendar");
    QWidget *calendar = nullptr;
    for (QWidget *w : screen->list()->widget()->findChildren<QWidget *>(QStringLiteral("schedule_calendar"))) {
        if (w->property("focusKey").toString() == calendarKey)
            calendar = w;
    }
    ASSERT_NE(calendar, nullptr);
    screen->list()->ensureWidgetVisible(calendar);
    QCoreApplication::processEvents();
    click(calendar);
    ASSERT_EQ(launcher.opened().size(), 1);
    // The expected link is built from the loaded match with the same helper functions, so this
    // checks that the card passes on the right match and title, not how the link is put together.
    EXPECT_EQ(launcher.opened().first(),
              UpcomingMatchCalendar::link(*odd, UpcomingMatchCalendar::title(odd->teamA, odd->teamB, odd->competition),
                                          AppConfig::calendarHost()));
}

TEST_F(ScheduleScreenTest, FiltersPageClearStreamTurnAndUnfoldAreTimedAndJumpUnderReducedMotion)
{
    EsportsScheduleScreen *screen = open(1200);
    ASSERT_NE(screen, nullptr);
    std::optional<UpcomingMatch> streamed;
    for (const UpcomingMatch &m : screen->state().data()) {
        if (esports_schedule::hasStream(m) && !streamed)
            streamed = m;
    }
    ASSERT_TRUE(streamed);
    ASSERT_NE(screen->showMatch(streamed->matchId), nullptr);
    const QString key = streamed->matchId + QStringLiteral("|stream");
    // Turns what is seen into one number: 0 if the widget is missing, hidden or has no fade
    // effect, else the effect's opacity. A disabled effect counts as 1, because Qt then paints the
    // widget unchanged.
    const auto opacity = [](QWidget *w) {
        auto *fade = w ? qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect()) : nullptr;
        return w && w->isVisible() && fade ? (fade->isEnabled() ? fade->opacity() : 1.0) : 0.0;
    };
    // Looked up again for each reading, so a card that was rebuilt after a change of state leaves
    // no stale pointer behind.
    const auto streamButton = [&]() -> QWidget * {
        return visibleChild(screen->list()->widget(), QStringLiteral("schedule_stream"),
                            [&](QWidget *w) { return w->property("focusKey").toString() == key; });
    };
    // A missing icon gives -1, which cannot be taken for the resting value 0 or the turned value
    // 0.5.
    const auto turns = [&] {
        QWidget *button = streamButton();
        auto *icon = button ? button->findChild<GlyphIcon *>(QStringLiteral("schedule_stream_icon")) : nullptr;
        return icon ? icon->turns() : -1.0;
    };
    // The share of the links that is unfolded: if the links are 120 high and the fold asks for 30,
    // the result is 0.25. The links keep their full height inside the fold, so they serve as the
    // measure.
    const auto unfolded = [&] {
        QWidget *button = streamButton();
        QWidget *card = button ? button->parentWidget() : nullptr;
        QWidget *fold = card ? card->findChild<QWidget *>(QStringLiteral("schedule_stream_unfold")) : nullptr;
        if (!fold || !fold->isVisible())
            return 0.0;
        QWidget *links = fold->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // The height the fold asks of the card, against the links' full height.
        return links && links->isVisible() && links->height() > 0
                   ? qreal(fold->heightForWidth(fold->width())) / links->height()
                   : 0.0;
    };
    // The toggle runs twice in each case, there and back, so calling it a second time must undo
    // the first.
    struct Case {
        const char *name;
        int ms;
        std::function<void()> toggle;
        std::function<qreal()> probe;
        qreal from;
        qreal to;
    };
    // The cases change the state directly instead of clicking, so the time measured starts at the
    // change itself.
    EsportsScheduleState &state = screen->state();
    const std::vector<Case> cases{
        {"filters page", EsportsScheduleScreen::kFiltersMs, [&] { state.setFiltersOpen(!state.filtersOpen()); },
         [&] { return opacity(screen->findChild<QWidget *>(QStringLiteral("schedule_filters_page"))); }, 0, 1},
        {"clear", EsportsScheduleScreen::kClearFadeMs,
         [&] { state.choose(EsportsScheduleState::Group::stream, QStringLiteral("true")); },
         [&] { return opacity(screen->findChild<QWidget *>(QStringLiteral("schedule_filters_clear"))); }, 0, 1},
        {"stream turn", EsportsScheduleScreen::kStreamTurnMs, [&] { state.toggleExpanded(streamed->matchId); }, turns,
         0, 0.5},
        {"unfold", EsportsScheduleScreen::kUnfoldMs, [&] { state.toggleExpanded(streamed->matchId); }, unfolded, 0,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clear is on the filters page; the cards are under it.
        const bool pageOpen = std::string_view(c.name) == "clear";
        // The filters page case opens the page itself and has to start with it closed. The others
        // need it open or closed before their own animation begins. The names are compared as
        // string views, since comparing the bare pointers would compare addresses.
        if (std::string_view(c.name) != "filters page" && state.filtersOpen() != pageOpen) {
            state.setFiltersOpen(pageOpen);
            settle();
        }
        EXPECT_NEAR(c.probe(), c.from, 1e-6);
        // Timed: part way at half the duration, at the end after it.
        c.toggle();
        // Lets the widgets react to the new state and start their animation before time moves on.
        QCoreApplication::processEvents();
        AnimationDriver::advanceForTesting(c.ms / 2);
        QCoreApplication::processEvents();
        const qreal half = c.probe();
        // The value must have left its start and not yet reached its end, by at least 0.02: for
        // the stream turn that means between 0.02 and 0.48. An animation that jumped, or never
        // started, fails one of the two checks.
        EXPECT_GT(half, std::min(c.from, c.to) + 0.02);
        EXPECT_LT(half, std::max(c.from, c.to) - 0.02);
        // Together with the first half this makes one and a half times the duration, so the end is
        // passed even if halving an odd number lost a millisecond.
        AnimationDriver::advanceForTesting(c.ms);
        // Nested layouts settle one pass each.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_NEAR(c.probe(), c.to, 1e-6);
        // Reduced motion: the way back ends at once.
        motion::setReducedOverride(true);
        c.toggle();
        // Only events are handled here and animation time stands still, so the value can be back
        // at its start only if the change was made at once.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_NEAR(c.probe(), c.from, 1e-6);
        // Lifted before the next case, whose first half has to be timed again.
        motion::setReducedOverride(std::nullopt);
        settle();
    }
}

TEST_F(ScheduleScreenTest, CompareOnACardOfTwoKnownClansClosesThePageAndCompares)
{
    EsportsScheduleScreen *screen = open(1200);
    ASSERT_NE(screen, nullptr);
    std::optional<UpcomingMatch> both;
    // Both names are checked in their order, because the comparison below must arrive with the
    // same clan first.
    for (const UpcomingMatch &m : screen->state().data()) {
        if (m.teamA == kClan && m.teamB == QLatin1String("Guerreiros do Norte"))
            both = m;
    }
    ASSERT_TRUE(both);
    ASSERT_NE(screen->showMatch(both->matchId), nullptr);
    const QString key = both->matchId + QStringLiteral("|compare");
    QWidget *compare = nullptr;
    for (QWidget *w : screen->list()->widget()->findChildren<QWidget *>(QStringLiteral("schedule_compare"))) {
        if (w->property("focusKey").toString() == key)
            compare = w;
    }
    ASSERT_NE(compare, nullptr);
    screen->list()->ensureWidgetVisible(compare);
    QCoreApplication::processEvents();
    // From the keyboard: focus and Space.
    compare->setFocus(Qt::TabFocusReason);
    QTest::keyClick(compare, Qt::Key_Space);
    // The comparison may come only after further events, so the test waits for the callback
    // instead of reading the list straight after the key.
    ASSERT_TRUE(spinUntil([&] { return !compared.isEmpty(); }));
    EXPECT_EQ(compared.first().first.name, kClan);
    EXPECT_EQ(compared.first().second.name, QStringLiteral("Guerreiros do Norte"));
    settle();
    // settle() has also carried out the deferred deletions, so finding no page means that it was
    // really closed and not just covered.
    EXPECT_EQ(window->findChild<StreamsScreen *>(), nullptr);
}

TEST_F(ScheduleScreenTest, TheTileCountsEightAndItsSheetListsThem)
{
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride scoped(launcher);
    showWindow({800, 900});
    // Without animations the sheet stands in its final place once events are handled, and the
    // clicks land where they should.
    motion::setReducedOverride(true);
    auto *section = new UpcomingMatchesSection(QStringLiteral("Schedule"), kClan,
                                               std::make_shared<RepositoryScheduleSource>(*repository), std::nullopt, {}, {},
                                               std::nullopt, content);
    section->move(40, 40);
    section->resize(section->sizeHint());
    section->show();
    // No events have been handled since the tile was made, so loading is still under way: no badge
    // yet, and a tooltip without a number.
    EXPECT_EQ(section->badgeCount(), 0);
    EXPECT_EQ(section->toolTip(), QStringLiteral("Upcoming matches"));
    ASSERT_TRUE(spinUntil([&] { return !section->state().loading(); }));
    // The badge, the number in the tooltip and the cards on the sheet below must all agree on the
    // same eight matches.
    EXPECT_EQ(section->badgeCount(), 8);
    EXPECT_EQ(section->toolTip(), QStringLiteral("Upcoming matches (8)"));
    EXPECT_FALSE(section->pulsing());
    EXPECT_EQ(section->pulse(), 0);

    click(section->findChild<QWidget *>(QStringLiteral("upcoming_matches_tap")));
    settle();
    QWidget *sheet = window->findChild<QWidget *>(QStringLiteral("upcoming_matches_sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(texts(sheet, QStringLiteral("upcoming_sheet_title")), QStringList{QStringLiteral("Upcoming matches")});
    EXPECT_EQ(sheet->findChildren<QWidget *>(QStringLiteral("upcoming_match_card")).size(), 8);
    QWidget *menuButton = sheet->findChildren<QWidget *>(QStringLiteral("upcoming_match_menu_button")).first();
    click(menuButton);
    QWidget *menu = nullptr;
    // The menu is a popup of its own and not a child of the sheet, so it is taken from the
    // application as soon as one is active.
    ASSERT_TRUE(spinUntil([&] {
        menu = QApplication::activePopupWidget();
        return menu != nullptr;
    }));
    QList<QWidget *> items = menu->findChildren<QWidget *>(QStringLiteral("upcoming_menu_item"));
    // The size is checked before the second entry is used.
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->accessibleName(), QStringLiteral("Add to calendar"));
    click(items[1]);
    ASSERT_EQ(launcher.opened().size(), 1);
    EXPECT_EQ(launcher.opened().first().host(), AppConfig::calendarHost());
    // Only the first word of the clan is looked for, so the check does not depend on how the blank
    // and the accented letter are written in the link.
    EXPECT_TRUE(launcher.opened().first().toString().contains(QStringLiteral("Tropa")));
    motion::setReducedOverride(false);
}

TEST_F(ScheduleScreenTest, EveryLanguageThemeAndWidthPaintsItsDayHeaders)
{
    // With VELLORAN_SCHEDULE_SHOTS naming a folder, the pictures are kept there to be looked at.
    const QString shots = qEnvironmentVariable("VELLORAN_SCHEDULE_SHOTS");
    // The theme is shared by the whole process, so the one in force is remembered and put back at
    // the end.
    const bool wasLight = PaletteFlag::isLight();
    struct Lang {
        const char *code;
        const char *today;
    };
    // Two themes, three languages and two widths make twelve pages. Theme and language are set
    // before a page is opened, so each page is built with them from the start.
    for (const bool light : {true, false}) {
        PaletteFlag::setLight(light);
        for (const Lang lang : {Lang{"pt", "Hoje · "}, Lang{"en", "Today · "}, Lang{"es", "Hoy · "}}) {
            L10n::setLang(QString::fromLatin1(lang.code));
            // One width gives a single column and the other three.
            for (const int width : {500, 1400}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(light ? "light" : "dark", lang.code).arg(width).toStdString());
                EsportsScheduleScreen *screen = open(width, 900);
                ASSERT_NE(screen, nullptr);
                // Only the headers that are built near the top are read; the list has not been
                // scrolled.
                const QStringList headers = texts(screen->list()->widget(), QStringLiteral("schedule_day_header"));
                ASSERT_FALSE(headers.isEmpty());
                // Just after midnight the day before may still come first.
                EXPECT_TRUE(std::any_of(headers.begin(), headers.begin() + std::min<qsizetype>(2, headers.size()),
                                        [&](const QString &h) { return h.startsWith(QString::fromUtf8(lang.today)); }));
                const QImage picture = window->grab().toImage();
                // The picture is counted in device pixels, so this equality holds for a screen
                // with a pixel ratio of 1.
                EXPECT_EQ(picture.width(), width);
                // Everything in this block needs the folder to be named. Without it the test still
                // opens and paints each page, but writes nothing.
                if (!shots.isEmpty()) {
                    const QString name = QStringLiteral("%1/schedule_%2_%3_%4").arg(shots, light ? "light" : "dark", lang.code).arg(width);
                    picture.save(name + QStringLiteral(".png"));
                    // The filters page and an unfolded card.
                    click(visibleChild(screen, QStringLiteral("schedule_filters_button")));
                    settle();
                    window->grab().save(name + QStringLiteral("_filters.png"));
                    // Closes the filters page again, so that the cards under it can be seen and
                    // clicked.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                    settle();
                    // The first shown button that is enabled belongs to a match with streams, so
                    // the click has something to unfold.
                    QWidget *stream = visibleChild(screen->list()->widget(), QStringLiteral("schedule_stream"),
                                                   [](QWidget *w) { return w->isEnabled(); });
                    click(stream);
                    settle();
                    window->grab().save(name + QStringLiteral("_unfolded.png"));
                }
                // The next combination needs a fresh page, as this one was built for the current
                // language, theme and width.
                pushes.clear();
                window.reset();
            }
        }
    }
    // The loops end with the dark theme and Spanish, so these pictures are taken in that
    // combination.
    if (!shots.isEmpty()) {
        // The tile and its sheet, and a streams sheet, in the last language and theme.
        showWindow({500, 900});
        auto *section = new UpcomingMatchesSection(QStringLiteral("Agenda"), kClan,
                                               std::make_shared<RepositoryScheduleSource>(*repository), std::nullopt, {}, {},
                                                   std::nullopt, content);
        section->move(40, 40);
        section->resize(section->sizeHint());
        section->show();
        // The sheet and its first match are used below, so the tile must have finished loading.
        ASSERT_TRUE(spinUntil([&] { return !section->state().loading(); }));
        settle();
        window->grab().save(shots + QStringLiteral("/tile.png"));
        section->openSheet();
        settle();
        window->grab().save(shots + QStringLiteral("/tile_sheet.png"));
        // Opened on top of the tile's sheet, which is still there, for the first match the tile
        // lists.
        UpcomingMatchStreams::show(content, section->state().visible().first());
        settle();
        window->grab().save(shots + QStringLiteral("/streams_sheet.png"));
    }
    PaletteFlag::setLight(wasLight);
    // The other tests of this suite compare with English texts, so the language is left at
    // English.
    L10n::setLang(QStringLiteral("en"));
}

} // namespace schedule_screen_test
