// The esports schedule where the home shell places it, against the sample service: the Now tab's
// agenda card opens the streams page with the schedule, and the clan page's Schedule tile counts
// the clan's matches and opens its sheet.

#include "core/l10n.h"
#include "services/now/now_tab_state.h"
#include "services/schedule/esports_schedule_state.h"
#include "services/schedule/upcoming_matches_state.h"
#include "support/live_control.h"
#include "support/sample_service.h"
#include "ui/components/cards.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/hub/upcoming_matches_section.h"
#include "ui/now/now_tab.h"
#include "ui/schedule/esports_schedule_screen.h"
#include "ui/shell/streams_screen.h"

#include "shell_fixture.h"

#include <QDir>
#include <QTimeZone>

namespace schedule_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

const QString kClan = QStringLiteral("#2PQ8");
// The service's agenda lies around the instant its clock is stopped at.
const QDateTime kAt(QDate(2026, 12, 15), QTime(14, 0), QTimeZone::utc());

// Stops both ends at the same instant: the app reads the fixture's clock and the service its own
// live clock, so a match that is ahead for one is ahead for the other.
class ScheduleFlowTest : public ServiceShellFixture {
protected:
    // Set in the constructor because that runs before any SetUp: what the base class does there
    // already finds the clock at kAt.
    ScheduleFlowTest() { clock.set(kAt); }
    void SetUp() override
    {
        ServiceShellFixture::SetUp();
        testsupport::setLiveClock(kAt);
    }
    // The folder outlives the run and is made on demand; mkpath also succeeds when it exists
    // already. A later run overwrites pictures of the same name.
    static QString pictures()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-schedule-flow"));
        QDir().mkpath(dir);
        return dir;
    }
};

} // namespace

TEST_F(ScheduleFlowTest, TheNowTabsAgendaCardOpensTheStreamsPageWithTheSchedule)
{
    session.playerTags->add(QStringLiteral("#2PQ8YQ"), QStringLiteral("Sample"));
    session.clanTags->add(kClan, QStringLiteral("Sample"));
    open(1000, 900, true);
    state().selectTab(HomeShellState::kNowTab);
    settle();
    auto *now = qobject_cast<NowTab *>(shell->tabContent(HomeShellState::kNowTab));
    ASSERT_NE(now, nullptr);
    // At least one load has to end before the rebuild below, or the tab could be built again
    // without the service's answer.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return now->state().loadsFinished() >= 1;
    }));
    now->rebuildNow();
    AppCard *agenda = nullptr;
    // The card is looked up anew in every round, since a rebuild may replace it.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        const auto cards = now->findChildren<AppCard *>(QStringLiteral("now-agenda"));
        agenda = cards.isEmpty() ? nullptr : cards.first();
        return agenda && agenda->isVisible();
    }));
    click(agenda);
    EsportsScheduleScreen *schedule = nullptr;
    // The page comes in on manual animation time, so each round moves it on by 100 ms. Any status
    // but loading ends the wait, a failure too; the check for loaded below tells them apart.
    ASSERT_TRUE(spinUntil([&] {
        advanceAnimations(100);
        settle();
        schedule = window->findChild<EsportsScheduleScreen *>();
        return schedule && schedule->state().status() != EsportsScheduleState::Status::loading;
    }));
    EXPECT_NE(window->findChild<StreamsScreen *>(), nullptr);
    EXPECT_EQ(schedule->state().status(), EsportsScheduleState::Status::loaded);
    EXPECT_FALSE(schedule->state().data().isEmpty());
    advanceAnimations(600);
    settle();
    window->grab().save(QDir(pictures()).filePath(QStringLiteral("from_now_1000.png")));
}

TEST_F(ScheduleFlowTest, TheClanPagesScheduleTileCountsTheClansMatchesAndOpensThem)
{
    session.clanTags->add(kClan, QStringLiteral("Sample"));
    open(1000, 900, true);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    auto *tab = qobject_cast<HubProfileTab *>(shell->tabContent(HomeShellState::kClanTab));
    ASSERT_NE(tab, nullptr);
    UpcomingMatchesSection *section = nullptr;
    // The section may not exist in the first rounds; the null check lets the wait go on until it
    // does and its load has ended.
    ASSERT_TRUE(spinUntil([&] {
        settle();
        section = tab->findChild<UpcomingMatchesSection *>();
        return section && !section->state().loading();
    }));
    // The clan of #2PQ8 has nine matches ahead on the service: the tile counts the eight it shows.
    EXPECT_EQ(section->badgeCount(), 8);
    click(section->findChild<QWidget *>(QStringLiteral("upcoming_matches_tap")));
    advanceAnimations(600);
    settle();
    // Looked for from the window down, as the sheet need not be a child of the section that opened
    // it.
    QWidget *sheet = window->findChild<QWidget *>(QStringLiteral("upcoming_matches_sheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChildren<QWidget *>(QStringLiteral("upcoming_match_card")).size(), 8);
    window->grab().save(QDir(pictures()).filePath(QStringLiteral("tile_sheet_1000.png")));
}

} // namespace schedule_flow_test
