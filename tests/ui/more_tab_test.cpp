// The More tab: its sections side by side when the window has room for two columns, stacked
// otherwise, every entry tappable anywhere, and the product line only with a known version.

#include "settings_fixture.h"

#include "core/app_info.h"
#include "ui/components/cards.h"
#include "ui/components/rows.h"
#include "ui/design/app_layout.h"
#include "ui/settings/settings_screen.h"
#include "ui/sheets/backup_restore_modal.h"
#include "ui/sheets/donation_screen.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/shell/more_tab.h"
#include "ui/shell/streams_screen.h"
#include "ui/widgets/text_label.h"

#include <QScrollArea>

namespace more_tab_test {

namespace {

using settingstest::AppShellFixture;

// One counter for each entry of the tab. The tap test reaches them through pointers to members, so
// a new entry needs a field here, an action in open() and a case in that test.
struct Taps {
    int streams = 0;
    int settings = 0;
    int support = 0;
    int accounts = 0;
    int backup = 0;
};

// Hosts a bare MoreTab in a plain window without the shell. The tab's actions are lambdas that
// only count, so a test can tell which entry reacted and how often.
class MoreTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Version and build belong to the whole process. They are kept here and put back in
        // TearDown so that a test's own values don't reach later tests.
        m_version = AppInfo::version();
        m_build = AppInfo::build();
    }
    void TearDown() override
    {
        // The window goes while the fixture's counters still exist, since the tab's actions write
        // to them through the captured this.
        window.reset();
        QCoreApplication::processEvents();
        AppInfo::setForTesting(m_version, m_build);
    }

    // Builds a fresh window of the given size and returns its tab, which the window owns as its
    // parent. There is no layout around the tab, so its geometry is set by hand. Showing the
    // window and running events lets the sections reach their final places before a test measures
    // them.
    MoreTab *open(int width, int height)
    {
        window = std::make_unique<QWidget>();
        MoreTab::Actions a;
        a.openStreams = [this] { ++taps.streams; };
        a.openSettings = [this] { ++taps.settings; };
        a.openSupport = [this] { ++taps.support; };
        a.openVerifiedAccounts = [this] { ++taps.accounts; };
        a.openBackup = [this] { ++taps.backup; };
        auto *tab = new MoreTab(a, window.get());
        window->resize(width, height);
        tab->setGeometry(window->rect());
        window->show();
        QCoreApplication::processEvents();
        return tab;
    }

    // Null when the current window has no such child. findChild also returns hidden widgets, so
    // null means the widget was not made at all.
    QWidget *named(const QString &name) const { return window->findChild<QWidget *>(name); }

    std::unique_ptr<QWidget> window;
    Taps taps;
    QString m_version;
    QString m_build;
};

} // namespace

TEST_F(MoreTabTest, SectionsStandSideBySideOnlyWithRoomForMoreThanOneColumn)
{
    AppInfo::setForTesting(QStringLiteral("2.0.2"), QStringLiteral("7"));
    struct Case {
        int width;
        bool sideBySide;
    };
    // 480 px is too narrow for two columns. 1700 px checks that still more room changes nothing
    // but the margins.
    for (const Case c : {Case{480, false}, Case{1280, true}, Case{1700, true}}) {
        SCOPED_TRACE(c.width);
        MoreTab *tab = open(c.width, 900);
        EXPECT_EQ(tab->sectionsSideBySide(), c.sideBySide);
        QWidget *follow = named(QStringLiteral("more_follow"));
        QWidget *app = named(QStringLiteral("more_app"));
        ASSERT_TRUE(follow && app);
        // Both rectangles are mapped to window coordinates, because the sections need not share a
        // parent and their own positions could not be compared.
        const QRect f(follow->mapTo(window.get(), QPoint()), follow->size());
        const QRect a(app->mapTo(window.get(), QPoint()), app->size());
        const QWidget *support = named(QStringLiteral("more_support"));
        // The point at y = height is the first row below the card, so subtracting this from a top
        // edge gives the gap without a correction by one.
        const int supportBottom = support->mapTo(window.get(), QPoint(0, support->height())).y();
        if (c.sideBySide) {
            EXPECT_EQ(f.top(), a.top());
            // QRect::right() is the last pixel inside, hence the extra 1: a left column ending at
            // 499 and a right one starting at 516 have 500 to 515 between them, 16 px.
            EXPECT_EQ(a.left() - f.right() - 1, 16);
            // Two columns at most, whatever the room: the content is limited to 1040 px.
            EXPECT_LE(a.right() - f.left() + 1, 1040 - 2 * AppLayout::kLimitPadding);
            // Side by side the 32 px lie outside the sections. In the stacked case the sections
            // start right at the card and the same space is inside their headers.
            EXPECT_EQ(f.top() - supportBottom, 32);
        } else {
            EXPECT_EQ(f.left(), a.left());
            EXPECT_GT(a.top(), f.bottom());
            // A single column has its own, smaller limit of 640 px, with the padding taken off on
            // both sides.
            EXPECT_LE(f.width(), 640 - 2 * AppLayout::kLimitPadding);
            // Each header keeps its own 32-px top gap.
            EXPECT_EQ(f.top() - supportBottom, 0);
            const auto *header = follow->findChild<SectionHeader *>();
            EXPECT_EQ(header->titleLabel()->y(), SectionHeader::kSpaceAbove);
        }
        window.reset();
    }
}

// Taps each entry near two opposite corners and in the middle, so an entry where just the text or
// the icon reacts would fail.
TEST_F(MoreTabTest, EveryRowAndTheSupportCardReactToATapAnywhereInThem)
{
    AppInfo::setForTesting(QStringLiteral("2.0.2"), QStringLiteral("7"));
    open(480, 1000);
    struct Case {
        const char *name;
        // Names the counter that this entry must raise.
        int Taps::*count;
    };
    for (const Case c : {Case{"more_support", &Taps::support}, Case{"more_streams", &Taps::streams},
                         Case{"more_accounts", &Taps::accounts}, Case{"more_settings", &Taps::settings},
                         Case{"more_backup", &Taps::backup}}) {
        SCOPED_TRACE(c.name);
        QWidget *w = named(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        for (const QPoint p : {QPoint(3, 3), QPoint(w->width() - 3, w->height() - 3), w->rect().center()}) {
            const int before = taps.*c.count;
            QTest::mouseClick(w, Qt::LeftButton, {}, p);
            // Exactly one more: a tap that is handled twice, by the row and by something inside
            // it, fails as well as one that is lost.
            EXPECT_EQ(taps.*c.count, before + 1);
        }
    }
    // The expected title is Portuguese, and this fixture sets no language itself. The test relies
    // on Portuguese being in effect when it runs.
    EXPECT_EQ(static_cast<ListRow *>(named(QStringLiteral("more_settings")))->title()->text(),
              QStringLiteral("Configurações"));
    auto *version = static_cast<TextLabel *>(named(QStringLiteral("more_version")));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Velloran 2.0.2"));
}

TEST_F(MoreTabTest, WithoutAKnownVersionTheProductLineIsAbsent)
{
    AppInfo::setForTesting(QString(), QString());
    open(480, 900);
    // The line must not exist at all. A hidden label would still be found and fail here.
    EXPECT_EQ(named(QStringLiteral("more_version")), nullptr);
}

// --- Through the shell ---

class MoreInShellTest : public AppShellFixture {};

// Follows two entries through the real shell. The settings page is popped and waited for before
// the second entry is clicked, so that the tab is uncovered again.
TEST_F(MoreInShellTest, TheShellsMoreTabOpensTheSettingsPageAndTheStreamsPage)
{
    open(1000, 800);
    state().selectTab(HomeShellState::kMoreTab);
    advanceAnimations(500);
    auto *tab = qobject_cast<MoreTab *>(shell->tabContent(HomeShellState::kMoreTab));
    ASSERT_NE(tab, nullptr);
    click(tab->findChild<QWidget *>(QStringLiteral("more_settings")));
    advanceAnimations(500);
    auto *page = find<SettingsScreen>();
    ASSERT_NE(page, nullptr);
    HubPage::pop(page);
    advanceAnimations(500);
    // The page is not gone as soon as its closing animation ends, so time is moved on in 50 ms
    // steps until the lookup finds nothing.
    EXPECT_TRUE(testsupport::spinUntil([this] {
        advanceAnimations(50);
        return find<SettingsScreen>() == nullptr;
    }));

    click(tab->findChild<QWidget *>(QStringLiteral("more_streams")));
    advanceAnimations(500);
    EXPECT_NE(find<StreamsScreen>(), nullptr);
}

TEST_F(MoreInShellTest, TheSupportAccountsAndBackupEntriesOpenTheirSheets)
{
    open(1000, 800);
    state().selectTab(HomeShellState::kMoreTab);
    advanceAnimations(500);
    QWidget *tab = shell->tabContent(HomeShellState::kMoreTab);
    struct Case {
        const char *entry;
        // A std::function, because each case asks for another sheet type and so has a lambda of
        // its own type.
        std::function<bool()> opened;
    };
    const Case cases[] = {
        {"more_support", [this] { return find<DonationScreen>() != nullptr; }},
        {"more_accounts", [this] { return find<VerifiedAccountsSheet>() != nullptr; }},
        {"more_backup", [this] { return find<BackupRestoreModal>() != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // A layer left open by the previous case would cover the tab and take the next click, so
        // the test stops here instead of failing in a misleading way.
        ASSERT_EQ(openLayers(), 0);
        EXPECT_FALSE(c.opened());
        click(tab->findChild<QWidget *>(QString::fromLatin1(c.entry)));
        advanceAnimations(600);
        EXPECT_TRUE(c.opened());
        // Closes the sheet just opened. The 600 ms after it let the layer leave before the next
        // case counts the open ones.
        host()->topLayer()->dismiss();
        advanceAnimations(600);
    }
}

} // namespace more_tab_test
