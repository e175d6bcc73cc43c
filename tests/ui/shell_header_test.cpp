/*
 * Tests the shell header alone, without the home shell around it, on top of a real HomeShellState,
 * in-memory preferences and the sample service. A test changes the state or a store, or clicks a
 * header button, and then reads the header's widgets, pixels and animation values. Animations
 * stand still until a test advances them by hand, and layout changes need the event loop to run
 * before they are measured. Several settings touched here are process-wide, so TearDown puts them
 * back after waiting for the header's lookups.
 */
#include "core/app_config.h"
#include "core/l10n.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/recording_keep_awake.h"
#include "support/sample_service.h"
#include "ui/design/animation.h"
#include "ui/design/hub.h"
#include "services/home_shell_state.h"
#include "ui/shell/shell_account.h"
#include "ui/shell/header_icon_button.h"
#include "ui/shell/shell_chip_switcher.h"
#include "ui/shell/shell_header.h"
#include "ui/widgets/crossed_swords.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace shell_header_test {

namespace {

// Members are built from top to bottom and destroyed in reverse, and the order carries meaning:
// the stores use prefs, state is built from the stores and the repository, and the header inside
// window uses state. So the window goes before the state, and the state before its stores.
class ShellHeaderTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    testsupport::RecordingKeepAwake keepAwake;
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    FilterState filters{prefs};
    StatsRepository repo;
    HomeShellState state{HomeShellDeps{players, clans, filters, repo}};
    QWidget window;
    ShellHeader *header = nullptr;

    void SetUp() override
    {
        // Registered by pointer, so TearDown has to clear it before the member is destroyed.
        KeepAwake::setCurrent(&keepAwake);
        testsupport::resetService();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        // Points the cache at this test's temporary folder; the cache manager is reset afterwards
        // so that nothing held from an earlier test carries over.
        app_paths::setAppSupportDirForTesting(root.path());
        StatsCacheManager::resetForTesting();
        L10n::setLang(QStringLiteral("en"));
        // Switched on before the header exists, so that none of its animations runs on real time.
        AnimationDriver::setManualTimeForTesting(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        header = new ShellHeader(state);
        // The layout makes window the owner of the header, so nothing here deletes it.
        layout->addWidget(header);
        // The stretch takes the remaining height and leaves the header at its own.
        layout->addStretch(1);
        window.resize(1280, 720);
        window.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The header's lookup ends here, not in the next test's request log.
        waitForLookup();
        AnimationDriver::setManualTimeForTesting(false);
        KeepAwake::setCurrent(nullptr);
        StatsCacheManager::resetForTesting();
        app_paths::setAppSupportDirForTesting(QString());
        L10n::setLang(QStringLiteral("pt"));
    }

    // The count is static, not tied to one header, so the wait covers lookups from wherever they
    // were started.
    void waitForLookup() const
    {
        testsupport::spinUntil([] { return ShellAccount::lookupsInFlight() == 0; });
    }

    // Searches the header's descendants at any depth and returns null when the name or the type
    // does not match.
    template <typename T = QWidget>
    T *find(const char *name) const
    {
        return header->findChild<T *>(QLatin1String(name));
    }
    // False both for a widget that does not exist and for one that is hidden. Visibility is asked
    // relative to the header, so it does not depend on the window being on screen.
    bool shown(const char *name) const
    {
        QWidget *w = find(name);
        return w && w->isVisibleTo(header);
    }
    // Looks for one exact colour, with both edges included because right() and bottom() are the
    // last pixels inside. The areas passed in are computed around an icon and may stick out of the
    // picture; such points are skipped.
    static bool hasColorIn(const QImage &image, const QRect &area, QRgb color)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.rect().contains(x, y) && image.pixel(x, y) == color)
                    return true;
        return false;
    }
};

} // namespace

TEST_F(ShellHeaderTest, BandIsBlackAndItsRowFollowsTheWindowShape)
{
    // At 1280x720 the header uses the standard row; 1000x480 below is the short shape.
    EXPECT_EQ(header->height(), ShellHeaderStyle::standard().rowHeight);
    EXPECT_EQ(header->grab().toImage().pixelColor(4, 4).rgb(), QColor(Qt::black).rgb());
    window.resize(1000, 480);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->height(), ShellHeaderStyle::standard().shortRowHeight);
    header->setInsets(24, 30);
    QCoreApplication::processEvents();
    // The first inset adds to the height, the second moves the end of the row. With a header 1000
    // wide, the button must end at 970 less the right padding.
    EXPECT_EQ(header->height(), 24 + ShellHeaderStyle::standard().shortRowHeight);
    // The filters button ends the row at the right inset plus 8.
    auto *filters = find("header_filters");
    EXPECT_EQ(filters->mapTo(header, QPoint(filters->width(), 0)).x(),
              header->width() - 30 - ShellHeaderStyle::standard().padRight);
}

TEST_F(ShellHeaderTest, LiveWarsButtonFollowsPreparationAndBattle)
{
    struct Case {
        bool available;
        bool now;
        bool button;
        QString tooltip;
        bool dot;
    };
    // The last row matters: a war under way without availability still shows no button.
    const Case cases[] = {
        {false, false, false, {}, false},
        {true, false, true, QStringLiteral("War in preparation"), false},
        {true, true, true, QStringLiteral("Live wars"), true},
        {false, true, false, {}, false},
    };
    // The rows run on one header, so each also tests the change from the row before: the last one
    // has to remove the button and dot that the third one showed.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.available) + std::to_string(c.now));
        state.setLiveAvailable(c.available);
        state.setLiveNow(c.now);
        QCoreApplication::processEvents();
        EXPECT_EQ(header->liveWarsButton() != nullptr, c.button);
        EXPECT_EQ(shown("header_live_wars"), c.button);
        EXPECT_EQ(header->liveWarsDotShown(), c.dot);
        // Without a button the accessors below would have nothing to point to.
        if (!c.button)
            continue;
        EXPECT_EQ(header->liveWarsButton()->toolTip(), c.tooltip);
        EXPECT_EQ(header->liveWarsSwords()->animate(), c.now);
        // The red dot sits over the icon's top right corner.
        auto *button = header->liveWarsButton();
        const QRectF icon = button->iconRect();
        // Spans from 6 left of the icon's right edge to 3 beyond it, and from 2 above its top to 7
        // below, then rounds outward to whole pixels. For right 32 and top 12 that is x 26 to 35
        // and y 10 to 19, both ends exclusive.
        const QRect corner = QRectF(icon.right() - 6, icon.top() - 2, 9, 9).toAlignedRect();
        EXPECT_EQ(hasColorIn(button->grab().toImage(), corner, Hub::bad().rgb()), c.dot);
    }
    // The last row switched availability off, so the button has to come back before it can be
    // clicked.
    state.setLiveAvailable(true);
    QTest::mouseClick(header->liveWarsButton(), Qt::LeftButton);
    EXPECT_TRUE(state.liveMode());
    EXPECT_TRUE(header->showsLiveHeader());
}

TEST_F(ShellHeaderTest, FiltersBadgeCountsActiveFiltersAndLeavesAtZero)
{
    auto *button = find<HeaderIconButton>("header_filters");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Global Filters"));
    const QRectF icon = button->iconRect();
    // Reaches from 10 left of the icon's right edge to 8 beyond it, and 6 above and below its top.
    const QRect badgeArea = QRectF(icon.right() - 10, icon.top() - 6, 18, 12).toAlignedRect();
    const QRgb gold = Hub::gold().rgb();
    EXPECT_EQ(header->filterBadgeCount(), 0);
    EXPECT_FALSE(hasColorIn(button->grab().toImage(), badgeArea, gold));

    // The setters are asynchronous; awaiting them makes sure that the change is complete before
    // the badge is read.
    testsupport::await(filters.setTeamSize(15));
    testsupport::await(filters.setWarType(WarTypeFilter::random));
    EXPECT_EQ(header->filterBadgeCount(), 2);
    EXPECT_TRUE(hasColorIn(button->grab().toImage(), badgeArea, gold));

    // An empty team size and the type all both mean no filter, so the count goes from 2 back to 0
    // and the gold disappears.
    testsupport::await(filters.setTeamSize(std::nullopt));
    testsupport::await(filters.setWarType(WarTypeFilter::all));
    EXPECT_EQ(header->filterBadgeCount(), 0);
    EXPECT_FALSE(hasColorIn(button->grab().toImage(), badgeArea, gold));
}

TEST_F(ShellHeaderTest, BackToLiveShowsOnlyOnThePlayerTabWhileTheReturnOfferHolds)
{
    EXPECT_FALSE(shown("header_back_live"));
    // Being on the player tab is not enough; nothing has been opened from a live war yet.
    state.selectTab(HomeShellState::kPlayerTab);
    EXPECT_FALSE(shown("header_back_live"));

    state.openLive();
    EXPECT_TRUE(header->showsLiveHeader());
    EXPECT_FALSE(shown("header_account"));
    // Choosing a player from the clan side leaves live mode and creates the offer to return.
    state.selectPlayerFromClan(QStringLiteral("#P2Y9"));
    EXPECT_FALSE(header->showsLiveHeader());
    EXPECT_TRUE(shown("header_back_live"));
    EXPECT_EQ(find("header_back_live")->toolTip(), QStringLiteral("Back to the live war"));

    QTest::mouseClick(find("header_back_live"), Qt::LeftButton);
    EXPECT_TRUE(state.liveMode());
    EXPECT_EQ(state.selectedTab(), HomeShellState::kClanTab);
    EXPECT_TRUE(header->showsLiveHeader());

    // Makes the offer again, because the click above used it to go back, and then leaves the
    // player tab.
    state.selectPlayerFromClan(QStringLiteral("#P2Y9"));
    state.selectTab(HomeShellState::kNowTab);
    EXPECT_FALSE(shown("header_back_live"));
}

TEST_F(ShellHeaderTest, ChipFollowsTheTabsStoreAndSwitchesWithAFadeAndSlide)
{
    clans.add(QStringLiteral("#2PQ8"), QStringLiteral("Tropa do Trovão"));
    state.selectTab(HomeShellState::kClanTab);
    // Moves time on past the change to the clan chip, so the next switch is measured from its very
    // start.
    AnimationDriver::advanceForTesting(1000);
    ASSERT_NE(header->chip(), nullptr);
    EXPECT_TRUE(header->chip()->isClan());
    EXPECT_EQ(header->chip()->title(), QStringLiteral("Tropa do Trovão"));

    state.selectTab(HomeShellState::kPlayerTab);
    ShellChipSwitcher *switcher = header->chipSwitcher();
    // chip() is the incoming chip as soon as the tab changes, while the old one is still fading
    // out.
    EXPECT_FALSE(header->chip()->isClan());
    EXPECT_EQ(header->chip()->title(), QStringLiteral("Choose a player"));
    EXPECT_TRUE(switcher->isSwitching());
    // The slide is a fraction of the chip's height: a fraction of 0.25 and a height of 40 would
    // start it 10 pixels off.
    EXPECT_NEAR(switcher->incomingOffset(), ShellHeaderStyle::standard().chipSlide * header->chip()->height(), 0.5);
    EXPECT_EQ(switcher->outgoingOpacity(), 1);
    AnimationDriver::advanceForTesting(100);
    EXPECT_GT(switcher->incomingOpacity(), 0);
    EXPECT_LT(switcher->incomingOpacity(), 1);
    EXPECT_GT(switcher->outgoingOpacity(), 0);
    // Together with the 100 ms above, exactly chipOutMs has passed: the old chip is gone while the
    // new one is still fading in, so the fade out must be the shorter of the two.
    AnimationDriver::advanceForTesting(ShellHeaderStyle::standard().chipOutMs - 100);
    EXPECT_EQ(switcher->outgoingOpacity(), 0);
    EXPECT_LT(switcher->incomingOpacity(), 1);
    // The total is now chipOutMs plus chipInMs, which is beyond the end of the fade in.
    AnimationDriver::advanceForTesting(ShellHeaderStyle::standard().chipInMs);
    EXPECT_FALSE(switcher->isSwitching());
    EXPECT_EQ(switcher->incomingOffset(), 0);

    // The Now tab keeps the player chip: no switch.
    ShellAccount *playerChip = header->chip();
    state.selectTab(HomeShellState::kNowTab);
    // Compares pointers, so a new chip with the same title would fail too.
    EXPECT_EQ(header->chip(), playerChip);
    EXPECT_FALSE(switcher->isSwitching());
}

// Return on the live wars button opens live mode; Return on the live header's back closes it and
// the keyboard is back on the live wars button.
TEST_F(ShellHeaderTest, TheKeyboardLeavesLiveModeOnTheLiveWarsButton)
{
    // Focus is reported for the active window only, and the last check reads the application's
    // focus widget.
    QApplication::setActiveWindow(&window);
    state.setLiveAvailable(true);
    QCoreApplication::processEvents();
    ASSERT_NE(header->liveWarsButton(), nullptr);
    header->liveWarsButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header->liveWarsButton(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(state.liveMode());
    QWidget *back = find("header_live_back");
    ASSERT_NE(back, nullptr);
    back->setFocus(Qt::TabFocusReason);
    QTest::keyClick(back, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_FALSE(state.liveMode());
    // Asks the header for its button again instead of keeping the earlier pointer, as the button
    // may have been rebuilt while live mode was open.
    EXPECT_EQ(QApplication::focusWidget(), header->liveWarsButton());
}

TEST_F(ShellHeaderTest, LiveHeaderCentresTheClanTabsControlsBetweenItsGroups)
{
    state.openLive();
    QCoreApplication::processEvents();
    ASSERT_TRUE(shown("header_live_back"));
    EXPECT_TRUE(shown("header_streams"));
    EXPECT_TRUE(shown("header_add_clan"));
    EXPECT_EQ(find("header_add_clan")->toolTip(), QStringLiteral("Add clan"));
    EXPECT_EQ(find("header_streams")->toolTip(), QStringLiteral("Streams"));

    // Owns the controls throughout. The header borrows them and has to give them back.
    QWidget owner;
    auto *controls = new QWidget(&owner);
    // Equal minimum and maximum fix the size, so a layout can move the controls but not stretch
    // them.
    controls->setMinimumSize(200, 30);
    controls->setMaximumSize(200, 30);
    state.setLiveHeaderControls(controls);
    window.resize(1281, 720);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->shownLiveControls(), controls);
    // One button stands on the left and two on the right. The expected centre below is still that
    // of the whole padded row, so the uneven groups must not push the controls aside.
    EXPECT_EQ(header->leftProbe().width, HeaderButtonStyle::standard().size);
    EXPECT_EQ(header->rightProbe().width, 2 * HeaderButtonStyle::standard().size);
    const QRect placed(controls->mapTo(header, QPoint(0, 0)), controls->size());
    EXPECT_EQ(placed.size(), QSize(200, 30));
    // With a width of 1281 and paddings of 8 on both sides the centre would be 8 + 1265 / 2 =
    // 640.5; the tolerance of 1 absorbs the rounding to whole pixels.
    EXPECT_NEAR(
        placed.center().x(),
        ShellHeaderStyle::standard().padLeft + (header->width() - ShellHeaderStyle::standard().padLeft - ShellHeaderStyle::standard().padRight) / 2.0, 1);

    // Null hands the controls back: they return to their owner, hidden, and are destroyed with it
    // at the end of the test.
    state.setLiveHeaderControls(nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(header->shownLiveControls(), nullptr);
    EXPECT_EQ(controls->parentWidget(), &owner);
    EXPECT_FALSE(controls->isVisibleTo(&owner));

    QTest::mouseClick(find("header_live_back"), Qt::LeftButton);
    EXPECT_FALSE(state.liveMode());
}

TEST_F(ShellHeaderTest, TooltipsInTheThreeLanguages)
{
    struct Case {
        const char *lang;
        QString support;
        QString preparation;
        QString live;
        QString back;
        QString streams;
        QString addClan;
    };
    const Case cases[] = {
        {"pt", "Apoiar o Velloran", "Guerra em preparação", "Guerras ao vivo", "Voltar para a guerra ao vivo",
         "Transmissões", "Adicionar clã"},
        {"en", "Support Velloran", "War in preparation", "Live wars", "Back to the live war", "Streams",
         "Add clan"},
        {"es", "Apoyar a Velloran", "Guerra en preparación", "Guerras en vivo", "Volver a la guerra en vivo",
         "Transmisiones", "Añadir clan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        // The tooltips are static functions that use the language set at the time of the call, so
        // no header has to be rebuilt. TearDown replaces the last language left here.
        L10n::setLang(QLatin1String(c.lang));
        EXPECT_EQ(ShellHeader::supportTooltip(), c.support);
        EXPECT_EQ(ShellHeader::liveWarsTooltip(false), c.preparation);
        EXPECT_EQ(ShellHeader::liveWarsTooltip(true), c.live);
        EXPECT_EQ(ShellHeader::backToLiveTooltip(), c.back);
        EXPECT_EQ(ShellHeader::streamsTooltip(), c.streams);
        EXPECT_EQ(ShellHeader::addClanTooltip(), c.addClan);
    }
}

} // namespace shell_header_test
