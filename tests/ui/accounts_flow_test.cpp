// The accounts sheet as the home shell opens it, against the sample service: a new user taps the
// header's chip, types a clan's tag, adds it and sees it in the chip.

#include "core/l10n.h"
#include "data/cache/stats_cache.h"
#include "services/tag_adder.h"
#include "platform/app_paths.h"
#include "support/sample_service.h"
#include "ui/accounts/account_sheet.h"
#include "ui/nav/snack_bar.h"
#include "ui/shell/private_war_log_notice.h"

#include "shell_fixture.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>

namespace accounts_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

// Drives the accounts sheet inside the full home shell with simulated clicks and keys, and checks
// the results in the session's saved tags, the header chip and the service's request log. Time is
// moved by hand: animations and the scheduler are advanced explicitly, and only then do the tests
// wait for answers from the service. A typical path goes from the chip to the sheet, through typed
// text to a result tile or the add button, and back to the chip. The tag is the one the sample
// service can find.
const QString kClan = QStringLiteral("#2PQ8");

class AccountsFlowTest : public ServiceShellFixture {
protected:
    // Clicks the chip and lets the opening animation run before looking for the sheet. Returns
    // null when the chip or the sheet is missing, and since a failed EXPECT does not stop the
    // test, callers must assert on the result before using it.
    AccountSheet *openSheetFromChip()
    {
        ShellAccount *chip = shell->header()->chip();
        EXPECT_NE(chip, nullptr);
        if (!chip)
            return nullptr;
        click(chip);
        advanceAnimations(600);
        return host->findChild<AccountSheet *>();
    }

};

} // namespace

TEST_F(AccountsFlowTest, ANewUserAddsAClanByItsTagAndSeesItInTheHeaderChip)
{
    open(480, 820);
    // The sheet opens for the kind of the selected tab, so the Clan tab is chosen first; the
    // isClan check below depends on it.
    state().selectTab(HomeShellState::kClanTab);
    settle();
    ASSERT_EQ(shell->header()->chip()->title(), QStringLiteral("Choose a clan"));

    AccountSheet *sheet = openSheetFromChip();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->state()->fields().isClan);
    EXPECT_FALSE(sheet->field()->hasFocus()) << "the field waits for the user";

    click(sheet->field());
    QTest::keyClicks(sheet->field(), QStringLiteral("2pq8"));
    // The typed text leads to results only after the scheduler has moved on, so this step must
    // stand between the typing and the wait. The input is "2pq8", without # and in lower case, yet
    // the tile is named after the full form "#2PQ8".
    scheduler.advance(450);
    // The service's search finds the clan by its tag; its tile adds it without closing.
    QWidget *tile = nullptr;
    // The lambda assigns the found widget to the outer variable on each try, so when the wait
    // succeeds the pointer is ready for the click.
    ASSERT_TRUE(spinUntil([&] { return (tile = sheet->results()->findChild<QWidget *>(QStringLiteral("hit_#2PQ8"))); }));
    click(tile);
    ASSERT_TRUE(spinUntil([&] { return sheet->results()->findChild<QWidget *>(QStringLiteral("saved_#2PQ8")) != nullptr; }));
    EXPECT_EQ(session.clanTags->activeTag(), kClan);
    int registrations = 0;
    // Each matching request adds true, that is 1, to the count. The # of the tag stands as %23 in
    // the path, because a bare # would start a URL fragment.
    for (const testsupport::LoggedRequest &r : testsupport::requestLog())
        registrations += r.method == QLatin1String("POST") && r.path == QLatin1String("/api/clans/%232PQ8/wars");
    EXPECT_EQ(registrations, 1) << "registered once";

    // Adding from a tile leaves the sheet open, so it is closed by key here before the test looks
    // at the chip behind it.
    QTest::keyClick(sheet->field(), Qt::Key_Escape);
    advanceAnimations(600);
    settle();
    EXPECT_EQ(host->findChild<AccountSheet *>(), nullptr);
    ShellAccount *chip = shell->header()->chip();
    EXPECT_NE(chip->title(), QStringLiteral("Choose a clan"));
    EXPECT_EQ(chip->title(), session.clanTags->activeItem()->name);
    EXPECT_EQ(chip->secondLine(), kClan);
}

// Tab from the sheet reaches its field, which still waits for the user when the sheet opens.
TEST_F(AccountsFlowTest, TheKeyboardAloneReachesTheFieldAndAddsAClan)
{
    open(480, 820);
    // Qt gives keyboard focus only inside the active window; without this, focusWidget() could not
    // be used to follow the Tab key.
    QApplication::setActiveWindow(window.get());
    state().selectTab(HomeShellState::kClanTab);
    settle();
    ShellAccount *chip = shell->header()->chip();
    chip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(chip, Qt::Key_Return);
    advanceAnimations(600);
    auto *sheet = host->findChild<AccountSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->field()->hasFocus()) << "the field waits for the user";

    // Sends Tab to whichever widget has the focus at that moment, so repeated calls walk along the
    // real focus chain.
    const auto tab = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        advanceAnimations(100);
    };
    // The limit of 6 steps makes a field that Tab cannot reach fail at the assertion below instead
    // of looping forever.
    for (int step = 0; step < 6 && QApplication::focusWidget() != sheet->field(); ++step)
        tab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->field()) << "Tab reaches the search field";
    QTest::keyClicks(sheet->field(), QStringLiteral("2pq8"));
    scheduler.advance(450);
    QWidget *tile = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (tile = sheet->results()->findChild<QWidget *>(QStringLiteral("hit_#2PQ8"))); }));
    for (int step = 0; step < 8 && QApplication::focusWidget() != tile; ++step)
        tab();
    ASSERT_EQ(QApplication::focusWidget(), tile) << "Tab goes on from the field to the result";
    QTest::keyClick(tile, Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return session.clanTags->activeTag() == kClan; }));
}

TEST_F(AccountsFlowTest, ALongSavedListScrollsInsideItselfUnderTheFavourites)
{
    // Takes one character per round, giving the tags #0YYY, #2YYY, #8YYY and so on up to #QYYY.
    // The second of them is made the favourite, and all are saved before the shell opens.
    for (int i = 0; i < 8; ++i)
        session.clanTags->add(QStringLiteral("#%1YYY").arg(QStringLiteral("0289PYLQ")[i]), QStringLiteral("Clan %1").arg(i));
    session.clanTags->toggleFavorite(QStringLiteral("#2YYY"));
    open(480, 820);
    state().openAccounts(true);
    advanceAnimations(600);
    settle();
    auto *sheet = host->findChild<AccountSheet *>();
    ASSERT_NE(sheet, nullptr);
    auto *list = sheet->results()->findChild<QScrollArea *>(QStringLiteral("accounts_saved_list"));
    ASSERT_NE(list, nullptr);
    // Equality shows that eight entries are enough to reach the height limit, so the list has to
    // scroll. The sheet as a whole must also stay within its share of the 820 px window.
    EXPECT_EQ(list->height(), AccountSheet::kListMaxHeight);
    EXPECT_NE(sheet->results()->findChild<QWidget *>(QStringLiteral("favorite-#2YYY")), nullptr);
    EXPECT_LE(sheet->height(), int(820 * AccountSheet::kMaxHeightShare));
}

TEST_F(AccountsFlowTest, ANewTagTheServiceDoesNotListIsAddedWithTheButtonAfterTheNotice)
{
    open(480, 820);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    AccountSheet *sheet = openSheetFromChip();
    ASSERT_NE(sheet, nullptr);
    click(sheet->field());
    QTest::keyClicks(sheet->field(), QStringLiteral("#9ylqc2"));
    scheduler.advance(450);
    QWidget *add = nullptr;
    // For this tag the sheet offers its add button together with a notice, where a tag found by
    // the search gets a result tile.
    ASSERT_TRUE(spinUntil([&] { return (add = sheet->results()->findChild<QWidget *>(QStringLiteral("accounts_add"))); }));
    EXPECT_NE(sheet->results()->findChild<QWidget *>(QStringLiteral("accounts_clan_notice")), nullptr);
    click(add);
    QWidget *ok = nullptr;
    // The notice appears through animations, so each try moves them on a little; being found is
    // not enough, the button must also be visible to take a click.
    ASSERT_TRUE(spinUntil([&] {
        advanceAnimations(50);
        return (ok = host->findChild<QWidget *>(QStringLiteral("accounts_notice_ok"))) && ok->isVisible();
    }));
    // The tag is saved and active while the notice is still open, so confirming the notice is not
    // what adds it.
    EXPECT_EQ(session.clanTags->activeTag(), QStringLiteral("#9YLQC2"));
    // A tap outside the notice does not close it.
    QTest::mouseClick(host->topLayer(), Qt::LeftButton, {}, QPoint(5, 5));
    advanceAnimations(300);
    // Looked up again after the outside tap instead of reusing the earlier pointer, which would
    // dangle if the notice had been deleted.
    ASSERT_NE(host->findChild<QWidget *>(QStringLiteral("accounts_notice_ok")), nullptr);
    click(host->findChild<QWidget *>(QStringLiteral("accounts_notice_ok")));
    // Closing the notice and then the sheet takes several animations and event rounds, so both are
    // driven on each try until the sheet is gone.
    EXPECT_TRUE(spinUntil([&] {
        advanceAnimations(100);
        settle();
        return host->findChild<AccountSheet *>() == nullptr;
    })) << "the add by tag closes the sheet once the notice is closed";
    EXPECT_EQ(shell->header()->chip()->secondLine(), QStringLiteral("#9YLQC2"));
}

TEST_F(AccountsFlowTest, AClanLinkShowsTheLinkNoticeForFourSeconds)
{
    open(1280, 720);
    // The returned object is kept in a variable so that it lives through the waits below. The
    // notice is expected at once, before the clan's data has arrived.
    auto handled = state().handleDeepLinkTarget(DeepLinkTarget{kClan, true, std::nullopt, false});
    SnackBar *snack = host->currentSnack();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Clan #2PQ8 automatically loaded via link!"));
    EXPECT_EQ(snack->durationMs(), 4000);
    EXPECT_EQ(state().selectedTab(), HomeShellState::kClanTab);
    // Waits until the saved entry carries a name other than its own tag, which shows that the
    // clan's data has replaced the bare "#2PQ8".
    ASSERT_TRUE(spinUntil([&] { return session.clanTags->activeItem() && session.clanTags->activeItem()->name != kClan; }));
}

} // namespace accounts_flow_test
