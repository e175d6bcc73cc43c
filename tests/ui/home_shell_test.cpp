/*
 * Drives a real HomeShell through the fixture and checks the path from input to display: clicks,
 * keys and direct calls change the HomeShellState, and the shell's stack, bar, rail, header and
 * overlay layers must follow. Clock-driven work moves when a test advances the scheduler or the
 * animations, and settle() lets pending work finish before the widgets are read. Preferences,
 * language, palette flag and floating-window flag outlive a single step, so tests that alter them
 * in passing mostly put them back. Later groups cover the wake lock, the dialog that offers to
 * reset filters after a clan change, and pages and snack bars laid over the shell.
 */
#include "shell_fixture.h"

#include "core/l10n.h"
#include "core/palette_flag.h"
#include "core/time/aligned_ticker.h"
#include "platform/system_appearance.h"
#include "services/live/pip_service.h"
#include "services/usage/usage.h"
#include "ui/design/hub.h"
#include "ui/nav/header_inset_aware.h"
#include "ui/nav/nav_item.h"
#include "ui/nav/snack_bar.h"
#include "ui/shell/animated_indexed_stack.h"
#include "ui/shell/nav_bar.h"
#include "ui/shell/nav_rail.h"
#include "ui/shell/private_war_log_notice.h"
#include "ui/shell/streams_screen.h"
#include "ui/widgets/text_label.h"

#include <QKeyEvent>

namespace home_shell_test {

using shelltest::ShellFixture;

namespace {

// Layers of other kinds, such as pages, are left out, and so is a dialog already on its way out. A
// dialog that was just answered therefore stops counting before its layer is gone.
int dialogCount(OverlayHost *host)
{
    int n = 0;
    for (OverlayLayer *layer : host->layers())
        if (layer->kind() == OverlayLayer::Kind::dialog && !layer->isClosing())
            ++n;
    return n;
}

// Searches the host's whole widget tree by object name and gives nullptr when no such button
// exists, so callers check the result before clicking.
QWidget *dialogButton(OverlayHost *host, const QString &name)
{
    return host->findChild<QWidget *>(name);
}

} // namespace

// --- Tabs, bar and rail ---

TEST_F(ShellFixture, AFreshShellShowsTheNowTabAndBuildsCommunityOnlyAtItsFirstVisit)
{
    open(1280, 720);
    EXPECT_EQ(state().selectedTab(), HomeShellState::kNowTab);
    EXPECT_EQ(state().visitedTabs(), QSet<int>{HomeShellState::kNowTab});
    EXPECT_EQ(shell->stack()->index(), HomeShellState::kNowTab);
    // Community is the one tab left unbuilt at the start, so its content is null until the click
    // below selects it.
    EXPECT_EQ(built.count[HomeShellState::kCommunityTab], 0);
    EXPECT_EQ(shell->tabContent(HomeShellState::kCommunityTab), nullptr);
    EXPECT_TRUE(shell->bar()->items()[HomeShellState::kNowTab]->isSelected());

    click(shell->bar()->items()[HomeShellState::kCommunityTab]);
    EXPECT_EQ(state().selectedTab(), HomeShellState::kCommunityTab);
    EXPECT_EQ(built.count[HomeShellState::kCommunityTab], 1);
    QWidget *community = shell->tabContent(HomeShellState::kCommunityTab);
    ASSERT_NE(community, nullptr);

    // Leaving and coming back must reuse the same widget, otherwise the tab would lose whatever
    // state it holds.
    click(shell->bar()->items()[HomeShellState::kClanTab]);
    click(shell->bar()->items()[HomeShellState::kCommunityTab]);
    EXPECT_EQ(built.count[HomeShellState::kCommunityTab], 1);
    EXPECT_EQ(shell->tabContent(HomeShellState::kCommunityTab), community);
    // These are the tabs other than Community (index 3). One build each shows that switching
    // between tabs rebuilds nothing.
    for (int tab : {0, 1, 2, 4})
        EXPECT_EQ(built.count[tab], 1) << tab;
}

TEST_F(ShellFixture, AShortLandscapeWindowShowsTheRailWithTheSameTabWidgets)
{
    open(1280, 720);
    // Community is never visited in this test, so its entry is null. The later comparisons thus
    // also prove that a resize does not build it.
    QList<QWidget *> before;
    for (int tab = 0; tab < HomeShellState::kTabCount; ++tab)
        before.append(shell->tabContent(tab));
    EXPECT_TRUE(shell->bar()->isVisible());
    EXPECT_FALSE(shell->rail()->isVisible());

    resize(1000, 480);
    EXPECT_TRUE(shell->usesRail());
    EXPECT_TRUE(shell->rail()->isVisible());
    EXPECT_FALSE(shell->bar()->isVisible());
    EXPECT_EQ(shell->rail()->width(), NavRail::kWidth);
    EXPECT_EQ(shell->stack()->x(), NavRail::kWidth);
    // The notices alone at the bottom, over the full width.
    EXPECT_EQ(shell->notices()->geometry().bottom(), 479);
    // QRect::bottom() is the last row inside the rectangle, y + height - 1, so adding 1 gives the
    // first row below the stack. That row must be where the notices begin, with no gap and no
    // overlap.
    EXPECT_EQ(shell->stack()->geometry().bottom() + 1, shell->notices()->y());
    for (int tab = 0; tab < HomeShellState::kTabCount; ++tab)
        EXPECT_EQ(shell->tabContent(tab), before[tab]) << tab;

    click(shell->rail()->items()[HomeShellState::kPlayerTab]);
    EXPECT_EQ(state().selectedTab(), HomeShellState::kPlayerTab);
    EXPECT_TRUE(shell->rail()->items()[HomeShellState::kPlayerTab]->isSelected());

    // The selection was made on the rail. The bar must show it as well once it takes over, since
    // both reflect the same state.
    resize(480, 900);
    EXPECT_FALSE(shell->rail()->isVisible());
    EXPECT_TRUE(shell->bar()->isVisible());
    EXPECT_TRUE(shell->bar()->items()[HomeShellState::kPlayerTab]->isSelected());
    EXPECT_EQ(shell->bar()->geometry().bottom(), 899);
    for (int tab = 0; tab < HomeShellState::kTabCount; ++tab)
        EXPECT_EQ(shell->tabContent(tab), before[tab]) << tab;
}

TEST_F(ShellFixture, TheHeaderShowsOverClanPlayerAndNowAndInLiveModeOnly)
{
    open(1280, 720, true);
    struct Case {
        int tab;
        bool header;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {4, false}};
    for (const Case &c : cases) {
        // The tab is chosen through the state rather than by a click, so the header is shown to
        // follow the state itself.
        state().selectTab(c.tab);
        settle();
        EXPECT_EQ(shell->header()->isVisible(), c.header) << c.tab;
    }
    // Live mode is opened from the last case, tab 4, where the header was hidden, so its
    // appearance here is a real change.
    state().openLive();
    settle();
    EXPECT_TRUE(shell->header()->isVisible());
    EXPECT_FALSE(shell->bar()->isVisible());
    EXPECT_FALSE(shell->rail()->isVisible());
    // The stack keeps all 720 rows although the header is visible: the header lies over the
    // content and takes no height from it. This is why tabs must be told an inset.
    EXPECT_EQ(shell->stack()->height(), 720);
}

// A tab content of its own kind that learns the header's inset.
class InsetTab : public QWidget, public HeaderInsetAware {
public:
    using QWidget::QWidget;
    // Keeps each value instead of just the newest, so a test can tell "never told" (an empty list)
    // from "told 0".
    void setHeaderInset(int inset) override { insets.append(inset); }
    QList<int> insets;
};

TEST_F(ShellFixture, AnyTabContentImplementingTheInsetInterfaceLearnsTheHeadersInset)
{
    // The braces set the pointers to null. A null entry later means that the builder was not
    // called for that tab.
    std::array<InsetTab *, HomeShellState::kTabCount> tabs{};
    window = std::make_unique<QWidget>();
    // The shell is put together by hand here because the test needs its own tab builder. The
    // builder runs again at the first visit to Community, so the array it captures by reference
    // has to be alive then.
    shell = new HomeShell(HomeShellDeps{*session.playerTags, *session.clanTags, *session.filters,
                                        *session.repository, session.settings.get()},
                          window.get(), [&](int tab, HomeShellState &, QWidget *parent) -> QWidget * {
                              tabs[tab] = new InsetTab(parent);
                              return tabs[tab];
                          });
    host = new OverlayHost(window.get());
    resize(1280, 720);
    window->show();
    settle();
    for (int tab : {0, 1, 2}) {
        // Stops the test before last() is called on an empty list, which Qt does not allow.
        ASSERT_FALSE(tabs[tab]->insets.isEmpty()) << tab;
        EXPECT_EQ(tabs[tab]->insets.last(), ShellHeaderStyle::standard().rowHeight) << tab;
    }
    EXPECT_EQ(tabs[HomeShellState::kMoreTab]->insets.last(), 0);
    EXPECT_EQ(tabs[HomeShellState::kCommunityTab], nullptr);

    // No header over the Community tab (built at its first visit); over the Clan tab in live mode,
    // lower in short landscape.
    state().selectTab(HomeShellState::kCommunityTab);
    settle();
    // Tabs that are now hidden are told 0 too, so the inset describes the header's present state
    // and not the last time the tab was shown.
    for (int tab : {0, 1, 2})
        EXPECT_EQ(tabs[tab]->insets.last(), 0) << tab;
    ASSERT_NE(tabs[HomeShellState::kCommunityTab], nullptr);
    state().openLive();
    resize(1000, 480);
    EXPECT_EQ(tabs[HomeShellState::kClanTab]->insets.last(), ShellHeaderStyle::standard().shortRowHeight);
    EXPECT_EQ(tabs[HomeShellState::kCommunityTab]->insets.last(), 0);
}

TEST_F(ShellFixture, TheUsageLayoutFollowsTheWidthThresholds)
{
    open(1280, 720);
    // The pairs 839/840 and 1099/1100 sit on either side of each threshold, which fixes the first
    // width of the wider layout exactly. The final 600 checks that the layout also falls back from
    // "three" to "narrow".
    struct Case {
        int width;
        const char *layout;
    } cases[] = {{839, "narrow"}, {840, "wide"}, {1099, "wide"}, {1100, "three"}, {600, "narrow"}};
    for (const Case &c : cases) {
        resize(c.width, 700);
        EXPECT_EQ(Usage::instance().layout(), QString::fromLatin1(c.layout)) << c.width;
    }
}

TEST_F(ShellFixture, ATabSwitchSlidesFromTheSideOfTheHigherIndexAndFades)
{
    open(1280, 720);
    state().selectTab(HomeShellState::kPlayerTab);
    // Lets the slide from Now to Player end first, so the values read below belong to the next
    // switch alone.
    advanceAnimations(1000);

    // 1 -> 3: the new tab comes from the right.
    state().selectTab(HomeShellState::kCommunityTab);
    // A short step catches the slide under way. The bounds below accept a range, so they don't
    // depend on the exact easing curve.
    advanceAnimations(30);
    AnimatedIndexedStack *stack = shell->stack();
    ASSERT_TRUE(stack->isAnimating());
    EXPECT_GT(stack->slide(), 0.02);
    EXPECT_LT(stack->slide(), AnimatedIndexedStack::kSlide);
    EXPECT_GT(stack->fade(), 0.1);
    EXPECT_LT(stack->fade(), 0.9);
    // slide() is a fraction of the stack's width. At 0.03 and 1280 pixels the offset is 38: x = 19
    // is still uncovered, and x = 58 lies inside the moving tab.
    const int offset = int(std::lround(stack->slide() * stack->width()));
    QImage frame = shell->grab().toImage();
    const QColor community = shelltest::tabColour(HomeShellState::kCommunityTab);
    // Left of the moved tab lies the page background; the tab itself is still faded.
    EXPECT_EQ(frame.pixelColor(offset / 2, 400), Hub::bg());
    const QColor mid = frame.pixelColor(offset + 20, 400);
    // A half-faded tab is a blend, so the pixel can match neither the tab's full colour nor the
    // bare background.
    EXPECT_NE(mid, community);
    EXPECT_NE(mid, Hub::bg());

    // With the 30 ms already spent, a full duration more passes the end of the animation.
    advanceAnimations(AnimatedIndexedStack::kDurationMs);
    EXPECT_FALSE(stack->isAnimating());
    EXPECT_EQ(stack->slide(), 0);
    frame = shell->grab().toImage();
    EXPECT_EQ(frame.pixelColor(2, 400), community);

    // 3 -> 0: from the left, the right edge uncovered.
    state().selectTab(HomeShellState::kClanTab);
    advanceAnimations(30);
    // A negative slide shifts the tab left. Beyond 0.02 of 1280 pixels, at least 25 columns at the
    // right edge are bare, and x = 1277 is among them.
    EXPECT_LT(stack->slide(), -0.02);
    frame = shell->grab().toImage();
    EXPECT_EQ(frame.pixelColor(1277, 400), Hub::bg());
    advanceAnimations(AnimatedIndexedStack::kDurationMs);
    frame = shell->grab().toImage();
    EXPECT_EQ(frame.pixelColor(1277, 400), shelltest::tabColour(HomeShellState::kClanTab));
    // Only the shown tab is visible.
    for (int tab = 1; tab < HomeShellState::kTabCount; ++tab)
        EXPECT_FALSE(shell->tabContent(tab)->isVisible()) << tab;
}

// --- Live mode (the state's own rules are tested without widgets in tests/state) ---

TEST_F(ShellFixture, LeavingLiveForAPlayerOffersTheWayBackAndALaterBackLeavesLive)
{
    open(1280, 720);
    state().openLive(); // from Now
    // The tag is cleaned on the way in: spaces are trimmed, letters become capitals and the letter
    // O becomes the digit 0, so " #p2o8 " turns into "#P208".
    state().selectPlayerFromClan(QStringLiteral(" #p2o8 "));
    EXPECT_FALSE(state().liveMode());
    EXPECT_EQ(state().selectedTab(), HomeShellState::kPlayerTab);
    EXPECT_TRUE(state().canReturnToLive());
    // The tab from before live mode is remembered along with the offer. Without it, live mode
    // reopened from Player would later return to Player instead of Now.
    EXPECT_EQ(state().returnTabBeforeLive(), HomeShellState::kNowTab);
    EXPECT_EQ(session.playerTags->activeTag(), QStringLiteral("#P208"));
    EXPECT_TRUE(state().returnOfferHolds());
    settle();
    EXPECT_TRUE(shell->bar()->isVisible());

    // The back gesture reopens live mode...
    QTest::keyClick(shell, Qt::Key_Escape);
    EXPECT_TRUE(state().liveMode());
    EXPECT_EQ(state().selectedTab(), HomeShellState::kClanTab);
    EXPECT_FALSE(state().canReturnToLive());
    EXPECT_EQ(state().tabBeforeLive(), HomeShellState::kNowTab);

    // ...and the next one leaves it for the tab where it was first opened.
    QTest::keyClick(shell, Qt::Key_Escape);
    EXPECT_FALSE(state().liveMode());
    EXPECT_EQ(state().selectedTab(), HomeShellState::kNowTab);
}

TEST_F(ShellFixture, SelectingATabEndsTheReturnOffer)
{
    open(1280, 720);
    state().openLive();
    state().selectPlayerFromClan(QStringLiteral("#P2"));
    click(shell->bar()->items()[HomeShellState::kNowTab]);
    EXPECT_FALSE(state().canReturnToLive());
    // Going back to Player by hand does not revive the offer, so the Escape that follows has
    // nothing to reopen and leaves the tab as it is.
    click(shell->bar()->items()[HomeShellState::kPlayerTab]);
    EXPECT_FALSE(state().returnOfferHolds());
    QTest::keyClick(shell, Qt::Key_Escape);
    EXPECT_FALSE(state().liveMode());
    EXPECT_EQ(state().selectedTab(), HomeShellState::kPlayerTab);
}

TEST_F(ShellFixture, BackRequestsComeFromEscapeAltLeftAndTheMouseBackButton)
{
    open(1280, 720);
    // The requests run twice per round, once in live mode and once outside it.
    const std::function<void()> requests[] = {
        [&] { QTest::keyClick(shell, Qt::Key_Escape); },
        [&] { QTest::keyClick(shell, Qt::Key_Left, Qt::AltModifier); },
        [&] {
            // Looked up at each call because the current tab differs between the two runs. The
            // event goes to the tab's widget, so the shell must also notice a back button pressed
            // over its content.
            QWidget *tab = shell->stack()->currentWidget();
            QTest::mousePress(tab, Qt::BackButton, {}, tab->rect().center());
            QTest::mouseRelease(tab, Qt::BackButton, {}, tab->rect().center());
        },
    };
    int i = 0;
    for (const auto &request : requests) {
        // Selecting Player before opening live mode makes Player the tab to return to, which
        // differs from the Clan tab that live mode shows.
        state().selectTab(HomeShellState::kPlayerTab);
        state().openLive();
        request();
        EXPECT_FALSE(state().liveMode()) << i;
        EXPECT_EQ(state().selectedTab(), HomeShellState::kPlayerTab) << i;
        // Outside live mode without a return offer a back request changes nothing.
        request();
        EXPECT_EQ(state().selectedTab(), HomeShellState::kPlayerTab) << i;
        ++i;
    }
    // A plain Left is no back request.
    state().openLive();
    QTest::keyClick(shell, Qt::Key_Left);
    EXPECT_TRUE(state().liveMode());
}

// --- Wake lock ---

TEST_F(ShellFixture, APressInTheHeaderCountsOnceAndAMissingSwitchChangesNothing)
{
    // The fake switch answers false, yet the state must go on tracking the lock as if the call had
    // worked.
    awake.answer = false;
    open(1280, 720);
    state().openLive();
    EXPECT_TRUE(state().wakeHeld());
    // A whole release period without input lets the lock go. The press in the header must then
    // take it again.
    scheduler.advance(HomeShellState::kWakeReleaseMs);
    EXPECT_FALSE(state().wakeHeld());
    click(shell->header());
    EXPECT_TRUE(state().wakeHeld());
    // The exact list means taken on opening, released after the idle period, taken by the press.
    // One press reported twice to the switch would make it longer and fail.
    EXPECT_EQ(awake.calls, (QList<bool>{true, false, true}));
}

TEST_F(ShellFixture, ClosingTheShellInLiveModeReleasesTheLock)
{
    open(1280, 720);
    state().openLive();
    ASSERT_TRUE(awake.held);
    // The window is destroyed with live mode still open, so the release has to come from the
    // shell's teardown and not from closeLive().
    window.reset();
    EXPECT_FALSE(awake.held);
    // This ticker is shared beyond the shell, so a pause left behind would reach its other users.
    EXPECT_FALSE(AlignedTicker::attention().paused());
}

TEST_F(ShellFixture, UnderTheSystemThemeTheLookFollowsThePlatformsBrightness)
{
    struct Case {
        const char *mode;
        bool lightAfter;
    };
    const Case cases[] = {{"system", true}, {"dark", false}};
    // The palette flag is static and survives the shell, so its value is saved here and restored
    // after each case.
    const bool paletteBefore = PaletteFlag::isLight();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        ManualSystemAppearance appearance;
        appearance.setBrightness(Brightness::dark);
        // Declared after the appearance it refers to, so it is destroyed first and never outlives
        // it.
        ScopedSystemAppearanceOverride useAppearance(appearance);
        // The mode must be stored before the settings object is created, because that object loads
        // it from these preferences.
        testsupport::await(prefs.setString(AppSettingsState::kThemeModeKey, QLatin1String(c.mode)));
        session.settings = std::make_unique<AppSettingsState>(prefs);
        open(1280, 720);
        ASSERT_TRUE(testsupport::spinUntil([&] { return session.settings->loaded(); }));
        // Both cases start dark for different reasons: "system" follows the dark platform, while
        // "dark" is fixed. Just the first may change below.
        EXPECT_FALSE(session.settings->isLight());

        appearance.setBrightness(Brightness::light);
        QEvent themeChange(QEvent::ThemeChange);
        // sendEvent() delivers the event before it returns, so the results can be checked at once.
        QCoreApplication::sendEvent(window.get(), &themeChange);
        EXPECT_EQ(session.settings->isLight(), c.lightAfter);
        EXPECT_EQ(PaletteFlag::isLight(), c.lightAfter);

        // The shell was given a plain pointer to the settings, so the window goes first and the
        // settings after it.
        window.reset();
        settle();
        session.settings.reset();
        PaletteFlag::setLight(paletteBefore);
    }
}

// --- Active clan and filters ---

class ResetFiltersTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // The clans are added before the shell opens, so the tests' own select() calls are the
        // first changes made while it is running.
        ShellFixture::SetUp();
        session.clanTags->add(QStringLiteral("#AAA1"), QStringLiteral("Alpha"));
        session.clanTags->add(QStringLiteral("#BBB2"), QStringLiteral("Beta"));
        session.clanTags->add(QStringLiteral("#CCC3"), QStringLiteral("Gamma"));
        open(1280, 720);
    }

    void answer(const QString &button)
    {
        // The first advance ends the dialog's entrance, so the button is in place for the click.
        // The advance after the click lets the dialog finish closing.
        advanceAnimations(1000);
        QWidget *b = dialogButton(host, button);
        // A failed ASSERT leaves this helper but not the test that called it, so the expectations
        // after the call still run.
        ASSERT_NE(b, nullptr) << qPrintable(button);
        click(b);
        advanceAnimations(1000);
        settle();
    }
};

TEST_F(ResetFiltersTest, TwoQuickManualChangesAskOnceAndKeepLeavesTheFilters)
{
    testsupport::await(session.filters->setTeamSize(15));
    settle();
    // Nothing settles between the two selections, so both are pending together and must lead to
    // one dialog, not two.
    session.clanTags->select(QStringLiteral("#AAA1"));
    session.clanTags->select(QStringLiteral("#BBB2"));
    settle();
    EXPECT_EQ(dialogCount(host), 1);
    EXPECT_TRUE(state().resetDialogOpen());
    answer(QStringLiteral("reset_filters_keep"));
    EXPECT_EQ(dialogCount(host), 0);
    EXPECT_FALSE(state().resetDialogOpen());
    EXPECT_EQ(session.filters->teamSize, 15);
}

TEST_F(ResetFiltersTest, ResetClearsEveryFilter)
{
    testsupport::await(session.filters->setTeamSize(15));
    testsupport::await(session.filters->setPreset(FilterState::kPresetWeek));
    settle();
    // The team size and the preset count as one filter each. Having both set shows that Reset
    // clears more than the first one.
    ASSERT_EQ(session.filters->activeFilterCount(), 2);
    session.clanTags->select(QStringLiteral("#AAA1"));
    settle();
    ASSERT_EQ(dialogCount(host), 1);
    answer(QStringLiteral("reset_filters_reset"));
    EXPECT_EQ(session.filters->activeFilterCount(), 0);
}

TEST_F(ResetFiltersTest, TheDialogAsksInTheUsersLanguage)
{
    L10n::setLang(QStringLiteral("en"));
    testsupport::await(session.filters->setTeamSize(15));
    session.clanTags->select(QStringLiteral("#AAA1"));
    settle();
    advanceAnimations(1000);
    QStringList texts;
    for (QWidget *w : host->findChildren<QWidget *>())
        if (auto *label = qobject_cast<TextLabel *>(w))
            texts << label->text();
    // The language is global, so it is set back to "pt" before the check. The texts were copied
    // beforehand and still hold the English wording.
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Reset filters?"))) << texts.join('|').toStdString();
}

TEST_F(ResetFiltersTest, AnAutomaticChangeOrNoActiveFilterAsksNothing)
{
    session.clanTags->select(QStringLiteral("#AAA1"));
    settle();
    EXPECT_EQ(dialogCount(host), 0);

    testsupport::await(session.filters->setTeamSize(15));
    // The second argument marks the change as automatic. A filter is active this time, so it is
    // this mark alone that keeps the dialog away.
    session.clanTags->select(QStringLiteral("#BBB2"), true);
    settle();
    EXPECT_EQ(dialogCount(host), 0);
    // An automatic change asks nothing but is still recorded as the last active clan.
    EXPECT_EQ(state().lastActiveClan(), QStringLiteral("#BBB2"));
}

TEST_F(ResetFiltersTest, AChangeWithAllClansReturnsTheScopeAndAsksOnlyWhenMoreIsActive)
{
    testsupport::await(session.filters->setClanSelectionMode(true));
    settle();
    // Having all clans selected counts as a filter of its own.
    ASSERT_EQ(session.filters->activeFilterCount(), 1);
    session.clanTags->select(QStringLiteral("#AAA1"));
    settle();
    // Choosing a clan switches "all clans" off first, and the filters are counted afterwards: 1 -
    // 1 = 0, so there is nothing left to ask about.
    EXPECT_FALSE(session.filters->allClans);
    EXPECT_EQ(session.filters->activeFilterCount(), 0);
    EXPECT_EQ(dialogCount(host), 0);

    testsupport::await(session.filters->setClanSelectionMode(true));
    // Now two filters are active. Dropping "all clans" leaves the team size, 2 - 1 = 1, and so the
    // dialog appears.
    testsupport::await(session.filters->setTeamSize(20));
    session.clanTags->select(QStringLiteral("#BBB2"));
    settle();
    EXPECT_FALSE(session.filters->allClans);
    EXPECT_EQ(dialogCount(host), 1);
}

// --- Pages ---

TEST_F(ShellFixture, TheStreamsPageOpensOverTheShellAndItsCompareGoesToTheClanTab)
{
    open(1280, 720);
    state().openEsportsSchedule();
    advanceAnimations(1000);
    ASSERT_NE(host->topLayer(), nullptr);
    EXPECT_EQ(host->topLayer()->kind(), OverlayLayer::Kind::page);
    EXPECT_NE(host->findChild<StreamsScreen *>(), nullptr);
    // The page takes the back request; the shell's state stays.
    state().openLive();
    // The key goes to the page on top while live mode is open beneath it. If the page let it
    // through, the shell would leave live mode.
    QTest::keyClick(host->topLayer(), Qt::Key_Escape);
    EXPECT_TRUE(state().liveMode());
    state().closeLive();

    // The first hit becomes the active clan and the second the one to compare with. The second tag
    // is cleaned too: " 9cj2ugqo " gains its "#", capitals and a final zero, giving "#9CJ2UGQ0".
    state().compareFromStreams(SearchHit{QStringLiteral("#2PQ8LR9V"), QStringLiteral("Lobos"), {}, 0},
                               SearchHit{QStringLiteral(" 9cj2ugqo "), QStringLiteral("Elite"), {}, 0});
    EXPECT_EQ(state().selectedTab(), HomeShellState::kClanTab);
    EXPECT_EQ(session.clanTags->activeTag(), QStringLiteral("#2PQ8LR9V"));
    ASSERT_EQ(session.clanTags->items().size(), 1);
    // The main clan is saved so that it can be active, but it is not marked as shown.
    EXPECT_FALSE(session.clanTags->items()[0].shown);
    ASSERT_TRUE(state().compareRequest().has_value());
    EXPECT_EQ(*state().compareRequest(),
              (CompareRequest{QStringLiteral("Elite"), QStringLiteral("#9CJ2UGQ0")}));
}

TEST_F(ShellFixture, APrivateWarLogShowsTheLeagueNoticeInTheShellsWindow)
{
    open(1280, 720);
    state().reportPrivateWarLog();
    // Read without settling, so the snack bar has to exist as soon as the report returns.
    SnackBar *snack = host->currentSnack();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), private_war_log_notice::privateWarLogLeagueMessage());
}

// A snack bar rests above the bottom bar (and the notices over it), never over the bar's labels;
// with the rail it rests at the window's edge.
TEST_F(ShellFixture, ASnackBarRestsAboveTheBottomBar)
{
    for (const QSize size : {QSize(420, 800), QSize(1280, 720)}) {
        open(size.width(), size.height());
        const NavBar *bar = shell->bar();
        ASSERT_NE(bar, nullptr);
        showSnackBar(shell, QStringLiteral("Version copied"), 4000);
        // Finishes the entrance animation, as the position is only meaningful once the bar is at
        // rest.
        advanceAnimations(1000);
        SnackBar *snack = host->currentSnack();
        ASSERT_NE(snack, nullptr);
        // Snack bar and bottom bar are both mapped to window coordinates, since positions relative
        // to different parents can't be compared.
        const QRect at(snack->mapTo(window.get(), QPoint()), snack->size());
        if (bar->isVisible()) {
            const int barTop = bar->mapTo(window.get(), QPoint()).y();
            // With the bar's top at 740, the snack bar's last row must lie between 700 and 739:
            // clear of the bar but still close to it.
            EXPECT_LE(at.bottom(), barTop - 1) << size.width() << ": the bar's labels stay uncovered";
            EXPECT_GE(at.bottom(), barTop - 40) << "just above the bar";
        } else {
            // Leaves at least 16 pixels free below. In a window 720 high, the last row may be 703
            // at most.
            EXPECT_LE(at.bottom(), window->height() - 1 - 16) << size.width();
        }
    }
}

TEST_F(ShellFixture, TheFloatingWindowClosesPagesAndShowsTheClanTabAlone)
{
    open(1280, 720);
    state().selectTab(HomeShellState::kMoreTab);
    state().openEsportsSchedule();
    advanceAnimations(1000);
    ASSERT_NE(host->topLayer(), nullptr);

    PipService::active().setValue(true);
    // Gives the streams page time to finish closing, so that no layer remains on the host.
    advanceAnimations(1000);
    settle();
    EXPECT_EQ(host->topLayer(), nullptr);
    EXPECT_EQ(shell->stack()->index(), HomeShellState::kClanTab);
    // The stack shows Clan while the selection stays on More. Keeping the two apart is what lets
    // the shell return to More afterwards.
    EXPECT_EQ(state().selectedTab(), HomeShellState::kMoreTab);
    EXPECT_FALSE(shell->header()->isVisible());
    EXPECT_FALSE(shell->bar()->isVisible());
    EXPECT_FALSE(shell->notices()->isVisible());

    // The flag is reached through a static accessor and not through the shell, so switching it off
    // also keeps it from affecting later tests.
    PipService::active().setValue(false);
    settle();
    EXPECT_EQ(shell->stack()->index(), HomeShellState::kMoreTab);
    EXPECT_TRUE(shell->bar()->isVisible());
}

} // namespace home_shell_test
