/*
 * Checks the messages the shell lays over or under its screens: the usage notice column, the store
 * update dialog, the snack bar about private war logs and the fan content disclaimer. The base
 * fixture shows a window with an overlay host and swaps the clock, scheduler, URL launcher and
 * preferences for controlled ones. Time has two separate sources: settle() moves animations and
 * runs queued events, while scheduler.advance() moves timers, so a test often needs both. The
 * column fixture adds a started Usage recorder, which has to outlive the widgets that use it.
 */
#include "core/app_config.h"
#include "core/app_lifecycle.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "platform/preferences_store.h"
#include "platform/url_launcher.h"
#include "services/store_update.h"
#include "services/usage/usage.h"
#include "support/await_task.h"
#include "support/fixed_moment.h"
#include "support/overlay_window.h"
#include "ui/components/fan_content_disclaimer.h"
#include "ui/design/animation.h"
#include "ui/nav/hub_dialog.h"
#include "ui/nav/hub_page.h"
#include "ui/nav/overlay_host.h"
#include "ui/nav/snack_bar.h"
#include "ui/shell/desktop_download_banner.h"
#include "ui/shell/notices.h"
#include "ui/shell/private_war_log_notice.h"
#include "ui/shell/store_update_notice.h"
#include "ui/widgets/usage_notice_banner.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace notices_test {

namespace {

using testsupport::kFixedMoment;

// A shown 420 x 720 window whose content lies under an overlay host, on manual time, with a
// recording URL launcher and in-memory preferences.
class NoticesTest : public ::testing::Test, protected testsupport::OverlayWindow {
protected:
    void SetUp() override
    {
        AnimationDriver::setManualTimeForTesting(true);
        // The language is shared by the whole process and the tests compare English texts, so the
        // previous one is kept for TearDown.
        m_previousLang = L10n::lang();
        L10n::setLang(QStringLiteral("en"));
        showWindow({420, 720});
    }
    void TearDown() override
    {
        // Widgets go first, while the overridden clock, scheduler and launcher are still in place.
        // Those are members and end only after TearDown.
        window.reset();
        QCoreApplication::processEvents();
        // This value is shared by the process too, and the optional notice test sets it to 42.
        StoreUpdate::available().setValue(std::nullopt);
        L10n::setLang(m_previousLang);
        AnimationDriver::setManualTimeForTesting(false);
    }

    // Lets opening and closing transitions end, queued calls run and awaited results arrive.
    static void settle()
    {
        // Four rounds of 200 ms, 800 ms in all. One round is not enough, because an ended
        // transition may queue a call that starts the next step. Deferred deletions are sent
        // explicitly, since processEvents() alone can leave them waiting when no event loop is
        // running.
        for (int i = 0; i < 4; ++i) {
            AnimationDriver::advanceForTesting(200);
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Treats a hidden widget as absent, so a null result means that the user sees nothing of that
    // name.
    QWidget *find(const QString &name) const
    {
        QWidget *widget = window->findChild<QWidget *>(name);
        return widget && widget->isVisible() ? widget : nullptr;
    }
    static void click(QWidget *widget)
    {
        // A failed ASSERT leaves this helper only. The calling test goes on, with the failure
        // recorded.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // A click on the barrier, in the window's top-left corner (outside every dialog box).
    void clickBarrier() const
    {
        QWidget *layer = host->topLayer();
        ASSERT_NE(layer, nullptr);
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
    }

    // The order of these members matters. Each override refers to the object declared before it,
    // and destruction runs backwards, so the overrides are undone while their objects still exist.
    ManualClock clock{kFixedMoment};
    ManualScheduler scheduler{clock};
    ScopedClockOverride clockOverride{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    RecordingUrlLauncher launcher;
    ScopedUrlLauncherOverride launcherOverride{launcher};
    MemoryPreferencesStore preferences;
    ScopedPreferencesOverride preferencesOverride{preferences};

private:
    QString m_previousLang;
};

// The column over a started recorder whose usage notice is still to be seen.
class NoticesColumnTest : public NoticesTest {
protected:
    // Ends with the notice on screen: the recorder is started before the column is built, and the
    // column gets its height from its own heightForWidth() because no layout manages it here.
    void SetUp() override
    {
        NoticesTest::SetUp();
        // The banner counts only while the application is in front.
        AppLifecycle::instance().setState(AppLifecycle::State::resumed);
        m_previousBaseUrl = AppConfig::apiBaseUrl();
        // Nothing listens there: whatever the recorder sends fails at once.
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
        // The recorder has a store of its own, apart from the preferences that the application
        // code sees in these tests.
        usage = std::make_unique<Usage>(usageStore);
        testsupport::await(usage->start(false));
        column = new NoticesColumn([this] { ++settingsOpened; }, content, usage.get());
        column->setGeometry(0, 0, 420, column->heightForWidth(420));
        column->show();
        settle();
    }
    void TearDown() override
    {
        // The column holds a plain pointer to the recorder, so the window with the column has to
        // go before it. The base TearDown resets the window again, which does nothing by then.
        window.reset();
        usage.reset();
        AppConfig::setApiBaseUrl(m_previousBaseUrl);
        NoticesTest::TearDown();
    }

    MemoryPreferencesStore usageStore;
    std::unique_ptr<Usage> usage;
    NoticesColumn *column = nullptr;
    int settingsOpened = 0;

private:
    QString m_previousBaseUrl;
};

// Follows the column's height through three states: notice with a top inset, notice with insets
// above and below, and no notice, when the height must be 0.
TEST_F(NoticesColumnTest, IsAsTallAsTheInsetUsageNoticeAndTheDownloadBannerTakesNoRoom)
{
    constexpr int inset = NoticesColumn::kInset;
    ASSERT_TRUE(column->usageBanner()->isShowingNotice());
    // The banner is narrower than the column by an inset on each side. Its height has to be asked
    // for at that width, since its text may wrap differently at 420.
    const int banner = column->usageBanner()->heightForWidth(420 - 2 * inset);
    ASSERT_GT(banner, 0);
    EXPECT_EQ(column->heightForWidth(420), inset + banner);
    column->resize(420, column->heightForWidth(420));
    QCoreApplication::processEvents();
    EXPECT_EQ(column->usageBanner()->geometry(), QRect(inset, inset, 420 - 2 * inset, banner));
    EXPECT_EQ(column->downloadBanner()->height(), 0);
    EXPECT_EQ(column->downloadBanner()->sizeHint(), QSize(0, 0));

    // At a window edge the notice keeps the same space below it.
    column->setBottomInset(inset);
    EXPECT_EQ(column->heightForWidth(420), inset + banner + inset);

    usage->noticeAcknowledged();
    QCoreApplication::processEvents();
    // The bottom inset set above is still in force, yet it must not leave an empty strip once the
    // notice is gone.
    EXPECT_EQ(column->heightForWidth(420), 0) << "no insets without a notice";
    EXPECT_EQ(column->downloadBanner()->height(), 0);
}

TEST_F(NoticesColumnTest, GetsItsFullHeightBelowAStretchingScreenInANarrowWindow)
{
    // The shell's arrangement: the screen takes what is left above the column.
    auto *shell = new QWidget(content);
    auto *layout = new QVBoxLayout(shell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 makes this empty widget take the spare height, as a real screen does, so
    // the column can't get more than it asks for.
    layout->addWidget(new QWidget, 1);
    // Created without a parent: adding it to the layout makes it a child of shell. It shares the
    // recorder with the fixture's own column.
    auto *placed = new NoticesColumn([] {}, nullptr, usage.get());
    layout->addWidget(placed);
    shell->setGeometry(0, 0, 360, 720);
    shell->show();
    settle();
    const int wanted = placed->heightForWidth(360);
    // Guards the test itself. If the size hint were tall enough, a layout that ignores the height
    // for the width would pass as well.
    ASSERT_GT(wanted, placed->sizeHint().height()) << "narrower than the banner's natural width";
    // The column sits flush with the bottom. With a wanted height of 200 it would start at y = 520
    // and fill the rest of the 720.
    EXPECT_EQ(placed->geometry(), QRect(0, 720 - wanted, 360, wanted));
}

TEST_F(NoticesColumnTest, SettingsButtonOfTheBannerRunsTheShellsOpenSettings)
{
    click(find(QStringLiteral("usage_notice_settings")));
    EXPECT_EQ(settingsOpened, 1);
    // Going to the settings also answers the notice, so it does not stay on screen.
    EXPECT_FALSE(usage->noticeVisible());
}

// Adds up the time seen: 2000 ms uncovered, 3000 ms under a page and a dialog, then 1000 ms
// uncovered again. The total must be 3000, not 6000.
TEST_F(NoticesColumnTest, BannerCountsOnlyWhileNothingCoversTheShell)
{
    UsageNoticeBanner *banner = column->usageBanner();
    ASSERT_TRUE(banner->isCurrentRoute());
    scheduler.advance(2000);
    EXPECT_EQ(banner->visibleMs(), 2000);

    // A pushed page, then a dialog over it: the shell is covered until both are gone.
    auto page = HubPage::push(content, [] { return new HubPage(QStringLiteral("Page"), new QWidget); });
    settle();
    EXPECT_FALSE(banner->isCurrentRoute());
    DialogSpec spec;
    spec.title = QStringLiteral("Dialog");
    auto dialog = showHubDialog(content, spec);
    settle();
    scheduler.advance(3000);
    EXPECT_EQ(banner->visibleMs(), 2000);

    // Takes away the dialog, which is on top. The page below still covers the shell, so counting
    // must not resume yet.
    host->dismissTop();
    settle();
    EXPECT_FALSE(banner->isCurrentRoute()) << "the page still covers the shell";
    host->dismissTop();
    settle();
    EXPECT_TRUE(banner->isCurrentRoute());
    scheduler.advance(1000);
    EXPECT_EQ(banner->visibleMs(), 3000);

    // A snack bar covers nothing.
    showSnackBar(content, QStringLiteral("Saved"));
    settle();
    EXPECT_TRUE(banner->isCurrentRoute());
}

// Runs the whole optional flow for both buttons. Each ends the notice, but one opens the store and
// the other writes a snooze entry.
TEST_F(NoticesTest, OptionalStoreUpdateNoticeAnswersAndThenUpdatesOrSnoozes)
{
    struct Case {
        const char *button;
        bool updates;
    };
    for (const Case c : {Case{"store_update_now", true}, Case{"store_update_later", false}}) {
        SCOPED_TRACE(c.button);
        // The launcher keeps what it recorded, so the previous case's address would be counted
        // again.
        launcher.clear();
        StoreUpdate::available().setValue(42);
        clock.advance(1000);
        auto notice = store_update_notice::showStoreUpdateNotice(content);
        settle();
        ASSERT_NE(find(QStringLiteral("store_update_notice")), nullptr);
        click(find(QString::fromLatin1(c.button)));
        settle();
        // The future completes only when the whole flow is over, including what follows the
        // answer.
        EXPECT_TRUE(notice.isReady());
        EXPECT_EQ(find(QStringLiteral("store_update_notice")), nullptr);
        EXPECT_EQ(launcher.opened().size(), c.updates ? 1 : 0);
        const QString snooze = preferences.getString(StoreUpdate::kSnoozeKey).value_or(QString());
        if (c.updates) {
            EXPECT_EQ(launcher.opened().value(0).toString(), AppConfig::storeAppUrl());
        } else {
            // The entry is the offered version, a bar and the current time in milliseconds. The
            // clock stands still between the click and this check, because settle() moves only
            // animation time, so the stamp can be compared exactly.
            EXPECT_EQ(snooze, QStringLiteral("42|%1").arg(clock.msecsSinceEpoch()));
        }
        // Removes the entry so that no case starts with the notice snoozed by the one before.
        testsupport::await(preferences.remove(StoreUpdate::kSnoozeKey));
    }
}

TEST_F(NoticesTest, OptionalStoreUpdateNoticeIsDismissedByTheBarrierAndEscWithoutAnAnswer)
{
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "esc" : "barrier");
        auto answer = store_update_notice::askStoreUpdate(content, false, StoreUpdate::kStoreName);
        settle();
        ASSERT_NE(find(QStringLiteral("store_update_notice")), nullptr);
        // The actions spread to both ends of the box.
        QWidget *later = find(QStringLiteral("store_update_later"));
        QWidget *update = find(QStringLiteral("store_update_now"));
        ASSERT_TRUE(later && update);
        EXPECT_LT(later->geometry().right(), update->geometry().left());
        // The free space right of the update button equals that left of the other one. In a 300 px
        // wide box with a left margin of 16, the last pixel of the update button is 283, and 300 -
        // 283 - 1 is 16.
        EXPECT_EQ(later->parentWidget()->width() - update->geometry().right() - 1, later->geometry().left());
        if (byEsc)
            QTest::keyClick(host->topLayer(), Qt::Key_Escape);
        else
            clickBarrier();
        settle();
        EXPECT_EQ(find(QStringLiteral("store_update_notice")), nullptr);
        // Checked before await(), so that an answer still open is reported here rather than waited
        // for.
        ASSERT_TRUE(answer.isReady());
        EXPECT_FALSE(testsupport::await(answer));
    }
}

// The required form offers no way out: no later button, and neither the barrier nor Esc closes it.
// The answer stays open until the host itself is destroyed.
TEST_F(NoticesTest, RequiredStoreUpdateNoticeStaysOpenAndUpdatesInPlace)
{
    auto answer = store_update_notice::askStoreUpdate(content, true, StoreUpdate::kStoreName);
    settle();
    ASSERT_NE(find(QStringLiteral("store_update_notice")), nullptr);
    EXPECT_EQ(find(QStringLiteral("store_update_later")), nullptr);

    clickBarrier();
    QTest::keyClick(host->topLayer(), Qt::Key_Escape);
    settle();
    EXPECT_NE(find(QStringLiteral("store_update_notice")), nullptr);

    QWidget *update = find(QStringLiteral("store_update_now"));
    ASSERT_NE(update, nullptr);
    // Centred in its box.
    EXPECT_NEAR(update->geometry().center().x(), update->parentWidget()->width() / 2, 1);
    click(update);
    settle();
    // The store is opened, but the dialog remains, so the user finds it again on returning without
    // having updated.
    EXPECT_EQ(launcher.opened().size(), 1);
    EXPECT_NE(find(QStringLiteral("store_update_notice")), nullptr);
    EXPECT_FALSE(answer.isReady());

    window.reset(); // the host goes: the answer is no
    settle();
    // Destroying the host must complete the future. Otherwise code awaiting the answer would never
    // go on.
    ASSERT_TRUE(answer.isReady());
    EXPECT_FALSE(testsupport::await(answer));
}

TEST_F(NoticesTest, StoreUpdateTextsNameTheStoreInEachLanguage)
{
    struct Case {
        const char *lang;
        bool required;
        const char *title;
        const char *start;
    };
    const Case cases[] = {
        {"pt", false, "Nova versão disponível",
         "Uma versão nova do Velloran está na Play Store, com melhorias"},
        {"en", true, "Update required",
         "A new version of Velloran is on the Play Store, with important changes."},
        {"es", false, "Nueva versión disponible",
         "Hay una nueva versión de Velloran en Play Store, con mejoras"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        L10n::setLang(QString::fromLatin1(c.lang));
        // The expected texts hold accented letters and need fromUtf8. The language codes are plain
        // ASCII.
        EXPECT_EQ(store_update_notice::title(c.required), QString::fromUtf8(c.title));
        EXPECT_TRUE(store_update_notice::text(c.required, StoreUpdate::kStoreName)
                        .startsWith(QString::fromUtf8(c.start)));
    }
}

// The host is looked up through the caller, which is then deleted. The notice must depend on the
// host alone, since a message may arrive after the page that asked for it has closed.
TEST_F(NoticesTest, PrivateWarLogNoticeShowsForSevenSecondsAfterTheCallerHasGone)
{
    auto *caller = new QWidget(content);
    const QPointer<OverlayHost> messenger = OverlayHost::of(caller);
    delete caller;
    private_war_log_notice::showPrivateWarLogLeagueNotice(messenger);
    settle();
    SnackBar *snack = host->currentSnack();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), private_war_log_notice::privateWarLogLeagueMessage());
    EXPECT_TRUE(snack->text().startsWith(QStringLiteral("This clan's war log is private.")));
    // 6900 ms is just under the seven seconds and the next 200 ms bring the total to 7100. The
    // settle() after that lets the bar finish leaving before it is looked for.
    scheduler.advance(6900);
    settle();
    EXPECT_FALSE(snack->isLeaving());
    scheduler.advance(200);
    settle();
    EXPECT_EQ(host->currentSnack(), nullptr);

    private_war_log_notice::showPrivateWarLogLeagueNotice(nullptr); // no host: nothing happens
}

TEST_F(NoticesTest, CompactDisclaimerIsTwelvePixelsShorterAndEndsWithThePolicyAddress)
{
    // Both live on the stack with content as their parent. They are destroyed at the end of the
    // test and leave content's children before the window goes.
    FanContentDisclaimer compact(true, content);
    FanContentDisclaimer full(false, content);
    for (const int width : {360, 1000})
        EXPECT_EQ(full.heightForWidth(width) - compact.heightForWidth(width), 12) << width;
    // Shows that the text really wraps at the smaller width, so the difference of 12 was checked
    // with two different line counts.
    EXPECT_GT(compact.heightForWidth(360), compact.heightForWidth(1000));

    const QString text = FanContentDisclaimer::text();
    EXPECT_TRUE(text.contains(QStringLiteral("Orvane\u2019s Fan Content Policy: ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(": ") + AppConfig::fanContentPolicyUrl()));
    // The address is displayed as text and carries no scheme.
    EXPECT_FALSE(AppConfig::fanContentPolicyUrl().contains(QStringLiteral("://")));
}

} // namespace

} // namespace notices_test
