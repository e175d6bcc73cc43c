// The community rankings where the home shell places them, against the sample service: the
// Community tab, whose rows open a profile; the medal on the clan band, which opens its ranking as
// a page; and the Now tab's community card, which opens the community page on its ranking.

#include "core/l10n.h"
#include "data/models/schedule.h"
#include "services/community/community_rules.h"
#include "services/now/now_tab_state.h"
#include "support/sample_service.h"
#include "ui/community/community_chrome.h"
#include "ui/community/community_controls.h"
#include "ui/community/community_screen.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/hub/hub_profile_tab.h"
#include "ui/hub/profile_content.h"
#include "ui/now/now_tab.h"
#include "ui/widgets/pressable.h"

#include "shell_fixture.h"

#include <QDir>

namespace community_flow_test {

namespace {

using namespace shelltest;
using testsupport::spinUntil;

const QString kClan = QStringLiteral("#2PQ8");

class CommunityFlowTest : public ServiceShellFixture {
protected:
    // The community page pushed over the shell, once there is one.
    CommunityScreen *pushedPage() const
    {
        for (CommunityScreen *s : window->findChildren<CommunityScreen *>()) {
            if (!s->embedded())
                return s;
        }
        return nullptr;
    }
    static bool loaded(CommunityScreen *screen)
    {
        return screen && screen->state().phase() != CommunityScreenState::Phase::loading;
    }
    static QString pictures()
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("velloran-community-flow"));
        QDir().mkpath(dir);
        return dir;
    }
};

} // namespace

TEST_F(CommunityFlowTest, TheCommunityTabShowsTheRankingsAndTheFirstClanOpensInTheClanTab)
{
    open(1000, 800, true);
    state().selectTab(HomeShellState::kCommunityTab);
    settle();
    auto *screen = qobject_cast<CommunityScreen *>(shell->tabContent(HomeShellState::kCommunityTab));
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->embedded());
    EXPECT_EQ(screen->backButton(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return loaded(screen); }));
    ASSERT_EQ(screen->state().phase(), CommunityScreenState::Phase::data);
    advanceAnimations(1500);
    settle();
    window->grab().save(QDir(pictures()).filePath(QStringLiteral("tab_1000.png")));
    const CommunityScope *scope = screen->state().shownScope();
    ASSERT_NE(scope, nullptr);
    ASSERT_FALSE(scope->clans.isEmpty());
    EXPECT_EQ(scope->clans.first().tag, kClan);

    // A tap on the first place opens the clan: it is saved, active and shown in its tab.
    QWidget *first = screen->currentPage()->findChild<QWidget *>(QStringLiteral("community_podium_1"));
    ASSERT_NE(first, nullptr);
    click(first);
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return session.clanTags->activeTag() == kClan && state().selectedTab() == HomeShellState::kClanTab;
    }));
    // The tab keeps its screen for the next visit.
    state().selectTab(HomeShellState::kCommunityTab);
    settle();
    EXPECT_EQ(shell->tabContent(HomeShellState::kCommunityTab), screen);
}

TEST_F(CommunityFlowTest, TheMedalOnTheClanBandShowsItsRankingAndOpensIt)
{
    session.clanTags->add(kClan, QStringLiteral("Sample"));
    open(1280, 820, true);
    state().selectTab(HomeShellState::kClanTab);
    settle();
    auto *tab = qobject_cast<HubProfileTab *>(shell->tabContent(HomeShellState::kClanTab));
    ASSERT_NE(tab, nullptr);
    CommunityMedal *medal = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        settle();
        medal = tab->findChild<CommunityMedal *>();
        return medal && medal->button() && medal->button()->isVisible();
    }));
    ASSERT_TRUE(medal->badge());
    const CommunityBadge badge = *medal->badge();
    EXPECT_FALSE(badge.isPrevious());
    EXPECT_EQ(medal->button()->toolTip(), community_rules::medalTooltip(badge));
    EXPECT_TRUE(medal->button()->toolTip().startsWith(QStringLiteral("#") + QString::number(badge.rank) + QLatin1Char(' ')));
    advanceAnimations(1000);
    settle();
    window->grab().save(QDir(pictures()).filePath(QStringLiteral("band_medal_1280.png")));

    click(medal->button());
    advanceAnimations(600);
    settle();
    CommunityScreen *page = pushedPage();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->backButton(), nullptr);
    EXPECT_EQ(page->state().scope(), community_rules::scopeFrom(badge.scope));
    EXPECT_EQ(page->state().page(), community_rules::pageFrom(badge.category));
    EXPECT_EQ(page->state().previous(), badge.isPrevious());
    ASSERT_TRUE(spinUntil([&] { return loaded(page); }));
    advanceAnimations(1500);
    settle();
    window->grab().save(QDir(pictures()).filePath(QStringLiteral("medal_page_1280.png")));
    // Back closes the page over the band.
    click(page->backButton());
    advanceAnimations(600);
    settle();
    EXPECT_TRUE(spinUntil([&] { return pushedPage() == nullptr; }));
}

TEST_F(CommunityFlowTest, TheNowTabsCommunityCardOpensTheCommunityPageOnItsRanking)
{
    // A player and a clan followed: the tab shows its cards.
    session.playerTags->add(QStringLiteral("#2PQ8YQ"), QStringLiteral("Sample"));
    session.clanTags->add(kClan, QStringLiteral("Sample"));
    open(1000, 900, true);
    state().selectTab(HomeShellState::kNowTab);
    settle();
    auto *now = qobject_cast<NowTab *>(shell->tabContent(HomeShellState::kNowTab));
    ASSERT_NE(now, nullptr);
    ASSERT_TRUE(spinUntil([&] {
        settle();
        return now->state().loadsFinished() >= 1;
    }));
    now->rebuildNow();
    QWidget *card = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        settle();
        // The pressable card (its usage probe around it carries the same name).
        const auto cards = now->findChildren<Pressable *>(QStringLiteral("now-community"));
        card = cards.isEmpty() ? nullptr : cards.first();
        return card && card->isVisible() && now->state().tops().mainTop;
    }));
    const CommunityTop top = *now->state().tops().mainTop;
    int opened = 0;
    QObject::connect(&state(), &HomeShellState::communityPageRequested, [&] { ++opened; });
    click(card);
    EXPECT_EQ(opened, 1);
    CommunityScreen *page = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        advanceAnimations(100);
        settle();
        return (page = pushedPage()) != nullptr;
    }));
    EXPECT_EQ(page->state().scope(), community_rules::scopeFrom(top.scope));
    EXPECT_EQ(page->state().page(), community_rules::pageFrom(top.kind));
    EXPECT_FALSE(page->state().previous());
}

} // namespace community_flow_test
